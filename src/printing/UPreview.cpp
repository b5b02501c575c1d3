/*
 * Shows a report in a modal window while it is being generated, then lets the user page through
 * it, zoom, print or export. Showing the window queues Generate, which fills m_store page by page
 * and reports each count to QRPreviewPageAvailable; the toolbar stays disabled until it ends.
 * Pages reach the screen through pageAt, which keeps a few read from the store in m_cache, and
 * TPageView holds a bare pointer to one of them. Code that frees pages must therefore first take
 * the page from the view. Closing during generation sets m_closing and cancels the report.
 */
#include "printing/UPreview.h"
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/Busy.h"
#include "platform/IniFile.h"
#include "platform/SafeFiles.h"
#include "report/Outputs.h"
#include "report/PageStore.h"
#include "report/Report.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {
// In the order of the entries put in cmbZoom, whose index picks the factor; the entry after these
// six is the page width, FitWidthIndex.
const double ZoomFactors[6] = {2.0, 1.5, 1.0, 0.75, 0.5, 0.25};
constexpr int FitWidthIndex = 6;
// Pages read back from the store and kept for the screen.
constexpr size_t CachedPages = 4;
} // namespace

// Returns an index of cmbZoom, not a factor. A missing or out-of-range value, such as -1 or 7,
// gives 3, which is 75 %.
int StoredPreviewZoom() {
    IniFile ini(ProgramIniFile());
    int z = ini.ReadInteger(QStringLiteral("INFORMATIONS"), QStringLiteral("ZOOM"), 3);
    return (z < 0 || z > FitWidthIndex) ? 3 : z;
}

// ---------------------------------------------------------------- TPageView

TPageView::TPageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

// The view does not own the page: the pointer must stay valid until the next setPage, since each
// repaint reads through it. With nullptr the view keeps its size and paints plain white.
void TPageView::setPage(const report::Page* page, double zoom) {
    m_page = page;
    m_zoom = zoom;
    if (page) resize(sizeHint());
    update();
}

// Design units become inches, then screen pixels at the zoom. A page 8 inches wide at 96 dpi and
// 75 % gives 576, plus 1 so that the truncated fraction does not cut the edge.
QSize TPageView::sizeHint() const {
    if (!m_page) return QSize(400, 400);
    const double s = m_zoom * logicalDpiX() / report::UnitsPerInch;
    return QSize(int(m_page->size.width() * s) + 1, int(m_page->size.height() * s) + 1);
}

void TPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The widget is marked as painting itself opaquely, so Qt does not clear it: the whole area is
    // filled even when there is no page.
    p.fillRect(rect(), Qt::white);
    if (!m_page) return;
    report::BeginDesignUnits(p, m_zoom);
    report::PaintPage(*m_page, p);
}

// ---------------------------------------------------------------- TfrmPreview

namespace {
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
}
} // namespace

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent), m_store(std::make_unique<report::PageStore>()) {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Aperçu avant impression"));
    resize(652, 507);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    sbFirstPage =
        toolButton(ToolBar, QStringLiteral("sbFirstPage"), QStringLiteral("|<"), QStringLiteral("premiére page"));
    sbPreviousPage =
        toolButton(ToolBar, QStringLiteral("sbPreviousPage"), QStringLiteral("<"), QStringLiteral("page précédente"));
    sbNextPage =
        toolButton(ToolBar, QStringLiteral("sbNextPage"), QStringLiteral(">"), QStringLiteral("page suivante"));
    sbLastPage =
        toolButton(ToolBar, QStringLiteral("sbLastPage"), QStringLiteral(">|"), QStringLiteral("derniére page"));
    auto* lPage = new QLabel(QStringLiteral("&Page"), ToolBar);
    ToolBar->addWidget(lPage);
    sePage = new QSpinBox(ToolBar);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setToolTip(QStringLiteral("aller à cette page"));
    // The page follows each digit typed, without waiting for Enter.
    sePage->setKeyboardTracking(true);
    sePage->setRange(1, 1);
    lPage->setBuddy(sePage);
    ToolBar->addWidget(sePage);
    auto* lZoom = new QLabel(QStringLiteral("&Zoom"), ToolBar);
    ToolBar->addWidget(lZoom);
    cmbZoom = new QComboBox(ToolBar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setToolTip(QStringLiteral("Adapter l'affichage"));
    cmbZoom->addItems({QStringLiteral("200 %"), QStringLiteral("150 %"), QStringLiteral("100 %"),
                       QStringLiteral(" 75 %"), QStringLiteral(" 50 %"), QStringLiteral(" 25 %"),
                       QStringLiteral("Largeur de page")});
    lZoom->setBuddy(cmbZoom);
    ToolBar->addWidget(cmbZoom);
    auto* lCopies = new QLabel(QStringLiteral("&Copies"), ToolBar);
    ToolBar->addWidget(lCopies);
    SpinEditCopies = new QSpinBox(ToolBar);
    SpinEditCopies->setObjectName(QStringLiteral("SpinEditCopies"));
    SpinEditCopies->setToolTip(QStringLiteral("nombre de copies à imprimer"));
    SpinEditCopies->setRange(1, 99);
    SpinEditCopies->setValue(1);
    lCopies->setBuddy(SpinEditCopies);
    ToolBar->addWidget(SpinEditCopies);
    btnPrint = toolButton(ToolBar, QStringLiteral("btnPrint"), QStringLiteral("Imprimer"),
                          QStringLiteral("lancer l'impression"));
    btnExcel = toolButton(ToolBar, QStringLiteral("btnExcel"), QStringLiteral("Excel"),
                          QStringLiteral("Exporter vers MS-Excel"));
    btnClose = toolButton(ToolBar, QStringLiteral("btnClose"), QStringLiteral("Fermer"),
                          QStringLiteral("Quitter cette fenêtre"));
    lay->addWidget(ToolBar);

    QRPreview = new QScrollArea(this);
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QRPreview->setBackgroundRole(QPalette::Dark);
    pageView = new TPageView;
    QRPreview->setWidget(pageView);
    // The view keeps the size setPage gives it and the scroll area adds scroll bars; a resizable
    // widget would be stretched to the window instead.
    QRPreview->setWidgetResizable(false);
    lay->addWidget(QRPreview, 1);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stPanel0 = new QLabel(stBar);
    stPanel0->setMinimumWidth(200);
    stPanel1 = new QLabel(stBar);
    stPanel1->setMinimumWidth(500);
    stBar->addWidget(stPanel0);
    stBar->addWidget(stPanel1, 1);
    lay->addWidget(stBar);

    connect(sbFirstPage, &QToolButton::clicked, this, [this] { sbFirstPageClick(); });
    connect(sbPreviousPage, &QToolButton::clicked, this, [this] { sbPreviousPageClick(); });
    connect(sbNextPage, &QToolButton::clicked, this, [this] { sbNextPageClick(); });
    connect(sbLastPage, &QToolButton::clicked, this, [this] { sbLastPageClick(); });
    connect(sePage, &QSpinBox::valueChanged, this, [this](int v) { sePageChange(v); });
    connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this](int i) { cmbZoomChange(i); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { btnExcelClick(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { reject(); });

    // FormCreate
    cmbZoom->blockSignals(true);
    // The signals are already connected, so they are held back here: restoring the stored zoom
    // must not run cmbZoomChange before there is a page.
    cmbZoom->setCurrentIndex(StoredPreviewZoom());
    cmbZoom->blockSignals(false);
    sePage->setMinimum(1);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Enabled again at the end of Generate, because printing and export need the finished pages.
    ToolBar->setEnabled(false);
    stPanel1->setText(QStringLiteral("Impression en cours ..."));
}

// Covers a window destroyed while Generate is still running: the report is stopped and the wait
// cursor taken off, as override cursors stack and each one set needs its own restore.
TfrmPreview::~TfrmPreview() {
    if (Report && Report->generating()) Report->cancel();
    if (m_generating) QApplication::restoreOverrideCursor();
}

// During generation the count is the last one announced; afterwards the store's is final.
int TfrmPreview::PageCount() const { return m_generated ? m_store->count() : m_available; }

// Puts the whole report in memory at the first call and keeps it. The reference holds until
// dropCachedPages.
const report::ReportPages& TfrmPreview::Pages() const {
    if (!m_all) m_all = std::make_unique<report::ReportPages>(m_store->materialise());
    return *m_all;
}

// Frees the pages handed out by pageAt, so the view must have let go of its page before this call.
void TfrmPreview::dropCachedPages() {
    m_cache.clear();
    m_all.reset();
}

// Takes page numbers from 1, while the store counts from 0. Returns nullptr for a number outside
// the pages available. The result is owned by the cache or the report, and may go at a later call
// unless it is the page on the screen.
const report::Page* TfrmPreview::pageAt(int p) const {
    if (p < 1 || p > (m_generated ? m_store->count() : m_available)) return nullptr;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->number == p) {
            // Moved to the front as the most recently used. Splicing relinks the list node without
            // copying, so the page's address stays the same.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return m_cache.front().page.get();
        }
    if (p > m_store->count()) {
        // a report finishing its pages in memory (onFinish) stores them at the end
        if (m_generated || !Report) return nullptr;
        // This pointer leads into the report's own list, which may move as it grows. It is not
        // cached, and QRPreviewPageAvailable looks it up again at each announcement.
        const auto& partial = Report->lastPages();
        return p <= partial.count() ? &partial.pages[p - 1] : nullptr;
    }
    m_cache.push_front({p, std::make_unique<report::Page>(m_store->page(p - 1))});
    // the least recently read go, never the page on the screen
    const report::Page* shown = pageView->page();
    // Walks from the oldest entry towards the front and stops before it, so the page just read
    // survives. With 9, 5, 4, 3, 2 in the list and 2 on the screen, 2 is passed over and 3 is
    // erased, leaving four. The iterator steps back before the erase, which would otherwise
    // invalidate it.
    for (auto it = std::prev(m_cache.end()); m_cache.size() > CachedPages && it != m_cache.begin();) {
        auto here = it--;
        if (here->page.get() != shown) m_cache.erase(here);
    }
    return m_cache.front().page.get();
}

// Queued, so the window is shown before the long work begins. The two flags keep a later show
// event from generating again.
void TfrmPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_generated && !m_generating)
        QMetaObject::invokeMethod(
            this, [this] { Generate(); }, Qt::QueuedConnection);
}

void TfrmPreview::Generate() {
    // The event processing below can bring a second call while the first is running; m_generating
    // turns it away.
    if (m_generated || m_generating || !Report) return;
    m_generating = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    try {
        Report->generateTo(*m_store, [this](int n) {
            if (n == 0) {
                // a second run: the pages of the first are gone
                pageView->setPage(nullptr, pageView->zoom());
                // Only now, with the page taken off the view, can the cached pages be freed.
                dropCachedPages();
            }
            QRPreviewPageAvailable(n);
            QCoreApplication::processEvents();
            // Events have just been handled, so the user may have closed the window. This also
            // catches a close made before the report started, when done() had nothing to cancel.
            if (m_closing) Report->cancel();
        });
    } catch (const std::exception& e) {
        // a layout's database error: the engine's message, and no preview
        m_generating = false;
        // The normal cursor comes back before the message box waits for the user.
        QApplication::restoreOverrideCursor();
        ErrorBox(QString::fromUtf8(e.what()));
        reject();
        return;
    }
    m_generating = false;
    m_generated = true;
    // the shown page is read again from the finished pages (its page count
    // is known now)
    if (pageView->page()) {
        // The order matters: the view lets go, the cache is emptied, then the page is read anew.
        // As m_generated is now true, pageAt reads from the store alone, so the view no longer
        // points into the report's own list, which a later generation for printing may change.
        pageView->setPage(nullptr, pageView->zoom());
        dropCachedPages();
        pageView->setPage(pageAt(m_current), pageView->zoom());
    }
    QApplication::restoreOverrideCursor();
    // The window is going away, so there is no message to show and no toolbar to prepare.
    if (m_closing) return;
    if (NothingToPrint) {
        const QString nothing = NothingToPrint();
        if (!nothing.isEmpty()) {
            InfoBox(nothing);
            reject();
            return;
        }
    }
    // generation finished: the page box and the toolbar
    const int n = m_store->count();
    m_available = n;
    QRPreviewPageAvailable(n);
    // Held back so that changing the bounds and the value does not run sePageChange; the page is
    // shown once, below. The maximum stays at least 1 for a report without pages.
    sePage->blockSignals(true);
    sePage->setMaximum(std::max(1, n));
    sePage->setValue(1);
    sePage->blockSignals(false);
    ToolBar->setEnabled(true);
    stPanel1->clear();
    // The page width can only be fitted once there is a page. This sets the zoom that showPage
    // then keeps.
    cmbZoomChange(cmbZoom->currentIndex());
    showPage(1);
    UpdateNavigation();
}

// The count is stored first because pageAt refuses pages beyond it, and showing page 1 depends on
// that. The signal goes out last, when title and view already match the new count.
void TfrmPreview::QRPreviewPageAvailable(int n) {
    m_available = n;
    const QString title = Report ? Report->title : QString();
    setWindowTitle(title + QStringLiteral(" - ") + QString::number(n) +
                   (n <= 1 ? QStringLiteral(" page") : QStringLiteral(" pages")));
    if (!pageView->page() && n >= 1)
        showPage(1); // page 1 as soon as it is there
    else if (pageView->page())
        // the pages being generated may have moved as they grew: the shown one
        // is looked up again, never kept from before
        pageView->setPage(pageAt(m_current), pageView->zoom());
    Q_EMIT pageAvailable(n);
}

// On page 1 of 3 the first and previous buttons are off, next and last on; with a single page the
// four are off, and so is the page box.
void TfrmPreview::UpdateNavigation() {
    const int P = PageCount();
    const int p = m_current;
    btnPrint->setEnabled(true);
    btnExcel->setEnabled(true);
    SpinEditCopies->setEnabled(btnPrint->isEnabled());
    sbPreviousPage->setEnabled(P > 1 && p > 1);
    sbFirstPage->setEnabled(P > 1 && p > 1);
    sbNextPage->setEnabled(P > 1 && p < P);
    sbLastPage->setEnabled(P > 1 && p < P);
    sePage->setEnabled(P > 1);
    stPanel0->setText(QStringLiteral("Page : ") + QString::number(p) + QLatin1Char('/') + QString::number(P));
}

// A page that cannot be read leaves both the view and m_current as they were.
void TfrmPreview::showPage(int p) {
    const report::Page* page = pageAt(p);
    if (!page) return;
    m_current = p;
    double zoom = pageView->zoom();
    pageView->setPage(page, zoom);
}

void TfrmPreview::sbFirstPageClick() {
    QCoreApplication::processEvents();
    sePage->setValue(1);
    // Setting the box fires sePageChange only when its number changes; this call shows the page in
    // the other case too.
    showPage(1);
    UpdateNavigation();
}

void TfrmPreview::sbPreviousPageClick() {
    QCoreApplication::processEvents();
    if (sePage->value() < 2) return;
    sePage->setValue(sePage->value() - 1);
    showPage(sePage->value());
    UpdateNavigation();
}

void TfrmPreview::sbNextPageClick() {
    QCoreApplication::processEvents();
    // Tested after the pending events have run, since they may have changed the page box that the
    // step starts from.
    if (sePage->value() >= PageCount()) return;
    sePage->setValue(sePage->value() + 1);
    showPage(sePage->value());
    UpdateNavigation();
}

void TfrmPreview::sbLastPageClick() {
    QCoreApplication::processEvents();
    sePage->setValue(PageCount());
    showPage(PageCount());
    UpdateNavigation();
}

void TfrmPreview::sePageChange(int value) {
    // The spin box clamps what is typed to its bounds (1..page count).
    const int v = std::clamp(value, 1, std::max(1, PageCount()));
    // With no pages the clamp still gives 1; pageAt then returns nullptr and showPage does
    // nothing.
    showPage(v);
    UpdateNavigation();
}

void TfrmPreview::cmbZoomChange(int index) {
    double zoom = 1.0;
    if (index >= 0 && index < 6) {
        zoom = ZoomFactors[index];
    } else if (index == FitWidthIndex) {
        const report::Page* page = pageAt(m_current);
        // The page's width in screen pixels at 100 %, or 794 without a page. With w = 794 and a
        // viewport of 1195 pixels, avail is 1191 and the zoom 1.5. A viewport too narrow to be
        // useful falls back to 100 %.
        const double w = page ? page->size.width() * logicalDpiX() / report::UnitsPerInch : 794;
        const int avail = QRPreview->viewport()->width() - 4;
        zoom = avail > 20 ? double(avail) / w : 1.0;
    }
    pageView->setPage(pageAt(m_current), zoom);
}

// Only the page-width zoom depends on the window's size. The constructor calls resize() before
// cmbZoom exists, but Qt delivers a hidden window's resize event when it is shown.
void TfrmPreview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (cmbZoom->currentIndex() == FitWidthIndex) cmbZoomChange(FitWidthIndex);
}

void TfrmPreview::btnPrintClick() {
    if (!Report || !m_generated) return;
    QPrinter printer(QPrinter::HighResolution);
    report::SelectPrinter(printer, WC().DefaultPrinterName);
    const int P = PageCount();
    QPrintDialog dlg(&printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setMinMax(1, P);
    dlg.setFromTo(1, P);
    printer.setCopyCount(SpinEditCopies->value());
    // Printed to a file, the document lands in the dossier's folder under its
    // own name unless the user writes another. Qt's dialog fills its file
    // field when it is built (the home folder's "print.pdf"); ours replaces it.
    if (auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename"))) file->setText(ProposedPdfFile());
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    // 0 and 0 stand for the whole report, and stay so unless the user chose a page range.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    // Read after the dialog closes, because the user may have switched to a file or changed its
    // name there.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString file = printer.outputFileName();
    if (PrintTo(printer, from, to, std::max(1, printer.copyCount())) && toFile && !file.isEmpty())
        InfoBox(QStringLiteral("Le document a été enregistré dans le fichier :\r") + file);
}

// Takes the document's name, then the report's title, then "Document", skipping blanks. A name
// such as "FA/12:3" becomes "FA-12-3".
QString TfrmPreview::ProposedFileName() const {
    QString name = Report ? Report->documentName.trimmed() : QString();
    if (name.isEmpty() && Report) name = Report->title.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Document");
    // A number or a title may hold characters a file name cannot.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) c = QLatin1Char('-');
    return name;
}

// The folder is joined to the name as it stands, so DossierSettingsDir has to end with its
// separator.
QString TfrmPreview::ProposedPdfFile() const {
    return WC().DossierSettingsDir + ProposedFileName() + QStringLiteral(".pdf");
}

// Works from the report, not from the pages on the screen: the file branch generates into a store
// of its own and leaves m_store and the shown page untouched. Returns false on failure, after a
// message when an exception or a file is the cause.
bool TfrmPreview::PrintTo(QPrinter& printer, int fromPage, int toPage, int copies) {
    if (!Report) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    QString why;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    try {
        // Printed to a file, the report generated again is written as every
        // paper is: whole under its name, or not at all with the reason.
        if (toFile) {
            report::PageStore pages;
            Report->generateTo(pages);
            ok = report::WritePdf(pages, printer.outputFileName(), fromPage, toPage, copies, &why);
        } else
            ok = report::PrintReport(*Report, printer, fromPage, toPage, copies);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ErrorBox(QString::fromUtf8(e.what()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!ok && toFile) ErrorBox(FileNotWrittenText(printer.outputFileName(), why));
    return ok;
}

void TfrmPreview::btnExcelClick() {
    if (!Report || !m_generated) return;
    QFileDialog dlg(this, QStringLiteral("Exporter vers MS-Excel"), WC().DossierSettingsDir,
                    QStringLiteral("Classeurs Excel (*.xlsx)"));
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Added when the user types a name without an extension.
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    dlg.selectFile(ProposedFileName() + QStringLiteral(".xlsx"));
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString file = dlg.selectedFiles().value(0);
    if (file.isEmpty()) return;
    ExportTo(file);
}

// Unlike PrintTo it generates nothing, so it needs a finished generation and refuses before that.
bool TfrmPreview::ExportTo(const QString& fileName) {
    if (!Report || !m_generated) return false;
    // The pages shown, read back one at a time from the store: the sheet
    // holds what the user sees, and a long report is not held in memory.
    bool ok = false;
    QString why;
    try {
        // Lives only inside the try block, so the busy cursor is gone before either error box
        // opens.
        BusyCursor busy;
        ok = report::WriteXlsx(*m_store, fileName, &why);
    } catch (const std::exception& e) {
        ErrorBox(QString::fromUtf8(e.what()));
        return false;
    }
    if (!ok) ErrorBox(FileNotWrittenText(fileName, why));
    return ok;
}

// Escape leaves through reject and so through done(), which stops a running generation. F10 prints
// only while the toolbar is enabled, the same condition as for the button.
void TfrmPreview::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F10) {
        if (ToolBar->isEnabled()) btnPrintClick();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Closing by button, key or window frame passes here. m_closing is set first, so that Generate,
// which may be waiting further up the call stack, sees it when it resumes. The zoom index is saved
// for StoredPreviewZoom to restore.
void TfrmPreview::done(int r) {
    m_closing = true;
    if (Report && Report->generating()) Report->cancel();
    IniFile ini(ProgramIniFile());
    ini.WriteInteger(QStringLiteral("INFORMATIONS"), QStringLiteral("ZOOM"), cmbZoom->currentIndex());
    QDialog::done(r);
}

// The report is borrowed and must outlive the call. It is set before the window is shown, since
// Generate returns at once without one. Without an owner the active window becomes the parent.
int PreviewReport(report::Report& report, QWidget* owner, std::function<QString()> nothingToPrint) {
    TfrmPreview frm(owner ? owner : QApplication::activeWindow());
    frm.Report = &report;
    frm.NothingToPrint = std::move(nothingToPrint);
    return ShowModal(&frm);
}
