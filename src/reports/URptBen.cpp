/*
 * Builds the profit listings: the sold invoice lines of a period with their costs and margins,
 * laid out by line, article, invoice, customer, driver, family or day. TRptBenBase does the shared
 * work: saleLines reads and costs the lines once, and Prepare has the listing count its rows and
 * fill them, then puts them in order. The listings differ in how they group the same margins.
 * Article names and families come from the reading done by saleLines, so designation,
 * articleExists and familyOf depend on it having run. Line rows point into the cached lines, and
 * their price texts are made as they print.
 */
#include "reports/URptBen.h"
#include "reports/CatalogueReport.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "reports/Costing.h"
#include "reports/ListingProgress.h"

QString ProfitPeriodCaption(const QDate& first, const QDate& last) {
    if (first != last) return listing::PeriodCaption(first, last);
    // Qt counts Monday as 1 and Sunday as 7; the day names start on Sunday.
    const QString day = first.isValid() ? DayNames[first.dayOfWeek() % 7 + 1] : QString();
    return QStringLiteral("Journée du ") + day + QStringLiteral("  ") + listing::DateText(first);
}

namespace {

// Whether `list` holds `text` as one of its prices, each followed by "; ":
// whole prices are compared (100.00 is not in a list that holds 1 100.00),
// without cutting the list into pieces at each line.
bool holdsPrice(QStringView list, QStringView text) {
    const QStringView separator = u"; ";
    // In "1 100.00; 100.00; " the text 100.00 is first met at 2, where "1 " stands before it and
    // the match is refused; the search goes on from 3 and accepts the match at 10, which has a
    // separator on both sides.
    for (qsizetype at = list.indexOf(text); at >= 0; at = list.indexOf(text, at + 1)) {
        const qsizetype end = at + text.size();
        if ((at == 0 || list.first(at).endsWith(separator)) &&
            (end == list.size() || list.sliced(end).startsWith(separator)))
            return true;
    }
    return false;
}

} // namespace

// An empty text goes in without a search, so the list gains a bare separator each time. With
// `always` a price is added even if the list holds it, and can then stand there twice.
void AddPrice(QString& list, Money price, bool always) {
    const QString text = listing::MoneyText(price);
    if (always || text.isEmpty() || !holdsPrice(list, text)) list += text + QStringLiteral("; ");
}

// Expects a list as AddPrice leaves it, ending in "; ": trimming takes the space and the cut takes
// the semicolon, so "12.00; 15.00; " becomes "12.00; 15.00". A list already without its last
// separator would lose a digit.
QString PrintedPriceList(const QString& list) {
    const QString t = list.trimmed();
    return t.isEmpty() ? t : t.left(t.size() - 1);
}

namespace {

// The costs of a line into a price list: the fallback cost appended in any case.
void addCosts(QString& list, const CostedSaleLine& l) {
    // When l.fallback is set, the last cost is the fallback one. Costs of 10.00, 12.00 and 10.00
    // then give "10.00; 12.00; 10.00; ", and without a fallback "10.00; 12.00; ".
    for (std::size_t i = 0; i < l.costs.size(); ++i) AddPrice(list, l.costs[i], l.fallback && i + 1 == l.costs.size());
}

// The printed texts hold 300 characters, the label 200.
QString fitted(const QString& s) { return s.left(300); }

} // namespace

// The names are matched exactly, case included. byPosition calls this once per column, so the
// cells later go by the enum and not by text; a field that is not in the table reads as an empty
// value.
ProfitField ProfitRows::fieldOf(const QString& name) {
    static const std::pair<QLatin1String, ProfitField> names[] = {
        {QLatin1String("NUM"), ProfitField::Num},      {QLatin1String("GRP"), ProfitField::Grp},
        {QLatin1String("DATE_L"), ProfitField::Date},  {QLatin1String("LIBELLE"), ProfitField::Label},
        {QLatin1String("QTE"), ProfitField::Qty},      {QLatin1String("P_VENTE"), ProfitField::Sale},
        {QLatin1String("P_ACHAT"), ProfitField::Cost}, {QLatin1String("MARGE"), ProfitField::Margin},
    };
    for (const auto& [text, f] : names)
        if (name == text) return f;
    return ProfitField::Unknown;
}

QVariant ProfitRows::at(ProfitField f) const {
    const ProfitRow* row = current();
    if (!row) return {};
    const ProfitRow& r = *row;
    switch (f) {
    case ProfitField::Num: return r.num;
    case ProfitField::Grp: return r.grp;
    case ProfitField::Date: return r.date;
    case ProfitField::Label: return r.label;
    case ProfitField::Qty: return QVariant::fromValue(r.qty);
    // A line row shows the net price. The listing by article fills its texts from grossPrice
    // instead, so the two listings can show different prices for one sale.
    case ProfitField::Sale: return r.line ? listing::MoneyText(r.line->netPrice) : r.sale;
    case ProfitField::Cost: {
        if (!r.line) return r.cost;
        // One cost (most lines) prints as its amount alone.
        if (r.line->costs.size() == 1) return listing::MoneyText(r.line->costs.front());
        // Several costs are joined as the cell is read, with repeats left out save for the
        // fallback, the last separator dropped and the text cut to length.
        QString costs;
        addCosts(costs, *r.line);
        return fitted(PrintedPriceList(costs));
    }
    case ProfitField::Margin: return QVariant::fromValue(r.margin);
    case ProfitField::Unknown: break;
    }
    return {};
}

// ---------------------------------------------------------------- base

TRptBenBase::TRptBenBase(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
}

TRptBenBase::~TRptBenBase() = default;

QString TRptBenBase::designation(qint64 idArt) const {
    auto it = m_articles.find(idArt);
    return it == m_articles.end() ? QString() : it->second.desig;
}

bool TRptBenBase::articleExists(qint64 idArt) const { return m_articles.count(idArt) > 0; }

// Two cases give no value: an article that is not in m_articles, and an article without a family.
// articleExists tells them apart.
std::optional<qint64> TRptBenBase::familyOf(qint64 idArt) const {
    auto it = m_articles.find(idArt);
    return it == m_articles.end() ? std::nullopt : it->second.family;
}

const std::vector<CostedSaleLine>& TRptBenBase::saleLines() {
    // The lines are read once and kept. Rows made by add, and the lists of pointers the listings
    // build, point into m_lines, so refilling or growing it later would leave them dangling.
    if (m_linesRead) return m_lines;
    // The articles' designations and families come with their purchase prices.
    m_articles.clear();
    const costing::CostData costs =
        costing::LoadCostData(Connection(), costing::CostSource::Invoices, FirstDay(), [this](costing::ArticleRow&& a) {
            m_articles[a.id] = {std::move(a.desig), a.family};
        });
    // Every line of the period's invoices, once: the lines sold are costed,
    // and every line's amount after its own discount counts in its invoice's
    // lines' amount, which shares out the header's own discount.
    fb::Query q(Connection(),
                QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.P_UNIT, A.QTE, A.REMISE, A.CTL, B.DFACT, B.MTREMISE, "
                               "B.MTHT, B.ID_CLIENT, B.ID_CHAUF, A.TVA, B.PRIX_TTC, %1 AS LINE_NET, "
                               "IIF((A.QTE > 0) AND (A.AVOIR = 1), 1, 0) AS SOLD, B.HFACT - TIME '00:00' AS "
                               "SECONDS, A.NUM FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT "
                               "WHERE (B.DFACT BETWEEN :DATE_D AND :DATE_F) AND (B.AVOIR = 1)")
                    .arg(sales_line_sql::Amount(QStringLiteral("A"))));
    // The fields below are read by position, so the order of the SELECT list must match the
    // indexes. SOLD is 0 for a NULL quantity or AVOIR as well, because IIF takes its last value
    // when the test is not true; subtracting midnight from the time gives seconds.
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    // A sold line as read, costed once its invoice's lines are all summed.
    struct ReadLine {
        CostedSaleLine line;
        Money discountPct, rate, mtRemise, mtHt;
        bool taxInclusive = false;
        // Its place in the costing's order: by article, date, time of day,
        // price, invoice and line number, an empty value before any other.
        bool articleNull = false, dateNull = false, timeNull = false, priceNull = false;
        Money seconds; // the invoice's time of day, in seconds
        qint64 num = 0;
    };
    std::vector<ReadLine> read;
    std::unordered_map<qint64, Money> linesNet; // by invoice
    for (; !q.Eof(); q.Next()) {
        const qint64 idFact = q.FieldByIndex(0).AsInteger();
        // This comes before the test of SOLD: a line that is not costed still belongs to its
        // invoice's amount, and leaving it out would falsify the header discount worked out from
        // that sum.
        linesNet[idFact] += q.FieldByIndex(13).AsDecimal();
        if (q.FieldByIndex(14).AsInteger() != 1) continue;
        ReadLine r;
        CostedSaleLine& l = r.line;
        l.idFact = idFact;
        l.idArt = q.FieldByIndex(1).AsInteger();
        l.grossPrice = q.FieldByIndex(2).AsDecimal();
        l.qty = q.FieldByIndex(3).AsDecimal();
        l.articleLine = q.FieldByIndex(5).AsString().trimmed() == QLatin1String("1");
        l.date = q.FieldByIndex(6).AsDate();
        l.idClient = q.FieldByIndex(9).AsInteger();
        // Left empty for an invoice without driver, so that it is not taken for a driver's number.
        if (!q.FieldByIndex(10).IsNull()) l.idChauf = q.FieldByIndex(10).AsInteger();
        r.discountPct = q.FieldByIndex(4).AsDecimal();
        r.mtRemise = q.FieldByIndex(7).AsDecimal();
        r.mtHt = q.FieldByIndex(8).AsDecimal();
        r.rate = q.FieldByIndex(11).AsDecimal();
        r.taxInclusive = q.FieldByIndex(12).AsInteger() == 1;
        r.articleNull = q.FieldByIndex(1).IsNull();
        r.priceNull = q.FieldByIndex(2).IsNull();
        r.dateNull = q.FieldByIndex(6).IsNull();
        r.timeNull = q.FieldByIndex(15).IsNull();
        r.seconds = q.FieldByIndex(15).AsDecimal();
        r.num = q.FieldByIndex(16).AsInteger();
        read.push_back(std::move(r));
    }
    q.Close();
    // Put in order here rather than by the engine, which would sort every
    // line of the period with all its columns; empty values first, as the
    // engine puts them. The invoice and line number end the key: no two
    // lines are equal in it, so the order is the one and only.
    const auto key = [](const ReadLine& r) {
        // False sorts before true, so the negated flags put empty values first, whatever the field
        // reads as for NULL. The tuple compares from left to right: the date decides between lines
        // of one article, the time between lines of one date.
        return std::tuple(!r.articleNull, r.line.idArt, !r.dateNull, r.line.date, !r.timeNull, r.seconds, !r.priceNull,
                          r.line.grossPrice, r.line.idFact, r.num);
    };
    std::sort(read.begin(), read.end(), [&key](const ReadLine& a, const ReadLine& b) { return key(a) < key(b); });
    // The lines come article by article: each article's position is built
    // once, for its first line.
    m_lines.reserve(read.size());
    std::optional<qint64> positionOf;
    costing::OpeningPosition position;
    for (ReadLine& r : read) {
        CostedSaleLine& l = r.line;
        if (r.taxInclusive) {
            // Tax-inclusive prices (a counter sale): the line's pre-tax amount
            // by the sales lines' rule, per unit; such a sale has no header
            // discount to share (its MTREMISE is its lines' discounts).
            // The price printed is pre-tax as well.
            const Money unit = l.grossPrice;
            // `unit` keeps the price as sold, because grossPrice is overwritten just after: both
            // results start from the tax-inclusive price, the first with the line's discount, the
            // second with none.
            l.netPrice = costing::PreTaxUnitPrice(l.qty, unit, r.discountPct, r.rate);
            l.grossPrice = costing::PreTaxUnitPrice(l.qty, unit, Money(), r.rate);
        } else {
            // The header's own discount is what its discount amount holds
            // beyond its lines' discounts: how far its net HT falls short of
            // its lines' amounts (nothing without a discount amount).
            const Money lines = linesNet[l.idFact];
            // With lines of 950, an MTHT of 1000 and an MTREMISE of 80, the net is 920 and the
            // header's own discount 30, the other 50 being the lines' discounts. Had the net been
            // 960, the shortfall of -10 would count as no discount.
            const Money shortfall = lines - (r.mtHt - r.mtRemise);
            const Money own = r.mtRemise.isZero() || shortfall < Money() ? Money() : shortfall;
            l.netPrice = costing::NetSalePrice(l.grossPrice, l.qty, r.discountPct, own, lines);
        }
        // positionOf starts empty, which differs from every article number, 0 included. The lines
        // of one article must stand together here: if they were scattered, coming back to an
        // article would start again from its opening position.
        if (positionOf != l.idArt) {
            position = costing::PrepareOpening(costs.of(l.idArt));
            positionOf = l.idArt;
        }
        costing::LineCost c = costing::CostInvoiceLine(position, l.qty, l.netPrice);
        // Each line's margin at the cent, as the detailed listing prints it:
        // every profit listing then sums the same amounts, and its rows (a
        // line, an article, an invoice, a day) add up to its totals.
        l.margin = listing::PrintedAmount(c.margin);
        l.costs = std::move(c.costs);
        l.fallback = c.fallback;
        m_lines.push_back(std::move(l));
    }
    m_linesRead = true;
    return m_lines;
}

bool TRptBenBase::add(ListingProgress& f, int num, int grp, const QDate& date, const QString& label, Money qty,
                      const QString& sale, const QString& cost, Money margin) {
    // A stop asked for earlier refuses the row; when kept() is what answers false, the row is
    // already in the list. Either way the calling fill ends on false.
    if (f.stopped()) return false;
    m_rows.append({.num = num,
                   .grp = grp,
                   .date = date,
                   .label = label.left(200),
                   .qty = qty,
                   .sale = fitted(sale),
                   .cost = fitted(cost),
                   .margin = margin});
    const bool more = f.kept();
    if (rowWritten) rowWritten();
    return more;
}

bool TRptBenBase::add(ListingProgress& f, int num, const QString& label, const CostedSaleLine& line) {
    if (f.stopped()) return false;
    // The row keeps the address of the line and no price texts, so the line must outlive the row:
    // pass an element of m_lines, not a copy. The group is left at its default.
    m_rows.append({.num = num,
                   .date = line.date,
                   .label = label.left(200),
                   .qty = line.qty,
                   .margin = line.margin,
                   .line = &line});
    const bool more = f.kept();
    if (rowWritten) rowWritten();
    return more;
}

// Without a current row the value is empty and toInt gives 0, for which the month listing shows no
// name.
int TRptBenBase::rowGroup() const { return m_rows.at(ProfitField::Grp).toInt(); }

ListingShape TRptBenBase::byPosition(ListingShape s) const {
    // Columns with a value of their own keep it. The others get a function holding the enum and a
    // pointer to m_rows, which stays good because Prepare clears and refills m_rows in place.
    for (ListingColumn& c : s.columns)
        if (!c.value) c.value = [rows = &m_rows, f = ProfitRows::fieldOf(c.field)] { return rows->at(f); };
    return s;
}

void TRptBenBase::Prepare() {
    m_rows.clear();
    // expectedRows must run before fill: the listing by article leaves there the ranges that its
    // fill takes over. The count serves the progress and the reserve, and is held at 0 or more
    // since -1 cast to a size would be huge.
    const int expected = expectedRows();
    m_rows.rows().reserve(std::size_t(std::max(expected, 0)));
    {
        // A stop prints the rows made so far.
        ListingProgress f(QStringLiteral("Traitement en cours ... Patientez SVP"), expected, true, Unattended);
        fill(f);
        f.finish();
    }
    // The printed order: by number (the order made), or by group then date,
    // equal rows in the order made; rows made in that order (as most are)
    // are left as they are.
    std::vector<ProfitRow>& rows = m_rows.rows();
    const auto sortBy = [&rows](auto before) {
        if (!std::is_sorted(rows.begin(), rows.end(), before)) std::stable_sort(rows.begin(), rows.end(), before);
    };
    if (byGroupAndDate())
        sortBy([](const ProfitRow& a, const ProfitRow& b) { return a.grp != b.grp ? a.grp < b.grp : a.date < b.date; });
    else
        sortBy([](const ProfitRow& a, const ProfitRow& b) { return a.num < b.num; });
    // The costing's reads end with it.
    if (Connection().InTransaction()) Connection().Commit();
}

void TRptBenBase::Open(QueryRows&) {
    // The rows are the listing's own (OwnRows), made once by Prepare.
}

// The column is totalled, and the family listing's GrandTotal reads that total under the name
// MARGE. With blankZero off, a margin of zero prints as an amount.
ListingColumn TRptBenBase::marginColumn(double x, double width, const QString& title) const {
    return {.field = QStringLiteral("MARGE"),
            .title = title,
            .x = x,
            .width = width,
            .format = ColumnFormat::Money,
            .total = true,
            .blankZero = false};
}

// ---------------------------------------------------------------- by line

TfrmRptBenDet::TfrmRptBenDet(fb::Connection* conn, QObject* owner) : TRptBenBase(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bindInteger(QStringLiteral("IdArt"), &IdArt);
}

// An article line of the criteria: a family first (the article is then
// ignored), else an article, else every one.
bool TfrmRptBenDet::isChosen(const CostedSaleLine& l) const {
    // With IdFam 3 and IdArt 12, a line of article 12 in family 5 is refused and a line of article
    // 8 in family 3 is taken. An article without family compares unequal to the number asked for,
    // so a family choice leaves it out.
    if (!l.articleLine) return false;
    if (IdFam > 0) return familyOf(l.idArt) == IdFam;
    return IdArt <= 0 || l.idArt == IdArt;
}

std::vector<const CostedSaleLine*> TfrmRptBenDet::chosen() {
    std::vector<const CostedSaleLine*> v;
    for (const CostedSaleLine& l : saleLines())
        if (isChosen(l)) v.push_back(&l);
    return v;
}

// Lines of articles that fill will pass over are counted as well, so the listing may hold fewer
// rows than this.
int TfrmRptBenDet::expectedRows() { return int(chosen().size()); }

void TfrmRptBenDet::fill(ListingProgress& f) {
    std::vector<const CostedSaleLine*> lines = chosen();
    // Lines of one article at one price stay in date and time order, because the sort is stable
    // and saleLines gave them so. The numbers follow this order, and Prepare sorts by number.
    std::stable_sort(lines.begin(), lines.end(), [](const CostedSaleLine* a, const CostedSaleLine* b) {
        return a->idArt != b->idArt ? a->idArt < b->idArt : a->grossPrice < b->grossPrice;
    });
    int num = 0;
    for (const CostedSaleLine* l : lines) {
        // The number rises before the test, so a line passed over leaves a gap: with the second of
        // three lines dropped, the rows bear 1 and 3.
        ++num;
        // An article no longer in FART: the line does not print.
        if (!articleExists(l->idArt)) continue;
        if (!add(f, num, designation(l->idArt), *l)) return;
    }
}

namespace {

// The columns after the label are placed from the right edge: 70 + 95 + 165 and the caller's
// margin column of 100 make 430, and with the 40 of the number the label is left w - 470. Changing
// one width means moving its neighbours.
std::vector<ListingColumn> profitColumns(double w, const ListingColumn& margin) {
    return {
        {.field = QStringLiteral("NUM"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Désignation"), .x = 40, .width = w - 470},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Qté vendue"),
         .x = w - 430,
         .width = 70,
         .format = ColumnFormat::Quantity},
        {.field = QStringLiteral("P_VENTE"),
         .title = QStringLiteral("Prix de vente"),
         .x = w - 360,
         .width = 95,
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = QStringLiteral("P_ACHAT"),
         .title = QStringLiteral("Prix d'achat"),
         .x = w - 265,
         .width = 165,
         .align = Qt::AlignRight | Qt::AlignVCenter},
        margin,
    };
}

} // namespace

ListingShape TfrmRptBenDet::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES BENEFICES - Détaillé");
    s.caption = ProfitPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = profitColumns(w, marginColumn(w - 100, 100, QStringLiteral("Marge")));
    s.totalLabel = QStringLiteral("Total ");
    return byPosition(std::move(s));
}

// ---------------------------------------------------------------- by article

TfrmRptBenArt::TfrmRptBenArt(fb::Connection* conn, QObject* owner) : TfrmRptBenDet(conn, owner) {}

TfrmRptBenArt::Articles TfrmRptBenArt::articles() {
    // The lines come by article from their reading: sorted again (keeping
    // each article's lines in their order) only if they do not.
    Articles a;
    std::vector<const CostedSaleLine*>& lines = a.lines;
    lines.reserve(saleLines().size());
    for (const CostedSaleLine& l : saleLines()) lines.push_back(&l);
    const auto byArticle = [](const CostedSaleLine* x, const CostedSaleLine* y) { return x->idArt < y->idArt; };
    if (!std::is_sorted(lines.begin(), lines.end(), byArticle)) std::stable_sort(lines.begin(), lines.end(), byArticle);
    // Each article with a line of the criteria.
    for (std::size_t first = 0; first < lines.size();) {
        const qint64 id = lines[first]->idArt;
        std::size_t last = first;
        bool wanted = false;
        // One line of the criteria brings in the article with its whole range, other kinds of line
        // included. Ranges are half open: for lines of articles 7, 7 and 9 the first is 0 to 2 and
        // the second 2 to 3, so `last` is where the next article starts.
        for (; last < lines.size() && lines[last]->idArt == id; ++last) wanted = wanted || isChosen(*lines[last]);
        if (wanted) a.ranges.push_back({id, first, last});
        first = last;
    }
    return a;
}

int TfrmRptBenArt::expectedRows() {
    // Built here for the count and kept in m_made; fill takes them and empties m_made, and builds
    // its own if it finds none there.
    m_made = articles();
    return int(m_made->ranges.size());
}

void TfrmRptBenArt::fill(ListingProgress& f) {
    // Every line of each article in the period, in date and time order,
    // whatever its kind.
    std::optional<Articles> made = std::exchange(m_made, std::nullopt);
    const Articles a = made ? std::move(*made) : articles();
    int num = 0;
    for (const Articles::Range& r : a.ranges) {
        ++num;
        Money qty, margin;
        QString sale, cost;
        for (std::size_t i = r.first; i < r.last; ++i) {
            const CostedSaleLine* l = a.lines[i];
            // The prices listed are gross while the margins come from net prices, so quantity
            // times price less cost need not give the margin. Unlike the listing by line, an
            // article missing from m_articles is not passed over: its row has an empty
            // designation.
            qty += l->qty;
            AddPrice(sale, l->grossPrice);
            addCosts(cost, *l);
            margin += l->margin;
        }
        if (!add(f, num, 0, QDate(), designation(r.id), qty, PrintedPriceList(sale), PrintedPriceList(cost), margin))
            return;
    }
}

ListingShape TfrmRptBenArt::Shape() {
    ListingShape s = TfrmRptBenDet::Shape();
    s.title = QStringLiteral("ETAT DES BENEFICES - Par Article");
    // back() is the margin column, which profitColumns puts last. The values byPosition gave the
    // columns are untouched by the new titles.
    s.columns.back().title = QStringLiteral("Marge ");
    return s;
}

// ---------------------------------------------------------------- by invoice, customer, driver

TfrmRptBenFact::TfrmRptBenFact(fb::Connection* conn, QObject* owner) : TRptBenBase(conn, owner) {
    bind(QStringLiteral("Kind"), &Kind, Text::Upper);
}

QString TfrmRptBenFact::Check() const {
    // The tests elsewhere treat what is neither C nor H as the listing by invoice, so an unknown
    // letter would print as that one if it were not refused here.
    if (Kind != QLatin1String("F") && Kind != QLatin1String("C") && Kind != QLatin1String("H"))
        return QStringLiteral("Type d'état inconnu : ") + Kind;
    return TRptBenBase::Check();
}

// The rows come from the invoices themselves, not from the costed lines, so an invoice, customer
// or driver without a sold line still appears, at zero margin. The order of this query is the
// printed order, as fill numbers its rows from it.
std::vector<TfrmRptBenFact::Group> TfrmRptBenFact::groups() {
    QString sql;
    if (Kind == QLatin1String("C"))
        sql = QStringLiteral(
            "SELECT DISTINCT A.ID_CLIENT, B.NOM FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
            "WHERE (A.DFACT BETWEEN :DATE_D AND :DATE_F) AND (A.AVOIR = 1) ORDER BY 2, 1");
    else if (Kind == QLatin1String("H"))
        sql = QStringLiteral(
            "SELECT DISTINCT A.ID_CHAUF, B.NOM FROM FENT A LEFT JOIN FCHAUF B ON A.ID_CHAUF = B.ID_CHAUF "
            "WHERE (A.DFACT BETWEEN :DATE_D AND :DATE_F) AND (A.AVOIR = 1) ORDER BY 2, 1");
    else
        sql = QStringLiteral(
            "SELECT A.ID_FACT, B.NOM, A.NOFACT, A.DFACT FROM FENT A LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
            "WHERE (A.DFACT BETWEEN :DATE_D AND :DATE_F) AND (A.AVOIR = 1) ORDER BY A.NOFACT, A.ID_FACT");
    fb::Query q(Connection(), sql);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    std::vector<Group> g;
    for (; !q.Eof(); q.Next()) {
        Group x;
        // The key stays empty for NULL, and fill then gives the row a zero margin without a
        // lookup.
        if (!q.FieldByIndex(0).IsNull()) x.key = q.FieldByIndex(0).AsInteger();
        const QString name = q.FieldByIndex(1).AsString().trimmed();
        x.text = Kind == QLatin1String("C") || Kind == QLatin1String("H") ? name
                                                                          : q.FieldByIndex(2).AsString().trimmed() +
                QStringLiteral("   ") + listing::DateText(q.FieldByIndex(3).AsDate()) + QStringLiteral("   ") + name;
        g.push_back(x);
    }
    return g;
}

int TfrmRptBenFact::expectedRows() { return int(groups().size()); }

void TfrmRptBenFact::fill(ListingProgress& f) {
    std::map<qint64, Money> margins;
    for (const CostedSaleLine& l : saleLines()) {
        if (Kind == QLatin1String("C"))
            margins[l.idClient] += l.margin;
        else if (Kind == QLatin1String("H")) {
            if (l.idChauf) margins[*l.idChauf] += l.margin;
        } else
            margins[l.idFact] += l.margin;
    }
    int num = 0;
    for (const Group& g : groups()) {
        ++num;
        // For a key without sold lines the index creates a zero margin, so the row prints all the
        // same.
        const Money m = g.key ? margins[*g.key] : Money();
        if (!add(f, num, 0, QDate(), g.text, Money(), QString(), QString(), m)) return;
    }
}

ListingShape TfrmRptBenFact::Shape() {
    ListingShape s;
    if (Kind == QLatin1String("C"))
        s.title = QStringLiteral("ETAT DES BENEFICES - Par Client");
    else if (Kind == QLatin1String("H"))
        s.title = QStringLiteral("ETAT DES BENEFICES - Par Chauffeur");
    else
        s.title = QStringLiteral("ETAT DES BENEFICES - Par Facture");
    s.caption = ProfitPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    const QString second = Kind == QLatin1String("C") ? QStringLiteral("Clients")
        : Kind == QLatin1String("H")                  ? QStringLiteral("Chauffeurs")
                                                      : QStringLiteral("Désignation");
    s.columns = {
        {.field = QStringLiteral("NUM"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 50,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("LIBELLE"), .title = second, .x = 50, .width = w - 200},
        marginColumn(w - 150, 150, QStringLiteral("Marge ")),
    };
    s.totalLabel = QStringLiteral("Total ");
    return byPosition(std::move(s));
}

// ---------------------------------------------------------------- by family

TfrmRptBenFam::TfrmRptBenFam(fb::Connection* conn, QObject* owner) : TRptBenBase(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
}

// The column's total covers the printed families, and m_unknown holds what no family row can show.
// Prepare sets both, so this has its value after it.
Money TfrmRptBenFam::GrandTotal() const { return Total(QStringLiteral("MARGE")) + m_unknown; }

void TfrmRptBenFam::Prepare() {
    // The articles of no known family: without a family (NULL), with a family
    // FFAM does not hold, or no longer in FART; so the listing's total is that
    // of the other profit listings.
    std::set<qint64> known;
    fb::Query q(Connection(), QStringLiteral("SELECT ID_FAM FROM FFAM"));
    q.Open();
    for (; !q.Eof(); q.Next()) known.insert(q.FieldByIndex(0).AsInteger());
    q.Close();
    m_unknown = Money();
    // The loop's call to saleLines also fills m_articles, which familyOf needs: without it no
    // article would be found and the margins would count as unknown.
    for (const CostedSaleLine& l : saleLines()) {
        const auto fam = familyOf(l.idArt);
        if (!fam || !known.count(*fam)) m_unknown += l.margin;
    }
    // The base comes last, since it makes the rows and then commits the transaction.
    TRptBenBase::Prepare();
}

int TfrmRptBenFam::expectedRows() {
    fb::Query q(Connection(),
                IdFam > 0 ? QStringLiteral("SELECT COUNT(*) FROM FFAM WHERE ID_FAM = :ID_FAM")
                          : QStringLiteral("SELECT COUNT(*) FROM FFAM"));
    if (IdFam > 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    q.Open();
    return int(q.FieldByIndex(0).AsInteger());
}

void TfrmRptBenFam::fill(ListingProgress& f) {
    std::map<qint64, Money> margins;
    for (const CostedSaleLine& l : saleLines())
        if (const auto fam = familyOf(l.idArt)) margins[*fam] += l.margin;
    fb::Query q(Connection(),
                IdFam > 0
                    ? QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM WHERE ID_FAM = :ID_FAM ORDER BY LIBELLE, ID_FAM")
                    : QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE, ID_FAM"));
    if (IdFam > 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    q.Open();
    int num = 0;
    for (; !q.Eof(); q.Next()) {
        ++num;
        // The query decides the rows, so margins of a family that FFAM does not hold stay in the
        // map unread; Prepare has counted them in m_unknown. A family whose lines earn 50 and lose
        // 50 is at zero, like one with no sale.
        const Money m = margins[q.FieldByIndex(0).AsInteger()];
        // A family without margin does not print.
        if (m.isZero()) continue;
        if (!add(f, num, 0, QDate(), q.FieldByIndex(1).AsString().trimmed(), Money(), QString(), QString(), m)) return;
    }
}

ListingShape TfrmRptBenFam::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES BENEFICES - Par Famille");
    s.caption = ProfitPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Désignation"), .x = 0, .width = w - 150},
        marginColumn(w - 150, 150, QStringLiteral("Marge ")),
    };
    // The summary: the unknown family, then the total of all.
    s.totalLabel = QString();
    // Both amounts are functions, so they are worked out when the summary asks for them and not
    // when Shape runs.
    s.summaryLines = {
        {QStringLiteral("Famille inconnue"), [this] { return listing::MoneyText(m_unknown); }},
        {QStringLiteral("Total "), [this] { return listing::MoneyText(GrandTotal()); }},
    };
    return byPosition(std::move(s));
}

// ---------------------------------------------------------------- by month

TfrmRptBenMonth::TfrmRptBenMonth(fb::Connection* conn, QObject* owner) : TRptBenBase(conn, owner) {}

int TfrmRptBenMonth::expectedRows() {
    std::set<QDate> days;
    for (const CostedSaleLine& l : saleLines()) days.insert(l.date);
    return int(days.size());
}

void TfrmRptBenMonth::fill(ListingProgress& f) {
    // The months of the period's invoices, and every invoice day of those
    // months in the exercise year.
    std::set<int> months;
    {
        fb::Query q(Connection(),
                    QStringLiteral("SELECT DISTINCT EXTRACT(MONTH FROM DFACT) FROM FENT "
                                   "WHERE (DFACT BETWEEN :DATE_D AND :DATE_F) AND (AVOIR = 1)"));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        q.Open();
        for (; !q.Eof(); q.Next()) months.insert(int(q.FieldByIndex(0).AsInteger()));
    }
    std::map<QDate, Money> margins;
    for (const CostedSaleLine& l : saleLines()) margins[l.date] += l.margin;
    const int year = WC().ExerciseYear > 0 ? WC().ExerciseYear : FirstDay().year();
    std::set<QDate> days;
    {
        fb::Query q(Connection(),
                    QStringLiteral("SELECT DISTINCT EXTRACT(MONTH FROM DFACT), EXTRACT(DAY FROM DFACT) "
                                   "FROM FENT WHERE DFACT IS NOT NULL"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const int m = int(q.FieldByIndex(0).AsInteger());
            // The month and day of invoices of whatever year are put into this one year, so 29
            // February makes an invalid date in 2023 and is dropped. The same day found in several
            // invoices or years is one entry of the set.
            const QDate d(year, m, int(q.FieldByIndex(1).AsInteger()));
            if (months.count(m) && d.isValid()) days.insert(d);
        }
    }
    int num = 0;
    // The set is ordered by date, so rows come out by month and day. For a period of 10 to 20
    // March, an invoice of 5 March brings that day in, but saleLines has no line for it: it takes
    // a number and prints nothing.
    for (const QDate& d : days) {
        ++num;
        const Money m = margins.count(d) ? margins[d] : Money();
        // A day without margin does not print.
        if (m.isZero()) continue;
        // The month goes in as the row's group, which the group key and the month heading read
        // back through rowGroup.
        if (!add(f, num, d.month(), d, DayNames[d.dayOfWeek() % 7 + 1], Money(), QString(), QString(), m)) return;
    }
}

ListingShape TfrmRptBenMonth::Shape() {
    ListingShape s;
    s.title = QStringLiteral("ETAT DES BENEFICES - Par Mois");
    s.caption = ProfitPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Désignation"), .x = 30, .width = 150},
        {.field = QStringLiteral("DATE_L"), .title = QString(), .x = 180, .width = 100, .format = ColumnFormat::Date},
        marginColumn(w - 150, 150, QStringLiteral("Marge ")),
    };
    s.group = ListingGroup{.key = [this] { return QVariant(rowGroup()); },
                           .title =
                               [this] {
                                   const int m = int(rowGroup());
                                   return m >= 1 && m <= 12 ? MonthNames[m] : QString();
                               },
                           .totalLabel = QStringLiteral(" ")};
    // The month footer carries the month's name.
    auto month = std::make_shared<int>(0);
    // The month is saved as its group starts, so the footer does not depend on the row current
    // when it prints. Both functions share ownership of the integer, which therefore outlives
    // Shape and stays one value if the shape is copied.
    s.group->onStart = [this, month] { *month = int(rowGroup()); };
    s.group->footerCaption = [month] { return *month >= 1 && *month <= 12 ? MonthNames[*month] : QString(); };
    s.totalLabel = QStringLiteral("Total  Général : ");
    return byPosition(std::move(s));
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> BenCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The criteria shown and the values handed over go together: this entry shows family and
    // article and gives both to the report, with the period from periodB. isChosen then prefers
    // the family.
    r.push_back({.number = 10,
                 .rows = {{.id = 41,
                           .code = "RPT_BEN_ART",
                           .title = "Etat des bénéfices par article",
                           .group = 7,
                           .order = 930,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family | ProfitArticle}},
                 .variants = {one(listingOf<TfrmRptBenArt>("TfrmRptBenArt"),
                                  Fields{give("IdFam", familyNw), give("IdArt", profitArticle)} + periodB())}});
    // One class serves three entries: Kind is fixed to F here and to C and H in entries 48 and 56,
    // the letters that Check accepts.
    r.push_back(
        {.number = 19,
         .rows = {{.id = 13,
                   .code = "RPT_BEN",
                   .title = "Etat des bénéfices par facture",
                   .group = 7,
                   .order = 920,
                   .page = 4,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmRptBenFact>("TfrmRptBenFact"), Fields{fixed("Kind", "F")} + periodB())}});
    r.push_back({.number = 32,
                 .rows = {{.id = 14,
                           .code = "RPT_BEN_DET",
                           .title = "Etat des bénéfices détaillés",
                           .group = 7,
                           .order = 940,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family | ProfitArticle}},
                 .variants = {one(listingOf<TfrmRptBenDet>("TfrmRptBenDet"),
                                  Fields{give("IdFam", familyNw), give("IdArt", profitArticle)} + periodB())}});
    r.push_back(
        {.number = 47,
         .rows = {{.id = 1,
                   .code = "RPT_BEN_FAM",
                   .title = "Etat des bénéfices par famille",
                   .group = 7,
                   .order = 900,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Family}},
         .variants = {one(listingOf<TfrmRptBenFam>("TfrmRptBenFam"), Fields{give("IdFam", familyNw)} + periodB())}});
    r.push_back(
        {.number = 48,
         .rows = {{.id = 2,
                   .code = "RPT_BEN_CLT",
                   .title = "Etat des bénéfices par client",
                   .group = 7,
                   .order = 910,
                   .page = 4,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmRptBenFact>("TfrmRptBenFact"), Fields{fixed("Kind", "C")} + periodB())}});
    r.push_back(
        {.number = 56,
         .rows = {{.id = 58,
                   .code = "RPT_BEN_CHAUF",
                   .title = "Etat des bénéfices par chauffeur",
                   .group = 7,
                   .order = 915,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .source = RowSource::Both}},
         .variants = {one(listingOf<TfrmRptBenFact>("TfrmRptBenFact"), Fields{fixed("Kind", "H")} + periodB())}});
    // This listing declares no criterion of its own, so the period is the one thing given to it.
    r.push_back({.number = 65,
                 .rows = {{.id = 61,
                           .code = "RPT_BEN_MOIS",
                           .title = "Etat des bénéfices par mois",
                           .group = 7,
                           .order = 925,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptBenMonth>("TfrmRptBenMonth"), periodB())}});
    return r;
}
