// The table model over query rows and the data grid showing it.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <numeric>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Money.h"
#include "support/DossierDb.h"

namespace {

class GridQueryModelTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        // 1000 articles: ID 1..1000, DESIG "Article 0001".., price id + 0.5,
        // stock id / 4, creation date 1 January + id days; article 7 has no price.
        conn().ExecuteImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
            "WHILE (I <= 1000) DO BEGIN "
            "INSERT INTO FART (ID_ART, DESIG, P_VENTE, QT_ST, DATEC) VALUES (:I, 'Article ' || LPAD(:I, 4, '0'), "
            ":I + 0.5, :I / 4.0, DATEADD(:I DAY TO DATE '2026-01-01')); "
            "I = I + 1; END END"));
        conn().ExecuteImmediate(QStringLiteral("UPDATE FART SET P_VENTE = NULL WHERE ID_ART = 7"));
        conn().Commit();
    }
    static QString sql() {
        return QStringLiteral(
            "SELECT ID_ART, DESIG, P_VENTE, QT_ST, DATEC FROM FART WHERE ID_ART >= :FROM ORDER BY ID_ART");
    }
    std::unique_ptr<UQueryModel> openModel(int first = 100, int batch = 250) {
        auto m = std::make_unique<UQueryModel>(conn(), sql());
        m->setFirstBatch(first);
        m->setBatchSize(batch);
        m->ParamByName(QStringLiteral("FROM")).AsInteger(1);
        m->open();
        return m;
    }
};

TEST_F(GridQueryModelTest, ShowsTheFirstRowsAndFetchesTheRestInBatches) {
    auto m = openModel();
    EXPECT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->fieldNames(), (QStringList{"ID_ART", "DESIG", "P_VENTE", "QT_ST", "DATEC"}));
    EXPECT_EQ(m->rowCount(), 100);
    EXPECT_TRUE(m->canFetchMore());

    QSignalSpy inserted(m.get(), &QAbstractItemModel::rowsInserted);
    m->fetchMore();
    EXPECT_EQ(m->rowCount(), 350);
    EXPECT_EQ(inserted.count(), 1);
    m->fetchMore();
    m->fetchMore();
    m->fetchMore();
    EXPECT_EQ(m->rowCount(), 1000);
    EXPECT_FALSE(m->canFetchMore());
    m->fetchMore(); // nothing more: no change
    EXPECT_EQ(m->rowCount(), 1000);
    EXPECT_EQ(m->fieldValue(999, QStringLiteral("id_art")).toLongLong(), 1000);

    // A parameter narrows the rows on the next opening.
    m->ParamByName(QStringLiteral("FROM")).AsInteger(995);
    m->open();
    EXPECT_EQ(m->rowCount(), 6);
    EXPECT_FALSE(m->canFetchMore());
}

TEST_F(GridQueryModelTest, DisplaysValuesWithTheProgramsFormats) {
    auto m = openModel();
    auto text = [&](int row, int col) { return m->data(m->index(row, col)).toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(text(0, 1), QStringLiteral("Article 0001"));
    EXPECT_EQ(text(0, 2), QStringLiteral("1.50")); // DEC_15_2: two decimals
    EXPECT_EQ(text(1, 3), QStringLiteral("0.5")); // quantity: shortest text
    EXPECT_EQ(text(3, 3), QStringLiteral("1"));
    EXPECT_EQ(text(0, 4), QStringLiteral("02/01/2026"));
    EXPECT_EQ(text(6, 2), QString()); // NULL price
    EXPECT_FALSE(m->fieldValue(6, QStringLiteral("P_VENTE")).isValid());
    // Raw values: NUMERIC stays exact.
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("P_VENTE")).value<Money>(), Money::fromString(QStringLiteral("1.5")));
    EXPECT_EQ(m->data(m->index(0, 2), Qt::EditRole).value<Money>(), Money::fromString(QStringLiteral("1.5")));
    // Numbers right, text left; titles are the field names until set.
    EXPECT_TRUE(m->data(m->index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DESIG"));
    m->setTitle(QStringLiteral("desig"), QStringLiteral("Désignation"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Désignation"));
    m->setDisplayDecimals(QStringLiteral("P_VENTE"), 4);
    EXPECT_EQ(text(0, 2), QStringLiteral("1.5000"));
    // A title set before the query is described applies once it is.
    UQueryModel later(conn(), sql());
    later.setTitle(QStringLiteral("QT_ST"), QStringLiteral("Stock"));
    later.ParamByName(QStringLiteral("FROM")).AsInteger(1);
    later.open();
    EXPECT_EQ(later.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stock"));
}

// The cursor lives in the connection's transaction: a commit by any window closes
// it. The next fetch reads on from where the model stood.
TEST_F(GridQueryModelTest, KeepsFetchingAfterACommitClosedTheCursor) {
    auto m = openModel();
    conn().ExecuteImmediate(QStringLiteral("UPDATE FART SET DESIG = 'Modifié' WHERE ID_ART = 500"));
    conn().Commit();
    ASSERT_TRUE(m->canFetchMore());
    m->fetchMore();
    ASSERT_EQ(m->rowCount(), 350);
    for (int r = 0; r < 350; ++r)
        ASSERT_EQ(m->fieldValue(r, QStringLiteral("ID_ART")).toLongLong(), r + 1) << "row " << r;
    conn().Rollback();
    EXPECT_TRUE(m->fetchAll());
    EXPECT_EQ(m->rowCount(), 1000);
    EXPECT_EQ(m->fieldValue(499, QStringLiteral("DESIG")).toString(), QStringLiteral("Modifié"));
}

TEST_F(GridQueryModelTest, RefreshKeepsTheCurrentRow) {
    auto m = openModel();
    m->fetchMore(); // 350 rows
    conn().ExecuteImmediate(QStringLiteral("DELETE FROM FART WHERE ID_ART IN (3, 4)"));
    conn().ExecuteImmediate(QStringLiteral("UPDATE FART SET DESIG = 'Relu' WHERE ID_ART = 300"));
    conn().Commit();
    // By key: the row of article 300 is found again two rows higher.
    m->setKeyField(QStringLiteral("ID_ART"));
    EXPECT_EQ(m->refresh(299), 297);
    EXPECT_EQ(m->fieldValue(297, QStringLiteral("DESIG")).toString(), QStringLiteral("Relu"));
    EXPECT_GE(m->rowCount(), 350);
    // A row whose key is gone: the same row number.
    conn().ExecuteImmediate(QStringLiteral("DELETE FROM FART WHERE ID_ART = 1"));
    conn().Commit();
    EXPECT_EQ(m->refresh(0), 0);
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("ID_ART")).toLongLong(), 2);
    // Without a key: the same row number.
    m->setKeyField(QString());
    EXPECT_EQ(m->refresh(10), 10);
}

// A result read to its end is let go after the next reading is shown: each
// way of reading again still shows the new rows alone, and a model freed
// before its old rows are leaves nothing behind.
TEST_F(GridQueryModelTest, ALongResultReadAgainShowsTheNewRowsAlone) {
    // Each article five times (COPY_NO 996 to 1000).
    const QString copies = QStringLiteral(
        "SELECT A.ID_ART, B.ID_ART AS COPY_NO, A.DESIG FROM FART A JOIN FART B ON B.ID_ART >= 996 "
        "WHERE A.ID_ART >= :FROM ORDER BY A.ID_ART, B.ID_ART");
    auto readToEnd = [&](UQueryModel& m) {
        m.ParamByName(QStringLiteral("FROM")).AsInteger(1);
        m.open();
        EXPECT_TRUE(m.fetchAll());
        EXPECT_EQ(m.rowCount(), 5000);
    };
    auto m = std::make_unique<UQueryModel>(conn(), copies);
    m->setFirstBatch(100);
    readToEnd(*m);
    m->ParamByName(QStringLiteral("FROM")).AsInteger(999);
    m->open();
    EXPECT_EQ(m->rowCount(), 10);
    EXPECT_EQ(m->fieldValue(9, QStringLiteral("ID_ART")).toLongLong(), 1000);

    readToEnd(*m);
    m->close();
    EXPECT_EQ(m->rowCount(), 0);

    // Read again after a change: as many rows as before are read.
    readToEnd(*m);
    conn().ExecuteImmediate(QStringLiteral("DELETE FROM FART WHERE ID_ART <= 500"));
    conn().Commit();
    m->refresh(0);
    EXPECT_EQ(m->rowCount(), 2500);
    EXPECT_FALSE(m->canFetchMore());
    EXPECT_EQ(m->fieldValue(0, QStringLiteral("ID_ART")).toLongLong(), 501);
    EXPECT_EQ(m->fieldValue(2499, QStringLiteral("COPY_NO")).toLongLong(), 1000);

    m->setQuery(conn(), sql());
    EXPECT_EQ(m->rowCount(), 0);
    m->ParamByName(QStringLiteral("FROM")).AsInteger(998);
    m->open();
    EXPECT_EQ(m->columnCount(), 5);
    EXPECT_EQ(m->rowCount(), 3);
    QApplication::processEvents();
    EXPECT_EQ(m->fieldValue(2, QStringLiteral("DESIG")).toString(), QStringLiteral("Article 1000"));

    // Freed with rows still to let go.
    auto other = std::make_unique<UQueryModel>(conn(), copies);
    other->ParamByName(QStringLiteral("FROM")).AsInteger(1);
    other->open();
    ASSERT_TRUE(other->fetchAll());
    other->open();
    other.reset();
    QApplication::processEvents();
}

TEST_F(GridQueryModelTest, AFailingQueryThrowsAndLeavesTheModelEmpty) {
    UQueryModel m(conn(), QStringLiteral("SELECT NO_SUCH_COLUMN FROM FART"));
    EXPECT_THROW(m.open(), fb::Error);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.canFetchMore());
}

// A list going back to a text it had (a search kind, a sort) runs it again
// as a query made anew would: its parameters unset until bound, the rows
// committed since, after the attachment was opened again too; and two grids
// over one text on one connection each keep their own cursor.
TEST_F(GridQueryModelTest, ATextSetAgainRunsAsANewQueryWould) {
    const QString one = QStringLiteral("SELECT ID_ART, DESIG FROM FART WHERE ID_ART = :ID");
    auto ids = [](const UQueryModel& m) {
        std::vector<qint64> out;
        for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.value(r, 0).toLongLong());
        return out;
    };
    UQueryModel m(conn(), sql());
    m.ParamByName(QStringLiteral("FROM")).AsInteger(998);
    m.open();
    EXPECT_EQ(ids(m), (std::vector<qint64>{998, 999, 1000}));
    m.setQuery(conn(), one);
    m.ParamByName(QStringLiteral("ID")).AsInteger(7);
    m.open();
    EXPECT_EQ(ids(m), std::vector<qint64>{7});

    conn().ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (1001, 'Nouveau')"));
    conn().Commit();
    m.setQuery(conn(), sql());
    m.open(); // FROM unset: NULL, no row
    EXPECT_EQ(m.rowCount(), 0);
    m.ParamByName(QStringLiteral("FROM")).AsInteger(998);
    m.open();
    EXPECT_EQ(ids(m), (std::vector<qint64>{998, 999, 1000, 1001}));
    EXPECT_EQ(m.fieldNames(), (QStringList{"ID_ART", "DESIG", "P_VENTE", "QT_ST", "DATEC"}));

    conn().Close();
    conn().Open(db->path(), WC().DbUser, WC().DbPassword);
    m.setQuery(conn(), one);
    m.ParamByName(QStringLiteral("ID")).AsInteger(1001);
    m.open();
    EXPECT_EQ(m.value(0, 1).toString(), QStringLiteral("Nouveau"));

    // Two grids over one text: each reads on from its own row.
    m.setQuery(conn(), sql());
    m.setFirstBatch(10);
    m.setBatchSize(10);
    m.ParamByName(QStringLiteral("FROM")).AsInteger(1);
    m.open();
    UQueryModel other(conn(), sql());
    other.setFirstBatch(5);
    other.ParamByName(QStringLiteral("FROM")).AsInteger(500);
    other.open();
    m.fetchMore();
    other.fetchMore();
    ASSERT_EQ(m.rowCount(), 20);
    EXPECT_EQ(m.value(19, 0).toLongLong(), 20);
    EXPECT_EQ(other.value(other.rowCount() - 1, 0).toLongLong(), 500 + other.rowCount() - 1);
}

// The grid reads further rows as the user scrolls down, and keeps its current
// row across a refresh.
TEST_F(GridQueryModelTest, GridFetchesAsItScrollsAndRefreshKeepsTheRow) {
    auto m = openModel(60, 200);
    m->setKeyField(QStringLiteral("ID_ART"));
    TDBGrid grid;
    grid.setObjectName(QStringLiteral("grdArt"));
    grid.resize(400, 300);
    grid.setModel(m.get());
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(m->rowCount(), 60);
    grid.scrollToBottom();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(m->rowCount(), 60);
    EXPECT_EQ(grid.columnOfField(QStringLiteral("qt_st")), 3);
    EXPECT_EQ(grid.visibleFieldNames().size(), 5);

    grid.setCurrentRowIndex(40);
    EXPECT_EQ(grid.fieldValue(QStringLiteral("ID_ART")).toLongLong(), 41);
    conn().ExecuteImmediate(QStringLiteral("DELETE FROM FART WHERE ID_ART < 11"));
    conn().Commit();
    EXPECT_EQ(grid.refresh(), 30);
    EXPECT_EQ(grid.fieldValue(QStringLiteral("ID_ART")).toLongLong(), 41);
}

// Another statement of the same columns (another search or order over the
// same list) keeps the grid's columns as they stand; one whose columns differ
// by a name or a kind is described anew.
TEST_F(GridQueryModelTest, AnotherStatementOfTheSameColumnsKeepsTheGridsColumns) {
    auto m = openModel();
    TDBGrid grid;
    grid.resize(600, 300);
    grid.setModel(m.get());
    grid.show();
    QApplication::processEvents();
    grid.setColumnWidth(1, 333);
    grid.setColumnHidden(3, true);
    QSignalSpy counted(grid.horizontalHeader(), &QHeaderView::sectionCountChanged);
    m->setQuery(conn(),
                QStringLiteral("SELECT ID_ART, DESIG, P_VENTE, QT_ST, DATEC FROM FART WHERE ID_ART <= :TO "
                               "ORDER BY ID_ART DESC"));
    m->ParamByName(QStringLiteral("TO")).AsInteger(500);
    m->open();
    EXPECT_EQ(m->value(0, 0).toLongLong(), 500);
    EXPECT_EQ(m->displayText(0, 2), QStringLiteral("500.50"));
    EXPECT_EQ(counted.count(), 0);
    EXPECT_EQ(grid.columnWidth(1), 333);
    EXPECT_TRUE(grid.isColumnHidden(3));

    struct Case {
        const char* sql;
        QStringList fields;
        bool secondNumeric;
    };
    const Case cases[] = {
        {"SELECT ID_ART, ID_ART AS DESIG, P_VENTE, QT_ST, DATEC FROM FART ORDER BY ID_ART",
         {"ID_ART", "DESIG", "P_VENTE", "QT_ST", "DATEC"},
         true},
        {"SELECT ID_ART, DESIG FROM FART ORDER BY ID_ART", {"ID_ART", "DESIG"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        m->setQuery(conn(), QLatin1String(c.sql));
        m->open();
        EXPECT_EQ(m->fieldNames(), c.fields);
        EXPECT_EQ(m->isNumericField(1), c.secondNumeric);
        EXPECT_EQ(m->value(0, 1), c.secondNumeric ? QVariant(1) : QVariant(QStringLiteral("Article 0001")));
    }
}

// The rows are kept compactly: every kind of value the engine gives comes
// back as the query gives it, of the same type, NULLs and empty texts apart.
TEST_F(GridQueryModelTest, KeptRowsGiveBackEveryValueAsTheQueryGivesIt) {
    const QString kinds = QStringLiteral(
        "SELECT ID_ART, CAST(ID_ART AS BIGINT) * 100000000 AS BIG, CAST(ID_ART AS SMALLINT) AS SMALL, "
        "CASE MOD(ID_ART, 3) WHEN 0 THEN NULL WHEN 1 THEN '' ELSE DESIG || ' é' END AS TXT, "
        "P_VENTE, QT_ST, -P_VENTE AS NEG, CAST(ID_ART AS DOUBLE PRECISION) / 7 AS DBL, DATEC, "
        "DATEADD(ID_ART SECOND TO CAST(DATEC AS TIMESTAMP)) AS STAMP, "
        "DATEADD(ID_ART * 37 SECOND TO TIME '00:00:00.5') AS TM, ID_ART > 500 AS FLAG, "
        "CAST('x' || ID_ART AS BLOB SUB_TYPE 1) AS MEMO FROM FART ORDER BY ID_ART");
    UQueryModel m(conn(), kinds);
    m.setFirstBatch(40);
    m.open();
    ASSERT_TRUE(m.fetchAll());
    ASSERT_EQ(m.rowCount(), 1000);
    fb::Query q(conn(), kinds);
    int r = 0;
    for (q.Open(); !q.Eof(); q.Next(), ++r) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            const QVariant want = q.FieldByIndex(c).AsVariant();
            // Read with the whole row, and alone (the row's other values skipped).
            for (const QVariant& got : {m.value(r, c), m.peek(r, c)}) {
                ASSERT_EQ(got.isValid(), want.isValid()) << "row " << r << " column " << c;
                ASSERT_EQ(got.metaType(), want.metaType()) << "row " << r << " column " << c;
                if (want.metaType() == QMetaType::fromType<Money>())
                    ASSERT_EQ(got.value<Money>().raw(), want.value<Money>().raw()) << "row " << r;
                else
                    ASSERT_EQ(got, want) << "row " << r << " column " << c;
            }
            ASSERT_EQ(m.displayText(r, c), m.data(m.index(r, c)).toString());
        }
    }
    EXPECT_EQ(r, 1000);
    // A reference to a cell holds across the other cells of its row.
    const QVariant& txt = m.cell(4, 3);
    const QVariant& price = m.cell(4, 4);
    EXPECT_EQ(txt.toString(), QStringLiteral("Article 0005 é"));
    EXPECT_EQ(price.value<Money>(), Money::fromString(QStringLiteral("5.5")));
    EXPECT_EQ(m.findRow(QStringLiteral("DBL"), QVariant(700.0 / 7)), 699);
    EXPECT_EQ(m.findRow(QStringLiteral("STAMP"), m.value(321, 9)), 321);
}

// Rows rewritten by the caller keep what it put, a value of a kind the rows
// do not encode included; rows replaced from a query read back as read.
TEST_F(GridQueryModelTest, RewrittenAndReplacedRowsKeepTheirValues) {
    auto m = openModel();
    ASSERT_TRUE(m->fetchAll());
    ASSERT_TRUE(m->rewriteRows([](std::vector<std::vector<QVariant>>& rows) {
        rows[0][1] = QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        rows[1][1] = QVariant(QStringLiteral("\u0627\u0644\u062c\u0632\u0627\u0626\u0631")); // not Latin-1
        rows[2].push_back(QVariant(42));
        std::swap(rows[3], rows[999]);
    }));
    EXPECT_EQ(m->value(0, 1).toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(m->value(1, 1).toString(), QStringLiteral("\u0627\u0644\u062c\u0632\u0627\u0626\u0631"));
    EXPECT_EQ(m->value(2, 5).toInt(), 42);
    EXPECT_EQ(m->peek(0, 1).toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(m->peek(2, 5).toInt(), 42);
    EXPECT_FALSE(m->peek(2, 6).isValid());
    EXPECT_FALSE(m->peek(1000, 0).isValid());
    EXPECT_EQ(m->value(3, 0).toLongLong(), 1000);
    EXPECT_EQ(m->value(999, 0).toLongLong(), 4);
    EXPECT_FALSE(m->value(6, 2).isValid()); // article 7's NULL price

    auto n = openModel();
    ASSERT_TRUE(n->fetchAll());
    (void)n->cell(10, 1); // decoded before the replacement
    fb::Query src(conn(),
                  QStringLiteral("SELECT ID_ART, 'Nouveau ' || ID_ART, P_VENTE, QT_ST, DATEC FROM FART "
                                 "WHERE ID_ART BETWEEN 500 AND 502 ORDER BY ID_ART"));
    ASSERT_TRUE(n->replaceRows(10, 1, src));
    EXPECT_EQ(n->rowCount(), 1002);
    EXPECT_EQ(n->cell(10, 1).toString(), QStringLiteral("Nouveau 500"));
    EXPECT_EQ(n->peek(11, 1).toString(), QStringLiteral("Nouveau 501"));
    EXPECT_EQ(n->cell(12, 0).toLongLong(), 502);
    EXPECT_EQ(n->cell(13, 0).toLongLong(), 12);
}

// Rows put in another order move whole, the decoded ones too; an order that
// is no permutation of the rows, or rows not all read, change nothing.
TEST_F(GridQueryModelTest, ReorderedRowsMoveWhole) {
    auto m = openModel();
    std::vector<int> first(100);
    std::iota(first.begin(), first.end(), 0);
    EXPECT_FALSE(m->reorderRows(first));
    ASSERT_TRUE(m->fetchAll());
    const QString last = m->value(999, 1).toString();
    (void)m->cell(0, 1); // decoded before the move
    std::vector<int> reversed(1000);
    for (int i = 0; i < 1000; ++i) reversed[size_t(i)] = 999 - i;
    for (const std::vector<int>& wrong : {std::vector<int>(1000, 0), first, std::vector<int>(1000, 1000)})
        EXPECT_FALSE(m->reorderRows(wrong));
    EXPECT_EQ(m->cell(0, 0).toLongLong(), 1);
    QSignalSpy reset(m.get(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(m->reorderRows(reversed));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(m->rowCount(), 1000);
    EXPECT_EQ(m->cell(0, 0).toLongLong(), 1000);
    EXPECT_EQ(m->cell(0, 1).toString(), last);
    EXPECT_EQ(m->peek(1, 0).toLongLong(), 999);
    EXPECT_EQ(m->value(999, 0).toLongLong(), 1);
    EXPECT_FALSE(m->value(993, 2).isValid()); // article 7's NULL price
    EXPECT_TRUE(m->sql().isEmpty());
}

// Rows all read are ordered on a column as the engine's ORDER BY orders them
// (a WIN1252 text of binary collation: "€" before "é", trailing blanks not
// counted; NULL first up, last down; equal values by the tie column), the
// current row followed; rows not all read are left as they are. Rows read
// elsewhere and handed over in the model's form replace the rest to come.
TEST_F(GridQueryModelTest, SortedRowsFollowTheEnginesOrder) {
    conn().ExecuteImmediate(QStringLiteral(
        "UPDATE FART SET DESIG = CASE MOD(ID_ART, 7) WHEN 0 THEN '\u00e9t\u00e9' WHEN 1 THEN '\u20acuro' "
        "WHEN 2 THEN NULL WHEN 3 THEN 'Zinc  ' WHEN 4 THEN 'Zinc' ELSE DESIG END, "
        "DATEC = IIF(MOD(ID_ART, 3) = 0, DATE '2026-05-01', DATEC)"));
    conn().Commit();
    const QString select = QStringLiteral("SELECT ID_ART, DESIG, P_VENTE, QT_ST, DATEC FROM FART");
    const auto rows = [](UQueryModel& m) {
        std::vector<qint64> ids;
        for (int r = 0; r < m.rowCount(); ++r) ids.push_back(m.cell(r, 0).toLongLong());
        return ids;
    };
    auto m = std::make_unique<UQueryModel>(conn(), select + QStringLiteral(" ORDER BY ID_ART"));
    m->open();
    EXPECT_FALSE(m->sortRows(1, false, 0));
    ASSERT_TRUE(m->fetchAll());
    EXPECT_FALSE(m->sortRows(9, false, 0));
    const struct {
        int column;
        const char* field;
    } columns[] = {{1, "DESIG"}, {2, "P_VENTE"}, {3, "QT_ST"}, {4, "DATEC"}, {0, "ID_ART"}};
    for (const auto& c : columns)
        for (const bool down : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (down ? " down" : " up"));
            int follow = 41; // article 42
            ASSERT_TRUE(m->sortRows(c.column, down, 0, &follow));
            UQueryModel engine(conn(),
                               select +
                                   QStringLiteral(" ORDER BY %1%2, ID_ART")
                                       .arg(QLatin1String(c.field), down ? QStringLiteral(" DESC") : QString()));
            engine.open();
            ASSERT_TRUE(engine.fetchAll());
            EXPECT_EQ(rows(*m), rows(engine));
            EXPECT_EQ(m->cell(follow, 0).toLongLong(), 42);
            // Back in the key's order for the next column.
            ASSERT_TRUE(m->sortRows(0, false, -1));
        }

    // Rows read elsewhere are taken once they are there and follow the rows
    // read so far; otherwise the cursor goes on.
    const auto encoded = [&](int from) {
        UQueryModel all(conn(), select + QStringLiteral(" ORDER BY ID_ART"));
        all.open();
        all.fetchAll();
        std::vector<QByteArray> rows;
        for (int r = 0; r < all.rowCount(); ++r) {
            std::vector<QVariant> values;
            for (int c = 0; c < all.columnCount(); ++c) values.push_back(all.value(r, c));
            if (r == from) values[1] = QStringLiteral("autre");
            QByteArray row;
            EXPECT_TRUE(UQueryModel::EncodeRow(values, row));
            rows.push_back(row);
        }
        return rows;
    };
    QByteArray odd;
    EXPECT_FALSE(UQueryModel::EncodeRow({QVariant(QStringList{QStringLiteral("x")})}, odd));
    for (const int differFrom : {-1, 5, 50}) {
        SCOPED_TRACE(differFrom);
        auto h = std::make_unique<UQueryModel>(conn(), select + QStringLiteral(" ORDER BY ID_ART"));
        h->setFirstBatch(10);
        h->setBatchSize(20);
        h->open();
        bool ready = false;
        int asked = 0;
        std::vector<QByteArray> held = encoded(differFrom);
        h->setHeldRowsSource([&](std::vector<QByteArray>& rows) {
            ++asked;
            if (!ready) return false;
            rows = std::move(held);
            return true;
        });
        h->fetchMore(QModelIndex());
        EXPECT_EQ(h->rowCount(), 30); // not ready: the cursor's rows
        ready = true;
        QSignalSpy inserted(h.get(), &QAbstractItemModel::rowsInserted);
        h->fetchMore(QModelIndex());
        // Rows that differ from those shown (the 6th) are left; past them, they
        // are the rest of the result as it stands.
        if (differFrom == 5) {
            EXPECT_EQ(h->rowCount(), 50);
            EXPECT_FALSE(h->atEnd());
        } else {
            EXPECT_EQ(h->rowCount(), 1000);
            EXPECT_TRUE(h->atEnd());
            EXPECT_EQ(inserted.count(), 1);
        }
        ASSERT_TRUE(h->fetchAll());
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(h->rowCount(), 1000);
        // The rows as they came: the cursor's, or the held ones past those read.
        UQueryModel ref(conn(), select + QStringLiteral(" ORDER BY ID_ART"));
        ref.open();
        ASSERT_TRUE(ref.fetchAll());
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(h->value(r, c),
                          r == differFrom && r >= 30 && c == 1 ? QVariant(QStringLiteral("autre")) : ref.value(r, c))
                    << r << " " << c;
    }
}

// Ctrl+End in the grid goes to the list's last row, the rows not read yet read first.
TEST_F(GridQueryModelTest, CtrlEndGoesToTheListsLastRow) {
    conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1001; BEGIN WHILE (I <= 4000) DO BEGIN "
                       "INSERT INTO FART (ID_ART, DESIG) VALUES (:I, 'Article ' || :I); I = I + 1; END END"));
    conn().Commit();
    auto m = openModel(60, 200);
    TDBGrid grid;
    grid.resize(400, 300);
    grid.setModel(m.get());
    grid.show();
    QApplication::processEvents();
    ASSERT_TRUE(m->canFetchMore());
    grid.setFocus();
    grid.setCurrentRowIndex(0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(m->canFetchMore());
    EXPECT_EQ(m->rowCount(), 4000);
    EXPECT_EQ(grid.currentRowIndex(), 3999);
    EXPECT_EQ(grid.fieldValue(QStringLiteral("ID_ART")).toLongLong(), 4000);
    // Ctrl+Home back at the top; Ctrl+End again with nothing left to read.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentRowIndex(), 0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.fieldValue(QStringLiteral("ID_ART")).toLongLong(), 4000);
}

// A long reading shows its progress; Escape stops it, the rows read so far
// kept and the last of them current.
TEST_F(GridQueryModelTest, EscapeStopsALongReadingToTheEnd) {
    // Each article 50 times: 50,000 rows.
    UQueryModel m(conn(),
                  QStringLiteral("SELECT A.ID_ART * 100 + B.ID_ART AS K FROM FART A JOIN FART B ON "
                                 "B.ID_ART <= 50 ORDER BY A.ID_ART, B.ID_ART"));
    m.setFirstBatch(60);
    m.open();
    TDBGrid grid;
    grid.resize(400, 300);
    grid.setModel(&m);
    grid.readProgressAfterMs = 0;
    grid.show();
    QApplication::processEvents();
    grid.setFocus();
    grid.setCurrentRowIndex(0);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        if (auto* box = grid.findChild<QProgressDialog*>()) {
            seen = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m.canFetchMore());
    EXPECT_LT(m.rowCount(), 50000);
    // the last row read when it stopped (the view may read a batch more once there)
    EXPECT_GE(grid.currentRowIndex(), 4999);
    EXPECT_LT(grid.currentRowIndex(), m.rowCount());
    // Read to the end on request, then the last row is the list's.
    EXPECT_TRUE(grid.readToEnd());
    EXPECT_EQ(m.rowCount(), 50000);
    EXPECT_EQ(m.value(49999, 0).toLongLong(), 100050);
}

} // namespace
