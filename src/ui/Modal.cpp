#include "ui/Modal.h"
#include <QCoreApplication>
#include "platform/Busy.h"

namespace {
ModalResponder& responder() {
    static ModalResponder r;
    return r;
}
} // namespace

void SetModalResponder(ModalResponder r) { responder() = std::move(r); }
bool HasModalResponder() { return bool(responder()); }

int ShowModal(QDialog* dlg) {
    if (!responder()) return dlg->exec();
    dlg->setResult(0);
    dlg->show();
    ProcessMessages();
    // copy: the responder may replace itself while it runs
    ModalResponder r = responder();
    int res = r(dlg);
    if (res < 0) res = dlg->result();
    dlg->hide();
    return res;
}
