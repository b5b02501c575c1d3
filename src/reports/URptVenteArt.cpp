/*
 * Builds two sales listings that first gather their rows in a work table and then print from it.
 * In both, Prepare fills the table for the period, Open reads it back in print order and Shape
 * lays out the columns, so Prepare has to run before Open. Discounts and roundings that belong to
 * whole invoices, not to a line, go into marked rows of their own when no single article or family
 * is chosen. The print code recognises those rows by their mark, a null invoice number in one
 * listing and a reserved article key in the other, and leaves out the cells that mean nothing
 * there.
 */
#include "reports/URptVenteArt.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "reports/ListingFormat.h"
#include "reports/FamilyRows.h"
#include "reports/SalesFigures.h"
#include "printing/QueryRows.h"
#include "report/Report.h"
#include "reports/WorkTable.h"

// ---- the sale lines of an article ----

TfrmRptVenteArt_Det::TfrmRptVenteArt_Det(fb::Connection* conn, QObject* owner) : TRptSalesListing(conn, owner) {
    // These are the names under which the catalogue entry at the end of the file gives its values;
    // the two places have to agree.
    bindInteger(QStringLiteral("IdArt"), &IdArt);
    bind(QStringLiteral("ArticleName"), &ArticleName, Text::Trimmed);
    TakesPeriodCaption(&PeriodText);
    // The handler already installed is copied before it is replaced, and it runs first in the new
    // one, because the bands searched for below have to exist by then.
    auto base = m_report.onPrepare;
    m_report.onPrepare = [this, base] {
        base();
        // The quantity total as the quantities print: a whole number when
        // they print so, else at the dossier's precision.
        report::Band* sum = m_report.find(QStringLiteral("bdSummary"));
        // A layout without the summary band or this element is left as it is.
        if (report::Element* e = sum ? sum->find(QStringLiteral("totQTE")) : nullptr)
            e->value = [this] {
                return QVariant(listing::QuantityText(Total(QStringLiteral("QTE")), WC().PrintIntegerQty));
            };
        // The row of the documents' discounts and roundings prints its
        // caption and its amount only.
        if (report::Band* det = m_report.find(QStringLiteral("bdDetail")))
            for (const char* name : {"dbQTE", "dbPU", "dbREMISE"})
                if (report::Element* e = det->find(QLatin1String(name)); e && e->value)
                    e->value = [this, value = e->value] {
                        // The element's former function is captured by value, since the element is
                        // about to receive this one in its place. Prepare writes a null ID_FACT in
                        // the adjustments' row, and that is the mark tested here; other rows keep
                        // their former value.
                        return Rows().isNull(QStringLiteral("ID_FACT")) ? QVariant(QString()) : value();
                    };
    };
}

// Fills W_VENTE_ART_DET in one go. Invoice lines come first, for one article or for all. Then
// comes either the adjustments' row, when no article is chosen, or the till tickets of the chosen
// article. The ID_FACT column of the work table receives the printed number NOFACT for invoices,
// not their key. A missing customer does not lose the line, thanks to the left join. The
// backslashes in the row of question marks keep the compiler from reading a trigraph in it.
void TfrmRptVenteArt_Det::Prepare() {
    FillOptions o;
    o.message = QStringLiteral("Traitement en cours ... Patientez SVP");
    o.quiet = Unattended;
    // An IdArt of 0 or -1 means no article is chosen; 1 is the lowest key taken as a choice.
    const bool one = IdArt >= 1;
    FillWorkTable(Connection(), SalesLinesTable(), o, [&](WorkTableFill&) {
        // Runs one insert over the period. The statement has to contain :DATE_D and :DATE_F, and
        // :ID_ART exactly when an article is chosen, because the parameters are set by name under
        // that same condition.
        auto run = [&](const QString& sql) {
            fb::Query q(Connection(), sql);
            q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
            q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
            if (one) q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
            q.ExecSQL();
        };
        // Each line's pre-tax amount after its own discount, by the sales
        // lines' one rule: the rows add up to what the journal counts.
        run(QStringLiteral(
                "INSERT INTO W_VENTE_ART_DET (ID_FACT, DFACT, NOM, QTE, PU, REMISE, MONTANT) "
                "SELECT A.NOFACT, A.DFACT, COALESCE(SUBSTRING(C.NOM FROM 1 FOR 60), '?\?\?\?\?'), B.QTE, %1, "
                "COALESCE(B.REMISE, 0), %2 "
                "FROM FDET B JOIN FENT A ON A.ID_FACT = B.ID_FACT "
                "LEFT JOIN FCL C ON C.ID_CLIENT = A.ID_CLIENT "
                "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND %3")
                .arg(InvoicePreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("A")),
                     sales_line_sql::Ht(QStringLiteral("B"), QStringLiteral("A")),
                     ArticleLineSql(QStringLiteral("B"))) +
            (one ? QStringLiteral(" AND B.ID_ART = :ID_ART") : QString()));
        // Every invoice line: the invoices' own discounts and roundings in a
        // row of their own, last, so that the total is the journal's turnover
        // of the invoices.
        if (!one) {
            // Tickets are excluded because the listing of every article holds no ticket lines;
            // counting their adjustments would make the total disagree with the rows.
            const Money adjustments =
                InvoicePreTaxAdjustments(Connection(), {.from = FirstDay(), .to = LastDay(), .withTickets = false});
            // With nothing to adjust, no row is added, so the listing does not end on a zero line.
            if (!adjustments.isZero()) {
                // The number and the date stay null: this marks the row for the print code and
                // sends it to the end of the sort in Open.
                fb::Query a(
                    Connection(),
                    QStringLiteral("INSERT INTO W_VENTE_ART_DET (ID_FACT, DFACT, NOM, QTE, PU, REMISE, MONTANT) "
                                   "VALUES (NULL, NULL, :NOM, 0, 0, 0, :MONTANT)"));
                a.ParamByName(QStringLiteral("NOM")).AsString(SalesAdjustmentCaption());
                // The amount is added into the printed total like that of a line: lines of 1000
                // and adjustments of -30 give 970.
                a.ParamByName(QStringLiteral("MONTANT")).AsDecimal(adjustments);
                a.ExecSQL();
            }
        }
        // A ticket names its customer as text; none found: the counter's sales.
        if (one)
            run(QStringLiteral("INSERT INTO W_VENTE_ART_DET (ID_FACT, DFACT, NOM, QTE, PU, REMISE, MONTANT) "
                               "SELECT CAST(A.ID_FACT AS VARCHAR(10)), A.DFACT, "
                               "COALESCE(SUBSTRING(C.NOM FROM 1 FOR 60), 'Divers Caisse'), B.QTE, %1, 0, %2 "
                               "FROM FDET_CS B JOIN FENT_CS A ON A.ID_FACT = B.ID_FACT "
                               "LEFT JOIN FCL C ON CAST(C.ID_CLIENT AS VARCHAR(20)) = TRIM(A.ID_CLIENT) "
                               "LEFT JOIN FART F ON F.ID_ART = B.ID_ART "
                               "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND B.ID_ART = :ID_ART")
                    .arg(PreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("TRUE"),
                                            QStringLiteral("COALESCE(B.TVA, F.TVA)")),
                         sales_line_sql::TicketHt(QStringLiteral("B"), QStringLiteral("COALESCE(B.TVA, F.TVA)"))));
    });
}

// Reads what Prepare stored. MONTANT is renamed TOTAL to match the column's field name in Shape,
// and NULLS LAST puts the adjustments' row after the invoices.
void TfrmRptVenteArt_Det::Open(QueryRows& rows) {
    rows.query().SetSQL(
        QStringLiteral("SELECT ID_FACT, DFACT, NOM, QTE, PU, REMISE, MONTANT AS TOTAL FROM W_VENTE_ART_DET "
                       "ORDER BY ID_FACT NULLS LAST, DFACT"));
}

ListingShape TfrmRptVenteArt_Det::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des ventes par article - Détaillé");
    s.caption = PeriodCaption();
    // Without a chosen article there is no subtitle, since IdArt and ArticleName then describe
    // nothing.
    if (IdArt >= 1) s.subtitle = QString::number(IdArt) + QStringLiteral(" - ") + ArticleName;
    // The customer column absorbs the page's spare width. The columns before it take 145 and those
    // after it 90 + 100 + 55 + 140 = 385, hence its width of w - 530. Changing one width means
    // changing this sum and the positions to its right.
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_FACT"), .title = QStringLiteral("N° Facture"), .x = 0, .width = 70},
        {.field = QStringLiteral("DFACT"),
         .title = QStringLiteral("Date"),
         .x = 70,
         .width = 75,
         .format = ColumnFormat::Date},
        {.field = QStringLiteral("NOM"), .title = QStringLiteral("Client"), .x = 145, .width = w - 530, .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 385,
         .width = 90,
         .format = ColumnFormat::Quantity,
         .total = true,
         .blankZero = false},
        {.field = QStringLiteral("PU"),
         .title = QStringLiteral("Prix unitaire"),
         .x = w - 295,
         .width = 100,
         .format = ColumnFormat::Money,
         .blankZero = false},
        // The line's own discount, so that quantity x price less it is the
        // line's total.
        {.field = QStringLiteral("REMISE"),
         .title = QStringLiteral("Rem.%"),
         .x = w - 195,
         .width = 55,
         .format = ColumnFormat::Money},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total "),
         .x = w - 140,
         .width = 140,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    s.totalLabel = QStringLiteral("Total : ");
    return s;
}

// ---- customers and articles by family ----

bool TfrmRptVente_Fam_Client_D::adjustmentRow() const {
    // Prepare stores this reserved key in ID_ART in place of an article, so it must differ from
    // every real article key.
    return Rows().integer(QStringLiteral("ID_ART")) == famrows::kAdjustments;
}

TfrmRptVente_Fam_Client_D::TfrmRptVente_Fam_Client_D(fb::Connection* conn, QObject* owner)
    : TRptSalesListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &IdFam);
}

// Copies the invoice lines of the period into the work table one by one, with progress and the
// possibility to stop. It then adds the customers' adjustments and notes whether the user stopped
// the fill.
void TfrmRptVente_Fam_Client_D::Prepare() {
    const bool one = IdFam > 0;
    // The order of the selected columns matters, as the fill below reads them by index from 0 to
    // 6. Lines with a quantity of 0 are left out. Lines whose customer or article is missing stay
    // in through the left joins.
    QString sql = QStringLiteral(
                      "SELECT A.ID_CLIENT, SUBSTRING(C.NOM FROM 1 FOR 59) AS NOM, B.ID_ART, "
                      "SUBSTRING(F.DESIG FROM 1 FOR 59) AS DESIG, B.QTE, %1 AS P_UNIT, %2 AS MONTANT FROM FDET B "
                      "JOIN FENT A ON A.ID_FACT = B.ID_FACT LEFT JOIN FCL C ON C.ID_CLIENT = A.ID_CLIENT "
                      "LEFT JOIN FART F ON F.ID_ART = B.ID_ART "
                      "WHERE A.DFACT BETWEEN :DATE_D AND :DATE_F AND B.QTE <> 0")
                      .arg(InvoicePreTaxUnitPriceSql(QStringLiteral("B"), QStringLiteral("A")),
                           sales_line_sql::Ttc(QStringLiteral("B"), QStringLiteral("A")));
    // The test is on the article's family, so a line whose article is not found drops out here:
    // its null family equals nothing.
    if (one) sql += QStringLiteral(" AND F.ID_FAM = :ID_FAM");
    // The count wraps the very same statement, so the expected number of rows follows each change
    // made to the filter. Both queries therefore need the same parameters, which the loop sets.
    fb::Query count(Connection(), QStringLiteral("SELECT COUNT(*) FROM (") + sql + QLatin1Char(')'));
    fb::Query lines(Connection(), sql);
    for (fb::Query* q : {&count, &lines}) {
        q->ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
        q->ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
        if (one) q->ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
    }
    count.Open();
    FillOptions o;
    o.message = QStringLiteral("Traitement en cours, patientez ...");
    o.expectedRows = int(count.FieldByIndex(0).AsInteger());
    count.Close();
    o.cancellable = true;
    o.keepWhenStopped = true; // a stopped fill prints what it gathered
    o.quiet = Unattended;
    // Every family listed: each customer's discounts and roundings of his
    // invoices in a row of their own, last in his group, so that his
    // sub-total and the total are what the sales journal counts.
    std::vector<SalesAdjustment> adjustments;
    // For one family the list stays empty: a discount on a whole invoice cannot be laid to a
    // single family's lines.
    if (!one) adjustments = InvoiceAdjustmentsByCustomer(Connection(), {.from = FirstDay(), .to = LastDay()});
    // The names as the lookups give them: "????" for a customer or article not found.
    lines.Open();
    // True only when the fill reports that it was stopped; each other ending leaves it false, also
    // after an earlier stopped run.
    m_stopped =
        FillWorkTable(Connection(), CustomerArticleLinesTable(), o, [&](WorkTableFill& fill) {
            for (; !lines.Eof(); lines.Next()) {
                // Only a null is replaced; an empty name that is stored goes through unchanged.
                auto text = [&](int i) {
                    return lines.FieldByIndex(i).IsNull() ? QStringLiteral("????") : lines.FieldByIndex(i).AsString();
                };
                // The values follow the order of the work table's columns. When add returns false
                // the fill is left at once, and the rows already added are kept.
                if (!fill.add({lines.FieldByIndex(0).AsInteger(), text(1), lines.FieldByIndex(2).AsInteger(), text(3),
                               QVariant::fromValue(lines.FieldByIndex(4).AsDecimal()),
                               QVariant::fromValue(lines.FieldByIndex(5).AsDecimal()),
                               QVariant::fromValue(lines.FieldByIndex(6).AsDecimal())}))
                    return;
            }
            // A fill stopped among the lines has returned before this loop, so what it prints
            // carries no adjustments. The zero quantity and price keep these rows from changing
            // the quantities summed in Open.
            for (const SalesAdjustment& a : adjustments)
                if (!fill.add({a.customer, a.name, famrows::kAdjustments, SalesAdjustmentCaption(),
                               QVariant::fromValue(Money()), QVariant::fromValue(Money()),
                               QVariant::fromValue(a.amount)}))
                    return;
        }) == FillEnd::Stopped;
}

// Merges a customer's lines of the same article: quantities 2 and 3 for 200 and 300 become one row
// of 5 for 500. Sorting by name and then by ID_CLIENT keeps customers of the same name apart,
// which the grouping in Shape relies on. The IIF gives 1 to the adjustments' row and 0 to the
// articles, so that row closes its customer's group whatever its caption.
void TfrmRptVente_Fam_Client_D::Open(QueryRows& rows) {
    rows.query().SetSQL(QStringLiteral("SELECT ID_CLIENT, NOM, ID_ART, DESIG, SUM(QTE) AS TOT_QTE, "
                                       "SUM(MONTANT) AS TOTAL FROM W_VENTE_ART "
                                       "GROUP BY NOM, ID_CLIENT, DESIG, ID_ART "
                                       "ORDER BY NOM, ID_CLIENT, IIF(ID_ART = %1, 1, 0), DESIG, ID_ART")
                            .arg(famrows::kAdjustments));
}

ListingShape TfrmRptVente_Fam_Client_D::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Etat des Ventes par Article");
    s.caption = QStringLiteral("Période du ") + listing::DateText(FirstDay()) + QStringLiteral(" au ") +
        listing::DateText(LastDay());
    if (IdFam > 0) {
        // The family's name is looked up while the layout is being built. A key that is not found
        // still gives a subtitle, with question marks in place of the name.
        fb::Query q(Connection(), QStringLiteral("SELECT LIBELLE FROM FFAM WHERE ID_FAM = :ID_FAM"));
        q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(IdFam);
        q.Open();
        s.subtitle = QStringLiteral("Famille : ") + (q.Eof() ? QStringLiteral("????") : q.FieldByIndex(0).AsString());
    } else {
        s.subtitle = QStringLiteral("G L O B A L");
    }
    const double w = s.page.printableWidth();
    s.columns = {
        {.field = QStringLiteral("ID_ART"),
         .title = QStringLiteral("Ident."),
         .x = 0,
         .width = 60,
         .value = [this]() -> QVariant {
             // The reserved key is a mark, not an article, so the cell stays empty.
             return adjustmentRow() ? QVariant() : Rows().field(QStringLiteral("ID_ART"));
         },
         .align = Qt::AlignHCenter | Qt::AlignVCenter},
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 60,
         .width = w - 320,
         .wrap = true},
        // The quantity as sold, to its fourth decimal.
        {.field = QStringLiteral("TOT_QTE"),
         .title = QStringLiteral("Quantité "),
         .x = w - 260,
         .width = 100,
         .value =
             [this] {
                 // The stored quantity of an adjustments' row is 0, and an empty text prints in
                 // its place.
                 if (adjustmentRow()) return QVariant(QString());
                 const Money q = Rows().money(QStringLiteral("TOT_QTE"));
                 // With whole quantities the decimals are dropped, not rounded: 12.75 prints as
                 // 12. Otherwise four decimals are asked for.
                 return QVariant(WC().PrintIntegerQty ? QString::number(q.integerPart()) : FormatAmount(1, q, 4));
             },
         .align = Qt::AlignRight | Qt::AlignVCenter},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total TTC "),
         .x = w - 160,
         .width = 160,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false},
    };
    // A new group begins when ID_CLIENT changes, so the rows have to arrive customer by customer,
    // as Open sorts them. The title adds the key to the name, which tells customers of the same
    // name apart.
    s.group = ListingGroup{.key = [this] { return Rows().field(QStringLiteral("ID_CLIENT")); },
                           .title =
                               [this] {
                                   return QString::number(Rows().integer(QStringLiteral("ID_CLIENT"))) +
                                       QStringLiteral(" - ") + Rows().str(QStringLiteral("NOM"));
                               },
                           .totalLabel = QStringLiteral("Sous-Total : ")};
    s.totalLabel = QStringLiteral("Total Général : ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> VenteArtCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // The names given here are those bound in the listing's constructor. The period caption comes
    // on top of the dates, as the constructor provides a place for it.
    r.push_back({.number = 50,
                 .rows = {{.id = 52,
                           .code = "RPT_V_ART_DET",
                           .title = "Etat des ventes par articles - détaillé",
                           .group = 1,
                           .order = 143,
                           .page = 6,
                           .paper = 1,
                           .period = 1,
                           .hides = PalmFamily}},
                 .variants = {one(listingOf<TfrmRptVenteArt_Det>("TfrmRptVenteArt_Det"),
                                  Fields{give("IdArt", articleIdOrAll), give("ArticleName", articleName)} + periodB() +
                                      Fields{give("PeriodText", periodText)},
                                  {kArticleGiven})}});
    // No period caption is given: this listing writes its caption from the two dates itself.
    r.push_back({.number = 68,
                 .rows = {{.id = 70,
                           .code = "RPT_VT_FAM_CLT_D",
                           .title = "Etat Ventes par Famille et par clients - détaillé",
                           .group = 1,
                           .order = 132,
                           .page = 4,
                           .paper = 1,
                           .period = 1,
                           .source = RowSource::Both,
                           .shows = Family}},
                 .variants = {one(listingOf<TfrmRptVente_Fam_Client_D>("TfrmRptVente_Fam_Client_D"),
                                  Fields{give("IdFam", familyNw)} + periodB())}});
    return r;
}
