/*
 * Settles which single discount a document carries once the lines of others are imported into it.
 * SourceDiscounts reads each source header, and ImportedDiscountOf weighs those discounts against
 * the document's own. The result holds a discount to set, a question to put, or neither; acting on
 * it is left to the caller, since nothing here writes or asks.
 */
#include "documents/ImportDiscount.h"

#include <QStringList>
#include "documents/DocTotals.h"
#include "fb/Query.h"
#include "platform/Format.h"

namespace doc {

QString ImportDiscountText(const ImportDiscount& r) {
    if (r.value.isZero()) return QStringLiteral("sans remise");
    return r.amount ? QStringLiteral("remise de ") + FormatCurrency(r.value).trimmed()
                    : QStringLiteral("remise de ") + r.value.toString(2) + QStringLiteral(" %");
}

std::vector<std::pair<QString, ImportDiscount>> SourceDiscounts(fb::Connection& c, const QString& headerTable,
                                                                const QList<int>& ids) {
    std::vector<std::pair<QString, ImportDiscount>> out;
    const bool kind = HeaderKeepsDiscountKind(headerTable);
    // the table name is the caller's constant, never typed
    fb::Query q(c,
                QStringLiteral("SELECT NOFACT, COALESCE(REMISE, 0)") +
                    (kind ? QStringLiteral(", TYPE_REM") : QString()) + QStringLiteral(" FROM ") + headerTable +
                    QStringLiteral(" WHERE ID_FACT=:ID"));
    for (const int id : ids) {
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        // An id without a header row is skipped, so the result can be shorter than ids. The kind
        // flag is tested before field 2 is read because that column is otherwise not in the
        // SELECT.
        if (!q.Eof())
            out.emplace_back(
                q.FieldByIndex(0).AsString().trimmed(),
                ImportDiscount{q.FieldByIndex(1).AsDecimal(), kind && DiscountIsAmount(q.FieldByIndex(2).AsString())});
        // Closed so that the same query can be opened again with the next id.
        q.Close();
    }
    return out;
}

ImportedDiscount ImportedDiscountOf(const std::vector<std::pair<QString, ImportDiscount>>& sources,
                                    const ImportDiscount& own, bool ownHasLines, const QString& ownNumber,
                                    const QString& sourceWord, const QString& ownWord) {
    ImportedDiscount out;
    bool any = false, agree = true;
    std::optional<ImportDiscount> first;
    Money amounts;
    // Every source is compared with the first. Percentages must be equal, while amounts may differ
    // because they are summed: 100.00 and 50.00 agree and give 150.00, but 10 % beside no discount
    // disagrees.
    for (const auto& [number, r] : sources) {
        any = any || !r.value.isZero();
        if (!first)
            first = r;
        else if (r.value.isZero() != first->value.isZero() || r.amount != first->amount ||
                 (!r.amount && r.value != first->value))
            agree = false;
        if (r.amount) amounts += r.value;
    }
    // This also covers an empty source list, so first holds a value wherever it is dereferenced
    // below.
    if (!any) return out; // nothing to bring
    if (agree) {
        if (first->amount) {
            // Amounts add up, to the document's own amount as well.
            if (own.value.isZero() || own.amount) {
                // An own amount of 20.00 and sources of 150.00 become 170.00. An own percentage
                // cannot be added to an amount and falls through to the question.
                out.set = ImportDiscount{own.value + amounts, true};
                return out;
            }
        } else if (!ownHasLines || own == *first) {
            // A percentage would also apply to the lines already present, so it is taken only when
            // there are none or when the document already carries the same one.
            out.set = *first;
            return out;
        }
    }
    QStringList rows;
    for (const auto& [number, r] : sources)
        rows << QStringLiteral("   ") + sourceWord + number + QStringLiteral(" : ") + ImportDiscountText(r);
    if (ownHasLines || !own.value.isZero())
        rows << QStringLiteral("   ") + ownWord + ownNumber + QStringLiteral(" : ") + ImportDiscountText(own);
    out.question = QStringLiteral("Les documents ne portent pas la même remise :\r") + rows.join(QStringLiteral("\r")) +
        QStringLiteral("\r\rLa facture ne porte qu'une remise : elle garderait la sienne (") + ImportDiscountText(own) +
        QStringLiteral(").\rVoulez-vous tout de même importer ?");
    return out;
}

} // namespace doc
