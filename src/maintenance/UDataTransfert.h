#pragma once
// The copy of chosen master tables of the open dossier into the database of
// another dossier of the same financial year. The destination is reached
// through a connection of its own; the shared connection stays on the open
// dossier. A destination that already holds any of the keys copied is refused
// before anything is written; otherwise the copy is all or nothing.
#include <QDialog>
#include <QStringList>
#include <vector>

class QCheckBox;
class QPushButton;
class QStatusBar;

namespace fb {
class Connection;
}

class TfrmDataTransfert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataTransfert(QWidget* parent = nullptr);

    QCheckBox* chkClient = nullptr;
    QCheckBox* chkFour = nullptr;
    QCheckBox* chkFam = nullptr;
    QCheckBox* chkArt = nullptr;
    QCheckBox* chkMark = nullptr;
    QCheckBox* chkFam_Dep = nullptr;
    QCheckBox* chkEmb = nullptr;
    QCheckBox* chkFam_Clt = nullptr;
    QCheckBox* chkCamion = nullptr;
    QCheckBox* chkChauf = nullptr;
    QCheckBox* chkCom = nullptr;
    QPushButton* btnTransfert = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* stBar = nullptr;

    // The checked tables, in the order they are copied.
    QStringList CheckedTables() const;
    void chkClientClick();
    void btnTransfertClick();

    // Keys of the checked tables that the destination already holds: one
    // "table: count" entry per table that has any.
    static QStringList KeyCollisions(fb::Connection& source, fb::Connection& destination, const QStringList& tables);
    // Whether the destination holds every family of the source under the
    // same id and name (articles copied alone then find theirs).
    static bool FamiliesHeldAlike(fb::Connection& source, fb::Connection& destination);

private:
    std::vector<QCheckBox*> m_boxes;
};

// The menu item "&Transfert de données vers ...".
void OpenDataTransfert(QWidget* parent);
