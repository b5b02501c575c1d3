// The supplier record: the save checks in order, a supplier without address or
// wilaya, the balance on request, browsing.
#include <gtest/gtest.h>
#include <QStatusBar>
#include <QComboBox>
#include <QLineEdit>
#include "PartyTestUtil.h"
#include "masterdata/UFour.h"
#include "platform/Format.h"
#include "ui/URecordFrame.h"

using namespace partytest;

namespace {

// Drives the supplier window on a real database, from rows inserted beforehand to the FFR row a
// save leaves behind. IdFour is set before show() when a given supplier is wanted, and message
// boxes are answered by a script in the order they appear.
class FourRecord : public PartyTest {};

TEST_F(FourRecord, SaveChecksTheNameThenAsksAboutATwinAndStoresTrimmedCapitals) {
    addSupplier(1, QStringLiteral("SONELGAZ"));
    WC().CurrentUserName = QStringLiteral("KARIM"); // the session's user, not the database's
    TfrmFour w;
    w.IdFour = 1;
    w.show();
    EXPECT_TRUE(w.StatusBar1->currentMessage().startsWith(QStringLiteral("KARIM  ")));
    w.btnNewClick();
    EXPECT_EQ(w.IdFour, -1);
    // One answer per attempt: OK for the missing name, No to the twin, then Yes on the third save,
    // which asks the same question again.
    MsgBoxScript box({mrOk, mrNo, mrYes});
    EXPECT_FALSE(w.btnPostClick());
    typeInto(&w, QStringLiteral("edNom"), QStringLiteral("  sonelgaz "));
    typeInto(&w, QStringLiteral("edCodeClt"), QStringLiteral(" C12 "));
    EXPECT_FALSE(w.btnPostClick());
    // A No leaves the entry open with its text, so the save can simply be repeated.
    EXPECT_EQ(w.State(), QStringLiteral("I"));
    EXPECT_TRUE(w.btnPostClick()); // no address, no wilaya: accepted
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Le nom du fournisseur est manquant !"),
                           QStringLiteral("Un fournisseur portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                           QStringLiteral("Un fournisseur portant ce nom existe déjà !\rVoulez-vous continuer ?")}));
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    EXPECT_NE(w.IdFour, 1);
    // With no wilaya chosen, ID_WIL is stored as -1. The customer code loses its blanks just as
    // the name does.
    EXPECT_EQ(text(QStringLiteral("SELECT NOM || '|' || CODE_CLT || '|' || ID_WIL || '|' || ID_USER FROM FFR WHERE "
                                  "ID_FOUR=%1")
                       .arg(w.IdFour)),
              QStringLiteral("SONELGAZ|C12|-1|KARIM"));
}

TEST_F(FourRecord, ModifyKeepsTheRowAndCancelReturnsToTheShownSupplier) {
    addSupplier(1, QStringLiteral("ALPHA"));
    addSupplier(2, QStringLiteral("BETA"));
    TfrmFour w;
    w.IdFour = 2;
    w.show();
    w.btnNewClick();
    w.btnCancelClick();
    EXPECT_EQ(w.IdFour, 2);
    // Starts from the supplier that Cancel brought back: one step before BETA in name order is
    // ALPHA, id 1.
    w.Prior();
    EXPECT_EQ(w.IdFour, 1);
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edAdr"), QStringLiteral("ZONE INDUSTRIELLE"));
    w.cmbWil->setCurrentIndex(0);
    MsgBoxScript box;
    EXPECT_TRUE(w.btnPostClick());
    EXPECT_EQ(text(QStringLiteral("SELECT ADR FROM FFR WHERE ID_FOUR=1")), QStringLiteral("ZONE INDUSTRIELLE"));
    // Still two rows: the cancelled New left none behind, and the edit updated its row instead of
    // adding one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 2);
}

TEST_F(FourRecord, BalanceOnDoubleClick) {
    insert(QStringLiteral("FFR"),
           {{QStringLiteral("ID_FOUR"), 1},
            {QStringLiteral("NOM"), QStringLiteral("ALPHA")},
            {QStringLiteral("OLDSOLDE"), 250.0}});
    insert(QStringLiteral("FVFR"),
           {{QStringLiteral("ID_VFR"), 1},
            {QStringLiteral("ID_FOUR"), 1},
            {QStringLiteral("DATE_VFR"), QDate::currentDate()},
            {QStringLiteral("MONTANT"), 50.0}});
    TfrmFour w;
    w.IdFour = 1;
    w.show();
    QTest::mouseDClick(w.edCurSolde, Qt::LeftButton);
    // The opening balance less the payment: 250 - 50 = 200.
    EXPECT_EQ(w.edCurSolde->text(), FormatCurrency(Money(200)));
}

} // namespace

namespace {

TEST_F(FourRecord, NewIdSkipsPastRowsTheGeneratorLagsBehind) {
    addSupplier(7, QStringLiteral("ANCIEN"));
    exec(QStringLiteral("SET GENERATOR GEN_ID_FOUR TO 2"));
    TfrmFour w;
    w.show();
    w.btnNewClick();
    typeInto(&w, QStringLiteral("edNom"), QStringLiteral("NOUVEAU"));
    MsgBoxScript box;
    ASSERT_TRUE(w.btnPostClick());
    // Row 7 exists while the generator is at 2. The new id lands beyond the existing row, on 9 and
    // not 8.
    EXPECT_EQ(w.IdFour, 9);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR WHERE ID_FOUR=9")), 1);
}

} // namespace
