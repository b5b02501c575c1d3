#pragma once
// The pro-forma's and the financial credit notes' tests: the sales editors'
// session (customers 1 and 3, article 7 with 100 in stock) plus a second
// article, suppliers, and helpers that store discounted headers and lines as
// the editors store them.
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include "sales/test_doc_fixture.h"
#include "support/TestEnv.h"

namespace proftest {

class ProfTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (8, 'ARTICLE HUIT', 5)"));
        exec(QStringLiteral("DELETE FROM FFR"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (4, 'FOURNISSEUR QUATRE', 'BLIDA')"));
    }
    // A discounted header (pro-forma or credit note) of the customer or supplier `party`.
    void addDiscounted(const QString& table, qint64 id, const QString& no, int party, int mp, const char* remise = "0",
                       const QString& bank = QString(), const QString& chq = QString(), const QDate& date = QDate()) {
        const QString partyColumn =
            table.endsWith(QLatin1String("_FR")) ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, HFACT, %2, MP, BNQ, CHQ, REMISE, NB, USERID) "
                            "VALUES (%3, '%4', '%5', '10:00:00', %6, %7, '%8', '%9', %10, 'note', 'MANAGER')")
                 .arg(table, partyColumn)
                 .arg(id)
                 .arg(no, salestest::d(date.isValid() ? date : today()))
                 .arg(party)
                 .arg(mp)
                 .arg(bank, chq, QLatin1String(remise)));
    }
    // A line as the dialogs store it (CTL "1" article, "2" text).
    void addProLine(const QString& table, qint64 id, int num, qint64 art, const char* qte, const char* pu,
                    const char* tva = "19", const char* remise = "0", const char* ctl = "1", const char* th = "0",
                    const QString& desig = QString()) {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                            "TX_HUILE) VALUES (%2, %3, %4, '%5', %6, %7, %8, %9, 1, '%10', %11)")
                 .arg(table)
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(desig, QLatin1String(qte), QLatin1String(pu), QLatin1String(tva), QLatin1String(remise),
                      QLatin1String(ctl), QLatin1String(th)));
    }
    qint64 count(const QString& table, const QString& where = QString()) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
    }
    // An engine error raised by the next insert into `table` that matches `when`.
    void failInsertInto(const QString& table, const QString& when) {
        exec(QStringLiteral("CREATE EXCEPTION E_TEST_FAIL 'panne simulée'"));
        exec(QStringLiteral("CREATE TRIGGER T_TEST_FAIL FOR %1 BEFORE INSERT AS BEGIN IF (%2) THEN EXCEPTION "
                            "E_TEST_FAIL; END")
                 .arg(table, when));
    }
};

} // namespace proftest
