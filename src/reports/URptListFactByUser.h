#pragma once
// "Listing des Ventes" by person: the sales invoices written by a user, the
// till tickets of a vendor, the invoices delivered by a driver, or every
// invoice and ticket of the period merged by date; one line per document with
// its tax-inclusive total, optionally its lines, and the grand total.
#include <memory>
#include <vector>
#include "platform/Money.h"
#include "printing/QueryRows.h"
#include "reports/URptVenteCommon.h"

class TfrmRptListFactByUser : public TRptSalesListing {
    Q_OBJECT
public:
    explicit TfrmRptListFactByUser(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListFactByUser() override;

    QString Mode = QStringLiteral("F"); // "F" by user or vendor, "C" by driver
    qint64 Source = 0; // "F": 0 invoices and tickets, 1 invoices, 2 tickets
    QString PersonKey; // a user code, a vendor id or a driver id; empty for everybody
    QString PersonText;
    qint64 TypeFact = -1; // -1 all, 0..4 the payment mode, 5 credit notes
    QString TypeText;
    QString PeriodText;
    bool WithDetail = false;

    QString Check() const override;
    // The heading's title for these criteria.
    QString DocumentsTitle() const;
    Money GrandTotal() const { return Total(QStringLiteral("TOT")); }

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    struct Doc {
        bool ticket = false;
        qint64 id = 0;
        QString number, name;
        QDate date;
        Money total;
    };
    bool byDriver() const { return Mode.trimmed().toUpper() == QLatin1String("C"); }
    bool merged() const { return !byDriver() && Source == 0; }
    bool invoices() const { return byDriver() || Source != 2; }
    bool tickets() const { return !byDriver() && Source != 1; }
    bool onePerson() const { return !PersonKey.trimmed().isEmpty() && !merged(); }
    void load();
    bool nextDoc();
    std::vector<Doc> m_invoices, m_tickets;
    size_t m_i = 0, m_t = 0;
    Doc m_doc;
    std::unique_ptr<QueryRows> m_lines;
};
