// Every window the menu opens, at the default font, in a session on a real
// dossier: each command button and menu item answers an Alt+letter of its own
// within its window or menu, the window's smallest size fits a 1366 x 768
// screen, and no field cuts the text it shows. The menu tree itself too.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <gtest/gtest.h>
#include "support/MainWindowFixture.h"
#include "support/TestEnv.h"
#include "support/UserRows.h"

// The program's registration of every subsystem (src/app/Subsystems.cpp,
// built into this test program).
void RegisterSubsystems();

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

QString nameOf(const QWidget* w) {
    return w->objectName() + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
        QLatin1Char(')');
}

bool hasLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// "Alt+F" for "&Fichier", empty without a mnemonic.
QString mnemonicOf(const QString& text) { return QKeySequence::mnemonic(text).toString(); }

// Letters and digits a mnemonic may sit on, upper case.
QSet<QChar> lettersOf(const QString& text) {
    QSet<QChar> all;
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        if ((u >= QLatin1Char('A') && u <= QLatin1Char('Z')) || u.isDigit()) all << u;
    }
    return all;
}

// A caption that names its own function key ("F11") is reached by that key.
bool isFunctionKey(const QString& text) {
    return QKeySequence::fromString(text.trimmed()).count() == 1 && text.trimmed().startsWith(QLatin1Char('F'));
}

// No Alt+letter twice within a menu or a window (Alt and a shared letter
// would run, or only move to, another command than the one its caption
// shows), and each caption has one unless every letter of it is taken by the
// others of its menu or window.
void checkLetters(const QList<QPair<QString, QString>>& items, QStringList& faults) {
    QSet<QChar> taken;
    for (const auto& [what, text] : items) {
        const QString key = mnemonicOf(text);
        if (!key.isEmpty()) taken << key.back().toUpper();
    }
    QSet<QString> seen;
    for (const auto& [what, text] : items) {
        const QString key = mnemonicOf(text);
        if (key.isEmpty()) {
            if (!isFunctionKey(text) && !(lettersOf(text) - taken).isEmpty())
                faults << what + QStringLiteral(": no Alt+letter, while a letter of its own is free");
            continue;
        }
        if (seen.contains(key)) faults << what + QStringLiteral(": ") + key + QStringLiteral(" twice");
        seen << key;
    }
}

void checkMenu(const QMenu* menu, const QString& where, QStringList& faults) {
    QList<QPair<QString, QString>> items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !hasLetter(a->text())) continue;
        const QString item = where + QStringLiteral(" > ") + a->text();
        items.append({item, a->text()});
        if (a->menu()) checkMenu(a->menu(), item, faults);
    }
    checkLetters(items, faults);
}

void checkButtons(QWidget* win, QStringList& faults) {
    QList<QPair<QString, QString>> items;
    for (QPushButton* b : win->findChildren<QPushButton*>()) {
        if (b->window() != win || !b->isVisibleTo(win) || !hasLetter(b->text())) continue;
        items.append({nameOf(win) + QStringLiteral(": button ") + b->objectName() + QStringLiteral(" \"") + b->text() +
                          QLatin1Char('"'),
                      b->text()});
    }
    checkLetters(items, faults);
    for (QMenu* m : win->findChildren<QMenu*>())
        checkMenu(m, nameOf(win) + QStringLiteral(" menu ") + m->objectName(), faults);
}

// The room a line edit gives its text: its width less the frame and Qt's own
// margins (two pixels each side) and the text margins.
int textRoom(const QLineEdit* e) {
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    return e->width() - 2 * frame - 4 - m.left() - m.right();
}

int textRoom(const QAbstractSpinBox* s) {
    QStyleOptionSpinBox opt;
    opt.initFrom(s);
    opt.rect = s->rect();
    opt.frame = s->hasFrame();
    opt.buttonSymbols = s->buttonSymbols();
    opt.subControls = QStyle::SC_All;
    return s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s).width() - 4;
}

void checkSize(QWidget* win, QStringList& faults) {
    QSize need = win->minimumSize().expandedTo(win->minimumSizeHint());
    if (!win->layout()) need = need.expandedTo(win->size()); // placed by hand: its own size
    if (need.width() > kScreenWidth || need.height() > kScreenHeight)
        faults << nameOf(win) + QStringLiteral(": needs %1 x %2").arg(need.width()).arg(need.height());
    for (QLineEdit* e : win->findChildren<QLineEdit*>()) {
        if (e->window() != win || !e->isVisibleTo(win) || qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        if (e->echoMode() != QLineEdit::Normal || e->displayText().isEmpty()) continue;
        const int need = e->fontMetrics().horizontalAdvance(e->displayText());
        if (need > textRoom(e))
            faults << nameOf(win) + QStringLiteral(": field ") + e->objectName() + QStringLiteral(" cuts \"") +
                    e->displayText() + QStringLiteral("\" (%1 for %2)").arg(textRoom(e)).arg(need);
    }
    for (QDateTimeEdit* d : win->findChildren<QDateTimeEdit*>()) {
        if (d->window() != win || !d->isVisibleTo(win)) continue;
        const int need = d->fontMetrics().horizontalAdvance(d->text());
        if (need > textRoom(d))
            faults << nameOf(win) + QStringLiteral(": date ") + d->objectName() + QStringLiteral(" cuts \"") +
                    d->text() + QStringLiteral("\" (%1 for %2)").arg(textRoom(d)).arg(need);
    }
}

class WindowWalk : public MainWindowFixture {};

TEST_F(WindowWalk, EveryMenuItemAndEveryWindowHasItsOwnLettersAndFitsTheScreen) {
    RegisterSubsystems();
    openDossier([](fb::Connection& c) {
        InsertUser(c, {.id = 2, .code = QStringLiteral("ADMIN2"), .password = QStringLiteral("BOSS"), .type = 0});
    });
    showMainWindow([](QDialog* d) {
        answerLogin(d, QStringLiteral("ADMIN2"), QStringLiteral("BOSS"));
        return -1;
    });
    ASSERT_FALSE(frm->SessionCancelled);

    QStringList faults;
    for (QAction* top : frm->menuBar()->actions()) {
        if (!hasLetter(top->text())) continue;
        if (mnemonicOf(top->text()).isEmpty()) faults << top->text() + QStringLiteral(": no Alt+letter");
        if (top->menu()) checkMenu(top->menu(), top->text(), faults);
    }

    // Every item with a window behind it; leaving the program or the session
    // ends the walk, so those two are not chosen.
    const QSet<QString> skipped = {QStringLiteral("mnClose"), QStringLiteral("mnConnexion")};
    QStringList seen;
    for (QAction* item : frm->MenuItems()) {
        if (item->menu() || !item->isEnabled() || skipped.contains(item->objectName())) continue;
        SCOPED_TRACE(item->objectName().toStdString());
        MsgBoxScript box({}, mrNo);
        SetModalResponder([&](QDialog* d) {
            QApplication::processEvents();
            // Qt's own dialogs (files, printers) are not the program's.
            if (!QString::fromLatin1(d->metaObject()->className()).startsWith(QLatin1Char('Q'))) {
                seen << nameOf(d);
                checkButtons(d, faults);
                checkSize(d, faults);
            }
            return int(QDialog::Rejected);
        });
        item->trigger();
        QApplication::processEvents();
        SetModalResponder(nullptr);
    }
    seen.removeDuplicates();
    EXPECT_GT(seen.size(), 40) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
