/*
 * Shows one till ticket at a time: its header row in FENT_CS, its lines in FDET_CS and its
 * customer's points in FCL. OpenTicket leads to Load, which reads the ticket again and puts the
 * window in browsing (State "B"); Edit ("E") and NewTicket ("I") open the header, and Save or
 * CancelChanges end in OpenTicket again. Lines are changed while browsing, through lineStep, which
 * writes the lines, the cash payment and the points in one writing step and then rereads them. The
 * buttons' enabled state, set by ApplyEnableRule, also guards most of the methods, since the keys
 * call these without going through the buttons.
 */
#include "sales/UFact_CS.h"
#include "documents/DocKinds.h"
#include "documents/LinePrice.h"
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include "core/WindowPlace.h"
#include "core/UDM.h"
#include "core/UCalendar.h"
#include "documents/UFindFact.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/HeaderChecks.h"
#include "documents/LineStore.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "printing/URptFact_CS.h"
#include "sales/UAddArt.h"
#include "printing/RollTicket.h"
#include "printing/URptTicket.h"
#include "printing/RunLayout.h"
#include "sales/TillLinesModel.h"
#include "sales/UQte.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// The left join keeps a line in the ticket even when its article is no longer in FART; its article
// columns are then null. The order by NUM matters to refreshLines, which falls back on a row
// position derived from a line number.
const QString kCounterLinesSql = QStringLiteral(
    "SELECT ID_FACT, A.ID_ART,  NUM, QTE, P_UNIT, B.DESIG, CODE_B,  NOT_FIDEL, "
    "QT_ST,  STK_AL,  (QTE* P_UNIT)  AS TOTAL, PV1, PV2, PV3, PV4 "
    "FROM FDET_CS A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ORDER BY NUM, ID_ART");

// A cell that already holds a Money is taken as it is, and other contents are read from their
// text. Cells of qDet that are needed as amounts or quantities outside the model's own lineAmount
// go through here.
Money counterMoneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

// The whole number nearest to v, halves to the even neighbour.
qint64 roundHalfEven(Money v) {
    // Works on the magnitude, so both signs round alike; scale is the raw value of one unit. 2.5
    // gives q=2 with a remainder of exactly half and stays 2 because 2 is even; 3.5 becomes 4,
    // 2.51 becomes 3 and -2.5 becomes -2.
    const int64_t raw = v.raw();
    const int64_t scale = Money(1).raw();
    const int64_t a = raw < 0 ? -raw : raw;
    int64_t q = a / scale;
    const int64_t r = a % scale;
    if (r * 2 > scale || (r * 2 == scale && (q % 2) == 1)) ++q;
    return raw < 0 ? -q : q;
}

QString counterMoney(Money m) { return FormatCurrency(m).trimmed(); }

QLabel* boxLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
} // namespace

// Both amounts are rounded to whole numbers before the division. With a turnover of 100 per point,
// a gross of 299.60 becomes 300 and earns 3 points, while 299.40 becomes 299 and earns 2. A
// turnover that rounds to zero, 0.50 included, earns nothing, and that test also keeps the
// division from a zero divisor.
qint64 TfrmFact_CS::TicketPoints(Money gross, Money turnover) {
    const qint64 per = roundHalfEven(turnover);
    if (per == 0) return 0;
    return roundHalfEven(gross) / per; // C++ division cuts toward zero
}

// Takes the difference of the two whole point counts, not the points of the difference. At 100 per
// point, a ticket going from 190 to 210 passes from 1 point to 2 and gains 1, whereas the 20 added
// would earn none by themselves. A ticket changed in several steps so ends with the same points as
// one entered at once.
qint64 TfrmFact_CS::PointsChange(Money now, Money prev, Money turnover) {
    return TicketPoints(now, turnover) - TicketPoints(prev, turnover);
}

// A negative customer number means no customer, but 0 is accepted and reaches the update. Points
// taken back stop at zero: a customer with 3 points who loses 5 ends at 0. A null count is read as
// 0. It opens no writing step of its own, so it belongs inside the caller's, where it holds or
// fails together with the lines.
void TfrmFact_CS::AddPoints(qint64 customerId, qint64 points) {
    if (customerId < 0 || points == 0) return;
    fb::Query p(DM()->NARDEX,
                points > 0 ? QStringLiteral("UPDATE FCL SET NB_POINT=COALESCE(NB_POINT, 0) + :NB_POINT "
                                            "WHERE ID_CLIENT=:ID_CLIENT")
                           : QStringLiteral("UPDATE FCL SET NB_POINT=MAXVALUE(COALESCE(NB_POINT, 0) + :NB_POINT, 0) "
                                            "WHERE ID_CLIENT=:ID_CLIENT"));
    p.ParamByName(QStringLiteral("NB_POINT")).AsDecimal(Money::fromScaled(points, 0));
    p.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(customerId);
    p.ExecSQL();
}

TfrmFact_CS::TfrmFact_CS(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFact_CS"));
    setWindowTitle(QStringLiteral("Tickets de caisse"));
    SetLocaleFormats();
    buildUi();
}

TfrmFact_CS::~TfrmFact_CS() = default;

// The order counts: buildButtonMenus hangs its menus on buttons made by buildButtonBar, and
// connectCommands comes last because it needs the buttons, the menu actions, the date field and
// the grid's selection model to exist.
void TfrmFact_CS::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->addLayout(buildButtonBar());
    buildButtonMenus();
    root->addLayout(buildHeader());
    root->addWidget(buildLineGrid(), 1);
    root->addLayout(buildTotals());
    root->addWidget(buildStatusBar());
    connectCommands();
}

// The ticket's, the lines' and the window's commands in one row.
QHBoxLayout* TfrmFact_CS::buildButtonBar() {
    auto mkButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Inside a QDialog a push button is auto-default unless told otherwise, and Enter would
        // then click one. Here Enter is meant to move between the header fields, see
        // keyPressEvent.
        b->setAutoDefault(false);
        return b;
    };
    auto* bar = new QHBoxLayout;
    btnNew = mkButton("btnNew", QStringLiteral("Nouveau ticket"));
    btnEdit = mkButton("btnEdit", QStringLiteral("Modifier le ticket"));
    btnDelFact = mkButton("btnDelFact", QStringLiteral("Supprimer le ticket"));
    btnSave = mkButton("btnSave", QStringLiteral("Enregistrer"));
    btnCancel = mkButton("btnCancel", QStringLiteral("Annuler les modifications"));
    btnAddLine = mkButton("btnAddLine", QStringLiteral("Ajouter un article"));
    btnModifLine = mkButton("btnModifLine", QStringLiteral("Modifier la ligne"));
    btnDelLine = mkButton("btnDelLine", QStringLiteral("Supprimer l'article"));
    btnFind = mkButton("btnFind", QStringLiteral("Chercher un ticket"));
    btnPrint = mkButton("btnPrint", QStringLiteral("&Imprimer"));
    btnClient = mkButton("btnClient", QStringLiteral("C&lients"));
    btnArticle = mkButton("btnArticle", QStringLiteral("A&rticles"));
    btnClose = mkButton("btnClose", QStringLiteral("&Fermer"));
    for (QPushButton* b : {btnNew, btnEdit, btnDelFact, btnSave, btnCancel, btnAddLine, btnModifLine, btnDelLine,
                           btnFind, btnPrint, btnClient, btnArticle, btnClose})
        bar->addWidget(b);
    return bar;
}

// The papers under "Imprimer", the customer's commands under "Clients".
void TfrmFact_CS::buildButtonMenus() {
    auto* printMenu = new QMenu(this);
    mnPrintTicket = printMenu->addAction(QStringLiteral("Ticket"));
    mnPrintFact = printMenu->addAction(QStringLiteral("Facture Standard"));
    mnPrintBL = printMenu->addAction(QStringLiteral("Bon de Livraison"));
    // A push button with a menu opens it when pressed, so the printing and customer commands are
    // connected to the menu's actions in connectCommands, not to the button's click.
    btnPrint->setMenu(printMenu);
    auto* clientMenu = new QMenu(this);
    mnTurnover = clientMenu->addAction(QStringLiteral("Chiffre d'Affaire du client"));
    mnListClient = clientMenu->addAction(QStringLiteral("Mise à jour des Clients"));
    btnClient->setMenu(clientMenu);
}

// The ticket's number, date, customer and tender, and beside them the till,
// the seller and the customer's points.
QHBoxLayout* TfrmFact_CS::buildHeader() {
    // The fields are children of this panel so that ApplyEnableRule can enable, disable and colour
    // them as one. The automatic fill is needed for the palette's window colour to be painted on a
    // child widget.
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setAutoFillBackground(true);
    auto* g = new QGridLayout(pnlHeader);
    auto mkEdit = [this](const char* name) {
        auto* e = new QLineEdit(pnlHeader);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edNoFact = mkEdit("edNoFact");
    // The number is never typed: Save draws it when a new ticket is inserted. The customer code
    // below is read-only as well and is filled by NewTicket, PickClient or Load.
    edNoFact->setReadOnly(true);
    edDFact = mkEdit("edDFact");
    edDFact->setMaxLength(10);
    DigitsBecomeDate(edDFact);
    edCdClient = mkEdit("edCdClient");
    edCdClient->setReadOnly(true);
    edNoChq = mkEdit("edNoChq");
    edNoChq->setMaxLength(20);
    edMt_Chq = mkEdit("edMt_Chq");
    edMt_Esp = mkEdit("edMt_Esp");
    edMt_Chq->setAlignment(Qt::AlignRight);
    edMt_Esp->setAlignment(Qt::AlignRight);
    btnFindClient = new QPushButton(QStringLiteral("..."), pnlHeader);
    btnFindClient->setObjectName(QStringLiteral("btnFindClient"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un client"));
    btnFindClient->setAutoDefault(false);
    lClient = new QLabel(pnlHeader);
    lClient->setObjectName(QStringLiteral("lClient"));
    g->addWidget(new QLabel(QStringLiteral("No Ticket : "), pnlHeader), 0, 0);
    g->addWidget(edNoFact, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Date : "), pnlHeader), 0, 2);
    g->addWidget(edDFact, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Client : "), pnlHeader), 1, 0);
    g->addWidget(edCdClient, 1, 1);
    g->addWidget(btnFindClient, 1, 2);
    g->addWidget(lClient, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Réfs Chq : "), pnlHeader), 2, 0);
    g->addWidget(edNoChq, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Mt Chèque : "), pnlHeader), 2, 2);
    g->addWidget(edMt_Chq, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Mt Espèces : "), pnlHeader), 2, 4);
    g->addWidget(edMt_Esp, 2, 5);
    auto* head = new QHBoxLayout;
    head->addWidget(pnlHeader, 1);
    auto* boxes = new QGridLayout;
    // These three boxes are children of the window, not of pnlHeader, so the header's enabling and
    // colouring leave them alone.
    lIdCaisse = boxLabel(this, "lIdCaisse");
    lVendor = boxLabel(this, "lVendor");
    lNbPoint = boxLabel(this, "lNbPoint");
    boxes->addWidget(new QLabel(QStringLiteral("Caisse "), this), 0, 0);
    boxes->addWidget(lIdCaisse, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Vendeur "), this), 1, 0);
    boxes->addWidget(lVendor, 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Points "), this), 2, 0);
    boxes->addWidget(lNbPoint, 2, 1);
    head->addLayout(boxes);
    return head;
}

// The ticket's lines and the columns they show.
QTableView* TfrmFact_CS::buildLineGrid() {
    qDet = new TillLinesModel(this);
    qDet->setQuery(DM()->NARDEX, kCounterLinesSql);
    grdFact = new QTableView(this);
    grdFact->setObjectName(QStringLiteral("grdFact"));
    grdFact->setModel(qDet);
    grdFact->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFact->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFact->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate receives the address of DeletedNum, not its value. DeleteLine can therefore
    // change the member and repaint the viewport without touching the model.
    grdFact->setItemDelegate(new TillLineDelegate(qDet, &DeletedNum, false, this));
    try {
        qDet->describe();
        // The two lists go together by position: a column added to one needs its title at the same
        // place in the other, because the loop below indexes both with the same i.
        const QStringList shown{QStringLiteral("NUM"), QStringLiteral("CODE_B"), QStringLiteral("DESIG"),
                                QStringLiteral("QTE"), QStringLiteral("P_UNIT"), QStringLiteral("TOTAL")};
        const QStringList titles{QStringLiteral("N°"),          QStringLiteral("Code"),
                                 QStringLiteral("Désignation"), QStringLiteral("Quantité"),
                                 QStringLiteral("Px Unitaire"), QStringLiteral("Montant")};
        for (int i = 0; i < shown.size(); ++i) qDet->setTitle(shown[i], titles[i]);
        qDet->setDisplayDecimals(QStringLiteral("TOTAL"), 2);
        qDet->setDisplayDecimals(QStringLiteral("P_UNIT"), 2);
        // Columns outside the list are hidden, not dropped from the query: NOT_FIDEL, QT_ST,
        // STK_AL and ID_ART are still read by name for the points, the stock box and the dialogs.
        for (int c = 0; c < qDet->columnCount(); ++c) grdFact->setColumnHidden(c, !shown.contains(qDet->fieldName(c)));
    } catch (const std::exception&) {
        // the columns are described again when the lines open
    }
    return grdFact;
}

// The current line's stock and the ticket's totals.
QHBoxLayout* TfrmFact_CS::buildTotals() {
    auto* totals = new QHBoxLayout;
    lTotBrut = boxLabel(this, "lTotBrut");
    lTotRem = boxLabel(this, "lTotRem");
    lTotNet = boxLabel(this, "lTotNet");
    lQteStk = boxLabel(this, "lQteStk");
    totals->addWidget(new QLabel(QStringLiteral("Stocks"), this));
    totals->addWidget(lQteStk);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total Brut"), this));
    totals->addWidget(lTotBrut);
    totals->addWidget(new QLabel(QStringLiteral("Remise"), this));
    totals->addWidget(lTotRem);
    totals->addWidget(new QLabel(QStringLiteral("Total à Payer"), this));
    totals->addWidget(lTotNet);
    return totals;
}

// User, year, day, the lines' count and the customer's turnover.
QStatusBar* TfrmFact_CS::buildStatusBar() {
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    stUser = boxLabel(this, "stUser");
    stYear = boxLabel(this, "stYear");
    stToday = boxLabel(this, "stToday");
    stLines = boxLabel(this, "stLines");
    stTurnover = boxLabel(this, "stTurnover");
    for (QLabel* l : {stUser, stYear, stToday, stLines, stTurnover}) StatusBar->addPermanentWidget(l);
    return StatusBar;
}

// The buttons', the menus' and the grid's commands.
void TfrmFact_CS::connectCommands() {
    // The methods called here start their own RunAction where they need one, so the connections
    // stay plain calls. The customer list further down has no method of its own and wraps its body
    // itself.
    connect(btnEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { NewTicket(); });
    connect(btnDelFact, &QPushButton::clicked, this, [this] { DeleteTicket(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelChanges(); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { AddLines(); });
    connect(btnModifLine, &QPushButton::clicked, this, [this] { ModifyLine(); });
    connect(btnDelLine, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { Find(); });
    connect(btnFindClient, &QPushButton::clicked, this, [this] { PickClient(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(btnArticle, &QPushButton::clicked, this, [this] { ShowArticles(); });
    // The double click on the date field has no signal in QLineEdit, so it is caught in
    // eventFilter.
    edDFact->installEventFilter(this);
    connect(grdFact, &QTableView::doubleClicked, this, [this] { ModifyLine(); });
    connect(mnPrintTicket, &QAction::triggered, this, [this] { PrintTicket(); });
    connect(mnPrintFact, &QAction::triggered, this, [this] { PrintInvoice(); });
    connect(mnPrintBL, &QAction::triggered, this, [this] { PrintDeliveryNote(); });
    connect(mnTurnover, &QAction::triggered, this, [this] { ClientTurnover(); });
    connect(mnListClient, &QAction::triggered, this, [this] {
        RunAction([this] {
            TfrmListClient dlg(this);
            dlg.PickMode = false;
            // A customer code that is not a number gives -1, the value used throughout this window
            // for no customer.
            dlg.IdClient = IsNumber(m_clientCode) ? m_clientCode.toInt() : -1;
            ShowModal(&dlg);
        });
    });
    // Qt gives a view a new selection model at each setModel, so this connection holds as long as
    // the grid keeps the model set in buildLineGrid. A later setModel would need it made again.
    connect(grdFact->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showStock(); });
}

// ------------------------------------------------------------------ loading

void TfrmFact_CS::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Show events can come more than once in a window's life. Placing the window and opening the
    // ticket happen at the first one, otherwise a later event would reload and drop what is being
    // typed. The caller sets IdFact before the window is shown.
    if (m_shown) return;
    m_shown = true;
    PlaceInMainFreeArea(this);
    const WorkingContext& wc = WC();
    stUser->setText(wc.CurrentUserName);
    stYear->setText(QString::number(wc.ExerciseYear));
    stToday->setText(FormatDate(QDate::currentDate().addDays(wc.SessionDayOffset)));
    RunAction([this] { OpenTicket(IdFact); });
}

// The common way back to browsing after a save, a cancel, a deletion or a search. The write right
// is asked again each time, then Load reads the ticket. A number with no row in FENT_CS is not an
// error: it leaves an empty window with IdFact at -1.
void TfrmFact_CS::OpenTicket(qint64 id) {
    CanWriteRight = DM()->CanWrite(QString::fromLatin1(RightObject), WC().CurrentUserId);
    IdFact = id;
    Load();
}

// The amounts are set to a formatted zero instead of being emptied, because followUp and the
// printing methods read them back as money from these fields.
void TfrmFact_CS::clearHeader() {
    for (QLineEdit* e : {edNoFact, edDFact, edCdClient, edNoChq}) e->clear();
    for (QLabel* l : {lClient, lIdCaisse, lVendor, lQteStk}) l->clear();
    lNbPoint->setText(QStringLiteral("0"));
    edMt_Chq->setText(counterMoney(Money()));
    edMt_Esp->setText(counterMoney(Money()));
}

// Rebuilds the whole window from the database: header row, customer, seller, lines, then the
// buttons and totals. Whatever was typed and not saved is lost, which is what CancelChanges relies
// on. The lines are closed first, so a ticket that is not found shows none of the previous
// ticket's lines.
void TfrmFact_CS::Load() {
    LineCount = 0;
    qDet->close();
    fb::Connection& c = DM()->NARDEX;
    fb::Query q(c, QStringLiteral("SELECT * FROM FENT_CS WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    clearHeader();
    m_loaded = !q.Eof();
    // The stamp starts afresh with each load. m_stampRow keeps the stamp column's value as read
    // now, for claimTicket to present at the next write; when the column is absent or null the map
    // stays empty.
    m_stamp = doc::DocStamp();
    m_stampRow.clear();
    if (m_loaded && q.HasField(doc::kStampColumn) && !q.FieldByName(doc::kStampColumn).IsNull())
        m_stampRow.insert(doc::kStampColumn, q.FieldByName(doc::kStampColumn).AsInteger());
    if (!m_loaded) {
        IdFact = -1;
        CustomerId = -1;
        Discount = Money();
        // Gross has to be zeroed by hand here: the lines are closed, and ComputeTotals leaves
        // Gross as it is in that case. Without this the empty window would show the previous
        // ticket's total.
        Gross = PrevGross = Money();
        m_clientCode.clear();
        m_idCaisse.clear();
        m_idVendor = 0;
        m_loadedDate = QDate();
    } else {
        IdFact = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
        Discount = q.FieldByName(QStringLiteral("MT_REM")).AsDecimal();
        edNoFact->setText(QString::number(IdFact));
        m_loadedDate = q.FieldByName(QStringLiteral("DFACT")).AsDate();
        edDFact->setText(FormatDate(m_loadedDate));
        m_clientCode = q.FieldByName(QStringLiteral("ID_CLIENT")).AsString().trimmed();
        edCdClient->setText(m_clientCode);
        // Code 0 is a customer number like another here, and its name and points are looked up. A
        // code that is not a number gives -1, which skips the lookup and later the points.
        CustomerId = IsNumber(m_clientCode) ? m_clientCode.toLongLong() : -1;
        if (CustomerId >= 0) {
            fb::Query cl(c, QStringLiteral("SELECT NOM, ADR, NB_POINT FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
            cl.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(CustomerId);
            cl.Open();
            if (!cl.Eof()) {
                lClient->setText(cl.FieldByName(QStringLiteral("NOM")).AsString().trimmed());
                lNbPoint->setText(cl.FieldByName(QStringLiteral("NB_POINT")).AsDecimal().toString());
            }
        }
        m_idVendor = q.FieldByName(QStringLiteral("ID_VENDOR")).IsNull()
            ? 0
            : q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger();
        fb::Query v(c,
                    QStringLiteral("SELECT NOM|| '  ' || PRENOM AS NOMPRENOM FROM T_VENDORS "
                                   "WHERE ID_VENDOR=:ID_VENDOR"));
        v.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(m_idVendor);
        v.Open();
        if (!v.Eof()) lVendor->setText(v.FieldByName(QStringLiteral("NOMPRENOM")).AsString().trimmed());
        m_idCaisse = q.FieldByName(QStringLiteral("ID_CAISSE")).AsString().trimmed();
        lIdCaisse->setText(m_idCaisse);
        edNoChq->setText(q.FieldByName(QStringLiteral("NO_CHQ")).AsString().trimmed());
        const Money esp = q.FieldByName(QStringLiteral("MT_ESP")).AsDecimal();
        const Money chq = q.FieldByName(QStringLiteral("MT_CHQ")).AsDecimal();
        edMt_Esp->setText(counterMoney(esp));
        edMt_Chq->setText(counterMoney(chq));
        PrevGross = chq + esp;
        qDet->ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        qDet->open();
        // All rows are fetched at once because the totals and the points loop over the model's row
        // count; a partly filled model would give partial sums.
        qDet->fetchAll();
        LineCount = qDet->rowCount();
        if (LineCount > 0) SetCurrentRow(0);
    }
    q.Close();
    stLines->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
    // State must be set before ApplyEnableRule, which reads it together with m_loaded and the
    // number of lines. ComputeTotals needs the lines already open.
    State = QStringLiteral("B");
    ApplyEnableRule();
    ComputeTotals();
    showStock();
}

Money TfrmFact_CS::lineGross() const {
    Money g;
    if (!qDet->isOpen()) return g;
    for (int r = 0; r < qDet->rowCount(); ++r) g += qDet->lineAmount(r);
    return g;
}

// Like lineGross, but limited to lines whose NOT_FIDEL is 0. Lines of 40 and 25 where the second
// has the flag at 1 give 40. A null flag also converts to 0, so that line counts towards the
// points. The result is what TicketPoints turns into points, while payments are compared with
// lineGross.
Money TfrmFact_CS::loyaltyGross() const {
    Money g;
    if (!qDet->isOpen()) return g;
    for (int r = 0; r < qDet->rowCount(); ++r)
        if (qDet->fieldValue(r, QStringLiteral("NOT_FIDEL")).toInt() == 0) g += qDet->lineAmount(r);
    return g;
}

// With the lines closed Gross keeps its last value, so whoever closes them must set it, as Load
// and NewTicket do. A gross of 50 with a discount of 5 shows 45 to pay.
void TfrmFact_CS::ComputeTotals() {
    if (qDet->isOpen()) Gross = lineGross();
    lTotBrut->setText(counterMoney(Gross));
    lTotRem->setText(counterMoney(Discount));
    lTotNet->setText(counterMoney(Gross - Discount));
}

// Turns State, m_loaded, the line count and the EditTickets setting into the buttons' states. It
// has to run again whenever one of these changes, because Edit, Save, Find and the line commands
// refuse to act when their button is disabled.
void TfrmFact_CS::ApplyEnableRule() {
    const bool on = WC().EditTickets;
    const bool browse = State == QLatin1String("B");
    const bool editing = !browse;
    btnEdit->setEnabled(on && browse && m_loaded);
    btnDelFact->setEnabled(on && browse && m_loaded);
    btnFind->setEnabled(on && browse);
    btnSave->setEnabled(on && editing);
    btnCancel->setEnabled(on && editing);
    // The line commands follow btnEdit, set a few lines above, so lines can be changed while
    // browsing a loaded ticket but not while its header is being edited. Moving btnEdit's line
    // below these would make them read its former state.
    btnAddLine->setEnabled(on && btnEdit->isEnabled() && m_loaded);
    const bool lines = qDet->isOpen() && qDet->rowCount() > 0;
    btnModifLine->setEnabled(on && btnEdit->isEnabled() && lines);
    btnDelLine->setEnabled(on && btnEdit->isEnabled() && lines);
    // This button stays disabled in both modes. NewTicket is reached with F7 and tests State
    // itself instead of the button.
    btnNew->setEnabled(false);
    btnPrint->setEnabled(true);
    pnlHeader->setEnabled(editing);
    btnFindClient->setEnabled(editing);
    QPalette pal = pnlHeader->palette();
    const QColor col = editing ? WC().EditableColor : WC().ReadOnlyColor;
    // A colour that is not configured comes out invalid, and the panel then keeps the colour it
    // has.
    if (col.isValid()) pal.setColor(QPalette::Window, col);
    pnlHeader->setPalette(pal);
    SetPanelEditable(pnlHeader, editing);
}

int TfrmFact_CS::CurrentRow() const {
    const QModelIndex i = grdFact->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// A row outside the grid is ignored, so callers may pass the -1 that refreshLines computes for a
// ticket without lines.
void TfrmFact_CS::SetCurrentRow(int row) {
    if (row < 0 || row >= qDet->rowCount()) return;
    grdFact->setCurrentIndex(qDet->index(row, 0));
}

int TfrmFact_CS::rowOfNum(int num) const {
    for (int r = 0; r < qDet->rowCount(); ++r)
        if (qDet->fieldValue(r, QStringLiteral("NUM")).toInt() == num) return r;
    return -1;
}

void TfrmFact_CS::refreshLines(int num) {
    if (IdFact < 0) return;
    qDet->ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    qDet->open();
    qDet->fetchAll();
    LineCount = qDet->rowCount();
    const int r = rowOfNum(num);
    SetCurrentRow(r >= 0 ? r : qMin(qMax(0, num - 1), LineCount - 1));
    stLines->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
}

void TfrmFact_CS::showStock() {
    const int r = CurrentRow();
    if (r < 0 || !qDet->isOpen()) {
        lQteStk->clear();
        return;
    }
    const Money st = counterMoneyOf(qDet->fieldValue(r, QStringLiteral("QT_ST")));
    const Money al = counterMoneyOf(qDet->fieldValue(r, QStringLiteral("STK_AL")));
    lQteStk->setText(counterMoney(st));
    // The stock turns red as soon as it is no longer above the alert level: with a level of 5, a
    // stock of 6 is black and a stock of 5 is already red.
    lQteStk->setStyleSheet(al < st ? QStringLiteral("color: black") : QStringLiteral("color: red"));
}

// ------------------------------------------------------------------ header

void TfrmFact_CS::Edit() {
    RunAction([this] {
        if (!WC().EditTickets || !btnEdit->isEnabled()) return;
        // Nothing further down tests the right again, so DenyWrite has to end the action by
        // itself. The same pattern stands in each writing command of this window.
        if (!CanWriteRight) DenyWrite();
        State = QStringLiteral("E");
        ApplyEnableRule();
        edDFact->setFocus();
    });
}

void TfrmFact_CS::NewTicket() {
    RunAction([this] {
        // The key acts where the header buttons act: tickets may be edited
        // and the window is browsing.
        if (!WC().EditTickets || State != QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        State = QStringLiteral("I");
        qDet->close();
        // A new ticket has no number until Save draws one, so giving it up costs none. The lines
        // are closed before this, and followUp and claimTicket have no row to write to while
        // IdFact is -1.
        IdFact = -1;
        m_loaded = false;
        clearHeader();
        edDFact->setText(FormatDate(QDate::currentDate().addDays(WC().SessionDayOffset)));
        edCdClient->setText(QStringLiteral("0"));
        m_clientCode = QStringLiteral("0");
        // A new ticket starts with customer code 0, in the field and in both members, so Save's
        // test for a missing code passes even if no customer is picked.
        CustomerId = 0;
        Gross = Discount = PrevGross = Money();
        LineCount = 0;
        ApplyEnableRule();
        ComputeTotals();
        edDFact->setFocus();
    });
}

// Returns true when the writing step held, and false for a refusal, a question answered no or a
// ticket changed elsewhere. The checks come before any write and leave the typed values in place,
// still in editing. Once the writing step is over without an error, the ticket is read back
// through OpenTicket.
bool TfrmFact_CS::Save() {
    bool written = false;
    RunAction([&] {
        if (!WC().EditTickets || !btnSave->isEnabled() || State == QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        // 1, 2: the date
        const std::optional<QDate> typedDate = CheckedDate(edDFact);
        if (!typedDate) return;
        const QDate date = *typedDate;
        if (date.year() != WC().ExerciseYear) {
            InfoBox(QStringLiteral("La date du ticket ne correspond pas à l'exercice en cours !"));
            edDFact->setFocus();
            return;
        }
        // The payments equal the lines
        ComputeTotals();
        const auto typedChq = CheckedNumber(edMt_Chq->text(), PriceFormat(QStringLiteral("Chèque")), edMt_Chq);
        if (!typedChq) return;
        const auto typedEsp = CheckedNumber(edMt_Esp->text(), PriceFormat(QStringLiteral("Espèces")), edMt_Esp);
        if (!typedEsp) return;
        const Money chq = *typedChq;
        const Money esp = *typedEsp;
        // The comparison is exact: lines of 50.00 accept 20.00 by cheque and 30.00 in cash, but
        // not 29.99. A new ticket has no lines yet, so its gross is zero and the two payments must
        // cancel out; the lines are added after this first save, and followUp then keeps the
        // equality.
        if (chq + esp != Gross) {
            InfoBox(QStringLiteral("Le total (Espèces + Chèque) est différent du total ticket !"));
            edMt_Esp->setFocus();
            return;
        }
        const QString code = edCdClient->text().trimmed();
        // Number and date order
        {
            // Looks for a ticket with a lower number but a later date: saving number 120 dated 3
            // March while number 118 is dated 5 March finds one. This asks a question and does not
            // forbid the save. The first row found is enough for the message.
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("SELECT ID_FACT, DFACT FROM FENT_CS WHERE ID_FACT<:ID_FACT AND DFACT>:DFACT"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            q.ParamByName(QStringLiteral("DFACT")).AsDate(date);
            q.Open();
            if (!q.Eof()) {
                DocKindWords words;
                words.orderTitle = QStringLiteral("Incompatibilité entre le No du ticket et sa Date !");
                words.orderCurrent = QStringLiteral("Ticket actuel No : ");
                words.orderCurrentDate = QStringLiteral(", Datée du : ");
                words.orderExisting = QStringLiteral("Ticket existant No : ");
                words.orderExistingDate = QStringLiteral(",  Datée du : ");
                const QString msg =
                    doc::NumberOrderQuestion(words, edNoFact->text(), edDFact->text().trimmed(),
                                             QString::number(q.FieldByName(QStringLiteral("ID_FACT")).AsInteger()),
                                             q.FieldByName(QStringLiteral("DFACT")).AsDate());
                // The values are already in msg, so the query is closed before the question and no
                // cursor stays open while the user thinks.
                q.Close();
                if (MsgBox(msg, mtConfirmation, mbYesNo) != mrYes) {
                    edNoFact->setFocus();
                    return;
                }
            }
        }
        // 6, 7
        if (code.isEmpty()) {
            InfoBox(QStringLiteral("Le code client est manquant !"));
            return;
        }
        if (MsgBox(QStringLiteral("Enregistrer le ticket ?"), mtConfirmation, mbYesNo) != mrYes) return;
        SetLocaleFormats();
        ComputeTotals();
        // The number is kept in a local until the step has held. If the insert fails, IdFact is
        // still -1 and the reload gives an empty window instead of looking for a ticket that was
        // never stored.
        qint64 id = IdFact;
        try {
            written = DM()->WriteStep([&] {
                fb::Connection& c = DM()->NARDEX;
                if (State == QLatin1String("I")) {
                    // A Firebird generator does not go back with the transaction, so an insert
                    // that fails afterwards leaves a gap in the ticket numbers.
                    id = DM()->GenId(QStringLiteral("GEN_ID_FENT_CS"));
                    fb::Query q(c,
                                QStringLiteral("INSERT INTO FENT_CS (ID_FACT, ID_CAISSE, MT_REM, DFACT, ID_CLIENT, "
                                               "HFACT, NO_CHQ, MT_CHQ, MT_ESP, ORIGINE) VALUES (:ID_FACT, "
                                               ":ID_CAISSE, :MT_REM, :DFACT, :ID_CLIENT, :HFACT, :NO_CHQ, "
                                               ":MT_CHQ, :MT_ESP, :ORIGINE)"));
                    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
                    q.ParamByName(QStringLiteral("ID_CAISSE")).AsString(QStringLiteral("C01"));
                    q.ParamByName(QStringLiteral("MT_REM")).AsDecimal(Discount);
                    // the date typed and checked above
                    q.ParamByName(QStringLiteral("DFACT")).AsDate(date);
                    q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(code);
                    q.ParamByName(QStringLiteral("HFACT")).AsTime(WholeSeconds(QTime::currentTime()));
                    q.ParamByName(QStringLiteral("NO_CHQ")).AsString(edNoChq->text().trimmed());
                    q.ParamByName(QStringLiteral("MT_CHQ")).AsDecimal(chq);
                    q.ParamByName(QStringLiteral("MT_ESP")).AsDecimal(esp);
                    q.ParamByName(QStringLiteral("ORIGINE")).AsString(QStringLiteral("C"));
                    q.ExecSQL();
                } else {
                    // The claim precedes the update so that a ticket changed elsewhere since it
                    // was loaded ends in StaleRowError before this window's values overwrite it.
                    claimTicket();
                    fb::Query q(c,
                                QStringLiteral("UPDATE FENT_CS SET ID_CLIENT=:ID_CLIENT, NO_CHQ=:NO_CHQ, "
                                               "MT_CHQ=:MT_CHQ, MT_ESP=:MT_ESP, MT_REM=:MT_REM "
                                               "WHERE ID_FACT=:ID_FACT"));
                    q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(code);
                    q.ParamByName(QStringLiteral("NO_CHQ")).AsString(edNoChq->text().trimmed());
                    q.ParamByName(QStringLiteral("MT_CHQ")).AsDecimal(chq);
                    q.ParamByName(QStringLiteral("MT_ESP")).AsDecimal(esp);
                    q.ParamByName(QStringLiteral("MT_REM")).AsDecimal(Discount);
                    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
                    q.ExecSQL();
                    m_stamp.wrote(c, HeaderTable, id);
                }
            });
        } catch (const StaleRowError& e) {
            staleTicket(e);
            return;
        } catch (...) {
            // After any other failure the window shows what the database holds, then the error
            // goes on to RunAction. The typed header is given up here, unlike in the checks above.
            OpenTicket(IdFact);
            throw;
        }
        if (written) {
            IdFact = id;
            Modified = true;
        }
        OpenTicket(IdFact);
    });
    return written;
}

void TfrmFact_CS::CancelChanges() {
    RunAction([this] {
        if (!btnCancel->isEnabled()) return;
        OpenTicket(State == QLatin1String("I") ? -1 : IdFact);
    });
}

// ------------------------------------------------------------------ lines

bool TfrmFact_CS::mayWriteLines(QPushButton* button) {
    // Insert, F2 and Ctrl+Delete call the line commands directly, so the button's state is tested
    // here as the rule it stands for, not just as a display.
    if (!WC().EditTickets || !button->isEnabled()) return false;
    if (!CanWriteRight) DenyWrite();
    return true;
}

// Must run inside the writing step and after refreshLines, because Gross is summed from the lines
// in the model. The cheque stays fixed and the cash takes the whole difference: 50 paid as 20 by
// cheque and 30 in cash, plus a line of 15, gives 45 in cash. If the lines fall to 15 instead,
// cash would be -5 and the change is refused.
void TfrmFact_CS::followUp(Money prevLoyalty) {
    ComputeTotals();
    const Money chq = Money::fromString(edMt_Chq->text());
    const Money esp = Gross - chq;
    // The lines' change goes to the cash part; a cash part below zero would
    // leave a ticket its own save refuses: the change is refused, nothing
    // written.
    if (esp < Money(0)) {
        InfoBox(QStringLiteral("Le montant en espèces du ticket deviendrait négatif (") + counterMoney(esp) +
                QStringLiteral(") : le chèque (") + counterMoney(chq) +
                QStringLiteral(") dépasse le nouveau total.\rDiminuez d'abord le montant du chèque (Modifier le "
                               "ticket), puis recommencez."));
        // Thrown through the writing step, so that the line change already made inside it is
        // dropped too. lineStep then rereads the lines. The cash field is set after this point, so
        // it still shows the former amount.
        throw SilentAbort();
    }
    edMt_Esp->setText(counterMoney(esp));
    fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE  FENT_CS SET MT_ESP=:MT_ESP WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("MT_ESP")).AsDecimal(esp);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ExecSQL();
    // prevLoyalty was measured before the change and loyaltyGross reads the lines after it, so the
    // customer gains or loses just the points this change makes.
    AddPoints(CustomerId, PointsChange(loyaltyGross(), prevLoyalty, WC().LoyaltyPointTurnover));
    Modified = true;
}

// One change of lines: its writes, the cash part and the points in one
// writing step; the grid, the totals and the points shown then follow what
// the database holds, whether the step held or not.
void TfrmFact_CS::claimTicket() {
    // Belongs at the start of a writing step, before any row is touched. A window without a stored
    // ticket has nothing to claim. Callers catch StaleRowError around the step and pass it to
    // staleTicket.
    if (IdFact > 0) m_stamp.claim(DM()->NARDEX, HeaderTable, IdFact, m_stampRow);
}

// The user is told first, in both cases. A deleted ticket empties the window, and an accepted
// reload reads everything again. Otherwise the header stays as typed, with its State, and only the
// lines and totals are brought up to date.
void TfrmFact_CS::staleTicket(const StaleRowError& e) {
    const bool reload = TellStaleRow(e);
    if (e.deleted() || reload) {
        OpenTicket(e.deleted() ? -1 : IdFact);
        return;
    }
    refreshLines(0);
    ComputeTotals();
}

// Runs change between the claim and the follow-up. num is the line to select afterwards.
// prevLoyalty has to be measured by the caller beforehand, since the reread inside the step
// replaces the lines it is based on. Whatever change throws ends the step, so a change is called
// off by throwing, not by returning.
void TfrmFact_CS::lineStep(int num, Money prevLoyalty, const std::function<void()>& change) {
    try {
        DM()->WriteStep([&] {
            claimTicket();
            change();
            // This reread happens inside the step so that followUp sums the lines as just changed;
            // with the former lines in the model it would write the former cash amount and give no
            // points.
            refreshLines(num);
            followUp(prevLoyalty);
            m_stamp.wrote(DM()->NARDEX, HeaderTable, IdFact);
        });
    } catch (const StaleRowError& e) {
        staleTicket(e);
        return;
    } catch (...) {
        // The model may hold lines from the abandoned step, so they are read again before the
        // exception goes on. This also covers SilentAbort, thrown by a refused cash amount or an
        // unconfirmed dialog.
        refreshLines(num);
        ComputeTotals();
        throw;
    }
    refreshLines(num);
    ComputeTotals();
    refreshPoints();
    // Adding the first line or deleting the last one changes whether the modify and delete buttons
    // apply.
    ApplyEnableRule();
}

void TfrmFact_CS::AddLines() {
    RunAction([this] {
        if (!mayWriteLines(btnAddLine)) return;
        ComputeTotals();
        PrevGross = Gross;
        const Money prevLoyalty = loyaltyGross();
        const int num = CurrentRow() >= 0 ? qDet->fieldValue(CurrentRow(), QStringLiteral("NUM")).toInt() : 1;
        // The picker's lines, the cash part and the points are written together.
        lineStep(num, prevLoyalty, [&] {
            TfrmAddArt dlg(this);
            dlg.DocKind = QStringLiteral("S");
            dlg.DetailTable = DetailTable;
            dlg.RightObject = QString::fromLatin1(RightObject);
            dlg.DetailQuery = qDet;
            dlg.IdFact = IdFact;
            dlg.IdParty = CustomerId;
            dlg.PartyName = lClient->text();
            dlg.DocTotal = Gross;
            dlg.ClientCategory = customerCategory();
            dlg.Avoir = 1;
            dlg.IsCreditNote = false;
            // The picker's result is not tested: what it has written is found by the reread in
            // lineStep. If it added nothing, the cash comes out the same and a points change of 0
            // makes AddPoints return at once.
            ShowModal(&dlg);
        });
    });
}

// Gives 0 when there is no customer, when the customer is not in FCL and when the category is
// null, so the callers need no case of their own for these.
int TfrmFact_CS::customerCategory() {
    if (CustomerId <= 0) return 0;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_CAT FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(CustomerId);
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : int(q.FieldByIndex(0).AsInteger());
}

// Reads the count back instead of adding the change to the label, because AddPoints may have
// stopped the count at zero. If the customer is not found the label keeps its text.
void TfrmFact_CS::refreshPoints() {
    if (CustomerId < 0) return;
    fb::Query cl(DM()->NARDEX, QStringLiteral("SELECT NB_POINT FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
    cl.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(CustomerId);
    cl.Open();
    if (!cl.Eof()) lNbPoint->setText(cl.FieldByName(QStringLiteral("NB_POINT")).AsDecimal().toString());
}

void TfrmFact_CS::ModifyLine() {
    RunAction([this] {
        if (!mayWriteLines(btnModifLine)) return;
        const int row = CurrentRow();
        if (row < 0) return;
        const int num = qDet->fieldValue(row, QStringLiteral("NUM")).toInt();
        ComputeTotals();
        PrevGross = Gross;
        const Money prevLoyalty = loyaltyGross();
        // The line, the cash part and the points are written together;
        // nothing stays written when the dialog is not confirmed.
        lineStep(num, prevLoyalty, [&] {
            TfrmQte dlg(this);
            dlg.Mode = QStringLiteral("E");
            dlg.DocKind = QStringLiteral("S");
            dlg.DetailQuery = qDet;
            dlg.DetailTable = DetailTable;
            dlg.RightObject = QString::fromLatin1(RightObject);
            // row was taken before the step and is still right here: lineStep rereads the lines
            // only after this function has returned.
            dlg.Qte = counterMoneyOf(qDet->fieldValue(row, QStringLiteral("QTE")));
            dlg.OldQte = dlg.Qte;
            dlg.IdFact = IdFact;
            dlg.IdParty = CustomerId;
            dlg.PartyName = lClient->text();
            dlg.IdArt = qDet->fieldValue(row, QStringLiteral("ID_ART")).toLongLong();
            dlg.Num = num;
            dlg.QtSt = counterMoneyOf(qDet->fieldValue(row, QStringLiteral("QT_ST")));
            dlg.Desig = qDet->fieldValue(row, QStringLiteral("DESIG")).toString().trimmed();
            dlg.lDesig->setText(QString::number(dlg.IdArt) + QStringLiteral(" - ") + dlg.Desig);
            // The ticket's prices are tax-inclusive, and so are the levels
            // offered; the price follows the quantity while it is the rule's.
            for (const Money& m : doc::LinePriceChoices(DM()->NARDEX, dlg.IdArt,
                                                        counterMoneyOf(qDet->fieldValue(row, QStringLiteral("P_UNIT"))),
                                                        LinePrices::TaxInclusive))
                dlg.cmbPrix->addItem(counterMoney(m));
            dlg.cmbPrix->setCurrentIndex(0);
            doc::PriceQuery rule;
            rule.kind = doc::KindTillTicket;
            rule.idArt = dlg.IdArt;
            rule.idClient = CustomerId;
            rule.category = customerCategory();
            rule.quantity = dlg.Qte;
            rule.prices = LinePrices::TaxInclusive;
            dlg.PriceRule = rule;
            // Leaving by a plain return would let lineStep go on to the cash and the points and
            // complete the step, so an unconfirmed dialog has to leave by an exception.
            if (ShowModal(&dlg) != QDialog::Accepted) throw SilentAbort();
        });
    });
}

void TfrmFact_CS::DeleteLine() {
    RunAction([this] {
        if (!mayWriteLines(btnDelLine)) return;
        const int row = CurrentRow();
        if (row < 0) return;
        const int num = qDet->fieldValue(row, QStringLiteral("NUM")).toInt();
        // Marks the line for the delegate while the question is on screen. The model has not
        // changed, so the viewport must be told to repaint, once to show the mark and once to
        // remove it. The mark is taken off before the answer is looked at, so both answers clear
        // it.
        DeletedNum = num;
        grdFact->viewport()->update();
        const bool yes = MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation,
                                mbYesNo) == mrYes;
        DeletedNum = -100;
        grdFact->viewport()->update();
        if (!yes) return;
        ComputeTotals();
        PrevGross = Gross;
        const Money prevLoyalty = loyaltyGross();
        lineStep(num, prevLoyalty, [&] { doc::DeleteLineClosingGap(*DM(), DetailTable, IdFact, num); });
    });
}

// ------------------------------------------------------------------ ticket

void TfrmFact_CS::DeleteTicket() {
    RunAction([this] {
        if (!WC().EditTickets || !btnDelFact->isEnabled()) return;
        if (!CanWriteRight) DenyWrite();
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce ticket ?"), mtWarning, mbYesNo) != mrYes)
            return;
        if (MsgBox(QStringLiteral("Confirmer la suppression définitive de ce ticket ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        // The sale no longer exists: its points are taken back.
        const qint64 points = PointsChange(Money(), loyaltyGross(), WC().LoyaltyPointTurnover);
        bool ok = false;
        try {
            ok = DM()->WriteStep([&] {
                claimTicket();
                fb::Connection& c = DM()->NARDEX;
                // The lines go before the header, so that no line refers to a missing ticket at
                // any moment. Both deletions and the points are in the same step.
                for (const QString& t : {DetailTable, HeaderTable}) {
                    fb::Query d(c, QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
                    d.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                    d.ExecSQL();
                }
                AddPoints(CustomerId, points);
            });
        } catch (const StaleRowError& e) {
            staleTicket(e);
            return;
        }
        if (ok) Modified = true;
        // After a deletion the number no longer has a row, so Load empties the window and sets
        // IdFact to -1. If the step did not hold, the ticket is simply shown again.
        OpenTicket(IdFact);
    });
}

void TfrmFact_CS::Find() {
    RunAction([this] {
        if (!btnFind->isEnabled()) return;
        if (!AskProgramPassword()) return;
        TfrmFindFact dlg(this);
        dlg.lTypeFact->setText(QStringLiteral("Chercher un ticket ..."));
        dlg.edNoFactFour->setEnabled(false);
        dlg.lNoFactFour->setEnabled(false);
        dlg.edNoFact->clear();
        if (ShowModal(&dlg) != mrOk) return;
        const QString no = dlg.edNoFact->text().trimmed();
        // A number that is empty or not numeric ends the search without a message and leaves the
        // current ticket on screen.
        if (!IsNumber(no)) return;
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FACT FROM FENT_CS WHERE ID_FACT=:ID_FACT"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(no.toLongLong());
        q.Open();
        const bool found = !q.Eof();
        q.Close();
        if (!found) {
            InfoBox(QStringLiteral("Ticket introuvable !"));
            // Clears the window through Load's branch for a ticket that is not found, instead of
            // leaving the previous ticket under a failed search.
            OpenTicket(0);
            return;
        }
        OpenTicket(no.toLongLong());
    });
}

void TfrmFact_CS::PickClient() {
    RunAction([this] {
        if (State == QLatin1String("B")) return;
        TfrmListClient dlg(this);
        dlg.PickMode = true;
        const QString code = edCdClient->text().trimmed();
        dlg.IdClient = IsNumber(code) ? code.toInt() : -1;
        if (ShowModal(&dlg) != mrOk) return;
        // Just the two displayed values change here. Save writes the code from this field, and the
        // reload after it brings CustomerId, m_clientCode and the points in line; a cancel
        // restores the former customer the same way.
        edCdClient->setText(QString::number(dlg.IdClient));
        lClient->setText(dlg.ClientName);
    });
}

void TfrmFact_CS::ClientTurnover() {
    RunAction([this] {
        const QString code = edCdClient->text().trimmed();
        if (!IsNumber(code)) return;
        QDate d = ReadTypedDate(edDFact->text());
        QString dateText = edDFact->text().trimmed();
        QDateTime until(d, QTime(0, 0));
        // Without a readable date in the header the turnover runs up to now, and the message then
        // shows the date and time used. The query itself compares whole dates, and the last day is
        // included.
        if (!d.isValid()) {
            until = QDateTime::currentDateTime();
            dateText = FormatDate(until.date()) + QLatin1Char(' ') + FormatTime(until.time());
        }
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT SUM(MT_ESP + MT_CHQ) AS MT_CA FROM FENT_CS WHERE "
                                   "ID_CLIENT=:ID_CLIENT AND DFACT <=:DATE_D "));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(code);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(until.date());
        q.Open();
        // SUM over no rows gives null, not zero, so a customer without tickets up to that date is
        // shown a turnover of zero.
        const Money sum = q.FieldByName(QStringLiteral("MT_CA")).IsNull()
            ? Money()
            : q.FieldByName(QStringLiteral("MT_CA")).AsDecimal();
        q.Close();
        stTurnover->setText(counterMoney(sum));
        InfoBox(QStringLiteral("Le chiffre d'affaire du client, au ") + dateText + QStringLiteral(", est de : ") +
                counterMoney(sum));
    });
}

// ------------------------------------------------------------------ printing

void TfrmFact_CS::PrintTicket() {
    // The 80 mm ticket whatever the ticket type, on the window's own lines:
    // each line's amount as the grid shows it and the totals count it.
    RunAction([this] {
        VariantRows rows;
        TillLinesModel* m = qDet;
        if (m->isOpen()) {
            // Lines that are closed, as in a new ticket, give a ticket without lines rather than
            // an error.
            m->fetchAll();
            for (int r = 0; r < m->rowCount(); ++r) {
                QVariantMap row;
                for (const char* f : {"ID_ART", "QTE", "P_UNIT", "DESIG"})
                    row.insert(QLatin1String(f), m->fieldValue(r, QLatin1String(f)));
                row.insert(QStringLiteral("TOTAL"), QVariant::fromValue(m->lineAmount(r)));
                rows.rows.push_back(row);
            }
        }
        TfrmRptTicket t;
        t.AmountFromPrice = 0; // the window's line amounts, as its totals count them
        t.NoFact = QString::number(IdFact);
        const QString code = edCdClient->text().trimmed();
        t.IdClient = IsNumber(code) ? code.toLongLong() : -1;
        t.IdVendor = m_idVendor;
        t.TillId = m_idCaisse;
        t.ChequeNo = edNoChq->text().trimmed();
        t.MtEsp = Money::fromString(edMt_Esp->text());
        t.MtChq = Money::fromString(edMt_Chq->text());
        t.MtRem = Discount;
        // The layout holds a pointer to rows, a local of this function, so rows has to live until
        // RunLayout returns. The header values come from the fields, so a ticket being edited
        // prints with what is typed.
        t.Lines = &rows;
        RunLayout(t, this);
    });
}

// Shared by the invoice and the delivery note, which differ in their layout class. It fills in
// everything but the lines, which the caller sets. The values come from the header fields as
// shown, saved or not, and a customer code that is not a number becomes 0.
void TfrmFact_CS::FillA4Layout(TRptTicketA4& layout) {
    layout.IdFact = IdFact;
    layout.DateText = edDFact->text().trimmed();
    layout.ChequeNo = edNoChq->text().trimmed();
    layout.MtEsp = Money::fromString(edMt_Esp->text());
    layout.MtChq = Money::fromString(edMt_Chq->text());
    layout.MtRem = Discount;
    const QString code = edCdClient->text().trimmed();
    layout.IdClient = IsNumber(code) ? code.toLongLong() : 0;
}

// Copies the lines into plain values in the grid's order, so the layouts do not depend on the
// model. The method is const, yet fetchAll may still load rows into the model, which is reached
// through a pointer. Closed lines give an empty list.
std::vector<TicketPrintLine> TfrmFact_CS::PrintLines() const {
    std::vector<TicketPrintLine> v;
    TillLinesModel* m = qDet;
    if (!m->isOpen()) return v;
    m->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r)
        v.push_back({m->fieldValue(r, QStringLiteral("DESIG")).toString(),
                     counterMoneyOf(m->fieldValue(r, QStringLiteral("QTE"))),
                     counterMoneyOf(m->fieldValue(r, QStringLiteral("P_UNIT")))});
    return v;
}

void TfrmFact_CS::PrintInvoice() {
    RunAction([this] {
        // Declared before the layout and kept until RunLayout returns, because the layout stores
        // just its address.
        TicketLineRows rows(PrintLines());
        TfrmRptFact_CS r;
        FillA4Layout(r);
        r.Lines = &rows;
        RunLayout(r, this);
    });
}

void TfrmFact_CS::PrintDeliveryNote() {
    RunAction([this] {
        TicketLineRows rows(PrintLines());
        TfrmRptBL_CS r;
        FillA4Layout(r);
        r.Lines = &rows;
        RunLayout(r, this);
    });
}

// ------------------------------------------------------------------ keys, closing

void TfrmFact_CS::keyPressEvent(QKeyEvent* e) {
    // The keys reach the same methods as the buttons but are not stopped by a disabled button, so
    // each command tests by itself whether it applies. A key handled here returns at once; the
    // others go on to QDialog.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_F2: ModifyLine(); return;
    case Qt::Key_F3: Find(); return;
    case Qt::Key_F6: ShowCalendar(); return;
    case Qt::Key_F7: NewTicket(); return;
    case Qt::Key_F8: Save(); return;
    case Qt::Key_F9: CancelChanges(); return;
    case Qt::Key_F10: PrintTicket(); return;
    case Qt::Key_Insert: AddLines(); return;
    case Qt::Key_Delete:
        if (ctrl) {
            DeleteLine();
            return;
        }
        break;
    case Qt::Key_S:
        if (ctrl) {
            Save();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on from these three fields as Tab would. In the other fields it goes to
        // QDialog, which also turns Escape into a call to reject below.
        if (focusWidget() == edNoFact || focusWidget() == edDFact || focusWidget() == edNoChq) {
            focusNextChild();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

void TfrmFact_CS::ShowArticles() {
    RunAction([this] {
        const int r = CurrentRow();
        // With no current line, -1 is passed in place of an article number.
        BrowseArticlesFrom(this, r >= 0 ? qDet->fieldValue(r, QStringLiteral("ID_ART")).toLongLong() : -1);
    });
}

void TfrmFact_CS::ShowCalendar() {
    // Keeps a single calendar open by looking for one among the top-level windows. Deleting on
    // close is part of this: a calendar that was merely hidden would still be in the list and F6
    // would never open another.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("TfrmCalendar")) return;
    auto* c = new TfrmCalendar(this);
    c->setAttribute(Qt::WA_DeleteOnClose);
    c->show();
}

bool TfrmFact_CS::eventFilter(QObject* o, QEvent* e) {
    // While browsing, the double click goes on to the field as usual. In editing it opens the
    // calendar on the typed date, if that is readable, and returns true so the field does not also
    // handle the click and select text.
    if (o == edDFact && e->type() == QEvent::MouseButtonDblClick && State != QLatin1String("B")) {
        TfrmCalendar c(this);
        const QDate d = ReadTypedDate(edDFact->text());
        if (d.isValid()) c.myCalend->setSelectedDate(d);
        if (ShowModal(&c) == mrOk) edDFact->setText(FormatDate(c.myCalend->selectedDate()));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmFact_CS::reject() {
    // Escape: cancel the changes when that is possible, else close.
    if (btnCancel->isEnabled()) {
        CancelChanges();
        return;
    }
    // Goes through close instead of the base reject, so that closeEvent gets to save the window's
    // position and close the lines.
    close();
}

void TfrmFact_CS::closeEvent(QCloseEvent* e) {
    if (State != QLatin1String("B")) {
        const int r = MsgBox(QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\r"
                                            "Voulez-vous les enregistrer maintenant ?"),
                             mtConfirmation, mbYesNoCancel);
        if (r == mrYes) {
            // After Save the window stays open whether the save held or not, so a refused check
            // can be corrected. Closing then has to be asked for again.
            Save();
            e->ignore();
            return;
        }
        // Any answer but yes or no counts as cancel and keeps the window and its changes.
        if (r != mrNo) {
            e->ignore();
            return;
        }
        // The changes are given up: with State back to browsing, another close event would not ask
        // again.
        State = QStringLiteral("B");
    }
    SaveFormPosition(this);
    qDet->close();
    e->accept();
    // Ends the dialog and gives its result to whoever runs it modally. The base closeEvent is not
    // used because it calls reject, which here calls close again.
    done(QDialog::Rejected);
}
