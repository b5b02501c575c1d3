#pragma once
// Small edit-control helpers of the users' and settings windows.
#include <QString>

class QLineEdit;
class QWidget;

// A line edit named `name`, upper case as the user types (the cursor kept);
// `trim` also drops the spaces at both ends as they are typed.
QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength, bool trim = false);
// The same, masked: passwords (upper case, the program's mask character "°").
QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength = 10, bool trim = false);
// Upper-cases (and trims when asked) what is typed into an existing edit.
void UpperAsTyped(QLineEdit* ed, bool trim = false);
