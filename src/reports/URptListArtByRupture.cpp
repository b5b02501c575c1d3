/*
 * Replays each article's stock day by day over a period and lists the articles whose balance ended
 * some day at or below zero. Prepare settles the two dates and has OpenSources load, for all
 * articles at once, the balance before the period and the net movement per day. Open supplies the
 * article rows, and the callbacks set in Shape go through current() to StockBefore, which replays
 * one article and keeps the result. The dates must be settled before the sums are read, because
 * the same DateD and DateF later drive the replay.
 */
#include "reports/URptListArtByRupture.h"
#include "reports/CatalogueReport.h"

#include <QStringList>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"

namespace {

// The sources of the replay, one row per source row: article, date, quantity.
QString replaySources(const QString& dateCondition) {
    // Quantities from FDET_H count as stock in and those from FDET as stock out, and AVOIR turns
    // the sign where it is -1. The date condition goes into all three branches, so its parameter
    // names occur three times in the statement while OpenSources binds each name once.
    const QString docs = QStringLiteral(
        "SELECT L.ID_ART, E.DFACT AS D, CAST(%1 AS NUMERIC(18,4)) AS Q FROM %2 L "
        "JOIN %3 E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT %4");
    return docs.arg(QStringLiteral("L.QTE * L.AVOIR"), QStringLiteral("FDET_H"), QStringLiteral("FENT_H"),
                    dateCondition) +
        QStringLiteral(" UNION ALL ") +
        docs.arg(QStringLiteral("-L.QTE * L.AVOIR"), QStringLiteral("FDET"), QStringLiteral("FENT"), dateCondition) +
        QStringLiteral(" UNION ALL SELECT ID_ART, DATE_MVT, CAST(QTE AS NUMERIC(18,4)) FROM MVT_STK WHERE DATE_MVT ") +
        dateCondition;
}

} // namespace

// Extends j while the next date is exactly one day later, then starts again after the run. The
// 3rd, 4th, 5th and 9th of a month give two runs, 3rd to 5th and the 9th alone; an empty list
// gives an empty text.
QString StockoutRuns(const QList<QDate>& days) {
    QStringList runs;
    for (int i = 0; i < days.size();) {
        int j = i;
        while (j + 1 < days.size() && days[j].addDays(1) == days[j + 1]) ++j;
        runs << (j == i ? listing::DateText(days[i])
                        : listing::DateText(days[i]) + QStringLiteral(" - ") + listing::DateText(days[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral("; "));
}

TfrmRptListArtByRupture::TfrmRptListArtByRupture(fb::Connection* conn, QObject* owner)
    : TRptArticleListing(conn, owner) {
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
    unbind(QStringLiteral("PrintHidden")); // hidden articles are listed
}

TfrmRptListArtByRupture::~TfrmRptListArtByRupture() = default;

void TfrmRptListArtByRupture::Prepare() {
    const auto year = listing::YearBounds(WC().ExerciseYear);
    if (!DateD.isValid()) DateD = year.first;
    if (!DateF.isValid()) DateF = year.second;
    OpenSources();
}

// The first statement stops strictly before DateD and the second starts on it, so no movement is
// counted twice. m_days is appended to and m_done is not cleared here, hence the single call per
// instance.
void TfrmRptListArtByRupture::OpenSources() {
    fb::Connection& c = Connection();
    {
        fb::Query q(c,
                    QStringLiteral("SELECT ID_ART, SUM(Q) FROM (SELECT ID_ART, CAST(QTE AS NUMERIC(18,4)) AS Q "
                                   "FROM T_STK_INIT UNION ALL SELECT ID_ART, Q FROM (") +
                        replaySources(QStringLiteral("< :DATE_D")) + QStringLiteral(") U) T GROUP BY ID_ART"));
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(DateD);
        q.Open();
        for (; !q.Eof(); q.Next()) m_before.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDecimal());
        q.Close();
    }
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, D, SUM(Q) FROM (") +
                    replaySources(QStringLiteral("BETWEEN :DATE_D AND :DATE_F")) +
                    QStringLiteral(") T GROUP BY ID_ART, D ORDER BY ID_ART, D"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(DateD);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(DateF);
    q.Open();
    // The ORDER BY leaves each article's vector in date order with one entry per date, which the
    // single forward pass of StockBefore relies on.
    for (; !q.Eof(); q.Next())
        m_days[q.FieldByIndex(0).AsInteger()].emplace_back(q.FieldByIndex(1).AsDate(), q.FieldByIndex(2).AsDecimal());
    q.Close();
}

// Starts from the balance before the period, zero for an article without one, and tests the
// balance after each day's net movement. With 5 before, -5 on day 1 and +10 on day 3, the balances
// are 0, 0 and 10: two days out, in one run.
StockoutDays TfrmRptListArtByRupture::StockBefore(qint64 idArt) const {
    const auto done = m_done.constFind(idArt);
    if (done != m_done.constEnd()) return *done;
    StockoutDays r;
    r.before = m_before.value(idArt);
    Money s = r.before;
    const std::vector<std::pair<QDate, Money>> none;
    const auto it = m_days.constFind(idArt);
    const std::vector<std::pair<QDate, Money>>& days = it == m_days.constEnd() ? none : *it;
    size_t k = 0;
    QList<QDate> out;
    // Walks every calendar day, since a day without movement still counts when the carried balance
    // is at or below zero. An invalid date compares below any valid one and stays invalid after
    // addDays, so without the isValid test the loop would not end.
    for (QDate d = DateD; d.isValid() && d <= DateF; d = d.addDays(1)) {
        if (k < days.size() && days[k].first == d) s += days[k++].second;
        if (s <= Money()) out << d;
    }
    r.days = int(out.size());
    r.runs = StockoutRuns(out);
    m_done.insert(idArt, r);
    return r;
}

// Called by three columns and by printRow for the same row; the results kept in m_done spare the
// repeated replays.
StockoutDays TfrmRptListArtByRupture::current() const { return StockBefore(Rows().integer(QStringLiteral("ID_ART"))); }

void TfrmRptListArtByRupture::Open(QueryRows& rows) {
    rows.query().SetSQL(QStringLiteral("SELECT ID_ART, DESIG FROM FART") + WhereClause(Selection.condition()) +
                        QStringLiteral(" ORDER BY SUBSTRING(DESIG FROM 1 FOR 20), ID_ART"));
    Selection.bind(rows.query());
}

ListingShape TfrmRptListArtByRupture::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des articles par rupture");
    s.caption = listing::PeriodCaption(DateD, DateF);
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 0, .width = 50},
        {.field = QStringLiteral("DESIG"), .title = QStringLiteral("Désignation"), .x = 50, .width = 150, .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Qté au ") + listing::DateText(DateD.addDays(-1)),
         .x = 200,
         .width = 110,
         .format = ColumnFormat::Quantity,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(current().before); }},
        {.field = QStringLiteral("RUPTURE"),
         .title = QStringLiteral("En rupture ..."),
         .x = 315,
         .width = w - 315 - 60,
         .value = [this] { return QVariant(current().runs); }},
        {.field = QStringLiteral("NB_DAYS"),
         .title = QStringLiteral("Nb jours"),
         .x = w - 60,
         .width = 60,
         .value = [this] { return QVariant(QString::number(current().days)); },
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .cell = report::CellKind::Number},
    };
    // This also drops the articles with no movement whose opening balance is above zero.
    s.printRow = [this] { return current().days > 0; };
    s.skippedRowsTakeNumber = false;
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListArtByRuptureCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 14,
                 .rows = {{.id = 46,
                           .code = "RPT_LIST_BY_RUP",
                           .title = "Listing des Articles par Rupture",
                           .group = 3,
                           .order = 50,
                           .page = 1,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptListArtByRupture>("TfrmRptListArtByRupture"),
                                  periodC() + articleFilters())}});
    return r;
}
