/*
 * Builds an article's expiry batches from purchase lines and opening stock, then shares a stock
 * quantity out among them. The row text is grouped by the engine, and the grouped rows are
 * gathered per article and sorted in memory. The sharing walks a list from its front without
 * sorting it, so it depends on that order.
 */
#include "money/ExpiryBatches.h"

#include <algorithm>
#include "fb/Query.h"

// The join text ends with a space because WHERE follows %1 directly. :D and :ART exist only when
// their flag is set.
QString ExpiryBatchRowsSql(bool dated, bool oneArticle) {
    return QStringLiteral(
               "SELECT L.ID_ART, L.DLC, CAST(L.QTE * L.AVOIR AS NUMERIC(18,4)) AS QTE FROM FDET_H L %1"
               "WHERE L.QTE * L.AVOIR > 0%2 "
               "UNION ALL SELECT S.ID_ART, S.DLC, CAST(S.QTE AS NUMERIC(18,4)) FROM T_STK_INIT S WHERE S.QTE > 0%3")
        .arg(dated ? QStringLiteral("JOIN FENT_H E ON E.ID_FACT = L.ID_FACT ") : QString(),
             QString(dated ? QStringLiteral(" AND E.DFACT <= :D") : QString()) +
                 (oneArticle ? QStringLiteral(" AND L.ID_ART = :ART") : QString()),
             oneArticle ? QStringLiteral(" AND S.ID_ART = :ART") : QString());
}

std::unordered_map<qint64, std::vector<ExpiryBatch>> ReadExpiryBatches(fb::Query& rows) {
    std::unordered_map<qint64, std::vector<ExpiryBatch>> out;
    for (rows.Open(); !rows.Eof(); rows.Next()) {
        if (rows.FieldByIndex(0).IsNull()) continue;
        out[rows.FieldByIndex(0).AsInteger()].push_back(
            {rows.FieldByIndex(1).IsNull() ? QDate() : rows.FieldByIndex(1).AsDate(),
             rows.FieldByIndex(2).AsDecimal()});
    }
    rows.Close();
    for (auto& [article, batches] : out)
        std::stable_sort(batches.begin(), batches.end(), [](const ExpiryBatch& a, const ExpiryBatch& b) {
            // When just one of the two has a date, the undated one goes first.
            if (a.expiry.isValid() != b.expiry.isValid()) return !a.expiry.isValid();
            return a.expiry > b.expiry;
        });
    return out;
}

std::unordered_map<qint64, std::vector<ExpiryBatch>> ExpiryBatchesAt(fb::Connection& c, const QDate& date,
                                                                     qint64 article) {
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, DLC, SUM(QTE) FROM (") +
                    ExpiryBatchRowsSql(date.isValid(), article != -1) + QStringLiteral(") GROUP BY ID_ART, DLC"));
    // Bound under the same conditions that put the parameters in the text.
    if (date.isValid()) q.ParamByName(QStringLiteral("D")).AsDate(date);
    if (article != -1) q.ParamByName(QStringLiteral("ART")).AsInteger(article);
    return ReadExpiryBatches(q);
}

std::vector<ExpiryBatch> BatchesInStock(const std::vector<ExpiryBatch>& batches, Money stock) {
    std::vector<ExpiryBatch> out;
    Money remaining = stock;
    for (const ExpiryBatch& b : batches) {
        if (remaining <= Money()) break;
        // A negative quantity would otherwise raise what remains.
        if (b.quantity <= Money()) continue;
        out.push_back({b.expiry, std::min(b.quantity, remaining)});
        // May go below 0, which ends the loop: stock 10 over batches 4, 3, 8 gives 4, 3, 3.
        remaining -= b.quantity;
    }
    return out;
}
