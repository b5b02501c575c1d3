#include "sales/UInsertLib.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "documents/DocKinds.h"
#include "documents/LineChecks.h"
#include "documents/LineStore.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

TfrmInsertLib::TfrmInsertLib(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInsertLib"));
    setWindowTitle(QStringLiteral("Insérer un libellé"));
    auto* lay = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Taper le libellé à insérer dans la facture"), this);
    prompt->setObjectName(QStringLiteral("lPrompt"));
    lay->addWidget(prompt);
    mmLib = new QPlainTextEdit(this);
    mmLib->setObjectName(QStringLiteral("mmLib"));
    mmLib->setTabChangesFocus(true);
    lay->addWidget(mmLib, 1);
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Ok));
    btnCancel->setText(QStringLiteral("Fermer"));
    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 200);
}

bool TfrmInsertLib::Apply() {
    const QString text = mmLib->toPlainText().left(MaxTextLength);
    if (text.trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Veuillez taper le libellé SVP !"));
        mmLib->setFocus();
        return false;
    }
    bool written = false;
    {
        BusyCursor busy;
        RunAction([&] { written = DM()->WriteStep([&] { write(text); }); });
    }
    // After a failed write the text stays, so that it can be sent again.
    if (written) mmLib->clear();
    mmLib->setFocus();
    RunAction([this] { refreshLines(); });
    return written;
}

void TfrmInsertLib::write(const QString& text) {
    // Only a line table of the program's list, and one that keeps texts.
    const doc::LineTable& t = doc::CheckedLineTable(DetailTable);
    doc::CheckLineRight(RightObject);
    if (!t.has(QStringLiteral("DESIG")) || !t.has(QStringLiteral("CTL")))
        throw fb::Error(QStringLiteral("Cette table de lignes ne reçoit pas de libellé : ") + t.name);
    fb::Connection& c = DM()->NARDEX;
    if (Mode != QLatin1String("I")) {
        fb::Query q(c,
                    QStringLiteral("UPDATE ") + t.name + QStringLiteral(" SET DESIG=:DESIG ") +
                        QStringLiteral("WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
        q.ParamByName(QStringLiteral("DESIG")).AsString(text);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(Num);
        q.ExecSQL();
        return;
    }
    // The lines at and after the position move down by one, parked below
    // zero on the way (never on a number a real line holds); refused past the
    // line-number limit.
    // A text line: no quantity, price, VAT, discount nor sign.
    doc::InsertPseudoLine(*DM(), t.name, IdFact, Num, {text, doc::ctlText, 0, IdArt});
}

void TfrmInsertLib::refreshLines() {
    if (DetailQuery && DetailQuery->isOpen()) DetailQuery->refresh();
}
