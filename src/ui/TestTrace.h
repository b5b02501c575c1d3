#pragma once
// Test-only: when NARDEX_TEST_LOGIN is set (tests that drive the program as a
// separate process), each modal dialog shown through ShowModal and each message
// box says on the error output that it is shown ("nardex: showing dialog
// frmPassWord", "nardex: showing message <text>"), so that the test knows which
// modal state the program is in. Nothing otherwise.
#include <QString>

void TraceShownForTests(const QString& what);
