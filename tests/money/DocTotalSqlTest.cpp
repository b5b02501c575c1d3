// The document total as SQL text: the parts each header table carries, read on
// a real dossier's tables.
#include <gtest/gtest.h>
#include <ostream>
#include "fb/Query.h"
#include "money/DocTotalSql.h"
#include "support/DossierDb.h"
#include "support/Rows.h"

#include "support/Printers.h"

namespace {

class DocTotalSqlTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT UN', 'ALGER')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (1, 'FOURNISSEUR UN')"));
    }
    void exec(const QString& sql) {
        fb::Query q(conn(), sql);
        q.ExecSQL();
    }
    Money total(const QString& table, const QString& alias = {}) {
        const QString from = alias.isEmpty() ? table : table + QLatin1Char(' ') + alias;
        fb::Query q(conn(), QStringLiteral("SELECT %1 FROM %2").arg(DocTotalSqlOf(table, alias), from));
        q.Open();
        EXPECT_FALSE(q.Eof());
        return q.FieldByIndex(0).AsDecimal();
    }
};

// Every header reads its total from the columns it has: HT 100, VAT 19, oil tax
// 7, stamp duty 2, discount 5 where the table holds them.
TEST_F(DocTotalSqlTest, EachHeaderTableCountsThePartsItCarries) {
    const struct {
        const char* table;
        const char* party;
        const char* extra; // the columns beyond HT and VAT
        const char* values;
        const char* expected;
    } cases[] = {
        {"FENT", "ID_CLIENT", ", MP, AVOIR, MT_TH, MTTMB, MTREMISE", ", 0, 1, 7, 2, 5", "123.00"},
        {"FENT_H", "ID_FOUR", ", MP, AVOIR, MT_TH, MTTMB, MTREMISE", ", 0, 1, 7, 2, 5", "123.00"},
        {"FENT_P", "ID_CLIENT", ", MP, MT_TH, MTTMB, MTREMISE", ", 0, 7, 2, 5", "123.00"},
        {"FENT_L", "ID_CLIENT", ", MT_TH", ", 7", "126.00"}, // no discount nor stamp duty
        {"FENT_C_CLT", "ID_CLIENT", ", MTREMISE", ", 5", "119.00"}, // an order's discount is never filled
        {"FENT_C", "ID_FOUR", ", ID_CHAUF, MT_TH, MTTMB, MTREMISE", ", -1, 7, 2, 5", "119.00"}, // HT and VAT only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, %2, MTHT, MTTVA%3) "
                            "VALUES (1, '00001', CURRENT_DATE, 1, 100, 19%4)")
                 .arg(table, QLatin1String(c.party), QLatin1String(c.extra), QLatin1String(c.values)));
        EXPECT_EQ(total(table), Money::fromString(QLatin1String(c.expected)));
        EXPECT_EQ(total(table, QStringLiteral("F")), Money::fromString(QLatin1String(c.expected)));
    }
}

// A part missing from a row counts 0, so the document keeps its place in a sum.
TEST_F(DocTotalSqlTest, AMissingPartCountsZero) {
    exec(
        QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, MTHT, MTTVA, MT_TH, MTTMB, "
                       "MTREMISE) VALUES (1, '000001', CURRENT_DATE, 1, 0, 1, 100, NULL, 3, NULL, NULL)"));
    EXPECT_EQ(total(QStringLiteral("FENT")), Money(103));
    rows::Ticket(conn(), 1, QDate::currentDate(),
                 {{"ID_CLIENT", "1"}, {"MT_CHQ", QVariant()}, {"MT_ESP", "60"}, {"MT_REM", "10"}});
    fb::Query q(conn(), QStringLiteral("SELECT %1 FROM FENT_CS T").arg(TicketTotalSql(QStringLiteral("T"))));
    q.Open();
    EXPECT_EQ(q.FieldByIndex(0).AsDecimal(), Money(50));
}

} // namespace
