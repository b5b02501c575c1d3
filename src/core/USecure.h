#pragma once
// Rights administration (T_SECUR): the main menu, the report catalogue and the
// five document rights of one user at a time, as a tree whose levels are written
// as soon as they are changed.
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// Access levels of a T_SECUR row.
enum RightLevel : int { rlDenied = 0, rlRead = 1, rlReadWrite = 2 };

// A rights object: the upper-cased component name, cut to 20 characters
// (T_SECUR.OBJECT_NAME).
QString RightsObjectName(const QString& componentName);

// The Tag of a main-menu item: the action's "Tag" property, else its sub-menu's;
// 0 when neither carries one.
int MenuItemTag(const QAction* action);

// One item of the main menu as the rights tree sees it: component name, caption
// (with its "&"), Tag and menu level (1 = the menu bar, 2, 3).
struct RightsMenuEntry {
    QString objectName;
    QString caption;
    int tag = 0;
    int level = 1;
};

// The items of a menu bar on its three levels, in menu order (separators left
// out, items with a Tag of 1 or more kept: the tree leaves them out).
QList<RightsMenuEntry> MenuEntriesOf(const QMenuBar* bar);

// The five document rights: object name and check box caption.
struct DocRightDef {
    const char* object;
    const char* control;
    const char* caption;
};
extern const DocRightDef DocRightDefs[5];

// What a node of the tree carries.
struct TMyRec {
    QString ObjectName;
    int Level = rlReadWrite;
    int TextEnd = 0; // where the node's text ends, in pixels from the tree's left edge
};

// The user drop-down: asks before it opens.
class TUserCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool()> BeforePopup; // false: the list does not open
    void showPopup() override;
};

class TfrmSecure : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSecure(QWidget* parent = nullptr);
    ~TfrmSecure() override;

    // Where the menu items come from. By default the main window's menu bar (the
    // first top-level QMainWindow); a test or a caller may give a menu bar or the
    // entries themselves.
    void SetMenuBar(const QMenuBar* bar);
    void SetMenuEntries(const QList<RightsMenuEntry>& entries);

    // Controls (objectNames as the members).
    TUserCombo* cmbUsers = nullptr; // users, "NOM  PRENOM"
    QComboBox* cmbObjects = nullptr; // "<Tous>", "Menus", "Rapports"
    QTreeWidget* tvRights = nullptr;
    // The keys that set a level, under the tree (also the tree's tooltip).
    QLabel* lLegend = nullptr;
    QCheckBox* cbDocRight[5] = {}; // in DocRightDefs order
    QPushButton* btnReset = nullptr; // "Réinitialiser "
    QPushButton* btnUsers = nullptr; // "Mise à jour des utilisateurs"
    QPushButton* btnOk = nullptr; // "Valider les informations" (always disabled)
    QPushButton* btnCancel = nullptr; // "Annuler les modifications" (always disabled)
    QPushButton* btnClose = nullptr; // "Fermer"
    QMenu* PopupMenu1 = nullptr;
    QAction* mnDenied = nullptr; // "Accès interdit" Ctrl+N
    QAction* mnReadOnly = nullptr; // "Accès en Lecture seule" Ctrl+R
    QAction* mnReadWrite = nullptr; // "Accès en Lecture et écriture" Ctrl+W
    QAction* mnUpdateUsers = nullptr; // "Mise à jour des utilisateurs"
    QStatusBar* StatusBar1 = nullptr;

    // Rebuilds the tree for the object filter (every node at level 2).
    void BuildTree();
    // Gives the nodes and the check boxes the chosen user's stored levels.
    void LoadUser();
    // The chosen user's id, -1 when none.
    int SelectedUserId() const;
    QString SelectedUserText() const;
    // Chooses the user as the drop-down does (false when it is not listed).
    bool SelectUser(int userId);
    // Writes one right of the chosen user (insert or update), in its own step.
    void SaveRight(const QString& objectName, int level);
    // Gives the node and its descendants the level and writes them in one step.
    void SetNodeLevel(QTreeWidgetItem* node, int level);
    // The node whose object is that name (nullptr when none).
    QTreeWidgetItem* FindNode(const QString& objectName) const;
    TMyRec NodeRec(const QTreeWidgetItem* node) const;
    int MarkerColumn() const { return m_markerColumn; }
    bool CanWriteRights() const { return m_canWrite; }

    // Buttons and menu commands.
    void btnResetClick();
    void btnUsersClick();
    void SetLevelClick(int level); // on the selected node

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    void ReadUsers(int keepUserId);
    void UserChosen();
    void DocRightClicked(int index, bool checked);
    void UpdateCommands();
    void StyleNode(QTreeWidgetItem* node) const;
    void SetNodeLevelNoWrite(QTreeWidgetItem* node, int level);
    // Rows of the level change: the node, its descendants and, for a level that
    // is not 0, the ancestors that are forbidden (raised to read only).
    void CollectLevelChanges(QTreeWidgetItem* node, int level, QList<QPair<QTreeWidgetItem*, int>>& out) const;
    void WriteRightRow(int userId, const QString& objectName, int level);
    QList<RightsMenuEntry> MenuEntries() const;

    const QMenuBar* m_menuBar = nullptr;
    bool m_useEntries = false;
    QList<RightsMenuEntry> m_entries;
    bool m_canWrite = false;
    bool m_shown = false;
    int m_markerColumn = 0;
};
