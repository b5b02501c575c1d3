// The expense record and list, and the receipts and expenses comparison, on
// a dossier copy: the save checks in their order, the rights from either
// window, the list's total after each change, the comparison's periods,
// cheques and signs against the engine's own sums.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include "ui/DateField.h"
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "finance/UCompRD.h"
#include "finance/UDep.h"
#include "finance/UListDep.h"
#include "masterdata/UListTable.h"
#include "platform/Format.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

class Expenses : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        famRent =
            rows::InsertReturning(conn(), QStringLiteral("FFAM_DEP"),
                                  {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("LOYER")}},
                                  QStringLiteral("ID_FAM"));
        famFuel = rows::InsertReturning(
            conn(), QStringLiteral("FFAM_DEP"),
            {{QStringLiteral("ID_FAM"), 0}, {QStringLiteral("LIBELLE"), QStringLiteral("CARBURANT")}},
            QStringLiteral("ID_FAM"));
        expense(1, famRent, day(1, 10), QStringLiteral("500"), QStringLiteral("Loyer janvier"));
        expense(2, famFuel, day(1, 12), QStringLiteral("60.50"), QStringLiteral("Gasoil"));
        expense(3, famFuel, day(2, 3), QStringLiteral("-10"), QStringLiteral("Avoir station"));
        expense(4, famRent, QDate(year() - 1, 12, 30), QStringLiteral("450"), QStringLiteral("Loyer décembre"));
        exec(QStringLiteral("SET GENERATOR GEN_ID_DEP TO 10"));
    }
    void expense(qint64 id, qint64 fam, const QDate& d, const QString& amount, const QString& label) {
        rows::Insert(conn(), QStringLiteral("FDEP"),
                     {{QStringLiteral("ID_DEP"), id},
                      {QStringLiteral("ID_FAM"), fam},
                      {QStringLiteral("DATE_DEP"), d},
                      {QStringLiteral("MONTANT"), amount},
                      {QStringLiteral("LIBELLE"), label}});
    }
    qint64 count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM FDEP")); }
    static void fill(TfrmDep& w, int famIndex, const QString& date, const QString& nature, const QString& amount) {
        w.cmbFam->setCurrentIndex(famIndex);
        w.edDateDep->setText(date);
        w.edNature->setText(nature);
        w.edMontant->setText(amount);
    }
    qint64 famRent = 0, famFuel = 0;
};

} // namespace

TEST_F(Expenses, EachSaveRefusalInItsOrderWritesNothingThenAValidExpenseIsSaved) {
    TfrmDep w;
    w.IdDep = 2;
    w.Prepare();
    EXPECT_EQ(w.edNature->text(), QStringLiteral("Gasoil"));
    const int fam = w.cmbFam->findText(QStringLiteral("LOYER"));
    ASSERT_GE(fam, 0);
    struct Case {
        int fam;
        const char *date, *nature, *amount;
        const char* message;
        QWidget* focus;
    };
    const QByteArray inYear = QDate(year(), 3, 1).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    const QByteArray nextYear = QDate(year() + 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    const QByteArray impossible = ImpossibleDateMessage(QStringLiteral("31/02/2024")).toUtf8();
    const Case cases[] = {
        {-1, "xx", "", "0", "La Famille de la dépense est manquante !", w.cmbFam},
        {fam, "31/02/2024", "", "0", impossible.constData(), w.edDateDep},
        {fam, "", "Loyer", "12", "La Date de la dépense est incorrecte !", w.edDateDep},
        // An expense belongs to the open exercise, as a payment does.
        {fam, nextYear.constData(), "Loyer", "12", "La date ne correspond pas à l'exercice en cours !", w.edDateDep},
        {fam, "15/11/1899", "Loyer", "12", "La date ne correspond pas à l'exercice en cours !", w.edDateDep},
        {fam, inYear.constData(), "   ", "12", "La Nature de la dépense est manquante !", w.edNature},
        {fam, inYear.constData(), "Loyer", "0", "Le Montant de la dépense doit être différent de zéro !", w.edMontant},
    };
    const qint64 before = count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        w.Record->newRecord();
        EXPECT_TRUE(w.edDateDep->text().isEmpty()); // a new expense has no date
        fill(w, c.fam, QString::fromLatin1(c.date), QString::fromLatin1(c.nature), QString::fromLatin1(c.amount));
        MsgBoxScript boxes;
        EXPECT_FALSE(w.Record->save());
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(count(), before);
        EXPECT_EQ(w.State(), QStringLiteral("I"));
        w.Record->cancel();
    }
    // A refund entered as an expense, saved by the user's code.
    w.Record->newRecord();
    fill(w, fam, QDate(year(), 6, 15).toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("  Remboursement caution "), QStringLiteral("-75.25"));
    MsgBoxScript boxes;
    ASSERT_TRUE(w.Record->save());
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    EXPECT_EQ(w.IdDep, 11);
    EXPECT_EQ(text(QStringLiteral(
                  "SELECT ID_FAM || '|' || DATE_DEP || '|' || LIBELLE || '|' || MONTANT || '|' || "
                  "ID_USER || '|' || IIF(DATEC IS NULL, 0, 1) || '|' || IIF(TIME_DEP IS NULL, 0, 1) FROM FDEP "
                  "WHERE ID_DEP = 11")),
              QStringLiteral("%1|%2-06-15|Remboursement caution|-75.25|MANAGER|1|1").arg(famRent).arg(year()));

    // Changing keeps the creation and records who saved.
    w.Record->editRecord();
    w.edMontant->setText(QStringLiteral("80"));
    ASSERT_TRUE(w.Record->save());
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT FROM FDEP WHERE ID_DEP = 11")), QStringLiteral("80"));

    // A saved amount shows its thousands apart, and a change of another field
    // saves it back unchanged.
    w.Record->editRecord();
    w.edMontant->setText(QStringLiteral("35000"));
    ASSERT_TRUE(w.Record->save());
    EXPECT_EQ(w.edMontant->text(), QStringLiteral("35 000.00"));
    w.Record->editRecord();
    w.edNature->setText(QStringLiteral("Loyer decembre"));
    ASSERT_TRUE(w.Record->save());
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT FROM FDEP WHERE ID_DEP = 11")), QStringLiteral("35000"));
}

TEST_F(Expenses, WithoutTheWriteRightNeitherWindowChangesAnything) {
    denyWrite(QStringLiteral("mnListDep"));
    const qint64 before = count();
    {
        TfrmDep w;
        w.IdDep = 1;
        w.Prepare();
        // The commands as plain calls (the sanitizer build miscompiles a call
        // through a pointer to a member of this class).
        const std::function<void(TRecordFrame*)> commands[] = {[](TRecordFrame* r) { r->newRecord(); },
                                                               [](TRecordFrame* r) { r->editRecord(); },
                                                               [](TRecordFrame* r) { r->deleteRecord(); }};
        for (const auto& command : commands) {
            MsgBoxScript boxes({mrYes});
            RunAction([&] { command(w.Record); });
            EXPECT_EQ(boxes.texts(), QStringList{kDenied});
            EXPECT_EQ(w.State(), QStringLiteral("B"));
        }
    }
    TfrmListDep list;
    list.Prepare();
    ASSERT_GT(list.List->rowCount(), 0);
    MsgBoxScript boxes({mrYes});
    list.List->trigger(list.mnDelete);
    EXPECT_FALSE(list.mnDelete->isEnabled());
    EXPECT_EQ(count(), before);
}

TEST_F(Expenses, TheListTotalFollowsAddChangeAndDelete) {
    TfrmListDep list;
    list.Prepare();
    list.edDateF->setDate(day(12, 31));
    list.LoadList();
    // The whole open year: its three expenses.
    EXPECT_EQ(list.List->rowCount(), 3);
    // The total follows the first screen, read in the background.
    EXPECT_EQ(list.lTot->text(), QStringLiteral("calcul en cours..."));
    WaitForBackgroundWork();
    EXPECT_EQ(list.Total(), Money::fromString(QStringLiteral("550.50")));
    EXPECT_EQ(list.lTot->text(), QStringLiteral("550.50"));
    EXPECT_EQ(list.List->currentValue(QStringLiteral("LIBELLE")).toString().trimmed(), QStringLiteral("Avoir station"));

    // One family, then the drop-down closed without a choice: every family again.
    list.cmbFam->setCurrentIndex(list.cmbFam->findText(QStringLiteral("CARBURANT")));
    list.LoadList();
    WaitForBackgroundWork();
    EXPECT_EQ(list.lTot->text(), QStringLiteral("50.50"));
    list.cmbFam->showPopup();
    list.cmbFam->hidePopup();
    EXPECT_EQ(list.FamilyId(), -1);
    WaitForBackgroundWork();
    EXPECT_EQ(list.lTot->text(), QStringLiteral("550.50"));

    // Add from the record window opened by the list.
    ModalScript modals({[&](QDialog* d) {
        auto* w = qobject_cast<TfrmDep*>(d);
        w->Prepare();
        w->Record->newRecord();
        w->cmbFam->setCurrentIndex(w->cmbFam->findText(QStringLiteral("LOYER")));
        w->edDateDep->setText(QDate(year(), 1, 2).toString(QStringLiteral("dd/MM/yyyy")));
        w->edNature->setText(QStringLiteral("Caution"));
        w->edMontant->setText(QStringLiteral("1000"));
        EXPECT_TRUE(w->Record->save());
        // the list shows it and its total at once, the form still open
        EXPECT_EQ(list.List->rowCount(), 4);
        EXPECT_EQ(list.List->currentValue(QStringLiteral("LIBELLE")).toString().trimmed(), QStringLiteral("Caution"));
        WaitForBackgroundWork();
        EXPECT_EQ(list.lTot->text(), QStringLiteral("1 550.50"));
        return int(QDialog::Rejected);
    }});
    list.List->execute(list.mnModif);
    WaitForBackgroundWork();
    EXPECT_EQ(list.lTot->text(), QStringLiteral("1 550.50"));

    // Change the current row (the newest first) from the record window.
    list.List->setCurrentRow(0);
    modals.push([&](QDialog* d) {
        auto* w = qobject_cast<TfrmDep*>(d);
        w->Prepare();
        w->Record->editRecord();
        w->edMontant->setText(QStringLiteral("-20"));
        EXPECT_TRUE(w->Record->save());
        return int(QDialog::Rejected);
    });
    list.List->execute(list.mnModif);
    WaitForBackgroundWork();
    EXPECT_EQ(list.lTot->text(), QStringLiteral("1 540.50"));

    // Delete everything listed: the total comes down to 0.00, delete and print are off.
    while (list.List->rowCount() > 0) {
        MsgBoxScript boxes({mrYes});
        list.List->execute(list.mnDelete);
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")});
    }
    WaitForBackgroundWork();
    EXPECT_EQ(list.lTot->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(list.mnDelete->isEnabled());
    EXPECT_FALSE(list.mnPrint->isEnabled());
    EXPECT_EQ(count(), 1); // the expense of the year before stays
}

// A click on a column's title orders the period's rows as the engine orders
// them (equal values by number), again reversed, the current row kept; a list
// longer than its first screen is read whole for it, and a new period reads
// in the order chosen.
TEST_F(Expenses, ASortOnAColumnOrdersThePeriodsRowsAsTheEngineWouldAndKeepsTheRow) {
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 11; BEGIN WHILE (I < 311) DO BEGIN "
                        "INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, MONTANT, LIBELLE) VALUES (:I, %1, "
                        "DATEADD(MOD(:I, 300) DAY TO DATE '%2-01-01'), MOD(:I * 37, 50) - 5, 'DEPENSE ' || "
                        "MOD(:I * 13, 97)); I = I + 1; END END")
             .arg(famFuel)
             .arg(year()));
    TfrmListDep list;
    list.Prepare();
    list.edDateF->setDate(day(12, 31));
    list.LoadList();
    WaitForBackgroundWork();
    ASSERT_LT(list.List->rowCount(), 303); // the first screen only
    list.List->setCurrentRow(40);
    const QVariant kept = list.List->currentKey();
    const auto engine = [&](const QString& order, const QDate& to) {
        QStringList ids;
        fb::Query q(
            conn(),
            QStringLiteral("SELECT ID_DEP FROM FDEP WHERE DATE_DEP >= :D AND DATE_DEP <= :F ORDER BY ") + order);
        q.Bind({{"D", day(1, 1)}, {"F", to}});
        for (q.Open(); !q.Eof(); q.Next()) ids << q.FieldByIndex(0).AsString();
        return ids;
    };
    const auto shown = [&] {
        QStringList ids;
        for (int r = 0; r < list.List->rowCount(); ++r) ids << list.List->value(r, QStringLiteral("ID_DEP")).toString();
        return ids;
    };
    const struct {
        const char* field;
        const char* order;
    } sorts[] = {{"MONTANT", "MONTANT, ID_DEP"},   {"MONTANT", "MONTANT DESC, ID_DEP"},
                 {"LIBELLE", "LIBELLE, ID_DEP"},   {"LIBELLE", "LIBELLE DESC, ID_DEP"},
                 {"DATE_DEP", "DATE_DEP, ID_DEP"}, {"DATE_DEP", "DATE_DEP DESC, ID_DEP"}};
    for (const auto& s : sorts) {
        const int column = list.List->model()->fieldIndex(QLatin1String(s.field));
        Q_EMIT list.List->grid()->horizontalHeader()->sectionClicked(column);
        EXPECT_EQ(shown(), engine(QLatin1String(s.order), day(12, 31))) << s.order;
        EXPECT_EQ(list.List->currentKey(), kept) << s.order;
    }
    // A new period keeps the order chosen last, read by the engine.
    list.edDateF->setDate(day(6, 30));
    list.LoadList();
    WaitForBackgroundWork();
    list.List->model()->fetchAll();
    EXPECT_EQ(shown(), engine(QStringLiteral("DATE_DEP DESC, ID_DEP"), day(6, 30)));
}

// The record opens on the expense asked for, else the first by number; a
// deletion leaves it on the next expense by number, else the last, and on an
// empty entry once none is left.
TEST_F(Expenses, TheRecordOpensAndMovesAfterADeletionInTheOrderOfTheNumbers) {
    expense(7, famRent, day(3, 1), QStringLiteral("70"), QStringLiteral("Septieme"));
    for (const auto& [asked, shown] : {std::pair<qint64, qint64>{3, 3}, {5, 1}, {-1, 1}, {99, 1}}) {
        TfrmDep w;
        w.IdDep = asked;
        w.Prepare();
        EXPECT_EQ(w.IdDep, shown) << "asked " << asked;
    }
    TfrmDep w;
    w.IdDep = 4;
    w.Prepare();
    ASSERT_EQ(w.edNature->text(), QStringLiteral("Loyer décembre"));
    // 4 deleted: 7 past the gap; 7 the last: 3, the new last; then 2, 1, none.
    const std::vector<std::pair<qint64, QString>> after{{7, QStringLiteral("Septieme")},
                                                        {3, QStringLiteral("Avoir station")},
                                                        {2, QStringLiteral("Gasoil")},
                                                        {1, QStringLiteral("Loyer janvier")},
                                                        {-1, QString()}};
    for (const auto& [id, nature] : after) {
        MsgBoxScript boxes({mrYes});
        w.Record->deleteRecord();
        EXPECT_EQ(w.IdDep, id);
        EXPECT_EQ(w.edNature->text(), nature);
    }
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(w.Record->btnDelete->isEnabled());
}

TEST_F(Expenses, ClosingTheRecordDuringAnEntryAsksTheQuestion) {
    TfrmDep w;
    w.Prepare();
    w.Record->newRecord();
    w.edNature->setText(QStringLiteral("Essai"));
    MsgBoxScript boxes({mrCancel});
    w.reject();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, w.Record->closeQuestion);
    EXPECT_EQ(w.State(), QStringLiteral("I"));
}

// ---------------------------------------------------------------- comparison

namespace {

class Comparison : public Expenses {
protected:
    void SetUp() override {
        Expenses::SetUp();
        // Customer payments: cash, a cheque, a refund; supplier payments: cash and cheque.
        payment(CustomerPayments(), 1, 7, day(1, 5), QStringLiteral("1000"));
        payment(CustomerPayments(), 2, 7, day(1, 20), QStringLiteral("300"), QString(), 1);
        payment(CustomerPayments(), 3, 8, day(2, 1), QStringLiteral("-40"));
        payment(SupplierPayments(), 1, 5, day(1, 15), QStringLiteral("200"));
        payment(SupplierPayments(), 2, 6, day(2, 2), QStringLiteral("150"), QString(), 1);
    }
    // The engine's own figures over the period.
    QString sqlFigures(const QDate& a, const QDate& b, bool cheques) {
        const QString p =
            QStringLiteral(" BETWEEN '%1' AND '%2'").arg(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
        return text(QStringLiteral("SELECT COALESCE((SELECT SUM(MONTANT) FROM FVCR WHERE DATE_VCR%1%2), 0) || '|' || "
                                   "(COALESCE((SELECT SUM(MONTANT) FROM FDEP WHERE DATE_DEP%1), 0) + "
                                   "COALESCE((SELECT SUM(MONTANT) FROM FVFR WHERE DATE_VFR%1), 0)) FROM RDB$DATABASE")
                        .arg(p, cheques ? QString() : QStringLiteral(" AND CHQ = 0")));
    }
};

} // namespace

TEST_F(Comparison, PeriodsChequesAndSignsGiveTheEnginesFigures) {
    TfrmCompRD w;
    // Preset on the current month; the date edits are off while a month is chosen.
    EXPECT_EQ(w.cmbMois->currentIndex(), QDate::currentDate().month());
    EXPECT_FALSE(w.DateDeb->isEnabled());
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("0.00"));
    struct Case {
        const char* what;
        int month;
        const char *from, *to;
        bool cheques;
        QDate d1, d2;
        const char *receipts, *expenses, *balance;
        int rows;
    } cases[] = {
        {"January", 1, "", "", false, day(1, 1), day(1, 31), "1 000.00", "760.50", "239.50", 4},
        {"January with cheques", 1, "", "", true, day(1, 1), day(1, 31), "1 300.00", "760.50", "539.50", 5},
        {"February: a refund and a supplier cheque", 2, "", "", false, day(2, 1), day(2, 29 - (year() % 4 ? 1 : 0)),
         "-40.00", "140.00", "-180.00", 3},
        {"the whole year", 0, "", "", true, day(1, 1), day(12, 31), "1 260.00", "900.50", "359.50", 8},
        {"two dates", 0, "05/01/XXXX", "15/01/XXXX", false, day(1, 5), day(1, 15), "1 000.00", "760.50", "239.50", 4},
        {"a start after the end", 0, "15/01/XXXX", "05/01/XXXX", true, day(1, 15), day(1, 5), "0.00", "0.00", "0.00",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString y = QString::number(year());
        w.DateDeb->setText(QString::fromLatin1(c.from).replace(QStringLiteral("XXXX"), y));
        w.DateFin->setText(QString::fromLatin1(c.to).replace(QStringLiteral("XXXX"), y));
        w.cmbMois->setCurrentIndex(c.month);
        w.chkWithChq->setChecked(c.cheques);
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(w.DateD, c.d1);
        EXPECT_EQ(w.DateF, c.d2);
        EXPECT_EQ(w.lRec->text(), QString::fromLatin1(c.receipts));
        EXPECT_EQ(w.lDep->text(), QString::fromLatin1(c.expenses));
        EXPECT_EQ(w.lSolde->text(), QString::fromLatin1(c.balance));
        EXPECT_EQ(w.List->rowCount(), c.rows);
        if (c.d1 <= c.d2) {
            EXPECT_EQ(sqlFigures(c.d1, c.d2, c.cheques),
                      w.Totals().receipts.toString(2) + QLatin1Char('|') + w.Totals().expenses.toString(2));
        }
        const bool negative = QString::fromLatin1(c.balance).startsWith(QLatin1Char('-'));
        EXPECT_TRUE(w.lSolde->styleSheet().contains(negative ? QStringLiteral("255,0,0") : QStringLiteral("0,128,0")));
    }
    // The rows of January by date, a supplier payment named after its supplier.
    w.cmbMois->setCurrentIndex(1);
    w.DateDeb->clear();
    w.DateFin->clear();
    w.chkWithChq->setChecked(false);
    ASSERT_TRUE(w.Display());
    QStringList labels;
    for (int r = 0; r < w.List->rowCount(); ++r)
        labels << w.List->value(r, QStringLiteral("LIBELLE")).toString().trimmed();
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("VERS. ESPECE"), QStringLiteral("Loyer janvier"), QStringLiteral("Gasoil"),
                           QStringLiteral("VERSMT AU FOURNIS.: BETA")}));

    // A date that does not read is refused in a warning box, nothing rebuilt.
    w.cmbMois->setCurrentIndex(0);
    w.DateDeb->setText(QStringLiteral("32/01/2024"));
    MsgBoxScript boxes;
    EXPECT_FALSE(w.Display());
    EXPECT_EQ(boxes.texts(), QStringList{ImpossibleDateMessage(QStringLiteral("32/01/2024"))});
    EXPECT_FALSE(w.cmbMois->isEnabled()); // a date is typed: the month list is off
}

TEST_F(Comparison, ABalanceOfZeroIsGreen) {
    // Receipts and expenses that cancel out in March.
    payment(CustomerPayments(), 10, 7, day(3, 1), QStringLiteral("75"));
    expense(20, famRent, day(3, 2), QStringLiteral("75"), QStringLiteral("Loyer mars"));
    TfrmCompRD w;
    w.cmbMois->setCurrentIndex(3);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(w.lSolde->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(w.lSolde->styleSheet().contains(QStringLiteral("0,128,0")));
}

// The family chosen with "..." (OK on its row) becomes the expense's family
// while one is typed; the date takes its digits alone.
TEST_F(Expenses, TheFamilyPickedIsCarriedBackAndTheDateTakesItsDigits) {
    TfrmDep w;
    w.Prepare();
    w.Record->newRecord();
    EXPECT_EQ(w.cmbFam->currentIndex(), -1);
    ModalScript pick({[&](QDialog* d) {
        auto* list = qobject_cast<TfrmListTable*>(d);
        EXPECT_NE(list, nullptr);
        if (!list) return int(QDialog::Rejected);
        for (int r = 0; r < list->List->rowCount(); ++r) {
            list->List->setCurrentRow(r);
            if (list->CurrentId() == famFuel) break;
        }
        EXPECT_EQ(list->CurrentId(), famFuel);
        clickButton(d, QStringLiteral("btnOk"));
        return -1;
    }});
    clickButton(&w, QStringLiteral("btnFam"));
    EXPECT_EQ(w.cmbFam->currentData().toLongLong(), famFuel);
    w.edDateDep->setFocus();
    QTest::keyClicks(w.edDateDep, QStringLiteral("%1%2").arg(QStringLiteral("1602")).arg(year()));
    EXPECT_EQ(w.edDateDep->text(), FormatDate(QDate(year(), 2, 16)));
}
