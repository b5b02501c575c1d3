// Loan parties, loan and borrowing movements, their filter, the situation and
// the recap.
//
// Parties: 1 (a name of 60 characters), 2 "BRAHIM", 3 "CHERIF". Year Y:
//   loans (side 0)       P1  10/01 lent 10 000, 20/01 repaid 4 000, 05/02 lent 1 000 "AVANCE", 10/02 repaid 500
//                        P2  carried row (id 0) of Y-1: 2 000 lent
//                        P3  15/01 lent 100, 16/01 repaid 100
//   borrowings (side 1)  P1  15/01 borrowed 5 000, 20/01 repaid 2 000
//                        P2  carried row (id 0) of Y-1: 700 borrowed
// Situation of P1's loans in February: opening 6 000 ("Prêts"), +1 000, -500: 6 500.
// Recap at 28/02: loans P1 6 500, P2 2 000 (P3 at 0 left out), total 8 500;
// borrowings P1 3 000, P2 700 still owed, total 3 700.
#include <QApplication>
#include <array>
#include <algorithm>
#include <QComboBox>
#include <QTest>
#include "ui/DateField.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "FinanceTestUtil.h"
#include "support/SavedWorkingContext.h"
#include "fb/Query.h"
#include "finance/UFilterPret.h"
#include "finance/UListPret.h"
#include "finance/UListTiers.h"
#include "finance/UPret.h"
#include "finance/URecapPret.h"
#include "finance/USitPret.h"
#include "finance/UTiers.h"
#include "money/Loans.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "printing/URptRecuVersement.h"
#include "report/PageModel.h"
#include "ui/UEditHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"
#include "ui/URecordFrame.h"

using namespace fintest;

namespace {

const QString kLongName = QStringLiteral("SOCIETE DES TRAVAUX PUBLICS ET DU BATIMENT DE LA MITIDJA SUD");

class Loans : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        ASSERT_EQ(kLongName.size(), 60);
        // The ids written below stay clear of the generators.
        exec(QStringLiteral("SET GENERATOR GEN_ID_TIERS TO 100"));
        exec(QStringLiteral("SET GENERATOR GEN_ID_PRET TO 100"));
        tiers(1, kLongName);
        tiers(2, QStringLiteral("BRAHIM"));
        tiers(3, QStringLiteral("CHERIF"));
        move(11, 1, 0, 0, day(1, 10), "10000", "PRET INITIAL");
        move(12, 1, 0, 1, day(1, 20), "4000");
        move(13, 1, 0, 0, day(2, 5), "1000", "AVANCE");
        move(14, 1, 0, 1, day(2, 10), "500");
        move(0, 2, 0, 0, QDate(year() - 1, 1, 1), "2000", "SOLDE ANNEE", false);
        move(15, 3, 0, 0, day(1, 15), "100");
        move(16, 3, 0, 1, day(1, 16), "100");
        move(17, 1, 1, 1, day(1, 15), "5000");
        move(18, 1, 1, 0, day(1, 20), "2000");
        move(0, 2, 1, 1, QDate(year() - 1, 1, 1), "700", "SOLDE ANNEE", false);
    }
    void TearDown() override {
        SetLayoutRunner(nullptr);
        FinanceTest::TearDown();
    }
    void tiers(qint64 id, const QString& name) {
        rows::Insert(conn(), QStringLiteral("T_TIERS"),
                     {{QStringLiteral("ID_TIERS"), id}, {QStringLiteral("NOM"), name}});
    }
    void move(qint64 id, qint64 party, int side, int type, const QDate& date, const char* amount,
              const QString& nota = QString(), bool timed = true) {
        rows::Values v{{QStringLiteral("ID_PRET"), id},        {QStringLiteral("ID_TIERS"), party},
                       {QStringLiteral("PRET_EMPRUNT"), side}, {QStringLiteral("TYPE_PRET"), type},
                       {QStringLiteral("DATE_P"), date},       {QStringLiteral("MONTANT"), QString::fromLatin1(amount)},
                       {QStringLiteral("NOTA"), nota}};
        if (timed) v[QStringLiteral("TIME_P")] = QTime(9, 0);
        rows::Insert(conn(), QStringLiteral("T_PRET"), v);
    }
    QString scalarText(const QString& sql) { return text(sql); }
    void exec(const QString& sql) { sqltest::exec(conn(), sql); }
    MsgBoxScript box;
};

TEST_F(Loans, APartyIsSavedTrimmedInCapitalsAfterItsChecks) {
    TfrmTiers w;
    w.Prepare();
    ASSERT_EQ(w.State(), QStringLiteral("B"));
    // An empty name, then a duplicate refused, then a duplicate accepted.
    w.Record->newRecord();
    w.edNom->setText(QStringLiteral("   "));
    EXPECT_FALSE(w.Record->save());
    w.edNom->setText(QStringLiteral("  brahim  "));
    w.edAdr->setText(QStringLiteral("  12 rue  "));
    box.push(mrNo);
    EXPECT_FALSE(w.Record->save());
    box.push(mrYes);
    EXPECT_TRUE(w.Record->save());
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Le nom du tiers est manquant !"),
                           QStringLiteral("Un tiers portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                           QStringLiteral("Un tiers portant ce nom existe déjà !\rVoulez-vous continuer ?")}));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) || '|' || MAX(ADR) FROM T_TIERS WHERE NOM='BRAHIM'")),
              QStringLiteral("2|12 rue"));
    EXPECT_EQ(w.edNom->text(), QStringLiteral("BRAHIM"));
    // Saving a party under its own (unique) name asks nothing.
    box.calls.clear();
    TfrmTiers own;
    own.IdTiers = 3;
    own.Prepare();
    ASSERT_EQ(own.edNom->text(), QStringLiteral("CHERIF"));
    own.Record->editRecord();
    own.edTel->setText(QStringLiteral("021"));
    EXPECT_TRUE(own.Record->save());
    EXPECT_TRUE(box.calls.empty());
}

TEST_F(Loans, PartiesWithMovementsStayAndWritesNeedThePartiesRight) {
    TfrmListTiers l;
    l.Prepare();
    l.List->refresh(QVariant(qint64(1)));
    l.List->execute(l.mnDelete);
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Ce tiers a déjà des Prêts/Emprunts !\rSuppression impossible.")});
    tiers(4, QStringLiteral("DAHMANI"));
    l.List->refresh(QVariant(qint64(4)));
    box.push(mrYes);
    l.List->execute(l.mnDelete);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM T_TIERS")), QStringLiteral("3"));
    // The search keeps the names that begin with the text, whatever the case.
    l.List->setSearchText(QStringLiteral("br"));
    EXPECT_EQ(l.List->rowCount(), 1);
    l.List->setSearchText(QString());
    EXPECT_EQ(l.List->rowCount(), 3);
    // Without the write right on "mnTiers" the record window refuses a new party.
    denyWrite(QStringLiteral("mnTiers"));
    TfrmTiers w;
    w.Prepare();
    box.calls.clear();
    EXPECT_THROW(w.Record->newRecord(), SilentAbort);
    EXPECT_EQ(box.texts(), QStringList{kDenied});
}

TEST_F(Loans, TypeListsAndTheSaveRefusalsInTheirOrder) {
    QComboBox c;
    FillLoanTypes(&c, false);
    EXPECT_EQ(c.itemText(0), QStringLiteral("Je Prête de l'argent"));
    EXPECT_EQ(c.itemText(1), QStringLiteral("Je me fais Rembourser"));
    FillLoanTypes(&c, true);
    EXPECT_EQ(c.itemText(0), QStringLiteral("Je Rembourse"));
    EXPECT_EQ(c.itemText(1), QStringLiteral("J'emprunte de l'argent"));

    TfrmPret w;
    w.Emprunt = true;
    w.IdTiers = 3;
    w.Prepare();
    ModalScript picker({[](QDialog*) { return int(QDialog::Rejected); }});
    w.Record->newRecord();
    const struct {
        int type;
        QString date, amount, message;
    } cases[] = {
        {-1, FormatDate(day(3, 1)), QStringLiteral("10"),
         QStringLiteral("Le type Paiement/Remboursement est manquant !")},
        {1, QStringLiteral("32/01/2020"), QStringLiteral("10"), QStringLiteral("La date est incorrecte !")},
        {1, FormatDate(QDate(year() - 1, 3, 1)), QStringLiteral("10"),
         QStringLiteral("La date ne correspond pas à l'exercice en cours !")},
        {1, FormatDate(day(3, 1)), QStringLiteral("0"), QStringLiteral("Le montant doit être > 0 !")},
    };
    const QString before = scalarText(QStringLiteral("SELECT COUNT(*) FROM T_PRET"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        box.calls.clear();
        w.cmbType->setCurrentIndex(k.type);
        w.edDate->setText(k.date);
        w.edMontant->setText(k.amount);
        EXPECT_FALSE(w.Record->save());
        EXPECT_EQ(box.texts(), QStringList{k.message});
    }
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM T_PRET")), before);
    // Valid: a borrowing ("J'emprunte de l'argent") is TYPE_PRET 1; the cancelled
    // picker left the party the window held.
    w.cmbType->setCurrentIndex(1);
    w.edDate->setText(FormatDate(day(3, 1)));
    w.edMontant->setText(QStringLiteral("250"));
    w.edNota->setText(QStringLiteral("  cash "));
    ASSERT_TRUE(w.Record->save());
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ID_TIERS || '|' || PRET_EMPRUNT || '|' || TYPE_PRET || '|' || MONTANT "
                                        "|| '|' || NOTA FROM T_PRET WHERE ID_PRET=") +
                         QString::number(w.IdPret)),
              QStringLiteral("3|1|1|250.0000|CASH"));
    EXPECT_TRUE(w.lTiers->text().isEmpty());
}

TEST_F(Loans, OneCarriedRowIsEditedAloneAndNeverDeleted) {
    TfrmPret w;
    w.Emprunt = false;
    w.IdPret = 0;
    w.IdTiers = 2;
    w.Prepare();
    ASSERT_TRUE(w.Shown());
    EXPECT_EQ(NumericAmount(w.edMontant), Money(2000));
    // Delete is refused; modify asks first (No keeps browsing).
    w.Record->deleteRecord();
    box.push(mrNo);
    w.Record->editRecord();
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    box.push(mrYes);
    w.Record->editRecord();
    ASSERT_EQ(w.State(), QStringLiteral("E"));
    w.edMontant->setText(QStringLiteral("2500"));
    ASSERT_TRUE(w.Record->save());
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Enregistrement de clôture, suppression imposiible !"),
                           QStringLiteral("Enregistrement de clôture !\rVoulez-vous, vraiment, le modifier ?"),
                           QStringLiteral("Enregistrement de clôture !\rVoulez-vous, vraiment, le modifier ?")}));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT LIST(PRET_EMPRUNT || ':' || MONTANT, ' ') FROM (SELECT * FROM T_PRET "
                                        "WHERE ID_PRET=0 ORDER BY PRET_EMPRUNT)")),
              QStringLiteral("0:2500.0000 1:700.0000"));
    // The list refuses to delete it too.
    TfrmListPret l;
    l.Emprunt = true;
    l.Prepare();
    l.List->refresh(QVariant(qint64(0)));
    box.calls.clear();
    l.List->execute(l.mnDelete);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrement de clôture, suppression impossible !")});
}

// The first movement of a side, and a new one on a full list: "Ajouter/Modifier"
// on the empty list, the pop-up item and Insert open the window on a new entry,
// its party picked at once; the saved movement is the list's current row.
TEST_F(Loans, ANewMovementOpensFromAnEmptyOrAFullList) {
    exec(QStringLiteral("DELETE FROM T_PRET WHERE PRET_EMPRUNT=1"));
    TfrmListPret l;
    l.Emprunt = true;
    l.Prepare();
    // Picks party `id`, then fills and saves the movement (amount `amount`).
    auto pickParty = [](qint64 id) {
        return [id](QDialog* d) {
            auto* t = qobject_cast<TfrmListTiers*>(d);
            EXPECT_TRUE(t);
            if (!t) return int(QDialog::Rejected);
            t->List->refresh(QVariant(id));
            t->IdTiers = id;
            t->TiersName = t->List->currentValue(QStringLiteral("NOM")).toString().trimmed();
            return int(QDialog::Accepted);
        };
    };
    auto enter = [this, &l](const char* amount) {
        return [this, &l, amount](QDialog* d) {
            auto* w = qobject_cast<TfrmPret*>(d);
            EXPECT_TRUE(w);
            if (!w) return int(QDialog::Rejected);
            EXPECT_EQ(w->State(), QStringLiteral("I"));
            w->cmbType->setCurrentIndex(1);
            w->edDate->setText(FormatDate(day(3, 2)));
            w->edMontant->setText(QString::fromLatin1(amount));
            EXPECT_TRUE(w->Record->save());
            // the list shows the movement at once, the form still open: nobody types it twice
            EXPECT_EQ(l.List->rowCount(), scalar(QStringLiteral("SELECT COUNT(*) FROM T_PRET WHERE PRET_EMPRUNT=1")));
            return int(QDialog::Rejected);
        };
    };
    ASSERT_EQ(l.List->rowCount(), 0);
    {
        ModalScript modal({pickParty(3), enter("300")});
        ASSERT_TRUE(l.List->button(l.mnEdit)->isEnabled());
        l.List->button(l.mnEdit)->click();
        EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmListTiers"), QStringLiteral("frmPret")}));
    }
    ASSERT_EQ(l.List->rowCount(), 1);
    EXPECT_EQ(l.List->currentValue(QStringLiteral("ID_TIERS")).toLongLong(), 3);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT ID_TIERS || '|' || TYPE_PRET || '|' || MONTANT FROM T_PRET WHERE "
                                        "PRET_EMPRUNT=1")),
              QStringLiteral("3|1|300.0000"));
    // On a full list: the pop-up item, then Insert.
    {
        ModalScript modal({pickParty(2), enter("40")});
        l.mnNew->trigger();
        EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmListTiers"), QStringLiteral("frmPret")}));
    }
    {
        ModalScript modal({pickParty(1), enter("5")});
        l.show();
        QApplication::setActiveWindow(&l);
        QTest::keyClick(l.List->grid(), Qt::Key_Insert);
        EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmListTiers"), QStringLiteral("frmPret")}));
        l.hide();
    }
    EXPECT_EQ(scalarText(QStringLiteral("SELECT LIST(ID_TIERS || ':' || MONTANT, ' ') FROM (SELECT * FROM T_PRET "
                                        "WHERE PRET_EMPRUNT=1 ORDER BY MONTANT)")),
              QStringLiteral("1:5.0000 2:40.0000 3:300.0000"));
    EXPECT_EQ(l.List->rowCount(), 3);
    EXPECT_EQ(l.List->currentValue(QStringLiteral("ID_TIERS")).toLongLong(), 1);
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Loans, TheFilterCombinesItsConditionsAndClearsTheParty) {
    TfrmListPret l;
    l.Emprunt = false;
    l.Prepare();
    EXPECT_EQ(l.List->rowCount(), 7); // every loan until a filter is applied
    EXPECT_EQ(l.Filter.dateF, QDate::currentDate());
    LoanFilter f = l.Filter;
    f.dateD = day(1, 1);
    f.dateF = day(2, 28);
    f.idTiers = 1;
    f.typeIndex = 0;
    l.ApplyFilter(f);
    EXPECT_EQ(l.List->rowCount(), 2);
    f.idTiers = -1;
    f.typeIndex = -1;
    f.mtMin = Money(1000);
    l.ApplyFilter(f);
    EXPECT_EQ(l.List->rowCount(), 3); // 10 000, 4 000 and 1 000
    // A later filter whose party picker is cancelled drops the party.
    f.idTiers = 1;
    f.mtMin = Money();
    TfrmFilterPret d;
    d.Emprunt = false;
    d.Values = f;
    d.Prepare();
    ModalScript picker({[](QDialog*) { return int(QDialog::Rejected); }});
    d.PickTiers();
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(d.Values.idTiers, -1);
    l.ApplyFilter(d.Values);
    EXPECT_EQ(l.List->rowCount(), 6);
    // A start after the end is refused.
    d.edDateD->setDate(day(3, 1));
    box.calls.clear();
    EXPECT_FALSE(d.Apply());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("La Date de fin période est inférieure à la date de début !")});
}

// The loan party's code typed and Entrée: the situation and the filter take
// it as their list does; no code is every party; an unknown code is refused.
TEST_F(Loans, APartysCodeTypedWithEnterIsTaken) {
    TfrmSitPret s;
    s.Emprunt = false;
    s.IdTiers = -1;
    s.LoadSettings();
    s.Prepare();
    s.DateDeb->setText(FormatDate(day(1, 1)));
    s.DateFin->setText(FormatDate(day(2, 28)));
    const auto typeCode = [](QWidget* w, const char* field, const QString& code) {
        typeInto(w, QString::fromLatin1(field), code);
        QTest::keyClick(w->findChild<QLineEdit*>(QString::fromLatin1(field)), Qt::Key_Return);
    };
    typeCode(&s, "edIdTiers", QStringLiteral("3"));
    EXPECT_EQ(s.IdTiers, 3);
    EXPECT_EQ(s.lTiers->text(), QStringLiteral("CHERIF"));
    clickButton(&s, QStringLiteral("btnOk"));
    EXPECT_EQ(s.lCr->text(), QStringLiteral("100.00"));
    EXPECT_EQ(s.lSolde->text(), QStringLiteral("0.00"));
    typeCode(&s, "edIdTiers", QStringLiteral("99"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le code tiers 99 n'existe pas !")});
    EXPECT_EQ(s.IdTiers, 3);
    EXPECT_EQ(s.edIdTiers->text(), QStringLiteral("3"));
    typeCode(&s, "edIdTiers", QString());
    EXPECT_EQ(s.IdTiers, -1);
    EXPECT_TRUE(s.lTiers->text().isEmpty());
    clickButton(&s, QStringLiteral("btnOk"));
    EXPECT_EQ(s.lSolde->text(), QStringLiteral("8 500.00"));

    TfrmFilterPret d;
    d.Emprunt = false;
    d.Values.dateD = day(1, 1);
    d.Values.dateF = day(2, 28);
    d.Prepare();
    typeCode(&d, "edCdTiers", QStringLiteral("2"));
    EXPECT_EQ(d.lTiers->text(), QStringLiteral("BRAHIM"));
    ASSERT_TRUE(d.Apply());
    EXPECT_EQ(d.Values.idTiers, 2);
    EXPECT_EQ(d.Values.tiersName, QStringLiteral("BRAHIM"));
    EXPECT_EQ(box.calls.size(), 1u) << box.texts().join('|').toStdString();
}

TEST_F(Loans, TheReceiptHandsOverNoTime) {
    std::optional<bool> balanceBox;
    qint64 party = 0;
    SetLayoutRunner([&](TRptLayout& l, QWidget*) {
        auto& r = static_cast<TfrmRptRecuVersement&>(l);
        balanceBox = r.PrintsBalance();
        party = r.IdParty;
    });
    WC().PrintOldBalance = true; // the dossier prints old balances: still no box without a time
    TfrmPret w;
    w.IdPret = 13;
    w.IdTiers = 1;
    w.Prepare();
    w.PrintRecu();
    ASSERT_TRUE(balanceBox.has_value());
    EXPECT_FALSE(*balanceBox);
    EXPECT_EQ(party, 1);
}

TEST_F(Loans, SituationAndRecapOnHandWorkedFigures) {
    // The computations.
    const Statement one = BuildLoanSituation(DM()->NARDEX, 0, qint64(1), day(2, 1), day(2, 28));
    ASSERT_EQ(one.rows.size(), 3u);
    EXPECT_EQ(one.rows[0].label, QStringLiteral("Situation au ") + FormatDate(day(1, 31)) + QStringLiteral(" ..."));
    EXPECT_EQ(one.rows[0].credit, Money(6000));
    EXPECT_EQ(one.rows[1].label, QStringLiteral("AVANCE"));
    EXPECT_EQ(one.rows[2].debit, Money(500));
    EXPECT_EQ(one.rows[2].balance, Money(6500));
    const Statement borrowed = BuildLoanSituation(DM()->NARDEX, 1, qint64(1), day(2, 1), day(2, 28));
    ASSERT_EQ(borrowed.rows.size(), 1u);
    EXPECT_EQ(borrowed.rows[0].credit, Money(3000)); // in the "Emprunts" column
    // Every party: the names, whole.
    const Statement all = BuildLoanSituation(DM()->NARDEX, 0, std::nullopt, day(1, 1), day(1, 31));
    EXPECT_EQ(all.rows[0].credit, Money(2000)); // the carried row, before the year
    EXPECT_EQ(all.rows[1].label, kLongName);
    const auto recap = LoanRecap(DM()->NARDEX, 1, day(2, 28));
    ASSERT_EQ(recap.size(), 2u);
    EXPECT_EQ(recap[0].name, QStringLiteral("BRAHIM"));
    EXPECT_EQ(recap[0].balance, Money(700));
    EXPECT_EQ(recap[1].balance, Money(3000));

    // The windows, and their prints against the engine's sums.
    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    TfrmSitPret s;
    s.Emprunt = false;
    s.IdTiers = -1;
    s.LoadSettings();
    s.Prepare();
    EXPECT_FALSE(s.btnPrint->isEnabled());
    s.DateDeb->setText(FormatDate(day(1, 1)));
    s.DateFin->setText(FormatDate(day(2, 28)));
    clickButton(&s, QStringLiteral("btnOk"));
    EXPECT_EQ(s.lSolde->text(), QStringLiteral("8 500.00"));
    EXPECT_EQ(s.grdSitPret->value(1, QStringLiteral("LIBELLE")).toString().trimmed(), kLongName);
    {
        // The amounts show their thousands grouped, as in the other lists.
        UQueryModel* m = s.grdSitPret->model();
        QStringList shown;
        for (const char* f : {"MT_CR", "MT_SLD"})
            shown << m->data(m->index(1, m->fieldIndex(QLatin1String(f)))).toString();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("10 000.00"), QStringLiteral("12 000.00")}));
    }
    clickButton(&s, QStringLiteral("btnPrint"));
    ASSERT_TRUE(pages.has_value());
    QStringList sums;
    for (const report::Page& p : pages->pages)
        for (const report::Item* i : p.allNamed(QStringLiteral("vSum0"))) sums << i->text;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT SUM(MT_CR) - SUM(MT_DB) FROM W_SIT_TIERS"));
    q.Open();
    EXPECT_EQ(sums, QStringList{FormatCurrency(q.FieldByIndex(0).AsDecimal()).trimmed()});

    EXPECT_EQ(s.windowTitle(), QStringLiteral("Situation des Prêts"));
    TfrmRecapPret r;
    r.Emprunt = false;
    r.Prepare();
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Récap. des Prêts"));
    r.DateFin->setText(FormatDate(day(2, 28)));
    clickButton(&r, QStringLiteral("btnOk"));
    EXPECT_EQ(r.lSolde->text(), QStringLiteral("8 500.00"));
    EXPECT_EQ(r.grdRecapPret->rowCount(), 2);
    pages.reset();
    clickButton(&r, QStringLiteral("btnPrint"));
    ASSERT_TRUE(pages.has_value());
    QStringList names;
    for (const report::Page& p : pages->pages)
        for (const report::Item* i : p.allNamed(QStringLiteral("dbNOM"))) names << i->text;
    EXPECT_EQ(names, (QStringList{QStringLiteral("BRAHIM"), kLongName}));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT SUM(IIF(TYPE_PRET=0, MONTANT, -MONTANT)) FROM T_PRET WHERE "
                                        "PRET_EMPRUNT=0 AND DATE_P<='") +
                         day(2, 28).toString(Qt::ISODate) + QStringLiteral("'")),
              QStringLiteral("8500"));
}

// What is still owed on a borrowing has the sign of what is still due on a
// loan given: the recap, the situation, their prints and the balance agree,
// and the recap's total is the sum of its rows.
TEST_F(Loans, ABorrowingStillOwedHasOneSignInTheRecapTheSituationAndTheirPrints) {
    move(20, 3, 1, 1, day(1, 10), "20000", "EMPRUNT");
    move(21, 3, 1, 0, day(2, 15), "5000");
    EXPECT_EQ(LoanBalance(DM()->NARDEX, 1, 3, day(2, 28)), Money(15000));
    EXPECT_EQ(LoanBalance(DM()->NARDEX, 0, 1, day(2, 28)), Money(6500));

    std::optional<report::ReportPages> pages;
    SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
    auto printed = [&pages](const QString& name) {
        QStringList texts;
        for (const report::Page& p : pages->pages)
            for (const report::Item* i : p.allNamed(name)) texts << i->text.trimmed();
        return texts;
    };

    TfrmRecapPret r;
    r.Emprunt = true;
    r.Prepare();
    // The borrowings' windows in their own words.
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Récap. des Emprunts"));
    r.DateFin->setText(FormatDate(day(2, 28)));
    clickButton(&r, QStringLiteral("btnOk"));
    ASSERT_TRUE(box.calls.empty()) << box.texts().join('|').toStdString();
    EXPECT_EQ(r.lSolde->text(), QStringLiteral("18 700.00"));
    clickButton(&r, QStringLiteral("btnPrint"));
    ASSERT_TRUE(pages.has_value());
    EXPECT_EQ(printed(QStringLiteral("dbNOM")),
              (QStringList{QStringLiteral("BRAHIM"), QStringLiteral("CHERIF"), kLongName}));
    EXPECT_EQ(printed(QStringLiteral("dbMT_SLD")),
              (QStringList{QStringLiteral("700.00"), QStringLiteral("15 000.00"), QStringLiteral("3 000.00")}));
    EXPECT_EQ(printed(QStringLiteral("vSum0")), QStringList{QStringLiteral("18 700.00")});

    // The situation of CHERIF over the period, and after it (the opening row).
    struct Case {
        QDate from, to;
        int rows;
    };
    for (const Case& k : {Case{day(1, 1), day(2, 28), 2}, Case{day(3, 1), day(3, 31), 1}}) {
        SCOPED_TRACE(k.from.toString(Qt::ISODate).toStdString());
        TfrmSitPret s;
        s.Emprunt = true;
        s.IdTiers = 3;
        s.LoadSettings();
        s.Prepare();
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Situation des Emprunts"));
        s.DateDeb->setText(FormatDate(k.from));
        s.DateFin->setText(FormatDate(k.to));
        clickButton(&s, QStringLiteral("btnOk"));
        ASSERT_EQ(s.grdSitPret->rowCount(), k.rows);
        EXPECT_EQ(s.lSolde->text(), QStringLiteral("15 000.00"));
        pages.reset();
        clickButton(&s, QStringLiteral("btnPrint"));
        ASSERT_TRUE(pages.has_value());
        EXPECT_EQ(printed(QStringLiteral("vSum0")), QStringList{QStringLiteral("15 000.00")});
    }
}

TEST_F(Loans, SituationRowsAreNumberedInDisplayOrderWithTheirFourDecimals) {
    // P3 in January: a loan of 33.3333 on 15/01 without a time comes before
    // the 09:00 loan of the same day, then the repayment of 16/01.
    move(19, 3, 0, 0, day(1, 15), "33.3333", QString(), false);
    const Statement st = BuildLoanSituation(DM()->NARDEX, 0, qint64(3), day(1, 1), day(1, 31));
    ASSERT_EQ(st.rows.size(), 3u);
    QStringList rows;
    for (const StatementRow& r : st.rows)
        rows << QStringLiteral("%1 %2 %3").arg(r.idFact).arg(r.num).arg(r.balance.toString(4));
    EXPECT_EQ(rows, (QStringList{"19 1 33.3333", "15 2 133.3333", "16 3 33.3333"}));
    EXPECT_EQ(st.credit, Money::parse(QStringLiteral("133.3333")).value());
    // The window's work table holds the same rows, its amounts rounded to the cent.
    TfrmSitPret s;
    s.Emprunt = false;
    s.IdTiers = 3;
    s.LoadSettings();
    s.Prepare();
    s.DateDeb->setText(FormatDate(day(1, 1)));
    s.DateFin->setText(FormatDate(day(1, 31)));
    clickButton(&s, QStringLiteral("btnOk"));
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NUM, MT_SLD FROM W_SIT_TIERS ORDER BY NUM"));
    QStringList written;
    for (q.Open(); !q.Eof(); q.Next())
        written << q.FieldByIndex(0).AsString() + QLatin1Char(':') + q.FieldByIndex(1).AsDecimal().toString(2);
    EXPECT_EQ(written, (QStringList{"1:33.33", "2:133.33", "3:33.33"}));
    EXPECT_EQ(s.lSolde->text(), QStringLiteral("33.33"));
}

TEST_F(Loans, EachSideRemembersItsOwnCriteria) {
    {
        TfrmSitPret s;
        s.Emprunt = true;
        s.LoadSettings();
        s.DateDeb->setText(FormatDate(day(2, 1)));
        s.edIdTiers->setText(QStringLiteral("2"));
        s.lTiers->setText(QStringLiteral("BRAHIM"));
        s.reject();
    }
    TfrmSitPret loans;
    loans.Emprunt = false;
    loans.LoadSettings();
    EXPECT_EQ(loans.DateDeb->text(), QStringLiteral("01/01/") + QString::number(year()));
    EXPECT_EQ(loans.IdTiers, -1);
    TfrmSitPret borrowings;
    borrowings.Emprunt = true;
    borrowings.LoadSettings();
    EXPECT_EQ(borrowings.DateDeb->text(), FormatDate(day(2, 1)));
    EXPECT_EQ(borrowings.IdTiers, 2);
}

// The list newest first, the names of a day in order, as the engine's own
// sort gives it: read at once or in batches, past a commit that ends the
// cursor, for a month and for one party.
TEST_F(Loans, TheListKeepsTheEnginesOrderWhateverItReadsFirst) {
    // Names the engine orders by their WIN1252 bytes: accents and the letters
    // 0x80-0x9F after Z and before each other as bytes, lower case after
    // capitals, a party without a name (a movement whose party is gone).
    const QStringList names{QStringLiteral("ZOE"),    QStringLiteral("\u00c9MILE"), QStringLiteral("\u0152UVRE"),
                            QStringLiteral("OEUVRE"), QStringLiteral("abel"),       QStringLiteral("ABEL"),
                            QStringLiteral("AB"),     QStringLiteral("\u20ac URO"), QStringLiteral("\u0160ARA"),
                            QStringLiteral("A B"),    QStringLiteral("MOHAMED"),    QStringLiteral("KARIM")};
    for (int i = 0; i < names.size(); ++i) tiers(20 + i, names[i]);
    // 1,200 movements on 9 days of March, one day of 400 (past the first
    // screen and a batch), written out of the names' order; party 90 has no
    // name.
    exec(QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1200) DO BEGIN "
             "INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, DATE_P, TIME_P, MONTANT, NOTA) VALUES "
             "(1000 + :I, IIF(MOD(:I, 13) = 12, 90, 20 + MOD(:I * 7, 13) - IIF(MOD(:I * 7, 13) = 12, 1, 0)), 0, "
             "MOD(:I, 2), "
             "IIF(:I <= 400, DATE '%1-03-20', DATEADD(DAY, MOD(:I, 8), DATE '%1-03-01')), '10:00', :I, 'M' || :I); "
             "I = I + 1; END END")
             .arg(year()));
    // Rows as "date|name|id", the ids of one date and name in order (the
    // engine leaves their order open).
    auto canonical = [](std::vector<std::array<QString, 3>> rows) {
        QStringList out;
        for (size_t i = 0; i < rows.size();) {
            size_t j = i;
            while (j < rows.size() && rows[j][0] == rows[i][0] && rows[j][1] == rows[i][1]) ++j;
            std::sort(rows.begin() + qsizetype(i), rows.begin() + qsizetype(j),
                      [](const auto& a, const auto& b) { return a[2].toLongLong() < b[2].toLongLong(); });
            for (size_t k = i; k < j; ++k)
                out << rows[k][0] + QLatin1Char('|') + rows[k][1] + QLatin1Char('|') + rows[k][2];
            i = j;
        }
        return out;
    };
    auto engine = [&](const QString& where) {
        fb::Query q(conn(),
                    QStringLiteral("SELECT A.DATE_P, B.NOM, A.ID_PRET FROM T_PRET A LEFT JOIN T_TIERS B ON "
                                   "A.ID_TIERS=B.ID_TIERS WHERE A.PRET_EMPRUNT=0%1 ORDER BY A.DATE_P DESC, B.NOM")
                        .arg(where));
        std::vector<std::array<QString, 3>> rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows.push_back({q.FieldByIndex(0).AsDate().toString(Qt::ISODate), q.FieldByIndex(1).AsVariant().toString(),
                            q.FieldByIndex(2).AsVariant().toString()});
        return canonical(rows);
    };
    auto shown = [&](TfrmListPret& l) {
        EXPECT_TRUE(l.List->model()->fetchAll());
        std::vector<std::array<QString, 3>> rows;
        for (int r = 0; r < l.List->rowCount(); ++r)
            rows.push_back({l.List->value(r, QStringLiteral("DATE_P")).toDate().toString(Qt::ISODate),
                            l.List->value(r, QStringLiteral("NOM")).toString(),
                            l.List->value(r, QStringLiteral("ID_PRET")).toString()});
        return canonical(rows);
    };
    const QStringList all = (engine(QString()));
    ASSERT_EQ(all.size(), 1207);
    // A nameless party's movements come first among their day's.
    EXPECT_TRUE(all[0].section(QLatin1Char('|'), 1, 1).isEmpty()) << all[0].toStdString();

    TfrmListPret l;
    l.Emprunt = false;
    l.Prepare();
    // The first screen as before: the first batch of rows; the count says
    // every movement the list holds.
    EXPECT_EQ(l.List->rowCount(), l.List->model()->firstBatch());
    WaitForBackgroundWork();
    EXPECT_EQ(l.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("1207 Enregs"));
    // The connection's transaction ends under the open cursor: the rest is
    // read past what was given.
    conn().Commit();
    EXPECT_EQ(shown(l), all);

    LoanFilter f = l.Filter;
    f.dateD = day(3, 1);
    f.dateF = day(3, 31);
    l.ApplyFilter(f);
    EXPECT_EQ(shown(l),
              (engine(QStringLiteral(" AND A.DATE_P BETWEEN '%1' AND '%2'")
                          .arg(f.dateD.toString(Qt::ISODate), f.dateF.toString(Qt::ISODate)))));
    f.idTiers = 22;
    l.ApplyFilter(f);
    const QStringList party = (engine(QStringLiteral(" AND A.ID_TIERS = 22 AND A.DATE_P BETWEEN '%1' AND '%2'")
                                          .arg(f.dateD.toString(Qt::ISODate), f.dateF.toString(Qt::ISODate))));
    EXPECT_GT(party.size(), 50);
    EXPECT_EQ(shown(l), party);
}

} // namespace

// The status bars name the user logged in, never the database's own account.
TEST_F(Loans, TheStatusBarsNameTheUserLoggedIn) {
    WC().CurrentUserName = QStringLiteral("KARIM");
    TfrmPret pret;
    pret.IdTiers = 3;
    pret.Prepare();
    TfrmTiers tiers;
    tiers.Prepare();
    for (QWidget* w : {static_cast<QWidget*>(&pret), static_cast<QWidget*>(&tiers)}) {
        auto* user = w->findChild<QLabel*>(QStringLiteral("pnlUser"));
        ASSERT_NE(user, nullptr) << w->objectName().toStdString();
        EXPECT_EQ(user->text(), QStringLiteral("KARIM")) << w->objectName().toStdString();
    }
}

// A loan and its repayment are told apart in the list by the kind of the
// movement, in the movement window's words; the column sorts on the kind.
TEST_F(Loans, TheListNamesEachMovementsKind) {
    for (const bool emprunt : {false, true}) {
        SCOPED_TRACE(emprunt ? "emprunts" : "prêts");
        TfrmListPret l;
        l.Emprunt = emprunt;
        l.Prepare();
        const int side = emprunt ? 1 : 0;
        QStringList kinds;
        for (int r = 0; r < l.List->rowCount(); ++r) {
            const int type = l.List->value(r, QStringLiteral("TYPE_PRET")).toInt();
            const QString kind = l.List->value(r, QStringLiteral("MOUVEMENT")).toString().trimmed();
            EXPECT_EQ(kind, LoanTypeName(side, type));
            if (!kinds.contains(kind)) kinds << kind;
        }
        EXPECT_EQ(kinds.size(), 2);
    }
}

// A year opened before it starts, or after it ended, shows its own days by
// default: from 1 January to 31 December of that year (today only inside
// it), and the situation of that period is read without a refusal.
TEST_F(Loans, TheSituationOfAnotherYearOpensOnThatYearsOwnPeriod) {
    const SavedWorkingContext saved;
    const QDate today = QDate::currentDate();
    for (const int year : {today.year() + 1, today.year() - 1, today.year()}) {
        SCOPED_TRACE(year);
        WC().ExerciseYear = year;
        WC().DossierSettingsDir.clear(); // nothing kept from an earlier opening
        TfrmSitPret s;
        s.Prepare();
        EXPECT_EQ(s.DateDeb->text(), QStringLiteral("01/01/%1").arg(year));
        EXPECT_EQ(s.DateFin->text(), year == today.year() ? FormatDate(today) : QStringLiteral("31/12/%1").arg(year));
        MsgBoxScript box;
        clickButton(&s, QStringLiteral("btnOk"));
        EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    }
}
