/*
 * Lists clients by sales representative with their last dates, their balance and one count per
 * packaging type. Prepare does the heavy reading up front: it fills m_cells with net packs per
 * client and packaging, and m_due with the balance per client. Open then selects only the clients
 * to print, and the columns defined in Shape look up each row's figures in those two tables by
 * ID_CLIENT. The tables are filled for every client whatever the filters, so the filters in Open
 * alone decide who appears.
 */
#include "reports/URptCumul_Cr_Emb.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"

TfrmRptCumul_Cr_Emb::TfrmRptCumul_Cr_Emb(fb::Connection* conn, QObject* owner)
    : TRptPackagingColumns(PackagingReport::Cumulative, conn, owner) {
    bindInteger(QStringLiteral("IdClient"), &IdClient);
    bindInteger(QStringLiteral("IdCom"), &IdCom);
    bind(QStringLiteral("SalesmanName"), &SalesmanName, Text::Trimmed);
}

TfrmRptCumul_Cr_Emb::~TfrmRptCumul_Cr_Emb() = default;

// Rebuilds both lookup tables from nothing. The clearing matters because the cells are filled with
// +=: a second generation would otherwise add its packs to those of the first.
void TfrmRptCumul_Cr_Emb::Prepare() {
    layColumns();
    fb::Connection& c = Connection();
    m_cells.clear();
    // Packs given: per client and packaging, whole line by line as the
    // client's balance counts them.
    {
        // There is no lower date bound, since the count is cumulative up to and including DateF.
        // The test against -1 also drops articles whose packaging is NULL, as SQL does not take
        // that comparison as true.
        fb::Query q(c,
                    QStringLiteral("SELECT E.ID_CLIENT, A.ID_EMBALLAGE, SUM(%1) "
                                   "FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
                                   "JOIN FART A ON A.ID_ART = L.ID_ART "
                                   "WHERE E.DFACT <= :DATE_SOLDE AND A.ID_EMBALLAGE <> -1 GROUP BY 1, 2")
                        .arg(LinePacksSql(QStringLiteral("L"), QStringLiteral("A"), UsesPacks(c))));
        q.ParamByName(QStringLiteral("DATE_SOLDE")).AsDate(DateF);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            if (q.FieldByIndex(1).IsNull()) continue;
            // A pair not met before starts at 0 in the hash, so the three sources can be added in
            // turn. The fraction of each sum is cut before it is added.
            m_cells[PartyPackaging{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger()}] +=
                q.FieldByIndex(2).AsDecimal().integerPart();
        }
        q.Close();
    }
    // The opening balance counts as plus and the returns as minus, on top of the packs given
    // above: 10 given, 5 at the opening and 3 returned leave 12. A client who returned more than
    // he was given ends with a negative count.
    for (const auto& [sql, sign] :
         {std::pair{
              QStringLiteral("SELECT ID_TIERS, ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = 'C' GROUP BY 1, 2"), 1},
          std::pair{QStringLiteral("SELECT E.ID_CLIENT, L.ID_EMB, SUM(L.QTE) FROM FENT_EMB_CL E "
                                   "JOIN FDET_EMB_CL L ON L.ID_FACT = E.ID_FACT WHERE E.DFACT <= :DATE_SOLDE "
                                   "GROUP BY 1, 2"),
                    -1}}) {
        fb::Query q(c, sql);
        // Only the returns are dated; the opening balance query has no such parameter, so it must
        // not be set there.
        if (q.HasParam(QStringLiteral("DATE_SOLDE"))) q.ParamByName(QStringLiteral("DATE_SOLDE")).AsDate(DateF);
        q.Open();
        for (; !q.Eof(); q.Next())
            m_cells[PartyPackaging{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger()}] +=
                sign * q.FieldByIndex(2).AsDecimal().integerPart();
        q.Close();
    }
    // What each client still owes at the end of the day.
    m_due.clear();
    // The same time shapes the balance SQL and fills its T parameter below, so that both describe
    // the same moment; keep them on this one variable.
    const QTime endOfDay(23, 59, 59, 990);
    fb::Query b(c, PartyBalancesSql(PartySide::Customer, WholeDay(endOfDay)));
    b.ParamByName(QStringLiteral("D")).AsDate(DateF);
    b.ParamByName(QStringLiteral("T")).AsTime(endOfDay);
    b.Open();
    for (; !b.Eof(); b.Next()) m_due.insert(b.FieldByIndex(0).AsInteger(), b.FieldByIndex(1).AsDecimal());
    b.Close();
}

// Packs of one packaging type for the client of the current row. A pair without any movement gives
// 0, and value() does not add an entry to the hash as operator[] would.
qint64 TfrmRptCumul_Cr_Emb::cell(qint64 type) const {
    return m_cells.value(PartyPackaging{Rows().integer(QStringLiteral("ID_CLIENT")), type});
}

void TfrmRptCumul_Cr_Emb::Open(QueryRows& rows) {
    QStringList where;
    // -1 means no filter. Each condition added here needs its parameter set under the same test
    // below, after the SQL text is in place.
    if (IdClient != -1) where << QStringLiteral("C.ID_CLIENT = :ID_CLIENT");
    if (IdCom != -1) where << QStringLiteral("C.ID_COM = :ID_COM");
    // The left join keeps clients without a representative, and clients without packs or balance
    // are listed too. The two last dates are taken over all documents, not limited by DateF.
    // Sorting by ID_COM first keeps each representative's clients together, which the grouping in
    // Shape relies on.
    rows.query().SetSQL(
        QStringLiteral("SELECT C.ID_CLIENT, C.ID_COM, C.NOM, R.NOM AS COM_NOM, "
                       "(SELECT MAX(DFACT) FROM FENT F WHERE F.ID_CLIENT = C.ID_CLIENT) AS LAST_BL, "
                       "(SELECT MAX(DATE_VCR) FROM FVCR V WHERE V.ID_CLIENT = C.ID_CLIENT) AS LAST_VRS "
                       "FROM FCL C LEFT JOIN FCOM R ON R.ID_COM = C.ID_COM") +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
        QStringLiteral(" ORDER BY C.ID_COM, C.NOM, C.ID_CLIENT"));
    if (IdClient != -1) rows.query().ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    if (IdCom != -1) rows.query().ParamByName(QStringLiteral("ID_COM")).AsInteger(IdCom);
}

ListingShape TfrmRptCumul_Cr_Emb::Shape() {
    ListingShape s;
    s.title = QStringLiteral("CUMUL DES EMBALLAGES PAR CLIENT - GLOBALE");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    // The name is the one handed in with IdCom, not read from the database, so the two must be
    // given together.
    if (IdCom != -1) s.subtitle = QStringLiteral("Commercial : ") + SalesmanName;
    s.page = PackagingPage(m_cols, ReportPaper);
    // The fixed columns leave 2 units between them (0 + 136, then 138) and end at 374; the
    // packaging columns are appended after them.
    s.columns = {
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Clients/Emballages"),
         .x = 0,
         .width = 136,
         .wrap = true},
        {.field = QStringLiteral("LAST_BL"),
         .title = QStringLiteral("Dern. BL"),
         .x = 138,
         .width = 64,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LAST_VRS"),
         .title = QStringLiteral("Dern. Vrs"),
         .x = 204,
         .width = 64,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("RESTE"),
         .title = QStringLiteral("Reste à Payer "),
         .x = 270,
         .width = 104,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_due.value(Rows().integer(QStringLiteral("ID_CLIENT")))); }},
    };
    // Each generated column calls back into cell() with its own packaging type, so the figures are
    // looked up row by row.
    const auto cells = packagingColumns([this](qint64 type) { return cell(type); });
    s.columns.insert(s.columns.end(), cells.begin(), cells.end());
    // Groups follow ID_COM and not the name, so two representatives with the same name stay apart.
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_COM"))); },
                           .title = [this] { return Rows().str(QStringLiteral("COM_NOM")); },
                           .newPage = true,
                           .totalLabel = QStringLiteral("Total ")};
    s.totalLabel = QStringLiteral("Total  Général ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> CumulCrEmbCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The names given here must be those bound in the constructor.
    r.push_back({.number = 38,
                 .rows = {{.id = 44,
                           .code = "RPT_CUM_CR_EMB",
                           .title = "Cumul des Créances et Emballages",
                           .group = 2,
                           .order = 209,
                           .page = 10,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptCumul_Cr_Emb>("TfrmRptCumul_Cr_Emb"),
                                  Fields{give("IdClient", packagingParty), give("IdCom", commercial),
                                         give("SalesmanName", commercialName)} +
                                      dateF() + Fields{give("ReportPaper", paper)},
                                  {kPackagingCustomer})}});
    return r;
}
