/*
 * Lets the user type a batch number and two dates, prints them as one label and keeps them between
 * openings. The constructor builds the fields and fills them from the ini file through load; Print
 * passes them to the label layout without storing anything. The values go back to the file in
 * done, so they are written when the window closes, not when the label is printed.
 */
#include "masterdata/UEtiq_Lot.h"

#include "ui/DateField.h"
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "printing/RunLayout.h"
#include "printing/URptEtiq_Lot.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UEditHelpers.h"

namespace {
const QString kSection = QStringLiteral("LOT");
// Serves for the ini file in both directions as well as for the label: with another pattern, the
// dates already stored would no longer parse and load would fall back to its defaults.
const QString kDate = QStringLiteral("dd/MM/yyyy");
} // namespace

TfrmEtiq_Lot::TfrmEtiq_Lot(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtiq_Lot"));
    setWindowTitle(QStringLiteral("Etiquette du lot"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edLotNo = new QLineEdit(this);
    edLotNo->setObjectName(QStringLiteral("edLotNo"));
    auto date = [this](const char* name) { return DateEdit(this, name, QDate()); };
    dtFab = date("dtFab");
    dtExp = date("dtExp");
    form->addRow(QStringLiteral("N° du Lot : "), edLotNo);
    form->addRow(QStringLiteral("Date de fabrication : "), dtFab);
    form->addRow(QStringLiteral("Date d'expiration : "), dtExp);
    lay->addLayout(form);
    auto* row = new QHBoxLayout;
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setDefault(true);
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    row->addStretch(1);
    row->addWidget(btnPrint);
    row->addWidget(btnClose);
    lay->addLayout(row);
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    RestoreFormPosition(this);
    load();
}

QString TfrmEtiq_Lot::IniFileName() { return WC().DossierSettingsDir + QStringLiteral("LOT.INI"); }

void TfrmEtiq_Lot::load() {
    const IniFile ini(IniFileName());
    edLotNo->setText(ini.ReadString(kSection, QStringLiteral("NO_LOT")));
    const QDate today = SessionToday();
    const QDate fab = QDate::fromString(ini.ReadString(kSection, QStringLiteral("DATE_FAB")).trimmed(), kDate);
    const QDate exp = QDate::fromString(ini.ReadString(kSection, QStringLiteral("DATE_EXP")).trimmed(), kDate);
    // Missing or malformed text gives an invalid date, and each date falls back on its own: with
    // nothing stored and today 01/03/2024, the fields show 01/03/2024 and 31/03/2024.
    dtFab->setDate(fab.isValid() ? fab : today);
    dtExp->setDate(exp.isValid() ? exp : today.addDays(30));
}

void TfrmEtiq_Lot::Print() {
    // No period back means nothing is printed and the window stays as it is.
    const std::optional<DatePeriod> dates = CheckedPeriod(dtFab, dtExp);
    if (!dates) return;
    TfrmRptEtiq_Lot rpt;
    rpt.BatchNumber = edLotNo->text();
    rpt.ManufactureDate = dates->from.toString(kDate);
    rpt.ExpiryDate = dates->to.toString(kDate);
    rpt.LabelCount = 1;
    RunLayout(rpt, this);
}

// Reached from Fermer and from Esc alike, since QDialog::reject ends here.
void TfrmEtiq_Lot::done(int r) {
    IniFile ini(IniFileName());
    ini.WriteString(kSection, QStringLiteral("NO_LOT"), edLotNo->text());
    // A date field left without a date keeps the one remembered.
    for (const auto& [key, field] :
         {std::pair{QStringLiteral("DATE_FAB"), dtFab}, std::pair{QStringLiteral("DATE_EXP"), dtExp}})
        if (field->date().isValid()) ini.WriteString(kSection, key, field->date().toString(kDate));
    SaveFormPosition(this);
    QDialog::done(r);
}
