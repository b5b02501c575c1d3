#pragma once
// "Listing des Ventes" / "Listing des Achats" by article: every sales (or
// purchase) line of a period, of one article or of one family's articles, with
// its tax-inclusive amount; credit-note lines in bold; with one article, the
// quantity and amount totals.
#include "platform/Money.h"
#include "reports/URptVenteCommon.h"

// What one line amounts to in this listing: its amount after the line's
// discount by the lines' one rule (the net unit price cut to the cent, then
// times the quantity, cut; a purchase's by PurchaseLineAmount), and its VAT,
// cut to the cent. Title, text, sub-total and blank lines are not listed.
struct ListHVLine {
    Money ht, vat, total;
};
ListHVLine ListHVLineOf(Money qte, Money pUnit, Money remise, Money tva, bool purchase = false);

class TfrmRptListHV : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptListHV(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Side = QStringLiteral("V"); // "V" sales, "H" purchases
    qint64 IdArt = -1;
    qint64 IdFam = -1;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool purchases() const { return Side.trimmed().toUpper() == QLatin1String("H"); }
    ListHVLine current() const;
};
