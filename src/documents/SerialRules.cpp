/*
 * Works out where a serialised unit stands from its rows in T_NO_SERIE and decides whether one
 * more event may be recorded. StateOf reduces the rows to net counts, Refusal turns those counts
 * into a message or an empty string, and Record calls Refusal before it inserts. Nothing is cached
 * between calls, so removing rows, as FreeSaleSerials does, is enough to change the next answer.
 */
#include "documents/SerialRules.h"

#include <stdexcept>

#include "fb/Query.h"
#include "platform/Format.h"

namespace serials {

SerialState StateOf(fb::Connection& c, const QString& serial) {
    SerialState s;
    int counts[5] = {0, 0, 0, 0, 0};
    fb::Query q(c,
                QStringLiteral("SELECT TYPE_ID, NOFACT, DFACT, ID_ART FROM T_NO_SERIE WHERE NO_SERIE=:NO_SERIE "
                               "ORDER BY DFACT, ID_FACT"));
    q.ParamByName(QStringLiteral("NO_SERIE")).AsString(serial);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int type = int(q.FieldByIndex(0).AsInteger());
        // A type outside 0 to 4 has no slot in counts, so its row is skipped before the index is
        // used.
        if (type < 0 || type > 4) continue;
        ++counts[type];
        // Rows arrive by date, then document id, so each row overwrites an older one of its type
        // and the latest remains.
        if (type == kBought) {
            s.purchaseNo = q.FieldByIndex(1).AsString().trimmed();
            s.purchaseDate = q.FieldByIndex(2).AsDate();
            s.purchaseArticle = q.FieldByIndex(3).AsInteger();
        } else if (type == kSold) {
            s.saleNo = q.FieldByIndex(1).AsString().trimmed();
            s.saleDate = q.FieldByIndex(2).AsDate();
        } else if (type == kAdjusted) {
            s.adjustedNo = q.FieldByIndex(1).AsString().trimmed();
            s.adjustedDate = q.FieldByIndex(2).AsDate();
        }
    }
    // Bought once, sold once and returned by the customer gives bought = 1 − 0 = 1 and sold = 1 −
    // 1 = 0: the unit can be sold again.
    s.bought = counts[kBought] - counts[kReturnedToSupplier];
    s.sold = counts[kSold] - counts[kReturnedByCustomer];
    s.adjusted = counts[kAdjusted];
    return s;
}

QString Refusal(fb::Connection& c, const QString& serial, int type) {
    const SerialState s = StateOf(c, serial);
    // Returned only when the net count is above 0, which takes at least one sale row, so the
    // number and date are then filled.
    const QString sold = QStringLiteral("Ce n° de série a déjà été saisi pour la vente N° ") + s.saleNo +
        QStringLiteral("  Du ") + FormatDate(s.saleDate);
    const QString bought = QStringLiteral("Ce n° de série a déjà été saisi pour l'achat N° ") + s.purchaseNo +
        QStringLiteral("  Du ") + FormatDate(s.purchaseDate);
    const QString notBought = QStringLiteral("Ce n° de série n'a pas été saisi dans un achat");
    switch (type) {
    case kBought:
        if (s.bought > 0) return bought;
        if (s.sold > 0) return sold;
        return QString();
    case kSold:
        if (s.sold > 0) return sold;
        if (s.bought <= 0) return notBought;
        return QString();
    case kAdjusted:
        // Adjustments have no opposite type to net against, so one existing row refuses another.
        if (s.adjusted > 0)
            return QStringLiteral("Ce n° de série a déjà été saisi pour la vente N° ") + s.adjustedNo +
                QStringLiteral("  Du ") + FormatDate(s.adjustedDate);
        if (s.bought <= 0) return notBought;
        return QString();
    case kReturnedByCustomer:
        if (s.sold <= 0) return QStringLiteral("Ce n° de série n'a pas été vendu : il ne peut pas être retourné !");
        return QString();
    case kReturnedToSupplier:
        if (s.bought <= 0) return notBought;
        if (s.sold > 0) return sold;
        return QString();
    default: return QStringLiteral("Type de n° de série inconnu");
    }
}

void Record(fb::Connection& c, bool purchase, qint64 idFact, int type, qint64 idArt, const QString& serial) {
    const QString refusal = Refusal(c, serial, type);
    if (!refusal.isEmpty()) throw std::runtime_error(refusal.toStdString());
    // INSERT ... SELECT copies the number, date and party from the document's own header row, so
    // the caller passes only its id.
    fb::Query q(c,
                QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT, DFACT, ID_TIERS) "
                               "SELECT ID_FACT, :TYPE_ID, :ID_ART, :NO_SERIE, NOFACT, DFACT, %1 FROM %2 "
                               "WHERE ID_FACT=:ID_FACT")
                    .arg(purchase ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"),
                         purchase ? QStringLiteral("FENT_H") : QStringLiteral("FENT")));
    q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(type);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("NO_SERIE")).AsString(serial.left(30));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    // No header row means the SELECT yields nothing; without this test the serial would be dropped
    // silently.
    if (q.ExecSQL() == 0) throw std::runtime_error("Le document du n° de série n'existe plus.");
}

// ID_FACT alone does not tell a sales header from a purchase one, so the type list limits the
// deletion to sold and customer-returned rows.
void FreeSaleSerials(fb::Connection& c, qint64 idFact) {
    fb::Query q(c, QStringLiteral("DELETE FROM T_NO_SERIE WHERE ID_FACT=:ID_FACT AND TYPE_ID IN (:SOLD, :RETURNED)"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("SOLD")).AsInteger(kSold);
    q.ParamByName(QStringLiteral("RETURNED")).AsInteger(kReturnedByCustomer);
    q.ExecSQL();
}

} // namespace serials
