// Numbering of new sales documents: the next number among the digit-only
// numbers, the end of the six digits, the daily second number taken from its
// day's prefix and its end at 999, and the header stored with both numbers.
#include "test_doc_fixture.h"
#include "documents/DocModel.h"

using namespace salestest;

namespace {

// Seeds the table FENT with chosen numbers, then asks the numbering functions for the next one and
// compares both the answer and what was stored. NextDocNumberText and DailyNumber are tried alone
// on tables of cases; InsertNumberedDocHeader is tried whole, including its refusal. The fixture
// supplies the rule and the column values such an insert needs. The last test needs no database
// and checks the line kinds, signs and padding of the document model.
class Numbering : public SalesTest {
protected:
    // With daily left false the header gets only its six-digit number; true adds the second number
    // kept in NOFACT1.
    NumberingRule rule(bool daily = false) {
        return NumberingRule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, daily,
                             QStringLiteral("facture")};
    }
    // Holds no number: NOFACT and NOFACT1 are filled by the insert. DFACT is today even where a
    // test passes another day to the insert.
    QVariantMap values() {
        return {{QStringLiteral("DFACT"), today()},
                {QStringLiteral("ID_CLIENT"), 1},
                {QStringLiteral("MP"), 0},
                {QStringLiteral("AVOIR"), 1}};
    }
};

} // namespace

TEST_F(Numbering, NextNumberIgnoresNumbersThatAreNotDigits) {
    struct Case {
        QStringList stored;
        const char* next;
    };
    // Numbers are compared by value, not as text: "000009" and "9" are both nine, so the next is
    // "000010".
    const Case cases[] = {
        {{}, "000001"},
        {{"A12"}, "000001"}, // an imported number that is not digits restarts nothing
        {{"000041", "A99"}, "000042"},
        {{"000009", "9"}, "000010"},
        {{"999998"}, "999999"},
        {{"999999"}, ""}, // the six digits are used up
    };
    // Runs on through the cases, so each seeded header has an id of its own.
    qint64 id = 100;
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FENT"));
        for (const QString& no : c.stored) addInvoice(++id, no, today());
        dm->NARDEX.Commit();
        // Once "999999" is stored the answer is an empty text, not a seventh digit.
        EXPECT_EQ(NextDocNumberText(*dm, rule()), QLatin1String(c.next)) << c.stored.join(',').toStdString();
    }
}

TEST_F(Numbering, NewHeaderTakesTheNextNumberAndIsRefusedOnceTheyAreUsedUp) {
    addInvoice(1001, QStringLiteral("000041"), today());
    QString refusal;
    const auto h = InsertNumberedDocHeader(*dm, rule(), values(), today(), &refusal);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->number, QStringLiteral("000042"));
    EXPECT_TRUE(h->daily.isEmpty());
    // COALESCE makes a NULL second number visible as the word null; without it the whole
    // concatenation would be NULL in SQL.
    EXPECT_EQ(
        text(QStringLiteral("SELECT NOFACT || '|' || COALESCE(NOFACT1, 'null') FROM FENT WHERE ID_FACT=%1").arg(h->id)),
        QStringLiteral("000042|null"));

    addInvoice(1002, QStringLiteral("999999"), today());
    dm->NARDEX.Commit();
    // Counted before the refused insert, so that the equal count afterwards proves no header was
    // left behind.
    const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM FENT"));
    EXPECT_FALSE(InsertNumberedDocHeader(*dm, rule(), values(), today(), &refusal));
    EXPECT_EQ(refusal, NumbersExhaustedMessage(rule()));
    EXPECT_TRUE(refusal.contains(QStringLiteral("999999")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), before);
}

TEST_F(Numbering, DailyNumberCountsTheDaysPrefixNotTheDocumentDates) {
    // The month and day form the prefix 0314, followed by a counter of three digits.
    const QDate day(today().year(), 3, 14);
    struct Case {
        QStringList stored; // NOFACT1 values (each stored dated 1 January)
        const char* next;
    };
    // In the third case 0313009 has the higher counter but another prefix, so 0314004 alone
    // decides and the next is 0314005.
    const Case cases[] = {
        {{}, "0314001"},
        {{"0313007"}, "0314001"}, // another day's prefix
        {{"0314004", "0313009"}, "0314005"}, // dated elsewhere, counted by its prefix
        {{"031400X"}, "0314001"}, // not a counter
        {{"0314998"}, "0314999"},
        {{"0314999"}, ""}, // a day's 999 are used up
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FENT"));
        for (const QString& daily : c.stored) {
            ++id;
            // The date is 1 January in each case, so a count based on document dates would find
            // nothing for 14 March.
            addHeader(QStringLiteral("FENT"), id, QString::number(id), QDate(today().year(), 1, 1), 1, 0, 1,
                      QStringLiteral("MANAGER"), daily);
        }
        dm->NARDEX.Commit();
        EXPECT_EQ(DailyNumber(dm->NARDEX, QStringLiteral("FENT"), day), QLatin1String(c.next))
            << c.stored.join(',').toStdString();
    }
}

TEST_F(Numbering, DailyHeaderStoresBothNumbersAndIsRefusedAtTheDaysEnd) {
    const QDate day(today().year(), 12, 11);
    QString refusal;
    const auto first = InsertNumberedDocHeader(*dm, rule(true), values(), day, &refusal);
    // Must see the header just inserted: both numbers move on by one, to 000002 and 1211002.
    const auto second = InsertNumberedDocHeader(*dm, rule(true), values(), day, &refusal);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->number, QStringLiteral("000001"));
    EXPECT_EQ(first->daily, QStringLiteral("1211001"));
    EXPECT_EQ(second->number, QStringLiteral("000002"));
    EXPECT_EQ(second->daily, QStringLiteral("1211002"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT1 FROM FENT WHERE ID_FACT=%1").arg(second->id)),
              QStringLiteral("1211002"));

    // Stores the day's last counter directly, which spares inserting 999 headers to reach the end.
    addHeader(QStringLiteral("FENT"), 900, QStringLiteral("000900"), day, 1, 0, 1, QStringLiteral("MANAGER"),
              QStringLiteral("1211999"));
    dm->NARDEX.Commit();
    // The number 000901 would still be free; the used-up daily counter alone is enough to refuse
    // the whole header.
    EXPECT_FALSE(InsertNumberedDocHeader(*dm, rule(true), values(), day, &refusal));
    EXPECT_EQ(refusal, DailyNumbersExhaustedMessage(rule(true)));
    // The two inserted headers and the seeded one; the refused one added nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 3);
}

TEST_F(Numbering, TheDatabaseRefusesADailyNumberStoredTwice) {
    addHeader(QStringLiteral("FENT"), 1, QStringLiteral("000001"), today(), 1, 0, 1, QStringLiteral("MANAGER"),
              QStringLiteral("0101001"));
    // The id and the first number differ from the stored header, so the repeated 0101001 is what
    // the database refuses.
    EXPECT_THROW(addHeader(QStringLiteral("FENT"), 2, QStringLiteral("000002"), today(), 1, 0, 1,
                           QStringLiteral("MANAGER"), QStringLiteral("0101001")),
                 fb::Error);
    // Ends the transaction of the failed insert before more headers are added.
    conn().Rollback();
    // Documents without a second number are many.
    addInvoice(3, QStringLiteral("000003"), today());
    addInvoice(4, QStringLiteral("000004"), today());
    // addInvoice leaves NOFACT1 NULL, and several NULLs do not count as the same number stored
    // twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE NOFACT1 IS NULL")), 2);
}

TEST(SalesDocModel, LineKindsAndTheSignRule) {
    struct Case {
        const char* ctl;
        LineKind kind;
        int sign;
    };
    // A sign of 0 marks kinds that carry no quantity of their own, text and subtotal; a blank line
    // has the sign of an article.
    const Case cases[] = {
        {"1", LineKind::Article, 1}, {"2", LineKind::Text, 0}, {"5", LineKind::SubTotal, 0}, {"", LineKind::Blank, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LineKindOf(QLatin1String(c.ctl)), c.kind) << c.ctl;
        // The way back: each kind must give the same code it was read from.
        EXPECT_EQ(LineKindCode(c.kind), QLatin1String(c.ctl));
        EXPECT_EQ(LineSignOf(c.kind), c.sign) << c.ctl;
    }
    // The sign is applied on storing and undone on reading, so 4 entered with sign -1 is stored as
    // -4 and shown as 4 again.
    EXPECT_EQ(StoredQuantity(Money(4), -1), Money(-4));
    EXPECT_EQ(EnteredQuantity(Money(-4), -1), Money(4));
    EXPECT_EQ(StoredQuantity(Money(4), 1), Money(4));
    EXPECT_EQ(kSubTotalText, QStringLiteral("            S/TOTAL"));
    // The spaces are dropped before the zeros are added, otherwise they would take up places among
    // the five.
    EXPECT_EQ(PadDocNumber(QStringLiteral(" 12 "), 5), QStringLiteral("00012"));
}
