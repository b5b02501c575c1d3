// What the purchase-side lists will ask of the same window, configured over
// the purchase table: a row limit, the running total of the period beyond it,
// a restriction by the first letters of the supplier typed into the grid, the
// text colour by payment mode with credit notes on yellow, and the filter's
// credit-note choice.
#include <QLabel>
#include <QTest>
#include "documents/UFilterFact.h"
#include "support/TestEnv.h"
#include "test_doc_list_fixture.h"
#include "ui/UDBGrid.h"

using namespace doclisttest;

namespace {

class DocListPurchaseShape : public DocListTest {
protected:
    void SetUp() override {
        DocListTest::SetUp();
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (51, 'ABC FOURNITURES')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (52, 'XYZ SARL')"));
        const struct {
            int id;
            const char* no;
            int four, mp, avoir;
            const char* ht;
        } rows[] = {{1, "000001", 51, 0, 1, "100"},
                    {2, "000002", 52, 1, 1, "200"},
                    {3, "000003", 51, 2, -1, "-50"},
                    {4, "000004", 52, 3, 1, "400"}};
        for (const auto& r : rows)
            exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, MTHT, MTTVA, MT_TH, "
                                "MTREMISE, MTTMB) VALUES (%1, '%2', '%3', %4, %5, %6, %7, 0, 1, 0, 0)")
                     .arg(r.id)
                     .arg(QLatin1String(r.no), salestest::d(monthStart()))
                     .arg(r.four)
                     .arg(r.mp)
                     .arg(r.avoir)
                     .arg(QLatin1String(r.ht)));
    }
    static DocListConfig purchases() {
        DocListConfig c;
        c.objectName = QStringLiteral("frmListHa");
        c.caption = QStringLiteral("Listing des achats");
        c.headerTable = QStringLiteral("FENT_H");
        c.detailTable = QStringLiteral("FDET_H");
        c.select = QStringLiteral(
            "SELECT FIRST 3 ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR, (MTHT+MTTVA+MT_TH-MTREMISE+MTTMB) AS TOT, "
            "(SELECT P.NOM FROM FFR P WHERE P.ID_FOUR=FENT_H.ID_FOUR) AS NOM FROM FENT_H");
        c.rowLimit = 3;
        c.amountExpr = QStringLiteral("(MTHT+MTTVA+MT_TH+MTTMB-MTREMISE)");
        c.columns = {{QStringLiteral("NOFACT"), QStringLiteral("No Fact.")},
                     {QStringLiteral("NOM"), QStringLiteral("Fournisseur")},
                     {QStringLiteral("TOT"), QStringLiteral("Total T.T.C")}};
        c.supplierSide = true;
        c.countSuffix = QStringLiteral(" Factures");
        c.applyPaymentMode = true;
        c.creditNoteChoice = true;
        c.runningTotalExpr = QStringLiteral("MTHT+MTTVA+MTTMB-MTREMISE");
        c.partyNameTyping = true;
        c.paint = DocListConfig::Paint::PaymentMode;
        return c;
    }
    static QColor role(TfrmDocList& w, int row, int r) {
        auto* m = w.List->grid()->model();
        return m->data(m->index(row, 0), r).value<QColor>();
    }
};

} // namespace

TEST_F(DocListPurchaseShape, LimitTotalTypingAndColoursFollowTheConfiguration) {
    TfrmDocList w(purchases());
    show(w);
    EXPECT_EQ(ids(w), (QStringList{"4", "3", "2"})); // the three highest numbers
    EXPECT_EQ(w.panel(1)->text(), QStringLiteral("3 Factures"));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 650.00")); // all four, without the oil tax
    // Colours: MP 3 green, MP 2 credit note on yellow, MP 1 green.
    EXPECT_EQ(role(w, 0, Qt::ForegroundRole), QColor(0, 128, 0));
    EXPECT_EQ(role(w, 1, Qt::BackgroundRole), QColor(251, 231, 170));
    // Typing into the grid keeps the suppliers whose names begin with the text.
    QTest::keyClicks(w.List->grid(), QStringLiteral("ab"));
    EXPECT_EQ(ids(w), (QStringList{"3", "1"}));
    EXPECT_EQ(w.panel(3)->text(), QStringLiteral("ab"));
    EXPECT_EQ(role(w, 1, Qt::ForegroundRole), QColor(Qt::black));
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : 650.00"));
    QTest::keyClick(w.List->grid(), Qt::Key_Backspace);
    QTest::keyClick(w.List->grid(), Qt::Key_Backspace);
    EXPECT_EQ(ids(w), (QStringList{"4", "3", "2"}));
    // The fifth payment choice lists the credit notes only, with the filter dialog for suppliers.
    ModalScript modal({[](QDialog* d) {
        auto* f = static_cast<TfrmFilterFact*>(d);
        EXPECT_EQ(f->DocKind, QStringLiteral("H"));
        f->MPIndex = 4;
        return 1;
    }});
    w.btnFilterClick();
    EXPECT_EQ(ids(w), QStringList{"3"});
    WaitForBackgroundWork();
    EXPECT_EQ(w.lTotFact->text(), QStringLiteral("Total : -50.00"));
}
