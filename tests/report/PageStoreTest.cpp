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
