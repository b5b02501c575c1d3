// The road invoice: a scratch copy of an invoice in the connection's own work
// tables, forced to one VAT rate, re-priced and edited, validated with its
// checks, and never touching the invoice, its stock or its payment row.
#include "ui/DateField.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include "core/USchemaUpgrade.h"
#include "fb/Connection.h"
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "sales/UFact_Extra.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"
#include "test_line_dialogs.h"
#include "ui/UMsgBox.h"

using namespace salestest;

namespace {

class RoadInvoice : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("UPDATE FART SET P_VENTE=150, PV1=110, PV2=120, PV3=130, PV4=140 WHERE ID_ART=%1")
                 .arg(article));
        // Invoice 10: three article lines at 7 %, a discount of 10 %, a payment row.
        addInvoice(10, QStringLiteral("000010"), today(), 1, 2);
        exec(QStringLiteral("UPDATE FENT SET REMISE=10, MTHT=300, MTTVA=21, MTREMISE=30 WHERE ID_FACT=10"));
        addLine(QStringLiteral("FDET"), 10, 1, "1", "100", "7");
        addLine(QStringLiteral("FDET"), 10, 2, "1", "100", "7");
        addLine(QStringLiteral("FDET"), 10, 3, "1", "100", "7");
        exec(QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, LIBELLE, MONTANT) VALUES (1, 1, "
                            "'F000010', '%1', 'Facture', 291.00)")
                 .arg(d(today())));
        invoiceBefore = invoiceState();
    }

    // What the invoice itself holds: header, lines, payment row and stock.
    QString invoiceState() {
        return text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE || '|' || REMISE FROM FENT WHERE "
                                   "ID_FACT=10")) +
            QLatin1Char('#') +
            text(QStringLiteral("SELECT LIST(NUM || ':' || P_UNIT || ':' || TVA, ',') FROM FDET WHERE ID_FACT=10")) +
            QLatin1Char('#') + text(QStringLiteral("SELECT MONTANT FROM FVCR WHERE ID='F000010'")) + QLatin1Char('#') +
            text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(article));
    }
    // The work tables are the data module's connection's own.
    QString work(const QString& sql) { return sqltest::text(dm->NARDEX, sql, sqltest::Read::InTransaction).trimmed(); }
    std::unique_ptr<TfrmFact_Extra> open(qint64 id = 10) {
        auto w = std::make_unique<TfrmFact_Extra>();
        w->IdFact = id;
        w->show();
        return w;
    }
    QString lines() {
        return work(
            QStringLiteral("SELECT LIST(NUM || ':' || P_UNIT || ':' || TVA, ',') FROM "
                           "(SELECT NUM, P_UNIT, TVA FROM FDET_XT ORDER BY NUM)"));
    }

    QString invoiceBefore;
};

TEST_F(RoadInvoice, OpeningCopiesAtNineteenPercentAndWritesTheTotals) {
    MsgBoxScript boxes;
    auto w = open();
    ASSERT_TRUE(w->Loaded);
    EXPECT_EQ(lines(), QStringLiteral("1:100.00:19.00,2:100.00:19.00,3:100.00:19.00"));
    // 300 gross, 10 % discount per rate, VAT 19 % of 270; "Terme": no stamp
    // duty. The discount rate stays with the amounts it gave.
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA || '|' || REMISE || '|' || "
                                  "MTTMB FROM FENT_XT")),
              QStringLiteral("300.00|30.00|51.30|10.00|0.00"));
    EXPECT_EQ(w->lblTotAPayer->text(), FormatCurrency(Money::fromString(QStringLiteral("321.30"))));
    EXPECT_FALSE(w->btnOk->isEnabled());
    EXPECT_EQ(invoiceState(), invoiceBefore);
    EXPECT_TRUE(boxes.calls.empty());
}

// A counter sale keeps tax-inclusive prices: its copy, a pre-tax invoice,
// carries its real pre-tax amounts (2 x 119.00 at 19 %: 200.00 + 38.00, the
// 238.00 the customer paid), not the tax-inclusive prices as pre-tax ones.
TEST_F(RoadInvoice, ACounterSaleIsCopiedAtItsPreTaxPrices) {
    MsgBoxScript boxes;
    addInvoice(20, QStringLiteral("000020"), today(), 1, 2);
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1, MTHT=200, MTTVA=38, MTREMISE=0 WHERE ID_FACT=20"));
    addLine(QStringLiteral("FDET"), 20, 1, "2", "119.00", "19");
    auto w = open(20);
    ASSERT_TRUE(w->Loaded);
    EXPECT_EQ(lines(), QStringLiteral("1:100.00:19.00"));
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA FROM FENT_XT")),
              QStringLiteral("200.00|0.00|38.00"));
    EXPECT_EQ(w->lblTotAPayer->text(), FormatCurrency(Money::fromString(QStringLiteral("238.00"))));
}

// The copy counts its lines as their invoice counts them before it rates them
// at 19 %: an invoice at 0, 9 and 19 % less 5 % (10.19 at each rate: 0.50 of
// discount per rate, 1.50 in all) keeps its 29.07 net pre-tax, where one cut
// of the whole gross (30.57 x 5 % = 1.52) made 29.05.
TEST_F(RoadInvoice, AnInvoiceOfSeveralRatesKeepsItsNetPreTaxAmount) {
    MsgBoxScript boxes;
    addInvoice(30, QStringLiteral("000030"), today(), 1, 2);
    exec(QStringLiteral("UPDATE FENT SET REMISE=5, MTHT=30.57, MTTVA=2.78, MTREMISE=1.50 WHERE ID_FACT=30"));
    addLine(QStringLiteral("FDET"), 30, 1, "1", "10.19", "0");
    addLine(QStringLiteral("FDET"), 30, 2, "1", "10.19", "9");
    addLine(QStringLiteral("FDET"), 30, 3, "1", "10.19", "19");
    auto w = open(30);
    ASSERT_TRUE(w->Loaded);
    EXPECT_EQ(lines(), QStringLiteral("1:10.19:19.00,2:10.19:19.00,3:10.19:19.00"));
    // 19 % of 29.07: 5.52
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA FROM FENT_XT")),
              QStringLiteral("30.57|1.50|5.52"));
    EXPECT_EQ(w->Totals.netHT(), Money::fromString(QStringLiteral("29.07")));
    // Another rate for every line: the same net, its VAT at that rate.
    w->edTVA->setText(QStringLiteral("9"));
    ASSERT_TRUE(w->btnOkClick());
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA FROM FENT_XT")),
              QStringLiteral("30.57|1.50|2.61"));
}

// A counter sale's copy carries the sale's own pre-tax amount, the VAT taken
// out once per rate as the sale takes it (3 x 10.00 at 19 % and 1.5 x 7.77 at
// 9 %: 41.65 less 4.78 and 0.96, 35.91), not the sum of its lines at their
// per-unit pre-tax prices (3 x 8.41 + 1.5 x 7.13: 35.92). A line given
// another price counts at that pre-tax price.
TEST_F(RoadInvoice, ACounterSaleOfSeveralRatesKeepsItsPreTaxAmount) {
    MsgBoxScript boxes;
    addInvoice(40, QStringLiteral("000040"), today(), 1, 2);
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1, MTHT=35.91, MTTVA=5.74, MTREMISE=0 WHERE ID_FACT=40"));
    addLine(QStringLiteral("FDET"), 40, 1, "3", "10.00", "19");
    addLine(QStringLiteral("FDET"), 40, 2, "1.5", "7.77", "9");
    auto w = open(40);
    ASSERT_TRUE(w->Loaded);
    EXPECT_EQ(lines(), QStringLiteral("1:8.41:19.00,2:7.13:19.00"));
    // 19 % of 35.91: 6.82
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT || '|' || MTREMISE || '|' || MTTVA FROM FENT_XT")),
              QStringLiteral("35.91|0.00|6.82"));
    EXPECT_EQ(w->lblTotAPayer->text(), FormatCurrency(Money::fromString(QStringLiteral("42.73"))));
    // Re-priced at "Px de vente 1" (110): 4.5 x 110 pre-tax.
    w->RepriceLines(1);
    EXPECT_EQ(lines(), QStringLiteral("1:110.00:19.00,2:110.00:19.00"));
    EXPECT_EQ(w->Totals.netHT(), Money(495));
}

// What the road invoice's "Imprimer" prints: the amounts of its article
// lines, its H.T (net of the discount when one prints), its T.V.A and its VAT
// breakdown, one "base/rate/VAT" row per rate.
struct RoadPaper {
    std::vector<Money> lines;
    Money ht, tva;
    QStringList vat;
    Money linesTotal() const {
        Money t;
        for (const Money& m : lines) t += m;
        return t;
    }
};

RoadPaper printRoadInvoice(TfrmFact_Extra& w) {
    std::vector<report::ReportPages> printed;
    SetLayoutRunner([&](TRptLayout& l, QWidget*) { printed.push_back(l.Pages()); });
    QTest::mouseClick(w.btnPrint, Qt::LeftButton);
    SetLayoutRunner(nullptr);
    RoadPaper paper;
    if (printed.size() != 1) return paper;
    auto money = [](const report::Item* i) {
        return i ? Money::fromString(QString(i->text).remove(QLatin1Char(' '))) : Money(-1);
    };
    for (const report::Page& p : printed.front().pages) {
        for (const report::Item* i : p.allNamed(QStringLiteral("dbTotal"))) paper.lines.push_back(money(i));
        if (const report::Item* net = p.findNamed(QStringLiteral("vNet")))
            paper.ht = money(net);
        else if (const report::Item* ht = p.findNamed(QStringLiteral("vHT")))
            paper.ht = money(ht);
        if (const report::Item* tva = p.findNamed(QStringLiteral("vTVA"))) paper.tva = money(tva);
        for (int r = 1; r <= 5; ++r) {
            const report::Item* base = p.findNamed(QStringLiteral("vVat%1_0").arg(r));
            if (!base) continue;
            paper.vat << base->text + QLatin1Char('/') + p.findNamed(QStringLiteral("vVat%1_1").arg(r))->text +
                    QLatin1Char('/') + p.findNamed(QStringLiteral("vVat%1_2").arg(r))->text;
        }
    }
    return paper;
}

// The paper of a counter sale's copy agrees with the copy. The sale holds
// 3 x 10.00 and 1 x 5.00 less 10 % at 19 % (34.50 paid: 29.00 pre-tax once
// the VAT of the rate is taken out) and 1.5 x 7.77 at 9 % (11.65: 10.69), and
// a header discount of 5 % that its tax-inclusive lines do not take. Each
// line prints its part of its rate's pre-tax amount (25.22, 3.78, 10.69: the
// per-unit pre-tax prices 8.41 and 4.21 made 25.23 + 3.78 + 10.69 = 39.70),
// and the breakdown holds the copy's one rate on the 39.69 carried.
TEST_F(RoadInvoice, ACounterSaleCopyPrintsLinesAndVatThatAddUpToItsTotals) {
    MsgBoxScript boxes;
    addInvoice(50, QStringLiteral("000050"), today(), 1, 2);
    exec(
        QStringLiteral("UPDATE FENT SET PRIX_TTC=1, REMISE=5, MTHT=40.19, MTTVA=6.46, MTREMISE=0.50 "
                       "WHERE ID_FACT=50"));
    addLine(QStringLiteral("FDET"), 50, 1, "3", "10.00", "19");
    addLine(QStringLiteral("FDET"), 50, 2, "1", "5.00", "19", "10");
    addLine(QStringLiteral("FDET"), 50, 3, "1.5", "7.77", "9");
    auto w = open(50);
    ASSERT_TRUE(w->Loaded);
    ASSERT_EQ(w->Totals.netHT(), Money::fromString(QStringLiteral("39.69")));
    RoadPaper paper = printRoadInvoice(*w);
    EXPECT_EQ(paper.lines,
              (std::vector<Money>{Money::fromString(QStringLiteral("25.22")), Money::fromString(QStringLiteral("3.78")),
                                  Money::fromString(QStringLiteral("10.69"))}));
    EXPECT_EQ(paper.ht, Money::fromString(QStringLiteral("39.69")));
    EXPECT_EQ(paper.linesTotal(), paper.ht);
    // 19 % of 39.69: 7.54
    EXPECT_EQ(paper.tva, Money::fromString(QStringLiteral("7.54")));
    EXPECT_EQ(paper.vat, QStringList{QStringLiteral("39.69/19.00/7.54")});
    // Another rate for every line: the same lines, the breakdown at that rate.
    w->edTVA->setText(QStringLiteral("9"));
    ASSERT_TRUE(w->btnOkClick());
    paper = printRoadInvoice(*w);
    EXPECT_EQ(paper.linesTotal(), Money::fromString(QStringLiteral("39.69")));
    EXPECT_EQ(paper.tva, Money::fromString(QStringLiteral("3.57")));
    EXPECT_EQ(paper.vat, QStringList{QStringLiteral("39.69/9.00/3.57")});
    EXPECT_TRUE(boxes.calls.empty());
}

// The breakdown of a copy with a header discount takes the discount off each
// rate as the copy's totals do: 300.00 less 10 %, 19 % of 270.00.
TEST_F(RoadInvoice, TheVatBreakdownTakesTheCopysHeaderDiscount) {
    MsgBoxScript boxes;
    auto w = open();
    ASSERT_TRUE(w->Loaded);
    const RoadPaper paper = printRoadInvoice(*w);
    EXPECT_EQ(paper.lines.size(), 3u);
    EXPECT_EQ(paper.ht, Money(270));
    EXPECT_EQ(paper.tva, Money::fromString(QStringLiteral("51.30")));
    EXPECT_EQ(paper.vat, QStringList{QStringLiteral("270.00/19.00/51.30")});
}

TEST_F(RoadInvoice, ValidatingAnotherRateRatesEveryLine) {
    MsgBoxScript boxes;
    auto w = open();
    w->edTVA->setText(QStringLiteral("0"));
    EXPECT_TRUE(w->btnOk->isEnabled());
    ASSERT_TRUE(w->btnOkClick());
    EXPECT_EQ(lines(), QStringLiteral("1:100.00:0.00,2:100.00:0.00,3:100.00:0.00"));
    EXPECT_EQ(work(QStringLiteral("SELECT MTTVA FROM FENT_XT")), QStringLiteral("0"));
    EXPECT_FALSE(w->btnOk->isEnabled());
    EXPECT_EQ(invoiceState(), invoiceBefore);
}

TEST_F(RoadInvoice, ARateTypedWithACommaRatesEveryLine) {
    MsgBoxScript boxes;
    auto w = open();
    typeInto(w.get(), QStringLiteral("edTVA"), QStringLiteral("7,5"));
    ASSERT_TRUE(w->btnOkClick());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(lines(), QStringLiteral("1:100.00:7.50,2:100.00:7.50,3:100.00:7.50"));
}

TEST_F(RoadInvoice, EachValidationRefusalWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(TfrmFact_Extra&)> change;
        QString message;
    };
    const int year = QDate::currentDate().year();
    const std::vector<Case> cases = {
        {"no number", [](TfrmFact_Extra& w) { w.edNoFact->setText(QStringLiteral("  ")); },
         QStringLiteral("le N° de facture est manquant !")},
        {"bad date", [](TfrmFact_Extra& w) { w.edDFact->setText(QStringLiteral("31/02/2026")); },
         ImpossibleDateMessage(QStringLiteral("31/02/2026"))},
        {"other year", [year](TfrmFact_Extra& w) { w.edDFact->setText(QStringLiteral("01/01/%1").arg(year - 1)); },
         QStringLiteral("La date facture ne correspond pas à l'exercice en cours !")},
        {"no customer", [](TfrmFact_Extra& w) { w.edCdClient->setText(QString()); },
         QStringLiteral("Le code client est manquant !")},
        {"bad due date", [](TfrmFact_Extra& w) { w.edDateEch->setText(QStringLiteral("99/99/9999")); },
         ImpossibleDateMessage(QStringLiteral("99/99/9999"))},
        // The rate is never taken as 0 % when it is no rate.
        {"rate not a number", [](TfrmFact_Extra& w) { w.edTVA->setText(QStringLiteral("abc")); },
         QStringLiteral(
             "T.V.A : « a » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant les "
             "décimales !")},
        {"empty rate", [](TfrmFact_Extra& w) { w.edTVA->setText(QString()); },
         QStringLiteral("Le taux de T.V.A est manquant !")},
        {"rate above 100", [](TfrmFact_Extra& w) { w.edTVA->setText(QStringLiteral("150")); },
         QStringLiteral("T.V.A : la valeur ne peut dépasser 100 !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxScript boxes;
        auto w = open();
        const QString before = work(QStringLiteral("SELECT NOFACT || '|' || DFACT || '|' || ID_CLIENT FROM FENT_XT"));
        w->edTVA->setText(QStringLiteral("9"));
        c.change(*w);
        EXPECT_FALSE(w->btnOkClick());
        ASSERT_EQ(boxes.texts(), QStringList{c.message});
        EXPECT_EQ(work(QStringLiteral("SELECT NOFACT || '|' || DFACT || '|' || ID_CLIENT FROM FENT_XT")), before);
        EXPECT_EQ(lines(), QStringLiteral("1:100.00:19.00,2:100.00:19.00,3:100.00:19.00"));
    }
}

TEST_F(RoadInvoice, RepricingByColumnAsksAboutLinesAtZero) {
    exec(QStringLiteral("UPDATE FDET SET P_UNIT=0 WHERE ID_FACT=10 AND NUM IN (1, 3)"));
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        MsgBoxScript boxes({answer});
        auto w = open();
        w->RepriceLines(2); // "Px de vente 2"
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Voulez-vous changer les prix de vente qui sont à 0 ?")});
        EXPECT_EQ(lines(),
                  answer == mrYes ? QStringLiteral("1:120.00:19.00,2:120.00:19.00,3:120.00:19.00")
                                  : QStringLiteral("1:0.00:19.00,2:120.00:19.00,3:0.00:19.00"));
        EXPECT_EQ(w->Totals.amountHT, Money(answer == mrYes ? 360 : 120));
    }
    // Without lines at 0 nothing is asked; the empty item is the sale price.
    exec(QStringLiteral("UPDATE FDET SET P_UNIT=100 WHERE ID_FACT=10"));
    MsgBoxScript boxes;
    auto w = open();
    w->RepriceLines(0);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(lines(), QStringLiteral("1:150.00:19.00,2:150.00:19.00,3:150.00:19.00"));
    EXPECT_EQ(invoiceState(),
              invoiceBefore.replace(QStringLiteral("1:0.00"), QStringLiteral("1:100.00"))
                  .replace(QStringLiteral("3:0.00"), QStringLiteral("3:100.00")));
}

TEST_F(RoadInvoice, DeletingALineClosesTheGapInTheCopyOnly) {
    addLine(QStringLiteral("FDET"), 10, 4, "2", "50", "7");
    addLine(QStringLiteral("FDET"), 10, 5, "3", "10", "7");
    invoiceBefore = invoiceState();
    auto w = open();
    w->LocateLine(3);
    {
        MsgBoxScript boxes({mrNo});
        w->btnDelLineClick();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")});
    }
    EXPECT_EQ(w->LineCount, 5);
    MsgBoxScript boxes({mrYes});
    w->btnDelLineClick();
    EXPECT_EQ(lines(), QStringLiteral("1:100.00:19.00,2:100.00:19.00,3:50.00:19.00,4:10.00:19.00"));
    EXPECT_EQ(w->StatusPanels[3]->text(), QStringLiteral("4 Articles"));
    EXPECT_EQ(w->Totals.amountHT, Money(330));
    EXPECT_EQ(invoiceState(), invoiceBefore);
}

// The line dialogs write into the work tables, which are temporary tables:
// nothing there may be taken "WITH LOCK", and every change reaches the copy
// only.
TEST_F(RoadInvoice, LinesAreAddedModifiedAndDeletedThroughTheWindow) {
    rows::Article(conn(), 8, QStringLiteral("ARTICLE HUIT"),
                  {{QStringLiteral("QT_ST"), 100}, {QStringLiteral("P_VENTE"), 40}, {QStringLiteral("TVA"), 19}});
    struct Case {
        const char* name;
        std::function<void(TfrmFact_Extra&, ModalScript&)> command;
        QString lines; // NUM:ID_ART:QTE:P_UNIT of the copy afterwards
        Money amountHT;
    };
    const Case cases[] = {
        {"add an article through the picker",
         [&](TfrmFact_Extra& w, ModalScript& m) {
             m.push(pickArticle(8));
             m.push(quantity(QStringLiteral("3"), QStringLiteral("40")));
             clickButton(&w, QStringLiteral("btnAddLine"));
         },
         QStringLiteral("1:7:1:100,2:7:1:100,3:7:1:100,4:8:3:40"), Money(420)},
        {"modify a line's quantity and price",
         [&](TfrmFact_Extra& w, ModalScript& m) {
             w.LocateLine(2);
             m.push(quantity(QStringLiteral("5"), QStringLiteral("90")));
             clickButton(&w, QStringLiteral("btnModifLine"));
         },
         QStringLiteral("1:7:1:100,2:7:5:90,3:7:1:100"), Money(650)},
        {"delete a line",
         [&](TfrmFact_Extra& w, ModalScript&) {
             w.LocateLine(1);
             clickButton(&w, QStringLiteral("btnDelLine"));
         },
         QStringLiteral("1:7:1:100,2:7:1:100"), Money(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxScript boxes({}, mrYes); // the deletion's question
        auto w = open();
        ASSERT_TRUE(w->Loaded);
        ModalScript modals;
        c.command(*w, modals);
        for (const MsgBoxCall& call : boxes.calls) EXPECT_NE(call.type, mtError) << call.text.toStdString();
        EXPECT_EQ(work(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || CAST(QTE AS INTEGER) || ':' || "
                                      "CAST(P_UNIT AS INTEGER), ',') FROM (SELECT NUM, ID_ART, QTE, P_UNIT FROM "
                                      "FDET_XT ORDER BY NUM)")),
                  c.lines);
        EXPECT_EQ(w->Totals.amountHT, c.amountHT);
        EXPECT_EQ(invoiceState(), invoiceBefore);
    }
}

TEST_F(RoadInvoice, ALongInvoiceIsTotalledAndEditedBeyondItsFirstScreenOfLines) {
    // 60 lines: the grid reads the first ones at once and the others as needed.
    for (int num = 4; num <= 60; ++num) addLine(QStringLiteral("FDET"), 10, num, "1", "10", "7");
    auto w = open();
    EXPECT_EQ(w->StatusPanels[4]->text(), QStringLiteral("60"));
    EXPECT_EQ(w->Totals.amountHT, Money(300 + 57 * 10));
    EXPECT_EQ(work(QStringLiteral("SELECT MTHT FROM FENT_XT")), QStringLiteral("870"));
    w->LocateLine(55);
    EXPECT_EQ(w->CurrentLineNum(), 55);
    MsgBoxScript boxes({mrYes});
    w->btnDelLineClick();
    EXPECT_EQ(w->StatusPanels[3]->text(), QStringLiteral("59 Articles"));
    EXPECT_EQ(w->Totals.amountHT, Money(300 + 56 * 10));
    // The line that took the number is the one shown.
    EXPECT_EQ(w->CurrentLineNum(), 55);
    EXPECT_EQ(work(QStringLiteral("SELECT MAX(NUM) FROM FDET_XT")), QStringLiteral("59"));
}

TEST_F(RoadInvoice, TheCounterCustomerCannotBeChosen) {
    auto w = open();
    MsgBoxScript boxes;
    ModalScript modals({[](QDialog* d) {
        auto* list = qobject_cast<TfrmListClient*>(d);
        list->IdClient = 2;
        list->ClientName = QStringLiteral("VENTE AU COMPTOIR");
        return int(QDialog::Accepted);
    }});
    w->btnFindClientClick();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !")});
    EXPECT_EQ(w->edCdClient->text(), QStringLiteral("1"));
}

TEST_F(RoadInvoice, EachConnectionKeepsItsOwnCopy) {
    addInvoice(11, QStringLiteral("000011"), today());
    addLine(QStringLiteral("FDET"), 11, 1, "5", "10", "7");
    auto w = open(10);
    // Another workstation opens the road invoice of invoice 11 meanwhile.
    fb::Connection other;
    other.Open(db->path(), WC().DbUser, WC().DbPassword);
    sqltest::exec(other,
                  QStringLiteral("INSERT INTO FENT_XT (ID_FACT, NOFACT, ID_CLIENT, MP, AVOIR) SELECT ID_FACT, "
                                 "NOFACT, ID_CLIENT, MP, AVOIR FROM FENT WHERE ID_FACT=11"));
    EXPECT_EQ(sqltest::scalar(other, QStringLiteral("SELECT MAX(ID_FACT) FROM FENT_XT")), 11);
    EXPECT_EQ(work(QStringLiteral("SELECT LIST(ID_FACT) FROM FENT_XT")), QStringLiteral("10"));
    // Our own copy is still whole after the other's opening.
    EXPECT_EQ(w->Totals.amountHT, Money(300));
    EXPECT_TRUE(w->btnOkClick());
    EXPECT_EQ(work(QStringLiteral("SELECT COUNT(*) FROM FDET_XT")), QStringLiteral("3"));
}

TEST_F(RoadInvoice, AnInvoiceGoneMeanwhileOpensNothing) {
    MsgBoxScript boxes;
    TfrmFact_Extra w;
    w.IdFact = 999;
    EXPECT_FALSE(w.Prepare());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Facture introuvable ou non accessible !")});
}

TEST_F(RoadInvoice, TheUpgradeReplacesPlainWorkTablesByTemporaryOnes) {
    SetDM(nullptr);
    dm.reset();
    exec(QStringLiteral("DROP TABLE FENT_XT"));
    exec(QStringLiteral("CREATE TABLE FENT_XT (ID_FACT INTEGER NOT NULL, NOFACT CHAR(6))"));
    exec(QStringLiteral("INSERT INTO FENT_XT VALUES (5, '000005')"));
    exec(QStringLiteral("DROP TABLE FDET_XT"));
    exec(QStringLiteral("CREATE TABLE FDET_XT (ID_FACT INTEGER NOT NULL, NUM SMALLINT NOT NULL)"));
    QStringList failures;
    UpgradeSchema(conn(), &failures);
    // (An up-to-date dossier reports its other steps as already done.)
    EXPECT_FALSE(failures.join(QLatin1Char('\n')).contains(QStringLiteral("_XT")))
        << failures.join(QLatin1Char('\n')).toStdString();
    for (const char* t : {"FENT_XT", "FDET_XT"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='%1'")
                             .arg(QLatin1String(t))),
                  4)
            << t;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='FENT_XT'")), 25);
    // The lines' index comes back with the temporary table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME='FDET_XT_IDX1' AND "
                                    "RDB$RELATION_NAME='FDET_XT'")),
              1);
}

} // namespace
