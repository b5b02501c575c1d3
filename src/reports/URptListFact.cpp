/*
 * Lists sales documents with their amounts, optionally with the article lines under each one. The
 * documents come either from a statement built here out of checked table names and bound values,
 * or from a statement handed over by the screen that shows them. Check must accept the settings
 * before Open runs, since headerSql relies on a known table. With the detail, Open also notes the
 * document ids, and openLines uses them while printing to load the lines a block at a time.
 * RegisterListFact connects the document screens to the same report.
 */
#include "reports/URptListFact.h"
#include "reports/CatalogueReport.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/RightLevels.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "reports/SalesFigures.h"
#include "sales/UListFact.h"
#include "salesdocs/UDocList.h"

namespace {

// The header tables the listing may query, with the columns each one has.
struct HeaderTableInfo {
    const char* name;
    const char* detail; // its line table
    bool payMode; // MP
    bool creditNotes; // AVOIR = -1 marks a credit note
    bool dueDate; // DATE_ECH
    bool discountAndStamp; // MTREMISE, MTTMB
    bool oilTax; // MT_TH
};

// Table names reach the SQL by way of these entries, so a new document table must be added here
// with the columns it really has. FENT is the one entry with a due date, which is why the due-date
// listing is limited to it.
constexpr std::array kHeaderTables{
    HeaderTableInfo{"FENT", "FDET", true, true, true, true, true},
    HeaderTableInfo{"FENT_P", "FDET_P", true, false, false, true, true},
    HeaderTableInfo{"FENT_AF", "FDET_AF", true, true, false, true, true},
    HeaderTableInfo{"FENT_L", "FDET_L", false, false, false, false, true},
    HeaderTableInfo{"FENT_C_CLT", "FDET_C_CLT", false, false, false, false, false},
};

// The match is exact and case-sensitive; the bindings put the table names in upper case
// beforehand. An unknown name gives null, which Check turns into a message.
const HeaderTableInfo* headerInfo(const QString& table) {
    for (const HeaderTableInfo& t : kHeaderTables)
        if (table == QLatin1String(t.name)) return &t;
    return nullptr;
}

// The line table's name is inserted into the text of the line statement, including when the
// documents come from a caller's query, so it is checked in both cases.
bool knownDetailTable(const QString& table) {
    for (const HeaderTableInfo& t : kHeaderTables)
        if (table == QLatin1String(t.detail)) return true;
    return false;
}

// The ORDER BY clauses a caller may ask for, and what the listing runs for
// each (the number breaks ties, so that every output prints the same order).
struct OrderChoice {
    const char* clause;
    const char* sql;
};
// orderBy picks its defaults by position, entry 0 for the ordinary listing and entry 1 for the
// due-date one, so new choices belong at the end.
constexpr std::array kOrders{
    OrderChoice{"ORDER BY NOFACT", "NOFACT, ID_FACT"},
    OrderChoice{"ORDER BY DATE_ECH", "DATE_ECH, NOFACT, ID_FACT"},
    OrderChoice{"ORDER BY DFACT", "DFACT, NOFACT, ID_FACT"},
};

// Spaces are collapsed and case is ignored: "  order by   dfact" finds the third entry. An empty
// or unknown clause gives null.
const OrderChoice* orderChoice(const QString& clause) {
    const QString c = clause.simplified().toUpper();
    for (const OrderChoice& o : kOrders)
        if (c == QLatin1String(o.clause)) return &o;
    return nullptr;
}

// A date of 0 (30/12/1899, the lists' "no start") counts as none.
bool hasDate(const QDate& d) { return d.isValid() && d > QDate(1899, 12, 30); }

constexpr int kLineChunk = 250; // documents whose lines one statement reads
const QString kUnknownClient = QStringLiteral("??????");

} // namespace

// The article lines of the document being printed.
class TfrmRptListFact::LineRows final : public report::RowSource {
public:
    // Keeps a pointer, not a copy. It refers into m_lines and is good until the next block is
    // loaded, so it is set again for each document; null stands for no lines.
    void set(const std::vector<Line>* lines) {
        m_lines = lines;
        m_row = 0;
    }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return !m_lines || m_row >= int(m_lines->size()); }
    int rowCount() const override { return m_lines ? int(m_lines->size()) : 0; }
    int recNo() const override { return m_row; }
    // The names are those used by lineColumns. A name not handled here gives an empty value rather
    // than an error, so a new column needs its own entry.
    QVariant field(const QString& name) const override {
        if (eof()) return {};
        const Line& l = (*m_lines)[size_t(m_row)];
        if (name == QLatin1String("NUM")) return l.num;
        if (name == QLatin1String("DESIG")) return l.desig;
        if (name == QLatin1String("QTE")) return QVariant::fromValue(l.qte);
        if (name == QLatin1String("P_UNIT")) return QVariant::fromValue(l.pu);
        if (name == QLatin1String("REMISE")) return QVariant::fromValue(l.remise);
        if (name == QLatin1String("TVA")) return QVariant::fromValue(l.tva);
        if (name == QLatin1String("TOTAL")) return QVariant::fromValue(l.amount);
        return {};
    }

private:
    const std::vector<Line>* m_lines = nullptr;
    int m_row = 0;
};

TfrmRptListFact::TfrmRptListFact(fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_lineRows(std::make_unique<LineRows>()) {
    bind(QStringLiteral("HeaderTable"), &HeaderTable, Text::Upper);
    bind(QStringLiteral("DetailTable"), &DetailTable, Text::Upper);
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
    bind(QStringLiteral("DocTypeText"), &DocTypeText, Text::Trimmed);
    bind(QStringLiteral("OrderClause"), &OrderClause, Text::Trimmed);
    bind(
        QStringLiteral("PayModeFilter"),
        [this](const QString& v) {
            // A text that is not a whole number leaves the filter unchanged and reports failure.
            // The range is tested later, in Check.
            bool ok = false;
            const int n = v.trimmed().toInt(&ok);
            if (ok) PayModeFilter = n;
            return ok;
        },
        [this] { return QString::number(PayModeFilter); }, &PayModeFilter);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
    bindFlag(QStringLiteral("ByDueDate"), &ByDueDate);
}

TfrmRptListFact::~TfrmRptListFact() = default;

// The statement replaces headerSql altogether: the period, payment mode and order settings are not
// applied to it. It has to return the columns the listing reads, such as NOFACT, DFACT, ID_CLIENT
// and the amounts, and also ID_FACT when the detail is wanted.
void TfrmRptListFact::SetCallerQuery(const QString& sql, std::vector<std::pair<QString, QVariant>> binds) {
    m_callerSql = sql;
    m_callerBinds = std::move(binds);
}

QString TfrmRptListFact::headerTable() const { return HeaderTable.isEmpty() ? QStringLiteral("FENT") : HeaderTable; }

// A table given explicitly wins, then the one paired with the header table, so FENT_P alone leads
// to FDET_P. With a caller's query the header table says nothing about the rows, and FDET is
// assumed.
QString TfrmRptListFact::detailTable() const {
    if (!DetailTable.isEmpty()) return DetailTable;
    const HeaderTableInfo* h = HasCallerQuery() ? nullptr : headerInfo(headerTable());
    return QLatin1String(h ? h->detail : "FDET");
}

// Judged by the line table, because a caller's query comes with that name and not with a header
// table.
bool TfrmRptListFact::deliveryNotes() const { return detailTable() == QLatin1String("FDET_L"); }

// Returns an empty text when the settings can be run, otherwise the message to show. A caller's
// query needs no more than a known line table, as the header table and the order are not used with
// it.
QString TfrmRptListFact::Check() const {
    if (!knownDetailTable(detailTable())) return QStringLiteral("Table de lignes inconnue : ") + detailTable();
    if (HasCallerQuery()) return QString();
    const HeaderTableInfo* h = headerInfo(headerTable());
    if (!h) return QStringLiteral("Table de documents inconnue : ") + headerTable();
    if (!OrderClause.isEmpty() && !orderChoice(OrderClause))
        return QStringLiteral("Ordre de tri non reconnu : ") + OrderClause;
    // The due-date listing leaves before the payment mode is examined, since headerSql ignores
    // that filter here.
    if (ByDueDate) {
        if (!h->dueDate) return QStringLiteral("L'état par échéance ne porte que sur les factures.");
        return QString();
    }
    if (PayModeFilter < -1 || PayModeFilter > 5)
        return QStringLiteral("Type de document inconnu : ") + QString::number(PayModeFilter);
    // Modes 0 to 4 need the MP column and 5 needs AVOIR: 2 is refused on FENT_L, and 5 on FENT_P.
    // The value -1 means no filter and suits every table.
    if ((PayModeFilter >= 0 && PayModeFilter <= 4 && !h->payMode) || (PayModeFilter == 5 && !h->creditNotes))
        return QStringLiteral("Ce type de document ne s'applique pas à la table ") + h->name + QLatin1Char('.');
    return TRptListing::Check();
}

// A recognised clause is used even for the due-date listing; the defaults serve when none was
// given.
QString TfrmRptListFact::orderBy() const {
    const OrderChoice* o = orderChoice(OrderClause);
    if (!o) o = &kOrders[ByDueDate ? 1 : 0];
    return QLatin1String(o->sql);
}

QString TfrmRptListFact::headerSql() const {
    // The table and its columns are the program's own (checked against the
    // list above); the dates and the payment mode are bound.
    const HeaderTableInfo& h = *headerInfo(headerTable());
    // A column the table lacks is selected as a zero under the same name, so amount() can read the
    // same fields whatever the table. DATE_ECH is simply left out instead, because Check refuses
    // the due-date listing on tables without it.
    auto col = [](bool has, const char* name) {
        return has ? QString::fromLatin1(name) : QStringLiteral("CAST(0 AS NUMERIC(15, 2)) AS %1").arg(name);
    };
    QString sql = QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ") +
        (h.dueDate ? QStringLiteral("DATE_ECH, ") : QString()) + QStringLiteral("ID_CLIENT, MTHT, MTTVA, ") +
        col(h.discountAndStamp, "MTREMISE") + QStringLiteral(", ") + col(h.discountAndStamp, "MTTMB") +
        QStringLiteral(", ") + col(h.oilTax, "MT_TH") + QStringLiteral(" FROM ") + QLatin1String(h.name);
    // No start date here: every document due up to the last day is taken, however old. A document
    // with a null DATE_ECH fails the comparison and is left out.
    if (ByDueDate) {
        sql += QStringLiteral(" WHERE DATE_ECH <= :DATE_F");
    } else {
        sql += QStringLiteral(" WHERE DFACT >= :DATE_D AND DFACT <= :DATE_F");
        if (PayModeFilter >= 0 && PayModeFilter <= 4)
            sql += QStringLiteral(" AND MP = :MP");
        else if (PayModeFilter == 5)
            sql += QStringLiteral(" AND AVOIR = -1");
    }
    return sql + QStringLiteral(" ORDER BY ") + orderBy();
}

// The names are looked up in memory instead of being joined, which also serves a caller's
// statement that returns just ID_CLIENT.
void TfrmRptListFact::loadClients() {
    m_clients.clear();
    fb::Query q(Connection(), QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL"));
    for (q.Open(); !q.Eof(); q.Next())
        m_clients.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed());
}

// Fixes the kind of document for amount(), starts the document query and clears what an earlier
// output left behind.
void TfrmRptListFact::Open(QueryRows& rows) {
    m_deliveryNotes = deliveryNotes();
    loadClients();
    fb::Query& q = rows.query();
    if (HasCallerQuery()) {
        // The list's own statement, run as the list runs it.
        q.SetSQL(m_callerSql);
        for (const auto& [name, value] : m_callerBinds) q.ParamByName(name).AsVariant(value);
    } else {
        q.SetSQL(headerSql());
        // The bindings follow the branches of headerSql: DATE_D is absent from the due-date
        // statement, and MP exists for modes 0 to 4 alone.
        if (!ByDueDate) q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        if (!ByDueDate && PayModeFilter >= 0 && PayModeFilter <= 4)
            q.ParamByName(QStringLiteral("MP")).AsInteger(PayModeFilter);
    }
    // An end of 0 makes the first document load a block. The line statement is dropped as well,
    // because its text depends on the line table, which may have changed since the last output.
    m_ids.clear();
    m_lines.clear();
    m_chunkEnd = 0;
    m_lineQuery.reset();
    if (!WithDetail) return;
    // The documents are read now, so that their lines can be read a block of
    // documents at a time rather than one statement per document.
    rows.load();
    // One id per row, in row order, so that the row number of a document is its index in m_ids.
    for (; !rows.eof(); rows.next()) m_ids.push_back(rows.integer(QStringLiteral("ID_FACT")));
}

// Replaces the lines in memory with those of up to 250 documents, starting at the given row.
void TfrmRptListFact::loadLineChunk(int from) {
    m_lines.clear();
    // With 600 documents and a start at 500, the block ends at 600 and not at 750.
    const int end = std::min<int>(from + kLineChunk, int(m_ids.size()));
    if (!m_lineQuery) {
        // One statement of a fixed shape, prepared once per output: the ids
        // of a short block are repeated.
        QStringList marks;
        for (int i = 0; i < kLineChunk; ++i) marks << QStringLiteral(":ID%1").arg(i);
        // A sale's lines print pre-tax: a counter sale's hold the tax, its
        // pre-tax part is found by the sales lines' rule.
        const bool sales = detailTable() == QLatin1String("FDET");
        // These aliases must match the ones written in the statement, because the price and amount
        // expressions are built on them. H is joined for FDET alone.
        const QString a = QStringLiteral("A"), h = QStringLiteral("H");
        m_lineQuery = std::make_unique<fb::Query>(
            Connection(),
            QStringLiteral("SELECT A.ID_FACT, A.NUM, B.DESIG, A.QTE, %3, A.REMISE, A.TVA, %4 FROM %1 A "
                           "LEFT JOIN FART B ON A.ID_ART = B.ID_ART %5WHERE A.CTL = :CTL AND A.ID_FACT IN (%2) "
                           "ORDER BY A.ID_FACT, A.NUM, A.ID_ART")
                .arg(detailTable(), marks.join(QStringLiteral(", ")),
                     sales ? InvoicePreTaxUnitPriceSql(a, h) : QStringLiteral("A.P_UNIT"),
                     LinePreTaxAmountSql(detailTable(), a, h),
                     sales ? QStringLiteral("LEFT JOIN FENT H ON H.ID_FACT = A.ID_FACT ") : QString()));
    }
    fb::Query& q = *m_lineQuery;
    // The statement is reused for each block, so it must be closed before its parameters change.
    if (q.Active()) q.Close();
    q.ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
    // Past the end of a short block the last id is repeated: from 500 to 600, ID0 to ID99 are
    // distinct and ID100 to ID249 all hold the last document. Repeats inside IN add no rows.
    for (int i = 0; i < kLineChunk; ++i)
        q.ParamByName(QStringLiteral("ID%1").arg(i)).AsInteger(m_ids[size_t(std::min(from + i, end - 1))]);
    // The field positions follow the SELECT list above. Rows arrive sorted by document and line
    // number, so each document's vector is already in printing order.
    for (q.Open(); !q.Eof(); q.Next()) {
        Line l;
        l.num = q.FieldByIndex(1).AsInteger();
        l.desig = q.FieldByIndex(2).AsString().trimmed();
        l.qte = q.FieldByIndex(3).AsDecimal();
        l.pu = q.FieldByIndex(4).AsDecimal();
        l.remise = q.FieldByIndex(5).AsDecimal();
        l.tva = q.FieldByIndex(6).AsDecimal();
        l.amount = q.FieldByIndex(7).AsDecimal();
        m_lines[q.FieldByIndex(0).AsInteger()].push_back(std::move(l));
    }
    q.Close();
    m_chunkEnd = end;
}

// Points the line source at the current document. Read in order, 600 documents load blocks at rows
// 0, 250 and 500. Loading clears m_lines, which the previous pointer refers to, so the set() below
// must follow it.
void TfrmRptListFact::openLines() {
    const int row = Rows().recNo();
    if (row < 0 || row >= int(m_ids.size())) {
        m_lineRows->set(nullptr);
        return;
    }
    if (row >= m_chunkEnd || row < m_chunkEnd - kLineChunk) loadLineChunk(row);
    // A document without lines has no entry in m_lines and gets null; its headings still print, as
    // Shape asks for them without rows.
    auto it = m_lines.constFind(m_ids[size_t(row)]);
    m_lineRows->set(it == m_lines.constEnd() ? nullptr : &*it);
}

// The names are indexed by the enumerator's value, so their order must follow the declaration of
// Amount. The array is static because a reference into it is returned.
const QString& TfrmRptListFact::amountField(Amount a) {
    static const std::array<QString, 5> names{QStringLiteral("MTHT"), QStringLiteral("MTTVA"), QStringLiteral("MT_TH"),
                                              QStringLiteral("MTTMB"), QStringLiteral("MTREMISE")};
    return names[size_t(a)];
}

// The test comes before the row is read, so a delivery note statement need not supply those three
// columns.
Money TfrmRptListFact::amount(Amount a) const {
    // Delivery notes have neither discount, stamp duty nor oil tax.
    if (m_deliveryNotes && a != Amount::Ht && a != Amount::Vat) return Money();
    return Rows().money(amountField(a));
}

// The discount is the one amount subtracted: 1000 pre-tax, 190 tax, 0 oil tax, 10 stamp and 50
// discount give 1150.
Money TfrmRptListFact::documentTotal() const {
    return amount(Amount::Ht) + amount(Amount::Vat) + amount(Amount::OilTax) + amount(Amount::Stamp) -
        amount(Amount::Discount);
}

// A document without a customer and one whose customer is not in FCL both print the placeholder.
QString TfrmRptListFact::clientName() const {
    const QVariant id = Rows().field(QStringLiteral("ID_CLIENT"));
    if (id.isNull()) return kUnknownClient;
    auto it = m_clients.constFind(id.toLongLong());
    return it == m_clients.constEnd() ? kUnknownClient : *it;
}

// The due-date wording comes first, then silence for a caller's list without a start date, then
// the text supplied, and last the caption made from the period.
QString TfrmRptListFact::caption() const {
    if (ByDueDate) return QStringLiteral("AU ") + listing::DateText(LastDay());
    // The caption prints when the period has a start.
    if (HasCallerQuery() && !hasDate(DateD)) return QString();
    if (!PeriodText.isEmpty()) return PeriodText;
    return PeriodCaption();
}

ListingShape TfrmRptListFact::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Factures");
    s.caption = caption();
    if (!ByDueDate) s.subtitle = DocTypeText;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.rowHeight = 21;
    s.totalLabel = QStringLiteral("TOTAL : ");

    // Each amount goes through amount() rather than straight from the field, so the zeros for
    // delivery notes apply to the cells too. The inner function copies the enumerator, as it runs
    // long after this one has returned.
    auto money = [this](Amount field, const char* title, double x, double width) {
        return ListingColumn{.field = amountField(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .total = true,
                             .blankZero = false,
                             .value = [this, field] { return QVariant::fromValue(amount(field)); }};
    };
    s.columns.push_back({.field = QStringLiteral("NOFACT"),
                         .title = QStringLiteral("No Fact."),
                         .x = 0,
                         .width = 58,
                         .align = Qt::AlignHCenter | Qt::AlignVCenter});
    s.columns.push_back({.field = QStringLiteral("DFACT"),
                         .title = QStringLiteral("Date "),
                         .x = 58,
                         .width = 72,
                         .format = ColumnFormat::Date});
    // Running left edge of the next column, moved on as optional columns are added.
    double x = 130;
    if (ByDueDate) {
        s.columns.push_back({.field = QStringLiteral("DATE_ECH"),
                             .title = QStringLiteral("Date Echéance"),
                             .x = x,
                             .width = 84,
                             .format = ColumnFormat::Date});
        x += 84;
    }
    // The name wraps when long: the amounts keep the room the largest of them
    // takes at the cells' size.
    const double clientWidth = ByDueDate ? 270 : 150;
    s.columns.push_back({.field = QStringLiteral("CLIENT"),
                         .title = QStringLiteral("Client"),
                         .x = x,
                         .width = clientWidth,
                         .value = [this] { return QVariant(clientName()); },
                         .wrap = true});
    x += clientWidth;
    if (!ByDueDate) {
        // the amounts share what is left, the total the widest
        const double rest = w - x;
        // Whole widths are taken and the total receives the rest. With 510 left, the four columns
        // take 107, 86, 107 and 86, which leaves 124 for the total.
        const double a = std::floor(rest * 0.21);
        const double r = std::floor(rest * 0.17);
        const double t = std::floor(rest * 0.21);
        const double tb = std::floor(rest * 0.17);
        s.columns.push_back(money(Amount::Ht, "Total H.T", x, a));
        s.columns.push_back(money(Amount::Discount, "Remise", x + a, r));
        s.columns.push_back(money(Amount::Vat, "Taxes", x + a + r, t));
        s.columns.push_back(money(Amount::Stamp, "Timbre", x + a + r + t, tb));
        x += a + r + t + tb;
    } else {
        // The separate amounts are left out by due date, and the total alone is set against the
        // right margin.
        x = w - 120;
    }
    // Starts from the pre-tax column for its format and totalling, then replaces the field and the
    // value; without the second replacement it would print the pre-tax amount again.
    ListingColumn total = money(Amount::Ht, "Total TTC", x, w - x);
    total.field = QStringLiteral("TOT");
    total.value = [this] { return QVariant::fromValue(documentTotal()); };
    s.columns.push_back(total);

    // With the detail, each document prints in bold under a rule, over the
    // headings of its article lines; without it, one row in normal weight.
    if (WithDetail) {
        s.boldRow = [] { return true; };
        s.rowRule = true;
        // The rows are lent, not given: the report keeps ownership, so the shape must not be used
        // after the report is gone.
        s.subDetail = ListingSubDetail{.rows = m_lineRows.get(),
                                       .open = [this] { openLines(); },
                                       .columns = lineColumns(w),
                                       .rowHeight = 15,
                                       .headingWithoutRows = true};
    }
    return s;
}

// The last column takes the width remaining after 600, and the others stand at fixed places, each
// starting where the previous one ends.
std::vector<ListingColumn> TfrmRptListFact::lineColumns(double width) {
    auto line = [](const char* field, const char* title, double x, double w, ColumnFormat f) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = w,
                             .format = f,
                             .blankZero = false};
    };
    std::vector<ListingColumn> c = {line("NUM", "N° ", 20, 40, ColumnFormat::Text),
                                    line("DESIG", "Désignation", 60, 250, ColumnFormat::Text),
                                    line("QTE", "Quantité", 310, 80, ColumnFormat::Quantity),
                                    line("P_UNIT", "Px Unitaire", 390, 95, ColumnFormat::Money),
                                    line("REMISE", "Remise", 485, 60, ColumnFormat::Money),
                                    line("TVA", "TVA", 545, 55, ColumnFormat::Money),
                                    line("TOTAL", "Montant H.T", 600, width - 600, ColumnFormat::Money)};
    // These positions refer to the list just above; inserting a column before them would move the
    // alignment and the wrapping to the wrong one.
    c[0].align = Qt::AlignHCenter | Qt::AlignVCenter;
    c[1].wrap = true;
    return c;
}

void PreviewCallerListing(QWidget* parent, const CallerListing& l) {
    // The report lives on the stack for the length of RunListing. The dates given to it serve the
    // caption, since the caller's statement carries its own bound values.
    TfrmRptListFact rpt;
    rpt.Title = l.title;
    rpt.DetailTable = l.detailTable;
    rpt.DateD = l.dateD;
    rpt.DateF = l.dateF;
    rpt.PeriodText = l.periodText;
    rpt.SetCallerQuery(l.sql, l.binds);
    RunListing(rpt, parent);
}

namespace {

// Flattens the name and value pairs of the filter terms into one list, in the order of the terms;
// Open then binds them by name.
std::vector<std::pair<QString, QVariant>> bindsOf(const std::vector<TListFrame::FilterTerm>& terms) {
    std::vector<std::pair<QString, QVariant>> b;
    for (const TListFrame::FilterTerm& t : terms)
        for (const auto& v : t.binds) b.push_back(v);
    return b;
}

} // namespace

// Has to run before the lists can print. The four tables of the loop share one printer, while the
// sales invoices have their own, which checks the report right before anything is built.
void RegisterListFact() {
    // The customer-side document lists and the sales invoice list print the
    // rows they show.
    for (const char* table : {"FENT_L", "FENT_P", "FENT_C_CLT", "FENT_AF"})
        SetDocListingPrinter(QLatin1String(table), [](QWidget* parent, const DocListingRequest& r) {
            PreviewCallerListing(parent,
                                 {.title = r.title,
                                  .detailTable = r.detailTable,
                                  .sql = r.sql,
                                  .binds = bindsOf(r.terms),
                                  .dateD = r.dateD,
                                  .dateF = r.dateF,
                                  .periodText = r.periodText});
        });
    SetInvoiceListingPrinter([](QWidget* parent, const InvoiceListingRequest& r) {
        // The invoice list prints the catalogue's invoice listing.
        CheckReportRight(QStringLiteral("RPT_LIST_FACT"));
        PreviewCallerListing(parent,
                             {.title = r.title,
                              .detailTable = r.detailTable,
                              .sql = r.sql,
                              .binds = bindsOf(r.terms),
                              .dateD = r.dateD,
                              .dateF = r.dateF,
                              .periodText = r.periodText});
    });
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListFactCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The tables and the order are fixed here; the user chooses the period, the document type and
    // whether the lines print.
    r.push_back({.number = 8,
                 .rows = {{.id = 16,
                           .code = "RPT_LIST_FACT",
                           .title = "Listing des Factures",
                           .group = 1,
                           .order = 180,
                           .page = 3,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptListFact>("TfrmRptListFact"),
                                  Fields{fixed("Title", "Listing des Ventes"), fixed("HeaderTable", "FENT"),
                                         fixed("DetailTable", "FDET")} +
                                      periodA() +
                                      Fields{give("WithDetail", withDetail), fixed("OrderClause", "ORDER BY NOFACT"),
                                             give("PayModeFilter", payModeFilter), give("PeriodText", periodText),
                                             give("DocTypeText", typeFactText)})}});
    // The same class in its due-date form. The values are texts that pass through the bindings, so
    // "1" switches the flag on and "-1" is parsed as no payment filter.
    r.push_back({.number = 58,
                 .rows = {{.id = 68,
                           .code = "RPT_FACT_ECH",
                           .title = "Etat des Factures par échéance",
                           .group = 1,
                           .order = 160,
                           .page = 3,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = EndDateOnly | NoDocumentType}},
                 .variants = {one(listingOf<TfrmRptListFact>("TfrmRptListFact"),
                                  Fields{fixed("ByDueDate", "1"), fixed("Title", "Etat des Factures par échéance"),
                                         fixed("HeaderTable", "FENT"), fixed("DetailTable", "FDET")} +
                                      dateF() +
                                      Fields{give("WithDetail", withDetail), fixed("OrderClause", "ORDER BY DATE_ECH"),
                                             fixed("PayModeFilter", "-1"), give("PeriodText", dueDateCaption),
                                             fixed("DocTypeText", "")})}});
    return r;
}
