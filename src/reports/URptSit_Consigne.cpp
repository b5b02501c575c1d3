/*
 * Prints the packaging situation of clients or suppliers as a grid, one row per party and one
 * column per packaging type, from balances read in one go for the chosen date. Prepare reads the
 * types, fixes the column layout and loads the balances; Open then selects the parties, and Shape
 * turns layout and balances into listing columns whose closures look up the party of the current
 * row. Prepare has to come first, since the others use the types, layout and date it leaves in the
 * members. The column base class holds the layout, the capacity message and the whole-number
 * totals, and the catalogue function offers the same report once per side.
 */
#include "reports/URptSit_Consigne.h"
#include "reports/CatalogueReport.h"

#include <algorithm>
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/QueryRows.h"
#include "ui/UMsgBox.h"

// The three fields are read by position into PackagingType, so the SELECT list and the struct must
// keep the same order. ID_EMB settles equal NO_ORD values, which matters because the types at the
// end of this order are the ones dropped when the paper is too narrow.
std::vector<PackagingType> PackagingTypes(fb::Connection& c) {
    std::vector<PackagingType> types;
    fb::Query q(c, QStringLiteral("SELECT ID_EMB, LIBELLE, DIMINUTIF FROM FEMB ORDER BY NO_ORD, ID_EMB"));
    q.Open();
    for (; !q.Eof(); q.Next())
        types.push_back({q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsString()});
    q.Close();
    return types;
}

QString PackagingColumns::capacityMessage() const {
    // With no types at all, found and kept are both 1, so an empty table gives no message.
    if (kept >= found) return QString();
    return QStringLiteral("Nardex a détecté ") + QString::number(found) + QStringLiteral(" emballages !") +
        QLatin1Char('\n') + QStringLiteral("Seuls les ") + QString::number(kept) +
        QStringLiteral(" premiers seront traités.");
}

// Any paper value other than 1 is laid out as A4. The steps depend on one another: the number kept
// decides the orientation, and the orientation decides the width to share out.
PackagingColumns LayoutPackagingColumns(PackagingReport kind, int typeCount, int paper) {
    PackagingColumns c;
    const bool letter = paper == 1;
    c.found = std::max(1, typeCount);
    const bool perParty = kind == PackagingReport::PerParty;
    // The cumulative report keeps the A4 limit when the paper choice is off.
    const int limit = perParty ? (letter ? 17 : 18) : (letter ? 16 : 18);
    // A per-party report of up to 18 types keeps them all on either paper; above that the limit
    // applies, so 20 types keep 18 on A4 and 17 on Letter. found is at least 1, which also keeps
    // the division below from dividing by zero.
    c.kept = perParty && c.found <= 18 ? c.found : std::min(c.found, limit);
    c.landscape = c.kept > (perParty ? 11 : 6);
    double shared = 0;
    if (!c.landscape)
        shared = perParty ? 517 : 282;
    else if (letter)
        shared = perParty ? 799 : 564;
    else
        shared = perParty ? 846 : 611;
    // The division is between integers, so the width is a whole number and the columns never
    // exceed the shared space: 12 types per party on A4 landscape get 846 / 12 = 70, not 70.5, and
    // the twelfth label starts at 70 * 11 + 199 = 969.
    c.width = double(int(shared) / c.kept);
    c.firstLeft = perParty ? 199 : 376;
    return c;
}

report::PageSetup PackagingPage(const PackagingColumns& cols, int paper) {
    report::PageSetup p = paper == 1 ? report::PageSetup::Letter() : report::PageSetup::A4();
    p.landscape = cols.landscape;
    // Narrow side margins: the columns' geometry is given from the band's left.
    return p.margins(5, 8, 5, 8);
}

// ---------------------------------------------------------------- column reports

TRptPackagingColumns::TRptPackagingColumns(PackagingReport kind, fb::Connection* conn, QObject* owner)
    : TRptListing(conn, owner), m_kind(kind) {
    bindDate(QStringLiteral("DateF"), &DateF);
    // The handler already installed is kept and run first, so that wholeTotals finds the bands as
    // that handler leaves them.
    auto built = m_report.onPrepare;
    m_report.onPrepare = [this, built] {
        built();
        wholeTotals();
    };
}

void TRptPackagingColumns::layColumns() {
    // A missing date becomes the last day of the working year. Callers rely on this, as the
    // balances are read for DateF after this method returns.
    if (!DateF.isValid()) DateF = listing::YearBounds(WC().ExerciseYear).second;
    m_types = PackagingTypes(Connection());
    m_cols = LayoutPackagingColumns(m_kind, int(m_types.size()), ReportPaper);
    const QString message = m_cols.capacityMessage();
    if (!message.isEmpty() && !Unattended) InfoBox(message);
    // Cut only after the layout has counted every type. From here on m_types holds just the
    // printed types, so the columns and the row filter work on the same set.
    if (int(m_types.size()) > m_cols.kept) m_types.resize(size_t(m_cols.kept));
}

std::vector<ListingColumn> TRptPackagingColumns::packagingColumns(const std::function<qint64(qint64)>& cell) {
    std::vector<ListingColumn> cols;
    for (int i = 0; i < int(m_types.size()); ++i) {
        // The type's id and the cell function are captured by value, because the closures run
        // while the report prints, long after this call and its arguments are gone.
        const qint64 type = m_types[size_t(i)].id;
        // Fields are numbered from 1 (EMB1, EMB2 and so on). wholeTotals recognises the totals by
        // names built on this EMB prefix, so the two must change together. The width gives up 2
        // units as a gap before the next column.
        cols.push_back(ListingColumn{.field = QStringLiteral("EMB%1").arg(i + 1),
                                     .title = m_types[size_t(i)].diminutif,
                                     .x = m_cols.labelLeft(i),
                                     .width = m_cols.width - 2,
                                     .total = true,
                                     .value = [cell, type]() -> QVariant {
                                         const qint64 v = cell(type);
                                         // a cell of 0 prints empty
                                         return v == 0 ? QString() : QString::number(v);
                                     },
                                     .align = Qt::AlignHCenter | Qt::AlignVCenter,
                                     // pack counts: numbers in a workbook
                                     .cell = report::CellKind::Number});
    }
    return cols;
}

// Packaging totals are whole packs.
void TRptPackagingColumns::wholeTotals() {
    for (const char* bandName : {"bdGroupFooter", "bdSummary"}) {
        report::Band* b = m_report.find(QLatin1String(bandName));
        // A band the report does not have is passed over.
        if (!b) continue;
        for (const auto& e : b->elements()) {
            if (!e->name.startsWith(QLatin1String("gtotEMB")) && !e->name.startsWith(QLatin1String("totEMB"))) continue;
            e->onPrint = [](QString& text) {
                // Spaces are removed before parsing so that digits grouped by spaces read as one
                // number; the integer part alone is printed.
                const Money m = Money::fromString(QString(text).remove(QLatin1Char(' ')));
                text = QString::number(m.integerPart());
            };
        }
    }
}

// ---------------------------------------------------------------- per party

TfrmRptSit_Consigne_G::TfrmRptSit_Consigne_G(fb::Connection* conn, QObject* owner)
    : TRptPackagingColumns(PackagingReport::PerParty, conn, owner) {
    // The catalogue entries at the end hand over IdCom under the same string, so a name changed
    // here must change there too.
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bindInteger(QStringLiteral("IdCom"), &IdCom);
    bind(QStringLiteral("SalesmanName"), &SalesmanName, Text::Trimmed);
}

TfrmRptSit_Consigne_G::~TfrmRptSit_Consigne_G() = default;

void TfrmRptSit_Consigne_G::Prepare() {
    // Must precede the balances, since it supplies DateF when none was given. The balances cover
    // every party even when IdParty names one; the rows select what is used.
    layColumns();
    m_balances = PackagingBalancesAt(Connection(), customers() ? PartySide::Customer : PartySide::Supplier, DateF);
}

qint64 TfrmRptSit_Consigne_G::balance(qint64 type) const {
    // Reads the party from the current row, so it is valid only while the listing stands on one. A
    // pair without an entry counts as 0.
    return m_balances.value(PartyPackaging{Rows().integer(QStringLiteral("ID_TIERS")), type});
}

void TfrmRptSit_Consigne_G::Open(QueryRows& rows) {
    QStringList where;
    if (customers()) {
        // -1 means no restriction, and a parameter is set below only when its condition went into
        // the SQL.
        if (IdParty != -1) where << QStringLiteral("C.ID_CLIENT = :ID_PARTY");
        if (IdCom != -1) where << QStringLiteral("C.ID_COM = :ID_COM");
        // Both sides name the party's id ID_TIERS, which balance() reads. The left join keeps
        // clients without a matching FCOM row, and sorting by ID_COM first keeps each group of
        // Shape together.
        rows.query().SetSQL(
            QStringLiteral("SELECT C.ID_CLIENT AS ID_TIERS, C.ID_COM, C.NOM, R.NOM AS COM_NOM "
                           "FROM FCL C LEFT JOIN FCOM R ON R.ID_COM = C.ID_COM") +
            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
            QStringLiteral(" ORDER BY C.ID_COM, C.NOM, C.ID_CLIENT"));
        if (IdCom != -1) rows.query().ParamByName(QStringLiteral("ID_COM")).AsInteger(IdCom);
    } else {
        rows.query().SetSQL(QStringLiteral("SELECT ID_FOUR AS ID_TIERS, NOM FROM FFR") +
                            (IdParty != -1 ? QStringLiteral(" WHERE ID_FOUR = :ID_PARTY") : QString()) +
                            QStringLiteral(" ORDER BY NOM, ID_FOUR"));
    }
    if (IdParty != -1) rows.query().ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
}

ListingShape TfrmRptSit_Consigne_G::Shape() {
    ListingShape s;
    s.title = customers() ? QStringLiteral("SITUATION DES EMBALLAGES PAR CLIENT.- GLOBALE")
                          : QStringLiteral("SITUATION DES EMBALLAGES PAR FOURNIS. - GLOBALE");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    if (customers() && IdCom != -1) s.subtitle = QStringLiteral("Commercial : ") + SalesmanName;
    s.page = PackagingPage(m_cols, ReportPaper);
    s.columns = {{.field = QStringLiteral("NOM"),
                  .title = QStringLiteral("Clients/Emballages"),
                  .x = 0,
                  .width = m_cols.firstLeft - 2}};
    const auto cells = packagingColumns([this](qint64 type) { return balance(type); });
    s.columns.insert(s.columns.end(), cells.begin(), cells.end());
    // A party whose balances add up to nothing is left out.
    s.printRow = [this] {
        // Only the kept types are added, with their signs: balances of 5 and -5 give 0, and the
        // party is not printed.
        qint64 sum = 0;
        for (const PackagingType& t : m_types) sum += balance(t.id);
        return sum != 0;
    };
    s.skippedRowsTakeNumber = false;
    // Suppliers have no sales representative, so their listing stays ungrouped.
    if (customers())
        s.group = ListingGroup{.key = [this] { return QVariant(Rows().integer(QStringLiteral("ID_COM"))); },
                               .title = [this] { return Rows().str(QStringLiteral("COM_NOM")); },
                               .newPage = true,
                               .totalLabel = QStringLiteral("Total ")};
    s.totalLabel = QStringLiteral("Total  Général ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> SitConsigneCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    r.push_back(
        {.number = 39,
         .rows = {{.id = 42,
                   .code = "RPT_SIT_CONS_CLT_G",
                   .title = "Situation des Emballages Clients - Global",
                   .group = 2,
                   .order = 207,
                   .page = 10,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmRptSit_Consigne_G>("TfrmRptSit_Consigne_G"),
                          packagingOf("C") + Fields{give("IdCom", commercial), give("SalesmanName", commercialName)} +
                              dateF() + Fields{give("ReportPaper", paper)},
                          {kPackagingCustomer})}});
    // The supplier entry uses the same class; IdCom is fixed at -1, the value that stands for no
    // representative.
    r.push_back({.number = 63,
                 .rows = {{.id = 62,
                           .code = "RPT_EMB_FR_G",
                           .title = "Situation des emballages Four. - Globale",
                           .group = 5,
                           .order = 806,
                           .page = 10,
                           .paper = 0,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = PackagingSuppliers}},
                 .variants = {
                     one(listingOf<TfrmRptSit_Consigne_G>("TfrmRptSit_Consigne_G"),
                         packagingOf("F") + Fields{fixed("IdCom", "-1")} + dateF() + Fields{give("ReportPaper", paper)},
                         {kPackagingSupplier})}});
    return r;
}
