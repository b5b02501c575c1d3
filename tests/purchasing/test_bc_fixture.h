#pragma once
// Purchase orders and pro-forma requests on a dossier copy: the manager's
// session in the current year, two suppliers, two articles, and helpers that
// store order and request headers and lines directly.
#include <QDate>
#include "sales/test_doc_fixture.h"

namespace bctest {

using salestest::d;
using salestest::kDenied;

class OrderTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (1, 'FOURNISSEUR UN', 'ALGER')"));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (2, 'FOURNISSEUR DEUX', 'ORAN')"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, STK_AL) VALUES (%1, 'ARTICLE DEUX', 5, 10)")
                 .arg(article2));
    }

    // An order or request header (`table` FENT_C or FENT_DP).
    void addOrder(qint64 id, const QString& no, const QDate& date, int supplier = 1,
                  const QString& table = QStringLiteral("FENT_C")) {
        const bool order = table == QLatin1String("FENT_C");
        exec(
            QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, ID_FOUR, NB, USERID%6) VALUES (%2, '%3', '%4', %5, "
                           "'NOTE', 'MANAGER'%7)")
                .arg(table)
                .arg(id)
                .arg(no, d(date))
                .arg(supplier)
                .arg(order ? QStringLiteral(", ID_CHAUF") : QString(), order ? QStringLiteral(", -1") : QString()));
    }
    // An article line with its price, rate, discount and oil tax as stored.
    void addOrderLine(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* tva = "19",
                      const char* remise = "0", const char* huile = "0",
                      const QString& table = QStringLiteral("FDET_C")) {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL%2) VALUES "
                            "(%3, %4, %5, %6, %7, %8, %9, 1, '1'%10)")
                 .arg(table, table == QLatin1String("FDET_C") ? QStringLiteral(", TX_HUILE") : QString())
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(tva), QLatin1String(remise),
                      table == QLatin1String("FDET_C") ? QStringLiteral(", ") + QLatin1String(huile) : QString()));
    }
    // A text (CTL "2") or sub-total (CTL "5") line.
    void addPseudoLine(qint64 id, int num, const QString& ctl, const QString& desig,
                       const QString& table = QStringLiteral("FDET_C")) {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                            "VALUES (%2, %3, -1, '%4', 0, 0, 0, 0, %5, '%6')")
                 .arg(table)
                 .arg(id)
                 .arg(num)
                 .arg(desig)
                 .arg(ctl == QLatin1String("2") ? 0 : -1)
                 .arg(ctl));
    }
    Money stockOf(qint64 art) { return amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)); }
    Money amount(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const Money v = q.Eof() ? Money(-999) : q.FieldByIndex(0).AsDecimal();
        q.Close();
        conn().Commit();
        return v;
    }
    QStringList rows(const QString& sql) {
        conn().Commit();
        QStringList out;
        fb::Query q(conn(), sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < q.FieldCount(); ++i)
                r << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString().trimmed());
            out << r.join(QLatin1Char('|'));
        }
        q.Close();
        conn().Commit();
        return out;
    }

    qint64 article2 = 8;
};

} // namespace bctest
