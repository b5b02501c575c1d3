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

// Reached through RegisterPrintingLayouts, which runs it at most once. Each size or variant is a
// class of its own with its own entry, so a new variant stays unknown under its name until it gets
// a line here.
void RegisterLabelLayouts() {
    RegisterLayoutClass<TfrmRptEtiqArt>("TfrmRptEtiqArt");
    RegisterLayoutClass<TfrmRptEtiqArt_A4>("TfrmRptEtiqArt_A4");
    RegisterLayoutClass<TfrmRptEtiqArt45_35>("TfrmRptEtiqArt45_35");
    RegisterLayoutClass<TfrmRptEtiq_Lot>("TfrmRptEtiq_Lot");
    RegisterLayoutClass<TfrmRptEtiqNomClt>("TfrmRptEtiqNomClt");
    RegisterLayoutClass<TfrmRptGondole>("TfrmRptGondole");
    // This class and TfrmRptGondole_Ref_Pelm have no header named after them among the includes,
    // unlike the other thirteen. They arrive with the headers of their family, so removing one of
    // those includes can take away more than the class it is named for.
    RegisterLayoutClass<TfrmRptGondole_Etiq>("TfrmRptGondole_Etiq");
    RegisterLayoutClass<TfrmRptGondole_Ref>("TfrmRptGondole_Ref");
    RegisterLayoutClass<TfrmRptGondole_Ref_Pelm>("TfrmRptGondole_Ref_Pelm");
    RegisterLayoutClass<TfrmRptSmall_Gondole>("TfrmRptSmall_Gondole");
    RegisterLayoutClass<TfrmRptBon_Transfert>("TfrmRptBon_Transfert");
    RegisterLayoutClass<TfrmRptBonEmbCL>("TfrmRptBonEmbCL");
    RegisterLayoutClass<TfrmRptRecuVersement>("TfrmRptRecuVersement");
    RegisterLayoutClass<TfrmRptBord_VCR>("TfrmRptBord_VCR");
    RegisterLayoutClass<TfrmRptRecuVFR>("TfrmRptRecuVFR");
}
