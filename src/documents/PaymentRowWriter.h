#pragma once
// The payment-row routine of PaymentRow.h for many documents in a row (an
// import): its statements are prepared once, for the customers' rows (FVCR)
// or the suppliers' (FVFR). Like ReplacePaymentRow, it writes without
// committing.
#include <memory>
#include "documents/PaymentRow.h"

namespace fb {
class Connection;
class Query;
} // namespace fb

class PaymentRowWriter {
public:
    PaymentRowWriter(TDM& dm, bool supplier);
    // On another dossier's connection (a copy into another dossier).
    PaymentRowWriter(fb::Connection& c, bool supplier);
    ~PaymentRowWriter();
    PaymentRowWriter(const PaymentRowWriter&) = delete;
    PaymentRowWriter& operator=(const PaymentRowWriter&) = delete;
    // Deletes the old row and inserts the new one (when its amount is not 0);
    // w.supplier is the one given to the constructor. The new row keeps the
    // time of the row it replaces when that one is of the same day.
    void replace(const PaymentRowWrite& w);

private:
    void remove(const QString& prefix, const QString& number, qint64 partyId);
    // The time of the document's row of that number and party on `day`;
    // invalid when there is none.
    QTime keptTime(const QString& prefix, const QString& number, qint64 partyId, const QDate& day);
    fb::Connection& m_c;
    bool m_supplier;
    std::unique_ptr<fb::Query> m_delete, m_insert, m_nextId, m_time;
};
