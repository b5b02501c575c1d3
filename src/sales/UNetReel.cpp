/*
 * Enters the takings of one day and stores them in NET_R. The caller sets DateNet and MtNet after
 * construction; showEvent copies them into the fields, and Apply checks what was typed and writes
 * it through WriteNetTakings. The OK button is enabled only while there are edits not yet saved.
 */
#include "sales/UNetReel.h"

#include <QFormLayout>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

// Replaces the day's amount rather than adding to it: 120.00 and then 80.00 for the same day
// leaves 80.00. The lookup and the write are separate statements, and the callers run both inside
// one WriteStep.
void WriteNetTakings(const QDate& day, const Money& amount) {
    fb::Query find(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM NET_R WHERE DATE_NET=:DATE_NET"));
    find.ParamByName(QStringLiteral("DATE_NET")).AsDate(day);
    find.Open();
    const bool exists = find.FieldByIndex(0).AsInteger() > 0;
    find.Close();
    fb::Query w(DM()->NARDEX,
                exists ? QStringLiteral("UPDATE NET_R SET MT_NET=:MT_NET WHERE DATE_NET=:DATE_NET")
                       : QStringLiteral("INSERT INTO NET_R (DATE_NET, MT_NET) VALUES (:DATE_NET, :MT_NET)"));
    // Parameters are bound by name, so the same two lines serve both statements although their
    // order differs.
    w.ParamByName(QStringLiteral("DATE_NET")).AsDate(day);
    w.ParamByName(QStringLiteral("MT_NET")).AsDecimal(amount);
    w.ExecSQL();
}

TfrmNetReel::TfrmNetReel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNetReel"));
    setWindowTitle(QStringLiteral("Saisie des Nets Réels"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* dateRow = new QHBoxLayout;
    edDate_Net = DateEdit(this, "edDate_Net", QDate());
    btnDateDebH = FormButton(this, "btnDateDebH", QStringLiteral("..."));
    btnDateDebH->setToolTip(QStringLiteral("Afficher le calendrier"));
    dateRow->addWidget(edDate_Net);
    dateRow->addWidget(btnDateDebH);
    form->addRow(QStringLiteral("Date : "), dateRow);
    edMt_Net = NumericEdit(this, "edMt_Net", 2);
    form->addRow(QStringLiteral("Recette : "), edMt_Net);
    lay->addLayout(form);
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnOk}, {btnClose}));
    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDateDebH, &QPushButton::clicked, edDate_Net, &DateField::showCalendar);
    // Runs on changes made by code as well as by typing, since textChanged fires for both.
    auto changed = [this] { btnOk->setEnabled(true); };
    connect(edDate_Net, &QLineEdit::textChanged, this, changed);
    connect(edMt_Net, &QLineEdit::textChanged, this, changed);
}

void TfrmNetReel::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; filling the fields again would lose what the user has typed.
    if (e->spontaneous()) return;
    edDate_Net->setDate(DateNet);
    edMt_Net->setText(FormatCurrency(MtNet));
    edMt_Net->setFocus();
    // Must come after the fields are filled, because filling them fires textChanged and enables
    // the button.
    btnOk->setEnabled(false);
}

bool TfrmNetReel::Apply() {
    return RunAction([this] {
        if (!DM()->CanWrite(QStringLiteral("mnNet_R"), WC().CurrentUserId)) DenyWrite();
        const auto typedDay = CheckedDate(edDate_Net, QStringLiteral("La date du jour est incorrecte !"));
        if (!typedDay) throw SilentAbort{};
        // The typed day decides the row, not DateNet: opened on the 3rd and changed to the 4th,
        // the dialog writes the 4th and leaves the 3rd as it was.
        const QDate day = *typedDay;
        const auto typed = CheckedNumber(edMt_Net);
        if (!typed) throw SilentAbort{};
        const Money amount = *typed;
        // An invalid date, an invalid amount or a failed write leaves by SilentAbort, so OK stays
        // enabled for another try.
        if (!DM()->WriteStep([&] { WriteNetTakings(day, amount); })) throw SilentAbort{};
        // The dialog stays open after saving; the next edit enables OK again.
        btnOk->setEnabled(false);
    });
}
