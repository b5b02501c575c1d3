#pragma once
// The column chooser ("Configuration de la grille"): which columns of a grid are
// shown and in which order. OK stores the choice as the user's layout of the
// grid in T_GRID (through Store) and leaves it in Chosen; the caller then
// applies it with LoadGridLayout. A grid without a name or a store keeps no
// layout: OK then only leaves the choice in Chosen.
#include <QDialog>
#include "ui/GridLayouts.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;

class TfrmGet_Fields : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGet_Fields(QWidget* parent = nullptr);
    ~TfrmGet_Fields() override;

    QWidget* OwnerForm = nullptr; // the calling window
    QTableView* Grid = nullptr; // the grid whose columns are chosen
    GridLayoutStore Store; // where the choice is stored, for whom
    QString PositionsFile; // the INI file that keeps the window's place (none: not kept)
    GridFieldList Chosen; // after OK: the chosen fields and their titles, in order

    QLabel* lblInfo;
    QLabel* lblAvailable;
    QLabel* lblChosen;
    QListWidget* lstAvailable; // every column: title shown, field name and mark kept
    QListWidget* lstChosen; // the columns to show, in order
    QPushButton* btnAdd;
    QPushButton* btnAddAll;
    QPushButton* btnRemove;
    QPushButton* btnRemoveAll;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnAddClick();
    void btnAddAllClick();
    void btnRemoveClick();
    void btnRemoveAllClick();
    void btnUpClick();
    void btnDownClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void setMark(QListWidgetItem* item, bool marked);
    static bool isMarked(const QListWidgetItem* item);
    QListWidgetItem* availableOf(const QString& fieldName) const;
    void moveChosen(int delta);
    void updateButtons();
    bool m_shown = false;
};
