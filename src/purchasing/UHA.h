#pragma once
// The purchase editor ("Facture d'achat" / "Facture d'Avoir"): the document
// frame on FENT_H / FDET_H with the purchase's own header (the supplier's
// invoice number and date, the driver, the discount, the payment mode with the
// amount paid), its supplier payment row in FVFR ("H" + number), the depots and
// expiry dates of its lines, the serial-number guards, its supplier commands
// and its prints.
//
// Opening protocol: create, set IdFact (not above 0: the greatest number; a
// credit-note window then shows the greatest credit note), Avoir (1 invoice,
// -1 credit note, 0 a window without sign, which offers no New), FromList;
// show modally; read Modified.
//
// The sign of the shown document (its AVOIR) gives the sign of its lines; the
// window's Avoir only gives a new document its AVOIR.
#include <QList>
#include <QPair>
#include <QTime>
#include <memory>
#include "sales/DocumentEditor.h"
#include "documents/PaymentRow.h"

class PaymentFields;

class QCheckBox;
class QComboBox;
class QScrollBar;
class TRptLayout;
namespace fb {
class EventListener;
}

// The purchase kind ("H"): FENT_H / FDET_H, GEN_ID_FENT_H, 5 digits, supplier
// side, rights object "mnHa", payment row "H" in FVFR.
DocKindConfig PurchaseInvoiceConfig();

// The supplier payment row of a purchase: amount, text and cheque mark by
// payment mode ("Terme": the amount paid; the other modes: the total to pay).
// The text is cut to the column's 40 characters.
PaymentRowValue PurchasePaymentRowFor(const PaymentInput& in);

// The prints of the purchase editor's menu: the purchase invoice, the receipt
// note and the purchase voucher on A4 or A5.
enum class PurchasePrint { Invoice, ReceiptNote, VoucherA4, VoucherA5 };

class TFrmHA : public DocumentEditor {
    Q_OBJECT
public:
    explicit TFrmHA(QWidget* parent = nullptr);
    ~TFrmHA() override;

    int Avoir = 1;
    bool OwnLastDoc = true; // the shown document is the user's latest purchase (true when none is shown)
    bool RightFactOldHA = true, RightFactOldVFR = true; // read when the window shows

    // ---- header ----
    QLineEdit* edNoFactFour = nullptr; // "N° Fact.Four : "
    QLineEdit* edDFactFour = nullptr; // its "Date : "
    QPushButton* btnCalendFour = nullptr;
    QComboBox* cmbChauf = nullptr; // "Chauf.: "
    QPushButton* btnChauf = nullptr; // "Sélectionner un chauffeur"
    QLineEdit* edRemise = nullptr; // "Remise  % : "
    QCheckBox* chkAvoir = nullptr;
    QLabel* lblAvoir = nullptr;
    PaymentFields* Payment = nullptr; // mode, piece number, bank, discount, amount paid
    QComboBox* cmbMP = nullptr; // "M.P : "
    QLineEdit* edChq = nullptr; // "N° Pce : "
    QLineEdit* edBnq = nullptr; // "Banque : "
    QLineEdit* edMt_Verse = nullptr; // "Versement : "
    // ---- line bar ----
    QPushButton* btnAddLine_CB = nullptr; // by barcode
    QPushButton* btnNoSerie = nullptr; // "Mise à jour des n° de série"
    QLabel* lblVente = nullptr; // sale value of the document
    QLabel* lblStocks = nullptr; // stock of the current line's article
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* lblTurnover = nullptr; // status: the supplier's turnover
    QLabel* lblBalance = nullptr; // status: the supplier's balance
    Money SaleValue;
    // ---- menus ----
    QMenu* PopupFour = nullptr; // under "Fournis."
    QMenu* PopupPrint = nullptr; // under "&Imprimer"
    QAction *mnModifLine = nullptr, *mnDelLine = nullptr, *mnNoSerie = nullptr, *mnDecal_Up = nullptr,
            *mnDecal_Down = nullptr, *mnImportBC = nullptr;

    // ---- commands ----
    void ApplyPaymentMode();
    void FindPurchase();
    void btnAddLine_CBClick();
    // "Extras ...": a blank line or a sub-total at the current line (line 1
    // without lines), pushing the following lines down.
    void InsertPseudoLine(bool subTotal);
    void InsertTextLine();
    void ApplyLastPrice();
    // "Importer des B.Cs": the supplier's orders chosen in the order picker
    // become lines of the shown purchase (merged, or separated by blank lines),
    // with its totals and payment row, in one writing step. Offered on a saved
    // purchase in browse state, for a supplier with a number, with the write
    // right and the document rights. Returns the lines written or added to.
    int mnImportBCClick();
    // The writing part of it, for orders already chosen and the mode answered.
    int ImportOrders(const QList<int>& orderIds, bool separated);
    // The lines renumbered in the order of a column (a click on its title); the
    // same column again: descending.
    void SortLinesBy(const QString& field);
    Money ShowSupplierBalance();
    void ShowSupplierPayments(); // the supplier's payments list
    Money ShowSupplierTurnover();
    void ShowSerialNumbers();
    void btnChaufClick();
    void btnCalendFourClick();
    // The print's layout with its fields set from the stored header; null
    // without a document.
    std::unique_ptr<TRptLayout> PrintLayout(PurchasePrint print);
    void PrintDocument(PurchasePrint print);
    // "Situation des emballages": the supplier's packaging statement.
    void PrintPackagingStatement();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void buildExtraHeader(QWidget* panel) override;
    void loadExtraHeader(const QVariantMap& row) override;
    void clearExtraHeader() override;
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    bool checkExtraDates() override;
    void defaultGridFields(GridFieldList& fields) override;
    bool checkExtraHeader() override;
    QStringList extraHeaderColumns() const override;
    QString extraLineColumns() const override;
    Money totalsDiscount() const override;
    int totalsPaymentMode() const override;
    void totalsComputed() override;
    PaymentInput paymentInput() const override;
    PaymentRowValue paymentRow(const PaymentInput& in) const override;
    bool isOwnDocument() const override { return RightFactOldHA || OwnLastDoc; }
    bool lineWriteDenied() override;
    qint64 partyId() const override;
    int paymentModeForLines() const override;
    int documentSign() const override;
    int newDocumentSign() const override { return Avoir == -1 ? -1 : 1; }
    bool denyEdit() override;
    bool denyDelete() override;
    bool denyModifiedSave() override;
    void prepareLineDialog(TfrmQte& dlg) override;
    bool denyLineDelete(int num, qint64 idArt) override;
    void lineDeleting(int num, qint64 idArt) override;
    void deleteDependents() override;
    void newDocumentProposals() override;
    void afterShow() override;
    void afterEditState() override;
    bool kindKey(int key, Qt::KeyboardModifiers mods) override;

private:
    void buildCommands();
    void addLineBarFields();
    void addGridScrollBar();
    void addStatusPanels();
    void fillDrivers();
    void showCurrentStock();
    void syncScrollBar();
    bool serialsUsed(const QString& sql, const QVariantMap& params);
    qint64 greatestCreditNote();
    bool pseudoLinesAllowed();
    bool importBCAllowed() const;
    bool m_loading = false;
    QString m_sortField;
    bool m_sortDescending = false;
    std::unique_ptr<fb::EventListener> m_events;
};
