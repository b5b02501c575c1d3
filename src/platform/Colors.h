#pragma once
// Colours in the Windows form the database, the INI files and the till program
// share: a 32-bit integer $00BBGGRR (red in the low byte). Values with the high
// byte $FF are system colours (clBtnFace = $FF00000F, clWindow = $FF000005),
// taken from the application's palette. clNone and clDefault have no colour.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

namespace wincolor {
constexpr int32_t clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                  clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                  clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                  clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                  clMedGray = 0xA4A0A0;
constexpr int32_t clSystemColor = int32_t(0xFF000000u);
constexpr int32_t clWindow = clSystemColor | 5, clWindowText = clSystemColor | 8, clHighlight = clSystemColor | 13,
                  clHighlightText = clSystemColor | 14, clBtnFace = clSystemColor | 15,
                  clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17, clBtnText = clSystemColor | 18,
                  clBtnHighlight = clSystemColor | 20, clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24;
constexpr int32_t clNone = 0x1FFFFFFF, clDefault = 0x20000000;
} // namespace wincolor

// $00BBGGRR -> colour; system colours from the palette; clNone, clDefault and
// other unknown forms give an invalid colour.
QColor ColorFromWin(int32_t value);
// Colour -> $00BBGGRR (alpha dropped); an invalid colour gives clNone.
int32_t ColorToWin(const QColor& color);

// Reads "$00F2F2F2", "0x00F2F2F2", a decimal integer ("15921906", "-16777201")
// or a name ("clWhite", "clBtnFace", case ignored). nullopt on anything else.
std::optional<int32_t> ParseWinColor(const QString& text);
// The stored text of a colour integer: "$00F2F2F2".
QString WinColorToText(int32_t value);

// Text -> colour; def when the text cannot be read.
QColor ColorFromText(const QString& text, const QColor& def = QColor());
// Colour -> stored text ("$00F2F2F2").
QString ColorToText(const QColor& color);
