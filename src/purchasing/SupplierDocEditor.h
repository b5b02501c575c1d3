#pragma once
// What the supplier-side document editors share (the purchase order, the
// pro-forma request): the supplier's fields under their own names, the line
// bar's title, the status panels of the supplier's turnover and balance, the
// print menu ending with the spreadsheet export, the frame's "Extras ..." at
// the end of the pop-up menu, the "Fournisseur ..." menu (also under the
// supplier button), and the pseudo-lines they insert at the current line.
#include "sales/DocumentEditor.h"

class QMenu;

class SupplierDocEditor : public DocumentEditor {
    Q_OBJECT
public:
    QLabel* lblCA = nullptr; // status: the supplier's turnover
    QLabel* lblSolde = nullptr; // status: the supplier's balance
    QMenu* mnPrintMenu = nullptr; // under the print button
    QAction* mnToExcel = nullptr;
    QAction *mnCAFour = nullptr, *mnSoldeFour = nullptr, *mnSitFour = nullptr, *mnMajFour = nullptr;

    // The supplier's balance at the document's date, end of day (status and box).
    void ShowSupplierBalance();
    // The supplier's turnover up to the date typed (status and box).
    void mnCAFourClick();

protected:
    SupplierDocEditor(const DocKindConfig& config, QWidget* parent);

    // The bold title of the line bar, before the print button.
    void addLinesTitle(const QString& text);
    // The status panels of the turnover and the balance.
    void addSupplierStatus();
    // The print menu, empty: the kind adds its layouts, then finishPrintMenu.
    void startPrintMenu();
    // "Vers MS Excel" at the end of the print menu; the print button opens it.
    void finishPrintMenu();
    // The frame's "Extras ..." at the end of the pop-up menu, holding the
    // kind's inserts.
    void placeExtrasMenu(std::initializer_list<QAction*> kept);
    // The pop-up menu's "Fournisseur ..." (turnover, balance, statement to
    // come, supplier list), also opened by the supplier button.
    QMenu* addSupplierMenu();
    // A line without article (ID_ART -1, AVOIR -1, zero amounts) at the
    // current line, at the end without one, on a saved document in browse
    // state; the line is located afterwards.
    void insertLineAtCurrent(const QString& desig, const QString& ctl);

private:
    bool supplierCode(qint64& id) const;
};
