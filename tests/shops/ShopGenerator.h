#pragma once
// A small random shop built from a seed through the program's own save code:
// the document editors (header saved as the save button saves it, lines
// written by the line dialogs' writer, the totals and payment row rewritten
// after the lines changed), the counter sale's window (a new sale and its
// scans), the invoice's entry panel and its imports of delivery notes and
// pro-formas, the exchange files that carry the year's invoices and purchases
// to a second dossier, and, where a window's save is a step of its own (stock
// moves, transfers, expenses, payments, packaging notes), the rows that step
// writes, with the same statements and depot rows. The same sale is made by
// every road that writes a sales line (the line dialog through the article
// picker, the barcode entry, the quick-entry window, the panel), some dates
// are picked in the calendar, a payment is made, deleted and made again in
// its window, a saved invoice or purchase is opened again and a line of it
// changed or deleted, and "Si stock insuffisant" and the quantities'
// decimals are switched during the year. Till tickets are written as the
// separate till program writes them (FENT_CS / FDET_CS). The next year is
// made by the program's own creation on a day of the year, from the year as
// it stands that day, so the closing has its parties and articles to carry
// to.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include "platform/Money.h"

class TDM;
class TFrmFact;
namespace fb {
class Connection;
}

namespace shops {

struct ShopArticle {
    qint64 id = 0;
    QString desig;
    QString barcode;
    Money tva, salePrice, purchasePrice;
};

// A document the shop holds, as the readers name it.
struct ShopDoc {
    QString table; // FENT, FENT_H, FENT_AF, FENT_AF_FR, FENT_CS
    qint64 id = 0;
    QString number; // NOFACT (a ticket: "C" + its id on six digits, as the journal shows it)
    QDate date;
    qint64 party = 0; // 0: anonymous ticket
    int avoir = 1;
    bool counter = false; // a counter sale (tax-inclusive lines)
    int mode = -1; // the payment mode chosen in an editor (0 "Espèce", 1 "Chèque", 2 "Terme"); -1 elsewhere
};

// Two figures the generator read while it worked (a balance before and after a
// step), compared by the verdict with the readers' own.
struct Recorded {
    QString invariant, what, firstName, secondName;
    Money first, second;
};

struct Shop {
    unsigned seed = 0;
    int year = 2024;
    std::vector<ShopArticle> articles;
    std::vector<qint64> clients, suppliers, depots;
    qint64 counterClient = -1;
    qint64 packaging = -1; // FEMB id
    std::vector<ShopDoc> docs;
    // The delivery notes and pro-formas invoices were made of (no reader of
    // balances or stock takes them; their papers are read).
    std::vector<ShopDoc> sources;
    // A till ticket or a counter sale was made while the counter had no depot
    // (several depots, none the default one): by the counter's rule it left
    // the article's stock and no depot's.
    bool soldWithoutDepot = false;
    // The stamp-duty formula of the dossier, empty when none.
    QString stampFormula;
    // Figures the generator read as it went (financial credit notes' effect
    // on balances and till, documents re-totalled after the discount setting
    // changed, full credit notes of invoices).
    std::vector<Recorded> recorded;
    // The discounted invoices saved before "Remise globale en montant" was
    // switched, with their total to pay as saved.
    std::vector<std::pair<ShopDoc, Money>> savedBeforeSwitch;
    QStringList log; // what was done, in order, one line each
};

// Builds the shop on the data module's dossier (DM(), the open year
// `shop.year`). On a day of the year drawn from the seed, `makeNextYear`
// makes the next year by the program's creation and opens `nextYear` on it;
// the master data typed after that day goes into both years.
Shop BuildShop(TDM& dm, fb::Connection& nextYear, unsigned seed, const std::function<void()>& makeNextYear);

// The invoice editor shown on a shop's sales document as a user opens it,
// every question answered yes and its dialogs taken as they come; `then` runs
// under the same answers before they end.
void OpenInEditor(TFrmFact& editor, const ShopDoc& d, const std::function<void()>& then = {});

// Opens each invoice saved before the discount setting was switched and
// re-totals it as a change of its lines does (once every reader ran): its
// total to pay as saved against its header's after.
std::vector<Recorded> RetotalSavedDocuments(const Shop& shop);

// Asks the program to delete each party of the shop, as the party windows'
// delete button does (every question answered yes), once every reader ran:
// what each held, and whether it is gone.
struct DeletionOutcome {
    bool customer = true;
    qint64 id = 0;
    QString holds; // what the party held (empty: nothing, the deletion may go through)
    bool deleted = false;
};
std::vector<DeletionOutcome> AttemptDeletions(fb::Connection& c, const Shop& shop);

// A readable dump of the shop: its log, then every header and line as stored.
QString DumpShop(fb::Connection& c, const Shop& shop);

} // namespace shops
