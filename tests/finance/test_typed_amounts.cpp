// The amounts typed into the money windows (payment, expense, loan movement):
// a text that is not a number of the accepted forms is refused at the save
// with the field's message and stays in the field, never filtered into another
// number; a save refused by the database keeps the entry on the screen.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "finance/UDep.h"
#include "finance/UPret.h"
#include "finance/UVCR.h"
#include "platform/Format.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

class TypedAmounts : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        rows::Insert(conn(), QStringLiteral("FFAM_DEP"),
                     {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("LOYER")}});
        rows::Insert(conn(), QStringLiteral("T_TIERS"),
                     {{QStringLiteral("ID_TIERS"), 3}, {QStringLiteral("NOM"), QStringLiteral("CHERIF")}});
    }
    qint64 rowsOf(const char* table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
    MsgBoxScript box;
};

// Texts typed (key by key, as a user does) that are not numbers of the
// accepted forms; each was saved as another number when keystrokes were filtered.
const char* const kNotNumbers[] = {"1e400", "1,234.50", "1.234,50", "0x10", "1 23"};

// Types each refused text into the window's amount and saves: refused with the
// field's message, kept in the field, the entry still open, nothing written.
// Then a number with a blank between its thousands is saved as typed.
template <class Window>
void refusesThenSaves(Window& w, MsgBoxScript& box, const std::function<qint64()>& count) {
    qint64 rows = count();
    for (const char* typed : kNotNumbers) {
        SCOPED_TRACE(typed);
        box.calls.clear();
        typeInto(&w, QStringLiteral("edMontant"), QString::fromLatin1(typed));
        EXPECT_EQ(w.edMontant->text(), QString::fromLatin1(typed)); // every key stayed
        EXPECT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
        EXPECT_FALSE(w.Record->save());
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Montant : "))) << box.texts()[0].toStdString();
        EXPECT_EQ(w.edMontant->text(), QString::fromLatin1(typed)); // kept for correction
        EXPECT_NE(w.State(), QStringLiteral("B"));
        EXPECT_EQ(count(), rows);
    }
    box.calls.clear();
    typeInto(&w, QStringLiteral("edMontant"), QStringLiteral("1 234,50"));
    ASSERT_TRUE(w.Record->save()) << box.texts().join('|').toStdString();
    EXPECT_EQ(count(), ++rows);
}

} // namespace

TEST_F(TypedAmounts, PaymentExpenseAndLoanRefuseWhatIsNotANumberAndKeepIt) {
    {
        SCOPED_TRACE("payment");
        TfrmVCR w;
        w.IdParty = 7;
        w.lNom->setText(QStringLiteral("ALPHA"));
        w.Prepare();
        w.Record->newRecord();
        typeInto(&w, QStringLiteral("edDate"), FormatDate(day(3, 15)));
        refusesThenSaves(w, box, [this] { return rowsOf("FVCR"); });
        EXPECT_EQ(text(QStringLiteral("SELECT MONTANT FROM FVCR")), QStringLiteral("1234.5"));
    }
    {
        SCOPED_TRACE("expense");
        TfrmDep w;
        w.Prepare();
        w.Record->newRecord();
        w.cmbFam->setCurrentIndex(w.cmbFam->findText(QStringLiteral("LOYER")));
        typeInto(&w, QStringLiteral("edDateDep"), FormatDate(day(3, 15)));
        typeInto(&w, QStringLiteral("edNature"), QStringLiteral("Loyer mars"));
        refusesThenSaves(w, box, [this] { return rowsOf("FDEP"); });
        EXPECT_EQ(text(QStringLiteral("SELECT MONTANT FROM FDEP")), QStringLiteral("1234.5"));
    }
    {
        SCOPED_TRACE("loan");
        TfrmPret w;
        w.Emprunt = false;
        w.IdTiers = 3;
        w.Prepare();
        ModalScript picker({[](QDialog*) { return int(QDialog::Rejected); }});
        w.Record->newRecord();
        w.cmbType->setCurrentIndex(0);
        typeInto(&w, QStringLiteral("edDate"), FormatDate(day(3, 15)));
        refusesThenSaves(w, box, [this] { return rowsOf("T_PRET"); });
        EXPECT_EQ(text(QStringLiteral("SELECT MONTANT FROM T_PRET")), QStringLiteral("1234.5"));
    }
}

TEST_F(TypedAmounts, APaymentTheDatabaseRefusesStaysOnTheScreen) {
    TfrmVCR w;
    w.IdParty = 7;
    w.lNom->setText(QStringLiteral("ALPHA"));
    w.Prepare();
    clickButton(&w, QStringLiteral("btnNew"));
    ASSERT_EQ(w.State(), QStringLiteral("I"));
    typeInto(&w, QStringLiteral("edDate"), FormatDate(day(3, 15)));
    typeInto(&w, QStringLiteral("edMontant"), QStringLiteral("250"));
    // Arabic letters: outside the code page of the text columns.
    const QString label = QStringLiteral("دفعة نقدية");
    w.edLibelle->setText(label);
    clickButton(&w, QStringLiteral("btnSave"));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_EQ(rowsOf("FVCR"), 0);
    // The entry is still there, in its state, for correction.
    EXPECT_EQ(w.State(), QStringLiteral("I"));
    EXPECT_EQ(w.edLibelle->text(), label);
    EXPECT_EQ(w.edMontant->text(), QStringLiteral("250"));
    EXPECT_EQ(w.edDate->text(), FormatDate(day(3, 15)));
    typeInto(&w, QStringLiteral("edLibelle"), QStringLiteral("Versement"));
    clickButton(&w, QStringLiteral("btnSave"));
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIBELLE || '|' || MONTANT FROM FVCR")), QStringLiteral("VERSEMENT|250.00"));
}
