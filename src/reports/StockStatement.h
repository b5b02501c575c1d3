#pragma once
// The figures of the stock statement by period ("Inventaire général"): for
// every article of a family (or all), the quantity at the start, in, out and
// at the end, for all depots or one, computed from the documents and stock
// moves so that any past period can be stated. The statement's window
// (reports/UInvent.h) shows them and its print (reports/URptInvent.h) prints
// them; neither knows the other.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>
#include "platform/Money.h"
#include "reports/StockSums.h"

namespace fb {
class Connection;
}

struct StockStatementRequest {
    QDate from, to;
    qint64 depot = -1; // -1: all depots
    qint64 family = -1; // -1: all families
    int exerciseYear = 0;
};

struct StockStatementLine {
    qint64 idArt = 0;
    QString desig;
    Money cond;
    QString pack; // EMBALLAGE
    Money initial, in, out, final;
};

// The statement's figures: each source read once as a grouped sum, the
// articles in designation order; the lines are computed as they are asked.
class StockStatement {
public:
    StockStatement(fb::Connection& c, const StockStatementRequest& request);
    // The period starts on 1 January of the financial year: the opening is the
    // opening stock; otherwise the stock at the end of the day before.
    bool OpeningIsYearStart() const;
    // The opening column's title: "Stock Initial", or "Stk au " + that day.
    QString OpeningTitle() const;
    int size() const { return int(m_articles.size()); }
    StockStatementLine line(int i) const;

private:
    StockStatementRequest m_request;
    std::vector<StockStatementLine> m_articles;
    QHash<qint64, Money> m_opening;
    QHash<qint64, StockInOut> m_sums;
};

// The articles of the statement (and of its print): ID_ART, DESIG, COND,
// EMBALLAGE by designation; :ID_FAM when family is not -1.
QString StatementArticlesSql(qint64 family);
// A quantity as the statement shows it; empty for 0. In packs (whole packs,
// the final column followed by two blanks and the pack name), whole units, or
// the amount format.
QString StatementQuantityText(Money quantity, const StockStatementLine& line, bool finalColumn);
// The four texts of a line; all empty when the line has no figure.
QStringList StatementTexts(const StockStatementLine& line);
// Whether a line with these texts gets a row: with a depot only when a text
// is not empty.
bool StatementRowKept(const QStringList& texts, qint64 depot);

// What the statement's print takes from the window besides its criteria
// fields: the rows the window shows, by article code, each with its four
// quantity texts. The listing "TfrmRptInvent" takes this hand-over; without
// it the listing computes the statement itself.
class StockStatementPrint {
public:
    virtual ~StockStatementPrint() = default;
    virtual void SetGridRows(const QHash<QString, QStringList>& rows) = 0;
};
