// Free-text lines: inserted at a position in every line table (the later lines
// shifted), edited, cut to their length; refusals and a failed write.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "core/LoginTestUtil.h"
#include "sales/UInsertLib.h"
#include "ui/UQueryModel.h"

namespace {

// One row per table under test. The flags choose which columns the per-table check reads: FDET has
// both groups, FDET_C_CLT has prices but no AVOIR, FDET_PC has neither. A flag set for a table
// lacking the column would make the SELECT itself fail.
struct LineTable {
    const char* name;
    bool price; // P_UNIT, TVA, REMISE
    bool avoir;
};
// Every line table that takes text lines.
const LineTable kTables[] = {
    {"FDET", true, true},      {"FDET_L", true, true},     {"FDET_P", true, true}, {"FDET_C_CLT", true, false},
    {"FDET_PC", false, false}, {"FDET_AF", true, true},    {"FDET_H", true, true}, {"FDET_C", true, true},
    {"FDET_DP", true, true},   {"FDET_AF_FR", true, true},
};

class InsertLib : public logintest::SessionTest {
protected:
    // The base fixture is set up first, so the read mode chosen here stands whatever the base put
    // there. A check that needs committed data asks for Read::Fresh itself.
    void SetUp() override {
        SessionTest::SetUp();
        reads = sqltest::Read::InTransaction;
    }
    // Article lines 1..n of document `doc`, designations "A1".."An".
    void lines(const QString& table, int doc, int n) {
        // This repeats by name what the avoir flag in kTables says. A new table without AVOIR has
        // to be named here as well, or the INSERT below would list a column it lacks.
        const bool avoir = table != QLatin1String("FDET_C_CLT") && table != QLatin1String("FDET_PC");
        // For FDET, document 40 and i=2 the text becomes (ID_FACT, NUM, ID_ART, DESIG, QTE, CTL,
        // AVOIR) VALUES (40, 2, 5, 'A2', 1, '1', 1). %3 is used twice, so the designation carries
        // the line's original number and still identifies it after a shift. Without AVOIR, %4 and
        // %5 both become empty, which keeps the column and value lists the same length.
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, DESIG, QTE, CTL%4) VALUES (%2, %3, 5, 'A%3', "
                                "1, '1'%5)")
                     .arg(table)
                     .arg(doc)
                     .arg(i)
                     .arg(avoir ? QStringLiteral(", AVOIR") : QString(), avoir ? QStringLiteral(", 1") : QString()));
    }
    // "NUM:DESIG" of the document's lines in order.
    QStringList content(const QString& table, int doc) {
        // Number and text are joined so that one comparison covers position, wording and line
        // count. TRIM keeps padding out of the comparison.
        return sqltest::column(conn(),
                               QStringLiteral("SELECT NUM || ':' || TRIM(DESIG) FROM %1 WHERE ID_FACT=%2 "
                                              "ORDER BY NUM")
                                   .arg(table)
                                   .arg(doc));
    }
    // Fills in what a caller hands the dialog, without showing it. With mode "I", num is the
    // position the new text takes; with "E" it is the line whose text is replaced. The article -1
    // is what the test later finds in the text line's ID_ART.
    void open(TfrmInsertLib& d, const QString& table, int doc, int num, const QString& mode = QStringLiteral("I")) {
        d.Mode = mode;
        d.IdFact = doc;
        d.Num = num;
        d.IdArt = -1;
        d.DetailTable = table;
    }
    static void type(TfrmInsertLib& d, const QString& text) {
        d.mmLib->setFocus();
        d.mmLib->setPlainText(text);
    }
};

} // namespace

TEST_F(InsertLib, ATextLineGoesAboveTheLineAtItsPositionInEveryLineTable) {
    // Inserting at 1 is the widest shift: A1, A2 and A3 go from 1..3 to 2..4. Document 41 has the
    // same low numbers in the same table, so a shift not limited to the document would show there.
    for (const LineTable& t : kTables) {
        SCOPED_TRACE(t.name);
        const QString table = QLatin1String(t.name);
        lines(table, 40, 3);
        lines(table, 41, 2); // another document keeps its lines
        TfrmInsertLib d;
        open(d, table, 40, 1);
        type(d, QStringLiteral("Livraison à domicile"));
        MsgBoxScript box;
        EXPECT_TRUE(d.Apply());
        EXPECT_TRUE(box.calls.empty());
        EXPECT_EQ(content(table, 40),
                  (QStringList{QStringLiteral("1:Livraison à domicile"), QStringLiteral("2:A1"), QStringLiteral("3:A2"),
                               QStringLiteral("4:A3")}));
        EXPECT_EQ(content(table, 41), (QStringList{QStringLiteral("1:A1"), QStringLiteral("2:A2")}));
        // The text line's columns: kind 2, the caller's article, no quantity, price nor sign.
        QString cols = QStringLiteral("CTL || '|' || ID_ART || '|' || CAST(QTE AS INTEGER)");
        // The three prices are joined without a separator, so zeros read "000". In SQL a null
        // operand makes the whole concatenation null, so the columns must hold real zeros. FDET
        // gives "2|-1|0|000|0", FDET_C_CLT "2|-1|0|000" and FDET_PC "2|-1|0".
        if (t.price)
            cols += QStringLiteral(
                " || '|' || CAST(P_UNIT AS INTEGER) || CAST(TVA AS INTEGER) || "
                "CAST(REMISE AS INTEGER)");
        if (t.avoir) cols += QStringLiteral(" || '|' || AVOIR");
        QString expected = QStringLiteral("2|-1|0");
        if (t.price) expected += QStringLiteral("|000");
        if (t.avoir) expected += QStringLiteral("|0");
        EXPECT_EQ(text(QStringLiteral("SELECT %1 FROM %2 WHERE ID_FACT=40 AND NUM=1").arg(cols, table)), expected);
        // Written and committed: another attachment sees it.
        EXPECT_EQ(sqltest::scalar(conn(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_FACT=40").arg(table),
                                  sqltest::Read::Fresh),
                  4);
    }
}

TEST_F(InsertLib, ItsPromptIsSpelledRight) {
    TfrmInsertLib d;
    QStringList prompts;
    // The label is looked up by its caption among all the dialog's labels, so the test doesn't
    // depend on the widget's name. On failure the captions found are printed.
    for (const QLabel* l : d.findChildren<QLabel*>()) prompts << l->text();
    EXPECT_TRUE(prompts.contains(QStringLiteral("Taper le libellé à insérer dans la facture")))
        << prompts.join(QLatin1Char('|')).toStdString();
}

TEST_F(InsertLib, TheDialogStaysOpenAndASecondTextGoesAboveTheFirst) {
    lines(QStringLiteral("FDET"), 7, 2);
    // The model is opened on the two original lines before the dialog writes anything. Its row
    // count can then grow only if the dialog runs the query again.
    auto* model = new UQueryModel(dm->NARDEX, QStringLiteral("SELECT NUM, DESIG FROM FDET WHERE ID_FACT=7"));
    model->open();
    TfrmInsertLib d;
    d.DetailQuery = model;
    open(d, QStringLiteral("FDET"), 7, 2);
    d.show();
    type(d, QStringLiteral("premier"));
    clickButton(&d, QStringLiteral("btnOk"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.mmLib->toPlainText().isEmpty());
    EXPECT_EQ(model->rowCount(), 3); // the caller's lines were refreshed
    // The test leaves Num at 2 between the clicks, so the second text takes position 2 as well.
    // "premier" moves from 2 to 3 and A2, already moved to 3, goes to 4.
    type(d, QStringLiteral("second"));
    clickButton(&d, QStringLiteral("btnOk"));
    EXPECT_EQ(content(QStringLiteral("FDET"), 7),
              (QStringList{QStringLiteral("1:A1"), QStringLiteral("2:second"), QStringLiteral("3:premier"),
                           QStringLiteral("4:A2")}));
    EXPECT_EQ(model->rowCount(), 4);
    delete model;
}

TEST_F(InsertLib, TextsAreCutToAHundredCharactersAndAnEditChangesOnlyTheText) {
    lines(QStringLiteral("FDET_L"), 3, 2);
    TfrmInsertLib d;
    // Position 3 is one past the last of two lines, so there is nothing to shift and the text is
    // simply added at the end.
    open(d, QStringLiteral("FDET_L"), 3, 3); // after the last line
    // 120 characters in two halves: the kept part must be 60 a's and 40 b's. A cut at another
    // length, or from the front, would give a different string.
    const QString longText = QString(60, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
    type(d, longText);
    EXPECT_TRUE(d.Apply());
    EXPECT_EQ(text(QStringLiteral("SELECT DESIG FROM FDET_L WHERE ID_FACT=3 AND NUM=3")), longText.left(100));

    TfrmInsertLib e;
    open(e, QStringLiteral("FDET_L"), 3, 3, QStringLiteral("E"));
    type(e, QStringLiteral("corrigé"));
    EXPECT_TRUE(e.Apply());
    EXPECT_EQ(content(QStringLiteral("FDET_L"), 3),
              (QStringList{QStringLiteral("1:A1"), QStringLiteral("2:A2"), QStringLiteral("3:corrigé")}));
}

TEST_F(InsertLib, RefusalsAndAFailedWriteLeaveTheLinesAsTheyWere) {
    lines(QStringLiteral("FDET"), 9, 2);
    // Taken once and compared after the last block. The refusals all aim at document 9, position
    // 1, so a partial write by one of them changes this list.
    const QStringList before = content(QStringLiteral("FDET"), 9);
    {
        // An empty (or blank) text.
        TfrmInsertLib d;
        open(d, QStringLiteral("FDET"), 9, 1);
        type(d, QStringLiteral("   "));
        MsgBoxScript box;
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Veuillez taper le libellé SVP !")});
    }
    {
        // A table that is not a line table taking texts.
        TfrmInsertLib d;
        open(d, QStringLiteral("FDET_CS"), 9, 1);
        type(d, QStringLiteral("texte"));
        MsgBoxScript box;
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(box.calls.size(), 1u);
    }
    {
        // The editor's write right is missing.
        exec(
            QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                           "VALUES (1, 'MNFACT', 1, 0, 0, 0)"));
        // The user is set before the dialog is used, and the dialog names its right through
        // RightObject. The refusal must also leave the typed text in the memo, so it isn't lost to
        // the user.
        WC().CurrentUserId = 1;
        TfrmInsertLib d;
        open(d, QStringLiteral("FDET"), 9, 1);
        d.RightObject = QStringLiteral("mnFact");
        type(d, QStringLiteral("texte"));
        MsgBoxScript box;
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
        EXPECT_EQ(d.mmLib->toPlainText(), QStringLiteral("texte"));
    }
    {
        // The insert fails after the shift (a character the column's set cannot
        // hold): the shift is undone with it and the text stays in the memo.
        TfrmInsertLib d;
        open(d, QStringLiteral("FDET"), 9, 1);
        type(d, QStringLiteral("texte 中文"));
        MsgBoxScript box;
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(d.mmLib->toPlainText(), QStringLiteral("texte 中文"));
        EXPECT_EQ(sqltest::scalar(dm->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=9 AND NUM=3")),
                  0);
    }
    EXPECT_EQ(content(QStringLiteral("FDET"), 9), before);
}

TEST_F(InsertLib, TheShiftStopsAtTheLineNumberLimitWithAMessageAndWritesNothing) {
    struct Case {
        int last; // the number of the document's last line
        bool written;
    };
    // FDET_H keys its lines on (ID_FACT, NUM): no shifted line may land on another.
    const Case cases[] = {{32766, true}, {32767, false}};
    int doc = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // Documents 61 and 62: each case gets its own, so lines left by the first can't disturb
        // the second.
        ++doc;
        lines(QStringLiteral("FDET_H"), doc, 2);
        // Moves A2 from 2 to the wanted number, which reaches the limit with two lines and leaves
        // a gap. The gap survives the insert, A1 going to 2 and A2 to 32767, because the shift
        // adds one to each number and doesn't renumber.
        exec(QStringLiteral("UPDATE FDET_H SET NUM=%1 WHERE ID_FACT=%2 AND NUM=2").arg(c.last).arg(doc));
        TfrmInsertLib d;
        open(d, QStringLiteral("FDET_H"), doc, 1);
        type(d, QStringLiteral("texte"));
        MsgBoxScript box;
        EXPECT_EQ(d.Apply(), c.written);
        if (c.written) {
            EXPECT_TRUE(box.calls.empty());
            EXPECT_EQ(content(QStringLiteral("FDET_H"), doc),
                      (QStringList{QStringLiteral("1:texte"), QStringLiteral("2:A1"), QStringLiteral("32767:A2")}));
        } else {
            // ASSERT rather than EXPECT, because the next line indexes the first text and must not
            // run on an empty list.
            ASSERT_EQ(box.texts().size(), 1);
            EXPECT_TRUE(box.texts()[0].contains(QStringLiteral("nombre maximal de lignes (32767)")));
            EXPECT_EQ(content(QStringLiteral("FDET_H"), doc),
                      (QStringList{QStringLiteral("1:A1"), QStringLiteral("32767:A2")}));
            EXPECT_EQ(d.mmLib->toPlainText(), QStringLiteral("texte"));
        }
    }
}
