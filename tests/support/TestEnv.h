#pragma once
#include <QString>
#include <QWidget>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTest>
#include <deque>
#include <vector>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include "fb/Background.h"
#include "ui/UMsgBox.h"
#include "ui/Modal.h"

// The temporary program folder of this test run (NARDEX_HOME), with a trailing "/".
QString testHome();

// Lets the events run until `done()` holds or `ms` milliseconds have passed;
// whether it holds. For EXPECT_TRUE / ASSERT_TRUE: QtTest's QTRY_ macros
// report a failure to QtTest alone and leave the test, which GoogleTest then
// counts as passed.
template <class Done>
bool WaitUntil(Done done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// Waits until every read started in the background (a list's total, a search)
// has handed its end over to the window.
inline void WaitForBackgroundWork() {
    QElapsedTimer t;
    t.start();
    while (fb::BackgroundWork::Pending() > 0 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Scripted message box: answers MsgBox calls from a queue (default mrOk, or the
// cancel-ish answer given) and records every call. Restores the real dialog when
// it goes out of scope.
class MsgBoxScript {
public:
    explicit MsgBoxScript(std::deque<int> answers = {}, int fallback = mrOk)
        : m_answers(std::move(answers)), m_fallback(fallback) {
        SetMsgBoxResponder([this](const MsgBoxCall& c) {
            calls.push_back(c);
            if (m_answers.empty()) return m_fallback;
            int r = m_answers.front();
            m_answers.pop_front();
            return r;
        });
    }
    ~MsgBoxScript() { SetMsgBoxResponder(nullptr); }
    void push(int answer) { m_answers.push_back(answer); }
    QStringList texts() const {
        QStringList t;
        for (const auto& c : calls) t << c.text;
        return t;
    }
    std::vector<MsgBoxCall> calls;

private:
    std::deque<int> m_answers;
    int m_fallback;
};

// Scripted modal windows: each ShowModal call is handed to the next function.
class ModalScript {
public:
    using Step = std::function<int(QDialog*)>;
    explicit ModalScript(std::deque<Step> steps = {}) : m_steps(std::move(steps)) {
        SetModalResponder([this](QDialog* d) {
            shown.push_back(d->objectName());
            if (m_steps.empty()) return int(QDialog::Rejected);
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            return s(d);
        });
    }
    ~ModalScript() { SetModalResponder(nullptr); }
    void push(Step s) { m_steps.push_back(std::move(s)); }
    QStringList shown;

private:
    std::deque<Step> m_steps;
};

// Finds a child control by objectName; fails the test when missing.
template <class T>
T* findControl(QWidget* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w) ADD_FAILURE() << "control not found: " << name.toStdString();
    return w;
}

// Replaces the text of an edit the way a user types it.
inline void typeInto(QWidget* parent, const QString& name, const QString& text) {
    auto* e = findControl<QLineEdit>(parent, name);
    if (!e) return;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

inline void clickButton(QWidget* parent, const QString& name) {
    auto* b = findControl<QAbstractButton>(parent, name);
    if (b) QTest::mouseClick(b, Qt::LeftButton);
}
