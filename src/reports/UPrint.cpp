#include "reports/UPrint.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "core/RightLevels.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "reports/CatalogueReport.h"
#include "reports/Listing.h"
#include "reports/ListingFormat.h"
#include "reports/ReportDispatch.h"
#include "reports/ReportGroups.h"
#include "ui/KeyboardPath.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/KeptPeriod.h"


TfrmPrint* frmPrint = nullptr;

namespace uprint {

const QString kSection = QStringLiteral("PRINT");
const QColor kSilver(0xC0, 0xC0, 0xC0);
const int kFamilyRole = Qt::UserRole;
const int kRowIdRole = Qt::UserRole + 1;

QStringList monthItems() {
    QStringList l{QString()};
    for (int m = 1; m <= 12; ++m) l << MonthNames[m];
    return l;
}

// A date typed in a period field: "dd/MM/yyyy" (one-digit day and month taken too).
QDate typedDate(const QString& text) { return ReadTypedDate(text); }

CataloguePeriod datesOf(const QLineEdit* from, const QLineEdit* to) {
    return {typedDate(from->text()), typedDate(to->text())};
}

CataloguePeriod monthOf(int month, int year) {
    const auto b = listing::MonthBounds(month, year);
    return b ? CataloguePeriod{b->first, b->second} : CataloguePeriod{};
}

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

void colour(QWidget* w) {
    QPalette p = w->palette();
    const QColor c = w->isEnabled() ? QApplication::palette().color(QPalette::Base) : kSilver;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, c);
        if (qobject_cast<QComboBox*>(w)) p.setColor(g, QPalette::Button, c);
    }
    w->setPalette(p);
}

void enable(std::initializer_list<QWidget*> ws, bool on) {
    for (QWidget* w : ws) w->setEnabled(on);
}


// ---- the criteria widgets, each made once ----

QLabel* label(QWidget* parent, const char* name, const QString& text) { return named(new QLabel(text, parent), name); }
QLineEdit* edit(QWidget* parent, const char* name, int width = 0, bool readOnly = false) {
    auto* e = named(new QLineEdit(parent), name);
    if (width) e->setFixedWidth(width);
    e->setReadOnly(readOnly);
    return e;
}
// The "..." button of a picker.
QToolButton* dots(QWidget* parent, const char* name, const QString& hint) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFixedSize(24, 22);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
TLookupCombo* lookup(QWidget* parent, const char* name) {
    auto* c = named(new TLookupCombo(parent), name);
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    c->setMinimumContentsLength(10);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}
// The name of a picked party or article beside its code.
QLabel* nameLabel(QWidget* parent, const char* name) {
    auto* l = label(parent, name, QString());
    l->setMinimumWidth(10);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}
QCheckBox* check(QWidget* parent, const char* name, const QString& text) {
    return named(new QCheckBox(text, parent), name);
}
QLabel* heading(QWidget* parent, const char* name, const QString& text) {
    QLabel* l = label(parent, name, text);
    l->setStyleSheet(QStringLiteral("font-weight: bold"));
    return l;
}
// A row of widgets: a label or a frame takes the room left, a null widget is a stretch.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* r = new QHBoxLayout;
    for (QWidget* w : widgets) {
        if (w)
            r->addWidget(w, qobject_cast<QFrame*>(w) ? 1 : 0);
        else
            r->addStretch(1);
    }
    return r;
}
// A block of controls moved between pages: a grid of its own, a label column.
QGridLayout* blockGrid(QWidget* block) {
    auto* g = new QGridLayout(block);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setColumnStretch(1, 1);
    return g;
}
const QString kDateHint = QStringLiteral("Afficher le calendrier");
const QStringList kTypeItems = {QStringLiteral("Toutes les factures"), QStringLiteral("Espèce"),
                                QStringLiteral("Chèque"), QStringLiteral("Terme"), QStringLiteral("Virement")};

} // namespace uprint

QString ReportGroupCaption(int family) {
    const QString label = ReportGroupName(family);
    return label.isEmpty() ? QString::number(family) : QString::number(family) + QStringLiteral(" - ") + label;
}

std::vector<ReportTreeFamily> ReadReportTree(TDM& dm, int userId) {
    const QHash<QString, int> rights = RightLevels(dm.NARDEX, ReportRightPrefix(), userId);
    std::vector<ReportTreeFamily> tree;
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT ID_RAPPORT, GROUPE_ID, TITRE, VISIBLE FROM RAPPORT WHERE VISIBLE<>0 "
                               "ORDER BY GROUPE_ID, CODE, ID_RAPPORT"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const int family = int(q.FieldByIndex(1).AsInteger());
        if (tree.empty() || tree.back().family != family) tree.push_back({family, {}});
        const qint64 id = q.FieldByIndex(0).AsInteger();
        if (q.FieldByIndex(3).AsInteger() != 1) continue;
        if (!ReportGranted(rights, id)) continue;
        tree.back().rows.push_back({id, q.FieldByIndex(2).AsString().trimmed()});
    }
    return tree;
}

// ---------------------------------------------------------------- lookup combo

void TLookupCombo::Fill(const QString& sql) {
    const QSignalBlocker block(this);
    clear();
    fb::Query q(DM()->NARDEX, sql);
    for (q.Open(); !q.Eof(); q.Next()) addItem(q.FieldByIndex(1).AsString().trimmed(), q.FieldByIndex(0).AsString());
    setCurrentIndex(-1);
}

qint64 TLookupCombo::Key() const {
    bool ok = false;
    const qint64 k = KeyText().toLongLong(&ok);
    return ok ? k : -1;
}

QString TLookupCombo::KeyText() const {
    if (currentIndex() < 0) return QString();
    const QString k = currentData().toString().trimmed();
    return k == QLatin1String("-1") ? QString() : k;
}

void TLookupCombo::showPopup() {
    setCurrentIndex(-1);
    QComboBox::showPopup();
    if (!m_watching && view() && view()->window() != window()) {
        view()->window()->installEventFilter(this);
        m_watching = true;
    }
}

bool TLookupCombo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && view() && watched == view()->window()) Q_EMIT closedUp();
    return QComboBox::eventFilter(watched, event);
}

// ---------------------------------------------------------------- building

TfrmPrint::TfrmPrint(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Impressions"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetLocaleFormats();
    buildWindow();
    connectRules();
    cmbCom->setCurrentIndex(-1);
    GetArtTag = -1;
    lDesig->clear();
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

TfrmPrint::~TfrmPrint() = default;

void TfrmPrint::buildWindow() {
    setFixedSize(700, 477);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(6);
    TVReport = uprint::named(new QTreeWidget(this), "TVReport");
    TVReport->setHeaderHidden(true);
    TVReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    TVReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVReport->setFixedWidth(371);
    root->addWidget(TVReport);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    root->addLayout(right, 1);
    pgControl = uprint::named(new QTabWidget(this), "pgControl");
    // one tab shows at a time: Tab goes from the tree to the criteria, not to the tab bar
    pgControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    right->addWidget(pgControl, 1);

    // the pages in NO_PAGE order, then the blocks moved between them
    tbDefault = addPage("tbDefault", QStringLiteral("Etat"));
    buildArticlesPage();
    buildCustomerPage();
    buildInvoicesPage();
    buildPeriodPage();
    buildExpensesPage();
    buildPalmaresPage();
    buildSalesPurchasesPage();
    buildPaymentsPages();
    buildPackagingPage();
    buildPeriodBlock();
    buildFilterBlock();

    // below the pages
    lPaper = uprint::label(this, "lPaper", QStringLiteral("Type de papier : "));
    cmbPaper =
        uprint::combo(this, "cmbPaper", {QStringLiteral("210×297 mm (A4)"), QStringLiteral("210×279 mm (Letter)")});
    auto* paper = new QHBoxLayout;
    paper->addWidget(lPaper);
    paper->addWidget(cmbPaper, 1);
    right->addLayout(paper);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer l'etat sélectionné"));
    btnPrint->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    right->addLayout(ButtonRow({}, {btnPrint, btnClose}));
}

QWidget* TfrmPrint::addPage(const char* name, const QString& caption) {
    auto* p = uprint::named(new QWidget, name);
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(1, 1);
    v->addLayout(m_grid);
    v->addStretch(1);
    pgControl->addTab(p, caption);
    return p;
}

void TfrmPrint::buildArticlesPage() {
    using namespace uprint;
    tbArt = addPage("tbArt", QStringLiteral("Articles"));
    lFam = label(tbArt, "lFam", QStringLiteral("Uniquement la  Famille"));
    cmbFam = lookup(tbArt, "cmbFam");
    lFamEx = label(tbArt, "lFamEx", QStringLiteral("Sauf la Famille"));
    cmbFamEx = lookup(tbArt, "cmbFamEx");
    lDepot = label(tbArt, "lDepot", QStringLiteral("Dépôt : "));
    cmbDepot = lookup(tbArt, "cmbDepot");
    m_grid->addWidget(lFam, 0, 0);
    m_grid->addWidget(cmbFam, 0, 1);
    m_grid->addWidget(lFamEx, 1, 0);
    m_grid->addWidget(cmbFamEx, 1, 1);
    m_grid->addWidget(lDepot, 2, 0);
    m_grid->addWidget(cmbDepot, 2, 1);
}

void TfrmPrint::buildCustomerPage() {
    using namespace uprint;
    tbClient = addPage("tbClient", QStringLiteral("Client"));
    lClt = label(tbClient, "lClt", QStringLiteral("Client"));
    edCode = edit(tbClient, "edCode", 70, true);
    btnFind = dots(tbClient, "btnFind", QStringLiteral("Sélectionner un client"));
    ledClient = edit(tbClient, "ledClient", 0, true);
    chkWithDetail1 = check(tbClient, "chkWithDetail1", QStringLiteral("Avec le détail"));
    cmbTypeFact1 = combo(tbClient, "cmbTypeFact1", kTypeItems);
    cmbTypeFact1->hide();
    m_grid->addWidget(lClt, 0, 0);
    m_grid->addLayout(row({edCode, btnFind, nullptr}), 0, 1);
    m_grid->addWidget(ledClient, 1, 0, 1, 2);
    m_grid->addWidget(chkWithDetail1, 2, 0, 1, 2);
}

void TfrmPrint::buildInvoicesPage() {
    using namespace uprint;
    tbFact = addPage("tbFact", QStringLiteral("Factures"));
    lFact = heading(tbFact, "lFact", QStringLiteral("Factures"));
    lTypeFact = label(tbFact, "lTypeFact", QStringLiteral("Type : "));
    cmbTypeFact = combo(tbFact, "cmbTypeFact",
                        kTypeItems + QStringList{QStringLiteral("Versement"), QStringLiteral("Factures d'Avoir")});
    chkWithDetail = check(tbFact, "chkWithDetail", QStringLiteral("Avec le détail"));
    lUser = label(tbFact, "lUser", QStringLiteral("Facturier : "));
    cmbUser = lookup(tbFact, "cmbUser");
    lCaisse = label(tbFact, "lCaisse", QStringLiteral("Caisse : "));
    cmbCaisse =
        combo(tbFact, "cmbCaisse",
              {QStringLiteral("Tous"), QStringLiteral("Factures de ventes"), QStringLiteral("Tickets de caisse")});
    m_grid->addWidget(lFact, 0, 0, 1, 2);
    m_grid->addWidget(lTypeFact, 1, 0);
    m_grid->addWidget(cmbTypeFact, 1, 1);
    m_grid->addWidget(chkWithDetail, 2, 0, 1, 2);
    m_grid->addWidget(lUser, 3, 0);
    m_grid->addWidget(cmbUser, 3, 1);
    m_grid->addWidget(lCaisse, 4, 0);
    m_grid->addWidget(cmbCaisse, 4, 1);
}

void TfrmPrint::buildPeriodPage() {
    using namespace uprint;
    tbPeriode = addPage("tbPeriode", QStringLiteral("Période"));
    lblTri = label(tbPeriode, "lblTri", QStringLiteral("Tri par : "));
    cmbTri = combo(tbPeriode, "cmbTri", {QStringLiteral("Alphabétique"), QStringLiteral("Valeur")});
    lFour1 = label(tbPeriode, "lFour1", QStringLiteral("Fournis."));
    edFour = edit(tbPeriode, "edFour", 70, true);
    btnFindFour = dots(tbPeriode, "btnFindFour", QStringLiteral("Sélectionner un fournisseur"));
    lFour = nameLabel(tbPeriode, "lFour");
    lCmbFamNw = label(tbPeriode, "lCmbFamNw", QStringLiteral("Famille : "));
    cmbFamNw = lookup(tbPeriode, "cmbFamNw");
    lArt1 = label(tbPeriode, "lArt1", QStringLiteral("Article : "));
    btnGetArt = dots(tbPeriode, "btnGetArt", QStringLiteral("Sélectionner un Article"));
    shpArt = named(new QFrame(tbPeriode), "shpArt");
    shpArt->setFrameShape(QFrame::Box);
    lDesig = nameLabel(shpArt, "lDesig");
    (new QHBoxLayout(shpArt))->addWidget(lDesig);
    shpArt->layout()->setContentsMargins(3, 1, 3, 1);
    cmbTypeFactH = combo(tbPeriode, "cmbTypeFactH", kTypeItems);
    cmbTypeFactH->hide();
    m_grid->addWidget(lblTri, 0, 0);
    m_grid->addWidget(cmbTri, 0, 1);
    m_grid->addWidget(lFour1, 1, 0);
    m_grid->addLayout(row({edFour, btnFindFour, lFour}), 1, 1);
    m_grid->addWidget(lCmbFamNw, 2, 0);
    m_grid->addWidget(cmbFamNw, 2, 1);
    m_grid->addWidget(lArt1, 3, 0);
    m_grid->addLayout(row({btnGetArt, shpArt}), 3, 1);
}

void TfrmPrint::buildExpensesPage() {
    using namespace uprint;
    tbRD = addPage("tbRD", QStringLiteral("Dépenses"));
    lRD = heading(tbRD, "lRD", QStringLiteral("Dépenses"));
    lFamDep = label(tbRD, "lFamDep", QStringLiteral("Famille  : "));
    cmbFamDep = lookup(tbRD, "cmbFamDep");
    chkDetDep = check(tbRD, "chkDetDep", QStringLiteral("Avec le détail des dépenses"));
    m_grid->addWidget(lRD, 0, 0, 1, 2);
    m_grid->addWidget(lFamDep, 1, 0);
    m_grid->addWidget(cmbFamDep, 1, 1);
    m_grid->addWidget(chkDetDep, 2, 0, 1, 2);
}

void TfrmPrint::buildPalmaresPage() {
    using namespace uprint;
    tbPalmares = addPage("tbPalmares", QStringLiteral("Palmarès"));
    lClient1 = label(tbPalmares, "lClient1", QStringLiteral("Client "));
    edCodeClt = edit(tbPalmares, "edCodeClt", 70);
    btnClient = dots(tbPalmares, "btnClient", QStringLiteral("Sélectionner un client"));
    lClient = nameLabel(tbPalmares, "lClient");
    lFam_Palm = label(tbPalmares, "lFam_Palm", QStringLiteral("Famille"));
    cmbFam_Palm = lookup(tbPalmares, "cmbFam_Palm");
    m_grid->addWidget(lClient1, 0, 0);
    m_grid->addLayout(row({edCodeClt, btnClient, lClient}), 0, 1);
    m_grid->addWidget(lFam_Palm, 1, 0);
    m_grid->addWidget(cmbFam_Palm, 1, 1);
    // the article fields: a block of their own, moved between pages
    m_articleBlock = named(new QWidget(tbPalmares), "pnlArticle");
    lArt = label(m_articleBlock, "lArt", QStringLiteral("Article"));
    edCodeArt = edit(m_articleBlock, "edCodeArt", 70);
    btnArticle = dots(m_articleBlock, "btnArticle", QStringLiteral("Sélectionner un Article"));
    lArticle = nameLabel(m_articleBlock, "lArticle");
    QGridLayout* a = blockGrid(m_articleBlock);
    a->addWidget(lArt, 0, 0);
    a->addLayout(row({edCodeArt, btnArticle, lArticle}), 0, 1);
    a->setColumnMinimumWidth(0, 60);
    placeBlockOn(m_articleBlock, tbPalmares);
}

void TfrmPrint::buildSalesPurchasesPage() {
    using namespace uprint;
    tbVenteHa = addPage("tbVenteHa", QStringLiteral("Ventes/Achats"));
    const auto dates = [this](const char* from, const char* btnFrom, const char* to, const char* btnTo, QLineEdit*& f,
                              QToolButton*& bf, QLineEdit*& t, QToolButton*& bt) {
        f = edit(tbVenteHa, from, 86);
        bf = dots(tbVenteHa, btnFrom, kDateHint);
        t = edit(tbVenteHa, to, 86);
        bt = dots(tbVenteHa, btnTo, kDateHint);
        auto* r = new QHBoxLayout;
        r->addWidget(f);
        r->addWidget(bf);
        r->addSpacing(6);
        r->addWidget(t);
        r->addWidget(bt);
        r->addStretch(1);
        return r;
    };
    lVentes = label(tbVenteHa, "lVentes", QStringLiteral("Ventes : "));
    lAchats = label(tbVenteHa, "lAchats", QStringLiteral("Achats : "));
    cmbMoisV = combo(tbVenteHa, "cmbMoisV", monthItems());
    cmbMoisH = combo(tbVenteHa, "cmbMoisH", monthItems());
    chkDetail = check(tbVenteHa, "chkDetail", QStringLiteral("Avec détail"));
    chkDetail->setChecked(true);
    m_grid->addWidget(lVentes, 0, 0, 1, 2);
    m_grid->addLayout(
        dates("DateDebV", "btnDateDebV", "DateFinV", "btnDateFinV", DateDebV, btnDateDebV, DateFinV, btnDateFinV), 1, 0,
        1, 2);
    m_grid->addWidget(cmbMoisV, 2, 0, 1, 2);
    m_grid->addWidget(lAchats, 3, 0, 1, 2);
    m_grid->addLayout(
        dates("DateDebH", "btnDateDebH", "DateFinH", "btnDateFinH", DateDebH, btnDateDebH, DateFinH, btnDateFinH), 4, 0,
        1, 2);
    m_grid->addWidget(cmbMoisH, 5, 0, 1, 2);
    m_grid->addWidget(chkDetail, 6, 0, 1, 2);
}

void TfrmPrint::buildPaymentsPages() {
    using namespace uprint;
    tbVCR = addPage("tbVCR", QStringLiteral("Versements clients"));
    lVCR1 = label(tbVCR, "lVCR1", QStringLiteral("Client : "));
    edVCR = edit(tbVCR, "edVCR", 70);
    btnVCR = dots(tbVCR, "btnVCR", QStringLiteral("Sélectionner un client"));
    lVCR = nameLabel(tbVCR, "lVCR");
    chkTypeVrsC = check(tbVCR, "chkTypeVrsC", QStringLiteral("Versements hors factures"));
    lMP = label(tbVCR, "lMP", QStringLiteral("Type : "));
    cmbMP = combo(tbVCR, "cmbMP", {QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Tous")});
    m_grid->addWidget(lVCR1, 0, 0);
    m_grid->addLayout(row({edVCR, btnVCR, lVCR}), 0, 1);
    m_grid->addWidget(chkTypeVrsC, 1, 0, 1, 2);
    m_grid->addWidget(lMP, 2, 0);
    m_grid->addWidget(cmbMP, 2, 1);

    tbVFR = addPage("tbVFR", QStringLiteral("Versements fournisseurs"));
    lVFR1 = label(tbVFR, "lVFR1", QStringLiteral("Fournis : "));
    edVFR = edit(tbVFR, "edVFR", 70);
    btnVFR = dots(tbVFR, "btnVFR", QStringLiteral("Sélectionner un fournisseur"));
    lVFR = nameLabel(tbVFR, "lVFR");
    chkTypeVrsF = check(tbVFR, "chkTypeVrsF", QStringLiteral("Versements hors factures"));
    m_grid->addWidget(lVFR1, 0, 0);
    m_grid->addLayout(row({edVFR, btnVFR, lVFR}), 0, 1);
    m_grid->addWidget(chkTypeVrsF, 1, 0, 1, 2);
}

void TfrmPrint::buildPackagingPage() {
    using namespace uprint;
    pgEmb = addPage("pgEmb", QStringLiteral("Emballages"));
    lTiers = heading(pgEmb, "lTiers", QStringLiteral("Tiers"));
    lCodeEmb = label(pgEmb, "lCodeEmb", QStringLiteral("Code : "));
    edClt_Emb = edit(pgEmb, "edClt_Emb", 70);
    edClt_Emb->setText(QStringLiteral("-1"));
    btnClt_Emb = dots(pgEmb, "btnClt_Emb", QStringLiteral("Sélectionner un tiers"));
    lClt_Emb = nameLabel(pgEmb, "lClt_Emb");
    m_grid->addWidget(lTiers, 0, 0, 1, 2);
    m_grid->addWidget(lCodeEmb, 1, 0);
    m_grid->addLayout(row({edClt_Emb, btnClt_Emb, nullptr}), 1, 1);
    m_grid->addWidget(lClt_Emb, 2, 0, 1, 2);
    // the commercial: a block of its own, moved onto the period page for the customer recaps
    m_commercialBlock = named(new QWidget(pgEmb), "pnlCommercial");
    lCom = label(m_commercialBlock, "lCom", QStringLiteral("Commercial : "));
    cmbCom = lookup(m_commercialBlock, "cmbCom");
    QGridLayout* c = blockGrid(m_commercialBlock);
    c->addWidget(lCom, 0, 0);
    c->addWidget(cmbCom, 0, 1);
    c->setColumnMinimumWidth(0, 60);
    placeBlockOn(m_commercialBlock, pgEmb);
}

// The period controls, on no page of their own.
void TfrmPrint::buildPeriodBlock() {
    using namespace uprint;
    m_period = named(new QWidget(tbPeriode), "pnlPeriod");
    lblDu = label(m_period, "lblDu", QStringLiteral("Du : "));
    DateDeb = edit(m_period, "DateDeb", 86);
    btnDateD = dots(m_period, "btnDateD", kDateHint);
    lblAu = label(m_period, "lblAu", QStringLiteral("Au : "));
    DateFin = edit(m_period, "DateFin", 86);
    btnDateF = dots(m_period, "btnDateF", kDateHint);
    lblMois = label(m_period, "lblMois", QStringLiteral("Mois : "));
    cmbMois = combo(m_period, "cmbMois", monthItems());
    QGridLayout* p = blockGrid(m_period);
    p->addWidget(lblDu, 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DateDeb);
    dates->addWidget(btnDateD);
    dates->addSpacing(4);
    dates->addWidget(lblAu);
    dates->addWidget(DateFin);
    dates->addWidget(btnDateF);
    dates->addStretch(1);
    p->addLayout(dates, 0, 1);
    p->addWidget(lblMois, 1, 0);
    p->addWidget(cmbMois, 1, 1);
    placePeriodOn(tbPeriode);
}

// The filter controls, moved onto page 0 or 1.
void TfrmPrint::buildFilterBlock() {
    using namespace uprint;
    m_filter = named(new QWidget(tbArt), "pnlFilter");
    lblFilter = label(m_filter, "lblFilter", QStringLiteral("Filtre"));
    edTextSearch = edit(m_filter, "edTextSearch");
    UpperAsTyped(edTextSearch);
    pnlButtons = named(new QWidget(m_filter), "pnlButtons");
    auto* letters = new QGridLayout(pnlButtons);
    letters->setContentsMargins(0, 0, 0, 0);
    letters->setSpacing(2);
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto* b = new QToolButton(pnlButtons);
        b->setObjectName(QStringLiteral("btn") + QLatin1Char(c));
        b->setText(QString(QLatin1Char(c)));
        b->setCheckable(true);
        b->setFixedSize(30, 22);
        b->setFocusPolicy(Qt::TabFocus);
        letters->addWidget(b, (c - 'A') / 9, (c - 'A') % 9);
        LetterButtons.push_back(b);
    }
    QGridLayout* f = blockGrid(m_filter);
    f->addWidget(lblFilter, 0, 0);
    f->addWidget(edTextSearch, 0, 1);
    f->addWidget(pnlButtons, 1, 0, 1, 2);
    placeBlockOn(m_filter, tbArt);
}

namespace uprint {
// Moves a block of controls into a page's column: on top, or above the
// column's closing stretch.
void moveBlock(QWidget* block, QWidget* page, bool onTop) {
    auto* v = static_cast<QVBoxLayout*>(page->layout());
    if (v->indexOf(block) >= 0) return;
    if (QWidget* old = block->parentWidget())
        if (old->layout()) old->layout()->removeWidget(block);
    v->insertWidget(onTop ? 0 : v->count() - 1, block);
    block->show();
}
} // namespace uprint

void TfrmPrint::placeBlockOn(QWidget* block, QWidget* page) { uprint::moveBlock(block, page, false); }

void TfrmPrint::placePeriodOn(QWidget* page) { uprint::moveBlock(m_period, page, true); }

void TfrmPrint::connectRules() {
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { btnPrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(TVReport, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { RunAction([&] { selectNode(node); }); });
    connect(TVReport, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (isReportNode(node)) RunAction([this] { btnPrintClick(); });
    });

    // Every period field takes a date typed as digits alone ("01122026").
    for (QLineEdit* e : {DateDeb, DateFin, DateDebV, DateFinV, DateDebH, DateFinH}) DigitsBecomeDate(e);

    // the period: a month excludes the dates and the dates the month
    connect(cmbMois, &QComboBox::currentIndexChanged, this, [this] { monthRule(); });
    connect(DateDeb, &QLineEdit::textChanged, this, [this] { datesRule(); });
    connect(DateFin, &QLineEdit::textChanged, this, [this] { datesRule(); });
    connect(cmbMoisV, &QComboBox::currentIndexChanged, this, [this] { pageSevenMonthRule(true); });
    connect(cmbMoisH, &QComboBox::currentIndexChanged, this, [this] {
        pageSevenMonthRule(false);
        // the sales are compared with the month after the purchases
        cmbMoisV->setCurrentIndex(qMin(cmbMoisH->currentIndex() + 1, 12));
    });
    for (QLineEdit* e : {DateDebV, DateFinV})
        connect(e, &QLineEdit::textChanged, this, [this] { pageSevenDatesRule(true); });
    for (QLineEdit* e : {DateDebH, DateFinH})
        connect(e, &QLineEdit::textChanged, this, [this] { pageSevenDatesRule(false); });

    // the family to keep and the family to leave out exclude each other
    connect(cmbFam, &TLookupCombo::closedUp, this, [this] { familyRule(true); });
    connect(cmbFamEx, &TLookupCombo::closedUp, this, [this] { familyRule(false); });
    connect(cmbFam_Palm, &TLookupCombo::closedUp, this, [this] {
        if (cmbFam_Palm->Key() != -1) {
            edCodeArt->clear();
            lArticle->clear();
        }
    });
    connect(edCodeArt, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) lArticle->clear();
    });

    // the letters: red while down, usable while the filter is empty
    for (QToolButton* b : LetterButtons)
        connect(b, &QToolButton::toggled, b, [b](bool down) {
            QPalette p = b->palette();
            p.setColor(QPalette::ButtonText,
                       down ? QColor(Qt::red) : QApplication::palette().color(QPalette::ButtonText));
            b->setPalette(p);
        });
    connect(edTextSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        for (QToolButton* b : LetterButtons) b->setEnabled(t.isEmpty());
    });

    connect(cmbCaisse, &QComboBox::activated, this, [this](int i) { RunAction([&] { fillUsers(i); }); });

    // pickers
    connect(btnFind, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            // Every customer: an empty code (a code must name a customer).
            edCode->clear();
            ledClient->setText(QStringLiteral("Tous les Clients"));
            pickParty(false, -1, [this](int id, const QString& name) {
                edCode->setText(QString::number(id));
                ledClient->setText(name);
            });
        });
    });
    connect(btnClient, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            bool ok = false;
            const int on = edCode->text().trimmed().toInt(&ok);
            pickParty(false, ok ? on : -1, [this](int id, const QString& name) {
                edCodeClt->setText(QString::number(id));
                lClient->setText(name);
            });
        });
    });
    connect(btnArticle, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            edCodeArt->clear();
            lArticle->clear();
            pickArticle([this](qint64 id, const QString& desig) {
                edCodeArt->setText(QString::number(id));
                lArticle->setText(desig);
                cmbFam_Palm->setCurrentIndex(-1); // an article replaces the family
            });
        });
    });
    connect(btnGetArt, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            GetArtTag = -1;
            lDesig->clear();
            pickArticle([this](qint64 id, const QString& desig) {
                GetArtTag = id;
                lDesig->setText(desig);
            });
        });
    });
    connect(btnFindFour, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            edFour->clear();
            lFour->clear();
            pickParty(true, -1, [this](int id, const QString& name) {
                edFour->setText(QString::number(id));
                lFour->setText(name);
            });
        });
    });
    for (const bool supplier : {false, true}) {
        QToolButton* b = supplier ? btnVFR : btnVCR;
        connect(b, &QToolButton::clicked, this, [this, supplier] {
            RunAction([&] {
                QLineEdit* code = supplier ? edVFR : edVCR;
                QLabel* name = supplier ? lVFR : lVCR;
                code->clear();
                name->clear();
                pickParty(supplier, -1, [&](int id, const QString& n) {
                    code->setText(QString::number(id));
                    name->setText(n);
                });
            });
        });
    }
    connect(btnClt_Emb, &QToolButton::clicked, this, [this] {
        RunAction([this] {
            const bool supplier = CatalogueShownFor(SelectedReportCode) & catalogue::PackagingSuppliers;
            edClt_Emb->setText(QStringLiteral("-1"));
            lClt_Emb->setText(supplier ? QStringLiteral("Tous les fournisseurs") : QStringLiteral("Tous les clients"));
            pickParty(supplier, -1, [this](int id, const QString& name) {
                edClt_Emb->setText(QString::number(id));
                lClt_Emb->setText(name);
            });
        });
    });
    const std::pair<QToolButton*, QLineEdit*> calendars[] = {{btnDateD, DateDeb},     {btnDateF, DateFin},
                                                             {btnDateDebV, DateDebV}, {btnDateFinV, DateFinV},
                                                             {btnDateDebH, DateDebH}, {btnDateFinH, DateFinH}};
    for (const auto& [b, ed] : calendars)
        connect(b, &QToolButton::clicked, this, [this, ed = ed] { RunAction([&] { pickCalendar(ed); }); });
}

// ---------------------------------------------------------------- pickers

void TfrmPrint::pickParty(bool supplier, int positionOn, const std::function<void(int, const QString&)>& chosen) {
    if (supplier) {
        TfrmListFour dlg(this);
        dlg.PickMode = true;
        dlg.IdFour = positionOn;
        if (ShowModal(&dlg) == QDialog::Accepted) chosen(dlg.IdFour, dlg.FourName);
    } else {
        TfrmListClient dlg(this);
        dlg.PickMode = true;
        dlg.IdClient = positionOn;
        if (ShowModal(&dlg) == QDialog::Accepted) chosen(dlg.IdClient, dlg.ClientName);
    }
}

void TfrmPrint::pickArticle(const std::function<void(qint64, const QString&)>& chosen) {
    TfrmListArticle dlg(this);
    dlg.PickMode = true;
    dlg.IdArt = -1;
    if (ShowModal(&dlg) == QDialog::Accepted) chosen(dlg.IdArt, dlg.Desig);
}

void TfrmPrint::pickCalendar(QLineEdit* ed) {
    TfrmCalendar dlg(this);
    const QDate d = uprint::typedDate(ed->text());
    if (d.isValid()) dlg.myCalend->setSelectedDate(d);
    if (ShowModal(&dlg) == 1) ed->setText(FormatDate(dlg.myCalend->selectedDate()));
}

// ---------------------------------------------------------------- rules

void TfrmPrint::monthRule() {
    const bool dates = cmbMois->currentIndex() <= 0;
    uprint::enable({DateDeb, DateFin, btnDateD, btnDateF}, dates);
    paintColours();
}

void TfrmPrint::datesRule() {
    cmbMois->setEnabled(DateDeb->text().isEmpty() && DateFin->text().isEmpty());
    paintColours();
}

void TfrmPrint::pageSevenMonthRule(bool sales) {
    QComboBox* month = sales ? cmbMoisV : cmbMoisH;
    const bool dates = month->currentIndex() <= 0;
    if (sales)
        uprint::enable({DateDebV, DateFinV, btnDateDebV, btnDateFinV}, dates);
    else
        uprint::enable({DateDebH, DateFinH, btnDateDebH, btnDateFinH}, dates);
    paintColours();
}

void TfrmPrint::pageSevenDatesRule(bool sales) {
    if (sales)
        cmbMoisV->setEnabled(DateDebV->text().isEmpty() && DateFinV->text().isEmpty());
    else
        cmbMoisH->setEnabled(DateDebH->text().isEmpty() && DateFinH->text().isEmpty());
    paintColours();
}

void TfrmPrint::familyRule(bool keptChanged) {
    if (keptChanged)
        cmbFamEx->setEnabled(cmbFam->Key() == -1);
    else
        cmbFam->setEnabled(cmbFamEx->Key() == -1);
    paintColours();
}

void TfrmPrint::paintColours() {
    for (QWidget* w : std::initializer_list<QWidget*>{DateDeb, DateFin, cmbMois, DateDebV, DateFinV, cmbMoisV, DateDebH,
                                                      DateFinH, cmbMoisH, cmbFam, cmbFamEx})
        uprint::colour(w);
}

// cmbUser's list: 0 none (every user), 1 the invoicing users by code, 2 the
// till vendors, 3 the drivers.
void TfrmPrint::fillUsers(int kind) {
    if (kind == 0) {
        cmbUser->setCurrentIndex(-1);
        uprint::enable({cmbUser, lUser}, false);
        return;
    }
    uprint::enable({cmbUser, lUser}, true);
    switch (kind) {
    case 1:
        lUser->setText(QStringLiteral("Facturier : "));
        cmbUser->Fill(
            QStringLiteral("SELECT USER_ID, NOM ||  '  ' || PRENOM AS NOMPRENOM FROM T_USERS ORDER BY NOM, PRENOM"));
        break;
    case 2:
        lUser->setText(QStringLiteral("Vendeur : "));
        cmbUser->Fill(QStringLiteral(
            "SELECT ID_VENDOR, NOM ||  '  ' || PRENOM AS NOMPRENOM FROM T_VENDORS ORDER BY NOM, PRENOM"));
        break;
    default:
        lUser->setText(QStringLiteral("Chauffeur : "));
        cmbUser->Fill(QStringLiteral("SELECT ID_CHAUF, NOM AS NOMPRENOM FROM FCHAUF ORDER BY NOMPRENOM"));
        break;
    }
}

// ---------------------------------------------------------------- showing and closing

void TfrmPrint::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    RunAction([this] { formShow(); });
}

void TfrmPrint::formShow() {
    paintColours();
    cmbPaper->setCurrentIndex(0);
    for (TLookupCombo* c : {cmbFamEx, cmbFam, cmbFamNw, cmbFam_Palm, cmbFamDep}) c->setCurrentIndex(-1);
    readIni();
    cmbTypeFact1->setCurrentIndex(0);
    cmbMP->setCurrentIndex(0);
    cmbMois->setEnabled(DateDeb->text().isEmpty());
    paintColours();
    openLists();
    BuildReportTree();
    selectSecondNode();
}

void TfrmPrint::readIni() {
    const IniFile ini(DossierIniFile());
    const int last = ini.ReadInteger(uprint::kSection, QStringLiteral("LSTPRINT"), 0);
    DateDeb->setText(ini.ReadString(uprint::kSection, QStringLiteral("DEB")));
    DateFin->setText(ini.ReadString(uprint::kSection, QStringLiteral("FIN")));
    // Days kept from another exercise give way to this one (no days: the month list).
    if (!DateDeb->text().trimmed().isEmpty() || !DateFin->text().trimmed().isEmpty()) {
        const KeptPeriodTexts period =
            KeptPeriodInYear(DateDeb->text(), DateFin->text(), WC().ExerciseYear, SessionToday());
        DateDeb->setText(period.from);
        DateFin->setText(period.to);
    }
    {
        const QSignalBlocker block(cmbMois);
        const int month = ini.ReadInteger(uprint::kSection, QStringLiteral("MOIS"), last);
        cmbMois->setCurrentIndex(month >= 0 && month <= 12 ? month : 0);
    }
    const int type = ini.ReadInteger(uprint::kSection, QStringLiteral("TYPEFACT"), 0);
    cmbTypeFact->setCurrentIndex(type >= 0 && type < cmbTypeFact->count() ? type : 0);
    ledClient->setText(ini.ReadString(uprint::kSection, QStringLiteral("CLIENT")));
    edCode->setText(ini.ReadString(uprint::kSection, QStringLiteral("CODECLIENT")));
    edCodeClt->setText(ini.ReadString(uprint::kSection, QStringLiteral("CODECLIENT1")));
    lClient->setText(ini.ReadString(uprint::kSection, QStringLiteral("CLIENT1")));
    edCodeArt->setText(ini.ReadString(uprint::kSection, QStringLiteral("CODEART")));
    lArticle->setText(ini.ReadString(uprint::kSection, QStringLiteral("ART")));
    edFour->setText(ini.ReadString(uprint::kSection, QStringLiteral("CODEFOUR")));
    lFour->setText(ini.ReadString(uprint::kSection, QStringLiteral("NOMFOUR")));
}

void TfrmPrint::writeIni() {
    IniFile ini(DossierIniFile());
    ini.WriteString(uprint::kSection, QStringLiteral("DEB"), DateDeb->text());
    ini.WriteString(uprint::kSection, QStringLiteral("FIN"), DateFin->text());
    ini.WriteInteger(uprint::kSection, QStringLiteral("MOIS"), qMax(0, cmbMois->currentIndex()));
    ini.WriteInteger(uprint::kSection, QStringLiteral("TYPEFACT"), qMax(0, cmbTypeFact->currentIndex()));
    ini.WriteString(uprint::kSection, QStringLiteral("CODECLIENT"), edCode->text());
    ini.WriteString(uprint::kSection, QStringLiteral("CLIENT"), ledClient->text());
    ini.WriteString(uprint::kSection, QStringLiteral("CODECLIENT1"), edCodeClt->text());
    ini.WriteString(uprint::kSection, QStringLiteral("CLIENT1"), lClient->text());
    ini.WriteInteger(uprint::kSection, QStringLiteral("IDFAM_PALM"), int(cmbFam_Palm->Key()));
    ini.WriteString(uprint::kSection, QStringLiteral("CODEART"), edCodeArt->text());
    ini.WriteString(uprint::kSection, QStringLiteral("ART"), lArticle->text());
    ini.WriteString(uprint::kSection, QStringLiteral("CODEFOUR"), edFour->text());
    ini.WriteString(uprint::kSection, QStringLiteral("NOMFOUR"), lFour->text());
}

void TfrmPrint::openLists() {
    const QString families = QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE");
    for (TLookupCombo* c : {cmbFam, cmbFamEx, cmbFamNw, cmbFam_Palm}) c->Fill(families);
    cmbFamDep->Fill(QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM_DEP ORDER BY LIBELLE"));
    cmbCom->Fill(QStringLiteral("SELECT ID_COM, NOM FROM FCOM ORDER BY NOM"));
    cmbUser->Fill(
        QStringLiteral("SELECT ID_USER, NOM ||  '  ' || PRENOM AS NOMPRENOM FROM T_USERS ORDER BY NOM, "
                       "PRENOM"));
    cmbDepot->Fill(QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"));
    m_depotCount = cmbDepot->count();
    // the depots: offered only when there is more than one
    if (m_depotCount <= 1) {
        cmbDepot->hide();
        lDepot->hide();
    }
}

void TfrmPrint::done(int r) {
    RunAction([this] { writeIni(); });
    QDialog::done(r);
}

// ---------------------------------------------------------------- the tree

void TfrmPrint::BuildReportTree() {
    BusyCursor busy;
    const std::vector<ReportTreeFamily> tree = ReadReportTree(*DM(), WC().CurrentUserId);
    {
        const QSignalBlocker block(TVReport);
        TVReport->setUpdatesEnabled(false);
        TVReport->clear();
        if (m_rootIcon.isNull()) {
            // the drawing of the nodes, made once
            m_rootFont = TVReport->font();
            m_rootFont.setPointSize(10);
            m_rootFont.setBold(true);
            m_rootFont.setUnderline(true);
            m_reportFont = TVReport->font();
            m_reportFont.setPointSize(9);
            m_rootIcon = style()->standardIcon(QStyle::SP_DirIcon);
            m_reportIcon = style()->standardIcon(QStyle::SP_FileIcon);
        }
        QList<QTreeWidgetItem*> roots;
        roots.reserve(int(tree.size()));
        for (const ReportTreeFamily& f : tree) {
            auto* r = new QTreeWidgetItem(QStringList(ReportGroupCaption(f.family)));
            r->setData(0, uprint::kFamilyRole, f.family);
            r->setData(0, uprint::kRowIdRole, qint64(-1));
            r->setFont(0, m_rootFont);
            r->setForeground(0, QColor(Qt::red));
            r->setIcon(0, m_rootIcon);
            for (const ReportTreeRow& row : f.rows) {
                auto* n = new QTreeWidgetItem(r, QStringList(row.title));
                n->setData(0, uprint::kFamilyRole, f.family);
                n->setData(0, uprint::kRowIdRole, row.id);
                n->setFont(0, m_reportFont);
                n->setForeground(0, QColor(Qt::black));
                n->setIcon(0, m_reportIcon);
            }
            roots << r;
        }
        TVReport->addTopLevelItems(roots);
        if (!roots.isEmpty()) roots.first()->setExpanded(true);
        TVReport->setUpdatesEnabled(true);
    }
}

void TfrmPrint::selectSecondNode() {
    // the node at absolute position 1: the first report of the first family
    // when that family shows one, else the second family
    QTreeWidgetItem* second = nullptr;
    if (QTreeWidgetItem* first = TVReport->topLevelItem(0))
        second = first->childCount() > 0 ? first->child(0) : TVReport->topLevelItem(1);
    if (second)
        TVReport->setCurrentItem(second);
    else
        selectNode(nullptr);
}

bool TfrmPrint::isReportNode(const QTreeWidgetItem* node) const { return node && node->parent(); }

void TfrmPrint::selectNode(QTreeWidgetItem* node) {
    const bool report = isReportNode(node);
    pgControl->setEnabled(report);
    btnPrint->setEnabled(report);
    m_rowFound = false;
    if (!report) return;

    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT * FROM RAPPORT WHERE (GROUPE_ID=:GROUPE_ID) AND "
                               "(TITRE=:TITRE) ORDER BY CODE, ID_RAPPORT"));
    q.ParamByName(QStringLiteral("GROUPE_ID")).AsInteger(node->data(0, uprint::kFamilyRole).toInt());
    q.ParamByName(QStringLiteral("TITRE")).AsString(node->text(0));
    q.Open();
    m_rowFound = !q.Eof();
    btnPrint->setEnabled(m_rowFound);
    if (!m_rowFound) return;

    m_reportId = q.FieldByName(QStringLiteral("ID_RAPPORT")).AsInteger();
    m_title = q.FieldByName(QStringLiteral("TITRE")).AsString().trimmed();
    SelectedReportNo = int(q.FieldByName(QStringLiteral("NO_RAPPORT")).AsInteger());
    SelectedReportCode = q.FieldByName(QStringLiteral("RAPPORT")).AsString().trimmed();
    const bool paper = q.FieldByName(QStringLiteral("PAPER")).AsInteger() == 1;
    uprint::enable({cmbPaper, lPaper}, paper);
    const int pageNo = int(q.FieldByName(QStringLiteral("NO_PAGE")).AsInteger());
    const int periode = int(q.FieldByName(QStringLiteral("PERIODE")).AsInteger());
    q.Close();

    // the row's page alone shows its tab, with the row's title
    const int shown = pageNo >= 0 && pageNo < pgControl->count() ? pageNo : 0;
    for (int i = 0; i < pgControl->count(); ++i) pgControl->setTabVisible(i, i == shown);
    pgControl->setCurrentIndex(shown);
    pgControl->setTabText(shown, m_title);

    showCriteria(CatalogueShownFor(SelectedReportCode));
    cmbTri->setCurrentIndex(0);
    QWidget* active = pgControl->widget(shown);
    if (shown == 0 || shown == 1) placeBlockOn(m_filter, active);
    applyPeriodRules(periode);
    if (m_depotCount <= 1) {
        cmbDepot->hide();
        lDepot->hide();
    }
    // Blocks moved onto the page join the end of the tab chain: put it back in
    // the order of the screen, so Tab from the tree reaches the dates first.
    if (active->layout()) active->layout()->activate();
    SortTabOrderByScreen(this);
}

// The criteria controls the row's declaration shows, the blocks it moves and
// the set-ups it asks for (catalogue::Shown).
void TfrmPrint::showCriteria(unsigned shown) {
    using namespace catalogue;
    const std::pair<unsigned, std::vector<QWidget*>> controls[] = {
        {Depot, {cmbDepot, lDepot}},
        {Family, {cmbFamNw, lCmbFamNw}},
        {ProfitArticle, {lArt1, btnGetArt, lDesig, shpArt}},
        {PalmFamily, {cmbFam_Palm, lFam_Palm}},
        {InvoicingUser | Driver, {cmbUser, lUser}},
        {InvoicingUser, {cmbCaisse, lCaisse}},
        {Sort, {cmbTri, lblTri}},
        {Supplier, {lFour, lFour1, edFour, btnFindFour}},
        {CustomerPayments, {lVCR, lVCR1, edVCR, btnVCR}},
        {SupplierPayments, {lVFR, lVFR1, edVFR, btnVFR}},
        {CustomerDetail, {chkWithDetail1}},
        {PalmCustomer, {edCodeClt, btnClient, lClient, lClient1}},
    };
    for (const auto& [flags, widgets] : controls)
        for (QWidget* w : widgets) w->setVisible((shown & flags) != 0);
    placeBlockOn(m_commercialBlock, shown & SalesmanOnPeriodPage ? tbPeriode : pgEmb);
    placeBlockOn(m_articleBlock,
                 shown & ArticleOnCustomerPage     ? tbClient
                     : shown & ArticleOnPeriodPage ? tbPeriode
                                                   : tbPalmares);

    for (QWidget* w : std::initializer_list<QWidget*>{DateDeb, btnDateD, lblDu, cmbMois, lblMois}) w->show();
    uprint::enable({lTypeFact, cmbTypeFact}, !(shown & NoDocumentType));
    if (shown & InvoicingUser) {
        cmbCaisse->setCurrentIndex(1);
        fillUsers(1);
    } else if (shown & Driver) {
        fillUsers(3);
    }
    if (shown & EndDateOnly) endDateOnly();
}

void TfrmPrint::endDateOnly() {
    const int year = WC().ExerciseYear > 0 ? WC().ExerciseYear : SessionToday().year();
    DateFin->setText(FormatDate(YearPeriodEnd(year, SessionToday())));
    uprint::enable({DateFin, btnDateF}, true);
    {
        const QSignalBlocker block(cmbMois);
        cmbMois->setCurrentIndex(0);
    }
    cmbMois->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{DateDeb, btnDateD, lblDu, cmbMois, lblMois}) w->hide();
    DateDeb->setText(FormatDate(QDate(year, 1, 1)));
}

void TfrmPrint::applyPeriodRules(int periode) {
    const bool on = periode == 1;
    uprint::enable({DateDeb, DateFin, btnDateD, btnDateF, lblDu, lblAu, cmbMois, lblMois}, on);
    if (on) {
        monthRule();
        placePeriodOn(pgControl->currentWidget());
    }
    paintColours();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------- keys

void TfrmPrint::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F9: RunAction([this] { btnPrintClick(); }); return;
    case Qt::Key_Escape: close(); return;
    default: QDialog::keyPressEvent(e);
    }
}

bool TfrmPrint::eventFilter(QObject* watched, QEvent* event) {
    // the window sees the keys before its controls do
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        if (w && w->window() == this && k->modifiers() == Qt::NoModifier &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F9 || key == Qt::Key_Escape)) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- printing

CatalogueCriteria TfrmPrint::Criteria() const {
    CatalogueCriteria c;
    c.reportNo = SelectedReportNo;
    c.reportCode = SelectedReportCode;
    c.title = m_title;
    c.reportId = m_rowFound ? m_reportId : -1;
    c.exerciseYear = WC().ExerciseYear;
    c.paper = cmbPaper->isEnabled() ? cmbPaper->currentIndex() : 255;
    c.periodText = PeriodText;

    c.dateDebText = DateDeb->text();
    c.dateFinText = DateFin->text();
    c.dateDebEnabled = DateDeb->isEnabled();
    c.month = qMax(0, cmbMois->currentIndex());
    const CataloguePeriod dates = uprint::datesOf(DateDeb, DateFin);
    const CataloguePeriod month = uprint::monthOf(c.month, c.exerciseYear);
    c.periodA = !DateDeb->text().trimmed().isEmpty() ? dates : month;
    c.periodB = DateDeb->isEnabled() ? dates : month;
    c.periodC = dates;
    c.endDate = uprint::typedDate(DateFin->text());

    c.family = cmbFam->Key();
    c.familyName = cmbFam->currentText();
    c.excludedFamily = cmbFamEx->Key();
    c.excludedFamilyName = cmbFamEx->currentText();
    c.filterText = edTextSearch->text().trimmed().toUpper();
    for (const QToolButton* b : LetterButtons)
        if (b->isChecked()) c.letters += b->text();
    c.depot = cmbDepot->Key();
    c.depotName = cmbDepot->currentText();

    c.customerCode = edCode->text();
    c.customerName = ledClient->text();
    c.withDetail1 = chkWithDetail1->isChecked();

    c.typeFact = qMax(0, cmbTypeFact->currentIndex());
    c.typeFactText = cmbTypeFact->currentText();
    c.withDetail = chkWithDetail->isChecked();
    c.caisse = qMax(0, cmbCaisse->currentIndex());
    c.userKey = cmbUser->KeyText();
    c.userName = cmbUser->currentText();

    c.sort = qMax(0, cmbTri->currentIndex());
    c.supplierCode = edFour->text();
    c.supplierName = lFour->text();
    c.familyNw = cmbFamNw->Key();
    c.familyNwName = cmbFamNw->currentText();
    c.profitArticle = GetArtTag;
    c.profitArticleName = lDesig->text();

    c.expenseFamily = cmbFamDep->Key();
    c.expenseFamilyName = cmbFamDep->currentText();
    c.expenseDetail = chkDetDep->isChecked();

    c.palmCustomerCode = edCodeClt->text();
    c.palmCustomerName = lClient->text();
    c.articleCode = edCodeArt->text();
    c.articleName = lArticle->text();
    c.palmFamily = cmbFam_Palm->Key();
    c.palmFamilyName = cmbFam_Palm->currentText();

    c.salesFromText = DateDebV->text();
    c.salesToText = DateFinV->text();
    c.salesDatesEnabled = DateDebV->isEnabled();
    c.salesMonth = qMax(0, cmbMoisV->currentIndex());
    c.purchasesFromText = DateDebH->text();
    c.purchasesToText = DateFinH->text();
    c.purchasesDatesEnabled = DateDebH->isEnabled();
    c.purchasesMonth = qMax(0, cmbMoisH->currentIndex());
    c.detail7 = chkDetail->isChecked();

    c.vcrCode = edVCR->text();
    c.vcrName = lVCR->text();
    c.vcrOutsideInvoices = chkTypeVrsC->isChecked();
    c.paymentType = qMax(0, cmbMP->currentIndex());
    c.vcrShown = !edVCR->isHidden();
    c.vfrCode = edVFR->text();
    c.vfrName = lVFR->text();
    c.vfrOutsideInvoices = chkTypeVrsF->isChecked();
    c.vfrShown = !edVFR->isHidden();

    c.packagingPartyCode = edClt_Emb->text();
    c.packagingPartyName = lClt_Emb->text();
    c.commercial = cmbCom->Key();
    c.commercialName = cmbCom->currentText();
    // The codes typed are looked up in the dossier when the checks ask.
    c.codeExists = [](CatalogueCriteria::CodeTable table, qint64 id) {
        using T = CatalogueCriteria::CodeTable;
        // Customer and supplier ids are SMALLINTs, article ids INTEGERs.
        if (id < 0 || id > (table == T::Article ? qint64(INT32_MAX) : qint64(32767))) return false;
        const QString sql = table == T::Customer ? QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT=:ID")
            : table == T::Supplier               ? QStringLiteral("SELECT COUNT(*) FROM FFR WHERE ID_FOUR=:ID")
                                                 : QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=:ID");
        fb::Query q(DM()->NARDEX, sql);
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        return q.FieldByIndex(0).AsInteger() > 0;
    };
    return c;
}

void TfrmPrint::btnPrintClick() {
    ReportPaper = cmbPaper->isEnabled() ? cmbPaper->currentIndex() : 255;
    SetLocaleFormats();
    if (!isReportNode(TVReport->currentItem()) || !m_rowFound) return;

    if (DateDeb->isEnabled()) {
        if (!uprint::typedDate(DateDeb->text()).isValid()) {
            InfoBox(QStringLiteral("La Date de début période est incorrecte !"));
            DateDeb->setFocus();
            return;
        }
        if (!uprint::typedDate(DateFin->text()).isValid()) {
            InfoBox(QStringLiteral("La Date de fin période est incorrecte !"));
            DateFin->setFocus();
            return;
        }
        PeriodText = listing::PeriodCaption(uprint::typedDate(DateDeb->text()), uprint::typedDate(DateFin->text()));
    } else if (cmbMois->currentIndex() > 0) {
        const int year = WC().ExerciseYear;
        PeriodText = listing::MonthCaption(cmbMois->currentIndex(), year);
        if (const auto b = listing::MonthBounds(cmbMois->currentIndex(), year)) {
            DateDeb->setText(FormatDate(b->first));
            DateFin->setText(FormatDate(b->second));
        }
    }

    // The dispatch says why it refuses and puts the focus on the control at fault.
    DispatchCatalogueReport(Criteria(), this);
}

// ---------------------------------------------------------------- the menu item

void OpenReportCatalogue(QWidget* parent) {
    if (!AskProgramPassword()) return;
    auto dlg = std::make_unique<TfrmPrint>(parent);
    frmPrint = dlg.get();
    struct Clear {
        ~Clear() { frmPrint = nullptr; }
    } clear;
    ShowModal(dlg.get());
}
