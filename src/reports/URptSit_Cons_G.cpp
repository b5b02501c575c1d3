/*
 * Prints, for each kind of packaging, the balance held by all customers or all suppliers together
 * at a date. Prepare() adds up three sources into m_balance, keyed by packaging: packs on document
 * lines and starting balances count up, packaging documents count down. Open() lists the packaging
 * itself, and the SOLDE column looks each one up in m_balance while printing. Side chooses the
 * tables, the party type and the title.
 */
#include "reports/URptSit_Cons_G.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "printing/QueryRows.h"

TfrmRptSit_Cons_G::TfrmRptSit_Cons_G(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // Upper case on binding, so "f" given from outside selects the suppliers just as "F" does.
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindDate(QStringLiteral("DateF"), &DateF);
}

TfrmRptSit_Cons_G::~TfrmRptSit_Cons_G() = default;

void TfrmRptSit_Cons_G::Prepare() {
    // Written back to the member rather than to a local, because the caption in Shape() prints
    // DateF as well.
    if (!DateF.isValid()) DateF = listing::YearBounds(WC().ExerciseYear).second;
    const bool cust = customers();
    fb::Connection& c = Connection();
    // The sources below add to what is there, so a second run without this would double the
    // balances.
    m_balance.clear();
    // The packs given, whole line by line (a credit note's given back), as
    // every party's balance counts them.
    {
        // An article with ID_EMBALLAGE -1 has no packaging and is left out. Documents dated DateF
        // itself are counted. The line and header tables must come from the same side, since they
        // are joined on ID_FACT.
        fb::Query q(c,
                    QStringLiteral("SELECT A.ID_EMBALLAGE, SUM(%1) "
                                   "FROM %2 L JOIN %3 E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
                                   "WHERE E.DFACT <= :DATE_SOLDE AND A.ID_EMBALLAGE <> -1 GROUP BY 1")
                        .arg(LinePacksSql(QStringLiteral("L"), QStringLiteral("A"), UsesPacks(c)),
                             cust ? QStringLiteral("FDET") : QStringLiteral("FDET_H"),
                             cust ? QStringLiteral("FENT") : QStringLiteral("FENT_H")));
        q.ParamByName(QStringLiteral("DATE_SOLDE")).AsDate(DateF);
        q.Open();
        for (; !q.Eof(); q.Next())
            if (!q.FieldByIndex(0).IsNull())
                m_balance[q.FieldByIndex(0).AsInteger()] += q.FieldByIndex(1).AsDecimal().integerPart();
        q.Close();
    }
    // Each statement carries its sign: a starting balance of 10, 25 packs from the lines above and
    // 18 on the packaging documents give 10 + 25 - 18 = 17. The starting balances have no date
    // condition, so they count whole whatever DateF is.
    for (const auto& [sql, sign] :
         {std::pair{QStringLiteral("SELECT ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = :TYPE_TIERS GROUP BY 1"),
                    1},
          std::pair{QStringLiteral("SELECT L.ID_EMB, SUM(L.QTE) FROM %1 E JOIN %2 L ON L.ID_FACT = E.ID_FACT "
                                   "WHERE E.DFACT <= :DATE_SOLDE GROUP BY 1")
                        .arg(cust ? QStringLiteral("FENT_EMB_CL") : QStringLiteral("FENT_EMB_FR"),
                             cust ? QStringLiteral("FDET_EMB_CL") : QStringLiteral("FDET_EMB_FR")),
                    -1}}) {
        fb::Query q(c, sql);
        // The loop serves two statements with different parameters: the first has only TYPE_TIERS,
        // the second only DATE_SOLDE, so each is set only where it exists.
        if (q.HasParam(QStringLiteral("TYPE_TIERS")))
            q.ParamByName(QStringLiteral("TYPE_TIERS")).AsString(cust ? QStringLiteral("C") : QStringLiteral("F"));
        if (q.HasParam(QStringLiteral("DATE_SOLDE"))) q.ParamByName(QStringLiteral("DATE_SOLDE")).AsDate(DateF);
        q.Open();
        for (; !q.Eof(); q.Next())
            m_balance[q.FieldByIndex(0).AsInteger()] += sign * q.FieldByIndex(1).AsDecimal().integerPart();
        q.Close();
    }
}

void TfrmRptSit_Cons_G::Open(QueryRows& rows) {
    // The list comes from FEMB, not from the balances: packaging without any movement still
    // prints, with 0, and a balance whose ID_EMB is not in FEMB does not appear.
    rows.query().SetSQL(QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB ORDER BY NO_ORD, ID_EMB"));
}

ListingShape TfrmRptSit_Cons_G::Shape() {
    ListingShape s;
    s.title = customers() ? QStringLiteral("SITUATION GLOBALE DES EMBALLAGES - Clients")
                          : QStringLiteral("SITUATION GLOBALE DES EMBALLAGES - Fournisseurs");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // SOLDE is handed over as ready text made from m_balance, so its right alignment and its
    // number cell kind are set by hand here.
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Emballage"), .x = 40, .width = w - 40 - 120},
        {.field = QStringLiteral("SOLDE"),
         .title = QStringLiteral("Solde"),
         .x = w - 120,
         .width = 120,
         .value =
             [this] { return QVariant(QString::number(m_balance.value(Rows().integer(QStringLiteral("ID_EMB"))))); },
         .align = Qt::AlignRight | Qt::AlignVCenter,
         .cell = report::CellKind::Number},
    };
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SitConsGCatalogue() {
    using namespace catalogue;
    // One class serves both entries; the fixed Side, "C" or "F", is what makes each the customer
    // or the supplier paper.
    std::vector<CatalogueReport> r;
    r.push_back({.number = 46,
                 .rows = {{.id = 17,
                           .code = "RPT_SIT_CR_EMB",
                           .title = "Situation globales des emballages clients",
                           .group = 1,
                           .order = 190,
                           .page = 2,
                           .paper = 1,
                           .period = 1}},
                 .variants = {one(listingOf<TfrmRptSit_Cons_G>("TfrmRptSit_Cons_G"),
                                  Fields{fixed("Side", "C")} + dateF() + Fields{give("ReportPaper", paper)})}});
    r.push_back({.number = 62,
                 .rows = {{.id = 65,
                           .code = "RPT_EMB_G_FR",
                           .title = "Situation globales des emballages fours.",
                           .group = 4,
                           .order = 695,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both}},
                 .variants = {one(listingOf<TfrmRptSit_Cons_G>("TfrmRptSit_Cons_G"),
                                  Fields{fixed("Side", "F")} + dateF() + Fields{give("ReportPaper", paper)})}});
    return r;
}
