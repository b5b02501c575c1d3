// The focus in the record windows, driven from the keyboard on a real dossier:
// after "Nouveau" (a space on the button) the typed text lands in a field of
// the entry; after a save the focus is in a field, so that a space presses no
// button (the disabled save button used to hand the focus on to "Fermer").
// The customer and supplier records show today's balance as they show a row.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>
#include "FinanceTestUtil.h"
#include "core/UUsers.h"
#include "core/UVendors.h"
#include "finance/UDep.h"
#include "finance/UPret.h"
#include "finance/UTiers.h"
#include "finance/UVCR.h"
#include "masterdata/PartyRules.h"
#include "masterdata/UArticle.h"
#include "masterdata/UClient.h"
#include "masterdata/UEmb.h"
#include "masterdata/UFour.h"
#include "masterdata/UTable.h"
#include "masterdata/UWilaya.h"
#include "platform/Format.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

// Adds to the finance dossier the rows that the record windows need, and gives the tests the means
// to activate a window and read the application's focus.
class RecordFocus : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        rows::InsertReturning(conn(), QStringLiteral("FFAM"),
                              {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("EPICERIE")}},
                              QStringLiteral("ID_FAM"));
        // The expense case looks up LOYER with findText(). Without this row the lookup would
        // return -1 and leave the expense with no family chosen.
        rows::InsertReturning(conn(), QStringLiteral("FFAM_DEP"),
                              {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("LOYER")}},
                              QStringLiteral("ID_FAM"));
    }
    // QApplication::focusWidget() has something to report only while one of the application's
    // windows is active, so each window is activated before its focus is read. A failed ASSERT
    // here ends only this helper; the calling test carries on.
    static void showActive(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
};

// Combo boxes and spin boxes can hold the focus in an inner child, so a widget whose parent is one
// of them counts too. Null gives false, which lets the callers pass the focus widget without
// checking it first.
bool isField(QWidget* w) {
    if (!w) return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget());
}

// Only line edits and spin boxes are asked; any other widget, such as a combo box, is reported as
// writable.
bool isReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly();
    return false;
}

// Gives the object name, a space and the class in brackets, for example "edNom (QLineEdit)". The
// balance check after a save cuts this text at the first space to get the name back, so that order
// matters.
QString describe(QWidget* w) {
    if (!w) return QStringLiteral("(nothing)");
    return w->objectName() + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
        QLatin1Char(')');
}

// One window to walk through. make returns it with its ids and table names already set, ready to
// be shown. fill receives a plain QWidget and casts it statically, so it must belong to the same
// window class as make.
struct RecordWindow {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    // Fills what a save needs (empty: the window is only walked for "Nouveau").
    std::function<void(QWidget*)> fill;
};

} // namespace

// Works each window with the space bar alone. After "Nouveau" the focus must be in a writable
// field of that window; where fill is given, the entry is then saved and the focus checked again.
// The trailing spaces are the real probe, since a space on a focused button would press it.
TEST_F(RecordFocus, AfterNewAndAfterASaveTheFocusIsInAFieldOfEveryRecordWindow) {
    MsgBoxScript box({}, mrNo);
    ModalScript modal; // pickers opened by "Nouveau" are cancelled
    const RecordWindow windows[] = {
        {"customer", [] { return std::make_unique<TfrmClient>(); },
         [](QWidget* w) {
             static_cast<TfrmClient*>(w)->edNom->setText(QStringLiteral("SUPERETTE"));
             static_cast<TfrmClient*>(w)->edAdr->setText(QStringLiteral("12 RUE DES FRERES"));
             static_cast<TfrmClient*>(w)->cmbWil->setCurrentIndex(0);
         }},
        {"supplier", [] { return std::make_unique<TfrmFour>(); },
         [](QWidget* w) { static_cast<TfrmFour*>(w)->edNom->setText(QStringLiteral("GROSSISTE")); }},
        {"loan party", [] { return std::make_unique<TfrmTiers>(); },
         [](QWidget* w) { static_cast<TfrmTiers*>(w)->edNom->setText(QStringLiteral("VOISIN")); }},
        {"expense", [] { return std::make_unique<TfrmDep>(); },
         [](QWidget* w) {
             auto* d = static_cast<TfrmDep*>(w);
             d->cmbFam->setCurrentIndex(d->cmbFam->findText(QStringLiteral("LOYER")));
             d->edDateDep->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
             d->edNature->setText(QStringLiteral("LOYER MARS"));
             d->edMontant->setText(QStringLiteral("300"));
         }},
        {"loan movement",
         [] {
             auto p = std::make_unique<TfrmPret>();
             p->IdTiers = -1;
             return p;
         },
         {}},
        {"customer payment",
         [] {
             auto p = std::make_unique<TfrmVCR>();
             // The party is set before the window is shown, because a payment is always entered
             // for a given customer.
             p->IdParty = 7;
             return p;
         },
         [](QWidget* w) {
             auto* p = static_cast<TfrmVCR*>(w);
             p->edDate->setText(FormatDate(QDate::currentDate()));
             p->edMontant->setText(QStringLiteral("12"));
         }},
        {"article", [] { return std::make_unique<TfrmArticle>(); }, {}},
        {"family",
         [] {
             // This window learns its table, key and label columns from these properties, so they
             // must name the same FFAM columns that SetUp() fills.
             auto t = std::make_unique<TfrmTable>();
             t->TableName = QStringLiteral("FFAM");
             t->KeyField = QStringLiteral("ID_FAM");
             t->LabelField = QStringLiteral("LIBELLE");
             t->Title = QStringLiteral("Famille");
             t->RightName = QStringLiteral("mnFamille");
             return t;
         },
         {}},
        {"wilaya", [] { return std::make_unique<TfrmWilaya>(); }, {}},
        {"packaging kind", [] { return std::make_unique<TfrmEmb>(); }, {}},
        {"user", [] { return std::make_unique<TfrmUsers>(); }, {}},
        {"till operator", [] { return std::make_unique<TfrmVendor>(); }, {}},
    };
    for (const RecordWindow& r : windows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<QWidget> w = r.make();
        showActive(w.get());
        auto* btnNew = w->findChild<QPushButton*>(QStringLiteral("btnNew"));
        // Some windows may call the button btnAdd, so that name is tried when btnNew is not found.
        if (!btnNew) btnNew = w->findChild<QPushButton*>(QStringLiteral("btnAdd"));
        ASSERT_TRUE(btnNew);
        ASSERT_TRUE(btnNew->isEnabled());
        // Starting with the focus on the button itself makes the test strict: if the window did
        // not move it, the focus would still be on a button and isField() would fail.
        btnNew->setFocus();
        QTest::keyClick(btnNew, Qt::Key_Space);
        QApplication::processEvents();
        // A picker opened by "Nouveau" has given the keyboard back.
        if (QApplication::activeWindow() != w.get()) showActive(w.get());
        auto* record = w->findChild<TRecordFrame*>();
        ASSERT_TRUE(record);
        // Without an open entry the focus checks below would say nothing, so the test stops here.
        ASSERT_EQ(record->state(), RecordState::Insert);
        QWidget* f = focus();
        ASSERT_TRUE(isField(f)) << describe(f).toStdString();
        // The focus is read for the whole application, so a field left focused in another window
        // must be ruled out.
        EXPECT_EQ(f->window(), w.get()) << describe(f).toStdString();
        // A read-only field can take the focus and still ignore what is typed.
        EXPECT_FALSE(isReadOnly(f)) << describe(f).toStdString();
        // A space typed now goes into the field, and presses nothing.
        QTest::keyClick(f, Qt::Key_Space);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(record->state(), RecordState::Insert);

        if (r.fill) {
            r.fill(w.get());
            // Dropping the earlier messages leaves only those of this save, which the failure text
            // below prints to tell why it was refused.
            box.calls.clear();
            auto* btnSave = record->btnSave;
            // Qt passes the focus on when the focused widget is disabled. Saving from the button
            // itself is what brings that situation about.
            btnSave->setFocus();
            QTest::keyClick(btnSave, Qt::Key_Space);
            QApplication::processEvents();
            ASSERT_EQ(record->state(), RecordState::Browse) << box.texts().join(QLatin1Char('|')).toStdString();
            QWidget* after = focus();
            // The cast of a null pointer is null, so having no focus at all is accepted here; what
            // must not happen is a button holding it.
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(after)) << describe(after).toStdString();
            // Nor on a balance the window only shows ("Actuel").
            EXPECT_NE(describe(after).section(QLatin1Char(' '), 0, 0), QStringLiteral("edCurSolde"));
            // A space after the save: the window stays, nothing is asked.
            QTest::keyClick(after ? after : w.get(), Qt::Key_Space);
            QApplication::processEvents();
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
        }
        // Windows without a fill are still in the middle of a new entry. Cancelling first lets
        // them close without the question about unsaved changes.
        record->cancel();
        w->close();
    }
}

// The current balance must follow the record shown, both on opening and when moving to another
// customer. The expected texts come from PartyBalanceToday(), so the test checks the display and
// not the calculation.
TEST_F(RecordFocus, TheCustomerAndSupplierRecordsShowTodaysBalanceAsTheyShowTheRow) {
    // The customer owes 1 044.00 less 44.00 paid; the supplier is owed a payment.
    sqltest::exec(conn(), QStringLiteral("UPDATE FCL SET OLDSOLDE=1044 WHERE ID_CLIENT=7"));
    // For the customer this leaves 1044 - 44 = 1000. Both payments can have id 1 because each side
    // has its own table.
    payment(CustomerPayments(), 1, 7, day(1, 5), QStringLiteral("44"));
    payment(SupplierPayments(), 1, 5, day(1, 6), QStringLiteral("250"));
    const QString customer = FormatCurrency(PartyBalanceToday(PartySide::Customer, 7));
    const QString supplier = FormatCurrency(PartyBalanceToday(PartySide::Supplier, 5));
    // A zero balance could match a field that was never filled in properly, so both amounts must
    // differ from zero before the comparison means anything.
    ASSERT_NE(customer, FormatCurrency(Money()));
    ASSERT_NE(supplier, FormatCurrency(Money()));

    MsgBoxScript box;
    TfrmClient c;
    c.IdClient = 7;
    showActive(&c);
    EXPECT_EQ(c.edCurSolde->text(), customer);
    // The next customer (GAMMA after ALPHA) shows its own.
    c.Next();
    // Confirms that the window really moved; a balance worked out only on opening would still be
    // that of customer 7.
    ASSERT_EQ(c.IdClient, 8);
    EXPECT_EQ(c.edCurSolde->text(), FormatCurrency(PartyBalanceToday(PartySide::Customer, 8)));
    c.close();

    TfrmFour f;
    f.IdFour = 5;
    showActive(&f);
    EXPECT_EQ(f.edCurSolde->text(), supplier);
    f.close();
}
