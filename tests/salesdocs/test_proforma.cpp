// The pro-forma editor driven as a user drives it: its totals under both
// discount settings, stamp duty by payment mode, the references the mode
// empties, the sort that numbers the lines again; and its confirmation into a
// sales invoice: header, lines, numbering, stock, year, rights, and a failure
// that leaves nothing behind.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include "platform/Format.h"
#include "documents/DocOpeners.h"
#include "sales/UGetProf.h"
#include "salesdocs/ProformaConfirm.h"
#include "salesdocs/RegisterProforma.h"
#include "salesdocs/UFactProf.h"
#include "test_prof_fixture.h"

using namespace proftest;

namespace {

// The tests store a pro-forma in FENT_P and FDET_P, then either drive the editor or call the
// confirmation directly, and compare the invoice rows in FENT, FDET and FVCR. Helpers join rows
// into one text with "|" between fields, so that one comparison covers a whole header or all
// lines.
class Proforma : public ProfTest {
protected:
    std::unique_ptr<TFrmFactProf> open(qint64 id) {
        auto w = std::make_unique<TFrmFactProf>();
        // The id and FromList are set before show(), so that the window has its pro-forma by the
        // time the tests read its labels.
        w->IdFact = id;
        w->FromList = true;
        w->show();
        return w;
    }
    // The order is gross, discount, net, VAT, total with VAT, stamp duty and amount to pay. The
    // expected lists in the totals test follow the same order.
    QStringList band(TFrmFactProf& w) {
        return {w.lblHTBrut->text(), w.lblRem->text(),    w.lblHT->text(),       w.lblTVA->text(),
                w.lblTTC->text(),    w.lblTimbre->text(), w.lblTotAPayer->text()};
    }
    // Pro-forma 501 "00001" of customer 1: a text line, article 7 (2 x 500.00
    // at 19 %, oil tax 1.50 a unit) and article 8 (3 x 9.99, 10 % off, 7 %).
    void threeLines(int mp = 0, const char* remise = "0") {
        // Bank and cheque references are stored whatever the mode, even for cash, so that the
        // confirmation can be seen to leave them out of a cash invoice.
        addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, mp, remise, QStringLiteral("BNA"),
                      QStringLiteral("77"));
        // A text line has article -1, CTL "2" and zero amounts: it adds nothing to the totals but
        // must still be copied in its place.
        addProLine(QStringLiteral("FDET_P"), 501, 1, -1, "0", "0", "0", "0", "2", "0", QStringLiteral("Chantier nord"));
        addProLine(QStringLiteral("FDET_P"), 501, 2, 7, "2", "500", "19", "0", "1", "1.5");
        addProLine(QStringLiteral("FDET_P"), 501, 3, 8, "3", "9.99", "7", "10");
    }
    QString invoiceHeader(qint64 id) {
        // COALESCE is needed because joining a null with || makes the whole text null, which would
        // hide the other fields.
        return text(QStringLiteral("SELECT NOFACT || '|' || DFACT || '|' || ID_CLIENT || '|' || MP || '|' || "
                                   "COALESCE(BNQ, '') || '|' || COALESCE(CHQ, '') || '|' || AVOIR || '|' || MTHT || "
                                   "'|' || MTTVA || '|' || MTREMISE || '|' || MTTMB || '|' || MT_TH || '|' || "
                                   "TYPE_REM || '|' || ID_CHAUF FROM FENT WHERE ID_FACT=%1")
                        .arg(id));
    }
    QString invoiceLines(qint64 id) {
        QStringList out;
        // Ordered by NUM so that the text is stable from run to run. The loop below reads 11
        // fields by position and must follow this column list if it changes.
        fb::Query q(conn(),
                    QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, "
                                   "TX_HUILE, TRIM(DESIG) FROM FDET WHERE ID_FACT=:ID ORDER BY NUM"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList f;
            for (int i = 0; i < 11; ++i) f << q.FieldByIndex(i).AsString();
            out << f.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }
    // Goes past the window, so its questions "confirm?" and "show the invoice?" are not asked;
    // just those of the confirmation itself remain, such as the one on stock.
    std::optional<ConfirmedInvoice> confirm(qint64 id = 501) { return ConfirmProforma(*DM(), id, today()); }
};

} // namespace

TEST_F(Proforma, TotalsFollowTheDiscountSettingAndTheMode) {
    // A stamp duty of 1 % of the total with VAT, easy to follow in the expected figures.
    WC().StampFormula = QStringLiteral("TTC*1/100");
    struct Case {
        bool asAmount;
        const char* remise;
        int mp;
        QStringList band;
    };
    // 2 x 500.00 at 19 % alone.
    const Case cases[] = {
        {true, "100", 2, {"1 000.00", "100.00", "900.00", "190.00", "1 090.00", "0.00", "1 090.00"}},
        {false, "10", 2, {"1 000.00", "100.00", "900.00", "171.00", "1 071.00", "0.00", "1 071.00"}},
        {false, "10", 0, {"1 000.00", "100.00", "900.00", "171.00", "1 071.00", "10.71", "1 081.71"}},
        {false, "10", 1, {"1 000.00", "100.00", "900.00", "171.00", "1 071.00", "0.00", "1 071.00"}},
    };
    for (const Case& c : cases) {
        // Each case stores its pro-forma again under the same id 501, so the rows of the previous
        // case must go first.
        exec(QStringLiteral("DELETE FROM FDET_P"));
        exec(QStringLiteral("DELETE FROM FENT_P"));
        // The pro-forma was saved under the setting: it keeps that type, and
        // the setting switched since changes nothing.
        WC().GlobalDiscountAsAmount = !c.asAmount;
        addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, c.mp, c.remise);
        // addDiscounted does not set TYPE_REM, so it is written here: "G" for an amount, "T" for a
        // percentage.
        exec(QStringLiteral("UPDATE FENT_P SET TYPE_REM='%1'").arg(c.asAmount ? QLatin1Char('G') : QLatin1Char('T')));
        addProLine(QStringLiteral("FDET_P"), 501, 1, 7, "2", "500");
        auto w = open(501);
        EXPECT_EQ(band(*w), c.band) << c.asAmount << " " << c.mp;
        // Its discount is labelled by that type.
        auto* caption = w->findChild<QLabel*>(QStringLiteral("lblRemise"));
        EXPECT_EQ(caption ? caption->text() : QStringLiteral("<none>"),
                  c.asAmount ? QStringLiteral("Remise : ") : QStringLiteral("Remise  % : "));
    }
    // A line discount lowers the VAT base through the cut net price.
    exec(QStringLiteral("DELETE FROM FDET_P"));
    // 9.99 less 10 % is 8.991, cut to 8.99; three of them make 26.97. Against the gross 29.97 the
    // discount shown is 3.00. The header of the last case stays in place, with its own discount
    // set to 0 below.
    addProLine(QStringLiteral("FDET_P"), 501, 1, 8, "3", "9.99", "0", "10");
    WC().GlobalDiscountAsAmount = false;
    exec(QStringLiteral("UPDATE FENT_P SET REMISE=0"));
    auto w = open(501);
    EXPECT_EQ(w->lblHTBrut->text(), QStringLiteral("29.97"));
    EXPECT_EQ(w->lblRem->text(), QStringLiteral("3.00"));
    EXPECT_EQ(w->lblHT->text(), QStringLiteral("26.97"));
}

TEST_F(Proforma, ASixthRateIsReportedAndOpensWithoutVatOnIt) {
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 2);
    addProLine(QStringLiteral("FDET_P"), 501, 1, -1, "0", "0", "0", "0", "2");
    const char* rates[] = {"7", "9", "13", "17", "19"};
    // Five more rates after the text line's 0 %, each on a base of 100, so that a rate's VAT
    // equals the rate itself and a lost one is easy to spot.
    for (int i = 0; i < 5; ++i) addProLine(QStringLiteral("FDET_P"), 501, i + 2, 7, "1", "100", rates[i]);
    // Set up before the window opens, because the message comes while the pro-forma is being
    // loaded.
    MsgBoxScript box;
    auto w = open(501);
    ASSERT_FALSE(box.texts().isEmpty());
    EXPECT_EQ(box.texts().first(), kVatOverflowMessage);
    // The text line took the 0 % slot: the 19 % line is the sixth rate.
    EXPECT_EQ(w->lblTVA->text(), QStringLiteral("46.00"));
}

TEST_F(Proforma, SaveEmptiesTheReferencesOfAModeWithoutThemAndStoresTheStampDuty) {
    WC().StampFormula = QStringLiteral("TTC*1/100");
    // Starts in mode 1 with both references filled, so that the change to mode 0 has something to
    // empty.
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 1, "0", QStringLiteral("BNA"),
                  QStringLiteral("123"));
    addProLine(QStringLiteral("FDET_P"), 501, 1, 7, "1", "1000");
    auto w = open(501);
    // The window opens for reading; editing has to be switched on before the mode or the payment
    // terms are changed.
    w->btnEditClick();
    EXPECT_TRUE(w->edBnq->isEnabled());
    w->cmbMP->setCurrentIndex(0);
    EXPECT_FALSE(w->edBnq->isEnabled());
    // 1000 at 19 % comes to 1190.00, of which 1 % is 11.90. The label follows the new mode at
    // once, before any save.
    EXPECT_EQ(w->lblTimbre->text(), QStringLiteral("11.90"));
    // The spaces around the text are trimmed on saving, as the stored value below shows.
    typeInto(w.get(), QStringLiteral("edModPmt"), QStringLiteral("  30 jours  "));
    {
        MsgBoxScript box({mrYes});
        EXPECT_TRUE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer la Proforma ?")});
    }
    EXPECT_EQ(text(QStringLiteral("SELECT MP || '|' || COALESCE(BNQ, '') || '|' || COALESCE(CHQ, '') || '|' || MTTMB "
                                  "|| '|' || MOD_PMT || '|' || MTHT FROM FENT_P")),
              QStringLiteral("0|||11.90|30 jours|1000.00"));
    w->btnEditClick();
    // Back to a mode without stamp duty: the save must write 0.00 over the 11.90 stored by the
    // previous one.
    w->cmbMP->setCurrentIndex(2);
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(text(QStringLiteral("SELECT MTTMB || '' FROM FENT_P")), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0); // a pro-forma has no payment row
}

TEST_F(Proforma, SortingByAColumnNumbersTheLinesAgainInThatOrder) {
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 2);
    addProLine(QStringLiteral("FDET_P"), 501, 1, 7, "5", "10");
    addProLine(QStringLiteral("FDET_P"), 501, 2, 8, "1", "10");
    // The numbers skip 3 on purpose: sorting must close the gap as well as change the order.
    addProLine(QStringLiteral("FDET_P"), 501, 4, 7, "3", "10");
    auto w = open(501);
    w->SortLinesBy(QStringLiteral("LIB_QTE"));
    // Read from the table straight after the sort, without a save: the new numbers are stored at
    // once. Quantities 5, 1, 3 become 1, 3, 5 under the numbers 1 to 3.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CAST(QTE AS INTEGER), ',') FROM (SELECT NUM, QTE FROM "
                                  "FDET_P ORDER BY NUM)")),
              QStringLiteral("1:1,2:3,3:5"));
    w->SortLinesBy(QStringLiteral("LIB_QTE")); // again: descending
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CAST(QTE AS INTEGER), ',') FROM (SELECT NUM, QTE FROM "
                                  "FDET_P ORDER BY NUM)")),
              QStringLiteral("1:5,2:3,3:1"));
}

TEST_F(Proforma, ConfirmingMakesAnInvoiceWithItsPaymentRowAndLeavesTheProformaAsItIs) {
    WC().StampFormula = QStringLiteral("TTC*1/100");
    // With 0 the stock raises no question and drops no line, so the scripted answers are used by
    // the window's own two questions.
    WC().StockShortageAction = 0;
    threeLines(0);
    // Taken before the window opens and compared after the confirmation, to show that the
    // pro-forma's lines are left alone.
    const QString before = text(QStringLiteral("SELECT LIST(NUM || ID_ART || QTE) FROM FDET_P"));
    auto w = open(501);
    EXPECT_TRUE(w->btnConfirm->isEnabled());
    // The answers are used in the order the questions come: Yes to confirming, No to showing the
    // new invoice.
    MsgBoxScript box({mrYes, mrNo});
    const qint64 id = w->btnConfirmClick();
    ASSERT_GT(id, 0);
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Confirmer la facture proforma ?"),
                           QStringLiteral("Voulez-vous afficher la nouvelle facture ?")}));
    // Mode "Espèce" keeps no bank references; the oil tax comes along, so the
    // invoice comes to what the pro-forma comes to.
    EXPECT_EQ(invoiceHeader(id),
              QStringLiteral("000001|") + salestest::d(today()) +
                  QStringLiteral("|1|0|||1|1029.97|191.88|3.00|12.19|3.00|T|-1"));
    // Gross 1029.97 less 3.00 is 1026.97. VAT is 190.00 plus 7 % of 26.97 cut to 1.88, so 191.88,
    // giving 1218.85. Stamp duty is 1 % of that, 12.19, and the oil tax 2 x 1.50 = 3.00, added
    // after the stamp duty: 1234.04 in all.
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 234.04"));
    EXPECT_EQ(invoiceLines(id),
              QStringLiteral("1|-1|0|0|0|0|1|2|-1|0|Chantier nord;2|7|2|500|19|0|1|1|-1|1.5|;"
                             "3|8|3|9.99|7|10|1|1|-1|0|"));
    // The payment row's id is "F" followed by the invoice number, and its amount is the full sum
    // due, oil tax and stamp duty included.
    EXPECT_EQ(text(QStringLiteral("SELECT MONTANT || '|' || LIBELLE FROM FVCR WHERE ID='F000001'")),
              QStringLiteral("1234.04|Pmt Fact. N° 000001 du ") + FormatDate(today()));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ID_ART || QTE) FROM FDET_P")), before);
    // Twice: a second invoice under the next number.
    MsgBoxScript again({mrYes, mrNo});
    // A pro-forma is not used up by its confirmation: the button works again and makes a separate
    // invoice.
    const qint64 second = w->btnConfirmClick();
    EXPECT_NE(second, id);
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT=%1").arg(second)), QStringLiteral("000002"));
    EXPECT_EQ(count(QStringLiteral("FENT_P")), 1);
}

// Every line the invoice receives is a line of a sale (AVOIR 1), whatever its
// kind: the invoice's own lines read it so, text and sub-total lines included.
TEST_F(Proforma, ConfirmingWritesEveryCopiedLineWithTheSignOfASale) {
    WC().StockShortageAction = 0;
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 2);
    struct Line {
        qint64 art;
        const char* qte;
        const char* pu;
        const char* ctl;
        const char* desig;
    };
    // One line of each kind, in an order that puts text both before and after the article and the
    // sub-total, so the sign cannot depend on the neighbouring line.
    const Line lines[] = {
        {-1, "0", "0", "2", "Chantier nord"}, // text
        {7, "2", "500", "1", ""}, // article
        {-1, "0", "0", "5", "S/TOTAL"}, // sub-total
        {-1, "0", "0", "", ""}, // blank
        {-1, "0", "0", "2", "Livraison lundi"}, // text after the sub-total
    };
    int num = 0;
    for (const Line& l : lines)
        addProLine(QStringLiteral("FDET_P"), 501, ++num, l.art, l.qte, l.pu, "19", "0", l.ctl, "0",
                   QString::fromUtf8(l.desig));
    auto w = open(501);
    MsgBoxScript box({mrYes, mrNo});
    const qint64 id = w->btnConfirmClick();
    ASSERT_GT(id, 0);
    // Each line gives its number, CTL and AVOIR. The blank line has an empty CTL and reads "4::1";
    // COALESCE keeps a null there from wiping out that line's whole entry.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(R, ',') FROM (SELECT NUM || ':' || COALESCE(TRIM(CTL), '') || ':' || "
                                  "AVOIR AS R FROM FDET WHERE ID_FACT=%1 ORDER BY NUM)")
                       .arg(id)),
              QStringLiteral("1:2:1,2:1:1,3:5:1,4::1,5:2:1"));
}

TEST_F(Proforma, ConfirmedInvoicesFollowTheDailyNumberAndTheDefaultDepot) {
    WC().DocNumberFormat = 1;
    exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (3, 'DEPOT TROIS')"));
    exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=3")); // its id from a generator: 3 here
    salestest::SetDefaultDepot(conn(), 3);
    WC().StockShortageAction = 0;
    threeLines(2);
    // Gives the general numbering a last number to follow: 000041 leads to 000042.
    addInvoice(900, QStringLiteral("000041"), today());
    const auto made = confirm();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->number, QStringLiteral("000042"));
    // The daily number is month and day followed by a three-digit counter, for example 0305001 on
    // 5 March. It starts at 001 although an invoice of today already exists with a general number
    // alone.
    EXPECT_EQ(made->daily, today().toString(QStringLiteral("MMdd")) + QStringLiteral("001"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT1 FROM FENT WHERE ID_FACT=%1").arg(made->id)), made->daily);
    // The text line has no depot and gets -1, while both article lines get the default depot 3.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID_DEPOT) FROM (SELECT ID_DEPOT FROM FDET WHERE ID_FACT=%1 ORDER BY "
                                  "NUM)")
                       .arg(made->id)),
              QStringLiteral("-1,3,3"));
    // "Terme" without a payment on account: no payment row, as for any invoice.
    EXPECT_EQ(count(QStringLiteral("FVCR")), 0);
}

TEST_F(Proforma, TheStockOfEachArticleIsCheckedOnItsCumulatedQuantity) {
    // Article 8 has 5: two lines of 3 are each within the stock, not together.
    struct Case {
        int action;
        std::deque<int> answers;
        QString lines; // ID_ART of the copied lines, by NUM
        int questions;
    };
    const Case cases[] = {
        {1, {}, QStringLiteral("1:-1,2:8,3:7"), 0},
        {2, {mrNo}, QStringLiteral("1:-1,2:8,3:7"), 1},
        {2, {mrYes}, QStringLiteral("1:-1,2:8,3:8,4:7"), 1},
        {0, {}, QStringLiteral("1:-1,2:8,3:8,4:7"), 0},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        exec(QStringLiteral("DELETE FROM FDET_P"));
        exec(QStringLiteral("DELETE FROM FENT_P"));
        // Each case must start from the same 5 in stock, whatever the invoice of the previous case
        // did to it.
        exec(QStringLiteral("UPDATE FART SET QT_ST=5 WHERE ID_ART=8"));
        WC().StockShortageAction = c.action;
        addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 2);
        addProLine(QStringLiteral("FDET_P"), 501, 1, -1, "0", "0", "0", "0", "2", "0", QStringLiteral("titre"));
        addProLine(QStringLiteral("FDET_P"), 501, 2, 8, "3", "10");
        addProLine(QStringLiteral("FDET_P"), 501, 3, 8, "3", "10");
        addProLine(QStringLiteral("FDET_P"), 501, 4, 7, "1", "10");
        MsgBoxScript box(c.answers);
        const auto made = confirm();
        ASSERT_TRUE(made) << c.action;
        // One question at most, though article 8 stands on two lines: the first 3 fit within the 5
        // and just the second 3 pass it.
        EXPECT_EQ(int(box.calls.size()), c.questions) << c.action;
        if (c.questions) {
            EXPECT_EQ(box.texts().first(),
                      QStringLiteral("ARTICLE HUIT\r\rLa Quantité en stock est insuffisante !\r"
                                     "Voulez-vous, tout de même, facturer ?"));
        }
        EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART, ',') FROM (SELECT NUM, ID_ART FROM FDET "
                                      "ORDER BY NUM)")),
                  c.lines)
            << c.action;
        // The header totals are those of the copied lines.
        EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(MTHT AS INTEGER) FROM FENT")),
                  c.lines.count(QLatin1Char(':')) == 3 ? 40 : 70)
            << c.action;
    }
}

TEST_F(Proforma, ConfirmationIsRefusedOutsideTheYearAndWithoutTheRights) {
    threeLines(0);
    {
        MsgBoxScript box;
        // A date outside the exercise gives a message and an empty result, whereas a refused right
        // below throws SilentAbort. A caller has to handle both.
        EXPECT_FALSE(ConfirmProforma(*DM(), 501, QDate(today().year() + 1, 1, 2)));
        EXPECT_EQ(box.texts(),
                  QStringList{QStringLiteral("La date facture ne correspond pas à l'exercice en cours !")});
    }
    // The right to write is needed on both objects. T_SECUR is emptied in each round so that just
    // one of them is denied at a time.
    for (const char* object : {"mnListProf", "mnFact"}) {
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        denyWrite(QLatin1String(object));
        MsgBoxScript box;
        EXPECT_THROW(confirm(), SilentAbort) << object;
        EXPECT_EQ(box.texts(), QStringList{salestest::kDenied}) << object;
    }
    // The three counts are added because none can be negative: a sum of 0 means that no header,
    // line or payment row was written.
    EXPECT_EQ(count(QStringLiteral("FENT")) + count(QStringLiteral("FDET")) + count(QStringLiteral("FVCR")), 0);
}

TEST_F(Proforma, AFailureInsideTheConfirmationLeavesNothingBehind) {
    WC().StockShortageAction = 0;
    threeLines(0);
    // The fault strikes at the third line, when the invoice is already partly written, so the test
    // shows that the earlier rows are taken back too.
    failInsertInto(QStringLiteral("FDET"), QStringLiteral("NEW.NUM = 3"));
    MsgBoxScript box;
    EXPECT_ANY_THROW(confirm());
    EXPECT_EQ(count(QStringLiteral("FENT")) + count(QStringLiteral("FDET")) + count(QStringLiteral("FVCR")), 0);
    // The next confirmation goes through once the fault is gone.
    exec(QStringLiteral("DROP TRIGGER T_TEST_FAIL"));
    const auto made = confirm();
    ASSERT_TRUE(made);
    // The failed attempt did not use up a number: the next invoice still gets the first one, with
    // no gap in the numbering.
    EXPECT_EQ(made->number, QStringLiteral("000001"));
    EXPECT_EQ(count(QStringLiteral("FDET")), 3);
}

TEST_F(Proforma, TheWindowOpensTheNewInvoiceThroughItsOpener) {
    WC().StockShortageAction = 0;
    threeLines(2);
    qint64 opened = 0;
    // Stands in for the invoice window: it notes the id it is given and opens nothing. The id
    // starts at 0, so an opener that was not called would fail the comparison at the end.
    RegisterDocOpener(QStringLiteral("FENT"), [&opened](QWidget*, qint64 id) {
        opened = id;
        return false;
    });
    auto w = open(501);
    // The second Yes asks for the new invoice to be shown, which is what leads to the opener.
    MsgBoxScript box({mrYes, mrYes});
    const qint64 id = w->btnConfirmClick();
    EXPECT_GT(id, 0);
    EXPECT_EQ(opened, id);
}

TEST_F(Proforma, TheInvoicesProformaPickerOpensAProformaInItsEditor) {
    threeLines(2);
    // The menu's registration comes before the picker is used, since the test expects the
    // pro-forma editor to open from the picker.
    RegisterProformaMenu();
    TfrmGetProf picker;
    // The kind and the customer are set before show(), as the list must already hold this
    // customer's single pro-forma on the next check.
    picker.Kind = QStringLiteral("P");
    picker.IdClient = 1;
    picker.show();
    ASSERT_EQ(picker.grdDocs->rowCount(), 1);
    // The view action works on the current row, so one has to be chosen before it is triggered.
    picker.grdDocs->setCurrentCell(0, 0);
    qint64 shownId = 0;
    // Runs in place of the user while the dialog is open: it reads the id the editor was given and
    // closes it as rejected. The cast leaves the id at 0 if another dialog appears.
    ModalScript modal({[&shownId](QDialog* d) {
        if (auto* w = qobject_cast<TFrmFactProf*>(d)) shownId = w->IdFact;
        return int(QDialog::Rejected);
    }});
    picker.mnView->trigger();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("FrmFactProf")});
    EXPECT_EQ(shownId, 501);
}

// A pro-forma saved with its discount as an amount becomes an invoice that
// keeps that type and that amount, whatever the setting says when it is
// confirmed.
TEST_F(Proforma, AConfirmedInvoiceKeepsTheProformasDiscountType) {
    WC().StockShortageAction = 0;
    // Set against the stored type "G": if the confirmation read the setting, 100 would be taken as
    // a percentage.
    WC().GlobalDiscountAsAmount = false;
    addDiscounted(QStringLiteral("FENT_P"), 501, QStringLiteral("00001"), 1, 2, "100");
    exec(QStringLiteral("UPDATE FENT_P SET TYPE_REM='G'"));
    addProLine(QStringLiteral("FDET_P"), 501, 1, 7, "2", "500");
    auto w = open(501);
    // 1000.00 less 100.00 is 900.00, and the VAT stays 190.00 on the full 1000.00, so 1090.00 is
    // due. Mode 2 adds no stamp duty.
    EXPECT_EQ(w->lblTotAPayer->text(), QStringLiteral("1 090.00"));
    MsgBoxScript box({mrYes, mrNo});
    const qint64 id = w->btnConfirmClick();
    ASSERT_GT(id, 0);
    // MTHT holds the total before the discount, which stands apart in MTREMISE, so 1000.00 is
    // expected here and not 900.00.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE || '|' || TYPE_REM FROM FENT "
                                  "WHERE ID_FACT=%1")
                       .arg(id)),
              QStringLiteral("1000.00|190.00|100.00|G"));
}
