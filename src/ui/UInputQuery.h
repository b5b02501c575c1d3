#pragma once
// The one input dialog of the program: a caption, a prompt and a proposed text,
// shown through ShowModal (so tests answer it like any other modal window).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmInputQuery : public QDialog {
    Q_OBJECT
public:
    TfrmInputQuery(const QString& caption, const QString& prompt, const QString& proposed, QWidget* parent = nullptr);
    QLabel* lPrompt = nullptr;
    QLineEdit* edValue = nullptr; // objectName "edValue"
    QLabel* lLimit = nullptr; // "N caractères au plus.", shown for a bounded field
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Asks for a text; `value` holds the proposed text on entry and the typed one
// when the user pressed OK. False (value unchanged) on Cancel. A `maxLength`
// above 0 is the room of the column the text goes into: the field keeps no
// more, and says so under it.
bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr,
                int maxLength = 0);
