#pragma once
// The program is ending (a signal asked it to): from then on ShowModal opens
// nothing and returns QDialog::Rejected at once, and MsgBox gives the answer
// of its title bar's close button, so no window or question holds the end up.
void SetProgramEnding();
bool ProgramEnding();
