#pragma once
// The pro-forma layouts (FENT_P / FDET_P): the standard pro-forma, with
// references, with tax-inclusive prices, the two fixed-letterhead forms and the
// unit price schedule. Each is a configuration of the document base
// (printing/DocNote.h).
#include "printing/DocNote.h"

// The standard pro-forma. Its title label lProforma may be retitled by the caller
// before the preview (the quantity estimate); the command line passes Title and
// TitleSize.
class TfrmRptFactProf : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFactProf(QObject* owner = nullptr);
    report::Element* lProforma = nullptr;
};

class TfrmRptFactProf_Ref : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFactProf_Ref(QObject* owner = nullptr);
};

// The pro-forma's own net pre-tax amount, VAT and stamp duty under its total
// to pay, confirmed once per layout in TfrmTTC (prepare step); later generations
// reuse the confirmed figures. The command line may hand the answer over as
// TtcHT, TtcTVA and TtcTimbre.
class TfrmRptFactProf_TTC : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFactProf_TTC(QObject* owner = nullptr);
    bool DialogShown() const { return m_shown; }

protected:
    void prepare() override;

private:
    bool m_done = false;
    bool m_shown = false;
    std::optional<Money> m_givenHT, m_givenVAT, m_givenStamp;
};

// Fixed letterhead; PrintHT prints only the amount before tax under "TOTAL H.T : ".
class TfrmRptFactProf_Quorel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFactProf_Quorel(QObject* owner = nullptr);
    bool PrintHT = false;
};

class TfrmRptProf_TTC_Quorel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptProf_TTC_Quorel(QObject* owner = nullptr);
};

// "BORDEREAU DES PRIX UNITAIRES": unit prices in figures and in words, no totals.
class TfrmRptFactProf_Devis : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFactProf_Devis(QObject* owner = nullptr);
};
