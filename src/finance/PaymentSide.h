#pragma once
// What differs between customer payments (FVCR) and supplier payments (FVFR):
// tables, columns, generator, rights and the words of the messages. The payment
// window and the payment lists are written once and take one of these.
#include <QDate>
#include <QString>
#include <optional>
#include "platform/Money.h"

struct PaymentSide {
    bool customer = true;
    QString table; // FVCR, FVFR
    QString idField; // ID_VCR, ID_VFR
    QString partyField; // ID_CLIENT, ID_FOUR
    QString dateField; // DATE_VCR, DATE_VFR
    QString timeField; // TIME_VCR, TIME_VFR
    QString generator; // GEN_ID_VCR, GEN_ID_VFR
    QString partyTable; // FCL, FFR
    QString oneListRight; // mnListVCR, mnListVFR: the window and the one-party list
    QString globalListRight; // mnListVRS_Glob_C, mnListVRS_Glob_F
    QString oldRight; // FACT_OLD_VCR, FACT_OLD_VFR: saved payments may change
    QString code; // "C", "F"
    // The refusal to delete a row a document wrote, in the payment window and
    // in the one-party list.
    QString generatedDelete;
    // The refusal to delete in the one-party list without the right to change
    // saved payments.
    QString listRightDelete;
    bool chequeDetails = true; // cheque number, bank and drawer
};

const PaymentSide& CustomerPayments();
const PaymentSide& SupplierPayments();
inline const PaymentSide& PaymentsOf(bool customer) { return customer ? CustomerPayments() : SupplierPayments(); }

// The messages the payment windows and lists share.
inline const QString kRightRefusesChange = QStringLiteral("Sécurité : Le Versement ne peut pas être modifié !");
inline const QString kRightRefusesDelete = QStringLiteral("Sécurité : Le Versement ne peut pas être supprimé !");
inline const QString kGeneratedNoChange =
    QStringLiteral("Ce versement est généré automatiquement ! \rModification impossible.");
// The long refusal that points to the invoice's payment mode.
inline const QString kGeneratedNoDeleteLong = QStringLiteral(
    "Ce versement est généré automatiquement ! \r\rSuppression impossible.\rSi vous voulez le supprimer, changer le "
    "mode de paiement à Terme de la facture qui l'a généré et enregistrer.");
inline const QString kGeneratedNoDeleteShort =
    QStringLiteral("Ce versement est généré automatiquement ! \rSuppression impossible.");
inline const QString kConfirmDelete = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// Whether the current user may change saved payments of the side: without a
// rights row he may.
bool MayChangeSavedPayments(const PaymentSide& side);
// Deletes one payment row entered by hand in a writing step; false when the
// step failed (the data module told why).
// Rows and total of the side's payments dated from `from` to `to` (both days
// included), of one party (none: of all parties), in one statement.
struct PaymentFigures {
    int count = 0;
    Money total;
};
PaymentFigures PaymentTotals(const PaymentSide& side, std::optional<qint64> idParty, const QDate& from,
                             const QDate& to);
bool DeletePaymentRow(const PaymentSide& side, qint64 id);
