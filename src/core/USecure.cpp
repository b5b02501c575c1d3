/*
 * Dialog that sets, per user, the access level of each menu entry and report, plus five document
 * rights, all held as rows of T_SECUR. The first showing reads whether the current user may write,
 * builds the tree from the menus and the RAPPORT table, and fills the user list with nobody
 * chosen. Choosing a user rebuilds the tree at full access and then lays the stored rows over it,
 * because an object without a row is fully granted. A change is written first through the data
 * module's WriteStep; tree and boxes follow only when that succeeds, and otherwise show the stored
 * state again.
 */
#include "core/USecure.h"
#include "core/RightLevels.h"
#include "core/RightsObjects.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/UDM.h"
#include "ui/UFormHelpers.h"
#include "core/UInfos.h"
#include "core/UListUsers.h"
#include "ui/UMsgBox.h"
#include "ui/Modal.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "platform/Colors.h"
#include "platform/Busy.h"


// The order matters: DocRightClicked ties entries 0 and 1 together by position, and the form's
// boxes use the same index. The captions are decoded as UTF-8, the other two strings as Latin-1.
const DocRightDef DocRightDefs[5] = {
    {kRightFactOnceFV.data(), "cbFactOnceFV", "Modifier la facture de vente aprés validation"},
    {kRightFactOldFV.data(), "cbFactOldFV", "Modifier les anciennes factures de vente"},
    {kRightFactOldVCR.data(), "cbFactOldVCR", "Modifier les versements clients"},
    {kRightFactOldHA.data(), "cbFactOldHA", "Modifier les anciennes factures d'Achats"},
    {kRightFactOldVFR.data(), "cbFactOldVFR", "Modifier les versements aux Fournis."},
};

namespace {

// The three roles are stored in column 0 of each tree node: the right's key, its level, and the x
// where its text ends.
constexpr int kRecRole = Qt::UserRole + 1; // object name
constexpr int kLevelRole = Qt::UserRole + 2; // level
constexpr int kTextEndRole = Qt::UserRole + 3; // end of the text
// Longest right name, applied by RightsObjectName to tree nodes and T_SECUR rows alike; two
// objects need names that differ within these characters to have separate rights.
constexpr int kObjectMax = 20;
constexpr int kMenuTextMax = 60;
constexpr int kReportTextMax = 50;
const QString kReportsRoot = QStringLiteral("REPORTS");
const QString kMnSecure = kObjSecure;

// Level colours: text and marker.
QColor textColor(int level) {
    // Any level other than denied or read takes the default branch, green.
    switch (level) {
    case rlDenied: return ColorFromWin(wincolor::clRed);
    case rlRead: return ColorFromWin(227554);
    default: return ColorFromWin(wincolor::clGreen);
    }
}
// Only called for the denied and read levels, since the delegate draws no marker for full access.
QColor markerColor(int level) { return level == rlDenied ? ColorFromWin(wincolor::clRed) : ColorFromWin(3128569); }

// Draws each level's icon on first use and keeps it for later nodes. The level is the array index,
// so it must stay within 0 to 2.
QIcon levelIcon(int level) {
    static QIcon icons[3];
    if (icons[level].isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(textColor(level));
        if (level == rlDenied) {
            p.drawEllipse(QRectF(2, 2, 12, 12));
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
        } else if (level == rlRead) {
            p.drawRoundedRect(QRectF(2, 4, 12, 8), 3, 3);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(6, 6, 4, 4));
        } else {
            p.drawEllipse(QRectF(2, 2, 12, 12));
        }
        icons[level] = QIcon(pm);
    }
    return icons[level];
}

void pause(int ms) { ProcessMessagesFor(ms); }

// Paints the selected node in white on its level's colour and the marker of the
// levels 0 and 1 in the column right of the widest text.
class RightsDelegate : public QStyledItemDelegate {
public:
    RightsDelegate(TfrmSecure* form, QObject* parent) : QStyledItemDelegate(parent), m_form(form) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int level = index.data(kLevelRole).toInt();
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The palette is changed before the base class paints. That paint fills in the item's own
        // foreground as the Text colour only, so the two highlight colours set here survive.
        if (opt.state & QStyle::State_Selected) {
            p->fillRect(opt.rect, textColor(level));
            opt.palette.setColor(QPalette::HighlightedText, Qt::white);
            opt.palette.setColor(QPalette::Highlight, textColor(level));
        }
        QStyledItemDelegate::paint(p, opt, index);
        // Drawn after the base paint, so the row's background and selection cannot cover the
        // marker.
        if (level == rlDenied || level == rlRead) {
            const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
            // MarkerColumn is measured from the left edge of the tree's content, while painting
            // uses viewport coordinates. With the column at 300 and the view scrolled by 40, the
            // marker starts at 260.
            const int scroll = view ? view->horizontalScrollBar()->value() : 0;
            const int x = m_form->MarkerColumn() - scroll;
            const QRectF r(x, opt.rect.center().y() - 5, 22, 10);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(markerColor(level));
            p->drawRoundedRect(r, 4, 4);
            p->restore();
        }
    }

private:
    // Not owned: the form owns the tree, and the tree owns this delegate.
    TfrmSecure* m_form;
};

} // namespace

// ---------------------------------------------------------------------------

QString RightsObjectName(const QString& componentName) { return componentName.trimmed().toUpper().left(kObjectMax); }

// A tag on the action itself wins; the one on its sub-menu is used only when the action has none.
// Without either, or for a null action, the result is 0, which BuildTree takes as an entry to
// show.
int MenuItemTag(const QAction* action) {
    if (!action) return 0;
    QVariant v = action->property("Tag");
    if (!v.isValid() && action->menu()) v = action->menu()->property("Tag");
    return v.isValid() ? v.toInt() : 0;
}

namespace {
// An entry that opens a sub-menu may carry its name on the menu instead of the action. If both are
// empty the result is empty, and BuildTree leaves the entry out with its sub-items.
QString actionName(const QAction* a) {
    QString n = a->objectName();
    if (n.isEmpty() && a->menu()) n = a->menu()->objectName();
    return n;
}
// Walks depth first and adds an entry before its sub-items; BuildTree relies on that order to find
// parents. Sub-menus are followed down to level 3, so anything deeper gets no entry.
void collect(const QList<QAction*>& actions, int level, QList<RightsMenuEntry>& out) {
    for (const QAction* a : actions) {
        if (a->isSeparator() || a->text() == QLatin1String("-")) continue;
        out.append({actionName(a), a->text(), MenuItemTag(a), level});
        if (level < 3 && a->menu()) collect(a->menu()->actions(), level + 1, out);
    }
}
} // namespace

// The bar's own actions are level 1. A null bar gives an empty list.
QList<RightsMenuEntry> MenuEntriesOf(const QMenuBar* bar) {
    QList<RightsMenuEntry> out;
    if (bar) collect(bar->actions(), 1, out);
    return out;
}

// A BeforePopup that returns false keeps the list closed; with no callback set, the list opens as
// usual. This covers the drop-down only, so choices made by keyboard are checked in UserChosen.
void TUserCombo::showPopup() {
    if (BeforePopup && !BeforePopup()) return;
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------

TfrmSecure::TfrmSecure(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSecure"));
    setWindowTitle(QStringLiteral("Gestion de la sécurité"));
    resize(760, 600);

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Utilisateur : "), this));
    cmbUsers = new TUserCombo(this);
    cmbUsers->setObjectName(QStringLiteral("cmbUsers"));
    cmbUsers->setMinimumWidth(260);
    top->addWidget(cmbUsers, 1);
    top->addWidget(new QLabel(QStringLiteral("Objets : "), this));
    cmbObjects = new QComboBox(this);
    cmbObjects->setObjectName(QStringLiteral("cmbObjects"));
    cmbObjects->addItems({QStringLiteral("<Tous>"), QStringLiteral("Menus"), QStringLiteral("Rapports")});
    top->addWidget(cmbObjects);
    main->addLayout(top);

    auto* mid = new QHBoxLayout;
    tvRights = new QTreeWidget(this);
    tvRights->setObjectName(QStringLiteral("tvRights"));
    tvRights->setHeaderHidden(true);
    tvRights->setColumnCount(1);
    tvRights->setContextMenuPolicy(Qt::CustomContextMenu);
    tvRights->setItemDelegate(new RightsDelegate(this, tvRights));
    // The column follows its contents instead of stretching to the view, so long texts scroll
    // horizontally; the delegate allows for that scroll when placing markers.
    tvRights->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvRights->header()->setStretchLastSection(false);
    auto* treeColumn = new QVBoxLayout;
    treeColumn->addWidget(tvRights, 1);
    lLegend = new QLabel(this);
    lLegend->setObjectName(QStringLiteral("lLegend"));
    lLegend->setWordWrap(true);
    treeColumn->addWidget(lLegend);
    mid->addLayout(treeColumn, 1);

    auto* side = new QVBoxLayout;
    auto* grp = new QGroupBox(QStringLiteral("Documents"), this);
    auto* grpLay = new QVBoxLayout(grp);
    for (int i = 0; i < 5; ++i) {
        cbDocRight[i] = new QCheckBox(QString::fromUtf8(DocRightDefs[i].caption), grp);
        cbDocRight[i]->setObjectName(QString::fromLatin1(DocRightDefs[i].control));
        grpLay->addWidget(cbDocRight[i]);
        // Connected to clicked, not toggled: LoadUser and DocRightClicked set the boxes from code,
        // and toggled would turn each of those calls into another write.
        connect(cbDocRight[i], &QCheckBox::clicked, this, [this, i](bool on) { DocRightClicked(i, on); });
    }
    side->addWidget(grp);
    btnReset = new QPushButton(QStringLiteral("Réinitialiser "), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    side->addWidget(btnReset);
    btnUsers = new QPushButton(QStringLiteral("Mise à jour des utilisateurs"), this);
    btnUsers->setObjectName(QStringLiteral("btnUsers"));
    side->addWidget(btnUsers);
    side->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Valider les informations"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    side->addWidget(btnOk);
    btnCancel = new QPushButton(QStringLiteral("Annuler les modifications"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setEnabled(false);
    side->addWidget(btnCancel);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    side->addWidget(btnClose);
    mid->addLayout(side);
    main->addLayout(mid, 1);

    StatusBar1 = FormStatusBar(this);
    main->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto makeAction = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // The keys act while the focus is in this form or one of its children, which is why each
        // action is also added to the form below.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu1->addAction(a);
        this->addAction(a); // the shortcuts work without the pop-up open
        return a;
    };
    mnDenied = makeAction("mnDenied", QStringLiteral("Accès interdit"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnReadOnly = makeAction("mnReadOnly", QStringLiteral("Accès en Lecture seule"), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnReadWrite = makeAction("mnReadWrite", QStringLiteral("Accès en Lecture et écriture     "),
                             QKeySequence(Qt::CTRL | Qt::Key_W));
    // The keys, shown under the tree and as its tooltip, in the words of the
    // pop-up menu (right click) that offers the same choices.
    {
        const QString keys = QStringLiteral("%1 : Accès interdit    %2 : Lecture seule    %3 : Lecture et écriture")
                                 .arg(mnDenied->shortcut().toString(QKeySequence::NativeText),
                                      mnReadOnly->shortcut().toString(QKeySequence::NativeText),
                                      mnReadWrite->shortcut().toString(QKeySequence::NativeText));
        lLegend->setText(keys + QStringLiteral("    (ou clic droit)"));
        // The four spaces between the choices double as the split mark that gives the tooltip one
        // choice per line, so the spacing in keys and this separator must change together.
        tvRights->setToolTip(keys.split(QStringLiteral("    ")).join(QLatin1Char('\n')));
    }
    PopupMenu1->addSeparator();
    mnUpdateUsers = makeAction("mnUpdateUsers", QStringLiteral("Mise à jour des utilisateurs"), QKeySequence());

    connect(mnDenied, &QAction::triggered, this, [this] { SetLevelClick(rlDenied); });
    connect(mnReadOnly, &QAction::triggered, this, [this] { SetLevelClick(rlRead); });
    connect(mnReadWrite, &QAction::triggered, this, [this] { SetLevelClick(rlReadWrite); });
    connect(mnUpdateUsers, &QAction::triggered, this, [this] { btnUsersClick(); });
    connect(btnUsers, &QPushButton::clicked, this, [this] { btnUsersClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The right-clicked node becomes the current one before the menu opens, because SetLevelClick
    // acts on the current item. A click on empty space leaves the current item as it was.
    connect(tvRights, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* it = tvRights->itemAt(pos)) tvRights->setCurrentItem(it);
        PopupMenu1->popup(tvRights->viewport()->mapToGlobal(pos));
    });
    // The markers stand to the right of the item texts, where a repaint limited to one item may
    // not reach, so the whole viewport is redrawn.
    auto repaint = [this] { tvRights->viewport()->update(); };
    connect(tvRights, &QTreeWidget::itemExpanded, this, repaint);
    connect(tvRights, &QTreeWidget::itemCollapsed, this, repaint);
    connect(tvRights, &QTreeWidget::currentItemChanged, this, repaint);

    // Without the write right the list does not open at all. DenyWrite runs inside RunAction so
    // that the refusal does not escape into Qt's event handling.
    cmbUsers->BeforePopup = [this] {
        if (m_canWrite) return true;
        RunAction([] { DenyWrite(); });
        return false;
    };
    // This signal also fires when code changes the index, which is why ReadUsers and the refusal
    // in UserChosen block it.
    connect(cmbUsers, &QComboBox::currentIndexChanged, this, [this] { UserChosen(); });
    // A rebuilt tree starts with full access on each node, so the chosen user's levels have to be
    // loaded again after a change of filter.
    connect(cmbObjects, &QComboBox::currentIndexChanged, this, [this] {
        BuildTree();
        if (SelectedUserId() != -1) RunAction([this] { LoadUser(); });
    });
    UpdateCommands();
}

TfrmSecure::~TfrmSecure() = default;

// Replaces any list given to SetMenuEntries; whichever of the two setters is called last decides
// the source. The bar is only pointed to, so it must live as long as the form may rebuild its
// tree.
void TfrmSecure::SetMenuBar(const QMenuBar* bar) {
    m_menuBar = bar;
    m_useEntries = false;
}

void TfrmSecure::SetMenuEntries(const QList<RightsMenuEntry>& entries) {
    m_entries = entries;
    m_useEntries = true;
}

// Takes the explicit list first, then the given bar, then the first top-level main window that has
// a menu.
QList<RightsMenuEntry> TfrmSecure::MenuEntries() const {
    if (m_useEntries) return m_entries;
    if (m_menuBar) return MenuEntriesOf(m_menuBar);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mw = qobject_cast<QMainWindow*>(w))
            if (mw->menuWidget()) return MenuEntriesOf(mw->menuBar());
    return {};
}

// Qt sends this event at each showing, but the set-up must run once. The flag is set before
// FormShow so that another show event arriving meanwhile cannot start it again.
void TfrmSecure::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        RunAction([this] { FormShow(); });
    }
}

// Throws when no database is open, and RunAction in showEvent receives it. The write right is read
// before the users are listed, because both ways of choosing a user depend on it.
void TfrmSecure::FormShow() {
    if (!DM() || !DM()->NARDEX.IsOpen()) throw std::runtime_error("Aucune base de données n'est connectée.");
    m_canWrite = DM()->CanWrite(kMnSecure, WC().CurrentUserId);
    StatusBar1->showMessage(WC().CurrentUserName);
    BuildTree();
    ReadUsers(-1);
}

// Refills the list and reselects keepUserId, or nobody when it is -1 or that user no longer
// exists. Signals stay blocked throughout, so UserChosen does not run: the caller must refresh the
// tree itself.
void TfrmSecure::ReadUsers(int keepUserId) {
    const QSignalBlocker block(cmbUsers);
    cmbUsers->clear();
    if (DM() && DM()->NARDEX.IsOpen()) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_USER, TYPE_USER, NOM ||  '  ' ||        PRENOM AS NOMPRENOM "
                                   "FROM T_USERS ORDER BY NOM, PRENOM "));
        q.Open();
        for (; !q.Eof(); q.Next())
            cmbUsers->addItem(q.FieldByName(QStringLiteral("NOMPRENOM")).AsString(),
                              int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger()));
    }
    cmbUsers->setCurrentIndex(keepUserId == -1 ? -1 : cmbUsers->findData(keepUserId));
    UpdateCommands();
}

// Returns -1 when nobody is chosen, the value the other methods test for.
int TfrmSecure::SelectedUserId() const {
    const QVariant v = cmbUsers->currentData();
    return v.isValid() ? v.toInt() : -1;
}

QString TfrmSecure::SelectedUserText() const { return cmbUsers->currentText(); }

// Changing the index runs UserChosen, which clears the choice when the write right is missing. The
// selection is therefore read again, and a refused choice returns false.
bool TfrmSecure::SelectUser(int userId) {
    const int i = cmbUsers->findData(userId);
    if (i < 0) return false;
    cmbUsers->setCurrentIndex(i);
    return SelectedUserId() == userId;
}

void TfrmSecure::UserChosen() {
    if (!m_canWrite && cmbUsers->currentIndex() != -1) {
        // Keyboard choice without the right: as the drop-down, refused.
        {
            // Blocked so that clearing the choice does not enter this handler a second time.
            const QSignalBlocker block(cmbUsers);
            cmbUsers->setCurrentIndex(-1);
        }
        UpdateCommands();
        RunAction([] { DenyWrite(); });
        return;
    }
    // Rebuilt before loading, so the previous user's levels do not remain on screen if the load
    // fails or nobody is chosen.
    BuildTree();
    UpdateCommands();
    if (SelectedUserId() != -1) RunAction([this] { LoadUser(); });
}

void TfrmSecure::UpdateCommands() {
    const bool chosen = SelectedUserId() != -1;
    for (QAction* a : {mnDenied, mnReadOnly, mnReadWrite}) a->setEnabled(chosen);
    btnReset->setEnabled(chosen);
    for (QCheckBox* cb : cbDocRight) cb->setEnabled(chosen);
}

// ---------------------------------------------------------------------------
// The tree

void TfrmSecure::StyleNode(QTreeWidgetItem* node) const {
    // Derives font, colour and icon from the level stored in the node, so the level must be set
    // before this is called. Top-level nodes look like headings; below them, bold marks read-only
    // access.
    const int level = node->data(0, kLevelRole).toInt();
    QFont f = tvRights->font();
    if (!node->parent()) {
        f.setPointSize(10);
        f.setBold(true);
        f.setUnderline(true);
    } else {
        f.setPointSize(9);
        f.setBold(level == rlRead);
    }
    node->setFont(0, f);
    node->setForeground(0, textColor(level));
    node->setIcon(0, levelIcon(level));
}

// Builds the nodes the object filter asks for, each at full access. Callers with a chosen user
// must run LoadUser afterwards to show the real levels.
void TfrmSecure::BuildTree() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    tvRights->setUpdatesEnabled(false);
    tvRights->clear();
    m_markerColumn = 0;
    int widest = 0;
    const int indent = tvRights->indentation();
    // The icon width plus a gap of 6; the fallback of 22 is the same sum for the 16-pixel icons of
    // levelIcon.
    const int iconRoom = tvRights->iconSize().isValid() ? tvRights->iconSize().width() + 6 : 22;

    auto addNode = [&](QTreeWidgetItem* parent, const QString& text, const QString& object) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvRights);
        node->setText(0, text);
        node->setData(0, kRecRole, RightsObjectName(object));
        node->setData(0, kLevelRole, int(rlReadWrite));
        StyleNode(node);
        int depth = 0;
        for (QTreeWidgetItem* p = parent; p; p = p->parent()) ++depth;
        // Right end of the text in content coordinates. With an indentation of 20, a node one
        // level below the top, 22 for the icon and a text 100 wide, it is 20 * 2 + 22 + 100 = 162.
        const int end = indent * (depth + 1) + iconRoom + QFontMetrics(node->font(0)).horizontalAdvance(text);
        node->setData(0, kTextEndRole, end);
        widest = std::max(widest, end);
        return node;
    };

    const int filter = cmbObjects->currentIndex();
    if (filter == 0 || filter == 1) {
        // last[n] is the latest node shown at level n, the parent for entries of level n + 1. When
        // a level 2 entry is left out, last[2] stays null and the level 3 entries after it are
        // dropped until another level 2 entry is shown.
        QTreeWidgetItem* last[4] = {nullptr, nullptr, nullptr, nullptr};
        for (const RightsMenuEntry& e : MenuEntries()) {
            // Entries from SetMenuEntries can carry any level; the check keeps the index within
            // last.
            if (e.level < 1 || e.level > 3) continue;
            // A left-out item takes its sub-items with it.
            for (int l = e.level; l <= 3; ++l) last[l] = nullptr;
            // A tag of 1 or more keeps an entry out of the tree, and an entry without a name has
            // no key to store a right under.
            if (e.tag >= 1 || e.caption == QLatin1String("-") || e.objectName.isEmpty()) continue;
            QTreeWidgetItem* parent = e.level == 1 ? nullptr : last[e.level - 1];
            if (e.level > 1 && !parent) continue;
            last[e.level] = addNode(parent, StripAmpersand(e.caption).left(kMenuTextMax), e.objectName);
        }
    }
    // The reports hang under one root that has a right of its own, and each is keyed by its
    // ID_RAPPORT, so renaming a report keeps its rights.
    if ((filter == 0 || filter == 2) && DM() && DM()->NARDEX.IsOpen()) {
        QTreeWidgetItem* root = addNode(nullptr, QStringLiteral("Etats de sortie - Rapports"), kReportsRoot);
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_RAPPORT, GROUPE_ID, TITRE, VISIBLE, RAPPORT "
                                   "FROM RAPPORT ORDER BY GROUPE_ID, CODE"));
        q.Open();
        for (; !q.Eof(); q.Next())
            addNode(root, q.FieldByName(QStringLiteral("TITRE")).AsString().trimmed().left(kReportTextMax),
                    ReportRightObject(q.FieldByName(QStringLiteral("ID_RAPPORT")).AsInteger()));
    }
    // Set once the widest text is known, so the markers line up in one column: a widest end of 162
    // puts them at 232.
    m_markerColumn = widest + 70;
    // Only the first top-level item is opened, with everything below it; the others stay closed.
    if (tvRights->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = tvRights->topLevelItem(0);
        first->setExpanded(true);
        std::function<void(QTreeWidgetItem*)> expandAll = [&](QTreeWidgetItem* n) {
            for (int i = 0; i < n->childCount(); ++i) {
                n->child(i)->setExpanded(true);
                expandAll(n->child(i));
            }
        };
        expandAll(first);
        tvRights->setCurrentItem(first);
    }
    tvRights->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
}

// A null node gives a default TMyRec.
TMyRec TfrmSecure::NodeRec(const QTreeWidgetItem* node) const {
    TMyRec r;
    if (!node) return r;
    r.ObjectName = node->data(0, kRecRole).toString();
    r.Level = node->data(0, kLevelRole).toInt();
    r.TextEnd = node->data(0, kTextEndRole).toInt();
    return r;
}

// The name is normalised as it was when the node was made, so case, outer spaces and extra length
// do not matter. Returns the first match in tree order, or null.
QTreeWidgetItem* TfrmSecure::FindNode(const QString& objectName) const {
    const QString key = RightsObjectName(objectName);
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        if ((*it)->data(0, kRecRole).toString() == key) return *it;
    return nullptr;
}

// Changes the display only; used for levels that are already stored.
void TfrmSecure::SetNodeLevelNoWrite(QTreeWidgetItem* node, int level) {
    node->setData(0, kLevelRole, level);
    StyleNode(node);
}

// Reads the user's rows into a hash in one query, then sets each node and box from it. Nodes
// without a row go back to full access, so levels left from an earlier display are overwritten
// too.
void TfrmSecure::LoadUser() {
    const int userId = SelectedUserId();
    if (userId == -1) return;
    QHash<QString, int> stored;
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM T_SECUR WHERE ID_USER=:ID_USER"));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
        q.Open();
        for (; !q.Eof(); q.Next())
            stored.insert(q.FieldByName(QStringLiteral("OBJECT_NAME")).AsString(),
                          int(q.FieldByName(QStringLiteral("TYPE_ACCES")).AsInteger()));
    }
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it) {
        const auto found = stored.constFind((*it)->data(0, kRecRole).toString());
        SetNodeLevelNoWrite(*it, found == stored.constEnd() ? int(rlReadWrite) : found.value());
    }
    // The boxes show what is stored: granted without a row, else exactly at level 1.
    for (int i = 0; i < 5; ++i) {
        // Looked up without RightsObjectName, whereas WriteRightRow stores the normalised form, so
        // the names in DocRightDefs must already be upper case, trimmed and at most 20 characters
        // long.
        const auto found = stored.constFind(QString::fromLatin1(DocRightDefs[i].object));
        cbDocRight[i]->setChecked(found == stored.constEnd() || found.value() == rlRead);
    }
    tvRights->viewport()->update();
}

// ---------------------------------------------------------------------------
// Writing

void TfrmSecure::WriteRightRow(int userId, const QString& objectName, int level) {
    // Updates the row of this user and object if there is one, else inserts it. It does no commit
    // itself, so callers run it inside WriteStep.
    const QString object = RightsObjectName(objectName);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT TYPE_ACCES FROM T_SECUR WHERE (ID_USER=:ID_USER) AND "
                               "      (OBJECT_NAME=:OBJECT_NAME)"));
    q.Bind({{"ID_USER", userId}, {"OBJECT_NAME", object}}).Open();
    const bool exists = !q.Eof();
    q.Close();
    fb::Query w(DM()->NARDEX);
    if (exists) {
        w.SetSQL(
            QStringLiteral("UPDATE T_SECUR SET TYPE_ACCES=:TYPE_ACCES "
                           "WHERE (ID_USER=:ID_USER) AND (OBJECT_NAME=:OBJECT_NAME)"));
    } else {
        // LoadUser reads only OBJECT_NAME and TYPE_ACCES back, so the constants in the other
        // columns have no effect on this form.
        w.SetSQL(
            QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, OBJECT_DESC, TYPE_ACCES, "
                           "TV_LEVEL, NB_CHILD, OBJECT_TYPE) VALUES (:ID_USER, :OBJECT_NAME, '', "
                           ":TYPE_ACCES, 1, 0, 0)"));
    }
    w.Bind({{"ID_USER", userId}, {"OBJECT_NAME", object}, {"TYPE_ACCES", level}}).ExecSQL();
}

// Stores one right without touching the tree, the sub-items or the parent menus; SetNodeLevel is
// the way to change a node with its relatives.
void TfrmSecure::SaveRight(const QString& objectName, int level) {
    // Nothing returns after this call, here or in the other methods that write, so DenyWrite has
    // to leave by an exception to hold the write back.
    if (!m_canWrite) DenyWrite();
    const int userId = SelectedUserId();
    if (userId == -1) return;
    DM()->WriteStep([&] { WriteRightRow(userId, objectName, level); });
}

// Lists the changes without applying them, so SetNodeLevel can write them all before it touches
// the display. The node and everything below it take the new level.
void TfrmSecure::CollectLevelChanges(QTreeWidgetItem* node, int level, QList<QPair<QTreeWidgetItem*, int>>& out) const {
    std::function<void(QTreeWidgetItem*)> down = [&](QTreeWidgetItem* n) {
        out.append({n, level});
        for (int i = 0; i < n->childCount(); ++i) down(n->child(i));
    };
    down(node);
    // A readable item under a forbidden menu would stay out of reach: its
    // forbidden parent menus become read only.
    if (level != rlDenied)
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
            if (p->data(0, kLevelRole).toInt() == rlDenied) out.append({p, int(rlRead)});
}

void TfrmSecure::SetNodeLevel(QTreeWidgetItem* node, int level) {
    if (!node) return;
    if (!m_canWrite) DenyWrite();
    const int userId = SelectedUserId();
    if (userId == -1) return;
    QList<QPair<QTreeWidgetItem*, int>> changes;
    CollectLevelChanges(node, level, changes);
    // All the rows go into a single WriteStep, so a node, its sub-items and its raised parents are
    // stored together. On failure LoadUser brings the display back to what the table holds.
    const bool ok = DM()->WriteStep([&] {
        for (const auto& c : changes) WriteRightRow(userId, c.first->data(0, kRecRole).toString(), c.second);
    });
    if (ok)
        for (const auto& c : changes) SetNodeLevelNoWrite(c.first, c.second);
    else
        LoadUser();
    tvRights->viewport()->update();
}

// Shared by the pop-up menu and the shortcuts. With no current node, SetNodeLevel does nothing.
void TfrmSecure::SetLevelClick(int level) {
    RunAction([&] {
        if (SelectedUserId() == -1) return;
        if (!m_canWrite) DenyWrite();
        SetNodeLevel(tvRights->currentItem(), level);
    });
}

// Qt has already flipped the box when this runs, so a failed write must put it back. Granted is
// stored as rlRead, not rlReadWrite, because LoadUser ticks a stored row only at that level.
void TfrmSecure::DocRightClicked(int index, bool checked) {
    const bool done = RunAction([&] {
        if (!m_canWrite) DenyWrite();
        const int userId = SelectedUserId();
        if (userId == -1) return;
        // Granting old sales invoices grants changes after validation; withdrawing
        // the latter withdraws the former.
        QList<int> boxes{index};
        // Ticking box 1 writes rows 1 and 0 as granted, and clearing box 0 writes 0 and 1 as
        // denied. Ticking box 0 or clearing box 1 touches that box alone.
        if (index == 1 && checked) boxes << 0;
        if (index == 0 && !checked) boxes << 1;
        const bool ok = DM()->WriteStep([&] {
            for (int b : boxes)
                WriteRightRow(userId, QString::fromLatin1(DocRightDefs[b].object), checked ? rlRead : rlDenied);
        });
        // Leaves the action so that RunAction reports it as not done, which leads to the restore
        // branch below.
        if (!ok) throw SilentAbort();
        for (int b : boxes) cbDocRight[b]->setChecked(checked);
    });
    if (!done) {
        // Nothing written: the boxes show the stored state again.
        if (SelectedUserId() != -1)
            RunAction([this] { LoadUser(); });
        else
            cbDocRight[index]->setChecked(!checked);
    }
}

void TfrmSecure::btnResetClick() {
    RunAction([this] {
        if (!m_canWrite) DenyWrite();
        const int userId = SelectedUserId();
        if (userId == -1) return;
        const QString name = SelectedUserText();
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir réinitialiser le système de sécurité de ") + name +
                       QStringLiteral(" ?"),
                   mtWarning, mbYesNo) != mrYes)
            return;
        if (MsgBox(QStringLiteral("Confirmer la réinitialisation du système de sécurité  de ") + name +
                       QStringLiteral(" ?"),
                   mtConfirmation, mbYesNo) != mrYes)
            return;
        TfrmInfos infos(this);
        infos.lInfos->setText(QStringLiteral("Réinitialisation en cours ..."));
        infos.show();
        // Lets the message window paint before the delete occupies the thread.
        ProcessMessages();
        // Deleting the rows is the whole reset, since an object without a row counts as fully
        // granted.
        const bool ok = DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_SECUR WHERE ID_USER=:ID_USER"));
            q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
            q.ExecSQL();
        });
        if (!ok) return;
        pause(1200);
        infos.lInfos->setText(QStringLiteral("Réinitialisation terminée !"));
        // No rows are left, so this sets each node to full access and ticks the five boxes.
        LoadUser();
        pause(800);
    });
}

void TfrmSecure::btnUsersClick() {
    RunAction([this] {
        if (!m_canWrite) DenyWrite();
        {
            // The inner block destroys the list dialog before the users are read again.
            TfrmListUsers list(this);
            ShowModal(&list);
        }
        const int keep = SelectedUserId();
        // The user may have been deleted in the dialog, in which case nobody is selected
        // afterwards. ReadUsers blocks the signal that would normally refresh the tree, so it is
        // rebuilt and loaded here.
        ReadUsers(keep);
        BuildTree();
        if (SelectedUserId() != -1) LoadUser();
    });
}
