#pragma once
// Fixed-point amount with four decimals (a 64-bit count of ten-thousandths).
// Amounts and quantities never go through double.
#include <QString>
#include <cstdint>
#include <optional>
#include <compare>

class Money {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    constexpr Money(int v) : m_raw(int64_t(v) * Scale) {}
    constexpr Money(long v) : m_raw(int64_t(v) * Scale) {}
    constexpr Money(long long v) : m_raw(int64_t(v) * Scale) {}

    static constexpr Money fromRaw(int64_t raw) {
        Money m;
        m.m_raw = raw;
        return m;
    }
    // Exact value of an integer scaled by 10^scale (as the engine stores NUMERIC).
    // Extra digits beyond four decimals are cut toward zero.
    static Money fromScaled(int64_t value, int scale);
    // Parses "-1234.5678", "1 234.50", "12,5" (comma accepted as decimal separator),
    // "+3". Digits beyond the fourth decimal are cut. nullopt on anything else.
    static std::optional<Money> parse(const QString& text);
    // Parse or 0.
    static Money fromString(const QString& text);
    // Only for values that really are floating (never amounts from the database).
    static Money fromDouble(double v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    // Shortest decimal text: "12.5", "-3", "0.0001"; "." separator, no grouping.
    QString toString() const;
    // Fixed number of decimals (0..4), rounded half away from zero, "." separator.
    QString toString(int decimals) const;
    int64_t integerPart() const { return m_raw / Scale; }

    // Cuts (never rounds) to n decimals (0..4), toward zero.
    Money truncDecimals(int n) const;
    // Rounds half away from zero to n decimals (0..4).
    Money roundDecimals(int n) const;

    Money abs() const { return m_raw < 0 ? -*this : *this; }
    bool isZero() const { return m_raw == 0; }

    // Sums, differences and negations beyond the range of an amount throw
    // std::overflow_error ("Dépassement de capacité numérique"): they never wrap.
    Money operator-() const {
        if (m_raw == INT64_MIN) overflow();
        return fromRaw(-m_raw);
    }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    friend Money operator+(Money a, Money b) {
        int64_t r = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &r)) overflow();
        return fromRaw(r);
    }
    friend Money operator-(Money a, Money b) {
        int64_t r = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r)) overflow();
        return fromRaw(r);
    }
    // Product and quotient keep four decimals, rounded half away from zero.
    friend Money operator*(Money a, Money b);
    friend Money operator/(Money a, Money b); // throws std::domain_error on division by zero
    // a × b and a ÷ b rounded once, half away from zero, from the exact value to
    // n decimals (0..4); divRound throws std::domain_error on division by zero.
    // Both throw std::overflow_error beyond the range of an amount.
    static Money mulRound(Money a, Money b, int decimals);
    static Money divRound(Money a, Money b, int decimals);
    Money& operator*=(Money o) { return *this = *this * o; }
    Money& operator/=(Money o) { return *this = *this / o; }

    friend constexpr bool operator==(Money a, Money b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_raw <=> b.m_raw; }

private:
    [[noreturn]] static void overflow(); // throws std::overflow_error
    int64_t m_raw = 0;
};

// Free form used throughout the program.
inline Money TruncDecimals(int n, Money v) { return v.truncDecimals(n); }
