// The sales-analysis windows on small dossiers worked out by hand: absent
// customers (each kind, each deletion refusal, the default customer), sales
// with margin (the time window, an operator, invoice discounts, credit-note and
// text lines, the margin question), the chosen customers' turnover (opening
// period, add and remove, a new period, the write right) and the lines by
// quantity.
#include <QCheckBox>
#include <QComboBox>
#include "ui/DateField.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include "FinanceTestUtil.h"
#include "finance/UCaByClient.h"
#include "finance/UEtat_Clt_Abs.h"
#include "finance/UEtat_VT_Qte.h"
#include "finance/UEtat_Vente_Art.h"
#include "money/Figures.h"
#include "money/GlobalSituation.h"
#include "reports/URptSoldeClient.h"
#include "support/ListingRun.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace fintest;

namespace {

class SalesAnalysisWindows : public FinanceTest {
protected:
    void SetUp() override {
        FinanceTest::SetUp();
        SetLocaleFormats();
        rows::Article(conn(), 10, QStringLiteral("EAU"), {{QStringLiteral("ID_FAM"), 1}});
        rows::Article(conn(), 20, QStringLiteral("THON"), {{QStringLiteral("ID_FAM"), 2}});
        rows::Insert(conn(), QStringLiteral("FFAM"),
                     {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("LIBELLE"), QStringLiteral("BOISSONS")}});
        rows::Insert(conn(), QStringLiteral("FFAM"),
                     {{QStringLiteral("ID_FAM"), 2}, {QStringLiteral("LIBELLE"), QStringLiteral("CONSERVES")}});
        // the insert trigger numbers the families: they take the ids wanted here
        exec(QStringLiteral("UPDATE FFAM SET ID_FAM = 1 WHERE LIBELLE = 'BOISSONS'"));
        exec(QStringLiteral("UPDATE FFAM SET ID_FAM = 2 WHERE LIBELLE = 'CONSERVES'"));
    }
    void invoice(int id, const QDate& d, int client, int avoir, const char* ht, const char* rem = "0",
                 const char* rate = "0") {
        rows::Header(conn(), QStringLiteral("FENT"), id, QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0')), d,
                     {{QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("MP"), 0},
                      {QStringLiteral("AVOIR"), avoir},
                      {QStringLiteral("REMISE"), QString::fromLatin1(rate)},
                      {QStringLiteral("MTHT"), QString::fromLatin1(ht)},
                      {QStringLiteral("MTTVA"), QStringLiteral("0")},
                      {QStringLiteral("MTREMISE"), QString::fromLatin1(rem)},
                      {QStringLiteral("MTTMB"), QStringLiteral("0")},
                      {QStringLiteral("MT_TH"), QStringLiteral("0")}});
    }
    void line(int fact, int num, int art, const char* qte, const char* pu, const char* pha = "0", const char* rem = "0",
              const char* ctl = "1") {
        rows::Line(conn(), QStringLiteral("FDET"), fact, num, art, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("REMISE"), QString::fromLatin1(rem)},
                    {QStringLiteral("TVA"), QStringLiteral("0")},
                    {QStringLiteral("P_HA"), QString::fromLatin1(pha)},
                    {QStringLiteral("CTL"), QString::fromLatin1(ctl)}});
    }
    void ticket(int id, const QDate& d, const QTime& t, int vendor, const QString& client = QString()) {
        rows::Ticket(conn(), id, d,
                     {{QStringLiteral("HFACT"), t},
                      {QStringLiteral("ID_VENDOR"), vendor},
                      {QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("MT_ESP"), QStringLiteral("0")}});
    }
    void ticketLine(int fact, int num, int art, const char* qte, const char* pu, const char* pha) {
        rows::Insert(conn(), QStringLiteral("FDET_CS"),
                     {{QStringLiteral("ID_FACT"), fact},
                      {QStringLiteral("NUM"), num},
                      {QStringLiteral("ID_ART"), art},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("P_UNIT"), QString::fromLatin1(pu)},
                      {QStringLiteral("P_HA"), QString::fromLatin1(pha)}});
    }
    static QStringList column(const TDBGrid* g, const QString& field) {
        QStringList l;
        const UQueryModel* m = g->queryModel();
        for (int r = 0; m && r < m->rowCount(); ++r) l << m->displayText(r, m->fieldIndex(field)).trimmed();
        return l;
    }
    static QString date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
};

} // namespace

TEST_F(SalesAnalysisWindows, AbsentCustomersOfEachKind) {
    // ALPHA (7): a credit note only; GAMMA (8): a payment only; DELTA (9): a
    // till ticket only (he bought at the counter); OMEGA (11): nothing
    rows::Client(conn(), 9, QStringLiteral("DELTA"));
    rows::Client(conn(), 11, QStringLiteral("OMEGA"));
    invoice(1, day(3, 5), 7, -1, "-50");
    payment(PaymentsOf(true), 1, 8, day(3, 6), QStringLiteral("10"));
    ticket(1, day(3, 7), QTime(10, 0), 1, QStringLiteral("9"));
    TfrmEtat_Clt_Abs w;
    w.edDate_D->setText(date(day(3, 1)));
    w.edDate_F->setText(date(day(3, 31)));
    struct Case {
        int kind;
        QStringList names;
    } cases[] = {
        {TfrmEtat_Clt_Abs::NotBought, {"GAMMA", "OMEGA"}},
        {TfrmEtat_Clt_Abs::NotPaid, {"ALPHA", "DELTA", "OMEGA"}},
        {TfrmEtat_Clt_Abs::Neither, {"OMEGA"}},
        {TfrmEtat_Clt_Abs::NoKind, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        w.cmbType->setCurrentIndex(c.kind);
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(column(w.grdClient, QStringLiteral("NOM")), c.names);
    }
    // a period that runs backwards is refused
    MsgBoxScript boxes;
    w.edDate_D->setText(date(day(12, 31)));
    w.edDate_F->setText(date(day(1, 1)));
    EXPECT_FALSE(w.Display());
    EXPECT_EQ(boxes.texts(), QStringList({"La date de fin est inférieure à la date de début !"}));
}

TEST_F(SalesAnalysisWindows, DeletingAnAbsentCustomerIsRefusedWhileAnythingNamesIt) {
    rows::Client(conn(), 10, QStringLiteral("VENTE AU COMPTOIR"));
    rows::Client(conn(), 11, QStringLiteral("OMEGA"));
    invoice(1, day(1, 5), 7, 1, "50");
    payment(PaymentsOf(true), 1, 8, day(1, 6), QStringLiteral("10"));
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_CLIENT_DEF = 11"));
    WC().DefaultClientId = 11;
    TfrmEtat_Clt_Abs w;
    w.edDate_D->setText(date(day(3, 1)));
    w.edDate_F->setText(date(day(3, 31)));
    w.cmbType->setCurrentIndex(TfrmEtat_Clt_Abs::NotBought);
    ASSERT_TRUE(w.Display());
    auto select = [&](const QString& name) {
        const int row = column(w.grdClient, QStringLiteral("NOM")).indexOf(name);
        ASSERT_GE(row, 0);
        w.grdClient->setCurrentRowIndex(row);
    };
    const qint64 before = scalar(QStringLiteral("SELECT COUNT(*) FROM FCL"));
    for (const char* name : {"VENTE AU COMPTOIR", "ALPHA", "GAMMA"}) {
        SCOPED_TRACE(name);
        select(QString::fromLatin1(name));
        MsgBoxScript boxes;
        EXPECT_FALSE(w.DeleteCurrent());
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), before);
    }
    // without the write right of the window nothing is asked nor deleted
    denyWrite(QStringLiteral("mnCltAbs"));
    select(QStringLiteral("OMEGA"));
    {
        MsgBoxScript boxes;
        EXPECT_FALSE(RunAction([&] { w.DeleteCurrent(); }));
        EXPECT_EQ(boxes.texts(), QStringList({kDenied}));
    }
    exec(QStringLiteral("DELETE FROM T_SECUR"));
    // the default customer: its question, the deletion's, then the reset
    MsgBoxScript boxes({mrYes, mrYes});
    EXPECT_TRUE(w.DeleteCurrent());
    EXPECT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 11")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CLIENT_DEF FROM T_PARAMS")), -1);
    EXPECT_EQ(WC().DefaultClientId, -1);
    EXPECT_FALSE(column(w.grdClient, QStringLiteral("NOM")).contains(QStringLiteral("OMEGA")));
}

TEST_F(SalesAnalysisWindows, SalesWithMarginTimeWindowOperatorDiscountsAndColours) {
    const QDate d1 = day(3, 1), d2 = day(3, 2);
    for (int v : {1, 2})
        rows::Insert(conn(), QStringLiteral("T_VENDORS"),
                     {{QStringLiteral("ID_VENDOR"), v},
                      {QStringLiteral("NOM"), QStringLiteral("VENDEUR %1").arg(v)},
                      {QStringLiteral("PRENOM"), QStringLiteral("X")}});
    // tickets: 07:30 (before the window), 09:00 vendor 1, 23:59:30 on the last day, 12:00 vendor 2
    ticket(1, d1, QTime(7, 30), 1);
    ticketLine(1, 1, 10, "5", "100", "60");
    ticket(2, d1, QTime(9, 0), 1);
    ticketLine(2, 1, 10, "2", "100", "60");
    ticket(3, d2, QTime(23, 59, 30), 1);
    ticketLine(3, 1, 10, "9", "100", "60");
    ticket(4, d2, QTime(12, 0), 2);
    ticketLine(4, 1, 20, "1", "50", "50");
    // invoices: rate 10 on top of the lines' own (its discount amount differs);
    // a rate equal to the amount is not applied; a credit note; a text line
    invoice(1, d1, 7, 1, "1000", "250", "10");
    line(1, 1, 10, "10", "100", "60", "5");
    line(1, 2, -1, "0", "0", "0", "0", "2");
    invoice(2, d2, 7, 1, "200", "10", "10");
    line(2, 1, 20, "4", "50", "40");
    invoice(3, d2, 7, -1, "-100");
    line(3, 1, 10, "-1", "100", "60");

    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(d1));
    w.edDateF->setText(date(d2));
    w.edTimeD->setText(QStringLiteral("08:00"));
    w.edTimeF->setText(QStringLiteral("23:59"));
    w.chkIncNardex->setChecked(false);
    ASSERT_TRUE(w.Display());
    // tickets only: EAU 2 (the 07:30 and 23:59:30 tickets left out), THON 1
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("DESIG")), QStringList({"EAU", "THON"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("QTE")), QStringList({"2.00", "1.00"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("MARGE")), QStringList({"80.00", "0.00"}));
    EXPECT_EQ(w.RowColor(1), QColor(255, 216, 176));
    // one operator
    w.cmbVendor->setCurrentIndex(w.cmbVendor->findData(2));
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("DESIG")), QStringList({"THON"}));
    // with the invoices: EAU 10 x 100 less 5 %, then less the invoice's 10 %
    // (compounded as the invoice does: 950 less 95 = 855), less the credit
    // note's 100
    w.cmbVendor->setCurrentIndex(0);
    w.chkIncNardex->setChecked(true);
    EXPECT_FALSE(w.cmbVendor->isEnabled());
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("ID_ART")), QStringList({"10", "20", "-1", "10", "20"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")),
              QStringList({"200.00", "50.00", "0.00", "755.00", "200.00"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_HA")),
              QStringList({"120.00", "50.00", "0.00", "540.00", "160.00"}));
    EXPECT_EQ(w.TotVT, Money(1205));
    EXPECT_EQ(w.TotHA, Money(870));
    EXPECT_EQ(w.pnlM->text(), QStringLiteral("335.00"));
    // a bad time gets its message and builds nothing
    w.edTimeF->setText(QStringLiteral("25:99"));
    MsgBoxScript boxes;
    EXPECT_FALSE(w.Display());
    EXPECT_EQ(boxes.texts(), QStringList({"Heure fin incorrecte !"}));
}

// The invoice lines are summed by article in the database: each line still
// counts rounded to the cent, as when it took a row of the work table (two
// lines of 0.0125 make 0.02, not 0.03).
TEST_F(SalesAnalysisWindows, SalesWithMarginRoundEachInvoiceLineToTheCent) {
    const QDate d = day(3, 1);
    invoice(1, d, 7, 1, "0.02");
    line(1, 1, 10, "0.125", "0.10", "0.10");
    line(1, 2, 10, "0.125", "0.10", "0.10");
    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(d));
    w.edDateF->setText(date(d));
    w.chkIncNardex->setChecked(true);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("QTE")), QStringList({"0.26"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")), QStringList({"0.02"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_HA")), QStringList({"0.02"}));
    EXPECT_EQ(w.TotVT, Money::fromString(QStringLiteral("0.02")));

    // The line's amount by the sales lines' rule (3 x 3.35 less 10 %: 3.01 a
    // unit, 9.03), then the invoice's 5 % of it cut to the cent (0.45): 8.58,
    // where the two rates added made 3 x 3.35 x 85 % = 8.54.
    const QDate d2 = day(3, 2);
    invoice(2, d2, 7, 1, "10.05", "1.47", "5");
    line(2, 1, 20, "3", "3.35", "0", "10");
    w.edDateD->setText(date(d2));
    w.edDateF->setText(date(d2));
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")), QStringList({"8.58"}));
}

// The designations are put on the grouped rows and the rows ordered in the
// window: the order must stay the engine's own ORDER BY over the column
// (blanks, control and accented characters, equal and missing designations);
// a line without prices counts 0.
TEST_F(SalesAnalysisWindows, SalesWithMarginOrdersDesignationsAsTheEngine) {
    const QDate d = day(3, 1);
    ticket(1, d, QTime(9, 0), 1);
    const QStringList desigs = {QStringLiteral("AB"),
                                QStringLiteral(" AB"),
                                QStringLiteral("AB "),
                                QStringLiteral("AB\tC"),
                                QStringLiteral("AB\t"),
                                QStringLiteral("E"),
                                QStringLiteral("a"),
                                QStringLiteral("z"),
                                QString::fromUtf8("\u20ac"),
                                QString::fromUtf8("\u0152"),
                                QString::fromUtf8("é"),
                                QString::fromUtf8("ÿ"),
                                QString(),
                                QStringLiteral("AB"),
                                QStringLiteral("SANS")};
    for (int i = 0; i < desigs.size(); ++i) {
        rows::Article(conn(), 100 + i, desigs[i]);
        ticketLine(1, i + 1, 100 + i, "1", "10", "4");
    }
    exec(QStringLiteral("UPDATE FART SET DESIG = NULL WHERE DESIG = 'SANS'"));
    // an article the catalogue does not hold, sold without prices
    rows::Insert(conn(), QStringLiteral("FDET_CS"),
                 {{QStringLiteral("ID_FACT"), 1},
                  {QStringLiteral("NUM"), 99},
                  {QStringLiteral("ID_ART"), 999},
                  {QStringLiteral("QTE"), QStringLiteral("2")},
                  {QStringLiteral("P_UNIT"), QVariant()},
                  {QStringLiteral("P_HA"), QVariant()}});
    QStringList ids, shown;
    {
        fb::Query q(conn(),
                    QStringLiteral("SELECT L.ID_ART, TRIM(A.DESIG) FROM FDET_CS L LEFT JOIN FART A ON "
                                   "A.ID_ART = L.ID_ART ORDER BY A.DESIG, L.ID_ART"));
        for (q.Open(); !q.Eof(); q.Next()) {
            ids << q.FieldByIndex(0).AsString();
            shown << q.FieldByIndex(1).AsString();
        }
    }
    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(d));
    w.edDateF->setText(date(d));
    w.chkIncNardex->setChecked(false);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("ID_ART")), ids);
    QStringList desigShown; // untrimmed: a tab stays
    const UQueryModel* m = w.grdEtatVente_Art->queryModel();
    for (int r = 0; r < m->rowCount(); ++r) desigShown << m->fieldValue(r, QStringLiteral("DESIG")).toString();
    EXPECT_EQ(desigShown, shown);
    const int unknown = int(ids.indexOf(QStringLiteral("999")));
    ASSERT_GE(unknown, 0);
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("QTE"))[unknown], QStringLiteral("2.00"));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT"))[unknown], QStringLiteral("0.00"));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("MARGE"))[unknown], QStringLiteral("0.00"));
    EXPECT_EQ(w.TotVT, Money(150));
    EXPECT_EQ(w.TotHA, Money(60));
}

TEST_F(SalesAnalysisWindows, MarginQuestionDecidesTheCostColumnsOfThePrintout) {
    ticket(1, day(3, 1), QTime(9, 0), 1);
    ticketLine(1, 1, 10, "2", "100", "60");
    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(day(3, 1)));
    w.edDateF->setText(date(day(3, 1)));
    w.chkIncNardex->setChecked(false);
    ASSERT_TRUE(w.Display());
    for (int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer);
        std::optional<report::ReportPages> pages;
        SetLayoutRunner([&pages](TRptLayout& l, QWidget*) { pages = l.Pages(); });
        MsgBoxScript boxes({answer});
        w.Print();
        SetLayoutRunner(nullptr);
        ASSERT_TRUE(pages.has_value());
        const QStringList texts = pages->pages.front().texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Total Ventes")));
        EXPECT_EQ(texts.contains(QStringLiteral("Total Achats")), answer == mrYes);
        // the grid shows its columns again afterwards
        EXPECT_FALSE(w.grdEtatVente_Art->isColumnHidden(w.grdEtatVente_Art->columnOfField(QStringLiteral("MARGE"))));
    }
}

TEST_F(SalesAnalysisWindows, ChosenCustomersTurnoverAddRemoveAndNewPeriod) {
    invoice(1, day(1, 10), 7, 1, "500");
    invoice(2, day(1, 20), 7, -1, "-100");
    invoice(3, day(1, 15), 8, 1, "300");
    {
        TfrmCaByClient w;
        EXPECT_EQ(w.edDateD->date(), day(1, 1));
        EXPECT_EQ(w.ChosenCount(), 0);
        EXPECT_FALSE(w.btnRetire->isEnabled());
        w.edDateD->setDate(day(1, 1));
        w.edDateF->setDate(day(1, 31));
        w.SearchName(QStringLiteral("gam"));
        EXPECT_EQ(w.grdClient->fieldValue(QStringLiteral("NOM")).toString().trimmed(), QStringLiteral("GAMMA"));
        w.SearchName(QStringLiteral("al"));
        w.AddCustomer();
        // the credit note deducted
        EXPECT_EQ(w.Total(), Money(400));
        w.AddAll();
        EXPECT_EQ(w.ChosenCount(), 2);
        EXPECT_EQ(w.AvailableCount(), 0);
        EXPECT_EQ(w.Total(), Money(700));
        // committed: the other workstation sees them
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_CA_CLIENT")), 2);
    }
    // opened again: the period of the first chosen customer by name
    TfrmCaByClient w;
    EXPECT_EQ(w.edDateF->date(), day(1, 31));
    // a new period: GAMMA has no invoice then and gets an empty amount
    w.edDateD->setDate(day(1, 12));
    w.edDateF->setDate(day(1, 31));
    w.NewPeriod();
    EXPECT_EQ(w.Total(), Money(-100 + 300));
    w.edDateD->setDate(day(1, 1));
    w.edDateF->setDate(day(1, 14));
    w.NewPeriod();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_CA_CLIENT WHERE MT_CA IS NULL")), 1);
    EXPECT_EQ(w.Total(), Money(500));
    // without the right nothing changes
    denyWrite(QStringLiteral("mnCaClient"));
    {
        MsgBoxScript boxes({mrYes});
        EXPECT_FALSE(RunAction([&] { w.RemoveAll(); }));
        EXPECT_EQ(boxes.texts(), QStringList({kDenied}));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_CA_CLIENT")), 2);
    }
    exec(QStringLiteral("DELETE FROM T_SECUR"));
    w.grdCaClient->setCurrentRowIndex(0);
    w.RemoveCustomer();
    EXPECT_EQ(w.ChosenCount(), 1);
    MsgBoxScript boxes({mrYes});
    w.RemoveAll();
    EXPECT_EQ(w.ChosenCount(), 0);
    EXPECT_EQ(w.AvailableCount(), 2);
}

TEST_F(SalesAnalysisWindows, LinesByQuantityWithSignedBoundsAndFamily) {
    invoice(1, day(3, 5), 7, 1, "0");
    line(1, 1, 10, "10", "1");
    line(1, 2, 20, "12", "1");
    line(1, 3, -1, "0", "0", "0", "0", "2");
    line(1, 4, 20, "0", "1");
    invoice(2, day(4, 5), 7, 1, "0");
    line(2, 1, 20, "12", "1");
    invoice(3, day(3, 6), 7, -1, "0");
    line(3, 1, 10, "-5", "1");
    // the till's lines are sales too: 10 on a ticket of the period, 10 on one after it
    ticket(1, day(3, 7), QTime(9, 0), 1);
    ticketLine(1, 1, 10, "10", "1", "0");
    ticket(2, day(4, 1), QTime(9, 0), 1);
    ticketLine(2, 1, 10, "10", "1", "0");
    TfrmEtat_VT_Qte w;
    w.DateDeb->setText(date(day(3, 1)));
    w.DateFin->setText(date(day(3, 31)));
    struct Case {
        const char* min;
        const char* max; // empty: the maximum follows the minimum
        int fam;
        int rows;
    } cases[] = {
        // the text line of invoice 1 (quantity 0, no article) sells nothing
        {"10", "", -1, 2},   {"0", "", -1, 1},    {"0", "", 2, 1},
        {"-4", "20", -1, 4}, {"-5", "20", -1, 5}, {"12", "", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " " + c.max + " " + std::to_string(c.fam));
        w.edQteMin->setText(QString::fromLatin1(c.min));
        EXPECT_EQ(w.edQteMax->text(), QString::fromLatin1(c.min));
        if (*c.max) w.edQteMax->setText(QString::fromLatin1(c.max));
        w.cmbFam->setCurrentIndex(w.cmbFam->findData(c.fam));
        MsgBoxScript boxes;
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(w.RowCount(), c.rows);
        EXPECT_TRUE(w.btnPrint->isEnabled());
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    // Criteria that select nothing say so; bounds the wrong way round are refused.
    {
        MsgBoxScript boxes;
        w.edQteMin->setText(QStringLiteral("7"));
        w.cmbFam->setCurrentIndex(w.cmbFam->findData(-1));
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(w.RowCount(), 0);
        EXPECT_EQ(
            boxes.texts(),
            QStringList{QStringLiteral("Aucune ligne de vente de la période n'a une quantité comprise entre 7 et 7.")});
    }
    // Bounds left empty bound nothing: every line sold in the period (the
    // text line of invoice 1 sells nothing); one bound alone bounds one side.
    {
        struct Open {
            const char *min, *max;
            int rows;
        } open[] = {{"", "", 5}, {"0", "", 4}, {"", "0", 2}};
        w.cmbFam->setCurrentIndex(w.cmbFam->findData(-1));
        for (const Open& o : open) {
            SCOPED_TRACE(std::string("[") + o.min + "] [" + o.max + "]");
            w.edQteMin->setText(QString::fromLatin1(o.min));
            w.edQteMax->setText(QString::fromLatin1(o.max));
            MsgBoxScript boxes;
            ASSERT_TRUE(w.Display());
            EXPECT_EQ(w.RowCount(), o.rows);
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QStringLiteral(" / ")).toStdString();
        }
        // the quantities in one text, two decimals at least
        const QAbstractItemModel* m = w.grdInventVT_Qte->model();
        int qte = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Qtés vendues")) qte = c;
        ASSERT_GE(qte, 0);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r) shown << m->index(r, qte).data().toString();
        shown.sort();
        EXPECT_EQ(shown, (QStringList{QStringLiteral("-5.00"), QStringLiteral("0.00")}));
        w.edQteMin->clear();
        w.edQteMax->setText(QStringLiteral("-6"));
        MsgBoxScript boxes;
        ASSERT_TRUE(w.Display());
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("Aucune ligne de vente de la période n'a une quantité d'au plus -6.")});
    }
    {
        MsgBoxScript boxes;
        w.edQteMin->setText(QStringLiteral("8"));
        w.edQteMax->setText(QStringLiteral("2"));
        EXPECT_FALSE(w.Display());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("La quantité max est inférieure à la quantité min !")});
    }
}

// A ticket line counts by the sales lines' rule, as the ticket's own total
// counts it: its amount cut to the cent (two lines of 0.0125 make 0.02), then
// the tax it holds taken off (the sale beside the purchase cost is pre-tax);
// the totals are those of the rows. So does a counter sale's line.
TEST_F(SalesAnalysisWindows, SalesWithMarginReadTicketAndCounterLinesByTheSalesLinesRule) {
    const QDate d = day(3, 1);
    ticket(1, d, QTime(9, 0), 1);
    ticketLine(1, 1, 10, "0.125", "0.10", "0.05");
    ticketLine(1, 2, 10, "0.125", "0.10", "0.05");
    ticket(2, d, QTime(9, 30), 1);
    ticketLine(2, 1, 20, "0.333", "1.00", "0.50");
    // 119.00 tax included at 19 %: 100.00 of sale for 60.00 of cost
    rows::Article(conn(), 30, QStringLiteral("HUILE"), {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("TVA"), 19}});
    ticket(3, d, QTime(10, 0), 1);
    ticketLine(3, 1, 30, "1", "119.00", "60.00");
    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(d));
    w.edDateF->setText(date(d));
    w.edTimeD->setText(QStringLiteral("08:00"));
    w.edTimeF->setText(QStringLiteral("23:59"));
    w.chkIncNardex->setChecked(false);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("DESIG")), QStringList({"EAU", "HUILE", "THON"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("QTE")), QStringList({"0.25", "1.00", "0.33"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")), QStringList({"0.02", "100.00", "0.33"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_HA")), QStringList({"0.01", "60.00", "0.17"}));
    EXPECT_EQ(w.TotVT, Money::fromString(QStringLiteral("100.35")));
    EXPECT_EQ(w.TotHA, Money::fromString(QStringLiteral("60.18")));
    EXPECT_EQ(w.pnlM->text(), QStringLiteral("40.17"));

    // a counter sale of the same oil among the invoices: its pre-tax amount
    invoice(1, d, 7, 1, "100.00");
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC = 1, MTTVA = 19 WHERE ID_FACT = 1"));
    rows::Line(conn(), QStringLiteral("FDET"), 1, 1, 30, QStringLiteral("1"), QStringLiteral("119.00"),
               {{QStringLiteral("TVA"), QStringLiteral("19")},
                {QStringLiteral("P_HA"), QStringLiteral("60.00")},
                {QStringLiteral("CTL"), QStringLiteral("1")}});
    w.chkIncNardex->setChecked(true);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("DESIG")), QStringList({"EAU", "HUILE", "THON", "HUILE"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")).value(3), QStringLiteral("100.00"));
    EXPECT_EQ(w.TotVT, Money::fromString(QStringLiteral("200.35")));
}

// A ticket line's own rate counts; a line without one takes its article's, and
// a line of an article the catalogue no longer holds none. Lines alike are
// counted together, each still at its own pre-tax amount.
TEST_F(SalesAnalysisWindows, SalesWithMarginTakeTheLineRateElseTheArticles) {
    const QDate d = day(3, 1);
    rows::Article(conn(), 30, QStringLiteral("HUILE"), {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("TVA"), 19}});
    ticket(1, d, QTime(9, 0), 1);
    ticketLine(1, 1, 30, "1", "119.00", "60.00"); // at 9 %: 119.00 - 9.82
    ticketLine(1, 2, 30, "1", "119.00", "60.00"); // the article's 19 %: 100.00, twice
    ticketLine(1, 3, 30, "1", "119.00", "60.00");
    ticketLine(1, 4, 998, "1", "50.00", "20.00"); // no rate at all
    exec(QStringLiteral("UPDATE FDET_CS SET TVA = 9 WHERE NUM = 1"));
    TfrmEtat_Vente_Art w;
    w.edDateD->setText(date(d));
    w.edDateF->setText(date(d));
    w.edTimeD->setText(QStringLiteral("08:00"));
    w.edTimeF->setText(QStringLiteral("23:59"));
    w.chkIncNardex->setChecked(false);
    ASSERT_TRUE(w.Display());
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("ID_ART")), QStringList({"998", "30"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("QTE")), QStringList({"1.00", "3.00"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_VT")), QStringList({"50.00", "309.18"}));
    EXPECT_EQ(column(w.grdEtatVente_Art, QStringLiteral("TOT_HA")), QStringList({"20.00", "180.00"}));
    EXPECT_EQ(w.TotVT, Money::fromString(QStringLiteral("359.18")));
}

// One shop, each window beside the listing that speaks of the same thing:
// ALPHA (7) bought 500.00 on an invoice, gave back 100.00 on a credit note,
// got a financial credit note of 30.00 on credit and bought 50.00 at the
// counter on the period's last day; GAMMA (8) bought only at the counter,
// 20.00 on the 5th. January's turnover: ALPHA 420.00, GAMMA 20.00.
TEST_F(SalesAnalysisWindows, TheAnalysesWindowsGiveTheListingsFigures) {
    invoice(1, day(1, 10), 7, 1, "500");
    invoice(2, day(1, 20), 7, -1, "-100");
    rows::Header(conn(), QStringLiteral("FENT_AF"), 1, QStringLiteral("00001"), day(1, 15),
                 {{QStringLiteral("ID_CLIENT"), 7},
                  {QStringLiteral("AVOIR"), -1},
                  {QStringLiteral("MP"), 2},
                  {QStringLiteral("MTHT"), QStringLiteral("-30")},
                  {QStringLiteral("MTTVA"), QStringLiteral("0")}});
    payment(PaymentsOf(true), 1, 7, day(1, 15), QStringLiteral("30"), QStringLiteral("AF00001"));
    ticket(1, day(1, 31), QTime(18, 0), 1, QStringLiteral("7"));
    ticket(2, day(1, 5), QTime(9, 0), 1, QStringLiteral("8"));
    exec(QStringLiteral("UPDATE FENT_CS SET MT_CHQ = 0, MT_REM = 0, MT_ESP = IIF(ID_FACT = 1, 50, 20)"));
    const QDate from = day(1, 1), to = day(1, 31);

    // The catalogue's turnover recap, and the window over the same period.
    TFrmRptSoldeClient recap;
    recap.Mode = QStringLiteral("CA");
    recap.DateD = from;
    recap.DateF = to;
    ASSERT_TRUE(RunListingHeadless(recap).has_value());
    EXPECT_EQ(recap.Total(QStringLiteral("SOLDE")), Money(440));
    {
        TfrmCaByClient w;
        w.edDateD->setDate(from);
        w.edDateF->setDate(to);
        w.SearchName(QStringLiteral("al"));
        w.AddCustomer();
        EXPECT_EQ(w.Total(), Money(420));
        w.AddAll();
        EXPECT_EQ(w.Total(), recap.Total(QStringLiteral("SOLDE")));
        // a new period: the last day's ticket alone
        w.edDateD->setDate(to);
        w.NewPeriod();
        EXPECT_EQ(scalar(QStringLiteral("SELECT MT_CA FROM T_CA_CLIENT WHERE ID_CLIENT = 7")), 50);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_CA_CLIENT WHERE MT_CA IS NULL")), 1);
    }

    // Absent customers: both bought in January, neither in February.
    TfrmEtat_Clt_Abs absent;
    absent.cmbType->setCurrentIndex(TfrmEtat_Clt_Abs::NotBought);
    absent.edDate_D->setText(date(from));
    absent.edDate_F->setText(date(to));
    ASSERT_TRUE(absent.Display());
    EXPECT_EQ(column(absent.grdClient, QStringLiteral("NOM")), QStringList());
    absent.edDate_D->setText(date(day(2, 1)));
    absent.edDate_F->setText(date(day(2, 28)));
    ASSERT_TRUE(absent.Display());
    EXPECT_EQ(column(absent.grdClient, QStringLiteral("NOM")), QStringList({"ALPHA", "GAMMA"}));

    // The global situation's receivables at the period's last day: each
    // customer's balance as the statement closes it (his tickets paid when
    // made, the day's too).
    Figures f(conn(), year());
    const GlobalSituation s = ComputeGlobalSituation(conn(), to);
    EXPECT_EQ(
        s.receivables.total,
        f.PartyBalanceAt(PartySide::Customer, 7, to, QTime()) + f.PartyBalanceAt(PartySide::Customer, 8, to, QTime()));
    EXPECT_EQ(s.receivables.total, Money(500 - 100 - 30));
}
