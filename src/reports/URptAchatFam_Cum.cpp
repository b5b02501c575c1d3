/*
 * Prints the quantity purchased of each article over a period, grouped by article family, with the
 * family's quantity in its footer. The constructor binds the family and the period, Open sets the
 * one statement that yields a row per article, and Shape describes the columns, the row filter and
 * the groups. The filter adds up the family's quantity while it decides whether a row prints, and
 * the footer reads that sum. finishBands changes bands of the report by name, so it is chained
 * behind the preparation step the report already had.
 */
#include "reports/URptAchatFam_Cum.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "printing/QueryRows.h"
#include "reports/FamilyRows.h"

TfrmRptAchatFam_Cum::TfrmRptAchatFam_Cum(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    TakesPeriod(&DateD, &DateF);
    // The handler already set is copied and runs first: finishBands looks up its two bands by name
    // and passes over one it does not find, so run before the bands exist it would change nothing
    // and say nothing.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        finishBands();
    };
}

TfrmRptAchatFam_Cum::~TfrmRptAchatFam_Cum() = default;

// The NULL quantities taken from FART give a row to articles without purchases; SUM skips them, so
// purchases of 3 and 2 give 5. Articles whose family FFAM does not hold get the key -1, like those
// without a family, and the IIF in the order puts both last so that they form one group.
void TfrmRptAchatFam_Cum::Open(QueryRows& rows) {
    // Each article with its purchased quantity of the period, in one statement.
    fb::Query& q = rows.query();
    // The sums come first, one row per article, then each article is looked up
    // by its key (joined the other way, the sums would be computed again for
    // every article).
    q.SetSQL(QStringLiteral("SELECT COALESCE(B.ID_FAM, -1) AS ID_FAM, A.ID_ART, A.DESIG, "
                            "COALESCE(B.LIBELLE, %2) AS LIBELLE, S.TOT_QTE FROM ("
                            "SELECT ID_ART, SUM(QTE) AS TOT_QTE FROM ("
                            "SELECT ID_ART, CAST(NULL AS NUMERIC(18, 4)) AS QTE FROM FART "
                            "UNION ALL SELECT D.ID_ART, D.QTE FROM FDET_H D "
                            "JOIN FENT_H E ON E.ID_FACT = D.ID_FACT WHERE E.DFACT BETWEEN :DATED AND :DATEF) "
                            "GROUP BY ID_ART) S "
                            "LEFT JOIN FART A ON A.ID_ART = S.ID_ART LEFT JOIN FFAM B ON A.ID_FAM = B.ID_FAM "
                            "WHERE %1 ORDER BY IIF(B.ID_FAM IS NULL, 1, 0), A.ID_FAM, A.DESIG, A.ID_ART")
                 .arg(IdFam == -1 ? QStringLiteral("A.ID_ART IS NOT NULL") : QStringLiteral("A.ID_FAM = :ID_FAM"),
                      famrows::NoFamilyCaptionValue()));
    q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
    // The parameter is in the statement only when %1 became the family condition, hence the same
    // test here.
    if (IdFam != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

Money TfrmRptAchatFam_Cum::purchasedQuantity() const { return Rows().money(QStringLiteral("TOT_QTE")); }

QString TfrmRptAchatFam_Cum::familyLabel() const {
    return famrows::FamilyLabel(Rows().integer(QStringLiteral("ID_FAM")), Rows().str(QStringLiteral("LIBELLE")));
}

ListingShape TfrmRptAchatFam_Cum::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des Achats cumulés par famille");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"), .title = QStringLiteral("Code"), .x = 20, .width = 70},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 90,
         .width = w - 90 - 130,
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité"),
         .x = w - 130,
         .width = 130,
         .format = ColumnFormat::Quantity,
         .value = [this] { return QVariant::fromValue(purchasedQuantity()); }},
    };
    // A row's quantity joins the family's sum at the moment the row is tested. Zero drops the row,
    // so an article with quantities of 5 and -5 in the period does not print either.
    s.printRow = [this] {
        const Money q = purchasedQuantity();
        m_famQty += q;
        return !q.isZero();
    };
    s.skippedRowsTakeNumber = false;
    s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_FAM"))); },
                           .title = [this] { return familyLabel(); },
                           .totalLabel = QStringLiteral(" ")};
    s.totalLabel = QString();
    s.documentTitle = QStringLiteral("Etat des Achats cumulés par famille");
    return s;
}

// The family's label in its heading and again in its footer, with its
// quantity; a family with nothing bought has no footer.
void TfrmRptAchatFam_Cum::finishBands() {
    const double w = m_report.page.printableWidth();
    const QFont bold = report::ReportFont(QStringLiteral("Arial"), 9, report::Bold);
    if (report::Band* group = m_report.find(QStringLiteral("bdGroupHeader"))) {
        auto base = group->beforePrint;
        // Each family's heading sets the sum back to zero; without this a footer would also hold
        // the quantities of the families before it. The label is saved because the footer shows
        // m_famLabel rather than read the current row.
        group->beforePrint = [this, base](report::Band& b, bool& print) {
            if (base) base(b, print);
            m_famQty = Money();
            m_famLabel = familyLabel();
        };
    }
    if (report::Band* footer = m_report.find(QStringLiteral("bdGroupFooter"))) {
        footer->removeElement(QStringLiteral("lGroupTotal"));
        footer->removeElement(QStringLiteral("shpTotalRule"));
        footer->addField(
            QStringLiteral("lFamFoot"), {0, 3, w - 140, 16}, [this] { return QVariant(m_famLabel); }, bold,
            Qt::AlignRight | Qt::AlignVCenter);
        footer->addField(
            QStringLiteral("lFamQte"), {w - 128, 3, 126, 16},
            [this] { return QVariant(listing::QuantityText(m_famQty, WC().PrintIntegerQty)); }, bold,
            Qt::AlignRight | Qt::AlignVCenter);
        footer->beforePrint = [this](report::Band&, bool& print) { print = !m_famQty.isZero(); };
    }
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> AchatFamCumCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back({.number = 45,
                 .rows = {{.id = 51,
                           .code = "RPT_HA_CUM_FAM",
                           .title = "Etat des Achats cumulés par famille",
                           .group = 4,
                           .order = 650,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .shows = Family}},
                 .variants = {one(listingOf<TfrmRptAchatFam_Cum>("TfrmRptAchatFam_Cum"),
                                  Fields{give("IdFam", familyNw)} + periodB())}});
    return r;
}
