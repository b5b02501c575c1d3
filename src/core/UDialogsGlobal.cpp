// The helper routines that show the small shared windows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include "ui/Modal.h"
#include "core/UAwalProto.h"
#include "core/UShowExer.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/Busy.h"


void ShowExerciseBanner() {
    if (!WC().ShowExerciseBannerOn) return;
    TfrmShowExer banner;
    banner.show();
    banner.raise();
    // One second on screen; it keeps painting, the user's input waits.
    ProcessMessagesFor(1000, UserInput::Held);
}

bool AskProgramPassword() {
    if (WC().ProgramPassword.isEmpty()) return true;
    TfrmAwalProto dlg;
    return ShowModal(&dlg) == 1;
}
