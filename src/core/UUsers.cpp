#include "core/UUsers.h"
#include "core/RightsObjects.h"
#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>
#include "core/UDM.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

namespace {

const QString kRightObject = kObjUsers;
// User codes name per-user work tables: identifiers of at most 10 characters.
constexpr int kUserCodeMax = 10;

} // namespace

TfrmUsers::TfrmUsers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("Fiche Utilisateur"));

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNom = UpperEdit(this, "edNom", 40);
    edPrenom = UpperEdit(this, "edPrenom", 40);
    edUserId = UpperEdit(this, "edUserId", kUserCodeMax);
    edPassWord = PasswordEdit(this, "edPassWord", 10);
    cmbTypeUser = new QComboBox(this);
    cmbTypeUser->setObjectName(QStringLiteral("cmbTypeUser"));
    cmbTypeUser->addItems({QStringLiteral("MANAGER"), QStringLiteral("SIMPLE USER")});
    chkBloquer = new QCheckBox(QStringLiteral("Bloquer"), this);
    chkBloquer->setObjectName(QStringLiteral("chkBloquer"));
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Prénom : "), edPrenom);
    form->addRow(QStringLiteral("Code Utilisateur : "), edUserId);
    form->addRow(QStringLiteral("Mot de passe : "), edPassWord);
    form->addRow(QStringLiteral("Type : "), cmbTypeUser);
    form->addRow(QString(), chkBloquer);
    lay->addLayout(form);

    auto* buttons = new QHBoxLayout;
    btnNew = FormButton(this, "btnNew", QStringLiteral("&Nouveau"));
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("&Supprimer"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("&Annuler"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("&Enregistrer"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    for (QPushButton* b : {btnNew, btnEdit, btnDelete, btnCancel, btnSave, btnClose}) buttons->addWidget(b);
    lay->addLayout(buttons);

    StatusBar1 = FormStatusBar(this);
    auto* pnlUser = new QLabel(StatusBar1);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* pnlState = new QLabel(StatusBar1);
    pnlState->setObjectName(QStringLiteral("pnlState"));
    StatusBar1->addWidget(pnlUser);
    StatusBar1->addWidget(pnlState);
    lay->addWidget(StatusBar1);

    mnNew = new QAction(QStringLiteral("&Nouveau"), this);
    mnNew->setObjectName(QStringLiteral("mnNew"));
    mnNew->setShortcut(Qt::Key_Insert);
    addAction(mnNew);

    auto act = [this](auto fn) { return [this, fn] { RunAction([this, fn] { (this->*fn)(); }); }; };
    connect(btnNew, &QPushButton::clicked, this, act(&TfrmUsers::btnNewClick));
    connect(mnNew, &QAction::triggered, this, act(&TfrmUsers::btnNewClick));
    connect(btnEdit, &QPushButton::clicked, this, act(&TfrmUsers::btnEditClick));
    connect(btnDelete, &QPushButton::clicked, this, act(&TfrmUsers::btnDeleteClick));
    connect(btnCancel, &QPushButton::clicked, this, act(&TfrmUsers::btnCancelClick));
    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { btnSaveClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    setState(QStringLiteral("B"));
}

TfrmUsers::~TfrmUsers() = default;

void TfrmUsers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        StatusBar1->findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
        m_canWrite = DM() && DM()->CanWrite(kRightObject, WC().CurrentUserId);
        loadFields();
        setState(QStringLiteral("B"));
    });
}

void TfrmUsers::setState(const QString& s) {
    m_state = s;
    const bool browse = s == QLatin1String("B");
    const bool loaded = UserId != -1;
    btnNew->setEnabled(browse && m_canWrite);
    mnNew->setEnabled(browse && m_canWrite);
    btnEdit->setEnabled(browse && m_canWrite && loaded);
    btnDelete->setEnabled(browse && m_canWrite && loaded);
    btnCancel->setEnabled(!browse);
    btnSave->setEnabled(!browse);
    for (QWidget* w : std::initializer_list<QWidget*>{edNom, edPrenom, edUserId, edPassWord, cmbTypeUser, chkBloquer})
        w->setEnabled(!browse);
    edPassWord->setPlaceholderText(s == QLatin1String("E") ? QStringLiteral("(inchangé)") : QString());
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnlState"))
        ->setText(browse                        ? QStringLiteral("Affichage")
                      : s == QLatin1String("I") ? QStringLiteral("Insertion")
                                                : QStringLiteral("Edition"));
}

void TfrmUsers::loadFields() {
    edNom->clear();
    edPrenom->clear();
    edUserId->clear();
    edUserId->setMaxLength(kUserCodeMax);
    edPassWord->clear();
    cmbTypeUser->setCurrentIndex(-1);
    chkBloquer->setChecked(false);
    if (UserId == -1 || !DM()) return;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT NOM, PRENOM, USER_ID, TYPE_USER, IS_BLOQUED FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(UserId);
    q.Open();
    if (q.Eof()) {
        UserId = -1; // deleted meanwhile
        return;
    }
    edNom->setText(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed());
    edPrenom->setText(q.FieldByName(QStringLiteral("PRENOM")).AsString().trimmed());
    // A longer code written by an older program shows in full (never cut
    // silently); saving the record asks for a shorter one.
    const QString code = q.FieldByName(QStringLiteral("USER_ID")).AsString().trimmed();
    edUserId->setMaxLength(std::max(kUserCodeMax, int(code.size())));
    edUserId->setText(code);
    const int type = int(q.FieldByName(QStringLiteral("TYPE_USER")).AsInteger());
    cmbTypeUser->setCurrentIndex(type == 0 || type == 1 ? type : -1);
    chkBloquer->setChecked(q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1);
}

void TfrmUsers::btnNewClick() {
    if (m_state != QLatin1String("B")) return;
    if (!m_canWrite) DenyWrite();
    setState(QStringLiteral("I"));
    edNom->clear();
    edPrenom->clear();
    edUserId->clear();
    edUserId->setMaxLength(kUserCodeMax);
    edPassWord->clear();
    cmbTypeUser->setCurrentIndex(-1);
    chkBloquer->setChecked(false);
    edNom->setFocus();
}

void TfrmUsers::btnEditClick() {
    if (m_state != QLatin1String("B") || UserId == -1) return;
    if (!m_canWrite) DenyWrite();
    setState(QStringLiteral("E"));
    edNom->setFocus();
}

void TfrmUsers::btnDeleteClick() {
    if (m_state != QLatin1String("B") || UserId == -1) return;
    if (!m_canWrite) DenyWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    const int id = UserId;
    if (!DM()->WriteStep([id] { DeleteUser(id); })) return;
    UserId = -1;
    loadFields();
    setState(QStringLiteral("B"));
}

void TfrmUsers::btnCancelClick() {
    loadFields();
    setState(QStringLiteral("B"));
}

bool TfrmUsers::btnSaveClick() {
    if (m_state == QLatin1String("B")) return false;
    if (!m_canWrite) DenyWrite();
    const bool inserting = m_state == QLatin1String("I");

    const QString nom = edNom->text().trimmed().toUpper();
    if (nom.isEmpty()) {
        MsgBox(QStringLiteral("Le Nom de l'utilisateur est manquant !"), mtWarning, mbOK);
        edNom->setFocus();
        return false;
    }
    const QString code = edUserId->text().trimmed().toUpper();
    if (code.isEmpty()) {
        MsgBox(QStringLiteral("Le Code Utilisateur est manquant !"), mtWarning, mbOK);
        edUserId->setFocus();
        return false;
    }
    static const QRegularExpression legal(QStringLiteral("^[0-9A-Z_]+$"));
    if (!legal.match(code).hasMatch()) {
        InfoBox(QStringLiteral("Le Code Utilisateur contient un caractère illégal  !"));
        edUserId->setFocus();
        return false;
    }
    if (code.size() > kUserCodeMax) {
        InfoBox(QStringLiteral("Le Code Utilisateur ne doit pas dépasser %1 caractères !").arg(kUserCodeMax));
        edUserId->setFocus();
        return false;
    }
    {
        fb::Query q(DM()->NARDEX,
                    inserting ? QStringLiteral("SELECT ID_USER FROM T_USERS WHERE USER_ID=:USER_ID")
                              : QStringLiteral("SELECT ID_USER FROM T_USERS WHERE USER_ID=:USER_ID "
                                               "AND ID_USER<>:ID_USER"));
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code);
        if (!inserting) q.ParamByName(QStringLiteral("ID_USER")).AsInteger(UserId);
        q.Open();
        if (!q.Eof()) {
            MsgBox(QStringLiteral("Ce Code Utilisateur existe déjà !"), mtWarning, mbOK);
            edUserId->setFocus();
            return false;
        }
    }
    if (cmbTypeUser->currentIndex() < 0) {
        MsgBox(QStringLiteral("Le type d'Utilisateur est manquant !"), mtWarning, mbOK);
        cmbTypeUser->setFocus();
        return false;
    }
    const QString prenom = edPrenom->text().trimmed().toUpper();
    const QString pw = edPassWord->text().trimmed().toUpper();
    const int type = cmbTypeUser->currentIndex();
    const int blocked = chkBloquer->isChecked() ? 1 : 0;

    fb::Connection& c = DM()->NARDEX;
    EnsureUserPasswordColumn(c);
    int id = UserId;
    const bool ok = DM()->WriteStep([&] {
        if (inserting) id = NewUserId();
        // A new user's password is stored hashed after the row (the clear column stays empty).
        fb::Query q(
            c,
            inserting
                ? QStringLiteral("INSERT INTO T_USERS (ID_USER, NOM, PRENOM, IS_BLOQUED, USER_ID, PW, TYPE_USER, "
                                 "ACCESS) VALUES (:ID_USER, :NOM, :PRENOM, :IS_BLOQUED, :USER_ID, '', :TYPE_USER, 0)")
                : QStringLiteral("UPDATE T_USERS SET NOM=:NOM, PRENOM=:PRENOM, USER_ID=:USER_ID, TYPE_USER=:TYPE_USER, "
                                 "IS_BLOQUED=:IS_BLOQUED WHERE ID_USER=:ID_USER"));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(id);
        q.ParamByName(QStringLiteral("NOM")).AsString(nom);
        q.ParamByName(QStringLiteral("PRENOM")).AsString(prenom);
        q.ParamByName(QStringLiteral("IS_BLOQUED")).AsInteger(blocked);
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code);
        q.ParamByName(QStringLiteral("TYPE_USER")).AsInteger(type);
        q.ExecSQL();
        // In edit, an empty password keeps the stored one.
        if (inserting || !pw.isEmpty()) StoreUserPassword(c, id, pw);
    });
    if (!ok) return false;
    UserId = id;
    loadFields();
    setState(QStringLiteral("B"));
    return true;
}

bool TfrmUsers::askCloseOk() {
    if (m_state == QLatin1String("B")) return true;
    const int r = MsgBox(QStringLiteral("Voulez-vous enregistrer les modifications apportées à l'utilisateur ?"),
                         mtWarning, mbYesNoCancel);
    if (r == mrYes) {
        bool saved = false;
        RunAction([&] { saved = btnSaveClick(); });
        return saved;
    }
    if (r == mrNo) {
        RunAction([this] { btnCancelClick(); });
        return true;
    }
    return false;
}

void TfrmUsers::closeEvent(QCloseEvent* e) {
    if (!askCloseOk()) {
        e->ignore();
        return;
    }
    e->accept();
    QDialog::done(mrCancel);
}

void TfrmUsers::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (btnCancel->isEnabled())
            RunAction([this] { btnCancelClick(); });
        else
            close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmUsers::reject() {
    // The unsaved-changes question first.
    if (askCloseOk()) QDialog::done(mrCancel);
}

void DeleteUser(int userId) {
    fb::Connection& c = DM()->NARDEX;
    {
        fb::Query q(c, QStringLiteral("DELETE FROM T_SECUR WHERE ID_USER=:ID_USER"));
        q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
        q.ExecSQL();
    }
    fb::Query q(c, QStringLiteral("DELETE FROM T_USERS WHERE ID_USER=:ID_USER"));
    q.ParamByName(QStringLiteral("ID_USER")).AsInteger(userId);
    q.ExecSQL();
}
