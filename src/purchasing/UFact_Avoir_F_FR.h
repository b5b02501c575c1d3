#pragma once
// The supplier financial credit note ("Avoir financier - Fournisseur"): the
// customer note's twin on FENT_AF_FR / FDET_AF_FR, entered with the sign 1
// (positive amounts), with the supplier's payment row in FVFR ("AF_F" +
// number), the supplier picker, the last prices of purchases, and the
// supplier's turnover and balance.
#include "salesdocs/UFact_Avoir_F.h"

// FENT_AF_FR / FDET_AF_FR, GEN_ID_FENT_AF_FR, dialogs "C" with sign 1, rights
// object "mnListAvoir_F_FR", payment row "AF_F" in FVFR.
DocKindConfig SupplierCreditNoteConfig();

class QLabel;

class TfrmFact_Avoir_F_FR : public TfrmFact_Avoir_F {
    Q_OBJECT
public:
    explicit TfrmFact_Avoir_F_FR(QWidget* parent = nullptr);

    // "Chiffre d'Affaire avec le fournisseur": purchases up to the typed date.
    void mnCAClick();
    // "Solde du fournisseur": the balance just after the note's time, so that
    // the note itself counts.
    void mnSoldeFourClick();
    Money LastTurnover, LastBalance;

    QLabel* lblTurnover = nullptr; // status panel of the turnover
    QLabel* lblBalance = nullptr; // status panel of the balance
    QMenu* PopMnFour = nullptr;
};
