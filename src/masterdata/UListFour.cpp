/*
 * Gives the shared party list its supplier record window and the catalogue's printed listing.
 */
#include "masterdata/UListFour.h"

#include "core/RightLevels.h"
#include "masterdata/UFour.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "ui/Modal.h"

TfrmListFour::TfrmListFour(QWidget* parent) : TPartyList(PartySide::Supplier, parent) {
    setObjectName(QStringLiteral("frmListFour"));
    setWindowTitle(QStringLiteral("Fournisseurs"));
}

int TfrmListFour::openRecord(int id) {
    TfrmFour dlg(this);
    dlg.IdFour = id;
    ShowModal(&dlg);
    // An IdFour of -1 after closing falls back to the id passed in.
    return dlg.IdFour != -1 ? dlg.IdFour : id;
}

// The supplier list of the report catalogue, which the reports registered.
void TfrmListFour::printList() {
    CheckReportRight(QStringLiteral("RPT_LIST_FOUR"));
    // Without a layout nothing is printed and no message is shown here.
    if (std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptListFour"))) RunLayout(*rpt, this);
}
