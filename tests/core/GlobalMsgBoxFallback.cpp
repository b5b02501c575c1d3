// Until the message dialog is part of the library, the test programs of this
// folder get a message box that only answers through the test responder. The
// definitions are weak: the library's own message box replaces them as soon as
// it is linked in.
#include "core/UMsgBox.h"

namespace {
MsgBoxResponder& fallbackResponder() {
    static MsgBoxResponder r;
    return r;
}
}

__attribute__((weak)) void SetMsgBoxResponder(MsgBoxResponder responder) {
    fallbackResponder() = std::move(responder);
}

__attribute__((weak)) int MsgBox(const QString& message, int type, MsgButtons buttons) {
    if (fallbackResponder()) return fallbackResponder()(MsgBoxCall{message, type, buttons});
    return buttons & mbOK ? mrOk : mrYes;
}

__attribute__((weak)) void ErrorBox(const QString& message) { MsgBox(message, mtError, mbOK); }

__attribute__((weak)) int InfoBox(const QString& message) { return MsgBox(message, mtInformation, mbOK); }
