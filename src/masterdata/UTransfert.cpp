/*
 * Edits a transfer of articles between two depots, either a final one or one still pending; the
 * kind chooses the header and line tables, the right and the extra confirm button. The stock
 * document base runs the header, while this code adds the depots, the line grid and an entry panel
 * that adds or changes one line at a time. Whether that panel is hidden is the shared sign of an
 * entry in progress: buttons, moves, sorting of keys and closing look at it. A line is checked,
 * written in a write step, then the grid is read again from the database. Confirming copies a
 * pending transfer into the final tables and deletes it.
 */
#include "masterdata/UTransfert.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/LineChecks.h"
#include "documents/LineStore.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "money/Figures.h"
#include "printing/RunLayout.h"
#include "printing/URptBon_Transfert.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

const QString kTransferRight = QStringLiteral("mnListTransfert");
const QString kTransferTaken = QStringLiteral("Ce N° d'entrée est déjà attribué !");
const QColor kModifyColor(0xFB, 0xF0, 0xB7); // $B7F0FB

// The number and date rules handed to the base class. The same texts and widths serve both kinds
// of transfer, and Confirm numbers its new header with the same width of 4 and the same "taken"
// message.
StockDocTraits transferSpec() {
    StockDocTraits s;
    s.numberWidth = 4;
    s.numberMaxLength = 6;
    s.numberMissing = QStringLiteral("le N° d'entrée est manquant !");
    s.numberTaken = kTransferTaken;
    s.dateInvalid = QStringLiteral("La date de l'entrée est invalide !");
    s.dateOutsideYear = QStringLiteral("La date l'entrée ne correspond pas à l'exercice en cours !");
    s.dateBoxType = mtInformation;
    return s;
}

// Accepts the plain digits 0 to 9 only, and refuses an empty text. TransferNumbers relies on this
// to compare numbers as text, without converting them.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// A quantity with at most 4 decimals and no trailing zeros.
QString shortQty(Money m) {
    QString s = m.roundDecimals(4).toString(4);
    // Zeros are cut only after a decimal point: 12.5000 gives 12.5 and 3.0000 gives 3. Without
    // this test a text such as 100 would shrink to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s;
}

// A pack size of zero or less becomes 1, so the divisions by EntryPack in the entry panel never
// meet a zero.
Money packSizeOf(Money cond) { return cond > Money() ? cond : Money(1); }

QTableWidgetItem* item(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    it->setTextAlignment(align);
    return it;
}

} // namespace

QString TransferRight(const TransferKind& kind) {
    return kind.pending ? QString(kObjPendingTransfers) : kTransferRight;
}

// Both kinds are built once and live until the program ends, so the reference returned stays valid
// for any caller.
const TransferKind& TransferKindOf(bool pending) {
    static const TransferKind transfer{QStringLiteral("FENT_TR"), QStringLiteral("FDET_TR"), false};
    static const TransferKind att{QStringLiteral("FENT_TR_ATT"), QStringLiteral("FDET_TR_ATT"), true};
    return pending ? att : transfer;
}

// Returns the id and number of each header in the table, greatest number first. The first element
// is the transfer shown on opening, and MoveToNumber walks along this order.
std::vector<std::pair<qint64, QString>> TransferNumbers(const QString& headerTable) {
    std::vector<std::pair<qint64, QString>> rows;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FACT, NOFACT FROM %1").arg(headerTable));
    q.Open();
    for (; !q.Eof(); q.Next()) rows.emplace_back(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed());
    // Numbers by their value (DECISIONS: "10000" comes after "9999"); other texts after them.
    auto less = [](const std::pair<qint64, QString>& a, const std::pair<qint64, QString>& b) {
        const bool da = allDigits(a.second), db = allDigits(b.second);
        // The comparison answers "comes before", and greater numbers come before smaller ones. A
        // text made of digits goes ahead of one such as "A12", whatever their values.
        if (da != db) return da;
        if (da) {
            QString x = a.second, y = b.second;
            while (x.size() > 1 && x.startsWith(QLatin1Char('0'))) x.remove(0, 1);
            while (y.size() > 1 && y.startsWith(QLatin1Char('0'))) y.remove(0, 1);
            // With leading zeros gone, the longer text is the greater number, and equal lengths
            // compare as text. This handles numbers of any length with no overflow: "10000" has 5
            // digits against 4 for "9999".
            if (x.size() != y.size()) return x.size() > y.size();
            if (x != y) return x > y;
            // "0012" and "12" have the same value; the greater id then goes first, so that the
            // order is the same at each reading.
            return a.first > b.first;
        }
        return a.second > b.second;
    };
    std::sort(rows.begin(), rows.end(), less);
    return rows;
}

TfrmTransfert::TfrmTransfert(QWidget* parent) : TfrmTransfert(TransferKindOf(false), parent) {}

TfrmTransfert::TfrmTransfert(const TransferKind& kind, QWidget* parent)
    : TStockDocFrame(transferSpec(), parent), m_kind(kind) {
    build();
}

TfrmTransfert::~TfrmTransfert() = default;

// Builds the window in the order it is laid out, then the save checks and the keys. UpdateButtons
// comes last because it uses the panel, the buttons and the pop-up menu created on the way. No
// data is read here; prepareDocument does that.
void TfrmTransfert::build() {
    setObjectName(m_kind.pending ? QStringLiteral("frmTransfert_Att") : QStringLiteral("frmTransfert"));
    setWindowTitle(m_kind.pending ? QStringLiteral("Transfert inter-dépôt - En attente")
                                  : QStringLiteral("Transfert inter-dépôt"));
    resize(820, 560);
    SetLocaleFormats();
    QVBoxLayout* lay = frameLayout();
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("lTitle"));
    lay->addWidget(title);
    if (m_kind.pending) {
        auto* att = new QLabel(QStringLiteral("En Attente"), this);
        att->setObjectName(QStringLiteral("lAttente"));
        lay->addWidget(att);
    }

    // ----- header
    QFormLayout* form = addHeaderPanel();
    cbDepotSrc = new QComboBox(pnlHeader);
    cbDepotSrc->setObjectName(QStringLiteral("cbDepotSrc"));
    form->addRow(QStringLiteral("Dépôt source : "), cbDepotSrc);
    cbDepotDst = new QComboBox(pnlHeader);
    cbDepotDst->setObjectName(QStringLiteral("cbDepotDst"));
    form->addRow(QStringLiteral("Dépôt destinataire : "), cbDepotDst);
    edObs = new QLineEdit(pnlHeader);
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setMaxLength(100);
    form->addRow(QStringLiteral("Obs. : "), edObs);
    // Lets eventFilter turn Enter in these header fields into a move to the next field.
    for (QWidget* w : {static_cast<QWidget*>(edNoFact), static_cast<QWidget*>(edDate), static_cast<QWidget*>(edObs)})
        w->installEventFilter(this);

    // ----- header buttons
    QHBoxLayout* buttons = addRecordButtons(QStringLiteral("Tarnsfert précédent"), QStringLiteral("Tarnsfert suivant"));
    Record->btnNew->setToolTip(m_kind.pending ? QStringLiteral("Nouveau transfert en attente")
                                              : QStringLiteral("Nouveau transfert"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(m_kind.pending ? QStringLiteral("Supprimer le transfert en attente")
                                                 : QStringLiteral("Supprimer le transfert"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le Bon de transfert"));
    btnArticles = FormButton(this, "btnArticles", QStringLiteral("A&rticles"));
    // The positions count from the start of the row that addRecordButtons made. A button added to
    // or taken from that row shifts them, and the three insertions must then change together.
    buttons->insertWidget(7, btnPrint);
    buttons->insertWidget(8, btnArticles);
    if (m_kind.pending) {
        btnConfirme = FormButton(this, "btnConfirme", QStringLiteral("Confirmer"));
        btnConfirme->setToolTip(QStringLiteral("Confirmer le transfert"));
        buttons->insertWidget(9, btnConfirme);
    }

    // ----- lines
    addLineGrid({QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Pack"),
                 QStringLiteral("Quantité")});
    // The designation takes the room the other columns leave: the quantity
    // stays in sight whatever the names.
    grdLines->horizontalHeader()->setStretchLastSection(false);
    // Section 2 is the designation. The column numbers are also used by readLines, SortLines and
    // the reads of the selected row, so a new column means changing them together.
    grdLines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(grdLines->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { RunAction([this, c] { SortLines(c); }); });
    // The button's state stands for the conditions of a change (right, browse state, a line
    // present), so a double click does nothing where the button is off.
    connect(grdLines, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnModLine->isEnabled()) RunAction([this] { ModifyLine(); });
    });
    addLineButtons();
    addEntryPanel();

    auto* status = FormStatusBar(this);
    for (const char* n : {"pnlUser", "pnlExer", "pnlDate", "pnlCount"}) {
        auto* l = new QLabel(status);
        l->setObjectName(QLatin1String(n));
        status->addWidget(l);
    }
    m_pnlCount = status->findChild<QLabel*>(QStringLiteral("pnlCount"));
    lay->addWidget(status);

    // ----- the save checks after the number and the date
    auto depotOk = [this](QComboBox* cb) { return [this, cb] { return depotOf(cb) >= 0; }; };
    Record->addCheck(depotOk(cbDepotSrc), QStringLiteral("Le dépôt donneur est manquant !"), cbDepotSrc, mtInformation);
    Record->addCheck(depotOk(cbDepotDst), QStringLiteral("Le dépôt receveur est manquant !"), cbDepotDst,
                     mtInformation);
    // Two empty boxes also compare equal, as -1 and -1. The two checks for a missing depot are
    // added first, so their messages are the ones that fit that case.
    Record->addCheck([this] { return depotOf(cbDepotSrc) != depotOf(cbDepotDst); },
                     QStringLiteral("Les dépôts donneur et receveur sont les mêmes !"), cbDepotSrc, mtInformation);
    // The lines of a transfer have moved stock between its depots: changing them
    // afterwards would leave that stock where it went, so it is refused.
    Record->addStep([this] {
        if (m_kind.pending || Record->state() != RecordState::Edit) return true;
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.lines));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.Open();
        if (q.FieldByIndex(0).AsInteger() == 0) return true;
        // The boxes are compared with the stored header, not with what was shown. An edit that
        // changes the date or the observation and leaves both depots alone can still be saved.
        if (depotOf(cbDepotSrc) == storedHeaderDepot("ID_DEPOT_SRC") &&
            depotOf(cbDepotDst) == storedHeaderDepot("ID_DEPOT_DST"))
            return true;
        InfoBox(
            QStringLiteral("Les dépôts d'un transfert qui contient des articles ne peuvent pas être "
                           "modifiés !\rSupprimez d'abord ses articles."));
        cbDepotSrc->setFocus();
        return false;
    });
    Record->addStep([] { return MsgBox(QStringLiteral("Enregistrer l'entrée ?"), mtConfirmation, mbYesNo) == mrYes; });

    addKeys();
    // Installed after the record frame's: Escape closes the entry panel first.
    installEventFilter(this);
    UpdateButtons();
}

void TfrmTransfert::addLineButtons() {
    auto* lineButtons = new QHBoxLayout;
    btnAddLine = FormButton(this, "btnAddLine", QStringLiteral("Ajouter"));
    btnAddLine->setToolTip(QStringLiteral("insérer une nouvel article"));
    btnModLine = FormButton(this, "btnModLine", QStringLiteral("Modifier"));
    btnModLine->setToolTip(QStringLiteral("Modifier l'article"));
    btnDelLine = FormButton(this, "btnDelLine", QStringLiteral("Supprimer"));
    btnDelLine->setToolTip(QStringLiteral("Supprimer l'article"));
    btnUp = FormButton(this, "btnUp", QStringLiteral("Monter"));
    btnDown = FormButton(this, "btnDown", QStringLiteral("Descendre"));
    for (QPushButton* b : {btnAddLine, btnModLine, btnDelLine, btnUp, btnDown}) lineButtons->addWidget(b);
    lineButtons->addStretch(1);
    frameLayout()->addLayout(lineButtons);
}

// Builds the panel hidden. AddLine and ModifyLine show it, CloseEntryPanel hides it, and its
// fields send their Enter keys through eventFilter.
void TfrmTransfert::addEntryPanel() {
    // ----- entry panel
    pnlEntry = new QWidget(this);
    pnlEntry->setObjectName(QStringLiteral("pnlEntry"));
    // The designation on a line of its own over the fields, the panel's width.
    auto* panel = new QVBoxLayout(pnlEntry);
    auto* entry = new QHBoxLayout;
    edCode = new QLineEdit(pnlEntry);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setMaxLength(60);
    btnPickArt = FormButton(pnlEntry, "btnPickArt", QStringLiteral("..."));
    btnPickArt->setToolTip(QStringLiteral("Sélectionner un article"));
    lDesig = new QLabel(pnlEntry);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    WrapWithinWindow(lDesig);
    edPacks = NumericEdit(pnlEntry, "edPacks", 4, true);
    // As many decimals as a document's line takes; a negative quantity is told by the entry's check.
    edQte = NumericEdit(pnlEntry, "edQte", doc::LineQuantityFormat(true));
    btnValidLine = FormButton(pnlEntry, "btnValidLine", QStringLiteral("OK"));
    entry->addWidget(new QLabel(QStringLiteral("Code : "), pnlEntry));
    entry->addWidget(edCode);
    entry->addWidget(btnPickArt);
    entry->addStretch(1);
    entry->addWidget(new QLabel(QStringLiteral("Pack : "), pnlEntry));
    entry->addWidget(edPacks);
    entry->addWidget(new QLabel(QStringLiteral("Qté : "), pnlEntry));
    entry->addWidget(edQte);
    entry->addWidget(btnValidLine);
    panel->addWidget(lDesig);
    panel->addLayout(entry);
    // The fields take the width of what they hold.
    const int digit = edCode->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    edCode->setMaximumWidth(digit * 16 + 16);
    for (QLineEdit* e : {edPacks, edQte}) e->setMaximumWidth(digit * 12 + 16);
    pnlEntry->setVisible(false);
    frameLayout()->addWidget(pnlEntry);
    // Enter goes from the code to the packs, then to the quantity, then validates; eventFilter
    // holds that chain and needs to be installed on each of these widgets.
    for (QLineEdit* e : {edCode, edPacks, edQte}) e->installEventFilter(this);
    grdLines->installEventFilter(this);
    // With quantities by pack, each field follows the other as it is typed.
    connect(edQte, &QLineEdit::textEdited, this, [this] {
        if (!WC().UsePack) return;
        edPacks->setText(shortQty(Money::divRound(NumericAmount(edQte), EntryPack, 4)));
    });
    // The other direction: with a pack of 6, typing 2.5 packs gives a quantity of 15. The quantity
    // is what gets saved; the packs are only a way to type it.
    connect(edPacks, &QLineEdit::textEdited, this, [this] {
        if (!WC().UsePack) return;
        edQte->setText(shortQty(Money::mulRound(NumericAmount(edPacks), EntryPack, 4)));
    });
}

void TfrmTransfert::addKeys() {
    onClick(btnPrint, [this] { Print(); });
    onClick(btnArticles, [this] { OpenArticles(); });
    onClick(btnAddLine, [this] { AddLine(); });
    onClick(btnModLine, [this] { ModifyLine(); });
    onClick(btnDelLine, [this] { DeleteLine(); });
    onClick(btnUp, [this] { MoveLine(-1); });
    onClick(btnDown, [this] { MoveLine(1); });
    onClick(btnPickArt, [this] { PickArticle(); });
    onClick(btnValidLine, [this] { ValidateLine(); });
    // The confirm button exists only for a pending transfer and stays null otherwise, so each use
    // of it is tested first.
    if (btnConfirme) onClick(btnConfirme, [this] { Confirm(); });

    // The pop-up menu: each entry acts like its button and follows it.
    popup->setObjectName(QStringLiteral("pmLines"));
    addPopupEntry("mnNouveau", QStringLiteral("Nouveau"), Record->btnNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    addPopupEntry("mnEnregistrer", QStringLiteral("Enregistrer"), Record->btnSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    addPopupEntry("mnAddLine", QStringLiteral("Ajouter un article"), btnAddLine, QKeySequence(Qt::Key_Insert));
    addPopupEntry("mnModLine", QStringLiteral("Modifier l'article"), btnModLine, QKeySequence());
    addPopupEntry("mnDelLine", QStringLiteral("Supprimer l'article"), btnDelLine,
                  QKeySequence(Qt::CTRL | Qt::Key_Delete));
    addPopupEntry("mnUp", QStringLiteral("Monter"), btnUp, QKeySequence(Qt::CTRL | Qt::Key_Up));
    addPopupEntry("mnDown", QStringLiteral("Descendre"), btnDown, QKeySequence(Qt::CTRL | Qt::Key_Down));
    addPopupEntry("mnDelete",
                  m_kind.pending ? QStringLiteral("Supprime la sortie") : QStringLiteral("Supprimer le transfert"),
                  Record->btnDelete, QKeySequence());
    addPopupEntry("mnPrint", QStringLiteral("Imprimer le Bon de transfert"), btnPrint, QKeySequence());
    addPopupEntry("mnArticles", QStringLiteral("&Articles"), btnArticles, QKeySequence(Qt::CTRL | Qt::Key_A));
    if (btnConfirme) addPopupEntry("mnConfirme", QStringLiteral("Confirmer le transfert"), btnConfirme, QKeySequence());
    // Window keys bound to the buttons (each acts only when its button is enabled).
    addButtonKey("acNew", QKeySequence(Qt::Key_F7), Record->btnNew);
    addButtonKey("acSave", QKeySequence(Qt::Key_F8), Record->btnSave);
    addButtonKey("acCancel", QKeySequence(Qt::Key_F9), Record->btnCancel);
    AddStockWindowKeys(this);
    auto* closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    addAction(closeKey);
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
}

// Both kinds draw their ids from this one generator, and Confirm draws from it again for the final
// header. A confirmed transfer therefore gets a new id, not the pending one.
QString TfrmTransfert::generatorName() const { return QStringLiteral("GEN_ID_FENT_SF"); }

QString TfrmTransfert::writeRight() const { return TransferRight(m_kind); }

void TfrmTransfert::clearForNew() {
    LineCount = 0;
    // a new transfer counts no line of the one shown before it
    if (m_pnlCount) m_pnlCount->setText(QStringLiteral("0 Articles"));
    cbDepotSrc->setCurrentIndex(-1);
    cbDepotDst->setCurrentIndex(-1);
    edObs->clear();
}

void TfrmTransfert::headerStateChanged(RecordState s) {
    if (s == RecordState::Insert) edDate->setFocus();
}

// Adds this document's own columns to the values to be saved. The names must exist in both header
// tables, since the same code serves the two kinds.
void TfrmTransfert::headerValues(QVariantMap& v) {
    v.insert(QStringLiteral("ID_DEPOT_SRC"), depotOf(cbDepotSrc));
    v.insert(QStringLiteral("ID_DEPOT_DST"), depotOf(cbDepotDst));
    v.insert(QStringLiteral("NB"), edObs->text());
}

// Reads the saved document again, so that IdFact, the depots and the lines match the database
// before a line is added. AddLine counts on this after it has saved a header.
void TfrmTransfert::documentSaved(qint64 id) {
    Modified = true;
    ShowTransfer(id);
}

// Asks isHidden and not isVisible: a child counts as not visible while its window is not shown,
// whereas isHidden tells only whether the panel itself was put away.
bool TfrmTransfert::linesIdle() const { return pnlEntry->isHidden(); }

// Takes the NUM kept in the row's first cell, not the row index, because the grid may be sorted by
// another column. Closing the gap keeps the numbers running from 1 to the line count, which
// MoveLine needs.
void TfrmTransfert::deleteLineRow(int row) {
    doc::DeleteLineClosingGap(*DM(), m_kind.lines, IdFact, grdLines->item(row, 0)->data(Qt::UserRole).toInt());
}

// Gives the depot id behind the selected entry, or -1 with no selection. The save checks read -1
// as a missing depot.
qint64 TfrmTransfert::depotOf(QComboBox* cb) const {
    if (cb->currentIndex() < 0) return -1;
    const QVariant v = cb->currentData();
    return v.isValid() ? v.toLongLong() : -1;
}

// Reads one depot column of the stored header, whatever the boxes show at that moment; -1 when the
// header no longer exists. The column name goes into the SQL text, so callers pass fixed names.
qint64 TfrmTransfert::storedHeaderDepot(const char* column) const {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT %1 FROM %2 WHERE ID_FACT=:ID_FACT").arg(QLatin1String(column), m_kind.header));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    return q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
}

void TfrmTransfert::prepareDocument() {
    RestoreFormPosition(this);
    findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    findChild<QLabel*>(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    findChild<QLabel*>(QStringLiteral("pnlDate"))->setText(FormatDate(SessionToday()));
    m_canPrint = true; // the note's layout
    fb::Query d(DM()->NARDEX, QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"));
    d.Open();
    // The boxes are filled before ShowTransfer, which finds each depot by its id among their
    // entries. In the other order no depot would be selected.
    for (; !d.Eof(); d.Next()) {
        const QString label = d.FieldByIndex(1).AsString().trimmed();
        const QVariant id(d.FieldByIndex(0).AsInteger());
        cbDepotSrc->addItem(label, id);
        cbDepotDst->addItem(label, id);
    }
    // A caller that set IdFact gets that transfer. Otherwise the one with the greatest number
    // opens, or -1 for a blank window when the table is empty.
    if (IdFact < 1) {
        const auto numbers = TransferNumbers(m_kind.header);
        IdFact = numbers.empty() ? -1 : numbers.front().first;
    }
    ShowTransfer(IdFact);
}


// Loads a transfer into the window and returns it to the browse state. An id that finds no header,
// such as the -1 passed after a deletion, leaves the depots and the observation empty with a line
// count of 0.
void TfrmTransfert::ShowTransfer(qint64 id) {
    LineCount = 0;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, NB, ID_DEPOT_SRC, ID_DEPOT_DST "
                               "FROM %1 WHERE ID_FACT=:ID_FACT")
                    .arg(m_kind.header));
    if (!openHeader(q, id)) {
        edObs->clear();
        cbDepotSrc->setCurrentIndex(-1);
        cbDepotDst->setCurrentIndex(-1);
    } else {
        // findData gives -1 for a depot that is not in the list, which leaves the box without a
        // selection.
        cbDepotSrc->setCurrentIndex(
            cbDepotSrc->findData(QVariant(q.FieldByName(QStringLiteral("ID_DEPOT_SRC")).AsInteger())));
        cbDepotDst->setCurrentIndex(
            cbDepotDst->findData(QVariant(q.FieldByName(QStringLiteral("ID_DEPOT_DST")).AsInteger())));
        edObs->setText(q.FieldByName(QStringLiteral("NB")).AsString().trimmed());
        q.Close();
        readLines();
    }
    if (!pnlEntry->isHidden()) pnlEntry->setVisible(false);
    Record->setState(RecordState::Browse);
}

// Gives the ORDER BY of the lines. NUM follows the chosen field, so lines that tie, such as two
// with the same quantity, keep their document order. The field comes from the fixed list in
// SortLines.
QString TfrmTransfert::lineOrder() const {
    if (m_sortField.isEmpty()) return QStringLiteral("L.NUM, L.ID_ART");
    return m_sortField + (m_sortDesc ? QStringLiteral(" DESCENDING") : QString()) + QStringLiteral(", L.NUM");
}

void TfrmTransfert::readLines() {
    // The selected line is remembered by its number before the rows are cleared. A row index would
    // point to another line once the order has changed.
    const int keep = CurrentLineNum();
    grdLines->setRowCount(0);
    // The outer join keeps a line whose article is no longer in FART; it still shows, with its id
    // and quantity but no designation.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT L.NUM, L.ID_ART, L.QTE, A.CODE_B, A.DESIG, A.EMBALLAGE, A.COND "
                               "FROM %1 L LEFT JOIN FART A ON A.ID_ART=L.ID_ART "
                               "WHERE L.ID_FACT=:ID_FACT ORDER BY %2")
                    .arg(m_kind.lines, lineOrder()));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    QFont bold = grdLines->font();
    bold.setBold(true);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (; !q.Eof(); q.Next()) {
        const int r = grdLines->rowCount();
        grdLines->insertRow(r);
        const qint64 num = q.FieldByName(QStringLiteral("NUM")).AsInteger();
        const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
        // The pack size is rounded to a whole number for this column. A size that comes out at 0
        // leaves the cell empty, as the division below could not be done.
        const qint64 cond = q.FieldByName(QStringLiteral("COND")).AsDecimal().roundDecimals(0).integerPart();
        auto* n = item(QString::number(num), right);
        // The user data holds the real values beside the displayed texts: NUM in column 0, the
        // article id in column 1 and the exact quantity in column 4. The other methods read these
        // and never parse a cell's text.
        n->setData(Qt::UserRole, num);
        grdLines->setItem(r, 0, n);
        auto* code = item(QString::number(q.FieldByName(QStringLiteral("ID_ART")).AsInteger()), right);
        code->setData(Qt::UserRole, q.FieldByName(QStringLiteral("ID_ART")).AsInteger());
        grdLines->setItem(r, 1, code);
        const QString desig = q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
        QTableWidgetItem* d = item(desig);
        d->setToolTip(desig);
        grdLines->setItem(r, 2, d);
        // A quantity of 15 with a pack size of 6 shows 2.5 followed by the packaging name.
        grdLines->setItem(r, 3,
                          item(cond != 0 ? shortQty(qte / Money(cond)) + QLatin1Char(' ') +
                                       q.FieldByName(QStringLiteral("EMBALLAGE")).AsString().trimmed()
                                         : QString(),
                               right));
        auto* qi = item(shortQty(qte), right);
        qi->setFont(bold);
        qi->setData(Qt::UserRole, QVariant::fromValue(qte));
        grdLines->setItem(r, 4, qi);
    }
    // The count follows the lines, so that the line buttons always match them.
    LineCount = grdLines->rowCount();
    if (m_pnlCount) m_pnlCount->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
    if (keep > 0) SelectLineNum(keep);
    // When the line kept is gone, as after a deletion, the first one is selected so that the line
    // buttons have a line to act on.
    if (grdLines->currentRow() < 0 && LineCount > 0) grdLines->selectRow(0);
}

// Returns the document number of the selected line, or -1 when there is none. This differs from
// the row index as soon as the grid is sorted by another column.
int TfrmTransfert::CurrentLineNum() const {
    const int r = grdLines->currentRow();
    if (r < 0 || r >= grdLines->rowCount() || !grdLines->item(r, 0)) return -1;
    return grdLines->item(r, 0)->data(Qt::UserRole).toInt();
}

// Selects the row that carries this number, and leaves the selection alone when no row has it.
void TfrmTransfert::SelectLineNum(int num) {
    for (int r = 0; r < grdLines->rowCount(); ++r)
        if (grdLines->item(r, 0)->data(Qt::UserRole).toInt() == num) {
            grdLines->selectRow(r);
            grdLines->setCurrentCell(r, 0);
            return;
        }
}

// Works out each button from the record state, the entry panel, the write right and LineCount. It
// has to be called after any of these changes, and after the panel is shown or hidden, since it
// reads the panel itself.
void TfrmTransfert::UpdateButtons() {
    const bool browse = Record->state() == RecordState::Browse;
    const bool entry = !pnlEntry->isHidden();
    const bool shown = browse && IdFact > 0 && !entry;
    const bool write = canWrite();
    Record->updateButtons();
    // Runs after the frame has set its own buttons, to override them: a header cannot be saved,
    // edited or deleted while a line is being entered.
    if (entry)
        for (QPushButton* b : {Record->btnNew, Record->btnEdit, Record->btnDelete, Record->btnSave, Record->btnCancel})
            b->setEnabled(false);
    // Also on a header being typed: adding a line saves it first.
    btnAddLine->setEnabled(write && !entry && (shown || !browse));
    btnModLine->setEnabled(shown && write && LineCount > 0);
    btnDelLine->setEnabled(shown && write && LineCount > 0);
    // Moving needs two lines at least; with a single one there is nothing to exchange it with.
    btnUp->setEnabled(shown && write && LineCount > 1);
    btnDown->setEnabled(shown && write && LineCount > 1);
    // Prior and next leave no entry behind: they wait until it is saved or cancelled.
    btnPrior->setEnabled(browse && !entry);
    btnNext->setEnabled(browse && !entry);
    btnPrint->setEnabled(shown && m_canPrint);
    btnArticles->setEnabled(!entry);
    if (btnConfirme) btnConfirme->setEnabled(shown && write);
    popup->setEnabled(!entry);
    // The panel is enabled only while shown. Its fields cannot take the focus before this line has
    // run, which is why the entry methods call UpdateButtons before setFocus.
    pnlEntry->setEnabled(entry);
}

void TfrmTransfert::MoveToNumber(int direction) {
    if (Record->state() != RecordState::Browse || !pnlEntry->isHidden()) return;
    // The list is read again at each move, so transfers added or deleted on other workstations are
    // taken into account.
    const auto numbers = TransferNumbers(m_kind.header); // greatest first
    auto at = std::find_if(numbers.begin(), numbers.end(), [this](const auto& p) { return p.first == IdFact; });
    // The transfer shown may have been deleted meanwhile, or none may be shown. There is then no
    // place to move from, and the window stays as it is.
    if (at == numbers.end()) return;
    // Prior: the nearest smaller number (further down the list); next: the nearest greater one.
    if (direction < 0) {
        // With numbers 12, 11 and 9 and 11 shown, prior goes to 9 and next to 12. At either end of
        // the list nothing happens.
        if (at + 1 == numbers.end()) return;
        ShowTransfer((at + 1)->first);
    } else {
        if (at == numbers.begin()) return;
        ShowTransfer((at - 1)->first);
    }
}

// Asks twice, then deletes the lines and the header in one write step. The window is left blank
// afterwards and does not move to a neighbour.
void TfrmTransfert::DeleteTransfer() {
    requireWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce transfert ?"), mtWarning, mbYesNo) != mrYes)
        return;
    if (MsgBox(QStringLiteral("Confirmer la suppression définitive de ce transfert ?"), mtWarning, mbYesNo) != mrYes)
        return;
    const qint64 id = IdFact;
    const bool ok = DM()->WriteStepRetried([&] {
        // The lines first: their triggers still find the header's depots.
        fb::Query l(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.lines));
        l.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        l.ExecSQL();
        fb::Query h(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.header));
        h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        h.ExecSQL();
    });
    if (!ok) return;
    Modified = true;
    ShowTransfer(-1);
}

void TfrmTransfert::Print() {
    if (IdFact < 1) return;
    // The date and time are taken from the stored header, while the number and depot names come
    // from the fields. The button is on only in the browse state, when those fields are not being
    // edited.
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT DFACT, HFACT FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.header));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    TfrmRptBon_Transfert rpt;
    rpt.IdFact = IdFact;
    rpt.ReadMissingFields = true; // the observation (NB) as stored
    rpt.NoFact = edNoFact->text();
    rpt.DetailTable = m_kind.lines;
    if (!q.Eof()) {
        rpt.DFact = q.FieldByIndex(0).AsDate();
        rpt.HFact = WholeSeconds(q.FieldByIndex(1).AsTime());
    }
    rpt.DepotSrcName = cbDepotSrc->currentText();
    rpt.DepotDstName = cbDepotDst->currentText();
    RunLayout(rpt, this);
}

void TfrmTransfert::OpenArticles() {
    if (!DM()->CanRead(QStringLiteral("mnListArt"), WC().CurrentUserId)) DenyWrite();
    TfrmListArticle list(this);
    list.PickMode = false;
    const int r = grdLines->currentRow();
    // Opens the list on the article of the selected line, or on none when the grid has no current
    // row. What the user does there changes nothing in the entry.
    list.IdArt = r >= 0 ? grdLines->item(r, 1)->data(Qt::UserRole).toLongLong() : -1;
    ShowModal(&list);
}

// ---------------------------------------------------------------- line entry

void TfrmTransfert::clearEntry() {
    // An article of -1 means none has been found yet; ValidateLine refuses the line while it stays
    // so.
    EntryArt = -1;
    EntryPack = Money(1);
    edCode->clear();
    lDesig->clear();
    edPacks->setText(QStringLiteral("1"));
    edQte->setText(QStringLiteral("1"));
}

void TfrmTransfert::AddLine() {
    if (!pnlEntry->isHidden()) return;
    requireWrite();
    // A header being typed is saved first (with its question), as the
    // document editors save theirs before their first line.
    if (Record->state() != RecordState::Browse && !Record->save()) return;
    // Both are checked after the save: lines are written under IdFact, so a stored header must be
    // there before the panel opens.
    if (Record->state() != RecordState::Browse || IdFact < 1) return;
    EntryModifying = false;
    pnlEntry->setVisible(true);
    UpdateButtons();
    // A new line has no earlier quantity, so ValidateLine asks the depot for the whole of the
    // typed one.
    EntryPrevQte = Money();
    clearEntry();
    // ModifyLine colours the same fields and locks the code. A new line has to undo both, whatever
    // the panel was last used for.
    for (QLineEdit* e : {edCode, edPacks, edQte}) e->setStyleSheet(QString());
    edCode->setReadOnly(false);
    btnPickArt->setEnabled(true);
    edCode->setFocus();
}

// Drops the entry without saving. The typed values can stay in the fields, because AddLine and
// ModifyLine fill them again on opening.
void TfrmTransfert::CloseEntryPanel() {
    pnlEntry->setVisible(false);
    UpdateButtons();
    grdLines->setFocus();
}

void TfrmTransfert::blink(QWidget* w) {
    w->setFocus();
    for (int i = 0; i < 5; ++i) {
        // Red comes on at 0, 150, 300, 450 and 600 ms and goes off 100 ms after each, so the last
        // flash ends at 700 ms. Passing the widget as context drops the pending calls if it is
        // destroyed first.
        QTimer::singleShot(i * 150, w, [w] { w->setStyleSheet(QStringLiteral("background-color: red;")); });
        QTimer::singleShot(i * 150 + 100, w, [w] { w->setStyleSheet(QString()); });
    }
}

namespace {

// The quantity proposed is typed over, never typed onto ("1" then 12 is 12).
void focusTypedOver(QLineEdit* e) {
    e->setFocus();
    e->selectAll();
}

} // namespace

// Looks for the typed text as a barcode first, then as a reference, and fills the entry from the
// first article found. The fields are left as typed when neither search succeeds.
void TfrmTransfert::LookupArticle() {
    const QString typed = edCode->text().trimmed();
    if (typed.isEmpty()) {
        InfoBox(QStringLiteral("Veuillez saisir un code ou une référence SVP !"));
        return;
    }
    auto find = [&](const char* column, int length) -> bool {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_ART, CODE_B, DESIG, COND FROM FART WHERE %1=:V")
                        .arg(QLatin1String(column)));
        q.ParamByName(QStringLiteral("V")).AsString(typed.left(length));
        q.Open();
        if (q.Eof()) return false;
        EntryArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        const QString code = q.FieldByName(QStringLiteral("CODE_B")).AsString().trimmed();
        // A reference hit without barcode keeps the typed text in the entry only.
        edCode->setText(code.isEmpty() ? typed.left(20) : code);
        lDesig->setText(q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed());
        EntryPack = packSizeOf(q.FieldByName(QStringLiteral("COND")).AsDecimal());
        return true;
    };
    // The second search runs only if the first finds nothing, so a text that is one article's
    // barcode and another's reference gives the barcode's article.
    if (!find("CODE_B", 20) && !find("REF", 60)) {
        InfoBox(QStringLiteral("Ce code/référence est introuvable !"));
        return;
    }
    edPacks->setText(shortQty(EntryPack));
    edQte->setText(shortQty(EntryPack));
    // For a pack size of 6 the quantity is 6 in both cases; the pack field shows 1 when quantities
    // go by pack and 6 otherwise. Both fields are set here because setText does not trigger the
    // link between them.
    if (WC().UsePack) edPacks->setText(QStringLiteral("1"));
    focusTypedOver(edPacks);
}

void TfrmTransfert::PickArticle() {
    if (!!pnlEntry->isHidden() || EntryModifying) return;
    TfrmListArticle list(this);
    list.PickMode = true;
    list.IdArt = -1;
    // Closing the list without a choice leaves the entry as it was, including an article found
    // earlier.
    if (ShowModal(&list) != QDialog::Accepted || list.IdArt < 0) return;
    EntryArt = list.IdArt;
    edCode->setText(list.CodeB);
    lDesig->setText(list.Desig);
    EntryPack = packSizeOf(list.Cond);
    edPacks->setText(WC().UsePack ? QStringLiteral("1") : shortQty(EntryPack));
    edQte->setText(shortQty(EntryPack));
    focusTypedOver(edPacks);
}

// Returns true when the transfer may go on: nothing more is needed, the depot holds enough, or the
// user accepts the shortage. Lacking stock is thus a warning and not a refusal.
bool TfrmTransfert::stockQuestion(qint64 art, qint64 depot, Money needed, const QString& desig) {
    if (needed <= Money()) return true;
    Figures f(DM()->NARDEX, WC().ExerciseYear);
    // The stock is taken as at 31 December of the working year, not as at the transfer's date.
    const Money stock = f.DepotStockAt(art, depot, QDate(WC().ExerciseYear, 12, 31));
    if (stock >= needed) return true;
    return MsgBox(desig +
                      QStringLiteral("\r\rLa Quantité en stock est insuffisante dans ce dépôt !\r"
                                     "Voulez-vous, tout de même, procéder au transfert ?"),
                  mtConfirmation, mbYesNo) == mrYes;
}

// Checks the entry, asks about the stock and saves the line. Any check that fails leaves the panel
// open with what was typed, so the user can correct it.
void TfrmTransfert::ValidateLine() {
    if (!!pnlEntry->isHidden()) return;
    requireWrite();
    if (EntryArt < 0) {
        blink(edCode);
        return;
    }
    const auto typed = CheckedNumber(edQte);
    if (!typed) return;
    const Money qte = *typed;
    // Only negative values are refused; a quantity of 0 passes and is stored.
    if (qte < Money()) {
        ErrorBox(QStringLiteral("La Valeur de la quantité est incorrecte !"));
        return;
    }
    // Only the increase is asked of the depot. Raising a line from 10 to 15 needs 5; lowering it
    // from 10 to 4 gives -6, and stockQuestion then returns at once.
    if (!stockQuestion(EntryArt, storedHeaderDepot("ID_DEPOT_SRC"), qte - EntryPrevQte, lDesig->text())) {
        edCode->setFocus();
        return;
    }
    if (!SaveLine(qte)) return;
    if (EntryModifying) {
        CloseEntryPanel();
        return;
    }
    // After an added line the panel stays open for the next one. SaveLine has already emptied the
    // fields, but this also resets the article and the pack size, so a second Enter cannot save
    // the same article again.
    clearEntry();
    edCode->setFocus();
}

// Writes the entry as a new line or as a new quantity on the selected one, then reloads the grid
// and selects that line. Returns false when nothing was saved, and the caller then keeps the entry
// open.
bool TfrmTransfert::SaveLine(Money qte) {
    fb::Connection& c = DM()->NARDEX;
    int savedNum = -1;
    // An article appears once per transfer, so a second entry of it is refused. A change skips
    // this test, as it would find the very line being changed.
    if (!EntryModifying) {
        fb::Query d(
            c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART").arg(m_kind.lines));
        d.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        d.ParamByName(QStringLiteral("ID_ART")).AsInteger(EntryArt);
        d.Open();
        if (d.FieldByIndex(0).AsInteger() > 0) {
            InfoBox(QStringLiteral("L'article est déjà inséré dans la grille !"));
            edCode->setFocus();
            return false;
        }
    }
    // Taken before the write, while the grid still shows the line that ModifyLine opened.
    const int selected = CurrentLineNum();
    // Another workstation moving the same article's stock may hold its rows:
    // the step is run again rather than refused.
    const bool ok = DM()->WriteStepRetried([&] {
        if (EntryModifying) {
            // The article is part of the condition as well as the number. If the lines were
            // renumbered meanwhile, this number may belong to another article, whose quantity must
            // not be overwritten.
            fb::Query u(c,
                        QStringLiteral("UPDATE %1 SET QTE=:QTE WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND ID_ART=:ID_ART")
                            .arg(m_kind.lines));
            u.ParamByName(QStringLiteral("QTE")).AsDecimal(qte);
            u.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            u.ParamByName(QStringLiteral("NUM")).AsInteger(selected);
            u.ParamByName(QStringLiteral("ID_ART")).AsInteger(EntryArt);
            u.ExecSQL();
            savedNum = selected;
            return;
        }
        fb::Query h(
            c, QStringLiteral("SELECT ID_DEPOT_SRC, ID_DEPOT_DST FROM %1 WHERE ID_FACT=:ID_FACT").arg(m_kind.header));
        h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        h.Open();
        if (h.Eof()) throw fb::Error(QStringLiteral("Ce transfert n'existe plus."));
        const qint64 src = h.FieldByIndex(0).AsInteger(), dst = h.FieldByIndex(1).AsInteger();
        h.Close();
        // The number is drawn inside the step, so a repeated run reads the last line again and
        // does not reuse a number another workstation has just taken.
        savedNum = doc::LastLineNumber(*DM(), m_kind.lines, IdFact) + 1;
        fb::Query i(c,
                    QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE) VALUES (:ID_FACT, :NUM, :ID_ART, :QTE)")
                        .arg(m_kind.lines));
        i.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        i.ParamByName(QStringLiteral("NUM")).AsInteger(savedNum);
        i.ParamByName(QStringLiteral("ID_ART")).AsInteger(EntryArt);
        i.ParamByName(QStringLiteral("QTE")).AsDecimal(qte);
        i.ExecSQL();
        // Both depots' rows, after the line: its trigger takes the article's
        // row, then the depots' (creating a missing one), in the one order
        // every stock move takes them; a line of no quantity still leaves
        // both rows.
        DM()->EnsureDepotStockRow(EntryArt, src);
        DM()->EnsureDepotStockRow(EntryArt, dst);
    });
    if (!ok) return false;
    edCode->clear();
    lDesig->clear();
    edPacks->setText(QStringLiteral("1"));
    edQte->setText(QStringLiteral("1"));
    // The grid is read again rather than patched, which also updates LineCount; the buttons are
    // refreshed after that.
    readLines();
    SelectLineNum(savedNum);
    UpdateButtons();
    return true;
}

// Opens the panel on the selected line with its article fixed. EntryModifying makes SaveLine
// update instead of insert, and makes ValidateLine close the panel once the line is saved.
void TfrmTransfert::ModifyLine() {
    if (Record->state() != RecordState::Browse || !pnlEntry->isHidden()) return;
    requireWrite();
    const int r = grdLines->currentRow();
    if (r < 0) return;
    EntryModifying = true;
    // Shown first, then the buttons: UpdateButtons tests whether the panel is hidden and enables
    // its fields accordingly.
    pnlEntry->setVisible(true);
    UpdateButtons();
    EntryArt = grdLines->item(r, 1)->data(Qt::UserRole).toLongLong();
    fb::Query a(DM()->NARDEX, QStringLiteral("SELECT CODE_B, DESIG, COND FROM FART WHERE ID_ART=:ID_ART"));
    a.ParamByName(QStringLiteral("ID_ART")).AsInteger(EntryArt);
    a.Open();
    edCode->setText(a.Eof() ? QString() : a.FieldByIndex(0).AsString().trimmed());
    lDesig->setText(a.Eof() ? QString() : a.FieldByIndex(1).AsString().trimmed());
    EntryPack = packSizeOf(a.Eof() ? Money() : a.FieldByIndex(2).AsDecimal());
    // The exact stored quantity, kept for the stock question, which counts only the difference
    // from it. The displayed text is rounded to 4 decimals and would not do.
    EntryPrevQte = grdLines->item(r, 4)->data(Qt::UserRole).value<Money>();
    // A line of 15 with a pack size of 6 opens as 2.5 packs.
    edPacks->setText(shortQty(Money::divRound(EntryPrevQte, EntryPack, 4)));
    edQte->setText(shortQty(EntryPrevQte));
    // The article of a line never changes: only its quantity is typed.
    edCode->setReadOnly(true);
    btnPickArt->setEnabled(false);
    for (QLineEdit* e : {edCode, edPacks, edQte})
        e->setStyleSheet(QStringLiteral("background-color: %1;").arg(kModifyColor.name()));
    focusTypedOver(edPacks);
}

// Exchanges the selected line's number with the one before or after it. The move is made in the
// document order, so with the grid sorted by designation the row may keep its place while its
// number changes.
void TfrmTransfert::MoveLine(int direction) {
    if (Record->state() != RecordState::Browse || !pnlEntry->isHidden()) return;
    requireWrite();
    const int num = CurrentLineNum();
    if (num < 0 || LineCount <= 1) return;
    if (direction < 0 && num <= 1) return;
    if (direction > 0 && num >= LineCount) return;
    const int other = num + (direction < 0 ? -1 : 1);
    const bool ok = DM()->WriteStepRetried([&] { doc::SwapLines(*DM(), m_kind.lines, IdFact, num, other); });
    if (!ok) return;
    readLines();
    // The selection follows the moved article to its new number, so that repeated clicks carry the
    // same line further.
    SelectLineNum(other);
}

// A click on a new column sorts it upwards, and another click on the same one reverses it. The
// choice is kept for the transfers shown afterwards in this window.
void TfrmTransfert::SortLines(int column) {
    // One entry per grid column, in the same order. These fixed names are what lineOrder puts into
    // the SQL text; a null entry marks a column that cannot sort.
    static const char* const fields[] = {"L.NUM", "L.ID_ART", "A.DESIG", nullptr, "L.QTE"};
    if (column < 0 || column > 4 || !fields[column]) return; // the calculated Pack column sorts nothing
    const QString f = QLatin1String(fields[column]);
    if (m_sortField == f)
        m_sortDesc = !m_sortDesc;
    else {
        m_sortField = f;
        m_sortDesc = false;
    }
    if (IdFact > 0) readLines();
}

// ---------------------------------------------------------------- confirmation

void TfrmTransfert::Confirm() {
    if (!m_kind.pending || IdFact < 1 || Record->state() != RecordState::Browse || !pnlEntry->isHidden()) return;
    requireWrite();
    // The confirmed transfer is written as a transfer: under that right too.
    if (!DM()->CanWrite(kTransferRight, WC().CurrentUserId)) DenyWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir confirmer ce transfert ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    fb::Connection& c = DM()->NARDEX;
    const qint64 pendingId = IdFact;
    fb::Query h(c, QStringLiteral("SELECT DFACT, ID_DEPOT_SRC, ID_DEPOT_DST, NB FROM FENT_TR_ATT WHERE ID_FACT=:ID"));
    h.ParamByName(QStringLiteral("ID")).AsInteger(pendingId);
    h.Open();
    if (h.Eof()) return;
    const QDate date = h.FieldByIndex(0).AsDate();
    const qint64 src = h.FieldByIndex(1).AsInteger();
    const qint64 dst = h.FieldByIndex(2).AsInteger();
    const QString nb = h.FieldByIndex(3).AsString();
    h.Close();
    // The line's own designation is copied as stored, while the article's name serves only to tell
    // the user which article lacks stock.
    struct Line {
        qint64 num, art;
        QString desig, name;
        Money qte;
    };
    // Held in memory so that no question waits inside the write step, and so that a repeated run
    // starts from the same lines.
    std::vector<Line> lines;
    fb::Query l(c,
                QStringLiteral("SELECT L.NUM, L.ID_ART, L.DESIG, L.QTE, A.DESIG AS NAME FROM FDET_TR_ATT L "
                               "LEFT JOIN FART A ON A.ID_ART=L.ID_ART WHERE L.ID_FACT=:ID ORDER BY L.NUM"));
    l.ParamByName(QStringLiteral("ID")).AsInteger(pendingId);
    l.Open();
    for (; !l.Eof(); l.Next())
        lines.push_back({l.FieldByIndex(0).AsInteger(), l.FieldByIndex(1).AsInteger(), l.FieldByIndex(2).AsString(),
                         l.FieldByIndex(4).AsString().trimmed(), l.FieldByIndex(3).AsDecimal()});
    l.Close();
    // Each pending line was checked alone: the source depot may now lack what it takes.
    for (const Line& line : lines)
        if (!stockQuestion(line.art, src, line.qte, line.name)) return;
    QString number;
    const bool ok = DM()->WriteStepRetried([&] {
        const qint64 id = DM()->GenId(QStringLiteral("GEN_ID_FENT_SF"));
        QVariantMap v;
        v.insert(QStringLiteral("ID_FACT"), id);
        v.insert(QStringLiteral("DFACT"), date);
        // The final transfer keeps the pending one's date but takes the time of its confirmation.
        v.insert(QStringLiteral("HFACT"), WholeSeconds(QTime::currentTime()));
        v.insert(QStringLiteral("ID_DEPOT_SRC"), src);
        v.insert(QStringLiteral("ID_DEPOT_DST"), dst);
        v.insert(QStringLiteral("NB"), nb);
        v.insert(QStringLiteral("DATEM"), SessionToday());
        v.insert(QStringLiteral("USERID"), WC().CurrentUserName);
        number = DM()->InsertNumberedHeader(QStringLiteral("FENT_TR"), v, QString(), false, 4, kTransferTaken);
        // Without a number there is no header to hang the lines on. Throwing leaves the step
        // before any line is copied or the pending transfer is deleted.
        if (number.isEmpty()) throw SilentAbort{};
        fb::Query i(c,
                    QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, DESIG, QTE) "
                                   "VALUES (:ID_FACT, :NUM, :ID_ART, :DESIG, :QTE)"));
        for (const Line& line : lines) {
            i.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            i.ParamByName(QStringLiteral("NUM")).AsInteger(line.num);
            i.ParamByName(QStringLiteral("ID_ART")).AsInteger(line.art);
            // The same query runs for each line, so the designation must be set on every turn, to
            // null if need be; otherwise a line could take the previous one's text.
            if (line.desig.isEmpty())
                i.ParamByName(QStringLiteral("DESIG")).SetNull();
            else
                i.ParamByName(QStringLiteral("DESIG")).AsString(line.desig);
            i.ParamByName(QStringLiteral("QTE")).AsDecimal(line.qte);
            i.ExecSQL();
            // After the line, as a saved line takes them (SaveLine).
            DM()->EnsureDepotStockRow(line.art, src);
            DM()->EnsureDepotStockRow(line.art, dst);
        }
        // The pending rows go in the same step as the copy, so that a failed copy does not lose
        // them and a successful one does not leave a transfer to be confirmed twice.
        fb::Query dl(c, QStringLiteral("DELETE FROM FDET_TR_ATT WHERE ID_FACT=:ID"));
        dl.ParamByName(QStringLiteral("ID")).AsInteger(pendingId);
        dl.ExecSQL();
        fb::Query dh(c, QStringLiteral("DELETE FROM FENT_TR_ATT WHERE ID_FACT=:ID"));
        dh.ParamByName(QStringLiteral("ID")).AsInteger(pendingId);
        dh.ExecSQL();
    });
    if (!ok) return;
    InfoBox(QStringLiteral("Le transfert a été confirmé !"));
    Modified = true;
    // The pending transfer no longer exists, so the window goes blank instead of showing its old
    // content.
    ShowTransfer(-1);
}

// ---------------------------------------------------------------- keys, closing

bool TfrmTransfert::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Qt gives the main Enter key and the one on the numeric pad two different codes.
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == this && k->key() == Qt::Key_Escape && !pnlEntry->isHidden()) {
            CloseEntryPanel();
            return true;
        }
        if (enter && watched == edCode) {
            if (!edCode->isReadOnly()) {
                if (edCode->text().trimmed().isEmpty())
                    blink(edCode);
                else
                    RunAction([this] { LookupArticle(); });
            } else
                focusTypedOver(edPacks);
            return true;
        }
        if (enter && watched == edPacks) {
            focusTypedOver(edQte);
            return true;
        }
        if (enter && watched == edQte) {
            RunAction([this] { ValidateLine(); });
            return true;
        }
        // Enter on a line changes it, as a double click does (and as in the
        // document editors).
        if (enter && watched == grdLines && k->modifiers() == Qt::NoModifier) {
            if (btnModLine->isEnabled()) RunAction([this] { ModifyLine(); });
            return true;
        }
        if (enter && (watched == edNoFact || watched == edDate || watched == edObs)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// While an entry is open, a request to close only puts the panel away; a second one closes the
// window.
void TfrmTransfert::reject() {
    if (!pnlEntry->isHidden()) {
        CloseEntryPanel();
        return;
    }
    // During an entry: Yes saves and stays, No closes without saving, Cancel stays.
    if (!Record->queryClose()) return;
    // Reached only when the window really closes, so a cancelled closing saves no position.
    SaveFormPosition(this);
    QDialog::reject();
}
