// The rights window says which keys set a level.
#include <QAction>
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "core/USecure.h"

namespace {

// Builds the rights window without any fixture and checks that its legend label and the tree's
// tooltip both hold, for each of three levels, a line with the command's shortcut and its French
// wording.
TEST(RightsLegend, TheKeysOfTheThreeLevelsAreShownUnderTheTreeAndAsItsTooltip) {
    TfrmSecure f;
    auto* legend = f.findChild<QLabel*>(QStringLiteral("lLegend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isHidden());
    struct Key {
        QAction* action;
        const char* words;
    };
    for (const Key& k : {Key{f.mnDenied, "Accès interdit"}, Key{f.mnReadOnly, "Lecture seule"},
                         Key{f.mnReadWrite, "Lecture et écriture"}}) {
        // The line is built from the action's own shortcut, so a changed key moves both sides
        // together; the last check alone pins a key, Ctrl+N for the denied level.
        const QString line = k.action->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(" : ") +
            QString::fromUtf8(k.words);
        EXPECT_TRUE(legend->text().contains(line)) << line.toStdString() << " / " << legend->text().toStdString();
        EXPECT_TRUE(f.tvRights->toolTip().contains(line)) << line.toStdString();
    }
    EXPECT_EQ(f.mnDenied->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

} // namespace
