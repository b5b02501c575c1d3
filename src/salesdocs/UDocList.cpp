/*
 * Shows a dated list of one kind of document, driven by a DocListConfig that names its tables,
 * columns, menus and colours. The first show event runs openFirst; filters, edits and database
 * events then work from the shared ListFilter and m_terms. openTerms stores the conditions,
 * readNumberBound may add a limit on the numbers, and listTerms joins them for the grid, while
 * counts and totals leave that limit out. The row count follows the first screen, from a timer or
 * along with the running total. Listing printers, the basket exporter and table checks are plugged
 * in through registration functions.
 */
#include "salesdocs/UDocList.h"
#include "core/HookSlots.h"

#include <QFontMetrics>
#include <map>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "documents/UFilterFact.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "masterdata/UClient.h"
#include "masterdata/UFour.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "printing/URptBL.h"
#include "printing/URptFactProf.h"
#include "printing/URptFact_Avoir_F.h"
#include "printing/RunLayout.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "ui/Modal.h"
#include "ui/ListTotal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// The header tables with an index on (DFACT, NOFACT) both ways, where a period's
// lowest and highest numbers are found day by day. Their documents keep one
// sequence of numbers whatever the invoices' numbering (the daily second
// number is the invoices' own): the list's order and its bound are on NOFACT
// in every dossier.
const QStringList kNumberBoundTables = {QStringLiteral("FENT_L"), QStringLiteral("FENT_H")};

// The map is created on first use, so a printer registered while other static objects are being
// built still finds it ready.
std::map<QString, DocListingPrinter>& listingPrinters() {
    static std::map<QString, DocListingPrinter> p;
    return p;
}
HookSlot<BasketExporter> g_basketExporter("BasketExporter");
QMap<QString, std::function<void()>>& tablesChecks() {
    static QMap<QString, std::function<void()>> m;
    return m;
}

const QColor kNegative(251, 231, 170);
const QColor kInBasket(202, 233, 255);

} // namespace

// Reads the party's name through a subquery instead of a join, so a document whose party is
// missing is still listed, with an empty name. For columns "ID_FACT" and table "FENT_L" on the
// client side it gives "SELECT ID_FACT, (SELECT P.NOM FROM FCL P WHERE
// P.ID_CLIENT=FENT_L.ID_CLIENT) AS NOM FROM FENT_L". No WHERE is added, so the list can attach its
// own conditions.
QString DocListSelect(const QString& columns, const QString& table, bool supplier) {
    const QString party = supplier ? QStringLiteral("(SELECT P.NOM FROM FFR P WHERE P.ID_FOUR=%1.ID_FOUR) AS NOM")
                                   : QStringLiteral("(SELECT P.NOM FROM FCL P WHERE P.ID_CLIENT=%1.ID_CLIENT) AS NOM");
    return QStringLiteral("SELECT ") + columns + QStringLiteral(", ") + party.arg(table) + QStringLiteral(" FROM ") +
        table;
}

// Turns the stored codes 0 to 4 into their names inside the statement; a null or another code
// falls to the ELSE branch and shows three question marks. The names are put between quotes as
// they are, so none may hold an apostrophe.
QString DocListPaymentModeColumn() {
    QString e = QStringLiteral("CASE MP");
    for (int i = 0; i < 5; ++i) e += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(PaymentModeNames[i]);
    // Without the backslashes, two question marks followed by the quote could be read as a
    // trigraph.
    return e + QStringLiteral(" ELSE '\?\?\?' END AS LMP");
}

// The number column must stay first, as ListBLConfig renames it through front(). TOT and LMP are
// asked for by flags, and a list that sets them needs those aliases in its select.
std::vector<TListFrame::Column> DocListColumns(const QString& party, bool total, bool paymentMode) {
    std::vector<TListFrame::Column> c = {{QStringLiteral("NOFACT"), QStringLiteral("No Fact.")},
                                         {QStringLiteral("DFACT"), QStringLiteral("Date")},
                                         {QStringLiteral("NOM"), party}};
    if (total) c.push_back({QStringLiteral("TOT"), QStringLiteral("Total T.T.C")});
    if (paymentMode) c.push_back({QStringLiteral("LMP"), QStringLiteral("Paiement")});
    return c;
}

void DocListBasketWords(DocListConfig& c, bool invoiceWords) {
    if (invoiceWords) {
        c.basketCount = QStringLiteral(" facture(s) dans le panier");
        c.basketAlready = QStringLiteral("La facture est déjà dans le panier !");
        c.basketTooMany = QStringLiteral("Trop de factures à exporter !");
        c.basketRemoveOne = QStringLiteral("Etes-vous de vouloir retirer cette facture ?");
        c.basketRemoveAll = QStringLiteral("Etes-vous de vouloir retirer toutes ces factures ?");
    } else {
        c.basketCount = QStringLiteral(" B.L(s) dans le panier");
        c.basketAlready = QStringLiteral("Le B.L est déjà dans le panier !");
        c.basketTooMany = QStringLiteral("Trop de B.L à exporter !");
        c.basketRemoveOne = QStringLiteral("Etes-vous de vouloir retirer ce B.L ?");
        c.basketRemoveAll = QStringLiteral("Etes-vous de vouloir retirer toutes ces B.Ls ?");
    }
}

// `side` is copied into the printing function, because that function outlives this call inside the
// list's config. The `true` is the skipWhenEmpty flag: with no current row nothing is printed.
DocListPrint CreditNotePrint(const QString& side) {
    return {QStringLiteral("mnPrintAvoir"), QStringLiteral("l'Avoir Financier"), true,
            [side](QWidget* parent, qint64 id) {
                TfrmRptFact_Avoir_F rpt;
                rpt.Side = side;
                rpt.IdFact = id;
                RunLayout(rpt, parent);
            }};
}

// An empty printer removes the entry instead of storing it, so HasDocListingPrinter answers true
// only for a table that has a printer to run.
void SetDocListingPrinter(const QString& headerTable, DocListingPrinter printer) {
    if (printer)
        listingPrinters()[headerTable] = std::move(printer);
    else
        listingPrinters().erase(headerTable);
}
void SetBasketExporter(BasketExporter exporter) { g_basketExporter.set(std::move(exporter)); }
bool HasDocListingPrinter(const QString& headerTable) { return listingPrinters().count(headerTable) > 0; }
void RegisterDocTablesCheck(const QString& headerTable, std::function<void()> ensure) {
    tablesChecks()[headerTable] = std::move(ensure);
}

// ------------------------------------------------------------------ members

DocListConfig ListBLConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListBL");
    c.caption = QStringLiteral("Listing des BLs");
    c.headerTable = QStringLiteral("FENT_L");
    c.detailTable = QStringLiteral("FDET_L");
    // The expression is kept apart from the select because FilterTerms compares it again for the
    // amount limits; an alias such as TOT cannot be used in a WHERE clause.
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select = DocListSelect(
        QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MTHT, MTTVA, MT_TH, %1 AS TOT").arg(c.amountExpr),
        c.headerTable);
    c.gridName = QStringLiteral("grdListBL");
    c.columns = DocListColumns(QStringLiteral("Client"));
    c.columns.front().title = QStringLiteral("No BL"); // a delivery note's number
    c.countSuffix = QStringLiteral(" BLs");
    c.editCaption = QStringLiteral("Mise à jour BL");
    c.prints = {{QStringLiteral("mnPrintBL"), QStringLiteral("Bon de Livraison"), false, DocListPreview<TfrmRptBL>()},
                {QStringLiteral("mnPrintBLRef"), QStringLiteral("Bon de Livraison avec Réferences"), false,
                 DocListPreview<TfrmRptBL_Ref>()}};
    c.listingCaption = QStringLiteral("Listing des B.Ls");
    c.listingTitle = QStringLiteral("Listing des B.Ls");
    c.basketKind = QStringLiteral("L");
    DocListBasketWords(c, false);
    c.eventName = QStringLiteral("FENT_L UPDATED");
    return c;
}

DocListConfig ListFactProfConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListFactProf");
    c.caption = QStringLiteral("Listing des Proformas");
    c.headerTable = QStringLiteral("FENT_P");
    c.detailTable = QStringLiteral("FDET_P");
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select =
        DocListSelect(QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, MTHT, MTTVA, MT_TH, MTREMISE, "
                                     "MTTMB, %1 AS TOT, ")
                              .arg(c.amountExpr) +
                          DocListPaymentModeColumn(),
                      c.headerTable);
    c.gridName = QStringLiteral("grdListProf");
    c.columns = DocListColumns(QStringLiteral("Client"), true, true);
    // LMP is a computed text, so a sort on that column is sent to the stored code MP; the rows
    // follow the code's order, not the alphabet.
    c.sortKeys = {{QStringLiteral("LMP"), QStringLiteral("MP")}};
    c.resizableColumns = true;
    // A margin of 0 switches fitNameColumn off, so a width the user has set or saved is not
    // overwritten when the window is resized.
    c.nomMargin = 0;
    c.savedLayout = true;
    c.widenBelow = 200;
    c.countSuffix = QStringLiteral(" Proformas");
    c.printNeedsRows = false;
    c.basketNeedsRows = false;
    c.applyPaymentMode = true;
    c.editCaption = QStringLiteral("Mise à jour Facture");
    c.prints = {{QStringLiteral("mnPrintProf"), QStringLiteral("La proforma"), true, DocListPreview<TfrmRptFactProf>()},
                {QStringLiteral("mnPrintProfRef"), QStringLiteral("La proforma avec Réferences"), false,
                 DocListPreview<TfrmRptFactProf_Ref>()}};
    c.listingTitle = QStringLiteral("Listing des Proformas");
    c.basketKind = QStringLiteral("P");
    DocListBasketWords(c, true);
    // The removal and export entries start enabled, and PopMenuPopup leaves them so until the
    // basket has been used or holds something.
    c.basketRemoveEnabledAtCreation = true;
    c.basketFreedOnClose = true;
    c.eventName = QStringLiteral("FENT_P UPDATED");
    return c;
}

// Leaves basketKind, eventName and prints at their defaults; empty, they mean no export menu, no
// event listener and a print menu with the listing alone.
DocListConfig ListBC_ClientConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListBC_Client");
    c.caption = QStringLiteral("Listing des BCs Client");
    c.headerTable = QStringLiteral("FENT_C_CLT");
    c.detailTable = QStringLiteral("FDET_C_CLT");
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select = DocListSelect(
        QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MTHT, MTTVA, %1 AS TOT").arg(c.amountExpr),
        c.headerTable);
    c.gridName = QStringLiteral("grdListBC_Client");
    c.columns = DocListColumns(QStringLiteral("Client"));
    c.countSuffix = QStringLiteral(" BLs");
    c.basketNeedsRows = false;
    c.editCaption = QStringLiteral("Mise à jour BL");
    c.listingCaption = QStringLiteral("Listing des B.Cs Client");
    c.listingTitle = QStringLiteral("Listing des B.Cs Client");
    return c;
}

DocListConfig ListFact_Avoir_FConfig() {
    DocListConfig c;
    c.objectName = QStringLiteral("frmListFact_Avoir_F");
    c.caption = QStringLiteral("Listing des Avoirs financiers");
    c.headerTable = QStringLiteral("FENT_AF");
    c.detailTable = QStringLiteral("FDET_AF");
    c.amountExpr = DocTotalSqlOf(c.headerTable);
    c.select =
        DocListSelect(QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, MTHT, MTTVA, MT_TH, MTREMISE, "
                                     "MTTMB, %1 AS TOT, ")
                              .arg(c.amountExpr) +
                          DocListPaymentModeColumn(),
                      c.headerTable);
    c.gridName = QStringLiteral("grdFact");
    c.columns = DocListColumns(QStringLiteral("Client"), true, true);
    c.sortKeys = {{QStringLiteral("LMP"), QStringLiteral("MP")}};
    c.nomMargin = 390;
    c.widenBelow = 200;
    c.countSuffix = QStringLiteral(" Avoirs");
    c.printNeedsRows = false;
    c.basketNeedsRows = false;
    c.applyPaymentMode = true;
    c.editCaption = QStringLiteral("Mise à jour Avoir");
    c.prints = {CreditNotePrint(QStringLiteral("C"))};
    c.listingCaption = QStringLiteral("Le listing");
    c.listingTitle = QStringLiteral("Listing des Avoirs Financiers");
    c.paint = DocListConfig::Paint::Negative;
    // The credit-note editor's table creation, once it registers it.
    c.ensureTables = [] {
        // The check is looked up when the list opens, not when the config is made, so the editor
        // may register it in between. Without a registered check the step does nothing.
        auto it = tablesChecks().constFind(QStringLiteral("FENT_AF"));
        if (it != tablesChecks().constEnd() && *it) (*it)();
    };
    return c;
}

// ------------------------------------------------------------------ window

TfrmDocList::TfrmDocList(DocListConfig config, QWidget* parent) : QDialog(parent), m_cfg(std::move(config)) {
    // `config` has been moved from by now, so the constructor reads m_cfg alone.
    setObjectName(m_cfg.objectName);
    setWindowTitle(m_cfg.caption);
    setMinimumWidth(440);
    resize(560, 480);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    // The order matters: buildList creates List, on which buildCommands, buildButtons, the status
    // panels and paintRows all work.
    buildSearchBar(lay);
    buildList(lay);
    buildCommands();
    buildButtons();

    // Status bar: user, count, year, basket.
    panel(0);
    panel(1);
    panel(2);
    panel(3);

    paintRows();
    // textEdited is sent for typing alone, so text set by the program starts no search.
    connect(edSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { RunAction([this, t] { SearchNumber(t); }); });
    addShortcuts();

    // Creation: the event listener, the window's place, the filter state reset.
    RunAction([this] {
        if (!m_cfg.eventName.isEmpty() && DM() && DM()->NARDEX.IsOpen()) {
            m_events = std::make_unique<fb::EventListener>(DM()->NARDEX, QStringList{m_cfg.eventName});
            connect(m_events.get(), &fb::EventListener::EventReceived, this,
                    [this](const QString&, int) { RunAction([this] { EventReread(); }); });
        }
    });
    RestoreFormPosition(this);
    ListFilter = DocListFilter{};
    RunAction([this] {
        // The month comes from the server's clock, or from SessionToday when there is no data
        // module or the text cannot be parsed. With working year 2023 and a server date in May,
        // the period opens on 01/05/2023, whatever the server's own year.
        const QDate server =
            DM() ? QDateTime::fromString(DM()->ServerNow(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).date() : QDate();
        const int month = server.isValid() ? server.month() : SessionToday().month();
        ListFilter.DateD = QDate(WC().ExerciseYear > 0 ? WC().ExerciseYear : SessionToday().year(), month, 1);
        ListFilter.DateF = YearPeriodEnd(WC().ExerciseYear, SessionToday());
    });
}


// The search field over the list and the running total beside it.
void TfrmDocList::buildSearchBar(QVBoxLayout* lay) {
    auto* top = new QHBoxLayout;
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    if (m_cfg.searchField) {
        top->addWidget(new QLabel(QStringLiteral("Chercher"), this));
        top->addWidget(edSearch);
    } else {
        edSearch->hide();
    }
    top->addStretch(1);
    lTotFact = new QLabel(this);
    lTotFact->setObjectName(QStringLiteral("lTotFact"));
    lTotFact->setVisible(!m_cfg.runningTotalExpr.isEmpty());
    top->addWidget(lTotFact);
    lay->addLayout(top);
}

// The list of the headers: read through its unique numbers and its dated index.
void TfrmDocList::buildList(QVBoxLayout* lay) {
    TListFrame::Config lc;
    lc.select = m_cfg.select;
    lc.orderBy = QStringLiteral("NOFACT DESC");
    lc.keyField = QStringLiteral("ID_FACT");
    lc.columns = m_cfg.columns;
    lc.gridName = m_cfg.gridName;
    lc.sortKeys = m_cfg.sortKeys;
    // Each header table keeps its numbers unique: sorted on them, the list
    // reads that index in order.
    lc.uniqueFields = {QStringLiteral("NOFACT")};
    // The dates have an index in every header table; a sort on any other
    // column sorts the rows of the period.
    lc.indexedFields = {QStringLiteral("DFACT")};
    lc.alternateRowColor.reset();
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, lc, this);
    lay->addWidget(List, 1);
    // Back in front, the rows are read again (another window may have written
    // some), unless they were read since the window lost the keyboard: after
    // the editor the list has just read them, on the row it opened.
    connect(List->model(), &QAbstractItemModel::modelReset, this, [this] { m_readSinceLeft = true; });
    List->onReturn = [this] {
        if (!m_readSinceLeft) List->reload();
    };
    // The number bound depends on the sorted column and its direction, so it is read again and the
    // conditions are replaced before the sort; otherwise the bound would belong to the former
    // order.
    List->beforeSort = [this] {
        readNumberBound();
        List->setFilterTerms(listTerms());
        showSortNote();
    };
    List->grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets eventFilter see the keys pressed in the grid, which is how typed party names are
    // caught.
    List->grid()->installEventFilter(this);
    if (!m_cfg.resizableColumns) List->grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A click on a title sorts from the first row (the frame sorts on the click).
    connect(List->grid()->horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this] { List->grid()->setCurrentIndex(QModelIndex()); });
}

// The commands of the list and of its popup menu.
void TfrmDocList::buildCommands() {
    // The edit command is the list's open command (double click, Enter).
    mnDetailsFacture = List->addCommand(QStringLiteral("Edit"), m_cfg.editCaption, 0, [this] { btnEditClick(); });
    mnDetailsFacture->setObjectName(QStringLiteral("mnDetailsFacture"));
    List->setOpenCommand(mnDetailsFacture);
    btnEdit = List->button(mnDetailsFacture);
    btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    QMenu* pop = List->popupMenu();
    pop->setObjectName(QStringLiteral("PopMenu"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { RunAction(run); });
        return a;
    };
    mnClient = item(pop, "mnClient", m_cfg.supplierSide ? QStringLiteral("Fournisseur") : QStringLiteral("Client"),
                    [this] { mnClientClick(); });
    if (m_cfg.supplierSide) mnClient->setObjectName(QStringLiteral("mnFour"));
    mnFilter = item(pop, "mnFilter", QStringLiteral("Filtrer"), [this] { btnFilterClick(); });
    mnCancelFilter =
        item(pop, "mnCancelFilter", QStringLiteral("Annuler le filtre"), [this] { mnCancelFilterClick(); });
    // When basketKind is empty these pointers stay null, so code that touches them later tests
    // mnAdd or mnRetire first.
    if (!m_cfg.basketKind.isEmpty()) {
        mnExport = pop->addMenu(QStringLiteral("Exporter ..."));
        mnExport->setObjectName(QStringLiteral("mnExport"));
        mnAdd = item(mnExport, "mnAdd", QStringLiteral("Ajouter au panier"), [this] { mnAddClick(); });
        mnAddAll = item(mnExport, "mnAddAll", QStringLiteral("Ajouter tout"), [this] { mnAddAllClick(); });
        mnRetire = item(mnExport, "mnRetire", QStringLiteral("Retirer du panier"), [this] { mnRetireClick(); });
        mnRetireAll = item(mnExport, "mnRetireAll", QStringLiteral("Retirer tout"), [this] { mnRetireAllClick(); });
        mnExporter = item(mnExport, "mnExporter", QStringLiteral("Exporter"), [this] { mnExporterClick(); });
        for (QAction* a : {mnRetire, mnRetireAll, mnExporter}) a->setEnabled(m_cfg.basketRemoveEnabledAtCreation);
    }
    if (!m_cfg.prints.empty() || !m_cfg.listingCaption.isEmpty()) {
        mnPrint = pop->addMenu(QStringLiteral("Imprimer ..."));
        mnPrint->setObjectName(QStringLiteral("mnPrint"));
        for (size_t i = 0; i < m_cfg.prints.size(); ++i) {
            const DocListPrint& p = m_cfg.prints[i];
            QAction* a = mnPrint->addAction(p.caption);
            a->setObjectName(p.name);
            // The index is captured rather than `p`, and PrintDocument finds the print again from
            // it; mnPrints follows the same order as m_cfg.prints.
            connect(a, &QAction::triggered, this, [this, i] { RunAction([this, i] { PrintDocument(int(i)); }); });
            mnPrints.push_back(a);
        }
        if (!m_cfg.listingCaption.isEmpty())
            mnPrintListing = item(mnPrint, "mnPrintListing", m_cfg.listingCaption, [this] { btnPrintClick(); });
    }
    pop->addSeparator();
    item(pop, "Fermer1", QStringLiteral("Fermer"), [this] { reject(); });
    connect(pop, &QMenu::aboutToShow, this, [this] { PopMenuPopup(); });
}

// The buttons under the list.
void TfrmDocList::buildButtons() {
    btnFilter = FormButton(this, "btnFilter", QStringLiteral("Fil&trer"));
    connect(btnFilter, &QPushButton::clicked, this, [this] { RunAction([this] { btnFilterClick(); }); });
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le Listing"));
    btnPrint->setVisible(!m_cfg.listingTitle.isEmpty());
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { btnPrintClick(); }); });
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnFilter, btnPrint, btnClose});
    if (QPushButton* m = List->menuButton()) m->setToolTip(QStringLiteral("Afficher un menu contextuel"));
}

// Rows painted by state.
void TfrmDocList::paintRows() {
    // Works out the state colour first and lets the basket colour replace it, except in
    // Paint::Negative lists. No value is returned when neither applies.
    List->rowColor = [this](int row) -> std::optional<QColor> {
        std::optional<QColor> c;
        const QString id = List->value(row, QStringLiteral("ID_FACT")).toString();
        switch (m_cfg.paint) {
        case DocListConfig::Paint::NegativeAndBasket:
        case DocListConfig::Paint::Negative: {
            const QVariant tot = List->value(row, QStringLiteral("TOT"));
            if (tot.metaType() == QMetaType::fromType<Money>() && tot.value<Money>() < Money()) c = kNegative;
            break;
        }
        case DocListConfig::Paint::PaymentMode:
            if (List->value(row, QStringLiteral("AVOIR")).toInt() == -1) c = kNegative;
            break;
        case DocListConfig::Paint::Alternating: c = row % 2 == 0 ? QColor(254, 254, 254) : QColor(234, 234, 234); break;
        }
        if (m_cfg.paint != DocListConfig::Paint::Negative && !m_cfg.basketKind.isEmpty() && !ExportBasket.isEmpty() &&
            ExportBasket.contains(id))
            c = kInBasket;
        return c;
    };
    if (m_cfg.paint == DocListConfig::Paint::PaymentMode)
        List->rowTextColor = [this](int row) -> std::optional<QColor> {
            if (List->value(row, QStringLiteral("AVOIR")).toInt() == -1) return std::nullopt;
            const QString mp = List->value(row, QStringLiteral("MP")).toString().trimmed();
            // Compared as text so that a missing code is not taken for 0: toInt() would turn an
            // empty value into 0 and paint it black, while here it ends in red.
            if (mp == QLatin1String("0")) return QColor(Qt::black);
            if (mp == QLatin1String("1") || mp == QLatin1String("3")) return QColor(0, 128, 0);
            return QColor(Qt::red);
        };
}

// F6 the calendar (one at a time), F5 the calculator.
void TfrmDocList::addShortcuts() {
    auto* f6 = new QAction(this);
    f6->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(f6);
    connect(f6, &QAction::triggered, this, [] {
        // Looks for an open calendar among the top-level windows, so a second F6 opens none. The
        // new one has no parent and frees itself on closing.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmCalendar*>(w)) return;
        auto* cal = new TfrmCalendar(nullptr);
        cal->setAttribute(Qt::WA_DeleteOnClose);
        cal->show();
    });
    auto* f5 = new QAction(this);
    f5->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(f5);
    connect(f5, &QAction::triggered, this, [] { RunCalculator(); });
}

bool TfrmDocList::TotalPending() const { return m_total && m_total->pending(); }

TfrmDocList::~TfrmDocList() {
    // Hidden here, while the list is whole: hiding stores the grid's layout,
    // and that write lets pending events run (the count that follows the first
    // screen among them), which must not reach a list already half destroyed.
    hide();
    // Does nothing if done() has already closed the list; it serves a window destroyed without
    // going through done(). The basket is cleared just below for lists not marked
    // basketFreedOnClose, and in closeList for the others.
    closeList();
    if (!m_cfg.basketKind.isEmpty() && !m_cfg.basketFreedOnClose) ExportBasket.clear();
}

QLabel* TfrmDocList::panel(int index) const {
    static const char* const names[] = {"pnlUser", "pnlCount", "pnlExer", "pnlBasket"};
    // An index outside 0 to 3 is pulled to the nearest end: 7 gives pnlBasket.
    return List->statusPanel(QLatin1String(names[qBound(0, index, 3)]));
}

void TfrmDocList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    // Set before openFirst runs, so a second show event arriving meanwhile does not open the list
    // again. closeList and EventReread also rely on it.
    m_shown = true;
    RunAction([this] { openFirst(); });
}

void TfrmDocList::done(int r) {
    closeList();
    QDialog::done(r);
}

// Called from both done() and the destructor; m_closed makes the second call return at once. A
// window that was never shown leaves here too, so it stores no position.
void TfrmDocList::closeList() {
    if (m_closed || !m_shown) return;
    m_closed = true;
    SaveFormPosition(this);
    m_events.reset();
    if (!m_cfg.basketKind.isEmpty() && m_cfg.basketFreedOnClose) ExportBasket.clear();
}

// Both limits are inclusive. Adding 0 to DFACT turns the column into an expression, which Firebird
// cannot match to an index on the plain column.
std::vector<TListFrame::FilterTerm> TfrmDocList::PeriodTerms() const {
    // A period that holds every document is compared on each row read rather
    // than through the date index: the index would be read from end to end
    // for nothing, and the rows come down the numbers' index alone.
    if (m_periodHoldsAll)
        return {{QStringLiteral("DFACT+0>=:DATE_D"), {{QStringLiteral("DATE_D"), ListFilter.DateD}}},
                {QStringLiteral("DFACT+0<=:DATE_F"), {{QStringLiteral("DATE_F"), ListFilter.DateF}}}};
    return {{QStringLiteral("DFACT>=:DATE_D"), {{QStringLiteral("DATE_D"), ListFilter.DateD}}},
            {QStringLiteral("DFACT<=:DATE_F"), {{QStringLiteral("DATE_F"), ListFilter.DateF}}}};
}

// Must run before openTerms when the dates may have changed: PeriodTerms takes its choice of
// comparison from it, and readNumberBound takes m_firstDate and m_nothingAfter.
void TfrmDocList::readPeriodSpan() {
    const TListFrame::PeriodSpan span =
        TListFrame::ReadPeriodSpan(DM()->NARDEX, m_cfg.headerTable, ListFilter.DateD, ListFilter.DateF);
    m_periodHoldsAll = span.holdsAll;
    m_firstDate = span.firstDate;
    m_nothingAfter = span.nothingAfter;
}

// Drops whatever bound was in force, then reads a new one only for the tables in
// kNumberBoundTables and an order on NOFACT. An empty sort field means the list's default order,
// NOFACT DESC, hence the descending flag is true in that case.
void TfrmDocList::readNumberBound() {
    m_numberBound.reset();
    const QString sorted = List->sortField();
    if (!kNumberBoundTables.contains(m_cfg.headerTable) || (!sorted.isEmpty() && sorted != QLatin1String("NOFACT")))
        return;
    m_numberBound = TListFrame::PeriodNumberBound(DM()->NARDEX, m_cfg.headerTable, ListFilter.DateD, ListFilter.DateF,
                                                  sorted.isEmpty() || List->sortDescending(), m_firstDate,
                                                  m_nothingAfter, SessionToday());
}

// Does nothing when no bound is in force. It replaces the conditions and leaves the reading to its
// callers, btnEditClick and EventReread, which go on to rereadAndCount.
void TfrmDocList::readNumberBoundAgain() {
    if (!m_numberBound) return;
    readNumberBound();
    List->setFilterTerms(listTerms());
}

// Keeps m_terms untouched and adds the bound and the typed name to a copy, so that counts and
// totals can start from the plain conditions.
std::vector<TListFrame::FilterTerm> TfrmDocList::listTerms() const {
    auto terms = m_terms;
    if (m_numberBound) terms.push_back(*m_numberBound);
    return withPartyName(std::move(terms));
}

// Starts from the period and adds one condition per filter value that is set; IdParty at -1 means
// no party was chosen and adds none.
std::vector<TListFrame::FilterTerm> TfrmDocList::FilterTerms() const {
    auto terms = PeriodTerms();
    const QString party = m_cfg.supplierSide ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
    if (ListFilter.IdParty != -1)
        terms.push_back({party + QStringLiteral("=:ID_PARTY"), {{QStringLiteral("ID_PARTY"), ListFilter.IdParty}}});
    // Index 4 is the credit-note choice, not a payment code: it tests AVOIR, while 0 to 3 test MP.
    // Another value, such as 255, adds no condition.
    if (m_cfg.creditNoteChoice && ListFilter.MPIndex == 4)
        terms.push_back({QStringLiteral("AVOIR=-1"), {}});
    else if (m_cfg.applyPaymentMode && ListFilter.MPIndex >= 0 && ListFilter.MPIndex <= 3)
        terms.push_back({QStringLiteral("MP=:MP"), {{QStringLiteral("MP"), ListFilter.MPIndex}}});
    // Zero or less means no limit: a minimum of 0 with a maximum of 500 adds the upper condition
    // alone.
    if (m_cfg.filterAmounts && ListFilter.MtMin > Money())
        terms.push_back({m_cfg.amountExpr + QStringLiteral(">=:MT_MIN"),
                         {{QStringLiteral("MT_MIN"), QVariant::fromValue(ListFilter.MtMin)}}});
    if (m_cfg.filterAmounts && ListFilter.MtMax > Money())
        terms.push_back({m_cfg.amountExpr + QStringLiteral("<=:MT_MAX"),
                         {{QStringLiteral("MT_MAX"), QVariant::fromValue(ListFilter.MtMax)}}});
    return terms;
}

// The typed text is tried as it stands and in capitals, so "dup" finds names starting with "dup"
// or "DUP". The condition is on ID_FOUR, so partyNameTyping suits only lists whose header table
// has that column.
std::vector<TListFrame::FilterTerm> TfrmDocList::withPartyName(std::vector<TListFrame::FilterTerm> terms) const {
    if (m_cfg.partyNameTyping && !PartySearchText.isEmpty())
        terms.push_back({QStringLiteral("ID_FOUR IN (SELECT ID_FOUR FROM FFR WHERE NOM STARTING WITH :PNAME_AS_TYPED "
                                        "OR NOM STARTING WITH :PNAME_UPPER)"),
                         {{QStringLiteral("PNAME_AS_TYPED"), PartySearchText},
                          {QStringLiteral("PNAME_UPPER"), PartySearchText.toUpper()}}});
    return terms;
}

// With a limit, the inner SELECT FIRST stops reading once enough rows are found, so the result
// cannot exceed it: a limit of 201 on 5000 matching rows returns 201. A limit of 0 counts
// everything.
qint64 TfrmDocList::countRows(const std::vector<TListFrame::FilterTerm>& terms, qint64 limit) const {
    QStringList cond;
    // Each fragment gets its own parentheses so that an OR inside one cannot spill over the AND
    // that joins them.
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    const QString where = cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
    const QString sql = limit > 0 ? QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM %2%3)")
                                        .arg(limit)
                                        .arg(m_cfg.headerTable, where)
                                  : QStringLiteral("SELECT COUNT(*) FROM ") + m_cfg.headerTable + where;
    fb::Query q(DM()->NARDEX, sql);
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
    q.Open();
    return q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
}

void TfrmDocList::openFirst() {
    if (!DM() || !DM()->NARDEX.IsOpen()) throw fb::Error(QStringLiteral("Aucune base de données n'est connectée."));
    // Runs before the first statement, which would fail if the tables did not exist yet.
    if (m_cfg.ensureTables) m_cfg.ensureTables();
    if (m_cfg.savedLayout) List->gridStore = DM()->GridStore(WC().CurrentUserName);
    openTerms(PeriodTerms(), false);
    // The period grows back towards January, a month at a time, while it holds
    // too few rows: the list's own reading tells, no query of its own.
    if (m_cfg.widenBelow > 0) {
        // Example: the period starts on 01/05 and holds 120 rows for a threshold of 200. It is
        // opened again from 01/04, then 01/03, until 200 rows are read or January is reached. The
        // year does not change.
        int m = ListFilter.DateD.month();
        while (m > 1 && rowsAtLeast(m_cfg.widenBelow) < m_cfg.widenBelow) {
            --m;
            ListFilter.DateD = QDate(ListFilter.DateD.year(), m, 1);
            openTerms(PeriodTerms(), false);
        }
    }
    // The count waits until here, since each openTerms above was called with `count` false;
    // counting earlier would serve a period about to grow.
    scheduleCount();
    panel(0)->setText(WC().CurrentUserName);
    panel(2)->setText(QString::number(WC().ExerciseYear));
    // Widths of the columns as the list shows them first.
    UQueryModel* model = List->model();
    TDBGrid* g = List->grid();
    // The number and the date take at least what their widest value needs (a
    // six-digit number, a date), whatever the font: shown whole, not cut.
    const QFontMetrics shown(g->font());
    const struct {
        const char* field;
        int width;
        const char* widest;
    } widths[] = {{"NOFACT", 49, "000000"},
                  {"DFACT", 83, "00/00/0000"},
                  {"NOM", 220, ""},
                  {"TOT", 107, ""},
                  {"LMP", m_cfg.nomMargin == 390 ? 115 : 83, ""}};
    if (List->layoutFields().isEmpty())
        for (const auto& w : widths) {
            const int c = model->fieldIndex(QLatin1String(w.field));
            const int value = *w.widest ? shown.horizontalAdvance(QLatin1String(w.widest)) + 12 : 0;
            // The widest of three wins. If the font gives "000000" 48 pixels, the need is 48 + 12
            // = 60, which beats the fixed 49; a wider title would win in turn. A field the list
            // does not have gives a negative index and is skipped.
            if (c >= 0) g->setColumnWidth(c, qMax(qMax(w.width, value), GridTitleWidth(g, c)));
        }
    for (const char* f : {"NOFACT", "DFACT"}) {
        const int c = model->fieldIndex(QLatin1String(f));
        if (c >= 0) model->setAlignment(c, Qt::AlignCenter);
    }
    const int tot = model->fieldIndex(QStringLiteral("TOT"));
    if (tot >= 0) {
        QFont bold = g->font();
        bold.setBold(true);
        model->setColumnFont(tot, bold);
        model->setDisplayDecimals(QStringLiteral("TOT"), 2);
    }
    // Comes after the default widths because it replaces the one given to NOM.
    fitNameColumn();
    if (!m_cfg.basketKind.isEmpty() && !ExportBasket.isEmpty()) showBasketCount();
}

// The steps depend on each other: listTerms needs the new m_terms and the new bound, and
// showSortNote uses the count state that scheduleCount leaves when a count is asked for. The
// running total gets `terms` without the bound.
void TfrmDocList::openTerms(const std::vector<TListFrame::FilterTerm>& terms, bool count) {
    m_terms = terms;
    readNumberBound();
    List->setFilter(listTerms());
    if (count) scheduleCount();
    showSortNote();
    if (!m_cfg.runningTotalExpr.isEmpty()) showTotal(terms);
}

// The model reads in blocks, so the answer can exceed `wanted`; an answer below it means the whole
// result has been read.
int TfrmDocList::rowsAtLeast(int wanted) {
    UQueryModel* m = List->model();
    while (m->rowCount() < wanted && m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    return m->rowCount();
}

void TfrmDocList::scheduleCount() {
    // The items follow at once from the rows read; the count of the whole
    // statement comes right after the first screen.
    m_countPending = true;
    m_rows = List->rowCount();
    UpdateCount();
    // There are two ways to the final count. If a running total is shown and rows remain unread,
    // its callback brings the count; otherwise FinishCount runs from a zero-delay timer, once
    // control is back in the event loop.
    if (countWithTotal() && List->model()->canFetchMore(QModelIndex())) return;
    QTimer::singleShot(0, this, [this] { RunAction([this] { FinishCount(); }); });
}

// The total is summed without the typed party name, so its row count fits the list only while
// nothing has been typed.
bool TfrmDocList::countWithTotal() const {
    return !m_cfg.runningTotalExpr.isEmpty() && !(m_cfg.partyNameTyping && !PartySearchText.isEmpty());
}

// The pending flag is shared with showTotal's callback: whichever comes first clears it and the
// other leaves. A list already read to its end needs no query, as its own row count is exact.
void TfrmDocList::FinishCount() {
    if (!m_countPending) return;
    m_countPending = false;
    UQueryModel* m = List->model();
    m_rows = m->canFetchMore(QModelIndex()) ? countRows(withPartyName(m_terms), m_cfg.rowLimit) : m->rowCount();
    UpdateCount();
}

void TfrmDocList::UpdateCount() {
    const bool rows = m_rows > 0;
    mnFilter->setEnabled(rows);
    if (mnPrint && m_cfg.printNeedsRows) mnPrint->setEnabled(rows);
    if (mnAdd && m_cfg.basketNeedsRows) {
        mnAdd->setEnabled(rows);
        mnAddAll->setEnabled(rows);
    }
    panel(1)->setText(QString::number(m_rows) + m_cfg.countSuffix);
    const bool listing = !m_cfg.listingTitle.isEmpty();
    btnPrint->setEnabled(listing);
    if (mnPrintListing) mnPrintListing->setEnabled(listing);
}

void TfrmDocList::showSortNote() {
    QLabel* note = List->statusPanel(QStringLiteral("pnlSort"));
    if (List->sortIndexed()) {
        note->clear();
        return;
    }
    // While the count is pending, counting one row past kLongSortRows is enough to tell whether
    // that limit is passed, without counting the whole table.
    const qint64 rows = m_countPending ? countRows(withPartyName(m_terms), TListFrame::kLongSortRows + 1) : m_rows;
    note->setText(rows > TListFrame::kLongSortRows ? TListFrame::limitedSortText(ListFilter.DateD, ListFilter.DateF)
                                                   : QString());
}

void TfrmDocList::showTotal(const std::vector<TListFrame::FilterTerm>& terms) {
    if (!m_total)
        m_total = std::make_unique<TListTotal>(
            lTotFact, [](const Money& sum) { return QStringLiteral("Total : ") + FormatCurrency(sum).trimmed(); });
    // The count the first screen left due comes with the sum, over the same
    // conditions; a list held to a number of rows shows no more than those.
    m_total->show(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, m_cfg.runningTotalExpr, m_cfg.headerTable,
                  terms, [this](qint64 rows) {
                      if (!m_countPending || !countWithTotal()) return;
                      m_countPending = false;
                      // The total is not given rowLimit, so its count is cut here: 1250 rows with
                      // a limit of 1000 show as 1000.
                      m_rows = m_cfg.rowLimit > 0 ? qMin<qint64>(rows, m_cfg.rowLimit) : rows;
                      UpdateCount();
                  });
}

// ------------------------------------------------------------------ commands

void TfrmDocList::btnEditClick() {
    const QVariant key = List->currentKey();
    // An empty list passes id 0 on to the opener; a false answer from it ends the command without
    // a new reading.
    const qint64 id = key.isValid() ? key.toLongLong() : 0;
    if (!OpenDocumentOf(m_cfg.headerTable, this, id)) return;
    // A document given a date in the period may have a number past the bound.
    readNumberBoundAgain();
    // Something was written: the same statement again, on the same document.
    rereadAndCount(id > 0 ? QVariant(id) : QVariant());
}

void TfrmDocList::rereadAndCount(const QVariant& key) {
    List->refresh(key);
    // The count above the list and the items that need rows follow what was
    // written (a first document in an empty list above all).
    scheduleCount();
    // The total keeps the conditions in force (a filter stays applied).
    if (!m_cfg.runningTotalExpr.isEmpty()) showTotal(m_terms);
}

void TfrmDocList::btnFilterClick() {
    TfrmFilterFact dlg(this);
    dlg.DocKind = m_cfg.supplierSide ? QStringLiteral("H") : QStringLiteral("V");
    dlg.IdParty = ListFilter.IdParty;
    dlg.PartyName = ListFilter.PartyName;
    // 255 lies outside the modes FilterTerms accepts; it goes in when this list does not filter on
    // the payment mode, and the dialog's value is then not copied back below.
    dlg.MPIndex = m_cfg.filterPaymentMode ? ListFilter.MPIndex : 255;
    dlg.DateD = ListFilter.DateD;
    dlg.DateF = ListFilter.DateF;
    dlg.MtMin = m_cfg.filterAmounts ? ListFilter.MtMin : Money();
    dlg.MtMax = m_cfg.filterAmounts ? ListFilter.MtMax : Money();
    // Any other result leaves ListFilter as it was, since the fields are copied back only after
    // this test.
    if (ShowModal(&dlg) != 1) return;
    ListFilter.IdParty = dlg.IdParty;
    ListFilter.PartyName = dlg.PartyName;
    ListFilter.DateD = dlg.DateD;
    ListFilter.DateF = dlg.DateF;
    if (m_cfg.filterPaymentMode) ListFilter.MPIndex = dlg.MPIndex;
    if (m_cfg.filterAmounts) {
        ListFilter.MtMin = dlg.MtMin;
        ListFilter.MtMax = dlg.MtMax;
    }
    ApplyFilter();
}

void TfrmDocList::ApplyFilter() {
    BusyCursor wait;
    readPeriodSpan();
    openTerms(FilterTerms(), true);
}

// Drops the party, payment and amount conditions but keeps the period. ListFilter is not reset, so
// the filter dialog opens next time with the former choices.
void TfrmDocList::mnCancelFilterClick() {
    BusyCursor wait;
    readPeriodSpan();
    openTerms(PeriodTerms(), true);
}

void TfrmDocList::SortBy(const QString& field) {
    BusyCursor wait;
    // A new order starts on its first row: looking for the old row could read the whole result.
    List->grid()->setCurrentIndex(QModelIndex());
    List->sortBy(field);
}

void TfrmDocList::SearchNumber(const QString& text) {
    if (text.isEmpty()) return;
    edSearch->setReadOnly(true);
    UQueryModel* m = List->model();
    const int col = m->fieldIndex(QStringLiteral("NOFACT"));
    // Walks down from the first row, reading further blocks as needed, and stops at the first
    // number that begins with the text. In the order 130, 129, 12, typing "12" lands on 129. With
    // no match the whole result gets read and the current row stays.
    for (int row = 0; col >= 0; ++row) {
        while (row >= m->rowCount() && m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
        if (row >= m->rowCount()) break;
        if (m->value(row, col).toString().startsWith(text)) {
            List->setCurrentRow(row);
            break;
        }
    }
    edSearch->setReadOnly(false);
    edSearch->setFocus();
}

void TfrmDocList::mnClientClick() {
    const QVariant v = List->currentValue(m_cfg.supplierSide ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"));
    if (!v.isValid()) return;
    if (m_cfg.supplierSide) {
        TfrmFour dlg(this);
        dlg.IdFour = v.toInt();
        ShowModal(&dlg);
    } else {
        TfrmClient dlg(this);
        dlg.IdClient = v.toInt();
        ShowModal(&dlg);
    }
}

void TfrmDocList::showBasketCount() { panel(3)->setText(QString::number(ExportBasket.size()) + m_cfg.basketCount); }

void TfrmDocList::mnAddClick() {
    // Remembers that the basket has been used, after which PopMenuPopup sets the removal entries
    // by the basket's content, even when it is empty.
    m_basketMade = true;
    const QVariant key = List->currentKey();
    if (!key.isValid()) return;
    const QString id = key.toString();
    if (ExportBasket.contains(id)) {
        InfoBox(m_cfg.basketAlready);
        return;
    }
    ExportBasket << id;
    showBasketCount();
    List->grid()->viewport()->update();
}

// Counting stops one past basketLimit: with a limit of 100, 101 is enough to refuse and 100
// passes. The test comes before anything is changed, so a refusal leaves the basket as it was.
void TfrmDocList::mnAddAllClick() {
    // The rows of the statement in force, counted afresh.
    if (countRows(withPartyName(m_terms), m_cfg.basketLimit + 1) > m_cfg.basketLimit) {
        InfoBox(m_cfg.basketTooMany);
        return;
    }
    BusyCursor wait;
    m_basketMade = true;
    TfrmInfos infos(this);
    infos.lInfos->setText(QStringLiteral("Export en cours ..."));
    UQueryModel* m = List->model();
    // The model may hold the first blocks alone; without this the rows below them would be missing
    // from the basket.
    m->fetchAll();
    // The ids are taken first: a re-reading while the window stays responsive
    // (an event) does not change what is added.
    QStringList ids;
    const int col = m->fieldIndex(QStringLiteral("ID_FACT"));
    ids.reserve(m->rowCount());
    for (int row = 0; row < m->rowCount(); ++row) ids << m->value(row, col).toString();
    const int n = int(ids.size());
    infos.pBar->setMaximum(n);
    infos.pBar->setVisible(true);
    infos.show();
    // The listed rows replace the basket's content.
    ExportBasket.clear();
    try {
        for (int row = 0; row < n; ++row) {
            if (!ExportBasket.contains(ids[row])) ExportBasket << ids[row];
            infos.pBar->setValue(row + 1);
            if (row % 50 == 0) QApplication::processEvents();
        }
    } catch (...) {
        // An error midway leaves the ids added so far in the basket, so the panel is brought up to
        // date before the error goes on.
        showBasketCount();
        throw;
    }
    if (List->rowCount() > 0) List->setCurrentRow(0);
    showBasketCount();
    List->grid()->viewport()->update();
}

void TfrmDocList::mnRetireClick() {
    if (MsgBox(m_cfg.basketRemoveOne, mtConfirmation, mbYesNo) != mrYes) return;
    m_basketMade = true;
    const QVariant key = List->currentKey();
    if (key.isValid()) ExportBasket.removeAll(key.toString());
    List->grid()->viewport()->update();
    showBasketCount();
}

void TfrmDocList::mnRetireAllClick() {
    if (MsgBox(m_cfg.basketRemoveAll, mtConfirmation, mbYesNo) != mrYes) return;
    m_basketMade = true;
    ExportBasket.clear();
    List->grid()->viewport()->update();
    panel(3)->clear();
}

void TfrmDocList::mnExporterClick() {
    m_basketMade = true;
    if (!g_basketExporter.ready()) return;
    // The basket is emptied only when the exporter returns true; otherwise it is kept and the
    // export can be tried again.
    if (g_basketExporter.get()(this, m_cfg.basketKind)) {
        ExportBasket.clear();
        panel(3)->clear();
    }
    List->grid()->viewport()->update();
}

void TfrmDocList::PopMenuPopup() {
    if (!mnRetire) return;
    if (m_basketMade || !ExportBasket.isEmpty()) {
        const bool entries = !ExportBasket.isEmpty();
        mnRetire->setEnabled(entries);
        mnRetireAll->setEnabled(entries);
        mnExporter->setEnabled(entries);
    }
}

void TfrmDocList::PrintDocument(int index) {
    if (index < 0 || index >= int(m_cfg.prints.size())) return;
    const DocListPrint& p = m_cfg.prints[size_t(index)];
    const QVariant key = List->currentKey();
    if (!key.isValid() && p.skipWhenEmpty) return;
    // Without a current row the document id is 0, passed on only for prints that do not set
    // skipWhenEmpty.
    if (p.print) p.print(this, key.isValid() ? key.toLongLong() : 0);
}

DocListingPrinter TfrmDocList::listingPrinter() const {
    const auto it = listingPrinters().find(m_cfg.headerTable);
    return it == listingPrinters().end() ? DocListingPrinter() : it->second;
}

void TfrmDocList::btnPrintClick() {
    if (m_cfg.listingTitle.isEmpty()) return;
    const DocListingPrinter printer = listingPrinter();
    if (!printer) return TellEmptyHookSlot(QStringLiteral("DocListingPrinter ") + m_cfg.headerTable);
    DocListingRequest r;
    r.title = m_cfg.listingTitle;
    r.headerTable = m_cfg.headerTable;
    r.detailTable = m_cfg.detailTable;
    // The statement and its terms are taken together: r.sql holds the parameter names and r.terms
    // their values, the number bound included. Changing one without the other would leave
    // parameters unfilled.
    r.sql = List->currentSql();
    r.terms = listTerms();
    r.dateD = ListFilter.DateD;
    r.dateF = ListFilter.DateF;
    r.periodText = QStringLiteral("Période du ") + FormatDate(r.dateD) + QStringLiteral("  au ") + FormatDate(r.dateF);
    printer(this, r);
}

void TfrmDocList::EventReread() {
    // An event may arrive between construction and the first opening, or once the list is closed;
    // there is nothing to read again then.
    if (!m_shown || m_closed) return;
    readNumberBoundAgain();
    rereadAndCount(List->currentKey());
}

// A null character stands for Backspace and drops the last letter; on an empty text it changes
// nothing. Typing "d", "u", Backspace leaves "d" and the list filtered on it.
void TfrmDocList::TypePartyName(QChar c) {
    if (c.isNull())
        PartySearchText.chop(1);
    else
        PartySearchText += c;
    panel(3)->setText(PartySearchText);
    List->setFilter(listTerms());
}

void TfrmDocList::fitNameColumn() {
    if (m_cfg.nomMargin <= 0) return;
    const int c = List->model()->fieldIndex(QStringLiteral("NOM"));
    // Gives NOM what the other columns leave: with a margin of 390, a 700-pixel grid gives 310,
    // while 400 would give 10 and is raised to 40.
    if (c >= 0) List->grid()->setColumnWidth(c, qMax(40, List->grid()->width() - m_cfg.nomMargin));
}

void TfrmDocList::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    fitNameColumn();
}

bool TfrmDocList::event(QEvent* e) {
    // Pairs with the modelReset connection in buildList, which sets the flag true again; onReturn
    // reads the rows anew only when it is still false.
    if (e->type() == QEvent::WindowDeactivate) m_readSinceLeft = false;
    return QDialog::event(e);
}

bool TfrmDocList::eventFilter(QObject* o, QEvent* e) {
    if (m_cfg.partyNameTyping && o == List->grid() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backspace) {
            RunAction([this] { TypePartyName(QChar()); });
            return true;
        }
        const QString t = k->text();
        if (t.size() == 1 && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) {
            const QChar c = t.at(0);
            // Digits, letters and whatever else follows '0' in the character table pass, along
            // with the dot, star and space; signs such as '-' or the apostrophe are left to the
            // grid. Returning true keeps the accepted keys from the grid's own handling.
            if (c == QLatin1Char('.') || c == QLatin1Char('*') || c == QLatin1Char(' ') || c >= QLatin1Char('0')) {
                RunAction([this, c] { TypePartyName(c); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}
