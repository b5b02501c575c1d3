#include "core/UListUsers.h"
#include "core/RightsObjects.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include "ui/Modal.h"
#include "core/UDM.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/UUsers.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

TfrmListUsers::TfrmListUsers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListUsers"));
    setWindowTitle(QStringLiteral("Utilisateurs"));
    resize(520, 380);

    auto* lay = new QVBoxLayout(this);
    DBGrid1 = ListGrid(this, "DBGrid1", {QStringLiteral("NOM"), QStringLiteral("PRENOM"), QStringLiteral("USER_ID")});
    lay->addWidget(DBGrid1, 1);

    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Ajouter/Modifier"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer l'enregistrement"));
    btnMenu = FormButton(this, "btnMenu", QStringLiteral("&Menu..."));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnEdit, btnDelete, btnMenu}, {btnClose}));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnEdit = PopupMenu1->addAction(QStringLiteral("Ajouter/Modifier"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnDelete = PopupMenu1->addAction(QStringLiteral("Supprimer l'enregistrement"));
    mnDelete->setObjectName(QStringLiteral("mnDelete"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    StatusBar1 = FormStatusBar(this);
    auto* pnlUser = new QLabel(WC().CurrentUserName, StatusBar1);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    StatusBar1->addWidget(pnlUser);
    lay->addWidget(StatusBar1);

    auto edit = [this] { RunAction([this] { btnEditClick(); }); };
    auto del = [this] { RunAction([this] { btnDeleteClick(); }); };
    connect(btnEdit, &QPushButton::clicked, this, edit);
    connect(mnEdit, &QAction::triggered, this, edit);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, edit);
    connect(btnDelete, &QPushButton::clicked, this, del);
    connect(mnDelete, &QAction::triggered, this, del);
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    RunAction([this] {
        m_canWrite = DM() && DM()->CanWrite(kObjUsers, WC().CurrentUserId);
        Refresh();
    });
    updateButtons();
}

TfrmListUsers::~TfrmListUsers() = default;

void TfrmListUsers::Refresh(int positionOnId) {
    m_rows.clear();
    if (DM() && WC().DbConnected) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM T_USERS ORDER BY NOM, PRENOM"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            Row r;
            r.idUser = int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger());
            r.userId = q.FieldByName(QStringLiteral("USER_ID")).AsString().trimmed();
            r.nom = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
            r.prenom = q.FieldByName(QStringLiteral("PRENOM")).AsString().trimmed();
            r.typeUser = int(q.FieldByName(QStringLiteral("TYPE_USER")).AsInteger());
            r.blocked = q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1;
            m_rows.push_back(r);
        }
    }
    const QColor grey(0xF5, 0xF5, 0xF5); // 16119285 ($BBGGRR)
    DBGrid1->setRowCount(int(m_rows.size()));
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        const QString cells[3] = {r.nom, r.prenom, r.userId};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (i % 2 == 0) item->setBackground(grey);
            DBGrid1->setItem(i, col, item);
        }
        if (r.idUser == positionOnId) current = i;
    }
    if (current >= 0) DBGrid1->selectRow(current);
    DBGrid1->setCurrentCell(current, 0);
    updateButtons();
}

const TfrmListUsers::Row* TfrmListUsers::currentRow() const {
    const int i = DBGrid1->currentRow();
    if (i < 0 || i >= m_rows.size()) return nullptr;
    return &m_rows[i];
}

void TfrmListUsers::updateButtons() {
    const bool can = m_canWrite && !m_rows.isEmpty();
    btnDelete->setEnabled(can);
    mnDelete->setEnabled(can);
}

void TfrmListUsers::btnEditClick() {
    const Row* r = currentRow();
    const int id = r ? r->idUser : -1;
    TfrmUsers dlg(this);
    dlg.UserId = id;
    ShowModal(&dlg);
    Refresh(dlg.UserId != -1 ? dlg.UserId : id);
}

void TfrmListUsers::btnDeleteClick() {
    if (!m_canWrite) DenyWrite();
    const Row* r = currentRow();
    if (!r) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    const int id = r->idUser;
    DM()->WriteStep([id] { DeleteUser(id); });
    Refresh();
}
