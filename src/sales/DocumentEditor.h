#pragma once
// The document editor frame: one modal window on one kind of document (sales
// invoice, delivery note, pro-forma, order, credit note, purchase documents).
// It shows one header at a time with its lines and its totals band, and does,
// once for every kind: the states B (browse), I (new) and E (header changed)
// with their enabling rules, the save checks in their fixed order, the delete
// with its two questions, previous / next / first / last, find, cancel, the
// close question, the keys, the grid layout (T_GRID) and the totals.
//
// What makes a kind is data, a DocKindConfig:
//   kind, sign          the letter given to the line dialogs ("V", "L", ...) and
//                       the sign of new documents (1, or -1 for credit notes)
//   headerTable,        the kind's tables and the generator of its ids; table
//   detailTable,        and generator names are code constants, never typed
//   generator
//   numberWidth         NOFACT digits, zero-padded (6 invoices, 5 the others)
//   dailyNumber         the kind follows the dossier's daily second number
//                       (DocNumberFormat 1: NOFACT1 shown and checked instead)
//   supplierSide        the party is a supplier (FFOUR) rather than a customer
//   rightsObject        the menu item whose write right gates every write
//   creditRightsObject  the credit notes' own menu item, for a kind that keeps
//                       both signs (empty: rightsObject for both); the shown
//                       document's sign, or the window's for a new one, says
//                       which right holds, and rightsObject then names it
//   words               the kind's texts: caption, messages, questions, titles
//   totals              the totals strategy (line discounts, document
//                       discount, stamp duty), see DocTotals.h
//   paymentRowPrefix    the payment-row policy: the kind keeps a row in FVCR
//                       under prefix + number ("F"); empty: no payment row
//   flags               askMonthQuestion (new document dated in another month),
//                       checkNumberOrder, padFoundNumber (find pads the typed
//                       number), hasPriorNext, docsByUser (the dossier's
//                       "documents by user" setting applies to navigation and
//                       find), writeCreator (USERID/DATEM only at creation)
//   gridName            the line grid's objectName, its T_GRID key
//
//   paymentRowPolicy    the payment row after every change of lines or at save
//   defaultGrid,        the default grid's columns; whether the user may
//   gridConfigurable    choose and configure them
//   lineCountPanel,     status panel and words of the line count; the party
//   lineCountWord,      label's separator; the line bar's title and the
//   partySeparator,     number's caption
//   linesTitle, numberLabel
// A kind whose sign is its caller's (purchase invoice) sets `sign` from the
// caller before constructing its window: the configuration is copied.
//
// How a kind is written: a function returning its DocKindConfig beside its
// editor (DeliveryNoteConfig below is the plainest), a subclass of
// DocumentEditor that sets its words on the controls (captions, hints, menu
// entries), builds its own header fields with buildExtraHeader, adds its
// menus and overrides the hooks below only where the kind really differs, and
// an opener registered with RegisterDocOpener(headerTable, ...) in the kind's
// own registration file.
//
// Where behaviour really differs a kind overrides a hook: the header fields of
// its own (buildExtraHeader, loadExtraHeader, clearExtraHeader,
// extraHeaderValues, checkExtraHeader), the document rights (isOwnDocument,
// mayChangeSaved, denyEdit, denyDelete, denyModifiedSave), what a deletion
// also removes (deleteDependents), and what the kind's number policy adds
// (newDocumentProposals).
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include "documents/DocModel.h"
#include "documents/DocStamp.h"
#include "documents/DocTotals.h"
#include "documents/HeaderChecks.h"
#include "documents/PaymentRow.h"
#include "sales/PseudoLines.h"
#include "sales/TotalsLines.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QKeyEvent;
class QPushButton;
class QStatusBar;
class QWidget;
class QHBoxLayout;
class TDBGrid;
class TfrmQte;
class TfrmQte_Code_B;
class UQueryModel;
struct GridFieldList;
class TDM;
namespace fb {
class Query;
}

struct DocKindConfig {
    QString kind; // letter given to the line dialogs
    int sign = 1;
    QString headerTable;
    QString detailTable;
    QString generator;
    int numberWidth = 5;
    bool dailyNumber = false;
    bool supplierSide = false;
    QString rightsObject;
    QString creditRightsObject;
    DocKindWords words;
    TotalsStrategy totals;
    QString paymentRowPrefix; // empty: no payment row
    bool askMonthQuestion = false;
    bool checkNumberOrder = true;
    bool padFoundNumber = false;
    bool hasPriorNext = true;
    bool docsByUser = false;
    bool writeCreator = false;
    QString gridName = QStringLiteral("grdFact");
    // The header has MT_TH and the lines TX_HUILE (false: the kind has no oil
    // tax columns; the lines read 0 and the header's MT_TH is never written).
    bool oilTax = true;
    PseudoLineTemplate pseudoLines; // the blank and sub-total lines the editor inserts
    // A new document opens the party picker at once (the pro-forma request's
    // does not). An empty words.notFound keeps the document shown silently.
    bool pickPartyOnNew = true;

    // ---- what else makes a kind (fields appended by the kinds that need them) ----
    // The payment row (paymentRowPrefix): rewritten after every change of
    // lines as well as at each save, or written at the save only.
    enum class PaymentRowPolicy { AfterEachChange, AtSaveOnly };
    PaymentRowPolicy paymentRowPolicy = PaymentRowPolicy::AfterEachChange;
    // The default grid: (field, title) in order; empty: N°, Ident.,
    // Désignation, Quantité, Px Unit. H.T, Total H.T. A field the line query
    // does not give is left out.
    QList<std::pair<QString, QString>> defaultGrid;
    // The grid's column chooser and configuration are offered.
    bool gridConfigurable = true;
    // Where the line count shows after a document is read, and the word after it.
    int lineCountPanel = 4;
    QString lineCountWord = QStringLiteral(" Art.");
    // Between the party's name and address in the party label.
    QString partySeparator = QStringLiteral(" - ");
    // The title of the line bar ("BON  DE  LIVRAISON"); the header's labels.
    QString linesTitle;
    QString numberLabel = QStringLiteral("No Fact.: ");
    // The kind's tables carry quantities only (no price, VAT nor amount): the
    // lines read zero prices, the header has no MTHT/MTTVA/MT_TH, and no
    // total is ever written (the order proposal).
    bool quantitiesOnly = false;
    // "A&rticles" checks that the main menu shows its article list first.
    bool articlesFollowMainMenu = true;
};

// The delivery note's configuration (FENT_L / FDET_L, 5 digits, no payment row).
DocKindConfig DeliveryNoteConfig();

// A document's party label: the name, then the separator and the address
// when the party has one (the name alone otherwise), both trimmed.
QString PartyLabel(const QString& name, const QString& address, const QString& separator = QStringLiteral(" - "));

class DocumentEditor : public QDialog {
    Q_OBJECT
public:
    DocumentEditor(const DocKindConfig& config, QWidget* parent = nullptr);
    ~DocumentEditor() override;

    // ---------- public fields (the opening protocol) ----------
    qint64 IdFact = -1; // the document to show; not above 0: the greatest number
    bool FromList = false;
    bool Modified = false; // something was written
    QString HeaderTable, DetailTable;

    // ---------- state ----------
    QString EditState = QStringLiteral("B"); // "B", "I", "E"
    QString LoadedNoFact; // NOFACT as loaded
    bool MayWrite = false; // write right on the kind's rights object
    int LineCount = 0;
    int ClientCategory = 0;
    Money ClientCreditMax;
    DocTotalsValue Totals; // this editor's amounts (published to DocValues for their readers)
    Money TotalToPay;

    const DocKindConfig& config() const { return m_cfg; }
    // The prices the shown document's lines hold (its header's PRIX_TTC), and
    // the strategy its totals follow.
    LinePrices linePrices() const;
    TotalsStrategy totalsStrategy() const;
    // The SQL amount of a line (alias `l`) the grid shows.
    QString lineAmountSql(const QString& l) const;
    bool hasDocument() const { return !m_row.isEmpty(); }
    QVariant headerValue(const QString& column) const { return m_row.value(column); }
    // The depot line `num` of the document was written with (-1: none).
    int LineDepotOf(int num) const;

    // ---------- controls ----------
    QPushButton *btnPrior = nullptr, *btnNext = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDelFact = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr, *btnFind = nullptr, *btnArticle = nullptr,
                *btnClient = nullptr, *btnMenu = nullptr, *btnClose = nullptr;
    QWidget* pnlFact = nullptr;
    QLineEdit *edNoFact = nullptr, *edNoFact1 = nullptr, *edDFact = nullptr, *edCdClient = nullptr, *edNB = nullptr;
    QPushButton *btnCalend = nullptr, *btnFindClient = nullptr;
    QLabel* lClient = nullptr;
    QWidget* pnlExtra = nullptr; // the kind's own header fields
    QWidget* pnlDetail = nullptr;
    QPushButton *btnAddLine = nullptr, *btnDelLine = nullptr, *btnModifLine = nullptr, *btnDecal_Up = nullptr,
                *btnDecal_Down = nullptr, *btnPrint = nullptr;
    TDBGrid* Grid = nullptr;
    QLabel *lblHTBrut = nullptr, *lblRem = nullptr, *lblHT = nullptr, *lblTVA = nullptr, *lblTTC = nullptr,
           *lblTimbre = nullptr, *lblTotAPayer = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[5] = {};
    QMenu* PopupMenu1 = nullptr;
    QAction *mnNew = nullptr, *mnEdit = nullptr, *mnDelFact = nullptr, *mnSave = nullptr, *mnCancel = nullptr,
            *mnFind = nullptr, *mnConfigGrid = nullptr, *mnChooseFields = nullptr, *mnDefaultGrid = nullptr,
            *mnClose = nullptr;
    // The party menu under "C&lients" on the customer side: "Derniers prix
    // appliqués" and "Mise à jour des Clients" (Ctrl+C); a kind adds its own
    // entries. The supplier-side kinds build theirs under their own button.
    QMenu* PopupClient = nullptr;
    QAction* mnClients = nullptr;

    // ---------- commands (as their buttons, menu items and keys run them) ----------
    void btnNewClick();
    void btnEditClick();
    void btnCancelClick();
    bool btnSaveClick(); // true when saved
    void btnDelFactClick();
    void btnPriorClick();
    void btnNextClick();
    void ShowFirstLast(bool first);
    void btnFindClick();
    void btnFindClientClick();
    void btnCalendClick();
    // "A&rticles": the article list in browse mode on the current line's
    // article; refused with DenyWrite where the main menu hides its article
    // list (unless the kind opens it without that check).
    void btnArticleClick();
    // "Mise à jour des Clients" / "des Fournisseurs": the party list in browse
    // mode on the document's party, then the document read again (in browse
    // state; a header being typed keeps its values).
    void mnClientsClick();
    void DisplayDefaultGrid();
    void ChooseGridFields();
    void ConfigureGrid();

    // Reads the header of `id` (none: no document) and shows it with its lines.
    void OpenDocument(qint64 id);
    // Shows the header read last (cancel), recomputing the totals from the lines.
    void ShowDocument();
    // Reads the shown document's lines again (after a change of lines).
    void ReloadLines();
    // What every change of lines is followed by: the lines read again, the
    // totals, then the header's totals and the payment row in one step. The
    // window repaints once, after the sequence.
    bool AfterLinesChanged();
    // The same after lines first..last changed (last -1: every line from first
    // on, as when lines moved up or down by one).
    bool AfterLinesChanged(int first, int last);
    // Tells which lines the running line step writes: first..last (last -1:
    // every line from first on). The step's after-change sequence then reads
    // only those again, with the sub-total that sums them and the other lines
    // of the same articles (their stock and prices); a step that tells
    // nothing, or lines shown in another order than their numbers, reads every
    // line. Notes of one step add up.
    void NoteChangedLines(int first, int last = -1);
    // Totals from the shown lines; the band and the process-wide values follow.
    void ComputeTotals();
    // After a change of lines: the header's totals and the payment row in one
    // writing step. A failure leaves both as they were.
    bool WriteTotalsAndPaymentRow();
    void ApplyEditState();

    // ---------- line commands ----------
    // Every one passes the common guard first (lineWriteDenied). Add and modify
    // run their dialogs, which write the line; delete and the moves write the
    // lines, the header's totals and the payment row in one writing step.
    void btnAddLineClick();
    void btnModifLineClick();
    void btnDelLineClick(); // asks first
    void MoveLine(bool up); // the current line with its neighbour
    int CurrentLineNum() const; // NUM of the current line; -1 without one
    void LocateLine(int num);
    // Runs `op` with the after-change sequence in one writing step; a failure
    // leaves lines, totals and payment row as they were (shown again as
    // stored) and passes the error on.
    bool RunLineStep(const std::function<void()>& op);
    int DeleteMarkNum = -100; // the line being confirmed for deletion
    // Lines added by scanning their barcodes (TfrmQte_Code_B), through the
    // common guard; each line lands with the totals and the payment row in
    // its writing step. The lines are read again however the window ends.
    void AddLinesByBarcode();
    // The customer's balance without the shown document, for the credit
    // ceiling of the line dialogs, which add the running total (set from
    // TotalToPay) to it. 0 when no ceiling applies (not a sale on credit, no
    // ceiling, the supplier side).
    Money LinesPartyBalance();
    bool headerChangeWithinLimits(const QVariantMap& v);

    // ---------- more line commands (DocumentEditorExtras.cpp) ----------
    // "Extras ...": a blank line, a sub-total or texts at the current line (at
    // line 1 without lines), on a saved document in browse state, through the
    // common guard.
    enum class PseudoKind { Blank, SubTotal };
    void InsertPseudoLine(PseudoKind kind);
    void mnInsLabelClick();
    // A click on a column title: the lines ordered by that column (a second
    // click on the same column descending). With the write right the order
    // becomes the stored one (renumbered 1..n in one writing step); without
    // it only the view is ordered.
    void SortLinesByField(const QString& field);
    // The ORDER BY expression of the lines (a fixed map of the grid's fields).
    static QString LineSortKey(const QString& field);
    QString LineOrder() const { return m_lineOrder; }
    // The numeric pad's + and -: the current line's quantity as typed moves by
    // `step` (by packs with the pack setting); kept only above 0.
    void StepLineQuantity(int step);
    // "Derniers prix appliqués": the chosen price on the current line.
    void mnLastPriceClick();
    // "Appliquer un taux de TVA": one rate on every line of the document.
    void mnApplyTvaClick();
    // With serial numbers: the count on the current line checked against its
    // quantity (the serial window opens on a difference).
    void CheckSerialNumbers();
    // The serial window on the current line.
    void ShowLineSerials();
    // How a line is drawn: by its kind, and red while its deletion is asked.
    struct LineCellStyle {
        std::optional<QColor> background, text;
        bool bold = false, underline = false;
        QString family;
        int pointSize = 0;
    };
    LineCellStyle lineCellStyle(int row) const;
    // The text a calculated cell shows beyond the query's value (dashes on a
    // sub-total, the pack column); none: the value as it is.
    std::optional<QString> lineCellText(int row, const QString& field) const;
    QMenu* mnExtras = nullptr;
    // The kind's entries of the frame's one "Extras ..." menu, in this order:
    // the frame's inserts not named leave the menu, and their keys with them.
    void keepExtras(std::initializer_list<QAction*> kept);
    // One of the frame's commands run by the kind's own handler, under the
    // kind's caption: the menu keeps one entry per command.
    void rebindCommand(QAction* action, const QString& text, std::function<void()> handler);
    QPushButton* btnSerie = nullptr; // the serial numbers of the current line
    QAction *mnInsS_Tot = nullptr, *mnInsLabel = nullptr, *mnInsBlankLine = nullptr, *mnApplyTva = nullptr,
            *mnLastPrice = nullptr;
    // Whether the numbering follows the daily second number now.
    bool DailyNumbering() const;
    // The number field in use (edNoFact1 with the daily numbering).
    QLineEdit* numberField() const;

    // ---------- header side, added ----------
    // The numbers "new" proposed. A new document is stored under the number
    // shown in the window (the daily second number with the daily numbering):
    // the proposal when the user kept it (another workstation having stored it
    // meanwhile, the next free number), else the typed number, padded, refused
    // with words.numberTaken when another document has it.
    QString ProposedNoFact;
    QString ProposedDaily;
    QLabel* lblDocTitle = nullptr; // the line bar's title
    QLabel *lNoFact = nullptr, *lDFact = nullptr, *lCdClient = nullptr, *lNB = nullptr; // header captions
    // Leaving a header being typed (previous, next): in "I" or "E" asks the
    // closing question; Yes saves (true once saved), No drops the typed values
    // (true), Cancel stays (false). True at once in "B".
    bool ConfirmLeaveEntry();
    // Characters of the kind's NOFACT column (read when the window is shown).
    int NumberColumnLength() const { return m_numberColumn; }

protected:
    // ---------- hooks ----------
    // Builds the kind's own header fields in pnlExtra: a kind's constructor
    // calls it (the frame's constructor cannot reach the kind's override).
    virtual void buildExtraHeader(QWidget* /*panel*/) {}
    virtual void loadExtraHeader(const QVariantMap& /*row*/) {}
    virtual void clearExtraHeader() {}
    virtual void extraHeaderValues(QVariantMap& /*values*/, bool /*creating*/) {}
    // Checks of the kind run after the party check; false ends the save (the
    // hook showed its message).
    virtual bool checkExtraHeader() { return true; }
    // Header columns the kind reads beyond the common ones.
    virtual QStringList extraHeaderColumns() const { return {}; }
    // Discount and payment mode the totals read.
    virtual Money totalsDiscount() const { return Money(0); }
    virtual bool discountAsAmount() const { return false; }
    // The discount type of the document shown, for the kinds whose header
    // keeps one (TYPE_REM): the type it was saved with, whatever the setting
    // says since; a document being created takes the setting "Remise globale
    // en montant". ownDiscountKind() is the same as "G" or "T".
    bool ownDiscountAsAmount() const;
    QString ownDiscountKind() const;
    virtual int totalsPaymentMode() const { return -1; }
    // The payment row's amount and text (kinds with a payment row).
    virtual PaymentInput paymentInput() const;
    // The payment row a document of this kind keeps for that input.
    virtual PaymentRowValue paymentRow(const PaymentInput& in) const { return PaymentRowFor(in); }
    // The header's party column: ID_FOUR on the supplier side, ID_CLIENT otherwise.
    QString partyColumn() const { return m_cfg.supplierSide ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"); }
    // Document rights: Own (may change this document) and change a saved one.
    virtual bool isOwnDocument() const { return true; }
    virtual bool mayChangeSaved() const { return true; }
    // Refusals of change, delete and save of a modified header: a message was
    // shown when true is returned.
    virtual bool denyEdit() { return false; }
    virtual bool denyDelete() { return false; }
    virtual bool denyModifiedSave() { return false; }
    // The common guard of the line commands: DenyWrite without the write right;
    // true (a message shown) when this document's lines may not change.
    virtual bool lineWriteDenied();
    // A header being typed is saved (as "Valider" saves it) before its first
    // lines; false, the user told, when there is no saved document to add to.
    bool headerSavedForLines();
    // The shown document is the user's latest of this kind: he has one and
    // none of his is newer. Read through the key, so that a large table is
    // not scanned.
    bool IsUsersLatestDocument(qint64 id);
    // The dialogs' view of the document (customer, payment mode, sign).
    virtual qint64 partyId() const { return m_row.value(partyColumn()).toLongLong(); }
    virtual int paymentModeForLines() const { return m_row.value(QStringLiteral("MP")).toInt(); }
    virtual int documentSign() const { return m_cfg.sign; }
    int serialTypeId() const; // T_NO_SERIE.TYPE_ID of the shown document's lines; -1: none
    // The sign of the documents the window starts (a credit-note window's -1).
    virtual int newDocumentSign() const { return m_cfg.sign; }
    // The write right of documents of `sign`, and MayWrite and
    // m_cfg.rightsObject made those of that sign.
    bool mayWriteSign(int sign) const;
    void followWriteRight(int sign);
    // Inside the writing step of a changed header, after its update.
    virtual void headerWritten(const QVariantMap& /*values*/) {}
    // What a deletion removes before the lines and the header (inside its step).
    virtual void deleteDependents() {}
    // What a new document proposes beyond the number and today.
    virtual void newDocumentProposals() {}
    // After a document was shown / the state changed.
    virtual void afterShow() {}
    virtual void afterEditState() {}
    // The discount's caption follows the type of the document shown
    // (discountAsAmount), for the kinds whose header has a discount.
    virtual void showDiscountKind() {}
    // The window's own keys before the frame's; true when taken.
    virtual bool kindKey(int /*key*/, Qt::KeyboardModifiers /*mods*/) { return false; }
    // A document found by its number: false keeps the one shown (the hook
    // said why).
    virtual bool acceptFound(const QVariantMap& /*row*/) { return true; }
    // A party chosen in the picker: false refuses it (the hook said why).
    virtual bool acceptParty(int /*id*/, const QString& /*name*/) { return true; }
    // Columns the kind adds to the line query, each followed by ", " (the line
    // table is "A", the article "B"), e.g. "A.ID_DEPOT, B.P_VENTE, ".
    virtual QString extraLineColumns() const { return QString(); }
    // After the totals were computed and shown (a kind's own figures).
    virtual void totalsComputed() {}
    // The quantity dialog of a change of line, filled by the frame, before it
    // shows: the kind adds what only it hands over (depot, expiry date ...).
    virtual void prepareLineDialog(TfrmQte& /*dlg*/) {}
    // The barcode entry, filled by the frame, before it shows.
    virtual void prepareBarcodeDialog(TfrmQte_Code_B& /*dlg*/) {}
    // After the line commands were enabled or disabled (a kind's own line
    // buttons follow): `on` for a saved document in browse state, `rows` lines.
    virtual void lineCommandsEnabled(bool /*on*/, int /*rows*/) {}
    // A line about to be deleted (the current line): true refuses it (the hook
    // said why), before the question.
    virtual bool denyLineDelete(int /*num*/, qint64 /*idArt*/) { return false; }
    // Inside the writing step of a line deletion, before the line goes.
    virtual void lineDeleting(int /*num*/, qint64 /*idArt*/) {}
    // The payment row: replaced after a change (lines or header), deleted with
    // the document. The frame's routine keeps the customer row in FVCR.
    virtual void replacePaymentRow(const PaymentRowWrite& w);
    // `partyId`: the party the document was stored with, whose row it is.
    virtual void deletePaymentRow(const QString& number, qint64 partyId);
    // The party of the document as stored (its payment row's).
    qint64 storedPartyId() const { return m_row.value(partyColumn()).toLongLong(); }
    // Checks of the kind's own dates, run right after the document date's.
    virtual bool checkExtraDates() { return true; }
    // The default grid's columns (names and titles): a kind may give its own.
    virtual void defaultGridFields(GridFieldList& /*fields*/) {}
    // Opens the party picker on `id`; true with the chosen party.
    bool pickParty(int& id, QString& name);
    // The user whose documents the window shows only (empty: all).
    QString docsUserFilter() const;
    // Inside a writing step, before it writes anything of the shown document:
    // the header is still as this window read it or last wrote it (the
    // documents' rule, doc::DocStamp); throws StaleRowError otherwise. A line
    // step claims once, for every write it makes.
    void claimDocument();
    // Inside a writing step of the window's own that changed the header: the
    // header's new stamp is the window's, not another workstation's.
    void noteOwnWrite();
    // A step refused because another workstation changed or deleted the
    // document: the user is told; a changed document is shown again as
    // stored when he asks for it, a deleted one leaves the window.
    void staleDocument(const StaleRowError& e);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

    TDM& dm() const;
    // No button of the window answers Enter (the kind calls it after its own fields).
    void noDefaultButtons();
    DocKindConfig m_cfg;
    QString m_invoiceRights; // the configuration's rightsObject, as read at the first showing
    bool m_rightsRead = false, m_mayWriteInvoice = false, m_mayWriteCredit = false;
    QVariantMap m_row; // the header as read

private:
    void buildUi();
    // The parts of buildUi, top to bottom, then the menu and the wiring.
    QHBoxLayout* buildToolBar();
    QWidget* buildHeaderPanel();
    QWidget* buildLineBar();
    QWidget* buildTotalsBand();
    QStatusBar* buildStatusBar();
    void buildMenu();
    void wireCommands();
    void buildPartyMenu();
    void runAction(void (DocumentEditor::*action)());
    QStringList headerColumns() const;
    QVariantMap readHeader(qint64 id, const QString& extraCondition = QString(), const QVariantMap& params = {});
    void openLines(qint64 id);
    void fillTotalsBand();
    void publishTotals();
    void setHeaderEditable(bool editable);
    qint64 priorNextId(bool prior);
    qint64 firstLastId(bool first);
    void refitColumns();
    void enableLineCommands();
    // The line count in the kind's status panel (lineCountPanel, lineCountWord).
    void ShowLineCount();
    void lineStepFollowUp(int num); // inside a line dialog's step (line `num` written): lines, totals, payment row
    void addLinesQuickly(); // the quick article entry of the sales invoice
    template <class Dialog>
    void fillAddDialog(Dialog& dlg); // what the article picker and the quick entry are both handed
    void finishAddedLines(); // after the add dialogs: lines, totals, count, commands
    void showLineDialog(QDialog* dlg); // an add dialog, its lines each in their step
    void buildLineCommands(); // the Extras menu, the title clicks, the grid's painting
    bool lineKey(QKeyEvent* e, bool fromGrid = false); // Ctrl+B, Ctrl+T, Ctrl+L, the pad's + and -, Enter on a line
    QString m_lineOrder = QStringLiteral("A.NUM, A.ID_ART");
    // Reads the lines noted by NoteChangedLines again (every line without a
    // note) and forgets the note.
    void reloadChangedLines();
    // Replaces the grid's rows numbered first..last by what is stored; false
    // when the grid cannot be patched (the caller reads every line).
    bool patchLines(int first, int last, int& firstRow, int& rowsRead);
    std::optional<std::pair<int, int>> m_changedLines; // first, last (-1: to the end)
    std::unique_ptr<fb::Query> m_qLineRange; // the line statement over a range of numbers
    QString m_lineSortField; // the field of the last title click
    std::unique_ptr<fb::Query> m_qEnt, m_qClient; // prepared once: the header by id, the party
    QPointer<TotalsLinesKept> m_totalsLines; // the grid's lines as the totals read them
    TotalsLinesKept& keptLines(); // made on first use, beside the grid's model
    bool m_shown = false;
    bool m_closing = false;
    bool m_basketAtShow = false;
    int m_numberColumn = 0;
    NumberingRule numberingRule() const;
    // The steps of btnSaveClick: the number and the header checked, the
    // header's values, then the new header stored or the changed one written.
    std::optional<QString> checkedSaveNumber(bool creating);
    bool checkSaveHeader(bool creating, const QString& number, const QDate& date);
    QVariantMap savedHeaderValues(bool creating, const QDate& date);
    bool insertSavedHeader(const QVariantMap& v, const QString& number);
    bool updateSavedHeader(const QString& number, const QDate& date);
    doc::DocStamp m_stamp;
    bool m_claimHeld = false; // a line step claimed the header for all its writes
};
