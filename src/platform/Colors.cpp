/*
 * Converts colours between Windows integers, their text forms and QColor. Reading runs from text
 * through ParseWinColor to an integer, then through ColorFromWin to a colour; writing goes back
 * through ColorToWin and WinColorToText. System colours are looked up in the application's palette
 * at the moment of conversion, so the same integer can give another colour once the palette
 * changes.
 */
#include "platform/Colors.h"
#include <QGuiApplication>
#include <QPalette>

using namespace wincolor;

namespace {

struct NamedColor {
    const char* name;
    int32_t value;
};

constexpr NamedColor kNames[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clBtnHighlight", clBtnHighlight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clNone", clNone},
    {"clDefault", clDefault},
};

// `index` is the low byte of a system colour. Unlisted indexes, 15 (clBtnFace) among them, take
// the button colour, so a system value never yields an invalid colour.
QColor systemColor(int index) {
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: return pal.color(QPalette::Active, QPalette::Base); // window background
    case 7: // menu text
    case 8: return pal.color(QPalette::Active, QPalette::Text); // window text
    case 2:
    case 13: return pal.color(QPalette::Active, QPalette::Highlight);
    case 9:
    case 14: return pal.color(QPalette::Active, QPalette::HighlightedText);
    case 16: return pal.color(QPalette::Active, QPalette::Mid); // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return pal.color(QPalette::Active, QPalette::ButtonText);
    case 20: return pal.color(QPalette::Active, QPalette::Light);
    case 21: return pal.color(QPalette::Active, QPalette::Shadow);
    case 22: return pal.color(QPalette::Active, QPalette::Midlight);
    case 23: return pal.color(QPalette::Active, QPalette::ToolTipText);
    case 24: return pal.color(QPalette::Active, QPalette::ToolTipBase);
    case 1:
    case 4:
    case 10:
    case 11: return pal.color(QPalette::Active, QPalette::Window);
    default: return pal.color(QPalette::Active, QPalette::Button); // button face and the rest
    }
}

} // namespace

QColor ColorFromWin(int32_t value) {
    const uint32_t v = uint32_t(value);
    // Tested before the general high-byte check below, which would refuse system colours too.
    // $FF000005 gives index 5, the window background.
    if ((v & 0xFF000000u) == 0xFF000000u) return systemColor(int(v & 0xFF));
    if (v & 0xFF000000u) return QColor(); // clNone, clDefault, palette-relative forms
    // Red sits in the low byte: clMaroon, $000080, gives red 128, green 0, blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// A system colour does not survive the round trip: clWindow read by ColorFromWin comes back as the
// plain RGB the palette held then, no longer tied to it.
int32_t ColorToWin(const QColor& color) {
    if (!color.isValid()) return clNone;
    const QColor c = color.toRgb();
    return int32_t(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

std::optional<int32_t> ParseWinColor(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    for (const NamedColor& n : kNames)
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.value;
    bool ok = false;
    QString hex;
    if (text.startsWith(QLatin1Char('$')))
        hex = text.mid(1);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = text.mid(2);
    // A null `hex` means that no prefix was found, and the text is read as decimal below.
    if (!hex.isNull()) {
        if (hex.isEmpty() || hex.size() > 8) return std::nullopt;
        // Each character is checked because toUInt alone would also accept a sign or a second
        // "0x".
        for (QChar c : hex)
            if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))))
                return std::nullopt;
        const uint32_t v = hex.toUInt(&ok, 16);
        return ok ? std::optional<int32_t>(int32_t(v)) : std::nullopt;
    }
    const qlonglong v = text.toLongLong(&ok, 10);
    // The range spans signed and unsigned 32-bit forms, since both can spell the same bits:
    // "-16777201" and "4278190095" each give $FF00000F.
    if (!ok || v < INT32_MIN || v > UINT32_MAX) return std::nullopt;
    return int32_t(uint32_t(v));
}

QString WinColorToText(int32_t value) {
    // The unsigned cast keeps system colours, negative as int32_t, from printing with a minus
    // sign. clRed, 255, becomes "$000000FF".
    return QLatin1Char('$') + QString::number(uint32_t(value), 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

QColor ColorFromText(const QString& text, const QColor& def) {
    const auto v = ParseWinColor(text);
    // `def` covers unreadable text only: "clNone" parses, so it gives an invalid colour rather
    // than `def`.
    return v ? ColorFromWin(*v) : def;
}

QString ColorToText(const QColor& color) { return WinColorToText(ColorToWin(color)); }
