#pragma once
// Article routines shared by the article windows and the document pickers.
#include <QString>
#include "platform/Money.h"

class QVariant;
// A grid value as an amount (the model gives NUMERIC columns as Money) and as text.
Money ArtMoneyOf(const QVariant& v);
QString ArtTextOf(const QVariant& v);

// The deletion of an article, one routine for the article record, the article
// list and the document picker: refused with its error box when a line or a
// stock table names the article (TDM::ArticleIsUsed); else two questions, then
// in one writing step the article's extra codes and satellite rows (client
// prices, quotas, bracket prices, promotions, empty per-depot rows, shelf-board
// cells) and the article itself. True when deleted.
bool AskAndDeleteArticle(qint64 idArt);
// The rows of that writing step (no question, no commit).
void DeleteArticleRows(qint64 idArt);

// Price shown as "Prix TTC" and on the single label: the selling price with its
// VAT as the counter sells it (TaxInclusiveUnitPrice, to the nearest cent) and
// the oil tax.
Money ArtPriceTTC(Money pVente, Money tva, Money txHuile);
// The margin of a price over the purchase price in percent, rounded to four
// decimals; 0 when the purchase price (or the price, when `zeroWithoutPrice`) is 0.
Money ArtMargin(Money pHa, Money price, bool zeroWithoutPrice);
// The price given by a margin over the purchase price, cut to two decimals.
Money ArtPriceFromMargin(Money pHa, Money margin);
