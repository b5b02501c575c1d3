// The label and slip layouts, registered under their class names.
#include "printing/RptLayout.h"
#include "printing/URptBonEmbCL.h"
#include "printing/URptBon_Transfert.h"
#include "printing/URptBord_VCR.h"
#include "printing/URptEtiqArt.h"
#include "printing/URptEtiqArt45_35.h"
#include "printing/URptEtiqArt_A4.h"
#include "printing/URptEtiqNomClt.h"
#include "printing/URptEtiq_Lot.h"
#include "printing/URptGondole.h"
#include "printing/URptGondole_Ref.h"
#include "printing/URptRecuVFR.h"
#include "printing/URptRecuVersement.h"
#include "printing/URptSmall_Gondole.h"

namespace {
template <class T>
void reg(const char* name) {
    RegisterLayout(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}
} // namespace

void RegisterLabelLayouts() {
    reg<TfrmRptEtiqArt>("TfrmRptEtiqArt");
    reg<TfrmRptEtiqArt_A4>("TfrmRptEtiqArt_A4");
    reg<TfrmRptEtiqArt45_35>("TfrmRptEtiqArt45_35");
    reg<TfrmRptEtiq_Lot>("TfrmRptEtiq_Lot");
    reg<TfrmRptEtiqNomClt>("TfrmRptEtiqNomClt");
    reg<TfrmRptGondole>("TfrmRptGondole");
    reg<TfrmRptGondole_Etiq>("TfrmRptGondole_Etiq");
    reg<TfrmRptGondole_Ref>("TfrmRptGondole_Ref");
    reg<TfrmRptGondole_Ref_Pelm>("TfrmRptGondole_Ref_Pelm");
    reg<TfrmRptSmall_Gondole>("TfrmRptSmall_Gondole");
    reg<TfrmRptBon_Transfert>("TfrmRptBon_Transfert");
    reg<TfrmRptBonEmbCL>("TfrmRptBonEmbCL");
    reg<TfrmRptRecuVersement>("TfrmRptRecuVersement");
    reg<TfrmRptBord_VCR>("TfrmRptBord_VCR");
    reg<TfrmRptRecuVFR>("TfrmRptRecuVFR");
}
