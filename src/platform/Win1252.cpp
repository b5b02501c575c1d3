/*
 * Decoding looks a byte up in kHigh, and encoding searches the same table backwards through
 * toByte, which encode and canEncode share, so the two agree on what fits. Bytes outside
 * 0x80..0x9F equal their code points and need no table. Each of the 256 bytes decodes to a
 * character that encodes back to that byte.
 */
#include "platform/Win1252.h"

namespace {
// 0x80..0x9F; 0 = undefined in the code page
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int toByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == c) return 0x80 + i;
    // U+0081 gives byte 0x81, but U+0080 is refused, as that byte belongs to the euro sign.
    if (c >= 0x80 && c <= 0x9F && !kHigh[c - 0x80]) return c; // undefined slots map to themselves
    return -1;
}
} // namespace

namespace win1252 {
QString decode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80])
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(b));
    }
    return out;
}

QByteArray encode(const QString& text, bool* ok) {
    QByteArray out;
    out.reserve(text.size());
    bool good = true;
    for (QChar c : text) {
        int b = toByte(c.unicode());
        if (b < 0) {
            // A character beyond U+FFFF is two QChars, so it leaves two '?'.
            good = false;
            b = '?';
        }
        out.append(char(b));
    }
    if (ok) *ok = good;
    return out;
}

bool canEncode(const QString& text) {
    for (QChar c : text)
        if (toByte(c.unicode()) < 0) return false;
    return true;
}
} // namespace win1252
