#include "finance/Register.h"

#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "fb/Query.h"
#include "finance/PaymentSide.h"
#include "finance/UEtat104.h"
#include "finance/UListVCR.h"
#include "finance/UListVRS_Glob.h"
#include "finance/UVCR.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {
void openGlobal(QWidget* parent, const QString& side) {
    TfrmListVRS_Glob dlg(parent);
    dlg.Side = side;
    ShowModal(&dlg);
}

// Opens the payment `id` in the payments window of its party.
bool openPayment(const PaymentSide& side, QWidget* parent, qint64 id) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.%1, B.NOM FROM %2 A LEFT JOIN %3 B ON A.%1=B.%1 "
                               "WHERE A.%4=:ID")
                    .arg(side.partyField, side.table, side.partyTable, side.idField));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    if (q.Eof()) return false;
    const qint64 party = q.FieldByIndex(0).AsInteger();
    const QString name = q.FieldByIndex(1).AsString().trimmed();
    q.Close();
    OpenPaymentWindow(side.customer, parent, party, name, id);
    return true;
}
} // namespace

void RegisterFinanceMenu() {
    // Statement 104, under Ventes / Client.
    RegisterMenuHandler(QStringLiteral("mnEtat104"), [](QWidget* mw) { OpenEtat104(mw); });
    RegisterMenuHandler(QStringLiteral("mnListVCR"), [](QWidget* mw) { OpenPaymentList(true, mw, -1, QString()); });
    RegisterMenuHandler(QStringLiteral("mnListVFR"), [](QWidget* mw) { OpenPaymentList(false, mw, -1, QString()); });
    RegisterMenuHandler(QStringLiteral("mnListVRS_Glob_C"), [](QWidget* mw) { openGlobal(mw, QStringLiteral("C")); });
    RegisterMenuHandler(QStringLiteral("mnListVRS_Glob_F"), [](QWidget* mw) { openGlobal(mw, QStringLiteral("F")); });
    for (bool customer : {true, false}) {
        const PaymentSide& side = PaymentsOf(customer);
        RegisterDocOpener(side.table, [&side](QWidget* parent, qint64 id) { return openPayment(side, parent, id); });
        RegisterPartyOpener(side.table, [customer](QWidget* parent, qint64 id, const QString& name) {
            OpenPaymentList(customer, parent, id, name);
        });
    }
}
