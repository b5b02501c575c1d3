#pragma once
// The suppliers' list on A4 portrait: code, name and address of every supplier
// in name order, rows on alternating backgrounds.
#include <memory>
#include "printing/RptLayout.h"

class QueryRows;
class QWidget;

class TfrmRptListFour : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptListFour(QObject* owner = nullptr);
    ~TfrmRptListFour() override;

    report::Band* pgHeader = nullptr;
    report::Band* Detail = nullptr;
    report::Band* pgFooter = nullptr;

private:
    std::unique_ptr<QueryRows> m_rows;
};

// The list and catalogue's print: previews the report.
void PreviewSupplierList(QWidget* owner);
