// The list frame's structured filter, count panel, calculated columns, print
// command and the input dialog, on a real database.
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <gtest/gtest.h>
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"
#include "ui/UDBGrid.h"
#include "ui/UInputQuery.h"
#include "ui/UListFrame.h"

namespace {

class ListFrameFilter : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        conn().ExecuteImmediate(
            QStringLiteral("CREATE TABLE T_FILTER_PROBE (ID INTEGER NOT NULL PRIMARY KEY, "
                           "NAME VARCHAR(40), QTY INTEGER)"));
        conn().Commit();
        conn().ExecuteImmediate(QStringLiteral("INSERT INTO T_FILTER_PROBE VALUES (1, 'A''B', 5)"));
        conn().ExecuteImmediate(QStringLiteral("INSERT INTO T_FILTER_PROBE VALUES (2, 'AB', 10)"));
        conn().ExecuteImmediate(QStringLiteral("INSERT INTO T_FILTER_PROBE VALUES (3, 'C', 15)"));
        conn().Commit();
    }
    static TListFrame::Config config() {
        TListFrame::Config cfg;
        cfg.select = QStringLiteral("SELECT ID, NAME, QTY, QTY * 2 AS DOUBLE_QTY FROM T_FILTER_PROBE");
        cfg.orderBy = QStringLiteral("ID");
        cfg.keyField = QStringLiteral("ID");
        cfg.columns = {{QStringLiteral("NAME"), QStringLiteral("Nom")},
                       {QStringLiteral("QTY"), QStringLiteral("Qté")},
                       {QStringLiteral("DOUBLE_QTY"), QStringLiteral("Double")}};
        cfg.calculatedFields = {QStringLiteral("DOUBLE_QTY")};
        cfg.countSuffix = QStringLiteral(" Lignes");
        return cfg;
    }
    static QStringList ids(const TListFrame& f) {
        QStringList out;
        for (int r = 0; r < f.rowCount(); ++r) out << f.value(r, QStringLiteral("ID")).toString();
        return out;
    }
};

} // namespace

TEST_F(ListFrameFilter, TermsAreFixedFragmentsWithBoundValuesAndTheCountFollows) {
    TListFrame f(&conn(), config());
    f.refresh();
    EXPECT_EQ(f.statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("3 Lignes"));
    f.setFilter({{QStringLiteral("NAME = :F_NAME"), {{QStringLiteral("F_NAME"), QStringLiteral("A'B")}}},
                 {QStringLiteral("QTY >= :F_MIN AND QTY <= :F_MAX"),
                  {{QStringLiteral("F_MIN"), 1}, {QStringLiteral("F_MAX"), 9}}}},
                QStringLiteral("nom et quantité"));
    EXPECT_EQ(ids(f), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(f.currentSql().contains(QStringLiteral("A'B")));
    EXPECT_EQ(f.statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("1 Lignes"));
    EXPECT_EQ(f.statusPanel(QStringLiteral("pnlFilter"))->text(), QStringLiteral("Filtre : nom et quantité"));
    f.clearFilter();
    EXPECT_EQ(ids(f).size(), 3);
    EXPECT_TRUE(f.statusPanel(QStringLiteral("pnlFilter"))->text().isEmpty());
}

TEST_F(ListFrameFilter, ACalculatedColumnIsShownButNeverSorted) {
    TListFrame f(&conn(), config());
    f.refresh();
    EXPECT_EQ(f.value(2, QStringLiteral("DOUBLE_QTY")).toInt(), 30);
    EXPECT_FALSE(f.sortBy(QStringLiteral("DOUBLE_QTY")));
    EXPECT_TRUE(f.sortBy(QStringLiteral("QTY")));
    EXPECT_TRUE(f.sortBy(QStringLiteral("QTY")));
    EXPECT_EQ(ids(f).first(), QStringLiteral("3"));
}

TEST_F(ListFrameFilter, PrintAsksForTheTitleAndCancelKeepsTheProposedOne) {
    TListFrame f(&conn(), config());
    QStringList titles;
    f.printGrid = [&](TDBGrid*, const QString& t) { titles << t; };
    QAction* print = f.addPrintCommand(QStringLiteral("Listing des Lignes"));
    f.refresh();
    ModalScript modal({[](QDialog* d) {
                           auto* q = qobject_cast<TfrmInputQuery*>(d);
                           EXPECT_EQ(q->windowTitle(), QStringLiteral("Impression"));
                           EXPECT_EQ(q->lPrompt->text(), QStringLiteral("Tapez le titre du rapport SVP"));
                           EXPECT_EQ(q->edValue->text(), QStringLiteral("Listing des Lignes"));
                           q->edValue->setText(QStringLiteral("Mon titre"));
                           return int(QDialog::Accepted);
                       },
                       [](QDialog* d) {
                           qobject_cast<TfrmInputQuery*>(d)->edValue->setText(QStringLiteral("perdu"));
                           return int(QDialog::Rejected);
                       }});
    EXPECT_TRUE(f.trigger(print));
    EXPECT_TRUE(f.trigger(print));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Mon titre"), QStringLiteral("Listing des Lignes")}));
}

// A sort on a column of unique values reads as it is; any other column gets
// the key as tie-break, so that equal values keep one order.
TEST_F(ListFrameFilter, AUniqueColumnIsSortedWithoutTieBreak) {
    TListFrame::Config cfg = config();
    cfg.uniqueFields = {QStringLiteral("NAME")};
    TListFrame f(&conn(), cfg);
    f.refresh();
    ASSERT_TRUE(f.sortBy(QStringLiteral("NAME")));
    EXPECT_TRUE(f.currentSql().endsWith(QStringLiteral(" ORDER BY NAME"))) << f.currentSql().toStdString();
    EXPECT_EQ(ids(f), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    ASSERT_TRUE(f.sortBy(QStringLiteral("NAME")));
    EXPECT_TRUE(f.currentSql().endsWith(QStringLiteral(" ORDER BY NAME DESC")));
    EXPECT_EQ(ids(f), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    ASSERT_TRUE(f.sortBy(QStringLiteral("QTY")));
    EXPECT_TRUE(f.currentSql().endsWith(QStringLiteral(" ORDER BY QTY, ID")));
}

// A column with an ascending index of its own is read in that index's order
// upwards; downwards, and on a column without index, the key breaks ties and
// the sort is not an indexed one.
TEST_F(ListFrameFilter, AnIndexedColumnIsSortedUpwardsWithoutTieBreak) {
    TListFrame::Config cfg = config();
    cfg.indexedFields = {QStringLiteral("QTY")};
    TListFrame f(&conn(), cfg);
    f.refresh();
    EXPECT_TRUE(f.sortIndexed());
    const struct {
        const char* field;
        const char* order;
        bool indexed;
    } clicks[] = {{"QTY", " ORDER BY QTY", true},
                  {"QTY", " ORDER BY QTY DESC, ID", false},
                  {"NAME", " ORDER BY NAME, ID", false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(f.sortBy(QLatin1String(c.field)));
        EXPECT_TRUE(f.currentSql().endsWith(QLatin1String(c.order))) << f.currentSql().toStdString();
        EXPECT_EQ(f.sortIndexed(), c.indexed);
    }
}

// After a sort or a filter the current row is found again; a row the new
// result does not hold is not looked for down the whole result.
TEST_F(ListFrameFilter, TheCurrentRowIsLookedForOnlyWhereTheResultHoldsIt) {
    conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= 3000) DO BEGIN "
                       "INSERT INTO T_FILTER_PROBE VALUES (:I, 'N' || :I, MOD(:I, 7)); I = I + 1; END END"));
    conn().Commit();
    TListFrame f(&conn(), config());
    f.refresh(QVariant(2996));
    EXPECT_EQ(f.currentValue(QStringLiteral("ID")).toInt(), 2996); // read down to it
    ASSERT_TRUE(f.sortBy(QStringLiteral("QTY")));
    EXPECT_EQ(f.currentValue(QStringLiteral("ID")).toInt(), 2996);

    f.refresh(QVariant(7)); // QTY 0
    ASSERT_EQ(f.currentValue(QStringLiteral("ID")).toInt(), 7);
    f.setFilter({{QStringLiteral("QTY >= :F_MIN"), {{QStringLiteral("F_MIN"), 1}}}});
    EXPECT_EQ(f.currentRow(), 0);
    EXPECT_NE(f.currentValue(QStringLiteral("ID")).toInt(), 7);
    EXPECT_LT(f.rowCount(), 2000) << "the whole result was read";
    EXPECT_GE(f.value(0, QStringLiteral("QTY")).toInt(), 1);
}

// However far down the result the current row stands, no more than
// kFindRowsMax rows are read to find it again: beyond, the list stands on its
// first row.
TEST_F(ListFrameFilter, TheCurrentRowIsLookedForAmongTheFirstRowsOnly) {
    const int far = TListFrame::kFindRowsMax + 500;
    conn().ExecuteImmediate(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 4; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO T_FILTER_PROBE VALUES (:I, 'N' || :I, MOD(:I, 7)); I = I + 1; END END")
            .arg(far + 100));
    conn().Commit();
    TListFrame f(&conn(), config());
    f.refresh(QVariant(far));
    EXPECT_EQ(f.currentRow(), 0);
    EXPECT_LE(f.rowCount(), TListFrame::kFindRowsMax);
    f.refresh(QVariant(TListFrame::kFindRowsMax - 10));
    EXPECT_EQ(f.currentValue(QStringLiteral("ID")).toInt(), TListFrame::kFindRowsMax - 10);
    // Sorted down on the quantity, the far row comes within reach.
    ASSERT_TRUE(f.sortBy(QStringLiteral("QTY")));
    ASSERT_TRUE(f.sortBy(QStringLiteral("QTY")));
    f.refresh(QVariant(far));
    EXPECT_EQ(f.currentValue(QStringLiteral("ID")).toInt(), far);
    EXPECT_LE(f.rowCount(), TListFrame::kFindRowsMax);
}

// A window narrows its conditions for a sort without index before the rows
// are read, and widens them again when the sort comes back to an indexed one.
TEST_F(ListFrameFilter, BeforeASortTheWindowMaySetTheConditionsOfTheNewOrder) {
    TListFrame::Config cfg = config();
    cfg.uniqueFields = {QStringLiteral("NAME")};
    TListFrame f(&conn(), cfg);
    QStringList seen;
    f.beforeSort = [&] {
        seen << f.sortField();
        if (f.sortIndexed())
            f.setFilterTerms({});
        else
            f.setFilterTerms({{QStringLiteral("QTY >= :F_MIN"), {{QStringLiteral("F_MIN"), 10}}}});
    };
    f.refresh();
    ASSERT_TRUE(f.sortBy(QStringLiteral("QTY")));
    EXPECT_EQ(ids(f), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    ASSERT_TRUE(f.sortBy(QStringLiteral("NAME")));
    EXPECT_EQ(ids(f).size(), 3);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("QTY"), QStringLiteral("NAME")}));
}
