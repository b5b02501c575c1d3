#pragma once
// Free-text lines of a document ("Insérer un libellé"): inserts a text line at a
// position, the lines at and after it moving down by one, or changes the text
// of an existing text line. The dialog writes and commits each text itself and
// stays open for the next one until it is closed.
//
// Calling protocol: set the fields (and, for an edit, the line's text in
// mmLib); ShowModal; then refresh the line grid and find the line by NUM.
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class UQueryModel;

class TfrmInsertLib : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertLib(QWidget* parent = nullptr);

    QString Mode = QStringLiteral("I"); // "I" insert at Num; anything else edit line Num
    qint64 IdFact = -1;
    int Num = -1; // insert: the NUM the text takes (above the line that had it); edit: the line
    qint64 IdArt = -1; // ID_ART written on the text line
    QString DetailTable; // the document's line table (one of the program's line tables)
    QString RightObject; // the editor's menu item ("mnFact", ...): each text needs its write right
    UQueryModel* DetailQuery = nullptr; // the caller's lines, refreshed after each write

    QPlainTextEdit* mmLib = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Longest text a line keeps.
    static constexpr int MaxTextLength = 100;

    // OK: writes the text (insert or edit) in one writing step and commits; the
    // memo is emptied for the next text. False when refused or when the write
    // failed (the text then stays in the memo).
    bool Apply();

private:
    void write(const QString& text);
    void refreshLines();
};
