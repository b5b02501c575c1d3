#pragma once
// The four purchase-side lists, configurations of the document list window:
// purchases (invoices and credit notes), purchase orders, pro-forma requests
// and supplier financial credit notes.
#include "salesdocs/UDocList.h"

DocListConfig ListHaConfig();
DocListConfig ListBCConfig();
DocListConfig ListDProfConfig();
DocListConfig ListFact_Avoir_F_FRConfig();

// The purchase list: every purchase of the period (rows fetched as the grid
// scrolls), the running total of the conditions in force, the restriction by
// the first letters of the supplier typed into the grid, colours by payment
// mode with credit notes on yellow, the copy of the grid to a workbook.
class TfrmListHa : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListHa(QWidget* parent = nullptr);

    QAction *mnSitEmb = nullptr, *mnSendToExcel = nullptr;
    // The grid as shown into an .xlsx workbook; `fileName` empty: a dated file in
    // the temporary folder, opened with the desktop's application. Returns the
    // file written (empty on failure, after the message).
    QString mnSendToExcelClick(const QString& fileName = QString());
};

class TfrmListBC : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListBC(QWidget* parent = nullptr) : TfrmDocList(ListBCConfig(), parent) {}
};

class TfrmListDProf : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListDProf(QWidget* parent = nullptr) : TfrmDocList(ListDProfConfig(), parent) {}
};

class TfrmListFact_Avoir_F_FR : public TfrmDocList {
    Q_OBJECT
public:
    explicit TfrmListFact_Avoir_F_FR(QWidget* parent = nullptr) : TfrmDocList(ListFact_Avoir_F_FRConfig(), parent) {}
};
