#pragma once
// The document listing: one row per document of a header table (number,
// date, customer, amount excluding tax, discount, taxes, stamp duty and
// total), optionally each document's article lines under it, and the column
// totals. Three kinds of caller:
//   - the catalogue's period listing of the sales invoices, filtered by
//     payment mode or to the credit notes;
//   - the catalogue's due-date statement (ByDueDate): the invoices due on or
//     before DateF, by due date, with the due date and the total only;
//   - a document list window, which hands over its own statement
//     (SetCallerQuery): the listing prints the rows that list shows, in its
//     order, and ignores PayModeFilter and OrderClause.
// Table names come from a fixed list of the program's tables; ORDER BY
// clauses from a fixed list; the values are bound.
#include <QDate>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>
#include "reports/Listing.h"

namespace fb {
class Query;
}

class TfrmRptListFact : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListFact(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListFact() override;

    // The header table queried ("FENT"); empty: the sales invoices, unless a
    // caller's statement was handed over.
    QString HeaderTable;
    // The documents' line table ("FDET", "FDET_P", "FDET_L", "FDET_AF",
    // "FDET_C_CLT"); empty: the header table's own. Under "FDET_L" (delivery
    // notes) discount, stamp duty and oil tax count as 0.
    QString DetailTable;
    QDate DateD, DateF; // period, or DateF alone: the due-date limit; unset: the exercise year's bounds
    QString PeriodText; // printed under the title (computed from the period when empty)
    QString DocTypeText; // the document-type caption of the heading
    QString OrderClause; // "ORDER BY NOFACT", "ORDER BY DATE_ECH", "ORDER BY DFACT"; empty: by number
    // -1 every document; 0 to 4 the documents of that payment mode (MP); 5 the credit notes.
    int PayModeFilter = -1;
    bool WithDetail = false;
    bool ByDueDate = false;

    // A list window's own statement (parameters named ":NAME") with the values
    // of its parameters; the listing prints its rows. The statement must give
    // ID_FACT, NOFACT, DFACT, ID_CLIENT, MTHT and MTTVA; MTREMISE, MTTMB and
    // MT_TH count 0 where it lacks them.
    void SetCallerQuery(const QString& sql, std::vector<std::pair<QString, QVariant>> binds);
    bool HasCallerQuery() const { return !m_callerSql.isEmpty(); }

    QString Check() const override;

protected:
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    struct Line {
        qint64 num = 0;
        QString desig;
        Money qte, pu, remise, tva;
        Money amount; // pre-tax, after the line's discount (LinePreTaxAmountSql)
    };
    class LineRows;

    QString headerTable() const;
    QString detailTable() const;
    bool deliveryNotes() const;
    QString caption() const;
    QString orderBy() const;
    QString headerSql() const;
    // The header's amounts a row prints and sums.
    enum class Amount { Ht, Vat, OilTax, Stamp, Discount };
    static const QString& amountField(Amount a);
    Money amount(Amount a) const;
    Money documentTotal() const;
    QString clientName() const;
    void loadClients();
    void openLines();
    void loadLineChunk(int from);
    static std::vector<ListingColumn> lineColumns(double width);

    QString m_callerSql;
    std::vector<std::pair<QString, QVariant>> m_callerBinds;
    QHash<qint64, QString> m_clients;
    bool m_deliveryNotes = false; // of the generation under way
    // With the detail: the documents' ids in print order, and the article
    // lines of the block of documents read last.
    std::vector<qint64> m_ids;
    int m_chunkEnd = 0;
    QHash<qint64, std::vector<Line>> m_lines;
    std::unique_ptr<fb::Query> m_lineQuery;
    std::unique_ptr<LineRows> m_lineRows;
};

// A list window's listing of the rows it shows: `title` in the heading, the
// documents' line table, the list's statement with its values, the list's
// period (its caption printed when the period has a start).
struct CallerListing {
    QString title;
    QString detailTable;
    QString sql;
    std::vector<std::pair<QString, QVariant>> binds;
    QDate dateD, dateF;
    QString periodText;
};
void PreviewCallerListing(QWidget* parent, const CallerListing& listing);

// Registers the listing and makes it the listing of the sales invoice list
// and of the customer-side document lists.
void RegisterListFact();
