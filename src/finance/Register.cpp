/*
 * Connects the finance windows to the menu and to the other windows that open them by a key.
 * RegisterFinanceMenu only stores handlers; a window is created when its handler runs, with the
 * parent passed at that moment. Customer and supplier entries, like loans and borrowings, share
 * their code and differ by a captured flag or PaymentSide. Payments are registered under their
 * table name, so a caller holding a table and an id can reach the right window.
 */
#include "finance/Register.h"

#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "fb/Query.h"
#include "finance/PaymentSide.h"
#include "finance/UCompRD.h"
#include "finance/UListDep.h"
#include "finance/UEtat104.h"
#include "finance/UCaByClient.h"
#include "finance/UEtat_Clt_Abs.h"
#include "finance/UEtat_VT_Qte.h"
#include "finance/UEtat_Vente_Art.h"
#include "finance/UListVCR.h"
#include "finance/UListVRS_Glob.h"
#include "finance/UListPret.h"
#include "finance/UListTiers.h"
#include "finance/URecapPret.h"
#include "finance/USitClient.h"
#include "finance/USitPret.h"
#include "finance/USuivi_Tiers.h"
#include "finance/USit_Glob.h"
#include "finance/UVCR.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {
// The side, "C" or "F", is set before the dialog is shown, as it is the only thing that tells the
// two menu entries apart.
void openGlobal(QWidget* parent, const QString& side) {
    TfrmListVRS_Glob dlg(parent);
    dlg.Side = side;
    ShowModal(&dlg);
}

// Opens the payment `id` in the payments window of its party.
bool openPayment(const PaymentSide& side, QWidget* parent, qint64 id) {
    // The left join keeps a payment whose party row is missing: its window still opens, with an
    // empty name. The party column has the same name in both tables, so %1 serves the select and
    // both ends of the join.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.%1, B.NOM FROM %2 A LEFT JOIN %3 B ON A.%1=B.%1 "
                               "WHERE A.%4=:ID")
                    .arg(side.partyField, side.table, side.partyTable, side.idField));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    // No payment has this id: nothing is opened and the caller gets false.
    if (q.Eof()) return false;
    const qint64 party = q.FieldByIndex(0).AsInteger();
    const QString name = q.FieldByIndex(1).AsString().trimmed();
    // Party and name are already in local variables, so the query can be closed before the window
    // opens.
    q.Close();
    OpenPaymentWindow(side.customer, parent, party, name, id);
    return true;
}
} // namespace

void RegisterFinanceMenu() {
    // Statement 104, under Ventes / Client.
    RegisterMenuHandler(QStringLiteral("mnEtat104"), [](QWidget* mw) { OpenEtat104(mw); });
    // The menu has no party to give, so it passes -1 and an empty name; the party openers
    // registered below pass a real id and name to the same function.
    RegisterMenuHandler(QStringLiteral("mnListVCR"), [](QWidget* mw) { OpenPaymentList(true, mw, -1, QString()); });
    RegisterMenuHandler(QStringLiteral("mnListVFR"), [](QWidget* mw) { OpenPaymentList(false, mw, -1, QString()); });
    RegisterMenuHandler(QStringLiteral("mnListVRS_Glob_C"), [](QWidget* mw) { openGlobal(mw, QStringLiteral("C")); });
    RegisterMenuHandler(QStringLiteral("mnListVRS_Glob_F"), [](QWidget* mw) { openGlobal(mw, QStringLiteral("F")); });
    // The global situation.
    RegisterMenuHandler(QStringLiteral("mnTableauBord"), [](QWidget* mw) { OpenGlobalSituation(mw); });
    // Expenses and the receipts and expenses comparison.
    RegisterMenuHandler(QStringLiteral("mnListDep"), [](QWidget* mw) {
        // The dialog lives on the stack, so it is destroyed as soon as ShowModal returns and each
        // click starts with a new one.
        TfrmListDep dlg(mw);
        ShowModal(&dlg);
    });
    RegisterMenuHandler(QStringLiteral("mnCompRD"), [](QWidget* mw) {
        TfrmCompRD dlg(mw);
        ShowModal(&dlg);
    });
    // The sales analyses: absent customers, sales with margin, chosen
    // customers' turnover, lines by quantity.
    RegisterMenuHandler(QStringLiteral("mnCltAbs"), [](QWidget* mw) { OpenEtatCltAbs(mw); });
    RegisterMenuHandler(QStringLiteral("mnEtatVente_Art"), [](QWidget* mw) { OpenEtatVenteArt(mw); });
    RegisterMenuHandler(QStringLiteral("mnCaClient"), [](QWidget* mw) { OpenCaByClient(mw); });
    RegisterMenuHandler(QStringLiteral("mnInventVT_Qte"), [](QWidget* mw) { OpenEtatVTQte(mw); });
    for (bool customer : {true, false}) {
        // Refers to one of the two static descriptions, not to a copy in the loop. The handler
        // below may therefore capture it by reference and use it long after the loop has ended.
        const PaymentSide& side = PaymentsOf(customer);
        RegisterDocOpener(side.table, [&side](QWidget* parent, qint64 id) { return openPayment(side, parent, id); });
        // The flag is captured by value because the loop variable is gone when the handler runs.
        // For true the key is "FVCR" and the customer list opens; for false it is "FVFR" and the
        // supplier list.
        RegisterPartyOpener(side.table, [customer](QWidget* parent, qint64 id, const QString& name) {
            OpenPaymentList(customer, parent, id, name);
        });
    }

    // The account statements: menu items and the entries of other windows.
    RegisterMenuHandler(QStringLiteral("mnSitClient"), [](QWidget* mw) { OpenStatement(true, mw, -1, QString()); });
    RegisterMenuHandler(QStringLiteral("mnSitFour"), [](QWidget* mw) { OpenStatement(false, mw, -1, QString()); });
    for (bool customer : {true, false})
        RegisterPartyOpener(
            customer ? kCustomerStatement : kSupplierStatement,
            [customer](QWidget* parent, qint64 id, const QString& name) { OpenStatement(customer, parent, id, name); });
    // Loans and borrowings: the parties, the movements, the situations and the recaps.
    RegisterMenuHandler(QStringLiteral("mnTiers"), [](QWidget* mw) {
        TfrmListTiers w(mw);
        ShowModal(&w);
    });
    // Each turn registers three entries with one flag: false gives mnPrets, mnSitPrets and
    // mnRecapPrets, true their borrowing counterparts. The menu name and the captured flag must
    // come from the same value, or an entry would open the other kind.
    for (bool emprunt : {false, true}) {
        RegisterMenuHandler(emprunt ? QStringLiteral("mnEmPrunts") : QStringLiteral("mnPrets"),
                            [emprunt](QWidget* mw) { OpenLoanList(emprunt, mw); });
        RegisterMenuHandler(emprunt ? QStringLiteral("mnSitEmprunts") : QStringLiteral("mnSitPrets"),
                            [emprunt](QWidget* mw) { OpenLoanSituation(emprunt, mw); });
        RegisterMenuHandler(emprunt ? QStringLiteral("mnRecapEmprunts") : QStringLiteral("mnRecapPrets"),
                            [emprunt](QWidget* mw) { OpenLoanRecap(emprunt, mw); });
    }
    // The follow-up of the customers and of the suppliers.
    for (bool supplier : {false, true})
        RegisterMenuHandler(supplier ? QStringLiteral("mnSuiviFour") : QStringLiteral("mnSuiviClient"),
                            [supplier](QWidget* mw) {
                                TfrmSuivi_Tiers w(mw);
                                // Set between construction and display, so the window knows its
                                // side before it is shown.
                                w.IsSupplier = supplier;
                                ShowModal(&w);
                            });
}
