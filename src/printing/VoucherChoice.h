#pragma once
// The one choice of a till voucher by its paper. The sales side follows the
// slip paper setting (WC().SlipPaper); the purchase vouchers exist on A4 and A5.
#include <memory>
#include "printing/URptFact_Consigne.h"
#include "printing/VoucherBase.h"

// The slip paper setting's values.
enum SlipPaperCode : int { PaperA4 = 0, PaperA5 = 1, PaperA6 = 2, PaperLetter = 3, PaperTicket = 4 };

enum class VoucherSide { Sales, Purchase };
enum class VoucherForm { Plain, Ref }; // Ref: the article reference column

// The voucher printed on `paper`: A4 and Letter the A4 voucher (it sets its
// page by the setting), A5, A6 (sales, plain only). Nullptr when the paper has
// no such voucher (the ticket printer, an unknown paper, references on A6, a
// purchase on A6): the caller says so or prints something else.
std::unique_ptr<TVoucherBase> VoucherForPaper(int paper, VoucherSide side = VoucherSide::Sales,
                                              VoucherForm form = VoucherForm::Plain);

// The voucher with packaging: A4 and Letter the A4 form, any other paper A5.
std::unique_ptr<TfrmRptFact_Consigne> PackagingVoucherForPaper(int paper);
