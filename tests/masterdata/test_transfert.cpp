// Inter-depot transfers and pending transfers, driven through their windows on
// a dossier with three depots.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include "MasterdataTestUtil.h"
#include "core/MenuRegistry.h"
#include "masterdata/RegisterStockDocs.h"
#include "masterdata/UListTransfert.h"
#include "masterdata/UListTransfert_Att.h"
#include "masterdata/UTransfert.h"
#include "masterdata/UTransfert_Att.h"
#include "printing/UPreview.h"
#include "ui/UListFrame.h"
#include "ui/URecordFrame.h"

using namespace mdtest;

namespace {

// Fixture for transfers between depots. The helpers work the window through its buttons and fields
// and read the stock back from the tables. They take the transfer window by reference, and the
// tests pass them the window of the pending transfers as well.
class Transfers : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        depA = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                      QStringLiteral("DEPOT A"));
        depB = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                      QStringLiteral("DEPOT B"));
        depC = addRef(QStringLiteral("FDEPOT"), QStringLiteral("ID_DEPOT"), QStringLiteral("LIBELLE"),
                      QStringLiteral("DEPOT C"));
        // Article 1: 10 units in depot A (opening stock and depot row); no row elsewhere.
        addArticle(1, QStringLiteral("111"), QStringLiteral("EAU"), QStringLiteral("R-EAU"), 6);
        addArticle(2, QStringLiteral("222"), QStringLiteral("LAIT"), QStringLiteral("R-LAIT"), 1);
        // Article 3 has an empty code and can be found by its reference alone; the tests use it
        // wherever a line has to be entered by reference.
        addArticle(3, QString(), QStringLiteral("SUCRE"), QStringLiteral("R-SUCRE"), 0);
        openingStock(1, depA, 10);
        openingStock(2, depA, 50);
        openingStock(3, depA, 50);
    }
    // An empty code is stored as null, not as an empty string. One test relies on this to check
    // that typing the reference does not write a code into the article.
    void addArticle(qint64 id, const QString& code, const QString& desig, const QString& ref, int cond) {
        rows::Article(conn(), id, desig,
                      {{QStringLiteral("CODE_B"), code.isEmpty() ? QVariant() : QVariant(code)},
                       {QStringLiteral("REF"), ref},
                       {QStringLiteral("COND"), cond},
                       {QStringLiteral("EMBALLAGE"), QStringLiteral("CAISSE")},
                       {QStringLiteral("P_HA"), 10},
                       {QStringLiteral("P_VENTE"), 20},
                       {QStringLiteral("TVA"), 19},
                       {QStringLiteral("VISIBLE"), 1}});
    }
    void openingStock(qint64 art, qint64 dep, int qte) {
        // Its triggers give the depot its stock row.
        exec(QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, QTE, P_UNIT, ID_DEPOT) VALUES (%1, %2, 1, %3)")
                 .arg(art)
                 .arg(qte)
                 .arg(dep));
        // Committed at once, so that the stock can be read outside this transaction as well.
        conn().Commit();
    }
    // The article's stock in the depot ("<none>" without a row) and in total.
    QString stock(qint64 art, qint64 dep) {
        return text(QStringLiteral("SELECT CAST(QT_ST AS INTEGER) FROM QTE_IN_DEPOT WHERE ID_ART=%1 AND ID_DEPOT=%2")
                        .arg(art)
                        .arg(dep));
    }
    // The article's overall stock, held in FART apart from the depot rows. A transfer shifts goods
    // between depots, so this figure has to stay the same.
    QString total(qint64 art) {
        return text(QStringLiteral("SELECT CAST(QT_ST AS INTEGER) FROM FART WHERE ID_ART=%1").arg(art));
    }
    QStringList lines(qint64 id, const QString& table = QStringLiteral("FDET_TR")) {
        return sqltest::column(conn(),
                               QStringLiteral("SELECT NUM || ':' || ID_ART || ':' || CAST(QTE AS INTEGER) "
                                              "FROM %1 WHERE ID_FACT=%2 ORDER BY NUM")
                                   .arg(table)
                                   .arg(id));
    }
    // A name that is not in the box makes findText return -1, and setCurrentIndex(-1) clears the
    // choice.
    static void chooseDepots(TfrmTransfert& t, const QString& src, const QString& dst) {
        t.cbDepotSrc->setCurrentIndex(t.cbDepotSrc->findText(src));
        t.cbDepotDst->setCurrentIndex(t.cbDepotDst->findText(dst));
    }
    // A new header typed and saved (the confirmation answered Yes).
    void newHeader(TfrmTransfert& t, const QString& src, const QString& dst, const QString& number = QString()) {
        box.push(mrYes);
        clickButton(&t, QStringLiteral("btnNew"));
        if (!number.isEmpty()) typeInto(&t, QStringLiteral("edNoFact"), number);
        chooseDepots(t, src, dst);
        typeInto(&t, QStringLiteral("edObs"), QStringLiteral("OBS"));
        clickButton(&t, QStringLiteral("btnSave"));
    }
    // Adds a line by code through the entry panel.
    static void addLine(TfrmTransfert& t, const QString& code, const QString& qte) {
        // Asks isHidden and not isVisible: most tests do not show the window, and a child of an
        // unshown window never counts as visible. The panel stays open after a line, so adding
        // several lines clicks the button just once.
        if (t.pnlEntry->isHidden()) clickButton(&t, QStringLiteral("btnAddLine"));
        typeInto(&t, QStringLiteral("edCode"), code);
        // Return in the code field looks up the article; Return in the quantity field further down
        // writes the line.
        QTest::keyClick(t.edCode, Qt::Key_Return);
        typeInto(&t, QStringLiteral("edQte"), qte);
        QTest::keyClick(t.edQte, Qt::Key_Return);
    }
    // The row is the grid's, counted from 0, whereas line numbers in the table start at 1.
    static void modifyLine(TfrmTransfert& t, int row, const QString& qte) {
        t.grdLines->setCurrentCell(row, 0);
        clickButton(&t, QStringLiteral("btnModLine"));
        typeInto(&t, QStringLiteral("edQte"), qte);
        QTest::keyClick(t.edQte, Qt::Key_Return);
    }
    qint64 depA = 0, depB = 0, depC = 0;
    MsgBoxScript box; // every message of the test, answered from its queue (OK by default)
};

} // namespace

// Works out the stock of both depots after each step: adding, changing, moving and deleting lines,
// then deleting the whole transfer. What leaves A must arrive in B, and at the end every article
// is back at its opening total.
TEST_F(Transfers, LinesMoveTheDepotStockExactlyAndNeverTheArticleTotal) {
    TfrmTransfert t;
    t.Prepare();
    EXPECT_EQ(t.State(), QStringLiteral("B"));
    EXPECT_EQ(t.IdFact, -1);
    EXPECT_FALSE(t.btnAddLine->isEnabled());
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    ASSERT_GT(t.IdFact, 0);
    EXPECT_TRUE(t.Modified);
    const qint64 id = t.IdFact;
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_TR WHERE ID_FACT=%1").arg(id)), QStringLiteral("0001"));
    // Depot B has no stock row for article 1 yet, so the first line also has to create one.
    EXPECT_EQ(stock(1, depB), QStringLiteral("<none>"));

    box.calls.clear();
    addLine(t, QStringLiteral("111"), QStringLiteral("4"));
    addLine(t, QStringLiteral("222"), QStringLiteral("20"));
    addLine(t, QStringLiteral("R-SUCRE"), QStringLiteral("5")); // by reference
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_TRUE(t.pnlEntry->isHidden());
    EXPECT_EQ(box.texts(), QStringList());
    EXPECT_EQ(lines(id), (QStringList{"1:1:4", "2:2:20", "3:3:5"}));
    // The destination's rows were created, then moved into.
    EXPECT_EQ(stock(1, depA), QStringLiteral("6"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("4"));
    EXPECT_EQ(stock(2, depB), QStringLiteral("20"));
    EXPECT_EQ(stock(3, depB), QStringLiteral("5"));

    modifyLine(t, 0, QStringLiteral("7")); // 4 -> 7: 3 more leave A (6 left there)
    // 10 - 4 = 6 after the entry, then 6 - 3 = 3: only the difference between the old and the new
    // quantity moves, not the full 7 again.
    EXPECT_EQ(stock(1, depA), QStringLiteral("3"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("7"));

    // Move the last line up, then the first down: the order changes, the stock not.
    t.SelectLineNum(3);
    clickButton(&t, QStringLiteral("btnUp"));
    EXPECT_EQ(lines(id), (QStringList{"1:1:7", "2:3:5", "3:2:20"}));
    t.SelectLineNum(1);
    clickButton(&t, QStringLiteral("btnDown"));
    EXPECT_EQ(lines(id), (QStringList{"1:3:5", "2:1:7", "3:2:20"}));
    EXPECT_EQ(t.CurrentLineNum(), 2);

    // Deleting line 2 gives its quantity back and closes the gap.
    box.push(mrYes);
    clickButton(&t, QStringLiteral("btnDelLine"));
    EXPECT_EQ(lines(id), (QStringList{"1:3:5", "2:2:20"}));
    EXPECT_EQ(stock(1, depA), QStringLiteral("10"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("0"));

    // Deleting the transfer (two Yes) gives everything back.
    box.push(mrYes);
    box.push(mrYes);
    clickButton(&t, QStringLiteral("btnDelete"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_TR")), 0);
    for (qint64 art : {1, 2, 3}) EXPECT_EQ(stock(art, depB), QStringLiteral("0"));
    EXPECT_EQ(stock(2, depA), QStringLiteral("50"));
    EXPECT_EQ(t.IdFact, -1);
    EXPECT_EQ(t.edNoFact->text(), QString());
    for (qint64 art : {1, 2, 3}) EXPECT_EQ(total(art), art == 1 ? QStringLiteral("10") : QStringLiteral("50"));
}

// First the refusals of a header, in their order, then how numbers are padded, proposed and walked
// through once they outgrow four digits.
TEST_F(Transfers, HeaderRefusalsComeInOrderAndNumbersArePaddedAndFollowTheirValue) {
    TfrmTransfert t;
    t.Prepare();
    box.calls.clear();
    clickButton(&t, QStringLiteral("btnNew"));
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("0001"));
    // While a header is being typed, moving to another transfer is blocked.
    EXPECT_FALSE(t.btnPrior->isEnabled());
    const int year = WC().ExerciseYear;
    // Each step repairs what the one before was refused for and fails on the next check. The last
    // one is complete, so it gets the question whether to save instead of a refusal.
    struct Step {
        const char* number;
        QString date;
        const char* src;
        const char* dst;
        QString message;
    } steps[] = {
        {"  ", QString(), "", "", QStringLiteral("le N° d'entrée est manquant !")},
        {"7", QStringLiteral("31/02/%1").arg(year), "", "", QStringLiteral("La date de l'entrée est invalide !")},
        {"7", QStringLiteral("01/01/%1").arg(year - 1), "", "",
         QStringLiteral("La date l'entrée ne correspond pas à l'exercice en cours !")},
        {"7", QStringLiteral("01/01/%1").arg(year), "", "", QStringLiteral("Le dépôt donneur est manquant !")},
        {"7", QStringLiteral("01/01/%1").arg(year), "DEPOT A", "", QStringLiteral("Le dépôt receveur est manquant !")},
        {"7", QStringLiteral("01/01/%1").arg(year), "DEPOT A", "DEPOT A",
         QStringLiteral("Les dépôts donneur et receveur sont les mêmes !")},
        {"7", QStringLiteral("01/01/%1").arg(year), "DEPOT A", "DEPOT B", QStringLiteral("Enregistrer l'entrée ?")},
    };
    for (const Step& s : steps) {
        box.calls.clear();
        typeInto(&t, QStringLiteral("edNoFact"), QLatin1String(s.number));
        typeInto(&t, QStringLiteral("edDate"), s.date);
        chooseDepots(t, QLatin1String(s.src), QLatin1String(s.dst));
        // No matters in the last step: the complete header is declined, and it must remain in
        // entry with nothing stored.
        box.push(mrNo); // the confirmation: No
        clickButton(&t, QStringLiteral("btnSave"));
        // value(0) gives an empty string when no message came, so the check fails cleanly instead
        // of reading past the end. It is an ASSERT because each later step builds on this one.
        ASSERT_EQ(box.texts().value(0), s.message);
        EXPECT_EQ(t.State(), QStringLiteral("I"));
    }
    // The typed 7 already shows as 0007 although the save was declined. The entry is still open,
    // and the same header is saved below with a Yes.
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("0007"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 0);
    box.push(mrYes);
    clickButton(&t, QStringLiteral("btnSave"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_TR")), QStringLiteral("0007"));

    // "9999" and "10000" stored: the next is 10001, and a typed 10000 is refused.
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"), QStringLiteral("9999"));
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"), QStringLiteral("10000"));
    clickButton(&t, QStringLiteral("btnNew"));
    // As text "9999" sorts after "10000", and the next number would be 10000 again. Taken by value
    // the greatest is 10000, which gives 10001. Four digits are a minimum width, not a limit.
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("10001"));
    typeInto(&t, QStringLiteral("edNoFact"), QStringLiteral("10000"));
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT C"));
    box.calls.clear();
    clickButton(&t, QStringLiteral("btnSave"));
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce N° d'entrée est déjà attribué !")});
    clickButton(&t, QStringLiteral("btnCancel"));

    // Prior and next walk the numbers by value: 10000 -> 9999 -> 0007, and stop there.
    const auto numbers = TransferNumbers(QStringLiteral("FENT_TR"));
    // The three numbers stored are 7, 9999 and 10000. The list begins with the greatest, and the
    // first member of each pair is the id that ShowTransfer takes.
    ASSERT_EQ(numbers.size(), 3u);
    t.ShowTransfer(numbers.front().first);
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("10000"));
    // Already on the greatest number, next stays where it is.
    clickButton(&t, QStringLiteral("btnNext"));
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("10000"));
    clickButton(&t, QStringLiteral("btnPrior"));
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("9999"));
    clickButton(&t, QStringLiteral("btnPrior"));
    // One press more than there are numbers: on the smallest one, prior does nothing.
    clickButton(&t, QStringLiteral("btnPrior"));
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("0007"));
    // Opening without an id shows the greatest number.
    TfrmTransfert again;
    again.Prepare();
    EXPECT_EQ(again.edNoFact->text(), QStringLiteral("10000"));
}

// Goes through what the entry panel refuses, then the stock question, which depends on the extra
// quantity needed and not on the new total.
TEST_F(Transfers, LineRefusalsAndTheStockQuestionOnAnIncreaseOnly) {
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    clickButton(&t, QStringLiteral("btnAddLine"));
    QTest::keyClick(t.edQte, Qt::Key_Return); // no article: the code field blinks, nothing is written
    typeInto(&t, QStringLiteral("edCode"), QStringLiteral("NOPE"));
    QTest::keyClick(t.edCode, Qt::Key_Return);
    // The refused quantity leaves the panel open, so the next addLine types into the same entry
    // without pressing the button again.
    addLine(t, QStringLiteral("111"), QStringLiteral("-1"));
    addLine(t, QStringLiteral("111"), QStringLiteral("0")); // zero is accepted
    addLine(t, QStringLiteral("111"), QStringLiteral("3"));
    // Three messages, of which the last is for the article already present: the 3 is neither
    // written as a second line nor added to the first one, which stays at 0.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Ce code/référence est introuvable !"),
                           QStringLiteral("La Valeur de la quantité est incorrecte !"),
                           QStringLiteral("L'article est déjà inséré dans la grille !")}));
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:0"});
    QTest::keyClick(&t, Qt::Key_Escape);

    // Depot A holds 10: 0 -> 12 asks, No leaves the line as it was.
    box.calls.clear();
    box.push(mrNo);
    modifyLine(t, 0, QStringLiteral("12"));
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(
        box.calls[0].text.startsWith(QStringLiteral("EAU\r\rLa Quantité en stock est insuffisante dans ce dépôt !")));
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:0"});
    // 0 -> 10 is within the stock: no question.
    QTest::keyClick(t.edQte, Qt::Key_Escape);
    EXPECT_TRUE(t.pnlEntry->isHidden());
    box.calls.clear();
    // Exactly the 10 that A holds: using up the whole stock is still allowed without asking.
    modifyLine(t, 0, QStringLiteral("10"));
    EXPECT_EQ(box.calls.size(), 0u);
    // 10 -> 12 needs 2 more where none is left: asked; Yes writes it anyway.
    box.push(mrYes);
    modifyLine(t, 0, QStringLiteral("12"));
    EXPECT_EQ(box.calls.size(), 1u);
    // 0 left minus the 2 extra gives -2. The question is a warning, and a Yes may take the depot
    // below zero.
    EXPECT_EQ(stock(1, depA), QStringLiteral("-2"));
    // A decrease never asks.
    box.calls.clear();
    // From 12 to 11 gives one unit back, so nothing is asked even though depot A is still below
    // zero.
    modifyLine(t, 0, QStringLiteral("11"));
    EXPECT_EQ(box.calls.size(), 0u);
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:11"});

    // The same article may go into another transfer.
    newHeader(t, QStringLiteral("DEPOT B"), QStringLiteral("DEPOT C"));
    addLine(t, QStringLiteral("111"), QStringLiteral("1"));
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:1"});
}

// Covers two things in the entry panel: an article found by its reference, and the packs and units
// that are worked out from each other.
TEST_F(Transfers, AReferenceHitFillsTheEntryOnlyAndPacksFollowTheQuantityByPack) {
    WC().UsePack = true;
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    clickButton(&t, QStringLiteral("btnAddLine"));
    typeInto(&t, QStringLiteral("edCode"), QStringLiteral("R-SUCRE"));
    QTest::keyClick(t.edCode, Qt::Key_Return);
    // The field keeps the reference as typed, and the article found that way still has no code in
    // its own row.
    EXPECT_EQ(t.edCode->text(), QStringLiteral("R-SUCRE"));
    EXPECT_EQ(t.lDesig->text(), QStringLiteral("SUCRE"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(CODE_B, '-') FROM FART WHERE ID_ART=3")), QStringLiteral("-"));
    // The pack of 6: one pack is six units, and each field follows the other.
    typeInto(&t, QStringLiteral("edCode"), QStringLiteral("111"));
    QTest::keyClick(t.edCode, Qt::Key_Return);
    // Article 1 has 6 units to the pack, so the panel proposes 1 pack and 6 units.
    EXPECT_EQ(t.edPacks->text(), QStringLiteral("1"));
    EXPECT_EQ(t.edQte->text(), QStringLiteral("6"));
    // 1.5 x 6 = 9 units. The other way round, 3 units below give 3 / 6 = 0.5 pack, so parts of a
    // pack are allowed.
    typeInto(&t, QStringLiteral("edPacks"), QStringLiteral("1.5"));
    EXPECT_EQ(t.edQte->text(), QStringLiteral("9"));
    typeInto(&t, QStringLiteral("edQte"), QStringLiteral("3"));
    EXPECT_EQ(t.edPacks->text(), QStringLiteral("0.5"));
    QTest::keyClick(t.edQte, Qt::Key_Return);
    // Column 3 is the pack count followed by the article's packaging name, worked out from the
    // stored quantity of 3.
    EXPECT_EQ(t.grdLines->item(0, 3)->text(), QStringLiteral("0.5 CAISSE"));
    // A click on the calculated Pack title sorts nothing and breaks nothing.
    t.SortLines(3);
    EXPECT_EQ(t.grdLines->rowCount(), 1);
}

// The line's 4 units are already booked into depot B. Changing the destination of the header alone
// would leave them there while the transfer names C, so the save is refused as long as there are
// lines.
TEST_F(Transfers, TheDepotsOfATransferWithLinesCannotChange) {
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    addLine(t, QStringLiteral("111"), QStringLiteral("4"));
    QTest::keyClick(&t, Qt::Key_Escape);
    clickButton(&t, QStringLiteral("btnEdit"));
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT C"));
    clickButton(&t, QStringLiteral("btnSave"));
    // One message only: the refusal comes before the question whether to save, and no answer was
    // queued for it.
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Les dépôts d'un transfert qui contient des articles")));
    EXPECT_EQ(t.State(), QStringLiteral("E"));
    // The stored header still names B while the window stays in state "E", so the depots can be
    // put right and saved within the same edit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT_DST FROM FENT_TR")), depB);
    // Its observation still changes.
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    typeInto(&t, QStringLiteral("edObs"), QStringLiteral("AUTRE"));
    box.push(mrYes);
    clickButton(&t, QStringLiteral("btnSave"));
    EXPECT_EQ(text(QStringLiteral("SELECT NB FROM FENT_TR")).trimmed(), QStringLiteral("AUTRE"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("4"));
    // Depot C has no row at all: the refused change did not even prepare one.
    EXPECT_EQ(stock(1, depC), QStringLiteral("<none>"));
}

TEST_F(Transfers, WithoutTheWriteRightNothingChangesThroughAnyButtonKeyOrEntry) {
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    addLine(t, QStringLiteral("111"), QStringLiteral("4"));
    addLine(t, QStringLiteral("222"), QStringLiteral("4"));
    const qint64 id = t.IdFact;
    // The transfer is made while the right is still there; a second window is then opened on it
    // without the right, so that there are lines to protect.
    denyWrite(QStringLiteral("mnListTransfert"));
    TfrmTransfert r;
    r.IdFact = id;
    r.Prepare();
    for (const char* b :
         {"btnNew", "btnEdit", "btnDelete", "btnAddLine", "btnModLine", "btnDelLine", "btnUp", "btnDown"})
        EXPECT_FALSE(findControl<QPushButton>(&r, QLatin1String(b))->isEnabled()) << b;
    box.calls.clear();
    // If a question did come up, these Yes answers would let the change through, and the lines or
    // the count at the end would show it.
    for (int i = 0; i < 3; ++i) box.push(mrYes);
    ModalScript modal; // "&Articles" only reads: its list opens and is closed
    for (QAction* a : r.popup->actions()) a->trigger(); // each acts only through its button
    EXPECT_EQ(box.calls.size(), 0u);
    // A line is selected so that changing and deleting are turned down for the missing right and
    // not for want of a line.
    r.grdLines->setCurrentCell(0, 0);
    // The window's own commands refuse as well.
    for (auto f : {&TfrmTransfert::AddLine, &TfrmTransfert::ModifyLine, &TfrmTransfert::DeleteLine,
                   &TfrmTransfert::DeleteTransfer}) {
        box.calls.clear();
        RunAction([&] { (r.*f)(); });
        EXPECT_EQ(box.texts(), QStringList{kDenied});
    }
    // Moves in both directions are tried; their proof is the unchanged order of the lines below.
    RunAction([&] { r.MoveLine(1); });
    RunAction([&] { r.MoveLine(-1); });
    EXPECT_EQ(r.State(), QStringLiteral("B"));
    EXPECT_EQ(lines(id), (QStringList{"1:1:4", "2:2:4"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 1);
}

// Lines of a pending transfer are only noted. Confirming turns the whole into a real transfer with
// a new id and number, moves the stock, and removes the pending header and lines.
TEST_F(Transfers, PendingLinesMoveNothingUntilTheConfirmationMovesThemAll) {
    // A transfer 0012 exists already.
    {
        TfrmTransfert t;
        t.Prepare();
        // With 0012 already among the transfers, the one confirmed later must become 0013,
        // whatever number it had while pending.
        newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT C"), QStringLiteral("12"));
    }
    TfrmTransfert_Att p;
    p.Prepare();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Transfert inter-dépôt - En attente"));
    newHeader(p, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"), QStringLiteral("5"));
    const qint64 pending = p.IdFact;
    box.calls.clear();
    addLine(p, QStringLiteral("222"), QStringLiteral("8"));
    addLine(p, QStringLiteral("111"), QStringLiteral("4"));
    QTest::keyClick(&p, Qt::Key_Escape);
    // Row 1 is article 1, entered second; its quantity goes from 4 to 5, and the confirmation has
    // to move the 5.
    modifyLine(p, 1, QStringLiteral("5"));
    // Rows are ready in both depots, and nothing moved.
    EXPECT_EQ(stock(1, depB), QStringLiteral("0"));
    EXPECT_EQ(stock(1, depA), QStringLiteral("10"));
    EXPECT_EQ(lines(pending, QStringLiteral("FDET_TR_ATT")), (QStringList{"1:2:8", "2:1:5"}));
    // Read now, because the confirmation deletes the pending header; the new transfer must keep
    // this date.
    const QString date = text(QStringLiteral("SELECT DFACT FROM FENT_TR_ATT"));

    box.calls.clear();
    box.push(mrYes);
    clickButton(&p, QStringLiteral("btnConfirme"));
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir confirmer ce transfert ?"),
                           QStringLiteral("Le transfert a été confirmé !")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR_ATT")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_TR_ATT")), 0);
    const qint64 id = scalar(QStringLiteral("SELECT ID_FACT FROM FENT_TR WHERE NOFACT='0013'"));
    ASSERT_GT(id, 0);
    // The transfer gets an id of its own, not that of the pending one.
    EXPECT_NE(id, pending);
    EXPECT_EQ(text(QStringLiteral("SELECT DFACT FROM FENT_TR WHERE ID_FACT=%1").arg(id)), date);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT_SRC FROM FENT_TR WHERE ID_FACT=%1").arg(id)), depA);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT_DST FROM FENT_TR WHERE ID_FACT=%1").arg(id)), depB);
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(NB) FROM FENT_TR WHERE ID_FACT=%1").arg(id)), QStringLiteral("OBS"));
    EXPECT_EQ(lines(id), (QStringList{"1:2:8", "2:1:5"}));
    // 10 - 5 = 5 in A and 5 in B, which together are still the article's total of 10.
    EXPECT_EQ(stock(1, depA), QStringLiteral("5"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("5"));
    EXPECT_EQ(stock(2, depB), QStringLiteral("8"));
    EXPECT_EQ(total(1), QStringLiteral("10"));
    EXPECT_EQ(p.IdFact, -1);
    // The next pending number still comes from the pending numbers (none left), not the transfers'.
    clickButton(&p, QStringLiteral("btnNew"));
    EXPECT_EQ(p.edNoFact->text(), QStringLiteral("0001"));
}

// Two pending transfers claim the same goods. Both can be entered, and the shortage comes to light
// when the second is confirmed, as the stock is checked again at that moment.
TEST_F(Transfers, TheConfirmationAsksForEachLineTheSourceNowLacksAndNoChangesNothing) {
    TfrmTransfert_Att p;
    p.Prepare();
    newHeader(p, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    addLine(p, QStringLiteral("111"), QStringLiteral("8"));
    QTest::keyClick(&p, Qt::Key_Escape);
    // A second pending transfer of the same article passes its own check...
    TfrmTransfert_Att q;
    q.Prepare();
    newHeader(q, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT C"));
    addLine(q, QStringLiteral("111"), QStringLiteral("8"));
    QTest::keyClick(&q, Qt::Key_Escape);
    // 8 out of 10 is covered for each of them, since the first pending transfer has not taken
    // anything yet.
    EXPECT_FALSE(box.texts().join(QLatin1Char('|')).contains(QStringLiteral("insuffisante")));
    box.push(mrYes);
    clickButton(&p, QStringLiteral("btnConfirme"));
    // 10 - 8 = 2 left. The rest of the test needs exactly this shortage, hence the ASSERT.
    ASSERT_EQ(stock(1, depA), QStringLiteral("2"));
    // ...but its confirmation now finds 2 left: asked, and No confirms nothing.
    box.calls.clear();
    // The first answer confirms the transfer, the second declines the shortage: 8 are needed and 2
    // are there.
    box.push(mrYes);
    box.push(mrNo);
    clickButton(&q, QStringLiteral("btnConfirme"));
    ASSERT_EQ(box.calls.size(), 2u);
    EXPECT_TRUE(box.calls[1].text.contains(QStringLiteral("La Quantité en stock est insuffisante")));
    // The second transfer is still pending and the only real one is the first. Depot C keeps its
    // prepared row at 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR_ATT")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 1);
    EXPECT_EQ(stock(1, depC), QStringLiteral("0"));
}

// Forces an error late in the confirmation, after the transfer and its lines have been written, to
// show that all of it is undone together. Afterwards the rights needed to confirm are taken away
// one at a time.
TEST_F(Transfers, AFailureDuringTheConfirmationLeavesBothTablesAsTheyWere) {
    // A pending header observed "STOP" refuses to go: the last statement of the
    // confirmation's step fails.
    exec(QStringLiteral("CREATE EXCEPTION E_TEST_STOP 'arret de test'"));
    // The exception is committed first because the trigger created next refers to it by name.
    conn().Commit();
    exec(
        QStringLiteral("CREATE TRIGGER T_TEST_STOP FOR FENT_TR_ATT BEFORE DELETE AS BEGIN "
                       "IF (old.NB = 'STOP') THEN EXCEPTION E_TEST_STOP; END"));
    conn().Commit();
    TfrmTransfert_Att p;
    p.Prepare();
    newHeader(p, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    addLine(p, QStringLiteral("111"), QStringLiteral("2"));
    addLine(p, QStringLiteral("222"), QStringLiteral("3"));
    QTest::keyClick(&p, Qt::Key_Escape);
    // Set behind the window's back once header and lines are stored, so the trigger stays out of
    // the way until the confirmation deletes the header.
    exec(QStringLiteral("UPDATE FENT_TR_ATT SET NB='STOP'"));
    conn().Commit();
    box.calls.clear();
    box.push(mrYes);
    clickButton(&p, QStringLiteral("btnConfirme"));
    EXPECT_FALSE(box.texts().contains(QStringLiteral("Le transfert a été confirmé !")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_TR")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR_ATT")), 1);
    EXPECT_EQ(lines(p.IdFact, QStringLiteral("FDET_TR_ATT")), (QStringList{"1:1:2", "2:2:3"}));
    // Had the stock moved for good before the failure, A would hold 8 and B 2.
    EXPECT_EQ(stock(1, depA), QStringLiteral("10"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("0"));
    // Without the write right of the pending transfers the confirmation is
    // refused outright; without that of the transfers it writes, it is
    // refused with the alert.
    for (const char* right : {"mnListTransfert_Att", "mnListTransfert"}) {
        // Lifts the refusal of the previous pass, so that exactly one right is missing each time.
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        conn().Commit();
        denyWrite(QLatin1String(right));
        TfrmTransfert_Att r;
        r.IdFact = p.IdFact;
        r.Prepare();
        // The button depends on the right to the pending transfers alone. Without the right to the
        // real transfers it can still be pressed, and the refusal comes from Confirm itself.
        EXPECT_EQ(r.btnConfirme->isEnabled(), QLatin1String(right) == QLatin1String("mnListTransfert")) << right;
        box.calls.clear();
        RunAction([&] { r.Confirm(); });
        EXPECT_EQ(box.texts(), QStringList{kDenied}) << right;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 0);
    }
}

TEST_F(Transfers, TheListOpensOnTheLastMonthHoldingTransfersAndSearchesByNumber) {
    const int year = WC().ExerciseYear;
    const QDate today = QDate::currentDate();
    // The date is two months back within the same year: March gives 10 January, while January and
    // February would give a month below 1.
    if (today.month() < 3) GTEST_SKIP() << "needs two earlier months in the year";
    const QDate old(year, today.month() - 2, 10);
    for (const auto& [id, no] : {std::pair{1, "0003"}, std::pair{2, "0014"}})
        exec(QStringLiteral("INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, ID_DEPOT_SRC, ID_DEPOT_DST) "
                            "VALUES (%1, '%2', '%3', %4, %5)")
                 .arg(id)
                 .arg(QLatin1String(no), old.toString(Qt::ISODate))
                 .arg(depA)
                 .arg(depB));
    conn().Commit();
    TfrmListTransfert l;
    l.Prepare();
    // The period starts on the first day of the month that holds the transfers, not of the current
    // month, so the list does not open empty.
    EXPECT_EQ(l.DateD, QDate(year, old.month(), 1));
    ASSERT_EQ(l.List->rowCount(), 2);
    EXPECT_EQ(cell(l.List->grid(), 0, QStringLiteral("NOFACT")), QStringLiteral("0014"));
    EXPECT_EQ(cell(l.List->grid(), 0, QStringLiteral("DEPOT_SRC")), QStringLiteral("DEPOT A"));
    // "00" begins both numbers, and the cursor stays on the first row, 0014. The full "0003" then
    // goes to the transfer with id 1.
    typeInto(&l, QStringLiteral("edSearch"), QStringLiteral("00"));
    EXPECT_EQ(l.List->currentRow(), 0);
    typeInto(&l, QStringLiteral("edSearch"), QStringLiteral("0003"));
    EXPECT_EQ(l.List->currentKey().toLongLong(), 1);
    // Deleting from the list takes the lines first, so their quantities go back.
    exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (%1, 1, 0)").arg(depB));
    exec(QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (1, 1, 1, 3)"));
    conn().Commit();
    ASSERT_EQ(stock(1, depB), QStringLiteral("3"));
    box.push(mrYes);
    box.push(mrYes);
    clickButton(&l, QStringLiteral("btnDelete"));
    EXPECT_EQ(stock(1, depA), QStringLiteral("10"));
    EXPECT_EQ(stock(1, depB), QStringLiteral("0"));
    EXPECT_EQ(l.List->rowCount(), 1);
    // The pending list is empty for the whole year.
    TfrmListTransfert_Att a;
    a.Prepare();
    EXPECT_EQ(a.List->rowCount(), 0);
    // With no pending transfer in any month, the period falls back to the beginning of the year.
    EXPECT_EQ(a.DateD, QDate(year, 1, 1));
}

TEST_F(Transfers, AProposedNumberTakenMeanwhileMovesOnToTheNextFreeOne) {
    TfrmTransfert t;
    t.Prepare();
    clickButton(&t, QStringLiteral("btnNew"));
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("0001"));
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    // Another workstation stores 0001 first.
    exec(QStringLiteral("INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, ID_DEPOT_SRC, ID_DEPOT_DST) "
                        "VALUES (900, '0001', CURRENT_DATE, %1, %2)")
             .arg(depA)
             .arg(depB));
    conn().Commit();
    box.push(mrYes);
    clickButton(&t, QStringLiteral("btnSave"));
    // Nothing but the usual question: the user is not told that the proposed 0001 was taken in the
    // meantime. The number is changed to 0002 during the save.
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'entrée ?")});
    EXPECT_EQ(t.edNoFact->text(), QStringLiteral("0002"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT_TR WHERE ID_FACT=%1").arg(t.IdFact)),
              QStringLiteral("0002"));
}

TEST_F(Transfers, TheMenuItemsOfTransfersAndPackagingHaveTheirHandlers) {
    // Has to run first: it enters the handlers that the loop looks up. A name without a handler
    // would convert to false.
    RegisterStockDocsMenu();
    for (const char* item : {"mnListTransfert", "mnListTransfert_Att", "mnListEmballage", "mnSI_Emb_Clt",
                             "mnSI_Emb_Four", "mnEmbClient", "mnEmbFour"})
        EXPECT_TRUE(bool(RegisteredMenuHandler(QLatin1String(item)))) << item;
    // The pending list opens on its own tables.
    ModalScript modal({[](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Listing des Transferts - En attente"));
        return int(QDialog::Rejected);
    }});
    // Runs the handler as the menu would, with no parent window. The call returns once the
    // scripted step has closed the list.
    RegisteredMenuHandler(QStringLiteral("mnListTransfert_Att"))(nullptr);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListTransfert_Att")});
}

// Takes the three answers to the closing question in turn: Cancel goes back to the entry, Yes
// saves, No throws the changes away.
TEST_F(Transfers, ClosingDuringAnEntryAsksWhetherToSave) {
    TfrmTransfert t;
    t.Prepare();
    clickButton(&t, QStringLiteral("btnNew"));
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    const QString question = QStringLiteral(
        "Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer maintenant ?");
    box.push(mrCancel);
    // reject() is what closing a dialog or pressing Escape leads to. After Cancel the window is
    // still in entry.
    t.reject();
    EXPECT_EQ(t.State(), QStringLiteral("I"));
    box.push(mrYes); // save...
    box.push(mrYes); // ...confirmed: saved, and the window stays
    t.reject();
    EXPECT_EQ(box.texts().value(0), question);
    EXPECT_EQ(t.State(), QStringLiteral("B"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_TR")), 1);
    clickButton(&t, QStringLiteral("btnEdit"));
    typeInto(&t, QStringLiteral("edObs"), QStringLiteral("CHANGE"));
    box.push(mrNo);
    t.reject();
    EXPECT_EQ(t.State(), QStringLiteral("B"));
    // "CHANGE" was dropped. No observation was typed in the first save either, so the field is
    // empty or null, which COALESCE turns into the same empty string.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(TRIM(NB), '') FROM FENT_TR")), QString());
}

// The window's print hands the transfer to the transfer note, which prints its
// lines under the depots the window shows.
TEST_F(Transfers, PrintPreviewsTheTransferNoteWithItsLines) {
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    ASSERT_GT(t.IdFact, 0);
    addLine(t, QStringLiteral("111"), QStringLiteral("4"));
    addLine(t, QStringLiteral("222"), QStringLiteral("20"));
    QTest::keyClick(&t, Qt::Key_Escape);
    // Starts at -1, so a preview that did not open cannot be mistaken for one that printed no
    // lines.
    int designations = -1;
    QString allText;
    ModalScript modal({[&](QDialog* d) {
        auto* p = qobject_cast<TfrmPreview*>(d);
        EXPECT_NE(p, nullptr);
        // A failed ASSERT returns without a value and cannot be used in a lambda that returns int,
        // so the null pointer is reported and then left by hand.
        if (!p) return int(QDialog::Rejected);
        // The pages are produced here, before they are read; without this call the step would
        // depend on the preview having generated them already.
        p->Generate();
        const report::Page& page = p->Pages().pages[0];
        designations = int(page.allNamed(QStringLiteral("dbDesig")).size());
        for (const auto& item : page.items) allText += item.text + QLatin1Char('|');
        return int(QDialog::Rejected);
    }});
    t.Print();
    ASSERT_EQ(modal.shown.size(), 1);
    // The designation is printed once for each line of the transfer, so two lines give two such
    // items.
    EXPECT_EQ(designations, 2);
    EXPECT_TRUE(allText.contains(QStringLiteral("DEPOT A"))) << allText.toStdString();
    EXPECT_TRUE(allText.contains(QStringLiteral("DEPOT B"))) << allText.toStdString();
}

// The pending lines move and close their gaps as a transfer's do, and moving
// them touches no depot.
TEST_F(Transfers, PendingLinesMoveAndCloseTheirGaps) {
    TfrmTransfert_Att p;
    p.Prepare();
    newHeader(p, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    ASSERT_GT(p.IdFact, 0);
    const qint64 id = p.IdFact;
    addLine(p, QStringLiteral("111"), QStringLiteral("1"));
    addLine(p, QStringLiteral("222"), QStringLiteral("2"));
    addLine(p, QStringLiteral("R-SUCRE"), QStringLiteral("3"));
    QTest::keyClick(&p, Qt::Key_Escape);
    const QString table = QStringLiteral("FDET_TR_ATT");
    ASSERT_EQ(lines(id, table), (QStringList{"1:1:1", "2:2:2", "3:3:3"}));

    p.SelectLineNum(3);
    clickButton(&p, QStringLiteral("btnUp"));
    EXPECT_EQ(lines(id, table), (QStringList{"1:1:1", "2:3:3", "3:2:2"}));
    EXPECT_EQ(p.CurrentLineNum(), 2);

    box.calls.clear();
    box.push(mrNo); // the question refused: the line stays
    clickButton(&p, QStringLiteral("btnDelLine"));
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")}));
    EXPECT_EQ(lines(id, table), (QStringList{"1:1:1", "2:3:3", "3:2:2"}));

    // Deleting the first line shifts both others: 2 becomes 1 and 3 becomes 2, each with its own
    // article and quantity.
    p.SelectLineNum(1);
    box.push(mrYes);
    clickButton(&p, QStringLiteral("btnDelLine"));
    EXPECT_EQ(lines(id, table), (QStringList{"1:3:3", "2:2:2"}));
    EXPECT_EQ(p.LineCount, 2);
    for (qint64 art : {1, 2, 3}) EXPECT_EQ(stock(art, depB), QStringLiteral("0"));
    EXPECT_EQ(stock(1, depA), QStringLiteral("10"));
}

// A first transfer is made from its empty list, as the first of any list is:
// Insert, Enter, a double click on the grid and the pop-up menu's "Nouveau
// transfert" each open the editor on a new transfer, on both lists; the one
// saved stands in the list afterwards.
TEST_F(Transfers, TheFirstTransferIsMadeFromTheEmptyListByKeyMouseOrMenu) {
    // A way of starting a new transfer from the list: the name goes into the failure trace, and
    // the function presses the key, the mouse or the menu entry.
    struct Way {
        const char* name;
        std::function<void(TfrmListTransfert&)> press;
    };
    const Way ways[] = {
        {"Insert", [](TfrmListTransfert& l) { QTest::keyClick(l.List->grid(), Qt::Key_Insert); }},
        {"Enter", [](TfrmListTransfert& l) { QTest::keyClick(l.List->grid(), Qt::Key_Return); }},
        {"double click",
         [](TfrmListTransfert& l) {
             // Mouse events of an item view go to its viewport, not to the view itself. On an
             // empty list this point has no row beneath it.
             QTest::mouseDClick(l.List->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
         }},
        {"menu",
         [](TfrmListTransfert& l) {
             QAction* item = nullptr;
             // The mark of the shortcut letter is removed before comparing. text() returns a copy,
             // so the menu entry keeps its label.
             for (QAction* a : l.List->popupMenu()->actions())
                 if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Nouveau transfert")) item = a;
             ASSERT_NE(item, nullptr);
             ASSERT_TRUE(item->isEnabled());
             item->trigger();
         }},
    };
    for (const bool pending : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (pending ? " (pending)" : ""));
            const QString header = pending ? QStringLiteral("FENT_TR_ATT") : QStringLiteral("FENT_TR");
            // Each way must start from an empty list, and the pass before it has saved a transfer.
            exec(QStringLiteral("DELETE FROM ") + header);
            conn().Commit();
            std::unique_ptr<TfrmListTransfert> l;
            if (pending)
                l = std::make_unique<TfrmListTransfert_Att>();
            else
                l = std::make_unique<TfrmListTransfert>();
            QString state;
            ModalScript script;
            // The first step runs when the list is shown. Pressing opens the editor inside this
            // step, so the second step runs and ends before the press returns.
            script.push([&](QDialog* d) {
                // Key presses and focus count for the active window, so the list is activated and
                // waited for before its grid gets the focus.
                QApplication::setActiveWindow(d);
                EXPECT_TRUE(QTest::qWaitForWindowActive(d));
                EXPECT_EQ(l->List->rowCount(), 0);
                l->List->grid()->setFocus();
                way.press(*l);
                return int(QDialog::Rejected);
            });
            script.push([&](QDialog* d) {
                auto* t = qobject_cast<TfrmTransfert*>(d);
                // With some other dialog the state stays empty, and the check after the list has
                // closed reports it.
                if (!t) return int(QDialog::Rejected);
                state = t->State();
                if (state != QLatin1String("I")) return int(QDialog::Rejected);
                chooseDepots(*t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
                box.push(mrYes);
                clickButton(t, QStringLiteral("btnSave"));
                return int(QDialog::Rejected);
            });
            ShowModal(l.get());
            EXPECT_EQ(state, QStringLiteral("I"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + header), 1);
            // The editor was closed with Rejected after saving, yet the list shows the new row: it
            // is reloaded all the same.
            EXPECT_EQ(l->List->rowCount(), 1);
        }
    }
    // On a list that holds transfers, Insert still makes a new one.
    TfrmListTransfert l;
    QString state;
    ModalScript script;
    script.push([&](QDialog* d) {
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        // The one row is what the last pass on the ordinary list saved; the passes on the pending
        // list emptied only their own table.
        EXPECT_EQ(l.List->rowCount(), 1);
        QTest::keyClick(l.List->grid(), Qt::Key_Insert);
        return int(QDialog::Rejected);
    });
    script.push([&](QDialog* d) {
        if (auto* t = qobject_cast<TfrmTransfert*>(d)) state = t->State();
        return int(QDialog::Rejected);
    });
    ShowModal(&l);
    EXPECT_EQ(state, QStringLiteral("I"));
}

TEST_F(Transfers, AQuantityTakesNoMoreDecimalsThanTheSettingAllowsAsOnASale) {
    // Puts the setting back when the test is left, even early through a failed ASSERT. The setting
    // is shared, and later tests would otherwise run with 2 decimals.
    struct Restore {
        int decimals = WC().AmountDecimals;
        ~Restore() { WC().AmountDecimals = decimals; }
    } restore;
    WC().AmountDecimals = 2;
    TfrmTransfert t;
    t.Prepare();
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    box.calls.clear();
    // Three decimals where two are allowed: the quantity is refused and not rounded to 3.13 or
    // 3.12.
    addLine(t, QStringLiteral("111"), QStringLiteral("3.125"));
    const QString refusal =
        QStringLiteral("Quantité : Ce champ accepte au plus 2 décimales (« Nbre de décimales » des paramètres) !");
    EXPECT_TRUE(box.texts().contains(refusal)) << box.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(lines(t.IdFact).isEmpty());
    // Corrected, it is stored as typed.
    typeInto(&t, QStringLiteral("edQte"), QStringLiteral("3,12"));
    QTest::keyClick(t.edQte, Qt::Key_Return);
    // Compared as amounts and not as text, so zeros that the database adds after 3.12 do not
    // matter.
    EXPECT_EQ(Money::fromString(text(QStringLiteral("SELECT QTE FROM FDET_TR WHERE ID_FACT=%1").arg(t.IdFact))),
              Money::fromString(QStringLiteral("3.12")));
}

// Insert opens the entry of a new line ("Ajouter") wherever the focus stands
// in the window; on a new transfer still being typed it saves the header
// first, with its question, as the document editors do. Enter on a line
// changes it ("Modifier"), as a double click does.
// The quantities the panel proposes are typed over: after a code, on Enter
// from the packs to the quantity, and on a line opened for a change (2 typed
// over the proposed "1" is 2, never 12).
TEST_F(Transfers, TheProposedQuantitiesAreTypedOver) {
    TfrmTransfert t;
    t.Prepare();
    // The window is really shown and activated here, because focusWidget tells nothing reliable
    // for a window that is not active.
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    newHeader(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    ASSERT_GT(t.IdFact, 0);
    clickButton(&t, QStringLiteral("btnAddLine"));
    ASSERT_EQ(QApplication::focusWidget(), t.edCode);
    QTest::keyClicks(t.edCode, QStringLiteral("111"));
    QTest::keyClick(t.edCode, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), t.edPacks);
    // The keys are sent one by one to a field that already holds the proposed 1. Only if that text
    // is selected does the result read "2" and not "12" or "21".
    QTest::keyClicks(t.edPacks, QStringLiteral("2"));
    EXPECT_EQ(t.edPacks->text(), QStringLiteral("2"));
    QTest::keyClick(t.edPacks, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), t.edQte);
    // 2 packs of 6 have put 12 into the quantity. Typing 7 replaces it, and the 7 is what gets
    // stored.
    QTest::keyClicks(t.edQte, QStringLiteral("7"));
    EXPECT_EQ(t.edQte->text(), QStringLiteral("7"));
    QTest::keyClick(t.edQte, Qt::Key_Return);
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:7"});
    QTest::keyClick(t.edCode, Qt::Key_Escape);
    ASSERT_TRUE(t.pnlEntry->isHidden());
    t.grdLines->setFocus();
    t.grdLines->setCurrentCell(0, 0);
    QTest::keyClick(t.grdLines, Qt::Key_Return);
    // Enter on a line opens it for a change with the focus on the packs, where typing must again
    // replace the value shown.
    ASSERT_EQ(QApplication::focusWidget(), t.edPacks);
    QTest::keyClicks(t.edPacks, QStringLiteral("3"));
    EXPECT_EQ(t.edPacks->text(), QStringLiteral("3"));
    QTest::keyClick(t.edPacks, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), t.edQte);
    QTest::keyClicks(t.edQte, QStringLiteral("9"));
    EXPECT_EQ(t.edQte->text(), QStringLiteral("9"));
    QTest::keyClick(t.edQte, Qt::Key_Return);
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:9"});
    QTest::keyClick(t.edCode, Qt::Key_Escape);
    // A new transfer counts no line of the one shown before it.
    const auto count = [&] { return t.findChild<QLabel*>(QStringLiteral("pnlCount"))->text(); };
    EXPECT_EQ(count(), QStringLiteral("1 Articles"));
    clickButton(&t, QStringLiteral("btnNew"));
    ASSERT_EQ(t.State(), QStringLiteral("I"));
    EXPECT_EQ(count(), QStringLiteral("0 Articles"));
}

TEST_F(Transfers, InsertAddsALineAndEnterChangesOneAsTheirButtonsDo) {
    TfrmTransfert t;
    t.Prepare();
    t.show();
    QApplication::setActiveWindow(&t);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    clickButton(&t, QStringLiteral("btnNew"));
    chooseDepots(t, QStringLiteral("DEPOT A"), QStringLiteral("DEPOT B"));
    ASSERT_EQ(t.State(), QStringLiteral("I"));
    box.calls.clear();
    box.push(mrYes);
    // Pressed on a depot box while the header is unsaved: one key asks the question, saves the
    // header and opens the entry of the first line.
    QTest::keyClick(t.cbDepotDst, Qt::Key_Insert);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer l'entrée ?")});
    ASSERT_GT(t.IdFact, 0);
    EXPECT_EQ(t.State(), QStringLiteral("B"));
    EXPECT_FALSE(t.pnlEntry->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), t.edCode);
    QTest::keyClick(t.edCode, Qt::Key_Escape);
    ASSERT_TRUE(t.pnlEntry->isHidden());
    // A null place means that the focus is not touched, so the first pass tests Insert from
    // wherever the entry panel left it.
    const std::pair<const char*, QWidget*> places[] = {
        {"where the save left it", nullptr}, {"the grid", t.grdLines}, {"the observations", t.edObs}};
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        if (place) place->setFocus();
        // If no widget has the focus, the key goes to the window itself, as there is then no other
        // receiver.
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : &t;
        QTest::keyClick(at, Qt::Key_Insert);
        EXPECT_FALSE(t.pnlEntry->isHidden()) << at->objectName().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), t.edCode);
        QTest::keyClick(t.edCode, Qt::Key_Escape);
        EXPECT_TRUE(t.pnlEntry->isHidden());
    }
    addLine(t, QStringLiteral("111"), QStringLiteral("4"));
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:4"});
    QTest::keyClick(t.edCode, Qt::Key_Escape);
    ASSERT_TRUE(t.pnlEntry->isHidden());
    t.grdLines->setFocus();
    t.grdLines->setCurrentCell(0, 0);
    QTest::keyClick(t.grdLines, Qt::Key_Return);
    ASSERT_FALSE(t.pnlEntry->isHidden());
    typeInto(&t, QStringLiteral("edQte"), QStringLiteral("6"));
    QTest::keyClick(t.edQte, Qt::Key_Return);
    EXPECT_EQ(lines(t.IdFact), QStringList{"1:1:6"});
}
