// The receipts, the till vouchers, the delivery-note and invoice variants and
// the pro-forma with references, built from the shared print blocks: each page of a fixed dossier is compared
// item by item (kind, name, box, text, font, alignment, pen, fill) with the page
// recorded under tests/printing/pages/. A change of the blocks that moves, restyles
// or rewords anything on one of these papers shows here as the items that differ.
//
// NARDEX_RECORD_PAGES=1 writes the recorded pages afresh instead of comparing:
// review their diff before committing it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include "printing/URptBL.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFactProf.h"
#include "printing/URptFact_Ref.h"
#include "printing/URptRecuVFR.h"
#include "printing/URptRecuVersement.h"
#include "test_purchase_layouts_fixture.h"

using namespace report;

namespace {
// Fixed notation with two decimals in the C locale, so the records read the same on machines with
// other regional settings, and differences that vanish at two decimals are not reported.
QString num(double v) { return QString::number(v, 'f', 2); }
QString box(const QRectF& r) {
    return num(r.x()) + QLatin1Char(',') + num(r.y()) + QLatin1Char(' ') + num(r.width()) + QLatin1Char('x') +
        num(r.height());
}
// HexArgb keeps the alpha channel, so opaque black is written #ff000000 and a transparent colour
// stays distinct from an opaque one. An invalid colour has a word of its own, since name() would
// make it look like black.
QString colour(const QColor& c) { return c.isValid() ? c.name(QColor::HexArgb) : QStringLiteral("none"); }
// Keeps each item on one line, which the line-by-line comparison depends on. Backslashes are
// doubled first: done second, that step would also double the one just written for a line break,
// and a real break could no longer be told from a typed \n.
QString escaped(QString s) {
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

// One line per item, in the order the pages hold them.
QStringList describe(const ReportPages& pages) {
    QStringList out;
    const PageSetup& s = pages.setup;
    out << QStringLiteral("report \"%1\" paper %2x%3 mm%4 margins %5 %6 %7 %8")
               .arg(pages.title, num(s.sizeMm.width()), num(s.sizeMm.height()),
                    s.landscape ? QStringLiteral(" landscape") : QString(), num(s.marginsMm.left()),
                    num(s.marginsMm.top()), num(s.marginsMm.right()), num(s.marginsMm.bottom()));
    for (size_t n = 0; n < pages.pages.size(); ++n) {
        const Page& p = pages.pages[n];
        out << QStringLiteral("page %1 %2x%3").arg(n + 1).arg(num(p.size.width()), num(p.size.height()));
        for (const Item& i : p.items) {
            // The kind is written as its enumerator's number, so inserting a value in the middle
            // of ItemKind alters the records of pages that did not move at all.
            QString line = QStringLiteral("  %1 %2 [%3]").arg(int(i.kind)).arg(i.name, box(i.rect));
            switch (i.kind) {
            case ItemKind::Text:
                line += QStringLiteral(" \"%1\" %2 %3pt%4%5%6 align %7%8 %9")
                            .arg(escaped(i.text), i.font.family(), num(i.font.pointSizeF()),
                                 i.font.bold() ? QStringLiteral(" bold") : QString(),
                                 i.font.italic() ? QStringLiteral(" italic") : QString(),
                                 i.font.underline() ? QStringLiteral(" underline") : QString())
                            .arg(int(i.align))
                            .arg(i.wrap ? QStringLiteral(" wrap") : QString(), colour(i.color));
                break;
            case ItemKind::Picture:
                // Only the dimensions of the picture are recorded, not its pixels: another image
                // of the same size gives the same line.
                line += QStringLiteral(" picture %1x%2").arg(i.picture().width()).arg(i.picture().height());
                break;
            case ItemKind::Barcode:
                // Holds both the item's own text and the text given to the bars, plus the number
                // of bars rather than their widths.
                line +=
                    QStringLiteral(" barcode \"%1\" \"%2\" %3 bars").arg(i.text, i.barcodeText()).arg(i.bars().size());
                break;
            // Takes all the kinds without a case above, so a kind added to ItemKind is described
            // by its pen, fill and radius until it gets its own case.
            default:
                line += QStringLiteral(" pen %1 %2 %3 fill %4 radius %5")
                            .arg(colour(i.penColor), num(i.penWidth))
                            .arg(int(i.penStyle))
                            .arg(colour(i.fill), num(i.radius));
            }
            out << line;
        }
    }
    return out;
}

QString recordedPath(const QString& name) {
    // Found from the path of this source file, not from the working directory, so the source tree
    // must be present where the tests run.
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/pages/") + name +
        QStringLiteral(".txt");
}

// Compares the pages with their record `name` (or records them).
void ExpectRecorded(const QString& name, const ReportPages& pages) {
    SCOPED_TRACE(name.toStdString());
    const QStringList now = describe(pages);
    QFile f(recordedPath(name));
    // An unset or non-numeric variable reads as 0, so only the value 1 records. In that mode the
    // function returns before comparing, and a recording run says nothing about whether the pages
    // were right.
    if (qEnvironmentVariableIntValue("NARDEX_RECORD_PAGES") == 1) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        // A failed ASSERT leaves only this function; a caller looping over several papers goes on
        // to the next one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        // The temporary stream flushes when it is destroyed at the end of this statement, before f
        // closes. The newline added last is the one dropped again on reading.
        QTextStream(&f) << now.join(QLatin1Char('\n')) << '\n';
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "no recorded page " << f.fileName().toStdString();
    QStringList was = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // A record "a\nb\n" splits into "a", "b" and an empty string. Without this the recorded side
    // would count one line too many.
    if (!was.isEmpty() && was.last().isEmpty()) was.removeLast();
    int shown = 0;
    // Lines are paired by position up to the longer list, so one inserted item shifts all that
    // follow it and makes them differ too. Stopping after 8 differences keeps such a case
    // readable.
    for (qsizetype i = 0; i < std::max(was.size(), now.size()) && shown < 8; ++i) {
        const QString a = i < was.size() ? was[i] : QStringLiteral("<none>");
        const QString b = i < now.size() ? now[i] : QStringLiteral("<none>");
        if (a == b) continue;
        ++shown;
        ADD_FAILURE() << "line " << i + 1 << "\n  recorded: " << a.toStdString() << "\n  printed:  " << b.toStdString();
    }
    // Still reports the two lengths when the loop above stopped at its limit before reaching the
    // end.
    EXPECT_EQ(was.size(), now.size());
}

// Builds the dossier that the records were made from: sales 1 and 2, purchase 1, receipts 60, 61
// and 70, and pro-forma copies of both sales. The tests address these rows by id, and a changed
// value here shows up as differences on the papers that print it.
class RecordedPagesTest : public PurchaseDbTest {
protected:
    void SetUp() override {
        PurchaseDbTest::SetUp();
        // Must follow the base SetUp: an UPDATE that finds no article row changes nothing. Article
        // 9010 is not given a code here.
        exec("UPDATE FART SET CODE_B = '6130000000011' WHERE ID_ART = 9001");
        exec("UPDATE FART SET CODE_B = '6130000000028' WHERE ID_ART = 9002");
        // a credit sale with a driver: articles (one in packs of 12), a text line and a sub-total
        InvoiceHeader credit;
        credit.mp = 2;
        credit.mtht = "3140";
        credit.mttva = "580.60";
        addInvoice(1, credit,
                   {::Art(9001, "30", "100", "19", "0", "Huile de table 5L"), InvoiceLine{"2", "Livraison"},
                    ::Art(9002, "4", "35", "9", "10"), InvoiceLine{"5", "Sous-total"}, ::Art(9010, "2.5", "12")});
        exec("UPDATE FENT SET ID_CHAUF = 3, NOFACT1 = '17' WHERE ID_FACT = 1");
        // a credit note paid in part, with a document discount and a note (its
        // amounts negative, as the editor stores a credit note's)
        InvoiceHeader note;
        // The amounts follow from the single line: -5 x 100 is -500, 19 % of that is the -95 of
        // VAT and 5 % is the -25 of discount. The sign comes from the quantity, while the unit
        // price stays positive.
        note.avoir = -1;
        note.mp = 1;
        note.mtht = "-500";
        note.mttva = "-95";
        note.mtremise = "-25";
        note.mttmb = "-5";
        note.nb = "Remise exceptionnelle";
        note.bnq = "BNA Blida";
        note.chq = "7788";
        addInvoice(2, note, {::Art(9001, "-5", "100", "19", "5")});
        exec("UPDATE FENT SET MT_VERSE = 300, NOFACT1 = '18' WHERE ID_FACT = 2");
        PurchaseHeader buy;
        buy.mtht = "400";
        buy.mttva = "76";
        buy.mtverse = "200";
        buy.nb = "Livraison partielle";
        addPurchase(1, buy, {ArtLine(9001, "24", "", "15"), ArtLine(9002, "3", "Sucre en vrac")});
        // Dates and times are literals, never the clock, so a receipt prints the same on each run.
        // Receipt 60 leaves out the bank, cheque number and drawer that 61 fills in.
        exec(
            "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ) VALUES "
            "(60, 500, '2024-03-15', '10:00:00', 1500, 0)");
        exec(
            "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, BNQ, NO_CHQ, TIREUR) VALUES "
            "(61, 500, '2024-03-16', '11:15:00', 2500.50, 1, 'BNA Blida', '1234567', 'M. AMRANI')");
        exec(
            "INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, MONTANT, CHQ) VALUES "
            "(70, 40, '2024-03-17', '09:45:00', 12345.67, 0)");
        // both invoices as pro-formas
        exec(
            "INSERT INTO FENT_P (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, AVOIR, REMISE, MTHT, MTTVA, MTREMISE, "
            "MTTMB, NB, MT_TH) SELECT ID_FACT, LPAD(ID_FACT, 5, '0'), DFACT, HFACT, ID_CLIENT, MP, '1', REMISE, MTHT, "
            "MTTVA, MTREMISE, MTTMB, NB, 0 FROM FENT");
        // Lines without an article get 0 in place of null. AVOIR is a constant 1 here as in the
        // header copy, so the credit note's copy is no longer marked as one although its
        // quantities stay negative.
        exec(
            "INSERT INTO FDET_P (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) SELECT ID_FACT, "
            "NUM, COALESCE(ID_ART, 0), DESIG, QTE, P_UNIT, TVA, REMISE, 1, CTL FROM FDET");
        // Comes after the last insert, so that reads made in a later transaction find the whole
        // dossier.
        conn().Commit();
    }

    // The slip settings of the second set of pages: quantity in front, packs,
    // no rules nor line numbers, the phone, the daily numbering.
    void otherSettings() {
        // A reference to the shared context: the changes last beyond this call and are not undone
        // here. The tests therefore call it only once the first set of pages is done.
        WorkingContext& wc = WC();
        wc.QtyColumnPos = 0;
        wc.UsePack = true;
        wc.PrintPackOnSlip = true;
        wc.PrintVertLines = false;
        wc.PrintHorizLines = false;
        wc.PrintLineNumbers = false;
        wc.PrintPhoneOnSlip = true;
        wc.DocNumberFormat = 1;
        wc.PrintOldBalance = false;
    }
};

// Uses EXPECT because ASSERT needs a function returning void. Callers dereference the result at
// once, so the name must be one that CreateLayout knows.
std::unique_ptr<TRptLayout> layout(const char* name) {
    auto l = CreateLayout(QString::fromLatin1(name));
    EXPECT_TRUE(l) << name;
    return l;
}
} // namespace

TEST_F(RecordedPagesTest, ReceiptsPrintAsRecorded) {
    struct Case {
        const char *record, *layout, *id;
        bool balance;
    } cases[] = {{"receipt-supplier", "TfrmRptRecuVFR", "70", false},
                 {"receipt-customer-cash-balance", "TfrmRptRecuVersement", "60", true},
                 {"receipt-customer-cheque", "TfrmRptRecuVersement", "61", false}};
    for (const Case& c : cases) {
        // Set for each case, before Pages(), so that the value left by the previous receipt does
        // not carry over.
        WC().PrintOldBalance = c.balance;
        auto l = layout(c.layout);
        ASSERT_TRUE(l->SetField(QStringLiteral("Id"), QString::fromLatin1(c.id)));
        ASSERT_TRUE(l->DocumentExists());
        ExpectRecorded(QString::fromLatin1(c.record), l->Pages());
    }
    // a receipt handed its fields, without a time: no balance box
    WC().PrintOldBalance = true;
    // Filled through its members instead of an Id, so this receipt has no row in the dossier. Only
    // the customer number 500 refers to stored data.
    TfrmRptRecuVersement loan;
    loan.NoVrs = QStringLiteral("12");
    loan.DateVrs = QDate(2024, 3, 15);
    loan.IdParty = 500;
    loan.PartyName = QStringLiteral("M. PRETEUR");
    loan.Montant = Money(800);
    loan.ModeText = QStringLiteral("ESPECES");
    ExpectRecorded(QStringLiteral("receipt-customer-no-time"), loan.Pages());
}

TEST_F(RecordedPagesTest, TillVouchersPrintAsRecorded) {
    const char* sales[] = {"TfrmRptFact2A4", "TfrmRptFact2A4_CB",  "TfrmRptFact2A4_Ref",
                           "TfrmRptFact2A5", "TfrmRptFact2A5_Ref", "TfrmRptFact2A6"};
    const char* purchase[] = {"TfrmRptFact2A4_HA", "TfrmRptFact2A5_HA"};
    // The counter is also the id of the sale: pass 1 prints the credit sale with the first
    // settings, pass 2 the credit note with the second. A difference between records -1 and -2 may
    // thus come from either. The purchase vouchers print purchase 1 both times.
    for (int settings = 1; settings <= 2; ++settings) {
        if (settings == 2) otherSettings();
        for (const char* name : sales) {
            auto l = layout(name);
            l->SetField(QStringLiteral("IdFact"), QString::number(settings));
            ASSERT_TRUE(l->DocumentExists());
            ExpectRecorded(QStringLiteral("voucher-%1-%2").arg(QString::fromLatin1(name)).arg(settings), l->Pages());
        }
        for (const char* name : purchase) {
            auto l = layout(name);
            l->SetField(QStringLiteral("IdFact"), QStringLiteral("1"));
            l->SetField(QStringLiteral("SupplierAddress"), QStringLiteral("3 rue du Port"));
            ASSERT_TRUE(l->DocumentExists());
            ExpectRecorded(QStringLiteral("voucher-%1-%2").arg(QString::fromLatin1(name)).arg(settings), l->Pages());
        }
    }
}

TEST_F(RecordedPagesTest, DeliveryNotesAndInvoiceVariantsPrintAsRecorded) {
    const char* notes[] = {"TfrmRptBL",     "TfrmRptBL_Ref",    "TfrmRptBL_CB",      "TfrmRptBL_TTC",
                           "TfrmRptBL_Sld", "TfrmRptBL_Quorel", "TfrmRptBL_Brunavel"};
    const char* invoices[] = {"TfrmRptFact_Ref",    "TfrmRptFact_CB",         "TfrmRptFact_TTC",
                              "TfrmRptFact_Quorel", "TfrmRptFact_TTC_Quorel", "TfrmRptFact_Brunavel",
                              "TfrmRptFactProf_Ref"};
    for (int settings = 1; settings <= 2; ++settings) {
        if (settings == 2) {
            otherSettings();
            // Turns back on what otherSettings() has just turned off, so the second pass here has
            // vertical rules without horizontal ones, unlike the vouchers.
            WC().PrintVertLines = true;
        }
        for (const char* name : notes) {
            auto l = layout(name);
            // Needed before Pages(): a paper such as the Quorel one asks whether to print the
            // date, and nobody is there to answer.
            l->Unattended = true;
            l->SetField(QStringLiteral("IdFact"), QString::number(settings));
            // The notes are pointed at the invoice tables, because that is where the dossier keeps
            // its sales.
            l->SetField(QStringLiteral("HeaderTable"), QStringLiteral("FENT"));
            l->SetField(QStringLiteral("DetailTable"), QStringLiteral("FDET"));
            l->SetField(QStringLiteral("PrintTotals"), QStringLiteral("1"));
            ASSERT_TRUE(l->DocumentExists()) << name;
            ExpectRecorded(QStringLiteral("note-%1-%2").arg(QString::fromLatin1(name)).arg(settings), l->Pages());
        }
        for (const char* name : invoices) {
            auto l = layout(name);
            l->Unattended = true;
            // The same id also serves TfrmRptFactProf_Ref, since the pro-forma copies keep the
            // ID_FACT of their invoice.
            l->SetField(QStringLiteral("IdFact"), QString::number(settings));
            ASSERT_TRUE(l->DocumentExists()) << name;
            ExpectRecorded(QStringLiteral("invoice-%1-%2").arg(QString::fromLatin1(name)).arg(settings), l->Pages());
        }
    }
}
