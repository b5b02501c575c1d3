/*
 * Prepares purchasing tests on top of the sales fixture and gives them a way to write documents
 * and read the outcome back. SetUp adds suppliers and a second article; a test then stores headers
 * and lines under an id it chooses, and checks the database through amount or rows. Header and
 * lines are separate inserts tied only by that id, so adding a line here does not touch the
 * header's totals. Both readers commit before and after their query, so work pending on the
 * connection cannot be rolled back afterwards.
 */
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
        rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"), {{QStringLiteral("ADR"), QStringLiteral("ALGER")}});
        rows::Supplier(conn(), 2, QStringLiteral("FOURNISSEUR DEUX"),
                       {{QStringLiteral("ADR"), QStringLiteral("ORAN")}});
        rows::Article(conn(), article2, QStringLiteral("ARTICLE DEUX"),
                      {{QStringLiteral("QT_ST"), 5}, {QStringLiteral("STK_AL"), 10}});
    }

    // An order or request header (`table` FENT_C or FENT_DP).
    void addOrder(qint64 id, const QString& no, const QDate& date, int supplier = 1,
                  const QString& table = QStringLiteral("FENT_C")) {
        rows::Values v{{QStringLiteral("ID_FOUR"), supplier},
                       {QStringLiteral("NB"), QStringLiteral("NOTE")},
                       {QStringLiteral("USERID"), QStringLiteral("MANAGER")}};
        // Only an order gets ID_CHAUF; a FENT_DP header is inserted without it.
        if (table == QLatin1String("FENT_C")) v[QStringLiteral("ID_CHAUF")] = -1;
        rows::Header(conn(), table, id, no, date, v);
    }
    // An article line with its price, rate, discount and oil tax as stored.
    void addOrderLine(qint64 id, int num, qint64 art, const char* qte, const char* pu, const char* tva = "19",
                      const char* remise = "0", const char* huile = "0",
                      const QString& table = QStringLiteral("FDET_C")) {
        rows::Values v{{QStringLiteral("TVA"), QString::fromLatin1(tva)},
                       {QStringLiteral("REMISE"), QString::fromLatin1(remise)}};
        // The huile argument counts for FDET_C alone; with another table it is dropped silently.
        if (table == QLatin1String("FDET_C")) v[QStringLiteral("TX_HUILE")] = QString::fromLatin1(huile);
        rows::Line(conn(), table, id, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu), v);
    }
    // A text (CTL "2") or sub-total (CTL "5") line.
    void addPseudoLine(qint64 id, int num, const QString& ctl, const QString& desig,
                       const QString& table = QStringLiteral("FDET_C")) {
        // Such a line carries article -1 and no quantity or price. AVOIR tells the two sorts
        // apart: 0 for a text, -1 for any other ctl.
        rows::Line(conn(), table, id, num, -1, 0, 0,
                   {{QStringLiteral("DESIG"), desig},
                    {QStringLiteral("TVA"), 0},
                    {QStringLiteral("REMISE"), 0},
                    {QStringLiteral("AVOIR"), ctl == QLatin1String("2") ? 0 : -1},
                    {QStringLiteral("CTL"), ctl}});
    }
    Money stockOf(qint64 art) { return amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(art)); }
    // Reads the first column of the first row only. No row gives -999, so a missing record cannot
    // pass for a zero amount.
    Money amount(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const Money v = q.Eof() ? Money(-999) : q.FieldByIndex(0).AsDecimal();
        q.Close();
        conn().Commit();
        return v;
    }
    // One string per record, fields trimmed and joined by a bar: a null reads "null" while a blank
    // text leaves nothing, as in "2|-1|0|0|-1|". The name does not clash with the rows:: helpers,
    // because lookup before :: ignores functions.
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
