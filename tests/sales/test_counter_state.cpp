// The counter sale's state without its window: scans, a quantity changed, a
// sale put aside and taken up again, the tender and a return, each read back
// from what the state shows and from what the dossier then holds.
#include "core/RowAsRead.h"
#include "core/USession.h"
#include "documents/DocModel.h"
#include "sales/CounterState.h"
#include "test_counter_fixture.h"

using namespace countertest;

namespace {
class CounterState : public CounterTest {
protected:
    // A new sale of the session's day in `s`, as F7 starts it.
    void newSale(CounterSaleState& s) {
        CounterHeader h;
        h.date = SessionToday();
        QString refusal;
        ASSERT_TRUE(s.Insert(h, &refusal)) << refusal.toStdString();
        s.Load();
        s.MakeCurrent();
        ASSERT_TRUE(s.IsCurrent());
    }
    std::unique_ptr<CounterSaleState> startSale() {
        auto s = std::make_unique<CounterSaleState>();
        s->Open();
        newSale(*s);
        return s;
    }
    void scanCode(CounterSaleState& s, const char* code) {
        ScannedArticle art;
        ASSERT_TRUE(FindScannedArticle(dm->NARDEX, QString::fromLatin1(code), &art)) << code;
        ASSERT_TRUE(s.DepotRefusal().isEmpty());
        ASSERT_TRUE(s.Scan(art, s.ScanPrice(art))) << code;
    }
    QStringList storedLines(qint64 id) {
        return rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT FROM FDET WHERE ID_FACT=%1 ORDER BY NUM").arg(id));
    }
    // The lines as the state's model holds them, in the same form.
    static QStringList shownLines(const CounterSaleState& s) {
        QStringList out;
        const TillLinesModel& m = *s.lines();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (const char* f : {"NUM", "ID_ART", "QTE", "P_UNIT"})
                cells << cellText(m.fieldValue(r, QLatin1String(f)));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QString cellText(const QVariant& v) {
        const Money m =
            v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money::fromString(v.toString());
        QString t = m.toString(4);
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t;
    }
    Money headerToPayOf(qint64 id) {
        return amount(
            QStringLiteral("SELECT MTHT + MTTVA + MT_TH + MTTMB - MTREMISE FROM FENT WHERE ID_FACT=%1").arg(id));
    }
    Money tillOf(const CounterSaleState& s) {
        return amount(QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM FVCR WHERE ID='F%1'").arg(s.storedNumber));
    }
    qint64 stockOf(int art) { return scalar(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)); }
};
} // namespace

TEST_F(CounterState, ScansAddToTheArticlesLineAndTheHeaderComesToTheLines) {
    auto s = startSale();
    scanCode(*s, "111");
    scanCode(*s, "222");
    scanCode(*s, "111");
    const QStringList expected{QStringLiteral("1|1|2|1.17"), QStringLiteral("2|2|1|10.75")};
    EXPECT_EQ(storedLines(s->idFact), expected);
    EXPECT_EQ(shownLines(*s), expected);
    EXPECT_EQ(s->lineCount, 2);
    EXPECT_EQ(s->amountToPay, M("13.09")); // 2 x 1.17 + 10.75
    EXPECT_EQ(headerToPayOf(s->idFact), M("13.09"));
    EXPECT_EQ(stockOf(1), 98);
    // Scanned, not paid: the till has nothing of it yet.
    EXPECT_TRUE(s->Unsettled());
    EXPECT_EQ(tillOf(*s), Money());
}

TEST_F(CounterState, AQuantityChangedTakesItsBracketBothWaysAndAGoneSaleTakesNothing) {
    bracket(1, 1, 5, 10, 0.70);
    auto s = startSale();
    scanCode(*s, "111");
    struct Case {
        const char* qte;
        const char* line;
        const char* toPay;
    };
    for (const Case& c : {Case{"5", "1|1|5|0.83", "4.15"}, // 0.70 x 1.19, the bracket's
                          Case{"2", "1|1|2|1.17", "2.34"}, // back to the label price
                          Case{"1.5", "1|1|1.5|1.17", "1.75"}}) {
        SCOPED_TRACE(c.qte);
        const std::optional<CounterLine> line = s->Line(1);
        ASSERT_TRUE(line);
        ASSERT_TRUE(s->SetQuantity(*line, M(c.qte), s->PriceAt(*line, M(c.qte))));
        EXPECT_EQ(storedLines(s->idFact), QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(shownLines(*s), QStringList{QString::fromLatin1(c.line)});
        EXPECT_EQ(s->amountToPay, M(c.toPay));
        EXPECT_EQ(headerToPayOf(s->idFact), M(c.toPay));
    }
    // Another workstation deletes the sale: the next change is refused whole.
    const qint64 id = s->idFact;
    exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=%1").arg(id));
    exec(QStringLiteral("DELETE FROM FENT WHERE ID_FACT=%1").arg(id));
    const std::optional<CounterLine> line = s->Line(1);
    ASSERT_FALSE(line);
    CounterLine gone;
    gone.num = 1;
    gone.idArt = 1;
    gone.qte = M("1.5");
    gone.pUnit = M("1.17");
    EXPECT_THROW(s->SetQuantity(gone, M("3"), M("1.17")), StaleRowError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=%1").arg(id)), 0);
}

TEST_F(CounterState, ASalePutAsideLeavesTheDocumentsAndTheStockUntilItIsTakenUp) {
    auto s = startSale();
    scanCode(*s, "111");
    scanCode(*s, "222");
    scanCode(*s, "111");
    const qint64 id = s->idFact;
    const Money toPay = s->amountToPay;
    ASSERT_TRUE(s->PutAside());
    EXPECT_FALSE(s->Shown());
    EXPECT_FALSE(s->IsCurrent());
    EXPECT_EQ(s->lineCount, 0);
    EXPECT_EQ(s->lines()->rowCount(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=%1").arg(id)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id)), 0);
    EXPECT_EQ(stockOf(1), 100);
    EXPECT_EQ(stockOf(2), 100);
    const std::vector<HeldCounterSale> held = CounterSaleState::HeldSales(dm->NARDEX);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].lines, 2);
    EXPECT_EQ(held[0].toPay, toPay);

    // Taken up: a new sale receives its lines, prices and all.
    newSale(*s);
    ASSERT_TRUE(s->TakeUpHeld(held[0].id));
    const QStringList expected{QStringLiteral("1|1|2|1.17"), QStringLiteral("2|2|1|10.75")};
    EXPECT_EQ(storedLines(s->idFact), expected);
    EXPECT_EQ(shownLines(*s), expected);
    EXPECT_EQ(s->amountToPay, toPay);
    EXPECT_EQ(headerToPayOf(s->idFact), toPay);
    EXPECT_EQ(stockOf(1), 98);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 0);
}

TEST_F(CounterState, TheTenderPaysTheSaleAndAReturnOwesTheDifference) {
    auto s = startSale();
    scanCode(*s, "111");
    scanCode(*s, "111");
    ASSERT_TRUE(s->Pay(M("5")));
    EXPECT_TRUE(s->paid);
    EXPECT_EQ(s->paidAmount, M("2.34"));
    EXPECT_FALSE(s->Unsettled());
    EXPECT_EQ(tillOf(*s), M("2.34"));
    // Paid once: the tender takes nothing more.
    EXPECT_FALSE(s->Pay(M("5")));
    EXPECT_EQ(tillOf(*s), M("2.34"));
    // Read again, the sale is paid.
    CounterSaleState again;
    again.idFact = s->idFact;
    again.Open();
    again.Load();
    EXPECT_TRUE(again.paid);
    EXPECT_EQ(again.paidAmount, M("2.34"));

    // Reopened for a return of one unit: the till keeps what it had until
    // the difference is paid back.
    ASSERT_TRUE(s->Reopen());
    EXPECT_FALSE(s->paid);
    const std::optional<CounterLine> line = s->Line(1);
    ASSERT_TRUE(line);
    ASSERT_TRUE(s->SetQuantity(*line, M("1"), s->PriceAt(*line, M("1"))));
    EXPECT_EQ(s->amountToPay, M("1.17"));
    EXPECT_TRUE(s->Unsettled());
    EXPECT_EQ(tillOf(*s), M("2.34"));
    ASSERT_TRUE(s->Pay(Money()));
    EXPECT_FALSE(s->Unsettled());
    EXPECT_EQ(s->paidAmount, M("1.17"));
    EXPECT_EQ(tillOf(*s), M("1.17"));
}

// A sale cancelled when the cashier leaves it goes whole: its scanned unit is
// not left marked sold on a sale that no longer exists, and the next
// customer can buy it.
TEST_F(CounterState, ACancelledSaleGivesItsScannedSerialBack) {
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 7},
            {"TYPE_ID", 0},
            {"ID_ART", 3},
            {"NO_SERIE", QStringLiteral("SN-79")},
            {"NOFACT", QStringLiteral("00007")}});
    auto s = startSale();
    ScannedArticle art;
    QString refusal;
    ASSERT_TRUE(FindScannedSerial(dm->NARDEX, QStringLiteral("SN-79"), &art, &refusal));
    ASSERT_TRUE(s->Scan(art, s->ScanPrice(art)));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1")), 1);
    const qint64 id = s->idFact;
    ASSERT_TRUE(s->Cancel());
    EXPECT_FALSE(s->Shown());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT=%1").arg(id)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(id)), 0);
    EXPECT_EQ(stockOf(3), 100);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1")), 0);
    newSale(*s);
    refusal.clear();
    EXPECT_TRUE(FindScannedSerial(dm->NARDEX, QStringLiteral("SN-79"), &art, &refusal));
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
}
