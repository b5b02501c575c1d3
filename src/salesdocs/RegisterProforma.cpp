#include "salesdocs/RegisterProforma.h"

#include "core/MenuRegistry.h"
#include "sales/DocOpeners.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "ui/Modal.h"

namespace {
template <class Editor>
bool openEditor(QWidget* parent, qint64 id) {
    Editor frm(parent);
    frm.IdFact = id;
    frm.FromList = id > 0;
    ShowModal(&frm);
    return frm.Modified;
}
} // namespace

bool OpenProforma(QWidget* parent, qint64 id) { return openEditor<TFrmFactProf>(parent, id); }
bool OpenCustomerCreditNote(QWidget* parent, qint64 id) { return openEditor<TfrmFact_Avoir_F>(parent, id); }

void RegisterProformaMenu() {
    RegisterDocOpener(QStringLiteral("FENT_P"), &OpenProforma);
    RegisterDocOpener(QStringLiteral("FENT_AF"), &OpenCustomerCreditNote);
    // The lists register these items as theirs; the editors only fill in.
    if (!RegisteredMenuHandler(QStringLiteral("mnListProf")))
        RegisterMenuHandler(QStringLiteral("mnListProf"), [](QWidget* main) { OpenProforma(main, -1); });
    if (!RegisteredMenuHandler(QStringLiteral("mnListAvoir_F")))
        RegisterMenuHandler(QStringLiteral("mnListAvoir_F"), [](QWidget* main) { OpenCustomerCreditNote(main, -1); });
}
