/*
 * Maps a paper setting, a side and a form to a newly built voucher object that the caller owns,
 * with a null pointer standing for a combination that has no voucher.
 */
#include "printing/VoucherChoice.h"

#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "printing/URptFact2_HA.h"

std::unique_ptr<TVoucherBase> VoucherForPaper(int paper, VoucherSide side, VoucherForm form) {
    const bool ref = form == VoucherForm::Ref;
    switch (paper) {
    case PaperA4:
    case PaperLetter:
        if (side == VoucherSide::Purchase)
            return ref ? nullptr : std::unique_ptr<TVoucherBase>(std::make_unique<TfrmRptFact2A4_HA>());
        if (ref) return std::make_unique<TfrmRptFact2A4_Ref>();
        return std::make_unique<TfrmRptFact2A4>();
    case PaperA5:
        if (side == VoucherSide::Purchase)
            return ref ? nullptr : std::unique_ptr<TVoucherBase>(std::make_unique<TfrmRptFact2A5_HA>());
        if (ref) return std::make_unique<TfrmRptFact2A5_Ref>();
        return std::make_unique<TfrmRptFact2A5>();
    case PaperA6:
        if (side == VoucherSide::Purchase || ref) return nullptr;
        return std::make_unique<TfrmRptFact2A6>();
    // PaperTicket (4) ends here with any unknown value, so a caller must test the pointer before
    // using it.
    default: return nullptr;
    }
}

// Unlike VoucherForPaper, this one gives a voucher for any value: 3 gives the A4 form, 2 or 4 the
// A5 one.
std::unique_ptr<TfrmRptFact_Consigne> PackagingVoucherForPaper(int paper) {
    if (paper == PaperA4 || paper == PaperLetter) return std::make_unique<TfrmRptFact_Consigne>();
    return std::make_unique<TfrmRptFact_Consigne_A5>();
}
