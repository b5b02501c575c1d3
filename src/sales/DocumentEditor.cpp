/*
 * Runs the entry window for one kind of numbered commercial document, shaped by a DocKindConfig,
 * and builds the delivery note's configuration. The header row in m_row is the source of what is
 * shown: ShowDocument spreads it over the fields, opens the lines, recomputes the totals and
 * returns EditState to "B" (browsing), from which ApplyEditState derives what is enabled. After a
 * line change, AfterLinesChanged rereads just the noted line numbers where it can, then recomputes
 * and writes the totals. The first showEvent reads the rights and the grid layout before a
 * document is opened; closeEvent saves the layout and lets the queries go.
 */
#include "sales/DocumentEditor.h"
#include "sales/LineRowSearch.h"
#include "ui/FieldWidth.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>
#include <utility>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "documents/UFindFact.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "core/USchemaUpgrade.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/LineStore.h"
#include "documents/LineWriter.h"
#include "documents/PaymentRow.h"
#include "sales/TotalsLines.h"
#include "core/WindowPlace.h"
#include "ui/KeyboardPath.h"
#include "ui/GridLayouts.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/PaymentFields.h"
#include "ui/UConfig_Fact_Grid.h"
#include "ui/UDBGrid.h"
#include "ui/UGet_Fields.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

// The separator is added only when an address remains after trimming, so a party with a blank
// address gets no trailing line break or dash. With "\n", the name "Client A " and the address "
// Rue 1" give two lines; with the address "  " the result is just "Client A".
QString PartyLabel(const QString& name, const QString& address, const QString& separator) {
    const QString where = address.trimmed();
    return where.isEmpty() ? name.trimmed() : name.trimmed() + separator + where;
}

DocKindConfig DeliveryNoteConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("L");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_L");
    // Must be set before the totals below, which are built from this table name.
    c.detailTable = QStringLiteral("FDET_L");
    c.generator = QStringLiteral("GEN_ID_FENT_L");
    c.numberWidth = 5;
    c.rightsObject = QStringLiteral("mnListBL");
    // net line amounts: the header's totals agree with the grid's discounted line amounts
    c.totals = LineTableTotals(c.detailTable); // the rule the papers print the lines by
    c.gridName = QStringLiteral("grdBL");
    c.pseudoLines = StandardPseudoLines();
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Bon de Livraison - ");
    w.numberMissing = QStringLiteral("le N° du BL est manquant !");
    w.numberTaken = QStringLiteral("Ce N° du BL est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date du BL est invalide !");
    w.dateOutOfYear = QStringLiteral("La date du BL ne correspond pas à l'exercice en cours !");
    w.orderTitle = QStringLiteral("Incompatibilité entre le No du BL et sa Date !");
    w.orderCurrent = QStringLiteral("BL actuel No : ");
    w.orderCurrentDate = QStringLiteral(", Daté du : ");
    w.orderExisting = QStringLiteral("BL existant No : ");
    w.orderExistingDate = QStringLiteral(",  Daté du : ");
    w.partyMissing = QStringLiteral("Le code client est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer le B.L ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer ce BL ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de ce BL ?");
    w.findTitle = QStringLiteral("Chercher un BL ...");
    w.notFound = QStringLiteral("N° de B.L introuvable !");
    w.docWord = QStringLiteral("BL");
    c.defaultGrid = {{QStringLiteral("NUM"), QStringLiteral("N°")},
                     {QStringLiteral("LIB_ID_ART"), QStringLiteral("Code")},
                     {QStringLiteral("LIB_DESIG"), QStringLiteral("Désignation")},
                     {QStringLiteral("PACK"), QStringLiteral("Pack")},
                     {QStringLiteral("LIB_QTE"), QStringLiteral("Quantité")},
                     {QStringLiteral("LIB_PU"), QStringLiteral("Px Unit. H.T")},
                     {QStringLiteral("LIB_TOTAL"), QStringLiteral("Total H.T")}};
    // Zero-based index into StatusPanels, so 3 is the fourth of the five panels. ShowLineCount
    // puts the word straight after the number, hence its leading space: 12 lines read "12
    // Articles".
    c.lineCountPanel = 3;
    c.lineCountWord = QStringLiteral(" Articles");
    c.partySeparator = QStringLiteral("\n"); // the address under the name
    c.linesTitle = QStringLiteral("BON  DE  LIVRAISON");
    c.numberLabel = QStringLiteral("No BL : ");
    return c;
}

namespace {

// The button takes no focus, so clicking it leaves the cursor in the field being typed in. The
// parent is passed apart from the row because a row may not be attached to the window yet when its
// buttons are made.
QPushButton* toolButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
}

// A maxLength of 0 leaves Qt's own limit in place, as for the party code, which is not typed by
// hand.
QLineEdit* headerEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

// The name must begin with a three-letter prefix: it is cut off to name the surrounding box, so
// "lblHT" sits in "pnlHT". The caption and the value share that box and the value label is
// returned, so a caller hides both at once through the label's parentWidget().
QLabel* totalLabel(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pnl") + QLatin1String(name).mid(3));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(QStringLiteral("0.00"), box);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    v->addWidget(new QLabel(caption, box));
    v->addWidget(l);
    row->addWidget(box);
    return l;
}

} // namespace

// ------------------------------------------------------------------ creation

DocumentEditor::DocumentEditor(const DocKindConfig& config, QWidget* parent) : QDialog(parent), m_cfg(config) {
    // m_cfg is this window's own copy of the configuration, which matters because followWriteRight
    // later rewrites its rightsObject while documents are browsed.
    HeaderTable = m_cfg.headerTable;
    DetailTable = m_cfg.detailTable;
    setObjectName(QStringLiteral("frmDoc") + m_cfg.kind);
    buildUi();
    setWindowTitle(m_cfg.words.caption + WC().CompanyName);
}

// The flag was taken at the first showing. A basket that was empty then and filled while the
// window was open survives it; one that already held something is emptied whole, including what
// was added since.
DocumentEditor::~DocumentEditor() {
    // A basket that existed when the window was shown is let go with it.
    if (m_basketAtShow && !ExportBasket.isEmpty()) ExportBasket.clear();
}

// The data module is dereferenced directly, so it must exist before this window touches the
// database or a write right.
TDM& DocumentEditor::dm() const { return *DM(); }

// The order matters. The panels and the menu come before wireCommands, which connects their
// buttons and actions. buildPartyMenu follows it because wireCommands disables btnClient and the
// customer side enables it again, and it follows buildLineCommands because mnLastPrice must exist
// before it is put in the menu. noDefaultButtons comes after the building steps since it visits
// only the buttons that exist at that moment.
void DocumentEditor::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addLayout(buildToolBar());
    root->addWidget(buildHeaderPanel());
    root->addWidget(buildLineBar());

    // Lines.
    Grid = new TDBGrid(this);
    Grid->setObjectName(m_cfg.gridName);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* model = new UQueryModel(Grid);
    // A line is identified by its number in the document; NUM is also what patchLines searches by
    // when it replaces rows.
    model->setKeyField(QStringLiteral("NUM"));
    Grid->setModel(model);
    // Lets eventFilter see the grid's keys before the grid uses them to move its own cursor.
    Grid->installEventFilter(this);
    root->addWidget(Grid, 1);

    root->addWidget(buildTotalsBand());
    root->addWidget(buildStatusBar());
    buildMenu();
    wireCommands();

    buildLineCommands();
    buildPartyMenu();
    noDefaultButtons();
    resize(900, 600);
}

// The tool bar: browsing, the document's commands, the lists and the menu.
QHBoxLayout* DocumentEditor::buildToolBar() {
    // The layout has no parent here; buildUi's addLayout hands it to the window. The stretch in
    // the middle pushes the lists, the menu and the close button to the right edge.
    auto* tools = new QHBoxLayout;
    btnPrior = toolButton(this, tools, "btnPrior", QStringLiteral("<"), QStringLiteral("Document précédent"));
    btnNext = toolButton(this, tools, "btnNext", QStringLiteral(">"), QStringLiteral("Document suivant"));
    btnNew = toolButton(this, tools, "btnNew", QStringLiteral("Nou&velle"), QStringLiteral("Nouveau - F7"));
    btnEdit =
        toolButton(this, tools, "btnEdit", QStringLiteral("Modifier"), QStringLiteral("Modifier les informations"));
    btnDelFact = toolButton(this, tools, "btnDelFact", QStringLiteral("Supprimer"), QStringLiteral("Supprimer"));
    btnSave =
        toolButton(this, tools, "btnSave", QStringLiteral("Valider"), QStringLiteral("Valider les informations - F8"));
    btnCancel = toolButton(this, tools, "btnCancel", QStringLiteral("Annuler"),
                           QStringLiteral("Annuler les modifications - F9"));
    btnFind = toolButton(this, tools, "btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher"));
    tools->addStretch(1);
    btnArticle = toolButton(this, tools, "btnArticle", QStringLiteral("A&rticles"), QStringLiteral("Articles"));
    btnClient = toolButton(this, tools, "btnClient", QStringLiteral("C&lients"), QStringLiteral("Clients"));
    btnMenu = toolButton(this, tools, "btnMenu", QStringLiteral("Menu..."), QStringLiteral("Menu"));
    btnClose = toolButton(this, tools, "btnClose", QStringLiteral("&Fermer"), QStringLiteral("Quitter cet écran"));
    return tools;
}

// The header panel: number, date, party, note, and the kind's own fields in
// pnlExtra.
QWidget* DocumentEditor::buildHeaderPanel() {
    pnlFact = new QWidget(this);
    pnlFact->setObjectName(QStringLiteral("pnlFact"));
    auto* g = new QGridLayout(pnlFact);
    g->setContentsMargins(2, 2, 2, 2);
    lNoFact = new QLabel(m_cfg.numberLabel, pnlFact);
    lNoFact->setObjectName(QStringLiteral("lNoFact"));
    g->addWidget(lNoFact, 0, 0);
    // Limited to the padding width for now. The real column length needs the database and is
    // applied in showEvent, which can only raise this limit.
    edNoFact = headerEdit(pnlFact, "edNoFact", m_cfg.numberWidth);
    edNoFact->setFixedWidth(71);
    edNoFact1 = headerEdit(pnlFact, "edNoFact1", 7);
    edNoFact1->setFixedWidth(71);
    auto* numberBox = new QHBoxLayout;
    numberBox->setContentsMargins(0, 0, 0, 0);
    // Both number fields share one cell. showEvent leaves just one of them visible, depending on
    // DailyNumbering, and numberField() returns that one.
    numberBox->addWidget(edNoFact);
    numberBox->addWidget(edNoFact1);
    g->addLayout(numberBox, 0, 1);
    lDFact = new QLabel(QStringLiteral("Date : "), pnlFact);
    lDFact->setObjectName(QStringLiteral("lDFact"));
    g->addWidget(lDFact, 0, 2);
    edDFact = headerEdit(pnlFact, "edDFact", 10);
    // Digits typed alone are turned into a date by this helper; the field is then widened to hold
    // a full sample date in the current font.
    DigitsBecomeDate(edDFact);
    WidenForText(edDFact, DateSample());
    g->addWidget(edDFact, 0, 3);
    btnCalend = new QPushButton(QStringLiteral("..."), pnlFact);
    btnCalend->setObjectName(QStringLiteral("btnCalend"));
    btnCalend->setToolTip(QStringLiteral("Afficher le calendrier"));
    g->addWidget(btnCalend, 0, 4);
    lCdClient = new QLabel(m_cfg.supplierSide ? QStringLiteral("Fournis.: ") : QStringLiteral("Client : "), pnlFact);
    lCdClient->setObjectName(QStringLiteral("lCdClient"));
    g->addWidget(lCdClient, 1, 0);
    edCdClient = headerEdit(pnlFact, "edCdClient", 0);
    // The party is chosen through the button or a double click rather than typed, so this field
    // stays read-only even during entry; setHeaderEditable sets it again for the same reason.
    edCdClient->setReadOnly(true);
    g->addWidget(edCdClient, 1, 1);
    btnFindClient = new QPushButton(QStringLiteral("..."), pnlFact);
    btnFindClient->setObjectName(QStringLiteral("btnFindClient"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un client - F4"));
    g->addWidget(btnFindClient, 1, 2);
    lClient = new QLabel(pnlFact);
    lClient->setObjectName(QStringLiteral("lClient"));
    lClient->setWordWrap(true);
    g->addWidget(lClient, 1, 3, 1, 4);
    lNB = new QLabel(QStringLiteral("N.B : "), pnlFact);
    lNB->setObjectName(QStringLiteral("lNB"));
    g->addWidget(lNB, 2, 0);
    edNB = headerEdit(pnlFact, "edNB", 100);
    g->addWidget(edNB, 2, 1, 1, 6);
    // An empty place for the fields particular to a kind. It spans the three header rows in column
    // 7, the only stretching column, so it takes the spare width and the common fields keep
    // theirs.
    pnlExtra = new QWidget(pnlFact);
    pnlExtra->setObjectName(QStringLiteral("pnlExtra"));
    g->addWidget(pnlExtra, 0, 7, 3, 1);
    g->setColumnStretch(7, 1);
    return pnlFact;
}

// The line bar: the line commands, the document's title and the print button.
QWidget* DocumentEditor::buildLineBar() {
    pnlDetail = new QWidget(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto* lines = new QHBoxLayout(pnlDetail);
    lines->setContentsMargins(0, 0, 0, 0);
    btnAddLine =
        toolButton(pnlDetail, lines, "btnAddLine", QStringLiteral("+"), QStringLiteral("Ajouter des articles"));
    btnDelLine = toolButton(pnlDetail, lines, "btnDelLine", QStringLiteral("-"), QStringLiteral("Supprimer une ligne"));
    // Alt+M modifies the line (the menu button takes another letter).
    btnModifLine =
        toolButton(pnlDetail, lines, "btnModifLine", QStringLiteral("&M"), QStringLiteral("Modifier la ligne"));
    btnDecal_Up = toolButton(pnlDetail, lines, "btnDecal_Up", QStringLiteral("^"),
                             QStringLiteral("Décaler la ligne vers le haut"));
    btnDecal_Down = toolButton(pnlDetail, lines, "btnDecal_Down", QStringLiteral("v"),
                               QStringLiteral("Décaler la ligne vers le bas"));
    // This stretch and the one after the title share the free width equally, which keeps the title
    // between the line commands and the print button.
    lines->addStretch(1);
    lblDocTitle = new QLabel(m_cfg.linesTitle, pnlDetail);
    lblDocTitle->setObjectName(QStringLiteral("lblDocTitle"));
    {
        QFont f = lblDocTitle->font();
        f.setPointSize(14);
        f.setBold(true);
        lblDocTitle->setFont(f);
        lblDocTitle->setStyleSheet(QStringLiteral("color: grey"));
    }
    lines->addWidget(lblDocTitle);
    lines->addStretch(1);
    btnPrint = toolButton(pnlDetail, lines, "btnPrint", QStringLiteral("&Imprimer"), QStringLiteral("Imprimer"));
    return pnlDetail;
}

// The totals band.
QWidget* DocumentEditor::buildTotalsBand() {
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("pnlTotals"));
    auto* tg = new QHBoxLayout(band);
    tg->setContentsMargins(0, 0, 0, 0);
    lblHTBrut = totalLabel(band, tg, "lblHTBrut", QStringLiteral("Total H.T Brut "));
    lblRem = totalLabel(band, tg, "lblRem", QStringLiteral("Remise"));
    lblHT = totalLabel(band, tg, "lblHT", QStringLiteral("Total H.T "));
    lblTVA = totalLabel(band, tg, "lblTVA", QStringLiteral("Total T.V.A "));
    lblTTC = totalLabel(band, tg, "lblTTC", QStringLiteral("Total T.T.C"));
    lblTimbre = totalLabel(band, tg, "lblTimbre", QStringLiteral("Timbre"));
    lblTotAPayer = totalLabel(band, tg, "lblTotAPayer", QStringLiteral("Total à Payer"));
    // A kind without discounts or stamp duty shows only what it computes.
    const bool discounts = m_cfg.totals.lineDiscounts || m_cfg.totals.documentDiscount;
    // One sort of discount, by line or on the whole document, is enough to show both the gross
    // total and the discount. The net, the tax and the total to pay stay visible for every kind.
    lblHTBrut->parentWidget()->setVisible(discounts);
    lblRem->parentWidget()->setVisible(discounts);
    lblTimbre->parentWidget()->setVisible(m_cfg.totals.stampDuty);
    return band;
}

// The status bar: user, year, day, and the kind's line count.
QStatusBar* DocumentEditor::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Only the last panel stretches, so the first four keep the width of their text.
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusBar1->addWidget(StatusPanels[i], i == 4 ? 1 : 0);
    }
    // Panels 0 to 2 are filled once, when the window is built. The word in panel 3 is a
    // placeholder until ShowLineCount writes the count of the document shown.
    StatusPanels[0]->setText(WC().CurrentUserName);
    StatusPanels[1]->setText(QString::number(WC().ExerciseYear));
    StatusPanels[2]->setText(FormatDate(SessionToday()));
    if (m_cfg.lineCountPanel == 3) StatusPanels[3]->setText(QStringLiteral("Articles"));
    return StatusBar1;
}

// The menu under "&Menu...".
void DocumentEditor::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& text, const QKeySequence& key = QKeySequence()) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The entries added below pass no key, so they carry no shortcut of their own; F7, F8 and
        // F9 named in the tool tips are answered by keyPressEvent.
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    mnNew = add("mnNew", QStringLiteral("Nou&velle"));
    mnEdit = add("mnEdit", QStringLiteral("Modifier"));
    mnDelFact = add("mnDelFact", QStringLiteral("Supprimer"));
    mnSave = add("mnSave", QStringLiteral("Valider les informations"));
    mnCancel = add("mnCancel", QStringLiteral("Annuler les modifications"));
    mnFind = add("mnFind", QStringLiteral("Chercher"));
    PopupMenu1->addSeparator();
    mnConfigGrid = add("mnConfigGrid", QStringLiteral("Configurer la grille"));
    mnChooseFields = add("mnChooseFields", QStringLiteral("Sélectionner les colonnes à afficher"));
    mnDefaultGrid = add("mnDisplayDefaultGrid", QStringLiteral("Afficher la grille par défaut"));
    PopupMenu1->addSeparator();
    mnClose = add("mnClose", QStringLiteral("&Fermer"));
}

// Every entry point runs the same command.
void DocumentEditor::wireCommands() {
    connect(btnNew, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnNewClick); });
    connect(mnNew, &QAction::triggered, this, [this] { runAction(&DocumentEditor::btnNewClick); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnEditClick); });
    connect(mnEdit, &QAction::triggered, this, [this] { runAction(&DocumentEditor::btnEditClick); });
    connect(btnDelFact, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnDelFactClick); });
    connect(mnDelFact, &QAction::triggered, this, [this] { runAction(&DocumentEditor::btnDelFactClick); });
    // btnSaveClick returns whether the save succeeded, so it does not fit the void method pointer
    // runAction takes and needs its own lambda. The result is dropped here; ConfirmLeaveEntry is
    // where it counts.
    auto save = [this] { RunAction([this] { btnSaveClick(); }); };
    connect(btnSave, &QPushButton::clicked, this, save);
    connect(mnSave, &QAction::triggered, this, save);
    connect(btnCancel, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnCancelClick); });
    connect(mnCancel, &QAction::triggered, this, [this] { runAction(&DocumentEditor::btnCancelClick); });
    connect(btnFind, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnFindClick); });
    connect(mnFind, &QAction::triggered, this, [this] { runAction(&DocumentEditor::btnFindClick); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnPriorClick); });
    connect(btnNext, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnNextClick); });
    connect(btnFindClient, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnFindClientClick); });
    connect(btnCalend, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnCalendClick); });
    connect(mnConfigGrid, &QAction::triggered, this, [this] { runAction(&DocumentEditor::ConfigureGrid); });
    connect(mnChooseFields, &QAction::triggered, this, [this] { runAction(&DocumentEditor::ChooseGridFields); });
    connect(mnDefaultGrid, &QAction::triggered, this, [this] { runAction(&DocumentEditor::DisplayDefaultGrid); });
    // Closing goes through close() and so through closeEvent, which asks about an unsaved entry
    // before the window goes.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(mnClose, &QAction::triggered, this, &QDialog::close);
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height() + 5))); });
    // The filter turns a double click on the date into the calendar and one on the party code into
    // the party search.
    edDFact->installEventFilter(this);
    edCdClient->installEventFilter(this);
    InstallKeyboardPath(this);

    // The line commands follow the state; the print button and the party
    // button wait for the kind's menus.
    for (QPushButton* b : {btnAddLine, btnDelLine, btnModifLine, btnDecal_Up, btnDecal_Down, btnPrint, btnClient})
        b->setEnabled(false);
    // Previous and next where the kind browses its documents; the grid's
    // configuration where the kind lets the user choose it.
    btnPrior->setVisible(m_cfg.hasPriorNext);
    btnNext->setVisible(m_cfg.hasPriorNext);
    mnConfigGrid->setVisible(m_cfg.gridConfigurable);
    mnChooseFields->setVisible(m_cfg.gridConfigurable);
    connect(btnArticle, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnArticleClick); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnAddLineClick); });
    connect(btnModifLine, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnModifLineClick); });
    connect(btnDelLine, &QPushButton::clicked, this, [this] { runAction(&DocumentEditor::btnDelLineClick); });
    // MoveLine takes the direction as an argument, true for up, so these two also need a lambda
    // instead of runAction.
    connect(btnDecal_Up, &QPushButton::clicked, this, [this] { RunAction([this] { MoveLine(true); }); });
    connect(btnDecal_Down, &QPushButton::clicked, this, [this] { RunAction([this] { MoveLine(false); }); });
}

// The party menu under "C&lients" on the customer side; the supplier-side
// kinds build their own under their button.
void DocumentEditor::buildPartyMenu() {
    // On the supplier side neither the menu nor mnClients is made here and btnClient stays
    // disabled, which is why keyPressEvent tests mnClients before it triggers it.
    if (m_cfg.supplierSide) return;
    PopupClient = new QMenu(this);
    PopupClient->setObjectName(QStringLiteral("PopupClient"));
    PopupClient->addAction(mnLastPrice);
    mnClients = PopupClient->addAction(QStringLiteral("Mise à jour des Clients"));
    mnClients->setObjectName(QStringLiteral("mnClients"));
    mnClients->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnClients->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action also belongs to the window itself. Its shortcut is bound to the widgets that hold
    // the action and their children, so in the popup menu alone Ctrl+C would not work while the
    // focus is in the window.
    addAction(mnClients);
    connect(mnClients, &QAction::triggered, this, [this] { runAction(&DocumentEditor::mnClientsClick); });
    btnClient->setEnabled(true);
    connect(btnClient, &QPushButton::clicked, this,
            [this] { PopupClient->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });
}

// The list opens on the article of the current line. A sub-total or text line has no article to
// show, so -1 is passed for it, as when no line is current. The line number is tested first so
// that the grid's fields are read only when there is a current line.
void DocumentEditor::btnArticleClick() {
    const bool article =
        CurrentLineNum() >= 0 && Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() == doc::ctlArticle;
    BrowseArticlesFrom(this, article ? Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong() : -1,
                       !m_cfg.articlesFollowMainMenu);
}

// The list opens on the party of the document shown, or with -1 when there is none. The document
// is reopened afterwards only while browsing: OpenDocument refills the header fields and returns
// to "B", which during an entry would throw away what the user has typed.
void DocumentEditor::mnClientsClick() {
    const int party = hasDocument() ? int(m_row.value(partyColumn()).toLongLong()) : -1;
    if (m_cfg.supplierSide) {
        TfrmListFour dlg(this);
        dlg.PickMode = false;
        dlg.IdFour = party;
        ShowModal(&dlg);
    } else {
        TfrmListClient dlg(this);
        dlg.PickMode = false;
        dlg.IdClient = party;
        ShowModal(&dlg);
    }
    // The party's name and address as they are now.
    if (EditState == QLatin1String("B") && hasDocument()) OpenDocument(IdFact);
}

// Qt makes push buttons in a dialog auto-default, so Enter would press one of them. Only buttons
// that exist at the time of the call are changed; one created later has to be set by whoever
// creates it.
void DocumentEditor::noDefaultButtons() {
    // Enter in the header moves to the next field; it never presses a button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// Adapts a void method without arguments to the callable RunAction expects, so buttons, menu
// entries and keys share one way of running a command.
void DocumentEditor::runAction(void (DocumentEditor::*action)()) {
    RunAction([this, action] { (this->*action)(); });
}

// ------------------------------------------------------------------ showing

void DocumentEditor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window reappears. The rights, the number field's limit,
    // the layout and the first document are set up only on the first one, so a later showing
    // leaves the current document alone.
    if (m_shown) return;
    // Set before the window is placed, so that a resize caused by the placing already refits the
    // columns; resizeEvent does nothing until this is true.
    m_shown = true;
    ShowExerciseBanner();
    PlaceInMainFreeArea(this);
    // Each sign's right read once; the shown document's holds.
    m_invoiceRights = m_cfg.rightsObject;
    // Kept for the life of the window: a right changed in the database afterwards has no effect on
    // it. A kind without a separate object for credit notes uses the same answer for both signs.
    m_mayWriteInvoice = dm().CanWrite(m_invoiceRights, WC().CurrentUserId);
    m_mayWriteCredit = m_cfg.creditRightsObject.isEmpty() ? m_mayWriteInvoice
                                                          : dm().CanWrite(m_cfg.creditRightsObject, WC().CurrentUserId);
    // Must precede the next call, since followWriteRight returns at once and mayWriteSign answers
    // with the caller's MayWrite while this is false.
    m_rightsRead = true;
    followWriteRight(newDocumentSign());
    m_basketAtShow = !ExportBasket.isEmpty();
    // The number field takes what the kind's column holds (a number past the
    // padding width still fits, never one past the column).
    m_numberColumn = ColumnLength(dm().NARDEX, m_cfg.headerTable, QStringLiteral("NOFACT"));
    // The larger of the two wins: with a padding width of 5 and a column of 10 the field takes 10
    // characters. If the column's length came back as 0, the padding width would still hold.
    edNoFact->setMaxLength(std::max(m_cfg.numberWidth, m_numberColumn));
    const bool daily = DailyNumbering();
    edNoFact->setVisible(!daily);
    edNoFact1->setVisible(daily);
    RunAction([this] {
        // Without a document asked for by the caller, the window opens on the last one. An empty
        // table gives 0, which OpenDocument below shows as an empty window.
        if (IdFact <= 0) IdFact = firstLastId(false);
        // The grid is described before its first reading, so the layout holds.
        openLines(-1);
        // A layout stored for this user wins. Otherwise DisplayDefaultGrid not only shows the
        // default columns but saves them too, so the next opening finds a stored layout.
        const GridLayoutStore store = dm().GridStore(WC().CurrentUserName);
        if (GridLayoutExists(store, Grid))
            LoadGridLayout(store, Grid);
        else
            DisplayDefaultGrid();
        OpenDocument(IdFact);
    });
}

QStringList DocumentEditor::headerColumns() const {
    QStringList c{QStringLiteral("ID_FACT"),
                  QStringLiteral("NOFACT"),
                  QStringLiteral("DFACT"),
                  QStringLiteral("HFACT"),
                  partyColumn(),
                  QStringLiteral("NB"),
                  QStringLiteral("MTHT"),
                  QStringLiteral("MTTVA"),
                  QStringLiteral("MT_TH"),
                  QStringLiteral("USERID"),
                  doc::kStampColumn};
    // Columns a kind's table does not have must leave the list, because readHeader names each of
    // them in its SELECT and one unknown column would make the whole statement fail. The same
    // holds for what extraHeaderColumns adds.
    if (!m_cfg.oilTax) c.removeAll(QStringLiteral("MT_TH"));
    if (m_cfg.quantitiesOnly)
        for (const char* col : {"MTHT", "MTTVA", "MT_TH"}) c.removeAll(QLatin1String(col));
    if (m_cfg.dailyNumber) c << QStringLiteral("NOFACT1");
    // The sales documents tell the prices their lines hold.
    if (m_cfg.headerTable == QLatin1String("FENT")) c << QStringLiteral("PRIX_TTC");
    c << extraHeaderColumns();
    return c;
}

// An empty map means no row was found. A null column still gets its key, with an invalid value, so
// a found row is not mistaken for a missing one. When a condition is given the id is ignored, and
// if several rows match, only the first is read.
QVariantMap DocumentEditor::readHeader(qint64 id, const QString& extraCondition, const QVariantMap& params) {
    QVariantMap row;
    const QStringList cols = headerColumns();
    const QString select =
        QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_cfg.headerTable;
    std::unique_ptr<fb::Query> own;
    fb::Query* q = nullptr;
    if (extraCondition.isEmpty()) {
        // The reading by id is the frequent one, so its query is kept in m_qEnt and reused with a
        // new parameter. It keeps the column list of its first use until closeEvent drops it.
        if (!m_qEnt)
            m_qEnt = std::make_unique<fb::Query>(dm().NARDEX, select + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
        q = m_qEnt.get();
        q->ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    } else {
        // The condition goes into the statement as text, so it must hold only SQL with named
        // parameters; the values, such as a typed number, travel through params.
        own = std::make_unique<fb::Query>(dm().NARDEX, select + QStringLiteral(" WHERE ") + extraCondition);
        q = own.get();
        for (auto it = params.begin(); it != params.end(); ++it) q->ParamByName(it.key()).AsVariant(it.value());
    }
    q->Open();
    if (!q->Eof())
        for (const QString& c : cols) {
            fb::Field& f = q->FieldByName(c);
            row.insert(c, f.IsNull() ? QVariant() : f.AsVariant());
        }
    q->Close();
    return row;
}

// Gives the SQL expression for one line's amount. The argument is the table alias used in the
// surrounding statement: openLines asks for A, the line itself, and for S, the lines a sub-total
// adds up. Both must come from here, or a sub-total would differ from the sum of the amounts shown
// above it.
QString DocumentEditor::lineAmountSql(const QString& l) const {
    // A sales line's amount is the sales lines' one rule (the net price cut to
    // the cent first), as the totals and the papers count it; a kind that
    // totals its lines after their discount shows the amount its totals take
    // (that rule, and a line without a discount at its price of up to four
    // decimals); the other kinds keep the exact product cut to the cent.
    if (m_cfg.detailTable == QLatin1String("FDET") && !m_cfg.totals.netLineAmounts) return sales_line_sql::Amount(l);
    // A kind that keeps its line discounts apart (a purchase, a pro-forma)
    // still counts a discounted line at its net price cut to the cent: the
    // line shows that amount, and the lines add up to the net total.
    const bool netOfDiscount = m_cfg.totals.lineDiscounts && !m_cfg.totals.pricesIncludeTax;
    // A missing discount counts as zero. Such a line takes the exact product, cut and not rounded:
    // 2.5 at 1.2345 makes 3.08625 and shows 3.08. Only a line with a discount goes through the
    // sales lines' rule.
    if (m_cfg.totals.netLineAmounts || netOfDiscount)
        return QStringLiteral(
                   "CASE WHEN COALESCE(%1.REMISE, 0) = 0 THEN CAST(TRUNC(%1.QTE * %1.P_UNIT, 2) AS "
                   "NUMERIC(18, 2)) ELSE %2 END")
            .arg(l, sales_line_sql::Amount(l));
    // The discount is applied to the full product and the cut comes last. For 3 units at 10.555
    // with 10 % off, 31.665 becomes 28.4985 and then 28.49. Cutting the price first could give
    // another cent.
    return QStringLiteral(
               "CAST(TRUNC(%1.QTE * %1.P_UNIT * (100 - COALESCE(%1.REMISE, 0)) / 100, 2) AS "
               "NUMERIC(18, 2))")
        .arg(l);
}

// Loads the lines of one document into the grid. An id of 0 or less closes the rows but leaves the
// statement described, so the field names stay known; showEvent uses that to apply a layout before
// any line is read.
void DocumentEditor::openLines(qint64 id) {
    UQueryModel* m = Grid->queryModel();
    // The statement is built only while the model has none; later calls change just the document
    // parameter. A change to m_lineOrder or the configuration after that does not reach it through
    // this method.
    if (m->sql().isEmpty()) {
        const QString t = m_cfg.detailTable;
        // The shown columns are computed here: the article's code and the line's
        // own designation on article lines, the amount after the line discount,
        // and on a sub-total line the sum of the lines above it up to the
        // previous sub-total.
        QString sql =
            QStringLiteral(
                "SELECT A.NUM, A.ID_FACT, A.ID_ART, A.DESIG AS DESIG_DET, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.CTL, "
                "A.TX_HUILE, B.DESIG AS DESIG_ART, B.COND, B.EMBALLAGE, B.REF, B.UM, B.QT_ST, B.CODE_B, %3"
                "CASE WHEN A.CTL='1' THEN A.ID_ART END AS LIB_ID_ART, "
                "CASE WHEN A.CTL='1' THEN COALESCE(NULLIF(TRIM(A.DESIG), ''), B.DESIG) ELSE A.DESIG END AS LIB_DESIG, "
                "CASE WHEN A.CTL='1' THEN A.QTE END AS LIB_QTE, "
                "CASE WHEN A.CTL='1' THEN A.P_UNIT END AS LIB_PU, "
                "CASE WHEN A.CTL='1' THEN A.TVA END AS LIB_TVA, "
                "CASE WHEN A.CTL='1' THEN A.REMISE END AS LIB_REMISE, "
                "CASE WHEN A.CTL='1' THEN A.TX_HUILE END AS LIB_TX_HUILE, "
                "CASE WHEN A.CTL='1' AND B.COND<>0 THEN TRIM(CAST(A.QTE / B.COND AS VARCHAR(40))) || ' ' || "
                "TRIM(B.EMBALLAGE) END AS PACK, "
                "CASE WHEN A.CTL='1' THEN %4 "
                "WHEN A.CTL='5' THEN (SELECT CAST(SUM(%5) AS NUMERIC(18, 2)) FROM %1 S "
                "WHERE S.ID_FACT=A.ID_FACT AND S.NUM<A.NUM AND S.NUM>COALESCE((SELECT MAX(P.NUM) FROM %1 P "
                "WHERE P.ID_FACT=A.ID_FACT AND P.NUM<A.NUM AND P.CTL='5'), 0)) END AS LIB_TOTAL "
                "FROM %1 A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT ORDER BY %2")
                .arg(t, m_lineOrder, extraLineColumns(), lineAmountSql(QStringLiteral("A")),
                     lineAmountSql(QStringLiteral("S")));
        // A kind without the oil-tax column reads it as 0 everywhere.
        if (!m_cfg.oilTax) {
            // The order of the two replacements matters. The first catches the column in the
            // select list, recognised by its comma, and keeps the name TX_HUILE for the result.
            // The second catches the use inside the CASE, where a column name would be a syntax
            // error. The other way round, the selected column would lose its name.
            sql.replace(QStringLiteral("A.TX_HUILE, "), QStringLiteral("CAST(0 AS NUMERIC(15, 2)) AS TX_HUILE, "));
            sql.replace(QStringLiteral("A.TX_HUILE"), QStringLiteral("CAST(0 AS NUMERIC(15, 2))"));
        }
        // This replaces the statement outright, so the extra line columns and the oil-tax
        // replacements above have no part in it. It gives no LIB_PU, LIB_TVA, LIB_REMISE or
        // LIB_TOTAL; DisplayDefaultGrid skips such fields when the kind's configured list names
        // them. It must keep the same WHERE and ORDER BY text, which patchLines looks for.
        if (m_cfg.quantitiesOnly)
            // Lines without prices: the amount columns read zero, the article
            // columns the line dialogs need come with them.
            sql = QStringLiteral(
                      "SELECT A.NUM, A.ID_FACT, A.ID_ART, A.DESIG AS DESIG_DET, A.QTE, "
                      "CAST(0 AS NUMERIC(15, 2)) AS P_UNIT, CAST(0 AS NUMERIC(15, 2)) AS TVA, "
                      "CAST(0 AS NUMERIC(15, 2)) AS REMISE, CAST(0 AS NUMERIC(15, 2)) AS TX_HUILE, A.CTL, "
                      "B.DESIG AS DESIG_ART, B.COND, B.EMBALLAGE, B.REF, B.UM, B.QT_ST, B.CODE_B, B.STK_AL, "
                      "B.ID_EMBALLAGE, B.IS_PERISSABLE, "
                      "CASE WHEN A.CTL='1' THEN A.ID_ART END AS LIB_ID_ART, "
                      "CASE WHEN A.CTL='1' THEN COALESCE(NULLIF(TRIM(A.DESIG), ''), B.DESIG) ELSE A.DESIG END "
                      "AS LIB_DESIG, "
                      "CASE WHEN A.CTL='1' THEN A.QTE END AS LIB_QTE, "
                      "CASE WHEN A.CTL='1' AND B.COND<>0 THEN TRIM(CAST(A.QTE / B.COND AS VARCHAR(40))) || ' ' || "
                      "TRIM(B.EMBALLAGE) END AS PACK "
                      "FROM %1 A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT ORDER BY %2")
                      .arg(t, m_lineOrder);
        m->setQuery(dm().NARDEX, sql);
        m->setFirstBatch(100000);
        m->ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        // Makes the result's fields known without reading rows, which the titles, the field
        // lookups and the grid layout rely on.
        m->describe();
        const struct {
            const char* field;
            const char* title;
        } titles[] = {{"NUM", "N°"},
                      {"LIB_ID_ART", "Ident."},
                      {"LIB_DESIG", "Désignation"},
                      {"LIB_QTE", "Quantité"},
                      {"LIB_PU", "Px Unit. H.T"},
                      {"LIB_TVA", "TVA"},
                      {"LIB_REMISE", "Remise"},
                      {"LIB_TOTAL", "Total H.T"},
                      {"LIB_TX_HUILE", "Tx/Huiles"},
                      {"PACK", "Pack"},
                      {"REF", "Référence"},
                      {"LIB_MARK", "Marque"},
                      {"CODE_B", "Code"}};
        for (const auto& t : titles) m->setTitle(QLatin1String(t.field), QString::fromUtf8(t.title));
        m->setDisplayDecimals(QStringLiteral("LIB_QTE"), QuantityDecimals());
    }
    // The lines of a document holding tax-inclusive prices (a counter sale)
    // show them as such, under tax-inclusive titles (and so does the grid's
    // copy in the sheet export).
    const bool ttc = linePrices() == LinePrices::TaxInclusive;
    // Set on each call and not just when the statement is built, because two documents shown one
    // after the other in the same window can hold prices of different sorts.
    m->setTitle(QStringLiteral("LIB_PU"), ttc ? QStringLiteral("Px Unit. T.T.C") : QStringLiteral("Px Unit. H.T"));
    m->setTitle(QStringLiteral("LIB_TOTAL"), ttc ? QStringLiteral("Total T.T.C") : QStringLiteral("Total H.T"));
    m->ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    if (id <= 0) {
        m->close();
        return;
    }
    // The grid does not repaint while its rows are read. When the window has
    // paused its own updates (an import, a line command), the grid follows
    // the window and is left alone: pausing it here would mark it paused on
    // its own, and the window's resumption would then pass it by, leaving the
    // grid's old image on screen.
    const bool pause = Grid->updatesEnabled();
    if (pause) Grid->setUpdatesEnabled(false);
    m->open();
    // All rows are read at once, so rowCount() is the true number of lines that callers store in
    // LineCount, and reloadChangedLines finds the model at its end, which it requires before
    // patching.
    m->fetchAll();
    // The first line is the current one until the user moves.
    if (m->rowCount() > 0 && Grid->currentRowIndex() < 0) Grid->setCurrentRowIndex(0);
    if (pause) Grid->setUpdatesEnabled(true);
}

// The full reading, and the fallback for each case reloadChangedLines cannot patch. It gives the
// same rows as a patch, only at a higher cost.
void DocumentEditor::ReloadLines() {
    openLines(IdFact);
    LineCount = IdFact > 0 ? Grid->queryModel()->rowCount() : 0;
}

// The range waits in m_changedLines until reloadChangedLines takes it. A negative last stands for
// "to the end of the document", for steps that renumber all the lines that follow.
void DocumentEditor::NoteChangedLines(int first, int last) { NoteChangedLineRange(m_changedLines, first, last); }

// Rereads the lines numbered first to last and puts them in place of the grid rows that held those
// numbers. The two output arguments are set only when it returns true; on false the caller has to
// fall back to ReloadLines.
bool DocumentEditor::patchLines(int first, int last, int& firstRow, int& rowsRead) {
    UQueryModel* m = Grid->queryModel();
    // The line statement restricted to the numbers asked; the rows it gives
    // are those the whole statement gives for them.
    static const QString byDocument = QStringLiteral(" WHERE A.ID_FACT=:ID_FACT ORDER BY ");
    static const QString byRange =
        QStringLiteral(" WHERE A.ID_FACT=:ID_FACT AND A.NUM BETWEEN :NUM_FIRST AND :NUM_LAST ORDER BY ");
    const QString sql = m->sql();
    // The clause must occur exactly once in the model's statement, letter for letter as openLines
    // writes it. If its wording or spacing changes there and not here, each patch is refused and
    // each line change costs a full reading.
    if (sql.count(byDocument) != 1) return false;
    const QString rangeSql = QString(sql).replace(byDocument, byRange);
    // The range query is kept between calls and made again only when the statement's text differs.
    if (!m_qLineRange || m_qLineRange->SQL() != rangeSql)
        m_qLineRange = std::make_unique<fb::Query>(dm().NARDEX, rangeSql);
    // The rows are in the order of their numbers: the range is found by halves.
    const int cNum = m->fieldIndex(QStringLiteral("NUM"));
    auto firstRowAbove = [m, cNum](int num) { return FirstRowAtOrAbove(*m, cNum, num); };
    const int r0 = firstRowAbove(first);
    const int r1 = last >= doc::MaxLineNumber ? m->rowCount() : firstRowAbove(last + 1);
    fb::Query& q = *m_qLineRange;
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("NUM_FIRST")).AsInteger(first);
    q.ParamByName(QStringLiteral("NUM_LAST")).AsInteger(last);
    const int before = m->rowCount();
    if (!m->replaceRows(r0, r1 - r0, q)) return false;
    firstRow = r0;
    // The number of rows now standing in the range: the growth of the grid plus the rows taken
    // out. From 10 rows, replacing 2 and ending with 11 means 3 were read.
    rowsRead = m->rowCount() - before + (r1 - r0);
    return true;
}

void DocumentEditor::reloadChangedLines() {
    // The noted range is taken and cleared in one step, so it is not applied a second time,
    // whichever way this method ends. The full readings below cover it as well.
    const std::optional<std::pair<int, int>> noted = std::exchange(m_changedLines, std::nullopt);
    UQueryModel* m = Grid->queryModel();
    const int cNum = m->fieldIndex(QStringLiteral("NUM")), cCtl = m->fieldIndex(QStringLiteral("CTL")),
              cArt = m->fieldIndex(QStringLiteral("ID_ART"));
    // Only lines shown in the order of their numbers, all of them read, can
    // be patched in place.
    if (!noted || IdFact <= 0 || m_lineOrder != QLatin1String("A.NUM, A.ID_ART") || !m->isOpen() || !m->atEnd() ||
        cNum < 0 || cCtl < 0 || cArt < 0) {
        ReloadLines();
        return;
    }
    const int first = std::max(noted->first, 1);
    const bool toEnd = noted->second < 0;
    const int last = toEnd ? doc::MaxLineNumber : std::max(noted->second, first);
    // Every line moved: reading them all at once costs less.
    if (first == 1 && toEnd) {
        ReloadLines();
        return;
    }
    // The articles of the lines before and after the change: their other
    // lines show the same stock and prices, changed by the step too.
    QSet<qint64> articles;
    // Collects the article ids from a run of grid rows. Null and -1 mean a line without an article
    // and are left out, otherwise all such lines would be taken for lines of one article.
    auto noteArticles = [&](int from, int count) {
        for (int r = from; r < from + count; ++r) {
            const QVariant& a = m->cell(r, cArt);
            if (a.isValid() && !a.isNull() && a.toLongLong() != -1) articles.insert(a.toLongLong());
        }
    };
    // The rows go by number: the range is found by halves.
    {
        // This has to run before patchLines: an article that was removed or replaced is found only
        // in the old rows, and its other lines need refreshing too.
        const int from = FirstRowAtOrAbove(*m, cNum, first);
        const int to = last >= doc::MaxLineNumber ? m->rowCount() : FirstRowAtOrAbove(*m, cNum, last + 1);
        noteArticles(from, to - from);
    }
    int r0 = 0, n = 0;
    // On success r0 and n give the rows as they stand after the patch, and the articles that came
    // in with it are noted from them.
    if (!patchLines(first, last, r0, n)) {
        ReloadLines();
        return;
    }
    noteArticles(r0, n);
    // Outside the range read: the sub-total that sums the changed lines (the
    // first one after them) and the lines of the same articles. Each row's
    // article and control as kept beside the grid's rows (with the totals'
    // lines), so that the look costs no reading of the rows' values.
    const std::vector<TotalsLinesKept::Key>& keys = keptLines().keys();
    // The keys are used by row index, so they are valid only if there is one for each grid row.
    // With any difference in number, a key could belong to another line, and everything is read
    // again.
    if (int(keys.size()) != m->rowCount()) {
        ReloadLines();
        return;
    }
    QList<int> others;
    // When the range reaches the end no line follows it, so there is no later sub-total to look
    // for.
    bool subTotalSeen = toEnd;
    for (int r = 0; r < m->rowCount(); ++r) {
        // These rows were just read and are up to date.
        if (r >= r0 && r < r0 + n) continue;
        const TotalsLinesKept::Key& k = keys[size_t(r)];
        bool again = k.hasArticle && articles.contains(k.article);
        // Only the first sub-total after the range can have changed. The next one starts its sum
        // below that one, and a sub-total before the range adds up only lines above itself.
        if (!subTotalSeen && r >= r0 + n && k.subTotal) {
            subTotalSeen = true;
            again = true;
        }
        // Line numbers are gathered first and patched after the loop, because patching changes the
        // rows the keys describe. Numbers also stay valid where a row index might not.
        if (again) others << m->peek(r, cNum).toInt();
    }
    // Many lines of one article: reading them all at once costs less.
    if (others.size() > 32) {
        ReloadLines();
        return;
    }
    for (const int num : others) {
        int row = 0, read = 0;
        if (!patchLines(num, num, row, read)) {
            ReloadLines();
            return;
        }
    }
    LineCount = m->rowCount();
}

// Notes the range and then does the whole step. A command that touches several places can call
// NoteChangedLines for each and finish with the overload without arguments.
bool DocumentEditor::AfterLinesChanged(int first, int last) {
    NoteChangedLines(first, last);
    return AfterLinesChanged();
}

// The order is fixed: the lines are read again, the totals are computed, and those are written
// with the payment row. Returns what the writing reports. With no range noted beforehand, the
// lines are all read again.
bool DocumentEditor::AfterLinesChanged() {
    // The earlier state is put back instead of simply switching updates on, so a caller that has
    // paused the window for a longer job keeps it paused. The catch does the same before it passes
    // the error on; without it the window would stay frozen after a failure.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    bool ok = false;
    try {
        reloadChangedLines();
        ComputeTotals();
        ok = WriteTotalsAndPaymentRow();
    } catch (...) {
        setUpdatesEnabled(updates);
        throw;
    }
    setUpdatesEnabled(updates);
    return ok;
}

// An id of 0 or less, or one whose row is gone, gives an empty header, and ShowDocument then shows
// an empty window. An entry in progress is dropped without a question, so callers ask first or
// call it only while browsing.
void DocumentEditor::OpenDocument(qint64 id) {
    m_row = id > 0 ? readHeader(id) : QVariantMap();
    ShowDocument();
}

// Answers from the rights read at the first showing. There is no need to test for a kind without
// its own credit right, since showEvent gave both flags the same value in that case.
bool DocumentEditor::mayWriteSign(int sign) const {
    // Before the first showing, MayWrite as the caller set it.
    if (!m_rightsRead) return MayWrite;
    return doc::NormalizedSign(sign) == -1 ? m_mayWriteCredit : m_mayWriteInvoice;
}

// Switches both the rights object and MayWrite to the sign of the document shown. The invoice
// object comes from m_invoiceRights because m_cfg.rightsObject itself is overwritten here; without
// that copy, going from a credit note back to an invoice could not restore it.
void DocumentEditor::followWriteRight(int sign) {
    if (!m_rightsRead) return;
    const bool credit = doc::NormalizedSign(sign) == -1 && !m_cfg.creditRightsObject.isEmpty();
    m_cfg.rightsObject = credit ? m_cfg.creditRightsObject : m_invoiceRights;
    MayWrite = mayWriteSign(sign);
}

// Shows whatever m_row holds, so the caller fills it first: OpenDocument by id, btnFindClick with
// the row it found. An empty m_row clears the window. Either way it ends in the browsing state.
void DocumentEditor::ShowDocument() {
    LineCount = 0;
    // A credit note shown in the invoices' window is written under its own right.
    followWriteRight(m_row.isEmpty() ? newDocumentSign() : documentSign());
    if (!m_row.isEmpty()) {
        IdFact = m_row.value(QStringLiteral("ID_FACT")).toLongLong();
        // The number as stored, kept apart from the field because the user may change the field
        // during an entry.
        LoadedNoFact = m_row.value(QStringLiteral("NOFACT")).toString().trimmed();
        edNoFact->setText(LoadedNoFact);
        edNoFact1->setText(m_row.value(QStringLiteral("NOFACT1")).toString().trimmed());
        edDFact->setText(FormatDate(m_row.value(QStringLiteral("DFACT")).toDate()));
        const qint64 party = m_row.value(partyColumn()).toLongLong();
        edCdClient->setText(QString::number(party));
        // Made once and reused for each document. The supplier statement returns 0 for the
        // category and the credit limit, which lets the reading below be the same for both sides.
        if (!m_qClient)
            m_qClient = std::make_unique<fb::Query>(
                dm().NARDEX,
                m_cfg.supplierSide
                    ? QStringLiteral("SELECT NOM, ADR, 0 AS ID_CAT, 0 AS CREDIT_MAX FROM FFR WHERE ID_FOUR=:ID")
                    : QStringLiteral("SELECT NOM, ADR, ID_CAT, CREDIT_MAX FROM FCL WHERE ID_CLIENT=:ID"));
        fb::Query& q = *m_qClient;
        q.ParamByName(QStringLiteral("ID")).AsInteger(party);
        q.Open();
        if (!q.Eof()) {
            lClient->setText(PartyLabel(q.FieldByName(QStringLiteral("NOM")).AsString(),
                                        q.FieldByName(QStringLiteral("ADR")).AsString(), m_cfg.partySeparator));
            ClientCategory = int(q.FieldByName(QStringLiteral("ID_CAT")).AsInteger());
            ClientCreditMax = q.FieldByName(QStringLiteral("CREDIT_MAX")).AsDecimal();
        } else {
            // A party deleted since: no label, no category.
            lClient->clear();
            ClientCategory = 0;
            ClientCreditMax = Money(0);
        }
        q.Close();
        edNB->setText(m_row.value(QStringLiteral("NB")).toString().trimmed());
        loadExtraHeader(m_row);
        openLines(IdFact);
        LineCount = Grid->queryModel()->rowCount();
    } else {
        // -1 stands for no document, and openLines(-1) below empties the grid while keeping its
        // columns.
        IdFact = -1;
        LoadedNoFact.clear();
        for (QLineEdit* e : {edNoFact, edNoFact1, edDFact, edCdClient, edNB}) e->clear();
        lClient->clear();
        clearExtraHeader();
        openLines(-1);
    }
    // The totals come after the lines have been opened, and the state is set before
    // ApplyEditState, which reads it. afterShow comes last, when the fields, lines and buttons
    // already match the document.
    ComputeTotals();
    ShowLineCount();
    EditState = QStringLiteral("B");
    ApplyEditState();
    afterShow();
}

// An index outside 0 to 4 means the kind shows no count; the test keeps it from reading past the
// panels.
void DocumentEditor::ShowLineCount() {
    // One count per window, in the kind's own panel and words.
    if (m_cfg.lineCountPanel >= 0 && m_cfg.lineCountPanel < 5 && StatusPanels[m_cfg.lineCountPanel])
        StatusPanels[m_cfg.lineCountPanel]->setText(QString::number(LineCount) + m_cfg.lineCountWord);
}

// ------------------------------------------------------------------ enabling

QString DocumentEditor::docsUserFilter() const {
    // An empty result means no restriction. Otherwise browsing and searching are limited to
    // documents whose USERID is the current user; supervisors and the user named MANAGER, in upper
    // or lower case, see them all.
    if (!m_cfg.docsByUser || !WC().DocsByUser) return QString();
    if (WC().IsSupervisor || WC().CurrentUserName.trimmed().toUpper() == QLatin1String("MANAGER")) return QString();
    return WC().CurrentUserName;
}

// Both the kind and the general number format must ask for it. It decides which number field is
// shown and which one numberField() returns.
bool DocumentEditor::DailyNumbering() const { return m_cfg.dailyNumber && WC().DocNumberFormat == 1; }

QLineEdit* DocumentEditor::numberField() const { return DailyNumbering() ? edNoFact1 : edNoFact; }

// Sets the commands from EditState, the document and its owner, so it must be called after any of
// them changes. MayWrite plays no part: a missing right is not shown by a greyed button here.
void DocumentEditor::ApplyEditState() {
    const bool browse = EditState == QLatin1String("B");
    const bool doc = hasDocument() && browse;
    const bool own = isOwnDocument();
    for (QWidget* w : std::initializer_list<QWidget*>{btnNew, btnFind}) w->setEnabled(browse);
    mnNew->setEnabled(browse);
    mnFind->setEnabled(browse);
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    mnSave->setEnabled(!browse);
    mnCancel->setEnabled(!browse);
    const bool change = doc && own;
    btnEdit->setEnabled(change);
    btnDelFact->setEnabled(change);
    mnEdit->setEnabled(change);
    mnDelFact->setEnabled(change);
    // Not tied to browsing, unlike the search: previous and next are offered during an entry too,
    // and ConfirmLeaveEntry then asks what to do with it.
    btnPrior->setEnabled(m_cfg.hasPriorNext);
    btnNext->setEnabled(m_cfg.hasPriorNext);
    mnConfigGrid->setEnabled(m_cfg.gridConfigurable);
    mnChooseFields->setEnabled(m_cfg.gridConfigurable);
    setHeaderEditable(!browse);
    enableLineCommands();
    showDiscountKind();
    // Runs last so that a kind can adjust the states just set; anything set after it would
    // override the kind.
    afterEditState();
}

// The whole panel is set first and single fields after it, so the party code ends read-only in
// both cases while its search button follows the state.
void DocumentEditor::setHeaderEditable(bool editable) {
    SetPanelEditable(pnlFact, editable);
    for (QLineEdit* e : {edNoFact, edNoFact1, edDFact, edNB}) e->setReadOnly(!editable);
    edCdClient->setReadOnly(true);
    btnFindClient->setEnabled(editable);
    btnCalend->setEnabled(editable);
    pnlExtra->setEnabled(editable);
}

// ------------------------------------------------------------------ navigation

qint64 DocumentEditor::priorNextId(bool prior) {
    // Finds the nearest document before or after the number in edNoFact, or 0 when there is none.
    // With a user filter the numbers are ordered by trimmed length and then as text, so "99" comes
    // before "100"; text order alone would put "100" first. For the previous one both sort keys
    // run downwards, so that the first row is the closest.
    const QString user = docsUserFilter();
    if (user.isEmpty()) return dm().PriorNextDocId(m_cfg.headerTable, edNoFact->text(), prior ? "P" : "N");
    const QString cmp = prior ? QStringLiteral("<") : QStringLiteral(">");
    const QString dir = prior ? QStringLiteral(" DESC") : QString();
    fb::Query q(dm().NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE USERID=:USERID AND ((CHAR_LENGTH(TRIM(NOFACT)) "
                               "%2 :LEN) OR (CHAR_LENGTH(TRIM(NOFACT)) = :LEN AND TRIM(NOFACT) %2 CAST(:NOFACT AS "
                               "VARCHAR(40)))) ORDER BY CHAR_LENGTH(TRIM(NOFACT))%3, NOFACT%3")
                    .arg(m_cfg.headerTable, cmp, dir));
    // Cut to the 40 characters the statement casts to. The length is taken after the cut so that
    // both parameters describe the same text. An empty number has length 0, so "next" gives the
    // smallest number and "previous" nothing.
    const QString no = edNoFact->text().trimmed().left(40);
    q.ParamByName(QStringLiteral("USERID")).AsString(user);
    q.ParamByName(QStringLiteral("LEN")).AsInteger(no.length());
    q.ParamByName(QStringLiteral("NOFACT")).AsString(no);
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

// Returns 0 when no document fits. The last document without a user filter is the case with its
// own query; the first one, and a last one that query does not find, go to the data module, and a
// user filter uses the length-then-text order of priorNextId.
qint64 DocumentEditor::firstLastId(bool first) {
    const QString user = docsUserFilter();
    if (user.isEmpty() && !first) {
        // The greatest number read from the index on the numbers' value; a
        // table without numeric numbers falls back to the text order.
        fb::Query q(dm().NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE %2 IS NOT NULL ORDER BY %2 DESC")
                        .arg(m_cfg.headerTable, DocNumberValueExpression()));
        q.Open();
        if (!q.Eof()) return q.FieldByIndex(0).AsInteger();
    }
    if (user.isEmpty()) return dm().FirstLastDocId(m_cfg.headerTable, QStringLiteral("ID_FACT"), first);
    const QString dir = first ? QString() : QStringLiteral(" DESC");
    fb::Query q(dm().NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE USERID=:USERID AND NOFACT IS NOT NULL "
                               "ORDER BY CHAR_LENGTH(TRIM(NOFACT))%2, NOFACT%2")
                    .arg(m_cfg.headerTable, dir));
    q.ParamByName(QStringLiteral("USERID")).AsString(user);
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

// True means the caller may move on. "Yes" depends on the save: if it fails, the user stays in the
// entry. "No" leaves EditState untouched, and the OpenDocument that follows returns it to
// browsing. Any other answer stays.
bool DocumentEditor::ConfirmLeaveEntry() {
    if (EditState == QLatin1String("B")) return true;
    const int r = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les "
                                        "enregistrer maintenant ?"),
                         mtWarning, mbYesNoCancel);
    if (r == mrYes) return btnSaveClick();
    return r == mrNo;
}

void DocumentEditor::btnPriorClick() {
    if (!m_cfg.hasPriorNext) return;
    if (!ConfirmLeaveEntry()) return;
    // Looked up after the question, so that a number just saved is the one the search starts from.
    // With no neighbour the result is 0 and nothing is opened.
    const qint64 id = priorNextId(true);
    if (id > 0) OpenDocument(id);
}

void DocumentEditor::btnNextClick() {
    if (!m_cfg.hasPriorNext) return;
    if (!ConfirmLeaveEntry()) return;
    const qint64 id = priorNextId(false);
    if (id > 0) OpenDocument(id);
}

// Unlike previous and next, this asks nothing: during an entry it simply does nothing.
void DocumentEditor::ShowFirstLast(bool first) {
    if (EditState != QLatin1String("B")) return;
    const qint64 id = firstLastId(first);
    if (id > 0) OpenDocument(id);
}

void DocumentEditor::btnFindClick() {
    if (EditState != QLatin1String("B")) return;
    if (!AskProgramPassword()) return;
    TfrmFindFact dlg(this);
    dlg.setWindowTitle(m_cfg.words.findTitle);
    dlg.lTypeFact->setText(m_cfg.words.findTitle);
    dlg.edNoFactFour->setEnabled(false);
    dlg.lNoFactFour->setEnabled(false);
    dlg.edNoFact->clear();
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    QString no = dlg.edNoFact->text().trimmed();
    if (no.isEmpty()) return;
    // A kind that stores padded numbers needs the typed one in the same form, since the search
    // below compares for equality. The cut keeps the result at the padding width even when more
    // was typed.
    if (m_cfg.padFoundNumber) no = PadDocNumber(no, m_cfg.numberWidth).left(m_cfg.numberWidth);
    QString condition = QStringLiteral("NOFACT=:NOFACT");
    QVariantMap params{{QStringLiteral("NOFACT"), no}};
    const QString user = docsUserFilter();
    if (!user.isEmpty()) {
        // With the user filter on, a document of another user is reported as not found, the same
        // as a number that does not exist.
        condition = QStringLiteral("USERID=:USERID AND NOFACT=:NOFACT");
        params[QStringLiteral("USERID")] = user;
    }
    const QVariantMap found = readHeader(0, condition, params);
    if (found.isEmpty()) {
        if (!m_cfg.words.notFound.isEmpty()) InfoBox(m_cfg.words.notFound);
        return;
    }
    // The kind can still refuse the row; the document shown before then stays, since m_row has not
    // been touched yet.
    if (!acceptFound(found)) return;
    // The row is complete, so it is shown directly; OpenDocument would read it a second time.
    m_row = found;
    ShowDocument();
}

// ------------------------------------------------------------------ grid

void DocumentEditor::DisplayDefaultGrid() {
    GridFieldList f;
    // Names and titles are two parallel lists, so each addition to one needs its match in the
    // other, in the same order.
    if (m_cfg.defaultGrid.isEmpty()) {
        f.names << QStringLiteral("NUM") << QStringLiteral("LIB_ID_ART") << QStringLiteral("LIB_DESIG");
        f.titles << QStringLiteral("N°") << QStringLiteral("Ident.") << QStringLiteral("Désignation");
        f.names << QStringLiteral("LIB_QTE") << QStringLiteral("LIB_PU") << QStringLiteral("LIB_TOTAL");
        f.titles << QStringLiteral("Quantité") << QStringLiteral("Px Unit. H.T") << QStringLiteral("Total H.T");
    } else {
        UQueryModel* m = Grid->queryModel();
        for (const auto& [field, title] : m_cfg.defaultGrid) {
            // The pack column only with the pack option, and only a field the lines give.
            if (field == QLatin1String("PACK") && !WC().UsePack) continue;
            if (m->fieldIndex(field) < 0) continue;
            f.names << field;
            f.titles << title;
        }
    }
    // The kind can change the list here, before it is stored.
    defaultGridFields(f);
    const GridLayoutStore store = dm().GridStore(WC().CurrentUserName);
    QString error;
    // The columns are stored first and the grid is then loaded from the store, so the screen shows
    // what the next opening will show. If storing fails, the grid keeps its present columns, and a
    // message appears only when there is an error text.
    if (!SaveChosenColumns(store, Grid, f, &error)) {
        if (!error.isEmpty()) ErrorBox(error);
        return;
    }
    LoadGridLayout(store, Grid);
    QFont font = Grid->font();
    font.setPointSize(8);
    Grid->setFont(font);
    refitColumns();
}

// The dialog works on the same store the layout is read from afterwards; when it is cancelled, the
// grid is left as it was.
void DocumentEditor::ChooseGridFields() {
    TfrmGet_Fields dlg(this);
    dlg.OwnerForm = this;
    dlg.Grid = Grid;
    dlg.Store = dm().GridStore(WC().CurrentUserName);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    LoadGridLayout(dlg.Store, Grid);
    refitColumns();
}

void DocumentEditor::ConfigureGrid() {
    TfrmConfig_Fact_Grid dlg(this);
    dlg.OwnerForm = this;
    dlg.Grid = Grid;
    dlg.Fields = ShownGridFields(Grid);
    ShowModal(&dlg);
    refitColumns();
}

// Gives the designation column the width the other visible columns leave. In a window 900 wide
// with 400 taken by the others it gets 900 - 400 - 55 = 445. In a narrow window it stops at 100
// and the grid may then be wider than the window.
void DocumentEditor::refitColumns() {
    const int desig = GridColumnOfField(Grid, QStringLiteral("LIB_DESIG"));
    if (desig < 0) return; // a layout without the designation keeps its widths
    int others = 0;
    for (int c = 0; c < Grid->model()->columnCount(); ++c)
        if (c != desig && !Grid->isColumnHidden(c)) others += Grid->columnWidth(c);
    Grid->setColumnWidth(desig, std::max(100, width() - others - 55));
}

void DocumentEditor::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The resize in buildUi comes before the grid has its fields and layout, so nothing is
    // refitted until the first showing.
    if (m_shown) refitColumns();
}

// ------------------------------------------------------------------ keys and closing

bool DocumentEditor::eventFilter(QObject* o, QEvent* e) {
    // The document keys reach the window from the grid too.
    if (o == Grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The line commands have the first say on a key from the grid; the second argument tells
        // lineKey that it came from there.
        if (lineKey(k, true)) return true;
        if (k->modifiers() == Qt::NoModifier && (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown)) {
            // The key is handed to the window's own handler and reported as consumed, so the grid
            // does not also scroll a page while the document changes.
            keyPressEvent(k);
            return true;
        }
        // The line keys too: the grid would take Ctrl+Up / Ctrl+Down as moves of its cursor.
        const bool ctrl =
            (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
        if ((ctrl && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_Delete)) ||
            (k->modifiers() == Qt::NoModifier && k->key() == Qt::Key_Insert)) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == edDFact) {
            runAction(&DocumentEditor::btnCalendClick);
            return true;
        }
        if (o == edCdClient) {
            runAction(&DocumentEditor::btnFindClientClick);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Keys are offered in a fixed order: the kind's own, then the line commands, then the common ones.
// A kind can thus give a common key another meaning by answering it in kindKey.
void DocumentEditor::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (kindKey(key, mods)) return;
    if (lineKey(e)) return;
    // Ties a key to the enabled state of its button, so a key cannot start a command that
    // ApplyEditState has switched off.
    auto when = [this](QWidget* enabledBy, void (DocumentEditor::*action)()) {
        if (enabledBy->isEnabled()) runAction(action);
    };
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F3: when(btnFind, &DocumentEditor::btnFindClick); return;
        case Qt::Key_F4: when(btnFindClient, &DocumentEditor::btnFindClientClick); return;
        case Qt::Key_F5: RunCalculator(); return;
        case Qt::Key_F6: {
            // The calendar is not modal, so the user can keep it open beside the document. Finding
            // it by name prevents a second one, and since closing deletes it, the next F6 makes a
            // new one.
            if (!findChild<TfrmCalendar*>(QStringLiteral("frmFreeCalendar"))) {
                auto* c = new TfrmCalendar(this);
                c->setObjectName(QStringLiteral("frmFreeCalendar"));
                c->setAttribute(Qt::WA_DeleteOnClose);
                c->setModal(false);
                c->show();
            }
            return;
        }
        case Qt::Key_F7: when(btnNew, &DocumentEditor::btnNewClick); return;
        case Qt::Key_F8:
            if (btnSave->isEnabled()) RunAction([this] { btnSaveClick(); });
            return;
        case Qt::Key_F9: when(btnCancel, &DocumentEditor::btnCancelClick); return;
        case Qt::Key_PageUp: when(btnPrior, &DocumentEditor::btnPriorClick); return;
        case Qt::Key_PageDown: when(btnNext, &DocumentEditor::btnNextClick); return;
        case Qt::Key_Home:
            if (EditState == QLatin1String("B")) RunAction([this] { ShowFirstLast(true); });
            return;
        case Qt::Key_End:
            if (EditState == QLatin1String("B")) RunAction([this] { ShowFirstLast(false); });
            return;
        case Qt::Key_Insert:
            // The right is checked first, whatever the button's state.
            if (!MayWrite)
                RunAction([] { DenyWrite(); });
            else if (btnAddLine->isEnabled())
                runAction(&DocumentEditor::btnAddLineClick);
            return;
        default: break;
        }
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_F4) {
        close();
        return;
    }
    // Ctrl+C, the party list, where its menu's shortcut did not take the key
    // (the window not the active one).
    if (mods == Qt::ControlModifier && key == Qt::Key_C && mnClients) {
        // Triggering the action keeps this path the same as the menu entry and its shortcut.
        mnClients->trigger();
        return;
    }
    if (mods == Qt::ControlModifier && (key == Qt::Key_Delete || key == Qt::Key_Up || key == Qt::Key_Down)) {
        QPushButton* b = key == Qt::Key_Delete ? btnDelLine : key == Qt::Key_Up ? btnDecal_Up : btnDecal_Down;
        // Without the right the refusal is said even where the command is not offered.
        if (!MayWrite)
            RunAction([] { DenyWrite(); });
        else if (b->isEnabled())
            b->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Qt calls this for Escape. The base version is not used, because it would hide the dialog without
// passing through closeEvent, and neither the question about unsaved data nor the saving of the
// layout would take place.
void DocumentEditor::reject() {
    // Escape: cancel when cancel is offered, else close.
    if (btnCancel->isEnabled()) {
        runAction(&DocumentEditor::btnCancelClick);
        return;
    }
    close();
}

void DocumentEditor::closeEvent(QCloseEvent* e) {
    if (EditState != QLatin1String("B")) {
        const int r = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les "
                                            "enregistrer maintenant ?"),
                             mtWarning, mbYesNoCancel);
        if (r == mrYes) {
            // After "Yes" the window stays open whether or not the save succeeded: RunAction gives
            // no result back, so the close is refused and the user closes again from the browsing
            // state.
            RunAction([this] { btnSaveClick(); });
            e->ignore();
            return;
        }
        // Cancelling, or closing the question itself, keeps both the window and the entry. Only an
        // explicit "No" goes on to close with the changes dropped.
        if (r != mrNo) {
            e->ignore();
            return;
        }
    }
    SaveFormPosition(this);
    QString error;
    // Done while the model is still open. A layout that cannot be stored does not keep the window
    // from closing.
    SaveGridLayout(dm().GridStore(WC().CurrentUserName), Grid, &error);
    Grid->queryModel()->close();
    // The kept queries are released with the window. Each is made again on demand where it is
    // used, so the window can be shown and used again after a close.
    m_qEnt.reset();
    m_qClient.reset();
    m_qLineRange.reset();
    e->accept();
    // Ends a modal showing with Accepted, even when the user answered "No" to saving, so a caller
    // cannot tell from the result whether anything was saved.
    QDialog::done(QDialog::Accepted);
}
