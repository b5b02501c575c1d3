#pragma once
// Figures computed from the stored rows: a customer's or supplier's balance at a
// moment, turnover up to a date, a till's balance, stock at a date, loyalty
// points, packaging balances. Every figure is summed by the engine in one
// statement; the partial sums are read exactly (NUMERIC as Money) and combined
// here.
//
// Customers and suppliers share one statement shape: a side descriptor gives
// the tables and columns of each side (customers FCL / FENT / FVCR, suppliers
// FFR / FENT_H / FVFR). Lists call a figure once per row: a Figures object keeps
// its statements prepared while it lives.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <map>
#include <memory>
#include <vector>
#include "platform/Money.h"

namespace fb {
class Connection;
class Query;
} // namespace fb

enum class PartySide { Customer, Supplier };

// The tables and columns of one side (code constants, never user text).
struct PartyTables {
    QString partyTable; // FCL, FFR
    QString partyId; // ID_CLIENT, ID_FOUR
    QString docs; // FENT, FENT_H: the documents that make the balance
    QString docLines; // FDET, FDET_H
    QString payments; // FVCR, FVFR
    QString paymentDate; // DATE_VCR, DATE_VFR
    QString paymentTime; // TIME_VCR, TIME_VFR
    QString credits; // FENT_AF, FENT_AF_FR: financial credit notes (turnover only)
    QString packagingSuffix; // CL, FR: FENT_EMB_CL, FDET_EMB_CL ...
    QString packagingType; // "C", "F": SLD_EMB.TYPE_TIERS
    bool tillTickets = false; // customers also buy at the till (FENT_CS, customer id as text)
};
const PartyTables& TablesOf(PartySide side);
// "C" a customer, "F" a supplier (the packaging balances' party type).
PartySide PartySideOfType(const QString& partyType);

// ---------- the statements (also run by the benchmark) ----------
// Parameters: :ID (and :ID_TEXT for customers), :D, and :T unless wholeDay.
// Fields OPENING, DOCS, PAID: balance = OPENING + DOCS - PAID (a customer's
// till tickets are paid when made: they leave his balance). The rows are found through the party's index; with
// `throughDate` the engine may also take the date's index (the same figure):
// quicker for a moment before the exercise year, which few rows precede.
QString PartyBalanceSql(PartySide side, bool wholeDay, bool throughDate = false);
// Every party's balance in one statement, by the same terms and moment rule:
// rows ID_PARTY, AMOUNT (NULL for a party with nothing at all); parties that
// have rows but no party record come out too. Parameters :D, and :T unless
// wholeDay.
QString PartyBalancesSql(PartySide side, bool wholeDay);
// Whether a balance asked at `time` takes the whole day (no time, or midnight):
// the wholeDay argument of the balance statements.
bool WholeDay(const QTime& time);
// One source summed per party, set-based: rows ID_PARTY, AMOUNT of
// "SUM(amount) FROM table WHERE where", negated when `subtract`. The party is
// the side's id column of `table`; with `partyAsText` (till tickets) a text
// column ID_CLIENT matched to the party whose id reads the same.
QString PartySumsSql(PartySide side, const QString& table, const QString& amount, const QString& where,
                     bool subtract = false, bool partyAsText = false);
// Several of those added up per party: rows ID_PARTY, AMOUNT.
QString PartySumsTotalSql(const QStringList& sums);
// What one financial credit note (of the side's table, `alias` qualifying its
// columns) adds to its party's turnover: its amount taken off, whichever sign
// it is stored with (a customer's note negative, a supplier's positive). Every
// turnover of a party, for one party or for all, takes its notes by this.
QString CreditNoteTurnoverSql(PartySide side, const QString& alias = {});
// :ID (:ID_TEXT), :D. Fields DOCS, TICKETS (customers), CREDITS: the sum.
QString PartyTurnoverSql(PartySide side);
// A party's balance and turnover at the end of :D together, each of its
// tables read once: fields OPENING and the balance's terms as
// PartyBalanceSql's (whole day), CREDITS as PartyTurnoverSql's, and beside
// them DOCUMENTS (the documents counted), LAST_DOCUMENT (the date of the one
// with the highest number) and NET_PAID (the money paid: payments, less the
// money given back for refunded financial credit notes; a note on credit is
// no money; a customer's till tickets, paid when made), and TICKETS (a
// customer's till tickets, in the turnover). Parameters :ID (and :ID_TEXT for customers), :D; `throughDate`
// as PartyBalanceSql's.
QString PartyStandingSql(PartySide side, bool throughDate = false);
// :ID, :D, :T unless wholeDay. OPENING + RECEIVED + TICKETS (their cash) - PAID
// - SPENT.
QString TillBalanceSql(bool wholeDay);
// :ART, :D. OPENING + PURCHASES + MOVES - SALES - TICKETS.
QString ArticleStockSql();
// :ART, :DEP, :D. OPENING + PURCHASES + RECEIVED + MOVES - SALES - SENT
// - TICKETS (the till's tickets leave the depot that sold them, recorded on
// their line).
QString DepotStockSql();
// Every article's stock at the end of :D by the same terms, in one grouped
// statement: rows ID_ART, QTE (articles with rows in some source only).
// `depot`: the depot's figure (parameter :DEP), as DepotStockSql.
QString ArticleStocksSql(bool depot);
// Every depot's stock of every article at the end of :D by the terms of
// DepotStockSql: rows ID_ART, ID_DEPOT, QTE (pairs with rows in some source
// only; depot -1 gathers the lines without a depot).
QString DepotStocksSql();

// What the follow-up shows of a party at the end of a day.
struct PartyStanding {
    Money opening; // the year's opening balance (OLDSOLDE)
    Money balance; // PartyBalanceAt's figure at the end of the day
    Money turnover; // PartyTurnoverTo's figure
    Money netPaid; // the money paid: payments (a customer's tickets too) less the refunds of financial credit notes
    int documents = 0; // documents up to the day
    QDate lastDocument; // of the highest number; invalid without a document
};

class Figures {
public:
    // `exerciseYear`: the open financial year; a figure asked without a date is
    // taken at its 31 December (0: the current year).
    explicit Figures(fb::Connection& conn, int exerciseYear = 0);
    ~Figures();
    Figures(const Figures&) = delete;
    Figures& operator=(const Figures&) = delete;

    // The moment rule: a row counts when dated before the day, or on the day
    // before the time; no time (or midnight) means the whole day. A document
    // counts its total HT + TVA + oil tax + stamp duty - discount; a financial
    // credit note counts through its payment row only, when booked on credit
    // (refunded, the party took the money instead: the balance stays).
    Money PartyBalanceAt(PartySide side, qint64 id, const QDate& date, const QTime& time);
    // Sales (or purchases) up to the date, financial credit notes lowering it
    // (CreditNoteTurnoverSql).
    Money PartyTurnoverTo(PartySide side, qint64 id, const QDate& date);
    // The balance at the end of the day and the turnover up to it, the same
    // figures as the two above, in one statement (PartyStandingSql).
    PartyStanding PartyStandingAt(PartySide side, qint64 id, const QDate& date);
    // The till's opening balance, plus the dossier's cash receipts and the till
    // tickets' cash, less its cash payments and expenses.
    Money TillBalanceAt(qint64 tillId, const QDate& date, const QTime& time);
    // The stock triggers' formula: document lines count QTE x AVOIR, till-ticket
    // lines their quantity, out of the depot that sold them.
    Money ArticleStockAt(qint64 articleId, const QDate& date);
    // depotId -1: the article's whole stock.
    Money DepotStockAt(qint64 articleId, qint64 depotId, const QDate& date);
    Money ClientLoyaltyPoints(qint64 clientId);
    // Whole packs of one packaging held by the party at the date.
    qint64 PackagingBalance(PartySide side, qint64 partyId, const QDate& date, qint64 packagingId);

    fb::Connection& connection() const { return m_conn; }

private:
    fb::Query& query(const QString& sql);
    QDate dateOrYearEnd(const QDate& d) const;
    // The balance statement of one kind (side, whole day or not, through the
    // date or not), prepared once, and whether each of its terms after the
    // opening (fields 1, 2, ...) is subtracted: a balance asked again and
    // again (a statement's opening, a picker's figure) builds no text.
    struct BalanceStatement {
        fb::Query* query = nullptr;
        std::vector<bool> subtract;
    };
    BalanceStatement& balanceStatement(PartySide side, bool allDay, bool throughDate);
    // Whether a balance at the end of `at` takes the date's index.
    bool beforeYear(const QDate& at) const;
    fb::Connection& m_conn;
    int m_year;
    std::map<QString, std::unique_ptr<fb::Query>> m_queries;
    std::array<BalanceStatement, 8> m_balance;
    std::array<BalanceStatement, 4> m_standing; // PartyStandingSql's, by side and through the date or not
};

// A customer's loyalty points from his loyal turnover `ca` (the till tickets'
// lines of articles that earn points), the bonuses already granted, the
// turnover that earns one point and the value of one point: the bonuses count
// as turnover spent, the points are cut to two decimals, never below 0, and the
// carried-over points are added. 0 when either setting is 0.
Money LoyaltyPoints(Money ca, Money bonus, Money caPoint, Money valPoint, Money oldPoints);

// One statement that writes every customer's NB_POINT by LoyaltyPoints' own
// arithmetic: each ticket's loyal turnover cut to four decimals and added up
// per customer (tickets name their customer as text), the bonuses per
// customer, then the same steps on the engine's 64-bit integers in units of
// 0.0001 (quotient and product to the nearest, away from zero; the points cut
// toward zero). Rows whose points do not change are left alone. Parameters CA_POINT and VAL_POINT: the settings' raw values
// (Money::raw), not zero.
QString AllLoyaltyPointsSql();
// Each till ticket's turnover that earns points (its articles not set apart
// from the loyalty scheme), cut to 4 decimals: ID_FACT, CA.
QString TicketPointsTurnoverSql();

// Returnable packaging goes by whole packs. A document line of an article
// that brings packaging gives, when quantities go by pack (T_PARAMS.USE_PACK:
// the line holds units, COND of them to a pack), the whole packs its units
// fill, QTE / COND cut toward zero, none for a pack size not above 0;
// otherwise its quantity is the packs, cut to a whole number. A credit note's
// negative quantity gives packs back. Every reader of a party's packaging
// (the balance, the closing, the packaging listings, the consigne voucher)
// counts each line so: 30 bottles packed by 12 are 2 packs everywhere, and
// the packs add up line by line and day by day.
qint64 LinePacks(Money qty, Money cond, bool usePack);
// The same in SQL, signed by the line's AVOIR: `line` and `article` are the
// aliases of the document line (QTE, AVOIR) and of its FART row (COND).
QString LinePacksSql(const QString& line, const QString& article, bool usePack);
// Whether quantities go by pack (T_PARAMS.USE_PACK).
bool UsesPacks(fb::Connection& conn);

// Every party's packaging balances at the end of `date`, by the terms of
// Figures::PackagingBalance, in three grouped statements: the whole packs per
// (party, packaging); pairs without any row are absent.
struct PartyPackaging {
    qint64 party = 0;
    qint64 packaging = 0;
    friend bool operator==(const PartyPackaging&, const PartyPackaging&) = default;
};
inline size_t qHash(const PartyPackaging& k, size_t seed = 0) {
    return ::qHash(k.party, seed) ^ (::qHash(k.packaging, seed) * 31);
}
QHash<PartyPackaging, qint64> PackagingBalancesAt(fb::Connection& conn, PartySide side, const QDate& date);

// One figure on its own (its statement prepared for this call only).
Money PartyBalanceAt(fb::Connection& conn, PartySide side, qint64 id, const QDate& date, const QTime& time,
                     int exerciseYear = 0);
Money PartyTurnoverTo(fb::Connection& conn, PartySide side, qint64 id, const QDate& date);
