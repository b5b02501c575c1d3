// The counter's tender: the payment dialog, which pays and closes the sale
// once its ticket printed, and the reopening of a paid sale.
#include "sales/UFact_V_Comptoir.h"

#include <QLineEdit>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "printing/RollTicket.h"
#include "sales/CounterParts.h"
#include "sales/UReglement.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UMsgBox.h"

void TfrmFact_V_Comptoir::Tender() {
    RunAction([this] {
        if (!btnPrint->isEnabled()) return;
        VariantRows rows;
        TicketRows(rows);
        TfrmReglement dlg(this);
        dlg.MtTotal = AmountToPay;
        dlg.NoFact = ShownNumber();
        dlg.IdFact = LineCount > 0 ? IdFact : 0;
        dlg.Lines = &rows;
        dlg.edMtEspece->setText(CounterAmountText(AmountToPay));
        const int result = ShowModal(&dlg);
        // The ticket printed: the sale is paid and closed.
        if (result == QDialog::Accepted && dlg.Printed() && LineCount > 0 && !Paid) {
            const Money handed = AmountToPay + dlg.Change();
            const bool ok = DM()->WriteStep([&] {
                fb::Query q(DM()->NARDEX,
                            QStringLiteral("UPDATE OR INSERT INTO T_VENTE_REGLEE (ID_FACT, MT_RECU, DATE_REG, USERID) "
                                           "VALUES (:ID_FACT, :MT_RECU, :DATE_REG, :USERID) MATCHING (ID_FACT)"));
                q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                q.ParamByName(QStringLiteral("MT_RECU")).AsDecimal(handed);
                q.ParamByName(QStringLiteral("DATE_REG")).AsDateTime(SessionNow());
                q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
                q.ExecSQL();
            });
            if (ok) {
                Paid = true;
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
        const bool ok = DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_VENTE_REGLEE WHERE ID_FACT=:ID_FACT"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            q.ExecSQL();
        });
        if (!ok) return;
        Paid = false;
        UpdateControls();
        edCode_B->setFocus();
    });
}
