// "Inventaire général" reads its period typed as digits alone ("31122024"),
// as every date field does; it refused them with « La date de début période
// est incorrecte ! ».
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include "StockFixture.h"
#include "reports/UInvent.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

using namespace stockfix;

TEST_F(StockTest, TheGeneralInventoryReadsDigitsAloneAsItsDates) {
    TfrmInvent slashes;
    slashes.DateDeb->setText(QStringLiteral("01/01/2024"));
    slashes.DateFin->setText(QStringLiteral("31/12/2024"));
    ASSERT_TRUE(slashes.btnOkClick());
    ASSERT_GT(slashes.gridRows->rowCount(), 0);

    TfrmInvent w;
    w.show();
    QStringList said;
    SetMsgBoxResponder([&](const MsgBoxCall& call) {
        said << call.text;
        return mrOk;
    });
    for (const auto& [field, typed] :
         {std::pair{w.DateDeb, QStringLiteral("01012024")}, std::pair{w.DateFin, QStringLiteral("31122024")}}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, typed);
    }
    const bool built = w.btnOkClick();
    SetMsgBoxResponder(nullptr);
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(built);
    ASSERT_EQ(w.gridRows->rowCount(), slashes.gridRows->rowCount());
    for (int r = 0; r < w.gridRows->rowCount(); ++r)
        for (int c = 0; c < w.gridRows->columnCount(); ++c)
            EXPECT_EQ(w.gridRows->text(r, c), slashes.gridRows->text(r, c));
}
