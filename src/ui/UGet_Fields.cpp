/*
 * Lets the user pick and order a grid's columns with two lists. FormShow fills the left list with
 * the grid's columns and the right one with those now shown. The handlers that add or remove
 * entries on the right also update the left entry's mark, so a marked column is one already on the
 * right. updateButtons works out what is enabled from both lists after each change. The caller has
 * to set Grid, Store and PositionsFile before the dialog is shown, and btnOkClick turns the right
 * list into layout rows.
 */
#include "ui/UGet_Fields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "ui/FormPosition.h"
#include "ui/GridLayouts.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {

constexpr int FieldRole = Qt::UserRole; // the column's field name
constexpr int MarkRole = Qt::UserRole + 1; // "1" chosen, "0" not

} // namespace

TfrmGet_Fields::TfrmGet_Fields(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGet_Fields"));
    setWindowTitle(QStringLiteral("Configuration de la grille"));
    resize(520, 420);

    lblInfo = new QLabel(QStringLiteral("Choisir les colonnes à afficher dans la grille"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblAvailable = new QLabel(QStringLiteral("Colonnes disponibles"), this);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    lblChosen = new QLabel(QStringLiteral("Colonnes à afficher"), this);
    lblChosen->setObjectName(QStringLiteral("lblChosen"));
    lstAvailable = new QListWidget(this);
    lstAvailable->setObjectName(QStringLiteral("lstAvailable"));
    lstChosen = new QListWidget(this);
    lstChosen->setObjectName(QStringLiteral("lstChosen"));

    btnAdd = FormButton(this, "btnAdd", QStringLiteral(">"));
    btnAddAll = FormButton(this, "btnAddAll", QStringLiteral(">>"));
    btnRemove = FormButton(this, "btnRemove", QStringLiteral("<"));
    btnRemoveAll = FormButton(this, "btnRemoveAll", QStringLiteral("<<"));
    btnUp = FormButton(this, "btnUp", QStringLiteral("Monter"));
    btnDown = FormButton(this, "btnDown", QStringLiteral("Descendre"));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("Annuler"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {btnAdd, btnAddAll, btnRemove, btnRemoveAll}) middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(btnUp);
    right->addWidget(btnDown);
    right->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(lblAvailable, 0, 0);
    grid->addWidget(lblChosen, 0, 2);
    grid->addWidget(lstAvailable, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lstChosen, 1, 2);
    grid->addLayout(right, 1, 3);

    QHBoxLayout* bottom = ButtonRow({}, {btnOk, btnCancel});

    auto* main = new QVBoxLayout(this);
    main->addWidget(lblInfo);
    // The stretch of 1 gives spare height to the lists, not to the label or the bottom row.
    main->addLayout(grid, 1);
    main->addLayout(bottom);

    connect(btnAdd, &QPushButton::clicked, this, [this] { RunAction([this] { btnAddClick(); }); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { RunAction([this] { btnAddAllClick(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RunAction([this] { btnRemoveClick(); }); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { RunAction([this] { btnRemoveAllClick(); }); });
    connect(btnUp, &QPushButton::clicked, this, [this] { RunAction([this] { btnUpClick(); }); });
    connect(btnDown, &QPushButton::clicked, this, [this] { RunAction([this] { btnDownClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    // Cancel changes no data, so it goes straight to reject, which ends in the virtual done below
    // and still saves the window's place.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this, [this] { RunAction([this] { btnAddClick(); }); });
    connect(lstChosen, &QListWidget::itemDoubleClicked, this, [this] { RunAction([this] { btnRemoveClick(); }); });
    connect(lstAvailable, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(lstChosen, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // Both lists are still empty here, so every button except Cancel starts disabled until
    // FormShow fills them.
    updateButtons();
}

TfrmGet_Fields::~TfrmGet_Fields() = default;

// Qt can send a show event again when the window is hidden and shown anew. m_shown lets the set-up
// run once, as a second FormShow would clear the lists and lose the user's choice.
void TfrmGet_Fields::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RestoreFormPositionFrom(PositionsFile, this);
    FormShow();
}

// OK and Cancel both end here, so the place is saved whatever the result. It is saved before the
// base class hides the window.
void TfrmGet_Fields::done(int r) {
    SaveFormPositionTo(PositionsFile, this);
    QDialog::done(r);
}

// Rebuilds both lists from Grid and empties Chosen. Without a grid the lists stay empty, which
// leaves only Cancel usable.
void TfrmGet_Fields::FormShow() {
    lstAvailable->clear();
    lstChosen->clear();
    Chosen = GridFieldList();
    if (!Grid) {
        updateButtons();
        return;
    }
    for (int column : GridColumnsInDisplayOrder(Grid)) {
        auto* item = new QListWidgetItem(GridColumnTitle(Grid, column), lstAvailable);
        item->setData(FieldRole, GridFieldName(Grid, column));
        setMark(item, false);
    }
    // The shown columns, in their order, on the right.
    const GridFieldList shown = ShownGridFields(Grid);
    for (const QString& name : shown.names) {
        QListWidgetItem* left = availableOf(name);
        // A shown name that matches no column is skipped, and so is one already marked: if a field
        // comes twice, only its first place counts.
        if (!left || isMarked(left)) continue;
        auto* item = new QListWidgetItem(left->text(), lstChosen);
        item->setData(FieldRole, left->data(FieldRole));
        setMark(left, true);
    }
    if (lstAvailable->count() > 0) lstAvailable->setCurrentRow(0);
    if (lstChosen->count() > 0) lstChosen->setCurrentRow(0);
    updateButtons();
}

// A null item counts as not marked. Only entries of the left list carry a mark.
bool TfrmGet_Fields::isMarked(const QListWidgetItem* item) {
    return item && item->data(MarkRole).toString() == QLatin1String("1");
}

void TfrmGet_Fields::setMark(QListWidgetItem* item, bool marked) {
    item->setData(MarkRole, marked ? QStringLiteral("1") : QStringLiteral("0"));
    // Chosen columns are drawn in grey on the left.
    if (marked)
        item->setForeground(QColor(Qt::gray));
    else
        item->setData(Qt::ForegroundRole, QVariant());
}

// Finds the left entry of a field, ignoring case, or returns null. The first match wins.
QListWidgetItem* TfrmGet_Fields::availableOf(const QString& fieldName) const {
    for (int i = 0; i < lstAvailable->count(); ++i) {
        QListWidgetItem* it = lstAvailable->item(i);
        if (it->data(FieldRole).toString().compare(fieldName, Qt::CaseInsensitive) == 0) return it;
    }
    return nullptr;
}

void TfrmGet_Fields::updateButtons() {
    const bool canAdd = lstAvailable->currentItem() && !isMarked(lstAvailable->currentItem());
    btnAdd->setEnabled(canAdd);
    btnAddAll->setEnabled(canAdd);
    const bool any = lstChosen->count() > 0;
    btnOk->setEnabled(any);
    btnRemove->setEnabled(any);
    btnRemoveAll->setEnabled(any);
    // Row 0 has nothing above it and -1 means no current row, so both disable Up. With three
    // entries, Down works on rows 0 and 1 only.
    btnUp->setEnabled(any && lstChosen->currentRow() > 0);
    btnDown->setEnabled(any && lstChosen->currentRow() >= 0 && lstChosen->currentRow() < lstChosen->count() - 1);
}

void TfrmGet_Fields::btnAddClick() {
    QListWidgetItem* left = lstAvailable->currentItem();
    if (!left) return;
    // The Add button is disabled on a marked column, but a double click still gets here, hence the
    // message.
    if (isMarked(left)) {
        MsgBox(QStringLiteral("La colonne est déjà sélectionnée !"), mtWarning, mbOK);
        return;
    }
    auto* item = new QListWidgetItem(left->text(), lstChosen);
    item->setData(FieldRole, left->data(FieldRole));
    setMark(left, true);
    lstChosen->setCurrentItem(item);
    const int row = lstAvailable->currentRow();
    // Steps to the next column so that repeated clicks add one after another. On the last row the
    // current row stays.
    if (row + 1 < lstAvailable->count()) lstAvailable->setCurrentRow(row + 1);
    updateButtons();
}

void TfrmGet_Fields::btnAddAllClick() {
    // Every column not chosen yet joins the list, in the grid's order; a column
    // is never listed twice.
    for (int i = 0; i < lstAvailable->count(); ++i) {
        QListWidgetItem* left = lstAvailable->item(i);
        if (isMarked(left)) continue;
        auto* item = new QListWidgetItem(left->text(), lstChosen);
        item->setData(FieldRole, left->data(FieldRole));
        setMark(left, true);
    }
    // Entries are appended at the end, so a current row already set on the right is kept.
    if (lstChosen->currentRow() < 0 && lstChosen->count() > 0) lstChosen->setCurrentRow(0);
    updateButtons();
}

void TfrmGet_Fields::btnRemoveClick() {
    const int row = lstChosen->currentRow();
    if (row < 0) return;
    // takeItem hands the entry over to the caller. The pointer keeps it alive while its field name
    // is read, then deletes it.
    std::unique_ptr<QListWidgetItem> item(lstChosen->takeItem(row));
    if (QListWidgetItem* left = availableOf(item->data(FieldRole).toString())) setMark(left, false);
    // Keeps the same position where possible: removing row 2 of three leaves two entries, so row 1
    // becomes current.
    if (lstChosen->count() > 0) lstChosen->setCurrentRow(qMin(row, lstChosen->count() - 1));
    updateButtons();
}

void TfrmGet_Fields::btnRemoveAllClick() {
    lstChosen->clear();
    for (int i = 0; i < lstAvailable->count(); ++i) setMark(lstAvailable->item(i), false);
    updateButtons();
}

void TfrmGet_Fields::moveChosen(int delta) {
    const int row = lstChosen->currentRow();
    const int to = row + delta;
    // With no current row, row is -1 and a move down would give 0, a valid target, so row is
    // tested as well.
    if (row < 0 || to < 0 || to >= lstChosen->count()) return;
    QListWidgetItem* item = lstChosen->takeItem(row);
    // The target counts in the list without the taken entry. Moving B down in A, B, C leaves A, C,
    // and inserting at 2 gives A, C, B. The list owns the entry again.
    lstChosen->insertItem(to, item);
    lstChosen->setCurrentRow(to);
    updateButtons();
}

void TfrmGet_Fields::btnUpClick() { moveChosen(-1); }
void TfrmGet_Fields::btnDownClick() { moveChosen(+1); }

void TfrmGet_Fields::btnOkClick() {
    if (!Grid || lstChosen->count() == 0) return;
    QStringList names, titles;
    for (int i = 0; i < lstChosen->count(); ++i) {
        const QListWidgetItem* it = lstChosen->item(i);
        const QString name = it->data(FieldRole).toString();
        // An entry without a field name is left out of both lists, so names and titles keep
        // matching indexes.
        if (name.isEmpty()) continue;
        names << name;
        titles << it->text();
    }
    Chosen.names = names;
    Chosen.titles = titles;

    // A grid that keeps no layout (no name, no store) takes the choice as it is.
    const QString gridName = GridLayoutName(Grid);
    if (gridName.isEmpty() || !Store.conn) {
        done(QDialog::Accepted);
        return;
    }
    GridLayoutRow base;
    FillGridAppearance(Grid, base);
    std::vector<GridLayoutRow> rows;
    for (int i = 0; i < names.size(); ++i) {
        const int column = GridColumnOfField(Grid, names[i]);
        // A column the grid still has keeps its present look. The grid's general appearance, with
        // the fixed values below, serves only a field that has no column.
        GridLayoutRow row = base;
        if (column >= 0) {
            row = GridColumnLayout(Grid, column);
        } else {
            row.title = titles[i];
            row.align = 0;
            row.width = 40;
            row.fontStyle = QStringLiteral("0000");
        }
        // Numbers follow the right list from 0, so three chosen columns get 0, 1 and 2.
        row.num = i;
        row.fieldName = names[i].toUpper();
        rows.push_back(row);
    }
    // The old layout goes only together with the new one being written.
    QString error;
    // Only a successful write closes the dialog. After a failure it stays open with the choice
    // intact, and a message appears only if there is an error text.
    if (StoreGridLayoutRows(Store, gridName, rows, &error))
        done(QDialog::Accepted);
    else if (!error.isEmpty())
        ErrorBox(error);
}
