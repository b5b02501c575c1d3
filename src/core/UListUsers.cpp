/*
 * Lists the users by name and runs the edit and delete commands on the current row. The
 * constructor describes the query, columns and commands to a TListFrame, which owns the grid,
 * buttons and menu; the dialog's own pointers are taken from it. Each command reads the current
 * id, hands the work to the user window or the delete routine, then re-reads the list.
 */
#include "core/UListUsers.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UUsers.h"
#include "core/WorkingContext.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmListUsers::TfrmListUsers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListUsers"));
    setWindowTitle(QStringLiteral("Utilisateurs"));
    resize(520, 380);

    TListFrame::Config cfg;
    // ID_USER is read without being a column because it is the key that currentId() returns.
    cfg.select = QStringLiteral("SELECT ID_USER, NOM, PRENOM, USER_ID, TYPE_USER FROM T_USERS");
    cfg.orderBy = QStringLiteral("NOM, PRENOM");
    cfg.keyField = QStringLiteral("ID_USER");
    cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("NOM")},
                   {QStringLiteral("PRENOM"), QStringLiteral("PRENOM")},
                   {QStringLiteral("USER_ID"), QStringLiteral("USER_ID")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    // Reads the member at each call, not a copy: the right is only known at the end of the
    // constructor.
    List->canWrite = [this] { return m_canWrite; };
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(List);

    // Edit carries no NeedsRow flag because it also adds: on an empty list it must still open.
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { editUser(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"),
                                TListFrame::NeedsRow | TListFrame::Writes, [this] { deleteUser(); });
    List->setOpenCommand(mnEdit);
    btnClose = new QPushButton(QStringLiteral("&Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});

    DBGrid1 = List->grid();
    btnEdit = List->button(mnEdit);
    btnDelete = List->button(mnDelete);
    btnMenu = List->menuButton();
    PopupMenu1 = List->popupMenu();
    StatusBar1 = List->statusBar();
    auto* pnlUser = new QLabel(WC().CurrentUserName, StatusBar1);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    StatusBar1->addWidget(pnlUser);

    // An error while reading the rights ends the action before the list is read, and m_canWrite
    // stays false.
    RunAction([this] {
        m_canWrite = DM() && DM()->CanWrite(QStringLiteral("mnUsers"), WC().CurrentUserId);
        Refresh();
    });
}

TfrmListUsers::~TfrmListUsers() = default;

// An id of -1 becomes an invalid QVariant, which asks for no particular row. The columns are sized
// after the read since their width depends on the rows.
void TfrmListUsers::Refresh(int positionOnId) {
    List->refresh(positionOnId != -1 ? QVariant(positionOnId) : QVariant());
    // NOM and PRENOM as wide as what they hold.
    DBGrid1->resizeColumnsToContents();
}

int TfrmListUsers::rowCount() const { return List->rowCount(); }

int TfrmListUsers::currentId() const {
    const QVariant id = List->currentKey();
    return id.isValid() ? id.toInt() : -1;
}

void TfrmListUsers::btnEditClick() { List->execute(mnEdit); }
void TfrmListUsers::btnDeleteClick() { List->execute(mnDelete); }

void TfrmListUsers::editUser() {
    const int id = currentId();
    TfrmUsers dlg(this);
    dlg.UserId = id;
    ShowModal(&dlg);
    // The list is read again however the dialog was closed. If user 7 was current and the dialog
    // ends on user 12, the list goes to 12; if it ends with -1, it returns to 7.
    Refresh(dlg.UserId != -1 ? dlg.UserId : id);
}

// Nothing is re-read when AskAndDeleteUser returns false, so the current row stays. After a
// deletion the old id is gone, hence a refresh without one.
void TfrmListUsers::deleteUser() {
    const int id = currentId();
    if (id == -1) return;
    if (!AskAndDeleteUser(id)) return;
    Refresh();
}
