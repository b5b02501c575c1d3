#include "sales/UListFact.h"
#include "core/HookSlots.h"

#include "documents/ExchangeWindows.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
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
#include "masterdata/UClient.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "documents/DocOpeners.h"
#include "documents/DocValues.h"
#include "documents/SalesLine.h"
#include "sales/Register.h"
#include "ui/GridExport.h"
#include "ui/ListTotal.h"
#include "ui/GridLayouts.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

const QString kEvent = QStringLiteral("FENT UPDATED");
constexpr int kBasketMax = 2000;
// Up to this many customers whose names start with the typed letters are
// looked for by their codes.
constexpr int kNamedClientsMax = 200;
// Read down an index, each document is compared with every code of the named
// customers; above this many codes one look-up of its customer's key is the
// cheaper (193 codes: 38 ms for a first screen of the year's documents, the
// look-up 8 ms).
constexpr int kNamedClientsCompared = 32;
// The order of the rows read down the numbers' descending index, and the same
// order that the engine sorts (the numbers are unique: the second key never
// decides).
const QString kOrderDown = QStringLiteral("F.NOFACT DESC");
const QString kOrderSorted = QStringLiteral("F.NOFACT DESC, F.ID_FACT");
// Up to this many rows a filtered list is sorted rather than read down the index.
constexpr qint64 kSortedRowsMax = 1000;
const QColor kCreditNote(0xFB, 0xE7, 0xAA);
const QColor kInBasket(0xCA, 0xE9, 0xFF);

HookSlot<InvoiceListingPrinter> g_invoiceListingPrinter("InvoiceListingPrinter");

// The list's reading: one row per document with its customer's name, its
// total and its payment mode's name. Under the daily numbering the number
// shown is the daily one.
QString invoiceListSelect(bool daily) {
    QString modes;
    for (int i = 0; i < 5; ++i) modes += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(PaymentModeNames[i]);
    return QStringLiteral(
               "SELECT F.ID_FACT, %1 AS NOFACT, F.DFACT, F.HFACT, F.ID_CLIENT, F.MP, F.MTHT, F.MTTVA, "
               "F.MT_TH, F.MTREMISE, F.MTTMB, F.AVOIR, F.PRINT_B_CHRG, %3 AS TOT, "
               "(SELECT C.NOM FROM FCL C WHERE C.ID_CLIENT = F.ID_CLIENT) AS NOM, "
               "CASE F.MP%2 ELSE '\?\?\?' END AS LMP FROM FENT F")
        .arg(daily ? QStringLiteral("F.NOFACT1") : QStringLiteral("F.NOFACT"), modes,
             DocTotalSqlOf(QStringLiteral("FENT"), QStringLiteral("F")));
}

// The period's condition, read through the date index or compared on each
// document read.
QString periodFragment(bool byIndex) {
    return byIndex ? QStringLiteral("DFACT BETWEEN :DATE_D AND :DATE_F")
                   : QStringLiteral("DFACT+0 BETWEEN :DATE_D AND :DATE_F");
}

// Capitals of the letters a to z only, as the name prefix is also looked for.
QString asciiUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

void SetInvoiceListingPrinter(InvoiceListingPrinter printer) { g_invoiceListingPrinter.set(std::move(printer)); }

TfrmListFact::TfrmListFact(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListFact"));
    setWindowTitle(QStringLiteral("Listing des factures"));
    resize(720, 560);
    const WorkingContext& wc = WC();
    // Every user sees his own documents only under "documents by user"; the
    // manager and the supervisor see everything.
    if (wc.DocsByUser && wc.CurrentUserName != QLatin1String("MANAGER") && !wc.IsSupervisor)
        UserCode = wc.CurrentUserName;
    DateF = YearPeriodEnd(WC().ExerciseYear, SessionToday());

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buildSearchRow());
    lay->addWidget(buildList(), 1);
    addCommands();
    buildButtons();
    addStatusPanels();
    connectCommands();

    RestoreFormPosition(this);
    // The opening shape: the documents with the highest numbers, no period;
    // the total counts every document dated up to today.
    RunAction([this] {
        List->setRowLimit(std::max(1, WC().ListRowLimit));
        readPeriodSpan();
        openWith(userTerms());
        auto totalTerms = userTerms();
        for (auto& t : periodTerms()) totalTerms.push_back(t);
        ShowTotal(totalTerms);
        m_listener = std::make_unique<fb::EventListener>(DM()->NARDEX, QStringList{kEvent});
        connect(m_listener.get(), &fb::EventListener::EventReceived, this, [this](const QString& name, int) {
            if (name == kEvent) RunAction([this] { FentUpdated(); });
        });
    });
}

// The number searched for, and the total of the documents.
QHBoxLayout* TfrmListFact::buildSearchRow() {
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Chercher"), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setMaxLength(10);
    top->addWidget(edSearch);
    top->addStretch(1);
    lTotFact = new QLabel(this);
    lTotFact->setObjectName(QStringLiteral("lTotFact"));
    QFont bold = lTotFact->font();
    bold.setBold(true);
    lTotFact->setFont(bold);
    top->addWidget(lTotFact);
    return top;
}

// The list's reading, columns, sort keys and the looks of its rows: payment
// mode, credit note, basket and unprinted loading note.
TListFrame* TfrmListFact::buildList() {
    const WorkingContext& wc = WC();
    const bool daily = wc.DocNumberFormat == 1;
    TListFrame::Config cfg;
    cfg.select = invoiceListSelect(daily);
    cfg.orderBy = kOrderDown;
    cfg.keyField = QStringLiteral("ID_FACT");
    cfg.gridName = QStringLiteral("grdListFact");
    cfg.alternateRowColor.reset();
    cfg.columns = {{QStringLiteral("NOFACT"), QStringLiteral("No Fact.")},
                   {QStringLiteral("DFACT"), QStringLiteral("Date")},
                   {QStringLiteral("NOM"), QStringLiteral("Client")},
                   {QStringLiteral("TOT"), QStringLiteral("Total T.T.C")},
                   {QStringLiteral("LMP"), QStringLiteral("Paiement")}};
    // The customer column sorts by the customer's code, the payment column by
    // the mode's code; the number by the stored column.
    cfg.sortKeys = {{QStringLiteral("NOM"), QStringLiteral("F.ID_CLIENT")},
                    {QStringLiteral("LMP"), QStringLiteral("F.MP")},
                    {QStringLiteral("NOFACT"), daily ? QStringLiteral("F.NOFACT1") : QStringLiteral("F.NOFACT")},
                    {QStringLiteral("TOT"), DocTotalSqlOf(QStringLiteral("FENT"), QStringLiteral("F"))}};
    // The numbers are unique (UNQ_FENT_NOFACT, UNQ_FENT_NOFACT1): sorted on
    // them, the list reads their index in order.
    cfg.uniqueFields = {QStringLiteral("NOFACT")};
    // The date and the customer have an index each (FENT_IDX2, FENT_IDX1).
    cfg.indexedFields = {QStringLiteral("DFACT"), QStringLiteral("NOM")};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    if (DM()) List->gridStore = DM()->GridStore(wc.CurrentUserName);
    List->model()->setDisplayDecimals(QStringLiteral("TOT"), 2);
    List->rowTextColor = [this](int row) -> std::optional<QColor> {
        // A credit note keeps the grid's own text colour, whatever its payment
        // mode.
        if (List->value(row, QStringLiteral("AVOIR")).toInt() == -1) return std::nullopt;
        const QVariant mp = List->value(row, QStringLiteral("MP"));
        if (!mp.isNull() && mp.toInt() == 0) return QColor(Qt::black);
        if (!mp.isNull() && (mp.toInt() == 1 || mp.toInt() == 3 || mp.toInt() == 4)) return QColor(Qt::darkGreen);
        return QColor(Qt::red);
    };
    List->rowColor = [this](int row) -> std::optional<QColor> {
        if (ExportBasket.contains(List->value(row, QStringLiteral("ID_FACT")).toString())) return kInBasket;
        if (List->value(row, QStringLiteral("AVOIR")).toInt() == -1) return kCreditNote;
        return std::nullopt;
    };
    List->rowFont = [this](int row) -> std::optional<QFont> {
        // A document whose loading note was never printed.
        if (List->value(row, QStringLiteral("PRINT_B_CHRG")).toInt() != 0) return std::nullopt;
        QFont f = List->grid()->font();
        f.setBold(true);
        f.setUnderline(true);
        return f;
    };
    return List;
}

// The list's commands, in the menu's order: the document, the filter, the
// customer, the listing, the export, the basket and the grid.
void TfrmListFact::addCommands() {
    auto hasRows = [this] { return List->rowCount() > 0; };
    auto hasBasket = [] { return !ExportBasket.isEmpty(); };
    mnEdit =
        List->addCommand(QStringLiteral("Edit"), QStringLiteral("Mise à jour Facture"), 0, [this] { OpenDocument(); });
    mnFilter = List->addCommand(
        QStringLiteral("Filter"), QStringLiteral("Filtrer"), 0, [this] { ShowFilterDialog(); }, hasRows);
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { CancelFilter(); });
    mnClient = List->addCommand(QStringLiteral("Client"), QStringLiteral("Client"), TListFrame::NeedsRow,
                                [this] { ShowClient(); });
    // The listing of the rows shown.
    mnPrint = List->addCommand(QStringLiteral("Print"), QStringLiteral("&Imprimer"), 0,
                               [this] { PrintListing(m_printFromButton); });
    List->exportGrid = [](TDBGrid* g) { ExportGridToExcel(g); };
    mnExcel = List->addExportCommand(QStringLiteral("Vers MS-Excel"));
    mnAddBasket = List->addCommand(
        QStringLiteral("AddBasket"), QStringLiteral("Ajouter au panier"), TListFrame::NeedsRow,
        [this] { AddToBasket(); }, hasRows);
    mnAddAll = List->addCommand(
        QStringLiteral("AddAll"), QStringLiteral("Ajouter tout"), TListFrame::NeedsRow, [this] { AddAllToBasket(); },
        hasRows);
    mnRemoveBasket = List->addCommand(
        QStringLiteral("RemoveBasket"), QStringLiteral("Retirer du panier"), TListFrame::NeedsRow,
        [this] { RemoveFromBasket(); }, hasBasket);
    mnRemoveAll = List->addCommand(
        QStringLiteral("RemoveAll"), QStringLiteral("Retirer tout"), 0, [this] { RemoveAllFromBasket(); }, hasBasket);
    // The basket into an exchange file; the basket is emptied once the file is written.
    mnExport = List->addCommand(
        QStringLiteral("ExportBasket"), QStringLiteral("Exporter"), 0,
        [this] {
            if (doc::RunExchangeExport(this, QStringLiteral("V"))) {
                ExportBasket.clear();
                List->statusPanel(QStringLiteral("pnlInfo"))->clear();
                List->grid()->viewport()->update();
                List->updateCommands();
            }
        },
        hasBasket);
    mnResetGrid = List->addCommand(QStringLiteral("ResetGrid"), QStringLiteral("Restaurer la grille"), 0,
                                   [this] { ResetGridColumns(List->grid()); });
    List->setOpenCommand(mnEdit);
}

// The commands' buttons, the listing's under its own title, and "Fermer".
void TfrmListFact::buildButtons() {
    btnEdit = List->button(mnEdit);
    btnFilter = List->button(mnFilter);
    btnPrint = List->button(mnPrint);
    if (btnEdit) btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    if (btnPrint) {
        btnPrint->setToolTip(QStringLiteral("Imprimer le listing"));
        // The button runs the same command under its own title.
        disconnect(btnPrint, &QPushButton::clicked, List, nullptr);
        connect(btnPrint, &QPushButton::clicked, this, [this] {
            m_printFromButton = true;
            List->trigger(mnPrint);
            m_printFromButton = false;
        });
    }
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListFact::reject);
    List->finishButtonRow({btnClose});
}

void TfrmListFact::addStatusPanels() {
    const WorkingContext& wc = WC();
    List->statusPanel(QStringLiteral("pnlUser"))->setText(wc.CurrentUserName);
    List->statusPanel(QStringLiteral("pnlCount"));
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(wc.ExerciseYear));
    List->statusPanel(QStringLiteral("pnlInfo"));
    List->statusPanel(QStringLiteral("pnlSort"));
}

// The sort's preparation, the grid's keys, the search, the calculator (F5)
// and the calendar (F6).
void TfrmListFact::connectCommands() {
    List->beforeSort = [this] { prepareSort(); };
    List->grid()->installEventFilter(this);

    connect(edSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { RunAction([this, t] { SearchNumber(t); }); });
    auto* f5 = new QAction(this);
    f5->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(f5);
    connect(f5, &QAction::triggered, this, [] { RunAction([] { RunCalculator(); }); });
    auto* f6 = new QAction(this);
    f6->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(f6);
    connect(f6, &QAction::triggered, this, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmCalendar*>(w)) return;
        auto* cal = new TfrmCalendar(nullptr);
        cal->setAttribute(Qt::WA_DeleteOnClose);
        cal->show();
    });
}

bool TfrmListFact::TotalPending() const { return m_total && m_total->pending(); }

TfrmListFact::~TfrmListFact() {
    // The basket lives as long as the list: one not exported is dropped.
    ExportBasket.clear();
}

std::vector<TListFrame::FilterTerm> TfrmListFact::userTerms() const {
    if (UserCode.isEmpty()) return {};
    return {{QStringLiteral("USERID=:USER_CODE"), {{QStringLiteral("USER_CODE"), UserCode}}}};
}

std::vector<TListFrame::FilterTerm> TfrmListFact::periodTerms() const {
    // A period that holds every document is compared on each row read rather
    // than through the date index: the index would be read from end to end
    // for nothing, and the rows come down the numbers' index alone.
    return {
        {periodFragment(!m_periodHoldsAll), {{QStringLiteral("DATE_D"), DateD}, {QStringLiteral("DATE_F"), DateF}}}};
}

void TfrmListFact::readPeriodSpan() {
    const TListFrame::PeriodSpan span = TListFrame::ReadPeriodSpan(DM()->NARDEX, QStringLiteral("FENT"), DateD, DateF);
    m_firstDate = span.firstDate;
    m_nothingAfter = span.nothingAfter;
    m_periodHoldsAll = span.holdsAll;
}

std::vector<TListFrame::FilterTerm> TfrmListFact::filterTerms() const {
    auto terms = userTerms();
    for (auto& t : periodTerms()) terms.push_back(t);
    if (IdClient != -1)
        terms.push_back({QStringLiteral("ID_CLIENT=:ID_CLIENT"), {{QStringLiteral("ID_CLIENT"), IdClient}}});
    if (PayFilter != 255) {
        if (PayFilter >= 4)
            terms.push_back({QStringLiteral("AVOIR=-1"), {}});
        else
            terms.push_back({QStringLiteral("MP=:MP"), {{QStringLiteral("MP"), PayFilter}}});
    }
    // The amount compared is the total column's.
    const QString total = DocTotalSqlOf(QStringLiteral("FENT"));
    if (MtMin > Money())
        terms.push_back(
            {total + QStringLiteral(">=:MT_MIN"), {{QStringLiteral("MT_MIN"), QVariant::fromValue(MtMin)}}});
    if (MtMax > Money())
        terms.push_back(
            {total + QStringLiteral("<=:MT_MAX"), {{QStringLiteral("MT_MAX"), QVariant::fromValue(MtMax)}}});
    if (!NameSearch.isEmpty()) terms.push_back(nameTerm(m_namedClients));
    return terms;
}

std::optional<std::vector<qint64>> TfrmListFact::namedClients() const {
    if (NameSearch.isEmpty()) return std::vector<qint64>{};
    // The names have no index: the customers are read in their stored order,
    // which costs less than along the key's index, and their codes put in
    // order here (a few hundred at most).
    fb::Query& q = DM()->NARDEX.Kept(QStringLiteral("SELECT FIRST %1 ID_CLIENT FROM FCL WHERE NOM STARTING WITH "
                                                    ":NAME_AS OR NOM STARTING WITH :NAME_UP")
                                         .arg(kNamedClientsMax + 1));
    q.ParamByName(QStringLiteral("NAME_AS")).AsString(NameSearch);
    q.ParamByName(QStringLiteral("NAME_UP")).AsString(asciiUpper(NameSearch));
    std::vector<qint64> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.FieldByIndex(0).AsInteger());
    q.Close();
    if (int(ids.size()) > kNamedClientsMax) return std::nullopt;
    std::sort(ids.begin(), ids.end());
    return ids;
}

TListFrame::FilterTerm TfrmListFact::nameTerm(const std::optional<std::vector<qint64>>& clients) const {
    // A few customers: their codes, so that the engine reads their documents
    // through the customer index instead of looking up the customer of every
    // document of the period. Many: the names are compared on each document,
    // which soon finds a screenful.
    if (!clients) {
        return {QStringLiteral("ID_CLIENT IN (SELECT ID_CLIENT FROM FCL WHERE NOM STARTING WITH :NAME_AS "
                               "OR NOM STARTING WITH :NAME_UP)"),
                {{QStringLiteral("NAME_AS"), NameSearch}, {QStringLiteral("NAME_UP"), asciiUpper(NameSearch)}}};
    }
    // No customer: no document. Said through the key's index, which the engine
    // answers at once, where a constant false term is tried on every document
    // it walks in the list's order.
    if (clients->empty()) return {QStringLiteral("ID_FACT IS NULL"), {}};
    QStringList marks;
    std::vector<std::pair<QString, QVariant>> binds;
    for (size_t i = 0; i < clients->size(); ++i) {
        const QString name = QStringLiteral("NAMED_%1").arg(i);
        marks << QLatin1Char(':') + name;
        binds.emplace_back(name, (*clients)[i]);
    }
    return {QStringLiteral("ID_CLIENT IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'), binds};
}

std::vector<TListFrame::FilterTerm> TfrmListFact::walkTerms(std::vector<TListFrame::FilterTerm> terms) const {
    // The same customers either way: those whose names start with the letters.
    if (!m_namedClients || int(m_namedClients->size()) <= kNamedClientsCompared) return terms;
    const QString listed = nameTerm(m_namedClients).fragment;
    for (auto& t : terms)
        if (t.fragment == listed) t = nameTerm(std::nullopt);
    return terms;
}

void TfrmListFact::openWith(const std::vector<TListFrame::FilterTerm>& terms, const QVariant& key) {
    m_terms = terms;
    List->setFilter(sortTerms(terms));
    if (key.isValid()) List->refresh(key);
    showSortNote();
    List->updateCommands();
}

std::vector<TListFrame::FilterTerm> TfrmListFact::numberBoundTerms(
    const std::vector<TListFrame::FilterTerm>& terms) const {
    // Sorted on the numbers, a period in the middle of the year is reached by
    // reading the numbers' index from the year's first document (up) or from
    // its last (down). The period's lowest number, the least of each day's
    // lowest (the highest, the greatest of each day's highest: the indexes on
    // the date and the number, both ways, give each in a few page reads),
    // starts the reading there instead: every document of the period has a
    // number on that side of it, whatever the order in which numbers and dates
    // were given.
    const QString sorted = List->sortField();
    if (WC().DocNumberFormat == 1 || (!sorted.isEmpty() && sorted != QLatin1String("NOFACT")) ||
        (sorted.isEmpty() && List->defaultOrder() != kOrderDown))
        return terms;
    // Only a list held to the period.
    const QString period = periodTerms().front().fragment;
    if (std::none_of(terms.begin(), terms.end(), [&](const TListFrame::FilterTerm& t) { return t.fragment == period; }))
        return terms;
    const std::optional<TListFrame::FilterTerm> bound = TListFrame::PeriodNumberBound(
        DM()->NARDEX, QStringLiteral("FENT"), DateD, DateF, sorted.isEmpty() || List->sortDescending(), m_firstDate,
        m_nothingAfter, SessionToday());
    if (!bound) return terms;
    auto bounded = terms;
    bounded.push_back(*bound);
    return bounded;
}

std::vector<TListFrame::FilterTerm> TfrmListFact::sortTerms(const std::vector<TListFrame::FilterTerm>& terms) {
    m_sortFrom = QDate();
    if (List->sortIndexed() || List->rowLimit() <= 0) {
        auto bounded = numberBoundTerms(terms);
        m_numberBound = bounded.size() != terms.size();
        return bounded;
    }
    m_numberBound = false;
    // The documents the limit keeps come down the numbers' index: the oldest
    // date among them starts the period shown.
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT MIN(DFACT), MAX(DFACT) FROM (SELECT FIRST %1 DFACT FROM FENT%2 ORDER BY %3)")
                    .arg(List->rowLimit())
                    .arg(cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND ")))
                    .arg(QStringLiteral("NOFACT DESC")));
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
    q.Open();
    if (q.Eof() || q.FieldByIndex(0).IsNull()) return terms;
    m_sortFrom = q.FieldByIndex(0).AsDate();
    m_sortTo = q.FieldByIndex(1).AsDate();
    auto narrowed = terms;
    narrowed.push_back({QStringLiteral("DFACT>=:SORT_FROM"), {{QStringLiteral("SORT_FROM"), m_sortFrom}}});
    return narrowed;
}

void TfrmListFact::prepareSort() {
    List->setFilterTerms(sortTerms(List->sortIndexed() ? walkTerms(m_terms) : m_terms));
    showSortNote();
}

void TfrmListFact::showSortNote() {
    QLabel* note = List->statusPanel(QStringLiteral("pnlSort"));
    if (List->sortIndexed()) {
        note->clear();
        return;
    }
    if (m_sortFrom.isValid()) {
        note->setText(TListFrame::limitedSortText(m_sortFrom, m_sortTo));
        return;
    }
    // A filtered list: its own period, when it holds many documents.
    QStringList cond;
    for (const auto& t : m_terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    fb::Query c(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FENT%2)")
                    .arg(TListFrame::kLongSortRows + 1)
                    .arg(cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "))));
    for (const auto& t : m_terms)
        for (const auto& [name, value] : t.binds) c.ParamByName(name).AsVariant(value);
    c.Open();
    const bool isLong = c.FieldByIndex(0).AsInteger() > TListFrame::kLongSortRows;
    note->setText(isLong ? TListFrame::limitedSortText(DateD, DateF) : QString());
}

void TfrmListFact::ShowTotal(const std::vector<TListFrame::FilterTerm>& terms) {
    // The sum of the total column over the conditions, read in the background;
    // the count follows the list's own conditions and limit.
    if (!m_total)
        m_total = std::make_unique<TListTotal>(
            lTotFact, [](const Money& sum) { return QStringLiteral("Total :  ") + FormatCurrency(sum); });
    // The list's rows were counted as it opened, unless it kept its conditions
    // or has too many to count before its first screen: those are counted
    // with the sum, in the same pass.
    QLabel* count = List->statusPanel(QStringLiteral("pnlCount"));
    const auto shown = [count](qint64 rows) { count->setText(QString::number(rows) + QStringLiteral(" Factures")); };
    std::function<void(qint64)> countLater;
    if (m_countWithTotal) {
        count->clear();
        countLater = shown;
    } else {
        shown(m_listRows ? *m_listRows : countRows(List->filter()));
    }
    m_listRows.reset();
    m_countWithTotal = false;
    m_total->show(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, DocTotalSqlOf(QStringLiteral("FENT")),
                  QStringLiteral("FENT"), terms, std::move(countLater));
    List->updateCommands();
}

qint64 TfrmListFact::countRows(const std::vector<TListFrame::FilterTerm>& terms, qint64 atMost) const {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    const QString where = cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));
    // Under a row limit no more documents than the limit are counted.
    const qint64 limit = atMost > 0 ? atMost : List->rowLimit();
    fb::Query c(DM()->NARDEX,
                limit > 0
                    ? QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FENT%2)").arg(limit).arg(where)
                    : QStringLiteral("SELECT COUNT(*) FROM FENT") + where);
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) c.ParamByName(name).AsVariant(value);
    c.Open();
    return c.FieldByIndex(0).AsInteger();
}

qint64 TfrmListFact::countFew(const std::vector<TListFrame::FilterTerm>& terms, qint64 atMost) const {
    // The documents of the customers whose names start with the typed
    // letters: their codes in one statement would give it as many parameters,
    // which costs the engine more to prepare than the count itself, and a new
    // text at each letter. A chosen customer is counted the plain way.
    const QString listed = nameTerm(m_namedClients).fragment;
    const auto named =
        std::find_if(terms.begin(), terms.end(), [&](const TListFrame::FilterTerm& t) { return t.fragment == listed; });
    if (named == terms.end() || IdClient != -1 || (m_namedClients && m_namedClients->empty()))
        return countRows(terms, atMost);
    // The other conditions, the period compared on each document: its own
    // index would be read again for every customer.
    const QString period = periodTerms().front().fragment;
    QStringList cond;
    std::vector<std::pair<QString, QVariant>> binds;
    for (const auto& t : terms) {
        if (t.fragment == listed) continue;
        cond << QStringLiteral("(") + (t.fragment == period ? periodFragment(false) : t.fragment) + QStringLiteral(")");
        for (const auto& b : t.binds) binds.push_back(b);
    }
    if (m_namedClients) {
        // Their codes a block at a time (the last one filled with nothing),
        // in one statement kept prepared, until the count has its answer.
        QStringList marks;
        for (int i = 0; i < kNamedClientsCompared; ++i) marks << QStringLiteral(":BLOCK_%1").arg(i);
        cond << QStringLiteral("ID_CLIENT IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        fb::Query& c = DM()->NARDEX.Kept(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FENT "
                                                        "WHERE %2)")
                                             .arg(atMost)
                                             .arg(cond.join(QStringLiteral(" AND "))));
        qint64 n = 0;
        const std::vector<qint64>& codes = *m_namedClients;
        for (size_t first = 0; first < codes.size() && n < atMost; first += kNamedClientsCompared) {
            for (const auto& [name, value] : binds) c.ParamByName(name).AsVariant(value);
            for (int i = 0; i < kNamedClientsCompared; ++i) {
                fb::Param& p = c.ParamByName(QStringLiteral("BLOCK_%1").arg(i));
                if (first + size_t(i) < codes.size())
                    p.AsInteger(codes[first + size_t(i)]);
                else
                    p.SetNull();
            }
            c.Open();
            n += c.FieldByIndex(0).AsInteger();
            c.Close();
        }
        return std::min(n, atMost);
    }
    // More customers than are listed by code: read first, each one's
    // documents through the customer index, until the count has its answer.
    const QString clientIndex = fentIndexes().clientIndex;
    if (clientIndex.isEmpty()) return countRows(terms, atMost);
    cond.prepend(QStringLiteral("(C.NOM STARTING WITH :NAME_AS OR C.NOM STARTING WITH :NAME_UP)"));
    binds.emplace_back(QStringLiteral("NAME_AS"), NameSearch);
    binds.emplace_back(QStringLiteral("NAME_UP"), asciiUpper(NameSearch));
    fb::Query& c = DM()->NARDEX.Kept(
        QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FCL C JOIN FENT F ON F.ID_CLIENT = "
                       "C.ID_CLIENT WHERE %2 PLAN JOIN (C NATURAL, F INDEX (%3)))")
            .arg(atMost)
            .arg(cond.join(QStringLiteral(" AND ")), clientIndex));
    for (const auto& [name, value] : binds) c.ParamByName(name).AsVariant(value);
    c.Open();
    const qint64 n = c.FieldByIndex(0).AsInteger();
    c.Close();
    return n;
}

const TfrmListFact::FentIndexes& TfrmListFact::fentIndexes() const {
    if (m_indexes) return *m_indexes;
    // FENT's active indexes of one column on the key, the date and the
    // customer: their names and the engine's statistics, read once.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME), TRIM(I.RDB$INDEX_NAME), I.RDB$STATISTICS, "
                               "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0) FROM RDB$INDICES I "
                               "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                               "WHERE I.RDB$RELATION_NAME = 'FENT' AND I.RDB$SEGMENT_COUNT = 1 "
                               "AND I.RDB$EXPRESSION_BLR IS NULL AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                               "AND S.RDB$FIELD_NAME IN ('ID_FACT', 'DFACT', 'ID_CLIENT') ORDER BY I.RDB$INDEX_NAME"));
    FentIndexes ix;
    static const QRegularExpression plain(QStringLiteral("^[A-Z0-9_$]+$"));
    // The least figure where several indexes serve.
    double key = -1, date = -1;
    auto least = [](double& v, double s) {
        if (v < 0 || s < v) v = s;
    };
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString field = q.FieldByIndex(0).AsString();
        const QString name = q.FieldByIndex(1).AsString();
        const bool known = !q.FieldByIndex(2).IsNull();
        if (field == QLatin1String("ID_FACT") && q.FieldByIndex(3).AsInteger() == 1 && known)
            least(key, q.FieldByIndex(2).AsDouble());
        else if (field == QLatin1String("DFACT") && known)
            least(date, q.FieldByIndex(2).AsDouble());
        else if (field == QLatin1String("ID_CLIENT") && q.FieldByIndex(4).AsInteger() == 0 &&
                 ix.clientIndex.isEmpty() && plain.match(name).hasMatch())
            ix.clientIndex = name;
    }
    ix.keySelectivity = std::max(key, 0.0);
    ix.dateSelectivity = std::max(date, 0.0);
    m_indexes = ix;
    return *m_indexes;
}

std::optional<qint64> TfrmListFact::estimatedPeriodRows() {
    if (IdClient != -1 || !NameSearch.isEmpty() || !DateD.isValid() || !DateF.isValid()) return std::nullopt;
    if (!m_docsPerDay) {
        // The statistics the engine keeps for its plans: the selectivity of the
        // key (one over the documents) and of the date index (one over the
        // days). Both unknown on a dossier whose statistics were never
        // computed with documents in it.
        const FentIndexes& ix = fentIndexes();
        m_docsPerDay = ix.keySelectivity > 0 && ix.dateSelectivity > 0
            ? std::optional<double>(ix.dateSelectivity / ix.keySelectivity)
            : std::nullopt;
        if (!*m_docsPerDay) m_docsPerDay = numbersPerDay();
    }
    if (!*m_docsPerDay) return std::nullopt;
    // The period from its first document on (a period of nothing but days to
    // come holds nothing), through the date index.
    fb::Query& f =
        DM()->NARDEX.Kept(QStringLiteral("SELECT FIRST 1 DFACT FROM FENT WHERE DFACT >= :FROM ORDER BY DFACT"));
    f.ParamByName(QStringLiteral("FROM")).AsDate(m_firstDate.isValid() ? std::max(DateD, m_firstDate) : DateD);
    f.Open();
    const QDate from = f.Eof() || f.FieldByIndex(0).IsNull() ? QDate() : f.FieldByIndex(0).AsDate();
    f.Close();
    if (!from.isValid() || from > DateF) return 0;
    return qint64(double(from.daysTo(DateF) + 1) * **m_docsPerDay);
}

std::optional<double> TfrmListFact::numbersPerDay() const {
    // The numbers count the year's documents up: from the lowest to the
    // highest over the days from the oldest document to the newest, four
    // ends of indexes. None under the daily numbering, or where a number is
    // missing or more than digits.
    if (WC().DocNumberFormat == 1) return std::nullopt;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT (SELECT FIRST 1 NOFACT FROM FENT ORDER BY NOFACT), "
                               "(SELECT FIRST 1 NOFACT FROM FENT ORDER BY NOFACT DESC), "
                               "(SELECT FIRST 1 DFACT FROM FENT ORDER BY DFACT), "
                               "(SELECT FIRST 1 DFACT FROM FENT ORDER BY DFACT DESC) FROM RDB$DATABASE"));
    q.Open();
    if (q.Eof()) return std::nullopt;
    auto number = [&](int i) -> std::optional<qint64> {
        if (q.FieldByIndex(i).IsNull()) return std::nullopt;
        const QString text = q.FieldByIndex(i).AsString().trimmed();
        if (text.isEmpty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](QChar ch) {
                return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            }))
            return std::nullopt;
        return text.toLongLong();
    };
    const std::optional<qint64> low = number(0), high = number(1);
    if (!low || !high || *high < *low || q.FieldByIndex(2).IsNull() || q.FieldByIndex(3).IsNull()) return std::nullopt;
    const qint64 days = q.FieldByIndex(2).AsDate().daysTo(q.FieldByIndex(3).AsDate()) + 1;
    if (days <= 0) return std::nullopt;
    return double(*high - *low + 1) / double(days);
}

void TfrmListFact::openCounted(const std::vector<TListFrame::FilterTerm>& terms) {
    // Counted first: a few rows are read and sorted at once; many are read
    // down the numbers' index, which fills the first screen without reading
    // the others. The numbers are unique, so both give the same order. Only
    // as many rows as decide it are counted: the number of many comes later
    // with their sum (ShowTotal), so that a month of a large year shows its
    // first screen without reading the month first. A period that the date
    // index's statistics tell is long is not counted at all.
    m_countWithTotal = false;
    if (List->rowLimit() > 0) {
        m_listRows = countRows(terms);
        List->setDefaultOrder(kOrderDown);
    } else {
        const std::optional<qint64> estimate = estimatedPeriodRows();
        const qint64 few =
            estimate && *estimate > kSortedRowsMax ? kSortedRowsMax + 1 : countFew(terms, kSortedRowsMax + 1);
        m_countWithTotal = few > kSortedRowsMax;
        if (m_countWithTotal)
            m_listRows.reset();
        else
            m_listRows = few;
        List->setDefaultOrder(m_countWithTotal ? kOrderDown : kOrderSorted);
    }
    if (!m_countWithTotal || !List->sortIndexed()) {
        openWith(terms);
        return;
    }
    // Many documents, read down an index; a later sort starts again from the
    // conditions as given.
    openWith(walkTerms(terms));
    m_terms = terms;
}

void TfrmListFact::ShowFilterDialog() {
    TfrmFilterFact dlg(this);
    dlg.DocKind = QStringLiteral("V");
    dlg.IdParty = IdClient;
    dlg.PartyName = ClientName;
    dlg.MPIndex = PayFilter;
    dlg.MtMin = MtMin;
    dlg.MtMax = MtMax;
    dlg.DateF = DateF;
    if (DateD != QDate(1899, 12, 30)) {
        dlg.DateD = DateD;
    } else {
        // The first day of the server's month in the financial year.
        const QDate server = QDateTime::fromString(DM()->ServerNow(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).date();
        const int month = server.isValid() ? server.month() : SessionToday().month();
        dlg.DateD = QDate(WC().ExerciseYear > 0 ? WC().ExerciseYear : SessionToday().year(), month, 1);
    }
    if (ShowModal(&dlg) != 1) return;
    IdClient = dlg.IdParty;
    ClientName = dlg.PartyName;
    PayFilter = dlg.MPIndex;
    MtMin = dlg.MtMin;
    MtMax = dlg.MtMax;
    DateD = dlg.DateD;
    DateF = dlg.DateF;
    ApplyFilter();
}

void TfrmListFact::ApplyFilter() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lTotFact->clear();
    Filtered = true;
    List->setRowLimit(0); // a filtered list has no limit
    try {
        readPeriodSpan();
        m_namedClients = namedClients();
        openCounted(filterTerms());
        ShowTotal(filterTerms());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmListFact::PrintListing(bool fromButton) {
    if (!g_invoiceListingPrinter.ready()) return;
    const InvoiceListingPrinter printer = g_invoiceListingPrinter.get();
    InvoiceListingRequest r;
    r.title = fromButton ? QStringLiteral("Listing des Ventes") : QStringLiteral("Listing des Factures");
    r.headerTable = QStringLiteral("FENT");
    r.detailTable = QStringLiteral("FDET");
    r.sql = List->currentSql();
    r.terms = List->filter();
    r.dateD = DateD;
    r.dateF = DateF;
    r.periodText = QStringLiteral("Période du ") + FormatDate(DateD) + QStringLiteral("  au ") + FormatDate(DateF);
    printer(this, r);
}

void TfrmListFact::CancelFilter() {
    // The period stays; the other choices are kept for the next filter. A
    // row limit of the opening still present stays too.
    readPeriodSpan();
    auto terms = userTerms();
    for (auto& t : periodTerms()) terms.push_back(t);
    openCounted(terms);
    ShowTotal(terms);
}

void TfrmListFact::SearchNumber(const QString& text) {
    const QString wanted = text;
    if (wanted.isEmpty()) return;
    edSearch->setReadOnly(true);
    UQueryModel* m = List->model();
    const int col = m->fieldIndex(QStringLiteral("NOFACT"));
    for (int row = 0;; ++row) {
        while (row >= m->rowCount() && m->canFetchMore()) m->fetchMore();
        if (row >= m->rowCount()) break;
        if (m->value(row, col).toString().trimmed().startsWith(wanted, Qt::CaseSensitive)) {
            List->setCurrentRow(row);
            break;
        }
    }
    edSearch->setReadOnly(false);
    edSearch->setFocus();
}

bool TfrmListFact::NameKey(int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        RunAction([this] { OpenDocument(); });
        return true;
    }
    if (key == Qt::Key_Backspace) {
        if (NameSearch.isEmpty()) return true;
        NameSearch.chop(1);
    } else {
        if (text.size() != 1) return false;
        const QChar c = text.at(0);
        // The apostrophe too: names like "L'ETOILE" are typed as they are.
        if (!(c == QLatin1Char('.') || c == QLatin1Char('*') || c == QLatin1Char(' ') || c == QLatin1Char('\'') ||
              c >= QLatin1Char('0')))
            return false;
        NameSearch += c;
    }
    RunAction([this] { ApplyFilter(); });
    List->statusPanel(QStringLiteral("pnlInfo"))->setText(NameSearch);
    return true;
}

bool TfrmListFact::eventFilter(QObject* o, QEvent* e) {
    if (o == List->grid() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        return NameKey(k->key(), k->text());
    }
    return QDialog::eventFilter(o, e);
}

void TfrmListFact::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !NameSearch.isEmpty()) {
        NameSearch.clear();
        RunAction([this] { ApplyFilter(); });
        List->statusPanel(QStringLiteral("pnlInfo"))->clear();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmListFact::OpenDocument() {
    const QVariant id = List->currentKey();
    // A counter sale (its lines hold tax-inclusive prices) opens in the counter
    // window, whatever its customer is called; an invoice typed for the counter
    // customer in the invoice editor opens there again.
    const bool counter = id.isValid() && LinePricesOf(DM()->NARDEX, id.toLongLong()) == LinePrices::TaxInclusive;
    bool modified = false;
    if (counter)
        modified = OpenDocumentOf(kCounterSaleOpener, this, id.toLongLong());
    else
        modified = OpenSalesInvoice(this, id.isValid() ? id.toLongLong() : 0,
                                    id.isValid() ? List->currentValue(QStringLiteral("AVOIR")).toInt() : 1);
    if (!modified) return;
    List->refresh(id);
    // The total of the filter's period alone.
    auto terms = userTerms();
    for (auto& t : periodTerms()) terms.push_back(t);
    ShowTotal(terms);
}

void TfrmListFact::ShowClient() {
    TfrmClient dlg(this);
    dlg.IdClient = List->currentValue(QStringLiteral("ID_CLIENT")).toInt();
    ShowModal(&dlg);
}

void TfrmListFact::showBasketCount() {
    List->statusPanel(QStringLiteral("pnlInfo"))
        ->setText(QString::number(ExportBasket.size()) + QStringLiteral(" facture(s) dans le panier"));
    List->grid()->viewport()->update();
    List->updateCommands();
}

void TfrmListFact::AddToBasket() {
    const QVariant id = List->currentKey();
    if (!id.isValid()) return;
    if (ExportBasket.contains(id.toString())) {
        InfoBox(QStringLiteral("La facture est déjà dans le panier !"));
        return;
    }
    ExportBasket << id.toString();
    showBasketCount();
}

void TfrmListFact::AddAllToBasket() {
    UQueryModel* m = List->model();
    m->fetchAll();
    const int rows = m->rowCount();
    if (rows > kBasketMax) {
        InfoBox(QStringLiteral("Trop de factures à exporter !"));
        return;
    }
    ExportBasket.clear();
    TfrmInfos infos(this);
    infos.lInfos->setText(QStringLiteral("Export en cours ..."));
    infos.pBar->setMaximum(rows);
    infos.pBar->setVisible(true);
    infos.setVisible(true);
    const int col = m->fieldIndex(QStringLiteral("ID_FACT"));
    for (int r = 0; r < rows; ++r) {
        ExportBasket << m->value(r, col).toString();
        infos.pBar->setValue(r + 1);
        if (r % 100 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    infos.setVisible(false);
    List->setCurrentRow(0);
    showBasketCount();
}

void TfrmListFact::RemoveFromBasket() {
    if (MsgBox(QStringLiteral("Etes-vous de vouloir retirer cette facture ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    ExportBasket.removeAll(List->currentKey().toString());
    showBasketCount();
}

void TfrmListFact::RemoveAllFromBasket() {
    if (MsgBox(QStringLiteral("Etes-vous de vouloir retirer toutes ces factures ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    ExportBasket.clear();
    List->grid()->viewport()->update();
    List->statusPanel(QStringLiteral("pnlInfo"))->clear();
    List->updateCommands();
}

void TfrmListFact::FentUpdated() {
    // A customer added meanwhile whose name starts with the typed letters
    // joins the rows.
    if (!NameSearch.isEmpty()) {
        auto clients = namedClients();
        if (clients != m_namedClients) {
            const QVariant key = List->currentKey();
            m_namedClients = std::move(clients);
            openWith(filterTerms(), key);
            return;
        }
    }
    // A document given a date in the period may have a number past the one
    // the reading started from.
    if (m_numberBound) List->setFilterTerms(sortTerms(m_terms));
    List->reload();
}

void TfrmListFact::reject() {
    SaveFormPosition(this);
    QString error;
    List->saveLayout(&error);
    QDialog::reject();
}
