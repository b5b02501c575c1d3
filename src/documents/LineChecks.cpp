/*
 * Decides whether a sales line may be written, testing stock, cost, credit, quota and amount. The
 * functions ending in Allows return true to go on and false to stop. For stock, SaleStockAllows
 * reads the settings, gets the figure from SaleStockOf and leaves the verdict to StockAllows.
 * CreditAllows reads the shared DocRunningTotal without changing it and hands back the total that
 * would follow.
 */
#include "documents/LineChecks.h"

#include <QDate>

#include "core/Settings.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "money/AverageCost.h"
#include "money/Figures.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/LineWriter.h"
#include "fb/Error.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace doc {

NumericFormat LinePriceFormat(const QString& table, const QString& caption) {
    return PriceFormat(caption, CheckedLineTable(table).priceDecimals);
}

NumericFormat LineQuantityFormat(bool negative) {
    NumericFormat f = QuantityFormat(WC().AmountDecimals);
    f.negative = negative;
    f.decimalsSetting = QStringLiteral("Nbre de décimales");
    return f;
}

void CheckLineRight(const QString& rightObject) {
    // An empty right skips the rights lookup. Nothing is returned, so a refusal reaches the caller
    // only through DenyWrite.
    if (!rightObject.isEmpty() && !DM()->CanWrite(rightObject, WC().CurrentUserId)) DenyWrite();
}

bool StockAllows(Money stock, Money quantity, Money oldQuantity, int action, const QString& lead,
                 const QString& message) {
    // A line lowered gives stock back: never a shortage, even where the
    // stock is already below zero.
    const Money taken = quantity - oldQuantity;
    // Only the increase is compared: with 5 in stock, a line going from 3 to 7 takes 4 and passes,
    // while 3 to 9 takes 6 and is short. Taking exactly what is left is allowed.
    if (!(taken > Money()) || !(stock < taken)) return true;
    const QString text = lead + QStringLiteral("\r\r") + message;
    if (action == 1) {
        InfoBox(text);
        return false;
    }
    if (action == 2)
        return MsgBox(text + QStringLiteral("\rVoulez-vous, tout de même, facturer ?"), mtConfirmation, mbYesNo) ==
            mrYes;
    // Action 0, or a value other than 1 and 2, lets the shortage pass without a message.
    return true;
}

Money SaleStockOf(fb::Connection& c, qint64 idArt, int idDepot) {
    if (WC().MultiDepot) {
        int depot = -1;
        try {
            depot = LineDepot(c, idDepot);
        } catch (const fb::Error&) {
            depot = -1; // no depot the line could be written with: the writer refuses it
        }
        // Without a usable depot the article's overall stock, read below, is used instead.
        if (depot > 0) {
            Figures f(c, WC().ExerciseYear);
            // A financial year that is not set falls back to the current calendar year.
            const int year = WC().ExerciseYear > 0 ? WC().ExerciseYear : QDate::currentDate().year();
            return f.DepotStockAt(idArt, depot, QDate(year, 12, 31));
        }
    }
    fb::Query q(c, QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    // An unknown article counts as zero stock.
    return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
}

bool SaleStockAllows(fb::Connection& c, const StockQuery& s) {
    if (s.sign == -1) return true;
    const WorkingContext& wc = WC();
    if (wc.StockShortageAction == 0) return true;
    // The stock passed in by the caller is the article's as a whole, so it cannot stand for a
    // single depot.
    const Money stock = !wc.MultiDepot && s.articleStock ? *s.articleStock : SaleStockOf(c, s.idArt, s.idDepot);
    // What the line held was taken from its own depot only: moved to another
    // depot, the line takes its whole quantity there.
    bool sameDepot = s.oldDepot == -2 || !wc.MultiDepot;
    if (!sameDepot) {
        // Both sides go through LineDepot so that a depot left at -1 and the same depot chosen
        // explicitly compare as equal.
        int now = -1, before = -1;
        try {
            now = LineDepot(c, s.idDepot);
            before = LineDepot(c, s.oldDepot);
        } catch (const fb::Error&) {}
        sameDepot = now == before;
    }
    const QString msg = wc.MultiDepot ? QStringLiteral("La Quantité en stock est insuffisante dans ce dépôt !")
                                      : QStringLiteral("La Quantité en stock est insuffisante !");
    // A line of 10 moved to another depot and raised to 12 takes 12 there, not 2.
    return StockAllows(stock, s.quantity, sameDepot ? s.oldQuantity : Money(), wc.StockShortageAction, s.title, msg);
}

bool BelowCostAllows(fb::Connection& c, const QString& kind, qint64 idArt, Money price, LinePrices prices, Money tva,
                     std::optional<Money> purchasePrice) {
    const bool sale = kind == KindSale;
    if (!sale && kind != KindDelivery && kind != KindProForma) return true;
    // Costs are brought to the basis of the price, so that a tax-inclusive price is not compared
    // with a pre-tax cost.
    auto cost = [&](Money m) { return prices == LinePrices::TaxInclusive ? TaxInclusiveUnitPrice(m, tva) : m; };
    if (sale) {
        const Money last = costing::LastPurchasePrice(c, idArt);
        // A last price of 0 means there is none to compare and leads on to P_HA. Once this
        // question is asked its answer is final, so the user does not get two in a row.
        if (!last.isZero() && cost(last) >= price)
            return MsgBox(
                       QStringLiteral("Le prix de vente est inférieur ou égal au dernier prix d'achat !\rContinuer ?"),
                       mtConfirmation, mbYesNo) == mrYes;
    }
    Money pHa;
    if (purchasePrice) {
        pHa = *purchasePrice;
    } else {
        fb::Query q(c, QStringLiteral("SELECT P_HA FROM FART WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.Open();
        if (q.Eof()) return true;
        pHa = q.FieldByIndex(0).AsDecimal();
    }
    // Equality asks too, and here a cost of 0 is not exempt: a line priced at 0 still brings the
    // question.
    if (!(cost(pHa) >= price)) return true;
    return MsgBox(QStringLiteral("Le prix de Vente est inférieur ou égal au prix d'Achat !\rVoulez-vous, tout de même, "
                                 "facturer ?"),
                  mtConfirmation, mbYesNo) == mrYes;
}

bool CreditAllows(int mp, int avoir, Money creditMax, Money partyBalance, Money change, CreditCheck& out) {
    out = CreditCheck{};
    // Filled before the early return, so the caller finds the present total in out even when the
    // ceiling does not apply.
    out.runningTotal = DocRunningTotal;
    if (mp != 2 || avoir == -1 || !(creditMax > Money(0))) return true;
    out.applies = true;
    out.runningTotal = DocRunningTotal + change;
    // With a balance of 600, a running total of 300 and a change of 50, the figure tested is 950.
    // After a refusal out still includes the change, so it may replace DocRunningTotal only when
    // the answer is true.
    return CeilingAllows(mp, avoir, creditMax, partyBalance + out.runningTotal);
}

bool QuotaAllows(qint64 idClient, qint64 idArt, Money quantity, Money oldQuantity, const QString& lead) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT QTE_C, QTE_P FROM T_QUOTA_CLT WHERE (ID_ART=:ID_ART) AND "
                               "(ID_CLIENT=:ID_CLIENT)"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
    q.Open();
    if (q.Eof()) return true;
    const Money planned = q.FieldByName(QStringLiteral("QTE_C")).AsDecimal();
    const Money taken = q.FieldByName(QStringLiteral("QTE_P")).AsDecimal();
    // The old quantity is taken off because QTE_P already counts it. With QTE_C 100, QTE_P 90 and
    // an old quantity of 10, a new quantity of 20 gives 100 and passes; 21 gives 101 and is
    // refused.
    if (!(planned > Money(0)) || !(planned < quantity + taken - oldQuantity)) return true;
    InfoBox(lead + QStringLiteral("\r\rCe client a dépassé la quantité prévue !\rQté prévue : ") + planned.toString());
    return false;
}

bool LineAmountWithinLimit(Money quantity, Money price) {
    // Two raw values multiplied carry the scale twice, so one is divided out: 2 × 3.50 is 20000 ×
    // 35000 / 10000 = 70000, or 7.00. The product can exceed 64 bits, hence the wider type.
    // Absolute values hold negative lines to the same limit.
    const __int128 amount = __int128(quantity.abs().raw()) * price.abs().raw() / Money::Scale;
    return amount <= kLineAmountLimit.raw();
}

QString LineAmountLimitMessage() {
    return QStringLiteral("Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser %1 !")
        .arg(LimitText(kLineAmountLimit, 2));
}

Money DepotStockAtYearEnd(qint64 idArt, int idDepot) {
    // Uses the shared connection and the depot exactly as given, without the LineDepot fallback of
    // SaleStockOf.
    Figures f(DM()->NARDEX, WC().ExerciseYear);
    const int year = WC().ExerciseYear > 0 ? WC().ExerciseYear : QDate::currentDate().year();
    return f.DepotStockAt(idArt, idDepot, QDate(year, 12, 31));
}

QString AlreadyOnInvoiceQuestion(int avoir) {
    return (avoir < 0 ? QStringLiteral("L'article est déjà inséré dans l'avoir !")
                      : QStringLiteral("L'article est déjà inséré dans la facture !")) +
        QStringLiteral("\rVoulez-vous l'ajouter une seconde fois ?");
}
} // namespace doc
