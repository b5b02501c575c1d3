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
        rows::Article(conn(), 8, QStringLiteral("ARTICLE HUIT"), {{QStringLiteral("QT_ST"), 5}});
        exec(QStringLiteral("DELETE FROM FFR"));
        rows::Supplier(conn(), 4, QStringLiteral("FOURNISSEUR QUATRE"),
                       {{QStringLiteral("ADR"), QStringLiteral("BLIDA")}});
    }
    // A discounted header (pro-forma or credit note) of the customer or supplier `party`.
    void addDiscounted(const QString& table, qint64 id, const QString& no, int party, int mp, const char* remise = "0",
                       const QString& bank = QString(), const QString& chq = QString(), const QDate& date = QDate()) {
        const QString partyColumn =
            table.endsWith(QLatin1String("_FR")) ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
        rows::Header(conn(), table, id, no, date.isValid() ? date : today(),
                     {{QStringLiteral("HFACT"), QTime(10, 0)},
                      {partyColumn, party},
                      {QStringLiteral("MP"), mp},
                      {QStringLiteral("BNQ"), bank.isNull() ? QStringLiteral("") : bank},
                      {QStringLiteral("CHQ"), chq.isNull() ? QStringLiteral("") : chq},
                      {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                      {QStringLiteral("NB"), QStringLiteral("note")},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")}});
    }
    // A line as the dialogs store it (CTL "1" article, "2" text).
    void addProLine(const QString& table, qint64 id, int num, qint64 art, const char* qte, const char* pu,
                    const char* tva = "19", const char* remise = "0", const char* ctl = "1", const char* th = "0",
                    const QString& desig = QString()) {
        rows::Line(conn(), table, id, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("DESIG"), desig.isNull() ? QStringLiteral("") : desig},
                    {QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("REMISE"), QString::fromLatin1(remise)},
                    {QStringLiteral("CTL"), QString::fromLatin1(ctl)},
                    {QStringLiteral("TX_HUILE"), QString::fromLatin1(th)}});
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
