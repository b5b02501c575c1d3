#pragma once
// A customer's limits on what he is sold, whichever road sells to him: the
// article quotas (T_QUOTA_CLT) and the credit ceiling (FCL.CREDIT_MAX).
//
// Quotas. Only the sales invoice's article lines (FDET, ID_ART above 0, CTL
// "1") count, and each counts its stored quantity (a credit note's negative
// quantity gives back) for the customer its document names. The line writer
// counts what it writes, the line store gives back what it deletes, and the
// roads that write a line's quantity or a document's customer themselves call
// the functions below inside their writing step. A customer without a quota
// row for the article has nothing counted; the quantity taken never goes
// below zero.
//
// Credit ceiling. A customer buying on credit ("Terme") may owe at most his
// ceiling (when above 0): what he will owe is his balance with the change
// written, tax included; CreditLimitAction 1 refuses, 2 asks, 0 lets it pass.
#include <QString>
#include <map>
#include <optional>
#include "platform/Money.h"
#include "documents/SalesLine.h"

namespace fb {
class Connection;
}

namespace doc {

// Whether the article lines of `table` count against the customer's quotas.
bool CountsQuota(const QString& table);
// The customer a document of `table` names (its header's ID_CLIENT); -1 when
// the table has no customer or the document is not found.
qint64 DocumentClient(fb::Connection& c, const QString& table, qint64 idFact);

// Adds `change` to the quantity the customer has taken of the article, never
// below zero; nothing without a quota row.
void CountQuota(fb::Connection& c, qint64 idClient, qint64 idArt, Money change);
// A stored line of document `idFact` changed its quantity by `change` (as
// stored): counted for the document's customer when the table counts.
void CountLineQuota(fb::Connection& c, const QString& table, qint64 idFact, qint64 idArt, Money change);
// CountLineQuota for the many lines one road writes: each document's
// customer, whether he has any quota row, and the statement read once.
class LineQuotaCounter {
public:
    LineQuotaCounter(fb::Connection& c, const QString& table);
    ~LineQuotaCounter();
    LineQuotaCounter(const LineQuotaCounter&) = delete;
    LineQuotaCounter& operator=(const LineQuotaCounter&) = delete;
    void count(qint64 idFact, qint64 idArt, Money change);

private:
    struct Impl;
    Impl* d;
};
// Line `num`, about to be deleted, gives back what it counted.
void GiveBackLineQuota(fb::Connection& c, const QString& table, qint64 idFact, int num);
// Every article line of the document counts (sign 1: a road that wrote them
// without the line writer) or gives back (sign -1: the document is deleted).
void CountDocumentQuota(fb::Connection& c, const QString& table, qint64 idFact, int sign);
// The sales invoices of ids firstId..lastId, just written in one batch (an
// exchange file), count their article lines at once.
void CountSalesQuotaBetween(fb::Connection& c, qint64 firstId, qint64 lastId);
// The document now names `toClient` where it named `fromClient`: what its
// lines counted moves from the one to the other.
void MoveDocumentQuota(fb::Connection& c, const QString& table, qint64 idFact, qint64 fromClient, qint64 toClient);

// The quantities the document's counted lines hold, per article (empty for a
// table that does not count).
std::map<qint64, Money> DocumentQuotaQuantities(fb::Connection& c, const QString& table, qint64 idFact);

// Quantities per article that a road is about to add to a customer's
// invoice: false, with the quota message of the first article they would take
// past its quota, when one would.
bool QuotasAllow(qint64 idClient, const std::map<qint64, Money>& adds);

// The ceiling rule: `owed` is what the customer will owe once the change is
// written. True when the change may go on (after the question of action 2).
bool CeilingAllows(int mp, int avoir, Money creditMax, Money owed);
// The ceiling of customer `idClient`, read with his balance as stored now,
// for a change that makes him owe `growth` more (tax included); a change that
// does not grow what he owes always passes.
bool CustomerCeilingAllows(fb::Connection& c, qint64 idClient, int mp, int avoir, Money growth);
// The tax-inclusive amount of a stored line (as the line dialogs total it),
// or of the same line at another quantity (typed, without sign) or unit
// price; 0 for a line not found or a table without prices.
Money StoredLineTotal(fb::Connection& c, const QString& table, qint64 idFact, int num);
Money StoredLineTotalAt(fb::Connection& c, const QString& table, qint64 idFact, int num, std::optional<Money> quantity,
                        std::optional<Money> price = std::nullopt);
// The tax-inclusive amount of all the document's article lines, each totalled
// as above, or of the same lines at another VAT rate.
Money StoredLinesTotal(fb::Connection& c, const QString& table, qint64 idFact, std::optional<Money> vat = std::nullopt);
// The document's total as its header stores it (what the customer owes for it
// on credit); 0 for a document not found.
Money StoredDocumentTotal(fb::Connection& c, const QString& table, qint64 idFact);

} // namespace doc
