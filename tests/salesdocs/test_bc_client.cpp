// The customer order: numbers of its own with ids shared with the delivery
// notes, totals of the lines after their discount, the print commands'
// hand-over, and the order form's page model (letterhead of the customer,
// filled and empty forms, rows fitted to the line count, sub-total rows, a
// missing logo) and its PDF through the command line's entry.
#include <QFile>
#include <QTemporaryDir>
#include "core/Settings.h"
#include "fb/Query.h"
#include "platform/IniFile.h"
#include "printing/URptBC_Client.h"
#include "sales/test_doc_fixture.h"
#include "salesdocs/UBC_Client.h"
#include "support/PdfFiles.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace salestest;
using namespace report;

namespace {

// Orders are written straight into the tables with header amounts of 0, so a total other than 0 in
// a window or a stored header was computed by the code under test. Windows and reports then open
// an order by its id, and the two text helpers read the printed pages back by item name.
class BcClient : public SalesTest {
protected:
    // The base set-up comes first: the updates below use its exec and its article, and an UPDATE
    // changes nothing unless the rows are already there.
    void SetUp() override {
        SalesTest::SetUp();
        exec(
            QStringLiteral("UPDATE FCL SET RC='16/00-1234', MF='0001', AI='77', TEL='021 11 22', "
                           "ACTIVITE='Alimentation' WHERE ID_CLIENT=1"));
        exec(QStringLiteral("UPDATE FART SET UM='U' WHERE ID_ART=%1").arg(article));
        // The dossier's own company prints on the order form as the supplier, while the customer's
        // name heads the page.
        WC().CompanyStatut = QStringLiteral("SARL NARDEX");
        WC().CompanyAddress = QStringLiteral("1 rue des Pins");
        WC().CompanyCity = QStringLiteral("BLIDA");
        WC().PrintVertLines = true;
        // Set to false so that a quantity of 2.5 prints as 2.50; the form test turns it on for its
        // last check of quantities.
        WC().PrintIntegerQty = false;
    }
    // Writes a header for customer 1, dated today, with its three amounts at 0. The lines are
    // added apart, and nothing here brings the header up to date with them.
    void order(qint64 id, const QString& no, const QString& nb = QString()) {
        exec(QStringLiteral("INSERT INTO FENT_C_CLT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT, MTTVA, MTREMISE, NB) "
                            "VALUES (%1, '%2', '%3', 1, 0, 0, 0, '%4')")
                 .arg(id)
                 .arg(no, d(today()), nb));
    }
    // ctl "1" article, "2" text, "5" sub-total, "" blank.
    void line(qint64 id, int num, const char* ctl, const char* qte = "1", const char* pu = "0", const char* tva = "0",
              const char* remise = "0", const char* desig = "") {
        // Only control "1" refers to the fixture's article. Text, sub-total and blank lines get
        // -1, which is also what the window's own inserts store.
        const bool art = QLatin1String(ctl) == QLatin1String("1");
        // Quantity, price and rates go into the statement as bare literals, so 1.2345 reaches the
        // database with all its decimals. The designation is read as UTF-8 because the tests give
        // it accents.
        exec(QStringLiteral("INSERT INTO FDET_C_CLT (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, CTL) "
                            "VALUES (%1, %2, %3, '%4', %5, %6, %7, %8, '%9')")
                 .arg(id)
                 .arg(num)
                 .arg(art ? article : -1)
                 .arg(QString::fromUtf8(desig), QLatin1String(qte), QLatin1String(pu), QLatin1String(tva),
                      QLatin1String(remise), QLatin1String(ctl)));
    }
    // One text for each item of that name on the page. Comparing the whole list checks the number
    // of printed cells as well as their words.
    static QStringList texts(const Page& p, const char* name) {
        QStringList r;
        for (const Item* i : p.allNamed(QLatin1String(name))) r << i->text;
        return r;
    }
    // A missing item and an empty one both give an empty string. Where the item itself must be
    // absent, as with the logo, the tests ask findNamed instead.
    static QString textOf(const Page& p, const char* name) {
        const Item* i = p.findNamed(QLatin1String(name));
        return i ? i->text : QString();
    }
};

} // namespace

// Orders and delivery notes draw ids from one generator but count their numbers apart: with note
// 500 numbered 00007 already there, the first order gets id 501 and number 00001.
TEST_F(BcClient, OrdersNumberOnTheirOwnAndTakeTheirIdsFromTheDeliveryNotesGenerator) {
    addHeader(QStringLiteral("FENT_L"), 500, QStringLiteral("00007"), today());
    exec(QStringLiteral("ALTER SEQUENCE GEN_ID_FENT_L RESTART WITH 500"));
    // Without a default customer the new order asks for one, which is why each pass below needs a
    // script for the picker.
    WC().DefaultClientId = -1;
    TfrmBC_Client w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Bon de Commande Client"));
    for (const char* expected : {"00001", "00002"}) {
        // Made anew in each pass, so each new order has its own script for the picker it opens.
        ModalScript modal; // the customer picker, cancelled
        w.btnNewClick();
        EXPECT_EQ(w.edNoFact->text(), QLatin1String(expected));
        // The picker was cancelled, so the customer is given by its code before the save.
        w.edCdClient->setText(QStringLiteral("1"));
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w.btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer le B.C Client ?")});
    }
    // The outcome is read from the table, ordered by id, so that ids, numbers and the zero
    // discount are checked together for both orders.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID_FACT || ':' || NOFACT || ':' || MTREMISE, ' ') FROM "
                                  "(SELECT * FROM FENT_C_CLT ORDER BY ID_FACT)")),
              QStringLiteral("501:00001:0.00 502:00002:0.00"));
    // The next delivery note's id follows the orders'.
    EXPECT_EQ(DM()->GenId(QStringLiteral("GEN_ID_FENT_L")), 503);
}

TEST_F(BcClient, TheTotalsTakeTheLinesAfterTheirDiscountAsTheGridShowsThem) {
    order(900, QStringLiteral("00001"));
    line(900, 1, "1", "10", "9.99", "19", "15");
    line(900, 2, "1", "2", "50", "9", "0");
    // A sub-total line between the articles must add nothing to the totals; it is also left out of
    // the list read from the grid.
    line(900, 3, "5");
    line(900, 4, "1", "3", "1.2345", "19", "10"); // a price of 4 decimals: 3 x 1.11
    TfrmBC_Client w;
    // The id is set before show, so the window opens on this order.
    w.IdFact = 900;
    w.show();
    UQueryModel* m = w.Grid->queryModel();
    QStringList shown;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, m->fieldIndex(QStringLiteral("CTL"))).toString() == QLatin1String("1"))
            shown << m->value(r, m->fieldIndex(QStringLiteral("LIB_TOTAL"))).value<Money>().toString(2);
    // Each net unit price cut to the cent, as the invoice counts it: 10 x 8.49.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("84.90"), QStringLiteral("100.00"), QStringLiteral("3.33")}));
    // HT 84.90 + 100.00 + 3.33; VAT 19 % of 88.23 cut (16.76) + 9 % of 100.
    EXPECT_EQ(w.lblHT->text(), QStringLiteral("188.23"));
    // 19 % of 88.23 is 16.7637, cut to 16.76, and 9 % of 100.00 is 9.00. The VAT is worked out on
    // the sum of each rate, not line by line.
    EXPECT_EQ(w.lblTVA->text(), QStringLiteral("25.76"));
    EXPECT_EQ(w.lblTTC->text(), QStringLiteral("213.99"));
    // Equal to TTC: no stamp duty is added to the order.
    EXPECT_EQ(w.lblTotAPayer->text(), QStringLiteral("213.99"));
    EXPECT_EQ(w.lClient->text(), QStringLiteral("CLIENT UN\nALGER")); // the address under the name
    // The header was inserted with zeros, so the amounts read back below were written by this
    // call.
    ASSERT_TRUE(w.WriteTotalsAndPaymentRow());
    // The header stores the net amount; its discount column stays 0.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE FROM FENT_C_CLT")),
              QStringLiteral("188.23|25.76|0.00"));
    // The line keeps its rate of 15 although the header's discount is 0; the reduction is already
    // inside the net amount.
    EXPECT_EQ(text(QStringLiteral("SELECT REMISE FROM FDET_C_CLT WHERE NUM=1")), QStringLiteral("15"));
    // In spite of the method's name, writing an order's totals leaves no row in FVCR.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR")), 0);
    // A changed header's save stores the same.
    exec(QStringLiteral("UPDATE FENT_C_CLT SET MTHT=0, MTTVA=0"));
    w.OpenDocument(w.IdFact); // read as it now stands: the save is over what it shows
    w.btnEditClick();
    // Typing in a field gives the header a change to save; the amounts set to 0 above must then be
    // computed again from the lines.
    typeInto(&w, QStringLiteral("edNB"), QStringLiteral("REMISES"));
    {
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w.btnSaveClick());
    }
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE FROM FENT_C_CLT")),
              QStringLiteral("188.23|25.76|0.00"));
}

TEST_F(BcClient, ThePrintCommandsHandTheLayoutTheOrderAndTheFormKind) {
    order(900, QStringLiteral("00001"));
    TfrmBC_Client w;
    w.IdFact = 900;
    w.show();
    std::vector<std::pair<qint64, int>> calls;
    // The hook is replaced by a recorder, so the commands can be run and their arguments compared.
    w.PreviewForm = [&](qint64 id, int filled) { calls.emplace_back(id, filled); };
    EXPECT_TRUE(w.mnPrintBC_Client->isEnabled());
    EXPECT_TRUE(w.mnPrintExcel->isEnabled());
    w.mnPrintBC_Client->trigger();
    w.mnPrintBC_Client_Empty->trigger();
    // Both commands pass the id of the order shown; 1 asks for the filled form and 0 for the empty
    // one, in the order they were triggered.
    EXPECT_EQ(calls, (std::vector<std::pair<qint64, int>>{{900, 1}, {900, 0}}));
}

TEST_F(BcClient, RowsOfTheFormFitTheLineCountByTheTable) {
    // The counts stand on both sides of the steps in the table. Row heights do not simply shrink
    // as lines are added: 28 lines give 18, and 29 give 25 again because the rule height changes
    // from 704 to 572 at the same point.
    const struct {
        int n, rule, row;
    } cases[] = {{0, 572, 22},  {23, 572, 22}, {24, 704, 20}, {27, 704, 19}, {28, 704, 18},
                 {29, 572, 25}, {32, 572, 23}, {33, 722, 23}, {40, 722, 22}, {69, 722, 21},
                 {71, 722, 20}, {74, 722, 20}, {75, 722, 23}, {78, 722, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const OrderFormFit f = OrderFormFitFor(c.n);
        EXPECT_EQ(f.ruleHeight, c.rule);
        EXPECT_EQ(f.rowHeight, c.row);
    }
}

TEST_F(BcClient, TheFilledFormCarriesTheCustomerTheNumberAndTheLinesTheEmptyOneNeither) {
    order(900, QStringLiteral("00012"), QStringLiteral("Livrer le matin"));
    // The four lines mix two articles, a text and a sub-total, so that numbering, designations,
    // quantities and row heights can each be told apart on one page.
    line(900, 1, "1", "3", "10", "19");
    line(900, 2, "2", "0", "0", "0", "0", "Emballage soigné");
    line(900, 3, "5");
    line(900, 4, "1", "2.5", "10", "19", "0", "Désignation changée");
    // A logo named with a folder is looked for by its base name in the dossier folder: absent, none prints.
    IniFile(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"))
        .WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("LOGO"), QStringLiteral("C:\\images\\logo.bmp"));
    TfrmRptBC_Client rpt;
    rpt.IdFact = 900;
    const ReportPages filled = rpt.Pages();
    ASSERT_EQ(filled.count(), 1);
    const Page& p = filled.pages[0];
    // The year has two digits, padded on the left: an exercise of 2005 would print as 05 and not
    // 5.
    const QString yy = QString::number(WC().ExerciseYear % 100).rightJustified(2, QLatin1Char('0'));
    EXPECT_EQ(textOf(p, "vNo"), QStringLiteral("00012/") + yy);
    EXPECT_EQ(textOf(p, "vDate"), today().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(textOf(p, "lStatut"), QStringLiteral("CLIENT UN"));
    EXPECT_EQ(textOf(p, "lActivite"), QStringLiteral("Alimentation"));
    EXPECT_EQ(textOf(p, "lRC"), QStringLiteral("R.C : 16/00-1234"));
    EXPECT_EQ(textOf(p, "lMF"), QStringLiteral("M.F : 0001"));
    EXPECT_EQ(textOf(p, "lTel"), QStringLiteral("Tél. : 021 11 22"));
    EXPECT_EQ(textOf(p, "lNomFour"), QStringLiteral("SARL NARDEX"));
    EXPECT_EQ(textOf(p, "lAdrFour"), QStringLiteral("1 rue des Pins, BLIDA"));
    EXPECT_EQ(textOf(p, "lNB"), QStringLiteral("Livrer le matin"));
    EXPECT_FALSE(p.findNamed(QStringLiteral("imgLogo")));
    // The article's own designation, never the line's; numbers count article lines only.
    EXPECT_EQ(texts(p, "dbNo"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts(p, "dbDesig"), (QStringList{"ARTICLE UN", "Emballage soigné", "ARTICLE UN"}));
    // Two quantities for four lines: the text line's stored 0 and the sub-total print none.
    EXPECT_EQ(texts(p, "dbQte"), (QStringList{"3.00", "2.50"}));
    EXPECT_EQ(texts(p, "dbUM"), (QStringList{"U", "U"}));
    // There is one such rule for each row, the text and sub-total rows included, so the distance
    // between two tops is the height of the upper row.
    const auto rows = p.allNamed(QStringLiteral("dRule0"));
    ASSERT_EQ(rows.size(), 4u);
    // Four lines fall in the table's first range, up to 23 lines, where a row is 22 high.
    EXPECT_DOUBLE_EQ(rows[1]->rect.top() - rows[0]->rect.top(), 22);
    EXPECT_DOUBLE_EQ(rows[3]->rect.top() - rows[2]->rect.top(), 30); // the sub-total row
    EXPECT_FALSE(p.findText(QStringLiteral("10.00"))); // no price
    // Whole quantities when the dossier says so.
    WC().PrintIntegerQty = true;
    // Pages is called again on the same report and takes up the changed setting. 2.5 prints as 2,
    // not 3.
    EXPECT_EQ(texts(rpt.Pages().pages[0], "dbQte"), (QStringList{"3", "2"}));

    // The same report and order are used again, so the differences below come from this switch
    // alone.
    rpt.Filled = 0;
    const ReportPages empty = rpt.Pages();
    const Page& e = empty.pages[0];
    // The order still has its four lines in the table; the empty form does not count them.
    EXPECT_EQ(rpt.LineCount(), 0);
    EXPECT_TRUE(textOf(e, "vNo").isEmpty());
    EXPECT_TRUE(textOf(e, "vDate").isEmpty());
    EXPECT_TRUE(texts(e, "dbDesig").isEmpty());
    // The customer, the supplier and the note stay on the empty form; only the number, the date
    // and the lines are left out.
    EXPECT_EQ(textOf(e, "lStatut"), QStringLiteral("CLIENT UN"));
    EXPECT_EQ(textOf(e, "lNomFour"), QStringLiteral("SARL NARDEX"));
    EXPECT_EQ(textOf(e, "lNB"), QStringLiteral("Livrer le matin"));
}

TEST_F(BcClient, FortyLinesPrintWithTheDeepRulesAndTheFormRendersThroughThePdfCommand) {
    order(900, QStringLiteral("00003"));
    for (int i = 1; i <= 40; ++i) line(900, i, "1", "1", "1", "19");
    TfrmRptBC_Client rpt;
    rpt.IdFact = 900;
    const ReportPages pages = rpt.Pages();
    // Read after Pages, which fits the rows to the order: 40 lines give 22, as in the table.
    EXPECT_EQ(rpt.RowHeight(), 22);
    ASSERT_GE(pages.count(), 2);
    EXPECT_EQ(rpt.LineCount(), 40);
    // The first row's rules reach down the deep frame (or to the page's foot).
    EXPECT_GT(pages.pages[0].allNamed(QStringLiteral("dRule35"))[0]->rect.height(), 572);
    EXPECT_FALSE(pages.pages[0].findNamed(QStringLiteral("lPage"))); // the page number from page 2 on
    EXPECT_TRUE(pages.pages[1].findNamed(QStringLiteral("lPage")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bc.pdf"));
    QString msg;
    // The arguments are the layout's class name, the order's id and the target file; 0 means that
    // the PDF was written.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptBC_Client"), QStringLiteral("900"), file}, &msg), 0)
        << msg.toStdString();
    ASSERT_TRUE(QFile::exists(file));
    const QString t = PdfText(file);
    EXPECT_TRUE(t.contains(QStringLiteral("CLIENT UN")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fournisseur")));
    // There is no order 901. The file of the earlier call is still on disk, so its presence would
    // prove nothing and the return code is what tells.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptBC_Client"), QStringLiteral("901"), file}, &msg), 1);
}

TEST_F(BcClient, ExtrasInsertSubTotalAndBlankLinesAtTheCurrentLineWithoutComputingTotals) {
    order(900, QStringLiteral("00001"));
    for (int i = 1; i <= 3; ++i) line(900, i, "1", "1", "10", "19");
    TfrmBC_Client w;
    w.IdFact = 900;
    w.show();
    w.LocateLine(2);
    w.mnInsS_Tot->trigger();
    EXPECT_EQ(w.CurrentLineNum(), 2);
    w.mnInsBlankLine->trigger();
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || COALESCE(CTL, '') || ':' || "
                                  "COALESCE(DESIG, ''), '|') FROM (SELECT * FROM FDET_C_CLT ORDER BY NUM)")),
              QStringLiteral("1:7:1:|2:-1::|3:-1:5:            S/TOTAL|4:7:1:|5:7:1:"));
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT FROM FENT_C_CLT")), QStringLiteral("0")); // no computation
}

TEST_F(BcClient, ExtrasAreRefusedWithoutTheWriteRight) {
    order(900, QStringLiteral("00001"));
    line(900, 1, "1", "1", "10", "19");
    // The right is taken away before the window is made, so the window has no earlier state in
    // which it was allowed.
    denyWrite(QStringLiteral("mnBC_C"));
    TfrmBC_Client w;
    w.IdFact = 900;
    w.show();
    MsgBoxScript box;
    w.mnInsS_Tot->trigger();
    w.mnInsBlankLine->trigger();
    // One refusal for each command, and the count below shows that neither inserted a line.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_C_CLT")), 1);
}

TEST_F(BcClient, DeletingAnOrderLineGivesNoQuotaBackForTheOrderTookNone) {
    order(900, QStringLiteral("00001"));
    line(900, 1, "1", "3", "10", "19");
    // A used quota of 10 is put in by hand. Handing back the line's 3 would change it, so the same
    // 10 afterwards shows that deleting leaves the quota alone.
    exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, %1, 20, 10)")
             .arg(article));
    TfrmBC_Client w;
    w.IdFact = 900;
    w.show();
    w.LocateLine(1);
    // The deletion asks for confirmation, and the answer is yes.
    MsgBoxScript box({mrYes});
    w.btnDelLineClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_C_CLT")), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), QStringLiteral("10"));
}
