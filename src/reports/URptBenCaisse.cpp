/*
 * Computes the pre-tax margin of the till tickets of a period and lays it out as a listing with
 * one row per ticket. One listing costs each line from its own price, the average cost or the
 * article card; the other runs the lines through FIFO layers. Both read all their lines in one
 * query, add each line's margin to its ticket in memory, then pass the tickets to keepTickets,
 * which fills the m_tickets rows that the page columns read. The first listing also gathers the
 * lines sold below cost in m_below, printed under their ticket by the ticket's id. The total of
 * the bonuses is deducted only in the summary, never from a ticket.
 */
#include "reports/URptBenCaisse.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>
#include <optional>
#include <unordered_map>
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "reports/Costing.h"
#include "reports/ListingProgress.h"
#include "reports/URptBen.h"
#include "ui/UMsgBox.h"

// ---------------------------------------------------------------- common

namespace {

// An article's purchase price and rate, as its card holds them.
struct ArticleTerms {
    // The last resort for a line's cost, taken when the line or the average gives zero.
    Money pha;
    // Empty when the card's TVA is null; LineRate then answers 0.
    std::optional<Money> rate;
};

// Every article's terms, read once rather than joined to every ticket line
// (an article no longer there has neither: the caller takes 0).
std::unordered_map<qint64, ArticleTerms> ReadArticleTerms(fb::Connection& conn) {
    std::unordered_map<qint64, ArticleTerms> terms;
    fb::Query a(conn, QStringLiteral("SELECT ID_ART, P_HA, TVA FROM FART"));
    for (a.Open(); !a.Eof(); a.Next())
        terms.emplace(
            a.FieldByIndex(0).AsInteger(),
            ArticleTerms{a.FieldByIndex(1).AsDecimal(),
                         a.FieldByIndex(2).IsNull() ? std::nullopt : std::optional(a.FieldByIndex(2).AsDecimal())});
    return terms;
}

// A ticket line's rate: its own, else its article's, else 0.
Money LineRate(const fb::Field& own, const ArticleTerms* article) {
    // Only a null rate passes to the article: a rate of 0 entered on the line is kept as it is.
    if (!own.IsNull()) return own.AsDecimal();
    return article && article->rate ? *article->rate : Money();
}

} // namespace

TRptBenTill::TRptBenTill(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    TakesPeriod(&DateD, &DateF);
}

TRptBenTill::~TRptBenTill() = default;

Money TRptBenTill::Bonus() {
    // Two summary lines ask for the bonus, so the sum is queried on the first call and kept for
    // the next ones.
    if (m_bonus) return *m_bonus;
    // A vendor of -1 stands for all vendors; the query then has no ID_VENDOR parameter, so none
    // may be bound.
    const bool one = vendor() != -1;
    fb::Query q(Connection(),
                one ? QStringLiteral("SELECT SUM(MT_REM) FROM FENT_CS WHERE (ID_VENDOR = :ID_VENDOR) AND "
                                     "(DFACT BETWEEN :DATE_D AND :DATE_F)")
                    : QStringLiteral("SELECT SUM(MT_REM) FROM FENT_CS WHERE DFACT BETWEEN :DATE_D AND :DATE_F"));
    if (one) q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(vendor());
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    m_bonus = q.FieldByIndex(0).AsDecimal();
    return *m_bonus;
}

// Fills the listing's rows from the finished tickets. A margin is rounded here, once its lines are
// summed, rather than line by line: two lines of 0.004 make 0.008 and are kept as 0.01, where
// rounding each line would have given 0.
void TRptBenTill::keepTickets(const std::vector<TillTicket>& made) {
    std::vector<TillTicket>& rows = m_tickets.rows();
    rows.clear();
    ListingProgress progress(QStringLiteral("Traitement en cours ... Patientez SVP"), int(made.size()), true,
                             Unattended);
    for (const TillTicket& t : made) {
        rows.push_back({t.id, t.date, t.margin.roundDecimals(2)});
        // The row is already stored when the progress is asked whether to go on, so a stop keeps
        // it, and rowWritten still runs for it before the loop ends.
        const bool more = progress.kept();
        if (rowWritten) rowWritten();
        if (!more) break;
    }
    progress.finish();
}

// The page shared by both till listings. The margin column ends at w - 70, which leaves the right
// edge free for the count column that TfrmRptBenCaisse adds at w - 60.
ListingShape TRptBenTill::tillShape(const QString& title) {
    ListingShape s;
    s.title = title;
    s.caption = ProfitPeriodCaption(FirstDay(), LastDay());
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 50,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Ticket"),
         .x = 50,
         .width = 120,
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("DATE_B"),
         .title = QStringLiteral("Date"),
         .x = 170,
         .width = 100,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Marge "),
         .x = w - 220,
         .width = 150,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    s.totalLabel = QStringLiteral("Total Brut");
    // These functions read this listing when they are called, so it must outlive the shape. With a
    // gross total of 500.00 and bonuses of 20.00, the net line shows 480.00.
    s.summaryLines = {
        {QStringLiteral("Total Bonus"), [this] { return listing::MoneyText(Bonus()); }},
        {QStringLiteral("Total Net"),
         [this] { return listing::MoneyText(Total(QStringLiteral("MONTANT")) - Bonus()); }},
    };
    // The page footer names the program and its version.
    s.footerText = ListingFooterText{.name = QStringLiteral("lVersion"),
                                     .text = ProgramVersionLine(),
                                     .width = 300,
                                     .font = report::ReportFont(QStringLiteral("Arial"), 8)};
    return s;
}

// ---------------------------------------------------------------- line price or average

TfrmRptBenCaisse::TfrmRptBenCaisse(fb::Connection* conn, QObject* owner) : TRptBenTill(conn, owner) {
    bindInteger(QStringLiteral("IdVendor"), &IdVendor);
    bind(QStringLiteral("AtAverage"), &AtAverage);
}

TfrmRptBenCaisse::~TfrmRptBenCaisse() = default;

// Settles the costing method, then reads the lines sorted by ticket and builds the ticket margins
// and the below-cost lines in a single pass.
void TfrmRptBenCaisse::Prepare() {
    // AtAverage has three states: unset, yes and no. The question is put only when it is unset and
    // someone is there to answer; an unattended run takes no. The answer is stored, so it is not
    // asked again while it stays set.
    if (!AtAverage)
        AtAverage =
            !Unattended && MsgBox(QStringLiteral("Voulez-vous calculer au CUMP ?"), mtConfirmation, mbYesNo) == mrYes;
    std::unordered_map<qint64, Money> average;
    // Left empty when the average is not wanted; otherwise the averages are taken as at the last
    // day of the period.
    if (*AtAverage) average = costing::AverageCosts(Connection(), costing::AverageKind::Purchase, LastDay());
    const std::unordered_map<qint64, ArticleTerms> terms = ReadArticleTerms(Connection());
    const bool one = IdVendor != -1;
    // Every line of the period's tickets, ticket by ticket, each ticket's in
    // the order its lines sold below cost print: by designation (the
    // engine's collation), then article and line.
    fb::Query q(Connection(),
                QStringLiteral("SELECT T.ID_FACT, T.DFACT, A.ID_ART, A.QTE, A.P_UNIT, A.P_HA, A.TVA, B.DESIG FROM "
                               "FENT_CS T LEFT JOIN FDET_CS A ON A.ID_FACT = T.ID_FACT LEFT JOIN FART B ON B.ID_ART = "
                               "A.ID_ART WHERE %1 (T.DFACT BETWEEN :DATE_D AND :DATE_F) ORDER BY T.ID_FACT, B.DESIG, "
                               "A.ID_ART, A.NUM")
                    .arg(one ? QStringLiteral("(T.ID_VENDOR = :ID_VENDOR) AND") : QString()));
    if (one) q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(IdVendor);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    // The values given to m_below.add further down follow the order of these names.
    m_below.reset({QStringLiteral("ID_ART"), QStringLiteral("DESIG"), QStringLiteral("P_VENTE"), QStringLiteral("P_HA"),
                   QStringLiteral("MARGE")});
    std::vector<TillTicket> tickets;
    for (; !q.Eof(); q.Next()) {
        const qint64 id = q.FieldByIndex(0).AsInteger();
        // Comparing with the last ticket is enough because the query sorts by ID_FACT first: ids
        // 7, 7, 9 make two tickets. Without that order a ticket could be split over several rows.
        if (tickets.empty() || tickets.back().id != id) tickets.push_back({id, q.FieldByIndex(1).AsDate(), Money()});
        // The ticket was added just above, so it still prints, with a margin of zero.
        if (q.FieldByIndex(2).IsNull()) continue; // a ticket without lines
        TillTicket& t = tickets.back();
        const qint64 art = q.FieldByIndex(2).AsInteger();
        const Money qty = q.FieldByIndex(3).AsDecimal();
        const auto article = terms.find(art);
        const ArticleTerms* known = article == terms.end() ? nullptr : &article->second;
        // The ticket's tax-inclusive price, pre-tax: the margin is on the
        // pre-tax price, as the cost is. A line without its rate takes its
        // article's.
        const Money pu =
            costing::PreTaxUnitPrice(qty, q.FieldByIndex(4).AsDecimal(), Money(), LineRate(q.FieldByIndex(6), known));
        // The cost is chosen in steps: the line's own P_HA, replaced by the article's average when
        // that method is on and an average exists, then the card's price if the result is zero. A
        // line at 0 with no average and a card price of 80 is costed at 80.
        Money cost = q.FieldByIndex(5).AsDecimal();
        if (*AtAverage)
            if (auto a = average.find(art); a != average.end()) cost = a->second;
        if (cost.isZero() && known) cost = known->pha;
        t.margin += (pu - cost) * qty;
        // The test uses the unrounded prices. A price of 9.998 against a cost of 10.001 counts as
        // below cost, though it prints as 10.00, 10.00 and a margin of 0.00. The margin printed
        // here is for one unit, while the ticket's is multiplied by the quantity.
        if (pu < cost) {
            // Printed to the hundredth, the margin that of the printed prices.
            const Money price = pu.roundDecimals(2), paid = cost.roundDecimals(2);
            // The key is the ticket's id with a constant 0; Shape must use the same pair to count
            // and show these lines.
            m_below.add({id, 0},
                        {q.FieldByIndex(2).AsVariant(), q.FieldByIndex(7).AsVariant(), QVariant::fromValue(price),
                         QVariant::fromValue(paid), QVariant::fromValue(price - paid)});
        }
    }
    q.Close();
    // The tickets in the order of their ids, as read.
    keepTickets(tickets);
    // Ends the transaction still open on the connection after the reads; any other work pending in
    // it is committed too.
    if (Connection().InTransaction()) Connection().Commit();
}

ListingShape TfrmRptBenCaisse::Shape() {
    ListingShape s = tillShape(QStringLiteral("ETAT DES BENEFICES"));
    const double w = s.page.printableWidth();
    // The number of lines sold below cost, when there are any.
    s.columns.push_back({
        .field = QStringLiteral("NB"),
        .title = QString(),
        .x = w - 60,
        .width = 60,
        .align = Qt::AlignHCenter | Qt::AlignVCenter,
    });
    // Counts the below-cost lines of the ticket being printed, found through the current row of
    // m_tickets, and stays blank when there are none.
    s.columns.back().value = [this] {
        const int n = m_below.countOf({m_tickets.id(), 0});
        return QVariant(n > 0 ? QString::number(n) : QString());
    };
    // Builds the three price columns, each 90 wide and placed side by side from w - 300. The
    // designation takes the room left before them: it starts at 120 and is w - 420 wide, so it
    // ends at w - 300.
    auto money = [](const char* field, const char* title, double x) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = QString::fromUtf8(title),
                             .x = x,
                             .width = 90,
                             .format = ColumnFormat::Money,
                             .blankZero = false};
    };
    // The open function selects the current ticket's lines in m_below, so m_tickets must already
    // stand on that ticket when it runs.
    s.subDetail = ListingSubDetail{
        .rows = &m_below,
        .open =
            [this] {
                m_below.show({m_tickets.id(), 0});
            },
        .columns =
            {{.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 60, .width = 60},
             {.field = QStringLiteral("DESIG"), .title = QString::fromUtf8("Désignation"), .x = 120, .width = w - 420},
             money("P_VENTE", "Px Vente", w - 300),
             money("P_HA", "Px Achat", w - 210),
             money("MARGE", "Marge", w - 120)},
        .heading = true,
    };
    return s;
}

// ---------------------------------------------------------------- FIFO

TfrmRptBenCaisse_Fifo::TfrmRptBenCaisse_Fifo(fb::Connection* conn, QObject* owner) : TRptBenTill(conn, owner) {}

// Goes through the lines article by article, in order of sale, because FIFO costs depend on what
// was sold before. The lines of one ticket are therefore scattered over the pass, and each margin
// is sent back to its ticket through ticketAt.
void TfrmRptBenCaisse_Fifo::Prepare() {
    const costing::CostData data = costing::LoadCostData(Connection(), costing::CostSource::Till, FirstDay());
    // Joined to every line, FART made the engine look each line's article up
    // and carry its rate through the sort.
    const std::unordered_map<qint64, ArticleTerms> terms = ReadArticleTerms(Connection());
    // The inner join leaves out tickets without lines, which the other till listing prints at
    // zero. The sort by article, date and hour is what the costing relies on.
    fb::Query q(Connection(),
                QStringLiteral("SELECT A.ID_FACT, B.DFACT, A.ID_ART, A.QTE, A.P_UNIT, A.TVA FROM FDET_CS A "
                               "JOIN FENT_CS B ON A.ID_FACT = B.ID_FACT WHERE (B.DFACT BETWEEN :DATE_D AND :DATE_F) "
                               "ORDER BY A.ID_ART, B.DFACT, B.HFACT, A.P_UNIT, A.ID_FACT, A.NUM"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    q.Open();
    // The tickets in the order their first line is met, with their margins.
    std::vector<TillTicket> tickets;
    // Holds positions in tickets rather than pointers, since the vector may move its elements as
    // it grows.
    std::unordered_map<qint64, std::size_t> ticketAt;
    // Empty at first, so the first line read starts a run whatever its article id, even 0.
    std::optional<qint64> article;
    std::optional<costing::RunningArticle> running;
    for (; !q.Eof(); q.Next()) {
        const qint64 id = q.FieldByIndex(0).AsInteger();
        const qint64 art = q.FieldByIndex(2).AsInteger();
        // A new article replaces the run of the previous one, which works only because all the
        // lines of an article come together.
        if (article != art) {
            article = art;
            running.emplace(data.of(art));
        }
        // The position is taken before the ticket is added: the third new ticket is given 2, and
        // the push_back then puts it there.
        auto [it, added] = ticketAt.try_emplace(id, tickets.size());
        if (added) tickets.push_back({id, q.FieldByIndex(1).AsDate(), Money()});
        const Money qty = q.FieldByIndex(3).AsDecimal();
        // A line without an article joins no card.
        const auto article = q.FieldByIndex(2).IsNull() ? terms.end() : terms.find(art);
        const Money price =
            costing::PreTaxUnitPrice(qty, q.FieldByIndex(4).AsDecimal(), Money(),
                                     LineRate(q.FieldByIndex(5), article == terms.end() ? nullptr : &article->second));
        // The run carries its state from one line to the next, so every line must pass through it
        // once, in the order of the query.
        tickets[it->second].margin += running->take(qty, price);
    }
    q.Close();
    keepTickets(tickets);
    // Sorted only after keepTickets, so a stop keeps the first tickets met in article order, and
    // just those are put in printed order.
    std::vector<TillTicket>& rows = m_tickets.rows();
    // Printed in the text order of the ticket numbers.
    std::stable_sort(rows.begin(), rows.end(), [](const TillTicket& a, const TillTicket& b) {
        // The longest qint64 takes 20 characters with its sign, so 24 are enough. The text has no
        // terminator; its length comes from the end pointer. Compared as text, ticket 10 comes
        // before ticket 9.
        char x[24], y[24];
        const std::string_view sa(x, std::size_t(std::to_chars(x, x + sizeof x, a.id).ptr - x));
        const std::string_view sb(y, std::size_t(std::to_chars(y, y + sizeof y, b.id).ptr - y));
        return sa < sb;
    });
    if (Connection().InTransaction()) Connection().Commit();
}

// Gives 0 when there is no current row, which lets the callers build a key without testing for
// one.
qint64 TillTicketRows::id() const {
    const TillTicket* ticket = current();
    return ticket ? ticket->id : 0;
}

// Answers an invalid value when there is no current row or the name is unknown. NB is not a field
// here: its column computes its own value.
QVariant TillTicketRows::field(const QString& name) const {
    const TillTicket* ticket = current();
    if (!ticket) return {};
    const TillTicket& t = *ticket;
    if (name == QLatin1String("MONTANT")) return QVariant::fromValue(t.margin);
    if (name == QLatin1String("NOFACT")) return QString::number(t.id);
    if (name == QLatin1String("DATE_B")) return t.date;
    if (name == QLatin1String("ID_FACT")) return t.id;
    return {};
}

ListingShape TfrmRptBenCaisse_Fifo::Shape() { return tillShape(QStringLiteral("ETAT DES BENEFICES - FIFO")); }

// Makes both listings known by class name; each call of a registered function creates a new
// instance.
void RegisterBenCaisse() {
    RegisterListing(QStringLiteral("TfrmRptBenCaisse"), [] { return std::make_unique<TfrmRptBenCaisse>(); });
    RegisterListing(QStringLiteral("TfrmRptBenCaisse_Fifo"), [] { return std::make_unique<TfrmRptBenCaisse_Fifo>(); });
}
