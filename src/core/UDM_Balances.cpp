// The data module's figures computed from the stored rows: balances at a moment,
// turnover up to a date, stock at a date, loyalty points, packaging balances.
// Every figure is summed by the engine in one statement; the partial sums are
// read exactly (NUMERIC as Money) and combined here.
#include "core/UDM.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Busy.h"

namespace {

// No date: 31 December of the open financial year.
QDate dateOrYearEnd(const QDate& d) {
    if (d.isValid()) return d;
    const int year = WC().ExerciseYear > 0 ? WC().ExerciseYear : QDate::currentDate().year();
    return QDate(year, 12, 31);
}

// No time (or midnight, the "0" of a time): the whole day counts.
bool wholeDay(const QTime& t) { return !t.isValid() || t == QTime(0, 0); }

// The moment rule: dated before the day, or on the day before the time. A row
// of the day without a time counts as made at midnight (it is in the day's
// figure at any time, as it is without a time).
// A party's rows are found through the party's index: the date is then written
// "DFACT + 0" so that the engine does not also walk the date index over the
// whole year (a customer has a few documents, the year has thousands).
QString before(const QString& dateCol, const QString& timeCol, bool allDay, bool byParty = true) {
    const QString d = byParty ? dateCol + QStringLiteral(" + 0") : dateCol;
    if (allDay) return d + QStringLiteral(" <= :D");
    return QStringLiteral("%1 <= :D AND (%1 < :D OR COALESCE(%2, CAST('00:00:00' AS TIME)) < :T)").arg(d, timeCol);
}

// Total of a document as the balances and turnover count it; a missing total
// counts 0 so that the document is never dropped from the sum.
const QString kDocTotal = QStringLiteral(
    "COALESCE(MTHT, 0) + COALESCE(MTTVA, 0) + COALESCE(MT_TH, 0) + COALESCE(MTTMB, 0) - COALESCE(MTREMISE, 0)");
const QString kTicketTotal = QStringLiteral("COALESCE(MT_CHQ, 0) + COALESCE(MT_ESP, 0) - COALESCE(MT_REM, 0)");

void bindMoment(fb::Query& q, const QDate& date, const QTime& time) {
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    if (q.HasParam(QStringLiteral("T"))) q.ParamByName(QStringLiteral("T")).AsTime(time);
}

// Till tickets keep their customer as text (ID_TEXT), documents as a number (ID).
void bindClient(fb::Query& q, qint64 clientId) {
    q.ParamByName(QStringLiteral("ID")).AsInteger(clientId);
    q.ParamByName(QStringLiteral("ID_TEXT")).AsString(QString::number(clientId));
}

Money dec(fb::Query& q, const char* field) { return q.FieldByName(QLatin1String(field)).AsDecimal(); }

// Lets the cursor of a kept statement go once its row is read.
struct CursorCloser {
    fb::Query& q;
    ~CursorCloser() {
        try {
            if (q.Active()) q.Close();
        } catch (const fb::Error&) {}
    }
};

} // namespace

fb::Query& TDM::FigureQuery(const QString& sql) {
    std::unique_ptr<fb::Query>& q = m_figureQueries[sql];
    if (!q)
        q = std::make_unique<fb::Query>(NARDEX, sql);
    else if (q->Active())
        q->Close();
    return *q;
}

// ---------------------------------------------------------------- balances

Money TDM::ClientBalanceAt(qint64 clientId, const QDate& date, const QTime& time) {
    BusyCursor busy;
    const bool allDay = wholeDay(time);
    // A financial credit note enters through its payment row ("AF" + number) in
    // FVCR; its own table is left out so that it counts once.
    fb::Query& q =
        FigureQuery(QStringLiteral("SELECT "
                                   "(SELECT OLDSOLDE FROM FCL WHERE ID_CLIENT = :ID) AS OPENING, "
                                   "(SELECT SUM(%1) FROM FENT WHERE ID_CLIENT = :ID AND %2) AS DOCS, "
                                   "(SELECT SUM(%3) FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT AND %2) AS TICKETS, "
                                   "(SELECT SUM(MONTANT) FROM FVCR WHERE ID_CLIENT = :ID AND %4) AS PAID "
                                   "FROM RDB$DATABASE")
                        .arg(kDocTotal, before(QStringLiteral("DFACT"), QStringLiteral("HFACT"), allDay), kTicketTotal,
                             before(QStringLiteral("DATE_VCR"), QStringLiteral("TIME_VCR"), allDay)));
    CursorCloser closer{q};
    bindClient(q, clientId);
    bindMoment(q, date, time);
    q.Open();
    return dec(q, "OPENING") + dec(q, "DOCS") + dec(q, "TICKETS") - dec(q, "PAID");
}

Money TDM::SupplierBalanceAt(qint64 supplierId, const QDate& date, const QTime& time) {
    BusyCursor busy;
    const bool allDay = wholeDay(time);
    // Financial credit notes count through their payment rows ("AF_F" + number).
    fb::Query& q = FigureQuery(QStringLiteral("SELECT "
                                              "(SELECT OLDSOLDE FROM FFR WHERE ID_FOUR = :ID) AS OPENING, "
                                              "(SELECT SUM(%1) FROM FENT_H WHERE ID_FOUR = :ID AND %2) AS DOCS, "
                                              "(SELECT SUM(MONTANT) FROM FVFR WHERE ID_FOUR = :ID AND %3) AS PAID "
                                              "FROM RDB$DATABASE")
                                   .arg(kDocTotal, before(QStringLiteral("DFACT"), QStringLiteral("HFACT"), allDay),
                                        before(QStringLiteral("DATE_VFR"), QStringLiteral("TIME_VFR"), allDay)));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(supplierId);
    bindMoment(q, date, time);
    q.Open();
    return dec(q, "OPENING") + dec(q, "DOCS") - dec(q, "PAID");
}

Money TDM::TillBalanceAt(qint64 tillId, const QDate& date, const QTime& time) {
    BusyCursor busy;
    const bool allDay = wholeDay(time);
    // Only the opening balance belongs to the till; receipts and payments in cash
    // and the expenses are those of the whole dossier.
    fb::Query& q =
        FigureQuery(QStringLiteral("SELECT "
                                   "(SELECT FIRST 1 MT_SOLDE FROM SOLDE_CAISSE WHERE ID_CAISSE = :ID) AS OPENING, "
                                   "(SELECT SUM(MONTANT) FROM FVCR WHERE CHQ = 0 AND %1) AS RECEIVED, "
                                   "(SELECT SUM(MONTANT) FROM FVFR WHERE CHQ = 0 AND %2) AS PAID, "
                                   "(SELECT SUM(MONTANT) FROM FDEP WHERE %3) AS SPENT "
                                   "FROM RDB$DATABASE")
                        .arg(before(QStringLiteral("DATE_VCR"), QStringLiteral("TIME_VCR"), allDay, false),
                             before(QStringLiteral("DATE_VFR"), QStringLiteral("TIME_VFR"), allDay, false),
                             before(QStringLiteral("DATE_DEP"), QStringLiteral("TIME_DEP"), allDay, false)));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(tillId);
    bindMoment(q, date, time);
    q.Open();
    return dec(q, "OPENING") + dec(q, "RECEIVED") - dec(q, "PAID") - dec(q, "SPENT");
}

// ---------------------------------------------------------------- turnover

Money TDM::ClientTurnoverTo(qint64 clientId, const QDate& date) {
    // Financial credit notes are stored with negative totals: they lower the
    // turnover.
    fb::Query& q = FigureQuery(
        QStringLiteral("SELECT "
                       "(SELECT SUM(%1) FROM FENT WHERE ID_CLIENT = :ID AND DFACT + 0 <= :D) AS DOCS, "
                       "(SELECT SUM(%2) FROM FENT_CS WHERE ID_CLIENT = :ID_TEXT AND DFACT + 0 <= :D) AS TICKETS, "
                       "(SELECT SUM(%1) FROM FENT_AF WHERE ID_CLIENT = :ID AND DFACT + 0 <= :D) AS CREDITS "
                       "FROM RDB$DATABASE")
            .arg(kDocTotal, kTicketTotal));
    CursorCloser closer{q};
    bindClient(q, clientId);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    return dec(q, "DOCS") + dec(q, "TICKETS") + dec(q, "CREDITS");
}

Money TDM::SupplierTurnoverTo(qint64 supplierId, const QDate& date) {
    fb::Query& q = FigureQuery(
        QStringLiteral("SELECT "
                       "(SELECT SUM(%1) FROM FENT_H WHERE ID_FOUR = :ID AND DFACT + 0 <= :D) AS DOCS, "
                       "(SELECT SUM(%1) FROM FENT_AF_FR WHERE ID_FOUR = :ID AND DFACT + 0 <= :D) AS CREDITS "
                       "FROM RDB$DATABASE")
            .arg(kDocTotal));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(supplierId);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    return dec(q, "DOCS") + dec(q, "CREDITS");
}

// ---------------------------------------------------------------- stock

// The stock triggers' formula: document lines count QTE x AVOIR, stock moves
// their signed quantity, till-ticket lines their quantity on the article only.
Money TDM::ArticleStockAt(qint64 articleId, const QDate& date) {
    fb::Query& q =
        FigureQuery(QStringLiteral("SELECT "
                                   "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
                                   "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS SALES, "
                                   "(SELECT SUM(L.QTE) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                                   "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS TICKETS, "
                                   "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
                                   "  WHERE L.ID_ART = :ART AND E.DFACT <= :D) AS PURCHASES, "
                                   "(SELECT SUM(QTE) FROM MVT_STK WHERE ID_ART = :ART AND DATE_MVT <= :D) AS MOVES, "
                                   "(SELECT SUM(QTE) FROM T_STK_INIT WHERE ID_ART = :ART) AS OPENING "
                                   "FROM RDB$DATABASE"));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ART")).AsInteger(articleId);
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    q.Open();
    return dec(q, "OPENING") + dec(q, "PURCHASES") + dec(q, "MOVES") - dec(q, "SALES") - dec(q, "TICKETS");
}

Money TDM::DepotStockAt(qint64 articleId, qint64 depotId, const QDate& date) {
    if (depotId == -1) return ArticleStockAt(articleId, date);
    // Till tickets carry no depot: they never enter a depot's figure. Transfers
    // leave their source depot and enter their destination; pending transfers do
    // not count.
    fb::Query& q = FigureQuery(QStringLiteral(
        "SELECT "
        "(SELECT SUM(QTE) FROM T_STK_INIT WHERE ID_ART = :ART AND ID_DEPOT = :DEP) AS OPENING, "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND L.ID_DEPOT = :DEP AND E.DFACT <= :D) AS SALES, "
        "(SELECT SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.ID_DEPOT_SRC = :DEP AND E.DFACT <= :D) AS SENT, "
        "(SELECT SUM(L.QTE * L.AVOIR) FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND L.ID_DEPOT = :DEP AND E.DFACT <= :D) AS PURCHASES, "
        "(SELECT SUM(L.QTE) FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT "
        "  WHERE L.ID_ART = :ART AND E.ID_DEPOT_DST = :DEP AND E.DFACT <= :D) AS RECEIVED, "
        "(SELECT SUM(QTE) FROM MVT_STK WHERE ID_ART = :ART AND ID_DEPOT = :DEP AND DATE_MVT <= :D) AS MOVES "
        "FROM RDB$DATABASE"));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ART")).AsInteger(articleId);
    q.ParamByName(QStringLiteral("DEP")).AsInteger(depotId);
    q.ParamByName(QStringLiteral("D")).AsDate(dateOrYearEnd(date));
    q.Open();
    return dec(q, "OPENING") + dec(q, "PURCHASES") + dec(q, "RECEIVED") + dec(q, "MOVES") - dec(q, "SALES") -
        dec(q, "SENT");
}

// ---------------------------------------------------------------- loyalty

Money TDM::ClientLoyaltyPoints(qint64 clientId) {
    BusyCursor busy;
    fb::Query& q = FigureQuery(
        QStringLiteral("SELECT "
                       "(SELECT FIRST 1 CA_POINT FROM T_PARAMS) AS CA_POINT, "
                       "(SELECT FIRST 1 VAL_POINT FROM T_PARAMS) AS VAL_POINT, "
                       "(SELECT OLD_NB_POINT FROM FCL WHERE ID_CLIENT = :ID) AS OLD_POINTS, "
                       "(SELECT SUM(L.QTE * L.P_UNIT) FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                       "  JOIN FART A ON A.ID_ART = L.ID_ART WHERE E.ID_CLIENT = :ID_TEXT AND A.NOT_FIDEL = 0) AS CA, "
                       "(SELECT SUM(MONTANT) FROM T_BONUS WHERE ID_CLIENT = :ID) AS BONUS "
                       "FROM RDB$DATABASE"));
    CursorCloser closer{q};
    bindClient(q, clientId);
    q.Open();
    const Money caPoint = dec(q, "CA_POINT");
    const Money valPoint = dec(q, "VAL_POINT");
    if (caPoint.isZero() || valPoint.isZero()) return Money();
    const Money oldPoints = dec(q, "OLD_POINTS");
    const Money ca = dec(q, "CA");
    const Money bonus = dec(q, "BONUS");

    const Money used = (bonus / valPoint) * caPoint; // each step to 4 decimals
    // (CA - used) / CA_POINT cut to 2 decimals, computed exactly so that no
    // rounding happens before the cut.
    const __int128 num = __int128((ca - used).raw()) * 100;
    const __int128 hundredths = num / __int128(caPoint.raw()); // toward zero
    Money points = Money::fromRaw(int64_t(hundredths * 100));
    if (points < Money()) points = Money();
    return points + oldPoints;
}

// ---------------------------------------------------------------- packaging

qint64 TDM::PackagingBalance(const QString& partyType, qint64 partyId, const QDate& date, qint64 packagingId) {
    const bool customer = partyType == QLatin1String("C");
    bool usePack = false;
    {
        fb::Query& p = FigureQuery(QStringLiteral("SELECT FIRST 1 USE_PACK FROM T_PARAMS"));
        CursorCloser closer{p};
        p.Open();
        usePack = !p.Eof() && p.FieldByName(QStringLiteral("USE_PACK")).AsInteger() != 0;
    }
    // Quantities entered by pack: the units of a line make QTE / COND packs.
    const QString given =
        usePack ? QStringLiteral("SUM(L.QTE * L.AVOIR / A.COND)") : QStringLiteral("SUM(L.QTE * L.AVOIR)");
    const QString packOnly = usePack ? QStringLiteral(" AND A.COND > 0") : QString();
    // One statement for both sides, on the customer's or the supplier's tables.
    const QString party = customer ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    const QString lines = customer ? QStringLiteral("FDET") : QStringLiteral("FDET_H");
    const QString docs = customer ? QStringLiteral("FENT") : QStringLiteral("FENT_H");
    const QString side = customer ? QStringLiteral("CL") : QStringLiteral("FR");
    const QString sql = QStringLiteral(
        "SELECT "
        "(SELECT SUM(QTE) FROM SLD_EMB WHERE ID_TIERS = :ID AND ID_EMB = :EMB AND TYPE_TIERS = :TYPE) AS OPENING, "
        "(SELECT %1 FROM %3 L JOIN %4 E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
        "  WHERE E.%5 = :ID AND E.DFACT <= :D AND A.ID_EMBALLAGE = :EMB%2) AS GIVEN, "
        "(SELECT SUM(L.QTE) FROM FDET_EMB_%6 L JOIN FENT_EMB_%6 E ON E.ID_FACT = L.ID_FACT "
        "  WHERE E.%5 = :ID AND L.ID_EMB = :EMB AND E.DFACT <= :D) AS RETURNED "
        "FROM RDB$DATABASE");
    fb::Query& q = FigureQuery(sql.arg(given, packOnly, lines, docs, party, side));
    CursorCloser closer{q};
    q.ParamByName(QStringLiteral("ID")).AsInteger(partyId);
    q.ParamByName(QStringLiteral("EMB")).AsInteger(packagingId);
    q.ParamByName(QStringLiteral("TYPE")).AsString(partyType);
    q.ParamByName(QStringLiteral("D")).AsDate(date);
    q.Open();
    // Each part as a whole number of packs (a part pack rounds to the nearest,
    // half away from zero).
    auto whole = [&](const char* f) { return dec(q, f).roundDecimals(0).integerPart(); };
    return whole("OPENING") + whole("GIVEN") - whole("RETURNED");
}
