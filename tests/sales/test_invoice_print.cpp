// The invoice editor's print menus: captions and order, which entries show
// under which settings, the layout and fields each entry hands over (checked
// against the real layouts), the paper and balances rules, the loading note's
// mark, and F10 / F11 only where the print button works.
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include "platform/Format.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/UPreview.h"
#include "sales/UFact.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"
#include "ui/UMsgBox.h"

using namespace salestest;

namespace {

// What an entry ran: the layout's class and its fields as the field table shows them.
struct Printed {
    // Taken from the meta-object of the layout that ran, so it is the name of the actual class and
    // not of the TRptLayout base the runner receives.
    QString layout;
    std::map<QString, QString> fields;
    // A field that was not handed over and one that is empty both come back as an empty string. A
    // test that must tell them apart looks in fields first.
    QString value(const QString& name) const {
        auto it = fields.find(name);
        return it == fields.end() ? QString() : it->second;
    }
};

// Fixture for the print entries. A runner put in place of the normal one records each layout
// instead of showing it, so a test triggers an entry and then compares the recorded class and
// field texts. Invoice 10, with one line, is the document the tests open unless they make another.
class InvoicePrint : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // The layout is only borrowed for the call, so its fields are copied out as text here. A
        // field without a text is still recorded, as an empty string, which keeps its name visible
        // to the checks.
        SetLayoutRunner([this](TRptLayout& l, QWidget*) {
            Printed p{QString::fromLatin1(l.metaObject()->className()), {}};
            for (const QString& name : l.FieldNames()) p.fields[name] = l.FieldText(name).value_or(QString());
            printed.push_back(std::move(p));
        });
        // The invoice has two numbers: 000010 and, as the last argument, D0001. Tests that set
        // DocNumberFormat to 1 expect D0001 on most of the papers they check.
        addHeader(QStringLiteral("FENT"), 10, QStringLiteral("000010"), today(), 1, 2, 1, QStringLiteral("MANAGER"),
                  QStringLiteral("D0001"));
        // These values come back as layout fields: HFACT as TimeText, MTHT as MtHT, MT_VERSE as
        // MtVerse. The totals agree with the line added below: 1 x 1000 at 19 % gives 190 of tax.
        exec(
            QStringLiteral("UPDATE FENT SET HFACT='10:20:30', MTHT=1000, MTTVA=190, MT_VERSE=250, ID_CHAUF=4, "
                           "NB='livrer' WHERE ID_FACT=10"));
        addLine(QStringLiteral("FDET"), 10, 1, "1", "1000", "19");
    }
    void TearDown() override {
        // The runner holds a pointer to this fixture, so it is dropped before the fixture goes.
        // Tests that install their own runner, which refers to their local variables, rely on this
        // too.
        SetLayoutRunner(nullptr);
        SalesTest::TearDown();
    }
    // The caller owns the window and must keep it while using its menus. IdFact is set before
    // show(), so the window is shown with its invoice already chosen.
    std::unique_ptr<TFrmFact> open(qint64 id = 10) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->show();
        return w;
    }
    // Triggers an entry and returns what it printed (the last layout run).
    Printed run(TFrmFact& w, const char* entry) {
        // Cleared first, so an entry that prints nothing returns an empty Printed and not the
        // previous entry's layout. The record itself stays filled for tests that count the runs.
        printed.clear();
        QAction* a = w.printAction(QLatin1String(entry));
        EXPECT_TRUE(a) << entry;
        // EXPECT_TRUE reports a missing entry but goes on, hence the second test of the pointer. A
        // disabled action ignores trigger(), so a disabled entry also gives an empty result.
        if (a) a->trigger();
        return printed.empty() ? Printed{} : printed.back();
    }
    // The entries of a menu in order, "-" for a separator, hidden ones left out.
    static QStringList shown(QMenu* m) {
        // Separators are tested before visibility, so each one is listed even when the entries
        // around it are hidden. That is why the expected main menu has two "-" in a row.
        QStringList out;
        for (QAction* a : m->actions())
            if (a->isSeparator())
                out << QStringLiteral("-");
            else if (a->isVisible())
                out << a->text();
        return out;
    }
    // Filled by the runner in the order the layouts ran. Only run() empties it, so tests that
    // press keys directly see it grow.
    std::vector<Printed> printed;
};

TEST_F(InvoicePrint, MenusListTheirEntriesInOrderAndHideByTheSettings) {
    // The settings are put in place before the window is opened, and each later change of them is
    // checked on a newly opened window.
    WC().UseSerialNumbers = false;
    WC().UseTillVoucher = false;
    WC().OptQuorelLayouts = false;
    WC().CompanyStatut = QStringLiteral("SARL BRUNAVEL");
    {
        auto w = open();
        const QStringList popup = shown(w->PopMenuPrint);
        EXPECT_EQ(popup.first(), QStringLiteral("Bon de Caisse avec Emballage - F11"));
        EXPECT_EQ(popup.last(), QStringLiteral("Facture Extra"));
        EXPECT_FALSE(popup.contains(QStringLiteral("Bon de Caisse simple - F10")));
        EXPECT_FALSE(popup.contains(QStringLiteral("Facture Quorel")));
        EXPECT_FALSE(popup.contains(QStringLiteral("Listing des N° de série")));
        EXPECT_TRUE(popup.contains(QStringLiteral("Facture Brunavel")));
        EXPECT_TRUE(popup.contains(QStringLiteral("Bon de Livraison  Brunavel")));
        EXPECT_TRUE(popup.contains(QStringLiteral("Bon de Caisse simple avec référence")));
        // The whole list is compared, so a changed order, an extra entry or a lost separator fails
        // too. The popup menu is only sampled by its first, last and some inner captions.
        EXPECT_EQ(shown(w->mnPrint),
                  (QStringList{"Bon de Caisse avec Emballage",
                               "Situation des emballages",
                               "-",
                               "-",
                               "Facture Standard",
                               "Facture en TTC",
                               "-",
                               "Facture Standard avec Références",
                               "Facture Standard avec code à barre",
                               "Bon de chargement",
                               "Bon de chargement - Ticket",
                               "-",
                               "Vers MS Excel",
                               "-",
                               "Facture Extra",
                               "-",
                               "Bon de Livraison",
                               "Bon de Livraison avec Références",
                               "Bon de Livraison avec code à barre",
                               "-",
                               "Bon de Livraison - Format A5"}));
        // The packaging statement opens from here.
        EXPECT_TRUE(w->printAction(QStringLiteral("mnSitEmb"))->isEnabled());
    }
    WC().UseSerialNumbers = true;
    WC().UseTillVoucher = true;
    WC().OptQuorelLayouts = true;
    WC().CompanyStatut = QStringLiteral("sarl brunavel"); // the words match case-sensitively
    auto w = open();
    const QStringList popup = shown(w->PopMenuPrint);
    // The three switches are on now, so the captions that depend on serial numbers, till vouchers
    // and the optional layouts must appear. fromUtf8 is needed for the accents and the degree
    // sign.
    for (const char* caption : {"Bon de Caisse simple - F10", "Bon de Caisse simple en TTC", "Ticket de caisse",
                                "Facture Quorel", "PréImprimé Quorel", "Bon de Livraison Quorel",
                                "Bon de Livraison avec N° de série", "Listing des N° de série"})
        EXPECT_TRUE(popup.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_FALSE(popup.contains(QStringLiteral("Facture Brunavel")));
    // The words themselves are an installation setting.
    WC().CustomerLayoutWords = QStringLiteral("brunavel");
    // The lower-case status that failed to match above matches once the words are lower case as
    // well. The temporary window lives to the end of the whole expression, so its menu is still
    // valid while shown() reads it.
    EXPECT_TRUE(shown(open()->PopMenuPrint).contains(QStringLiteral("Facture Brunavel")));
}

TEST_F(InvoicePrint, EachEntryHandsItsLayoutFieldsTheLayoutKnows) {
    // Every entry of both menus prints the paper its caption names: the two
    // menus' twins print the same layout, with the same prices.
    WC().UseSerialNumbers = true;
    // With the optional entries switched on, the table below can trigger each of them. The three
    // zeros choose the A4 vouchers, the layout TfrmRptTicket and the full-size loading note; other
    // values give other classes, as the later tests show.
    WC().UseTillVoucher = true;
    WC().OptQuorelLayouts = true;
    WC().CompanyStatut = QStringLiteral("BRUNAVEL");
    WC().SlipPaper = 0;
    WC().TicketType = 0;
    WC().LoadingNotePaper = 0;
    auto w = open();
    struct Case {
        const char* entry;
        const char* layout; // nullptr: not a paper of these menus (a window or a workbook)
        // The class alone doesn't identify a paper: mnPrintBL and mnPrintBL_WSerie both run
        // TfrmRptBL and differ in WithSerials, and mnPrintBon and mnPrintBonTTC differ in
        // PricesTTC. Such pairs therefore need the distinguishing field here.
        QStringList fields; // name=value pairs that must be handed over
    };
    const std::vector<Case> cases = {
        {"mnPrintBonWithEmballage", "TfrmRptFact_Consigne", {"IdFact=10"}},
        {"mnPrintBonWithEmballage1", "TfrmRptFact_Consigne", {"IdFact=10"}},
        {"mnSitEmb", nullptr, {}}, // the reports' packaging statement
        {"mnSitEmb1", nullptr, {}},
        {"mnPrintBon", "TfrmRptFact2A4", {"PricesTTC=0", "IdFact=10"}},
        {"mnPrintBon1", "TfrmRptFact2A4", {"PricesTTC=0", "IdFact=10"}},
        {"mnPrintBonTTC", "TfrmRptFact2A4", {"PricesTTC=1", "IdFact=10"}},
        {"mnPrintBonTTC1", "TfrmRptFact2A4", {"PricesTTC=1", "IdFact=10"}},
        {"mnPrintTicket", "TfrmRptTicket", {"IdFact=10"}},
        {"mnPrintTicket1", "TfrmRptTicket", {"IdFact=10"}},
        {"mnPrintBonRef", "TfrmRptFact2A4_Ref", {"PricesTTC=0", "IdFact=10"}},
        {"mnPrintBonCB", "TfrmRptFact2A4_CB", {"PricesTTC=1", "NoFact=000010", "MtVerse=250"}},
        {"mnPrintBon_Charge", "TfrmRptBon_Charge", {"NoFact=000010"}},
        {"mnPrintBon_Charge1", "TfrmRptBon_Charge", {"NoFact=000010"}},
        {"mnPrintBon_Charge_Tkt",
         "TfrmRptBon_Chrg_Tkt",
         {QStringLiteral("DateText=") + FormatDate(QDate::currentDate()), "TimeText=10:20:30"}},
        {"mnPrintBon_Charge_Tkt1", "TfrmRptBon_Chrg_Tkt", {"TimeText=10:20:30"}},
        {"mnPrintFact_Quorel", "TfrmRptFact_Quorel", {"IdFact=10"}},
        {"mnPrintFact_TTC_Quorel", "TfrmRptFact_TTC_Quorel", {"IdFact=10"}},
        {"mnPrintPrempQuorel1", "TfrmRptPreImp_Quorel", {}},
        {"mnPrintFact_Brunavel", "TfrmRptFact_Brunavel", {"IdFact=10"}},
        {"mnPrintBL_Brunavel", "TfrmRptBL_Brunavel", {"IdFact=10", "HeaderTable=FENT"}},
        {"mnPrintFactStd", "TfrmRptFact", {"IdFact=10", "HeaderTable=FENT", "DetailTable=FDET"}},
        {"mnPrintFactStd1", "TfrmRptFact", {"IdFact=10", "HeaderTable=FENT", "DetailTable=FDET"}},
        {"mnPrintFactTTC", "TfrmRptFact_TTC", {"IdFact=10"}},
        {"mnPrintFactTTC1", "TfrmRptFact_TTC", {"IdFact=10"}},
        {"mnPrintFactStd_Ref", "TfrmRptFact_Ref", {"IdFact=10"}},
        {"mnPrintFactStd1_Ref", "TfrmRptFact_Ref", {"IdFact=10"}},
        {"mnPrintFactStd_CB", "TfrmRptFact_CB", {"IdFact=10"}},
        {"mnPrintFactStd1_CB", "TfrmRptFact_CB", {"IdFact=10"}},
        {"mnPrintExcel", nullptr, {}}, // the invoice's workbook
        {"mnPrintExcel1", nullptr, {}},
        {"mnPrintBL_Quorel", "TfrmRptBL_Quorel", {"IdFact=10", "DetailTable=FDET"}},
        {"mnPrintBL_WSerie", "TfrmRptBL", {"WithSerials=1", "DetailTable=FDET"}},
        {"mnPrintBL_WSerie1", "TfrmRptBL", {"WithSerials=1", "DetailTable=FDET"}},
        {"mnPrintList_Serie", "TfrmRptList_Serie", {"IdFact=10", "HeaderTable=FENT"}},
        {"mnPrintList_Serie1", "TfrmRptList_Serie", {"IdFact=10", "HeaderTable=FENT"}},
        {"mnPrintBL", "TfrmRptBL", {"WithSerials=0", "IdFact=10", "HeaderTable=FENT"}},
        {"mnPrintBL1", "TfrmRptBL", {"WithSerials=0", "IdFact=10", "HeaderTable=FENT"}},
        {"mnPrintBL_Sld", "TfrmRptBL_Sld", {"MtVerse=250", "IdFact=10"}},
        {"mnPrintBL_Ref", "TfrmRptBL_Ref", {"IdFact=10"}},
        {"mnPrintBL1_Ref", "TfrmRptBL_Ref", {"IdFact=10"}},
        {"mnPrintBL_TTC", "TfrmRptBL_TTC", {"IdFact=10"}},
        {"mnPrintBL_CB", "TfrmRptBL_CB", {"IdFact=10"}},
        {"mnPrintBL_CB1", "TfrmRptBL_CB", {"IdFact=10"}},
        {"mnPrintBL_A5", "TfrmRptBL_A5", {"NoFact=000010", "MtHT=1000", "ClientName=CLIENT UN - ALGER"}},
        {"mnPrintBL_A5_1", "TfrmRptBL_A5", {"NoFact=000010", "MtHT=1000", "ClientName=CLIENT UN - ALGER"}},
        {"mnPrintFactRoute", nullptr, {}}, // the road invoice's window
        {"mnPrintFactRoute1", nullptr, {}},
    };
    // The table holds every entry of both menus.
    QStringList entries;
    // Entries are gathered from both menus by object name, hidden ones included and separators
    // left out.
    for (QMenu* m : {w->PopMenuPrint, w->mnPrint})
        for (QAction* a : m->actions())
            if (!a->isSeparator()) entries << a->objectName();
    QStringList listed;
    for (const Case& c : cases) listed << QLatin1String(c.entry);
    // Equal counts together with the name check below keep the table complete: an entry added to a
    // menu without a row here fails, and so does a row whose entry was removed.
    EXPECT_EQ(entries.size(), listed.size());
    for (const QString& e : entries) EXPECT_TRUE(listed.contains(e)) << e.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Entries without a layout are in the table just for the count. They are not triggered, as
        // they open a window or a workbook and would record nothing.
        if (!c.layout) continue;
        // Some vouchers may ask whether to print balances. The scripted No answers that question
        // so that the run can't wait for a user.
        MsgBoxScript boxes({mrNo});
        const Printed r = run(*w, c.entry);
        EXPECT_EQ(r.layout, QLatin1String(c.layout));
        for (const QString& f : c.fields) {
            // Splits at the first "=": "IdFact=10" gives the name "IdFact" and the value "10". The
            // second section runs to the end, so a value may itself contain "=".
            const QString name = f.section(QLatin1Char('='), 0, 0);
            // Checked before the value because value() returns an empty string for an unknown
            // name, which would hide a misspelt field behind a plain mismatch.
            ASSERT_TRUE(r.fields.count(name)) << name.toStdString();
            EXPECT_EQ(r.value(name), f.section(QLatin1Char('='), 1)) << name.toStdString();
        }
        // The command line reaches the same layout by its class name, and it
        // takes back every field's text (fields left unset show none) as the same value.
        auto layout = CreateLayout(r.layout);
        ASSERT_TRUE(layout);
        // Round trip on a fresh layout: the recorded text is set by name and must read back
        // unchanged. The "?" stands for a field that has no text, so it can't pass for the
        // expected value.
        for (const auto& [name, text] : r.fields) {
            if (text.isEmpty()) continue;
            EXPECT_TRUE(layout->SetField(name, text)) << name.toStdString();
            EXPECT_EQ(layout->FieldText(name).value_or(QStringLiteral("?")), text) << name.toStdString();
        }
    }
}

TEST_F(InvoicePrint, TillVouchersFollowTheSlipPaper) {
    struct Case {
        int paper;
        // Each cell is one of three outcomes: a class name for a layout that runs, "!" for the
        // message asking for a paper format, and an empty string for nothing printed.
        const char* plain; // layout or "!" for the paper message
        const char* ttc;
        const char* ref; // "" prints nothing, silently
        const char* packaging;
    };
    // Papers 0 and 3 share the A4 layouts. Paper 4 has a ticket for the plain voucher but none for
    // the tax-inclusive one, and 7 stands for a value with no layout. The packaging voucher has
    // just two forms, so whatever isn't A4 gets the A5 one and it never asks for a format.
    const std::vector<Case> cases = {
        {0, "TfrmRptFact2A4", "TfrmRptFact2A4", "TfrmRptFact2A4_Ref", "TfrmRptFact_Consigne"},
        {3, "TfrmRptFact2A4", "TfrmRptFact2A4", "TfrmRptFact2A4_Ref", "TfrmRptFact_Consigne"},
        {1, "TfrmRptFact2A5", "TfrmRptFact2A5", "TfrmRptFact2A5_Ref", "TfrmRptFact_Consigne_A5"},
        {2, "TfrmRptFact2A6", "TfrmRptFact2A6", "", "TfrmRptFact_Consigne_A5"},
        {4, "TfrmRptTicket", "!", "", "TfrmRptFact_Consigne_A5"},
        {7, "!", "!", "", "TfrmRptFact_Consigne_A5"},
    };
    WC().TicketType = 1; // the plain voucher on ticket paper stays the 80 mm ticket
    auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        // Changed while the same window stays open, so the paper has to be read when the entry is
        // triggered and not when the window is built.
        WC().SlipPaper = c.paper;
        for (auto [entry, expected] :
             {std::pair{"mnPrintBon", c.plain}, std::pair{"mnPrintBonTTC", c.ttc}, std::pair{"mnPrintBonRef", c.ref},
              std::pair{"mnPrintBonWithEmballage", c.packaging}}) {
            SCOPED_TRACE(entry);
            // A new script for each entry, so a paper message seen by one check can't have come
            // from an earlier entry.
            MsgBoxScript boxes({mrNo});
            const Printed r = run(*w, entry);
            if (QLatin1String(expected) == QLatin1String("!")) {
                EXPECT_TRUE(printed.empty());
                EXPECT_TRUE(
                    boxes.texts().contains(QStringLiteral("Veuillez sélectionner une format de Bon de caisse !")));
            } else {
                // Also covers the silent case: run() then returns a default Printed whose empty
                // layout equals the empty expectation.
                EXPECT_EQ(r.layout, QLatin1String(expected));
            }
        }
    }
}

TEST_F(InvoicePrint, BalancesQuestionAndNumbersFollowTheSettings) {
    WC().SlipPaper = 1;
    WC().DocNumberFormat = 1;
    auto w = open();
    struct Case {
        const char* entry;
        bool printOld;
        const char* statut;
        // Whether the balances question comes up. The plain and reference vouchers ask when
        // PrintOldBalance is on. The tax-inclusive one asks with it off too, unless the status
        // holds the special words in their exact case, and the packaging voucher asks even with
        // those words.
        bool asks;
    };
    const std::vector<Case> cases = {
        {"mnPrintBon", false, "", false},
        {"mnPrintBon", true, "", true},
        {"mnPrintBonRef", false, "", false},
        {"mnPrintBonRef", true, "", true},
        {"mnPrintBonTTC", false, "", true},
        {"mnPrintBonTTC", false, "STE KALVO", false},
        {"mnPrintBonTTC", false, "STE kalvo", true},
        {"mnPrintBonWithEmballage", false, "STE KALVO", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.statut + (c.printOld ? " old" : ""));
        WC().PrintOldBalance = c.printOld;
        WC().CompanyStatut = QLatin1String(c.statut);
        // The answer is Yes, so a question that was asked shows as PrintBalances=1. An unasked
        // voucher can then print balances only because of the status words, as in the sixth row.
        MsgBoxScript boxes({mrYes});
        const Printed r = run(*w, c.entry);
        EXPECT_EQ(!boxes.calls.empty(), c.asks);
        // Asked: the answer; unasked: the KALVO words print them, else nothing.
        EXPECT_EQ(r.value(QStringLiteral("PrintBalances")),
                  (c.asks || QLatin1String(c.statut) == QLatin1String("STE KALVO")) ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
        // The packaging voucher is left out of the number check; its rows test the question and
        // the balances flag.
        if (QLatin1String(c.entry) != QLatin1String("mnPrintBonWithEmballage")) {
            EXPECT_EQ(r.value(QStringLiteral("NoFact")), QStringLiteral("D0001"));
        }
    }
    // The A5 delivery note keeps the invoice number; the loading note the daily one.
    EXPECT_EQ(run(*w, "mnPrintBL_A5").value(QStringLiteral("NoFact")), QStringLiteral("000010"));
    EXPECT_EQ(run(*w, "mnPrintBon_Charge").value(QStringLiteral("NoFact")), QStringLiteral("D0001"));
    // Both tickets carry the number; the 58 mm one the stored number.
    WC().TicketType = 1;
    EXPECT_EQ(run(*w, "mnPrintTicket").value(QStringLiteral("NoFact")), QStringLiteral("D0001"));
    WC().TicketType = 0;
    const Printed t = run(*w, "mnPrintTicket1");
    EXPECT_EQ(t.layout, QStringLiteral("TfrmRptTicket"));
    // With nothing entered as cash, the ticket is handed the window's whole amount to pay.
    EXPECT_EQ(t.value(QStringLiteral("MtEsp")), w->TotalToPay.toString());
}

TEST_F(InvoicePrint, LoadingNoteMarksTheInvoiceAfterItsPreview) {
    // Invoice 11 gets no line of its own here, so both forms of the loading note must refuse with
    // the same message, one for each entry, and leave the window unmodified.
    addInvoice(11, QStringLiteral("000011"), today());
    {
        auto w = open(11);
        MsgBoxScript boxes;
        run(*w, "mnPrintBon_Charge");
        run(*w, "mnPrintBon_Charge_Tkt1");
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(boxes.texts(), (QStringList{"Aucun article à imprimer !", "Aucun article à imprimer !"}));
        EXPECT_FALSE(w->Modified);
    }
    // Paper 1 turns the loading note into its A5 layout. The ticket form doesn't depend on it and
    // keeps its class.
    WC().LoadingNotePaper = 1;
    denyWrite(QStringLiteral("mnFact")); // a print mark: no write right asked
    auto w = open();
    EXPECT_EQ(run(*w, "mnPrintBon_Charge_Tkt").layout, QStringLiteral("TfrmRptBon_Chrg_Tkt"));
    // The ticket form prints without setting the mark; only the note proper, run next, sets it to
    // 1. COALESCE is there because the column may still be null on an invoice never marked.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(PRINT_B_CHRG, 0) FROM FENT WHERE ID_FACT=10")), 0);
    EXPECT_EQ(run(*w, "mnPrintBon_Charge1").layout, QStringLiteral("TfrmRptBon_Charge_A5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT PRINT_B_CHRG FROM FENT WHERE ID_FACT=10")), 1);
    // The mark is a change to the stored invoice, so the window must report itself modified even
    // though nothing was edited in it.
    EXPECT_TRUE(w->Modified);
}

TEST_F(InvoicePrint, PrintKeysWorkOnlyWhereThePrintButtonDoes) {
    WC().SlipPaper = 0;
    auto w = open();
    // Asserted first: the keys are expected to work only while this button is enabled, so without
    // it the key checks below would mean nothing.
    ASSERT_TRUE(w->btnPrint->isEnabled());
    MsgBoxScript boxes({mrNo});
    // The key goes to the window itself and not through run(), so the record isn't cleared between
    // the two keys. That is why its size is expected to be 1 and then 2.
    QTest::keyClick(w.get(), Qt::Key_F10);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed.back().layout, QStringLiteral("TfrmRptFact2A4"));
    QTest::keyClick(w.get(), Qt::Key_F11);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed.back().layout, QStringLiteral("TfrmRptFact_Consigne"));
    // While a new invoice is typed nothing prints, from keys or menus.
    w->btnNewClick();
    // "I" is the state of an invoice being entered. The asserts that follow make sense only in it,
    // so the test stops here if the button did not lead there.
    ASSERT_EQ(w->EditState, QStringLiteral("I"));
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_FALSE(w->mnPrint->menuAction()->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_F10);
    QTest::keyClick(w.get(), Qt::Key_F11);
    run(*w, "mnPrintFactStd");
    EXPECT_TRUE(printed.empty());
}

TEST_F(InvoicePrint, AVoucherReachesThePreviewOfItsRealLayout) {
    // Takes the recording runner away, so the voucher goes the normal way to the preview window.
    SetLayoutRunner(nullptr);
    WC().SlipPaper = 1;
    auto w = open();
    int pages = 0;
    // The handler is called in place of a user for each modal dialog. It generates the report
    // while the preview still exists, keeps just the page count, and closes the dialog by
    // returning Rejected. If another dialog came up, pages would stay 0 and the last check would
    // fail.
    ModalScript modals({[&pages](QDialog* d) {
        auto* preview = qobject_cast<TfrmPreview*>(d);
        if (preview && preview->Report) pages = int(preview->Report->generate().pages.size());
        return int(QDialog::Rejected);
    }});
    MsgBoxScript boxes;
    w->mnPrintBonClick();
    EXPECT_TRUE(boxes.calls.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // Exactly one modal window, the preview: an additional dialog on the way would lengthen this
    // list.
    EXPECT_EQ(modals.shown, QStringList{QStringLiteral("frmPreview")});
    EXPECT_EQ(pages, 1);
}

} // namespace

// The till tickets of the invoice window print the invoice's lines and what it
// comes to; the 58 mm ticket of an invoice on credit prints no cash handed over
// nor change, and the number the invoice's papers print.
TEST_F(InvoicePrint, TillTicketsPrintTheInvoiceAndNoTenderOnCredit) {
    // Removes the second number while DocNumberFormat still asks for it. The ticket must then fall
    // back on the invoice number, which the check on vNo expects as 000010.
    exec(QStringLiteral("UPDATE FENT SET NOFACT1=NULL WHERE ID_FACT=10"));
    WC().DocNumberFormat = 1;
    std::vector<report::ReportPages> pages;
    // This runner keeps the generated pages instead of the fields, so the tests can read the
    // printed texts. It refers to the local vector, which is declared before the window and so
    // outlives it.
    SetLayoutRunner([&](TRptLayout& l, QWidget*) { pages.push_back(l.Pages()); });
    auto w = open();
    // Formatted once from the window's own total, so both tickets are compared with what the
    // window shows and not with a fixed amount.
    const QString toPay = FormatCurrency(w->TotalToPay).trimmed();
    WC().TicketType = 0;
    w->printAction(QStringLiteral("mnPrintTicket"))->trigger();
    // Checked with ASSERT before the first page is taken, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(pages.size(), 1u);
    const report::Page& p80 = pages[0].pages[0];
    EXPECT_EQ(p80.findNamed(QStringLiteral("lLines"))->text, QStringLiteral("1 Lig."));
    // One line of 1 x 1000 at 19 % gives 1000 + 190 = 1 190.00, so the gross amount on the ticket
    // includes tax.
    EXPECT_EQ(p80.findNamed(QStringLiteral("vBrut"))->text, QStringLiteral("1 190.00"));
    EXPECT_EQ(p80.findNamed(QStringLiteral("vAPayer"))->text, toPay);
    EXPECT_EQ(p80.findNamed(QStringLiteral("vRemise"))->text, QStringLiteral("0.00"));

    WC().TicketType = 1;
    w->printAction(QStringLiteral("mnPrintTicket"))->trigger();
    ASSERT_EQ(pages.size(), 2u);
    const report::Page& p58 = pages[1].pages[0];
    EXPECT_EQ(p58.findNamed(QStringLiteral("vNo"))->text, QStringLiteral("000010"));
    EXPECT_EQ(p58.findNamed(QStringLiteral("lAPayer"))->text, QStringLiteral("A payer :  ") + toPay);
    // The items must be missing from the page, captions as well as amounts. An empty or zero
    // amount would still be found by name and fail.
    for (const char* n : {"lEspCap", "vEsp", "lRenduCap", "vRendu"})
        EXPECT_FALSE(p58.findNamed(QString::fromLatin1(n))) << n;
}

// A counter sale shown in the invoice window is totalled as the counter
// totals it: its lines hold tax-inclusive prices.
TEST_F(InvoicePrint, CounterSaleShowsItsOwnTotalsInTheInvoiceWindow) {
    addHeader(QStringLiteral("FENT"), 11, QStringLiteral("000011"), today(), 1, 2, 1, QStringLiteral("MANAGER"));
    // PRIX_TTC=1 marks the line prices as including tax. Tax is then taken out of them: 1190 /
    // 1.19 = 1000 leaves 190, and 109 / 1.09 = 100 leaves 9. That makes 199.00 of tax in a total
    // of 2 x 595 + 109 = 1 299.00.
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1 WHERE ID_FACT=11"));
    addLine(QStringLiteral("FDET"), 11, 1, "2", "595", "19"); // 1 190.00, of which 190.00 VAT
    addLine(QStringLiteral("FDET"), 11, 2, "1", "109", "9"); // 109.00, of which 9.00 VAT
    auto w = open(11);
    EXPECT_EQ(w->lblTVA->text().trimmed(), QStringLiteral("199.00"));
    EXPECT_EQ(w->lblTTC->text().trimmed(), QStringLiteral("1 299.00"));
    // TotalToPay is compared as a Money value, apart from the label's text, so a right caption
    // over a wrong amount would be noticed.
    EXPECT_EQ(w->TotalToPay, Money(1299));
    // the same lines read as pre-tax: an invoice typed for the counter customer
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=0 WHERE ID_FACT=11"));
    // A new window is opened to read the changed flag. With prices before tax the tax is added on
    // top: 1190 x 0.19 = 226.10 and 109 x 0.09 = 9.81, together 235.91. Two rates are used so that
    // each line has to be taxed at its own.
    auto plain = open(11);
    EXPECT_EQ(plain->lblTVA->text().trimmed(), QStringLiteral("235.91"));
}
