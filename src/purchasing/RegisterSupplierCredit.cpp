/*
 * Runs the supplier credit note window modally and registers that same function as the opener of
 * FENT_AF_FR documents.
 */
#include "purchasing/RegisterSupplierCredit.h"

#include "purchasing/UFact_Avoir_F_FR.h"
#include "documents/DocOpeners.h"
#include "ui/Modal.h"

bool OpenSupplierCreditNote(QWidget* parent, qint64 id) {
    TfrmFact_Avoir_F_FR frm(parent);
    frm.IdFact = id;
    frm.FromList = id > 0;
    ShowModal(&frm);
    return frm.Modified;
}

void RegisterSupplierCreditMenu() { RegisterDocOpener(QStringLiteral("FENT_AF_FR"), &OpenSupplierCreditNote); }
