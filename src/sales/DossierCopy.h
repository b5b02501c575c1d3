#pragma once
// The copy of a sales invoice into another dossier's database of the same
// financial year ("Transférer la facture vers un autre dossier").
//
// The target gets the invoice under its own next number and a new id, with
// tax-inclusive prices and no VAT (the target keeps its prices as the dossier's
// prices with the VAT in them): each article line names the target's article of
// the same upper-case designation and reference, created when missing (with a
// barcode of its own when the source's is taken there); the customer is the
// target's of the same upper-case name, created when missing. The lines go
// through the documents' line writer (an article line leaves the target's
// depot); the header's figures come from the target's totals rule over the
// lines as stored there, and its payment row is the one the invoice editor
// writes for its payment mode, so the target's editor, lists and balances read
// one amount: the source's, even where the source's discount, taken on the
// tax-inclusive lines, would come to a few cents less (it is then given as an
// amount). No serial number is copied: a serial is sold only after it was
// bought in the same dossier, so the source's serials stay where they are.
//
// Everything runs in the target connection's transaction: the caller commits
// it, and anything thrown before leaves the target as it was once the
// connection is dropped.
#include <QDate>
#include <QString>
#include <QTime>
#include "platform/Money.h"

namespace fb {
class Connection;
}

namespace doccopy {

// The EAN-13 check digit of 12 digits (weights 1, 3, 1, 3 ... from the left).
int Ean13CheckDigit(const QString& twelveDigits);

// An in-house EAN-13 ("9898585" + a five-digit counter + the check digit) that
// no article of the target holds yet; the counter follows the last five
// characters of the target's greatest barcode.
QString DossierNewBarcode(fb::Connection& target);

// The user of that name in the target dossier and whether he may write the
// sales invoices there (the supervisor may; no rights row: allowed).
struct TargetUser {
    bool found = false;
    int id = -1;
    bool mayWrite = false;
};
TargetUser TargetUserRights(fb::Connection& target, const QString& userName, bool supervisor);

struct CopyInput {
    qint64 idFact = -1; // the invoice in the source
    Money remise; // the editor's document discount (REMISE)
    int targetUserId = -1; // FCL.ID_USER of a customer created in the target
    QDate today;
};

struct CopyResult {
    qint64 id = -1; // ID_FACT in the target
    QString number; // NOFACT in the target
    Money totalToPay; // what the target's invoice asks
    int articlesCreated = 0;
    bool clientCreated = false;
};

// Writes the copy into the target's open transaction (no commit). Database
// errors pass on (fb::Error).
CopyResult CopyInvoice(fb::Connection& source, fb::Connection& target, const CopyInput& in);

} // namespace doccopy
