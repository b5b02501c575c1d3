#pragma once
// What the counter sale computes and writes, without its window: the counter
// customer, the price of a scanned article, the quantity brackets, the totals of
// a sale read from its lines, and the follow-up of every line change (header
// totals and the payment row) written inside the caller's writing step.
//
// Price convention: the lines of a counter sale hold tax-inclusive unit prices
// (P_UNIT is the label price, TVA the rate it includes). The totals take the VAT
// out of each rate's tax-inclusive base, so the header (MTHT + MTTVA - MTREMISE),
// the payment row, the tickets and the vouchers all come to the sum of the line
// amounts: the customer pays the label price. The sale's header says so
// (PRIX_TTC 1, written when the counter creates it): a reader of sales lines
// tells these documents by it (LinePricesOf), never by their customer, so an
// invoice typed for the counter customer in the invoice editor stays pre-tax.
#include <optional>
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>
#include "platform/Money.h"
#include "documents/DocTotals.h"
#include "documents/LinePrice.h"
#include "masterdata/PartyRules.h"

class TDM;
class QWidget;
namespace fb {
class Connection;
class Query;
} // namespace fb

struct CounterClient {
    qint64 id = -1;
    int category = 0; // FCL.ID_CAT (0 when just created)
};

// The counter customer, created when missing (its own writing step).
CounterClient EnsureCounterClient(TDM& dm);
// The counter customer's id, -1 when it does not exist.
qint64 CounterClientId(fb::Connection& c);
// The lines of the sales document `idFact` hold tax-inclusive unit prices
// (its header's PRIX_TTC).
bool CounterPricesIncludeTax(fb::Connection& c, qint64 idFact);

// An article as a scan finds it.
struct ScannedArticle {
    qint64 idArt = -1;
    QString desig;
    Money pHa, pVente, tva;
    Money pv[4]; // PV1..PV4
    QString serial; // the unit's serial number, when it was scanned by it
};

// Looks the scanned text up: FART by CODE_B, then the extra barcodes, then FART
// by REF. *absentFromExtra tells whether the extra barcodes did not know the
// code (the barcode field is then selected again after the refusal).
bool FindScannedArticle(fb::Connection& c, const QString& code, ScannedArticle* art, bool* absentFromExtra = nullptr);
// A code that is the serial number of a purchased unit: its article, with
// `art->serial` set, or *refusal when the unit is not there to be sold (sold,
// or returned to its supplier). False: no purchase names that serial.
bool FindScannedSerial(fb::Connection& c, const QString& code, ScannedArticle* art, QString* refusal);

// The tax-inclusive price of a pre-tax price, cut to the cent.
inline Money TaxInclusivePrice(Money price, Money tva) { return TaxInclusiveUnitPrice(price, tva); }

// The bracket price of the article for that quantity, 0 when no bracket holds
// it (doc::BracketPriceOf).
Money BracketPrice(fb::Connection& c, qint64 idArt, Money qte);

// The price rule's question for a counter line of the article at `qte`: the
// counter customer, its category, tax-inclusive prices.
doc::PriceQuery CounterPriceQuery(const CounterClient& client, qint64 idArt, Money qte);

// The documents the counter shows and writes: the counter customer's sales
// whose lines hold tax-inclusive prices (PRIX_TTC 1). An invoice typed for
// that customer with pre-tax prices is never taken over. SQL condition on
// FENT's columns, with the parameter :ID_CLIENT.
const QString& CounterSaleCondition();

// The depot of new counter lines: the only depot, else the default one when it
// exists, else -1 (no depot).
int CounterDepot(fb::Connection& c);
// Why the counter may not sell: depots exist but none is the one it sells
// from (several, and no default depot among them), so a sale would move
// stock out of no depot. The message names the setting; empty when the
// counter can sell (one depot, a default depot, or no depot at all).
QString CounterDepotRefusal(fb::Connection& c);
extern const QString kCounterDepotMissing;

// How the counter sale totals its lines.
TotalsStrategy CounterTotalsStrategy();
// The totals of a sale from its lines as stored (stamp duty for cash).
DocTotalsValue CounterTotals(fb::Connection& c, qint64 idFact);
// The figures of a sale's lines as stored, in the order of their numbers;
// `nums` (when given) receives their numbers.
std::vector<TotalsLine> StoredCounterLines(fb::Connection& c, qint64 idFact, std::vector<int>* nums = nullptr);
// The same through a statement the caller keeps prepared (created on the
// text of CounterLinesSql()).
const QString& CounterLinesSql();
std::vector<TotalsLine> StoredCounterLines(fb::Query& q, qint64 idFact, std::vector<int>* nums = nullptr);
// The totals from lines already read, in the order of their numbers.
DocTotalsValue CounterTotalsOf(std::vector<TotalsLine> lines);

// The header and payment-row facts a line change needs.
struct CounterSaleRef {
    qint64 idFact = -1;
    QString number; // NOFACT as stored
    QString loadedNumber; // the number its payment row was written under (empty: number)
    QDate date; // DFACT
    qint64 idClient = -1;
    QTime time; // HFACT
};

// Recomputes the sale's totals from its lines and writes them into its header
// (MTHT, MTTVA, MTREMISE, MTTMB, MT_TH); a sale whose number changed takes
// its payment row along. No commit: the caller's step commits.
//
// A counter sale is cash in the till once it is paid, never before: its
// payment row "F" + number is written by the tender (WriteCounterPayment) at
// the amount the sale then came to, and a line change leaves it as it is.
// What the till, the customer's balance and the cash book read of a counter
// sale is that row: a sale being scanned, or left unpaid, is in none of them.
DocTotalsValue WriteCounterFollowUp(TDM& dm, const CounterSaleRef& sale);
// The same with the totals the caller worked out from the sale's lines as the
// step leaves them; gives the header's new change stamp (unset when the sale
// is gone), read by the header's own write.
std::optional<qint64> WriteCounterFollowUp(TDM& dm, const CounterSaleRef& sale, const DocTotalsValue& totals);

// What the till received for the sale of that number and party: its
// payment row's amount (0 when none).
Money CounterPaidAmount(fb::Connection& c, const QString& number, qint64 partyId);
// The tender's record: the sale's payment row at `amount` (what the sale
// comes to), dated at the sale's own date and time, and its paid mark with the
// cash handed over. No commit.
void WriteCounterPayment(TDM& dm, const CounterSaleRef& sale, Money amount, Money handed);

// A sales invoice header's computed amounts (MTHT, MTTVA, MTREMISE, MTTMB,
// MT_TH) written from `totals`; with `discount` given, the discount as the
// header keeps it (REMISE and its type) in the same statement.
struct HeaderDiscount {
    Money value;
    bool asAmount = false;
};
// With `stamp`, the header's new change stamp is read back from the same
// statement (unset when the header is gone).
void WriteInvoiceAmounts(fb::Connection& c, qint64 idFact, const DocTotalsValue& totals,
                         const HeaderDiscount* discount = nullptr, std::optional<qint64>* stamp = nullptr);

// The payment row's text: "Vente Comptoir N° " + number + " du " + today.
QString CounterPaymentText(const QString& number, const QDate& today);

// The exchange-file export of documents ("V"), a window of another subsystem:
// it registers itself here (a slot RegistryTest finds filled).
using CounterExchangeExportFn = std::function<void(QWidget* parent)>;
void SetCounterExchangeExport(CounterExchangeExportFn fn);
// True when the export window is installed; otherwise the user is told.
bool CounterExchangeExportReady();
void RunCounterExchangeExport(QWidget* parent);
