// The counter window's scanning, tender and paper commands: the cashier's
// questions, refusals and focus around the sale's state (CounterState.h),
// which reads and writes the sale.
#include "sales/UFact_V_Comptoir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocValues.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "printing/RollTicket.h"
#include "printing/RunLayout.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "sales/CounterParts.h"
#include "sales/CounterSheet.h"
#include "sales/SheetWriter.h"
#include "sales/UQte_Fields.h"
#include "sales/UReglement.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

// ------------------------------------------------------------------ scanning

void TfrmFact_V_Comptoir::LookupCode() {
    // The code is resolved to an article before the sale is touched: an unknown code or a refused
    // serial number returns early and leaves the shown sale as it was. Only then is a sale found
    // or started that can take the line, and AddScannedArticle asks the remaining questions and
    // writes.
    RunAction([this] {
        if (State != QLatin1String("B")) return;
        const QString code = edCode_B->text().trimmed();
        // The trimmed text goes back into the box, so that what a refusal leaves selected is what
        // was searched.
        edCode_B->setText(code);
        if (code.isEmpty()) return;
        // A scan writes: the same refusals as the line buttons, those of the
        // shown sale only when the scan goes to it (a paid sale is closed).
        if (Paid) {
            if (!CanWriteRight) DenyWrite();
        } else {
            checkLineRights();
        }
        ScannedArticle art;
        bool absentFromExtra = false;
        QString serialRefusal;
        // The article search wins: serial numbers are tried only when no barcode or reference
        // matches. FindScannedSerial can return true with a refusal and an unfilled art, so the
        // refusal must be tested before found is relied on.
        const bool found = FindScannedArticle(DM()->NARDEX, code, &art, &absentFromExtra) ||
            FindScannedSerial(DM()->NARDEX, code, &art, &serialRefusal);
        if (!serialRefusal.isEmpty()) {
            InfoBox(serialRefusal);
            edCode_B->setFocus();
            edCode_B->selectAll();
            return;
        }
        if (!found) {
            InfoBox(QStringLiteral("Code à barre (ou Référence) inconnu !"));
            if (absentFromExtra) {
                edCode_B->setFocus();
                edCode_B->selectAll();
            }
            return;
        }
        // No sale shown, or the shown one paid: the scan starts the next sale
        // first, as F7 does, so no line is ever written without its header nor
        // added to a sale already paid.
        if (!SaleShown() || Paid) {
            NewSale();
            // NewSale returns nothing, so its outcome is read from the window's state: without an
            // unpaid sale on show, the article is dropped.
            if (!SaleShown() || Paid) return;
        } else if (!IsCurrentSale() && !TakeUpShownSale()) {
            // Not taken up: cancelled or put aside, the scan starts the next
            // sale; still shown (a paid sale reopened), it takes nothing.
            if (SaleShown()) return;
            NewSale();
            if (!SaleShown() || Paid) return;
        }
        AddScannedArticle(art);
    });
}

// Runs its checks in the order state, rights, depot, zero price, stock, and writes last, in
// lineStep. A refusal or a No at any earlier point therefore leaves the sale unchanged.
void TfrmFact_V_Comptoir::AddScannedArticle(const ScannedArticle& art) {
    RunAction([&] {
        if (State != QLatin1String("B") || !SaleShown() || Paid) return;
        checkLineRights();
        const QString noDepot = Sale.DepotRefusal();
        if (!noDepot.isEmpty()) {
            InfoBox(noDepot);
            return;
        }
        // Only the label is cut to 40 characters; Sale.Scan receives the article with its whole
        // designation.
        lDesig->setText(art.desig.left(40));
        pnlDesig->show();
        // Hidden 50 ms after the scan, whatever its end; a scan following
        // within those 50 ms keeps it shown.
        struct Hide {
            QTimer* t;
            ~Hide() { t->start(); }
        } hide{m_hideDesig};
        // The price is worked out once: the value tested for zero, and accepted by the cashier if
        // it is, is the one handed to Sale.Scan.
        const Money price = Sale.ScanPrice(art);
        if (price.isZero() &&
            MsgBox(QStringLiteral("Le prix de vente est égal à zéro !\rVoulez-vous continuer ?"), mtConfirmation,
                   mbYesNo) != mrYes)
            return;
        // One more unit leaves the sale's depot.
        if (!qtefields::SaleStockAllows(1, art.idArt, Sale.SaleDepot(), Money(1), Money(),
                                        QString::number(art.idArt) + QStringLiteral(" - ") + art.desig, edCode_B))
            return;
        lineStep([&] { return Sale.Scan(art, price); });
        // The returns above leave the code in the box; getting this far empties it for the next
        // scan.
        edCode_B->clear();
        edCode_B->setFocus();
        edCode_B->selectAll();
    });
}

// Adds step to the current line's quantity and leaves the limits to SetLineQuantity. The quantity
// is asked of the sale by line number, and its fraction is kept: 2.5 stepped up gives 3.5.
void TfrmFact_V_Comptoir::StepLineQuantity(int step) {
    RunAction([this, step] {
        if (!btn_Plus->isEnabled() || LineCount == 0) return;
        checkLineRights();
        const int num = CurrentNum();
        if (num < 0) return;
        const std::optional<CounterLine> line = Sale.Line(num);
        if (!line) return;
        // A line is never stepped down to nothing: 1 stays 1, 1.5 goes to 0.5.
        if (step < 0 && line->qte <= Money(1)) return;
        SetLineQuantity(line->qte + Money(step));
    });
}

// Returns true only when lineStep has done the write. The lambda's returns leave RunAction's
// action, not this method, so the outcome travels through set, which stays false on each refusal.
// A quantity of 0 or less is refused without a message; QuantityEntered tells the cashier before
// calling.
bool TfrmFact_V_Comptoir::SetLineQuantity(Money qte) {
    bool set = false;
    RunAction([this, qte, &set] {
        if (!btn_Plus->isEnabled() || LineCount == 0 || qte <= Money(0)) return;
        checkLineRights();
        const int num = CurrentNum();
        if (num < 0) return;
        const std::optional<CounterLine> line = Sale.Line(num);
        if (!line) return;
        // The price is asked for the new quantity, not copied from the line. The same price then
        // serves the amount limit and the write, so what was checked is what is stored.
        const Money price = Sale.PriceAt(*line, qte);
        // The quantity dialog's limits and refusals: the line's amount, the
        // stock and the customer's quota.
        if (!qtefields::LineAmountAllowed(qte, price, edQte->isVisible() ? edQte : nullptr)) return;
        // Both quantities are passed, the new one and the one the line already holds: going from 2
        // to 5 passes 5 and 2, where a fresh scan passes 1 and 0.
        if (!qtefields::SaleStockAllows(1, line->idArt, line->depot, qte, line->qte, line->title, edQte)) return;
        if (!qtefields::SaleQuotaAllows(1, Client.id, line->idArt, qte, line->qte, line->title, edQte)) return;
        set = lineStep([&] { return Sale.SetQuantity(*line, qte, price); });
    });
    return set;
}

// Opens the quantity box on the current line's quantity, selected so that typing replaces it; with
// no current row it starts at 1. QuantityEntered reads it back.
void TfrmFact_V_Comptoir::ShowQuantityEntry() {
    RunAction([this] {
        if (!btn_Plus->isEnabled() || LineCount == 0) return;
        checkLineRights();
        const int r = CurrentRow();
        const Money qte = r >= 0 ? CounterMoneyOf(qDet->fieldValue(r, QStringLiteral("QTE"))) : Money(1);
        edQte->setText(qte.toString());
        edQte->show();
        edQte->setFocus();
        edQte->selectAll();
    });
}

void TfrmFact_V_Comptoir::QuantityEntered() {
    NumericFormat format = QuantityFormat(4);
    format.negative = true; // told below as a quantity not above 0
    const TypedNumber typed = ReadTypedNumber(edQte->text(), format);
    // The test for a value comes first because it guards the dereference after it. Text the reader
    // refused is answered with its own reason; no value, 0 or a negative quantity gets the fixed
    // message.
    if (!typed.value || *typed.value <= Money(0)) {
        InfoBox(typed.refused() ? typed.refusal : QStringLiteral("La quantité doit être supérieure à 0 !"));
        edQte->setFocus();
        return;
    }
    const Money qte = *typed.value;
    // A quantity refused stays in its box, to be corrected.
    if (!SetLineQuantity(qte)) {
        if (edQte->isVisible()) {
            edQte->setFocus();
            edQte->selectAll();
        }
        return;
    }
    edQte->hide();
    edCode_B->setFocus();
    edCode_B->selectAll();
}

// ------------------------------------------------------------------ the till

bool TfrmFact_V_Comptoir::Unsettled() const { return Sale.Unsettled(); }

// Returns true when the shown sale may be left. A settled sale may be. One changed after its
// payment may not, until it is settled again. One never paid must be put aside, so a No, or a
// failure to put it aside, keeps the cashier on it.
bool TfrmFact_V_Comptoir::LeaveUnsettled() {
    if (!Unsettled()) return true;
    if (!PaidAmount.isZero()) {
        // With 500 already paid, a sale now at 650 gives 150 still to collect; a sale now at 400
        // gives -100, shown as 100 to give back.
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

// A sale with money already received is refused here, without a message: only an unpaid one can be
// held. The display is refreshed only after the step has succeeded, so after a failure the sale
// stays on show.
bool TfrmFact_V_Comptoir::PutAside() {
    if (!SaleShown() || Paid || !PaidAmount.isZero()) return false;
    if (!CanWriteRight) DenyWrite();
    if (!saleStep([this] { return Sale.PutAside(); })) return false;
    showState();
    return true;
}

// Offers the held sales one at a time. Yes resumes the sale and ends the walk; No leads to a
// second question, defaulting to No, about cancelling it. A second No keeps it held and moves on
// to the next.
void TfrmFact_V_Comptoir::ResumeHeld() {
    RunAction([this] {
        if (State != QLatin1String("B")) return;
        if (!CanWriteRight) DenyWrite();
        const std::vector<HeldCounterSale> held = CounterSaleState::HeldSales(DM()->NARDEX);
        if (held.empty()) {
            InfoBox(QStringLiteral("Aucune vente en attente."));
            return;
        }
        // held is a local copy of the list, so CancelHeld can cancel a sale without disturbing the
        // loop.
        for (const HeldCounterSale& h : held) {
            const QString what = QStringLiteral("Vente en attente depuis le %1 à %2 : %3 article(s), %4.")
                                     .arg(FormatDate(h.since.date()), h.since.time().toString(QStringLiteral("HH:mm")))
                                     .arg(h.lines)
                                     .arg(CounterAmountText(h.toPay));
            if (MsgBox(what + QStringLiteral("\rVoulez-vous la reprendre ?"), mtConfirmation, mbYesNo) == mrYes) {
                // The sale on screen has to be dealt with first; if it cannot be left, the held
                // one stays held and the walk ends.
                if (LeaveUnsettled()) ResumeHeldSale(h.id);
                return;
            }
            if (MsgBoxDefault(what + QStringLiteral("\rVoulez-vous l'annuler ?"), mtConfirmation, mbYesNo, mbNo) !=
                mrYes)
                continue;
            CounterSaleState::CancelHeld(h.id);
        }
    });
}

// TakeUpHeld is reached only with a current sale that has no lines, so a held sale is not mixed
// with another customer's articles. If NewSale did not bring one, this returns false and the held
// sale is not touched.
bool TfrmFact_V_Comptoir::ResumeHeldSale(qint64 idAtt) {
    NewSale();
    if (!IsCurrentSale() || LineCount > 0) return false;
    return lineStep([&] { return Sale.TakeUpHeld(idAtt); });
}

// True means the scan may go to the shown sale. False means it may not, and LookupCode then looks
// at SaleShown: nothing shown, it starts the next sale; still shown, it stops.
bool TfrmFact_V_Comptoir::TakeUpShownSale() {
    if (IsCurrentSale()) return true;
    if (!PaidAmount.isZero()) {
        // Paid, reopened: the next customer's article goes to it only when
        // the cashier says so.
        if (MsgBox(QStringLiteral("La vente N° %1 a déjà été réglée (%2).\rVoulez-vous y ajouter cet article ?")
                       .arg(ShownNumber(), CounterAmountText(PaidAmount)),
                   mtConfirmation, mbYesNo) != mrYes)
            return false;
        Sale.MakeCurrent();
        return true;
    }
    if (LineCount == 0) {
        Sale.MakeCurrent(); // nobody's sale yet
        return true;
    }
    const QString what =
        QStringLiteral("La vente N° %1 (%2) n'a pas été réglée.").arg(ShownNumber(), CounterAmountText(AmountToPay));
    if (MsgBox(what + QStringLiteral("\rVoulez-vous la reprendre ?"), mtConfirmation, mbYesNo) == mrYes) {
        Sale.MakeCurrent();
        return true;
    }
    // No is the default because it is the answer that loses nothing: the sale is put aside and can
    // be resumed.
    if (MsgBoxDefault(what + QStringLiteral("\rVoulez-vous l'annuler ?\r(Non : elle est mise en attente)"),
                      mtConfirmation, mbYesNo, mbNo) != mrYes) {
        // The result needs no test: if putting aside fails, the sale is still shown and LookupCode
        // stops there.
        PutAside();
        return false;
    }
    if (saleStep([this] { return Sale.Cancel(); })) showState();
    return false;
}

void TfrmFact_V_Comptoir::Tender() {
    RunAction([this] {
        if (!btnPrint->isEnabled()) return;
        // The dialog holds only a pointer to these rows, so they are declared before it and
        // outlive it.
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
        // A refund has no cash to receive: with 1000 paid and the sale now at 800, due is -200 and
        // the box starts at 0.
        dlg.edMtEspece->setText(CounterAmountText((due < Money()) ? Money() : due));
        // The conditions below are evaluated left to right, so Sale.Pay is not called when the
        // dialog was cancelled or the ticket did not print.
        const int result = ShowModal(&dlg);
        // The ticket printed: the sale is paid, in the till, and closed.
        if (result == QDialog::Accepted && dlg.Printed() && saleStep([&] { return Sale.Pay(dlg.Handed()); }))
            UpdateControls();
        edCode_B->setFocus();
    });
}

void TfrmFact_V_Comptoir::ReopenSale() {
    RunAction([this] {
        if (State != QLatin1String("B") || !SaleShown() || !Paid) return;
        if (!CanWriteRight) DenyWrite();
        // Without the RightFactOldFV right, only a sale for which IsOwnLatest holds can be
        // reopened.
        if (!RightFactOldFV && !IsOwnLatest) {
            InfoBox(kCounterCannotChange);
            return;
        }
        if (MsgBoxDefault(QStringLiteral("Cette vente a été réglée.\rVoulez-vous la rouvrir pour la modifier ?"),
                          mtConfirmation, mbYesNo, mbNo) != mrYes)
            return;
        if (!saleStep([this] { return Sale.Reopen(); })) return;
        UpdateControls();
        edCode_B->setFocus();
    });
}

// ------------------------------------------------------------------ papers

void TfrmFact_V_Comptoir::TicketRows(VariantRows& rows) const { Sale.TicketRows(rows); }

void TfrmFact_V_Comptoir::PrintTicket(bool direct) {
    RunAction([this, direct] {
        if (!btnPrint->isEnabled()) return;
        // A direct print of a sale without lines is dropped; otherwise an empty one still goes on
        // to PrintCounterTicket.
        if (direct && LineCount == 0) return;
        VariantRows rows;
        TicketRows(rows);
        PrintCounterTicket(this, IdFact, ShownNumber(), AmountToPay, rows, direct);
    });
}

void TfrmFact_V_Comptoir::PrintVoucher(bool ttc) {
    Q_UNUSED(ttc); // the lines already hold tax-inclusive prices: both entries print them as stored
    RunAction([this] {
        if (!btnPrint->isEnabled()) return;
        // The paper setting picks the layout class, and the three are filled alike through
        // TVoucherBase. A setting outside 0 to 2 asks for a format and prints nothing.
        std::unique_ptr<TVoucherBase> v;
        switch (WC().SlipPaper) {
        case 0: v = std::make_unique<TfrmRptFact2A4>(); break;
        case 1: v = std::make_unique<TfrmRptFact2A5>(); break;
        case 2: v = std::make_unique<TfrmRptFact2A6>(); break;
        default: InfoBox(QStringLiteral("Veuillez sélectionner une format de Bon de caisse !")); return;
        }
        // False when the sale's header row is not found; nothing is laid out then.
        if (!Sale.FillVoucher(*v)) return;
        RunLayout(*v, this);
    });
}

// Returns the path of the sheet, or an empty string when printing is disabled or the file could
// not be written.
QString TfrmFact_V_Comptoir::ExportSheet(const QString& dir, bool open) {
    QString file;
    RunAction([&] {
        if (!btnPrint->isEnabled()) return;
        file = ExportCounterSheet(*this, dir, open);
    });
    return file;
}

void TfrmFact_V_Comptoir::ExportSale() {
    RunAction([this] {
        if (!SaleShown() || !CounterExchangeExportReady()) return;
        const QString id = QString::number(IdFact);
        // The export call receives only the window, no sale id, so the basket is filled before it
        // and emptied after it. An id already in the basket is not added twice.
        if (!ExportBasket.contains(id)) ExportBasket << id;
        RunCounterExchangeExport(this);
        ExportBasket.clear();
        grdFact_V_Cpt->viewport()->update();
    });
}

// Takes the sheet from what the window shows, the grid's columns and rows and the totals, without
// querying the sale again. The casts assign the company and totals base parts whole. The date is
// the session's day, not the sale's.
CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w) {
    CounterSheet s;
    static_cast<SheetCompany&>(s) = SheetCompanyNow();
    s.number = w.ShownNumber();
    s.date = FormatDate(SessionToday());
    ReadShownGrid(w.grdFact_V_Cpt, s.columns, s.rows);
    static_cast<SheetTotals&>(s) = SheetTotalsOf(w.Totals, w.lTot->text());
    return s;
}

QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir, bool open) {
    BusyCursor busy;
    // An empty dir means the user's temporary folder.
    const QString file = NewSheetFileName(dir.isEmpty() ? UserTempDir() : dir, QStringLiteral("Vente"));
    QString error;
    if (!WriteCounterSheet(CounterSheetFromWindow(w), file, &error)) {
        MsgBox(error, mtError, MsgButtons(mbOK));
        return QString();
    }
    if (open) OpenSheetFile(file);
    return file;
}
