/*
 * Prints the purchase invoices of a period with their article lines, then a discount or difference
 * row and a stamp-duty row, so that what stands under a document adds up to the total in its
 * header. Prepare reads the article lines first and stores in m_documents each line's amount,
 * their sum and their discounts. Open then selects the documents as rows told apart by KIND, and
 * rowTotal and the row labels look the stored figures up while printing. Prepare must therefore
 * run before the rows print, and both statements share filter() and bindFilter() to cover the same
 * documents.
 */
#include "reports/URptListHaDet.h"
#include "reports/CatalogueReport.h"

#include "core/WorkingContext.h"
#include "documents/DocModel.h"
#include "documents/DocTotals.h"
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "printing/QueryRows.h"

// The amounts of one line taken by itself: a net part of 200.00 at a rate of 19 gives 19 * 200 /
// 100 = 38.00 of VAT and a total of 238.00. Prepare also spreads a remainder over the lines of a
// document, so its figure for a rate's last line can differ from this one by some cents.
PurchaseLineAmounts PurchaseLineAmountsOf(Money qte, Money pUnit, Money remise, Money tva) {
    PurchaseLineAmounts a;
    // the line's part of its document's net amount, as the purchase invoice
    // counts it and its paper prints it: the lines add up to the header's
    a.ht = LineShareOf(LineTableTotals(QStringLiteral("FDET_H")), qte, pUnit, remise).vatBase;
    a.vat = tva * a.ht / Money(100);
    a.total = a.ht + a.vat;
    return a;
}

TfrmrptListHaDet::TfrmrptListHaDet(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    // The catalogue hands over -1 for a supplier code that is not a number;
    // the command line may leave it empty for all.
    bindIdOrAll(QStringLiteral("IdFour"), &IdFour);
    TakesPeriod(&DateD, &DateF);
    TakesPeriodCaption(&PeriodText);
}

TfrmrptListHaDet::~TfrmrptListHaDet() = default;

// Written for a statement in which A is FENT_H. The clause on ID_FOUR and its binding in
// bindFilter depend on the same test and have to change together.
QString TfrmrptListHaDet::filter() const {
    return IdFour != -1 ? QStringLiteral("A.DFACT BETWEEN :DATE_D AND :DATE_F AND A.ID_FOUR = :ID_FOUR")
                        : QStringLiteral("A.DFACT BETWEEN :DATE_D AND :DATE_F");
}

// Binds each name once, though Open puts the filter's text into both halves of its union.
void TfrmrptListHaDet::bindFilter(fb::Query& q) const {
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(FirstDay());
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(LastDay());
    if (IdFour != -1) q.ParamByName(QStringLiteral("ID_FOUR")).AsInteger(IdFour);
}

void TfrmrptListHaDet::Prepare() {
    // Each document's article lines, read once: what each prints, so that
    // its lines add up to what its header counts for them.
    m_documents.clear();
    // Ordered by ID_FACT because the loop below takes a change of id as the end of a document;
    // lines that came scattered would be closed in parts, each with its own VAT remainder.
    fb::Query q(Connection(),
                QStringLiteral("SELECT D.ID_FACT, D.NUM, D.QTE, D.P_UNIT, D.REMISE, D.TVA "
                               "FROM FENT_H A JOIN FDET_H D ON D.ID_FACT = A.ID_FACT AND D.CTL = :CTL "
                               "WHERE %1 ORDER BY D.ID_FACT, D.NUM")
                    .arg(filter()));
    q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    bindFilter(q);
    const TotalsStrategy purchase = LineTableTotals(QStringLiteral("FDET_H"));
    struct Line {
        int num;
        Money ht, rate, vat;
    };
    std::vector<Line> lines;
    // No lines are collected yet, so the close() set off by the first change of id returns at
    // once.
    qint64 current = 0;
    // A document's lines: each line's VAT cut to the cent, and each rate's
    // last line takes what the cuts leave of the rate's VAT taken once.
    auto close = [&] {
        // Also keeps the lookup below from creating an entry in m_documents for a document that
        // does not exist.
        if (lines.empty()) return;
        Document& d = m_documents[current];
        std::map<Money, std::pair<Money, size_t>> rates; // base and last line, by rate
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& l = lines[i];
            l.vat = VatOfBase(LinePrices::PreTax, l.ht, l.rate);
            auto& r = rates[l.rate];
            r.first += l.ht;
            // Overwritten by each further line of the rate, so it ends on the last one in NUM
            // order, the line that takes the remainder.
            r.second = i;
        }
        // Three lines of 0.14 at a rate of 10 have 0.014 of VAT each, kept as 0.01, so 0.03 in
        // all. Their base of 0.42 taken once gives 0.04, and the missing 0.01 goes to the last
        // line, whose VAT becomes 0.02. Without this step the lines could fall cents short of the
        // header.
        for (const auto& [rate, r] : rates) {
            Money cut;
            for (const Line& l : lines)
                if (l.rate == rate) cut += l.vat;
            lines[r.second].vat += VatOfBase(LinePrices::PreTax, r.first, rate) - cut;
        }
        // Done after the remainder is placed, so the single amounts and their sum both hold the
        // adjusted VAT. NUM is the key by which rowTotal finds a line again.
        for (const Line& l : lines) {
            d.lines[l.num] = l.ht + l.vat;
            d.linesTotal += l.ht + l.vat;
        }
        lines.clear();
    };
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint64 id = q.FieldByIndex(0).AsInteger();
        if (id != current) {
            close();
            current = id;
        }
        const Money qte = q.FieldByIndex(2).AsDecimal(), pUnit = q.FieldByIndex(3).AsDecimal(),
                    remise = q.FieldByIndex(4).AsDecimal();
        const LineShare share = LineShareOf(purchase, qte, pUnit, remise);
        // Creates the document's entry at its first line. A document without article lines gets
        // none, which is why the readers of m_documents test for a missing entry and count it as
        // zero.
        m_documents[id].lineDiscounts += share.discount;
        lines.push_back({int(q.FieldByIndex(1).AsInteger()), share.vatBase, q.FieldByIndex(5).AsDecimal(), Money()});
    }
    // No change of id follows the last document, so it is closed here; otherwise its lines would
    // print as zero.
    close();
    q.Close();
    // Commits whatever transaction is open on the connection at this point, so a caller must not
    // count on one of its own lasting through Prepare.
    if (Connection().InTransaction()) Connection().Commit();
}

void TfrmrptListHaDet::Open(QueryRows& rows) {
    // The documents with their article lines (a document without any still
    // comes once, with empty line columns, so that its heading and sub-total
    // print), then for each document a discount row and a stamp-duty row.
    const QString head = QStringLiteral(
                             "SELECT A.ID_FACT, A.NOFACT, A.DFACT, A.AVOIR, A.ID_FOUR, B.NOM, %1 AS SOUS_TOTAL, "
                             "COALESCE(A.MTTMB, 0) AS MTTMB, COALESCE(A.MTREMISE, 0) AS MTREMISE, ")
                             .arg(DocTotalSql(QStringLiteral("A"), DocTotalParts{.oilTax = false}));
    // The order goes by column position: 2, 3 and 1 are NOFACT, DFACT and ID_FACT, which keep a
    // document's rows together, then 10 is KIND and 11 NUM. A column added to the head would shift
    // these numbers. The casts of NULL give the second half of the union the column types of the
    // first.
    const QString sql = head +
        QStringLiteral(
            "0 AS KIND, D.NUM, D.QTE, D.P_UNIT, D.TVA, D.REMISE, C.DESIG "
            "FROM FENT_H A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR "
            "LEFT JOIN FDET_H D ON D.ID_FACT = A.ID_FACT AND D.CTL = :CTL "
            "LEFT JOIN FART C ON C.ID_ART = D.ID_ART WHERE %1 UNION ALL ")
            .arg(filter()) +
        head +
        QStringLiteral(
            "K.KIND, CAST(NULL AS TYPE OF COLUMN FDET_H.NUM), CAST(NULL AS TYPE OF COLUMN FDET_H.QTE), "
            "CAST(NULL AS TYPE OF COLUMN FDET_H.P_UNIT), CAST(NULL AS TYPE OF COLUMN FDET_H.TVA), "
            "CAST(NULL AS TYPE OF COLUMN FDET_H.REMISE), CAST(NULL AS TYPE OF COLUMN FART.DESIG) "
            "FROM FENT_H A LEFT JOIN FFR B ON A.ID_FOUR = B.ID_FOUR CROSS JOIN "
            "(SELECT %2 AS KIND FROM RDB$DATABASE UNION ALL SELECT %3 FROM RDB$DATABASE) K WHERE %1 "
            "ORDER BY 2, 3, 1, 10, 11")
            .arg(filter())
            .arg(int(DiscountRow))
            .arg(int(StampRow));
    fb::Query& q = rows.query();
    q.SetSQL(sql);
    q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    bindFilter(q);
}

// KIND travels as a plain number: Open writes 0 for the article lines and the enum's own values
// for the other two, so LineRow has to stay 0.
TfrmrptListHaDet::RowKind TfrmrptListHaDet::kind() const { return RowKind(Rows().integer(QStringLiteral("KIND"))); }

Money TfrmrptListHaDet::rowTotal() const {
    const QueryRows& r = Rows();
    auto doc = m_documents.find(r.integer(QStringLiteral("ID_FACT")));
    switch (kind()) {
    case LineRow: {
        // NUM is null on the single row that stands for a document without article lines; it
        // counts as zero.
        if (r.isNull(QStringLiteral("NUM")) || doc == m_documents.end()) return Money();
        auto line = doc->second.lines.find(int(r.integer(QStringLiteral("NUM"))));
        return line == doc->second.lines.end() ? Money() : line->second;
    }
    // With a stored sub-total of 1170.00, a stamp duty of 10.00 and lines of 1190.00 this gives
    // 1170 - 10 - 1190 = -30.00: a discount comes out negative, and 1190 - 30 + 10 leads back to
    // 1170.
    case DiscountRow:
        // What takes the lines and the stamp duty to the stored sub-total.
        return r.money(QStringLiteral("SOUS_TOTAL")) - r.money(QStringLiteral("MTTMB")) -
            (doc == m_documents.end() ? Money() : doc->second.linesTotal);
    case StampRow: return r.money(QStringLiteral("MTTMB"));
    }
    return Money();
}

// Returns finished text rather than a number, so that the discount and stamp-duty rows show an
// empty cell where a zero would mislead. Quantities follow the PrintIntegerQty setting.
QVariant TfrmrptListHaDet::lineCell(const char* field, bool quantity) const {
    if (kind() != LineRow) return QString();
    const Money v = Rows().money(QLatin1String(field));
    return quantity ? listing::QuantityText(v, WC().PrintIntegerQty) : listing::MoneyText(v);
}

ListingShape TfrmrptListHaDet::Shape() {
    ListingShape s;
    s.title = QStringLiteral("Listing des Achats");
    s.caption = PeriodCaption();
    const double w = s.page.printableWidth();
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    s.columns = {
        {.field = QStringLiteral("DESIG"),
         .title = QStringLiteral("Désignation"),
         .x = 20,
         .width = w - 480,
         .value = [this]() -> QVariant {
             switch (kind()) {
             case LineRow: return Rows().field(QStringLiteral("DESIG"));
             case DiscountRow: {
                 // The header's own discount, beyond its lines' discounts;
                 // else what parts the header from its lines.
                 auto doc = m_documents.find(Rows().integer(QStringLiteral("ID_FACT")));
                 const Money lineDiscounts = doc == m_documents.end() ? Money() : doc->second.lineDiscounts;
                 // Only the wording is chosen here; the amount comes from rowTotal. With MTREMISE
                 // at 80 and line discounts of 50 the row reads "Remise"; with 50 and 50 it reads
                 // "Ecart avec le total".
                 return Rows().money(QStringLiteral("MTREMISE")) != lineDiscounts
                     ? QStringLiteral("Remise")
                     : QStringLiteral("Ecart avec le total");
             }
             case StampRow: return QStringLiteral("Droit de timbre");
             }
             return QVariant();
         },
         .wrap = true},
        {.field = QStringLiteral("QTE"),
         .title = QStringLiteral("Quantité"),
         .x = w - 460,
         .width = 70,
         .value = [this] { return lineCell("QTE", true); },
         .align = right},
        {.field = QStringLiteral("P_UNIT"),
         .title = QStringLiteral("P.Unitaire"),
         .x = w - 390,
         .width = 90,
         .value = [this] { return lineCell("P_UNIT", false); },
         .align = right},
        {.field = QStringLiteral("TVA"),
         .title = QStringLiteral("T.V.A"),
         .x = w - 300,
         .width = 70,
         .value = [this] { return lineCell("TVA", false); },
         .align = right},
        {.field = QStringLiteral("REMISE"),
         .title = QStringLiteral("Rem."),
         .x = w - 230,
         .width = 70,
         .value = [this] { return lineCell("REMISE", false); },
         .align = right},
        {.field = QStringLiteral("TOTAL"),
         .title = QStringLiteral("Total TTC"),
         .x = w - 160,
         .width = 160,
         .format = ColumnFormat::Money,
         .total = true,
         .blankZero = false,
         .value = [this] { return QVariant::fromValue(rowTotal()); }},
    };
    // The row of a document without article lines carries no line; the
    // discount and stamp-duty rows print when they are not 0.
    s.printRow = [this] {
        switch (kind()) {
        case LineRow: return !Rows().isNull(QStringLiteral("NUM"));
        // Zero when the lines and the stamp duty already make up the stored sub-total, so there is
        // nothing to explain.
        case DiscountRow: return !rowTotal().isZero();
        case StampRow: return !Rows().money(QStringLiteral("MTTMB")).isZero();
        }
        return false;
    };
    s.skippedRowsTakeNumber = false;
    // Each document's heading carries its number, date, credit-note mark and
    // supplier above the titles of its lines; its footer the total stored in
    // its header.
    const auto top = Qt::AlignLeft | Qt::AlignTop;
    // Keyed by ID_FACT, so two documents with the same number stay apart; Open's order brings the
    // rows of each in one run. The sub-total is read from SOUS_TOTAL instead of being added up,
    // and the rows above it agree because the discount row takes up the difference.
    s.group = ListingGroup{
        .key = [this] { return Rows().field(QStringLiteral("ID_FACT")); },
        .totalLabel = QStringLiteral("Sous-Total : "),
        .fields = {{.field = QStringLiteral("NOFACT"), .x = 0, .width = 90, .align = top},
                   {.field = QStringLiteral("DFACT"), .x = 90, .width = 90, .format = ColumnFormat::Date},
                   {.field = QStringLiteral("AVOIR"),
                    .x = 185,
                    .width = 60,
                    .value = [this]() -> QVariant {
                        return Rows().integer(QStringLiteral("AVOIR")) == -1 ? QStringLiteral("Avoir") : QString();
                    },
                    .align = top,
                    .name = QStringLiteral("lAvoir")},
                   {.field = QStringLiteral("FOUR"),
                    .x = 250,
                    .width = w - 250,
                    .value = [this]() -> QVariant {
                        return Rows().str(QStringLiteral("ID_FOUR")).trimmed() + QStringLiteral(" - ") +
                            Rows().str(QStringLiteral("NOM")).trimmed();
                    },
                    .align = top}},
        .columnTitles = true,
        .storedTotals = {{QStringLiteral("TOTAL"), QStringLiteral("SOUS_TOTAL")}}};
    s.totalLabel = QStringLiteral("Total Général : ");
    return s;
}

// The catalogue's reports of this file.
std::vector<CatalogueReport> ListHaDetCatalogue() {
    using namespace catalogue;
    std::vector<CatalogueReport> r;
    // IdFour and PeriodText must be spelled as the constructor binds them. The supplier filter
    // comes from the catalogue's criteria here.
    r.push_back(
        {.number = 18,
         .rows = {{.id = 35,
                   .code = "RPT_LIST_HA_DET",
                   .title = "Listing des Achats Détaillés",
                   .group = 4,
                   .order = 690,
                   .page = 4,
                   .paper = 1,
                   .period = 1,
                   .shows = Supplier}},
         .variants = {one(listingOf<TfrmrptListHaDet>("TfrmrptListHaDet"),
                          Fields{give("IdFour", supplierIdOrAll)} + periodC() + Fields{give("PeriodText", periodText)},
                          {kSupplierGiven})}});
    return r;
}
