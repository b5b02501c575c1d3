/*
 * Builds the SQL fragments and captions that place articles under families, with kNoFamily for
 * those FFAM does not hold. The heading list, the selected id and the filter must apply the same
 * test, a look-up of the FFAM row, or an article would be counted under one heading and filtered
 * under another.
 */
#include "reports/FamilyRows.h"

namespace famrows {

QString NoFamilyCaption() { return QStringLiteral("(sans famille)"); }

QString FamilyLabel(qint64 idFam, const QString& libelle) {
    if (idFam == kNoFamily) return NoFamilyCaption();
    return QString::number(idFam) + QStringLiteral(" . ") + libelle.trimmed();
}

QString NoFamilyCaptionValue() {
    return QStringLiteral("CAST('%1' AS TYPE OF COLUMN FFAM.LIBELLE)").arg(NoFamilyCaption());
}

namespace {
// Null both when ID_FAM is null and when it names no FFAM row.
QString familyRowOf(const QString& art) {
    return QStringLiteral("(SELECT FIRST 1 FF.ID_FAM FROM FFAM FF WHERE FF.ID_FAM = %1.ID_FAM)").arg(art);
}
} // namespace

QString ListedFamily(const QString& art) {
    return QStringLiteral("COALESCE(%1, %2)").arg(familyRowOf(art)).arg(kNoFamily);
}

QString ListedFamilies(bool one, const QString& adjustments) {
    if (one) return QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM WHERE ID_FAM = :ID_FAM");
    QString last;
    if (!adjustments.isEmpty()) {
        QString text = adjustments;
        // Doubled quotes keep an apostrophe from ending the SQL literal: l'an becomes l''an.
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        last = QStringLiteral(" UNION ALL SELECT %1, CAST('%2' AS TYPE OF COLUMN FFAM.LIBELLE), 2 FROM RDB$DATABASE")
                   .arg(kAdjustments)
                   .arg(text);
    }
    return QStringLiteral(
               "SELECT ID_FAM, LIBELLE FROM (SELECT ID_FAM, LIBELLE, 0 AS LAST_ONE FROM FFAM UNION ALL "
               "SELECT %1, %2, 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM FART NF WHERE NOT EXISTS "
               "(SELECT 1 FROM FFAM FF WHERE FF.ID_FAM = NF.ID_FAM))%3) ORDER BY LAST_ONE, LIBELLE, ID_FAM")
        .arg(kNoFamily)
        .arg(NoFamilyCaptionValue())
        .arg(last);
}

QString InListedFamily(const QString& art, qint64 idFam) {
    if (idFam != kNoFamily) return QStringLiteral("%1.ID_FAM = :ID_FAM").arg(art);
    // :ID_FAM stays in this branch too, so the caller binds it in either case.
    return QStringLiteral("(%1 IS NULL AND CAST(:ID_FAM AS INTEGER) = %2)").arg(familyRowOf(art)).arg(kNoFamily);
}

} // namespace famrows
