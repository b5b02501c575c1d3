// The counter sale and the till: paid at the tender, reopened, put aside and
// taken up again, or cancelled.
#include "sales/CounterState.h"

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/PaymentRow.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"

namespace {
// Shared by HeldSales, which prices the lines, and TakeUpHeld, which writes them back. The order
// by NUM makes a sale taken up again get its lines in the order they had.
const QString kCounterHeldLinesSql = QStringLiteral(
    "SELECT NUM, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE FROM T_VENTE_ATTENTE "
    "WHERE ID_ATT=:ID_ATT ORDER BY NUM");
} // namespace

std::vector<HeldCounterSale> CounterSaleState::HeldSales(fb::Connection& c) {
    std::vector<HeldCounterSale> held;
    {
        // One row per sale put aside. PutAside writes the same number and time on each line of a
        // sale, so MIN just picks that shared value. Sorting by column 3, then 1, puts the oldest
        // first and lets the id settle equal times.
        fb::Query q(c,
                    QStringLiteral("SELECT ID_ATT, MIN(NOFACT), MIN(DATE_ATT), COUNT(*) FROM T_VENTE_ATTENTE "
                                   "GROUP BY ID_ATT ORDER BY 3, 1"));
        for (q.Open(); !q.Eof(); q.Next()) {
            HeldCounterSale h;
            h.id = q.FieldByIndex(0).AsInteger();
            h.number = q.FieldByIndex(1).AsString().trimmed();
            h.since = q.FieldByIndex(2).IsNull() ? QDateTime() : q.FieldByIndex(2).AsDateTime();
            h.lines = int(q.FieldByIndex(3).AsInteger());
            held.push_back(h);
        }
    }
    // The amount to pay is not stored with the lines, so it is worked out here from quantity,
    // price, discount and tax through CounterTotalsOf, with one query per sale.
    for (HeldCounterSale& h : held) {
        std::vector<TotalsLine> lines;
        fb::Query q(c, kCounterHeldLinesSql);
        q.ParamByName(QStringLiteral("ID_ATT")).AsInteger(h.id);
        for (q.Open(); !q.Eof(); q.Next())
            lines.push_back(TotalsLine{
                q.FieldByName(QStringLiteral("QTE")).AsDecimal(), q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal(),
                q.FieldByName(QStringLiteral("REMISE")).AsDecimal(), q.FieldByName(QStringLiteral("TVA")).AsDecimal(),
                q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal()});
        h.toPay = CounterTotalsOf(std::move(lines)).totalToPay();
    }
    return held;
}

void CounterSaleState::CancelHeld(qint64 idAtt) {
    // Only the kept lines are left to delete, since PutAside already removed the sale's own rows.
    // An unknown id deletes nothing and raises no error.
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENTE_ATTENTE WHERE ID_ATT=:ID_ATT"));
        q.ParamByName(QStringLiteral("ID_ATT")).AsInteger(idAtt);
        q.ExecSQL();
    });
}

bool CounterSaleState::PutAside() {
    // Reopen clears paid but keeps paidAmount, so the second test is what stops a reopened sale
    // with money in the till from being put aside.
    if (!Shown() || paid || !paidAmount.isZero()) return false;
    const bool ok = SaleStep([&] {
        // The copy is made inside the database and must come before deleteSaleRows, which removes
        // the lines it reads. The sale's ID_FACT becomes the ID_ATT it is later found by.
        fb::Query keep(
            DM()->NARDEX,
            QStringLiteral("INSERT INTO T_VENTE_ATTENTE (ID_ATT, NUM, NOFACT, DATE_ATT, USERID, ID_ART, DESIG, QTE, "
                           "P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE) SELECT ID_FACT, NUM, :NOFACT, :SINCE, "
                           ":USERID, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE FROM FDET "
                           "WHERE ID_FACT=:ID_FACT"));
        keep.ParamByName(QStringLiteral("NOFACT")).AsString(storedNumber.left(6));
        keep.ParamByName(QStringLiteral("SINCE")).AsDateTime(SessionNow());
        keep.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
        keep.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        keep.ExecSQL();
        // The sale goes: its lines give their stock back, its serials their
        // units (scanned again when it is taken up), and its number is free
        // for the next sale (a sale taken up again takes a new one).
        deleteSaleRows();
    });
    if (!ok) return false;
    modified = true;
    // The state lets go of the sale only once the step has succeeded; a refused step leaves it
    // shown and current.
    idFact = -1;
    m_current = -1;
    Load();
    return true;
}

bool CounterSaleState::TakeUpHeld(qint64 idAtt) {
    if (!IsCurrent() || lineCount > 0) return false;
    lastNum = 1;
    return LineStep([&] {
        fb::Connection& c = DM()->NARDEX;
        fb::Query q(c, kCounterHeldLinesSql);
        q.ParamByName(QStringLiteral("ID_ATT")).AsInteger(idAtt);
        int taken = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            // A fresh LineWrite for each row keeps one line's values from leaking into the next.
            doc::LineWrite w = LineWrite();
            w.idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
            w.desig = q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
            w.qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
            w.pHa = q.FieldByName(QStringLiteral("P_HA")).AsDecimal();
            w.pUnit = q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
            w.tva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
            w.remise = q.FieldByName(QStringLiteral("REMISE")).AsDecimal();
            w.ctl = q.FieldByName(QStringLiteral("CTL")).AsString().trimmed();
            w.idDepot = q.FieldByName(QStringLiteral("ID_DEPOT")).IsNull()
                ? -1
                : int(q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger());
            w.txHuile = q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
            // Only a line with a real article asks for a depot row; one whose article id is 0 or
            // below has no stock to keep.
            w.ensureDepotRow = w.idArt > 0;
            w.columns = QStringList{QStringLiteral("ID_FACT"), QStringLiteral("NUM"),    QStringLiteral("ID_ART"),
                                    QStringLiteral("QTE"),     QStringLiteral("DESIG"),  QStringLiteral("P_UNIT"),
                                    QStringLiteral("TVA"),     QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
                                    QStringLiteral("CTL"),     QStringLiteral("P_HA"),   QStringLiteral("ID_DEPOT"),
                                    QStringLiteral("TX_HUILE")};
            // The number comes from WriteLine, not from the stored NUM, so lastNum ends on the
            // last line written.
            lastNum = doc::WriteLine(w).num;
            ++taken;
        }
        q.Close();
        // Deleting in the same step as the inserts means a failure rolls both back, so the lines
        // are never lost nor present twice.
        fb::Query del(c, QStringLiteral("DELETE FROM T_VENTE_ATTENTE WHERE ID_ATT=:ID_ATT"));
        del.ParamByName(QStringLiteral("ID_ATT")).AsInteger(idAtt);
        del.ExecSQL();
        if (taken > 0) NoteChangedLines(1, -1);
    });
}

bool CounterSaleState::Cancel() {
    // Its scanned serials go with it: their units are free to be sold again.
    const bool ok = SaleStep([&] { deleteSaleRows(); });
    if (!ok) return false;
    modified = true;
    idFact = -1;
    Load();
    return true;
}

bool CounterSaleState::Pay(Money handed) {
    // A sale emptied after a payment may still be closed: with no lines but 20.00 received, the
    // tender has 20.00 to give back.
    if (paid || (lineCount == 0 && paidAmount.isZero())) return false;
    const bool ok = SaleStep([&] { WriteCounterPayment(*DM(), Ref(), amountToPay, handed); });
    if (!ok) return false;
    paid = true;
    // This is the whole amount, not the last difference: a sale paid at 20.00, reopened and raised
    // to 25.00 ends with 25.00 here, not 5.00.
    paidAmount = amountToPay;
    modified = true;
    return true;
}

bool CounterSaleState::Reopen() {
    if (!Shown() || !paid) return false;
    const bool ok = SaleStep([&] {
        // Only the paid mark goes. paidAmount stays, so the tender can settle the difference:
        // 30.00 received and 20.00 now to pay leaves 10.00 owed back.
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENTE_REGLEE WHERE ID_FACT=:ID_FACT"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ExecSQL();
    });
    if (!ok) return false;
    paid = false;
    // Its lines change again; the next scan joins it only by the cashier's
    // word.
    m_current = -1;
    return true;
}
