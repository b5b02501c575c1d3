#pragma once
// The document discount a document takes when it imports the lines of other
// documents (delivery notes, pro-formas, purchase orders): theirs when they
// agree, else a question naming which document carried which discount, asked
// before anything is written.
#include <QString>
#include <optional>
#include <utility>
#include <vector>
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace doc {

// A document's own discount: a percentage or an amount (TYPE_REM "G").
struct ImportDiscount {
    Money value;
    bool amount = false;
    bool operator==(const ImportDiscount&) const = default;
};

// "sans remise", "remise de 10.00 %", "remise de 150.00".
QString ImportDiscountText(const ImportDiscount& r);

// The discounts of the documents `ids` of `headerTable` (FENT_P, FENT_C ...),
// in the order given, with their numbers; a header without TYPE_REM gives a
// percentage.
std::vector<std::pair<QString, ImportDiscount>> SourceDiscounts(fb::Connection& c, const QString& headerTable,
                                                                const QList<int>& ids);

// What the importing document's discount becomes: theirs when they agree (one
// percentage for all, or amounts, which add up) and the document's own lines
// do not stand against it; unset when nothing changes; `question` set when the
// documents disagree, naming which carried which discount ("Proforma n° ",
// "Facture n° " are the words before the numbers).
struct ImportedDiscount {
    std::optional<ImportDiscount> set;
    QString question;
};
ImportedDiscount ImportedDiscountOf(const std::vector<std::pair<QString, ImportDiscount>>& sources,
                                    const ImportDiscount& own, bool ownHasLines, const QString& ownNumber,
                                    const QString& sourceWord, const QString& ownWord);

} // namespace doc
