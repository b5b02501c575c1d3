#pragma once
// The article selection the article and stock listings share: a family kept or
// a family left out, a designation prefix and the initial letters chosen in the
// catalogue. The condition is made of fixed fragments whose values are bound:
// the families are integers, the prefix matches its quotes, % and _ as
// themselves, and the letters compare without regard to case.
#include <QString>
#include <QStringList>
#include <optional>
#include "reports/Listing.h"

namespace fb {
class Query;
}

struct ArticleSelection {
    qint64 IdFam = -1; // -1: every family
    qint64 IdFamEx = -1; // a family left out (only when no family is kept)
    QString DesigFilter; // the designation's beginning (trimmed when used)
    QString Letters; // the initial letters, "ABZ"; empty: no letter filter

    // The condition on the articles of `alias` ("A" for "A.DESIG"; empty: the
    // bare columns); empty when nothing is chosen. Parameters SEL_*.
    QString condition(const QString& alias = QString()) const;
    // Binds the parameters `condition` named.
    void bind(fb::Query& q) const;
};

// "(A) AND (B) ..." of the non-empty conditions; empty when all are.
QString AllOf(const QStringList& conditions);
// " WHERE " + the condition, or nothing.
QString WhereClause(const QString& condition);

// A listing of articles: the selection's fields under their hand-over names
// (IdFam, IdFamEx, DesigFilter, Letters) and the question on hidden articles.
class TRptArticleListing : public TRptListing {
    Q_OBJECT
public:
    explicit TRptArticleListing(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ArticleSelection Selection;
    // "Voulez-vous imprimer les articles cachés ?": unset, the listings that
    // ask it ask once per instance (the command line takes No).
    std::optional<bool> PrintHidden;

protected:
    // The answer, asked when needed.
    bool printHidden();
};
