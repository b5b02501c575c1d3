#pragma once
// The purchases and sales comparison ("Etat Comparatif entre les Achats et les
// Ventes"): the purchase invoices of one period against the sales invoices and
// counter tickets of another, each group with its documents (optional) and its
// total, then the sales, the purchases and their difference excluding tax, in
// VAT and including tax. A group without documents prints one placeholder row.
// The documents are gathered once into W_VT_HA.
#include <QDate>
#include <QString>
#include "platform/Money.h"
#include "reports/Listing.h"

class TfrmRptCompVtHa : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptCompVtHa(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptCompVtHa() override;

    QDate DateDH, DateFH; // the purchase period; unset: the exercise year's bounds
    QDate DateDV, DateFV; // the sales period; likewise
    bool WithDetail = true; // the documents of each group

    QString Check() const override;

    // After a generation.
    Money SalesHT() const { return m_salesHT; }
    Money SalesVAT() const { return m_salesVAT; }
    Money PurchasesHT() const { return m_buyHT; }
    Money PurchasesVAT() const { return m_buyVAT; }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    QDate from(bool sales) const;
    QDate to(bool sales) const;
    QString groupCaption() const;
    void finishBands();
    Money m_salesHT, m_salesVAT, m_buyHT, m_buyVAT, m_group;
    QString m_groupName; // the caption of the group being printed (its footer follows its rows)
};
