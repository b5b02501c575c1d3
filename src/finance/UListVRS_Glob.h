#pragma once
// Every customer payment ("Versements des clients", side "C") or every supplier
// payment ("Versements aux fournisseurs", side "F") of a period, with the
// party's name: count and total, sort on a column, the payments window of the
// row's party, delete, and the payments listing of the row's party. The
// count and total of a year of payments take a noticeable moment: they are
// read in the background while the rows are shown.
#include <QDate>
#include <QDialog>
#include <memory>
#include "platform/Money.h"

class QAction;
class DateField;
class QLabel;
class TListFrame;
class TListTotal;
struct PaymentSide;

class TfrmListVRS_Glob : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListVRS_Glob(QWidget* parent = nullptr);
    ~TfrmListVRS_Glob() override;

    QString Side = QStringLiteral("C"); // set before showing
    qint64 IdParty = -1; // the party of the current row

    DateField* edDateD = nullptr;
    DateField* edDateF = nullptr;
    QLabel* lTotal = nullptr;
    TListFrame* List = nullptr;
    QAction* mnModif = nullptr;
    QAction* mnDelete = nullptr;
    QAction* mnPrintListVrs = nullptr;

    // The figures of the period listed, once they have arrived.
    int Count() const { return m_count; }
    Money Total() const { return m_total; }
    // The figures are being read.
    bool FiguresPending() const;

    void Prepare(); // the side's query and rights, then the list
    void RunList();
    // The count and total of the period listed, read again in the background
    // (after a change); a newer request supersedes an older one.
    void ShowFigures();
    void OpenPayment();
    void DeletePayment();
    void PrintListing();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    const PaymentSide& side() const;
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_rightOld = true;
    int m_count = 0;
    Money m_total;
    std::unique_ptr<TListTotal> m_figures; // reads the count and total in the background
    QDate m_listedFrom, m_listedTo; // the period of the last run
};
