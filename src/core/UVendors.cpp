#include "core/UVendors.h"
#include "core/RightsObjects.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/Modal.h"
#include "core/UDM.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Colors.h"

namespace {

const QString kRight = kObjVendors;
const QString kManager = QStringLiteral("MANAGER");
const QString kDeleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// Deletes the operator and his till rights (the caller's step commits).
void deleteVendor(int id) {
    fb::Query cs(DM()->NARDEX, QStringLiteral("DELETE FROM T_SECUR_CS WHERE ID_VENDOR=:ID_VENDOR"));
    cs.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
    cs.ExecSQL();
    fb::Query v(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENDORS WHERE ID_VENDOR=:ID_VENDOR"));
    v.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
    v.ExecSQL();
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

QVector<VendorRow> ReadVendors() {
    QVector<VendorRow> rows;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_VENDOR, USER_ID, NOM, PRENOM, INFOS, LOGGED_ON, IS_BLOQUED, "
                               "CASE WHEN COALESCE(TRIM(PW), '') = '' THEN 0 ELSE 1 END AS HAS_PW "
                               "FROM T_VENDORS ORDER BY NOM, PRENOM"));
    for (q.Open(); !q.Eof(); q.Next()) {
        VendorRow r;
        r.idVendor = int(q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger());
        r.userId = q.FieldByName(QStringLiteral("USER_ID")).AsString();
        r.nom = q.FieldByName(QStringLiteral("NOM")).AsString();
        r.prenom = q.FieldByName(QStringLiteral("PRENOM")).AsString();
        r.infos = q.FieldByName(QStringLiteral("INFOS")).AsString();
        r.loggedOn = q.FieldByName(QStringLiteral("LOGGED_ON")).AsInteger() == 1;
        r.blocked = q.FieldByName(QStringLiteral("IS_BLOQUED")).AsInteger() == 1;
        r.hasPassword = q.FieldByName(QStringLiteral("HAS_PW")).AsInteger() == 1;
        rows.append(r);
    }
    return rows;
}

// ===========================================================================
// The list

TfrmListVendor::TfrmListVendor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListVendor"));
    setWindowTitle(QStringLiteral("Vendeurs"));
    resize(620, 420);

    auto* lay = new QVBoxLayout(this);
    DBGrid1 =
        ListGrid(this, "DBGrid1",
                 {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Code"), QStringLiteral("Connecté")});
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(DBGrid1, 1);

    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Ajouter/Modifier"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer l'enregistrement"));
    btnDisconnect = FormButton(this, "btnDisconnect", QStringLiteral("Déconnecter"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer le listing"));
    btnPrint->setVisible(false);
    btnMenu = FormButton(this, "btnMenu", QStringLiteral("&Menu..."));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnEdit, btnDelete, btnDisconnect, btnPrint, btnMenu}, {btnClose}));

    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnEdit = PopupMenu1->addAction(QStringLiteral("Ajouter/Modifier"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    mnDelete = PopupMenu1->addAction(QStringLiteral("Supprimer l'enregistrement"));
    mnDelete->setObjectName(QStringLiteral("mnDelete"));
    mnDisconnect = PopupMenu1->addAction(QStringLiteral("Déconnecter"));
    mnDisconnect->setObjectName(QStringLiteral("mnDisconnect"));
    mnPrint = PopupMenu1->addAction(QStringLiteral("Imprimer le listing"));
    mnPrint->setObjectName(QStringLiteral("mnPrint"));
    mnPrint->setVisible(false);

    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(mnEdit, &QAction::triggered, this, [this] { btnEditClick(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(mnDelete, &QAction::triggered, this, [this] { btnDeleteClick(); });
    connect(btnDisconnect, &QPushButton::clicked, this, [this] { btnDisconnectClick(); });
    connect(mnDisconnect, &QAction::triggered, this, [this] { btnDisconnectClick(); });
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    connect(DBGrid1, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    updateButtons();
}

TfrmListVendor::~TfrmListVendor() = default;

void TfrmListVendor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        RunAction([this] {
            if (!DM() || !DM()->NARDEX.IsOpen()) throw std::runtime_error("Aucune base de données n'est connectée.");
            m_canWrite = DM()->CanWrite(kRight, WC().CurrentUserId);
            StatusBar1->showMessage(WC().CurrentUserName + QStringLiteral("   Exercice : ") +
                                    QString::number(WC().ExerciseYear));
            Refresh();
        });
    }
}

void TfrmListVendor::Refresh(int positionOnId) {
    m_rows = ReadVendors();
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_rows.size()));
    const QColor grey = ColorFromWin(16119285);
    int position = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const VendorRow& v = m_rows[r];
        const QStringList cells{v.nom, v.prenom, v.userId, v.loggedOn ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (r % 2 == 1) item->setBackground(grey);
            DBGrid1->setItem(r, c, item);
        }
        if (v.idVendor == positionOnId) position = r;
    }
    if (position >= 0) DBGrid1->setCurrentCell(position, 0);
    updateButtons();
}

const VendorRow* TfrmListVendor::currentRow() const {
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

void TfrmListVendor::updateButtons() {
    const VendorRow* cur = currentRow();
    // The supervisor's till account stays once saved.
    const bool deletable = cur && cur->userId != kManager;
    btnDelete->setEnabled(deletable);
    mnDelete->setEnabled(deletable);
    btnDisconnect->setEnabled(cur && cur->loggedOn);
    mnDisconnect->setEnabled(cur && cur->loggedOn);
}

void TfrmListVendor::btnEditClick() {
    RunAction([this] {
        const VendorRow* cur = currentRow();
        TfrmVendor form(this);
        form.VendorId = cur ? cur->idVendor : -1;
        ShowModal(&form);
        Refresh(form.VendorId);
    });
}

void TfrmListVendor::btnDeleteClick() {
    RunAction([this] {
        if (!m_canWrite) DenyWrite();
        const VendorRow* cur = currentRow();
        if (!cur || cur->userId == kManager) return;
        if (MsgBox(kDeleteQuestion, mtConfirmation, mbYesNo) != mrYes) return;
        const int id = cur->idVendor;
        DM()->WriteStep([&] { deleteVendor(id); });
        Refresh();
    });
}

void TfrmListVendor::btnDisconnectClick() {
    RunAction([this] {
        if (!m_canWrite) DenyWrite();
        const VendorRow* cur = currentRow();
        if (!cur || !cur->loggedOn) return;
        if (MsgBox(QStringLiteral("Déconnecter ") + cur->nom + QLatin1Char(' ') + cur->prenom + QStringLiteral(" ?"),
                   mtConfirmation, mbYesNo) != mrYes)
            return;
        const int id = cur->idVendor;
        if (id < 1) return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        bool ok = false;
        try {
            const QDateTime now = DM()->ServerDateTime();
            ok = DM()->WriteStep([&] {
                fb::Query u(DM()->NARDEX,
                            QStringLiteral("UPDATE T_VENDORS SET LOGGED_ON=:LOGGED_ON WHERE ID_VENDOR=:ID_VENDOR"));
                u.ParamByName(QStringLiteral("LOGGED_ON")).AsInteger(0);
                u.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
                u.ExecSQL();
                DM()->RequestLogOff(id, QStringLiteral("C"), now);
            });
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        InfoBox(ok ? QStringLiteral("Le vendeur est déconnecté !")
                   : QStringLiteral("Le vendeur n'est pas déconnecté !"));
        Refresh(id);
    });
}

// ===========================================================================
// The record

TfrmVendor::TfrmVendor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVendor"));
    setWindowTitle(QStringLiteral("Fiche Vendeur"));
    resize(460, 340);

    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNom = makeEdit(this, "edNom", 40);
    edPrenom = makeEdit(this, "edPrenom", 40);
    edInfos = makeEdit(this, "edInfos", 60);
    edCode = makeEdit(this, "edCode", 15);
    edPassword = makeEdit(this, "edPassword", 10);
    edPassword2 = makeEdit(this, "edPassword2", 10);
    for (QLineEdit* e : {edPassword, edPassword2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    lPassword = new QLabel(this);
    lPassword->setObjectName(QStringLiteral("lPassword"));
    cbBloquer = new QCheckBox(QStringLiteral("Bloquer"), this);
    cbBloquer->setObjectName(QStringLiteral("cbBloquer"));
    form->addRow(QStringLiteral("Nom : "), edNom);
    form->addRow(QStringLiteral("Prénom : "), edPrenom);
    form->addRow(QStringLiteral("Autres infos.: "), edInfos);
    form->addRow(QStringLiteral("Code Vendeur : "), edCode);
    form->addRow(QStringLiteral("Mot de passe : "), edPassword);
    form->addRow(QStringLiteral("Confirmation : "), edPassword2);
    form->addRow(QString(), lPassword);
    form->addRow(QString(), cbBloquer);
    lay->addLayout(form);

    btnNew = FormButton(this, "btnNew", QStringLiteral("&Nouveau"));
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("&Supprimer"));
    btnSave = FormButton(this, "btnSave", QStringLiteral("&Enregistrer"));
    btnCancel = FormButton(this, "btnCancel", QStringLiteral("&Annuler"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnNew, btnEdit, btnDelete, btnSave, btnCancel}, {btnClose}));

    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);

    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    SetState(QStringLiteral("B"));
}

TfrmVendor::~TfrmVendor() = default;

void TfrmVendor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        RunAction([this] { FormShow(); });
    }
}

void TfrmVendor::FormShow() {
    if (!DM() || !DM()->NARDEX.IsOpen()) throw std::runtime_error("Aucune base de données n'est connectée.");
    m_canWrite = DM()->CanWrite(kRight, WC().CurrentUserId);
    ReadRows(VendorId);
    SetState(QStringLiteral("B"));
}

void TfrmVendor::ReadRows(int positionOnId) {
    m_rows = ReadVendors();
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].idVendor == positionOnId) m_current = i;
    ShowRow();
}

const VendorRow* TfrmVendor::currentRow() const {
    return m_current >= 0 && m_current < m_rows.size() ? &m_rows[m_current] : nullptr;
}

void TfrmVendor::ShowRow() {
    const VendorRow* r = currentRow();
    edNom->setText(r ? r->nom : QString());
    edPrenom->setText(r ? r->prenom : QString());
    edInfos->setText(r ? r->infos : QString());
    edCode->setText(r ? r->userId : QString());
    cbBloquer->setChecked(r && r->blocked);
    edPassword->clear();
    edPassword2->clear();
    lPassword->setText(!r                   ? QString()
                           : r->hasPassword ? QStringLiteral("Mot de passe enregistré")
                                            : QStringLiteral("Aucun mot de passe"));
    VendorId = r ? r->idVendor : -1;
}

bool TfrmVendor::isManagerShown() const { return edCode->text().trimmed().toUpper() == kManager; }

void TfrmVendor::SetState(const QString& state) {
    m_state = state;
    const bool browse = state == QLatin1String("B");
    const bool hasRow = currentRow() != nullptr;
    for (QLineEdit* e : {edNom, edPrenom, edInfos, edCode, edPassword, edPassword2}) e->setReadOnly(browse);
    cbBloquer->setEnabled(!browse);
    btnNew->setEnabled(browse);
    btnEdit->setEnabled(browse && hasRow && !isManagerShown());
    btnDelete->setEnabled(browse && hasRow && !isManagerShown());
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    if (!browse)
        lPassword->setText(state == QLatin1String("E") && currentRow() && currentRow()->hasPassword
                               ? QStringLiteral("Laisser vide pour garder le mot de passe enregistré")
                               : QString());
    StatusBar1->showMessage(browse                            ? QStringLiteral("Affichage")
                                : state == QLatin1String("I") ? QStringLiteral("Insertion")
                                                              : QStringLiteral("Edition"));
}

void TfrmVendor::MoveTo(int row) {
    if (m_state != QLatin1String("B") || m_rows.isEmpty()) return;
    m_current = std::clamp(row, 0, int(m_rows.size()) - 1);
    ShowRow();
    SetState(QStringLiteral("B"));
}

void TfrmVendor::btnNewClick() {
    RunAction([this] {
        if (m_state != QLatin1String("B")) return;
        if (!m_canWrite) DenyWrite();
        for (QLineEdit* e : {edNom, edPrenom, edInfos, edCode, edPassword, edPassword2}) e->clear();
        cbBloquer->setChecked(false);
        SetState(QStringLiteral("I"));
        edNom->setFocus();
    });
}

void TfrmVendor::btnEditClick() {
    RunAction([this] {
        if (m_state != QLatin1String("B") || !currentRow() || isManagerShown()) return;
        if (!m_canWrite) DenyWrite();
        SetState(QStringLiteral("E"));
        edNom->setFocus();
    });
}

void TfrmVendor::btnDeleteClick() {
    RunAction([this] {
        if (m_state != QLatin1String("B") || !currentRow() || isManagerShown()) return;
        if (!m_canWrite) DenyWrite();
        if (MsgBox(kDeleteQuestion, mtConfirmation, mbYesNo) != mrYes) return;
        const int id = currentRow()->idVendor;
        DM()->WriteStep([&] { deleteVendor(id); });
        ReadRows(-1);
        SetState(QStringLiteral("B"));
    });
}

bool TfrmVendor::btnSaveClick() {
    bool saved = false;
    RunAction([&] { saved = Save(); });
    return saved;
}

bool TfrmVendor::Save() {
    if (m_state == QLatin1String("B")) return false;
    if (!m_canWrite) DenyWrite();
    const bool inserting = m_state == QLatin1String("I");
    auto refuse = [](const QString& message, QLineEdit* field) {
        MsgBox(message, mtWarning, mbOK);
        field->setFocus();
        return false;
    };
    const QString nom = edNom->text().trimmed().toUpper();
    const QString code = edCode->text().trimmed().toUpper();
    if (nom.isEmpty()) return refuse(QStringLiteral("Le Nom du vendeur est manquant !"), edNom);
    if (code.isEmpty()) return refuse(QStringLiteral("Le Code Vendeur est manquant !"), edCode);
    const int currentId = inserting || !currentRow() ? -1 : currentRow()->idVendor;
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_VENDOR FROM T_VENDORS WHERE USER_ID=:USER_ID"));
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code);
        for (q.Open(); !q.Eof(); q.Next())
            if (inserting || q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger() != currentId)
                return refuse(QStringLiteral("Ce Code vendeur existe déjà !"), edCode);
    }
    const QString password = edPassword->text().trimmed().toUpper();
    if (password != edPassword2->text().trimmed().toUpper()) {
        edPassword->clear();
        edPassword2->clear();
        return refuse(QStringLiteral("Les deux mots de passe saisis ne sont pas identiques !"), edPassword);
    }
    if (code == kManager && (inserting || currentRow()->userId != kManager) &&
        MsgBox(QStringLiteral("Vous êtes en train de créer le compte manager (Superviseur), vous ne pourrez plus "
                              "apporter des modification à ce code la prochaine fois !\rVoulez-vous continuer ?"),
               mtConfirmation, mbYesNo) != mrYes)
        return false;
    // In edit, an empty password field keeps the stored password.
    const bool writePassword = inserting || !password.isEmpty();
    int id = currentId;
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX);
        if (inserting) {
            id = int(DM()->GenId(QStringLiteral("GEN_ID_VENDORS")));
            q.SetSQL(
                QStringLiteral("INSERT INTO T_VENDORS (ID_VENDOR, NOM, PRENOM, INFOS, USER_ID, PW, IS_BLOQUED) "
                               "VALUES (:ID_VENDOR, :NOM, :PRENOM, :INFOS, :USER_ID, :PW, :IS_BLOQUED)"));
        } else {
            q.SetSQL(QStringLiteral("UPDATE T_VENDORS SET NOM=:NOM, PRENOM=:PRENOM, INFOS=:INFOS, USER_ID=:USER_ID, "
                                    "IS_BLOQUED=:IS_BLOQUED") +
                     (writePassword ? QStringLiteral(", PW=:PW") : QString()) +
                     QStringLiteral(" WHERE ID_VENDOR=:ID_VENDOR"));
        }
        q.ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(id);
        q.ParamByName(QStringLiteral("NOM")).AsString(nom);
        q.ParamByName(QStringLiteral("PRENOM")).AsString(edPrenom->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("INFOS")).AsString(edInfos->text().trimmed().toUpper());
        q.ParamByName(QStringLiteral("USER_ID")).AsString(code);
        if (writePassword) q.ParamByName(QStringLiteral("PW")).AsString(password);
        q.ParamByName(QStringLiteral("IS_BLOQUED")).AsInteger(cbBloquer->isChecked() ? 1 : 0);
        q.ExecSQL();
    });
    edPassword->clear();
    edPassword2->clear();
    if (!ok) return false;
    ReadRows(id);
    SetState(QStringLiteral("B"));
    return true;
}

void TfrmVendor::btnCancelClick() {
    if (m_state == QLatin1String("B")) return;
    ShowRow();
    SetState(QStringLiteral("B"));
}

bool TfrmVendor::AskClose() {
    if (m_state == QLatin1String("B")) return true;
    const int answer = MsgBox(QStringLiteral("Voulez-vous enregistrer les modifications apportées au vendeur ?"),
                              mtWarning, mbYesNoCancel);
    if (answer == mrYes) {
        // A save refused by a check keeps the window open on the entry.
        if (!btnSaveClick()) return false;
        return true;
    }
    if (answer == mrNo) {
        btnCancelClick();
        return true;
    }
    return false;
}

void TfrmVendor::reject() {
    if (m_closing) return;
    m_closing = true;
    const bool close = AskClose();
    m_closing = false;
    if (close) QDialog::reject();
}

void TfrmVendor::closeEvent(QCloseEvent* e) {
    if (m_state != QLatin1String("B") && !AskClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmVendor::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (btnCancel->isEnabled())
            btnCancelClick();
        else
            reject();
        return;
    }
    if (m_state == QLatin1String("B") && !m_rows.isEmpty()) {
        switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_Left: MoveTo(m_current - 1); return;
        case Qt::Key_PageDown:
        case Qt::Key_Right: MoveTo(m_current + 1); return;
        case Qt::Key_Home: MoveTo(0); return;
        case Qt::Key_End: MoveTo(int(m_rows.size()) - 1); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(e);
}
