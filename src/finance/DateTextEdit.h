#pragma once
// A date typed as text ("dd/MM/yyyy") whose double click opens the calendar
// on its date: the period edits of the statements and the loan situation.
class QLineEdit;
class QWidget;

QLineEdit* DateTextEdit(QWidget* parent, const char* name);
