#pragma once
// The checks the line dialogs run before they write a sales line: stock,
// credit ceiling, last purchase price, client quota. Each one asks or tells
// the user through MsgBox and answers whether the line may go on.
#include <QString>
#include <optional>
#include "platform/Money.h"
#include "documents/SalesLine.h"
#include "ui/UEditHelpers.h"

namespace fb {
class Connection;
}

namespace doc {

// The unit price typed on a line of `table` (one of LineTables()): as many
// decimals as its P_UNIT column keeps, so that what is stored is what was
// typed; a price with more is refused with the field's message.
NumericFormat LinePriceFormat(const QString& table, const QString& caption = QStringLiteral("Prix Unitaire"));
// The quantity typed on a document's line (or a transfer's): as many decimals
// as the setting "Nbre de décimales" allows, which its refusal names.
NumericFormat LineQuantityFormat(bool negative);

// The editor's write right (empty: none asked); DenyWrite when refused.
void CheckLineRight(const QString& rightObject);

// Stock: a shortage is stock < quantity - oldQuantity where the line takes
// more than it held (a line lowered is never short). `action` is the
// dossier's StockShortageAction (0 nothing, 1 refuse, 2 ask); `lead` starts the
// message (the line's title), `message` is the shortage text.
bool StockAllows(Money stock, Money quantity, Money oldQuantity, int action, const QString& lead,
                 const QString& message);

// The stock check of a sales line, by depot: every road that writes or grows
// a line asks it before it writes. With several depots the stock is the
// depot's the line is written with (the line writer's LineDepot: the depot
// chosen, else the counter's depot), at the end of the financial year;
// with one, the article's. The line's old quantity counts only in the depot
// it was taken from. A shortage is told or asked as StockShortageAction says
// ("La Quantité en stock est insuffisante dans ce dépôt !" with several
// depots). Not checked for a credit note (sign -1).
struct StockQuery {
    qint64 idArt = -1;
    int idDepot = -1; // chosen; -1: the line writer's depot
    Money quantity; // the line's quantity once written (as typed, never signed)
    Money oldQuantity; // the line's quantity before (0: a new line)
    int oldDepot = -2; // the depot the old quantity was taken from; -2: the same depot
    int sign = 1; // the document's sign
    QString title; // the line's title, leading the message
    // The article's stock as the road read it with the article (one depot);
    // unset: read now.
    std::optional<Money> articleStock;
};
bool SaleStockAllows(fb::Connection& c, const StockQuery& s);
// The stock the check compares with: the depot's (several depots) or the article's.
Money SaleStockOf(fb::Connection& c, qint64 idArt, int idDepot);

// The below-cost question of a sales line at a price the user chose, asked
// once: on a sale (kind "V"), when the article's last purchase price is not 0
// and not below the price, « Le prix de vente est inférieur ou égal au
// dernier prix d'achat ! Continuer ? »; otherwise (and for the delivery note
// and the pro-forma), when its purchase price P_HA is not below the price,
// « Le prix de Vente est inférieur ou égal au prix d'Achat ! Voulez-vous, tout
// de même, facturer ? ». No refuses. A tax-inclusive price is compared with
// the cost made tax-inclusive at `tva`. Other kinds ask nothing.
// `purchasePrice`: the article's P_HA as the road read it (unset: read now).
bool BelowCostAllows(fb::Connection& c, const QString& kind, qint64 idArt, Money price, LinePrices prices, Money tva,
                     std::optional<Money> purchasePrice = std::nullopt);

// Credit ceiling, for a customer buying on credit: `change` is what the line
// adds to the document (its total less the total it had before an edit).
// True when the line may go on; `runningTotal` is then what DocRunningTotal
// becomes once the line is written. A refused line leaves it as it was.
struct CreditCheck {
    bool applies = false; // payment on credit, not a credit note, a ceiling above 0
    Money runningTotal; // DocRunningTotal + change
};
bool CreditAllows(int mp, int avoir, Money creditMax, Money partyBalance, Money change, CreditCheck& out);

// The client's quota: planned QTE_C above 0 and QTE_C < quantity + QTE_P -
// oldQuantity refuses with the quota message. No row: no limit.
bool QuotaAllows(qint64 idClient, qint64 idArt, Money quantity, Money oldQuantity, const QString& lead);

// The largest line amount (quantity × unit price) a line may carry: the
// document grids compute it with the discount in the engine's 64-bit
// decimals, which overflow beyond some 900 million. Typed lines and lines
// read from files are held to it alike.
inline constexpr Money kLineAmountLimit = Money::fromRaw(999999999900LL); // 99 999 999.99
bool LineAmountWithinLimit(Money quantity, Money price);
// "Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser 99 999 999.99 !"
QString LineAmountLimitMessage();

// The stock of an article in a depot at the end of the financial year.
Money DepotStockAtYearEnd(qint64 idArt, int idDepot);

// The question before a second line of an article already on a sales invoice
// (a credit note when `avoir` is -1).
QString AlreadyOnInvoiceQuestion(int avoir);
} // namespace doc
