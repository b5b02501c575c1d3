#pragma once
// The other forms of the A4 sales invoice and credit note: with references,
// with barcodes, tax-inclusive, the two fixed-letterhead forms and the blank
// fixed-letterhead page, and the customer-specific form. All but the blank page
// are configurations of the document base (printing/DocNote.h) on FENT/FDET.
#include "printing/DocNote.h"

class TfrmRptFact_Ref : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_Ref(QObject* owner = nullptr);
};

class TfrmRptFact_CB : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_CB(QObject* owner = nullptr);
};

class TfrmRptFact_TTC : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_TTC(QObject* owner = nullptr);
};

// Asks "Imprimer la date facture ?" once, in the prepare step (field PrintDate).
class TfrmRptFact_Quorel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_Quorel(QObject* owner = nullptr);
    std::optional<bool> PrintDate() const { return m_printDate; }
};

class TfrmRptFact_TTC_Quorel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_TTC_Quorel(QObject* owner = nullptr);
};

class TfrmRptFact_Brunavel : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_Brunavel(QObject* owner = nullptr);
};

// One blank page with the fixed letterhead, to be filled by hand.
class TfrmRptPreImp_Quorel : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptPreImp_Quorel(QObject* owner = nullptr);

private:
    int m_left = 0;
};
