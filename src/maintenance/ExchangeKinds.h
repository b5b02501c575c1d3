#pragma once
// The kinds an exchange file carries and the tables each one reads and
// writes. Table and generator names come only from here: a caller's names
// that do not match the kind's are refused.
#include <QString>

namespace exch {

struct ExchangeKind {
    const char* kind; // "V", "P", "L", "H", "C", "A"
    const char* headerTable; // FENT ... ; FART for articles
    const char* lineTable; // FDET ... ; empty for articles
    const char* generator; // ids of the headers (articles: GEN_ID_ART)
    const char* rightObject; // the menu item whose write right the import needs
    bool supplier; // party in FFR (ID_FOUR), else FCL (ID_CLIENT)
    int numberWidth; // NOFACT padded on the left with "0"
    const char* exportCaption;
    const char* importCaption;
    const char* label; // in the cross-kind questions
};

// The kind of that letter; null for anything else.
const ExchangeKind* ExchangeKindOf(const QString& kind);

inline QString Str(const char* s) { return QString::fromUtf8(s); }

} // namespace exch
