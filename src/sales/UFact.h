#pragma once
// The sales invoice and credit-note editor ("Facture de Vente" / "Facture
// d'Avoir"): the document frame on FENT / FDET with the invoice's own header
// fields (payment mode, bank, reference, discount, due date or delay, driver,
// payment on account), its daily second number, its payment row ("F" + number)
// and its document rights.
//
// Opening protocol: create, set IdFact (-1: the greatest number) and Avoir (1
// invoice, -1 credit note; for an existing document its AVOIR), FromList when
// opening an existing document, show modally, read Modified.
#include <functional>
#include <map>
#include <vector>
#include "sales/DocumentEditor.h"

class PaymentFields;
namespace doc {
struct LineWrite;
}

class QCheckBox;
class QComboBox;
class LineEntryPanel;

// The invoice kind ("V"): FENT / FDET, GEN_ID_FENT, 6 digits, the daily second
// number, rights object "mnFact", payment row "F".
DocKindConfig SalesInvoiceConfig();

class TFrmFact : public DocumentEditor {
    Q_OBJECT
public:
    explicit TFrmFact(QWidget* parent = nullptr);

    int Avoir = 1;
    bool IsLatest = true; // the shown document is the user's latest (true when none is shown)

    // The document rights of the current user, read when the window shows.
    bool RightFactOldFV = true, RightFactOnceFV = true, RightFactOldVCR = true;

    PaymentFields* Payment = nullptr; // the fields below marked "payment"
    QComboBox* cmbMP = nullptr; // "M.P : " (payment)
    QLineEdit* edBnq = nullptr; // "Banque : " (payment)
    QLineEdit* edChq = nullptr; // "N° Pce : " (payment)
    QLineEdit* edRemise = nullptr; // "Remise  % : " (payment)
    QLineEdit* edDateEch = nullptr; // "Date Ech. : "
    QPushButton* btnDateEch = nullptr;
    QLineEdit* edDelai_Pmt = nullptr; // "Délai Pmt : "
    QLabel* lblDateEch = nullptr;
    QLabel* lblMt_Verse = nullptr; // (payment)
    QLineEdit* edMt_Verse = nullptr; // "Versement : " (payment)
    QComboBox* cmbChauf = nullptr; // "Chauf.: "
    QPushButton* btnChauf = nullptr; // "Sélectionner un chauffeur"
    QPushButton* btnMajClient = nullptr; // "Nouveau client"
    QCheckBox* chkAvoir = nullptr;
    QLabel* lblAvoir = nullptr;

    // Payment-mode rules on the header fields (every change of mode, every load).
    void ApplyPaymentMode();
    void btnMajClientClick();
    void btnChaufClick();
    void btnDateEchClick();
    // "Exporter la facture": the shown invoice as an .xlsx sheet written into
    // ExportFolder (the system's temporary folder when empty) and opened with
    // the desktop's application when `open`. Returns the file written.
    QString mnPrintExcelClick(bool open = true);
    QString ExportFolder;

    // ---------- printing ----------
    QMenu* PopMenuPrint = nullptr; // the print pop-up under btnPrint
    QMenu* mnPrint = nullptr; // the main pop-up's "&Imprimer" submenu
    // An entry of either print menu by objectName (nullptr when none).
    QAction* printAction(const QString& name) const;
    // Printing is offered on a saved invoice shown in browse state.
    bool MayPrint() const;
    void btnPrintClick(); // pops the print menu up under the button
    void mnPrintBonClick(); // till voucher by paper, or the 80 mm ticket
    void mnPrintBonTTCClick(); // tax-inclusive till voucher by paper
    void mnPrintBonRefClick(); // till voucher with references
    void mnPrintBonCBClick(); // A4 barcode voucher, tax-inclusive prices
    void mnPrintBonWithEmballageClick(); // packaging voucher
    void mnPrintTicketClick(); // 80 or 58 mm ticket by ticket type
    void mnPrintBon_ChargeClick(); // loading note, then the invoice marked
    void mnSitEmbClick(); // the customer's packaging statement
    void mnPrintBon_Charge_TktClick(); // loading note on ticket paper
    void mnPrintFactRouteClick(); // the road invoice

    // ---------- imports, duplication, copy to another dossier, the customer's
    // figures (UFact_Import.cpp) ----------
    QAction* mnImporteBL = nullptr; // "Importer des B.L"
    QAction* mnImporteProfs = nullptr; // "Importer des Proformas"
    QAction* mnDupliqueFact = nullptr; // "Dupliquer la facture"
    QAction* mnTransFact = nullptr; // "Transférer la facture vers un autre dossier"
    QMenu* mnClient = nullptr; // "Client"
    QAction* mnSoldeClt = nullptr; // "Solde du Client"
    QAction* mnCAClt = nullptr; // "Chiffre d'Affaire du client"
    QAction* mnListVCR1 = nullptr; // "Versement Client": the customer's payments
    QAction* mnSitClient = nullptr; // "Situation Client" (shown where the statement window is registered)
    // "Emballages": the packaging-note editor on a new customer note.
    QAction* mnEmballage = nullptr;
    void mnEmballageClick();
    void mnImporteBLClick();
    void mnImporteProfsClick();
    // Imports the lines of delivery notes ("FDET_L", "L") or pro-formas
    // ("FDET_P", "P") of the invoice's customer chosen in the picker.
    void MergeSourceDocs(const QString& lineTable, const QString& kind);
    void mnDupliqueFactClick();
    void mnTransFactClick();
    // Copies invoice `id` into another dossier; true when the copy was committed.
    bool CopyToDossier(qint64 id);
    void mnListVCR1Click();
    void mnSoldeCltClick();
    void mnCACltClick();

    // The inline entry panel under the line grid (LineEntryPanel.h).
    LineEntryPanel* pnlSaisie = nullptr;

    // ---------- the line bar's own controls ----------
    QPushButton* btnAddLine_CB = nullptr; // "insérer une nouvelle ligne facture par code barre "
    QWidget* pnlMarge = nullptr; // the current line's margin (hidden)
    QLabel* lMarge = nullptr;
    QWidget* pnlStock = nullptr; // "Stocks"
    QLabel* lQteStk = nullptr; // the current line's article stock
    // The pop-up's line entries.
    QAction *mnAddLine = nullptr, *mnAddLine_CB = nullptr, *mnModifLine = nullptr, *mnDelLine = nullptr,
            *mnSerie = nullptr, *mnDecal_Up = nullptr, *mnDecal_Down = nullptr;
    // The stock label and the margin follow the current line.
    void ShowCurrentLineFigures();

protected:
    void showEvent(QShowEvent* e) override;
    void buildExtraHeader(QWidget* panel) override;
    void loadExtraHeader(const QVariantMap& row) override;
    void clearExtraHeader() override;
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    bool checkExtraHeader() override;
    QStringList extraHeaderColumns() const override;
    Money totalsDiscount() const override;
    bool discountAsAmount() const override;
    int totalsPaymentMode() const override;
    PaymentInput paymentInput() const override;
    bool isOwnDocument() const override { return RightFactOldFV || IsLatest; }
    bool mayChangeSaved() const override { return RightFactOnceFV; }
    bool lineWriteDenied() override;
    int documentSign() const override { return m_row.value(QStringLiteral("AVOIR"), Avoir).toInt(); }
    int newDocumentSign() const override { return Avoir == -1 ? -1 : 1; }
    bool denyEdit() override;
    bool denyDelete() override;
    bool denyModifiedSave() override;
    void headerWritten(const QVariantMap& values) override;
    void deleteDependents() override;
    void newDocumentProposals() override;
    void afterShow() override;
    void afterEditState() override;
    void showDiscountKind() override;
    bool acceptFound(const QVariantMap& row) override;
    bool acceptParty(int id, const QString& name) override;
    static bool isCounterCustomer(const QString& name);
    bool kindKey(int key, Qt::KeyboardModifiers mods) override;
    QString extraLineColumns() const override;
    void lineCommandsEnabled(bool on, int rows) override;

private:
    friend class LineEntryPanel; // writes through the common guard
    void hostEntryPanel(); // LineEntryPanel.cpp
    void EntryPanelKey(int key, Qt::KeyboardModifiers mods);
    void buildLineBar();
    void buildImportCommands(); // UFact_Import.cpp
    // The duplication's steps (UFact_Import.cpp): the customer picked, the
    // lines the stock lets the copy take, its header, the copy written.
    qint64 pickDuplicateClient();
    bool planDuplicateLines(int sign, std::vector<doc::LineWrite>& lines, QList<qint64>& articles);
    QVariantMap duplicateHeader(qint64 client, int sign);
    qint64 writeDuplicate(const QVariantMap& header, const std::vector<doc::LineWrite>& lines);
    void updateImportCommands();
    void fillDrivers();
    // The articles, the customer menus, the customer's payments and statement
    // are offered to a user who may read their lists.
    void offerReadableLists();
    void buildPrintMenus();
    std::map<QString, std::function<void()>> printLayouts();
    void updatePrintCommands();
    // A layout of the table (id, header and line tables) or with id only.
    void printBL(bool withSerials);
    void printBLSld();
    void printBLA5();
    // The header as stored now, for the layouts' fields.
    QVariantMap printHeader() const;
    QString printNumber(const QVariantMap& row) const; // NOFACT1 with the daily numbering, else NOFACT
    bool printBalancesAsked(); // "Voulez-vous imprimer les soldes ?"
    bool m_loading = false;
};
