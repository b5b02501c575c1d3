#pragma once
// The quantity and price dialog ("Quantité"): every document editor enters or
// edits one article line through it. It checks the entry (stock, credit
// ceiling, last purchase price, quota, purchase price), then writes the line
// itself with its side effects in one writing step and refreshes the caller's
// line query.
//
// Calling protocol: create, set the public fields, lDesig, the items of cmbPrix
// (ItemIndex 0) and, for an edit, edDesig; ShowModal; read TotalComputed; free.
// The dialog has written the line when it closes with the result OK.
//
// Quantities: Qte and OldQte are quantities as the user types them (never
// signed): an edit of a credit-note line passes QTE x Avoir. The dialog stores
// QTE = quantity x Avoir.
#include <QDate>
#include <QDialog>
#include <optional>
#include "documents/LinePrice.h"
#include "documents/SalesLine.h"
#include <QString>
#include "platform/Money.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;
class UQueryModel;

class TfrmQte : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQte(QWidget* parent = nullptr);
    ~TfrmQte() override;

    // ---- fields set by the caller ----
    QString Mode = QStringLiteral("I"); // "I" new line, anything else: edit of line Num
    QString DocKind; // one letter (sales/DocKinds.h)
    QString DetailTable; // the document's line table (one of doc::LineTables())
    QString RightObject; // the editor's menu item ("mnFact", ...): the line needs its write right
    UQueryModel* DetailQuery = nullptr; // the caller's line query, refreshed after the write
    qint64 IdFact = -1;
    int Num = -1; // NUM of the edited line; -1 for a new line
    qint64 IdArt = -1;
    QString Desig; // put in edDesig
    qint64 IdParty = -1; // customer or supplier
    QString PartyName;
    int MP = 0; // payment mode (2 "Terme")
    int Avoir = 1; // 1 ordinary, -1 credit note (anything else taken as 1)
    Money Qte = Money(1); // initial quantity
    Money OldQte; // the edited line's quantity before the edit; 0 for a new line
    int NbPack = 1;
    Money Cond = Money(1); // pack size; 0 or less taken as 1
    QString Emballage; // pack label
    Money Tva;
    Money Remise;
    Money TxHuile; // oil tax per unit
    Money PHa; // the article's purchase price
    Money PVente = Money(-1); // the article's sale price (shown and edited for "H")
    Money QtSt; // the article's stock
    bool IsPerissable = false;
    QDate Dlc; // proposed expiry date
    int IdDepot = -1; // the depot shown in "Dépôt" and the line is written with
    // A saved line's own depot (-1: none stored): where its old quantity was
    // taken from; -2 for a new line.
    int OldDepot = -2;
    Money CreditMax;
    Money PartyBalance;
    Money DocTotal; // accepted, not used
    // The price rule of the line (the picker's, the counter's): while the
    // price shown is the one the rule gave, a change of the quantity takes
    // the rule's price for the new quantity (a quantity bracket), both ways.
    std::optional<doc::PriceQuery> PriceRule;

    // ---- results ----
    bool TotalComputed = false; // the line total was computed at least once
    Money LineTotalValue; // the dialog's last line total ("Total TTC")

    // ---- controls the caller fills or tests drive ----
    QLabel* lDesig = nullptr; // title: id - designation
    QComboBox* cmbPrix = nullptr; // unit price (editable), proposals filled by the caller
    QLineEdit* edDesig = nullptr; // designation (visible with EditDesignation)
    QLineEdit* edQte = nullptr;
    QSpinBox* edNbPack = nullptr; // pack count with its up-down buttons
    QLabel* lEmballage = nullptr;
    QLineEdit* edPVente = nullptr; // "Prix Vente : " ("H" only)
    QLineEdit* edTva = nullptr;
    QLineEdit* edRemise = nullptr;
    QLineEdit* edTxHuile = nullptr;
    QComboBox* cmbDepot = nullptr;
    QLineEdit* edDlc = nullptr;
    QPushButton* btnDLC = nullptr;
    QCheckBox* chkHideTva = nullptr; // "Cacher la TVA"
    QCheckBox* chkHideRemise = nullptr; // "Cacher la Remise"
    QLabel* lTotal = nullptr; // "Total TTC"
    QLabel* lDlcList = nullptr; // expiry dates in stock
    QLineEdit* edCalc = nullptr; // calculator strip
    QPushButton* btnCalc = nullptr; // "="
    QLabel* lCalcResult = nullptr;
    QPushButton* btnOkPu = nullptr;
    QPushButton* btnGetLastPrices = nullptr; // F7
    QPushButton* btnPxVente = nullptr; // F8
    QPushButton* btnPV = nullptr; // F9
    QPushButton* btnOk = nullptr; // F10
    QPushButton* btnCancel = nullptr;

    // The OK action: checks, writes, closes with OK. False when refused or
    // when the write failed (the dialog stays open).
    bool OkAction();
    // Recomputes and shows the line total.
    void ComputeTotal();
    // A saved line opened for a change: "Dépôt" shows the line's own depot
    // (-1: none stored), the one its old quantity was taken from.
    void TakeLineDepot(int depot) {
        IdDepot = depot;
        OldDepot = depot;
    }
    // The expiry dates of the purchases that make up the stock (shown for a
    // perishable article on an ordinary sale or pro-forma), joined as shown.
    QString StockExpiryDates();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void prepareShow();
    bool runOk();
    Money storedLineTotal();
    void onPackChanged();
    void onQteChanged();
    void onPriceChanged();
    void onTvaChanged();
    void applyHideBoxes();
    void evaluateCalc();
    void useCalcResult();
    void openLastPrices();
    void openClientPrices();
    void openOtherPrices();
    void openCalendar();
    bool closingChecksPass();
    QWidget* packOrQuantity() const;

    QLabel* m_lPVente = nullptr;
    QLabel* m_lTva = nullptr;
    QLabel* m_lRemise = nullptr;
    QLabel* m_lTxHuile = nullptr;
    QLabel* m_lDepot = nullptr;
    bool m_prepared = false;
    bool m_handlers = false;
    LinePrices m_prices = LinePrices::PreTax; // what the document's lines hold
    bool m_depotVisible = false;
    Money m_price;
    std::optional<Money> m_rulePrice; // the price the rule gave for the quantity shown
    void followPriceRule();
    QTimer* m_blink = nullptr;
    bool m_blinkOn = false;
    bool m_writing = false; // a write is running (F10 and OK ignored)
};
