#pragma once
// What the business owns and owes at a date: the stock valued at its average
// purchase cost by article family, the money in and out up to the date, the
// customers' balances (by customer family when families are used) and the
// suppliers' balances. Each source is one grouped statement read once; the
// figures are then put together in memory.
#include <QDate>
#include <QString>
#include <unordered_map>
#include <vector>
#include "platform/Money.h"

namespace fb {
class Connection;
}

// Every article's stock at the end of `date`, by the stock triggers' formula
// (Figures::ArticleStockAt), in one statement. Articles with no row are absent.
std::unordered_map<qint64, Money> ArticleStocksAt(fb::Connection& conn, const QDate& date);

// One line of the situation under a group (an article, a party, an expense),
// or directly under a section.
struct SituationLeaf {
    QString label;
    Money amount;
    Money qty; // articles only
    bool hasQty = false;
};

struct SituationGroup {
    QString label; // "12 - OUTILS", "Versements Clients" ...
    Money total;
    std::vector<SituationLeaf> leaves;
};

struct SituationSection {
    QString label; // "S T O C K S", "DISPONIBILITES", "C R E A N C E S", "D E T T E S"
    Money total;
    std::vector<SituationGroup> groups;
    std::vector<SituationLeaf> leaves; // customers without families, suppliers
};

struct GlobalSituation {
    SituationSection stock, cash, receivables, debts;
    bool printable = false; // a stock family or a customer balance that is not 0
    Money assets() const { return stock.total + receivables.total; } // "Créances"
    Money liabilities() const { return debts.total; } // "Dettes"
    Money gap() const { return assets() - liabilities(); } // "E c a r t"
};

// The steps report their message ("Evaluation des stocks en cours ...") as they start.
using SituationStep = void (*)(const QString& message, void* context);

GlobalSituation ComputeGlobalSituation(fb::Connection& conn, const QDate& date, SituationStep step = nullptr,
                                       void* context = nullptr);
