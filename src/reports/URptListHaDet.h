#pragma once
#include <QDate>
#include <QString>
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
// (designation, quantity, unit price, VAT, discount, tax-inclusive total), the
// document's sub-total as stored in its header (stamp duty included, oil tax
// left out) and, at the end, the grand total: the sum of those sub-totals, a
// document without article lines included. Without dates, the whole exercise
// year.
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
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    PurchaseLineAmounts currentLine() const;
};
