/*
 * Turns the chosen families, designation prefix and initial letters into an SQL condition, then
 * supplies its values. condition() writes named parameters and bind() fills them by repeating the
 * same tests, so the selection must stay unchanged between the two calls. The listing class
 * exposes the same fields for hand-over.
 */
#include "reports/ArticleSelection.h"

#include "fb/Query.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

namespace {

QString selColumn(const QString& alias, const char* name) {
    return alias.isEmpty() ? QLatin1String(name) : alias + QLatin1Char('.') + QLatin1String(name);
}

// Upper-cases, drops punctuation and repeats, and keeps first-seen order: "b-aB" gives "BA".
// condition() and bind() both number SEL_L0, SEL_L1 from this result, so they agree on count and
// order.
QString letterList(const QString& letters) {
    QString l;
    for (const QChar ch : letters.toUpper())
        if (ch.isLetterOrNumber() && !l.contains(ch)) l += ch;
    return l;
}

} // namespace

QString ArticleSelection::condition(const QString& alias) const {
    QStringList parts;
    // A kept family makes the excluded one irrelevant, so at most one family parameter exists.
    if (IdFam != -1)
        parts << selColumn(alias, "ID_FAM") + QStringLiteral(" = :SEL_FAM");
    else if (IdFamEx != -1)
        parts << selColumn(alias, "ID_FAM") + QStringLiteral(" <> :SEL_FAM_EX");
    if (!DesigFilter.trimmed().isEmpty())
        parts << selColumn(alias, "DESIG") + QStringLiteral(" LIKE :SEL_DESIG ESCAPE '\\'");
    const QString letters = letterList(Letters);
    if (!letters.isEmpty()) {
        QStringList params;
        for (int i = 0; i < letters.size(); ++i) params << QStringLiteral(":SEL_L%1").arg(i);
        parts << QStringLiteral("UPPER(SUBSTRING(%1 FROM 1 FOR 1)) IN (%2)")
                     .arg(selColumn(alias, "DESIG"), params.join(QStringLiteral(", ")));
    }
    return AllOf(parts);
}

void ArticleSelection::bind(fb::Query& q) const {
    if (IdFam != -1)
        q.ParamByName(QStringLiteral("SEL_FAM")).AsInteger(IdFam);
    else if (IdFamEx != -1)
        q.ParamByName(QStringLiteral("SEL_FAM_EX")).AsInteger(IdFamEx);
    const QString filter = DesigFilter.trimmed();
    // The closing % is added after escaping, so it remains a wildcard: "AB" binds "AB%".
    if (!filter.isEmpty())
        q.ParamByName(QStringLiteral("SEL_DESIG")).AsString(TListFrame::likeEscaped(filter) + QLatin1Char('%'));
    const QString letters = letterList(Letters);
    for (int i = 0; i < letters.size(); ++i)
        q.ParamByName(QStringLiteral("SEL_L%1").arg(i)).AsString(letters.mid(i, 1));
}

QString AllOf(const QStringList& conditions) {
    QStringList kept;
    // The parentheses keep an OR inside one condition from regrouping with the ANDs around it.
    for (const QString& c : conditions)
        if (!c.trimmed().isEmpty()) kept << QLatin1Char('(') + c + QLatin1Char(')');
    return kept.join(QStringLiteral(" AND "));
}

QString WhereClause(const QString& condition) {
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

TRptArticleListing::TRptArticleListing(fb::Connection* conn, QObject* owner) : TRptListing(conn, owner) {
    bindInteger(QStringLiteral("IdFam"), &Selection.IdFam);
    bindInteger(QStringLiteral("IdFamEx"), &Selection.IdFamEx);
    bind(QStringLiteral("DesigFilter"), &Selection.DesigFilter, Text::Trimmed);
    bind(QStringLiteral("Letters"), &Selection.Letters, Text::Upper);
    bind(QStringLiteral("PrintHidden"), &PrintHidden);
}

bool TRptArticleListing::printHidden() {
    // An unattended run stores No without opening the dialog; either way the stored answer
    // prevents a second question.
    if (!PrintHidden)
        PrintHidden = !Unattended &&
            MsgBox(QStringLiteral("Voulez-vous imprimer les articles cachés ?"), mtConfirmation, mbYes | mbNo) == mrYes;
    return *PrintHidden;
}
