#pragma once
// The A4 delivery note and its variants, all configurations of the document
// base (printing/DocNote.h). Each is created, handed IdFact (and the table names
// where its callers set them), previewed and freed.
#include "printing/DocNote.h"

class TfrmTTC;

// The delivery note on FENT_L/FDET_L (default) or on an invoice (FENT/FDET),
// optionally with the serial numbers of each line.
class TfrmRptBL : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL(QObject* owner = nullptr);
    bool WithSerials = false;

protected:
    void prepare() override;
};

// With an article-reference column.
class TfrmRptBL_Ref : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_Ref(QObject* owner = nullptr);
};

// With the article's barcode as text.
class TfrmRptBL_CB : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_CB(QObject* owner = nullptr);
};

// The document's own pre-tax amount, VAT and stamp duty under its total to pay,
// confirmed once per layout in TfrmTTC (prepare step); regenerations reuse the
// figures.
class TfrmRptBL_TTC : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_TTC(QObject* owner = nullptr);
    bool DialogShown() const { return m_done; }
    Money TotalHT() const { return m_ttcHT; }
    Money TotalTVA() const { return m_ttcVAT; }
    Money TotalTTC() const { return m_ttcTotal; }

protected:
    void prepare() override;

private:
    bool m_done = false;
};

// With the customer's balance before the document, the document, its own
// payment row and the balance after it: before + document - payment, later
// documents never counted, so that a reprint shows what the first print showed.
class TfrmRptBL_Sld : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_Sld(QObject* owner = nullptr);
    // What the editor shows as paid on the invoice. The paper prints the
    // invoice's own payment row, which the saved invoice keeps equal to it.
    std::optional<Money> MtVerse;

protected:
    void started() override;
};

// With the fixed letterhead and no page bands.
class TfrmRptBL_Quorel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_Quorel(QObject* owner = nullptr);
};

// The customer-specific note: framed letterhead, carry-forward, discounted
// amounts and one tax-inclusive total; no totals question.
class TfrmRptBL_Brunavel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptBL_Brunavel(QObject* owner = nullptr);
};
