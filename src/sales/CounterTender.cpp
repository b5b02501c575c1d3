// The counter's tender: the payment dialog, which pays and closes the sale
// once its ticket printed, and the reopening of a paid sale.
#include "sales/UFact_V_Comptoir.h"

#include <QDateTime>
#include <QLineEdit>
#include <vector>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "documents/PaymentRow.h"
#include "platform/Format.h"
#include "printing/RollTicket.h"
#include "documents/SerialRules.h"
#include "sales/CounterParts.h"
#include "sales/UReglement.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UMsgBox.h"

namespace {
const QString kHeldLinesSql = QStringLiteral(
    "SELECT NUM, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE FROM T_VENTE_ATTENTE "
    "WHERE ID_ATT=:ID_ATT ORDER BY NUM");

struct HeldSale {
    qint64 id = -1;
    QString number;
    QDateTime since;
    int lines = 0;
    Money toPay;
};

std::vector<HeldSale> heldSales(fb::Connection& c) {
    std::vector<HeldSale> held;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT ID_ATT, MIN(NOFACT), MIN(DATE_ATT), COUNT(*) FROM T_VENTE_ATTENTE "
                                   "GROUP BY ID_ATT ORDER BY 3, 1"));
        for (q.Open(); !q.Eof(); q.Next()) {
            HeldSale h;
            h.id = q.FieldByIndex(0).AsInteger();
            h.number = q.FieldByIndex(1).AsString().trimmed();
            h.since = q.FieldByIndex(2).IsNull() ? QDateTime() : q.FieldByIndex(2).AsDateTime();
            h.lines = int(q.FieldByIndex(3).AsInteger());
            held.push_back(h);
        }
    }
    for (HeldSale& h : held) {
        std::vector<TotalsLine> lines;
        fb::Query q(c, kHeldLinesSql);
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
} // namespace

bool TfrmFact_V_Comptoir::Unsettled() const {
    if (!SaleShown() || Paid) return false;
    // Never paid: its lines wait for the tender. Paid, reopened and changed:
    // the difference does.
    if (PaidAmount.isZero()) return LineCount > 0;
    return PaidAmount != AmountToPay;
}

bool TfrmFact_V_Comptoir::LeaveUnsettled() {
    if (!Unsettled()) return true;
    if (!PaidAmount.isZero()) {
        const Money rest = AmountToPay - PaidAmount;
        InfoBox(
            QStringLiteral("La vente N° %1 a été modifiée après son règlement : %2 %3.\rRéglez-la (F10) avant de "
                           "la quitter.")
                .arg(ShownNumber(),
                     (rest < Money()) ? QStringLiteral("il reste à rendre") : QStringLiteral("il reste à encaisser"),
                     CounterAmountText(rest.abs())));
        return false;
    }
    if (MsgBox(QStringLiteral("La vente N° %1 (%2) n'est pas réglée.\rVoulez-vous la mettre en attente ?")
                   .arg(ShownNumber(), CounterAmountText(AmountToPay)),
               mtConfirmation, mbYesNo) != mrYes)
        return false;
    return PutAside();
}

bool TfrmFact_V_Comptoir::PutAside() {
    if (!SaleShown() || Paid || !PaidAmount.isZero()) return false;
    if (!CanWriteRight) DenyWrite();
    const qint64 id = IdFact;
    const bool ok = saleStep([&] {
        fb::Connection& c = DM()->NARDEX;
        fb::Query keep(
            c,
            QStringLiteral("INSERT INTO T_VENTE_ATTENTE (ID_ATT, NUM, NOFACT, DATE_ATT, USERID, ID_ART, DESIG, QTE, "
                           "P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE) SELECT ID_FACT, NUM, :NOFACT, :SINCE, "
                           ":USERID, ID_ART, DESIG, QTE, P_HA, P_UNIT, TVA, REMISE, CTL, ID_DEPOT, TX_HUILE FROM FDET "
                           "WHERE ID_FACT=:ID_FACT"));
        keep.ParamByName(QStringLiteral("NOFACT")).AsString(StoredNumber.left(6));
        keep.ParamByName(QStringLiteral("SINCE")).AsDateTime(SessionNow());
        keep.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
        keep.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        keep.ExecSQL();
        // The sale goes: its lines give their stock back, its serials their
        // units (scanned again when it is taken up), and its number is free
        // for the next sale (a sale taken up again takes a new one).
        DeletePaymentRow(c, QStringLiteral("F"), StoredNumber, Client.id, false);
        serials::FreeSaleSerials(c, id);
        for (const char* t : {"T_VENTE_REGLEE", "FDET", "FENT"}) {
            fb::Query q(c, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(QLatin1String(t)));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            q.ExecSQL();
        }
    });
    if (!ok) return false;
    Modified = true;
    IdFact = -1;
    m_current = -1;
    ShowSale();
    return true;
}

void TfrmFact_V_Comptoir::ResumeHeld() {
    RunAction([this] {
        if (State != QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        const std::vector<HeldSale> held = heldSales(DM()->NARDEX);
        if (held.empty()) {
            InfoBox(QStringLiteral("Aucune vente en attente."));
            return;
        }
        for (const HeldSale& h : held) {
            const QString what = QStringLiteral("Vente en attente depuis le %1 à %2 : %3 article(s), %4.")
                                     .arg(FormatDate(h.since.date()), h.since.time().toString(QStringLiteral("HH:mm")))
                                     .arg(h.lines)
                                     .arg(CounterAmountText(h.toPay));
            if (MsgBox(what + QStringLiteral("\rVoulez-vous la reprendre ?"), mtConfirmation, mbYesNo) == mrYes) {
                if (LeaveUnsettled()) ResumeHeldSale(h.id);
                return;
            }
            if (MsgBoxDefault(what + QStringLiteral("\rVoulez-vous l'annuler ?"), mtConfirmation, mbYesNo, mbNo) !=
                mrYes)
                continue;
            DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENTE_ATTENTE WHERE ID_ATT=:ID_ATT"));
                q.ParamByName(QStringLiteral("ID_ATT")).AsInteger(h.id);
                q.ExecSQL();
            });
        }
    });
}

bool TfrmFact_V_Comptoir::ResumeHeldSale(qint64 idAtt) {
    NewSale();
    if (!IsCurrentSale() || LineCount > 0) return false;
    m_lastNum = 1;
    return lineStep([&] {
        fb::Connection& c = DM()->NARDEX;
        fb::Query q(c, kHeldLinesSql);
        q.ParamByName(QStringLiteral("ID_ATT")).AsInteger(idAtt);
        int taken = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            doc::LineWrite w = counterLineWrite();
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
            w.ensureDepotRow = w.idArt > 0;
            w.columns = QStringList{QStringLiteral("ID_FACT"), QStringLiteral("NUM"),    QStringLiteral("ID_ART"),
                                    QStringLiteral("QTE"),     QStringLiteral("DESIG"),  QStringLiteral("P_UNIT"),
                                    QStringLiteral("TVA"),     QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
                                    QStringLiteral("CTL"),     QStringLiteral("P_HA"),   QStringLiteral("ID_DEPOT"),
                                    QStringLiteral("TX_HUILE")};
            m_lastNum = doc::WriteLine(w).num;
            ++taken;
        }
        q.Close();
        fb::Query del(c, QStringLiteral("DELETE FROM T_VENTE_ATTENTE WHERE ID_ATT=:ID_ATT"));
        del.ParamByName(QStringLiteral("ID_ATT")).AsInteger(idAtt);
        del.ExecSQL();
        if (taken > 0) noteChangedLines(1, -1);
    });
}

bool TfrmFact_V_Comptoir::TakeUpShownSale() {
    if (IsCurrentSale()) return true;
    if (!PaidAmount.isZero()) {
        // Paid, reopened: the next customer's article goes to it only when
        // the cashier says so.
        if (MsgBox(QStringLiteral("La vente N° %1 a déjà été réglée (%2).\rVoulez-vous y ajouter cet article ?")
                       .arg(ShownNumber(), CounterAmountText(PaidAmount)),
                   mtConfirmation, mbYesNo) != mrYes)
            return false;
        m_current = IdFact;
        return true;
    }
    if (LineCount == 0) {
        m_current = IdFact; // nobody's sale yet
        return true;
    }
    const QString what =
        QStringLiteral("La vente N° %1 (%2) n'a pas été réglée.").arg(ShownNumber(), CounterAmountText(AmountToPay));
    if (MsgBox(what + QStringLiteral("\rVoulez-vous la reprendre ?"), mtConfirmation, mbYesNo) == mrYes) {
        m_current = IdFact;
        return true;
    }
    if (MsgBoxDefault(what + QStringLiteral("\rVoulez-vous l'annuler ?\r(Non : elle est mise en attente)"),
                      mtConfirmation, mbYesNo, mbNo) != mrYes) {
        PutAside();
        return false;
    }
    const qint64 id = IdFact;
    const bool ok = saleStep([&] {
        fb::Connection& c = DM()->NARDEX;
        for (const char* t : {"T_VENTE_REGLEE", "FDET", "FENT"}) {
            fb::Query q(c, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(QLatin1String(t)));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            q.ExecSQL();
        }
    });
    if (ok) {
        Modified = true;
        IdFact = -1;
        ShowSale();
    }
    return false;
}

void TfrmFact_V_Comptoir::Tender() {
    RunAction([this] {
        if (!btnPrint->isEnabled()) return;
        VariantRows rows;
        TicketRows(rows);
        // What is due: the sale, less what the till already has of it (a
        // paid sale reopened for a return owes, or is owed, the difference).
        const Money due = Paid ? Money() : AmountToPay - PaidAmount;
        TfrmReglement dlg(this);
        dlg.MtTotal = due;
        dlg.AlreadyPaid = Paid ? AmountToPay : PaidAmount;
        dlg.NoFact = ShownNumber();
        dlg.IdFact = LineCount > 0 ? IdFact : 0;
        dlg.Lines = &rows;
        dlg.edMtEspece->setText(CounterAmountText((due < Money()) ? Money() : due));
        const int result = ShowModal(&dlg);
        // The ticket printed: the sale is paid, in the till, and closed.
        if (result == QDialog::Accepted && dlg.Printed() && !Paid && (LineCount > 0 || !PaidAmount.isZero())) {
            const bool ok = saleStep([&] { WriteCounterPayment(*DM(), saleRef(), AmountToPay, dlg.Handed()); });
            if (ok) {
                Paid = true;
                PaidAmount = AmountToPay;
                Modified = true;
                UpdateControls();
            }
        }
        edCode_B->setFocus();
    });
}

void TfrmFact_V_Comptoir::ReopenSale() {
    RunAction([this] {
        if (State != QLatin1String("B") || !SaleShown() || !Paid) return;
        if (!CanWriteRight) DenyWrite();
        if (!RightFactOldFV && !IsOwnLatest) {
            InfoBox(kCounterCannotChange);
            return;
        }
        if (MsgBoxDefault(QStringLiteral("Cette vente a été réglée.\rVoulez-vous la rouvrir pour la modifier ?"),
                          mtConfirmation, mbYesNo, mbNo) != mrYes)
            return;
        const bool ok = saleStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENTE_REGLEE WHERE ID_FACT=:ID_FACT"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            q.ExecSQL();
        });
        if (!ok) return;
        Paid = false;
        // Its lines change again; the next scan joins it only by the
        // cashier's word (TakeUpShownSale).
        m_current = -1;
        UpdateControls();
        edCode_B->setFocus();
    });
}
