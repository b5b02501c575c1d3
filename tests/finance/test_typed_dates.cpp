// Dates typed with the keyboard into the finance windows' date fields, read
// by the window as typed: a day that does not exist is refused with its
// message and never applied as another day; digits alone are the date.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include "finance/FinanceTestUtil.h"
#include "finance/UListDep.h"
#include "finance/USit_Glob.h"
#include "ui/UEditHelpers.h"
#include "ui/UListFrame.h"

using namespace fintest;

namespace {

class TypedDates : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        const qint64 fam =
            rows::InsertReturning(conn(), QStringLiteral("FFAM_DEP"),
                                  {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("LOYER")}},
                                  QStringLiteral("ID_FAM"));
        int id = 0;
        for (const QDate& d : {day(2, 27), day(2, 28), day(3, 1), day(3, 2)})
            rows::Insert(conn(), QStringLiteral("FDEP"),
                         {{QStringLiteral("ID_DEP"), ++id},
                          {QStringLiteral("ID_FAM"), fam},
                          {QStringLiteral("DATE_DEP"), d},
                          {QStringLiteral("MONTANT"), QStringLiteral("10")},
                          {QStringLiteral("LIBELLE"), QStringLiteral("Loyer")}});
    }
    // Types `text` into the field named `name` of `w` as the keyboard does:
    // the focus in it, its whole text selected (Ctrl+A), then the keys.
    static void typeDate(QWidget* w, const char* name, const QString& text) {
        auto* field = w->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused == field || field->isAncestorOf(focused)) << name;
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, text);
    }
};

} // namespace

// The expenses list's "Au" took 31/02 as 28/02 and applied it.
TEST_F(TypedDates, TheExpensesListRefusesADayThatDoesNotExist) {
    TfrmListDep list;
    list.show(); // prepared as it is shown
    QApplication::setActiveWindow(&list);
    WaitForBackgroundWork();
    const int before = list.List->rowCount();
    ASSERT_EQ(before, 4);
    const QString typed = QStringLiteral("31/02/%1").arg(year());
    MsgBoxScript box;
    typeDate(&list, "edDateF", typed);
    clickButton(&list, QStringLiteral("btnOk"));
    WaitForBackgroundWork();
    EXPECT_EQ(box.texts(), QStringList{ImpossibleDateMessage(typed)});
    EXPECT_EQ(list.List->rowCount(), before); // nothing applied
    // A day that exists, typed as digits alone, is applied.
    box.calls.clear();
    typeDate(&list, "edDateF", QStringLiteral("2802%1").arg(year()));
    clickButton(&list, QStringLiteral("btnOk"));
    WaitForBackgroundWork();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list.List->rowCount(), 2);
    list.reject(); // closed as the user closes it, before it goes
}

// "Situation Globale" refused a date typed as digits alone: « La date est
// incorrecte ! ».
TEST_F(TypedDates, TheGlobalSituationReadsDigitsAloneAsTheDate) {
    TfrmSit_Glob w;
    w.show();
    QApplication::setActiveWindow(&w);
    MsgBoxScript box;
    typeDate(&w, "edDateSF", QStringLiteral("3112%1").arg(year()));
    w.Build();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.myTV->topLevelItemCount(), 4);
    EXPECT_EQ(w.edDateSF->text(), QStringLiteral("31/12/%1").arg(year()));
}
