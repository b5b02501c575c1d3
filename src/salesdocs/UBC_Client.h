#pragma once
// The customer order editor ("Bon de Commande Client"): the document frame on
// FENT_C_CLT / FDET_C_CLT. Ids come from the delivery notes' generator, numbers
// follow a sequence of their own; the totals carry no oil tax nor stamp duty,
// and the line discount comes off each line as the grid shows it (the header
// stores the net HT, MTREMISE stays 0); no payment row.
// It prints the filled order form or an empty one for the customer to fill in.
//
// Opening protocol: create, set IdFact (not above 0: the greatest number) and
// FromList, show modally, read Modified.
#include "sales/DocumentEditor.h"

class QMenu;

// The order kind ("T"): FENT_C_CLT / FDET_C_CLT, GEN_ID_FENT_L, 5 digits,
// rights object "mnBC_C", net line amounts (no discount counted apart), no
// stamp duty, no oil tax, no payment row.
DocKindConfig CustomerOrderConfig();

class TfrmBC_Client : public DocumentEditor {
    Q_OBJECT
public:
    explicit TfrmBC_Client(QWidget* parent = nullptr);

    QLabel* lBanner = nullptr; // "BON  DE  COMMANDE CLIENT"
    QMenu* PrintMenu = nullptr; // under btnPrint
    QAction *mnPrintBC_Client = nullptr, *mnPrintBC_Client_Empty = nullptr, *mnPrintExcel = nullptr;
    // The "Extras ..." insertions at the current line (the lines from it on move
    // down by one): a sub-total, a blank line, a text through the text dialog.
    // They carry no amount: the totals are not computed again.
    void mnInsS_TotClick();
    void mnInsBlankLineClick();
    void mnInsLabelClick();

    // The order form of the shown order, filled (1) or empty (0), in the preview.
    void PrintOrderForm(int filled);
    // How the print commands hand the layout over (tests replace the preview).
    std::function<void(qint64 idFact, int filled)> PreviewForm;

protected:
    void insertPseudoLine(const QString& ctl, const QString& desig);
    int insertionPlace();
    void extraHeaderValues(QVariantMap& values, bool creating) override;
    void afterShow() override;
    void afterEditState() override;
    // The line dialogs get no customer: an order takes no quota, checks no
    // credit and applies no customer prices, so deleting its line gives none back.
    qint64 partyId() const override { return 0; }
};
