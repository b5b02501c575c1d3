// The last purchase price, which the below-cost question of a sale and the
// closing's valuation at the last price both read: the latest purchase by its
// date, then its hour, then the purchase and the line entered last; what a
// purchase credit note returns buys nothing.
#include <gtest/gtest.h>
#include "money/AverageCost.h"
#include "support/DossierDb.h"
#include "support/Rows.h"

namespace {

class LastPurchasePriceTest : public DossierDbTest {
protected:
    // A purchase dated `date` (at `hour`, or none) of one line per price given.
    void purchase(int id, const char* date, const char* hour, int art, std::initializer_list<const char*> prices,
                  int avoir = 1) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, QString::number(id),
                     QDate::fromString(QLatin1String(date), Qt::ISODate),
                     {{QStringLiteral("ID_FOUR"), 1},
                      {QStringLiteral("HFACT"),
                       hour ? QVariant(QTime::fromString(QLatin1String(hour), QStringLiteral("HH:mm"))) : QVariant()}});
        int num = 0;
        for (const char* price : prices)
            rows::Line(conn(), QStringLiteral("FDET_H"), id, ++num, art, 1, QString::fromLatin1(price),
                       {{QStringLiteral("AVOIR"), avoir}});
    }
};

TEST_F(LastPurchasePriceTest, TheLatestPurchaseByDateThenHourThenEntryWhateverTheOrderTyped) {
    rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"));
    for (int art = 1; art <= 6; ++art) rows::Article(conn(), art, QStringLiteral("ARTICLE %1").arg(art));
    // 1: the later date wins over the purchase typed last for an earlier day.
    purchase(10, "2026-03-10", "09:00", 1, {"11.00"});
    purchase(11, "2026-03-01", "18:00", 1, {"20.00"});
    // 2: one day: the later hour, whichever was typed last.
    purchase(20, "2026-04-02", "16:00", 2, {"12.50"});
    purchase(21, "2026-04-02", "08:00", 2, {"13.00"});
    // 3: one day without hours: the purchase entered last.
    purchase(30, "2026-05-02", nullptr, 3, {"7.00"});
    purchase(31, "2026-05-02", nullptr, 3, {"7.25"});
    // 4: two lines of one purchase: the line entered last.
    purchase(40, "2026-06-01", "10:00", 4, {"5.00", "5.40"});
    // 5: a return after the purchase gives stock back, it buys nothing.
    purchase(50, "2026-06-01", "10:00", 5, {"8.00"});
    purchase(51, "2026-07-01", "10:00", 5, {"9.99"}, -1);
    // 6: never bought.
    const std::unordered_map<qint64, Money> every = costing::LastPurchasePrices(conn());
    const struct {
        int art;
        const char* price;
    } cases[] = {{1, "11.00"}, {2, "12.50"}, {3, "7.25"}, {4, "5.40"}, {5, "8.00"}, {6, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        EXPECT_EQ(costing::LastPurchasePrice(conn(), c.art), Money::fromString(QLatin1String(c.price)));
        // Every article's at once, as the closing reads them, the same.
        const auto it = every.find(c.art);
        EXPECT_EQ(it == every.end() ? Money() : it->second, Money::fromString(QLatin1String(c.price)));
    }
    EXPECT_EQ(every.size(), 5u);
}

} // namespace
