#pragma once
// The sales journal by VAT rate ("Journal des ventes"): one line per sales
// invoice and per counter ticket of a period, its turnover excluding tax split
// into up to four columns, one per VAT rate found on the period's invoice
// and ticket lines, then the recapitulation per rate of turnover, VAT and
// total; each row is the document's own figures (its header's HT and VAT). The
// figures are rebuilt from the document lines once per instance, the rates
// and the rows read in one pass and kept by the journal; printing again from
// the preview prints the same rows.
#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>
#include "documents/SalesLine.h"
#include "platform/Money.h"
#include "reports/Listing.h"

// One document's figures at one of its rates: its lines' amounts at the rate
// summed by the sales lines' rule (documents/SalesLine.h), then the turnover
// excluding tax and the VAT the journal prints for it.
struct JournalRate {
    Money rate;
    Money amount; // the sum of its lines' amounts after their own discounts
    Money turnover;
    Money vat;
};
// How a document's header takes its rates: the prices its lines hold and its
// own discount (a percentage of each rate's amount, or an amount).
struct JournalHeader {
    LinePrices prices = LinePrices::PreTax;
    Money discount;
    bool discountAsAmount = false;
};
// Settles a document's rates as its totals settle them (DocTotals): a rate's
// turnover is its amount less the header's percentage of it, cut to the cent,
// and its VAT is taken once on that turnover; tax-inclusive lines hold their
// VAT, taken once on each rate's amount, and no percentage. A discount given
// as an amount (an invoice's, or a till ticket's own MT_REM) comes off the
// rates' turnovers in proportion to their amounts (the last rate taking what
// the cuts leave), the VAT being taken, as the document takes it, before it.
void SettleJournalRates(std::vector<JournalRate>& rates, const JournalHeader& header);
// How a sales invoice's header takes its lines, from its stored columns:
// PRIX_TTC (`taxInclusive`), REMISE, TYPE_REM and AVOIR. A document of
// tax-inclusive prices (a counter sale) takes no header discount, as its
// totals take none; an amount discount carries the document's sign.
JournalHeader InvoiceJournalHeader(bool taxInclusive, Money remise, const QString& discountKind, int avoir,
                                   bool amountByDefault);

class TfrmRptEcatv : public TRptListing {
    Q_OBJECT
public:
    static constexpr int Slots = 4;

    explicit TfrmRptEcatv(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptEcatv() override;

    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    QString PeriodText; // the catalogue's period caption; empty: computed from the period

    // After the computation: the rate of each slot, nullopt for an empty one.
    const std::array<std::optional<Money>, Slots>& Rates() const { return m_rates; }
    // After a generation: the recapitulation's figures per slot (0-based).
    Money TurnoverTotal(int slot) const { return m_turnover.at(size_t(slot)); }
    Money VatTotal(int slot) const { return m_vat.at(size_t(slot)); }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override;
    ListingShape Shape() override;

private:
    class Lines;
    void finishBands();
    std::array<std::optional<Money>, Slots> m_rates;
    std::array<Money, Slots> m_turnover{};
    std::array<Money, Slots> m_vat{};
    std::unique_ptr<Lines> m_lines; // the journal's rows, in print order
};
