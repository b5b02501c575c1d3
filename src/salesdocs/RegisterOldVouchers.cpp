/*
 * Ties the credit voucher menu item to a modal editor window.
 */
#include "salesdocs/RegisterOldVouchers.h"

#include "core/MenuRegistry.h"
#include "core/RightsObjects.h"
#include "salesdocs/UAvoir.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

void RegisterOldVouchersMenu() {
    RegisterMenuHandler(QString(kObjCreditVoucher), [](QWidget* main) {
        TFrmAvoir frm(main);
        // When Open gives false, no window is shown.
        if (!frm.Open()) return;
        ShowModal(&frm);
    });
}
