#pragma once
// A message box whose Enter key takes another button than MsgBox's usual
// default: a question whose safe answer is No names mbNo. Otherwise it is
// MsgBox itself (same dialog, same test responder).
#include "ui/UMsgBox.h"

int MsgBoxDefault(const QString& message, int type, MsgButtons buttons, MsgButtons defaultButton);

// For test responders: the default button the message box being answered (or
// the last one) asked for; 0 for a plain MsgBox.
MsgButtons AskedDefaultButton();
