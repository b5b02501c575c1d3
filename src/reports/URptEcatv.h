#pragma once
// The sales journal by VAT rate ("Journal des ventes"): one line per sales
// invoice and per counter ticket of a period, its turnover excluding tax split
// into up to four columns, one per VAT rate found on the period's invoice
// lines, then the recapitulation per rate of turnover, VAT and total. The
// figures are rebuilt from the document lines once per instance, the rates
// and the rows read in one pass and kept by the journal; printing again from
// the preview prints the same rows.
#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include "platform/Money.h"
#include "reports/Listing.h"

// A journal line's amount: QTE x P_UNIT x (100 - discount) / 100, where the
// discount is the line's and the header's rates added (not compounded); kept
// with four decimals, rounded once. Lines that hold tax-inclusive prices (a
// counter sale's, a ticket's) are read by the sales lines' rule instead: each
// rate's amounts summed, the VAT they hold taken once, the rest is the
// turnover.
Money JournalLineAmount(Money qte, Money pUnit, Money discountPercent);
// The VAT of one journal row at a rate: turnover x rate / 100, cut to the cent.
Money JournalRowVat(Money turnover, Money rate);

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
