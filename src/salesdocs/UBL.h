#pragma once
// The delivery-note editor ("Bon de Livraison"): the document frame on
// FENT_L / FDET_L with the delivery note's words, its context menu, its party
// menu (last prices, the customer list on Ctrl+C) and its print menu. A
// delivery note moves no stock and carries no payment row.
//
// Opening protocol: create, set IdFact (-1: the greatest number), show
// modally, read Modified.
#include <memory>
#include "sales/DocumentEditor.h"

class TRptLayout;

class TFrmBL : public DocumentEditor {
    Q_OBJECT
public:
    explicit TFrmBL(QWidget* parent = nullptr);

    // The print menu (button "&Imprimer") and the party menu (button "C&lients").
    // The party menu is the frame's PopupClient.
    QMenu* PopupPrint = nullptr;
    QMenu *mnBL = nullptr, *mnClientMenu = nullptr, *mnPrintMenu = nullptr;
    // The print entries, on the print menu and on the context menu's print submenu.
    QAction *mnPrintQuorel = nullptr, *mnPrintBrunavel = nullptr, *mnPrintBL = nullptr, *mnPrintBLRef = nullptr,
            *mnPrintExcel = nullptr;
    QAction *mnPopPrintQuorel = nullptr, *mnPopPrintBL = nullptr, *mnPopPrintBrunavel = nullptr,
            *mnPopPrintExcel = nullptr;

    // Whether the customer-specific layout is offered: the registered company
    // name holds one of the installation's words (case-sensitive).
    static bool CustomerLayoutOffered();
    // The layout of a print entry, handed the shown note (and the tables where
    // the layout takes them). Class names: TfrmRptBL_Quorel, TfrmRptBL_Brunavel,
    // TfrmRptBL, TfrmRptBL_Ref.
    std::unique_ptr<TRptLayout> PrintLayout(const QString& className) const;
    // A print entry: the layout previewed, then freed.
    void PrintWith(const QString& className);

protected:
    void afterEditState() override;

private:
    void setCaptions();
    void buildNoteMenu();
    void buildClientMenu();
    void buildPrintMenu();
};

// The delivery note's opener (FENT_L): shows the note `id` (not above 0: the
// greatest number); true when the editor wrote anything.
bool OpenDeliveryNote(QWidget* parent, qint64 id);
