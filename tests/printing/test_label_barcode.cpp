// Barcode, batch and customer-name labels read through their page model.
#include "printing/URptEtiqArt.h"
#include "printing/URptEtiqArt45_35.h"
#include "printing/URptEtiqArt_A4.h"
#include "printing/URptEtiqNomClt.h"
#include "printing/URptEtiq_Lot.h"
#include "report/Outputs.h"
#include "test_label_fixture.h"

using namespace report;
using namespace labeltest;

namespace {
void labelHandOver(TRptBarcodeLabel& l, const char* code, const char* desig = "Huile de table 5L",
                   const char* price = "124.00") {
    l.Barcode = QString::fromUtf8(code);
    l.Designation = QString::fromUtf8(desig);
    l.PriceText = QString::fromUtf8(price);
}
} // namespace

TEST_F(LabelDbTest, LabelStockPrintsEachCopyOnAPageAsLargeAsTheLabel) {
    WC().LabelWidth = 50;
    WC().LabelHeight = 30;
    TfrmRptEtiqArt frm;
    labelHandOver(frm, "6130000000015");
    frm.LabelCount = 3;
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 3);
    for (const Page& p : pages.pages) {
        EXPECT_NEAR(p.size.width(), MmToUnits(50), 0.01);
        EXPECT_NEAR(p.size.height(), MmToUnits(30), 0.01);
        const Item* cb = Named(p, "cbBarcode");
        ASSERT_TRUE(cb);
        EXPECT_EQ(cb->barcodeKind(), BarcodeKind::Ean13);
        EXPECT_EQ(cb->text, QStringLiteral("6130000000015"));
        EXPECT_EQ(cb->barcodeText(), QStringLiteral("6130000000015")); // the code under the bars
        EXPECT_EQ(cb->rect.width(), 95); // one unit per module
        EXPECT_EQ(TextOf(p, "lPrix"), QStringLiteral("124.00 DA"));
        EXPECT_EQ(TextOf(p, "lDesig"), QStringLiteral("Huile de table 5L"));
        // barcode centred vertically in the band, the price line under it
        const double bandTop = MmToUnits(1);
        const double bandH = std::floor(MmToUnits(30 - 2.5));
        EXPECT_EQ(cb->rect.top() - bandTop, std::floor((bandH - 50) / 2));
        EXPECT_EQ(Named(p, "lPrix")->rect.top(), cb->rect.top() + 48);
    }
    // a print from the preview generates again: as many copies, not more
    EXPECT_EQ(frm.Pages().count(), 3);
    EXPECT_EQ(frm.CopiesPrinted(), 3);

    QTemporaryDir dir;
    const QString file = dir.filePath("etiq.pdf");
    ASSERT_TRUE(frm.WritePdf(file));
    const QSizeF mm = PdfPageSizeMm(file);
    EXPECT_NEAR(mm.width(), 50, 0.2);
    EXPECT_NEAR(mm.height(), 30, 0.2);
}

TEST_F(LabelDbTest, CodesOfFourteenCharactersOrMorePrintAsEan128CodeCFromTheirSecondCharacter) {
    struct Case {
        const char* code;
        BarcodeKind kind;
        const char* data;
    } cases[] = {
        {"6130000000015", BarcodeKind::Ean13, "6130000000015"},
        {" 6130000000015 ", BarcodeKind::Ean13, "6130000000015"},
        {"01234567890128", BarcodeKind::Ean128C, "1234567890128"},
        {"912345678901234567", BarcodeKind::Ean128C, "12345678901234567"},
        // a shop's own shorter code, or one with letters: Code 128 holds it as it
        // is, so that the label scans back to the article's code
        {"1234567", BarcodeKind::Code128, "1234567"},
        {" 2000123 ", BarcodeKind::Code128, "2000123"},
        {"12345", BarcodeKind::Code128, "12345"},
        {"ABC123", BarcodeKind::Code128, "ABC123"},
        {"61300A0000015", BarcodeKind::Code128, "61300A0000015"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmRptEtiqArt stock;
        TfrmRptEtiqArt_A4 sheet;
        TfrmRptEtiqArt45_35 small;
        for (TRptBarcodeLabel* l : std::initializer_list<TRptBarcodeLabel*>{&stock, &sheet, &small}) {
            labelHandOver(*l, c.code);
            ReportPages pages = l->Pages();
            ASSERT_GE(pages.count(), 1);
            const Item* cb = Named(pages.pages[0], "cbBarcode");
            ASSERT_TRUE(cb);
            EXPECT_EQ(cb->barcodeKind(), c.kind);
            EXPECT_EQ(cb->text, QString::fromLatin1(c.data));
            // natural width, unless the label stock is too narrow for the code and
            // its quiet zones: then narrower modules
            const int modules = BarcodeModules(c.kind, QString::fromLatin1(c.data));
            if (l == &stock && MmToUnits(WC().LabelWidth) < modules + 20) {
                EXPECT_LT(cb->rect.width(), modules);
            } else {
                EXPECT_EQ(cb->rect.width(), modules);
            }
        }
        // the 45 x 35 label has no text under its bars: the code stands below, in large letters
        ReportPages p = small.Pages();
        EXPECT_TRUE(Named(p.pages[0], "cbBarcode")->barcodeText().isEmpty());
        EXPECT_EQ(TextOf(p.pages[0], "lCode"), QString::fromLatin1(c.code).trimmed());
    }
}

TEST_F(LabelDbTest, LabelSettingsShowOrHideThePriceAndTheDesignation) {
    struct Case {
        bool price, desig;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "price " << c.price << " designation " << c.desig);
        WC().BarcodeWithPrice = c.price;
        WC().BarcodeWithDesignation = c.desig;
        TfrmRptEtiqArt stock;
        TfrmRptEtiqArt_A4 sheet;
        TfrmRptEtiqArt45_35 small;
        labelHandOver(stock, "6130000000015");
        labelHandOver(sheet, "6130000000015");
        labelHandOver(small, "6130000000015");
        const Page s = stock.Pages().pages[0];
        EXPECT_EQ(Named(s, "lPrix") != nullptr, c.price);
        EXPECT_EQ(Named(s, "lDesig") != nullptr, c.desig);
        const Page a4 = sheet.Pages().pages[0];
        EXPECT_FALSE(Named(a4, "lPrix")); // the sheet never prints the price
        EXPECT_EQ(Named(a4, "lDesig") != nullptr, c.desig);
        const Page p45 = small.Pages().pages[0];
        EXPECT_EQ(TextOf(p45, "lPrix"), QStringLiteral("124.00 DA")); // whatever the settings
        EXPECT_EQ(TextOf(p45, "lDesig"), QStringLiteral("Huile de table 5L"));
    }
}

TEST_F(LabelDbTest, DesignationMovesAboveTheBandOnLabelsOfTwentyMillimetresOrLess) {
    for (double height : {20.0, 20.5}) {
        SCOPED_TRACE(height);
        WC().LabelHeight = height;
        TfrmRptEtiqArt frm;
        labelHandOver(frm, "6130000000015");
        const Page p = frm.Pages().pages[0];
        EXPECT_NEAR(Named(p, "lDesig")->rect.top() - MmToUnits(1), height <= 20 ? -2 : 0, 1e-9);
    }
}

TEST_F(LabelDbTest, SheetColumnsComeFromTheLabelWidthAndFillAcrossThenDown) {
    struct Case {
        double width;
        int columns;
    } cases[] = {{42.0, 4}, {70.0, 2}, {50.0, 4}, {66.7, 2}, {200.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        WC().LabelWidth = c.width;
        TfrmRptEtiqArt_A4 frm;
        labelHandOver(frm, "6130000000015");
        frm.LabelCount = c.columns * 2 + 1; // two full rows and one label
        ReportPages pages = frm.Pages();
        ASSERT_EQ(pages.count(), 1);
        const Page& p = pages.pages[0];
        auto codes = p.allNamed(QStringLiteral("cbBarcode"));
        ASSERT_EQ(int(codes.size()), c.columns * 2 + 1);
        // reading order: row 1 left to right, then row 2, then the last label alone at the left
        const double bandW = (MmToUnits(210 - 6 - 6)) / c.columns;
        for (int i = 0; i < int(codes.size()); ++i) {
            EXPECT_NEAR(codes[i]->rect.left(),
                        MmToUnits(6) + (i % c.columns) * bandW + std::floor((std::floor(bandW) - 95) / 2), 1e-6);
            EXPECT_NEAR(codes[i]->rect.top(),
                        MmToUnits(8) + (i / c.columns) * MmToUnits(27.5) +
                            std::floor((std::floor(MmToUnits(27.5)) - 50) / 2) + 2,
                        1e-6);
        }
        const Item* desig = Named(p, "lDesig");
        ASSERT_TRUE(desig);
        EXPECT_EQ(desig->rect.width(), std::floor(bandW) - 10);
    }
    EXPECT_EQ(TfrmRptEtiqArt_A4::ColumnsFor(42.0), 4);
}

TEST_F(LabelDbTest, ManyCopiesOfOneLabelAskZintForTheSymbolOnce) {
    WC().LabelWidth = 40;
    TfrmRptEtiqArt_A4 frm;
    labelHandOver(frm, "2000000000008");
    frm.LabelCount = 56;
    const int before = BarcodeZintCalls();
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 2); // 5 across, 10 rows a sheet
    EXPECT_EQ(pages.pages[0].allNamed(QStringLiteral("cbBarcode")).size(), 50u);
    EXPECT_EQ(pages.pages[1].allNamed(QStringLiteral("cbBarcode")).size(), 6u);
    frm.Pages(); // the print from the preview
    EXPECT_EQ(BarcodeZintCalls() - before, 1);
}

// A long designation on the 42 x 27.5 label and on the A4 sheet: wrapped (and
// smaller where it needs) in the room above the bars, every word of it kept;
// a name longer than the label can hold at the smallest size is cut at its
// end only, still above the bars.
TEST_F(LabelDbTest, ALongDesignationFitsAboveTheBarsWhole) {
    WC().LabelWidth = 42;
    WC().LabelHeight = 27.5;
    WC().BarcodeWithDesignation = true;
    struct Case {
        const char* name;
        bool stockWhole; // the label stock holds it whole
    } cases[] = {
        {"CONSERVE TOMATE CONCENTREE DOUBLE 800G CARTON DE DOUZE", true},
        {"PRODUITS CONSERVATEURS ALIMENTAIRES SANS CONSERVATEUR BOCAL VERRE 720ML CARTON DE DOUZE", false},
    };
    for (const Case& c : cases) {
        TfrmRptEtiqArt stock;
        TfrmRptEtiqArt_A4 sheet;
        for (TRptBarcodeLabel* l : std::initializer_list<TRptBarcodeLabel*>{&stock, &sheet}) {
            SCOPED_TRACE(std::string(l == &stock ? "label stock: " : "A4 sheet: ") + c.name);
            labelHandOver(*l, "6130000000015", c.name);
            const Page p = l->Pages().pages[0];
            const Item* d = Named(p, "lDesig");
            const Item* cb = Named(p, "cbBarcode");
            ASSERT_TRUE(d && cb);
            EXPECT_EQ(d->text, QString::fromLatin1(c.name));
            EXPECT_LE(d->rect.bottom(), cb->rect.top()); // never over the bars
            EXPECT_TRUE(d->wrap);
            // its lines at the size it prints: each within the width, the first
            // one the name's beginning
            const QStringList lines = ReportWrappedLines(d->font, d->text, d->rect.width());
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.first().startsWith(QString::fromLatin1(c.name).section(QLatin1Char(' '), 0, 0)));
            for (const QString& line : lines)
                EXPECT_LE(ReportTextWidth(d->font, line.trimmed()), d->rect.width() + 0.5) << line.toStdString();
            // whole in its box where it can be
            if (l == &sheet || c.stockWhole) {
                EXPECT_LE(ReportTextHeight(d->font, d->text, d->rect.width()), d->rect.height() + 0.5);
            }
        }
    }
}

TEST_F(LabelDbTest, RefusedCodesAndImpossibleSizesStopBeforeAnyPageWithAFrenchMessage) {
    struct Code {
        const char* code;
        const char* message;
    } codes[] = {
        {"", "Le code barre est vide"},
        {"6130000000016", "son chiffre de contrôle devrait être 5"},
        {"A1234567890ABC", "EAN-128 (code C)"},
    };
    for (const Code& c : codes) {
        SCOPED_TRACE(c.code);
        TfrmRptEtiqArt frm;
        labelHandOver(frm, c.code);
        EXPECT_TRUE(frm.CheckBeforePrint().contains(QString::fromUtf8(c.message)))
            << frm.CheckBeforePrint().toStdString();
        EXPECT_THROW(frm.Pages(), LabelError);
    }

    struct Size {
        double width, height;
        bool sheetToo;
    } sizes[] = {{0, 27.5, true}, {2, 27.5, false}, {42, 2.5, false}, {42, 0, true}, {250, 27.5, true}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        WC().LabelWidth = s.width;
        WC().LabelHeight = s.height;
        TfrmRptEtiqArt stock;
        labelHandOver(stock, "6130000000015");
        if (s.width <= 2 || s.height <= 2.5) {
            EXPECT_TRUE(stock.CheckBeforePrint().startsWith(QStringLiteral("La taille de l'étiquette")));
            EXPECT_THROW(stock.Pages(), LabelError);
        }
        TfrmRptEtiqArt_A4 sheet;
        labelHandOver(sheet, "6130000000015");
        EXPECT_EQ(!sheet.CheckBeforePrint().isEmpty(), s.sheetToo);
    }

    // the command line: the message, and no file
    WC().LabelWidth = 42;
    WC().LabelHeight = 27.5;
    QTemporaryDir dir;
    QString msg;
    const QString file = dir.filePath("refus.pdf");
    EXPECT_EQ(RunPdfCommand({"TfrmRptEtiqArt", "3", file}, &msg), 0) << msg.toStdString(); // ABC123: Code 128
    EXPECT_TRUE(QFile::remove(file));
    EXPECT_EQ(RunPdfCommand({"TfrmRptEtiqArt", "4", file}, &msg), 1); // article 4 has no code
    EXPECT_TRUE(msg.contains(QStringLiteral("Le code barre est vide"))) << msg.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(LabelDbTest, ArticleIdFillsTheLabelAsTheArticleWindowDoes) {
    // price with VAT rounded to the cent, as the counter sells it (and the oil
    // tax on the single label only)
    TfrmRptEtiqArt stock;
    ASSERT_TRUE(stock.SetField(QStringLiteral("Id"), QStringLiteral("1")));
    EXPECT_TRUE(stock.DocumentExists());
    EXPECT_EQ(stock.Barcode, QStringLiteral("6130000000015"));
    EXPECT_EQ(stock.PriceText, QStringLiteral("124.00"));
    TfrmRptEtiqArt45_35 small;
    small.SetField(QStringLiteral("Id"), QStringLiteral("2"));
    EXPECT_EQ(small.Designation, QStringLiteral("Café moulu 250g"));
    EXPECT_EQ(small.PriceText, QStringLiteral("10 899.99")); // 9999.99 x 1.09 = 10899.9891
    small.SetField(QStringLiteral("Id"), QStringLiteral("77"));
    EXPECT_FALSE(small.DocumentExists());
}

TEST_F(LabelDbTest, BatchLabelPrintsItsCopiesAndTheCustomerLabelOneCentredName) {
    TfrmRptEtiq_Lot lot;
    lot.BatchNumber = QStringLiteral("L2024-07");
    lot.ManufactureDate = QStringLiteral("01/03/2024");
    lot.ExpiryDate = QStringLiteral("31/03/2024");
    lot.LabelCount = 2;
    ReportPages pages = lot.Pages();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.pages[1].texts(),
              QStringList({"Lot N° : ", "L2024-07", "Date Fab.: ", "01/03/2024", "Date Exp.: ", "31/03/2024"}));
    EXPECT_NEAR(pages.pages[0].size.width(), MmToUnits(42), 0.01);

    TfrmRptEtiqNomClt name;
    ASSERT_TRUE(name.SetField(QStringLiteral("Id"), QStringLiteral("500")));
    ASSERT_TRUE(name.DocumentExists());
    EXPECT_FALSE(name.SetField(QStringLiteral("LabelCount"), QStringLiteral("5"))); // always one
    pages = name.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Item* n = Named(pages.pages[0], "lNom");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, QStringLiteral("SARL CLIENT UN"));
    const double bandH = std::floor(MmToUnits(27.5 - 2.5));
    EXPECT_EQ(n->rect.top() - MmToUnits(1), std::floor((bandH - 42) / 2));
    EXPECT_EQ(n->rect.left() - MmToUnits(1), 6);
    EXPECT_EQ(n->rect.width(), std::floor(MmToUnits(42 - 2)) - 10);
}

// Renders a label to an image and reads it back with zbarimg.
TEST_F(LabelDbTest, PrintedBarcodesDecodeToTheDataTheyCarry) {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case {
        const char* code;
        const char* decoded;
    } cases[] = {
        {"6130000000015", "EAN-13:6130000000015"},
        {"01234567890128", "CODE-128:1234567890128"}, // FNC1 first: GS1-128, the data as printed
        {"912345678901234567", "CODE-128:12345678901234567"},
    };
    QTemporaryDir dir;
    WC().LabelWidth = 60;
    WC().LabelHeight = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TfrmRptEtiqArt frm;
        labelHandOver(frm, c.code);
        const Page page = frm.Pages().pages[0];
        const double zoom = 4;
        QImage img(QSize(int(page.size.width() * zoom), int(page.size.height() * zoom)), QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(96 * zoom / 0.0254));
        img.setDotsPerMeterY(int(96 * zoom / 0.0254));
        {
            QPainter painter(&img);
            BeginDesignUnits(painter);
            PaintPage(page, painter);
        }
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(c.code)));
        ASSERT_TRUE(img.save(file));
        QProcess p;
        p.start(zbar, {QStringLiteral("-q"), file});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::fromLatin1(c.decoded));
    }
}

TEST_F(LabelDbTest, LabelStockKeepsTenModulesClearOnBothSidesOfTheBars) {
    // The 14-character code (EAN-128 C) and the EAN-13, on the stocks in use.
    const char* codes[] = {"01234567890128", "6130000000015"};
    const double widths[] = {30, 35, 42, 50, 60};
    for (const char* code : codes)
        for (double width : widths) {
            SCOPED_TRACE(testing::Message() << code << " on " << width << " mm");
            WC().LabelWidth = width;
            WC().LabelHeight = 27.5;
            TfrmRptEtiqArt l;
            labelHandOver(l, code);
            ASSERT_TRUE(l.CheckBeforePrint().isEmpty()) << l.CheckBeforePrint().toStdString();
            const Page p = l.Pages().pages[0];
            const Item* cb = Named(p, "cbBarcode");
            ASSERT_TRUE(cb && !cb->bars().empty());
            double left = 1e9, right = -1e9;
            for (const QRectF& bar : cb->bars()) {
                left = std::min(left, bar.left());
                right = std::max(right, bar.right());
            }
            const double module = (right - left) / BarcodeModules(cb->barcodeKind(), cb->text);
            // blank to the label's edges
            EXPECT_GE(left / module, 10 - 1e-6);
            EXPECT_GE((MmToUnits(width) - right) / module, 10 - 1e-6);
            // the modules keep their natural width where the label has room
            if (MmToUnits(width) >= BarcodeModules(cb->barcodeKind(), cb->text) + 20) {
                EXPECT_NEAR(module, 1, 1e-6);
            }
        }
}
