// The customer financial credit note: its tables created where missing, its
// negative lines and stored totals, and its payment row kept in step with it
// (by mode, after a change of lines, at 0, after a change of number, after the
// deletion), the supplier's row left alone, a label cut to its column, and a
// failed booking that leaves nothing behind.
#include <QPushButton>
#include "fb/Query.h"
#include "platform/Format.h"
#include "documents/DocTotals.h"
#include "documents/PaymentRow.h"
#include "core/CreditNoteTables.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "ui/UDBGrid.h"
#include "test_prof_fixture.h"

using namespace proftest;

namespace {

class CreditNote : public ProfTest {
protected:
    // The id must be set before show(), which is when the window opens its document. An id of -1
    // opens it without one.
    std::unique_ptr<TfrmFact_Avoir_F> open(qint64 id) {
        auto w = std::make_unique<TfrmFact_Avoir_F>();
        w->IdFact = id;
        w->FromList = true;
        w->show();
        return w;
    }
    // Credit note 601 "00001" of customer 1: 2 x 100.00 with 10 % off and
    // 1 x 50.00, both at 19 %, as the dialogs store them (sign -1).
    void example(int mp, const char* remise = "5", const QString& bank = QString(), const QString& chq = QString()) {
        // Quantities are negative while prices and discounts stay positive. Before tax the lines
        // give -180.00 and -50.00, that is -230.00, from which the note's own discount, 5 % by
        // default, is then taken.
        addDiscounted(QStringLiteral("FENT_AF"), 601, QStringLiteral("00001"), 1, mp, remise, bank, chq);
        addProLine(QStringLiteral("FDET_AF"), 601, 1, 7, "-2", "100", "19", "10");
        addProLine(QStringLiteral("FDET_AF"), 601, 2, 8, "-1", "50", "19", "0");
    }
    // Edit and save, answering yes to every question.
    bool editAndSave(TfrmFact_Avoir_F& w, const std::function<void()>& type = {}) {
        // `type` fills the fields between edit and save, the only time they may be changed. The
        // script has no fixed list and answers yes by default, so the number of questions is not
        // checked here.
        w.btnEditClick();
        if (type) type();
        MsgBoxScript box({}, mrYes);
        return w.btnSaveClick();
    }
    QString vcr(const QString& id) {
        return text(QStringLiteral("SELECT MONTANT || '|' || LIBELLE || '|' || CHQ || '|' || ID_CLIENT FROM FVCR "
                                   "WHERE ID='%1'")
                        .arg(id));
    }
    QString header() {
        return text(
            QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA || '|' || MTTMB || '|' || AVOIR "
                           "FROM FENT_AF WHERE ID_FACT=601"));
    }
};

// Reads Firebird's system tables in column order. The names there are padded with blanks, hence
// the TRIM, and a table created without quotes is listed in capitals.
QStringList columnsOf(fb::Connection& c, const QString& table) {
    QStringList out;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME=:T "
                               "ORDER BY RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    for (q.Open(); !q.Eof(); q.Next()) out << q.FieldByIndex(0).AsString();
    return out;
}

} // namespace

TEST_F(CreditNote, TablesAreCreatedWhereMissingEachObjectOnItsOwn) {
    struct Case {
        QStringList drop; // DDL run first
        QStringList created;
    };
    // The first case drops nothing, so nothing may be created. The last one shows the order of the
    // result: sequence, header table, line table.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("DROP TABLE FDET_AF")}, {QStringLiteral("FDET_AF")}},
        {{QStringLiteral("DROP SEQUENCE GEN_ID_FENT_AF")}, {QStringLiteral("GEN_ID_FENT_AF")}},
        {{QStringLiteral("DROP TABLE FDET_AF"), QStringLiteral("DROP TABLE FENT_AF"),
          QStringLiteral("DROP SEQUENCE GEN_ID_FENT_AF")},
         {QStringLiteral("GEN_ID_FENT_AF"), QStringLiteral("FENT_AF"), QStringLiteral("FDET_AF")}},
    };
    for (const Case& c : cases) {
        // Dropped on the attachment that created them.
        for (const QString& s : c.drop) {
            DM()->NARDEX.ExecuteImmediate(s);
            // Firebird carries out table and sequence changes at commit, so each drop is committed
            // before the next one and before the check.
            DM()->NARDEX.Commit();
        }
        EXPECT_EQ(EnsureTables(DM()->NARDEX, CreditNoteSide::Customer), c.created);
        EXPECT_EQ(EnsureTables(DM()->NARDEX, CreditNoteSide::Customer), QStringList{}); // idempotent
    }
    EXPECT_EQ(columnsOf(DM()->NARDEX, QStringLiteral("FENT_AF")).join(QLatin1Char(',')),
              QStringLiteral("ID_FACT,NOFACT,DFACT,HFACT,ID_CLIENT,MP,BNQ,CHQ,AVOIR,REMISE,MTHT,MTTVA,MTREMISE,MTTMB,"
                             "MT_TH,NB,DATEM,USERID,CPT_MODIF"));
    // A step of 0 reads the sequence without moving it, so this shows a recreated sequence
    // standing at its start.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(GEN_ID_FENT_AF, 0) FROM RDB$DATABASE")), 0);
    // The window creates what is missing before it uses it, and works on it.
    addDiscounted(QStringLiteral("FENT_AF"), 601, QStringLiteral("00001"), 1, 2);
    // The header is there but its line table is gone: opening the note must create the table and
    // still show the document.
    DM()->NARDEX.ExecuteImmediate(QStringLiteral("DROP TABLE FDET_AF"));
    DM()->NARDEX.Commit();
    auto w = open(601);
    EXPECT_TRUE(w->hasDocument());
    EXPECT_EQ(columnsOf(DM()->NARDEX, QStringLiteral("FDET_AF")).size(), 12);
}

TEST_F(CreditNote, NegativeLinesGiveNegativeTotalsAndAPositivePaymentRow) {
    example(2);
    auto w = open(601);
    // Gross -200.00 - 50.00 = -250.00. Discount: 20.00 on the line and 5 % of 230.00 = 11.50, so
    // 31.50. VAT is 19 % of 218.50 = 41.515, cut to 41.51, and 218.50 + 41.51 = 260.01, all
    // negative in the header but positive in the payment row.
    EXPECT_EQ(w->lblHTBrut->text(), QStringLiteral("-250.00"));
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("-260.01"));
    EXPECT_TRUE(editAndSave(*w));
    EXPECT_EQ(header(), QStringLiteral("-250.00|-31.50|-41.51|0.00|-1"));
    EXPECT_EQ(vcr(QStringLiteral("AF00001")),
              QStringLiteral("260.01|Paiement du ") + FormatDate(today()) + QStringLiteral("|0|1"));
    // Cuts go toward zero on negative amounts.
    TotalsInput in;
    // -3 x 1.333 is -3.999: cut toward zero it gives -3.99, where rounding down would give -4.00.
    in.lines.push_back(TotalsLine{Money(-3), Money::fromString(QStringLiteral("1.333")), Money(0), Money(0), Money(0)});
    EXPECT_EQ(DocTotals(in).amountHT, Money::fromString(QStringLiteral("-3.99")));
}

TEST_F(CreditNote, ThePaymentRowTextAndStampDutyFollowTheMode) {
    // With a constant formula the stamp is 10.00, and mode 0 alone bears it. It is positive
    // against a negative total, so the payment falls from 260.01 to 250.01.
    WC().StampFormula = QStringLiteral("10");
    struct Case {
        int mp;
        QString row;
        const char* stamp;
    };
    const Case cases[] = {
        {0, QStringLiteral("250.01|Vers. Espèces|0|1"), "10.00"},
        {1, QStringLiteral("260.01|Chq BNA N° 55|1|1"), "0.00"},
        {2, QStringLiteral("260.01|Paiement du ") + FormatDate(today()) + QStringLiteral("|0|1"), "0.00"},
        {3, QStringLiteral("260.01|Vir. BNA N° 55|0|1"), "0.00"},
    };
    for (const Case& c : cases) {
        // Each mode stores note 601 with the same number again, so the previous note and its
        // payment row must go first.
        exec(QStringLiteral("DELETE FROM FDET_AF"));
        exec(QStringLiteral("DELETE FROM FENT_AF"));
        exec(QStringLiteral("DELETE FROM FVCR"));
        example(c.mp, "5", QStringLiteral("BNA"), QStringLiteral("55"));
        auto w = open(601);
        EXPECT_TRUE(editAndSave(*w)) << c.mp;
        EXPECT_EQ(vcr(QStringLiteral("AF00001")), c.row) << c.mp;
        EXPECT_EQ(text(QStringLiteral("SELECT MTTMB || '' FROM FENT_AF")), QLatin1String(c.stamp)) << c.mp;
    }
}

TEST_F(CreditNote, ThePaymentRowFollowsLinesNumberAndDeletionAndLeavesTheSuppliersRow) {
    example(2);
    // The supplier's key starts with the same two letters as the customer's, so a deletion by
    // prefix would show up as this row missing.
    exec(QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, ID, MONTANT) VALUES (900, 4, 'AF_F00001', 12)"));
    auto w = open(601);
    ASSERT_TRUE(editAndSave(*w));
    // A line deleted: the row takes the new amount.
    w->Grid->setCurrentRowIndex(1);
    {
        MsgBoxScript box({mrYes});
        w->btnDelLineClick();
    }
    // The 2 x 100.00 line is left: discount 20.00 + 5 % of 180.00 = 29.00, VAT 19 % of 171.00 =
    // 32.49, to pay 203.49.
    EXPECT_EQ(vcr(QStringLiteral("AF00001")).section(QLatin1Char('|'), 0, 0), QStringLiteral("203.49"));
    EXPECT_EQ(header(), QStringLiteral("-200.00|-29.00|-32.49|0.00|-1"));
    // A new number: the row moves with it.
    ASSERT_TRUE(editAndSave(*w, [&] { typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("12")); }));
    // The key holds the number, so a renumbered note must not leave its old row beside the new
    // one: that would count the payment twice.
    EXPECT_EQ(vcr(QStringLiteral("AF00001")), QStringLiteral("<none>"));
    EXPECT_EQ(vcr(QStringLiteral("AF00012")).section(QLatin1Char('|'), 0, 0), QStringLiteral("203.49"));
    // The last line gone: a total of 0 keeps no row.
    w->Grid->setCurrentRowIndex(0);
    {
        MsgBoxScript box({mrYes});
        w->btnDelLineClick();
    }
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
    // This line is stored behind the window's back, so booking must read the lines again from the
    // database. 10.00 less 5 % without VAT is 9.50, and a row appears again after the total of 0
    // had removed it.
    addProLine(QStringLiteral("FDET_AF"), 601, 1, 7, "-1", "10", "0");
    w->BookAsPayment();
    EXPECT_EQ(vcr(QStringLiteral("AF00012")).section(QLatin1Char('|'), 0, 0), QStringLiteral("9.50"));
    // Deleted with the note, in one step; the supplier's row stays.
    {
        MsgBoxScript box({mrYes, mrYes});
        w->btnDelFactClick();
    }
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(count(QStringLiteral("FVCR")) + count(QStringLiteral("FENT_AF")) + count(QStringLiteral("FDET_AF")), 0);
    EXPECT_EQ(count(QStringLiteral("FVFR"), QStringLiteral("ID='AF_F00001'")), 1);
    EXPECT_TRUE(w->Modified);
}

TEST_F(CreditNote, SaveAsksForMissingReferencesInEveryModeAndCutsALongLabel) {
    // Cash with no bank and no piece: even this mode asks for the references. Answering no gives
    // up the save, and MTHT, empty since the insert, shows that no totals were written.
    example(0, "5");
    auto w = open(601);
    w->btnEditClick();
    {
        MsgBoxScript box({mrNo});
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("Les références de paiement sont manquantes !\rContinuer ?")});
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(MTHT, 'rien') FROM FENT_AF")), QStringLiteral("rien"));
    // Bank and piece of 20 characters each: the label is cut to its 40.
    w->cmbMP->setCurrentIndex(1);
    typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("BANQUE NATIONALE ALG"));
    typeInto(w.get(), QStringLiteral("edChq"), QStringLiteral("12345678901234567890"));
    MsgBoxScript box({}, mrYes);
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'Avoir financier ?")});
    const QString label = text(QStringLiteral("SELECT LIBELLE FROM FVCR WHERE ID='AF00001'"));
    // "Chq ", the 20 letters of the bank and " N° " take 28 places, which leaves 12 of the piece's
    // 20 digits.
    EXPECT_EQ(label, QStringLiteral("Chq BANQUE NATIONALE ALG N° 123456789012"));
    EXPECT_EQ(label.size(), 40);
}

TEST_F(CreditNote, AFailedBookingLeavesTotalsAndRowsAsTheyWere) {
    example(2);
    // -1 is a marker, since the lines really give -250.00. The insert into FVCR is made to fail
    // each time, and the marker must still be there: totals and payment row are stored together or
    // not at all.
    exec(QStringLiteral("UPDATE FENT_AF SET MTHT=-1"));
    failInsertInto(QStringLiteral("FVCR"), QStringLiteral("1 = 1"));
    auto w = open(601);
    MsgBoxScript box;
    EXPECT_ANY_THROW(w->BookAsPayment());
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '' FROM FENT_AF")), QStringLiteral("-1.00"));
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
}

TEST_F(CreditNote, BookingAndRemovingNeedTheWriteRight) {
    example(2);
    denyWrite(QStringLiteral("mnListAvoir_F"));
    auto w = open(601);
    // Both operations must stop at the right check, with its one message and before any other
    // question.
    for (auto op :
         {std::function<void()>([&] { w->BookAsPayment(); }), std::function<void()>([&] { w->btnDeleteVCRClick(); })}) {
        MsgBoxScript box;
        EXPECT_THROW(op(), SilentAbort);
        EXPECT_EQ(box.texts(), QStringList{salestest::kDenied});
    }
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
}

TEST(CreditNotePaymentRow, ItsTimeIsOneSecondAfterTheNoteWithinTheSameDay) {
    // Milliseconds are dropped before the second is added. In the last second of the day the time
    // stays at 23:59:59, because QTime would wrap to 00:00:00 and put the payment before its note
    // on the same date.
    EXPECT_EQ(PaymentRowTime(QTime(10, 0, 0, 700)), QTime(10, 0, 1));
    EXPECT_EQ(PaymentRowTime(QTime(23, 59, 58)), QTime(23, 59, 59));
    EXPECT_EQ(PaymentRowTime(QTime(23, 59, 59, 900)), QTime(23, 59, 59));
}

TEST_F(CreditNote, ANewNoteTakesTheNextNumberAndIsStoredWithItsSign) {
    // The highest stored number is 00011, so the new note must propose 00012, padded to five
    // digits.
    addDiscounted(QStringLiteral("FENT_AF"), 601, QStringLiteral("00011"), 1, 2);
    auto w = open(-1);
    EXPECT_FALSE(w->btnPrior->isEnabled());
    ModalScript modal; // the customer picker, left without a choice
    w->btnNewClick();
    EXPECT_EQ(modal.shown.size(), 1);
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00012"));
    EXPECT_EQ(w->cmbMP->currentIndex(), 2);
    w->edCdClient->setText(QStringLiteral("3"));
    MsgBoxScript box({}, mrYes);
    EXPECT_TRUE(w->btnSaveClick());
    // The sign -1 is stored with the header even before the first line exists. USERID is trimmed
    // so that padding does not enter the comparison.
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || ID_CLIENT || '|' || MP || '|' || AVOIR || '|' || "
                                  "TRIM(USERID) FROM FENT_AF WHERE ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringLiteral("00012|3|2|-1|MANAGER"));
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0); // nothing to pay back yet
}
