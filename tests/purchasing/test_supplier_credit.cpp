// The supplier financial credit note: positive lines and totals, its payment
// row in FVFR kept in step with it while the customer's FVCR row of the same
// number stays, its own tables and rights, and the supplier's balance that
// counts the note itself.
#include "platform/Format.h"
#include "purchasing/UFact_Avoir_F_FR.h"
#include "core/CreditNoteTables.h"
#include "salesdocs/test_prof_fixture.h"

using namespace proftest;

namespace {

// Drives the credit note editor on document 701. A test stores the note with example(), opens it
// with open() and passes it through editAndSave(), whose save writes the totals and the payment
// row that vfr() reads back.
class SupplierCredit : public ProfTest {
protected:
    // The id and FromList are set before show(), so the window already has them when it opens. The
    // caller owns the window.
    std::unique_ptr<TfrmFact_Avoir_F_FR> open(qint64 id) {
        auto w = std::make_unique<TfrmFact_Avoir_F_FR>();
        w->IdFact = id;
        w->FromList = true;
        w->show();
        return w;
    }
    // Gross is 2 x 100 + 50 = 250. The first line's 10% takes off 20, and the note's 5% on the
    // remaining 230 takes 11.50, so the discount is 31.50. Tax at 19% on 218.50 is 41.515,
    // expected as 41.51, which gives 260.01.
    void example(int mp) {
        addDiscounted(QStringLiteral("FENT_AF_FR"), 701, QStringLiteral("00001"), 4, mp, "5", QStringLiteral("BEA"),
                      QStringLiteral("9"));
        addProLine(QStringLiteral("FDET_AF_FR"), 701, 1, 7, "2", "100", "19", "10");
        addProLine(QStringLiteral("FDET_AF_FR"), 701, 2, 8, "1", "50", "19", "0");
    }
    // Editing starts before the message script exists, so the script's yes answers serve the save
    // alone.
    bool editAndSave(TfrmFact_Avoir_F_FR& w) {
        w.btnEditClick();
        MsgBoxScript box({}, mrYes);
        return w.btnSaveClick();
    }
    // In Firebird a null operand makes the whole concatenation null, so one unfilled column is
    // enough to fail the comparison.
    QString vfr(const QString& id) {
        return text(QStringLiteral("SELECT MONTANT || '|' || LIBELLE || '|' || CHQ || '|' || ID_FOUR FROM FVFR WHERE "
                                   "ID='%1'")
                        .arg(id));
    }
};

} // namespace

TEST_F(SupplierCredit, PositiveTotalsAndTheSuppliersPaymentRowByMode) {
    // One percent of 260.01 is 2.60, expected in mode 0 alone, where the payment becomes 262.61.
    // The other two modes keep a zero stamp and 260.01.
    WC().StampFormula = QStringLiteral("TTC*1/100");
    struct Case {
        int mp;
        QString row;
        const char* stamp;
    };
    const Case cases[] = {
        {2, QStringLiteral("260.01|Paiement du ") + FormatDate(today()) + QStringLiteral("|0|4"), "0.00"},
        {0, QStringLiteral("262.61|Vers. Espèces|0|4"), "2.60"},
        {1, QStringLiteral("260.01|Chq BEA N° 9|1|4"), "0.00"},
    };
    for (const Case& c : cases) {
        // example() inserts the same id 701 on each round, so the previous round's note, lines and
        // payment must go first.
        exec(QStringLiteral("DELETE FROM FDET_AF_FR"));
        exec(QStringLiteral("DELETE FROM FENT_AF_FR"));
        exec(QStringLiteral("DELETE FROM FVFR"));
        example(c.mp);
        auto w = open(701);
        EXPECT_EQ(w->lClient->text(), QStringLiteral("FOURNISSEUR QUATRE - BLIDA"));
        EXPECT_TRUE(editAndSave(*w)) << c.mp;
        EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA || '|' || MTTMB || '|' || "
                                      "AVOIR || '|' || ID_FOUR FROM FENT_AF_FR")),
                  QStringLiteral("250.00|31.50|41.51|") + QLatin1String(c.stamp) + QStringLiteral("|-1|4"))
            << c.mp;
        EXPECT_EQ(vfr(QStringLiteral("AF_F00001")), c.row) << c.mp;
    }
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
}

TEST_F(SupplierCredit, DeletingLeavesTheCustomersRowOfTheSameNumber) {
    example(2);
    // Both rows derive from number 00001, but the customer's key is AF00001 and the supplier's
    // AF_F00001. Deleting by the wrong key or table would remove this row.
    exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, MONTANT) VALUES (900, 1, 'AF00001', 12)"));
    auto w = open(701);
    ASSERT_TRUE(editAndSave(*w));
    EXPECT_EQ(count(QStringLiteral("FVFR")), 1);
    MsgBoxScript box({mrYes, mrYes});
    w->btnDelFactClick();
    // Counts cannot be negative, so a sum of zero proves the three tables empty.
    EXPECT_EQ(count(QStringLiteral("FVFR")) + count(QStringLiteral("FENT_AF_FR")) + count(QStringLiteral("FDET_AF_FR")),
              0);
    EXPECT_EQ(count(QStringLiteral("FVCR"), QStringLiteral("ID='AF00001'")), 1);
}

TEST_F(SupplierCredit, ItsOwnTablesAreCreatedWhereMissing) {
    exec(QStringLiteral("DROP TABLE FDET_AF_FR"));
    exec(QStringLiteral("DROP TABLE FENT_AF_FR"));
    auto w = open(-1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='FENT_AF_FR' "
                                    "AND RDB$FIELD_NAME='ID_FOUR'")),
              1);
    // Opening the window has created the tables, so a further call must return an empty list.
    EXPECT_EQ(EnsureTables(DM()->NARDEX, CreditNoteSide::Supplier), QStringList{});
}

TEST_F(SupplierCredit, ItsRightsObjectIsItsOwn) {
    example(2);
    denyWrite(QStringLiteral("mnListAvoir_F"));
    auto w = open(701);
    EXPECT_TRUE(editAndSave(*w));
    EXPECT_EQ(count(QStringLiteral("FVFR")), 1);
    // Clears the first denial, so that the refusal below can come from mnListAvoir_F_FR alone.
    exec(QStringLiteral("DELETE FROM T_SECUR"));
    denyWrite(QStringLiteral("mnListAvoir_F_FR"));
    auto denied = open(701);
    MsgBoxScript box;
    EXPECT_THROW(denied->btnEditClick(), SilentAbort);
    EXPECT_EQ(box.texts(), QStringList{salestest::kDenied});
}

TEST_F(SupplierCredit, TheBalanceCountsTheNoteItself) {
    example(2);
    auto w = open(701);
    Money before;
    {
        // This script ends with its block, so the later one holds the second balance message by
        // itself.
        MsgBoxScript box;
        w->mnSoldeFourClick();
        before = w->LastBalance;
    }
    ASSERT_TRUE(editAndSave(*w));
    MsgBoxScript box;
    w->mnSoldeFourClick();
    // Saving the note lowers the supplier's balance by its full amount with tax.
    EXPECT_EQ((before - w->LastBalance).toString(2), QStringLiteral("260.01"));
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().last().startsWith(QStringLiteral("Le Solde du fournisseur, au ") + FormatDate(today()) +
                                              QStringLiteral(", est de : ****  ")));
}
