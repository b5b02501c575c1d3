// The helper routines that show the small shared windows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include "ui/Modal.h"
#include "core/UAwalProto.h"
#include "core/UPasswords.h"
#include "core/UShowExer.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/Busy.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"


void ShowExerciseBanner() {
    if (!WC().ShowExerciseBannerOn) return;
    TfrmShowExer banner;
    banner.show();
    banner.raise();
    // One second on screen; it keeps painting, the user's input waits.
    ProcessMessagesFor(1000, UserInput::Held);
}

bool AskProgramPassword() {
    const QString stored = WC().ProgramPassword.trimmed();
    if (stored.isEmpty()) return true;
    // One an installer wrote in clear that no field can take would be asked
    // for in vain: it is said, and what it guards stays closed.
    if (!IsPasswordHash(stored) && PasswordTooLong(stored)) {
        ErrorBox(QStringLiteral("Le mot de passe du programme écrit dans le fichier %1 a plus de %2 caractères : il ne "
                                "peut pas être tapé et il est refusé.\rChoisissez-en un de %2 caractères au plus.")
                     .arg(ProgramIniFile())
                     .arg(kPasswordLength));
        return false;
    }
    TfrmAwalProto dlg;
    return ShowModal(&dlg) == 1;
}
