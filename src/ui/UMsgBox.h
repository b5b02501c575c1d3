#pragma once
// The program's one message dialog (window class TfrmError) and its shortcuts.
// "\r" in a message starts a new line.
#include <QDialog>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

enum MsgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum MsgButton : uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10
};
using MsgButtons = uint16_t;
constexpr MsgButtons mbYesNo = mbYes | mbNo;
constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgButtons mbOKCancel = mbOK | mbCancel;

// Modal results of the buttons.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// Shows the message modally and returns the modal result of the button pressed.
// Enter takes the default button (OK, else Yes, else Retry), Escape the cancel
// button (Cancel, else No, else OK). Closing the box by its title bar gives the
// Cancel result when the set has Cancel, else No when it has No, else Cancel:
// it never counts as Yes.
int MsgBox(const QString& message, int type, MsgButtons buttons);
void ErrorBox(const QString& message);
int InfoBox(const QString& message);

// Thrown by DenyWrite (and anything that must end the current action without a
// further message). Action handlers catch it silently (see RunAction).
struct SilentAbort {};

// Shows "Alerte de sécurité : Ecriture non autorisée !" and ends the current
// action silently.
[[noreturn]] void DenyWrite();

// Runs a user action (button, menu item, key): a SilentAbort ends it quietly,
// any other exception ends it and shows its message in the error box, like the
// application's standard error handler. Returns false when the action failed.
bool RunAction(const std::function<void()>& action);

// Test hook: when a responder is installed, MsgBox does not show the dialog; it
// records the call and returns what the responder answers.
struct MsgBoxCall {
    QString text;
    int type;
    MsgButtons buttons;
};
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;
void SetMsgBoxResponder(MsgBoxResponder responder);

// Average character width (the 52 letters A-Z a-z written in the font, divided by
// 52, cut) and the height of that same text.
class QFont;
QSize AverageCharSize(const QFont& font);

class QLabel;
class QPushButton;

// The message dialog. Built by MsgBox for one message; objectName "frmError".
// Children: Shape1, Shape2 (the rounded frames), lError (the message), imgIcon
// (the icon, types 0 to 3) and one button per member of the set, named "Yes",
// "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
// "YesToAll", "Help".
class TfrmError : public QDialog {
    Q_OBJECT
public:
    TfrmError(const QString& message, int type, MsgButtons buttons);

    QLabel* lError = nullptr;
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Result given when the box is closed by its title bar.
    int closeResult() const { return m_closeResult; }

    void done(int r) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* m_default = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_closeResult = 2;
    bool m_closing = false;
};
