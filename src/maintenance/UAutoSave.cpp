/*
 * Makes the backup of the open year when the program closes, behind a small progress window.
 * RunExitBackup checks the right, shows the window and calls DoBackup, which prepares the weekday
 * folder, picks one of ten slots and lets the backup window's class do the work. The slot is
 * chosen from the files on disk alone, so no counter is stored between runs.
 */
#include "maintenance/UAutoSave.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include "core/USession.h"
#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "maintenance/USaveRestore.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"

// Dossier "D1", year 2030, slot 3 and ".fbk" give "D1_NARDEX_2030_3.fbk".
QString BackupSlotName(const QString& dossierCode, int year, int slot, const QString& extension) {
    return dossierCode + QStringLiteral("_NARDEX_") + QString::number(year) + QLatin1Char('_') + QString::number(slot) +
        extension;
}

int ChooseBackupSlot(const QString& folder, const QString& dossierCode, int year, const QString& extension) {
    const QDir dir(folder);
    auto info = [&](int slot) { return QFileInfo(dir.filePath(BackupSlotName(dossierCode, year, slot, extension))); };
    for (int slot = 0; slot < 10; ++slot)
        if (!info(slot).exists()) return slot;
    // With ten files written in order, none is older than slot 0, so slot 0 is reused. It is then
    // the newest, slot 1 is older and goes next, then slot 2, and so on round. Equal times do not
    // count as older.
    const QDateTime first = info(0).lastModified();
    for (int slot = 1; slot < 10; ++slot)
        if (info(slot).lastModified() < first) return slot;
    return 0;
}

// Sunday gives 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2. An empty settings folder stays empty, which
// makes the result a relative path and not one at the root.
QString WeekdayBackupFolder(const QDate& day) {
    QString base = WC().DossierSettingsDir;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    // QDate counts Monday as 1 and Sunday as 7; the name table starts on Sunday.
    return base + DayNames[day.dayOfWeek() % 7 + 1] + QLatin1Char('/');
}

TfrmAutoSave::TfrmAutoSave(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAutoSave"));
    setWindowTitle(QStringLiteral("Sauvegarde"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // While the backup runs, no other window of the program takes input.
    setWindowModality(Qt::ApplicationModal);
    auto* root = new QVBoxLayout(this);
    lPbar = new QLabel(QStringLiteral("Sauvegarde en cours... Patientez"), this);
    lPbar->setObjectName(QStringLiteral("lPbar"));
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->hide();
    root->addWidget(lPbar);
    root->addWidget(pBar);
    // Lets the window paint, while clicks and keys wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrmAutoSave::DoBackup() {
    const WorkingContext& wc = WC();
    // Cleared first, so that an early return does not leave the name of an earlier backup.
    LastFile.clear();
    const QString folder = WeekdayBackupFolder(SessionToday());
    if (!QDir().mkpath(folder)) {
        ErrorBox(QStringLiteral("Impossible de créer le répertoire : ") + folder + QLatin1Char('\r'));
        return false;
    }
    // The backups hold the whole dossier: their folder is its owner's only.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Used for its methods and its GbakPresent flag; it is not shown here.
    TfrmSaveRestore frm(parentWidget());
    frm.ReportSuccess = false;
    // The extension is settled before the slot, because .fbk and .zip files rotate separately.
    const QString extension = frm.GbakPresent ? QStringLiteral(".fbk") : QStringLiteral(".zip");
    const int slot = ChooseBackupSlot(folder, wc.DossierCode, wc.ExerciseYear, extension);

    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    pBar->setRange(0, 5);
    pBar->setValue(0);
    pBar->show();
    // The bar stands at 4 of 5 before the work starts; the last step is filled in once the backup
    // returns.
    for (int i = 0; i < 4; ++i) {
        pBar->setValue(pBar->value() + 1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool made = false;
    if (frm.GbakPresent) {
        const QString file = folder + BackupSlotName(wc.DossierCode, wc.ExerciseYear, slot, extension);
        made = frm.BackupTo(file);
        if (made) LastFile = file;
    } else {
        frm.ZipBackup();
    }
    pBar->setValue(pBar->maximum());
    pBar->hide();
    QApplication::restoreOverrideCursor();
    return made;
}

bool RunExitBackup(QWidget* mainWindow) {
    // The backup of the exit is the backup window's: under its right.
    if (TDM* dm = DM(); dm && dm->NARDEX.IsOpen() && !dm->CanWrite(QString(kObjBackup), WC().CurrentUserId))
        DenyWrite();
    // Shown without a modal loop of its own, so that DoBackup can run straight on below.
    TfrmAutoSave frm(mainWindow);
    frm.show();
    const bool made = frm.DoBackup();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return made;
}
