#pragma once
// The tender window answered as a customer who pays what the sale asks: the
// window shown, its print pressed, and its own closing waited for (the pause
// before it closes itself made short). Any other window is refused.
#include <QTest>
#include <gtest/gtest.h>
#include "sales/UReglement.h"
#include "support/TestEnv.h"

namespace salestest {

inline ModalScript::Step PaysWhatIsAsked() {
    return [](QDialog* d) {
        auto* t = qobject_cast<TfrmReglement*>(d);
        if (!t) return int(QDialog::Rejected);
        t->ClosePauseMs = 1;
        t->show();
        t->btnPrintClick();
        EXPECT_TRUE(QTest::qWaitFor([t] { return !t->isVisible(); }, 5000));
        return t->result();
    };
}

} // namespace salestest
