#pragma once
// Repair commands of the main menu: the full recomputation of the stock
// quantities (menu "Stock", "Mise à jour des quantités en stock") and the
// re-activation of the indexes (menu "Outils", "Activer les index").
//
// The recomputation applies exactly the arithmetic of the stock triggers:
//   article  = opening stock + purchase lines (QTE x AVOIR) + stock moves (signed)
//              - sales lines (QTE x AVOIR) - till-ticket lines (QTE)
//   depot    = opening stock of that depot + purchase lines + stock moves
//              - sales lines of that depot - till-ticket lines of that depot
//              (the depot recorded on the line, which sold it)
//              + transfers in - transfers out (through the transfer header)
// Sales and till lines without an article (id <= 0), and sales lines without a
// depot, move nothing there.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include "platform/Money.h"

class QWidget;
class TfrmInfos;
namespace fb {
class Connection;
}

struct StockRecalcOptions {
    // The separate till program is used: its orphan and temporary ticket lines
    // are cleaned up like the program's own. Ticket lines are counted either way,
    // since their triggers counted them.
    bool tillProgram = false;
    // Several depots: QTE_IN_DEPOT is rebuilt, one row for every depot and article.
    // Off, the rows there are are rewritten, and a pair that moved gets its row.
    bool multiDepot = false;
};

// An article whose opening stock (T_STK_INIT) holds negative quantities. They
// are counted as they stand (the triggers counted them) and reported.
struct NegativeOpeningStock {
    qint64 articleId = 0;
    QString code; // FART.CODE_B
    QString designation; // FART.DESIG
    Money quantity; // sum of the negative rows
};

struct StockRecalcResult {
    qint64 articles = 0; // FART rows rewritten
    qint64 depotRows = 0; // QTE_IN_DEPOT rows written
    QList<NegativeOpeningStock> negativeOpening;
};

// Rebuilds QTE_IN_DEPOT from the movements by the triggers' arithmetic, in the
// caller's transaction (nothing committed). `everyPair`: one row for every
// depot and article; otherwise the existing rows are rewritten and a pair that
// moved gets a row. Returns the rows written.
qint64 RebuildDepotStock(fb::Connection& c, bool everyPair);

// Recomputes FART.QT_ST of every article and every QTE_IN_DEPOT row, in one transaction of `c`: all or nothing. Committed on
// success; on any failure rolled back (nothing changed) and the error passed on.
// `infos`, when given, shows the messages and the progress; window messages run
// between the steps.
StockRecalcResult RecalcStockQuantities(fb::Connection& c, const StockRecalcOptions& options,
                                        TfrmInfos* infos = nullptr);

// The same work without committing or rolling back: for a caller's own
// all-or-nothing step (TDM::WriteStep).
StockRecalcResult RecalcStockSteps(fb::Connection& c, const StockRecalcOptions& options, TfrmInfos* infos = nullptr);

// Re-activates (rebuilds) every user index, the indexes that do not serve a
// foreign key first. Each index is its own step, committed on its own; one that
// cannot be activated (a constraint index, an object in use) is skipped.
// Returns the number of indexes activated.
struct IndexActivationResult {
    int activated = 0;
    QStringList skipped; // index names
};
IndexActivationResult ActivateAllIndices(fb::Connection& c, TfrmInfos* infos = nullptr);

// The menu command "Mise à jour des quantités en stock" on the data module's
// connection: hourglass, information window owned by `owner`, the
// recomputation, a short message saying what was recomputed, then a warning listing the negative opening stock when there
// is some. A failure shows the engine's message and that no quantity was
// changed. Returns true when the quantities were rewritten.
bool RunStockRecalc(QWidget* owner);

// What the two commands say when they are done.
QString StockRecalcDoneMessage(const StockRecalcResult& result);
QString IndexActivationDoneMessage(const IndexActivationResult& result);

// The text of the warning about negative opening stock (empty when none).
QString NegativeOpeningStockMessage(const QList<NegativeOpeningStock>& rows);
