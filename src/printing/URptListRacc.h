#pragma once
// The printed list of the counter program's article keys ("RACCOURCIS"): A4
// portrait, two columns, each key's designation and combination ("CTRL - A",
// "SHIFT - Z"), every second row shaded.
#include <memory>
#include "printing/RptLayout.h"

class QueryRows;

class TfrmRptListRacc : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptListRacc(QObject* owner = nullptr);
    ~TfrmRptListRacc() override;

    report::Band* PageHeader = nullptr;
    report::Band* Detail = nullptr;
    report::Band* PageFooter = nullptr;

    // "CTRL - " or "SHIFT - " followed by the letter (empty without a letter).
    static QString Combination(qint64 ctrl, qint64 letter);

private:
    std::unique_ptr<QueryRows> m_rows;
    int m_row = 0; // rows printed in this generation
};

// Registers the layout under its class name.
void RegisterRaccLayout();
