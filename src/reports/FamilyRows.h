#pragma once
// The families the article and family listings print under. An article whose
// family row is missing (an id FFAM does not hold, -1, none) is never left
// out: it is listed under a family line of its own, "(sans famille)", after
// the families of FFAM.
#include <QString>

namespace famrows {

// The id the articles without a family row are listed under.
inline constexpr qint64 kNoFamily = -1;
// "(sans famille)"
QString NoFamilyCaption();
// SQL: that caption as a value of FFAM.LIBELLE's type.
QString NoFamilyCaptionValue();

// A family's heading in the cumulated listings, "12 . BOISSONS"; the articles
// without a family row under "(sans famille)" alone.
QString FamilyLabel(qint64 idFam, const QString& libelle);

// SQL: the family an article (table alias `art`) is listed under: its ID_FAM
// when FFAM holds it, else kNoFamily.
QString ListedFamily(const QString& art);
// The id of a row listed after the families: the documents' discounts and
// roundings that no family carries (SalesAdjustments).
inline constexpr qint64 kAdjustments = -2;

// SQL: the families to list, as ID_FAM and LIBELLE: those of FFAM by name (and
// id), then "(sans famille)" when an article has no family row, then, with
// `adjustments`, a last row kAdjustments captioned `adjustments` (a text of
// the program's own). With `one`, the family :ID_FAM alone.
QString ListedFamilies(bool one = false, const QString& adjustments = {});
// SQL: the condition that an article (alias `art`) is listed under the family
// :ID_FAM, `idFam` being the value bound there.
QString InListedFamily(const QString& art, qint64 idFam);

} // namespace famrows
