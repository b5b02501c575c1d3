/*
 * Asks for the pack label and pack size of one article and writes both to its FART row. The caller
 * sets IdArt and fills the code and description labels before showing the dialog, since nothing
 * here reads the article. OK runs Apply, which closes the dialog only once the update has been
 * executed; Cancel closes it without writing.
 */
#include "masterdata/UUpdatePack.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "platform/Format.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

TfrmUpdatePack::TfrmUpdatePack(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpdatePack"));
    setWindowTitle(QStringLiteral("Mise à jour Article"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(
        new QLabel(QStringLiteral("Veuillez compléter  les informations manquantes pour cet article SVP."), this));
    auto* form = new QFormLayout;
    lCode = new QLabel(this);
    lCode->setObjectName(QStringLiteral("lCode"));
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    edEmb = UpperEdit(this, "edEmb", 20);
    edCond = new QLineEdit(this);
    edCond->setObjectName(QStringLiteral("edCond"));
    form->addRow(QStringLiteral("Code : "), lCode);
    form->addRow(QStringLiteral("Désignation : "), lDesig);
    form->addRow(QStringLiteral("Emballage : "), edEmb);
    form->addRow(QStringLiteral("Conditionnement : "), edCond);
    lay->addLayout(form);
    QPushButton* cancel = nullptr;
    lay->addLayout(OkCancelRow(this, btnOk, cancel));
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Apply(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* status = FormStatusBar(this);
    status->addWidget(new QLabel(WC().CurrentUserName, status));
    status->addWidget(new QLabel(QString::number(WC().ExerciseYear), status));
    status->addWidget(new QLabel(FormatDate(QDate::currentDate()), status));
    lay->addWidget(status);
}

// False leaves the dialog open with the focus on the field to correct. DenyWrite is relied on not
// to return: no other statement stops the update for a user without the right.
bool TfrmUpdatePack::Apply() {
    // The pack size is the article's: written under the articles' right,
    // whichever window asked for it.
    if (!DM()->CanWrite(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
    // The trimmed text goes back into the fields, so a label of spaces only counts as missing and
    // the user sees exactly what is stored.
    edEmb->setText(edEmb->text().trimmed());
    edCond->setText(edCond->text().trimmed());
    if (edEmb->text().isEmpty()) {
        ErrorBox(QStringLiteral("L'Emballage est manquant !"));
        edEmb->setFocus();
        return false;
    }
    const std::optional<Money> cond = ReadTypedNumber(edCond->text(), PriceFormat(QString(), 4)).value;
    if (!cond) {
        ErrorBox(QStringLiteral("Le Conditionnement doit être numérique !"));
        edCond->setFocus();
        return false;
    }
    // No commit here: the caller's writing step carries it.
    fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET COND=:COND, EMBALLAGE=:EMBALLAGE WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("COND")).AsDecimal(*cond);
    q.ParamByName(QStringLiteral("EMBALLAGE")).AsString(edEmb->text());
    // IdArt must have been set by the caller; it alone picks the row.
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.ExecSQL();
    // Accepting comes after ExecSQL, so a statement that throws leaves the dialog open with the
    // typed values.
    accept();
    return true;
}
