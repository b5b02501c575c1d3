// The company's name on paper: the installation's registered name, or the
// dossier's company name while the installation has none (a new installation),
// on the letterhead and every paper that prints it; the dossier window says
// where the registered name comes from.
#include <QLabel>
#include <gtest/gtest.h>
#include "CounterTestUtil.h"
#include "core/UDossier.h"
#include "printing/RptLayout.h"
#include "support/Rows.h"

namespace {

using CompanyName = CounterDbTest;

// Every layout family that prints the company's name: the A4 invoice and
// its fixed letterhead, the delivery note, the till vouchers, the roll tickets,
// the packaging voucher.
const char* const kLayouts[] = {"TfrmRptFact",    "TfrmRptFact_Quorel", "TfrmRptBL",
                                "TfrmRptFact2A4", "TfrmRptFact2A5",     "TfrmRptFact_Consigne",
                                "TfrmRptTicket",  "TfrmRptTicket_58",   "TfrmRptBL_A5"};

QStringList printed(const char* layout, qint64 id) {
    auto l = CreateLayout(QLatin1String(layout));
    EXPECT_TRUE(l) << layout;
    if (!l) return {};
    l->Unattended = true;
    EXPECT_TRUE(l->SetField(QStringLiteral("IdFact"), QString::number(id))) << layout;
    EXPECT_TRUE(l->DocumentExists()) << layout;
    return l->Pages().allTexts();
}

TEST_F(CompanyName, PapersPrintTheDossiersNameWhileTheRegisteredNameIsEmpty) {
    addInvoice(1, InvoiceHeader(), {Art(9010, "12"), Art(9001, "2")});
    rows::Header(conn(), QStringLiteral("FENT_L"), 1, QStringLiteral("000123"), QDate(2024, 3, 15),
                 {{"ID_CLIENT", 500}, {"MTHT", "1400"}});
    rows::Line(conn(), QStringLiteral("FDET_L"), 1, 1, 9010, "12", "100", {{"TVA", "19"}});
    WorkingContext& wc = WC();
    wc.CompanyName = QStringLiteral("SARL ALPHA DISTRIBUTION");
    struct Case {
        const char* registered;
        const char* expected;
    } cases[] = {{"", "SARL ALPHA DISTRIBUTION"}, {"  ", "SARL ALPHA DISTRIBUTION"}, {"ETS BETA", "ETS BETA"}};
    for (const Case& c : cases) {
        wc.CompanyStatut = QLatin1String(c.registered);
        for (const char* layout : kLayouts) {
            SCOPED_TRACE(std::string(layout) + " / '" + c.registered + "'");
            const QStringList texts = printed(layout, 1);
            EXPECT_TRUE(texts.contains(QLatin1String(c.expected))) << texts.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST_F(CompanyName, DossierWindowSaysWhereTheRegisteredNameComesFrom) {
    TfrmDossier frm;
    ASSERT_TRUE(frm.lStatutSource);
    EXPECT_FALSE(frm.lStatutSource->isHidden());
    EXPECT_TRUE(frm.lStatutSource->text().contains(QStringLiteral("COMPANY_STATUT")));
    EXPECT_TRUE(frm.lStatutSource->text().contains(QStringLiteral("nom du dossier")));
    EXPECT_TRUE(frm.edStatut->isReadOnly());
}

} // namespace
