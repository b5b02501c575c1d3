#pragma once
// The program's print preview: pages of a report, navigation, zoom (kept in the
// program folder's NARDEX.INI), copies, print and export to an .xlsx file.
// Page 1 shows while the later pages are generated; the window stays usable.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <list>
#include <memory>
#include "report/PageModel.h"

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;
namespace report {
class PageStore;
class Report;
} // namespace report

// Paints one page of the model at a zoom, from its items.
class TPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPageView(QWidget* parent = nullptr);
    void setPage(const report::Page* page, double zoom);
    const report::Page* page() const { return m_page; }
    double zoom() const { return m_zoom; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const report::Page* m_page = nullptr;
    double m_zoom = 1.0;
};

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
    ~TfrmPreview() override;

    report::Report* Report = nullptr; // the report previewed (set before showing)
    // Asked once the pages are generated: a text when they hold nothing the
    // user asked for; the preview then says it and closes.
    std::function<QString()> NothingToPrint;

    QScrollArea* QRPreview;
    TPageView* pageView;
    QToolBar* ToolBar;
    QToolButton* sbFirstPage;
    QToolButton* sbPreviousPage;
    QToolButton* sbNextPage;
    QToolButton* sbLastPage;
    QSpinBox* sePage;
    QComboBox* cmbZoom;
    QSpinBox* SpinEditCopies;
    QToolButton* btnPrint;
    QToolButton* btnExcel;
    QToolButton* btnClose;
    QStatusBar* stBar;
    QLabel* stPanel0; // page status
    QLabel* stPanel1; // progress text

    // Generates the pages for the screen (once; the window's first show runs it).
    void Generate();
    bool Generated() const { return m_generated; }
    int PageCount() const;
    int CurrentPage() const { return m_current; }
    // Every page generated, read back from the store (for tests; the window
    // itself reads only the pages it shows).
    const report::ReportPages& Pages() const;
    double Zoom() const { return pageView->zoom(); }

    void QRPreviewPageAvailable(int n);
    void UpdateNavigation();
    void sbFirstPageClick();
    void sbPreviousPageClick();
    void sbNextPageClick();
    void sbLastPageClick();
    void sePageChange(int value);
    void cmbZoomChange(int index);
    void btnPrintClick();
    void btnExcelClick();
    // What the print and export commands do once their dialog is answered: the
    // report is generated again onto the printer; the export writes the pages
    // shown into the file (a message when it cannot).
    bool PrintTo(QPrinter& printer, int fromPage, int toPage, int copies);
    bool ExportTo(const QString& fileName);
    // The file the print dialog proposes for a PDF: the dossier's folder and
    // the document's name ("Facture 000001.pdf"), else the report's title.
    QString ProposedPdfFile() const;
    // The document's name or the report's title, as a file name (no extension).
    QString ProposedFileName() const;

    void done(int r) override; // FormClose: stops a running generation, keeps the zoom

Q_SIGNALS:
    void pageAvailable(int pages); // each page as it is generated, then the total

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void showPage(int p);
    const report::Page* pageAt(int p) const;

    void dropCachedPages();

    // The pages live in a store, read back as they are shown; the last few
    // read are kept (the shown one always).
    std::unique_ptr<report::PageStore> m_store;
    struct CachedPage {
        int number;
        std::unique_ptr<report::Page> page;
    };
    mutable std::list<CachedPage> m_cache; // most recently shown first
    mutable std::unique_ptr<report::ReportPages> m_all; // Pages(), made when asked
    int m_available = 0;
    int m_current = 1;
    bool m_generated = false;
    bool m_generating = false;
    bool m_closing = false;
};

// Shows a report its layout has set up: generates it in a preview window shown
// through ShowModal and returns when the preview closes.
// `nothingToPrint`: see TfrmPreview::NothingToPrint.
int PreviewReport(report::Report& report, QWidget* owner = nullptr, std::function<QString()> nothingToPrint = {});

// Zoom list index kept in [INFORMATIONS] ZOOM of the program's NARDEX.INI.
int StoredPreviewZoom();
