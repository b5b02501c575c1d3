// The layouts' field table: every layout of the command line is registered
// under its own class name and takes back the text of each field it declares;
// the text forms the fields read, the names and values they refuse, and the
// one choice of a voucher by its paper.
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2_HA.h"
#include "printing/URptFactProf.h"
#include "printing/VoucherChoice.h"

namespace {

using LayoutFields = CounterDbTest;

TEST_F(LayoutFields, EveryLayoutIsItsClassAndTakesBackItsFieldsTexts) {
    const QStringList names = RegisteredLayouts();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto l = CreateLayout(name);
        ASSERT_TRUE(l);
        // Its class, or one of its own family on the dossier's paper (the
        // loading note on A5).
        EXPECT_TRUE(l->inherits(name.toLatin1().constData())) << l->metaObject()->className();
        const QStringList fields = l->FieldNames();
        for (const QString& f : fields) {
            const QString text = l->FieldText(f).value_or(QStringLiteral("?"));
            if (text.isEmpty() || f == QLatin1String("Id")) continue; // unset, or read from the database
            EXPECT_TRUE(l->SetField(f, text)) << f.toStdString();
            EXPECT_EQ(l->FieldText(f), text) << f.toStdString();
        }
    }
}

TEST_F(LayoutFields, TextFormsAndRefusals) {
    struct Case {
        const char* layout;
        const char* name;
        const char* value;
        bool taken;
        const char* shown; // the field's text afterwards (refused and nullptr: not declared)
    };
    const Case cases[] = {
        {"TfrmRptFact2A4", "idfact", " 12 ", true, "12"}, // names ignore case
        {"TfrmRptFact2A4", "IdFact", "x", true, "0"}, // not a number: 0, as ever
        {"TfrmRptFact2A4", "DFact", "05/03/2026", true, "05/03/2026"},
        {"TfrmRptFact2A4", "DFact", "2026-03-05", true, "05/03/2026"},
        {"TfrmRptFact2A4", "HFact", "10:20:30", true, "10:20:30"},
        {"TfrmRptFact2A4", "HFact", "10:20", true, "10:20:00"},
        {"TfrmRptFact2A4", "MtHT", "1234.50", true, "1234.5"},
        {"TfrmRptFact2A4", "MtHT", "12,5", true, "12.5"},
        {"TfrmRptFact2A4", "PrintBalances", "0", true, "0"},
        {"TfrmRptFact2A4", "PrintBalances", "1", true, "1"},
        {"TfrmRptFact2A4", "PrintBalances", "oui", true, "1"},
        {"TfrmRptFact2A4", "ClientName", "  Comptoir ", true, "  Comptoir "}, // texts as given
        {"TfrmRptFact2A4", "Couleur", "rouge", false, nullptr},
        {"TfrmRptFact2A6", "IdChauf", "3", false, nullptr}, // the A6 voucher has no driver
        {"TfrmRptFact2A4_HA", "IdClient", "2", false, nullptr}, // the party is the supplier
        {"TfrmRptFact2A4_HA", "IdFour", "2", true, "2"},
        {"TfrmRptFact2A4_HA", "PrintBalances", "1", false, nullptr},
        {"TfrmRptFact", "HeaderTable", " fent ", true, "FENT"},
        {"TfrmRptFact_Ref", "HeaderTable", "FENT", false, nullptr}, // fixed tables
        {"TfrmRptBL", "WithSerials", "true", true, "1"},
        {"TfrmRptBL", "WithSerials", "0", true, "0"},
        {"TfrmRptFactProf", "TitleSize", "14", true, "14"},
        {"TfrmRptFactProf", "TitleSize", "abc", false, "14"}, // refused: the size stays
        {"TfrmRptFactProf", "TitleSize", "-2", false, "14"},
        {"TfrmRptBC_Client", "Filled", "0", true, "0"},
        {"TfrmRptBC_Client", "Filled", "7", true, "1"},
        {"TfrmRptAvoir", "Id", "7", true, nullptr},
        {"TfrmRptAvoir", "NoFact", nullptr, true, "0007"}, // ... the voucher's number
    };
    std::unique_ptr<TRptLayout> l;
    QString current;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.name);
        if (current != QLatin1String(c.layout)) {
            current = QLatin1String(c.layout);
            l = CreateLayout(current);
            ASSERT_TRUE(l);
        }
        if (c.value) {
            EXPECT_EQ(l->SetField(QLatin1String(c.name), QLatin1String(c.value)), c.taken);
        }
        if (c.shown) {
            EXPECT_EQ(l->FieldText(QLatin1String(c.name)), QLatin1String(c.shown));
        }
        if (!c.taken && !c.shown) { // a name the layout does not declare
            EXPECT_FALSE(l->FieldText(QLatin1String(c.name)).has_value());
        }
    }
    // A refused size leaves the title as it was.
    TfrmRptFactProf prof;
    ASSERT_TRUE(prof.SetField(QStringLiteral("TitleSize"), QStringLiteral("14")));
    EXPECT_FALSE(prof.SetField(QStringLiteral("TitleSize"), QStringLiteral("0")));
    EXPECT_EQ(prof.lProforma->font.pointSizeF(), 14);
    // The purchase voucher's supplier is the party's field.
    TfrmRptFact2A4_HA ha;
    ASSERT_TRUE(ha.SetField(QStringLiteral("SupplierName"), QStringLiteral("FOURNISSEUR DEUX")));
    EXPECT_EQ(ha.ClientName, QStringLiteral("FOURNISSEUR DEUX"));
}

TEST_F(LayoutFields, OneVoucherChoiceByPaper) {
    auto name = [](const std::unique_ptr<TVoucherBase>& v) {
        return v ? QString::fromLatin1(v->metaObject()->className()) : QStringLiteral("-");
    };
    struct Case {
        int paper;
        const char* plain;
        const char* ref;
        const char* purchase;
        const char* packaging;
    };
    const Case cases[] = {
        {PaperA4, "TfrmRptFact2A4", "TfrmRptFact2A4_Ref", "TfrmRptFact2A4_HA", "TfrmRptFact_Consigne"},
        {PaperLetter, "TfrmRptFact2A4", "TfrmRptFact2A4_Ref", "TfrmRptFact2A4_HA", "TfrmRptFact_Consigne"},
        {PaperA5, "TfrmRptFact2A5", "TfrmRptFact2A5_Ref", "TfrmRptFact2A5_HA", "TfrmRptFact_Consigne_A5"},
        {PaperA6, "TfrmRptFact2A6", "-", "-", "TfrmRptFact_Consigne_A5"},
        {PaperTicket, "-", "-", "-", "TfrmRptFact_Consigne_A5"},
        {9, "-", "-", "-", "TfrmRptFact_Consigne_A5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        EXPECT_EQ(name(VoucherForPaper(c.paper)), QLatin1String(c.plain));
        EXPECT_EQ(name(VoucherForPaper(c.paper, VoucherSide::Sales, VoucherForm::Ref)), QLatin1String(c.ref));
        EXPECT_EQ(name(VoucherForPaper(c.paper, VoucherSide::Purchase)), QLatin1String(c.purchase));
        EXPECT_EQ(QString::fromLatin1(PackagingVoucherForPaper(c.paper)->metaObject()->className()),
                  QLatin1String(c.packaging));
    }
}

} // namespace
