// The message dialog: captions, buttons, keys, title-bar close, geometry, and the
// shortcuts built on it.
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include "support/TestEnv.h"
#include "ui/MsgBoxDefault.h"

namespace {

// Runs `check` on the message dialog as soon as it is the active modal window.
void whenDialogShows(std::function<void(TfrmError*)> check, int attempts = 200) {
    // The timer is armed before MsgBox is called and fires inside the box's own event loop,
    // because MsgBox blocks its caller. `check` and `attempts` are captured by value since this
    // function has returned by then.
    QTimer::singleShot(10, [check, attempts] {
        auto* dlg = qobject_cast<TfrmError*>(QApplication::activeModalWidget());
        if (!dlg) {
            // One look every 10 ms, so the default 200 retries last about two seconds. After that
            // the polling stops without failing the test, so callers record something in `check`
            // and assert on it afterwards.
            if (attempts > 0) whenDialogShows(check, attempts - 1);
            return;
        }
        // `check` runs while MsgBox is still waiting, so it has to get the box closed; otherwise
        // the test never comes back from MsgBox.
        check(dlg);
    });
}

// The key goes to the widget holding the focus, as a typed key would, and to the dialog itself
// when no child has it.
void pressKey(TfrmError* dlg, Qt::Key key) {
    QWidget* target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
    QTest::keyClick(target, key);
}

// The close event is delivered directly and handled before sendEvent returns, so no window manager
// is needed and the event can live on the stack.
void closeByTitleBar(TfrmError* dlg) {
    QCloseEvent ev;
    QCoreApplication::sendEvent(dlg, &ev);
}

// What a case does to the open box. The switch in the first test handles each value; the
// named-default test tells only Enter from the rest and sends Escape for anything else.
enum class Action { Enter, Escape, TitleClose, LetterN, LetterO };

struct KeyCase {
    const char* name;
    MsgButtons buttons;
    Action action;
    int expected;
};

} // namespace

// Escape and the title bar are separate paths and may differ: a lone OK box answers mrOk to Escape
// but mrCancel to the title bar, while YesNo answers mrNo to both.
TEST(MsgBox, KeysAndTitleBarCloseOnTheRealDialog) {
    const KeyCase cases[] = {
        {"YesNo Enter", mbYesNo, Action::Enter, mrYes},
        {"YesNo Escape", mbYesNo, Action::Escape, mrNo},
        {"YesNo close", mbYesNo, Action::TitleClose, mrNo},
        {"YesNoCancel Enter", mbYesNoCancel, Action::Enter, mrYes},
        {"YesNoCancel Escape", mbYesNoCancel, Action::Escape, mrCancel},
        {"YesNoCancel close", mbYesNoCancel, Action::TitleClose, mrCancel},
        {"OK Enter", mbOK, Action::Enter, mrOk},
        {"OK Escape", mbOK, Action::Escape, mrOk},
        {"OK close", mbOK, Action::TitleClose, mrCancel},
        {"OKCancel Enter", mbOKCancel, Action::Enter, mrOk},
        {"OKCancel Escape", mbOKCancel, Action::Escape, mrCancel},
        // A button's underlined letter answers alone, without Alt.
        {"YesNoCancel N", mbYesNoCancel, Action::LetterN, mrNo},
        {"YesNo O", mbYesNo, Action::LetterO, mrYes},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        // Armed before MsgBox, which blocks until the box is closed. That is why the lambda may
        // capture `seen` and `c` by reference.
        whenDialogShows([&](TfrmError* dlg) {
            seen = true;
            switch (c.action) {
            case Action::Enter: pressKey(dlg, Qt::Key_Return); break;
            case Action::Escape: pressKey(dlg, Qt::Key_Escape); break;
            case Action::TitleClose: closeByTitleBar(dlg); break;
            case Action::LetterN: pressKey(dlg, Qt::Key_N); break;
            case Action::LetterO: pressKey(dlg, Qt::Key_O); break;
            }
            // A key the box does not take leaves it open: the title bar closes it.
            QPointer<TfrmError> open(dlg);
            // Turns an ignored key into a failed comparison instead of a hang: if YesNo ignored
            // the letter O, this close would answer mrNo where mrYes is expected. The QPointer
            // becomes null once its dialog is destroyed, so a timer left from one case does not
            // close the box of the next.
            QTimer::singleShot(100, [open] {
                if (open && open->isVisible()) closeByTitleBar(open);
            });
        });
        EXPECT_EQ(MsgBox(QStringLiteral("Question ?"), mtConfirmation, c.buttons), c.expected);
        // Shows that the answer came through a dialog on screen, since the returned value alone
        // would not prove it.
        EXPECT_TRUE(seen);
    }
}

// A question may make No the button Enter takes; Escape and the title bar
// still answer No, and the next box has its usual default again.
TEST(MsgBox, ADefaultNamedByTheCallerTakesEnter) {
    // The last case asks for No in a box that has only OK: the request cannot be met, and Enter
    // falls back to OK.
    const KeyCase cases[] = {
        {"YesNo Enter", mbYesNo, Action::Enter, mrNo},
        {"YesNo Escape", mbYesNo, Action::Escape, mrNo},
        {"YesNoCancel Enter", mbYesNoCancel, Action::Enter, mrNo},
        {"OK, No not in the set", mbOK, Action::Enter, mrOk},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString focused;
        whenDialogShows([&](TfrmError* dlg) {
            // Read before the key is sent, because the key closes the box and the button can no
            // longer be asked for its name.
            focused = dlg->defaultButton() ? dlg->defaultButton()->objectName() : QString();
            pressKey(dlg, c.action == Action::Enter ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(MsgBoxDefault(QStringLiteral("Question ?"), mtConfirmation, c.buttons, mbNo), c.expected);
        // The mask repeats the fallback rule: `mbOK & mbNo` is zero, so OK is expected there, and
        // No in the sets that contain it.
        EXPECT_EQ(focused, (c.buttons & mbNo) ? QStringLiteral("No") : QStringLiteral("OK"));
        // This is the default the caller asked for, not the one in effect: it is mbNo even for the
        // box that has only OK.
        EXPECT_EQ(AskedDefaultButton(), mbNo);
    }
    // A plain MsgBox after the loop checks that the named default does not carry over: Enter
    // answers Yes again and the recorded request is back to 0.
    whenDialogShows([](TfrmError* dlg) { pressKey(dlg, Qt::Key_Return); });
    EXPECT_EQ(MsgBox(QStringLiteral("Question ?"), mtConfirmation, mbYesNo), mrYes);
    EXPECT_EQ(AskedDefaultButton(), 0);
}

TEST(MsgBox, EscapeDoesNothingWithoutACancelButton) {
    // Abort/Retry/Ignore has no cancel button: Escape leaves the box open, Enter takes Retry.
    int escapesIgnored = 0;
    whenDialogShows([&](TfrmError* dlg) {
        pressKey(dlg, Qt::Key_Escape);
        // Counted between the two keys, while the box should still be open. If Escape had closed
        // it the count would stay 0, whatever Enter did afterwards.
        if (dlg->isVisible()) ++escapesIgnored;
        pressKey(dlg, Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Le disque ne répond pas."), mtError, mbAbort | mbRetry | mbIgnore), mrRetry);
    EXPECT_EQ(escapesIgnored, 1);
}

TEST(MsgBox, CaptionsButtonsAndOneLineGeometry) {
    QString title;
    QStringList names, captions;
    int height = 0, buttonTop = -1, labelHeight = 0;
    QList<QRect> rects;
    QString message;
    bool hasIcon = false;
    // The dialog can be measured only while MsgBox is running, so the values are copied out here
    // and compared after it returns.
    whenDialogShows([&](TfrmError* dlg) {
        title = dlg->windowTitle();
        height = dlg->height();
        labelHeight = dlg->lError->height();
        message = dlg->lError->text();
        hasIcon = dlg->findChild<QLabel*>(QStringLiteral("imgIcon")) != nullptr;
        // The three lists are filled in the same pass, so index i is the same button in each;
        // findChildren returns the buttons in child order, which the expected names rely on.
        for (auto* b : dlg->findChildren<QPushButton*>()) {
            names << b->objectName();
            captions << b->text();
            rects << b->geometry();
        }
        buttonTop = rects.isEmpty() ? -1 : rects.first().top();
        pressKey(dlg, Qt::Key_Escape);
    });
    EXPECT_EQ(MsgBox(QStringLiteral("Enregistrer les modifications ?"), mtWarning, mbYesNoCancel), mrCancel);
    EXPECT_EQ(title, QStringLiteral("Avertissement"));
    EXPECT_EQ(names, (QStringList{"Yes", "No", "Cancel"}));
    EXPECT_EQ(captions, (QStringList{"&Oui", "&Non", "Annuler"}));
    // The buttons under the message frame, with the same margin below them.
    ASSERT_FALSE(rects.isEmpty());
    // 63 is the message height for a short text, where the test with many lines has H. The buttons
    // therefore start at 63 + 23 + 12 = 98, and the label is 63 + 18 = 81 high.
    EXPECT_EQ(buttonTop, 63 + 23 + 12);
    EXPECT_EQ(height, buttonTop + rects.first().height() + 12);
    EXPECT_EQ(labelHeight, 63 + 18);
    EXPECT_TRUE(hasIcon);
    ASSERT_EQ(rects.size(), 3);
    // One common width, equal spaces, the group centred in the 524-pixel client area.
    EXPECT_EQ(rects[0].width(), rects[1].width());
    EXPECT_EQ(rects[1].width(), rects[2].width());
    // QRect::right() is the last pixel inside the rectangle, hence the - 1: a button at 10 with
    // width 80 ends at 89, and one starting at 100 leaves a gap of 10.
    const int gap = rects[1].left() - rects[0].right() - 1;
    EXPECT_EQ(rects[2].left() - rects[1].right() - 1, gap);
    const int left = rects[0].left(), right = 524 - (rects[2].right() + 1);
    // One pixel of difference is allowed because an odd remainder cannot be split equally between
    // the two sides.
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(MsgBox, ManyLinesGrowTheWindowAndCarriageReturnBreaksLines) {
    QString msg;
    // Each line ends with a carriage return, the last one included, so twelve line breaks are
    // expected in the shown text.
    for (int i = 1; i <= 12; ++i) msg += QStringLiteral("Ligne numéro %1 du message\r").arg(i);
    int height = 0, labelHeight = 0, buttonTop = 0, textHeight = 0;
    QString shown;
    whenDialogShows([&](TfrmError* dlg) {
        height = dlg->height();
        labelHeight = dlg->lError->height();
        shown = dlg->lError->text();
        buttonTop = dlg->findChild<QPushButton*>(QStringLiteral("OK"))->geometry().top();
        // Measures the converted text in the label's own font, wrapped at 425 pixels; the height
        // of 100000 only keeps the rectangle from limiting the result.
        textHeight =
            QFontMetrics(dlg->lError->font()).boundingRect(QRect(0, 0, 425, 100000), Qt::TextWordWrap, shown).height();
        pressKey(dlg, Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox(msg, mtInformation, mbOK), mrOk);
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 12);
    const int H = textHeight + 10;
    // Makes sure the text is tall enough to leave the 63-pixel minimum; otherwise the sums below
    // would not test the growth.
    EXPECT_GT(H, 63);
    EXPECT_EQ(labelHeight, H + 18);
    EXPECT_EQ(buttonTop, H + 23 + 12);
    EXPECT_LE(height - buttonTop, 60); // no empty band under the buttons
    // The whole text fits in the label: nothing is cut.
    EXPECT_GE(labelHeight, textHeight);
}

TEST(MsgBox, TypeCaptionsAndCustomTitle) {
    // A box of type mtCustom takes its title from this name. The setting is application-wide and
    // is not put back at the end of the test.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Gestion Commerciale"));
    const std::pair<int, QString> types[] = {{mtWarning, "Avertissement"},
                                             {mtError, "Erreur"},
                                             {mtInformation, "Information"},
                                             {mtConfirmation, "Confirmation"},
                                             {mtCustom, "Gestion Commerciale"}};
    for (const auto& [type, caption] : types) {
        TfrmError dlg(QStringLiteral("x"), type, mbOK);
        EXPECT_EQ(dlg.windowTitle(), caption);
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("imgIcon")) != nullptr, type != mtCustom) << type;
    }
}

TEST(MsgBox, DefaultAndCancelButtons) {
    // `def` and `cancel` are object names, with nullptr where the set has no such button; `close`
    // is the result of the title bar.
    struct Case {
        MsgButtons set;
        const char* def;
        const char* cancel;
        int close;
    };
    // OK comes before Yes as the default when both are present, and No serves as the cancel button
    // when Cancel is missing. With neither, closing still answers mrCancel although no button is
    // bound to Escape.
    const Case cases[] = {
        {mbYesNo, "Yes", "No", mrNo},
        {mbYesNoCancel, "Yes", "Cancel", mrCancel},
        {mbOK, "OK", "OK", mrCancel},
        {mbOKCancel, "OK", "Cancel", mrCancel},
        {mbYes | mbNo | mbOK, "OK", "No", mrNo},
        {mbAbort | mbRetry | mbIgnore, "Retry", nullptr, mrCancel},
        {mbAbort | mbIgnore, nullptr, nullptr, mrCancel},
    };
    for (const Case& c : cases) {
        TfrmError dlg(QStringLiteral("x"), mtConfirmation, c.set);
        EXPECT_EQ(dlg.defaultButton() ? dlg.defaultButton()->objectName() : QString(),
                  c.def ? QString::fromLatin1(c.def) : QString());
        EXPECT_EQ(dlg.cancelButton() ? dlg.cancelButton()->objectName() : QString(),
                  c.cancel ? QString::fromLatin1(c.cancel) : QString());
        EXPECT_EQ(dlg.closeResult(), c.close);
    }
}

TEST(MsgBox, AllElevenButtonsInOrderWithTheirResults) {
    // 0x7FF sets the eleven lowest bits, one for each button.
    const MsgButtons all = 0x7FF;
    TfrmError dlg(QStringLiteral("x"), mtConfirmation, all);
    QStringList names, captions;
    int lastLeft = -1;
    EXPECT_GT(dlg.width(), 524);
    for (auto* b : dlg.findChildren<QPushButton*>()) {
        EXPECT_GE(b->geometry().left(), 0);
        EXPECT_LE(b->geometry().right(), dlg.width());
        names << b->objectName();
        captions << b->text();
        // Strictly increasing left edges show that the child order is also the order on screen;
        // starting from -1 lets the first button sit at 0.
        EXPECT_GT(b->geometry().left(), lastLeft);
        lastLeft = b->geometry().left();
    }
    EXPECT_EQ(
        names,
        (QStringList{"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"}));
    EXPECT_EQ(captions,
              (QStringList{"&Oui", "&Non", "OK", "Annuler", "&Abandonner", "&Retenter", "&Ignorer", "&Tous",
                           "Non &pour tout", "O&ui pour tout", "&Aide"}));
    // Each button answers its own result.
    const int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                           mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    int i = 0;
    for (const QString& name : names) {
        // A new dialog for each button, so that a result left by an earlier click cannot be
        // mistaken for this one. It is shown without an event loop, because click() acts at once.
        TfrmError d(QStringLiteral("x"), mtConfirmation, all);
        d.show();
        d.findChild<QPushButton*>(name)->click();
        EXPECT_EQ(d.result(), results[i++]) << name.toStdString();
    }
}

TEST(MsgBox, ResponderAnswersWithoutShowingAndShortcutsUseTheirTypes) {
    // The answers are used in the order of the calls: mrNo for the question, then mrOk for the
    // information and for the error.
    MsgBoxScript script({mrNo, mrOk, mrOk});
    EXPECT_EQ(MsgBox(QStringLiteral("Supprimer ?"), mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(InfoBox(QStringLiteral("Terminé.")), mrOk);
    ErrorBox(QStringLiteral("Échec."));
    ASSERT_EQ(script.calls.size(), 3u);
    EXPECT_EQ(script.calls[1].type, mtInformation);
    EXPECT_EQ(script.calls[1].buttons, MsgButtons(mbOK));
    EXPECT_EQ(script.calls[2].type, mtError);
    EXPECT_EQ(script.calls[2].buttons, MsgButtons(mbOK));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MsgBox, DenyWriteStopsTheActionSilently) {
    MsgBoxScript script;
    bool wrote = false;
    // DenyWrite must not return: `wrote` stays false only if it leaves the lambda by an exception,
    // which RunAction turns into false. The single text expected below means that no second
    // message is added for it.
    const bool ok = RunAction([&] {
        DenyWrite();
        wrote = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")}));
    EXPECT_EQ(script.calls[0].type, mtError);
}

TEST(MsgBox, RunActionShowsOtherErrorsOnce) {
    MsgBoxScript script;
    EXPECT_TRUE(RunAction([] {}));
    EXPECT_TRUE(script.calls.empty());
    EXPECT_FALSE(RunAction([] { throw std::runtime_error("Connexion perdue avec le serveur"); }));
    // A thrown value that is not a std::exception is caught too. It carries no text of its own, so
    // the test only asks for a message that is not empty.
    EXPECT_FALSE(RunAction([] { throw 42; }));
    ASSERT_EQ(script.calls.size(), 2u);
    EXPECT_EQ(script.calls[0].text, QStringLiteral("Connexion perdue avec le serveur"));
    EXPECT_EQ(script.calls[0].type, mtError);
    EXPECT_FALSE(script.calls[1].text.isEmpty());
}

TEST(MsgBox, AverageCharSize) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the result independent of the screen resolution.
    f.setPixelSize(13);
    const QSize s = AverageCharSize(f);
    QFontMetrics fm(f);
    // The mean over the 52 letters, rounded down by the integer division. Both sides use the same
    // font object, so the comparison also holds if the system substitutes another font.
    EXPECT_EQ(s.width(),
              fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52);
    EXPECT_EQ(s.height(), fm.height());
    // A lower bound, so that two equal but useless widths, such as 0 and 0, do not pass.
    EXPECT_GT(s.width(), 3);
}
