// The main window's menu, toolbar and keyboard shortcuts. Every menu item is
// one QAction named after its component (the rights object); its toolbar button
// and its shortcut trigger that same action, so whatever hides or refuses the
// item also refuses the button and the key.
#include "core/UMain.h"
#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

#include "ui/Modal.h"
#include "core/UAbout.h"
#include "core/UCalendar.h"
#include "core/UChangePassWord.h"
#include "core/UConnect.h"
#include "core/UConnectedUsers.h"
#include "core/UDossier.h"
#include "core/UExercice.h"
#include "core/UListUsers.h"
#include "core/UOptions.h"
#include "core/UPassWord.h"
#include "core/USecure.h"
#include "core/UStartup.h"
#include "core/UVendors.h"
#include "core/UDM.h"
#include "ui/UMsgBox.h"
#include "core/URecalcStock.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/SafeFiles.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"

namespace {

// One line of the menu tree: a parent ("" = the menu bar), the component name
// (empty = a separator), the caption, the Tag, and whether it opens a sub-menu.
// Every item of the menu bar has its own Alt+letter ("&" in its caption).
struct MenuDef {
    // A row must stand below the row of its parent: BuildMenu looks the parent up among the
    // sub-menus already built, and a parent not found there puts the item on the menu bar itself.
    const char* parent;
    const char* name;
    const char* caption;
    // Becomes the action's "Tag" property. It is only the starting value: SetTillModeTags later
    // switches some items between 0 and 300.
    int tag;
    // A row with true gets a QMenu and no handler, so it is left out of the loops that bind
    // handlers and disable items without one.
    bool submenu;
};

// The order of the rows is the order on screen. Names must be unique without regard to case, since
// they become hash keys and a second one would replace the first. Three levels is the limit
// (mnpVente, then Client1, then mnListVCR): MenuItems goes no deeper, so the rights would not
// reach an item on a fourth.
constexpr MenuDef kMenu[] = {
    {"", "mnpFichier", "&Fichier", 0, true},
    {"mnpFichier", "mnConnexion", "Co&nnexion", 0, false},
    {"mnpFichier", "mnSelectDossier", "Sélectionner un &Dossier", 0, false},
    {"mnpFichier", "", "-", 0, false},
    {"mnpFichier", "mnSaisies", "&Saisies et Mises à jour", 0, true},
    {"mnSaisies", "mnListClient", "&Clients", 0, false},
    {"mnSaisies", "mnComm", "Co&mmerciaux", 0, false},
    {"mnSaisies", "mnFam_Fcl", "Familles C&lients", 0, false},
    {"mnSaisies", "", "-", 0, false},
    {"mnSaisies", "mnFournisseur", "&Fournisseurs", 0, false},
    {"mnSaisies", "", "-", 0, false},
    {"mnSaisies", "mnListArt", "&Articles", 0, false},
    {"mnSaisies", "mnFamille", "Familles A&rticles", 0, false},
    {"mnSaisies", "mnListEmballage", "&Emballages", 0, false},
    {"mnSaisies", "mnMarques", "Mar&ques", 0, false},
    {"mnSaisies", "mnDepots", "Dé&pôts", 0, false},
    {"mnSaisies", "", "-", 0, false},
    {"mnSaisies", "mnChauffeur", "C&hauffeurs", 0, false},
    {"mnSaisies", "mnCamions", "Cam&ions", 0, false},
    {"mnSaisies", "mnFam_Dep", "Familles Dépe&nses", 0, false},
    {"mnSaisies", "mnWilaya", "&Wilayas", 0, false},
    {"mnSaisies", "", "-", 0, false},
    {"mnSaisies", "mnDossier", "&Dossiers", 0, false},
    {"mnpFichier", "mnListDep", "Saisie des Dé&penses", 0, false},
    {"mnpFichier", "mnCompRD", "Comparatif &Recettes/Dépenses", 0, false},
    {"mnpFichier", "mnExportToCentral", "&Exporter pour centralisation", 0, false},
    {"mnpFichier", "", "-", 0, false},
    {"mnpFichier", "mnChangerImage", "Changer l'image d'&accueil", 0, false},
    {"mnpFichier", "mnRestaurerImage", "Res&taurer l'image d'accueil", 0, false},
    {"mnpFichier", "", "-", 0, false},
    {"mnpFichier", "mnMEP", "&Mise en page", 0, false},
    {"mnpFichier", "mnPrint", "&Imprimer", 0, false},
    {"mnpFichier", "Configurationdelimprimante1", "&Configuration de l'imprimante", 100, false},
    {"mnpFichier", "", "-", 0, false},
    {"mnpFichier", "mnClose", "&Quitter", 100, false},

    {"", "mnpVente", "&Ventes", 0, true},
    {"mnpVente", "mnListFact", "&Listing des factures", 0, false},
    {"mnpVente", "mnSuiviClient", "S&uivi clients", 0, false},
    {"mnpVente", "mnListVRS_Glob_C", "Listing des &versements clients - Global", 0, false},
    {"mnpVente", "", "-", 0, false},
    {"mnpVente", "mnFact", "&Facture de Vente", 0, false},
    {"mnpVente", "mnV_Comptoir", "Vente au c&omptoir", 0, false},
    {"mnpVente", "mnAvoir", "Facture d'&Avoir", 0, false},
    {"mnpVente", "mnListAvoir_F", "Avoir Fi&nancier", 0, false},
    {"mnpVente", "mnNet_R", "Saisie des Nets &Réels", 0, false},
    {"mnpVente", "", "-", 0, false},
    {"mnpVente", "mnListProf", "Facture &Proforma", 0, false},
    {"mnpVente", "mnListBL", "&Bon de Livraison", 0, false},
    {"mnpVente", "mnFactPC", "Proposition de &commande", 0, false},
    {"mnpVente", "mnBA", "Bon d'Avo&ir", 0, false},
    {"mnpVente", "", "-", 0, false},
    {"mnpVente", "Client1", "Clien&t ...", 0, true},
    {"Client1", "mnListVCR", "&Versements Client", 0, false},
    {"Client1", "mnSitClient", "&Situation client", 0, false},
    {"Client1", "", "-", 0, false},
    {"Client1", "mnEmbClient", "&Emballage client", 0, false},
    {"Client1", "mnSI_Emb_Clt", "Stocks &Initial Emballages", 0, false},
    {"Client1", "", "-", 0, false},
    {"Client1", "mnPxVente_Client", "&Prix de vente par client", 0, false},
    {"Client1", "mnPxVente_Client_G", "Prix de vente par client - &Global", 0, false},
    {"Client1", "mnQuota_Clt", "&Quotas par client", 0, false},
    {"Client1", "mnBC_C", "&Bon de commande client", 0, false},
    {"Client1", "", "-", 0, false},
    {"Client1", "mnCltAbs", "Etat de clients &absents", 0, false},
    {"Client1", "mnCaClient", "Etat du &chiffres d'affaires groupés", 0, false},
    {"Client1", "mnEtat104", "Etat &104", 0, false},

    {"", "mnpCaisse", "&Caisse", 0, true},
    {"mnpCaisse", "mnListTicket", "&Listing des Tickets", 0, false},
    {"mnpCaisse", "mnVendor", "Gestion des &vendeurs", 0, false},
    {"mnpCaisse", "mnRecapCaisse", "&Récap. Caisse", 0, false},
    {"mnpCaisse", "mnDisplayCa_Caisse", "&Afficher les chiffres d'affaires", 0, false},
    {"mnpCaisse", "", "-", 0, false},
    {"mnpCaisse", "mnEtatVente_Art", "&Etat des ventes par article", 0, false},
    {"mnpCaisse", "mnOtherPrice", "A&utres prix", 0, false},
    {"mnpCaisse", "mnPromo", "&Prix Promotionnels", 0, false},
    {"mnpCaisse", "mnRaccourcis", "Ra&ccourcis", 0, false},

    {"", "mnStock", "&Stock", 0, true},
    {"mnStock", "mnRegulStock", "&Régularisation des stocks", 0, false},
    {"mnStock", "mnInventaire", "&Inventaire général", 0, false},
    {"mnStock", "mnInventDet", "Inventaire &détaillé", 0, false},
    {"mnStock", "mnInventVT_Qte", "Inventaire des ventes par &quantités", 0, false},
    {"mnStock", "mnFindNoSerie", "&Chercher une N° de série", 0, false},
    {"mnStock", "", "-", 0, false},
    {"mnStock", "mnListTransfert_Att", "Transfert inter-dépôts - en &Attente", 0, false},
    {"mnStock", "mnListTransfert", "&Transfert inter-dépôts", 0, false},
    {"mnStock", "", "-", 0, false},
    {"mnStock", "mnTableauBord", "&Situation Globale", 0, false},
    {"mnStock", "mnMajQteStk", "&Mise à jour des quantités en stock", 0, false},

    {"", "mnAchat", "&Achats", 0, true},
    {"mnAchat", "mnListHA", "&Listing des Achats", 0, false},
    {"mnAchat", "mnSuiviFour", "S&uivi Fournisseur", 0, false},
    {"mnAchat", "mnListVRS_Glob_F", "Listing des versements aux fournisseurs - &Global", 0, false},
    {"mnAchat", "", "-", 0, false},
    {"mnAchat", "mnHa", "&Facture d'Achat", 0, false},
    {"mnAchat", "mnHa_Avoir", "Facture d'&Avoir", 0, false},
    {"mnAchat", "mnListAvoir_F_FR", "Avoir Fi&nancier", 0, false},
    {"mnAchat", "mnBC", "&Bon de Commande", 0, false},
    {"mnAchat", "mnDProf", "&Demande de Proforma", 0, false},
    {"mnAchat", "", "-", 0, false},
    {"mnAchat", "mnListVFR", "&Versements aux fournisseurs", 0, false},
    {"mnAchat", "mnSitFour", "&Situation avec le fournisseur", 0, false},
    {"mnAchat", "", "-", 0, false},
    {"mnAchat", "mnEmbFour", "&Emballage fournisseur", 0, false},
    {"mnAchat", "mnSI_Emb_Four", "Stock &Initial Emballages", 0, false},

    {"", "mnpPrets", "&Prêts", 0, true},
    {"mnpPrets", "mnPrets", "&Prêts", 0, false},
    {"mnpPrets", "mnSitPrets", "&Situation des prêts", 0, false},
    {"mnpPrets", "mnRecapPrets", "&Récap. des prêts", 0, false},
    {"mnpPrets", "", "-", 0, false},
    {"mnpPrets", "mnEmPrunts", "&Emprunts", 0, false},
    {"mnpPrets", "mnSitEmprunts", "Si&tuation des emprunts", 0, false},
    {"mnpPrets", "mnRecapEmprunts", "Récap. des e&mprunts", 0, false},
    {"mnpPrets", "", "-", 0, false},
    {"mnpPrets", "mnTiers", "T&iers", 0, false},

    {"", "mnOptions", "&Outils", 0, true},
    {"mnOptions", "mnParam", "&Paramètres", 0, false},
    {"mnOptions", "mnChangeYear", "Changer &Exercice", 0, false},
    {"mnOptions", "mnCloture", "C&lôturer Exercice", 0, false},
    {"mnOptions", "mnDataTransfert", "&Transfert de données vers ...", 0, false},
    {"mnOptions", "", "-", 0, false},
    {"mnOptions", "mnSaveRestore", "S&auvegarder", 0, false},
    {"mnOptions", "Restaurer1", "&Restaurer", 0, false},
    {"mnOptions", "", "-", 0, false},
    {"mnOptions", "mnSQL", "S&QL", 200, false},
    {"mnOptions", "mnRapport", "Rapp&ort", 200, false},
    {"mnOptions", "mnConnection", "&Connexion", 0, false},
    {"mnOptions", "mnImportFromNardex", "&Importer depuis Nardex", 200, false},
    {"mnOptions", "", "-", 0, false},
    {"mnOptions", "mnChangePassWord", "Changement du mot de pa&sse", 0, false},
    {"mnOptions", "mnUsers", "Gestion des &utilisateurs", 0, false},
    {"mnOptions", "mnSecure", "&Gestion de la sécurité", 0, false},
    {"mnOptions", "mnSuperPW", "&Mot de passe Superviseur", 200, false},
    {"mnOptions", "mnConnectedUsers", "Utilisateurs co&nnectés", 0, false},
    {"mnOptions", "", "-", 0, false},
    {"mnOptions", "mnAvtateIndices", "Activer les in&dex", 0, false},

    {"", "mnAPropos", "A p&ropos ...", 100, false},
};

// The toolbar's buttons in layout order (the print and exit buttons stand at
// the right edge): name, hint, the menu item it triggers.
struct ButtonDef {
    const char* name;
    const char* hint;
    // Must match a name of kMenu: the button has no action of its own and without that item a
    // click would do nothing.
    const char* item;
    // One or two letters; left empty for the buttons that show a text or a drawing instead.
    const char* glyph;
    // Written as 0xRRGGBB without an alpha byte; QColor::fromRgb ignores the alpha, so the colour
    // comes out opaque.
    QRgb color;
};

// A new button needs a place in LayoutToolBar's own list too, which sets the positions from the
// left; without it the button stays at the left edge, under the others.
constexpr ButtonDef kButtons[] = {
    {"btnConnexion", "Connexion à une base de données", "mnConnexion", "", 0x2E7D32},
    {"btnDossier", "Sélectionner un dossier", "mnSelectDossier", "D", 0x8D6E63},
    {"btnListFact", "Afficher le listing des factures (F2)", "mnListFact", "LF", 0x1565C0},
    {"btnFact", "Saisie des Bons/factures (Ctrl-F)", "mnFact", "F", 0x1565C0},
    {"btnV_Comptoir", "Ventes au comptoir (Ctrl_C)", "mnV_Comptoir", "CP", 0x1565C0},
    {"btnListProf", "Saisie des factures proforma (Ctrl-P)", "mnListProf", "PF", 0x1565C0},
    {"btnListBL", "Saisie des BL (Ctrl_B)", "mnListBL", "BL", 0x1565C0},
    {"btnListClient", "Saisie et mise à jour des clients (Ctrl-L)", "mnListClient", "CL", 0x00838F},
    {"btnListVCR", "Versements client", "mnListVCR", "VR", 0x00838F},
    {"btnEmbClient", "Emballage clients", "mnEmbClient", "EC", 0x00838F},
    {"btnListArt", "Saisie et mise à jour des articles (Ctrl-A)", "mnListArt", "A", 0x6A1B9A},
    {"btnListHA", "Afficher le listing des Achats (F3)", "mnListHA", "LA", 0xC62828},
    {"btnHa", "Saisie et mise à jour des achats (Ctrl-H)", "mnHa", "FA", 0xC62828},
    {"btnBC", "Saisie des Bons de Commande (Ctrl-M)", "mnBC", "BC", 0xC62828},
    {"btnFournisseur", "Saisie et mise à jour des fournisseurs (Ctrl_N)", "mnFournisseur", "FR", 0xEF6C00},
    {"btnListVFR", "Versements fournisseur (Ctrl-R)", "mnListVFR", "VF", 0xEF6C00},
    {"btnEmbFour", "Emballage fournisseurs (Ctrl-G)", "mnEmbFour", "EF", 0xEF6C00},
    {"btnPrint", "Imprimer des documents", "mnPrint", "", 0x455A64},
    {"btnClose", "Quitter l'application", "mnClose", "", 0x455A64},
};

// The sales buttons follow the sales menu, the purchase buttons the purchase
// menu, before their own items.
bool isSalesButton(const QString& b) {
    // The grouping is by use, not by menu: mnListClient stands in the mnSaisies menu, yet its
    // button also disappears when the sales menu is hidden. The comparison is case-sensitive, so
    // the names must be spelt as in kButtons.
    static const QStringList names = {"btnListFact", "btnFact",       "btnV_Comptoir", "btnListProf",
                                      "btnListBL",   "btnListClient", "btnListVCR",    "btnEmbClient"};
    return names.contains(b);
}
bool isPurchaseButton(const QString& b) {
    // Here too btnFournisseur belongs to the group although its item stands in mnSaisies, so
    // hiding the purchase menu hides the button and leaves the menu item.
    static const QStringList names = {"btnListHA", "btnHa", "btnBC", "btnFournisseur", "btnListVFR", "btnEmbFour"};
    return names.contains(b);
}

// Keyboard shortcuts of menu items.
struct ShortcutDef {
    QKeyCombination key;
    const char* item;
};

// The keys are not fixed on the actions: SetShortcutsEnabled gives and takes them away. A key may
// stand here once only and must not be F5, F6 or Esc, which BuildMenu uses, because Qt triggers
// neither of two active actions that share a key.
const ShortcutDef kShortcuts[] = {
    {Qt::CTRL | Qt::Key_C, "mnV_Comptoir"},
    {Qt::CTRL | Qt::Key_F, "mnFact"},
    {Qt::CTRL | Qt::Key_P, "mnListProf"},
    {Qt::CTRL | Qt::Key_B, "mnListBL"},
    {Qt::CTRL | Qt::Key_L, "mnListClient"},
    {Qt::CTRL | Qt::Key_V, "mnListVCR"},
    {Qt::CTRL | Qt::Key_R, "mnListVFR"},
    {Qt::CTRL | Qt::Key_A, "mnListArt"},
    {Qt::CTRL | Qt::Key_E, "mnEmbClient"},
    {Qt::CTRL | Qt::Key_G, "mnEmbFour"},
    {Qt::CTRL | Qt::Key_H, "mnHa"},
    {Qt::CTRL | Qt::Key_M, "mnBC"},
    {Qt::CTRL | Qt::Key_N, "mnFournisseur"},
    {QKeyCombination(Qt::Key_F2), "mnListFact"},
    {QKeyCombination(Qt::Key_F3), "mnListHA"},
    {QKeyCombination(Qt::Key_F8), "mnChangeYear"},
    {QKeyCombination(Qt::Key_F9), "mnPrint"},
    {QKeyCombination(Qt::Key_F10), "mnDisplayCa_Caisse"},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "mnSQL"},
};

// A 28 x 28 glyph: a rounded tile in the button's colour with its letters.
QIcon makeGlyph(const QString& letters, QColor color, int kind = 0) {
    QPixmap pm(28, 28);
    // A new pixmap has undefined content; without this fill the corners around the drawing would
    // show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs down the full 28 pixels, from a lighter shade of the button's colour to a
    // darker one.
    QLinearGradient g(0, 0, 0, 28);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(115));
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(g);
    // The kinds are 0 for a sheet with letters, 1 for the printer and 2 for the exit; another
    // value would leave the glyph transparent.
    if (kind == 0) {
        // a sheet with a folded corner
        QPainterPath path;
        // Coordinates ending in .5 put the one-pixel outline on pixel centres, which keeps it
        // sharp under antialiasing. The step from (18.5, 1.5) to (23.5, 6.5) cuts off the corner.
        path.moveTo(4.5, 1.5);
        path.lineTo(18.5, 1.5);
        path.lineTo(23.5, 6.5);
        path.lineTo(23.5, 26.5);
        path.lineTo(4.5, 26.5);
        path.closeSubpath();
        p.drawPath(path);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // Two letters such as "LF" need the smaller size to fit the 20-pixel text box; a single
        // "D" can take 12 pixels.
        f.setPixelSize(letters.size() > 1 ? 9 : 12);
        p.setFont(f);
        p.setPen(Qt::white);
        // The box starts at y = 6, lower than the sheet's top edge, so that the letters keep clear
        // of the cut corner.
        p.drawText(QRect(4, 6, 20, 18), Qt::AlignCenter, letters);
    } else if (kind == 1) {
        // printer
        p.drawRoundedRect(QRectF(2.5, 10.5, 23, 11), 2, 2);
        // The body is painted first and the two white sheets over it: they span y 3.5 to 11.5 and
        // 17.5 to 25.5 and overlap the body, which spans 10.5 to 21.5, so they seem to enter and
        // leave it.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 3.5, 13, 8));
        p.drawRect(QRectF(7.5, 17.5, 13, 8));
    } else if (kind == 2) {
        // exit: a door and an arrow
        p.drawRoundedRect(QRectF(3.5, 2.5, 13, 23), 2, 2);
        // A thicker pen for the arrow, whose shaft begins inside the door and ends at x = 25,
        // where the two strokes of the head meet.
        p.setPen(QPen(color.darker(160), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 14), QPointF(25, 14));
        p.drawLine(QPointF(21, 10), QPointF(25, 14));
        p.drawLine(QPointF(21, 18), QPointF(25, 14));
    }
    return QIcon(pm);
}

// The toolbar panel: a grey reflected gradient; keeps the print and exit
// buttons against its right edge.
class TToolBarPanel : public QWidget {
public:
    explicit TToolBarPanel(QWidget* parent) : QWidget(parent) {}
    // Called after each change of size. It is empty until BuildToolBar sets it, hence the test in
    // resizeEvent.
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent*) override {
        // The light shade sits at half height and the same grey at both ends, so the panel looks
        // the same upside down whatever its height.
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0.0, QColor(0xB4, 0xB4, 0xB4));
        g.setColorAt(0.5, QColor(0xF4, 0xF4, 0xF4));
        g.setColorAt(1.0, QColor(0xB4, 0xB4, 0xB4));
        p.fillRect(rect(), g);
    }
    void resizeEvent(QResizeEvent*) override {
        if (onResize) onResize();
    }
};

// The one spelling under which items, menus, buttons and handlers are stored. Each insertion and
// look-up must go through it or an equal toUpper(), so that "mnfact" and "mnFact" both find
// "MNFACT".
QString key(const QString& name) { return name.toUpper(); }

// The menu that holds an item ("" for the menu bar's own items).
QString parentMenuOf(const QString& name) {
    // Climbing is done by repeated calls: mnListVCR gives Client1, Client1 gives mnpVente, and
    // mnpVente gives "", which ends the loop. An unknown name also gives "". An empty name would
    // match the first separator and give mnpFichier, so callers test for it before they ask.
    for (const MenuDef& d : kMenu)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) return QString::fromUtf8(d.parent);
    return QString();
}

// An action that writes checks the write right of its menu item, whatever the
// entry point (menu, toolbar, shortcut).
void requireWriteRight(const QString& item) {
    // The user is read from the working context at each call, so a new login changes the answer at
    // once. The item's name serves as the rights object's name, and the callers place this check
    // ahead of their first change.
    TDM* dm = DM();
    if (dm && !dm->CanWrite(item, WC().CurrentUserId)) DenyWrite();
}

} // namespace

// ---------------------------------------------------------------- building

void TfrmMain::BuildMenu() {
    // Works in passes: the tree from kMenu, the three keys without an item, the hooks, then the
    // handlers, and last the disabling of items that got none. The toolbar is built from these
    // actions, so this has to run before BuildToolBar.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDef& d : kMenu) {
        const QString parent = QString::fromUtf8(d.parent);
        const QString name = QString::fromUtf8(d.name);
        // Null means the menu bar.
        QMenu* parentMenu = parent.isEmpty() ? nullptr : m_menus.value(key(parent));
        // The empty name alone marks a separator; its "-" caption is not read.
        if (name.isEmpty()) {
            if (parentMenu) parentMenu->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (d.submenu) {
            // The Qt parent is the menu that holds it, or the bar, so a sub-menu is deleted
            // together with its holder.
            auto* m = new QMenu(QString::fromUtf8(d.caption), parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
            m->setObjectName(name);
            // Through its menuAction a sub-menu is named, tagged, hidden and checked for rights
            // exactly as an ordinary item is.
            a = m->menuAction();
            m_menus.insert(key(name), m);
            if (parentMenu)
                parentMenu->addMenu(m);
            else
                bar->addMenu(m);
        } else {
            a = new QAction(QString::fromUtf8(d.caption), this);
            if (parentMenu)
                parentMenu->addAction(a);
            else
                bar->addAction(a);
            // The main window carries the item too, so its shortcut works
            // whatever its menu shows.
            addAction(a);
            // The handler is looked up when the item is chosen, not when it is connected, because
            // m_handlers is filled further down. Working on a copy keeps the function alive while
            // it runs, even if the table changes meanwhile.
            connect(a, &QAction::triggered, this, [this, name] {
                auto h = m_handlers.value(key(name));
                if (h) RunAction(h);
            });
        }
        // MenuItems skips actions without an object name, and the rights are asked under this
        // name, so an unnamed item would escape ApplyRights.
        a->setObjectName(name);
        a->setProperty("Tag", d.tag);
        // m_items holds the sub-menus' actions as well as the plain items; m_menus tells them
        // apart afterwards.
        m_items.insert(key(name), a);
    }
    // ToggleCaCaisse shows the panel's state as a tick on this item, which needs a checkable
    // action.
    if (QAction* ca = MenuItem(kObjDisplayCaCaisse)) ca->setCheckable(true);

    // Keys that are no menu item.
    auto keyAction = [this](const char* name, QKeySequence seq, std::function<void()> fn) {
        // Creates the action with its key kept only in the "Key" property. The key works once
        // SetShortcutsEnabled copies it into the shortcut, so nothing answers before a login.
        auto* a = new QAction(this);
        a->setObjectName(QString::fromUtf8(name));
        a->setProperty("Key", seq);
        addAction(a);
        connect(a, &QAction::triggered, this, [fn] { RunAction(fn); });
        m_keyActions << a;
    };
    // Esc goes through a question, while the exit item calls close() directly.
    keyAction("actQuitKey", QKeySequence(Qt::Key_Escape), [this] { AskQuit(); });
    keyAction("actCalculator", QKeySequence(Qt::Key_F5), [this] { RunCalculator(); });
    keyAction("actCalendar", QKeySequence(Qt::Key_F6), [this] { ShowCalendar(); });

    InstallMainHooks();
    // Every item's handler, the core's as the subsystems': what is registered
    // for it. A main window built without the program's entry (a test, a tool)
    // still gets the core's own.
    RegisterCoreMenu();
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (m_menus.contains(it.key())) continue;
        // Registered handlers take the window as an argument, since the registry does not belong
        // to one window; the lambda binds them to this one.
        if (MenuHandler h = RegisteredMenuHandler(it.key())) m_handlers.insert(it.key(), [this, h] { h(this); });
    }
    // An item whose window is not part of the program yet stays in the menu
    // (its rights object exists) but cannot be chosen.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (m_menus.contains(it.key())) continue;
        // ApplyRights only shows and hides. An item without a handler thus stays disabled when the
        // rights show it again.
        it.value()->setEnabled(m_handlers.contains(it.key()));
    }
}

void TfrmMain::BuildToolBar() {
    // Needs the menu's actions in place. The buttons are children of the panel without a Qt
    // layout: LayoutToolBar places those on the left, and the resize callback places the two on
    // the right.
    auto* panel = new TToolBarPanel(this);
    pnlToolBar = panel;
    pnlToolBar->setObjectName(QStringLiteral("pnlToolBar"));
    pnlToolBar->setFixedHeight(43);
    for (const ButtonDef& d : kButtons) {
        const QString name = QString::fromUtf8(d.name);
        auto* b = new QToolButton(pnlToolBar);
        b->setObjectName(name);
        b->setToolTip(QString::fromUtf8(d.hint));
        b->setAutoRaise(true);
        // A click then leaves the keyboard focus in the document window the user is working in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(28, 28));
        // A provisional place, the same for all the buttons until they are laid out.
        b->setGeometry(3, 3, 36, 36);
        const QColor color = QColor::fromRgb(d.color);
        if (name == QLatin1String("btnConnexion")) {
            b->setText(QStringLiteral("Connexion"));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            b->setAutoRaise(false);
        } else if (name == QLatin1String("btnPrint")) {
            b->setIcon(makeGlyph(QString(), color, 1));
        } else if (name == QLatin1String("btnClose")) {
            b->setIcon(makeGlyph(QString(), color, 2));
        } else {
            b->setIcon(makeGlyph(QString::fromUtf8(d.glyph), color));
        }
        QAction* item = MenuItem(QString::fromUtf8(d.item));
        if (item) {
            // The click triggers the menu item's own action, so it runs the same handler through
            // the same RunAction.
            connect(b, &QToolButton::clicked, item, &QAction::trigger);
            // The current state has to be copied because enabledChanged reports later changes
            // only. Visibility is not linked here; ApplyRights decides it, as it depends on the
            // parent menus too.
            b->setEnabled(item->isEnabled());
            connect(item, &QAction::enabledChanged, b, &QWidget::setEnabled);
        }
        b->setProperty("Tag", 0);
        m_buttons.insert(key(name), b);
    }
    // The "Connexion" button: left 3, top 3, width 100.
    ToolButton(QStringLiteral("btnConnexion"))->setGeometry(3, 3, 100, 36);
    // Both places are counted from the right edge: with a panel 1000 pixels wide the exit button
    // starts at 961 and the print button at 921, which leaves 4 pixels between them. They have to
    // be set again on each resize, as nothing else moves them.
    panel->onResize = [this] {
        const int w = pnlToolBar->width();
        if (QToolButton* e = ToolButton(QStringLiteral("btnClose"))) e->setGeometry(w - 3 - 36, 3, 36, 36);
        if (QToolButton* p = ToolButton(QStringLiteral("btnPrint"))) p->setGeometry(w - 3 - 36 - 40, 3, 36, 36);
    };
}

// The exit item stands for the whole set: once its name is registered, the function returns. It
// must therefore stay among the handlers registered below, or each new main window would register
// them all again.
void RegisterCoreMenu() {
    // Once per registration of the program: the main window asks for it too,
    // and the registry is emptied at the start of each registration.
    if (RegisteredMenuItemNames().contains(QString(kObjClose).toUpper())) return;
    // The handlers receive the main window they belong to.
    auto on = [](QLatin1String item, std::function<void(TfrmMain*)> fn) {
        // A widget that is not a TfrmMain, or a null one, makes the handler do nothing.
        RegisterMenuHandler(item, [fn](QWidget* w) {
            if (auto* main = qobject_cast<TfrmMain*>(w)) fn(main);
        });
    };
    on(kObjClose, [](TfrmMain* m) { m->close(); });
    on(kObjAbout, [](TfrmMain* m) {
        TfrmSplashEx dlg(m);
        ShowModal(&dlg);
    });
    on(kObjPrinterSetup, [](TfrmMain* m) { m->PrinterSetup(); });
    on(kObjChangerImage, [](TfrmMain* m) { m->ChangeBackgroundPicture(); });
    on(kObjRestaurerImage, [](TfrmMain* m) { m->RestoreBackgroundPicture(); });
    // "Mise en page" has no action of its own.
    on(kObjMEP, [](TfrmMain*) {});
    on(kObjDisplayCaCaisse, [](TfrmMain* m) { m->ToggleCaCaisse(); });
    // "Mot de passe Superviseur": the supervisor changes his own password.
    on(kObjSuperPW, [](TfrmMain* m) {
        // ApplyRights already hides this item from other users; the test here does not depend on
        // what the menu shows at that moment.
        if (!WC().IsSupervisor) DenyWrite();
        TfrmChangePassWord dlg(m);
        // Has to come before ShowModal, which returns only when the dialog is finished.
        dlg.SetSupervisor(true);
        ShowModal(&dlg);
    });
    on(kObjParams, [](TfrmMain* m) {
        {
            // The inner block destroys the dialog before the label is updated.
            TfrmOptions dlg(m);
            ShowModal(&dlg);
        }
        // Runs however the dialog ended: when nothing was changed, it sets the visibility the
        // label already had.
        m->lClient->setVisible(!WC().HideCompanyName);
    });
    on(kObjChangePassWord, [](TfrmMain* m) {
        TfrmChangePassWord dlg(m);
        ShowModal(&dlg);
    });
    on(kObjUsers, [](TfrmMain* m) {
        TfrmListUsers dlg(m);
        ShowModal(&dlg);
    });
    on(kObjSecure, [](TfrmMain* m) {
        {
            TfrmSecure dlg(m);
            // The dialog is given the live menu bar, the same tree whose item names ApplyRights
            // uses as rights objects.
            dlg.SetMenuBar(m->menuBar());
            ShowModal(&dlg);
        }
        // Applied whatever the dialog's result, so that rights changed for the current user take
        // effect without a new login.
        m->ApplyRights();
    });
    on(kObjConnectedUsers, [](TfrmMain* m) {
        TfrmConnectedUsers dlg(m);
        ShowModal(&dlg);
    });
    on(kObjVendors, [](TfrmMain* m) {
        TfrmListVendor dlg(m);
        ShowModal(&dlg);
    });
    // Repairs that rewrite the database: the item's write right, whatever the entry point.
    on(kObjStockUpdate, [](TfrmMain* m) {
        // Checked inside the handler, because the menu's visibility rests on the read right only:
        // a user may see this item and still not be allowed to write.
        requireWriteRight(kObjStockUpdate);
        RunStockRecalc(m);
    });
    on(kObjActivateIndices, [](TfrmMain*) {
        requireWriteRight(kObjActivateIndices);
        if (TDM* dm = DM()) dm->ActivateIndices();
    });
    // Connection, dossier and year: the windows drive the data module and the
    // working context, and call the main window back through its hooks.
    on(kObjConnexion, [](TfrmMain* m) { ConnectButtonClick(m); });
    on(kObjConnection, [](TfrmMain* m) { ConnectionMenuClick(m); });
    on(kObjSelectDossier, [](TfrmMain* m) { SelectDossierClick(m); });
    on(kObjChangeYear, [](TfrmMain* m) { ChangeYearMenuClick(m); });
    on(kObjDossier, [](TfrmMain* m) {
        {
            TfrmDossier dlg(m);
            ShowModal(&dlg);
        }
        // Written again after the dialog, in the same "code - name" form as RefreshStatus uses,
        // because the dialog may have changed the current dossier's name.
        m->lDossier->setText(WC().DossierCode + QStringLiteral(" - ") + WC().CompanyName);
    });
}

// The hooks capture this window by plain pointer, so they may be called only while it exists.
// MainHooks() gives a reference to one shared set: a second main window would take the hooks over
// from the first.
void TfrmMain::InstallMainHooks() {
    // The windows of the connection, the dossier and the year call the main
    // window back through these.
    MainWindowHooks& hooks = MainHooks();
    hooks.SetMenusForConnection = [this] { SetMenusForConnection(); };
    // The result is dropped: StartSessionSafely reports its own errors and reduces the menu
    // itself.
    hooks.StartSession = [this] { StartSessionSafely(); };
    hooks.Login = [this] {
        // Takes the window's keys away during the login, so that none of them can open a document
        // over it. A cancelled login leaves them off, even if they were on before.
        SetShortcutsEnabled(false);
        int result = 0;
        {
            TfrmPassWord dlg(this);
            result = ShowModal(&dlg);
        }
        // 1 is QDialog::Accepted. At this point the keys are still worked out from the former
        // user's menus; ApplyRights below works them out again.
        SetShortcutsEnabled(result == 1);
        // The keyboard comes back to the main window, as after the first login.
        if (result == 1) {
            activateWindow();
            raise();
            // The menus are the new user's and the year's: nothing the user
            // logged in before was allowed stays shown.
            SetTillModeTags();
            // Must follow SetTillModeTags, whose 300 tags it reads. It ends by setting the
            // shortcuts anew with the state stored just above.
            ApplyRights();
        }
        return result == 1;
    };
    hooks.RefreshStatus = [this] {
        const WorkingContext& wc = WC();
        // After a cancelled login the window is on its way out, so nothing is refreshed.
        if (SessionCancelled) return;
        // Gives for example "D1 - Dupont" for the code D1 and the name Dupont, and an empty label
        // without a connection.
        lDossier->setText(wc.DbConnected ? wc.DossierCode + QStringLiteral(" - ") + wc.CompanyName : QString());
        lClient->setVisible(!wc.HideCompanyName);
        FillStatusBar();
        // The user and the database are written after FillStatusBar, so these two panels show the
        // values given here whatever it put there.
        SetStatusPanelText(4, wc.CurrentUserName);
        SetStatusPanelText(7, wc.DatabaseName);
        if (QAction* a = MenuItem(kObjUsers)) a->setVisible(wc.IsSupervisor || wc.IsAdministrator);
        if (QAction* a = MenuItem(kObjSecure)) a->setVisible(wc.IsSupervisor || wc.IsAdministrator);
        // The MDI area paints its background on its viewport; an update of the area itself would
        // not redraw the picture.
        MdiArea->viewport()->update();
    };
    hooks.EndProgram = [this] {
        // Set before close(), so that a RefreshStatus called during the closing returns at once.
        SessionCancelled = true;
        close();
        QCoreApplication::quit(); // ends the message loop (nothing when none runs)
    };
}

// ---------------------------------------------------------------- look-ups

QAction* TfrmMain::MenuItem(const QString& name) const { return m_items.value(key(name)); }
QMenu* TfrmMain::SubMenu(const QString& name) const { return m_menus.value(key(name)); }
// Takes the button's own name, such as btnFact, not that of its item; null when there is none.
QToolButton* TfrmMain::ToolButton(const QString& name) const { return m_buttons.value(key(name)); }

// A null item or one without the property counts as 0, an ordinary item that follows the user's
// rights.
int TfrmMain::Tag(const QAction* item) { return item ? item->property("Tag").toInt() : 0; }

// Lists each menu before the items it holds, hidden and disabled ones included. ApplyRights
// depends on that: it must also find what an earlier user was not shown.
QList<QAction*> TfrmMain::MenuItems() const {
    QList<QAction*> list;
    // Walk the menu bar, its sub-menus and their sub-menus (three levels).
    std::function<void(const QList<QAction*>&, int)> walk = [&](const QList<QAction*>& actions, int level) {
        for (QAction* a : actions) {
            // Separators are left out, and so are actions without a name, for which no right could
            // be asked.
            if (a->isSeparator() || a->objectName().isEmpty()) continue;
            list << a;
            // Items on the third level are listed, but a menu standing there would not be opened.
            if (level < 3 && a->menu()) walk(a->menu()->actions(), level + 1);
        }
    };
    walk(menuBar()->actions(), 1);
    return list;
}

bool TfrmMain::MenuExists(const QString& name) const {
    // Searches the live menu bar rather than m_items, so an action taken off the bar no longer
    // counts.
    const QList<QAction*> items = MenuItems();
    for (QAction* a : items)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TfrmMain::ItemOffered(const QString& name) const {
    QAction* a = MenuItem(name);
    // Looks at the item alone. With the mnpVente menu hidden, mnFact can still be offered, while
    // ItemReachable gives false for it.
    return a && a->isVisible() && a->isEnabled();
}

bool TfrmMain::ItemReachable(const QString& name) const {
    QAction* a = MenuItem(name);
    // The item's own enabled state is not tested here: a disabled action ignores its key, and its
    // button is disabled along with it.
    if (!a || !a->isVisible()) return false;
    // Every menu on the way from the menu bar: a denied (hidden) menu denies
    // all it holds.
    for (QString parent = parentMenuOf(name); !parent.isEmpty(); parent = parentMenuOf(parent)) {
        // For mnListVCR this tests Client1, then mnpVente; one hidden or disabled menu is enough
        // for false.
        QAction* p = MenuItem(parent);
        if (!p || !p->isVisible() || !p->isEnabled()) return false;
    }
    return true;
}

// ---------------------------------------------------------------- rights

bool TfrmMain::ItemDeniedByRights(const QString& name) const {
    // Starts with the item itself and then climbs: if CLIENT1 is in the set, mnListVCR is denied
    // although its own name is not there.
    for (QString n = name; !n.isEmpty(); n = parentMenuOf(n))
        if (m_deniedItems.contains(n.toUpper())) return true;
    return false;
}

// Needs both the menu and the toolbar built, as the exit button is used without a null test.
// ApplyRights brings the rest back after a login.
void TfrmMain::HideMenusAndButtons() {
    for (QAction* a : MenuItems()) a->setVisible(false);
    for (QToolButton* b : std::as_const(m_buttons)) b->setVisible(false);
    ToolButton(QStringLiteral("btnClose"))->setVisible(true);
}

void TfrmMain::ReduceMenuForNoConnection() {
    HideMenusAndButtons();
    // The file menu is in the list because an item cannot be chosen while the menu that holds it
    // is hidden.
    for (const QString& n : {QString(kObjFileMenu), QString(kObjClose), QString(kObjAbout), QString(kObjConnexion)})
        if (QAction* a = MenuItem(n)) a->setVisible(true);
    // LayoutToolBar gives every button on its list a width of 36, so the width needed for the text
    // has to be set again.
    ToolButton(QStringLiteral("btnConnexion"))->setGeometry(3, 3, 100, 36);
    ToolButton(QStringLiteral("btnConnexion"))->setVisible(true);
    ToolButton(QStringLiteral("btnClose"))->setVisible(true);
    lDossier->clear();
    SetStatusPanelText(3, QString());
    // Also clears m_shortcutsOn, so a later ApplyRights does not bring the keys back by itself.
    SetShortcutsEnabled(false);
}

void TfrmMain::SetTillModeTags() {
    // All four go back to 0 first. The next dossier may use the other mode, and a 300 left over
    // would keep its items hidden.
    for (QLatin1String n : {kObjCounterSale, kObjTransfers, kObjTill, kObjVendors})
        if (QAction* a = MenuItem(n)) a->setProperty("Tag", 0);
    ToolButton(QStringLiteral("btnV_Comptoir"))->setProperty("Tag", 0);
    // Marks the items of the mode that is not in use: with OptTarvo on, the counter sale and the
    // transfers get 300; with it off, the till and the vendors do.
    const QStringList names =
        WC().OptTarvo ? QStringList{kObjCounterSale, kObjTransfers} : QStringList{kObjTill, kObjVendors};
    for (const QString& n : names)
        if (QAction* a = MenuItem(n)) a->setProperty("Tag", 300);
    if (WC().OptTarvo) ToolButton(QStringLiteral("btnV_Comptoir"))->setProperty("Tag", 300);
}

void TfrmMain::ApplyRights() {
    // The order matters. The user's rights set each item's visibility first, the dossier's
    // settings then narrow it, and only then do the buttons, their layout and the shortcuts read
    // the result. SetTillModeTags must have run for the current dossier.
    WorkingContext& wc = WC();
    TDM* dm = DM();
    const QList<QAction*> items = MenuItems();

    // Every item on the three levels: everything for the supervisor, what
    // T_SECUR lets the user read otherwise (no row: allowed).
    m_deniedItems.clear();
    for (QAction* a : items) {
        bool visible = true;
        // Items tagged 100 stay visible for everyone, so exit and about can always be reached.
        // Sub-menus are asked about as well, and a denied one takes all it holds with it.
        if (Tag(a) != 100 && !wc.IsSupervisor && dm) visible = dm->CanRead(a->objectName(), wc.CurrentUserId);
        a->setVisible(visible);
        // Filled before the dossier's settings hide anything, so the set holds refusals by right
        // only. Tag 200 is added for all but the supervisor, even when the read right was granted,
        // because the item is hidden further down.
        if (!visible || (Tag(a) == 200 && !wc.IsSupervisor)) m_deniedItems.insert(a->objectName().toUpper());
    }
    auto docRight = [&](const QString& object) {
        if (wc.IsSupervisor || !dm) return true;
        return dm->HasDocRight(object, wc.CurrentUserId);
    };
    // These rights have no menu item. They are kept in the working context, so a change of user
    // must pass through here to renew them.
    wc.RightFactOnceFV = docRight(kRightFactOnceFV);
    wc.RightFactOldFV = docRight(kRightFactOldFV);
    wc.RightFactOldVCR = docRight(kRightFactOldVCR);
    wc.RightFactOldHA = docRight(kRightFactOldHA);
    wc.RightFactOldVFR = docRight(kRightFactOldVFR);

    auto hideUnless = [this](const QString& name, bool condition) {
        // Can hide but never show: an item the rights have hidden stays hidden even when the
        // condition holds.
        if (QAction* a = MenuItem(name)) a->setVisible(a->isVisible() && condition);
    };
    // Till mode, depots.
    for (QAction* a : items)
        if (Tag(a) == 300) a->setVisible(false);
    hideUnless(kObjTill, wc.OptTarvo);
    hideUnless(kObjVendors, wc.OptTarvo);
    hideUnless(kObjCounterSale, !wc.OptTarvo);
    // With OptTarvo on, the 300 tag has already hidden the transfers, and several depots do not
    // bring them back; they need both the other mode and MultiDepot.
    hideUnless(kObjTransfers, wc.MultiDepot);
    // "Quotas par client" (mnQuota_Clt) is not forced visible: like every item it
    // follows the user's rights, or a user denied the quotas would still reach them.
    // Supervisor-only items.
    for (QAction* a : items)
        if (Tag(a) == 200) a->setVisible(wc.IsSupervisor);
    // These two do not go through tag 200, so they are named here; the supervisor sees them and
    // nobody else does.
    for (QLatin1String n : {kObjMEP, kObjCreditVoucher})
        if (QAction* a = MenuItem(n)) a->setVisible(wc.IsSupervisor);
    // Serial numbers only when the dossier uses them; users and security for
    // the supervisor and administrators.
    hideUnless(kObjFindSerial, wc.UseSerialNumbers);
    hideUnless(kObjUsers, wc.IsSupervisor || wc.IsAdministrator);
    hideUnless(kObjSecure, wc.IsSupervisor || wc.IsAdministrator);
    // Connected: no "Connexion" item.
    hideUnless(kObjConnexion, false);

    // Toolbar buttons follow their menu items, and the menus that hold them.
    auto shown = [this](const QString& name) { return ItemReachable(name); };
    // Comes after the last change to the items, since ItemReachable reads their final visibility.
    for (const ButtonDef& d : kButtons) {
        const QString name = QString::fromUtf8(d.name);
        QToolButton* b = ToolButton(name);
        bool visible = shown(QString::fromUtf8(d.item));
        // Adds the group's menu to the item's own path. It matters for btnListClient, whose item
        // is reached through another menu.
        if (isSalesButton(name)) visible = visible && shown(kObjSalesMenu);
        if (isPurchaseButton(name)) visible = visible && shown(kObjPurchasesMenu);
        if (name == QLatin1String("btnClose")) visible = true;
        if (name == QLatin1String("btnConnexion")) visible = false;
        b->setVisible(visible);
    }
    // Needs the buttons' final visibility, because hidden ones take no room.
    LayoutToolBar();
    // Keeps the on or off state and only works out again which keys are allowed.
    SetShortcutsEnabled(m_shortcutsOn);
    ProcessMessages();
}

void TfrmMain::LayoutToolBar() {
    // Every name here must be a button of kButtons, as the result is used without a null test. The
    // print and exit buttons are missing because the panel's resize callback places them.
    static const char* order[] = {"btnConnexion", "btnDossier", "btnListFact",   "btnFact",    "btnV_Comptoir",
                                  "btnListProf",  "btnListBL",  "btnListClient", "btnListVCR", "btnEmbClient",
                                  "btnListArt",   "btnListHA",  "btnHa",         "btnBC",      "btnFournisseur",
                                  "btnListVFR",   "btnEmbFour"};
    int x = 3;
    for (const char* n : order) {
        QToolButton* b = ToolButton(QString::fromUtf8(n));
        // isVisible() would be false for all of them while the main window is not yet shown;
        // isHidden() tells only whether the button itself was hidden.
        const bool visible = !b->isHidden();
        const bool article = qstrcmp(n, "btnListArt") == 0;
        // With every button but btnConnexion shown, btnDossier starts at 3, btnListFact at 49 and
        // btnEmbClient at 301. That leaves x at 337, so btnListArt is drawn at 347.
        b->setGeometry(x + (visible && article ? 10 : 0), 3, 36, 36);
        if (!visible) continue;
        x += 36;
        if (qstrcmp(n, "btnDossier") == 0) x += 10;
        // The 20 covers the 10 by which this button was shifted and a gap of 10 after it: in the
        // same example it ends at 383 and btnListHA starts at 393.
        if (article) x += 20;
    }
}

// ---------------------------------------------------------------- shortcuts

void TfrmMain::SetShortcutsEnabled(bool on) {
    // Remembered so that ApplyRights can repeat the call with the same state. It is what the
    // user's session asks for; without a connection the keys stay off all the same.
    m_shortcutsOn = on;
    const bool connected = WC().DbConnected;
    auto buttonShown = [this](const char* name) {
        QToolButton* b = ToolButton(QString::fromUtf8(name));
        return b && !b->isHidden();
    };
    for (const ShortcutDef& s : kShortcuts) {
        QAction* a = MenuItem(QString::fromUtf8(s.item));
        if (!a) continue;
        // A shortcut works only where the user could choose its item in the
        // menu: the item and every menu holding it shown.
        bool active = on && connected && ItemReachable(a->objectName());
        const QString item = QString::fromUtf8(s.item);
        // These two keys also depend on their toolbar button, which is why ApplyRights sets the
        // buttons before it calls this.
        if (item == kObjCounterSale) active = active && buttonShown("btnV_Comptoir");
        if (item == QLatin1String("mnEmbClient")) active = active && buttonShown("btnEmbClient");
        // Without OptTarvo this key does nothing, although the menu item itself may be shown.
        if (item == kObjDisplayCaCaisse) active = active && WC().OptTarvo;
        // An empty sequence removes the key. It also frees it for the refusal action below: since
        // denied requires active to be false, the two never hold the same key together.
        a->setShortcut(active ? QKeySequence(s.key) : QKeySequence());
        a->setShortcutContext(Qt::WindowShortcut);
        // The key of an item the user's rights hide is refused as the item's
        // other ways in are, so that the user learns why nothing opens; an
        // item the dossier's settings leave out keeps its key silent.
        const bool denied = !active && on && connected && ItemDeniedByRights(item);
        // A reference into the hash, which adds a null entry for a new name. Storing the new
        // action through it keeps one refusal per item, however often the rights change.
        QAction*& refusal = m_deniedKeys[item.toUpper()];
        // Most items are never refused, so the extra action is created only at the first refusal.
        if (!refusal && !denied) continue;
        if (!refusal) {
            refusal = new QAction(this);
            refusal->setObjectName(QStringLiteral("actDenied_") + item);
            addAction(refusal);
            connect(refusal, &QAction::triggered, this, [] { RunAction([] { DenyWrite(); }); });
        }
        // If the user loses mnFact, Ctrl+F passes from that item to actDenied_mnFact; the next
        // call for a user who has the right clears it here.
        refusal->setShortcut(denied ? QKeySequence(s.key) : QKeySequence());
        refusal->setShortcutContext(Qt::WindowShortcut);
    }
    for (QAction* a : std::as_const(m_keyActions)) {
        // Esc, F5 and F6 depend on no right, only on the session and the connection.
        a->setShortcut(on && connected ? a->property("Key").value<QKeySequence>() : QKeySequence());
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

// ---------------------------------------------------------------- actions

void TfrmMain::AskQuit() {
    if (MsgBox(QStringLiteral("Quitter l'application ?"), mtConfirmation, mbYesNo) == mrYes) close();
}

// The leading :: calls the global function; without it the method would call itself without end.
void TfrmMain::RunCalculator() { ::RunCalculator(); }

void TfrmMain::ShowCalendar() {
    // One calendar at a time.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // A calendar already closed but not yet deleted is not visible, so it does not prevent a new
    // one.
    for (QWidget* w : windows)
        if (qobject_cast<TfrmCalendar*>(w) && w->isVisible()) return;
    auto* cal = new TfrmCalendar(this);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    // finished is also emitted when the dialog ends through Esc or a button. deleteLater waits for
    // the message loop, and being asked twice it still deletes the object once.
    connect(cal, &QDialog::finished, cal, &QObject::deleteLater);
    cal->show();
}

void TfrmMain::ToggleCaCaisse() {
    QAction* a = MenuItem(kObjDisplayCaCaisse);
    // A shortcut or a button may trigger it outside the menu's own toggling.
    const bool show = pnlCaCaisse->isHidden();
    // A click in the menu has already flipped the tick before this runs. Setting it from the
    // panel's own state keeps the two in step, whichever way the action was triggered.
    a->setChecked(show);
    if (show) {
        // The figures are read before the panel appears, so the old ones are not seen.
        RefreshCaCaisse();
        pnlCaCaisse->show();
    } else {
        pnlCaCaisse->hide();
    }
}

void TfrmMain::PrinterSetup() {
    // A temporary object that only carries the choice: the printer's name is all that is kept, and
    // other settings made in the dialog are lost with it.
    QPrinter printer;
    // The dialog opens on the session's printer (empty: the system's default).
    if (!WC().DefaultPrinterName.isEmpty()) printer.setPrinterName(WC().DefaultPrinterName);
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    // On cancel the session keeps the printer it had.
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    // The chosen printer becomes the session's printer, as the settings' default
    // printer does (for this session; the settings keep their own choice).
    WC().DefaultPrinterName = printer.printerName();
}

void TfrmMain::ChangeBackgroundPicture() {
    // Asked before the dialog opens, so that a user without the right does not choose a file for
    // nothing.
    requireWriteRight(kObjChangerImage);
    QFileDialog dlg(this, QStringLiteral("Ouvrir"));
    dlg.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("Fichiers bitmap (*.bmp *.BMP)"));
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString chosen = dlg.selectedFiles().constFirst();
    // Only the file's own name goes next to the dossier's settings.
    const QString fileName = QFileInfo(chosen).fileName();
    // The folder and the name are joined as they stand, so DossierSettingsDir has to end with a
    // separator.
    const QString target = WC().DossierSettingsDir + fileName;
    IniFile ini(DossierIniFile());
    QPixmap picture;
    // Loading decodes the file, so one that merely has the .bmp extension fails here, before
    // anything is written.
    bool ok = picture.load(chosen);
    // If the user picked the file already in the settings folder, it would be written over itself;
    // the absolute paths are compared to leave that step out.
    if (ok && QFileInfo(chosen).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        // Writes the decoded picture out again as BMP to the path it is handed, instead of copying
        // the chosen file's bytes.
        ok = WritePrivateFile(target, [&picture](const QString& partial) { return picture.save(partial, "BMP"); });
    }
    // Reached by a picture that cannot be read and by a copy that cannot be written. The setting
    // is emptied in both cases, while the picture on screen stays.
    if (!ok) {
        ini.WriteString(QStringLiteral("PARAMS"), QStringLiteral("IMAGE"), QString());
        MsgBox(QStringLiteral("Format d'image incorrect !"), mtWarning, mbOK);
        return;
    }
    // Only now, with the copy in place, are the window and then the setting changed, so IMAGE
    // never names a file that was not written.
    Image1 = picture;
    ApplyBackground();
    ini.WriteString(QStringLiteral("PARAMS"), QStringLiteral("IMAGE"), fileName);
    MsgBox(QStringLiteral("L'image sera active au prochain démarrage du programme"), mtInformation, mbOK);
}

void TfrmMain::RestoreBackgroundPicture() {
    requireWriteRight(kObjRestaurerImage);
    IniFile ini(DossierIniFile());
    // Empties the name and nothing more: the copied file stays in the folder, and Image1 keeps the
    // present picture until the next start.
    ini.WriteString(QStringLiteral("PARAMS"), QStringLiteral("IMAGE"), QString());
    MsgBox(QStringLiteral("L'image sera active au prochain démarrage du programme"), mtInformation, mbOK);
}
