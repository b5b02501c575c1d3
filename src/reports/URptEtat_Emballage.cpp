/*
 * Prints two packaging reports for one client or supplier: a statement of quantities per packaging
 * type, and a list of the party's packaging notes with their lines. In the first, Prepare() adds
 * up opening, delivered and returned quantities in m_figures, Open() lists the packaging types,
 * and current() joins the two by ID_EMB as the cells print. In the second, Open() selects the
 * notes and a sub-detail query, set up in Shape(), reads the lines of the current one. In both,
 * Side chooses the tables, and Prepare() must come before Shape(), which prints the dates it fills
 * in.
 */
#include "reports/URptEtat_Emballage.h"

#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "printing/QueryRows.h"

TfrmRptEtat_Emballage::TfrmRptEtat_Emballage(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bind(QStringLiteral("PartyName"), &PartyName, Text::Trimmed);
    bindDate(QStringLiteral("DateF"), &DateF);
}

TfrmRptEtat_Emballage::~TfrmRptEtat_Emballage() = default;

void TfrmRptEtat_Emballage::Prepare() {
    if (!DateF.isValid()) DateF = listing::YearBounds(WC().ExerciseYear).second;
    const bool cust = customers();
    fb::Connection& c = Connection();
    // The three queries below add to what the hash holds, so a second preparation without this
    // would double the figures.
    m_figures.clear();
    // Client and supplier documents have the same layout under different names, so the statements
    // are written once and filled with the table, key column and suffix of the side.
    const QString docs = cust ? QStringLiteral("FENT") : QStringLiteral("FENT_H");
    const QString lines = cust ? QStringLiteral("FDET") : QStringLiteral("FDET_H");
    const QString party = cust ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
    const QString suffix = cust ? QStringLiteral("CL") : QStringLiteral("FR");
    // Delivered: whole packs line by line (a credit note's given back), as
    // the party's balance counts them.
    {
        // The test on -1 leaves out articles without a packaging type, and a null ID_EMBALLAGE
        // fails it too. There is no lower date: everything delivered up to and including DateF
        // counts.
        fb::Query q(c,
                    QStringLiteral("SELECT A.ID_EMBALLAGE, SUM(%4) FROM %1 L "
                                   "JOIN %2 E ON E.ID_FACT = L.ID_FACT JOIN FART A ON A.ID_ART = L.ID_ART "
                                   "WHERE E.%3 = :ID_PARTY AND E.DFACT <= :DATE_F AND A.ID_EMBALLAGE <> -1 "
                                   "GROUP BY A.ID_EMBALLAGE")
                        .arg(lines, docs, party, LinePacksSql(QStringLiteral("L"), QStringLiteral("A"), UsesPacks(c))));
        q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(DateF);
        q.Open();
        // The hash creates a zeroed entry at the first mention of a type, so a type known to just
        // one of the three queries still gets a full set of figures. The sum is cut to its whole
        // part after the database has added the lines.
        for (; !q.Eof(); q.Next())
            m_figures[q.FieldByIndex(0).AsInteger()].delivered += q.FieldByIndex(1).AsDecimal().integerPart();
        q.Close();
    }
    {
        // Returns come from the packaging notes, the same FENT_EMB documents that TfrmRptListBonCL
        // lists. They stop at DateF like the deliveries, so the remainder compares both at one
        // date.
        fb::Query q(c,
                    QStringLiteral("SELECT L.ID_EMB, SUM(L.QTE) FROM FDET_EMB_%1 L JOIN FENT_EMB_%1 E "
                                   "ON E.ID_FACT = L.ID_FACT WHERE E.%2 = :ID_PARTY AND E.DFACT <= :DATE_F "
                                   "GROUP BY L.ID_EMB")
                        .arg(suffix, party));
        q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(DateF);
        q.Open();
        for (; !q.Eof(); q.Next())
            m_figures[q.FieldByIndex(0).AsInteger()].returned += q.FieldByIndex(1).AsDecimal().integerPart();
        q.Close();
    }
    {
        // Opening quantities carry no date condition and count in full whatever DateF is. The
        // party type is part of the condition because clients and suppliers share this table, and
        // a client and a supplier may have the same number.
        fb::Query q(c,
                    QStringLiteral("SELECT ID_EMB, SUM(QTE) FROM SLD_EMB WHERE TYPE_TIERS = :TYPE_TIERS "
                                   "AND ID_TIERS = :ID_PARTY GROUP BY ID_EMB"));
        q.ParamByName(QStringLiteral("TYPE_TIERS")).AsString(cust ? QStringLiteral("C") : QStringLiteral("F"));
        q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
        q.Open();
        for (; !q.Eof(); q.Next()) m_figures[q.FieldByIndex(0).AsInteger()].opening += q.FieldByIndex(1).AsInteger();
        q.Close();
    }
}

// Returns a copy, with three zeros for a type the party has no figures for; printRow relies on
// that to skip it.
TfrmRptEtat_Emballage::Figures3 TfrmRptEtat_Emballage::current() const {
    return m_figures.value(Rows().integer(QStringLiteral("ID_EMB")));
}

void TfrmRptEtat_Emballage::Open(QueryRows& rows) {
    // All packaging types are read here, and printRow narrows them to those the party has dealt
    // in. ID_EMB settles the order between equal labels.
    rows.query().SetSQL(QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB ORDER BY LIBELLE, ID_EMB"));
}

ListingShape TfrmRptEtat_Emballage::Shape() {
    ListingShape s;
    s.title =
        customers() ? QStringLiteral("Etat de la Consigne/Client") : QStringLiteral("Etat de la Consigne/Fournisseur");
    s.caption = QStringLiteral("Au ") + listing::DateText(DateF);
    s.subtitle = QString::number(IdParty) + QStringLiteral(" : ") + PartyName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    // Builds a cell from a pointer to one of the three figures. The inner lambda copies that
    // pointer because it runs after Shape() has returned.
    auto number = [this](qint64 Figures3::*m) {
        return [this, m]() -> QVariant { return QString::number(current().*m); };
    };
    const auto right = std::optional<Qt::Alignment>(Qt::AlignRight | Qt::AlignVCenter);
    // Four columns of 80 end at the right edge, so they start at x0 = w - 320 and the label takes
    // the space from 85 up to there.
    const double q = 80, x0 = w - 4 * q;
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("No "),
         .x = 0,
         .width = 35,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("ID_EMB"), .title = QStringLiteral("Code"), .x = 35, .width = 50},
        {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Désignation"), .x = 85, .width = x0 - 85},
        {.field = QStringLiteral("QTE_ANT"),
         .title = QStringLiteral("Qté Ant."),
         .x = x0,
         .width = q,
         .value = number(&Figures3::opening),
         .align = right},
        {.field = QStringLiteral("QTE_LIVR"),
         .title = QStringLiteral("Qté Livr"),
         .x = x0 + q,
         .width = q,
         .value = number(&Figures3::delivered),
         .align = right},
        {.field = QStringLiteral("QTE_REND"),
         .title = QStringLiteral("Qté Rend"),
         .x = x0 + 2 * q,
         .width = q,
         .value = number(&Figures3::returned),
         .align = right},
        {.field = QStringLiteral("RESTE"),
         .title = QStringLiteral("Reste"),
         .x = x0 + 3 * q,
         .width = q,
         .value = [this]() -> QVariant {
             // With 5 at the opening, 20 delivered and 12 returned, 13 remain. The result is
             // negative when the party returned more than it had.
             const Figures3 f = current();
             return QString::number(f.delivered + f.opening - f.returned);
         },
         .align = right},
    };
    // The three figures are tested one by one, not the remainder: a type with 10 delivered and 10
    // returned has nothing left but is still printed.
    s.printRow = [this] {
        const Figures3 f = current();
        return f.opening != 0 || f.delivered != 0 || f.returned != 0;
    };
    // Types left out use up no number, so the No column runs on without gaps.
    s.skippedRowsTakeNumber = false;
    return s;
}

// ---------------------------------------------------------------- notes of a party

TfrmRptListBonCL::TfrmRptListBonCL(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bind(QStringLiteral("Side"), &Side, Text::Upper);
    bindInteger(QStringLiteral("IdParty"), &IdParty);
    bind(QStringLiteral("PartyName"), &PartyName, Text::Trimmed);
    bindDate(QStringLiteral("DateD"), &DateD);
    bindDate(QStringLiteral("DateF"), &DateF);
}

TfrmRptListBonCL::~TfrmRptListBonCL() = default;

// Each missing date is filled on its own, so a given start with no end runs to the end of the
// financial year. The document name tells clients from suppliers, which the printed title does
// not; on the page the subtitle does.
void TfrmRptListBonCL::Prepare() {
    const auto year = listing::YearBounds(WC().ExerciseYear);
    if (!DateD.isValid()) DateD = year.first;
    if (!DateF.isValid()) DateF = year.second;
    m_report.documentName = customers() ? QStringLiteral("Listing des Bons d'Emballage - Client")
                                        : QStringLiteral("Listing des Bons d'Emballage - Fournisseur");
}

void TfrmRptListBonCL::Open(QueryRows& rows) {
    // The two statements differ in table and party column but share their parameter names, so one
    // set of bindings serves both. BETWEEN includes the notes of both end dates.
    rows.query().SetSQL(customers()
                            ? QStringLiteral("SELECT ID_FACT, DFACT FROM FENT_EMB_CL WHERE ID_CLIENT = :ID_PARTY "
                                             "AND DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY ID_FACT, DFACT")
                            : QStringLiteral("SELECT ID_FACT, DFACT FROM FENT_EMB_FR WHERE ID_FOUR = :ID_PARTY "
                                             "AND DFACT BETWEEN :DATE_D AND :DATE_F ORDER BY ID_FACT, DFACT"));
    rows.query().ParamByName(QStringLiteral("ID_PARTY")).AsInteger(IdParty);
    rows.query().ParamByName(QStringLiteral("DATE_D")).AsDate(DateD);
    rows.query().ParamByName(QStringLiteral("DATE_F")).AsDate(DateF);
}

ListingShape TfrmRptListBonCL::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Bons d'Emballage - Rendu");
    s.caption = listing::PeriodCaption(DateD, DateF);
    s.subtitle = (customers() ? QStringLiteral("Client : ") : QStringLiteral("Fournisseur : ")) +
        QString::number(IdParty) + QStringLiteral(" : ") + PartyName;
    s.page = report::PageSetup::A4().margins(10, 8, 8, 8);
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date"),
         .x = 0,
         .width = 90,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("ID_FACT"), .title = QStringLiteral("N° Bon"), .x = 90, .width = 90},
    };
    // The sub-detail keeps a plain pointer to these rows, so the member must own them for as long
    // as the report prints. Another call to Shape() destroys the previous rows and replaces them.
    m_lines = std::make_unique<QueryRows>(Connection());
    QueryRows* lines = m_lines.get();
    const bool cust = customers();
    s.subDetail = ListingSubDetail{
        .rows = lines,
        .open =
            [this, lines, cust] {
                // The note number is read from Rows() when this runs, not when the shape is built,
                // so the query follows the current note. The left join keeps a line whose
                // packaging type is no longer in FEMB, with an empty label.
                lines->query().SetSQL(
                    QStringLiteral(
                        "SELECT A.ID_EMB, A.QTE, B.LIBELLE FROM %1 A LEFT JOIN FEMB B ON A.ID_EMB = B.ID_EMB "
                        "WHERE A.ID_FACT = :ID_FACT ORDER BY B.NO_ORD, A.ID_EMB")
                        .arg(cust ? QStringLiteral("FDET_EMB_CL") : QStringLiteral("FDET_EMB_FR")));
                lines->query()
                    .ParamByName(QStringLiteral("ID_FACT"))
                    .AsInteger(Rows().integer(QStringLiteral("ID_FACT")));
            },
        .columns = {
            {.field = QStringLiteral("ID_EMB"), .title = QStringLiteral("Code"), .x = 40, .width = 60},
            {.field = QStringLiteral("LIBELLE"), .title = QStringLiteral("Libellé"), .x = 100, .width = w - 100 - 120},
            {.field = QStringLiteral("QTE"),
             .title = QStringLiteral("Quantité"),
             .x = w - 120,
             .width = 120,
             .format = ColumnFormat::Quantity,
             .blankZero = false},
        }};
    return s;
}

// Ties each class name to a factory. The reports are made with the default arguments, so without a
// connection or an owner.
void RegisterEtatEmballage() {
    RegisterListing(QStringLiteral("TfrmRptEtat_Emballage"), [] { return std::make_unique<TfrmRptEtat_Emballage>(); });
    RegisterListing(QStringLiteral("TfrmRptListBonCL"), [] { return std::make_unique<TfrmRptListBonCL>(); });
}
