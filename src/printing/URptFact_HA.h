#pragma once
// The purchase invoice or purchase credit note on A4: the invoice design turned
// towards the supplier (supplier block, catalogue designations, the supplier's
// own invoice number and date in the summary).
#include "printing/DocNote.h"

class TfrmRptFact_HA : public TDocNoteLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_HA(QObject* owner = nullptr);

protected:
    void fillSummary(report::Band& s) override;
};
