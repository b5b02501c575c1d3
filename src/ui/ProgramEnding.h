#pragma once
// The program is ending (a signal asked it to): from then on ShowModal opens
// nothing and returns QDialog::Rejected at once, and MsgBox gives the answer
// of its title bar's close button, so no window or question holds the end up.
void SetProgramEnding();
bool ProgramEnding();

// The program runs without windows (a command line such as "nardex --pdf"):
// ShowModal opens nothing and returns QDialog::Rejected, and MsgBox writes its
// message on the standard error and gives the answer of its title bar's close
// button, so nothing waits on a window nobody sees.
void SetWithoutWindows();
bool WithoutWindows();
