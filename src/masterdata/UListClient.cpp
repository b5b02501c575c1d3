/*
 * Gives the shared party list its customer record window and its grid printout.
 */
#include "masterdata/UListClient.h"

#include "masterdata/UClient.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"

TfrmListClient::TfrmListClient(QWidget* parent) : TPartyList(PartySide::Customer, parent) {
    setObjectName(QStringLiteral("frmListClient"));
    setWindowTitle(QStringLiteral("Clients"));
}

int TfrmListClient::openRecord(int id) {
    TfrmClient dlg(this);
    dlg.IdClient = id;
    ShowModal(&dlg);
    // If the window ends with IdClient at -1, the id it was opened on is returned instead.
    return dlg.IdClient != -1 ? dlg.IdClient : id;
}

void TfrmListClient::printList() {
    PrintGrid(DBGrid1, AskReportTitle(this, QStringLiteral("Listing des Clients")), QString(), this);
}
