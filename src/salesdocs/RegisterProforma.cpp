/*
 * Opens the pro-forma and credit note editors modally through one template and registers both as
 * document openers.
 */
#include "salesdocs/RegisterProforma.h"

#include "documents/DocOpeners.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "ui/Modal.h"

namespace {
template <class Editor>
bool openEditor(QWidget* parent, qint64 id) {
    Editor frm(parent);
    frm.IdFact = id;
    // An id of 0 counts as not coming from a list.
    frm.FromList = id > 0;
    ShowModal(&frm);
    // Read after the window closes, while frm still exists.
    return frm.Modified;
}
} // namespace

bool OpenProforma(QWidget* parent, qint64 id) { return openEditor<TFrmFactProf>(parent, id); }
bool OpenCustomerCreditNote(QWidget* parent, qint64 id) { return openEditor<TfrmFact_Avoir_F>(parent, id); }

void RegisterProformaMenu() {
    RegisterDocOpener(QStringLiteral("FENT_P"), &OpenProforma);
    RegisterDocOpener(QStringLiteral("FENT_AF"), &OpenCustomerCreditNote);
}
