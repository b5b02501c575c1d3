/*
 * Shows an invoice as a road invoice that can be edited and printed without changing the original:
 * on first show the invoice is copied from FENT and FDET into the work tables FENT_XT and FDET_XT,
 * and the SQL here writes to those two alone. IdFact must be set before the window is shown, as
 * the first show runs Prepare, which copies, opens the lines, loads the header and writes it back
 * with computed totals. Line commands write at once, then reopen the grid and recompute Totals.
 * Header edits wait for "Valider". m_loading keeps fields filled by code from counting as edits,
 * and m_row holds the header as loaded.
 */
#include "sales/UFact_Extra.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "printing/URptFact.h"
#include "printing/RunLayout.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocValues.h"
#include "documents/LineWriter.h"
#include "documents/RoadCopy.h"
#include "documents/SalesLine.h"
#include "sales/DocumentEditor.h"
#include "sales/UAddArt.h"
#include "sales/UInsertLib.h"
#include "sales/UQte.h"
#include "ui/KeyboardPath.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Compared with the trimmed name of the customer picked in btnFindClientClick, which refuses a
// match.
const QString kCounterName = QStringLiteral("VENTE AU COMPTOIR");
const int kRoadRate = 19; // every line of a new copy takes this rate
// The grid reads its first lines at once and the others as it scrolls; the
// totals read every line on their own.
const int kFirstLines = 30;

// The price columns the re-pricing may read, by the combo's index: a fixed
// list, never the combo's text.
const char* const kPriceColumns[] = {"P_VENTE", "PV1", "PV2", "PV3", "PV4"};


// The colour is set for all palette groups at once, so a disabled field shows the same grey
// whether or not the window is active.
void paintEnabled(QWidget* w, bool on) {
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
    w->setPalette(p);
}

QString extraMoney(Money m) { return FormatCurrency(m); }

// A NULL column arrives as an empty variant, which does not convert to Money, so it counts as zero
// here instead of failing.
Money extraMoneyOf(const QVariant& v) { return v.canConvert<Money>() ? v.value<Money>() : Money(0); }

} // namespace

// Only the widgets are built here. The invoice is not read yet, because the caller sets IdFact
// after construction and Prepare runs at the first show.
TfrmFact_Extra::TfrmFact_Extra(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFact_Extra"));
    setWindowTitle(QStringLiteral("Facture de Route - ") + WC().CompanyName);
    SetLocaleFormats();
    buildUi();
}

TfrmFact_Extra::~TfrmFact_Extra() = default;

// connectCommands comes last because it connects the widgets the other builders create, and their
// pointers must be set by then. The grid has the only stretch factor, so it takes the height left
// over when the window grows.
void TfrmFact_Extra::buildUi() {
    auto* v = new QVBoxLayout(this);
    v->addWidget(buildBanner());
    v->addWidget(buildHeader());
    v->addWidget(buildLineGrid(), 1);
    v->addLayout(buildButtons());
    v->addLayout(buildTotals());
    v->addWidget(buildStatusBar());
    buildMenu();
    connectCommands();
}

// The window's title over the header.
QLabel* TfrmFact_Extra::buildBanner() {
    auto* banner = new QLabel(QStringLiteral("FACTURE DE ROUTE"), this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSize(bf.pointSize() + 6);
    banner->setFont(bf);
    banner->setAlignment(Qt::AlignCenter);
    return banner;
}

// The copy's header: number, date, customer, payment, price category, rate
// and note.
QWidget* TfrmFact_Extra::buildHeader() {
    auto* head = new QWidget(this);
    auto* g = new QGridLayout(head);
    g->setContentsMargins(0, 0, 0, 0);
    auto label = [head](const QString& t) { return new QLabel(t, head); };
    auto edit = [head](const char* name, int maxLength) {
        auto* e = new QLineEdit(head);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    g->addWidget(label(QStringLiteral("N° Facture : ")), 0, 0);
    edNoFact = edit("edNoFact", 6);
    g->addWidget(edNoFact, 0, 1);
    g->addWidget(label(QStringLiteral("Date : ")), 0, 2);
    edDFact = edit("edDFact", 10);
    // The date stays plain text while it is typed; validate checks it through CheckedDate before
    // anything is written.
    DigitsBecomeDate(edDFact);
    btnCalend = new QPushButton(QStringLiteral("..."), head);
    btnCalend->setObjectName(QStringLiteral("btnCalend"));
    auto* dateBox = new QHBoxLayout;
    dateBox->addWidget(edDFact);
    dateBox->addWidget(btnCalend);
    g->addLayout(dateBox, 0, 3);
    lblAvoir = label(QStringLiteral("Avoir"));
    lblAvoir->setObjectName(QStringLiteral("lblAvoir"));
    lblAvoir->setVisible(false);
    g->addWidget(lblAvoir, 0, 4);

    g->addWidget(label(QStringLiteral("Client : ")), 1, 0);
    edCdClient = edit("edCdClient", 10);
    // The code cannot be typed: it changes only through btnFindClientClick, which can then refuse
    // a customer, or when loadCopy fills it. Setting it by code still emits textChanged, so a
    // picked customer enables "Valider".
    edCdClient->setReadOnly(true);
    btnFindClient = new QPushButton(QStringLiteral("..."), head);
    btnFindClient->setObjectName(QStringLiteral("btnFindClient"));
    auto* clientBox = new QHBoxLayout;
    clientBox->addWidget(edCdClient);
    clientBox->addWidget(btnFindClient);
    g->addLayout(clientBox, 1, 1);
    lClient = label(QString());
    lClient->setObjectName(QStringLiteral("lClient"));
    g->addWidget(lClient, 1, 2, 1, 3);

    g->addWidget(label(QStringLiteral("M.P : ")), 2, 0);
    cmbMP = new QComboBox(head);
    cmbMP->setObjectName(QStringLiteral("cmbMP"));
    // The position in this list is the payment mode itself: it is compared with pmCheque,
    // pmTransfer and pmTerm and stored as MP. The order of PaymentModeNames must therefore stay in
    // step with those values.
    for (const QString& m : PaymentModeNames) cmbMP->addItem(m);
    g->addWidget(cmbMP, 2, 1);
    g->addWidget(label(QStringLiteral("Banque : ")), 2, 2);
    edBnq = edit("edBnq", 20);
    g->addWidget(edBnq, 2, 3);
    g->addWidget(label(QStringLiteral("N° Pce : ")), 2, 4);
    edChq = edit("edChq", 20);
    g->addWidget(edChq, 2, 5);

    g->addWidget(label(QStringLiteral("Date Ech. : ")), 3, 0);
    edDateEch = edit("edDateEch", 10);
    DigitsBecomeDate(edDateEch);
    g->addWidget(edDateEch, 3, 1);
    g->addWidget(label(QStringLiteral("Cat. Prix : ")), 3, 2);
    // Left empty here; Prepare fills it once the copy is loaded.
    cmbPrix = new QComboBox(head);
    cmbPrix->setObjectName(QStringLiteral("cmbPrix"));
    g->addWidget(cmbPrix, 3, 3);
    g->addWidget(label(QStringLiteral("TVA  % : ")), 3, 4);
    // The field is created with the rate's number format, and validate reads the text back through
    // NumericFormatOf, so display and reading follow the same format.
    edTVA = NumericEdit(head, "edTVA", RateFormat(QStringLiteral("T.V.A")));
    g->addWidget(edTVA, 3, 5);
    g->addWidget(label(QStringLiteral("N.B : ")), 4, 0);
    edNB = edit("edNB", 100);
    g->addWidget(edNB, 4, 1, 1, 5);
    return head;
}

// The copy's lines.
TDBGrid* TfrmFact_Extra::buildLineGrid() {
    grdFact_xt = new TDBGrid(this);
    grdFact_xt->setObjectName(QStringLiteral("grdFact_xt"));
    // The model is a child of the grid and is freed with it. It has no query until openLines gives
    // it one.
    grdFact_xt->setModel(new UQueryModel(grdFact_xt));
    grdFact_xt->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFact_xt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grdFact_xt;
}

// The line commands, print, "Valider" and "Fermer".
QHBoxLayout* TfrmFact_Extra::buildButtons() {
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // A push button in a QDialog is auto-default unless told otherwise, so Enter in a field
        // could press one of these, for instance delete a line.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnAddLine = button("btnAddLine", QStringLiteral("Ajouter"));
    btnModifLine = button("btnModifLine", QStringLiteral("Modifier"));
    btnDelLine = button("btnDelLine", QStringLiteral("Supprimer"));
    btnPrint = button("btnPrint", QStringLiteral("&Imprimer"));
    buttons->addStretch(1);
    btnOk = button("btnOk", QStringLiteral("Valider"));
    // "Valider" stays disabled until headerChanged sees an edit, and validate disables it again
    // after a successful write.
    btnOk->setEnabled(false);
    btnClose = button("btnClose", QStringLiteral("Fermer"));
    return buttons;
}

// The copy's totals, each caption over its figure.
QGridLayout* TfrmFact_Extra::buildTotals() {
    auto* totals = new QGridLayout;
    auto total = [this, totals](const char* name, const QString& caption, int col) {
        totals->addWidget(new QLabel(caption, this), 0, col);
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        totals->addWidget(l, 1, col);
        return l;
    };
    lblHTBrut = total("lblHTBrut", QStringLiteral("Total H.T Brut"), 0);
    lblRem = total("lblRem", QStringLiteral("Remise"), 1);
    lblHT = total("lblHT", QStringLiteral("Total H.T "), 2);
    lblTVA = total("lblTVA", QStringLiteral("Total T.V.A "), 3);
    lblTTC = total("lblTTC", QStringLiteral("Total T.T.C"), 4);
    lblTimbre = total("lblTimbre", QStringLiteral("Timbre"), 5);
    lblTotAPayer = total("lblTotAPayer", QStringLiteral("Total à Payer"), 6);
    return totals;
}

// User, year and the session's day.
QStatusBar* TfrmFact_Extra::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Only the last panel has a stretch factor, so it takes the spare width and the first four
        // keep the width of their text.
        StatusBar1->addWidget(StatusPanels[i], i == 4 ? 1 : 0);
    }
    StatusPanels[0]->setText(WC().CurrentUserName);
    StatusPanels[1]->setText(QString::number(WC().ExerciseYear));
    StatusPanels[2]->setText(FormatDate(SessionToday()));
    return StatusBar1;
}

// The context menu, its items also the window's shortcuts.
void TfrmFact_Extra::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto* mnDelLine = PopupMenu1->addAction(QStringLiteral("Supprimer une &ligne"));
    mnDelLine->setObjectName(QStringLiteral("mnDelLine"));
    mnDelLine->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    auto* mnPrint = PopupMenu1->addAction(QStringLiteral("Imprimer la facture"));
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    auto* mnClose = PopupMenu1->addAction(QStringLiteral("&Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The actions are added to the window as well as to the menu, so that their shortcuts work
    // while the menu is closed. The window context below lets them fire whichever child has the
    // focus.
    addActions(PopupMenu1->actions());
    for (QAction* a : PopupMenu1->actions()) a->setShortcutContext(Qt::WindowShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    // Turns a member function into a slot that runs it through RunAction, so that menu items and
    // buttons start a command in the same way.
    auto act = [this](auto fn) { return [this, fn] { RunAction([this, fn] { (this->*fn)(); }); }; };
    connect(mnDelLine, &QAction::triggered, this, act(&TfrmFact_Extra::btnDelLineClick));
    connect(mnPrint, &QAction::triggered, this, act(&TfrmFact_Extra::btnPrintClick));
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
}

// The buttons' commands, the calendar, and the header's changes.
void TfrmFact_Extra::connectCommands() {
    auto act = [this](auto fn) { return [this, fn] { RunAction([this, fn] { (this->*fn)(); }); }; };
    connect(btnAddLine, &QPushButton::clicked, this, act(&TfrmFact_Extra::btnAddLineClick));
    connect(btnModifLine, &QPushButton::clicked, this, act(&TfrmFact_Extra::btnModifLineClick));
    connect(grdFact_xt, &QAbstractItemView::doubleClicked, this, act(&TfrmFact_Extra::btnModifLineClick));
    connect(btnDelLine, &QPushButton::clicked, this, act(&TfrmFact_Extra::btnDelLineClick));
    connect(btnPrint, &QPushButton::clicked, this, act(&TfrmFact_Extra::btnPrintClick));
    connect(btnFindClient, &QPushButton::clicked, this, act(&TfrmFact_Extra::btnFindClientClick));
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCalend, &QPushButton::clicked, this, [this] {
        TfrmCalendar dlg(this);
        // Only an accepted calendar changes the date. The new text goes through textChanged like a
        // typed one, and so enables "Valider".
        if (ShowModal(&dlg) == QDialog::Accepted) edDFact->setText(FormatDate(dlg.myCalend->selectedDate()));
    });
    // Any change of the header enables "Valider"; a change of payment mode
    // applies its rules on the fields again.
    for (QLineEdit* e : {edNoFact, edCdClient, edDFact, edBnq, edChq, edNB, edDateEch, edTVA}) {
        connect(e, &QLineEdit::textChanged, this, [this] { headerChanged(); });
    }
    InstallKeyboardPath(this);
    connect(cmbMP, &QComboBox::currentIndexChanged, this, [this] {
        // When loadCopy sets the mode this handler does nothing, and loadCopy applies the field
        // rules itself once all the fields are filled.
        if (m_loading) return;
        ApplyPaymentMode();
        headerChanged();
    });
    // The activated signal comes only from the user's choice, not from setCurrentIndex, and also
    // when the same entry is chosen again. Filling the list thus never re-prices, and choosing a
    // category twice applies it twice.
    connect(cmbPrix, &QComboBox::activated, this,
            [this](int index) { RunAction([this, index] { RepriceLines(index); }); });
}

// Text set by code while m_loading is true is not an edit. Code that fills header fields outside
// that flag enables "Valider".
void TfrmFact_Extra::headerChanged() {
    if (!m_loading) btnOk->setEnabled(true);
}

void TfrmFact_Extra::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can receive several show events. Running Prepare again would empty the work tables
    // and copy the invoice afresh, losing the changes made to the copy.
    if (m_shown) return;
    m_shown = true;
    bool ok = false;
    RunAction([this, &ok] { ok = Prepare(); });
    // The ok flag stays false unless Prepare ran to its end and returned true. The reject is
    // queued so that the window closes from the event loop, after this show event has returned,
    // and not in the middle of being shown.
    if (!ok) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TfrmFact_Extra::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The order matters: copyInvoice fills the work tables, openLines reads the lines into the grid,
// and loadCopy reads the header and computes the totals that the write-back then stores. Returns
// false when no copy could be loaded, and showEvent then closes the window.
bool TfrmFact_Extra::Prepare() {
    m_loading = true;
    // Shows the rate copyInvoice gives to the lines, so that the field and the stored lines agree
    // from the start. The flag keeps this from enabling "Valider".
    edTVA->setText(QString::number(kRoadRate));
    m_loading = false;
    copyInvoice();
    openLines();
    loadCopy();
    if (!Loaded) {
        InfoBox(QStringLiteral("Facture introuvable ou non accessible !"));
        return false;
    }
    // The copy is written back once with the loaded values and the totals
    // computed now; its lines already carry the rate shown.
    validate(true);
    m_loading = true;
    cmbPrix->clear();
    cmbPrix->addItems({QString(), QStringLiteral("Px de vente 1"), QStringLiteral("Px de vente 2"),
                       QStringLiteral("Px de vente 3"), QStringLiteral("Px de vente 4")});
    // No category is preselected, since the copied prices come from the invoice and not from one
    // price column. The blank first entry is a real choice too: it is index 0, which RepriceLines
    // maps to P_VENTE.
    cmbPrix->setCurrentIndex(-1);
    m_loading = false;
    return true;
}

// Replaces whatever an earlier window left in the work tables with the header and lines of IdFact.
// Clearing and filling are one writing step, so a header cannot end up beside the lines of another
// invoice. The tables are not emptied on closing; the next copy does that.
void TfrmFact_Extra::copyInvoice() {
    TDM& dm = *DM();
    // The work tables belong to this connection alone: emptying them touches
    // no other workstation's copy.
    dm.WriteStep([&] {
        fb::Query q(dm.NARDEX);
        q.SetSQL(QStringLiteral("DELETE FROM FENT_XT"));
        q.ExecSQL();
        q.SetSQL(QStringLiteral(
            "INSERT INTO FENT_XT (ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, BNQ, CHQ, "
            "NB, AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_VERSE, MT_TH, DATE_ECH, DATEM, USERID, TYPE_REM) "
            "SELECT ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, "
            "MTHT, MTTVA, MTREMISE, MTTMB, MT_VERSE, MT_TH, DATE_ECH, DATEM, USERID, TYPE_REM FROM FENT "
            "WHERE ID_FACT=:ID_FACT"));
        // When FENT has no row with this id the insert copies nothing; loadCopy then finds no
        // header and leaves Loaded false.
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
        q.SetSQL(QStringLiteral("DELETE FROM FDET_XT"));
        q.ExecSQL();
        // The lines' own designations and purchase prices stay behind: article
        // lines show the article's designation, text lines are empty until
        // edited. Every line takes the road invoice's rate as it is copied,
        // and keeps the rate it holds in the invoice, by which the copy counts
        // it as the invoice does. Each keeps its depot, by the line writer's
        // rule for a line that names none.
        // A counter sale's lines hold tax-inclusive prices: the copy, a
        // pre-tax invoice, shows each unit price without the VAT it holds at
        // its own rate, and keeps the price as sold (the totals count the line
        // at that price while its pre-tax price is left as shown).
        const bool sold = LinePricesOf(dm.NARDEX, IdFact) == LinePrices::TaxInclusive;
        doc::LineRows rows(
            dm.NARDEX, doc::KindRoadCopy, QStringLiteral("FDET_XT"),
            {QStringLiteral("ID_FACT"), QStringLiteral("NUM"), QStringLiteral("ID_ART"), QStringLiteral("QTE"),
             QStringLiteral("P_UNIT"), QStringLiteral("TVA"), QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
             QStringLiteral("CTL"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE"), QStringLiteral("TVA_FACT"),
             QStringLiteral("PU_TTC")});
        // The lines are read one by one instead of by an INSERT from a SELECT, because each passes
        // through the line writer and may need its price converted.
        fb::Query lines(dm.NARDEX,
                        QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE "
                                       "FROM FDET WHERE ID_FACT=:ID_FACT ORDER BY NUM"));
        lines.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        for (lines.Open(); !lines.Eof(); lines.Next()) {
            auto money = [&](int i) { return lines.FieldByIndex(i).AsDecimal(); };
            doc::LineWrite w;
            w.kind = doc::KindRoadCopy;
            w.table = QStringLiteral("FDET_XT");
            w.idFact = IdFact;
            // A line without an article, such as a text line, is passed on with -1 as its article.
            w.idArt = lines.FieldByIndex(1).IsNull() ? -1 : lines.FieldByIndex(1).AsInteger();
            w.qte = money(2);
            w.pUnit = money(3);
            // Two rates travel with each line: TVA is the road rate, which validate may replace
            // later, and TVA_FACT is the invoice's own rate, which the SQL here does not touch
            // afterwards. A line invoiced at 9 % is thus copied with TVA 19 and TVA_FACT 9.
            w.tva = Money(kRoadRate);
            w.tvaFact = money(4);
            w.remise = money(5);
            // A missing sign counts as 1, an ordinary line.
            w.avoir = lines.FieldByIndex(6).IsNull() ? 1 : int(lines.FieldByIndex(6).AsInteger());
            w.ctl = lines.FieldByIndex(7).AsString().trimmed();
            w.idDepot = lines.FieldByIndex(8).IsNull() ? -1 : int(lines.FieldByIndex(8).AsInteger());
            w.txHuile = money(9);
            // The sold price must be saved in puTtc before pUnit is overwritten, as the conversion
            // starts from it. The VAT is taken out at the line's own rate, not at the road rate:
            // 109.00 sold at 9 % stands for 100.00 before tax. A line with no price is left alone,
            // so it gets no tax-inclusive price either.
            if (sold && !lines.FieldByIndex(3).IsNull()) {
                w.puTtc = w.pUnit;
                w.pUnit = RoadPreTaxUnitPrice(*w.puTtc, w.tvaFact);
            }
            // The line keeps its invoice number. The grid's order, the sub-totals, and the
            // commands that modify or delete a line all rely on NUM.
            rows.insert(w, int(lines.FieldByIndex(0).AsInteger()));
        }
    });
}

// Serves both as set-up and as refresh: the first call sets the query, titles and column order,
// and later calls only run the query again. Reopening does not keep the current line by itself, so
// commands that need to stay in place call LocateLine afterwards.
void TfrmFact_Extra::openLines() {
    UQueryModel* m = grdFact_xt->queryModel();
    if (m->sql().isEmpty()) {
        // Article lines always show the article's designation; a sub-total
        // line sums the work table's lines above it up to the previous one.
        const QString sql = QStringLiteral(
            "SELECT A.ID_FACT, A.ID_ART, A.NUM, A.DESIG AS DESIG_DET, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.CTL, "
            "A.TX_HUILE, A.ID_DEPOT, B.DESIG AS DESIG_ART, B.COND, B.EMBALLAGE, B.ID_EMBALLAGE, B.IS_PERISSABLE, "
            "B.REF, B.TX_HUILE AS TX_HUILE_ART, B.CODE_B, B.P_HA, B.UM, B.QT_ST, B.PV1, B.PV2, B.PV3, B.PV4, "
            "CASE WHEN A.CTL='1' THEN A.ID_ART END AS LIB_ID_ART, "
            "CASE WHEN A.CTL='1' THEN B.DESIG ELSE A.DESIG END AS LIB_DESIG, "
            "CASE WHEN A.CTL='1' AND B.COND > 1 THEN CAST(TRUNC(A.QTE / B.COND) AS INTEGER) END AS PACK, "
            "CASE WHEN A.CTL='1' THEN A.QTE END AS LIB_QTE, "
            "CASE WHEN A.CTL='1' THEN A.P_UNIT END AS LIB_PU, "
            "CASE WHEN A.CTL='1' THEN A.TVA END AS LIB_TVA, "
            "CASE WHEN A.CTL='1' THEN A.REMISE END AS LIB_REMISE, "
            "CASE WHEN A.CTL='1' THEN CAST(TRUNC(A.QTE * A.P_UNIT * (100 - COALESCE(A.REMISE, 0)) / 100, 2) "
            "AS NUMERIC(18, 2)) "
            "WHEN A.CTL='5' THEN (SELECT CAST(SUM(S.QTE * S.P_UNIT) AS NUMERIC(18, 2)) FROM FDET_XT S "
            "WHERE S.ID_FACT=A.ID_FACT AND S.NUM<A.NUM AND S.NUM>COALESCE((SELECT MAX(P.NUM) FROM FDET_XT P "
            "WHERE P.ID_FACT=A.ID_FACT AND P.NUM<A.NUM AND P.CTL='5'), 0)) END AS LIB_TOTAL "
            "FROM FDET_XT A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT "
            // The copy's one id leads the order, so that the lines come down
            // the work table's index without being sorted first.
            "ORDER BY A.ID_FACT, A.NUM, A.ID_ART");
        m->setQuery(DM()->NARDEX, sql);
        m->setFirstBatch(kFirstLines);
        m->ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        // The columns must be known before they can be titled, hidden and moved below.
        m->describe();
        const struct {
            const char* field;
            const char* title;
        } titles[] = {{"NUM", "N°"},      {"LIB_ID_ART", "Ident."}, {"LIB_DESIG", "Désignation"},
                      {"PACK", "Pack"},   {"LIB_QTE", "Quantité"},  {"LIB_PU", "Px Unit. H.T"},
                      {"LIB_TVA", "Tva"}, {"LIB_REMISE", "Remise"}, {"LIB_TOTAL", "Total H.T"}};
        QStringList shown;
        for (const auto& t : titles) {
            m->setTitle(QLatin1String(t.field), QString::fromUtf8(t.title));
            shown << QLatin1String(t.field);
        }
        // The other columns are hidden, not dropped from the query: btnModifLineClick reads CTL,
        // DESIG_DET, COND, the PV prices and more from the current row.
        for (int c = 0; c < m->columnCount(); ++c) grdFact_xt->setColumnHidden(c, !shown.contains(m->fieldName(c)));
        // The shown columns in the order above.
        for (int i = 0; i < shown.size(); ++i) {
            // The model's column number stays fixed while the header's position changes, so the
            // position is looked up again for each field. Each column moves left into place i, and
            // those already placed before it do not shift.
            const int logical = m->fieldIndex(shown[i]);
            const int visual = grdFact_xt->horizontalHeader()->visualIndex(logical);
            grdFact_xt->horizontalHeader()->moveSection(visual, i);
        }
        grdFact_xt->setColumnWidth(m->fieldIndex(QStringLiteral("LIB_DESIG")), 260);
    }
    m->ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    m->open();
}

// Read from the database and not from the grid's model, which may hold only its first batch of
// lines.
std::vector<ReRatedLine> TfrmFact_Extra::workLines() const { return RoadCopyLines(DM()->NARDEX, IdFact); }

// Fills the window from FENT_XT and keeps the whole row in m_row. Later steps take the discount
// type, the credit-note mark and the customer given to the line dialogs from that row, so they
// follow the values as loaded, not the fields as edited.
void TfrmFact_Extra::loadCopy() {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, BNQ, CHQ, REMISE, MTHT, MTTVA, "
                               "MTREMISE, DATE_ECH, MT_TH, MT_VERSE, AVOIR, MTTMB, NB, ID_CHAUF, TYPE_REM FROM FENT_XT "
                               "WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    // The row test must come before the fields are read. Loaded also guards the line commands and
    // printing, which do nothing while it is false.
    Loaded = !q.Eof();
    m_row.clear();
    if (!Loaded) return;
    for (int i = 0; i < q.FieldCount(); ++i) {
        fb::Field& f = q.FieldByIndex(i);
        m_row.insert(f.Name(), f.IsNull() ? QVariant() : f.AsVariant());
    }
    q.Close();
    // From here to the end the fields are filled by code, and their change signals must neither
    // enable "Valider" nor apply the payment rules halfway through.
    m_loading = true;
    m_loadedDiscount = extraMoneyOf(m_row.value(QStringLiteral("REMISE")));
    edNoFact->setText(m_row.value(QStringLiteral("NOFACT")).toString().trimmed());
    edDFact->setText(FormatDate(m_row.value(QStringLiteral("DFACT")).toDate()));
    edCdClient->setText(m_row.value(QStringLiteral("ID_CLIENT")).toString());
    const QDate due = m_row.value(QStringLiteral("DATE_ECH")).toDate();
    edDateEch->setText(due.isValid() ? FormatDate(due) : QString());
    fb::Query c(DM()->NARDEX, QStringLiteral("SELECT NOM, ADR, CREDIT_MAX, ID_CAT FROM FCL WHERE ID_CLIENT=:ID"));
    c.ParamByName(QStringLiteral("ID")).AsInteger(m_row.value(QStringLiteral("ID_CLIENT")).toLongLong());
    c.Open();
    // A customer id with no FCL row leaves the label, credit limit and category at the values they
    // had.
    if (!c.Eof()) {
        lClient->setText(PartyLabel(c.FieldByName(QStringLiteral("NOM")).AsString(),
                                    c.FieldByName(QStringLiteral("ADR")).AsString()));
        ClientCreditMax = c.FieldByName(QStringLiteral("CREDIT_MAX")).AsDecimal();
        ClientCategory = int(c.FieldByName(QStringLiteral("ID_CAT")).AsInteger());
    }
    edNB->setText(m_row.value(QStringLiteral("NB")).toString().trimmed());
    const int mp = m_row.value(QStringLiteral("MP")).toInt();
    // A stored mode outside the list selects nothing, where an index from unexpected data would
    // otherwise be passed on. With no selection, ApplyPaymentMode disables the bank, piece number
    // and due date fields.
    cmbMP->setCurrentIndex(mp >= 0 && mp < cmbMP->count() ? mp : -1);
    edBnq->setText(m_row.value(QStringLiteral("BNQ")).toString().trimmed());
    edChq->setText(m_row.value(QStringLiteral("CHQ")).toString().trimmed());
    // Called directly because the combo's handler returns early while m_loading is true. It must
    // follow the combo's setting, since it reads the current index.
    ApplyPaymentMode();
    // An AVOIR of -1 marks a credit note. ComputeTotals uses the same test to choose the sign of
    // the totals.
    lblAvoir->setVisible(m_row.value(QStringLiteral("AVOIR")).toInt() == -1);
    ComputeTotals();
    StatusPanels[4]->setText(QString::number(LineCount));
    btnOk->setEnabled(false);
    m_loading = false;
}

// A cheque or transfer opens the bank and piece number, and a term payment opens the due date.
// Disabling a field does not clear its text; validate clears the due date when the mode is not a
// term.
void TfrmFact_Extra::ApplyPaymentMode() {
    const int mp = cmbMP->currentIndex();
    const bool bank = mp == pmCheque || mp == pmTransfer;
    paintEnabled(edBnq, bank);
    paintEnabled(edChq, bank);
    paintEnabled(edDateEch, mp == pmTerm);
}

// Recomputes the totals from the stored lines, shows them and keeps them in Totals, from which
// validate writes the header. It writes nothing itself, so it must run after a change of the lines
// and before the header is saved.
void TfrmFact_Extra::ComputeTotals() {
    TotalsInput in;
    // The document discount is the copy's as loaded; "Valider" writes it back
    // with the amounts it gives, so that the paper takes it off each rate as
    // these totals do.
    in.discount = m_loadedDiscount;
    in.discountAsAmount = DiscountIsAmount(m_row.value(QStringLiteral("TYPE_REM")).toString());
    in.sign = m_row.value(QStringLiteral("AVOIR")).toInt() == -1 ? -1 : 1;
    // The mode is taken from the combo as it stands now, unlike the discount and sign, which come
    // from the loaded row. Changing the mode does not recompute the totals at once; "Valider"
    // does, before it writes.
    in.paymentMode = cmbMP->currentIndex();
    in.stamp = WC().Stamp();
    const std::vector<ReRatedLine> lines = workLines();
    LineCount = int(lines.size());
    Totals = ReRatedTotals(lines, in);
    TotalToPay = Totals.totalToPay();
    // Both messages only inform the user: the figures are still shown and kept, and the calling
    // command goes on.
    if (Totals.vatOverflow) ErrorBox(kVatOverflowMessage);
    if (!Totals.stampError.isEmpty()) ErrorBox(Totals.stampError);
    lblHTBrut->setText(extraMoney(Totals.amountHT));
    lblRem->setText(extraMoney(Totals.discount));
    lblHT->setText(extraMoney(Totals.netHT()));
    lblTVA->setText(extraMoney(Totals.amountTVA));
    lblTTC->setText(extraMoney(Totals.ttc()));
    lblTimbre->setText(extraMoney(Totals.stampDuty));
    lblTotAPayer->setText(extraMoney(TotalToPay));
    DocAmountHT = Totals.amountHT;
    DocDiscount = Totals.discount;
    DocAmountTVA = Totals.amountTVA;
    DocStampDuty = Totals.stampDuty;
    DocOilTax = Totals.oilTax;
    DocRunningTotal = TotalToPay;
}

bool TfrmFact_Extra::btnOkClick() { return validate(false); }

// Checks the header, then writes it with the totals. Every check comes before the first write, so
// a refused field leaves the work tables unchanged; the checks made here also put the focus on the
// field to correct. linesRated is true for the write-back at opening, when the lines already carry
// the road rate, and false for "Valider", which gives them the typed rate.
bool TfrmFact_Extra::validate(bool linesRated) {
    const QString no = edNoFact->text().trimmed();
    if (no.isEmpty()) {
        InfoBox(QStringLiteral("le N° de facture est manquant !"));
        edNoFact->setFocus();
        return false;
    }
    const std::optional<QDate> typedDate = CheckedDate(edDFact);
    if (!typedDate) return false;
    const QDate date = *typedDate;
    // The working year bounds the date: with 2023 as the year, 31/12/2022 is refused.
    if (date.year() != WC().ExerciseYear) {
        InfoBox(QStringLiteral("La date facture ne correspond pas à l'exercice en cours !"));
        edDFact->setFocus();
        return false;
    }
    if (edCdClient->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Le code client est manquant !"));
        edCdClient->setFocus();
        return false;
    }
    const int mp = cmbMP->currentIndex();
    // A due date belongs to term payments only, so it is dropped for the other modes. This happens
    // before the check below, so a wrong date left in the disabled field cannot block the user.
    if (mp != pmTerm) {
        m_loading = true;
        edDateEch->clear();
        m_loading = false;
    }
    // Two kinds of absence are kept apart: no result means the text was refused and stops here,
    // while an invalid QDate means the field is empty and is stored as NULL.
    const std::optional<QDate> typedDue = CheckedOptionalDate(edDateEch);
    if (!typedDue) return false;
    const QDate due = *typedDue;
    // The rate given to every line: typed, and a number (never 0 % by default).
    std::optional<Money> rate;
    if (!linesRated) {
        const TypedNumber typed = ReadTypedNumber(edTVA->text(), NumericFormatOf(edTVA));
        if (!typed.value) {
            // A number that was refused gives its own reason; an empty field gets the message that
            // the rate is missing.
            ErrorBox(typed.refused() ? typed.refusal : QStringLiteral("Le taux de T.V.A est manquant !"));
            edTVA->setFocus();
            edTVA->selectAll();
            return false;
        }
        rate = typed.value;
    }
    TDM& dm = *DM();
    if (!linesRated) {
        dm.WriteStep([&] {
            // No WHERE is needed: copyInvoice empties the table before filling it, so it holds the
            // lines of this one copy.
            fb::Query q(dm.NARDEX, QStringLiteral("UPDATE FDET_XT SET TVA=:TVA"));
            q.ParamByName(QStringLiteral("TVA")).AsDecimal(*rate);
            q.ExecSQL();
        });
        // The new rate must be stored before the totals are computed, because ComputeTotals reads
        // the lines from the database. The header step below then writes amounts that match the
        // lines.
        openLines();
        ComputeTotals();
    }
    dm.WriteStep([&] {
        fb::Query q(dm.NARDEX,
                    QStringLiteral("UPDATE FENT_XT SET NOFACT=:NOFACT, NOFACT1=:NOFACT1, DFACT=:DFACT, HFACT=:HFACT, "
                                   "REMISE=:REMISE, ID_CLIENT=:ID_CLIENT, ID_CHAUF=:ID_CHAUF, MP=:MP, BNQ=:BNQ, "
                                   "CHQ=:CHQ, NB=:NB, MTHT=:MTHT, MTTVA=:MTTVA, MTREMISE=:MTREMISE, MTTMB=:MTTMB, "
                                   "MT_VERSE=:MT_VERSE, MT_TH=:MT_TH, DATE_ECH=:DATE_ECH"));
        // The paid amount, second number and driver id are not taken over from the invoice: they
        // are written as 0, empty and -1. The time is that of this writing, cut to whole seconds.
        // As with the lines, the single row of FENT_XT makes a WHERE unnecessary.
        q.Bind({{"NOFACT", no},
                {"NOFACT1", QString()},
                {"DFACT", date},
                {"HFACT", WholeSeconds(QTime::currentTime())},
                {"REMISE", m_loadedDiscount},
                {"ID_CLIENT", edCdClient->text().trimmed().toLongLong()},
                {"ID_CHAUF", -1},
                {"MP", mp},
                {"BNQ", edBnq->text()},
                {"CHQ", edChq->text()},
                {"NB", edNB->text()},
                {"MTHT", Totals.amountHT},
                {"MTTVA", Totals.amountTVA},
                {"MTREMISE", Totals.discount},
                {"MTTMB", Totals.stampDuty},
                {"MT_VERSE", Money(0)},
                {"MT_TH", Totals.oilTax},
                {"DATE_ECH", due.isValid() ? QVariant(due) : QVariant()}});
        q.ExecSQL();
    });
    btnOk->setEnabled(false);
    return true;
}

// Gives the copy's lines the current price of their article, from the column that matches the
// chosen entry: index 0 takes P_VENTE, index 2 takes PV2. The index is checked against the list
// first, because the column name becomes part of the SQL text and cannot be a parameter.
void TfrmFact_Extra::RepriceLines(int index) {
    if (m_loading || index < 0 || index >= int(std::size(kPriceColumns))) return;
    const QString column = QLatin1String(kPriceColumns[index]);
    TDM& dm = *DM();
    bool atZero = false;
    {
        fb::Query q(dm.NARDEX, QStringLiteral("SELECT COUNT(*) AS NB_REC FROM FDET_XT WHERE P_UNIT=0"));
        q.Open();
        atZero = q.FieldByName(QStringLiteral("NB_REC")).AsInteger() > 0;
    }
    // The question is asked only when some line is at 0. If the user answers no, lines priced 0,
    // such as free goods, stay at 0 and the others still change; with no such line, the flag
    // excludes nothing.
    const bool zeroToo = !atZero ||
        MsgBox(QStringLiteral("Voulez-vous changer les prix de vente qui sont à 0 ?"), mtConfirmation, mbYesNo) ==
            mrYes;
    dm.WriteStep([&] {
        // One statement: each line takes its article's price from the column
        // chosen; lines at 0 only when the user said so.
        fb::Query q(dm.NARDEX,
                    QStringLiteral("UPDATE FDET_XT A SET P_UNIT=(SELECT B.%1 FROM FART B WHERE "
                                   "B.ID_ART=A.ID_ART) WHERE EXISTS (SELECT 1 FROM FART B WHERE "
                                   "B.ID_ART=A.ID_ART) AND (A.P_UNIT<>0 OR :ZERO_TOO=1)")
                        .arg(column));
        // Lines without a matching article fail the EXISTS test and keep their price, where the
        // subquery alone would set it to NULL. Only P_UNIT changes: the sold price kept in PU_TTC
        // stays as copied.
        q.ParamByName(QStringLiteral("ZERO_TOO")).AsInteger(zeroToo ? 1 : 0);
        q.ExecSQL();
    });
    // Painting is held back while the lines are reopened and the first row is selected, so the
    // intermediate states do not show.
    grdFact_xt->setUpdatesEnabled(false);
    openLines();
    grdFact_xt->setCurrentRowIndex(0);
    grdFact_xt->setUpdatesEnabled(true);
    ComputeTotals();
}

// Returns -1 when no row is current, and the line commands take a negative number as nothing to
// do. Otherwise it gives the line's NUM, which identifies it in the table, not its row in the
// grid.
int TfrmFact_Extra::CurrentLineNum() const {
    if (grdFact_xt->currentRowIndex() < 0) return -1;
    return int(grdFact_xt->fieldValue(QStringLiteral("NUM")).toLongLong());
}

// Puts the current row back on a line after openLines. When no line has that number, for example
// after the last one was deleted, the current row is left as it is.
void TfrmFact_Extra::LocateLine(int num) {
    const int r = grdFact_xt->queryModel()->findRow(QStringLiteral("NUM"), num);
    if (r >= 0) grdFact_xt->setCurrentRowIndex(r);
}

// Opens the article entry on the copy's line table. The lines and totals are read again whatever
// the dialog returns, so the window shows what the table holds after it closes.
void TfrmFact_Extra::btnAddLineClick() {
    if (!Loaded) return;
    DocRunningTotal = TotalToPay;
    TfrmAddArt dlg(this);
    dlg.DocKind = doc::KindRoadCopy;
    dlg.DetailTable = DetailTable;
    dlg.DetailQuery = grdFact_xt->queryModel();
    dlg.IdFact = IdFact;
    // The customer and mode of the copy as loaded, not as edited since.
    dlg.IdParty = m_row.value(QStringLiteral("ID_CLIENT")).toLongLong();
    dlg.PartyName = lClient->text();
    dlg.Avoir = 0;
    dlg.IsCreditNote = false;
    dlg.MP = m_row.value(QStringLiteral("MP")).toInt();
    dlg.ClientCategory = ClientCategory;
    dlg.CreditMax = Money(0);
    dlg.DocTotal = TotalToPay;
    ShowModal(&dlg);
    openLines();
    ComputeTotals();
    StatusPanels[3]->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
}

// The kind of line decides the dialog: an article line opens the quantity and price entry, a text
// line opens the text entry. The line's number is taken before the dialog opens, because reopening
// the grid afterwards loses the place.
void TfrmFact_Extra::btnModifLineClick() {
    const int num = CurrentLineNum();
    if (!Loaded || num < 0) return;
    const QString ctl = grdFact_xt->fieldValue(QStringLiteral("CTL")).toString().trimmed();
    auto field = [this](const char* f) { return grdFact_xt->fieldValue(QLatin1String(f)); };
    auto amount = [&field](const char* f) { return extraMoneyOf(field(f)); };
    if (ctl == doc::ctlArticle) {
        TfrmQte dlg(this);
        dlg.Mode = QStringLiteral("E");
        dlg.DocKind = doc::KindRoadCopy;
        dlg.DetailTable = DetailTable;
        dlg.DetailQuery = grdFact_xt->queryModel();
        dlg.IdFact = IdFact;
        dlg.Num = num;
        dlg.IdArt = field("ID_ART").toLongLong();
        const QString own = field("DESIG_DET").toString().trimmed();
        // A designation written on the line itself wins. Copied lines have none of their own, so
        // they show the article's until one is entered.
        dlg.Desig = own.isEmpty() ? field("DESIG_ART").toString().trimmed() : own;
        dlg.IdParty = m_row.value(QStringLiteral("ID_CLIENT")).toLongLong();
        dlg.PartyName = lClient->text();
        dlg.MP = m_row.value(QStringLiteral("MP")).toInt();
        dlg.Avoir = 0;
        dlg.Qte = amount("QTE");
        dlg.OldQte = dlg.Qte;
        const Money cond = amount("COND");
        // A missing or zero pack size becomes 1, so that the quantity counts as single units.
        dlg.Cond = cond > Money(0) ? cond : Money(1);
        dlg.Emballage = field("EMBALLAGE").toString();
        dlg.Tva = amount("TVA");
        dlg.Remise = amount("REMISE");
        dlg.TxHuile = amount("TX_HUILE");
        dlg.QtSt = amount("QT_ST");
        // A line with no depot is passed on as -1, the same mark copyInvoice uses.
        dlg.TakeLineDepot(field("ID_DEPOT").isNull() ? -1 : field("ID_DEPOT").toInt());
        dlg.CreditMax = ClientCreditMax;
        dlg.DocTotal = TotalToPay;
        dlg.lDesig->setText(field("ID_ART").toString() + QStringLiteral(" - ") + dlg.Desig);
        dlg.edDesig->setText(dlg.Desig);
        // The line's present price goes first and is preselected, so opening the dialog does not
        // by itself propose another price. The article's four prices follow as alternatives.
        dlg.cmbPrix->addItem(FormatCurrency(amount("P_UNIT")));
        for (const char* pv : {"PV1", "PV2", "PV3", "PV4"}) dlg.cmbPrix->addItem(FormatCurrency(amount(pv)));
        dlg.cmbPrix->setCurrentIndex(0);
        if (ShowModal(&dlg) == QDialog::Accepted) {
            openLines();
            ComputeTotals();
        } else {
            // A cancelled entry rereads the lines but leaves the totals as they were.
            openLines();
        }
    } else if (ctl == doc::ctlText) {
        TfrmInsertLib dlg(this);
        dlg.Mode = QStringLiteral("E");
        dlg.IdArt = -1;
        dlg.IdFact = IdFact;
        dlg.Num = num;
        dlg.DetailTable = DetailTable;
        dlg.DetailQuery = grdFact_xt->queryModel();
        dlg.mmLib->setPlainText(field("DESIG_DET").toString().trimmed());
        ShowModal(&dlg);
        // New wording changes no amount, so the totals are not computed again.
        openLines();
    } else {
        return; // sub-totals and blank lines have nothing to change
    }
    LocateLine(num);
}

// Deletes the current line after a question, then closes the gap in the numbers and reads the
// lines and totals again.
void TfrmFact_Extra::btnDelLineClick() {
    const int num = CurrentLineNum();
    if (!Loaded || num < 0) return;
    // The number is held only while the question is open, and is set back to -100 after either
    // answer, before the command goes on or stops. The grid is repainted at both changes.
    DeleteMarkNum = num;
    grdFact_xt->viewport()->update();
    const bool yes =
        MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo) == mrYes;
    DeleteMarkNum = -100;
    grdFact_xt->viewport()->update();
    if (!yes) return;
    TDM& dm = *DM();
    dm.WriteStep([&] {
        fb::Query q(dm.NARDEX, QStringLiteral("DELETE FROM FDET_XT WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
        q.Bind({{"ID_FACT", IdFact}, {"NUM", num}});
        q.ExecSQL();
        q.SetSQL(QStringLiteral("UPDATE FDET_XT SET NUM=NUM - 1 WHERE ID_FACT=:ID_FACT AND NUM>:NUM"));
        q.Bind({{"ID_FACT", IdFact}, {"NUM", num}});
        q.ExecSQL();
    });
    openLines();
    ComputeTotals();
    StatusPanels[3]->setText(QString::number(LineCount) + QStringLiteral(" Articles"));
    LocateLine(num);
}

// Changes only the fields shown; the customer reaches the copy when "Valider" writes it. Until the
// invoice is loaded again, m_row and the credit limit and category read by loadCopy remain those
// of the loaded customer.
void TfrmFact_Extra::btnFindClientClick() {
    TfrmListClient dlg(this);
    dlg.PickMode = true;
    bool ok = false;
    dlg.IdClient = edCdClient->text().trimmed().toInt(&ok);
    // A failed conversion gives 0, which could pass for an id, so it is replaced by -1 to mean
    // that no customer is preselected.
    if (!ok) dlg.IdClient = -1;
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdClient < 0) return;
    if (dlg.ClientName.trimmed() == kCounterName) {
        InfoBox(QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !"));
        return;
    }
    edCdClient->setText(QString::number(dlg.IdClient));
    lClient->setText(dlg.ClientName);
}

// The layout receives the id and the table names, not the window's fields, so header edits still
// waiting for "Valider" are not handed to the print.
void TfrmFact_Extra::btnPrintClick() {
    if (!Loaded) return;
    TfrmRptFact rpt;
    rpt.IdFact = IdFact;
    rpt.HeaderTable = HeaderTable;
    rpt.DetailTable = DetailTable;
    RunLayout(rpt, this);
}

// Opens the window on one invoice and returns when it is closed. The id must be set before
// ShowModal, because the first show event already copies the invoice.
void OpenRoadInvoice(QWidget* parent, qint64 idFact) {
    TfrmFact_Extra frm(parent);
    frm.IdFact = idFact;
    ShowModal(&frm);
}
