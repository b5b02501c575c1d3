/*
 * Parses, rounds, multiplies, divides and prints amounts held as a 64-bit count of
 * ten-thousandths. Products, quotients and rounding pass through 128-bit integers, where
 * divHalfAway rounds once, and checked brings the result back to 64 bits or throws. Text that
 * cannot be an amount gives nullopt instead of an exception.
 */
#include "platform/Money.h"
#include <algorithm>
#include <stdexcept>
#include <cmath>

namespace {
constexpr int64_t pow10i(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}
// Divide with rounding half away from zero.
__int128 divHalfAway(__int128 num, __int128 den) {
    // The divisor is made positive first, so that the sign of num alone gives the direction of
    // rounding.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) r = -r;
    // The sign comes from num because q may already be 0: -5 / 10 has q = 0 and remainder 5, and
    // must give -1. Likewise 25 / 10 gives 3.
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return q;
}
constexpr const char* kOverflow = "Dépassement de capacité numérique";
int64_t checked(__int128 v) {
    if (v > INT64_MAX || v < INT64_MIN) throw std::overflow_error(kOverflow);
    return int64_t(v);
}
} // namespace

Money Money::fromScaled(int64_t value, int scale) {
    // scale = number of decimals of value (engine scale is negative; callers pass the count)
    if (scale == 4) return fromRaw(value);
    // With scale 2, the value 1250 is multiplied by 100 and becomes raw 125000, which is 12.5.
    if (scale < 4) return fromRaw(checked(__int128(value) * pow10i(4 - scale)));
    return fromRaw(value / pow10i(scale - 4));
}

std::optional<Money> Money::parse(const QString& input) {
    QString t = input.trimmed();
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (t.isEmpty()) return std::nullopt;
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 ip = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, seenSep = false;
    for (; i < t.size(); ++i) {
        QChar c = t[i];
        // isDigit also accepts the digits of other scripts; the bound of 128 keeps the subtraction
        // of '0' within 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            int d = c.unicode() - '0';
            if (!seenSep) {
                ip = ip * 10 + d;
                // Tested at each digit, so ip cannot overflow however long the text is.
                if (ip > INT64_MAX / Scale) return std::nullopt;
            } else if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            }
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !seenSep) {
            seenSep = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    // Pads the decimals read to four: "12,5" has frac 5 and one digit, so frac becomes 5000 and
    // raw 125000.
    frac *= pow10i(4 - fracDigits);
    // The whole part is at most INT64_MAX / Scale, but its decimals may still
    // carry the value beyond the range ("922337203685477.9999").
    const __int128 raw = ip * Scale + frac;
    if (raw > INT64_MAX) return std::nullopt;
    return fromRaw(neg ? -int64_t(raw) : int64_t(raw));
}

Money Money::fromString(const QString& text) { return parse(text).value_or(Money()); }

Money Money::fromDouble(double v) {
    double r = std::round(v * Scale);
    // Written as a negated comparison so that NaN, for which comparisons are false, throws too.
    // The conversion to int64_t would be undefined beyond its range.
    if (!(std::fabs(r) < 9.2e18)) throw std::overflow_error(kOverflow);
    return fromRaw(int64_t(r));
}

QString Money::toString() const {
    int64_t a = m_raw < 0 ? -m_raw : m_raw;
    QString s = QString::number(a / Scale);
    int64_t f = a % Scale;
    if (f) {
        QString fs = QString::number(f).rightJustified(4, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0'))) fs.chop(1);
        s += QLatin1Char('.') + fs;
    }
    if (m_raw < 0) s.prepend(QLatin1Char('-'));
    return s;
}

QString Money::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    // The sign is later taken from the rounded value, so -0.004 at two decimals prints "0.00",
    // without a minus.
    Money r = roundDecimals(decimals);
    int64_t a = r.m_raw < 0 ? -r.m_raw : r.m_raw;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        QString fs = QString::number(a % Scale).rightJustified(4, QLatin1Char('0')).left(decimals);
        s += QLatin1Char('.') + fs;
    }
    if (r.m_raw < 0) s.prepend(QLatin1Char('-'));
    return s;
}

Money Money::truncDecimals(int n) const {
    if (n >= 4) return *this;
    if (n < 0) n = 0;
    int64_t unit = pow10i(4 - n);
    return fromRaw(m_raw / unit * unit); // C++ division truncates toward zero
}

Money Money::roundDecimals(int n) const {
    if (n >= 4) return *this;
    if (n < 0) n = 0;
    int64_t unit = pow10i(4 - n);
    // For 12.345 at two decimals, raw 123450 over unit 100 is 1234.5, rounded to 1235 and scaled
    // back to 123500.
    return fromRaw(checked(divHalfAway(m_raw, unit) * unit));
}

Money Money::mulRound(Money a, Money b, int decimals) {
    decimals = std::clamp(decimals, 0, 4);
    const int64_t unit = pow10i(4 - decimals);
    // The product of two raws carries Scale twice. Dividing by Scale and unit together rounds only
    // once: 2.5 × 0.5 at one decimal is 125000000 / 10000000 = 12.5, so 13, then raw 13000, or
    // 1.3.
    return fromRaw(checked(divHalfAway(__int128(a.m_raw) * b.m_raw, __int128(Scale) * unit) * unit));
}

Money Money::divRound(Money a, Money b, int decimals) {
    if (b.m_raw == 0) throw std::domain_error("Division par zéro");
    decimals = std::clamp(decimals, 0, 4);
    const int64_t unit = pow10i(4 - decimals);
    // The Scale of both raws cancels out, leaving a count of units: 2 / 3 at two decimals is 20000
    // × 100 / 30000, rounded to 67, then raw 6700.
    return fromRaw(checked(divHalfAway(__int128(a.m_raw) * pow10i(decimals), b.m_raw) * unit));
}

void Money::overflow() { throw std::overflow_error(kOverflow); }

Money operator*(Money a, Money b) { return Money::mulRound(a, b, 4); }

Money operator/(Money a, Money b) { return Money::divRound(a, b, 4); }
