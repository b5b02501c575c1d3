/*
 * Computes a sales line's amounts twice over: in C++ on exact integers, and as SQL expressions for
 * use inside queries. Both follow the same steps: the discounted unit price is cut to cents,
 * multiplied by the quantity and cut again, then the VAT is taken from that amount and the
 * remaining figure follows by adding or subtracting. A step changed on one side has to be changed
 * on the other, or queries and program will differ by cents.
 */
#include "documents/SalesLine.h"

#include <QVariant>
#include <limits>
#include <stdexcept>
#include "fb/Query.h"

namespace {
constexpr int64_t kCent = Money::Scale / 100; // raw units in a cent

// n / d in cents, cut toward zero, as a Money; n and d are exact integers.
Money centsOf(__int128 n, __int128 d) {
    if (d == 0) throw std::domain_error("division by zero");
    // Integer division drops the remainder for either sign: -1.239 becomes -1.23, not -1.24. The
    // 128-bit type holds the product of two 64-bit raw values, and the range is checked before
    // narrowing.
    const __int128 cents = n / d;
    const __int128 raw = cents * kCent;
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        throw std::overflow_error("amount out of range");
    return Money::fromRaw(int64_t(raw));
}

const __int128 kScale = Money::Scale;
} // namespace

LinePrices LinePricesOfFlag(const QVariant& prixTtc) {
    return !prixTtc.isNull() && prixTtc.toInt() == 1 ? LinePrices::TaxInclusive : LinePrices::PreTax;
}

LinePrices LinePricesOf(fb::Connection& c, qint64 idFact) {
    fb::Query q(c, QStringLiteral("SELECT PRIX_TTC FROM FENT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    // A missing invoice or a null flag counts as pre-tax, the same default as in LinePricesOfFlag.
    if (q.Eof() || q.FieldByIndex(0).IsNull()) return LinePrices::PreTax;
    return q.FieldByIndex(0).AsInteger() == 1 ? LinePrices::TaxInclusive : LinePrices::PreTax;
}

Money NetUnitPrice(Money pUnit, Money remise) {
    // In cents: P_UNIT x (100 - REMISE) / 100, each raw value in ten-thousandths.
    return centsOf(__int128(pUnit.raw()) * (Money(100) - remise).raw(), kScale * kScale * 100 / kCent);
}

Money SalesLineAmount(Money qte, Money pUnit, Money remise) {
    // The net price is cut before the quantity is applied: 10 x 8.49 is 84.90, where cutting only
    // the final product would give 84.91.
    const Money net = NetUnitPrice(pUnit, remise);
    // Times the quantity, in cents.
    return centsOf(__int128(qte.raw()) * net.raw(), kScale * kCent);
}

Money TaxInclusiveUnitPrice(Money pUnit, Money rate) {
    // rounded from the exact product: 328.57 at 19 % is 390.9983, sold 391.00
    return Money::mulRound(pUnit, Money(1) + rate / Money(100), 2);
}

Money TaxInclusiveLineOf(Money qte, Money pUnit, Money remise, Money rate) {
    // The rounded tax-inclusive price is the starting point for discount and quantity: 328.57 at
    // 19 % is 391.00, less 10 % is 351.90, times 2 is 703.80.
    return SalesLineAmount(qte, TaxInclusiveUnitPrice(pUnit, rate), remise);
}

Money TaxInclusiveNetUnitPrice(Money pUnit, Money remise, Money rate) {
    return TaxInclusiveLineOf(Money(1), pUnit, remise, rate);
}

Money VatOfBase(LinePrices prices, Money base, Money rate) {
    if (prices == LinePrices::PreTax) return centsOf(__int128(base.raw()) * rate.raw(), kScale * 100 * kCent);
    const Money divisor = Money(100) + rate;
    // A rate of -100 would make the divisor 0, on which centsOf throws; the VAT is taken as 0
    // instead.
    if (divisor.isZero()) return Money();
    // The VAT contained in the base: 119.00 at 19 % is 119 x 19 / 119, so 19.00.
    return centsOf(__int128(base.raw()) * rate.raw(), __int128(divisor.raw()) * kCent);
}

SalesLineAmounts AmountsOfBase(LinePrices prices, Money base, Money rate) {
    SalesLineAmounts a;
    a.amount = base;
    a.tva = VatOfBase(prices, base, rate);
    if (prices == LinePrices::PreTax) {
        a.ht = base;
        a.ttc = base + a.tva;
    } else {
        a.ttc = base;
        // Subtracted rather than computed from the rate, so that ht and tva add up to ttc to the
        // cent.
        a.ht = base - a.tva;
    }
    return a;
}

SalesLineAmounts SalesLineOf(LinePrices prices, Money qte, Money pUnit, Money remise, Money rate) {
    return AmountsOfBase(prices, SalesLineAmount(qte, pUnit, remise), rate);
}

namespace sales_line_sql {

QString TaxInclusive(const QString& h) { return QStringLiteral("COALESCE(%1.PRIX_TTC, 0) = 1").arg(h); }

// A null price or discount counts as 0; without COALESCE one null would make the whole amount
// null.
QString NetUnitPrice(const QString& l) {
    return QStringLiteral(
               "CAST(TRUNC(COALESCE(%1.P_UNIT, 0) * (100 - COALESCE(%1.REMISE, 0)) / 100, 2) AS NUMERIC(18, 2))")
        .arg(l);
}

QString Amount(const QString& l, bool withDiscount) {
    // Each step is cast back to two decimals, so that the products stay within
    // the engine's 18 digits whatever the quantity.
    const QString net =
        withDiscount ? NetUnitPrice(l) : QStringLiteral("CAST(COALESCE(%1.P_UNIT, 0) AS NUMERIC(18, 2))").arg(l);
    return QStringLiteral("CAST(TRUNC(COALESCE(%1.QTE, 0) * %2, 2) AS NUMERIC(18, 2))").arg(l, net);
}

QString VatOf(const QString& amount, const QString& rate, const QString& taxInclusive) {
    // `amount` is pasted in as a factor, so a sum must come in its own brackets; what Amount
    // returns is a CAST and can go in as it is. The inner IIF gives 0 for a rate of -100, as
    // VatOfBase does.
    return QStringLiteral(
               "CAST(TRUNC(IIF(%3, IIF(100 + COALESCE(%2, 0) = 0, 0, "
               "%1 * COALESCE(%2, 0) / (100 + COALESCE(%2, 0))), "
               "%1 * COALESCE(%2, 0) / 100), 2) AS NUMERIC(18, 2))")
        .arg(amount, rate, taxInclusive);
}

QString HtOf(const QString& amount, const QString& rate, const QString& taxInclusive) {
    // The outer brackets let the result stand inside a larger expression.
    return QStringLiteral("(IIF(%3, %1 - %2, %1))").arg(amount, VatOf(amount, rate, taxInclusive), taxInclusive);
}

QString TtcOf(const QString& amount, const QString& rate, const QString& taxInclusive) {
    return QStringLiteral("(IIF(%3, %1, %1 + %2))").arg(amount, VatOf(amount, rate, taxInclusive), taxInclusive);
}

// `l` and `h` are the aliases of the line and of its invoice header; the query must join both, as
// the rate comes from the line and the price flag from the header.
QString Ht(const QString& l, const QString& h) { return HtOf(Amount(l), l + QStringLiteral(".TVA"), TaxInclusive(h)); }
QString Tva(const QString& l, const QString& h) {
    return VatOf(Amount(l), l + QStringLiteral(".TVA"), TaxInclusive(h));
}
QString Ttc(const QString& l, const QString& h) {
    return TtcOf(Amount(l), l + QStringLiteral(".TVA"), TaxInclusive(h));
}

// A ticket line has no header flag to ask: the constant TRUE fixes its price as tax-inclusive. The
// discount is left out, and the rate is an SQL expression from the caller.
QString TicketHt(const QString& l, const QString& rate) { return HtOf(Amount(l, false), rate, QStringLiteral("TRUE")); }
QString TicketTva(const QString& l, const QString& rate) {
    return VatOf(Amount(l, false), rate, QStringLiteral("TRUE"));
}
QString TicketTtc(const QString& l) { return Amount(l, false); }

} // namespace sales_line_sql
