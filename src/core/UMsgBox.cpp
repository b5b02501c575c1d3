// Minimal message-box plumbing (the test responder) until the message dialog lands.
#include "core/UMsgBox.h"

namespace {
MsgBoxResponder& responder() {
    static MsgBoxResponder r;
    return r;
}
}

void SetMsgBoxResponder(MsgBoxResponder r) { responder() = std::move(r); }

int MsgBox(const QString& message, int type, MsgButtons buttons) {
    // With no responder set the answer is mrOk, whatever buttons were asked for.
    if (!responder()) return mrOk;
    // The copy keeps the callable alive if the responder itself calls SetMsgBoxResponder during
    // the call.
    MsgBoxResponder r = responder();
    return r(MsgBoxCall{message, type, buttons});
}

void ErrorBox(const QString& message) { MsgBox(message, mtError, mbOK); }

int InfoBox(const QString& message) { return MsgBox(message, mtInformation, mbOK); }
