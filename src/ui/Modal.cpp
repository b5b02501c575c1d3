#include "ui/Modal.h"
#include "ui/FormPosition.h"
#include "ui/KeyboardPath.h"
#include "ui/Mnemonics.h"
#include "ui/ProgramEnding.h"
#include "ui/TestTrace.h"
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include "platform/Busy.h"

namespace {
ModalResponder& modalResponder() {
    static ModalResponder r;
    return r;
}

bool& ending() {
    static bool e = false;
    return e;
}

bool& withoutWindows() {
    static bool w = false;
    return w;
}

} // namespace

void SetProgramEnding() { ending() = true; }
void SetWithoutWindows() { withoutWindows() = true; }
bool WithoutWindows() { return withoutWindows(); }
bool ProgramEnding() { return ending(); }

void SetModalResponder(ModalResponder r) { modalResponder() = std::move(r); }
bool HasModalResponder() { return bool(modalResponder()); }

void TraceShownForTests(const QString& what) {
    static const bool on = qEnvironmentVariableIsSet("NARDEX_TEST_LOGIN");
    if (!on) return;
    QString line = what;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "nardex: showing %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

namespace {

// A dialog that has not been placed yet opens centred in the main window's
// free area, never larger than it (the window system would put it over the
// parent, or at the screen's corner without a window manager). A dialog that
// places itself as it shows (a saved place) still does.
void placeInFreeArea(QDialog* dlg) {
    if (dlg->testAttribute(Qt::WA_Moved)) return;
    const QRect area = ShownMainWindowFreeArea();
    if (!area.isValid()) return;
    dlg->ensurePolished();
    if (!dlg->testAttribute(Qt::WA_Resized)) dlg->adjustSize();
    PlaceFormOnOpening(QString(), dlg, area);
}

// The window that had the keyboard before the dialog gets it back (a window
// system without a window manager would leave it nowhere once the dialog is
// gone, and the next keys would be lost).
void giveKeyboardBack(QWidget* before, QDialog* dlg) {
    if (!before || before == dlg || !before->isVisible()) return;
    QWidget* now = QApplication::activeWindow();
    if (now && now != dlg && now->isVisible()) return;
    before->activateWindow();
}

// Each command button and menu item of the window answers its own
// Alt+letter, and an Alt+letter the window has no command for (a greyed
// "Nouveau") is never typed into its fields.
void assignLetters(QDialog* dlg) {
    AssignMnemonics(dlg);
    for (QLineEdit* e : dlg->findChildren<QLineEdit*>())
        if (e->window() == dlg) KeepAltLettersOut(e);
}

} // namespace

int ShowModal(QDialog* dlg) {
    if (ending() || (withoutWindows() && !modalResponder())) return QDialog::Rejected;
    placeInFreeArea(dlg);
    assignLetters(dlg);
    if (!modalResponder()) {
        TraceShownForTests(QStringLiteral("dialog ") + dlg->objectName());
        // Captions a window sets as it shows get their letters too.
        QTimer::singleShot(0, dlg, [dlg] { assignLetters(dlg); });
        const QPointer<QWidget> before = QApplication::activeWindow();
        const int result = dlg->exec();
        giveKeyboardBack(before, dlg);
        return result;
    }
    dlg->setResult(0);
    dlg->show();
    ProcessMessages();
    assignLetters(dlg);
    // copy: the responder may replace itself while it runs
    ModalResponder r = modalResponder();
    int res = r(dlg);
    if (res < 0) res = dlg->result();
    dlg->hide();
    return res;
}
