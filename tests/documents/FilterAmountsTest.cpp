// The core windows' amount fields outside the settings window take a decimal
// comma as well as a point, and refuse a second separator aloud: told as it is
// typed, kept as typed, and refused again by Apply, which changes nothing.
#include <gtest/gtest.h>
#include <QLineEdit>
#include "documents/UFilterFact.h"
#include "support/TestEnv.h"

TEST(FilterFactAmounts, CommaPointAndBlankThousandsGiveExactAmounts) {
    const struct {
        QString typed, shown;
        Money value;
        int messages;
    } cases[] = {
        {QStringLiteral("12,5"), QStringLiteral("12,5"), *Money::parse(QStringLiteral("12.5")), 0},
        {QStringLiteral("12.5"), QStringLiteral("12.5"), *Money::parse(QStringLiteral("12.5")), 0},
        {QStringLiteral("1 250,75"), QStringLiteral("1 250,75"), *Money::parse(QStringLiteral("1250.75")), 0},
        {QStringLiteral("12,5,3"), QStringLiteral("12,5,3"), Money(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TfrmFilterFact f;
        f.DocKind = QStringLiteral("V");
        f.DateD = QDate(2026, 1, 1);
        f.DateF = QDate(2026, 12, 31);
        MsgBoxScript box;
        QString shownMin, shownMax;
        ModalScript modal({[&](QDialog* d) {
            typeInto(d, QStringLiteral("edMtMin"), c.typed);
            shownMin = findControl<QLineEdit>(d, QStringLiteral("edMtMin"))->text();
            typeInto(d, QStringLiteral("edMtMax"), c.typed);
            shownMax = findControl<QLineEdit>(d, QStringLiteral("edMtMax"))->text();
            clickButton(d, QStringLiteral("btnApply"));
            if (d->isVisible()) clickButton(d, QStringLiteral("btnCancel"));
            return -1;
        }});
        EXPECT_EQ(ShowModal(&f), c.messages ? 2 : 1);
        EXPECT_EQ(shownMin, c.shown);
        EXPECT_EQ(shownMax, c.shown);
        EXPECT_EQ(f.MtMin, c.value);
        EXPECT_EQ(f.MtMax, c.value);
        // each field tells once as typed, and Apply refuses the first
        EXPECT_EQ(int(box.calls.size()), 3 * c.messages);
    }
}
