#include "salesdocs/RegisterProforma.h"

#include "printing/URptFactProf.h"
#include "printing/RunLayout.h"
#include "documents/DocOpeners.h"
#include "sales/UGetProf.h"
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
    // The invoice's pro-forma picker shows and prints its pro-formas; the
    // other kind it picks stays with whoever registered it.
    TfrmGetProf::DocumentWindow view = TfrmGetProf::ViewDocument;
    TfrmGetProf::ViewDocument = [view](const QString& kind, qint64 id, QWidget* parent) {
        if (kind == QLatin1String("P"))
            OpenDocumentOf(QStringLiteral("FENT_P"), parent, id);
        else if (view)
            view(kind, id, parent);
        else
            OpenDocumentOf(QStringLiteral("FENT_L"), parent, id);
    };
    TfrmGetProf::DocumentWindow print = TfrmGetProf::PrintDocument;
    TfrmGetProf::PrintDocument = [print](const QString& kind, qint64 id, QWidget* parent) {
        if (kind != QLatin1String("P")) {
            if (print) print(kind, id, parent);
            return;
        }
        TfrmRptFactProf rpt;
        rpt.IdFact = id;
        RunLayout(rpt, parent);
    };
    RegisterDocOpener(QStringLiteral("FENT_AF"), &OpenCustomerCreditNote);
}
