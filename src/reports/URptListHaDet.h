#pragma once
#include <QDate>
#include <QString>
#include <map>
#include "platform/Money.h"
#include "reports/Listing.h"

// What one article line of a purchase amounts to in the detailed listing: its
// amount after its discount, as the purchase invoice's totals and paper count
// it (the net unit price cut to the cent, then times the quantity, cut); its
// VAT at the line's rate, kept with four decimals; their sum.
struct PurchaseLineAmounts {
    Money ht, vat, total;
};
PurchaseLineAmounts PurchaseLineAmountsOf(Money qte, Money pUnit, Money remise, Money tva);

// Every purchase of a period with its article lines: per document its number,
// date, the "Avoir" mark of a credit note and the supplier, then each line
// (designation, quantity, unit price, VAT, discount, tax-inclusive total),
// then the rows that take the lines to the document's total, the header's
// discount with the VAT it saves ("Remise") and the stamp duty ("Droit de
// timbre"), each when it is not 0, and the document's sub-total as stored in
// its header (stamp duty included, oil tax left out), which its rows add up
// to; at the end, the grand total: the sum of those sub-totals, a document
// without article lines included. A line's VAT is its rate's VAT (taken once
// on the rate's amount, as the document takes it) shared out over its lines,
// each line's cut to the cent, the rate's last line taking the cents the cuts
// leave. Without dates, the whole exercise year.
class TfrmrptListHaDet : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmrptListHaDet(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmrptListHaDet() override;

    qint64 IdFour = -1; // -1 every supplier
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    QString PeriodText; // the heading's caption; empty: "Période du ... au ..."

    // After a generation: the printed grand total, the sum of the documents' sub-totals.
    Money GrandTotal() const { return Total(QStringLiteral("TOTAL")); }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    // What a document's rows print, worked out once per generation.
    struct Document {
        std::map<int, Money> lines; // by NUM: each article line's printed total
        Money linesTotal; // their sum
        Money lineDiscounts; // what the lines' own discounts take off
    };
    enum RowKind { LineRow = 0, DiscountRow = 1, StampRow = 2 };
    RowKind kind() const;
    // The amount the current row prints in "Total TTC".
    Money rowTotal() const;
    // The pre-tax columns of an article line, as texts (blank on the other rows).
    QVariant lineCell(const char* field, bool quantity) const;
    QString filter() const;
    void bindFilter(fb::Query& q) const;
    std::map<qint64, Document> m_documents;
};
