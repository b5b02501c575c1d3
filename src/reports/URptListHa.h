#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>
#include "reports/Listing.h"

struct DocListingRequest;

// The purchase documents of a period, one line each (number, date, supplier,
// tax-inclusive total) with their grand total and, on request, each
// document's article lines under it (printed bold then). The documents come
// from the listing's own statement over a purchase header table (period,
// supplier, payment mode or credit notes), or from a document list that hands
// over its own rows (SetCallerQuery). Without dates, the whole exercise year.
class TfrmRptListHa : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListHa(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListHa() override;

    // The documents' tables: one of the program's purchase tables (anything
    // else is refused by Check); an empty header table without a caller's
    // rows prints an empty listing.
    QString HeaderTable = QStringLiteral("FENT_H");
    QString DetailTable = QStringLiteral("FDET_H");
    QDate DateD, DateF; // invalid: 1 January, resp. 31 December of the exercise year
    qint64 IdFour = -1; // -1 every supplier
    // -1 every document; 0 to 4 the documents of that payment mode; 5 and
    // above the credit notes (a negative MTHT).
    int PaymentMode = -1;
    QString PeriodText; // the heading's caption; empty: "Période du ... au ..."
    bool WithDetail = false;

    // The rows of a document list in place of the listing's statement: the
    // list's own SQL with the values of its terms, its line table, period and
    // caption; no detail.
    void SetCallerQuery(const DocListingRequest& request);
    bool HasCallerQuery() const { return m_caller; }

    QString Check() const override;

    // The purchase tables a listing reads: headers and their line tables.
    static bool KnownHeaderTable(const QString& table);
    static bool KnownDetailTable(const QString& table);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool m_caller = false;
    QString m_callerSql;
    std::vector<std::pair<QString, QVariant>> m_callerBinds;
    std::unique_ptr<QueryRows> m_lines;
};

// Registers the two purchase listings (TfrmRptListHa, TfrmrptListHaDet) and
// the listing printers of the purchase list and of the supplier financial
// credit-note list.
void RegisterListHa();
