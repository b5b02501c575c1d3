// The packaging till vouchers: the fill of the work table and the printed rows.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "TextFit.h"
#include "fb/Connection.h"
#include "printing/URptFact_Consigne.h"
#include "support/PdfFiles.h"

using namespace report;

namespace {
class ConsigneTest : public CounterDbTest {
protected:
    void SetUp() override {
        CounterDbTest::SetUp();
        // quantities by pack: a line of bottles gives the whole crates they fill
        exec("UPDATE T_PARAMS SET USE_PACK = 1");
        // opening balances: 5 crates and 4 wooden boxes
        exec("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 500, 1, 5)");
        exec("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('C', 500, 2, 4)");
        // an earlier sale of 30 bottles (2 whole crates), a later one that does not count
        addInvoice(20, InvoiceHeader(), {Art(9010, "30", "50")});
        setMoment(20, QDate(2024, 3, 10), QTime(9, 0));
        addInvoice(21, InvoiceHeader(), {Art(9010, "12", "50")});
        setMoment(21, QDate(2024, 3, 20), QTime(9, 0));
        // 3 crates brought back before the invoice
        exec(
            "INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, HFACT, NOFACT) VALUES (1, 500, '2024-03-12', "
            "'08:00:00', '00001')");
        exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (1, 1, 3)");
        conn().Commit();
    }
    // The invoice of the voucher (15/03/2024 10:30): 24 bottles, a text line, 6
    // bottles of water in the same crates, a blank line, a sub-total.
    void addVoucherInvoice(const InvoiceHeader& h = InvoiceHeader()) {
        addInvoice(1, h,
                   {Art(9010, "24", "50", "19", "5"), InvoiceLine{"2", "Livraison du matin"}, Art(9011, "6", "40"),
                    InvoiceLine{"", ""}, InvoiceLine{"5", "Sous-total"}});
    }
    static void handOver(TfrmRptFact_Consigne& v) {
        v.IdFact = 1;
        ASSERT_TRUE(v.DocumentExists());
    }
    // The detail rows of the page (number, designation, pack, quantity, price,
    // discount, amount; "" for a cell that prints nothing), top to bottom.
    static std::vector<QStringList> detailRows(const Page& p, bool packagingOnly = false) {
        const double heading = packagingOnly && Named(p, "lEmballages") ? Named(p, "lEmballages")->rect.top() : -1;
        std::vector<QStringList> rows;
        for (const Item* rule : p.allNamed(QStringLiteral("dRowRule"))) {
            const double bottom = rule->rect.center().y(), top = bottom - 19;
            if (top < heading) continue;
            QStringList row;
            for (const char* n : {"dbNo", "dbDesig", "dbColis", "dbQte", "dbPU", "dbRem", "dbTotal"}) {
                QString t;
                for (const Item* i : p.allNamed(QString::fromLatin1(n)))
                    if (i->rect.top() >= top - 0.5 && i->rect.top() < bottom) t = i->text;
                row << t;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // designation, held before, delivered, returned, remaining
    static std::vector<QStringList> packagingRows(const Page& p) {
        std::vector<QStringList> rows;
        for (const QStringList& r : detailRows(p, true)) rows.push_back({r[1], r[3], r[4], r[5], r[6]});
        return rows;
    }
};
} // namespace

TEST(PacksForTest, WholePacksByTheOneRuleOfEveryPackagingFigure) {
    struct Case {
        const char *qte, *cond;
        bool usePack;
        qint64 packs;
    } cases[] = {// by pack: the whole packs the units fill, a credit note's given back
                 {"24", "12", true, 2},
                 {"30", "12", true, 2},
                 {"6", "12", true, 0},
                 {"-30", "12", true, -2},
                 {"25.9", "12", true, 2},
                 {"12", "12.00", true, 1},
                 {"0", "12", true, 0},
                 // no pack size: no packs
                 {"5", "0", true, 0},
                 {"5", "", true, 0},
                 {"5", "abc", true, 0},
                 // quantities not by pack: the quantity is the packs, whole
                 {"30", "12", false, 30},
                 {"2.5", "1", false, 2},
                 {"-3", "12", false, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(PacksFor(Money::fromString(QString::fromLatin1(c.qte)), QString::fromLatin1(c.cond), c.usePack),
                  c.packs)
            << c.qte << " / " << c.cond << " " << c.usePack;
}

TEST_F(ConsigneTest, VoucherPrintsArticlesMoneyFooterAndPackagingAccount) {
    InvoiceHeader h;
    h.mtht = "1380";
    h.mttva = "262.20";
    addVoucherInvoice(h);
    struct Case {
        bool a5;
        const char* heldCaption;
    } cases[] = {{false, "Précéd."}, {true, "Précédent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a5);
        std::unique_ptr<TfrmRptFact_Consigne> v =
            c.a5 ? std::make_unique<TfrmRptFact_Consigne_A5>() : std::make_unique<TfrmRptFact_Consigne>();
        handOver(*v);
        const ReportPages pages = v->Pages();
        ASSERT_EQ(pages.count(), 1);
        const Page& p = pages.pages[0];
        EXPECT_EQ(pages.setup.paper, c.a5 ? Paper::A5 : Paper::A4);
        EXPECT_EQ(TextOf(p, "lClient"), QStringLiteral("500 : SARL CLIENT UN"));
        EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000123/2024"));
        // article rows: the two articles and the blank line, numbered; text and sub-total print nothing
        const auto rows = detailRows(p);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0], (QStringList{"1", "Limonade 1L", "", "24.00", "50.00", "5.00", "1 140.00"}));
        EXPECT_EQ(rows[1], (QStringList{"2", "Eau 1.5L", "", "6.00", "40.00", "", "240.00"})); // rate 0: empty
        EXPECT_EQ(rows[2], (QStringList{"3", "", "", "0.00", "0.00", "", "0.00"}));
        EXPECT_EQ(rows[3][0], QStringLiteral("1")); // the packaging rows count from 1 again
        // the money footer and the packaging section
        EXPECT_EQ(TextOf(p, "vProduit"), QStringLiteral("1 642.20"));
        EXPECT_EQ(TextOf(p, "vVersement"), QStringLiteral("0.00"));
        EXPECT_TRUE(p.findText(QStringLiteral("EMBALLAGES")));
        EXPECT_EQ(TextsOf(p, "cQte"), (QStringList{c.a5 ? "Qté" : "Quantité", QString::fromUtf8(c.heldCaption)}));
        EXPECT_EQ(TextsOf(p, "cPU").last(), QStringLiteral("Livré"));
        EXPECT_EQ(TextsOf(p, "cRem").last(), QStringLiteral("Rendu"));
        EXPECT_EQ(TextsOf(p, "cTotal").last(), QStringLiteral("Reste"));
        // crates: 5 opening + 2 sold before (30 bottles) - 3 returned; 2 + 1 delivered now (two
        // articles, one row); both rows opened by the opening balances: numbered 999, in packaging order
        const auto packs = packagingRows(p);
        ASSERT_EQ(packs.size(), 2u);
        EXPECT_EQ(packs[0], (QStringList{"Casier 12 bouteilles", "4", "3", "", "7"}));
        EXPECT_EQ(packs[1], (QStringList{"Caisse bois", "4", "0", "", "4"}));
    }
}

TEST_F(ConsigneTest, WorkTableRowsOfOneFill) {
    // no opening balance of crates: the invoice's first line opens their row
    exec("DELETE FROM SLD_EMB WHERE ID_EMB = 1");
    conn().Commit();
    addVoucherInvoice();
    TfrmRptFact_Consigne v;
    handOver(v);
    v.Pages();
    // the work table's rows are the printing connection's own: read there
    fb::Connection& printing = DM()->NARDEX;
    const QString own = QStringLiteral(" FROM CONSIGNE WHERE ATTACHMENT_ID = %1")
                            .arg(sqltest::scalar(printing,
                                                 QStringLiteral("SELECT CURRENT_CONNECTION FROM "
                                                                "RDB$DATABASE")));
    // one article row per invoice line, one packaging row per packaging
    EXPECT_EQ(sqltest::scalar(printing, QStringLiteral("SELECT COUNT(*)") + own + QStringLiteral(" AND TYPE_F = 0")),
              5);
    EXPECT_EQ(sqltest::text(printing,
                            QStringLiteral("SELECT LIST(ID_EMB || ':' || NUM || ':' || COALESCE(ID_ART1, 'null') || "
                                           "':' || QT_P || ':' || QT_EMB || ':' || QT_R, ' ')") +
                                own + QStringLiteral(" AND TYPE_F = 1")),
              QStringLiteral("1:1:9010:2:3:3 2:999:-1:4:0:0"));
}

TEST_F(ConsigneTest, PrintingAgainDoesNotRefill) {
    addVoucherInvoice();
    TfrmRptFact_Consigne v;
    handOver(v);
    const auto first = packagingRows(v.Pages().pages[0]);
    // a return recorded meanwhile: the preview prints the rows it computed
    exec(
        "INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, HFACT, NOFACT) VALUES (2, 500, '2024-03-13', "
        "'08:00:00', '00002')");
    exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (2, 2, 4)");
    conn().Commit();
    EXPECT_EQ(packagingRows(v.Pages().pages[0]), first);
    EXPECT_EQ(v.FillCount(), 1);
    // a new voucher computes them again
    TfrmRptFact_Consigne again;
    handOver(again);
    EXPECT_EQ(packagingRows(again.Pages().pages[0])[1], (QStringList{"Caisse bois", "0", "0", "", "0"}));
}

TEST_F(ConsigneTest, TwoConnectionsKeepTheirOwnRows) {
    addVoucherInvoice();
    addInvoice(2, InvoiceHeader(), {Art(9012, "7", "10")});
    // another workstation's voucher, filled on its own attachment
    TDM other(nullptr, false);
    other.NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
    TDM* mine = DM();
    SetDM(&other);
    TfrmRptFact_Consigne theirs;
    theirs.IdFact = 2;
    ASSERT_TRUE(theirs.DocumentExists());
    const auto theirRows = packagingRows(theirs.Pages().pages[0]);
    SetDM(mine);
    TfrmRptFact_Consigne ours;
    handOver(ours);
    const auto ourRows = packagingRows(ours.Pages().pages[0]);
    EXPECT_EQ(ourRows.size(), 2u);
    // their voucher prints again as it was: our fill neither deleted nor mixed its rows
    SetDM(&other);
    EXPECT_EQ(packagingRows(theirs.Pages().pages[0]), theirRows);
    const Page p = theirs.Pages().pages[0];
    EXPECT_EQ(TextsOf(p, "dbDesig").first(), QStringLiteral("Tomates"));
    EXPECT_EQ(TextsOf(p, "dbNo").size(), 3u); // one article, two packagings
    SetDM(mine);
}

TEST_F(ConsigneTest, BalanceAfterTheInvoiceIncludesItsOwnPayment) {
    InvoiceHeader h;
    h.mtht = "1000";
    h.mttva = "190";
    addVoucherInvoice(h);
    // the invoice's own payment row, a few seconds after it, and a later payment
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID, CHQ) VALUES "
        "(1, 500, '2024-03-15', '10:30:05', 500, 'F000123', 0)");
    exec(
        "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, ID, CHQ) VALUES "
        "(2, 500, '2024-03-16', '09:00:00', 300, 'R1', 0)");
    conn().Commit();
    struct Case {
        bool a5, oldBalance, printBalances;
    } cases[] = {
        {false, true, true}, {true, true, true}, {false, false, true}, {false, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("a5 %1 old %2 print %3").arg(c.a5).arg(c.oldBalance).arg(c.printBalances).toStdString());
        WC().PrintOldBalance = c.oldBalance;
        std::unique_ptr<TfrmRptFact_Consigne> v =
            c.a5 ? std::make_unique<TfrmRptFact_Consigne_A5>() : std::make_unique<TfrmRptFact_Consigne>();
        handOver(*v);
        v->PrintBalances = c.printBalances;
        const Page p = v->Pages().pages[0];
        const bool balances = c.oldBalance && c.printBalances;
        // the payment and what remains print always, as on the till voucher
        // with barcodes: 1 000.00 opening, 1 190.00 invoiced, 500.00 paid with
        // it; the later payment does not count
        EXPECT_EQ(TextOf(p, "vVersement"), QStringLiteral("500.00"));
        EXPECT_EQ(TextOf(p, "vReste"), QStringLiteral("1 690.00"));
        EXPECT_EQ(Named(p, "vSolde") != nullptr, balances);
        if (!balances) continue;
        EXPECT_EQ(TextOf(p, "vSolde"), QStringLiteral("1 000.00"));
        EXPECT_EQ(TextOf(p, "lSolde"), QStringLiteral("Solde précédent au 10/03/2024 : "));
    }
}

TEST_F(ConsigneTest, WithoutLineNumbersTheCodeAndDesignationMoveLeft) {
    addVoucherInvoice();
    WC().PrintLineNumbers = false;
    TfrmRptFact_Consigne v;
    handOver(v);
    for (int run = 0; run < 2; ++run) {
        const ReportPages pages = v.Pages();
        const Page& p = pages.pages[0];
        const double margin = MmToUnits(pages.setup.marginsMm.left());
        EXPECT_FALSE(Named(p, "dbNo"));
        EXPECT_NEAR(Named(p, "dbCode")->rect.left() - margin, 35, 0.01);
        EXPECT_NEAR(Named(p, "dbDesig")->rect.left() - margin, 75, 0.01);
        EXPECT_NEAR(Named(p, "dbDesig")->rect.width(), 350, 0.01);
        EXPECT_NEAR(Named(p, "shpTick")->rect.left() - margin, 4, 0.01);
    }
}

TEST_F(ConsigneTest, FailingFillRollsBackAndPrintsNothing) {
    addVoucherInvoice();
    TfrmRptFact_Consigne first;
    handOver(first);
    first.Pages();
    fb::Connection& printing = DM()->NARDEX;
    const qint64 before = sqltest::scalar(printing, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE"));
    ASSERT_GT(before, 0);
    // the engine refuses the wooden boxes' row
    exec("CREATE EXCEPTION E_NO_BOX 'Caisse refusée'");
    conn().Commit();
    exec(
        "CREATE TRIGGER CONSIGNE_TEST FOR CONSIGNE BEFORE INSERT AS BEGIN IF (NEW.ID_EMB = 2) THEN EXCEPTION "
        "E_NO_BOX; END");
    conn().Commit();
    QTemporaryDir dir;
    const QString file = dir.filePath("consigne.pdf");
    QString msg;
    EXPECT_EQ(RunPdfCommand({"TfrmRptFact_Consigne", "1", file}, &msg), 1);
    EXPECT_TRUE(msg.contains(QStringLiteral("Caisse refusée"))) << msg.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    // the earlier voucher's rows are as they were: the fill's deletion was rolled back too
    EXPECT_FALSE(DM()->NARDEX.InTransaction());
    EXPECT_EQ(sqltest::scalar(printing, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE")), before);
}

TEST_F(ConsigneTest, RowsDoNotOutliveTheirConnection) {
    addVoucherInvoice();
    // Three workstations print and end, one after the other.
    for (int i = 0; i < 3; ++i) {
        TDM station(nullptr, false);
        station.NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
        TDM* mine = DM();
        SetDM(&station);
        TfrmRptFact_Consigne v;
        handOver(v);
        v.Pages();
        EXPECT_EQ(sqltest::scalar(station.NARDEX, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE")), 7);
        SetDM(mine);
    }
    // What they computed went with them: a new connection finds no row.
    fb::Connection later;
    later.Open(db->path(), WC().DbUser, WC().DbPassword);
    EXPECT_EQ(sqltest::scalar(later, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE")), 0);
    // and a connection that prints again keeps one voucher's rows, not one per print
    TfrmRptFact_Consigne a, b;
    handOver(a);
    a.Pages();
    handOver(b);
    b.Pages();
    EXPECT_EQ(sqltest::scalar(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM CONSIGNE")), 7);
}

TEST_F(ConsigneTest, BothLayoutsRenderFromTheCommandLine) {
    addVoucherInvoice();
    QTemporaryDir dir;
    for (const char* layout : {"TfrmRptFact_Consigne", "TfrmRptFact_Consigne_A5"}) {
        const QString file = dir.filePath(QString::fromLatin1(layout) + ".pdf");
        QString msg;
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), "1", file, "PrintBalances=1"}, &msg), 0)
            << msg.toStdString();
        const QString text = PdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("EMBALLAGES"))) << layout;
        EXPECT_TRUE(text.contains(QStringLiteral("Casier 12 bouteilles"))) << layout;
        EXPECT_EQ(RunPdfCommand({QString::fromLatin1(layout), "55", dir.filePath("n.pdf")}, &msg), 1);
    }
}

TEST_F(ConsigneTest, PackagingNamesAreNotCrossedByARule) {
    addVoucherInvoice();
    TfrmRptFact_Consigne a4;
    handOver(a4);
    TfrmRptFact_Consigne_A5 a5;
    handOver(a5);
    for (TfrmRptFact_Consigne* v : {static_cast<TfrmRptFact_Consigne*>(&a4), static_cast<TfrmRptFact_Consigne*>(&a5)}) {
        SCOPED_TRACE(v->metaObject()->className());
        const Page p = v->Pages().pages[0];
        EXPECT_TRUE(TextsOf(p, "dbDesig").contains(QStringLiteral("Casier 12 bouteilles")));
        QStringList designations;
        for (const QString& m : TextMisfits(p))
            if (m.startsWith(QLatin1String("dbDesig "))) designations << m;
        EXPECT_TRUE(designations.isEmpty()) << designations.join(QLatin1Char('\n')).toStdString();
    }
}

// The A4 packaging voucher prints on Letter only when the slip paper setting
// names Letter; with the default setting (A5) and every other one, on A4.
TEST_F(ConsigneTest, TheA4FormFallsToLetterOnlyWhenTheSettingSaysLetter) {
    InvoiceHeader h;
    h.mtht = "1380";
    h.mttva = "262.20";
    addVoucherInvoice(h);
    const std::pair<int, Paper> cases[] = {
        {0, Paper::A4}, {1, Paper::A4}, {2, Paper::A4}, {3, Paper::Letter}, {4, Paper::A4}};
    for (const auto& [setting, paper] : cases) {
        SCOPED_TRACE(setting);
        WC().SlipPaper = setting;
        TfrmRptFact_Consigne v;
        handOver(v);
        EXPECT_EQ(v.Pages().setup.paper, paper);
    }
}
