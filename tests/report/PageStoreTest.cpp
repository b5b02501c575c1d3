// The pages of a generation written to a store page by page and read back:
// every item as the generation in memory gives it, the page count resolved at
// the end, and the outputs of the store the same as those of the pages.
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "report/Outputs.h"
#include "report/PageStore.h"
#include "report/Report.h"
#include "ReportTestUtil.h"

using namespace report;

namespace {

// Every kind of item and every field that differs from a default item, over
// several pages, with the page number and the page count in the footer.
struct EveryItem {
    QStandardItemModel model;
    ModelRows rows{&model};
    Report r;
    explicit EveryItem(int n) {
        FillArticles(model, n);
        r.title = QStringLiteral("Toutes sortes");
        Band* head = r.addBand(BandKind::PageHeader, 120, QStringLiteral("pgHeader"));
        head->color = QColor(240, 240, 240);
        head->addText(QStringLiteral("lTitle"), {0, 10, 700, 20}, QStringLiteral("Liste à imprimer"),
                      ReportFont(QStringLiteral("Arial"), 12, Bold), Qt::AlignHCenter | Qt::AlignVCenter);
        // too long for its box: printed smaller (fittedFrom)
        head->addText(QStringLiteral("lLong"), {0, 32, 60, 14}, QStringLiteral("Une raison sociale bien trop longue"),
                      ReportFont(QStringLiteral("Arial"), 10));
        head->find(QStringLiteral("lLong"))->color = Qt::red;
        head->addLine(QStringLiteral("line"), {0, 50, 700, 1}, 2, Qt::DashLine);
        head->find(QStringLiteral("line"))->penColor = Qt::blue;
        head->addRect(QStringLiteral("frame"), {0, 55, 300, 30}, 0.5, QColor(200, 220, 255), 4);
        head->addCircle(QStringLiteral("dot"), {310, 55, 20, 20}, 1, Qt::green);
        QImage logo(8, 6, QImage::Format_RGB32);
        logo.fill(QColor(10, 20, 30));
        head->addPicture(QStringLiteral("logo"), {340, 55, 40, 30}, logo);
        head->addBarcode(QStringLiteral("ean"), {400, 55, 120, 50}, BarcodeKind::Ean13, QStringLiteral("6130000000015"),
                         true);
        Band* det = r.addBand(BandKind::Detail, 20, QStringLiteral("detail"));
        det->addField(QStringLiteral("CODE"), {0, 2, 80, 16}, [this] { return rows.field(QStringLiteral("CODE")); });
        Element* desig = det->addField(QStringLiteral("DESIG"), {90, 2, 200, 16},
                                       [this] { return rows.field(QStringLiteral("DESIG")); });
        desig->wrap = true;
        Band* foot = r.addBand(BandKind::PageFooter, 30, QStringLiteral("pgFooter"));
        foot->addSystem(QStringLiteral("page"), {300, 5, 0, 16}, SystemData::PageNumber, QStringLiteral("Page "));
        foot->addSystem(QStringLiteral("count"), {400, 5, 0, 16}, SystemData::PageCount, QStringLiteral("/"));
        r.source = &rows;
    }
};

void expectSameItems(const ReportPages& a, const ReportPages& b) {
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.setup.paper, b.setup.paper);
    ASSERT_EQ(a.count(), b.count());
    for (int p = 0; p < a.count(); ++p) {
        const Page& x = a.pages[size_t(p)];
        const Page& y = b.pages[size_t(p)];
        EXPECT_EQ(x.size, y.size) << p;
        ASSERT_EQ(x.items.size(), y.items.size()) << "page " << p;
        for (size_t k = 0; k < x.items.size(); ++k) {
            const Item& i = x.items[k];
            const Item& j = y.items[k];
            const std::string at = "page " + std::to_string(p) + " item " + i.name.toStdString();
            EXPECT_EQ(i.kind, j.kind) << at;
            EXPECT_EQ(i.name, j.name) << at;
            EXPECT_EQ(i.rect, j.rect) << at;
            EXPECT_EQ(i.text, j.text) << at;
            EXPECT_EQ(i.font, j.font) << at;
            EXPECT_EQ(i.color, j.color) << at;
            EXPECT_EQ(i.align, j.align) << at;
            EXPECT_EQ(i.wrap, j.wrap) << at;
            EXPECT_EQ(i.penColor, j.penColor) << at;
            EXPECT_EQ(i.penWidth, j.penWidth) << at;
            EXPECT_EQ(i.penStyle, j.penStyle) << at;
            EXPECT_EQ(i.fill, j.fill) << at;
            EXPECT_EQ(i.radius, j.radius) << at;
            EXPECT_EQ(i.picture(), j.picture()) << at;
            EXPECT_EQ(i.bars(), j.bars()) << at;
            EXPECT_EQ(i.barcodeText(), j.barcodeText()) << at;
            EXPECT_EQ(i.barcodeKind(), j.barcodeKind()) << at;
            EXPECT_EQ(i.fittedFrom(), j.fittedFrom()) << at;
        }
    }
}

} // namespace

TEST(PageStore, StoredPagesReadBackAsTheGenerationInMemoryGivesThem) {
    EveryItem e(200);
    const ReportPages inMemory = e.r.generate();
    ASSERT_GT(inMemory.count(), 3);
    // the fixture shows what it must: a fitted text, every kind, the count
    const Page& first = inMemory.pages[0];
    ASSERT_TRUE(first.findNamed(QStringLiteral("lLong")));
    EXPECT_GT(first.findNamed(QStringLiteral("lLong"))->fittedFrom(), 0);
    for (const char* n : {"line", "frame", "dot", "logo", "ean", "pgHeader.color"})
        EXPECT_TRUE(first.findNamed(QLatin1String(n))) << n;

    PageStore store;
    std::vector<int> done;
    e.r.generateTo(store, [&](int n) {
        done.push_back(n);
        // each finished page is in the store already, its items gone from memory
        EXPECT_EQ(store.count(), n);
        EXPECT_TRUE(e.r.lastPages().pages.back().items.empty() || n == 0);
    });
    EXPECT_EQ(int(done.size()), inMemory.count());
    EXPECT_EQ(store.count(), inMemory.count());
    const ReportPages read = store.materialise();
    expectSameItems(inMemory, read);
    // "/N" on every page, N known only at the end
    const QString total = QStringLiteral("/") + QString::number(inMemory.count());
    for (int p = 0; p < store.count(); ++p) {
        ASSERT_TRUE(store.page(p).findNamed(QStringLiteral("count")));
        EXPECT_EQ(store.page(p).findNamed(QStringLiteral("count"))->text, total) << p;
    }
    // a page read on its own, out of order, and again
    expectSameItems(ReportPages{.title = inMemory.title, .setup = inMemory.setup, .pages = {inMemory.pages[2]}},
                    ReportPages{.title = read.title, .setup = read.setup, .pages = {store.page(2)}});
    EXPECT_EQ(store.page(2).texts(), store.page(2).texts());

    // generated again into the same store: the same pages, not twice as many
    e.r.generateTo(store);
    EXPECT_EQ(store.count(), inMemory.count());
    EXPECT_EQ(store.materialise().allTexts(), inMemory.allTexts());
}

// A report that finishes its pages all at once (onFinish) is finished in
// memory, then stored as finished.
TEST(PageStore, AReportFinishingItsPagesAtOnceStoresThemFinished) {
    EveryItem e(120);
    e.r.onFinish = [](ReportPages& pages) {
        for (Page& p : pages.pages)
            std::erase_if(p.items, [](const Item& i) { return i.name == QLatin1String("dot"); });
    };
    const ReportPages inMemory = e.r.generate();
    PageStore store;
    e.r.generateTo(store);
    expectSameItems(inMemory, store.materialise());
    EXPECT_FALSE(store.page(0).findNamed(QStringLiteral("dot")));
}

TEST(PageStore, PdfAndPrinterFromTheStoreGiveThePagesOfTheGenerationInMemory) {
    EveryItem e(200);
    QTemporaryDir dir;
    const ReportPages inMemory = e.r.generate();
    PageStore store;
    e.r.generateTo(store);
    ASSERT_TRUE(WritePdf(inMemory, dir.filePath("memoire.pdf")));
    ASSERT_TRUE(WritePdf(store, dir.filePath("store.pdf")));
    EXPECT_EQ(PdfPageCount(dir.filePath("store.pdf")), inMemory.count());
    EXPECT_EQ(PdfText(dir.filePath("store.pdf")), PdfText(dir.filePath("memoire.pdf")));
    EXPECT_FALSE(WritePdf(store, dir.filePath("absent/x.pdf")));

    // the printer's range, through a PDF printer
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("range.pdf"));
    ASSERT_TRUE(PrintPages(store, printer, 2, 3));
    EXPECT_EQ(PdfPageCount(dir.filePath("range.pdf")), 2);
    const QString range = PdfText(dir.filePath("range.pdf"));
    EXPECT_TRUE(range.contains(QStringLiteral("Page 2")));
    EXPECT_TRUE(range.contains(QStringLiteral("Page 3")));
    EXPECT_FALSE(range.contains(QStringLiteral("Page 1")));
}

namespace {

// The pages a generation hands over as they are finished, kept whole for the
// test; the starts it was told of.
struct KeptPages : PageSink {
    ReportPages pages;
    int starts = 0;
    std::function<void()> onPage;
    void start(const QString& title) override {
        ++starts;
        pages = ReportPages{.title = title, .setup = {}, .pages = {}};
    }
    void page(const Page& page) override {
        pages.pages.push_back(page);
        if (onPage) onPage();
    }
};

// Rows whose count is found wrong once every row was read on the first run:
// the report runs once more. The bands read the rows it goes through.
class MiscountedRows final : public RowSource {
public:
    explicit MiscountedRows(RowSource& rows) : m_rows(rows) {}
    void first() override {
        ++runs;
        m_rows.first();
    }
    void next() override { m_rows.next(); }
    bool eof() const override { return m_rows.eof(); }
    QVariant field(const QString& name) const override { return m_rows.field(name); }
    int rowCount() const override { return m_rows.rowCount(); }
    int recNo() const override { return m_rows.recNo(); }
    bool rowCountWrong() const override { return runs == 1; }
    int runs = 0;

private:
    RowSource& m_rows;
};

} // namespace

// Without a page count, each page goes out as soon as it is finished: the
// same pages as in memory, none of them kept by the report, and the PDF the
// same as the one written from those pages.
TEST(PageStore, PagesHandedAsTheyAreFinishedAreThoseOfTheGenerationInMemory) {
    EveryItem e(200);
    e.r.find(QStringLiteral("pgFooter"))->removeElement(QStringLiteral("count"));
    ASSERT_TRUE(e.r.paintsAsLaidOut());
    const ReportPages inMemory = e.r.generate();
    ASSERT_GT(inMemory.count(), 3);
    KeptPages kept;
    std::vector<int> done;
    kept.onPage = [&] {
        // handed while generating, before the next page starts
        EXPECT_EQ(e.r.lastPages().count(), kept.pages.count());
    };
    e.r.generateTo(kept, [&](int n) {
        done.push_back(n);
        EXPECT_EQ(kept.pages.count(), n);
        EXPECT_TRUE(e.r.lastPages().pages.back().items.empty());
    });
    EXPECT_EQ(kept.starts, 1);
    EXPECT_EQ(int(done.size()), inMemory.count());
    expectSameItems(inMemory, kept.pages);

    QTemporaryDir dir;
    ASSERT_TRUE(WritePdf(inMemory, dir.filePath("memoire.pdf")));
    ASSERT_TRUE(WritePdf(e.r, dir.filePath("direct.pdf")));
    EXPECT_EQ(PdfPageCount(dir.filePath("direct.pdf")), inMemory.count());
    EXPECT_EQ(PdfText(dir.filePath("direct.pdf")), PdfText(dir.filePath("memoire.pdf")));
    EXPECT_FALSE(WritePdf(e.r, dir.filePath("absent/x.pdf")));
}

// A page count, or an onFinish hook, needs every page first: the pages go
// through a store and are handed finished, the count printed on each.
TEST(PageStore, PagesThatWaitForTheLastOneAreHandedFinished) {
    EveryItem counted(120);
    ASSERT_FALSE(counted.r.paintsAsLaidOut());
    const ReportPages inMemory = counted.r.generate();
    KeptPages kept;
    counted.r.generateTo(kept);
    expectSameItems(inMemory, kept.pages);
    const QString total = QStringLiteral("/") + QString::number(inMemory.count());
    for (const Page& p : kept.pages.pages) EXPECT_EQ(p.findNamed(QStringLiteral("count"))->text, total);

    EveryItem finished(120);
    finished.r.find(QStringLiteral("pgFooter"))->removeElement(QStringLiteral("count"));
    finished.r.onFinish = [](ReportPages& pages) {
        for (Page& p : pages.pages)
            std::erase_if(p.items, [](const Item& i) { return i.name == QLatin1String("dot"); });
    };
    ASSERT_FALSE(finished.r.paintsAsLaidOut());
    KeptPages done;
    finished.r.generateTo(done);
    EXPECT_EQ(done.pages.count(), inMemory.count());
    for (const Page& p : done.pages.pages) EXPECT_FALSE(p.findNamed(QStringLiteral("dot")));
}

// A report that runs once more (its row count found wrong) starts its pages
// again: the PDF holds the second run's pages only.
TEST(PageStore, AReportRunAgainStartsThePagesHandedAgain) {
    EveryItem e(150);
    e.r.find(QStringLiteral("pgFooter"))->removeElement(QStringLiteral("count"));
    const ReportPages once = e.r.generate();
    MiscountedRows rows(e.rows);
    e.r.source = &rows;
    KeptPages kept;
    e.r.generateTo(kept);
    EXPECT_EQ(rows.runs, 2);
    EXPECT_EQ(kept.starts, 2);
    expectSameItems(once, kept.pages);

    rows.runs = 0;
    QTemporaryDir dir;
    ASSERT_TRUE(WritePdf(e.r, dir.filePath("again.pdf")));
    EXPECT_EQ(rows.runs, 2);
    EXPECT_EQ(PdfPageCount(dir.filePath("again.pdf")), once.count());
}
