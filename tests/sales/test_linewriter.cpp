// The line writer: a number taken by another workstation between the read and
// the insert is retried with the next one, and no line is lost or doubled.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include "DocHarness.h"
#include "core/UDM.h"
#include "documents/LineWriter.h"
#include "fb/Error.h"

using namespace docharness;

namespace {

class LineWriter : public DocTest {
protected:
    void TearDown() override {
        doc::SetLineWriteHook(nullptr);
        DocTest::TearDown();
    }
    doc::LineWrite saleLine(double qty) {
        doc::LineWrite w;
        w.kind = QStringLiteral("V");
        w.table = QStringLiteral("FDET");
        w.idFact = 500;
        w.idArt = 10;
        w.qte = Money::fromString(QString::number(qty));
        w.pUnit = Money(4);
        return w;
    }
};

TEST_F(LineWriter, NumberTakenMeanwhileByAnotherWorkstationMovesToTheNextOne) {
    addArticle(10, QStringLiteral("SEL"), 4, 1, 50);
    addDocument(QStringLiteral("FENT"), 500);
    addLine(QStringLiteral("FDET"), 500, 1, 10, 1, 4, {{"AVOIR", 1}});
    auto other = db->openAnother();
    int competitors = 0;
    doc::SetLineWriteHook([&](const QString& stage) {
        if (stage != QLatin1String("insert") || competitors >= 2) return;
        // The other workstation stores lines 2 and then 3 and commits each.
        ++competitors;
        fb::Query q(*other,
                    QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) "
                                   "VALUES (500, :NUM, 10, 2, 4, 1, '1')"));
        q.ParamByName(QStringLiteral("NUM")).AsInteger(1 + competitors);
        q.ExecSQL();
        other->Commit();
    });
    const doc::LineWriteResult r = doc::WriteLine(saleLine(5));
    doc::SetLineWriteHook(nullptr);
    other.reset();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.num, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE FROM FDET WHERE ID_FACT=500 ORDER BY NUM")),
              (QStringList{"1|1", "2|2", "3|5"}));
    // Every line moved the stock once: 50 - 1 - 2 - 5.
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(42));
}

TEST_F(LineWriter, IdenticalLineReceivesTheQuantityByTheMergeRule) {
    addArticle(10, QStringLiteral("SEL"), 4, 1, 50);
    addDocument(QStringLiteral("FENT"), 500);
    doc::LineWrite w = saleLine(1);
    w.merge = doc::LineWrite::Merge::SamePriceAndVat;
    EXPECT_EQ(doc::WriteLine(w).num, 1);
    const doc::LineWriteResult again = doc::WriteLine(w);
    EXPECT_TRUE(again.merged);
    w.pUnit = Money(5);
    EXPECT_FALSE(doc::WriteLine(w).merged);
    w.tva = Money(19);
    w.pUnit = Money(4);
    EXPECT_FALSE(doc::WriteLine(w).merged);
    w.merge = doc::LineWrite::Merge::SameArticle;
    EXPECT_EQ(doc::WriteLine(w).num, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE, P_UNIT, TVA FROM FDET ORDER BY NUM")),
              (QStringList{"1|3|4|0", "2|1|5|0", "3|1|4|19"}));
}

// A delivery note's lines have no unique key: the document's header row makes
// the second workstation wait for the first one's line before it reads the
// greatest number.
TEST_F(LineWriter, SecondWorkstationWaitsForTheFirstOnesLineOnATableWithoutKey) {
    addArticle(10, QStringLiteral("SEL"), 4, 1, 50);
    addDocument(QStringLiteral("FENT_L"), 500);
    auto other = db->openAnother();
    {
        // The other workstation is inside its own line's step: header taken,
        // line 1 written, not yet committed.
        fb::Query lock(*other, QStringLiteral("SELECT ID_FACT FROM FENT_L WHERE ID_FACT=500 WITH LOCK"));
        lock.Open();
        lock.Close();
        fb::Query q(*other,
                    QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) "
                                   "VALUES (500, 1, 10, 2, 4, 1, '1')"));
        q.ExecSQL();
    }
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other->Commit();
    });
    doc::LineWrite w = saleLine(5);
    w.kind = QStringLiteral("L");
    w.table = QStringLiteral("FDET_L");
    const doc::LineWriteResult r = doc::WriteLine(w);
    commitLater.join();
    other.reset();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.num, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE FROM FDET_L WHERE ID_FACT=500 ORDER BY NUM")),
              (QStringList{"1|2", "2|5"}));
}

// A purchase line's step meets another workstation's change of the article's
// sale price, committed while the step waits for the row: the engine refuses
// the update as a conflict, and the step is run again from the start on what
// is then stored, so the line is written once.
TEST_F(LineWriter, AStepThatMeetsAnotherWorkstationsChangeOfTheArticleIsRunAgain) {
    addArticle(10, QStringLiteral("SEL"), 4, 1, 50);
    addDocument(QStringLiteral("FENT_H"), 500);
    auto other = db->openAnother();
    {
        // The other workstation's step holds the article's row, not yet committed.
        fb::Query q(*other, QStringLiteral("UPDATE FART SET P_VENTE=7 WHERE ID_ART=10"));
        q.ExecSQL();
    }
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->Commit();
    });
    doc::LineWrite w = saleLine(5);
    w.kind = QStringLiteral("H");
    w.table = QStringLiteral("FDET_H");
    w.salePrice = Money(6);
    int steps = 0;
    doc::SetLineWriteHook([&](const QString& stage) {
        if (stage == QLatin1String("prices")) ++steps;
    });
    doc::LineWriteResult r;
    EXPECT_NO_THROW(r = doc::WriteLine(w));
    commitLater.join();
    other.reset();
    EXPECT_TRUE(r.ok);
    EXPECT_GE(steps, 2); // the first one met the conflict
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, QTE FROM FDET_H WHERE ID_FACT=500")), QStringList{"1|5"});
    EXPECT_EQ(amount(QStringLiteral("SELECT P_VENTE FROM FART WHERE ID_ART=10")), Money(6));
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(55));
}

// When every attempt still conflicts, nothing is written, the user reads a
// French sentence without the engine's text or the statement, and the engine's
// text goes to the log.
TEST_F(LineWriter, ConflictsOnEveryAttemptEndInAFrenchMessageAndTheEnginesTextInTheLog) {
    addArticle(10, QStringLiteral("SEL"), 4, 1, 50);
    addDocument(QStringLiteral("FENT"), 500);
    const QString engine = QStringLiteral(
        "deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 77\n"
        "INSERT INTO FDET (ID_FACT, NUM, ID_ART) VALUES (?, ?, ?)");
    int attempts = 0;
    doc::SetLineWriteHook([&](const QString& stage) {
        if (stage != QLatin1String("commit")) return;
        ++attempts;
        throw fb::Error(QStringLiteral("Enregistrement en cours de modification sur un autre poste.\n") + engine, -913,
                        335544336 /* isc_deadlock */);
    });
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    QString shown;
    try {
        doc::WriteLine(saleLine(5));
        ADD_FAILURE() << "the step did not fail";
    } catch (const fb::Error& e) {
        shown = QString::fromUtf8(e.what());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(attempts, kWriteConflictAttempts);
    EXPECT_EQ(shown, kWriteConflictMessage);
    for (const char* word : {"INSERT", "deadlock", "concurrent"}) EXPECT_FALSE(shown.contains(QLatin1String(word)));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("INSERT INTO FDET"))) << logged.first().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(50));
}

} // namespace
