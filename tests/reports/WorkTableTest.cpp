// The work tables and the machinery around them: the fill (created when
// missing, emptied, committed; stopped, failed), the upgrade of an older
// dossier, a listing that computes once and prints again, groups and
// sub-details, and two connections filling one table at once.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include "core/UInfos.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/QueryRows.h"
#include "report/PageModel.h"
#include "reports/Listing.h"
#include "reports/WorkTable.h"
#include "support/FbServer.h"
#include "support/ListingRun.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

namespace {

// Page by page, the text of each item with that name goes into one list, so a list runs on across
// page breaks. A caller that wants a single page builds a ReportPages holding just that page
// first.
QStringList pageTexts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) l << i->text;
    return l;
}

// Column name and domain of a table, in order.
QStringList columnsOf(fb::Connection& c, const QString& table) {
    // The catalogue pads its names with blanks, hence TRIM on both parts. RDB$FIELD_SOURCE is the
    // column's domain, and Firebird makes up a new RDB$ name for a column declared without one, so
    // two lists taken before and after a DROP agree only for columns built on named domains.
    // Sorting by position makes column order part of the comparison.
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) || ' ' || TRIM(RDB$FIELD_SOURCE) FROM "
                               "RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    QStringList l;
    for (q.Open(); !q.Eof(); q.Next()) l << q.FieldByIndex(0).AsString();
    return l;
}

// Gives -1 when the catalogue has no such table, which cannot be mistaken for 0, Firebird's type
// for an ordinary permanent table.
int relationType(fb::Connection& c, const QString& table) {
    fb::Query q(c, QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    q.Open();
    return q.Eof() ? -1 : int(q.FieldByIndex(0).AsInteger());
}

// Reads the recap table through the connection it is given. The rows of a temporary table belong
// to one connection, so the same call on another connection shows other rows or none.
QStringList recapRows(fb::Connection& c) {
    QStringList l;
    fb::Query q(c, QStringLiteral("SELECT ID_TIERS, NOM, MT_SLD FROM W_RECAP_TIERS ORDER BY ID_TIERS"));
    // The two-string form of arg fills both places in one pass, so a name that itself contained %3
    // would stay as it is. A NULL name leaves an empty place between two blanks: row 9 of the long
    // fill reads "9  2.25".
    for (q.Open(); !q.Eof(); q.Next())
        l << QStringLiteral("%1 %2 %3")
                 .arg(q.FieldByIndex(0).AsInteger())
                 .arg(q.FieldByIndex(1).AsString(), q.FieldByIndex(2).AsDecimal().toString(2));
    return l;
}

// Options for a fill that shows its window. The pause at the end is 0 so that the tests do not
// wait, and expectedRows is no limit: the tests add from 1 to 16 rows under the same 10.
FillOptions windowed(bool cancellable = false) {
    FillOptions o;
    o.message = QStringLiteral("Calcul en cours, patientez ...");
    o.expectedRows = 10;
    o.cancellable = cancellable;
    o.donePauseMs = 0;
    return o;
}

// Finds the fill's window from outside, among the application's top-level widgets. Hidden windows
// are passed over, so a null result after a fill means that none is left on screen, even if an
// object were still alive.
TfrmInfos* infoWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* i = qobject_cast<TfrmInfos*>(w); i && i->isVisible()) return i;
    return nullptr;
}

// A listing over the loan recap's work table: the parties' balances computed
// from FCL once, then grouped by the initial of their name, with each
// party's payments under it.
class RecapListing : public TRptListing {
public:
    using TRptListing::TRptListing;
    // Counts the runs of Prepare, which the test sets beside Computations() to show that a second
    // print reads the table without filling it again.
    int fills = 0;
    // Shape copies this flag into the group when it is called, so a test sets it before asking for
    // the pages.
    bool newPagePerGroup = false;

protected:
    // The computing step: it fills the table on the listing's own connection, the one Open later
    // reads from. On any other connection Open would find the temporary table empty.
    void Prepare() override {
        ++fills;
        FillOptions o;
        o.quiet = true;
        FillWorkTable(Connection(), LoanRecapTable(), o, [this](WorkTableFill& fill) {
            fb::Query q(Connection(), QStringLiteral("SELECT ID_CLIENT, NOM, OLDSOLDE FROM FCL ORDER BY ID_CLIENT"));
            // Values go in by position, so the order id, name, balance has to match the columns of
            // the table's definition.
            for (q.Open(); !q.Eof(); q.Next())
                fill.add({q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString(),
                          QVariant::fromValue(q.FieldByIndex(2).AsDecimal())});
        });
        // Made here because Shape passes the raw pointer on; Shape called before Prepare would
        // hand over a null one.
        m_payments = std::make_unique<QueryRows>(Connection());
    }
    // Sorted by name because the groups are cut by its first letter: ALPHA and AZUR have to stand
    // together before BETA and BRAVO.
    void Open(QueryRows& rows) override {
        rows.query().SetSQL(QStringLiteral("SELECT * FROM W_RECAP_TIERS ORDER BY NOM"));
    }
    // The functions put into the shape capture this and read Rows() when they are called, so each
    // answers for the row current at that moment. The shape must not be used after the listing is
    // gone.
    ListingShape Shape() override {
        ListingShape s;
        s.title = QStringLiteral("Récapitulatif");
        s.caption = listing::PeriodCaption(QDate(2024, 1, 1), QDate(2024, 12, 31));
        s.columns = {
            {.field = QStringLiteral("NO"),
             .title = QStringLiteral("No"),
             .x = 0,
             .width = 40,
             .format = ColumnFormat::RowNumber},
            {.field = QStringLiteral("NOM"), .title = QStringLiteral("Nom"), .x = 40, .width = 300},
            {.field = QStringLiteral("MT_SLD"),
             .title = QStringLiteral("Solde"),
             .x = 400,
             .width = 150,
             .format = ColumnFormat::Money,
             .total = true},
        };
        // a balance of 0 is not printed and takes no number here
        s.printRow = [this] { return Rows().money(QStringLiteral("MT_SLD")) != Money(0); };
        // With ALPHA 100, AZUR 50.25, BETA 0 and BRAVO -20 the printed numbers are 1, 2, 3; if the
        // skipped row counted, BRAVO would be 4.
        s.skippedRowsTakeNumber = false;
        // The key is the first letter of the name, and the title repeats the same expression, so
        // the two have to be changed together. An empty name gives an empty key.
        s.group = ListingGroup{
            .key = [this] { return QVariant(Rows().str(QStringLiteral("NOM")).left(1)); },
            .title = [this] { return QStringLiteral("Lettre ") + Rows().str(QStringLiteral("NOM")).left(1); },
            .newPage = newPagePerGroup,
            .totalLabel = QStringLiteral("Total lettre : ")};
        // The payments have a query of their own, as the main one is still standing on the party
        // being printed. Opening binds that party's ID_TIERS, so the payments follow the main row.
        // The shape borrows the pointer; the listing keeps ownership.
        s.subDetail = ListingSubDetail{
            .rows = m_payments.get(),
            .open =
                [this] {
                    fb::Query& q = m_payments->query();
                    q.SetSQL(QStringLiteral("SELECT LIBELLE FROM FVCR WHERE ID_CLIENT = :ID ORDER BY ID_VCR"));
                    q.ParamByName(QStringLiteral("ID")).AsInteger(Rows().integer(QStringLiteral("ID_TIERS")));
                },
            .columns = {{.field = QStringLiteral("LIBELLE"), .title = QString(), .x = 60, .width = 300}}};
        // RowsPrinted() is read when the line is asked for, not when the shape is built, so the
        // count covers the finished run: 3 in the test, with BETA left out.
        s.summaryLines = {{QStringLiteral("Parties imprimées : "), [this] { return QString::number(RowsPrinted()); }}};
        return s;
    }

private:
    std::unique_ptr<QueryRows> m_payments;
};

class WorkTableTest : public SessionFixture {
protected:
    // The expected texts, such as "3 996.00", are compared character by character, so the formats
    // are set after the base's set-up and before any test prints.
    void SetUp() override {
        SessionFixture::SetUp();
        SetLocaleFormats();
        WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
    }
};

} // namespace

TEST_F(WorkTableTest, TheSchemaAndTheCodeDeclareTheSameTemporaryTables) {
    for (const WorkTableDef* t : {&StatementTable(), &LoanRecapTable(), &PartyAmountTable(),
                                  // the stock and packaging statements
                                  &StockCardTable(), &ExpiredLotsTable(), &PackagingMovesTable()}) {
        SCOPED_TRACE(t->name.toStdString());
        // 4: global temporary, rows kept per connection
        EXPECT_EQ(relationType(conn(), t->name), 4);
        // Kept before the DROP: this is the table as the schema made it, against which the one
        // built by the code is compared below.
        const QStringList schema = columnsOf(conn(), t->name);
        EXPECT_EQ(schema.size(), t->columnNames().size());
        // dropped, the fill's own definition makes the same table again
        exec(QStringLiteral("DROP TABLE ") + t->name);
        // Confirms that the table is really gone; otherwise EnsureWorkTable could find the old one
        // and the comparison would prove nothing.
        EXPECT_FALSE(WorkTableExists(conn(), t->name));
        EnsureWorkTable(conn(), *t);
        EXPECT_EQ(relationType(conn(), t->name), 4);
        EXPECT_EQ(columnsOf(conn(), t->name), schema);
    }
    // the statement's label holds the 60 characters loan windows write
    EXPECT_TRUE(columnsOf(conn(), QStringLiteral("W_SIT_TIERS")).contains(QStringLiteral("LIBELLE CHAR_60")));
    // The second word is the name of the column's domain as the catalogue gives it, here a domain
    // called INTEGER.
    EXPECT_TRUE(columnsOf(conn(), QStringLiteral("W_SIT_TIERS")).contains(QStringLiteral("NUM INTEGER")));
}

TEST_F(WorkTableTest, AnOlderDossierGetsTheTablesThroughTheUpgrade) {
    // Three of the six tables checked below are dropped and the other three stay, so the upgrade
    // meets both missing and existing ones.
    for (const char* t : {"W_SIT_TIERS", "W_RECAP_TIERS", "W_PARTY_AMOUNT"}) exec(QStringLiteral("DROP TABLE ") + t);
    // an earlier program kept a plain table of that name: replaced
    exec("CREATE TABLE W_RECAP_TIERS (ID_TIERS INTEGER)");
    // Sets the dossier's recorded version back, so that the upgrade finds it older than the
    // program.
    exec("UPDATE T_SCHEMA_VERSION SET VERSION_NO = 2");
    EXPECT_TRUE(UpgradeSchemaWhenOlder(conn()));
    EXPECT_EQ(DossierSchemaVersion(conn()), ProgramSchemaVersion());
    for (const WorkTableDef* t : {&StatementTable(), &LoanRecapTable(), &PartyAmountTable(),
                                  // the stock and packaging statements
                                  &StockCardTable(), &ExpiredLotsTable(), &PackagingMovesTable()}) {
        // Type 4 is what shows the plain table was replaced: left alone, W_RECAP_TIERS would
        // answer 0 here and have a single column below.
        EXPECT_EQ(relationType(conn(), t->name), 4) << t->name.toStdString();
        EXPECT_EQ(columnsOf(conn(), t->name).size(), t->columnNames().size());
    }
}

TEST_F(WorkTableTest, FillEmptiesTheTableInsertsEveryRowAndCommits) {
    // Fills the table with n rows whose values follow from their number: row 3 is "Tiers 3" with
    // 30.00.
    auto fillWith = [&](int n) {
        return FillWorkTable(conn(), LoanRecapTable(), windowed(), [n](WorkTableFill& f) {
            for (int i = 1; i <= n; ++i)
                f.add({i, QStringLiteral("Tiers %1").arg(i), QVariant::fromValue(Money(i * 10))});
        });
    };
    EXPECT_EQ(fillWith(3), FillEnd::Done);
    // Asked before the table is read, so that the answer speaks of the fill alone.
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(recapRows(conn()), QStringList({"1 Tiers 1 10.00", "2 Tiers 2 20.00", "3 Tiers 3 30.00"}));
    // the next run replaces the rows
    EXPECT_EQ(fillWith(1), FillEnd::Done);
    // Rows 2 and 3 of the first fill are gone, although the second fill wrote only row 1: the
    // emptying is part of the fill, not left to the caller.
    EXPECT_EQ(recapRows(conn()), QStringList({"1 Tiers 1 10.00"}));
    EXPECT_EQ(infoWindow(), nullptr);
}

TEST_F(WorkTableTest, EscapeAsksAndAStoppedFillLeavesNothingPending) {
    struct Case {
        bool keep;
        QStringList rows; // what the table holds afterwards
    } cases[] = {
        // rolled back: the earlier run's row is still there
        {false, {"9 Avant 1.00"}},
        // kept: the rows read up to the stop (the fifth, after which the
        // question came), committed
        {true, {"1 R 0.00", "2 R 0.00", "3 R 0.00", "4 R 0.00", "5 R 0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        FillOptions o;
        o.quiet = true;
        // A quiet earlier fill leaves one row behind. Rolling back has to undo the emptying too,
        // and this row is the evidence for it.
        FillWorkTable(conn(), LoanRecapTable(), o, [](WorkTableFill& f) { f.add({9, QStringLiteral("Avant"), 1}); });

        // Escape after the second row: No goes on; after the fourth: Yes stops
        MsgBoxScript boxes({mrNo, mrYes});
        FillOptions w = windowed(true);
        w.keepWhenStopped = c.keep;
        int added = 0;
        const FillEnd end = FillWorkTable(conn(), LoanRecapTable(), w, [&](WorkTableFill& f) {
            for (int i = 1; i <= 10; ++i) {
                // add writes its row first and then puts the question. After the second Escape it
                // is row 5 that gets the Yes: the row is in, add returns false, and the loop
                // leaves before counting it.
                if (!f.add({i, QStringLiteral("R"), 0})) return;
                ++added;
                if (i == 2 || i == 4) {
                    TfrmInfos* info = infoWindow();
                    // Inside the lambda a failed ASSERT leaves the lambda only; the fill around it
                    // then ends as if its rows were complete.
                    ASSERT_NE(info, nullptr);
                    EXPECT_TRUE(info->lEsc->isVisible());
                    // The key press is merely noted here. The question comes with the next add, so
                    // pressing after row 2 asks during row 3.
                    QTest::keyClick(info, Qt::Key_Escape);
                }
            }
        });
        EXPECT_EQ(end, FillEnd::Stopped);
        // One fewer than the five rows kept in the second case, since the add that stopped the
        // fill also wrote its row.
        EXPECT_EQ(added, 4);
        EXPECT_EQ(boxes.texts(),
                  QStringList({"Voulez-vous vraiment arrêter le traitement ?",
                               "Voulez-vous vraiment arrêter le traitement ?"}));
        EXPECT_FALSE(conn().InTransaction());
        EXPECT_EQ(recapRows(conn()), c.rows);
        EXPECT_EQ(infoWindow(), nullptr);
    }
}

TEST_F(WorkTableTest, ALongFillWritesEveryRowAsAddedAndAFailingRowInABlockUndoesAll) {
    // 134 rows: two blocks of rows sent at once and six rows after them, a
    // NULL name among them
    auto row = [](int i) {
        // Each ninth name is NULL, and the amounts are quarters, so that decimals are tested as
        // well: row 1 holds 0.25, row 70 holds 17.50.
        return QVariantList{i, i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("Tiers %1").arg(i)),
                            QVariant::fromValue(Money(i) / Money(4))};
    };
    FillOptions o;
    o.quiet = true;
    EXPECT_EQ(FillWorkTable(conn(), LoanRecapTable(), o,
                            [&](WorkTableFill& f) {
                                for (int i = 1; i <= 134; ++i) f.add(row(i));
                                // The count includes the last six rows, which do not complete a
                                // block: 2 x 64 + 6 = 134.
                                EXPECT_EQ(f.rows(), 134);
                            }),
              FillEnd::Done);
    const QStringList rows = recapRows(conn());
    // An ASSERT, because the lines below index up to 133. They look into the first block (rows 1,
    // 9, 32), the second (row 70) and the remainder (row 134).
    ASSERT_EQ(rows.size(), 134);
    EXPECT_EQ(rows[0], QStringLiteral("1 Tiers 1 0.25"));
    EXPECT_EQ(rows[8], QStringLiteral("9  2.25"));
    EXPECT_EQ(rows[31], QStringLiteral("32 Tiers 32 8.00"));
    EXPECT_EQ(rows[69], QStringLiteral("70 Tiers 70 17.50"));
    EXPECT_EQ(rows[133], QStringLiteral("134 Tiers 134 33.50"));

    // the fifth row of the second block has no id: nothing of the fill stays
    EXPECT_THROW(FillWorkTable(conn(), LoanRecapTable(), o,
                               [&](WorkTableFill& f) {
                                   for (int i = 1; i <= 134; ++i) {
                                       QVariantList r = row(i);
                                       // Row 69 is the fifth of the second block, 64 + 5, so a
                                       // whole block has already been sent when the error comes.
                                       if (i == 69) r[0] = QVariant();
                                       f.add(r);
                                   }
                               }),
                 fb::Error);
    EXPECT_FALSE(conn().InTransaction());
    // The rows of the successful fill are back in full. If the first block had stayed or the
    // emptying had been committed, the count would differ from 134.
    EXPECT_EQ(recapRows(conn()).size(), 134);
    EXPECT_EQ(recapRows(conn())[0], QStringLiteral("1 Tiers 1 0.25"));
}

TEST_F(WorkTableTest, ASelectInsertsItsRowsAtOnceAndAStopComesBetweenTwoStatements) {
    // the system relations numbered 0 to 29 give rows enough
    const QString select = QStringLiteral(
        "SELECT RDB$RELATION_ID, 'S' || RDB$RELATION_ID, RDB$RELATION_ID FROM RDB$RELATIONS "
        "WHERE RDB$RELATION_ID BETWEEN :LO AND :HI");
    // Makes the function that binds the bounds, so that one SQL text can be run for several
    // ranges, both ends included.
    auto span = [](int lo, int hi) {
        return [lo, hi](fb::Query& q) {
            q.ParamByName(QStringLiteral("LO")).AsInteger(lo);
            q.ParamByName(QStringLiteral("HI")).AsInteger(hi);
        };
    };
    MsgBoxScript boxes({mrYes});
    FillOptions w = windowed(true);
    w.keepWhenStopped = true;
    // They start at -1 so that a count left unwritten shows: the refused statement has to set its
    // own to 0.
    qint64 first = -1, second = -1, third = -1;
    int rows = 0;
    const FillEnd end = FillWorkTable(conn(), LoanRecapTable(), w, [&](WorkTableFill& f) {
        // A single row before the statements, with an id outside their ranges, so that added rows
        // and selected rows are seen to share one count.
        f.add({-1, QStringLiteral("Ligne"), 0});
        EXPECT_TRUE(f.insertSelect(select, span(0, 9), &first));
        // Escape during the next statement: it completes, then the question
        QTest::keyClick(infoWindow(), Qt::Key_Escape);
        // False does not mean that nothing was inserted: the five rows 10 to 14 are in, and the
        // result only tells the caller to stop.
        EXPECT_FALSE(f.insertSelect(select, span(10, 14), &second)); // the same statement, bound again
        EXPECT_FALSE(f.insertSelect(select, span(20, 29), &third)); // nothing more after the stop
        rows = f.rows();
    });
    EXPECT_EQ(end, FillEnd::Stopped);
    EXPECT_EQ(boxes.texts(), QStringList({"Voulez-vous vraiment arrêter le traitement ?"}));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(third, 0);
    // One row added singly, ten from the first statement and five from the second; the refused
    // third adds none.
    EXPECT_EQ(rows, 16);
    EXPECT_FALSE(conn().InTransaction());
    const QStringList kept = recapRows(conn());
    EXPECT_EQ(kept.size(), 16);
    EXPECT_TRUE(kept.contains(QStringLiteral("14 S14 14.00")));
    EXPECT_FALSE(kept.contains(QStringLiteral("20 S20 20.00")));
    EXPECT_EQ(infoWindow(), nullptr);
}

TEST_F(WorkTableTest, AFailedFillRollsBackAndPassesTheErrorOn) {
    FillOptions o;
    o.quiet = true;
    FillWorkTable(conn(), LoanRecapTable(), o, [](WorkTableFill& f) { f.add({9, QStringLiteral("Avant"), 1}); });
    EXPECT_THROW(FillWorkTable(conn(), LoanRecapTable(), windowed(),
                               [](WorkTableFill& f) {
                                   // A good row comes first, so there is something to undo when
                                   // the second one fails.
                                   f.add({1, QStringLiteral("Bon"), 5});
                                   f.add({QVariant(), QStringLiteral("Sans id"), 5}); // ID_TIERS is required
                               }),
                 fb::Error);
    EXPECT_FALSE(conn().InTransaction());
    // The earlier row is back and "Bon" is absent: the emptying and the first insert were both
    // undone.
    EXPECT_EQ(recapRows(conn()), QStringList({"9 Avant 1.00"}));
    // The window has to close on the way out of an exception as well, not just at a normal end.
    EXPECT_EQ(infoWindow(), nullptr);
}

TEST_F(WorkTableTest, AListingComputesOnceAndPrintsTheSamePagesAgain) {
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (1, 'ALPHA', 100)");
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (2, 'AZUR', 50.25)");
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (3, 'BETA', 0)");
    exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (4, 'BRAVO', -20)");
    exec("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, MONTANT, LIBELLE) VALUES (1, 1, '2024-01-02', 5, 'V1')");
    exec("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, MONTANT, LIBELLE) VALUES (2, 1, '2024-01-03', 5, 'V2')");
    exec("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, MONTANT, LIBELLE) VALUES (3, 3, '2024-01-03', 5, 'V3')");
    RecapListing rpt(&conn());
    const auto first = RunListingHeadless(rpt);
    // An ASSERT, because the optional is dereferenced in each line that follows.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(pageTexts(*first, "lGroup"), QStringList({"Lettre A", "Lettre B"}));
    // BETA (0) is not printed, nor are its payments, and it takes no number
    EXPECT_EQ(pageTexts(*first, "dbNOM"), QStringList({"ALPHA", "AZUR", "BRAVO"}));
    EXPECT_EQ(pageTexts(*first, "dbNO"), QStringList({"1", "2", "3"}));
    // V3 belongs to BETA, whose row is skipped; AZUR and BRAVO have no payments, so what is left
    // is ALPHA's two.
    EXPECT_EQ(pageTexts(*first, "sdLIBELLE"), QStringList({"V1", "V2"}));
    // 100 + 50.25 for the letter A and -20 for B; together they make the general total of 130.25.
    EXPECT_EQ(pageTexts(*first, "gtotMT_SLD"), QStringList({"150.25", "-20.00"}));
    EXPECT_EQ(pageTexts(*first, "lGroupTotal"), QStringList({"Total lettre : ", "Total lettre : "}));
    EXPECT_EQ(pageTexts(*first, "totMT_SLD"), QStringList({"130.25"}));
    EXPECT_EQ(pageTexts(*first, "vSum0"), QStringList({"3"}));
    EXPECT_EQ(rpt.Total(QStringLiteral("MT_SLD")), Money::fromString(QStringLiteral("130.25")));

    // the parties change meanwhile: printing again from the preview shows what
    // was computed, without computing again
    exec("UPDATE FCL SET OLDSOLDE = 999");
    // Had it computed again, the total would be 3 996.00 as in the new listing below, because the
    // update gave each party 999.
    const report::ReportPages again = rpt.Pages();
    EXPECT_EQ(again.allTexts(), first->allTexts());
    EXPECT_EQ(rpt.fills, 1);
    EXPECT_EQ(rpt.Computations(), 1);
    // a new listing computes again
    RecapListing fresh(&conn());
    // 4 x 999: BETA's balance is no longer 0, so it is printed and counted this time.
    EXPECT_EQ(pageTexts(fresh.Pages(), "totMT_SLD"), QStringList({"3 996.00"}));

    // a group on a new page
    RecapListing paged(&conn());
    paged.newPagePerGroup = true;
    const report::ReportPages p = paged.Pages();
    // One page per letter. An ASSERT, because the second page is taken by its index below.
    ASSERT_EQ(p.count(), 2);
    report::ReportPages second;
    second.pages = {p.pages[1]};
    EXPECT_EQ(pageTexts(second, "lGroup"), QStringList({"Lettre B"}));
}

TEST(WorkTableServer, TwoConnectionsFillOneTableAtOnceAndEachPrintsItsOwnRows) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    const QString path = server.copyDossier(QStringLiteral("work-tables.fdb"));
    ASSERT_FALSE(path.isEmpty());
    SavedWorkingContext saved;
    SetLocaleFormats();
    WC().CompanyStatut = QStringLiteral("SARL NARDEX TEST");
    {
        // Both connections live in this inner block, so they are gone before the database file is
        // removed at the end.
        fb::Connection a, b;
        a.Open(server.connectionString(path), server.user(), server.password());
        b.Open(server.connectionString(path), server.user(), server.password());
        FillOptions o;
        o.quiet = true;
        // Returns a fill function for count rows from the given id. It captures by copy, since it
        // runs after this call has returned.
        auto rows = [](int from, int count, const QString& name) {
            return [=](WorkTableFill& f) {
                for (int i = from; i < from + count; ++i) f.add({i, name, QVariant::fromValue(Money(i))});
            };
        };
        // b fills the same table while a is half way through its own fill
        FillWorkTable(a, LoanRecapTable(), o, [&](WorkTableFill& f) {
            rows(1, 3, QStringLiteral("A"))(f);
            // Runs to its end inside a's fill, while a's transaction is still open with three
            // rows. A lock on the whole table, or an emptying that reached a's rows, would show
            // here or in the lists below.
            FillWorkTable(b, LoanRecapTable(), o, rows(100, 2, QStringLiteral("B")));
            rows(4, 2, QStringLiteral("A"))(f);
        });
        EXPECT_EQ(recapRows(a), QStringList({"1 A 1.00", "2 A 2.00", "3 A 3.00", "4 A 4.00", "5 A 5.00"}));
        EXPECT_EQ(recapRows(b), QStringList({"100 B 100.00", "101 B 101.00"}));

        // a listing on each connection prints that connection's rows
        class Plain : public TRptListing {
        public:
            using TRptListing::TRptListing;

        protected:
            // Neither class member names a connection: the rows come from the one passed to the
            // constructor, so the same SQL gives different pages for la and lb.
            void Open(QueryRows& r) override {
                r.query().SetSQL(QStringLiteral("SELECT * FROM W_RECAP_TIERS ORDER BY ID_TIERS"));
            }
            ListingShape Shape() override {
                ListingShape s;
                s.columns = {{.field = QStringLiteral("NOM"), .title = QStringLiteral("Nom"), .x = 0, .width = 200},
                             {.field = QStringLiteral("MT_SLD"),
                              .title = QStringLiteral("Solde"),
                              .x = 300,
                              .width = 100,
                              .format = ColumnFormat::Money,
                              .total = true}};
                return s;
            }
        };
        Plain la(&a), lb(&b);
        // 1 + 2 + 3 + 4 + 5 for a; b's two rows give 100 + 101 = 201 below.
        EXPECT_EQ(pageTexts(la.Pages(), "totMT_SLD"), QStringList({"15.00"}));
        EXPECT_EQ(pageTexts(lb.Pages(), "dbNOM"), QStringList({"B", "B"}));
        EXPECT_EQ(pageTexts(lb.Pages(), "totMT_SLD"), QStringList({"201.00"}));
        // a third connection sees none of them
        fb::Connection c;
        // Opened after both fills have been committed, so an empty result comes from the rows
        // being private to their connection, not from work still pending.
        c.Open(server.connectionString(path), server.user(), server.password());
        EXPECT_EQ(recapRows(c), QStringList());
    }
    QFile::remove(path);
}
