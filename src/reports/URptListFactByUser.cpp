/*
 * Lists invoices and till tickets over a period, one row per document with its total, optionally
 * for one person and with article lines under each document. Shape() describes the page, and the
 * hooks set in the constructor replace the usual query rows: when the report starts, load() reads
 * both kinds of document into two lists, then nextDoc() merges them by date one row at a time. The
 * document just chosen sits in m_doc, which the column values, the underlining and the
 * article-line query read, so nextDoc() must have run before them. The catalogue entries at the
 * end offer the listing by invoicing user and by driver.
 */
#include "reports/URptListFactByUser.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "report/Report.h"
#include "reports/SalesFigures.h"

// The bound names are the keys the catalogue entries below fill in, so renaming one here means
// renaming it there too. Mode is upper-cased, while the person's key and the texts are trimmed.
// The hooks are installed here but run later, at generation time, when these fields hold the
// caller's values.
TfrmRptListFactByUser::TfrmRptListFactByUser(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    bind(QStringLiteral("Mode"), &Mode, Text::Upper);
    bindInteger(QStringLiteral("Source"), &Source);
    bind(QStringLiteral("PersonKey"), &PersonKey, Text::Trimmed);
    bind(QStringLiteral("PersonText"), &PersonText, Text::Trimmed);
    bindInteger(QStringLiteral("TypeFact"), &TypeFact);
    bind(QStringLiteral("TypeText"), &TypeText, Text::Trimmed);
    TakesPeriodCaption(&PeriodText);
    bindFlag(QStringLiteral("WithDetail"), &WithDetail);
    // The inherited hook is copied before being replaced, and called first so that the changes
    // below apply to what it leaves behind. It is called without a test, so the parent class must
    // already have set it.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        // The title says what is listed, whatever the caller handed over.
        m_report.title = DocumentsTitle();
        // The document-type text is added in the subtitle's own rectangle, aligned right, so the
        // person's name and the type share one line. A band or element that isn't found is
        // skipped.
        if (report::Band* head = m_report.find(QStringLiteral("bdPageHeader"))) {
            if (report::Element* t = head->find(QStringLiteral("lTitle"))) t->text = m_report.title;
            if (report::Element* sub = head->find(QStringLiteral("lSubTitle")))
                head->addText(QStringLiteral("lTypeFact"), sub->rect, TypeText, sub->font,
                              Qt::AlignRight | Qt::AlignVCenter);
        }
        // A credit note's total is underlined.
        if (report::Band* det = m_report.find(QStringLiteral("bdDetail"))) {
            // The underline is set on or off for each row, because the same element serves all
            // rows and would otherwise keep the previous row's style. An invoice at -120.00 is
            // underlined; one at 0.00 is not, nor is a ticket whatever its total.
            auto prev = det->beforePrint;
            det->beforePrint = [this, prev](report::Band& b, bool& print) {
                if (prev) prev(b, print);
                if (report::Element* t = b.find(QStringLiteral("dbTOT")))
                    t->font.setUnderline(!m_doc.ticket && m_doc.total < Money());
            };
        }
        // The documents come from the merge below, not from a query.
        auto start = m_report.onStart;
        // The order matters: the inherited start runs while the placeholder query from Open() is
        // still the source, then the lists are filled, and last the source is dropped so that rows
        // come from nextDoc(). Loading at each start also rewinds the merge, so a second run
        // prints from the first document again.
        m_report.onStart = [this, start] {
            start();
            load();
            m_report.source = nullptr;
            m_report.moreData = [this] { return nextDoc(); };
        };
    };
}

TfrmRptListFactByUser::~TfrmRptListFactByUser() = default;

QString TfrmRptListFactByUser::Check() const {
    // A vendor or a driver is named by a number.
    if (onePerson() && (byDriver() || Source == 2)) {
        // An empty key fails the conversion as well as one holding letters. An invoicing user's
        // key isn't tested here, since load() binds it as text.
        bool ok = false;
        PersonKey.trimmed().toLongLong(&ok);
        if (!ok)
            return byDriver() ? QStringLiteral("Le code du chauffeur choisi n'est pas un nombre !")
                              : QStringLiteral("Le code du vendeur choisi n'est pas un nombre !");
    }
    // The person's key is tested first, so its message takes precedence over those of the parent's
    // checks.
    return TRptSalesListing::Check();
}

// The merged case is tested before the others, so its title never announces a person. Titles
// ending in " : " are completed by the name that Shape() puts in the subtitle.
QString TfrmRptListFactByUser::DocumentsTitle() const {
    if (merged()) return QStringLiteral("Etat des Factures & Tickets de Caisse");
    if (byDriver())
        return onePerson() ? QStringLiteral("Etat des Factures livrées par : ") : QStringLiteral("Etat des Factures");
    if (Source == 2)
        return onePerson() ? QStringLiteral("Etat des Tickets de caisse établis par : ")
                           : QStringLiteral("Etat des Tickets de caisse");
    return onePerson() ? QStringLiteral("Etat des Factures établies par : ") : QStringLiteral("Etat des Factures");
}

// Fills the two lists that nextDoc() consumes. Both lists and both positions are reset first;
// otherwise a further run would append to the old rows or resume in the middle of them.
void TfrmRptListFactByUser::load() {
    m_invoices.clear();
    m_tickets.clear();
    m_i = m_t = 0;
    const bool one = onePerson();
    if (invoices()) {
        // Both ends of the period are included. The left join keeps an invoice whose client is
        // missing, with an empty name. The rows are read by position further down, so the order of
        // these columns matters.
        QString sql = QStringLiteral(
                          "SELECT A.ID_FACT, A.NOFACT, A.DFACT, %1 AS TOT, B.NOM FROM FENT A "
                          "LEFT JOIN FCL B ON A.ID_CLIENT = B.ID_CLIENT "
                          "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                          .arg(DocTotalSql(QStringLiteral("A")));
        // The driver and the user are different columns of the invoice, with different types. The
        // :PERSON parameter exists only when this clause is added, which is why its binding below
        // repeats the same condition.
        if (one)
            sql += byDriver() ? QStringLiteral(" AND A.ID_CHAUF = :PERSON") : QStringLiteral(" AND A.USERID = :PERSON");
        // Types 0 to 4 select a payment mode and 5 the credit notes, by their flag and without a
        // parameter. Another value, such as -1, adds no condition and lists all types.
        if (TypeFact >= 0 && TypeFact <= 4) sql += QStringLiteral(" AND A.MP = :MP");
        if (TypeFact == 5) sql += QStringLiteral(" AND A.AVOIR = -1");
        // The number comes before the date here. The merge compares only the heads of the two
        // lists and never reorders within one, so invoices print in this order whatever the
        // tickets do.
        sql += QStringLiteral(" ORDER BY A.NOFACT, A.DFACT, A.ID_FACT");
        fb::Query q(Connection(), sql);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        if (one) {
            if (byDriver())
                q.ParamByName(QStringLiteral("PERSON")).AsInteger(PersonKey.trimmed().toLongLong());
            else
                q.ParamByName(QStringLiteral("PERSON")).AsString(PersonKey.trimmed());
        }
        if (TypeFact >= 0 && TypeFact <= 4) q.ParamByName(QStringLiteral("MP")).AsInteger(TypeFact);
        q.Open();
        // The values follow the order of the document record: ticket flag, id, printed number,
        // name, date, total. That is why the name, column 4, is read before the date, column 2.
        for (; !q.Eof(); q.Next())
            m_invoices.push_back({false, q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString(),
                                  q.FieldByIndex(4).AsString(), q.FieldByIndex(2).AsDate(),
                                  q.FieldByIndex(3).AsDecimal()});
    }
    if (tickets()) {
        // For a ticket, the vendor's full name takes the place the client's name has for an
        // invoice, so it prints under the "Client" heading. This statement has no condition on
        // TypeFact.
        QString sql = QStringLiteral(
                          "SELECT A.ID_FACT, A.DFACT, %1 AS TOT, TRIM(B.NOM) || ' ' || TRIM(B.PRENOM) "
                          "FROM FENT_CS A LEFT JOIN T_VENDORS B ON A.ID_VENDOR = B.ID_VENDOR "
                          "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F")
                          .arg(TicketTotalSql(QStringLiteral("A")));
        if (one) sql += QStringLiteral(" AND A.ID_VENDOR = :PERSON");
        sql += QStringLiteral(" ORDER BY A.ID_FACT, A.DFACT");
        fb::Query q(Connection(), sql);
        q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        if (one) q.ParamByName(QStringLiteral("PERSON")).AsInteger(PersonKey.trimmed().toLongLong());
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // A ticket's id also serves as its printed number.
            const qint64 id = q.FieldByIndex(0).AsInteger();
            m_tickets.push_back({true, id, QString::number(id), q.FieldByIndex(3).AsString(),
                                 q.FieldByIndex(1).AsDate(), q.FieldByIndex(2).AsDecimal()});
        }
    }
}

// The next document: a ticket when the invoices are exhausted, or when its
// date is earlier than the next invoice's (a ticket without a date never goes
// first); an invoice otherwise, so a day's invoices print before its tickets.
bool TfrmRptListFactByUser::nextDoc() {
    const bool invoiceLeft = m_i < m_invoices.size();
    const bool ticketLeft = m_t < m_tickets.size();
    if (!invoiceLeft && !ticketLeft) return false;
    bool takeTicket = !invoiceLeft;
    if (invoiceLeft && ticketLeft) {
        const QDate td = m_tickets[m_t].date, id = m_invoices[m_i].date;
        // The comparison is strict, which lets invoices win on equal dates. With invoices of 3 and
        // 5 March and tickets of 3 and 4 March, the rows are the invoice of the 3rd, the ticket of
        // the 3rd, the ticket of the 4th, then the invoice of the 5th.
        takeTicket = td.isValid() && (!id.isValid() || td < id);
    }
    // Only the list that supplied the document advances; the other's head is compared again on the
    // next call.
    m_doc = takeTicket ? m_tickets[m_t++] : m_invoices[m_i++];
    return true;
}

void TfrmRptListFactByUser::Open(QueryRows& rows) {
    // The master rows are the merged documents; this query only keeps the
    // machinery's source valid until the start hook replaces it.
    rows.query().SetSQL(QStringLiteral("SELECT 1 AS X FROM RDB$DATABASE WHERE 1 = 0"));
}

ListingShape TfrmRptListFactByUser::Shape() {
    ListingShape s;
    s.title = DocumentsTitle();
    s.caption = PeriodCaption();
    // The person is named only when the listing is his.
    s.subtitle = onePerson() && !PersonText.isEmpty() ? PersonText : QStringLiteral(" ");
    // Positions are computed from the printable width so that the name column takes up the slack.
    // With a width of 700, the name runs from 190 to 560 and the total from 560 to 700.
    const double w = s.page.printableWidth();
    s.rowHeight = WithDetail ? 22 : 19;
    s.columns = {
        {.field = QStringLiteral("NO"),
         .title = QStringLiteral("N°"),
         .x = 0,
         .width = 40,
         .format = ColumnFormat::RowNumber},
        {.field = QStringLiteral("NOFACT"),
         .title = QStringLiteral("No Fact."),
         .x = 40,
         .width = 70,
         .value = [this] { return QVariant(m_doc.number); }},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date "),
         .x = 110,
         .width = 80,
         .format = ColumnFormat::Date,
         .value = [this] { return QVariant(m_doc.date); }},
        {.field = QStringLiteral("NOM"),
         .title = QStringLiteral("Client"),
         .x = 190,
         .width = w - 330,
         .value = [this] { return QVariant(m_doc.name); },
         .wrap = true},
        {.field = QStringLiteral("TOT"),
         .title = QStringLiteral("Total TTC"),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(m_doc.total); }},
    };
    if (WithDetail) {
        // The row set is created once and then reused. The sub-detail holds a plain pointer to it,
        // so this object must outlive the printing.
        if (!m_lines) m_lines = std::make_unique<QueryRows>(Connection());
        s.subDetail = ListingSubDetail{
            .rows = m_lines.get(),
            .open =
                [this] {
                    // The statement is set again on opening because a merged listing can pass from
                    // an invoice to a ticket between two rows, and their lines are in different
                    // tables. Both statements return the same column names, so one set of columns
                    // serves both.
                    fb::Query& q = m_lines->query();
                    if (m_doc.ticket) {
                        // Pre-tax as the invoices' lines: the ticket's rule
                        // (tax-inclusive prices, no discount) at the line's rate.
                        const QString rate = QStringLiteral("COALESCE(A.TVA, B.TVA)");
                        // When the line has no tax rate, the article's is used to compute the
                        // price and amount; the tax column still shows the line's own value. The
                        // typed null stands in for the discount that tickets don't have.
                        q.SetSQL(QStringLiteral("SELECT A.NUM, B.DESIG, A.QTE, %1 AS P_UNIT, A.TVA, "
                                                "CAST(NULL AS NUMERIC(15, 2)) AS REMISE, %2 AS TOTAL "
                                                "FROM FDET_CS A LEFT JOIN FART B ON A.ID_ART = B.ID_ART "
                                                "WHERE A.ID_FACT = :ID_FACT ORDER BY A.NUM")
                                     .arg(PreTaxUnitPriceSql(QStringLiteral("A"), QStringLiteral("TRUE"), rate),
                                          sales_line_sql::TicketHt(QStringLiteral("A"), rate)));
                    } else {
                        q.SetSQL(
                            // a counter sale's lines pre-tax, under its pre-tax header
                            QStringLiteral("SELECT A.NUM, B.DESIG, A.QTE, %1 AS P_UNIT, A.TVA, A.REMISE, "
                                           "%2 AS TOTAL FROM FDET A "
                                           "LEFT JOIN FART B ON A.ID_ART = B.ID_ART "
                                           "LEFT JOIN FENT H ON H.ID_FACT = A.ID_FACT "
                                           "WHERE A.ID_FACT = :ID_FACT AND A.CTL = :CTL ORDER BY A.NUM")
                                .arg(InvoicePreTaxUnitPriceSql(QStringLiteral("A"), QStringLiteral("H")),
                                     sales_line_sql::Ht(QStringLiteral("A"), QStringLiteral("H"))));
                        // Restricts the invoice to its article lines. The ticket statement has no
                        // such parameter, so this binding must stay in this branch.
                        q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
                    }
                    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(m_doc.id);
                },
            .columns =
                {
                    {.field = QStringLiteral("NUM"), .title = QStringLiteral("N° "), .x = 40, .width = 30},
                    {.field = QStringLiteral("DESIG"),
                     .title = QStringLiteral("Désignation"),
                     .x = 70,
                     .width = w - 480,
                     .wrap = true},
                    {.field = QStringLiteral("QTE"),
                     .title = QStringLiteral("Quantité"),
                     .x = w - 410,
                     .width = 70,
                     .format = ColumnFormat::Quantity,
                     .blankZero = false},
                    {.field = QStringLiteral("P_UNIT"),
                     .title = QStringLiteral("Px Unitaire"),
                     .x = w - 340,
                     .width = 80,
                     .format = ColumnFormat::Money,
                     .blankZero = false},
                    {.field = QStringLiteral("TVA"),
                     .title = QStringLiteral("TVA"),
                     .x = w - 260,
                     .width = 50,
                     .format = ColumnFormat::Money,
                     .blankZero = false},
                    {.field = QStringLiteral("REMISE"),
                     .title = QStringLiteral("Remise"),
                     .x = w - 210,
                     .width = 60,
                     .value =
                         [this] {
                             // A null discount prints as a dash, which covers all ticket lines and
                             // the invoice lines without one.
                             return QVariant(m_lines->isNull(QStringLiteral("REMISE"))
                                                 ? QStringLiteral("-")
                                                 : listing::MoneyText(m_lines->money(QStringLiteral("REMISE"))));
                         },
                     .align = Qt::AlignRight | Qt::AlignVCenter},
                    {.field = QStringLiteral("TOTAL"),
                     .title = QStringLiteral("Montant H.T"),
                     .x = w - 140,
                     .width = 140,
                     .format = ColumnFormat::Money,
                     .blankZero = false},
                },
        };
    }
    s.totalLabel = QStringLiteral("TOTAL : ");
    // With the lines, the document's row stands out in bold.
    s.boldRow = [this] { return WithDetail; };
    s.footerText = ListingFooterText{.name = QStringLiteral("lInfos"), .text = ProgramVersionLine(), .width = 300};
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListFactByUserCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // Mode "F" lists by invoicing user. The fixed title given here doesn't reach the page heading,
    // because the prepare hook replaces it with DocumentsTitle().
    r.push_back({.number = 52,
                 .rows = {{.id = 54,
                           .code = "RPT_ETAT_V_USER",
                           .title = "Etat des ventes par Facturier",
                           .group = 1,
                           .order = 148,
                           .page = 3,
                           .paper = 1,
                           .period = 1,
                           .shows = InvoicingUser}},
                 .variants = {one(
                     listingOf<TfrmRptListFactByUser>("TfrmRptListFactByUser"),
                     Fields{fixed("Mode", "F"), fixed("Title", "Listing des Ventes")} + periodA() +
                         Fields{give("PeriodText", periodText), give("WithDetail", withDetail),
                                give("TypeText", typeFactText), give("TypeFact", payModeFilter),
                                give("PersonText", userName), give("Source", caisse), give("PersonKey", userKey)})}});
    // The same class and the same fields as the entry above; Mode "C" is what turns it into the
    // drivers' listing.
    r.push_back({.number = 55,
                 .rows = {{.id = 57,
                           .code = "RPT_ETAT_V_CHAUF",
                           .title = "Etat des ventes par Chauffeur",
                           .group = 1,
                           .order = 149,
                           .page = 3,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = Driver}},
                 .variants = {one(
                     listingOf<TfrmRptListFactByUser>("TfrmRptListFactByUser"),
                     Fields{fixed("Mode", "C"), fixed("Title", "Listing des Ventes")} + periodA() +
                         Fields{give("PeriodText", periodText), give("WithDetail", withDetail),
                                give("TypeText", typeFactText), give("TypeFact", payModeFilter),
                                give("PersonText", userName), give("Source", caisse), give("PersonKey", userKey)})}});
    return r;
}
