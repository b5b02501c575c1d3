/*
 * Asks for the program password and, on a second tab, lets it be changed. The first tab checks the
 * typed text against WC().ProgramPassword and closes the dialog with 1 on a match. The second tab
 * appears when no password is set or once the right one has been typed, and writes the hash of the
 * new one to the program's INI file. Result 2 stands for too many failures or a completed change.
 */
#include "core/UAwalProto.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/UPasswords.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"

TfrmAwalProto::TfrmAwalProto(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAwalProto"));
    setWindowTitle(QStringLiteral("Mot de passe"));
    auto* lay = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lay->addWidget(PageControl1);

    tsPassword = new QWidget;
    tsPassword->setObjectName(QStringLiteral("tsPassword"));
    auto* l1 = new QVBoxLayout(tsPassword);
    edPassword = PasswordEdit(tsPassword, "edPassword");
    btnOk = new QPushButton(QStringLiteral("OK"), tsPassword);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    l1->addWidget(new QLabel(QStringLiteral("Mot de passe"), tsPassword));
    l1->addWidget(edPassword);
    l1->addWidget(btnOk, 0, Qt::AlignRight);
    l1->addStretch();
    PageControl1->addTab(tsPassword, QStringLiteral("Mot de passe"));

    tsChange = new QWidget;
    tsChange->setObjectName(QStringLiteral("tsChange"));
    auto* l2 = new QFormLayout(tsChange);
    edNewPassword = NewPasswordEdit(tsChange, "edNewPassword", true);
    edConfirm = NewPasswordEdit(tsChange, "edConfirm", true);
    btnChange = FormButton(tsChange, "btnChange", QStringLiteral("Changer"));
    l2->addRow(QStringLiteral("Nouveau mot de passe"), edNewPassword);
    l2->addRow(QStringLiteral("Confirmer"), edConfirm);
    l2->addRow(QString(), btnChange);
    PageControl1->addTab(tsChange, QStringLiteral("Changement du mot de passe"));

    // The change tab: shown when no password is set, or once the typed text is the password.
    PageControl1->setTabVisible(1, WC().ProgramPassword.isEmpty());
    // Runs at each change of the text, so the tab appears without pressing OK. Once visible it
    // stays so, even if the text is edited again, and the visibility test spares further password
    // checks.
    connect(edPassword, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!changeTabVisible() && CheckPassword(t, WC().ProgramPassword)) PageControl1->setTabVisible(1, true);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { checkPassword(); }); });
    connect(btnChange, &QPushButton::clicked, this, [this] { RunAction([this] { changePassword(); }); });
    // Enter presses the default button, so the default follows the current tab.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        btnOk->setDefault(i == 0);
        btnChange->setDefault(i == 1);
    });
    edPassword->setFocus();
}

bool TfrmAwalProto::changeTabVisible() const { return PageControl1->isTabVisible(1); }

void TfrmAwalProto::checkPassword() {
    if (CheckPassword(edPassword->text(), WC().ProgramPassword)) {
        done(1);
        return;
    }
    MsgBox(QStringLiteral("Mot de passe Incorrect !"), mtError, mbOK);
    // The count is not reset between tries: from 0, three wrong entries each return to the field,
    // and the fourth closes with 2 after its message.
    ++m_failures;
    if (m_failures >= 4) {
        done(2);
        return;
    }
    edPassword->setFocus();
    edPassword->selectAll();
}

void TfrmAwalProto::changePassword() {
    // Both entries are trimmed and upper-cased before they are compared: " abc" and "ABC" match,
    // and "ABC" is what gets hashed.
    const QString pw = edNewPassword->text().trimmed().toUpper();
    if (pw != edConfirm->text().trimmed().toUpper()) {
        MsgBox(QStringLiteral("Les mots de passe sont différents !"), mtWarning, mbOK);
        return;
    }
    if (PasswordTooLong(pw)) {
        MsgBox(PasswordTooLongMessage(QStringLiteral("du programme")), mtWarning, mbOK);
        edNewPassword->setFocus();
        edNewPassword->selectAll();
        return;
    }
    // Two blank entries are equal and get this far; removing the password then takes two
    // confirmations, this one and the general one below.
    if (pw.isEmpty() &&
        MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer le mot de passe ?"), mtConfirmation, mbYesNo) !=
            mrYes)
        return;
    if (MsgBox(QStringLiteral("Confirmer le changement du mot de passe ?"), mtConfirmation, mbYesNo) != mrYes) return;

    IniFile ini(ProgramIniFile());
    ini.WriteString(QStringLiteral("INSTALLATION"), QStringLiteral("PROGRAM_PASSWORD"), HashPassword(pw));
    // After a failed write the dialog stays open with both fields still filled, ready for another
    // try.
    if (!ini.lastWriteOk()) {
        ErrorBox(QStringLiteral("Le mot de passe n'a pas pu être enregistré dans le fichier %1 !").arg(ini.fileName()));
        return;
    }
    // WC().ProgramPassword is left as it was, so checks in this run still use the previous
    // password.
    InfoBox(QStringLiteral("Le mot de passe sera effectif au prochain démarrage !"));
    edNewPassword->clear();
    edConfirm->clear();
    PageControl1->setCurrentIndex(0);
    done(2);
}
