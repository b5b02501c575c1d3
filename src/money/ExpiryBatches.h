#pragma once
// The expiry dates an article's stock holds. A batch is what came in under
// one expiry date: the year's purchase lines bought (QTE x AVOIR above 0) and
// the opening stock's rows (carried in by the closing with their dates),
// undated ones together as one batch. The stock is made of the batches
// undated first, then newest expiry first: each holds what is left of the
// stock up to its own quantity. The list of expired articles, the closing's
// opening stock and the line dialog's dates read them so.
#include <QDate>
#include <QString>
#include <unordered_map>
#include <vector>
#include "platform/Money.h"

namespace fb {
class Connection;
class Query;
} // namespace fb

struct ExpiryBatch {
    QDate expiry; // invalid: no expiry date
    Money quantity;
};

// Rows ID_ART, DLC, QTE, one per purchase line bought dated on or before :D
// and per opening-stock row above 0 (whatever :D: the opening comes first);
// every purchase line bought, whatever its date, without `dated`; of the
// article :ART alone when `oneArticle`.
QString ExpiryBatchRowsSql(bool dated = true, bool oneArticle = false);

// The batches of `rows` (a query whose fields are ID_ART, DLC and the batch's
// summed quantity, grouped by article and expiry), each article's in the
// stock's order: undated first, then newest expiry first.
std::unordered_map<qint64, std::vector<ExpiryBatch>> ReadExpiryBatches(fb::Query& rows);

// Every article's batches up to `date` (all of them when it is invalid), in
// the stock's order; of `article` alone when it is not -1.
std::unordered_map<qint64, std::vector<ExpiryBatch>> ExpiryBatchesAt(fb::Connection& c, const QDate& date,
                                                                     qint64 article = -1);

// What each batch of `batches` (in the stock's order) holds of `stock`:
// nothing when the stock is 0 or below; what the batches do not account for
// (stock that came in by moves) is left out.
std::vector<ExpiryBatch> BatchesInStock(const std::vector<ExpiryBatch>& batches, Money stock);
