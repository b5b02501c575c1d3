#include "salesdocs/RegisterPropCmd.h"

#include "core/MenuRegistry.h"
#include "documents/DocOpeners.h"
#include "salesdocs/UPropCmd.h"
#include "ui/Modal.h"

namespace {
bool OpenOrderProposal(QWidget* parent, qint64 idFact) {
    TfrmPropCmd frm(parent);
    frm.IdFact = idFact;
    ShowModal(&frm);
    return frm.Modified;
}
} // namespace

void RegisterPropCmdMenu() {
    // Opened with no id: the proposal with the greatest number.
    RegisterMenuHandler(QStringLiteral("mnFactPC"), [](QWidget* main) { OpenOrderProposal(main, 0); });
    RegisterDocOpener(QStringLiteral("FENT_PC"), &OpenOrderProposal);
}
