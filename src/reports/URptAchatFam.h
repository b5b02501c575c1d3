#pragma once
// Purchases by family ("Etat des Achats par fournisseur et par famille"): for
// each article family, its purchase amount including tax over a period
// (optionally for one supplier) and, when asked, the articles bought with the
// quantity at each net unit price including tax. Each line counts by the
// lines' one rule: its amount after its own discount, cut to the cent, plus
// the VAT of that amount; the article rows sum their lines so, and add up to
// their family's amount. With every family, the purchases' header discounts
// and roundings (PurchaseAdjustments) last, in a row of their own, so that the
// total is what the purchase invoices count.
#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include "platform/Money.h"
#include "reports/Listing.h"

// One purchase line's part of its family's amount: its amount after its
// discount (PurchaseLineAmount) plus the VAT on it.
Money PurchaseFamilyLineAmount(Money qte, Money pUnit, Money remise, Money tva);

class TfrmRptAchatFam : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptAchatFam(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptAchatFam() override;

    qint64 IdFam = -1; // -1 every family
    qint64 IdFour = -1; // 0 or less: every supplier
    QString SupplierName;
    QDate DateD, DateF; // inclusive; unset: the exercise year's bounds
    // The answers to "Voulez-vous imprimer le détail ?" and, after a Yes,
    // "Voulez-vous imprimer les totaux ?"; asked before the first page when
    // not given (the command line answers Yes).
    std::optional<bool> ShowDetail, ShowTotals;

    // After the computation: the amount of each family (-1: articles without family).
    const std::map<qint64, Money>& FamilyAmounts() const { return m_amounts; }
    Money GrandTotal() const { return m_grand; }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool oneSupplier() const { return IdFour > 0; }
    Money familyAmount() const;
    void openArticles();
    void finishBands();
    std::map<qint64, Money> m_amounts;
    std::unique_ptr<QueryRows> m_articles;
    Money m_grand, m_famQty;
    bool m_famPrinted = false;
    bool m_famAdjustments = false; // the row of the discounts and roundings
    QString m_famName;
};
