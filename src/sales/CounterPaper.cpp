// What the counter sale's papers read of it: its lines as the 80 mm ticket
// prints them, its header as the till voucher prints it.
#include "sales/CounterState.h"

#include "documents/SalesLine.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/RollTicket.h"
#include "printing/VoucherBase.h"
#include "sales/CounterParts.h"

void CounterSaleState::TicketRows(VariantRows& rows) const {
    rows.rows.clear();
    const TillLinesModel& m = *m_lines;
    if (!m.isOpen()) return;
    for (int r = 0; r < m.rowCount(); ++r) {
        QVariantMap v;
        v.insert(QStringLiteral("ID_ART"), m.fieldValue(r, QStringLiteral("ID_ART")).toLongLong());
        v.insert(QStringLiteral("QTE"), QVariant::fromValue(CounterMoneyOf(m.fieldValue(r, QStringLiteral("QTE")))));
        // The ticket has no discount column: a line's price after its discount
        // (the one rule's net unit price), so that quantity x price is its amount.
        v.insert(QStringLiteral("P_UNIT"),
                 QVariant::fromValue(NetUnitPrice(CounterMoneyOf(m.fieldValue(r, QStringLiteral("P_UNIT"))),
                                                  CounterMoneyOf(m.fieldValue(r, QStringLiteral("REMISE"))))));
        v.insert(QStringLiteral("TOTAL"), QVariant::fromValue(m.lineAmount(r)));
        v.insert(QStringLiteral("DESIG"), m.fieldValue(r, QStringLiteral("DESIG")).toString().trimmed());
        rows.rows.push_back(v);
    }
}

bool CounterSaleState::FillVoucher(TVoucherBase& v) {
    fb::Query h(DM()->NARDEX,
                QStringLiteral("SELECT NOFACT, NOFACT1, DFACT, HFACT, NB, MTHT, MTTVA, MTREMISE, "
                               "MT_TH, MTTMB FROM FENT WHERE ID_FACT=:ID_FACT"));
    h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    h.Open();
    if (h.Eof()) return false;
    auto m = [&](const char* n) { return h.FieldByName(QLatin1String(n)).AsDecimal(); };
    v.IdFact = idFact;
    v.NoFact = h.FieldByName(WC().DocNumberFormat == 1 ? QStringLiteral("NOFACT1") : QStringLiteral("NOFACT"))
                   .AsString()
                   .trimmed();
    v.PricesTTC = false;
    v.DFact = h.FieldByName(QStringLiteral("DFACT")).AsDate();
    v.HFact = h.FieldByName(QStringLiteral("HFACT")).AsTime();
    v.IdClient = client.id;
    v.ClientName = kCounterClientName;
    v.MP = 0;
    v.NB = h.FieldByName(QStringLiteral("NB")).AsString().trimmed();
    v.MtHT = m("MTHT");
    v.MtTVA = m("MTTVA");
    v.MtRemise = m("MTREMISE");
    v.MtTH = m("MT_TH");
    v.MtTmb = m("MTTMB");
    v.MtVerse = Money();
    v.Avoir = 1;
    return true;
}
