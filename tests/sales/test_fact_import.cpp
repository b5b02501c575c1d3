// Imports of delivery notes and pro-formas into an invoice and the duplication
// of an invoice, driven from the editor's menu with scripted pickers and
// answers: the lines written, their numbers, the stock, the header's totals and
// the payment row, and every refusal writing nothing.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include "masterdata/UListClient.h"
#include "money/Figures.h"
#include "documents/DocTotals.h"
#include "documents/DocValues.h"
#include "sales/UFact.h"
#include "sales/UGetProf.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "ui/MsgBoxDefault.h"
#include "platform/Format.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

// The import asks this when several notes go in together or the invoice already holds lines. Yes
// puts each note in under its own title line, No merges its lines by key. One note into an empty
// invoice goes in separated without the question.
const QString kNotesQuestion = QStringLiteral("Voulez-vous séparer les BLs ?");

// Fixture for tests that trigger the editor's menu actions for real. Scripted pickers and message
// boxes stand in for the user, and the helpers then read the result back from the database, so an
// expectation covers what was stored and not only what the window shows.
class FactImport : public SalesTest {
protected:
    void SetUp() override {
        // The setting and the two articles rely on the database and working context the base class
        // prepares, so its SetUp comes first.
        SalesTest::SetUp();
        // With 1 a line the stock cannot serve is left out and reported. A test that wants no
        // stock check sets 0 before it opens the editor.
        WC().StockShortageAction = 1;
        // Article 8 is the scarce one: with 2 in stock, a line of 5 is refused while checking is
        // on. Article 5 has 50, enough for most imports here.
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (8, 'ARTICLE DEUX', 2)"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (5, 'ARTICLE CINQ', 50)"));
    }
    // Pass -1 as avoir to open a credit note; it has to agree with the sign the invoice was added
    // with.
    std::unique_ptr<TFrmFact> open(qint64 id, int avoir = 1) { return OpenEditor<TFrmFact>(id, avoir); }
    // A source line of article `art`.
    void srcLine(const QString& table, qint64 id, int num, qint64 art, const char* qte, const char* pu,
                 const char* tva = "19") {
        // Quantity, price and VAT rate are spliced in as text, so the engine reads exact decimals
        // and no binary rounding slips in. The discount is fixed at 0 and AVOIR at 1, also for
        // lines of a credit note, where the caller gives a negative quantity. DESIG is left out
        // and stays null.
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES (%2, "
                            "%3, %4, %5, %6, %7, 0, 1, '1')")
                 .arg(table)
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(tva)));
    }
    // The picker answers with these documents.
    static ModalScript::Step pick(QList<int> ids) {
        // The step runs later, when the command opens its dialog, so it holds its own copy of the
        // ids. It puts the choice straight into PickedDocIds and accepts, without touching the
        // picker's grid.
        return [ids](QDialog* d) {
            EXPECT_TRUE(qobject_cast<TfrmGetProf*>(d));
            PickedDocIds = ids;
            return int(QDialog::Accepted);
        };
    }
    // The invoice's lines as "NUM:ID_ART:QTE:P_UNIT:CTL:DESIG" in order.
    QString lines(qint64 id) {
        QStringList out;
        const qint64 n = scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id));
        for (qint64 num = 1; num <= n; ++num)
            out << text(
                QStringLiteral(
                    "SELECT NUM || ':' || ID_ART || ':' || CAST(QTE AS NUMERIC(18, 2)) || ':' || P_UNIT || ':' || "
                    "COALESCE(TRIM(CTL), '') || ':' || COALESCE(TRIM(DESIG), '') FROM FDET WHERE "
                    "ID_FACT=%1 AND NUM=%2")
                    .arg(id)
                    .arg(num));
        return out.join(QLatin1Char('|'));
    }
    // Read as text and parsed into Money, so that comparisons stay exact.
    Money stock(qint64 art) {
        return Money::fromString(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)));
    }
    // Gives the stored total before tax and the stored VAT, "400.00|76.00" for instance, and not
    // what the editor's labels show.
    QString header(qint64 id) {
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT WHERE ID_FACT=%1").arg(id));
    }
    // The key of the payment row is the letter F followed by the invoice number, so 000001 has its
    // row under F000001.
    QString payment(const QString& no) {
        return text(QStringLiteral("SELECT MONTANT || '' FROM FVCR WHERE ID='F%1'").arg(no));
    }
    // Title lines carry the document's date in the display format, so expected texts are built
    // with the same formatter.
    QString day() const { return FormatDate(today()); }
};

} // namespace

// The plain case with every side effect checked: 3 x 100 + 2 x 50 = 400.00, VAT at 19 % 76.00,
// payment row 476.00.
TEST_F(FactImport, OneNoteIntoAnEmptyInvoiceIsSeparatedWithoutAQuestion) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100");
    srcLine(QStringLiteral("FDET_L"), 501, 2, 5, "2", "50");
    // The customer starts with 1 of article 7 in QTE_P, so the 3 imported must bring it to 4. It
    // is the table's only row that matters here, which is why the query below has no condition.
    exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 7, 0, 1)"));
    const Money before = stock(7);
    auto w = open(1001);
    // Both scripts must exist before the action is triggered, because the command opens its
    // dialogs and questions while trigger() is still running.
    ModalScript modal({pick({501})});
    // One answer is enough: the invoice is empty and a single note is chosen, so only the
    // confirmation is asked.
    MsgBoxScript box({mrYes});
    w->mnImporteBL->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?")});
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmGetProf")});
    // The title, the lines in article-id order, a blank line.
    EXPECT_EQ(lines(1001),
              QStringLiteral("1:-1:0.00:0.00:2:B.L n° 00012 du ") + day() +
                  QStringLiteral("|2:5:2.00:50.00:1:ARTICLE CINQ|3:7:3.00:100.00:1:ARTICLE UN|4:-1:0.00:"
                                 "0.00:2:"));
    EXPECT_EQ(stock(7), before - Money(3));
    EXPECT_EQ(header(1001), QStringLiteral("400.00|76.00"));
    EXPECT_EQ(payment(QStringLiteral("000001")), QStringLiteral("476.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("4.00"));
    // The two text lines count as well: title, two articles and the closing blank line.
    EXPECT_EQ(w->LineCount, 4);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
}


// The window pauses its painting while a note's lines go in; the grid must
// take paints again afterwards, and after the next line command too: a grid
// left paused keeps showing the invoice as it was before the import.
TEST_F(FactImport, TheGridPaintsTheImportedLinesAndTheNextLineCommand) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100");
    srcLine(QStringLiteral("FDET_L"), 501, 2, 5, "2", "50");
    auto w = open(1001);
    // Lets the events left over from opening the window run first, so that the checks further down
    // concern the import.
    QApplication::processEvents();
    {
        // The block ends these scripts before the deletion below sets up its own.
        ModalScript modal({pick({501})});
        MsgBoxScript box({mrYes});
        w->mnImporteBL->trigger();
    }
    EXPECT_EQ(w->Grid->queryModel()->rowCount(), 4);
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_TRUE(w->Grid->updatesEnabled());
    // Window, grid and viewport are checked one by one. Qt gives painting back to children when a
    // parent is enabled again, but not to a child that was switched off itself, so an enabled
    // window does not prove that its grid paints.
    EXPECT_TRUE(w->Grid->viewport()->updatesEnabled());

    w->LocateLine(2);
    MsgBoxScript box({mrYes});
    w->btnDelLineClick();
    EXPECT_EQ(w->Grid->queryModel()->rowCount(), 3);
    EXPECT_TRUE(w->Grid->updatesEnabled());
    EXPECT_TRUE(w->Grid->viewport()->updatesEnabled());
}

TEST_F(FactImport, MergedImportAddsToMatchingLinesAndNumbersWithoutGaps) {
    // The invoice holds article 7 at 100 / 19 %: a note line of that key adds
    // to it; article 8 has 2 in stock, so its line of 5 is left out.
    addInvoice(1001, QStringLiteral("000001"), today());
    // The held line is what the merge has to find: 1 here plus 2 from note 00012 make 3 at 100.
    srcLine(QStringLiteral("FDET"), 1001, 1, 7, "1", "100");
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    addHeader(QStringLiteral("FENT_L"), 502, QStringLiteral("00013"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "2", "100");
    srcLine(QStringLiteral("FDET_L"), 501, 2, 8, "5", "10");
    // Same article as the held line but at 90 instead of 100. The price is part of the key, so
    // this becomes a line of its own.
    srcLine(QStringLiteral("FDET_L"), 502, 1, 7, "4", "90");
    // Two lines of article 5 at the same price within one note: 1 + 2 must arrive as one line of
    // 3.
    srcLine(QStringLiteral("FDET_L"), 502, 2, 5, "1", "50");
    srcLine(QStringLiteral("FDET_L"), 502, 3, 5, "2", "50");
    auto w = open(1001);
    ModalScript modal({pick({501, 502})});
    // The second answer, No, selects the merge. The closing message about the refused article
    // needs no scripted answer.
    MsgBoxScript box({mrYes, mrNo});
    w->mnImporteBL->trigger();
    // The line the stock refused is named once the others are in.
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir importer ces B.Ls ?"), kNotesQuestion,
                           QStringLiteral("La Quantité en stock est insuffisante !\rCes articles n'ont pas été "
                                          "importés :\rARTICLE DEUX")}));
    // Article 5's two lines of one key become one line; the skipped line of
    // article 8 takes no number.
    EXPECT_EQ(lines(1001), QStringLiteral("1:7:3.00:100.00:1:|2:5:3.00:50.00:1:|3:7:4.00:90.00:1:"));
    // The refused line must not have touched the stock, not even in part.
    EXPECT_EQ(stock(8), Money(2));
    // 3 x 100 + 3 x 50 + 4 x 90 = 810.00 and 19 % of it is 153.90. The refused article 8 adds
    // nothing.
    EXPECT_EQ(header(1001), QStringLiteral("810.00|153.90"));
    EXPECT_EQ(payment(QStringLiteral("000001")), QStringLiteral("963.90"));
}

TEST_F(FactImport, NotesKeptWholeGoInAsPlannedSeparatedOrMerged) {
    // No line is left out (no stock check): the notes' text line, a key the
    // invoice holds, one key in both notes, the customer's quota.
    WC().StockShortageAction = 0;
    // Both modes must give the same stock, quota and totals; what differs is how the lines are
    // laid out.
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    addHeader(QStringLiteral("FENT_L"), 502, QStringLiteral("00013"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "2", "100");
    // A text line has article -1, CTL 2 and no amounts. Its text ends in a space, which the helper
    // trims when reading. When separated it follows the title, since -1 sorts before the article
    // ids; when merged it does not come along.
    exec(
        QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG) "
                       "VALUES (501, 2, -1, 0, 0, 0, 0, 1, '2', 'REMARQUE ')"));
    srcLine(QStringLiteral("FDET_L"), 501, 3, 8, "5", "10");
    srcLine(QStringLiteral("FDET_L"), 502, 1, 8, "1", "10");
    srcLine(QStringLiteral("FDET_L"), 502, 2, 5, "1", "50");
    struct Case {
        const char* name;
        int separate;
        QString expected;
    };
    // The text starts with a colon because the line number is put in front of it where it is used,
    // and %1 is left open for the note's number.
    const QString title = QStringLiteral(":-1:0.00:0.00:2:B.L n° %1 du ") + day();
    // Separated, the invoice's own line stays at 1 although note 00012 brings the same key. Five
    // lines follow for the first note and four for the second, each with title and blank line,
    // making 10. Merged, article 7 becomes 1 + 2 = 3 and article 8 becomes 5 + 1 = 6, so 3 lines
    // remain.
    const Case cases[] = {
        {"separated", mrYes,
         QStringLiteral("1:7:1.00:100.00:1:|2") + title.arg(QStringLiteral("00012")) +
             QStringLiteral("|3:-1:0.00:0.00:2:REMARQUE|4:7:2.00:100.00:1:ARTICLE UN|5:8:5.00:10.00:1:ARTICLE DEUX|"
                            "6:-1:0.00:0.00:2:|7") +
             title.arg(QStringLiteral("00013")) +
             QStringLiteral("|8:5:1.00:50.00:1:ARTICLE CINQ|9:8:1.00:10.00:1:ARTICLE DEUX|10:-1:0.00:0.00:2:")},
        {"merged", mrNo, QStringLiteral("1:7:3.00:100.00:1:|2:5:1.00:50.00:1:|3:8:6.00:10.00:1:")},
    };
    for (const Case& c : cases) {
        // Each case imports the same notes into the invoice as it stood.
        exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
        // Imports are remembered in this table. Left filled, it would make the second case ask
        // whether to import the notes again, and the scripted answers would go to the wrong
        // questions.
        exec(QStringLiteral("DELETE FROM T_FACT_IMPORT"));
        srcLine(QStringLiteral("FDET"), 1001, 1, 7, "1", "100");
        // The previous case leaves this stock at -4, so it is put back to 2 for each run.
        exec(QStringLiteral("UPDATE FART SET QT_ST=2 WHERE ID_ART=8"));
        exec(QStringLiteral("DELETE FROM T_QUOTA_CLT"));
        exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (1, 8, 0, 1)"));
        // Opened only after the tables are reset, so the editor loads the invoice with its single
        // line.
        auto w = open(1001);
        ModalScript modal({pick({501, 502})});
        MsgBoxScript box({mrYes, c.separate});
        w->mnImporteBL->trigger();
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Etes-vous sûr de vouloir importer ces B.Ls ?"), kNotesQuestion}))
            << c.name;
        EXPECT_EQ(lines(1001), c.expected) << c.name;
        // 2 in stock less 5 + 1 imported gives -4: with the check off, an import may take the
        // stock below zero.
        EXPECT_EQ(stock(8), Money(-4)) << c.name;
        // 1 at the start plus the 6 of article 8 from both notes.
        EXPECT_EQ(text(QStringLiteral("SELECT QTE_P || '' FROM T_QUOTA_CLT")), QStringLiteral("7.00")) << c.name;
        // Article 7 gives 300, article 5 gives 50 and article 8 gives 60, so 410.00 with 77.90 of
        // VAT, however the lines are arranged.
        EXPECT_EQ(header(1001), QStringLiteral("410.00|77.90")) << c.name;
        EXPECT_EQ(payment(QStringLiteral("000001")), QStringLiteral("487.90")) << c.name;
        EXPECT_EQ(w->LineCount, c.separate == mrYes ? 10 : 3) << c.name;
    }
}

TEST_F(FactImport, ProformasIntoACreditNoteTakeItsSignAndGiveTheGoodsBack) {
    // The last argument, -1, makes it a credit note. Its own line holds a negative quantity, and
    // imported lines have to follow that sign.
    addInvoice(1001, QStringLiteral("000001"), today(), 1, 0, -1);
    srcLine(QStringLiteral("FDET"), 1001, 1, 5, "-1", "50");
    exec(QStringLiteral("INSERT INTO FENT_P (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, USERID) VALUES (601, '00007', "
                        "'%1', 1, 0, 'MANAGER')")
             .arg(d(today())));
    srcLine(QStringLiteral("FDET_P"), 601, 1, 8, "5", "10"); // more than the stock: a credit note checks none
    const Money before = stock(8);
    auto w = open(1001, -1);
    ModalScript modal({pick({601})});
    // The credit note already holds a line, so the question about separating is asked even for a
    // single pro-forma.
    MsgBoxScript box({mrYes, mrYes});
    w->mnImporteProfs->trigger();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir importer cette proforma ?"),
                           QStringLiteral("Voulez-vous séparer les Proformas ?")}));
    // The pro-forma's quantity of 5 is stored as -5, while its unit price stays positive.
    EXPECT_EQ(lines(1001),
              QStringLiteral("1:5:-1.00:50.00:1:|2:-1:0.00:0.00:2:Proforma n° 00007 du ") + day() +
                  QStringLiteral("|3:8:-5.00:10.00:1:ARTICLE DEUX|4:-1:0.00:0.00:2:"));
    // The negative quantity puts 5 back into the stock instead of taking it out.
    EXPECT_EQ(stock(8), before + Money(5));
    // -1 x 50 and -5 x 10 make -100.00, with VAT of -19.00.
    EXPECT_EQ(header(1001), QStringLiteral("-100.00|-19.00"));
}

// A pro-forma's amount discount comes with it; when the stock refuses the
// lines it was taken off, the import would leave the invoice below zero: it is
// refused with the discount field's message and leaves the invoice as it was.
TEST_F(FactImport, AProformasAmountDiscountAboveTheLinesLeftIsRefusedAndWritesNothing) {
    addInvoice(1001, QStringLiteral("000001"), today());
    // TYPE_REM 'G' goes with a discount given as an amount, here 30 on lines worth 50 + 20 = 70.
    exec(QStringLiteral("INSERT INTO FENT_P (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, REMISE, TYPE_REM, USERID) VALUES "
                        "(601, '00007', '%1', 1, 0, 30, 'G', 'MANAGER')")
             .arg(d(today())));
    srcLine(QStringLiteral("FDET_P"), 601, 1, 8, "5", "10"); // above the stock of 2: left out
    // The one line the stock can serve is worth 20, less than the discount of 30, which would
    // leave -10.
    srcLine(QStringLiteral("FDET_P"), 601, 2, 5, "1", "20", "0");
    const Money before = stock(5);
    auto w = open(1001);
    ModalScript modal({pick({601})});
    MsgBoxScript box({mrYes, mrYes});
    w->mnImporteProfs->trigger();
    // last() must not be called on an empty list, so the test stops here if nothing was said.
    ASSERT_FALSE(box.texts().isEmpty());
    EXPECT_EQ(box.texts().last(), QStringLiteral("La remise ne peut dépasser le total des lignes (20.00) !"))
        << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001")), 0);
    EXPECT_EQ(stock(5), before);
    // Null and zero both count as untouched. Without the COALESCE a single null would make the
    // whole text null.
    EXPECT_EQ(
        text(QStringLiteral(
            "SELECT COALESCE(MTHT, 0) || '|' || COALESCE(MTREMISE, 0) || '|' || COALESCE(REMISE, 0) FROM FENT WHERE "
            "ID_FACT=1001")),
        QStringLiteral("0.00|0.00|0.00"));
    // With the stock there, the pro-forma goes in whole with its discount.
    exec(QStringLiteral("UPDATE FART SET QT_ST = 50 WHERE ID_ART = 8"));
    // A second editor is opened after the stock was raised, and the same pro-forma now brings both
    // lines: 70.00 before the discount, with the 30.00 kept beside it.
    auto again = open(1001);
    ModalScript modal2({pick({601})});
    MsgBoxScript box2({mrYes, mrYes});
    again->mnImporteProfs->trigger();
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || REMISE || '|' || TYPE_REM FROM FENT "
                                  "WHERE ID_FACT=1001")),
              QStringLiteral("70.00|30.00|30.00|G"))
        << box2.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FactImport, RefusalsWriteNothing) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100");
    // One situation in which the import must stop: prepare brings the open editor into it,
    // expected lists everything the user is told, and answer is given to whatever is asked.
    struct Case {
        const char* name;
        std::function<void(TFrmFact&)> prepare;
        QStringList expected;
        int answer;
    };
    const Case cases[] = {
        {"no confirmation", [](TFrmFact&) {}, {QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?")}, mrNo},
        {"a new invoice being entered",
         [](TFrmFact& w) { clickButton(&w, QStringLiteral("btnNew")); },
         {QStringLiteral("Veuillez d'abord enregistrer la facture !")},
         mrYes},
        {"no customer",
         [](TFrmFact& w) { w.edCdClient->setText(QStringLiteral("abc")); },
         {QStringLiteral("Il faut choisir un Client !")},
         mrYes},
    };
    for (const Case& c : cases) {
        auto w = open(1001);
        c.prepare(*w);
        // The picker would accept note 501 and the boxes have answers ready, so a check that
        // failed to stop the import would show up as written lines.
        ModalScript modal({pick({501})});
        MsgBoxScript box({c.answer, c.answer});
        w->mnImporteBL->trigger();
        EXPECT_EQ(box.texts(), c.expected) << c.name;
        // The whole table is counted, so a line stored under any invoice id fails the test.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=-1")), 0) << c.name;
    }
    // Without the write right, from either entry.
    denyWrite(QStringLiteral("mnFact"));
    auto w = open(1001);
    // All four actions run on one editor, and each must answer with the denial alone. An empty
    // list of shown dialogs proves that the right is checked before a picker opens.
    for (QAction* a : {w->mnImporteBL, w->mnImporteProfs, w->mnDupliqueFact, w->mnTransFact}) {
        ModalScript modal({pick({501})});
        MsgBoxScript box({mrYes, mrYes});
        a->trigger();
        EXPECT_EQ(box.texts(), QStringList{kDenied}) << a->objectName().toStdString();
        EXPECT_TRUE(modal.shown.isEmpty());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    // The one header is the invoice added at the start, so neither the duplication nor the fourth
    // action created another.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1);
}

// ------------------------------------------------------------------ imported twice

namespace {

// Builds the expected question. The document number is fixed, so it suits only documents numbered
// 00012. A comma in the invoice list selects the plural: "000001" gives "la facture n°", "000001,
// 000002" gives "les factures n°". The wording before it agrees with the document's gender.
QString alreadyImported(bool note, const QString& numbers) {
    const bool several = numbers.contains(QLatin1Char(','));
    return (note ? QStringLiteral("Le B.L n° 00012 a déjà été importé dans ")
                 : QStringLiteral("La proforma n° 00012 a déjà été importée dans ")) +
        (several ? QStringLiteral("les factures n° ") : QStringLiteral("la facture n° ")) + numbers +
        QStringLiteral(" !\rVoulez-vous l'importer de nouveau ?");
}

} // namespace

// A note or pro-forma is remembered with the invoice that took it: importing
// it again asks first, naming that invoice, and only Yes imports it again.
TEST_F(FactImport, ADocumentImportedBeforeIsImportedAgainOnlyAfterAQuestionNamingItsInvoice) {
    struct Case {
        bool note;
        int answer;
    };
    const Case cases[] = {{true, mrNo}, {true, mrYes}, {false, mrNo}, {false, mrYes}};
    for (const Case& c : cases) {
        // The import runs inside a lambda shared by four cases, so the trace tells which one a
        // failure belongs to.
        SCOPED_TRACE(std::string(c.note ? "note " : "pro-forma ") + (c.answer == mrYes ? "yes" : "no"));
        for (const char* t : {"FDET", "FENT", "FDET_L", "FENT_L", "FDET_P", "FENT_P", "FVCR", "T_FACT_IMPORT"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        addInvoice(1001, QStringLiteral("000001"), today());
        addInvoice(1002, QStringLiteral("000002"), today());
        const QString header = c.note ? QStringLiteral("FENT_L") : QStringLiteral("FENT_P");
        const QString lineTable = c.note ? QStringLiteral("FDET_L") : QStringLiteral("FDET_P");
        addHeader(header, 501, QStringLiteral("00012"), today());
        srcLine(lineTable, 501, 1, 5, "1", "50");
        // Runs one complete import in an editor of its own. The editor and the picker script end
        // with the call, while the message box script is handed back so that its texts and buttons
        // can still be read.
        auto import = [&](qint64 invoice, std::deque<int> answers) {
            auto w = open(invoice);
            ModalScript modal({pick({501})});
            auto box = std::make_unique<MsgBoxScript>(std::move(answers));
            (c.note ? w->mnImporteBL : w->mnImporteProfs)->trigger();
            return box;
        };
        const QString confirm = c.note ? QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?")
                                       : QStringLiteral("Etes-vous sûr de vouloir importer cette proforma ?");
        // The first import asks nothing more than before.
        EXPECT_EQ(import(1001, {mrYes})->texts(), QStringList{confirm});
        const QString first = lines(1001);
        // An empty first import would make the comparison with the second one pass for nothing.
        ASSERT_FALSE(first.isEmpty());

        // The first answer goes to the question about the earlier import. The second is for the
        // confirmation, which is reached only after a Yes.
        auto box = import(1002, {c.answer, mrYes});
        if (c.answer == mrYes) {
            EXPECT_EQ(box->texts(), (QStringList{alreadyImported(c.note, QStringLiteral("000001")), confirm}));
            // Both invoices were empty, so the second gets exactly the same title, line and blank
            // line as the first.
            EXPECT_EQ(lines(1002), first);
        } else {
            EXPECT_EQ(box->texts(), QStringList{alreadyImported(c.note, QStringLiteral("000001"))});
            // No is the default button, so pressing Enter by habit does not import the document
            // twice.
            EXPECT_EQ(AskedDefaultButton(), mbNo);
            EXPECT_EQ(lines(1002), QString());
        }
        ASSERT_FALSE(box->calls.empty());
        EXPECT_EQ(box->calls.front().type, mtConfirmation);
        EXPECT_EQ(box->calls.front().buttons, mbYesNo);
        // Imported twice: both invoices are named the next time.
        if (c.answer == mrYes) {
            // Invoice 1001 itself took the document earlier, and it is named like any other. The
            // No leaves nothing to import, so no confirmation follows.
            EXPECT_EQ(import(1001, {mrNo})->texts(),
                      QStringList{alreadyImported(c.note, QStringLiteral("000001, 000002"))});
        }
    }
}

// Of several documents chosen, one already imported and refused stays out and
// the others go in; an invoice deleted since gives its documents back.
TEST_F(FactImport, ARefusedDocumentStaysOutAndADeletedInvoiceFreesItsDocuments) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addInvoice(1002, QStringLiteral("000002"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    addHeader(QStringLiteral("FENT_L"), 502, QStringLiteral("00013"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 5, "1", "50");
    // The price of 60 differs from the 50 in note 00012, which keeps the two lines apart when the
    // notes are merged at the end.
    srcLine(QStringLiteral("FDET_L"), 502, 1, 5, "2", "60");
    {
        auto w = open(1001);
        ModalScript modal({pick({501})});
        MsgBoxScript box({mrYes});
        w->mnImporteBL->trigger();
    }
    {
        auto w = open(1002);
        ModalScript modal({pick({501, 502})});
        // No keeps note 00012 out, Yes confirms the rest. The confirmation is worded for one note
        // although two were picked, because it comes after the refused one is dropped. With one
        // note left and an empty invoice, nothing is asked about separating.
        MsgBoxScript box({mrNo, mrYes});
        w->mnImporteBL->trigger();
        EXPECT_EQ(box.texts(),
                  (QStringList{alreadyImported(true, QStringLiteral("000001")),
                               QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?")}));
    }
    EXPECT_EQ(lines(1002),
              QStringLiteral("1:-1:0.00:0.00:2:B.L n° 00013 du ") + day() +
                  QStringLiteral("|2:5:2.00:60.00:1:ARTICLE CINQ|3:-1:0.00:0.00:2:"));
    // Invoice 000001 is deleted from its editor: note 00012 is free again.
    {
        auto w = open(1001);
        // No particular answers are listed; the second argument answers Yes to whatever the
        // deletion asks.
        MsgBoxScript box({}, mrYes);
        clickButton(w.get(), QStringLiteral("btnDelFact"));
    }
    // The rest of the test means nothing if the invoice is still there, hence an assertion that
    // stops it.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=1001")), 0);
    auto w = open(1002);
    ModalScript modal({pick({501})});
    // The first answer now meets the confirmation directly, as the earlier import no longer
    // counts. The No then merges the note into the three lines already held.
    MsgBoxScript box({mrYes, mrNo});
    w->mnImporteBL->trigger();
    EXPECT_EQ(box.texts(),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?"),
                           QStringLiteral("Voulez-vous séparer les BLs ?")}));
    // Article 5 at 50 does not match the held line at 60, so it becomes a fourth line, without
    // title or blank line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1002")), 4); // merged: one new key
}

// ------------------------------------------------------------------ duplication

namespace {

// Plays the customer picker by setting its result fields and accepting. For a dialog of another
// type it records the failure and returns Rejected, so the command can end normally; a fatal
// assertion is not possible in a function that returns a value.
ModalScript::Step chooseClient(int id, const QString& name) {
    return [id, name](QDialog* d) {
        auto* p = qobject_cast<TfrmListClient*>(d);
        EXPECT_TRUE(p);
        if (!p) return int(QDialog::Rejected);
        p->IdClient = id;
        p->ClientName = name;
        return int(QDialog::Accepted);
    };
}

} // namespace

TEST_F(FactImport, DuplicationCopiesInvoiceOrCreditNoteToTheChosenCustomer) {
    // The same steps run with both signs. The last field of each expected line is its AVOIR.
    struct Case {
        const char* name;
        int avoir;
        const char* qte;
        const char* expectedLines;
        const char* expectedHeader;
    };
    const Case cases[] = {
        {"invoice", 1, "2", "1:7:2.00:100.00:1:1|2:-1:0.00:0.00:2:1", "200.00|38.00"},
        {"credit note", -1, "-2", "1:7:-2.00:100.00:1:1|2:-1:0.00:0.00:2:-1", "-200.00|-38.00"},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FENT"));
        // The original is dated in another month, so a copy that kept its date would not pass for
        // one dated today.
        addInvoice(1001, QStringLiteral("000001"), otherMonth(), 1, 0, c.avoir);
        srcLine(QStringLiteral("FDET"), 1001, 1, 7, c.qte, "100");
        // The text line stores the invoice's sign in AVOIR while the article line keeps 1. The
        // copy must carry over each line's own value, which explains the 1 and the -1 in the
        // credit note case.
        exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, CTL, DESIG) VALUES "
                            "(1001, 2, -1, 0, 0, 0, %1, '2', 'NOTE')")
                 .arg(c.avoir));
        exec(QStringLiteral("DELETE FROM T_QUOTA_CLT"));
        // The quota row belongs to customer 3, the one chosen for the copy, since the copy's goods
        // count for that customer.
        exec(QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES (3, 7, 0, 5)"));
        const Money before = stock(7);
        auto w = open(1001, c.avoir);
        ModalScript modal({chooseClient(3, QStringLiteral("CLIENT TROIS"))});
        MsgBoxScript box({mrYes});
        w->mnDupliqueFact->trigger();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Confirmer la duplication de la facture ?")})
            << c.name << box.texts().join('|').toStdString();
        // Without a copy the query falls back to 1001, which the assertion below rejects, so the
        // later checks cannot run on the original by mistake.
        const qint64 id = scalar(QStringLiteral("SELECT COALESCE(MAX(ID_FACT), 1001) FROM FENT WHERE ID_FACT<>1001"));
        ASSERT_NE(id, 1001) << c.name;
        // The editor leaves the original and shows the copy.
        EXPECT_EQ(w->IdFact, id) << c.name;
        EXPECT_EQ(w->EditState, QStringLiteral("B"));
        // The copy takes the next number, the chosen customer, the original's sign and today's
        // date, and its NOFACT1 must be filled.
        EXPECT_EQ(text(QStringLiteral("SELECT NOFACT || '|' || ID_CLIENT || '|' || AVOIR || '|' || DFACT || '|' || "
                                      "(CASE WHEN NOFACT1 IS NULL THEN 'null' ELSE 'daily' END) FROM FENT WHERE "
                                      "ID_FACT=%1")
                           .arg(id)),
                  QStringLiteral("000002|3|%1|%2|daily").arg(c.avoir).arg(d(today())))
            << c.name;
        QStringList got;
        for (int num = 1; num <= 2; ++num)
            got << text(
                QStringLiteral(
                    "SELECT NUM || ':' || ID_ART || ':' || CAST(QTE AS NUMERIC(18, 2)) || ':' || P_UNIT || ':' || "
                    "TRIM(CTL) || ':' || AVOIR FROM FDET WHERE ID_FACT=%1 AND NUM=%2")
                    .arg(id)
                    .arg(num));
        EXPECT_EQ(got.join(QLatin1Char('|')), QLatin1String(c.expectedLines)) << c.name;
        EXPECT_EQ(text(QStringLiteral("SELECT TRIM(DESIG) FROM FDET WHERE ID_FACT=%1 AND NUM=2").arg(id)),
                  QStringLiteral("NOTE"));
        EXPECT_EQ(header(id), QLatin1String(c.expectedHeader)) << c.name;
        // Its own payment row; the stock moves once more as for the original.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID='F000002' AND ID_CLIENT=3")), 1) << c.name;
        // A quantity of 2 lowers the stock by 2. The credit note's -2 is subtracted too and so
        // raises it by 2.
        EXPECT_EQ(stock(7), before - Money::fromString(QLatin1String(c.qte))) << c.name;
        // The quota follows the sign as well: 5 + 2 = 7 for the invoice, 5 - 2 = 3 for the credit
        // note.
        EXPECT_EQ(Money::fromString(text(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT"))),
                  Money(5) + Money::fromString(QLatin1String(c.qte)))
            << c.name;
    }
}

TEST_F(FactImport, DuplicationWithoutAUsableCustomerWritesNothing) {
    addInvoice(1001, QStringLiteral("000001"), today());
    srcLine(QStringLiteral("FDET"), 1001, 1, 7, "2", "100");
    // One way of ending without a customer. The confirmation heads every list of texts because it
    // is asked before the picker opens.
    struct Case {
        const char* name;
        ModalScript::Step step;
        QStringList texts;
    };
    const QString ask = QStringLiteral("Confirmer la duplication de la facture ?");
    // Customer 2 is refused with a message. Closing the picker, or accepting it with the id -1,
    // ends the command silently.
    const Case cases[] = {
        {"counter customer",
         chooseClient(2, QStringLiteral("VENTE AU COMPTOIR")),
         {ask, QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !\rLa duplication est annulée.")}},
        {"picker closed", [](QDialog*) { return int(QDialog::Rejected); }, {ask}},
        {"no customer chosen", chooseClient(-1, QString()), {ask}},
    };
    for (const Case& c : cases) {
        auto w = open(1001);
        ModalScript modal({c.step});
        MsgBoxScript box({mrYes});
        w->mnDupliqueFact->trigger();
        EXPECT_EQ(box.texts(), c.texts) << c.name;
        // The editor must stay on the original, and neither a header nor a payment row for another
        // customer may remain.
        EXPECT_EQ(w->IdFact, 1001) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVCR WHERE ID_CLIENT<>1")), 0) << c.name;
    }
}

// An invoice made of a delivery note asks the note's amount to the cent:
// the note counts each line after its discount by the invoice's own rule
// (the net unit price cut to the cent, times the quantity), separated or
// merged into a line the invoice held.
// The editor's picker, shown again for another kind of document, lists that
// kind's documents only, under its own title, with nothing left chosen from
// its last showing.
TEST_F(FactImport, ThePickerShownAgainListsTheDocumentsOfThatImport) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "1", "100");
    // The two ids give the numbers 00601 and 00602, which the picker is expected to list in this
    // order.
    for (const int id : {601, 602}) {
        addHeader(QStringLiteral("FENT_P"), id, QStringLiteral("00%1").arg(id), today());
        srcLine(QStringLiteral("FDET_P"), id, 1, 5, "2", "50");
    }
    auto w = open(1001);
    // Remembers the dialog from its first showing, so that the second can be proved to be the same
    // object, used again and not built anew.
    QDialog* first = nullptr;
    // Builds one picker step that checks title and listed numbers before it chooses. The returned
    // step copies its expected values because it runs later, but refers to the shared pointer so
    // that both steps compare the same dialog.
    const auto shows = [&first](const QString& title, const QStringList& numbers, QList<int> ids) {
        return [&first, title, numbers, ids](QDialog* d) {
            auto* picker = qobject_cast<TfrmGetProf*>(d);
            EXPECT_TRUE(picker);
            if (!picker) return int(QDialog::Rejected);
            if (!first) first = d;
            EXPECT_EQ(d, first);
            EXPECT_EQ(picker->windowTitle(), title);
            QStringList listed;
            for (int r = 0; r < picker->grdDocs->rowCount(); ++r) listed << picker->grdDocs->item(r, 0)->text();
            EXPECT_EQ(listed, numbers);
            // One document alone comes chosen; among several, none is.
            EXPECT_EQ(picker->SelectedIds().size(), numbers.size() == 1 ? 1 : 0) << title.toStdString();
            PickedDocIds = ids;
            return int(QDialog::Accepted);
        };
    };
    ModalScript modal(
        {shows(QStringLiteral("Listing des B.Ls"), {QStringLiteral("00012")}, {501}),
         shows(QStringLiteral("Listing des Proformas"), {QStringLiteral("00601"), QStringLiteral("00602")}, {602})});
    // The note into the empty invoice uses one answer. The pro-forma uses two, because the invoice
    // holds lines by then and the question about separating is asked.
    MsgBoxScript box({mrYes, mrYes, mrYes});
    w->mnImporteBL->trigger();
    w->mnImporteProfs->trigger();
    EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmGetProf"), QStringLiteral("frmGetProf")}));
    // Pro-forma 00601 also has a line of article 5, so a count of 1 shows that only the chosen
    // 00602 went in.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001 AND ID_ART=5")), 1);
    // One row remembers the note and one the pro-forma.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_FACT_IMPORT WHERE ID_FACT=1001")), 2);
}

TEST_F(FactImport, AnInvoiceMadeOfANoteAsksTheNotesAmountToTheCent) {
    // Needed beside the fixture's helper, which fixes the discount at 0, while this test is about
    // the cents a discount leaves.
    auto noteLine = [this](qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* remise) {
        exec(QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                            "(%1, %2, %3, %4, %5, 19, %6, 1, '1')")
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(remise)));
    };
    struct Case {
        const char* name;
        bool held; // the invoice holds a line of the note's article, price and discount: merged into it
        const char* total;
    };
    // The net unit price is 165.24 less 1.5 %, 162.7614, cut to 162.76. Times 8.19 it makes
    // 1333.00, and 253.27 of VAT brings it to 1586.27. Without the cut the product would be
    // 1333.0159. Merged, the quantity doubles to 16.38 and the total must be exactly twice as
    // much, 3172.54.
    const Case cases[] = {{"separated", false, "1586.27"}, {"merged", true, "3172.54"}};
    for (const Case& c : cases) {
        // The import memory is cleared with the documents, otherwise the second case would be
        // asked about the first one's import.
        for (const char* t : {"FDET", "FVCR", "FENT", "FDET_L", "FENT_L", "T_FACT_IMPORT"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Plenty of stock, so that no line is left out and the amounts depend on the calculation
        // alone.
        exec(QStringLiteral("UPDATE FART SET QT_ST=1000 WHERE ID_ART=5"));
        addInvoice(1001, QStringLiteral("000001"), today());
        if (c.held)
            exec(
                QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                               "VALUES (1001, 1, 5, 8.19, 165.24, 19, 1.5, 1, '1')"));
        addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00001"), today());
        noteLine(501, 1, 5, "8.19", "165.24", "1.5");
        // What the note asks, by its own totals.
        TotalsInput note;
        // The totals are computed with the strategy for the note's line table, so the figure is
        // the one the note itself asks.
        note.strategy = LineTableTotals(QStringLiteral("FDET_L"));
        note.lines.push_back(TotalsLine{Money::fromString(QStringLiteral("8.19")),
                                        Money::fromString(QStringLiteral("165.24")),
                                        Money::fromString(QStringLiteral("1.5")), Money(19), Money()});
        // Ties the expected amount to the note's own calculation before the invoice is compared
        // with it.
        ASSERT_EQ(DocTotals(note).totalToPay().toString(2), QStringLiteral("1586.27")) << c.name;
        auto w = open(1001);
        ModalScript modal({pick({501})});
        // The second answer counts only in the merged case. The other invoice is empty and asks
        // one question.
        MsgBoxScript box({mrYes, c.held ? mrNo : mrYes});
        w->mnImporteBL->trigger();
        EXPECT_EQ(text(QStringLiteral("SELECT MTHT - MTREMISE + MTTVA FROM FENT WHERE ID_FACT=1001")),
                  QLatin1String(c.total))
            << c.name;
        // The label groups thousands with a space, which is taken out before comparing. Stored
        // header and displayed total must agree.
        EXPECT_EQ(w->lblTotAPayer->text().remove(QLatin1Char(' ')), QLatin1String(c.total)) << c.name;
    }
}

// A duplicate is a new invoice: whatever was paid on account of the invoice
// stays with it, and the copy's own payment row is what a new invoice of its
// mode writes (a cash copy: its total; on credit: none).
TEST_F(FactImport, ADuplicateCarriesNoPaymentOnAccount) {
    // Mode 2 is on credit and mode 0 is cash. Payment and balance mirror each other: the copy's
    // total is either owed or paid.
    struct Case {
        const char* name;
        int mode;
        const char* payment; // the copy's payment row ("" none)
        const char* balance; // the new customer's balance afterwards
    };
    const Case cases[] = {{"on credit with a payment on account", 2, "", "408.78"}, {"cash", 0, "408.78", "0.00"}};
    for (const Case& c : cases) {
        for (const char* t : {"FDET", "FVCR", "FENT"}) exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        addInvoice(1001, QStringLiteral("000001"), otherMonth(), 1, c.mode);
        srcLine(QStringLiteral("FDET"), 1001, 1, 5, "3", "114.50"); // 343.50 + 19 % = 408.76
        // This tiny line adds two cents before tax. 343.52 with 65.26 of VAT gives the 408.78
        // expected below.
        srcLine(QStringLiteral("FDET"), 1001, 2, 5, "0.1", "0.20"); // 0.02
        // The payment on account is written on the original before the editor loads it, so a copy
        // that took over the header's fields would take the 100 too.
        exec(QStringLiteral("UPDATE FENT SET MT_VERSE=100 WHERE ID_FACT=1001"));
        {
            auto w = open(1001);
            ASSERT_EQ(w->lblTotAPayer->text(), QStringLiteral("408.78")) << c.name;
            ModalScript modal({chooseClient(3, QStringLiteral("CLIENT TROIS"))});
            MsgBoxScript box({mrYes});
            w->mnDupliqueFact->trigger();
            ASSERT_NE(w->IdFact, 1001) << c.name;
        }
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(MT_VERSE, 0) || '' FROM FENT WHERE NOFACT='000002'")),
                  QStringLiteral("0.00"))
            << c.name;
        // LIST over no rows is null, hence the COALESCE. A second payment row would add a comma
        // and another amount and fail the comparison.
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(LIST(MONTANT), '') FROM FVCR WHERE ID_CLIENT=3")),
                  QLatin1String(c.payment))
            << c.name;
        // The balance is taken at the last millisecond of today, so that the copy made a moment
        // ago is included. On credit it is the full 408.78; 308.78 would mean that the payment on
        // account had been carried over.
        EXPECT_EQ(
            PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 3, today(), QTime(23, 59, 59, 999), WC().ExerciseYear)
                .toString(2),
            QLatin1String(c.balance))
            << c.name;
    }
}

// The copy's lines pass the stock check a typed line passes: with "refuse",
// a line the stock cannot serve (counting the copy's earlier lines of its
// article) is told and left out; when no article line is left the
// duplication is cancelled. Nothing ever takes the stock below zero.
TEST_F(FactImport, ADuplicatesLinesPassTheStockSettingAsTypedLines) {
    const QString shortText = QStringLiteral("ARTICLE CINQ\r\rLa Quantité en stock est insuffisante !");
    struct Case {
        const char* name;
        const char* first; // the quantities of article 5 (stock 50) on lines 1 and 2
        const char* second;
        QStringList texts; // after the confirmation
        const char* copied; // the copy's article lines ("" none)
    };
    // In the first case 30 fits into 50, but a second 30 would make 60, so it is refused, and
    // article 8 takes number 2 without a gap. In the second case 60 and 51 each exceed 50 alone:
    // both are told, then the cancellation.
    const Case cases[] = {
        {"the second line passes the stock", "30", "30", {shortText}, "1:5:30.00|2:8:1.00"},
        {"no line passes",
         "60",
         "51",
         {shortText, shortText, QStringLiteral("La Quantité en stock est insuffisante !\rLa duplication est annulée.")},
         ""},
    };
    for (const Case& c : cases) {
        for (const char* t : {"FDET", "FVCR", "FENT"}) exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The invoice's lines as stored, whatever the stock was then; the
        // stock as it is now.
        addInvoice(1001, QStringLiteral("000001"), otherMonth(), 1, 2);
        srcLine(QStringLiteral("FDET"), 1001, 1, 5, c.first, "10");
        srcLine(QStringLiteral("FDET"), 1001, 2, 5, c.second, "10");
        // The line of article 8 exists only in the case that expects it in the copy. Otherwise it
        // would pass the check and the duplication would not be cancelled.
        if (QLatin1String(c.copied).contains(QLatin1String("8")))
            srcLine(QStringLiteral("FDET"), 1001, 3, 8, "1", "10");
        exec(QStringLiteral("UPDATE FART SET QT_ST=50 WHERE ID_ART=5"));
        exec(QStringLiteral("UPDATE FART SET QT_ST=2 WHERE ID_ART=8"));
        {
            auto w = open(1001);
            ModalScript modal({chooseClient(3, QStringLiteral("CLIENT TROIS"))});
            // The Yes answers the confirmation; the stock messages that follow are closed with OK.
            MsgBoxScript box({mrYes}, mrOk);
            w->mnDupliqueFact->trigger();
            QStringList texts = box.texts();
            texts.removeFirst(); // the confirmation
            EXPECT_EQ(texts, c.texts) << c.name;
        }
        // Everything not on invoice 1001 belongs to the copy. The inner query orders the lines
        // before LIST joins them, and a cancelled duplication gives an empty text.
        EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(LIST(NUM || ':' || ID_ART || ':' || CAST(QTE AS NUMERIC(18, "
                                      "2)), '|'), '') FROM (SELECT * FROM FDET WHERE ID_FACT<>1001 ORDER BY NUM)")),
                  QLatin1String(c.copied))
            << c.name;
        EXPECT_GE(stock(5), Money(0)) << c.name;
    }
}

// ------------------------------------------------------------------ the customer's figures

TEST_F(FactImport, BalanceAndTurnoverNeedTheCustomersWriteRight) {
    addInvoice(1001, QStringLiteral("000001"), today());
    // The header's amounts are set directly and on credit, which gives the customer a balance and
    // a turnover to show without any lines.
    exec(QStringLiteral("UPDATE FENT SET MTHT=1000, MTTVA=190, MP=2 WHERE ID_FACT=1001"));
    const Money balance =
        PartyBalanceAt(DM()->NARDEX, PartySide::Customer, 1, today(), QTime(23, 59, 59, 999), WC().ExerciseYear);
    const Money turnover = PartyTurnoverTo(DM()->NARDEX, PartySide::Customer, 1, today());
    // A turnover of zero would let the text comparison pass without proving that the invoice was
    // counted.
    EXPECT_FALSE(turnover.isZero());
    auto w = open(1001);
    {
        MsgBoxScript box;
        w->mnSoldeClt->trigger();
        w->mnCAClt->trigger();
        EXPECT_EQ(box.texts(),
                  (QStringList{QStringLiteral("Le Solde du client, au ") + day() + QStringLiteral(", est de : ****  ") +
                                   FormatCurrency(balance).trimmed(),
                               QStringLiteral("Le chiffre d'affaire du client, au ") + day() +
                                   QStringLiteral(", est de : ") + FormatCurrency(turnover).trimmed()}));
    }
    // The first editor is closed before the right is withdrawn, and a new one is opened under the
    // reduced rights. The right concerns the customer list, so the invoice itself can still be
    // opened.
    w.reset();
    denyWrite(QStringLiteral("mnListClient"));
    auto denied = open(1001);
    MsgBoxScript box;
    denied->mnSoldeClt->trigger();
    denied->mnCAClt->trigger();
    // Each command shows the denial and nothing else, so neither figure is disclosed.
    EXPECT_EQ(box.texts(), (QStringList{kDenied, kDenied}));
}

TEST_F(FactImport, AnImportFailingPartWayLeavesLinesTotalsAndPaymentRowAsTheyWere) {
    addInvoice(1001, QStringLiteral("000001"), today());
    srcLine(QStringLiteral("FDET"), 1001, 1, 5, "1", "50");
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100");
    srcLine(QStringLiteral("FDET_L"), 501, 2, 5, "2", "50");
    {
        // Stores the invoice's totals and payment row as the editor leaves them.
        auto w = open(1001);
        MsgBoxScript box;
        // Runs the editor's own recalculation, so the header and payment row compared later hold
        // real amounts for the line of 50 and not the bare values of a freshly added invoice.
        w->AfterLinesChanged();
    }
    // Taken after that recalculation and before the failing import, as the state to which
    // everything must return.
    const QString headerBefore = header(1001), paymentBefore = payment(QStringLiteral("000001"));
    const Money stockBefore = stock(7);
    // The engine refuses the fourth line of the invoice.
    exec(QStringLiteral("ALTER TABLE FDET ADD CONSTRAINT CHK_TEST_IMPORT CHECK (NUM < 4)"));
    // The held line is 1, the title 2, article 5 is 3 and article 7 is 4. The failure therefore
    // comes when lines have already gone in, which is what makes undoing them necessary.
    auto w = open(1001);
    ModalScript modal({pick({501})});
    MsgBoxScript box({mrYes, mrYes});
    w->mnImporteBL->trigger();
    // Confirmation, question about separating, then the error. The assertion protects the reads of
    // the third text below.
    ASSERT_EQ(box.texts().size(), 3);
    // A French sentence: the engine's text (the constraint's name) goes to the log only.
    EXPECT_FALSE(box.texts().at(2).contains(QStringLiteral("CHK_TEST_IMPORT"))) << box.texts().at(2).toStdString();
    EXPECT_TRUE(box.texts().at(2).contains(QStringLiteral("Rien de cette opération n'a été enregistré.")))
        << box.texts().at(2).toStdString();
    // The title and the line of article 5 were numbered before the failure, and both must be gone
    // again.
    EXPECT_EQ(lines(1001), QStringLiteral("1:5:1.00:50.00:1:"));
    EXPECT_EQ(header(1001), headerBefore);
    EXPECT_EQ(payment(QStringLiteral("000001")), paymentBefore);
    EXPECT_EQ(stock(7), stockBefore);
    // The editor's own count must return to 1 as well, or the window would disagree with the
    // stored invoice.
    EXPECT_EQ(w->LineCount, 1);
}
