#pragma once
// The run-time printout of a grid: one column per visible grid column, in the
// grid's order, with its title, width, alignment, font and colour, over the
// grid's rows.
#include <QPointer>
#include <QTableView>
#include "printing/RptLayout.h"
#include "report/RowSource.h"

class TfrmRptDyn_List : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptDyn_List(QObject* owner = nullptr);
    ~TfrmRptDyn_List() override;

    QPointer<QTableView> Grid; // TDBGrid or any QTableView
    QString lTitle; // the listing's title (required)
    QString lPeriode; // optional line under the title
    // optional summary (the customer follow-up): height 0 prints nothing
    double SummaryHeight = 0;
    QString dbLastDate, dbOldSld, dbCA, dbVrs, dbNwSld;

    report::Band* pgHeader;
    report::Band* Detail;
    report::Band* bdSummary;
    report::Band* pgFooter;

    // What the columns' widths and type were multiplied by to fit the page
    // (1 when they fit as the grid shows them).
    double Scale = 1.0;

    bool ColumnsBuilt() const { return m_built; }
    int ColumnCount() const { return m_columns; }


private:
    void RptDyn_ListBeforePrint();
    void BuildColumns();
    std::unique_ptr<report::ModelRows> m_rows;
    std::vector<report::Element*> m_colorCells;
    bool m_built = false;
    int m_columns = 0;
};

// What the list windows' print commands call: previews the grid's rows under
// title (and the optional line) through the run-time grid printout.
void PrintGrid(QTableView* grid, const QString& title, const QString& periode = QString(), QWidget* owner = nullptr);
