#pragma once
// The stock figures of the statements, as the bare side of the stock benches
// reads them: grouped statements written here, apart from the program's, each
// read once into a table by article, and the statement's rows put together
// from them.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "BenchUtil.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Money.h"

namespace bench {

// Per article, the quantity in and out from :DD to :DF: purchases in, sales
// and till tickets out (document lines at QTE x AVOIR), stock moves by the
// sign of their quantity (`bySens` false) or by their SENS.
inline QString bareStockSumsSql(bool bySens = false) {
    const QString moves = bySens ? QStringLiteral("IIF(SENS < 0, 0, ABS(QTE)), IIF(SENS < 0, ABS(QTE), 0)")
                                 : QStringLiteral("IIF(QTE > 0, QTE, 0), IIF(QTE < 0, -QTE, 0)");
    return QStringLiteral(
               "SELECT ID_ART, SUM(QIN), SUM(QOUT) FROM ("
               "SELECT L.ID_ART, CAST(L.QTE * L.AVOIR AS NUMERIC(18,4)) AS QIN, CAST(0 AS NUMERIC(18,4)) AS QOUT "
               "FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT BETWEEN :DD AND :DF "
               "UNION ALL SELECT L.ID_ART, 0, L.QTE * L.AVOIR FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
               "WHERE E.DFACT BETWEEN :DD AND :DF "
               "UNION ALL SELECT L.ID_ART, 0, L.QTE FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
               "WHERE E.DFACT BETWEEN :DD AND :DF "
               "UNION ALL SELECT ID_ART, %1 FROM MVT_STK WHERE DATE_MVT BETWEEN :DD AND :DF) T GROUP BY ID_ART")
        .arg(moves);
}

// Per article, the stock at the end of :D: the opening, purchases, moves, less
// sales and till tickets.
inline QString bareStockAtSql() {
    return QStringLiteral(
        "SELECT ID_ART, SUM(Q) FROM (SELECT ID_ART, CAST(QTE AS NUMERIC(18,4)) AS Q FROM T_STK_INIT "
        "UNION ALL SELECT L.ID_ART, L.QTE * L.AVOIR FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
        "WHERE E.DFACT <= :D "
        "UNION ALL SELECT ID_ART, QTE FROM MVT_STK WHERE DATE_MVT <= :D "
        "UNION ALL SELECT L.ID_ART, -L.QTE * L.AVOIR FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
        "WHERE E.DFACT <= :D "
        "UNION ALL SELECT L.ID_ART, -L.QTE FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
        "WHERE E.DFACT <= :D) T GROUP BY ID_ART");
}

// The opening stock per article.
inline QString bareOpeningSql() { return QStringLiteral("SELECT ID_ART, SUM(QTE) FROM T_STK_INIT GROUP BY ID_ART"); }

// The articles (of family :ID_FAM when `family`) in designation order.
inline QString bareArticlesSql(bool family) {
    return QStringLiteral("SELECT ID_ART, DESIG, COND, EMBALLAGE FROM FART%1 ORDER BY DESIG, ID_ART")
        .arg(family ? QStringLiteral(" WHERE ID_FAM = :ID_FAM") : QString());
}

// One article's figures of a period.
struct BareStockLine {
    qint64 idArt = 0;
    QString desig, pack;
    Money cond, initial, in, out, final;
};

// Which lines: the stock statement's (the opening stock when the period
// starts the year, stock moves by the sign of their quantity), or the stock
// state listing's (always the stock at the end of the day before, stock moves
// by their SENS).
enum class BareLines { Statement, StockState };

// The lines over `from`..`to` (of family `family`, -1 all): the opening, then
// the period's sums; every article in designation order.
inline std::vector<BareStockLine> bareStockLines(fb::Connection& c, const QDate& from, const QDate& to, int year,
                                                 qint64 family = -1, BareLines kind = BareLines::Statement) {
    QHash<qint64, Money> opening;
    {
        const bool yearStart = kind == BareLines::Statement && from == QDate(year, 1, 1);
        fb::Query q(c, yearStart ? bareOpeningSql() : bareStockAtSql());
        if (!yearStart) q.ParamByName(QStringLiteral("D")).AsDate(from.addDays(-1));
        for (q.Open(); !q.Eof(); q.Next()) opening.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDecimal());
    }
    QHash<qint64, std::pair<Money, Money>> sums;
    {
        fb::Query q(c, bareStockSumsSql(kind == BareLines::StockState));
        q.ParamByName(QStringLiteral("DD")).AsDate(from);
        q.ParamByName(QStringLiteral("DF")).AsDate(to);
        for (q.Open(); !q.Eof(); q.Next())
            sums.insert(q.FieldByIndex(0).AsInteger(), {q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal()});
    }
    std::vector<BareStockLine> lines;
    fb::Query q(c, bareArticlesSql(family != -1));
    if (family != -1) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(family);
    for (q.Open(); !q.Eof(); q.Next()) {
        BareStockLine l;
        l.idArt = q.FieldByIndex(0).AsInteger();
        l.desig = q.FieldByIndex(1).AsString();
        l.cond = q.FieldByIndex(2).AsDecimal();
        l.pack = q.FieldByIndex(3).AsString();
        l.initial = opening.value(l.idArt);
        const auto s = sums.value(l.idArt);
        l.in = s.first;
        l.out = s.second;
        l.final = l.initial + l.in - l.out;
        lines.push_back(std::move(l));
    }
    return lines;
}

// A line's figures as a fingerprint's row.
inline QVariantList stockLineRow(qint64 idArt, Money initial, Money in, Money out, Money final) {
    return {idArt, initial.toDouble(), in.toDouble(), out.toDouble(), final.toDouble()};
}

} // namespace bench
