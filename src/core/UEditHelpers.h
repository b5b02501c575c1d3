#pragma once
// Small edit-control helpers of the users' and settings windows.
#include <QString>

class QLineEdit;
class QWidget;

// A line edit named `name`, upper case as the user types (the cursor kept).
QLineEdit* UpperEdit(QWidget* parent, const char* name, int maxLength);
// The same, masked: passwords (upper case, the program's mask character "°").
QLineEdit* PasswordEdit(QWidget* parent, const char* name, int maxLength = 10);
// Upper-cases what is typed into an existing edit.
void UpperAsTyped(QLineEdit* ed);
