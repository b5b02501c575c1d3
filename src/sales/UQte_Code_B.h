#pragma once
// The barcode line entry ("Quantité"): the scanning window of the sales
// invoice, the purchase invoice and the order proposal. A code (barcode, extra
// barcode or purchased serial number) loads the article; OK adds the line, or
// adds its quantity to an identical line, commits at once and clears the
// entry for the next scan. The window stays open until it is closed.
//
// The line carries the chosen depot (the only one, or the default) and the
// article's stock row in that depot is ensured, as the quantity dialog does.
#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>
#include "platform/Money.h"
#include "documents/LinePrice.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class UQueryModel;

class TfrmQte_Code_B : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQte_Code_B(QWidget* parent = nullptr);
    ~TfrmQte_Code_B() override;

    // ---- fields set by the caller ----
    QString Mode = QStringLiteral("I"); // per line: "I" new, "E" added to an identical line
    QString DocKind; // "V", "H", "W" (other letters as in sales/DocKinds.h)
    QString DetailTable;
    QString RightObject; // the editor's menu item ("mnFact", ...): the line needs its write right
    UQueryModel* DetailQuery = nullptr;
    qint64 IdFact = -1;
    qint64 IdParty = -1;
    QString PartyName;
    int MPIndex = 0; // payment mode (2 "Terme")
    int Avoir = 1;
    Money CreditMax;
    Money PartyBalance;
    Money PVente = Money(-1); // initial sale price ("H")
    Money DocTotal; // grows by each line's total
    int LineCount = 0; // grows by each new line
    Money OldQte;
    int Num = -1;
    int NbPack = 1;

    // ---- the article loaded ----
    qint64 IdArt = -1; // -1: no article
    Money QtSt;
    int ClientCategory = 0; // the customer's price category (FCL.ID_CAT)
    Money Cond = Money(1);
    Money TxHuile;
    bool IsPerissable = false;
    QString Desig;
    int IdDepot = -1;
    Money LineTotalValue;

    // ---- controls ----
    QLineEdit* edCode = nullptr; // "Code à barre : "
    QPushButton* btnShowArt = nullptr; // "Afficher l'article"
    QPushButton* btnListArt = nullptr; // "Afficher les articles"
    QLabel* lDesig = nullptr;
    QLabel* lStock = nullptr; // "En stocks"
    QLabel* lEmballage = nullptr;
    QSpinBox* edNbPack = nullptr;
    QLineEdit* edQte = nullptr;
    QComboBox* cmbDepot = nullptr;
    QComboBox* cmbPrix = nullptr;
    QLineEdit* edPVente = nullptr;
    QLineEdit* edTva = nullptr;
    QLineEdit* edRemise = nullptr;
    QLineEdit* edDlc = nullptr;
    QPushButton* btnDLC = nullptr;
    QCheckBox* chkHideTva = nullptr;
    QCheckBox* chkHideRemise = nullptr;
    QLabel* lTotal = nullptr;
    QPushButton* btnGetLastPrices = nullptr; // F7
    QPushButton* btnPxVente = nullptr; // F8
    QPushButton* btnOk = nullptr; // F10
    QPushButton* btnCancel = nullptr; // "Annuler": back to the empty entry
    QPushButton* btnClose = nullptr; // "Fermer"

    // Looks the code field up (Enter, "Afficher l'article").
    bool LookUp();
    // Adds the line. False when refused, failed, or no article is loaded.
    bool OkAction();
    // Back to the state without article.
    void ResetEntry();
    void ComputeTotal();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void prepareShow();
    bool loadArticle(qint64 idArt);
    void fillPrices();
    void setEntryEnabled(bool on);
    bool runOk();
    void pickArticle();
    void openLastPrices();
    void openClientPrices();
    void openCalendar();
    void showRunningTotal();
    QWidget* packOrQuantity() const;
    doc::PriceQuery priceQuery(Money quantity) const;
    // While the price shown is the rule's, a change of quantity takes the
    // rule's price for it (a quantity bracket), both ways.
    void followPriceRule();

    QLabel* m_lPVente = nullptr;
    QLabel* m_lDepot = nullptr;
    QLabel* m_lTva = nullptr;
    QLabel* m_lRemise = nullptr;
    bool m_prepared = false;
    bool m_handlers = false;
    bool m_depotVisible = false;
    bool m_packPending = false; // a pack update waits for the line's commit
    bool m_writing = false;
    // The serial the article was found by: recorded with its line.
    QString m_serial;
    qint64 m_serialArticle = -1;
    Money m_articleTva;
    std::optional<Money> m_rulePrice; // the price the rule gave for the quantity shown
};
