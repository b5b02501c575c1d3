#include "masterdata/UListFour.h"

#include "masterdata/UFour.h"
#include "masterdata/URptListFour.h"
#include "ui/Modal.h"

TfrmListFour::TfrmListFour(QWidget* parent) : TPartyList(PartySide::Supplier, parent) {
    setObjectName(QStringLiteral("frmListFour"));
    setWindowTitle(QStringLiteral("Fournisseurs"));
}

int TfrmListFour::openRecord(int id) {
    TfrmFour dlg(this);
    dlg.IdFour = id;
    ShowModal(&dlg);
    return dlg.IdFour != -1 ? dlg.IdFour : id;
}

void TfrmListFour::printList() { PreviewSupplierList(this); }
