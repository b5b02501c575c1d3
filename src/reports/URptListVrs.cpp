/*
 * Builds four listings, of payments, of customer payments beside turnover, of each party's payment
 * situation and of expenses by family, and registers them in the catalogue. In each, Open writes
 * and binds the main query, and Shape returns columns that refer to its field names or compute a
 * value from the current row. The first two share one payment query, whose aliases hide whether
 * customer or supplier tables were read. The turnover listing also keeps running figures between
 * rows, which its Open resets. Expenses can open a second query under each family for the single
 * entries.
 */
#include "reports/URptListVrs.h"
#include "reports/CatalogueReport.h"
#include "reports/URptListVrsD.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "money/TillFigures.h"
#include "printing/QueryRows.h"

namespace {

// The program and its version at the left of the payment listings' footer.
ListingFooterText versionFooter() {
    return {.name = QStringLiteral("lVersion"),
            .text = QStringLiteral("Nardex ") + WC().AppVersion,
            .width = 200,
            .font = report::ReportFont(QStringLiteral("Arial"), 8)};
}

} // namespace

// ---------------------------------------------------------------- payments of all parties

TfrmRptListVrs::TfrmRptListVrs(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // Side is compared with a capital letter when the query is chosen, hence the binding in upper
    // case.
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    TakesPeriod(&DateD, &DateF);
    bindInteger(QStringLiteral("ModePmt"), &ModePmt);
    bindFlag(QStringLiteral("ManualOnly"), &ManualOnly);
}

TfrmRptListVrs::~TfrmRptListVrs() = default;

// Writes the payment query for customers when c is true, for suppliers otherwise. The side is an
// argument, not read from the Side field here, so that the turnover listing can ask for customers
// outright. The date, amounts, party key and caption come back under the same aliases on both
// sides, which lets one set of columns serve both.
void TfrmRptListVrs::openPayments(QueryRows& rows, bool c) {
    const QString table = c ? QStringLiteral("FVCR") : QStringLiteral("FVFR");
    const QString parties = c ? QStringLiteral("FCL") : QStringLiteral("FFR");
    const QString key = c ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    const QString date = c ? QStringLiteral("DATE_VCR") : QStringLiteral("DATE_VFR");
    const QString time = c ? QStringLiteral("TIME_VCR") : QStringLiteral("TIME_VFR");
    const QString id = c ? QStringLiteral("ID_VCR") : QStringLiteral("ID_VFR");
    // The payment mode chooses among the customers' rows only.
    const bool byMode = c && (ModePmt == 0 || ModePmt == 1);
    // A financial credit note's row is listed as the note, under its own
    // caption and in its own column, never as a payment.
    const PartySide side = c ? PartySide::Customer : PartySide::Supplier;
    const QString a = QStringLiteral("A");
    // All seven texts go into one arg call, which replaces the markers in a single pass, so a
    // percent sign within an inserted SQL fragment is not taken for a marker. For customers, %1 to
    // %4 give A.DATE_VCR, FVCR, FCL and ID_CLIENT. The left join keeps payments whose party has no
    // row in the party table.
    QString sql = QStringLiteral(
                      "SELECT A.%1 AS DATE_VRS, %5 AS MONTANT, %6 AS AVOIR, A.%4 AS ID_PARTY, %7 AS LIBELLE, A.ID, "
                      "B.NOM FROM %2 A LEFT JOIN %3 B ON A.%4 = B.%4 WHERE A.%1 BETWEEN :DATED AND :DATEF")
                      .arg(date, table, parties, key, till::PaymentAmountSql(side, a), till::NoteAmountSql(side, a),
                           till::PaymentCaptionSql(side, a));
    // A ModePmt other than 0 or 1 adds no condition and lists both modes. The CHQ parameter is
    // bound below under the same flag, since it exists only when this text was added.
    if (byMode) sql += QStringLiteral(" AND A.CHQ = :CHQ");
    // The arg call applies to this literal alone, so its markers are numbered afresh: here %2 is
    // the time and %3 the row's key, whereas above they were tables. Time and key order the
    // payments of one day.
    sql += QStringLiteral(" ORDER BY A.%1, A.%2, A.%3").arg(date, time, id);
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("DATED")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATEF")).AsDate(LastDay());
    if (byMode) q.ParamByName(QStringLiteral("CHQ")).AsInteger(ModePmt);
}

void TfrmRptListVrs::Open(QueryRows& rows) { openPayments(rows, Customers()); }

ListingShape TfrmRptListVrs::Shape() {
    ListingShape s;
    s.title = Customers() ? QStringLiteral("Listing des Versements Clients")
                          : QStringLiteral("Listing des Versements aux Fournisseurs");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    // The first columns have fixed places and the caption takes the rest of the width from 520.
    // The second amount ends at 405 + 110 = 515, which leaves a gap of 5 before the text.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 45,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DATE_VRS"),
         .title = QStringLiteral("Date"),
         .x = 45,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom/Raison sociale"),
         .x = 125,
         .width = 170,
         .wrap = true},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Montant  "),
         .x = 295,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true},
        {.field = QStringLiteral("AVOIR"),
         .title = QStringLiteral("Avoirs fin."),
         .x = 405,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true},
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Observations"),
         .x = 520,
         .width = w - 520,
         .wrap = true},
    };
    // Decides whether the current row is printed. A row goes out when the payment and the note
    // amount are both zero; one of them is enough to keep it. With ManualOnly, a row also needs a
    // blank ID, spaces counting as blank. This ID is the table's column of that name, not the
    // ID_VCR or ID_VFR key used for sorting. The lambda holds this listing's pointer, so the
    // listing must outlive the shape.
    s.printRow = [this] {
        const QueryRows& r = Rows();
        if (r.money(QStringLiteral("MONTANT")) == Money() && r.money(QStringLiteral("AVOIR")) == Money()) return false;
        return !ManualOnly || r.str(QStringLiteral("ID")).trimmed().isEmpty();
    };
    s.footerText = versionFooter();
    return s;
}

// ---------------------------------------------------------------- payments and turnover

TfrmRptListCA_Vrs::TfrmRptListCA_Vrs(fb::Connection* conn, QObject* owner) : TfrmRptListVrs(conn, owner) {}

TfrmRptListCA_Vrs::~TfrmRptListCA_Vrs() = default;

// Prepares the state that the row test and the turnover column use, then runs the shared query on
// the customers' side whatever Side holds. The total must return to zero here, or a second
// generation would add to the first one's. The figures object is made anew each time, for the
// exercise year then in the working context.
void TfrmRptListCA_Vrs::Open(QueryRows& rows) {
    m_caTotal = Money();
    m_ca = Money();
    m_figures = std::make_unique<Figures>(Connection(), WC().ExerciseYear);
    openPayments(rows, true);
}

ListingShape TfrmRptListCA_Vrs::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Versements Clients");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    // The three amounts are placed from the right edge: AVOIR at w - 370, CA at w - 260 and
    // MONTANT at w - 130. The name starts at 125 and is w - 495 wide, so it ends exactly at w -
    // 370. CA has no field in the query: its cells read m_ca and its total reads m_caTotal.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No"),
         .x = 0,
         .width = 45,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("DATE_VRS"),
         .title = QStringLiteral("Date"),
         .x = 45,
         .width = 80,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Nom/Raison sociale"),
         .x = 125,
         .width = w - 495,
         .wrap = true},
        {.field = QStringLiteral("AVOIR"),
         .title = QStringLiteral("Avoirs fin."),
         .x = w - 370,
         .width = 110,
         .format = ColumnFormat::Money,
         .total = true},
        {.field = QStringLiteral("CA"),
         .title = QStringLiteral("Chiffre d'affaire "),
         .x = w - 260,
         .width = 130,
         .format = ColumnFormat::Money,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_ca); },
         .summary = [this] { return listing::MoneyText(m_caTotal); }},
        {.field = QStringLiteral("MONTANT"),
         .title = QStringLiteral("Versement"),
         .x = w - 130,
         .width = 130,
         .format = ColumnFormat::Money,
         .total = true},
    };
    // Does more than test the row: it works out the customer's turnover for the row's date and
    // stores it in m_ca for the CA column. It therefore has to run before that column's cell is
    // read, and once per row, because each call adds to m_caTotal.
    s.printRow = [this] {
        const QueryRows& r = Rows();
        m_ca = m_figures->PartyTurnoverTo(PartySide::Customer, r.integer(QStringLiteral("ID_PARTY")),
                                          r.field(QStringLiteral("DATE_VRS")).toDate());
        // Adding before the test does no harm to the total: a row is dropped only when its
        // turnover is zero too, so a dropped row adds nothing. A row with zero payment and zero
        // note but a turnover of 500 is kept and counts 500.
        m_caTotal += m_ca;
        return r.money(QStringLiteral("MONTANT")) != Money() || r.money(QStringLiteral("AVOIR")) != Money() ||
            m_ca != Money();
    };
    s.footerText = versionFooter();
    return s;
}

// ---------------------------------------------------------------- payment situation

TfrmRptEtat_Pmt::TfrmRptEtat_Pmt(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // Open and Shape both compare Side with a capital F. Any other value counts as the customers'
    // side in both, so the title and the query agree.
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    TakesPeriod(&DateD, &DateF);
}

void TfrmRptEtat_Pmt::Open(QueryRows& rows) {
    const PartySide side = Side == QLatin1String("F") ? PartySide::Supplier : PartySide::Customer;
    fb::Query& q = rows.query();
    q.SetSQL(till::PaymentSituationSql(side));
    // D is the eve of the period and D1 its first day, so the two dates do not overlap: for a
    // period starting on 1 January, D is 31 December of the year before. The title of the OPENING
    // column in Shape prints the same eve; change both together.
    q.ParamByName(QStringLiteral("D")).AsDate(FirstDay().addDays(-1));
    q.ParamByName(QStringLiteral("D1")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("D2")).AsDate(LastDay());
}

ListingShape TfrmRptEtat_Pmt::Shape() {
    const bool c = Side != QLatin1String("F");
    ListingShape s;
    s.title = c ? QStringLiteral("SITUATION DES PAIEMENTS PAR CLIENT")
                : QStringLiteral("SITUATION DES PAIEMENTS PAR FOURNISSEUR");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(8, 10, 8, 10);
    const double w = s.page.printableWidth();
    // The amounts hold the largest at the cells' size, the opening one its
    // dated title; the name takes the rest and wraps when long.
    const double opening = 104, amount = 98, date = 70;
    // The fixed columns take 104 + 3 * 98 + 6 + 2 * 70 = 544, and the name gets the remaining w -
    // 544. The extra 6 belongs to the "Reste à payer" column, which is why the date columns start
    // at name + 404 and name + 474 and the last one ends at w.
    const double name = w - opening - 3 * amount - 6 - 2 * date;
    // Makes a totalled money column that shows zeros, so the four amounts differ only in field,
    // title and place.
    auto money = [](const char* field, const QString& title, double x, double width) {
        return ListingColumn{.field = QLatin1String(field),
                             .title = title,
                             .x = x,
                             .width = width,
                             .format = ColumnFormat::Money,
                             .total = true,
                             .blankZero = false};
    };
    ListingColumn rest = money("RESTE", QStringLiteral("Reste à payer"), name + opening + 2 * amount, amount + 6);
    // The remainder is computed from the three amounts of the current row, not taken from a field:
    // an opening of 1000, 500 invoiced and 1200 paid leave 300. It turns negative when more was
    // paid than the opening and the invoices come to. The lambda reads Rows() when it is called,
    // so it follows the row being printed.
    rest.value = [this] {
        const QueryRows& r = Rows();
        return QVariant::fromValue(r.money(QStringLiteral("OPENING")) + r.money(QStringLiteral("INVOICED")) -
                                   r.money(QStringLiteral("PAID")));
    };
    s.columns = {
        {.field = QStringLiteral("NOM"),
         .title = c ? QStringLiteral("Client") : QStringLiteral("Fournisseur"),
         .x = 0,
         .width = name,
         .wrap = true},
        money("OPENING", QStringLiteral("Sld au ") + listing::DateText(FirstDay().addDays(-1)), name, opening),
        money("INVOICED", QStringLiteral("Facturé"), name + opening, amount),
        money("PAID", QStringLiteral("Versé"), name + opening + amount, amount),
        rest,
        {.field = QStringLiteral("LAST_DOC"),
         .title = QStringLiteral("Dernier BL"),
         .x = name + opening + 3 * amount + 6,
         .width = date,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("LAST_PAY"),
         .title = QStringLiteral("Dernier Vrs"),
         .x = name + opening + 3 * amount + 6 + date,
         .width = date,
         .format = ColumnFormat::Date},
    };
    s.totalLabel = QStringLiteral("Totaux");
    return s;
}

// ---------------------------------------------------------------- expenses

TfrmrptListRD::TfrmrptListRD(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
    TakesPeriod(&DateD, &DateF);
}

TfrmrptListRD::~TfrmrptListRD() = default;

void TfrmrptListRD::Open(QueryRows& rows) {
    const bool one = IdFam != -1;
    // A family that no longer exists prints "????".
    fb::Query& q = rows.query();
    // Expenses are summed by family first and the name is joined afterwards, so the join cannot
    // drop an expense. Entries with a null ID_FAM form one group, which matches no family and gets
    // the question marks, as does a family whose own LIBELLE is null. The question marks are
    // escaped because two of them followed by the closing quote would form a trigraph, read as ^
    // where trigraphs are honoured.
    q.SetSQL(QStringLiteral("SELECT D.ID_FAM, COALESCE(TRIM(F.LIBELLE), '\?\?\?\?') AS LIBELLE, D.TOT_DEP FROM "
                            "(SELECT ID_FAM, SUM(MONTANT) AS TOT_DEP FROM FDEP WHERE DATE_DEP BETWEEN :D1 AND :D2%1 "
                            "GROUP BY ID_FAM) D LEFT JOIN FFAM_DEP F ON F.ID_FAM = D.ID_FAM ORDER BY D.ID_FAM")
                 .arg(one ? QStringLiteral(" AND ID_FAM = :ID_FAM") : QString()));
    q.ParamByName(QStringLiteral("D1")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("D2")).AsDate(LastDay());
    if (one) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
}

ListingShape TfrmrptListRD::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Dépenses");
    s.caption = PeriodCaption();
    s.page = report::PageSetup::A4().margins(12, 10, 10, 10);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("LIBELLE"),
         .title = QStringLiteral("Famille"),
         .x = 0,
         .width = w - 150,
         .wrap = true},
        {.field = QStringLiteral("TOT_DEP"),
         .title = QStringLiteral("Montant"),
         .x = w - 150,
         .width = 150,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    // With one family chosen, the grouped query returns at most one row, and its amount already is
    // the total.
    s.totalLabel = IdFam == -1 ? QStringLiteral("TOTAL GENERAL ") : QString();
    if (WithDetail) {
        // The detail rows belong to the listing, not to this function: the shape keeps a plain
        // pointer to them and the lambda below uses them after Shape has returned. A later call of
        // Shape uses the same object again.
        if (!m_lines) m_lines = std::make_unique<QueryRows>(Connection());
        ListingSubDetail sd;
        sd.rows = m_lines.get();
        // Opens the entries of the family on the current main row, so the main query must be
        // standing on that row when this runs. The dates are the same as in the main query, so
        // that a family's entries add up to its TOT_DEP.
        sd.open = [this] {
            fb::Query& q = m_lines->query();
            q.SetSQL(
                QStringLiteral("SELECT ID_FAM, DATE_DEP, LIBELLE, MONTANT FROM FDEP WHERE ID_FAM = :ID_FAM AND "
                               "DATE_DEP BETWEEN :D1 AND :D2 ORDER BY DATE_DEP, ID_DEP"));
            const QVariant fam = Rows().field(QStringLiteral("ID_FAM"));
            // A null family is passed on as null, because toLongLong would turn it into 0 and
            // fetch the entries of a family numbered 0.
            if (fam.isNull())
                q.ParamByName(QStringLiteral("ID_FAM")).SetNull();
            else
                q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(fam.toLongLong());
            q.ParamByName(QStringLiteral("D1")).AsDate(FirstDay());
            q.ParamByName(QStringLiteral("D2")).AsDate(LastDay());
        };
        // The entries are set in by 20 and their amounts end at w - 150, where the family's amount
        // column begins, so the two do not share a column. No total is asked for here, since
        // TOT_DEP already contains these amounts.
        sd.columns = {
            {.field = QStringLiteral("DATE_DEP"),
             .title = QString(),
             .x = 20,
             .width = 80,
             .format = ColumnFormat::Date},
            {.field = QStringLiteral("LIBELLE"), .title = QString(), .x = 100, .width = w - 350, .wrap = true},
            {.field = QStringLiteral("MONTANT"),
             .title = QString(),
             .x = w - 250,
             .width = 100,
             .format = ColumnFormat::Money,
             .blankZero = false},
        };
        s.subDetail = sd;
    }
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListVrsCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // WithDetail and IdFam are both filled from the page, so this single entry serves the summary
    // and the detailed listing, for one family or all.
    r.push_back(
        {.number = 9,
         .rows = {{.id = 40,
                   .code = "RPT_LIST_RD",
                   .title = "Listing des Dépenses",
                   .group = 7,
                   .order = 980,
                   .page = 5,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmrptListRD>("TfrmrptListRD"),
                          Fields{give("WithDetail", expenseDetail), give("IdFam", expenseFamily)} + periodC())}});
    // Two catalogue rows share this number and page 8; the second also names what it shows. The
    // variant for one customer comes first and carries its own condition and input checks, and the
    // general one follows it. ModePmt is given only to the general listing.
    r.push_back({.number = 30,
                 .rows = {{.id = 9,
                           .code = "RPT_LIST_VRS",
                           .title = "Listing des Versements Client - Global",
                           .group = 2,
                           .order = 220,
                           .page = 8,
                           .paper = 1,
                           .period = 1},
                          {.id = 10,
                           .code = "RPT_LIST_VCR_D",
                           .title = "Listing des Versements par Client",
                           .group = 2,
                           .order = 220,
                           .page = 8,
                           .paper = 1,
                           .period = 1,
                           .shows = CustomerPayments}},
                 .variants = {// the payments of the customer chosen on the page, else of all customers
                              Variant{customerFieldsShown,
                                      {{vcrEmpty, ChooseCustomer, "edVCR"}, {vcrNotNumber, WrongCustomerCode, "edVCR"}},
                                      listingOf<TfrmRptListVrsD>("TfrmRptListVrsD"),
                                      periodB() +
                                          Fields{give("IdParty", vcrId), fixed("Side", "C"), give("PartyName", vcrName),
                                                 give("ManualOnly", vcrOutside)}},
                              one(listingOf<TfrmRptListVrs>("TfrmRptListVrs"),
                                  periodB() +
                                      Fields{give("ModePmt", paymentType), give("ManualOnly", vcrOutside),
                                             fixed("Side", "C")})}});
    // Mirrors the customers' entry with Side fixed to "F". ModePmt is not given, because
    // openPayments applies it to customers alone. The code RPT_LIST_VRS also stands on the
    // customers' row with id 9, so the code does not identify a row by itself; the ids differ.
    r.push_back({.number = 31,
                 .rows = {{.id = 11,
                           .code = "RPT_LIST_VRS",
                           .title = "Listing des Versements Fournis. - Global",
                           .group = 5,
                           .order = 830,
                           .page = 9,
                           .paper = 1,
                           .period = 1},
                          {.id = 12,
                           .code = "RPT_LIST_VFR_D",
                           .title = "Listing des Versements par Fournisseur",
                           .group = 5,
                           .order = 840,
                           .page = 9,
                           .paper = 1,
                           .period = 1,
                           .shows = SupplierPayments}},
                 .variants = {// the payments of the supplier chosen on the page, else of all suppliers
                              Variant{supplierFieldsShown,
                                      {{vfrEmpty, ChooseSupplier, "edVFR"}, {vfrNotNumber, WrongSupplierCode, "edVFR"}},
                                      listingOf<TfrmRptListVrsD>("TfrmRptListVrsD"),
                                      periodB() +
                                          Fields{give("IdParty", vfrId), fixed("Side", "F"), give("PartyName", vfrName),
                                                 give("ManualOnly", vfrOutside)}},
                              one(listingOf<TfrmRptListVrs>("TfrmRptListVrs"),
                                  periodB() + Fields{give("ManualOnly", vfrOutside), fixed("Side", "F")})}});
    // This entry and the next run the same class and carry the same code, RPT_ETAT_PMT. Only the
    // fixed Side decides which parties are listed, so it must stay in step with the titles.
    r.push_back(
        {.number = 40,
         .rows = {{.id = 25,
                   .code = "RPT_ETAT_PMT",
                   .title = "Récap. des Paiements - Clients",
                   .group = 2,
                   .order = 205,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .visible = -1}},
         .variants = {one(listingOf<TfrmRptEtat_Pmt>("TfrmRptEtat_Pmt"), Fields{fixed("Side", "C")} + periodC())}});
    r.push_back(
        {.number = 41,
         .rows = {{.id = 26,
                   .code = "RPT_ETAT_PMT",
                   .title = "Récap. des Paiements - Fournis.",
                   .group = 5,
                   .order = 805,
                   .page = 4,
                   .paper = 1,
                   .period = 1}},
         .variants = {one(listingOf<TfrmRptEtat_Pmt>("TfrmRptEtat_Pmt"), Fields{fixed("Side", "F")} + periodC())}});
    // Has a variant but no catalogue rows of its own. Side is fixed to "C" to match the listing's
    // Open, which reads the customers' payments in any case, and ModePmt reaches the shared query
    // as in the general customer listing.
    r.push_back({.number = 70,
                 .rows = {},
                 .variants = {one(listingOf<TfrmRptListCA_Vrs>("TfrmRptListCA_Vrs"),
                                  Fields{fixed("Side", "C"), give("ModePmt", paymentType)} + periodB())}});
    return r;
}
