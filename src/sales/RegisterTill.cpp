#include "sales/RegisterTill.h"

#include "core/MenuRegistry.h"
#include "documents/DocOpeners.h"
#include "sales/UFact_CS.h"
#include "sales/UListFact_CS.h"
#include "sales/UListNetReel.h"
#include "sales/UListRacc.h"
#include "sales/URecap_Caisse.h"
#include "ui/Modal.h"

namespace {
template <class Window>
void registerWindow(const char* item) {
    RegisterMenuHandler(QLatin1String(item), [](QWidget* main) {
        Window dlg(main);
        ShowModal(&dlg);
    });
}
} // namespace

void RegisterTillMenu() {
    // The list and the recap open a ticket in the ticket editor, and so does
    // a ticket's row of a customer's statement.
    auto openTicket = [](QWidget* parent, qint64 id) {
        TfrmFact_CS dlg(parent);
        dlg.IdFact = id;
        ShowModal(&dlg);
        return dlg.Modified;
    };
    SetTicketEditor(openTicket);
    RegisterDocOpener(QStringLiteral("FENT_CS"), openTicket);
    registerWindow<TfrmListFact_CS>("mnListTicket");
    registerWindow<TfrmRecap_Caisse>("mnRecapCaisse");
    registerWindow<TfrmListNetReel>("mnNet_R");
    registerWindow<TfrmListRacc>("mnRaccourcis");
}
