// Dates typed with the keyboard into the finance windows' date fields, read
// by the window as typed: a day that does not exist is refused with its
// message and never applied as another day; digits alone are the date.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include "finance/FinanceTestUtil.h"
#include "finance/UCompRD.h"
#include "finance/UDep.h"
#include "finance/UVCR.h"
#include "finance/UListDep.h"
#include "finance/USit_Glob.h"
#include "ui/UEditHelpers.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"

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

// The windows that save or apply one date read it as the date field does:
// "31/02" refused with its message and nothing written, digits alone saved
// as the date.
TEST_F(TypedDates, TheEntryWindowsRefuseADayThatDoesNotExistAndReadDigitsAlone) {
    const QString impossible = QStringLiteral("31/02/%1").arg(year());
    const QString digits = QStringLiteral("3112%1").arg(year());
    const QString shown = QStringLiteral("31/12/%1").arg(year());
    struct Case {
        const char* window;
        QWidget* w;
        const char* field;
        std::function<void()> start;
        std::function<bool()> apply;
        QString written; // counts the rows the window writes
    };
    exec(QStringLiteral("SET GENERATOR GEN_ID_DEP TO 10")); // past the expenses already there
    TfrmDep dep;
    dep.IdDep = 1;
    dep.Prepare();
    TfrmVCR vcr;
    vcr.IdParty = party(CustomerPayments());
    vcr.Prepare();
    TfrmCompRD comp;
    const Case cases[] = {
        {"expense", &dep, "edDateDep",
         [&] {
             dep.Record->newRecord();
             dep.cmbFam->setCurrentIndex(dep.cmbFam->findText(QStringLiteral("LOYER")));
             dep.edNature->setText(QStringLiteral("Loyer"));
             dep.edMontant->setText(QStringLiteral("12"));
         },
         [&] { return dep.Record->save(); }, QStringLiteral("SELECT COUNT(*) FROM FDEP")},
        {"customer payment", &vcr, "edDate",
         [&] {
             vcr.Record->newRecord();
             vcr.edMontant->setText(QStringLiteral("100"));
         },
         [&] { return vcr.Record->save(); }, QStringLiteral("SELECT COUNT(*) FROM %1").arg(CustomerPayments().table)},
        {"receipts and expenses", &comp, "DateDeb",
         [&] {
             comp.cmbMois->setCurrentIndex(0);
             comp.DateFin->setText(shown);
         },
         [&] { return comp.Display(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        c.w->show();
        QApplication::setActiveWindow(c.w);
        c.start();
        const qint64 before = c.written.isEmpty() ? 0 : scalar(c.written);
        MsgBoxScript box;
        typeDate(c.w, c.field, impossible);
        EXPECT_FALSE(c.apply());
        EXPECT_EQ(box.texts(), QStringList{ImpossibleDateMessage(impossible)});
        auto* ed = c.w->findChild<QLineEdit*>(QLatin1String(c.field));
        EXPECT_EQ(ed->text(), impossible); // kept as typed
        if (!c.written.isEmpty()) {
            EXPECT_EQ(scalar(c.written), before);
        }
        box.calls.clear();
        typeDate(c.w, c.field, digits);
        EXPECT_TRUE(c.apply());
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ed->text(), shown);
        if (!c.written.isEmpty()) {
            EXPECT_EQ(scalar(c.written), before + 1);
        }
        c.w->hide();
    }
    EXPECT_EQ(comp.DateD, QDate(year(), 12, 31));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDEP WHERE DATE_DEP = '%1-12-31'").arg(year())), 1);
}

// In the expense form Tab goes from field to field: the "..." buttons beside
// the family and the date are for the mouse, so digits typed after a Tab land
// in the date, never in a calendar.
TEST_F(TypedDates, TheExpenseFormTabsFromFieldToField) {
    TfrmDep dep;
    dep.Prepare();
    dep.show();
    QApplication::setActiveWindow(&dep);
    dep.Record->newRecord();
    dep.cmbFam->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dep.edDateDep);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dep.edNature);
    dep.hide();
}
