/*
 * Builds the delivery-note window on top of the shared document editor: it rewords the frame's
 * controls, regroups its context menu and adds the print entries. A layout entry leads to
 * PrintWith, which asks PrintLayout for the layout object, already told the shown IdFact, and runs
 * it. The menu builders share PopupMenu1 and depend on the constructor's order, as the first one
 * strips entries that are put back later. OpenDeliveryNote shows the window modally and reports
 * whether anything was written.
 */
#include "salesdocs/UBL.h"

#include "salesdocs/DocExport.h"
#include "sales/DocExchange.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "core/WorkingContext.h"
#include "printing/URptBL.h"
#include "printing/RunLayout.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

// Hints and captions of the window's controls.
void hint(QWidget* w, const char* text) { w->setToolTip(QString::fromUtf8(text)); }

// The menu owns the new action, and the object name is what buildNoteMenu later uses with
// findChild to get the exchange entries back. Changing a name here and not there would hand over a
// null action.
QAction* entry(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

// Moves a frame action into a submenu under the kind's caption.
void moveTo(QMenu* from, QMenu* to, QAction* a, const char* caption) {
    // The same action object is moved, so its connections and its enabled state stay as the frame
    // set them. Without the removal it would show in both menus.
    from->removeAction(a);
    a->setText(QString::fromUtf8(caption));
    to->addAction(a);
}

} // namespace

TFrmBL::TFrmBL(QWidget* parent) : DocumentEditor(DeliveryNoteConfig(), parent) {
    setObjectName(QStringLiteral("FrmBL"));
    setWindowTitle(QStringLiteral("Bon de Livraison"));
    setCaptions();
    // The context menu: "Bon de Livraison", "Client", "&Imprimer", "&Fermer".
    buildNoteMenu();
    buildClientMenu();
    buildPrintMenu();
    // buildNoteMenu removed the old separators and the close entry, so both are added again here,
    // after the three submenus, to end up at the bottom.
    PopupMenu1->addSeparator();
    mnClose->setText(QStringLiteral("&Fermer"));
    PopupMenu1->addAction(mnClose);
    noDefaultButtons();
}

// The delivery note's words on the frame's labels, hints and buttons.
void TFrmBL::setCaptions() {
    lDFact->setText(QStringLiteral("Date : "));
    lCdClient->setText(QStringLiteral("Client : "));
    lNB->setText(QStringLiteral("N.B : "));

    hint(btnPrior, "B.L précédent");
    hint(btnNext, "B.L suivant");
    hint(btnNew, "Nouveau B.L");
    hint(btnEdit, "Modifier les informations");
    hint(btnDelFact, "Supprimer le B.L");
    hint(btnSave, "Valider les informations");
    hint(btnCancel, "Annuler les modifications");
    hint(btnFind, "Chercher un B.L");
    hint(btnArticle, "Afficher l'écran des articles");
    hint(btnClient, "Afficher l'écran des clients");
    hint(btnMenu, "Afficher un menu contextuel");
    hint(btnClose, "Quitter cet écran");
    hint(btnFindClient, "Sélectionner un client");
    hint(btnCalend, "Afficher le calendrier");
    hint(edDFact, "Double-cliquer pour afficher le calendrier");
    hint(btnAddLine, "insérer une nouvelle ligne facture");
    hint(btnDelLine, "Supprimer une ligne facture");
    hint(btnModifLine, "Modifier la ligne du Bon");
    hint(btnDecal_Up, "Décaler la ligne vers le haut");
    hint(btnDecal_Down, "Décaler la ligne vers le bas");
    hint(btnPrint, "Imprimer la facture ou le bon de livraison");
    btnArticle->setText(QStringLiteral("A&rticles"));
    btnClient->setText(QStringLiteral("C&lients"));
    btnMenu->setText(QStringLiteral("&Menu..."));
    btnPrint->setText(QStringLiteral("&Imprimer"));
}

// The context menu's "Bon de Livraison" submenu: the frame's document
// commands moved under it, the line commands, the line inserts, search,
// exchange files and the grid's commands.
void TFrmBL::buildNoteMenu() {
    QMenu* popup = PopupMenu1;
    // actions() returns a copy of the list, so removing entries from the menu does not disturb the
    // loop.
    for (QAction* a : popup->actions())
        if (a->isSeparator()) popup->removeAction(a);
    mnBL = new QMenu(QStringLiteral("Bon de Livraison"), popup);
    mnBL->setObjectName(QStringLiteral("mnBL"));
    popup->removeAction(mnNew);
    popup->removeAction(mnSave);
    moveTo(popup, mnBL, mnEdit, "Modifier le BL");
    moveTo(popup, mnBL, mnDelFact, "Supprimer le BL");
    moveTo(popup, mnBL, mnCancel, "Annuler les modifications");
    mnBL->addSeparator();
    // The line entries run the line bar's buttons, so they follow their states.
    const struct {
        const char* name;
        const char* caption;
        QPushButton* button;
    } lineEntries[] = {{"mnModifLine", "Modifier la ligne", btnModifLine},
                       {"mnDelLine", "Supprimer une &ligne", btnDelLine},
                       {"mnDecal_Up", "Décaler la ligne vers le haut", btnDecal_Up},
                       {"mnDecal_Down", "Décaler la ligne vers le bas", btnDecal_Down}};
    for (const auto& l : lineEntries) {
        QAction* a = entry(mnBL, l.name, l.caption);
        // The button pointer is copied to a local so that the lambda holds it by value;
        // `lineEntries` is gone once this method returns.
        QPushButton* b = l.button;
        connect(a, &QAction::triggered, this, [b] {
            if (b->isEnabled()) b->click();
        });
    }
    // The frame's line inserts, under the note's submenu.
    popup->removeAction(mnExtras->menuAction());
    mnBL->addMenu(mnExtras);
    mnBL->addSeparator();
    moveTo(popup, mnBL, mnFind, "Chercher un BL");
    mnBL->addSeparator();
    // Exchange files.
    entry(mnBL, "mnExporte", "Exporter le B.L");
    entry(mnBL, "mnImporter", "Importer des B.Ls");
    AttachDocExchange(*this, QStringLiteral("L"), mnBL->findChild<QAction*>(QStringLiteral("mnExporte")),
                      mnBL->findChild<QAction*>(QStringLiteral("mnImporter")));
    mnBL->addSeparator();
    moveTo(popup, mnBL, mnConfigGrid, "Configurer la grille");
    moveTo(popup, mnBL, mnChooseFields, "Sélectionner les champs");
    moveTo(popup, mnBL, mnDefaultGrid, "Afficher la grille par défaut");
    popup->removeAction(mnClose);
    popup->addMenu(mnBL);
}

// The context menu's "Client" submenu: the frame's party menu entries (the
// "C&lients" button's menu).
void TFrmBL::buildClientMenu() {
    QMenu* popup = PopupMenu1;
    popup->removeAction(mnLastPrice);
    mnClientMenu = popup->addMenu(QStringLiteral("Client"));
    mnClientMenu->setObjectName(QStringLiteral("mnClientMenu"));
    mnClientMenu->addAction(mnLastPrice);
    mnClientMenu->addAction(mnClients);
}

// The print menu under "&Imprimer", and the context menu's print submenu.
void TFrmBL::buildPrintMenu() {
    QMenu* popup = PopupMenu1;
    PopupPrint = new QMenu(this);
    PopupPrint->setObjectName(QStringLiteral("PopupPrint"));
    mnPrintQuorel = entry(PopupPrint, "mnPrintQuorel", "Bon de Livraison Quorel");
    mnPrintBrunavel = entry(PopupPrint, "mnPrintBrunavel", "Bon de Livraison  Brunavel");
    mnPrintBL = entry(PopupPrint, "mnPrintBL", "Bon de Livraison");
    mnPrintBLRef = entry(PopupPrint, "mnPrintBLRef", "Bon de Livraison avec Références");
    mnPrintExcel = entry(PopupPrint, "mnPrintExcel", "vers Excel");
    mnPrintMenu = popup->addMenu(QStringLiteral("&Imprimer"));
    mnPrintMenu->setObjectName(QStringLiteral("mnPrintMenu"));
    mnPopPrintQuorel = entry(mnPrintMenu, "mnPopPrintQuorel", "Bon de Livraison Quorel");
    mnPopPrintBL = entry(mnPrintMenu, "mnPopPrintBL", "Bon de Livraison");
    mnPopPrintBrunavel = entry(mnPrintMenu, "mnPopPrintBrunavel", "Bon de Livraison  Brunavel");
    mnPopPrintExcel = entry(mnPrintMenu, "mnPopPrintExcel", "Vers MS Excel");
    // Shown once, when the window is made.
    const bool quorel = WC().OptQuorelLayouts;
    const bool customer = CustomerLayoutOffered();
    // Each optional layout has two entries, one per print menu, and both must be hidden together
    // or it would stay reachable through the other menu.
    mnPrintQuorel->setVisible(quorel);
    mnPopPrintQuorel->setVisible(quorel);
    mnPrintBrunavel->setVisible(customer);
    mnPopPrintBrunavel->setVisible(customer);
    const struct {
        QAction* action;
        const char* layout;
    } prints[] = {{mnPrintQuorel, "TfrmRptBL_Quorel"},
                  {mnPopPrintQuorel, "TfrmRptBL_Quorel"},
                  {mnPrintBrunavel, "TfrmRptBL_Brunavel"},
                  {mnPopPrintBrunavel, "TfrmRptBL_Brunavel"},
                  {mnPrintBL, "TfrmRptBL"},
                  {mnPopPrintBL, "TfrmRptBL"},
                  {mnPrintBLRef, "TfrmRptBL_Ref"}};
    for (const auto& p : prints) {
        const QString layout = QLatin1String(p.layout);
        connect(p.action, &QAction::triggered, this,
                [this, layout] { RunAction([this, layout] { PrintWith(layout); }); });
    }
    // The note as a spreadsheet laid out like its paper.
    AttachDocExport(*this, {mnPrintExcel, mnPopPrintExcel});
    // The menu opens at the button's lower left corner: point (0, height) in the button's
    // coordinates, turned into screen coordinates.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { PopupPrint->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
}

bool TFrmBL::CustomerLayoutOffered() { return WC().CompanyStatutHas(WC().CustomerLayoutWords); }

// Builds a fresh layout for each call and passes its ownership to the caller. An unknown class
// name gives null, which PrintWith takes as nothing to print. The names must match the texts in
// the `prints` table of buildPrintMenu letter for letter.
std::unique_ptr<TRptLayout> TFrmBL::PrintLayout(const QString& className) const {
    std::unique_ptr<TDocNoteLayout> layout;
    if (className == QLatin1String("TfrmRptBL_Quorel"))
        layout = std::make_unique<TfrmRptBL_Quorel>();
    else if (className == QLatin1String("TfrmRptBL_Brunavel")) {
        layout = std::make_unique<TfrmRptBL_Brunavel>();
        // The customer-specific layout reads the tables it is given.
        layout->HeaderTable = HeaderTable;
        layout->DetailTable = DetailTable;
    } else if (className == QLatin1String("TfrmRptBL"))
        layout = std::make_unique<TfrmRptBL>();
    else if (className == QLatin1String("TfrmRptBL_Ref"))
        layout = std::make_unique<TfrmRptBL_Ref>();
    else
        return nullptr;
    // Reached by the four known layouts alike; without it the layout would not be told which note
    // is shown.
    layout->IdFact = IdFact;
    return layout;
}

// Goes on only when the change button is enabled and the note has an id; with IdFact at 0 or -1
// nothing happens. The layout is freed at the end of this method, so it must not be needed after
// RunLayout returns.
void TFrmBL::PrintWith(const QString& className) {
    // Printing is offered on a saved note in browse state, as "change" is.
    if (!btnEdit->isEnabled() || IdFact <= 0) return;
    std::unique_ptr<TRptLayout> layout = PrintLayout(className);
    if (!layout) return;
    RunLayout(*layout, this);
}

void TFrmBL::afterEditState() {
    // Printing follows "change": a saved note in browse state.
    const bool print = btnEdit->isEnabled();
    btnPrint->setEnabled(print);
    // The entries start as null pointers and are made in buildPrintMenu, so the test lets this
    // hook run before that. The two spreadsheet entries are not in this list; they were handed to
    // AttachDocExport.
    for (QAction* a :
         {mnPrintQuorel, mnPrintBrunavel, mnPrintBL, mnPrintBLRef, mnPopPrintQuorel, mnPopPrintBL, mnPopPrintBrunavel})
        if (a) a->setEnabled(print);
}

// An id above 0 also sets FromList: 42 opens note 42 as chosen from a list, while 0 or -1 leaves
// FromList false and lets the editor go to the greatest number. The window lives on the stack, so
// Modified is read before it is destroyed, and the modal result itself is not used.
bool OpenDeliveryNote(QWidget* parent, qint64 id) {
    TFrmBL frm(parent);
    frm.IdFact = id;
    frm.FromList = id > 0;
    ShowModal(&frm);
    return frm.Modified;
}
