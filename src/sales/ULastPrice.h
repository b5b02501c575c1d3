#pragma once
// The last prices of one article ("Derniers prix appliqués"): the unit prices at
// which it was sold to one client (sales invoices) or bought from one supplier
// (purchase invoices), newest first, with the document's number and date. Early
// in the year, or when this year has few rows, the previous year's database is
// read as well, through a connection of the window's own. "Appliquer ce prix"
// hands the chosen price back in Price.
#include <QDialog>
#include <QString>
#include "platform/Money.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

class TfrmLastPrice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLastPrice(QWidget* parent = nullptr);

    // ---- set by the caller ----
    QLabel* lClient = nullptr; // the client's or supplier's name
    QLabel* lArticle = nullptr; // the article
    qint64 IdArt = -1;
    qint64 IdParty = -1; // ID_CLIENT on the client side, ID_FOUR on the supplier side
    QString Side = QStringLiteral("C"); // "F" supplier side, anything else client side

    // ---- result ----
    Money Price = Money(-1); // the chosen unit price after OK; -1 otherwise

    // ---- controls ----
    QLabel* lClientCaption = nullptr; // "Au client : " / "Fournis.: "
    QTableWidget* grdPrices = nullptr; // "N° Facture", "Date", "Px Unitaire"
    QWidget* pnlEmpty = nullptr; // shown when no price was found
    QLabel* lEmpty = nullptr;
    QPushButton* btnOk = nullptr; // "Appliquer ce prix"
    QStatusBar* StatusBar1 = nullptr;

    // Reads the prices (done when the window shows; idempotent).
    void Prepare();
    // OK: the current row's price into Price, the window closes with OK. False
    // when there is no row to take.
    bool Apply();

    // The connection string of the previous year's database of the open dossier,
    // named by the working context's rule and reached like the current one (the
    // server's "host:" when the current one has it); empty when the current
    // database's name carries no year or, on this workstation, the file is missing.
    static QString PreviousYearDatabase();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void addRow(const QString& number, const QDate& date, Money price);
    bool m_prepared = false;
};

// Makes this window the one the line dialogs open for last prices (their
// "Afficher les derniers prix appliqués" command). Called once at start-up.
void RegisterLastPriceWindow();
