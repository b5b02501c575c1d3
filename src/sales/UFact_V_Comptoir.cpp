/*
 * Runs the counter sale window: it lays out the grid, buttons and menus, and turns clicks and keys
 * into steps on the Sale object, which reads and writes the sale. State decides what is allowed:
 * "B" is browse, "I" a new sale, "E" a header edit. UpdateControls turns it, with the user's
 * rights, into enabled buttons, which the keys and several commands then test as their permission.
 * A command normally runs inside RunAction, performs its step on Sale, then refreshes lines,
 * totals and controls. ShowSale reloads first; showState displays what Sale already holds.
 */
#include "sales/UFact_V_Comptoir.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include "core/WindowPlace.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "documents/UFindFact.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/TextColumn.h"
#include "sales/CounterParts.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocValues.h"
#include "documents/HeaderChecks.h"
#include "documents/LineWriter.h"
#include "documents/SerialRules.h"
#include "masterdata/UListNoSerie.h"
#include "sales/UAddArt.h"
#include "sales/UFact.h"
#include "sales/UQte.h"
#include "sales/TillLinesModel.h"
#include "ui/GridLayouts.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// The designation shown over the grid at each scan. It is painted by hand,
// opaque, so that showing it costs no painting of the rows beneath and no
// style sheet at each scan.
class CounterDesignationPanel : public QWidget {
public:
    // WA_OpaquePaintEvent tells Qt not to erase or paint beneath the panel, so paintEvent has to
    // cover all of it.
    explicit CounterDesignationPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        // A gradient from dark red at the top to black at the bottom. Filling the whole rect keeps
        // the promise of WA_OpaquePaintEvent; a part left out would show stale pixels.
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x80, 0, 0));
        g.setColorAt(1, Qt::black);
        p.fillRect(rect(), g);
    }
};

// A label of the counter's large texts: bold white, from its palette rather
// than a style sheet (it changes at each scan); opaque when given a ground.
void paintCounterLabel(QLabel* l, int points, const QColor& ground = QColor()) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    // Without a ground the label stays transparent, which lDesig needs to let the panel's gradient
    // through. lTot passes blue and becomes opaque.
    if (ground.isValid()) {
        pal.setColor(QPalette::Window, ground);
        l->setAutoFillBackground(true);
    }
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(points);
    l->setFont(f);
}

QPushButton* makeCounterButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog an auto-default button can be pressed by Enter, and a barcode scanner commonly
    // ends its code with Enter. Together with NoFocus below, this keeps a click from taking the
    // focus away from the field being typed in.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// The constructor builds the controls but opens no sale: that waits for the first showEvent, when
// the window can be placed and errors shown over it.
TfrmFact_V_Comptoir::TfrmFact_V_Comptoir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFact_V_Comptoir"));
    setWindowTitle(QStringLiteral("Vente au comptoir - ") + WC().CompanyName);
    SetLocaleFormats();
    buildUi();
}

TfrmFact_V_Comptoir::~TfrmFact_V_Comptoir() {
    // The basket is this window's own only when it did not exist at the opening.
    if (!m_basketExisted) ExportBasket.clear();
}

void TfrmFact_V_Comptoir::buildUi() {
    resize(1000, 650);
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    body->addWidget(buildLinesPanel(), 1);
    body->addWidget(buildToolPanel());
    // The menus and the status bar must exist before connectCommands, which connects their actions
    // and would otherwise be handed null pointers.
    buildMenus();
    buildStatusBar();
    root->addWidget(StatusBar);

    TimerTime = new QTimer(this);
    // One minute, which suits a clock shown as HH:mm. The timer is started in openSale and stopped
    // in CloseWindow.
    TimerTime->setInterval(60000);
    connect(TimerTime, &QTimer::timeout, this, [this] { showClock(); });
    connectCommands();

    // The window previews every key before the focused control.
    installEventFilter(this);
    // This has to come last: findChildren returns the widgets that exist now, the grid's viewport
    // included, and a control created later would not have its keys previewed.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The lines, with the designation panel over them.
QWidget* TfrmFact_V_Comptoir::buildLinesPanel() {
    auto* left = new QWidget(this);
    auto* leftLayout = new QGridLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    grdFact_V_Cpt = new QTableView(left);
    grdFact_V_Cpt->setObjectName(QStringLiteral("grdFact_V_Cpt"));
    grdFact_V_Cpt->setModel(qDet);
    grdFact_V_Cpt->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFact_V_Cpt->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFact_V_Cpt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of even record number on light grey, the line under the deletion
    // question in red.
    grdFact_V_Cpt->setItemDelegate(new TillLineDelegate(qDet, &DeletedNum, true, this));
    grdFact_V_Cpt->verticalHeader()->hide();
    // A designation longer than its column reads whole on the lines it needs:
    // its row grows to them, the others keep their height. The rows are
    // measured as they come or change, and all of them when a column's width
    // changes: a header sizing rows to their contents would measure every row
    // of the sale again for each line a scan writes.
    grdFact_V_Cpt->setWordWrap(true);
    QHeaderView* rowsHeader = grdFact_V_Cpt->verticalHeader();
    // The default height becomes the minimum, so fitLineRows can make a row taller for a long text
    // but never lower than the others. Fixed mode stops the user from dragging rows, while heights
    // set by the code still apply.
    rowsHeader->setMinimumSectionSize(rowsHeader->defaultSectionSize());
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // On an empty model the last row is -1 and fitLineRows does nothing.
    connect(qDet, &QAbstractItemModel::modelReset, this, [this] { fitLineRows(0, qDet->rowCount() - 1); });
    connect(qDet, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitLineRows(first, last); });
    connect(qDet, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { fitLineRows(from.row(), to.row()); });
    connect(grdFact_V_Cpt->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { fitLineRows(0, qDet->rowCount() - 1); });
    try {
        // The column names are needed before a sale is open, to title, format, hide and order
        // them. A failure here is swallowed so that the window can still be built.
        qDet->describe();
        const QStringList shown{QStringLiteral("NUM"), QStringLiteral("DESIG"), QStringLiteral("QTE"),
                                QStringLiteral("P_UNIT"), QStringLiteral("TOTAL")};
        const QStringList titles{QStringLiteral("N°"), QStringLiteral("Désignation"), QStringLiteral("Quantité"),
                                 QStringLiteral("Px Unitaire"), QStringLiteral("Total")};
        for (int i = 0; i < shown.size(); ++i) qDet->setTitle(shown[i], titles[i]);
        // Quantities at the dossier's precision and every decimal they hold
        // (1.255 kg), amounts to the cent.
        qDet->setDisplayQuantity(QStringLiteral("QTE"), QuantityDecimals());
        for (const char* f : {"P_UNIT", "TOTAL"}) qDet->setDisplayDecimals(QLatin1String(f), 2);
        for (int c = 0; c < qDet->columnCount(); ++c)
            grdFact_V_Cpt->setColumnHidden(c, !shown.contains(qDet->fieldName(c)));
        // the default order of the shown columns
        QHeaderView* h = grdFact_V_Cpt->horizontalHeader();
        // moveSection works on visual positions while fieldIndex gives the logical one, hence
        // visualIndex. Each pass settles position i and leaves those before it in place: NUM goes
        // to 0, then DESIG to 1, and so on up to TOTAL at 4.
        for (int i = 0; i < shown.size(); ++i) h->moveSection(h->visualIndex(qDet->fieldIndex(shown[i])), i);
    } catch (const std::exception&) {
        // described again when the lines open
    }
    FillTextColumn(grdFact_V_Cpt);
    leftLayout->addWidget(grdFact_V_Cpt, 0, 0);
    pnlDesig = new CounterDesignationPanel(left);
    pnlDesig->setObjectName(QStringLiteral("pnlDesig"));
    auto* dl = new QVBoxLayout(pnlDesig);
    lDesig = new QLabel(pnlDesig);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    lDesig->setAlignment(Qt::AlignCenter);
    lDesig->setWordWrap(true);
    paintCounterLabel(lDesig, 32);
    dl->addWidget(lDesig);
    pnlDesig->hide();
    m_hideDesig = new QTimer(this);
    m_hideDesig->setSingleShot(true);
    // Once started, the timer hides the panel after 50 ms, and starting it again within that time
    // begins the delay anew.
    m_hideDesig->setInterval(50);
    connect(m_hideDesig, &QTimer::timeout, pnlDesig, &QWidget::hide);
    // The panel shares cell 0,0 with the grid and, created after it, lies on top. Showing or
    // hiding it moves nothing in the layout.
    leftLayout->addWidget(pnlDesig, 0, 0, Qt::AlignVCenter);
    return left;
}

// The tool panel: the header fields, the sale's buttons, the total, the
// barcode and quantity fields, the line buttons, the clock, the prints and
// the menu.
QWidget* TfrmFact_V_Comptoir::buildToolPanel() {
    auto* tools = new QWidget(this);
    tools->setFixedWidth(330);
    auto* tl = new QVBoxLayout(tools);
    pnlSaisie = new QWidget(tools);
    pnlSaisie->setObjectName(QStringLiteral("pnlSaisie"));
    pnlSaisie->setAutoFillBackground(true);
    auto* g = new QGridLayout(pnlSaisie);
    edNoFact = new QLineEdit(pnlSaisie);
    edNoFact->setObjectName(QStringLiteral("edNoFact"));
    edNoFact->setMaxLength(6);
    edNoFact1 = new QLineEdit(pnlSaisie);
    edNoFact1->setObjectName(QStringLiteral("edNoFact1"));
    edNoFact1->setMaxLength(7);
    edDFact = new QLineEdit(pnlSaisie);
    edDFact->setObjectName(QStringLiteral("edDFact"));
    edDFact->setMaxLength(10);
    DigitsBecomeDate(edDFact);
    btnCalend = new QPushButton(QStringLiteral("..."), pnlSaisie);
    btnCalend->setObjectName(QStringLiteral("btnCalend"));
    btnCalend->setAutoDefault(false);
    edNB = new QLineEdit(pnlSaisie);
    edNB->setObjectName(QStringLiteral("edNB"));
    edNB->setMaxLength(100);
    g->addWidget(new QLabel(QStringLiteral("No Bon : "), pnlSaisie), 0, 0);
    g->addWidget(edNoFact, 0, 1);
    // Both number fields share one cell, and DocNumberFormat decides below which one is visible.
    // The hidden one is still filled by showState and read by Save, so code that wants the number
    // in use must go through NumberField.
    g->addWidget(edNoFact1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Date : "), pnlSaisie), 1, 0);
    g->addWidget(edDFact, 1, 1);
    g->addWidget(btnCalend, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("N.B : "), pnlSaisie), 2, 0);
    g->addWidget(edNB, 2, 1, 1, 2);
    const bool daily = WC().DocNumberFormat == 1;
    edNoFact->setVisible(!daily);
    edNoFact1->setVisible(daily);
    tl->addWidget(pnlSaisie);

    auto* hb = new QGridLayout;
    btnNew = makeCounterButton(tools, "btnNew", QStringLiteral("F7"));
    btnEdit = makeCounterButton(tools, "btnEdit", QStringLiteral("F12"));
    btnSave = makeCounterButton(tools, "btnSave", QStringLiteral("F9"));
    btnCancel = makeCounterButton(tools, "btnCancel", QStringLiteral("F8"));
    btnDelFact = makeCounterButton(tools, "btnDelFact", QStringLiteral("F11"));
    btnFind = makeCounterButton(tools, "btnFind", QStringLiteral("F3"));
    btnNew->setToolTip(QStringLiteral("Nouvelle vente"));
    btnEdit->setToolTip(QStringLiteral("Modifier la vente"));
    btnSave->setToolTip(QStringLiteral("Enregistrer"));
    btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    btnDelFact->setToolTip(QStringLiteral("Supprimer la vente"));
    btnFind->setToolTip(QStringLiteral("Chercher une vente"));
    int col = 0;
    for (QPushButton* b : {btnNew, btnEdit, btnSave, btnCancel, btnDelFact, btnFind}) hb->addWidget(b, 0, col++);
    btnPrior = makeCounterButton(tools, "btnPrior", QStringLiteral("Précédente"));
    btnNext = makeCounterButton(tools, "btnNext", QStringLiteral("Suivante"));
    // The six buttons above take columns 0 to 5, and these two span three columns each to fill the
    // same width.
    hb->addWidget(btnPrior, 1, 0, 1, 3);
    hb->addWidget(btnNext, 1, 3, 1, 3);
    tl->addLayout(hb);

    lTot = new QLabel(QStringLiteral("0.00"), tools);
    lTot->setObjectName(QStringLiteral("lTot"));
    lTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Opaque and without a style sheet: the total changes at each scan.
    paintCounterLabel(lTot, 36, Qt::blue);
    tl->addWidget(lTot);
    lPaid = new QLabel(QStringLiteral("Vente réglée"), tools);
    lPaid->setObjectName(QStringLiteral("lPaid"));
    lPaid->setAlignment(Qt::AlignCenter);
    lPaid->setStyleSheet(QStringLiteral("color:darkgreen; font-weight:bold; font-size:14pt;"));
    lPaid->hide();
    tl->addWidget(lPaid);

    auto* search = new QGridLayout;
    search->addWidget(new QLabel(QStringLiteral("Code à barre"), tools), 0, 0, 1, 2);
    edCode_B = new QLineEdit(tools);
    edCode_B->setObjectName(QStringLiteral("edCode_B"));
    QFont cf(QStringLiteral("Arial"));
    cf.setPointSize(21);
    edCode_B->setFont(cf);
    btnCode_B = makeCounterButton(tools, "btnCode_B", QStringLiteral("OK"));
    search->addWidget(edCode_B, 1, 0);
    search->addWidget(btnCode_B, 1, 1);
    edQte = new QLineEdit(tools);
    edQte->setObjectName(QStringLiteral("edQte"));
    edQte->setAlignment(Qt::AlignRight);
    edQte->setStyleSheet(QStringLiteral("background:#DFF4FF;"));
    // The quantity field stays hidden until a quantity is asked for, and eventFilter hides it
    // again as soon as it loses the focus.
    edQte->hide();
    search->addWidget(edQte, 2, 0, 1, 2);
    tl->addLayout(search);

    auto* lb = new QHBoxLayout;
    btnAddLine = makeCounterButton(tools, "btnAddLine", QStringLiteral("Ins"));
    btnModifLine = makeCounterButton(tools, "btnModifLine", QStringLiteral("Modif."));
    btnDelLine = makeCounterButton(tools, "btnDelLine", QStringLiteral("Suppr."));
    btn_Plus = makeCounterButton(tools, "btn_Plus", QStringLiteral("+"));
    btn_Minus = makeCounterButton(tools, "btn_Minus", QStringLiteral("-"));
    btnAddLine->setToolTip(QStringLiteral("Ajouter des articles"));
    btnModifLine->setToolTip(QStringLiteral("Modifier la ligne"));
    btnDelLine->setToolTip(QStringLiteral("Supprimer la ligne"));
    for (QPushButton* b : {btnAddLine, btnModifLine, btnDelLine, btn_Plus, btn_Minus}) lb->addWidget(b);
    tl->addLayout(lb);

    auto* clock = new QHBoxLayout;
    lDate = new QLabel(tools);
    lDate->setObjectName(QStringLiteral("lDate"));
    lTime = new QLabel(tools);
    lTime->setObjectName(QStringLiteral("lTime"));
    clock->addWidget(lDate);
    clock->addStretch();
    clock->addWidget(lTime);
    tl->addLayout(clock);
    tl->addStretch();

    auto* bottom = new QHBoxLayout;
    btnPrint = makeCounterButton(tools, "btnPrint", QStringLiteral("Impressions"));
    btnMenu = makeCounterButton(tools, "btnMenu", QStringLiteral("Menu"));
    btnClose = makeCounterButton(tools, "btnClose", QStringLiteral("F2-Quit."));
    for (QPushButton* b : {btnPrint, btnMenu, btnClose}) bottom->addWidget(b);
    tl->addLayout(bottom);
    return tools;
}

void TfrmFact_V_Comptoir::buildMenus() {
    PopMenuPrint = new QMenu(this);
    PopMenuPrint->setObjectName(QStringLiteral("PopMenuPrint"));
    // These actions are kept in members because UpdateControls enables and disables them later.
    // The entries held in local variables below are never greyed: the commands behind them test
    // the state themselves.
    mnTender = PopMenuPrint->addAction(QStringLiteral("Règlement - F10"));
    mnTicketScreen = PopMenuPrint->addAction(QStringLiteral("Ticket de caisse - Ecran"));
    mnTicketPrinter = PopMenuPrint->addAction(QStringLiteral("Ticket de caisse - Direct Imprimante - F5"));
    mnVoucher = PopMenuPrint->addAction(QStringLiteral("Bon de Caisse simple"));
    mnVoucherTTC = PopMenuPrint->addAction(QStringLiteral("Bon de Caisse simple - TTC"));
    mnExcel = PopMenuPrint->addAction(QStringLiteral("vers MS Excel"));
    PopMnFact = new QMenu(this);
    PopMnFact->setObjectName(QStringLiteral("PopMnFact"));
    QAction* mnCancel = PopMnFact->addAction(QStringLiteral("Annuler les modifications"));
    QAction* mnDelSale = PopMnFact->addAction(QStringLiteral("Supprimer la vente"));
    QAction* mnFind = PopMnFact->addAction(QStringLiteral("Chercher une vente"));
    QAction* mnDelLine = PopMnFact->addAction(QStringLiteral("Supprimer une &ligne"));
    mnReopen = PopMnFact->addAction(QStringLiteral("&Rouvrir la vente"));
    mnReopen->setObjectName(QStringLiteral("mnReopen"));
    mnResume = PopMnFact->addAction(QStringLiteral("Reprendre une vente en &attente"));
    mnResume->setObjectName(QStringLiteral("mnResume"));
    mnExport = PopMnFact->addAction(QStringLiteral("Exporter la vente"));
    mnPrintMenu = PopMnFact->addAction(QStringLiteral("&Imprimer"));
    // The same QMenu serves as a submenu here and as the pop-up of btnPrint, so its actions are
    // made and connected once.
    mnPrintMenu->setMenu(PopMenuPrint);
    PopMnFact->addSeparator();
    QAction* mnClose = PopMnFact->addAction(QStringLiteral("&Fermer"));

    connect(mnCancel, &QAction::triggered, this, [this] { CancelEdit(); });
    connect(mnDelSale, &QAction::triggered, this, [this] { DeleteSale(); });
    connect(mnFind, &QAction::triggered, this, [this] { FindSale(); });
    connect(mnDelLine, &QAction::triggered, this, [this] { DeleteLine(); });
    connect(mnClose, &QAction::triggered, this, [this] { CloseWindow(); });
}

void TfrmFact_V_Comptoir::buildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    auto panel = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Permanent widgets stay on the right of the bar and aren't covered by a temporary status
        // message.
        StatusBar->addPermanentWidget(l);
        return l;
    };
    stUser = panel("stUser");
    stYear = panel("stYear");
    stToday = panel("stToday");
    stArticles = panel("stArticles");
    stArticles->setText(QStringLiteral("Articles"));
    stLines = panel("stLines");
    stDatabase = panel("stDatabase");
}

// The buttons, menu entries and calendar of the window run their commands.
void TfrmFact_V_Comptoir::connectCommands() {
    connect(btnNew, &QPushButton::clicked, this, [this] { NewSale(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditHeader(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelEdit(); });
    connect(btnDelFact, &QPushButton::clicked, this, [this] { DeleteSale(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { FindSale(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { Prior(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(btnCode_B, &QPushButton::clicked, this, [this] { LookupCode(); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { AddLines(); });
    connect(btnModifLine, &QPushButton::clicked, this, [this] { ModifyLine(); });
    connect(btnDelLine, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(mnReopen, &QAction::triggered, this, [this] { ReopenSale(); });
    connect(mnResume, &QAction::triggered, this, [this] { ResumeHeld(); });
    // Both buttons go through one method, with the step as its argument. The keypad's plus and
    // minus keys call it the same way from handleKey.
    connect(btn_Plus, &QPushButton::clicked, this, [this] { StepLineQuantity(1); });
    connect(btn_Minus, &QPushButton::clicked, this, [this] { StepLineQuantity(-1); });
    connect(btnClose, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PopMenuPrint->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopMnFact->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    connect(mnTender, &QAction::triggered, this, [this] { Tender(); });
    connect(mnTicketScreen, &QAction::triggered, this, [this] { PrintTicket(false); });
    connect(mnTicketPrinter, &QAction::triggered, this, [this] { PrintTicket(true); });
    connect(mnVoucher, &QAction::triggered, this, [this] { PrintVoucher(false); });
    connect(mnVoucherTTC, &QAction::triggered, this, [this] { PrintVoucher(true); });
    connect(mnExcel, &QAction::triggered, this, [this] { ExportSheet(); });
    connect(mnExport, &QAction::triggered, this, [this] { ExportSale(); });
    connect(btnCalend, &QPushButton::clicked, this, [this] {
        RunAction([this] {
            TfrmCalendar dlg(this);
            const QDate d = ReadTypedDate(edDFact->text());
            // A typed text that is no valid date leaves the calendar on its own default day. The
            // field is rewritten only when the dialog ends with 1, QDialog's accepted result, so
            // closing it keeps what was typed.
            if (d.isValid()) dlg.myCalend->setSelectedDate(d);
            if (ShowModal(&dlg) == 1) edDFact->setText(FormatDate(dlg.myCalend->selectedDate()));
        });
    });
    connect(grdFact_V_Cpt, &QTableView::doubleClicked, this, [this] {
        if (btnModifLine->isEnabled()) ModifyLine();
    });
}


// ------------------------------------------------------------------ opening

void TfrmFact_V_Comptoir::showClock() {
    const QDateTime now = SessionNow();
    // The French locale is named outright, so the short day name doesn't depend on the language of
    // the machine.
    lDate->setText(QLocale(QLocale::French).toString(now.date(), QStringLiteral("ddd dd/MM/yy")));
    lTime->setText(now.time().toString(QStringLiteral("HH:mm")));
}

void TfrmFact_V_Comptoir::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time a hidden window reappears. The flag keeps a later one from
    // opening the sale again or moving the window. CloseWindow also reads it to know whether the
    // columns may be stored.
    if (m_shown) return;
    m_shown = true;
    ShowExerciseBanner();
    PlaceInMainFreeArea(this);
    RunAction([this] { openSale(); });
}

void TfrmFact_V_Comptoir::openSale() {
    const WorkingContext& wc = WC();
    // Recorded before anything can be exported from this window: the destructor empties
    // ExportBasket only if it was empty here, so a basket begun elsewhere survives.
    m_basketExisted = !ExportBasket.isEmpty();
    Sale.Open();
    stUser->setText(wc.CurrentUserName);
    stYear->setText(QString::number(wc.ExerciseYear));
    stToday->setText(FormatDate(SessionToday()));
    stDatabase->setText(wc.DatabaseName);
    TimerTime->start();
    showClock();
    edCode_B->clear();
    lTot->setText(CounterAmountText(Money()));
    // Sale.Open must come before this, as ShowSale loads through it.
    ShowSale();
    // The user's own columns, when stored.
    const GridLayoutStore store = DM()->GridStore(wc.CurrentUserName);
    // Applied over the default column order of buildLinesPanel, and only when this user has stored
    // a layout.
    if (GridLayoutExists(store, grdFact_V_Cpt)) LoadGridLayout(store, grdFact_V_Cpt);
}

void TfrmFact_V_Comptoir::clearHeaderFields() {
    for (QLineEdit* e : {edNoFact, edNoFact1, edDFact, edNB}) e->clear();
}

// Use this when the stored sale must be read again, and showState when Sale has just loaded or
// changed it, as after Prior, Next or a deletion.
void TfrmFact_V_Comptoir::ShowSale() {
    Sale.Load();
    showState();
}

void TfrmFact_V_Comptoir::showState() {
    if (SaleShown()) {
        edNoFact->setText(StoredNumber);
        edNoFact1->setText(Sale.storedDaily);
        edDFact->setText(FormatDate(StoredDate));
        edNB->setText(Sale.storedNote);
    } else {
        clearHeaderFields();
    }
    showLines(1);
    showTotals();
    UpdateControls();
    // Read after UpdateControls, which has just set it. Selecting the whole code lets the next
    // scan overwrite the last one instead of adding to it.
    if (edCode_B->isEnabled()) {
        edCode_B->setFocus();
        edCode_B->selectAll();
    } else {
        btnNew->setFocus();
    }
}

void TfrmFact_V_Comptoir::showLines(int num) {
    const int r = Sale.RowOfNum(num);
    SetCurrentRow(r >= 0 ? r : qMin(qMax(0, num - 1), LineCount - 1));
    stLines->setText(QString::number(LineCount));
}

void TfrmFact_V_Comptoir::fitLineRows(int first, int last) {
    // Each row as tall as its tallest shown cell, within the header's bounds.
    QHeaderView* h = grdFact_V_Cpt->verticalHeader();
    // The range comes from model signals and may reach past either end, so it is cut to the rows
    // that exist.
    last = qMin(last, qDet->rowCount() - 1);
    for (int r = qMax(first, 0); r <= last; ++r) {
        grdFact_V_Cpt->resizeRowToContents(r);
        const int height = grdFact_V_Cpt->rowHeight(r);
        // resizeRowToContents may leave a one-line row lower than the default height, and this
        // brings it back up so that such rows stay even.
        if (height < h->minimumSectionSize()) grdFact_V_Cpt->setRowHeight(r, h->minimumSectionSize());
    }
}

int TfrmFact_V_Comptoir::CurrentRow() const {
    const QModelIndex i = grdFact_V_Cpt->currentIndex();
    // -1 stands for no usable row: no current cell, a closed model, or an index beyond the present
    // rows. Callers test for it before reading a field.
    return i.isValid() && qDet->isOpen() && i.row() < qDet->rowCount() ? i.row() : -1;
}

void TfrmFact_V_Comptoir::SetCurrentRow(int row) {
    if (row < 0 || row >= qDet->rowCount()) return;
    // The current cell is placed in the first visible column, because hidden ones such as the
    // line's ids may come first. If all were hidden, column 0 serves.
    int col = 0;
    while (col < qDet->columnCount() && grdFact_V_Cpt->isColumnHidden(col)) ++col;
    grdFact_V_Cpt->setCurrentIndex(qDet->index(row, col < qDet->columnCount() ? col : 0));
}

int TfrmFact_V_Comptoir::CurrentNum() const {
    const int r = CurrentRow();
    return r < 0 ? -1 : qDet->fieldValue(r, QStringLiteral("NUM")).toInt();
}

// ------------------------------------------------------------------ totals and steps

void TfrmFact_V_Comptoir::ComputeTotals() {
    // Sale does the computing and leaves the result in AmountToPay and Totals, which showTotals
    // reads. Call showTotals alone when the step has already computed them.
    Sale.ComputeTotals();
    showTotals();
}

void TfrmFact_V_Comptoir::showTotals() {
    lTot->setText(CounterAmountText(AmountToPay));
    // The stamp's error is reported after the amount is shown, and comes up at each refresh while
    // Totals still holds it.
    if (!Totals.stampError.isEmpty()) ErrorBox(Totals.stampError);
}

// Runs a step on the whole sale. False means that the step declined or that the row had gone
// stale, in which case staleSale has already told the user and refreshed the window. Other
// exceptions pass through to the caller's RunAction.
bool TfrmFact_V_Comptoir::saleStep(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const StaleRowError& e) {
        staleSale(e);
        return false;
    }
}

void TfrmFact_V_Comptoir::staleSale(const StaleRowError& e) {
    const bool reload = TellStaleRow(e);
    Sale.AfterStale(e.deleted());
    // A reload is unavoidable when the sale is deleted, wanted when the user chose it, and
    // harmless in browse, where nothing typed can be lost. Only an open edit goes on below, with
    // its typed header kept.
    if (e.deleted() || reload || State == QLatin1String("B")) {
        ShowSale();
        return;
    }
    // Kept on screen as typed; the lines as stored.
    Sale.RefreshLines();
    showLines(Sale.lastNum);
    ComputeTotals();
    UpdateControls();
}

// Runs a step on a line and brings grid, totals and buttons up to date whether it succeeds or
// fails. On a stale row staleSale does that refresh itself, hence the early return.
bool TfrmFact_V_Comptoir::lineStep(const std::function<bool()>& step) {
    bool ok = false;
    try {
        ok = step();
    } catch (const StaleRowError& e) {
        staleSale(e);
        return false;
    } catch (...) {
        // A failed step may have moved the lines already, so the window is refreshed before the
        // exception goes on to RunAction, which is left to report it.
        showLines(Sale.lastNum);
        showTotals();
        UpdateControls();
        throw;
    }
    showLines(Sale.lastNum);
    showTotals(); // what the step stored, computed from the lines it wrote
    UpdateControls();
    return ok;
}

// ------------------------------------------------------------------ controls

void TfrmFact_V_Comptoir::UpdateControls() {
    const bool browse = State == QLatin1String("B");
    const bool editing = !browse;
    const bool shown = SaleShown();
    const bool lines = shown && LineCount > 0;
    btnNew->setEnabled(browse);
    btnFind->setEnabled(browse);
    // Scanning depends on browse mode alone, not on a sale being shown or unpaid: the barcode
    // field stays open when the line buttons are greyed.
    edCode_B->setEnabled(browse);
    btnCode_B->setEnabled(browse);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    pnlSaisie->setEnabled(editing);
    btnCalend->setEnabled(editing);
    const bool mayChange = Sale.MayChange();
    btnEdit->setEnabled(mayChange);
    btnDelFact->setEnabled(mayChange);
    // A paid sale's lines wait for its reopening.
    const bool mayChangeLines = mayChange && !Paid;
    btnAddLine->setEnabled(mayChangeLines);
    // Changing or deleting a line needs RightFactOnceFV and at least one line. Plus and minus need
    // the line but not that right.
    btnDelLine->setEnabled(mayChangeLines && lines && RightFactOnceFV);
    btnModifLine->setEnabled(mayChangeLines && lines && RightFactOnceFV);
    btn_Plus->setEnabled(mayChangeLines && lines);
    btn_Minus->setEnabled(mayChangeLines && lines);
    mnReopen->setEnabled(mayChange && Paid);
    mnResume->setEnabled(browse && CanWriteRight);
    lPaid->setVisible(shown && Paid);
    btnPrior->setEnabled(browse);
    btnNext->setEnabled(browse);
    const bool print = browse && shown;
    // A sale must be stored and out of edit before it prints. F10 and F5 test this same button, so
    // tendering follows the same rule.
    btnPrint->setEnabled(print);
    mnPrintMenu->setEnabled(print);
    for (QAction* a : {mnTender, mnTicketScreen, mnTicketPrinter, mnVoucher, mnVoucherTTC, mnExcel})
        a->setEnabled(print);
    mnExport->setEnabled(shown);
    SetPanelEditable(pnlSaisie, editing);
    edNoFact->setReadOnly(!editing);
    edNoFact1->setReadOnly(!editing);
}

QLineEdit* TfrmFact_V_Comptoir::NumberField() const { return WC().DocNumberFormat == 1 ? edNoFact1 : edNoFact; }

QString TfrmFact_V_Comptoir::ShownNumber() const { return NumberField()->text().trimmed(); }

// ------------------------------------------------------------------ header

QString TfrmFact_V_Comptoir::NextDailyNumber(const QDate& day) { return DailyNumber(DM()->NARDEX, "FENT", day); }

void TfrmFact_V_Comptoir::NewSale() {
    // The lambda can't return a result through RunAction, so it leaves its outcome in these two:
    // refused means that no new sale could start, stay that the cashier chose to remain on the
    // present one.
    bool refused = false;
    bool stay = false;
    RunAction([this, &refused, &stay] {
        if (State != QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        // No sale whose stock would leave no depot, nor one whose numbers
        // the columns no longer hold or whose day's 999 second numbers are
        // used: nothing starts.
        const QDate today = SessionToday();
        QString next, daily;
        // Asked before LeaveUnsettled, so the cashier isn't made to put a sale aside when a new
        // one couldn't begin anyway.
        const QString refusal = Sale.NextNumbers(today, &next, &daily);
        if (!refusal.isEmpty()) {
            InfoBox(refusal);
            refused = true;
            return;
        }
        // The next customer's sale: the one shown, when it is not paid, is put
        // aside first, or the cashier stays on it.
        if (!LeaveUnsettled()) {
            stay = true;
            return;
        }
        Sale.BeginNewSale();
        UpdateControls();
        lTot->setText(CounterAmountText(Money()));
        edNoFact->setText(next);
        edNoFact1->setText(daily);
        edDFact->setText(FormatDate(today));
        edNB->clear();
    });
    if (stay) return;
    // The new sale is stored at once, before any scan, so that the lines have an IdFact to go to.
    // Save reports its own refusals, and false joins the refused path below.
    if (State == QLatin1String("I") && !Save()) refused = true;
    if (!refused && SaleShown()) Sale.MakeCurrent();
    // A new sale refused (the day's numbers used up, no depot, the insert
    // failed) puts the sale shown away: F7 means the next customer, whose
    // scans must never go into the sale before, paid or not. The next scan
    // asks for a new sale again, and is refused as F7 was.
    if (refused)
        RunAction([this] {
            // -1 means that no sale is shown. Loading after it empties the header fields and the
            // line list through showState.
            IdFact = -1;
            ShowSale();
        });
}

void TfrmFact_V_Comptoir::EditHeader() {
    RunAction([this] {
        if (State != QLatin1String("B") || !SaleShown()) return;
        if (!CanWriteRight) DenyWrite();
        // Without the right to old sales, a user may still edit the header of a sale that is his
        // own latest.
        if (!RightFactOldFV && !IsOwnLatest) {
            InfoBox(kCounterCannotChange);
            return;
        }
        if (!RightFactOnceFV) {
            InfoBox(QStringLiteral("Vous ne pouvez pas modifier cette facture !"));
            return;
        }
        // The database name is blanked for the length of the edit. CancelEdit and Save write it
        // back.
        stDatabase->clear();
        edCode_B->clear();
        State = QStringLiteral("E");
        // UpdateControls comes before setFocus: the date field sits in pnlSaisie, disabled until
        // then, and a disabled field can't take the focus.
        UpdateControls();
        edDFact->setFocus();
    });
}

void TfrmFact_V_Comptoir::CancelEdit() {
    RunAction([this] {
        if (State == QLatin1String("B")) return;
        stDatabase->setText(WC().DatabaseName);
        // Typed values live in the fields alone until Save, so reloading the stored sale is all
        // the undoing there is.
        ShowSale();
    });
}

// Checks the header fields and stores them, as a new sale in state "I" and as a changed header in
// "E". True means that the row was written. A refusal puts the focus on the field at fault and
// leaves the state and the typed text as they were. NewSale relies on the result.
bool TfrmFact_V_Comptoir::Save() {
    bool saved = false;
    RunAction([&] {
        if (State == QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        const WorkingContext& wc = WC();
        const bool daily = wc.DocNumberFormat == 1;
        const bool insert = State == QLatin1String("I");
        auto refuse = [](const QString& msg, QLineEdit* field) {
            InfoBox(msg);
            field->setFocus();
        };
        // The checks of the sales invoice's editor, in its words: the number
        // (a new sale's number is taken at the insert), the date, a lower
        // number dated later.
        const DocKindWords words = SalesInvoiceConfig().words;
        fb::Connection& c = DM()->NARDEX;
        if (daily) {
            edNoFact1->setText(edNoFact1->text().trimmed());
            // A new sale skips the test of the daily number, because the definitive one is taken
            // at the insert; a number typed over in an edit is checked.
            if (!insert) {
                const doc::DocNumberCheck n = doc::CheckDocNumber(c, QStringLiteral("FENT"), QStringLiteral("NOFACT1"),
                                                                  edNoFact1->text(), 0, IdFact, words);
                if (!n.refusal.isEmpty()) return refuse(n.refusal, edNoFact1);
            }
        } else {
            const doc::DocNumberCheck n = doc::CheckDocNumber(c, QStringLiteral("FENT"), QStringLiteral("NOFACT"),
                                                              edNoFact->text(), 6, IdFact, words, !insert);
            // An empty result is refused before the field is rewritten, leaving the typed text
            // visible. Any other refusal comes after the padding, so the user sees the number in
            // the six-character form that was checked.
            if (!insert && n.number.isEmpty()) return refuse(n.refusal, edNoFact);
            edNoFact->setText(PadDocNumber(n.number, 6));
            if (!insert && !n.refusal.isEmpty()) return refuse(n.refusal, edNoFact);
        }
        const std::optional<QDate> typedDate = CheckedDate(edDFact);
        if (!typedDate) return;
        const QDate date = *typedDate;
        const QString dateRefusal = doc::DocDateRefusal(date, wc.ExerciseYear, words);
        if (!dateRefusal.isEmpty()) return refuse(dateRefusal, edDFact);
        // With daily numbers this order isn't checked. Otherwise a "no" from the user only returns
        // to the number field, as nothing has been written yet.
        if (!daily && !doc::ConfirmNumberOrder(c, QStringLiteral("FENT"), edNoFact->text(), date, words)) {
            edNoFact->setFocus();
            return;
        }
        // The writing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor puts the cursor back on each way out, an exception included. Override
        // cursors stack in Qt, so a missed restore would leave the wait cursor on for the whole
        // application.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        SetLocaleFormats();
        CounterHeader h;
        h.number = PadDocNumber(edNoFact->text(), 6);
        h.daily = edNoFact1->text().trimmed();
        h.date = date;
        h.note = edNB->text();
        if (insert) {
            QString refusal;
            if (!Sale.Insert(h, &refusal)) {
                // Insert can fail without a text, and then no empty box is shown.
                if (!refusal.isEmpty()) InfoBox(refusal);
                return;
            }
        } else if (!saleStep([&] { return Sale.UpdateHeader(h); })) {
            return;
        }
        // Set once the row is written and before the reload, so the result speaks of the storing
        // and not of the display.
        saved = true;
        stDatabase->setText(wc.DatabaseName);
        ShowSale();
    });
    return saved;
}

void TfrmFact_V_Comptoir::DeleteSale() {
    RunAction([this] {
        if (State != QLatin1String("B") || !SaleShown()) return;
        const WorkingContext& wc = WC();
        if (!CanWriteRight) DenyWrite();
        // MANAGER is spared the two rights below, in whatever case the name is written, but not
        // the write right tested above nor the two questions that follow.
        if (wc.CurrentUserName.compare(QLatin1String("MANAGER"), Qt::CaseInsensitive) != 0) {
            if (!RightFactOldFV) {
                InfoBox(QStringLiteral("Le Bon ne peut pas être supprimée !"));
                return;
            }
            if (!RightFactOnceFV) {
                InfoBox(QStringLiteral("Vous ne pouvez pas supprimer ce Bon !"));
                return;
            }
        }
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?"), mtWarning, mbYesNo) != mrYes) return;
        if (MsgBox(QStringLiteral("Confirmer la suppression définitive de ce Bon ?"), mtConfirmation, mbYesNo) != mrYes)
            return;
        // showState and not ShowSale: Sale.Delete has settled what is to be shown next, and a
        // stale row has already been redrawn by staleSale.
        if (saleStep([this] { return Sale.Delete(); })) showState();
    });
}

void TfrmFact_V_Comptoir::FindSale() {
    RunAction([this] {
        if (State != QLatin1String("B")) return;
        if (!AskProgramPassword()) return;
        TfrmFindFact dlg(this);
        dlg.setWindowTitle(QStringLiteral("Chercher un Bon ..."));
        dlg.lTypeFact->setText(QStringLiteral("Chercher un Bon ..."));
        dlg.lNoFactFour->setEnabled(false);
        dlg.edNoFactFour->setEnabled(false);
        dlg.edNoFact->clear();
        if (ShowModal(&dlg) != 1) return;
        QString no = dlg.edNoFact->text().trimmed();
        if (no.isEmpty()) return;
        const WorkingContext& wc = WC();
        // Classic numbers are stored six characters wide, so what was typed is cut and padded to
        // that width to match. Daily numbers are sought as typed.
        if (wc.DocNumberFormat != 1) no = PadDocNumber(no.left(6), 6);
        // With DocsByUser on, the search is limited to the user's own sales, except for MANAGER. A
        // sale of someone else then gets the same message as one that doesn't exist.
        const bool byUser =
            wc.DocsByUser && wc.CurrentUserName.compare(QLatin1String("MANAGER"), Qt::CaseInsensitive) != 0;
        if (Sale.FindByNumber(no, byUser, wc.CurrentUserName)) {
            showState();
            return;
        }
        InfoBox(QStringLiteral("Ce Bon est introuvable ou non accessible !"));
        ShowSale();
    });
}

void TfrmFact_V_Comptoir::Prior() {
    RunAction([this] {
        // The button is tested because the arrow keys lead here too. When there is no sale to move
        // to, Sale.Prior returns false and the display stays untouched.
        if (btnPrior->isEnabled() && Sale.Prior()) showState();
    });
}

void TfrmFact_V_Comptoir::Next() {
    RunAction([this] {
        if (btnNext->isEnabled() && Sale.Next()) showState();
    });
}

// ------------------------------------------------------------------ lines

void TfrmFact_V_Comptoir::checkLineRights() {
    if (!CanWriteRight) DenyWrite();
    if (SaleShown() && !RightFactOldFV && !IsOwnLatest) {
        InfoBox(kCounterCannotChange);
        // Ends the caller's whole action after the message, so the callers need no result to test.
        // It must therefore be called inside RunAction.
        throw SilentAbort{};
    }
}

void TfrmFact_V_Comptoir::AddLines() {
    RunAction([this] {
        if (!btnAddLine->isEnabled()) return;
        checkLineRights();
        // Taken before the picker opens: followSerials uses it to tell the new lines from the old
        // ones.
        const int before = Sale.LastLineNumber();
        Sale.lastNum = before + 1;
        {
            // The picker proposes the counter's tax-inclusive prices (the
            // sale's lines hold them) and its dialog writes the price shown:
            // each line lands with the totals in its one writing step.
            doc::LineStepScope step([&](const doc::LineWriteResult& r) {
                Sale.lastNum = r.num;
                Sale.FollowUpInStep();
            });
            TfrmAddArt dlg(this);
            dlg.DocKind = QStringLiteral("V");
            dlg.Avoir = 1;
            dlg.IsCreditNote = false;
            dlg.IdFact = IdFact;
            dlg.IdParty = Client.id;
            dlg.ClientCategory = Client.category;
            dlg.MP = 0;
            dlg.DetailTable = QStringLiteral("FDET");
            dlg.DetailQuery = qDet;
            dlg.RightObject = QString::fromLatin1(RightObject);
            dlg.PartyName = kCounterClientName;
            dlg.CreditMax = Money();
            dlg.DocTotal = AmountToPay;
            // the running total as the counter totals the sale (cash, tax-inclusive)
            TotalsInput totals;
            totals.strategy = CounterTotalsStrategy();
            totals.paymentMode = 0;
            totals.stamp = WC().Stamp();
            dlg.Totals = totals;
            ShowModal(&dlg);
        }
        followSerials(before);
        Sale.RefreshLines();
        showLines(Sale.lastNum);
        ComputeTotals();
        Modified = true;
        UpdateControls();
    });
}

// Opens the serial window once for each line numbered above before that Sale reports as needing
// serials, one after the other. It runs after the picker has closed, when the lines are stored and
// can be read back.
void TfrmFact_V_Comptoir::followSerials(int before) {
    // As the invoice's line dialog does: the new units of an article followed
    // by serial number take their serials in the serial window.
    if (!WC().UseSerialNumbers || IdFact <= 0) return;
    for (const CounterLine& l : Sale.SerialLinesAfter(before)) {
        TfrmListNoSerie w(this);
        w.IsSale = serials::kSold;
        w.IdFact = IdFact;
        w.IdArt = l.idArt;
        w.Desig = l.desig;
        // Serials go to whole units, so decimals are dropped and not rounded: 2.75 gives 2. Going
        // through the text avoids a floating-point step.
        w.Qte = int(l.qte.truncDecimals(0).toString(0).toLongLong());
        w.IdParty = Client.id;
        w.NoFact = StoredNumber;
        w.DFact = StoredDate;
        w.RightName = QString::fromLatin1(RightObject);
        ShowModal(&w);
    }
}

void TfrmFact_V_Comptoir::ModifyLine() {
    RunAction([this] {
        if (!btnModifLine->isEnabled()) return;
        checkLineRights();
        if (!RightFactOnceFV) return;
        const int r = CurrentRow();
        if (r < 0) return;
        auto f = [&](const char* n) { return qDet->fieldValue(r, QLatin1String(n)); };
        const int num = f("NUM").toInt();
        const Money qte = CounterMoneyOf(f("QTE"));
        const Money cond = CounterMoneyOf(f("COND"));
        const Money tva = CounterMoneyOf(f("TVA"));
        // Declared outside the braces because the dialog is destroyed with them, and the answer is
        // needed after that.
        bool computed = false;
        {
            // The dialog's line lands with the totals and the payment row in
            // its one writing step.
            doc::LineStepScope step([this](const doc::LineWriteResult&) { Sale.FollowUpInStep(); });
            TfrmQte dlg(this);
            dlg.Mode = QStringLiteral("E");
            dlg.DocKind = QStringLiteral("V");
            dlg.DetailQuery = qDet;
            dlg.DetailTable = QStringLiteral("FDET");
            dlg.RightObject = QString::fromLatin1(RightObject);
            dlg.Qte = qte;
            dlg.OldQte = qte;
            dlg.Remise = Money();
            dlg.IdFact = IdFact;
            dlg.IdParty = Client.id;
            dlg.PartyName = kCounterClientName;
            dlg.MP = 0;
            dlg.IsPerissable = false;
            dlg.CreditMax = Money();
            // A line without a depot passes -1, since toInt on a null would give 0, which could be
            // taken for a depot's id.
            dlg.TakeLineDepot(f("ID_DEPOT").isNull() ? -1 : f("ID_DEPOT").toInt());
            dlg.IdArt = f("ID_ART").toLongLong();
            dlg.Num = num;
            dlg.Cond = cond;
            dlg.Emballage = f("EMBALLAGE").toString().trimmed();
            dlg.Tva = tva;
            dlg.Desig = f("DESIG").toString().trimmed();
            dlg.DocTotal = AmountToPay;
            dlg.TxHuile = CounterMoneyOf(f("TX_HUILE"));
            // Whole packs in the quantity: 25 with a COND of 12 gives 2. A zero COND counts as one
            // pack, which also avoids dividing by zero.
            dlg.NbPack = cond.isZero() ? 1 : int((qte / cond).integerPart());
            dlg.QtSt = CounterMoneyOf(f("QT_ST"));
            dlg.Avoir = 1;
            dlg.lDesig->setText(f("ID_ART").toString() + QStringLiteral(" - ") + dlg.Desig);
            // The proposals in the counter's convention: tax-inclusive; the
            // price follows the quantity while it is the rule's.
            const qint64 idArt = f("ID_ART").toLongLong();
            QStringList prices;
            for (const Money& m :
                 doc::LinePriceChoices(DM()->NARDEX, idArt, CounterMoneyOf(f("P_UNIT")), LinePrices::TaxInclusive))
                prices << CounterAmountText(m);
            dlg.PriceRule = CounterPriceQuery(Client, idArt, qte);
            dlg.cmbPrix->addItems(prices);
            dlg.cmbPrix->setCurrentIndex(0);
            ShowModal(&dlg);
            computed = dlg.TotalComputed;
        }
        Sale.lastNum = num;
        // The lines are read again even if the dialog was cancelled, so that the grid shows what
        // is stored. Modified depends on TotalComputed alone.
        Sale.RefreshLines();
        showLines(num);
        ComputeTotals();
        if (computed) Modified = true;
        UpdateControls();
    });
}

void TfrmFact_V_Comptoir::DeleteLine() {
    RunAction([this] {
        if (!btnDelLine->isEnabled()) return;
        checkLineRights();
        const int num = CurrentNum();
        if (num < 0) return;
        // The delegate paints the line with this number in red. update merely asks for a repaint,
        // which takes place while the question below runs its event loop.
        DeletedNum = num;
        grdFact_V_Cpt->viewport()->update();
        // Takes the mark off on each way out: the answer no, a failed deletion or an exception.
        // -100 matches no line; -1 isn't used because CurrentNum returns it for no line.
        struct Unmark {
            TfrmFact_V_Comptoir* w;
            ~Unmark() {
                w->DeletedNum = -100;
                w->grdFact_V_Cpt->viewport()->update();
            }
        } unmark{this};
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        lineStep([&] { return Sale.DeleteLine(num); });
    });
}

// ------------------------------------------------------------------ keys and closing

bool TfrmFact_V_Comptoir::eventFilter(QObject* o, QEvent* e) {
    const auto* target = qobject_cast<QWidget*>(o);
    // The window test leaves keys pressed in a dialog or menu opened from here to their own
    // window. True stops the key, so the focused control never receives it.
    if (e->type() == QEvent::KeyPress && target && target->window() == this) {
        if (handleKey(static_cast<QKeyEvent*>(e), o)) return true;
    }
    // The event isn't swallowed: the field still has to process its own loss of focus.
    if (o == edQte && e->type() == QEvent::FocusOut) edQte->hide();
    return QDialog::eventFilter(o, e);
}

// Tells whether the key was used. False lets it go on to the focused control, and that is also the
// answer when the matching button is disabled, so a key can never do what the mouse couldn't.
bool TfrmFact_V_Comptoir::handleKey(QKeyEvent* k, QObject* target) {
    const int key = k->key();
    const Qt::KeyboardModifiers mods = k->modifiers();
    const bool keypad = mods & Qt::KeypadModifier;
    // The keypad flag is left out of the test because it comes with ordinary keypad keys. Ctrl,
    // Alt or Shift makes the key pass untouched, so Shift+Insert still pastes.
    const bool plain = (mods & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain) return false;
    auto run = [](QPushButton* b, const std::function<void()>& f) {
        if (!b->isEnabled()) return false;
        f();
        return true;
    };
    switch (key) {
    case Qt::Key_F7: return run(btnNew, [this] { NewSale(); });
    case Qt::Key_F12: return run(btnEdit, [this] { EditHeader(); });
    case Qt::Key_F9: return run(btnSave, [this] { Save(); });
    case Qt::Key_F8: return run(btnCancel, [this] { CancelEdit(); });
    case Qt::Key_F11: return run(btnDelFact, [this] { DeleteSale(); });
    case Qt::Key_F2: CloseWindow(); return true;
    case Qt::Key_F4: RunCalculator(); return true;
    case Qt::Key_F5:
        if (!btnPrint->isEnabled() || LineCount == 0) return false;
        PrintTicket(true);
        return true;
    case Qt::Key_F10: return run(btnPrint, [this] { Tender(); });
    case Qt::Key_Insert: return run(btnAddLine, [this] { AddLines(); });
    case Qt::Key_Left:
        // In browse the arrows walk through the sales, even from the barcode field. During an edit
        // they must keep moving the cursor in the header fields.
        if (State != QLatin1String("B")) return false;
        return run(btnPrior, [this] { Prior(); });
    case Qt::Key_Right:
        if (State != QLatin1String("B")) return false;
        return run(btnNext, [this] { Next(); });
    case Qt::Key_PageUp: grdFact_V_Cpt->setFocus(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The grid moves by itself, so acting here as well would take over its own handling. From
        // any other control the arrows move the selected line without taking the focus off the
        // barcode field.
        if (target == grdFact_V_Cpt || target == grdFact_V_Cpt->viewport() || !qDet->isOpen()) return false;
        SetCurrentRow(qBound(0, CurrentRow() + (key == Qt::Key_Up ? -1 : 1), qDet->rowCount() - 1));
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Only the keypad's signs change the quantity. Those of the main keyboard can be part of a
        // code, and in edQte they belong to the number being typed.
        if (!keypad || target == edQte) return false;
        return run(btn_Plus, [this, key] { StepLineQuantity(key == Qt::Key_Plus ? 1 : -1); });
    case Qt::Key_Asterisk:
        if (!keypad || target == edQte) return false;
        return run(btn_Plus, [this] { ShowQuantityEntry(); });
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (target == edCode_B) {
            LookupCode();
            return true;
        }
        if (target == edQte) {
            QuantityEntered();
            return true;
        }
        if (target == grdFact_V_Cpt || target == grdFact_V_Cpt->viewport())
            return run(btnModifLine, [this] { ModifyLine(); });
        return true; // no default button
    case Qt::Key_Delete:
        if (target != grdFact_V_Cpt && target != grdFact_V_Cpt->viewport()) return false;
        return run(btnDelLine, [this] { DeleteLine(); });
    case Qt::Key_Escape:
        // Escape goes in steps: back to the barcode field first, then, once there, out of the
        // window. During an edit that field is disabled, so the key cancels the edit instead.
        if (edCode_B->isEnabled() && !edCode_B->hasFocus()) {
            edQte->hide();
            edCode_B->setFocus();
            edCode_B->selectAll();
        } else if (btnCancel->isEnabled()) {
            CancelEdit();
        } else {
            CloseWindow();
        }
        return true;
    default: return false;
    }
}

void TfrmFact_V_Comptoir::CloseWindow() {
    if (m_closing) return;
    if (State != QLatin1String("B")) {
        const int r = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                            "Voulez-vous les enregistrer maintenant ?"),
                             mtWarning, mbYesNoCancel);
        if (r == mrYes) {
            // The window stays open after saving, whether it succeeded or was refused, and the
            // user closes it with a second command.
            Save();
            return;
        }
        // Cancel, or the box closed without an answer, keeps the edit going. Only an explicit no
        // drops it.
        if (r != mrNo) return;
    } else if (Unsettled()) {
        // An unpaid sale is put aside, never left to count as sold.
        bool leave = false;
        RunAction([&] { leave = LeaveUnsettled(); });
        if (!leave) return;
    } else if (MsgBox(QStringLiteral("Quitter ?"), mtConfirmation, mbYesNo) != mrYes) {
        return;
    }
    // Set before done, which can lead to closeEvent: the flag makes that call accept at once
    // instead of asking everything again.
    m_closing = true;
    TimerTime->stop();
    SaveFormPosition(this);
    // A window that was never shown hasn't loaded the user's columns, and storing its default ones
    // would overwrite them. The grid is saved before qDet closes, while its columns are still
    // there.
    if (m_shown) {
        QString error;
        SaveGridLayout(DM()->GridStore(WC().CurrentUserName), grdFact_V_Cpt, &error);
    }
    qDet->close();
    // The base class is called by name because reject is overridden to come back here.
    QDialog::done(QDialog::Rejected);
}

// QDialog calls reject when it is dismissed, so that way out gets the same questions and saving as
// the Quit button.
void TfrmFact_V_Comptoir::reject() { CloseWindow(); }

void TfrmFact_V_Comptoir::closeEvent(QCloseEvent* e) {
    if (m_closing) {
        e->accept();
        return;
    }
    // The event is refused first because the user may still answer no. If he agrees, CloseWindow
    // ends the dialog itself through done.
    e->ignore();
    CloseWindow();
}
