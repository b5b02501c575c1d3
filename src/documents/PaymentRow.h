#pragma once
// The customer payment row a document keeps in FVCR (ID = prefix + the
// document's number): its amount and text by payment mode, and the one routine
// that replaces it. A document's row is its number AND its party: two parties
// may each hold a row of one number (documents brought from elsewhere, a
// number typed again after a deletion), and neither is ever touched for the
// other. The row is deleted under the number and party the document had when
// it was loaded and written under its current ones; a row whose amount is 0 is
// not written.
#include <optional>
#include <QDate>
#include <QString>
#include <QTime>
#include "platform/Money.h"

namespace fb {
class Connection;
}
class TDM;

// FVCR.LIBELLE holds 40 characters.
inline constexpr int kPaymentTextLength = 40;

// What the document's header holds for its payment.
struct PaymentInput {
    int mode = -1; // 0 "Espèce", 1 "Chèque", 2 "Terme", 3 "Virement", 4 "Versement", -1 none
    QString number; // the document's current number
    QDate today; // the session's "today"
    QString bank, reference; // BNQ, CHQ
    Money paidOnAccount; // MT_VERSE ("Terme")
    Money totalToPay;
};

struct PaymentRowValue {
    Money amount;
    QString text; // at most kPaymentTextLength characters
    int chq = 0; // 1 for a cheque
};

// TIME_VCR: one second after the document's time, in whole seconds, never past
// the end of its day (23:59:59 stays 23:59:59).
QTime PaymentRowTime(const QTime& now);

// The row a document of that mode keeps ("Terme": only the amount paid on account).
PaymentRowValue PaymentRowFor(const PaymentInput& in);

// The id of a document's row: prefix ("F" for sales invoices) + number.
inline QString PaymentRowId(const QString& prefix, const QString& number) { return prefix + number.trimmed(); }

// Everything the routine writes.
struct PaymentRowWrite {
    QString prefix = QStringLiteral("F");
    QString loadedNumber; // the number the document had when it was loaded (empty: none)
    QString number; // its current number
    qint64 partyId = 0; // ID_CLIENT
    // The party the document had when it was loaded, whose row is replaced
    // (none: partyId, the document's party has not changed).
    std::optional<qint64> loadedPartyId;
    QDate docDate; // DATE_VCR
    QTime time; // TIME_VCR of a new row (a row of the same day keeps its own)
    QString userName; // USERID
    QDate today; // DATEM
    PaymentRowValue row;
    bool supplier = false; // the supplier's row in FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR)
};

// Deletes the old row and inserts the new one (when its amount is not 0) on
// the data module's connection, without committing: the caller's writing step
// commits it together with the header. The new row keeps the time of the row
// it replaces when the document's date has not changed.
void ReplacePaymentRow(TDM& dm, const PaymentRowWrite& w);
// Deletes the document's row: that number, that party (deleting a document).
// `supplier`: the supplier's row in FVFR.
void DeletePaymentRow(fb::Connection& c, const QString& prefix, const QString& number, qint64 partyId, bool supplier);
