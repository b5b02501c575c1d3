// The global client-price grid and the quota grid: figures typed in place are
// inserted, updated (one row per pair), deleted at 0 and refused below 0; the
// field moves on to the next article; quotas keep their quantity taken.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include "PartyTestUtil.h"
#include "masterdata/UPvClient_G.h"
#include "masterdata/UQuota_Client_G.h"
#include "masterdata/URptListPvClient.h"
#include "report/PageModel.h"
#include "ui/UDBGrid.h"

using namespace partytest;

namespace {

// The price and quota windows are both TClientArticleGrid, so the same typing helper drives either
// one. Two customers and three articles leave room to see the field move on and to check that
// figures stay with their customer.
class PriceQuotaGrid : public PartyTest {
protected:
    void SetUp() override {
        PartyTest::SetUp();
        addClient(1, QStringLiteral("ALPHA"));
        addClient(2, QStringLiteral("BETA"));
        insert(QStringLiteral("FART"),
               {{QStringLiteral("ID_ART"), 10},
                {QStringLiteral("DESIG"), QStringLiteral("CAFE")},
                {QStringLiteral("P_VENTE"), 100.0}});
        insert(QStringLiteral("FART"),
               {{QStringLiteral("ID_ART"), 11},
                {QStringLiteral("DESIG"), QStringLiteral("SUCRE")},
                {QStringLiteral("P_VENTE"), 50.0}});
        insert(QStringLiteral("FART"),
               {{QStringLiteral("ID_ART"), 12},
                {QStringLiteral("DESIG"), QStringLiteral("THE")},
                {QStringLiteral("P_VENTE"), 70.0}});
    }
    // Puts in the figure and presses Enter, which stores or refuses it. EditClick has to open the
    // field first; after that it can be used for one article after another.
    static void type(TClientArticleGrid& g, const QString& v) {
        g.edValue->setText(v);
        QTest::keyClick(g.edValue, Qt::Key_Return);
    }
    // Joins fields with "|" and rows with ";", so a whole table state fits in one comparison. The
    // first commit ends any older transaction, letting the query see what the window has stored.
    QString rows(const QString& sql) {
        conn().Commit();
        QStringList out;
        fb::Query q(conn(), sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList f;
            for (int i = 0; i < q.FieldCount(); ++i) f << q.FieldByIndex(i).AsString().trimmed();
            out << f.join(QLatin1Char('|'));
        }
        conn().Commit();
        return out.join(QLatin1Char(';'));
    }
};

TEST_F(PriceQuotaGrid, PricesInsertedUpdatedDeletedAtZeroAndRefusedBelow) {
    insert(QStringLiteral("PV_CLT"),
           {{QStringLiteral("ID_CLIENT"), 2}, {QStringLiteral("ID_ART"), 11}, {QStringLiteral("P_VENTE"), 45.0}});
    // A pair left with two rows by an older version: both take the new price.
    insert(QStringLiteral("PV_CLT"),
           {{QStringLiteral("ID_CLIENT"), 2}, {QStringLiteral("ID_ART"), 11}, {QStringLiteral("P_VENTE"), 44.0}});
    TfrmPvClient_G g;
    g.show();
    EXPECT_EQ(g.lNbClients->text(), QStringLiteral("2 Clients"));
    g.setCurrentClient(2);
    EXPECT_EQ(g.lNbArticles->text(), QStringLiteral("3 Articles"));
    // The count is of price rows, not of distinct articles: article 11 counts twice because of its
    // two rows.
    EXPECT_EQ(g.lNbArtClt->text(), QStringLiteral("2 Art/Clt"));
    g.setCurrentArticle(10);
    g.EditClick();
    ASSERT_TRUE(g.edValue->isVisible());
    // Customer 2 has no price for article 10, so editing starts from 0.00.
    EXPECT_EQ(g.edValue->text(), QStringLiteral("0.00"));
    {
        MsgBoxScript box;
        type(g, QStringLiteral("-5"));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le prix de vente doit être supérieur ou égal à zéro !")});
        // After a refusal the grid stays on the same article, ready for another figure; moving on
        // would leave the bad entry behind unnoticed.
        EXPECT_EQ(g.currentArticle(), 10);
    }
    type(g, QStringLiteral("90"));
    EXPECT_EQ(g.currentArticle(), 11); // on to the next article
    EXPECT_EQ(g.edValue->text(), QStringLiteral("45.00"));
    type(g, QStringLiteral("120"));
    EXPECT_EQ(g.currentArticle(), 12);
    type(g, QStringLiteral("0")); // no price: deletes nothing, moves on
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ART, P_VENTE FROM PV_CLT WHERE ID_CLIENT=2 ORDER BY ID_ART, P_VENTE")),
              QStringLiteral("10|90;11|120;11|120"));
    // Storing had moved the grid on, so article 11 is selected again. The 0 then removes both of
    // its rows, leaving just the price of article 10.
    g.setCurrentArticle(11);
    type(g, QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ART, P_VENTE FROM PV_CLT ORDER BY ID_ART")), QStringLiteral("10|90"));
    EXPECT_EQ(g.lNbArtClt->text(), QStringLiteral("1 Art/Clt"));
    // The other customer's grid shows none of these.
    g.setCurrentClient(1);
    g.setCurrentArticle(10);
    // Article 10 costs 90 for customer 2, yet customer 1 shows an empty figure: prices belong to
    // the pair.
    EXPECT_TRUE(g.currentFigure().isEmpty());
}

TEST_F(PriceQuotaGrid, QuotaKeepsTheQuantityTakenAndZeroRemovesIt) {
    TfrmQuota_Client_G g;
    g.show();
    g.setCurrentClient(1);
    g.setCurrentArticle(10);
    g.EditClick();
    type(g, QStringLiteral("50"));
    // A new quota starts with nothing taken, QTE_P = 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ART, QTE_C, QTE_P FROM T_QUOTA_CLT")), QStringLiteral("10|50|0"));
    // The quantity taken is changed directly in the table while the window is open, so the window
    // has not been told of the 30.
    exec(QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_P=30"));
    g.setCurrentArticle(10);
    type(g, QStringLiteral("80"));
    // The new quota of 80 leaves the 30 alone. Writing back a taken quantity remembered from
    // opening would have reset it to 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_ART, QTE_C, QTE_P FROM T_QUOTA_CLT")), QStringLiteral("10|80|30"));
    {
        MsgBoxScript box;
        g.setCurrentArticle(10);
        type(g, QStringLiteral("-1"));
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("La quantité doit être supérieure ou égale à zéro !")});
    }
    // Article 10 is still current after the refused -1, so it need not be selected again.
    type(g, QStringLiteral("0"));
    // A 0 deletes the row along with the quantity taken, even though that was 30.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_QUOTA_CLT")), QStringLiteral("0"));
}

TEST_F(PriceQuotaGrid, DeleteAsksAndRefusedRightDenies) {
    insert(QStringLiteral("T_QUOTA_CLT"),
           {{QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("ID_ART"), 11},
            {QStringLiteral("QTE_C"), 5.0},
            {QStringLiteral("QTE_P"), 0.0}});
    {
        TfrmQuota_Client_G g;
        g.show();
        g.setCurrentClient(1);
        g.setCurrentArticle(11);
        // The script answers Yes to the confirmation; the quota is deleted only after that answer.
        MsgBoxScript box({mrYes});
        g.DeleteClick();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_QUOTA_CLT")), QStringLiteral("0"));
    }
    // Added after the deletion above, which needed the right; from here on writing in the price
    // window is refused.
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (1, 'MNPXVENTE_CLIENT', 1, 0, 0, 0)"));
    TfrmPvClient_G g;
    g.show();
    MsgBoxScript box;
    // The refusal shows its message and then leaves EditClick by exception, so nothing after the
    // check in that method runs. A caller must let SilentAbort through or catch it.
    EXPECT_THROW(g.EditClick(), SilentAbort);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
}

TEST_F(PriceQuotaGrid, PrintShowsWhatEachWindowEdits) {
    // The price is on SUCRE and the quota on THE, so each name may appear in one report only. A
    // report that mixed up its contents would fail one of the negative checks.
    insert(QStringLiteral("PV_CLT"),
           {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 11}, {QStringLiteral("P_VENTE"), 1234.5}});
    insert(QStringLiteral("T_QUOTA_CLT"),
           {{QStringLiteral("ID_CLIENT"), 1},
            {QStringLiteral("ID_ART"), 12},
            {QStringLiteral("QTE_C"), 100.0},
            {QStringLiteral("QTE_P"), 40.0}});
    // Gathers the texts from every page of the laid-out report, so the checks need neither a
    // printer nor a position on the page.
    auto texts = [](TfrmRptListPvClient& r) {
        QStringList t;
        const report::ReportPages pages = r.Pages();
        for (const auto& page : pages.pages)
            for (const auto& item : page.items)
                if (!item.text.isEmpty()) t << item.text;
        return t;
    };
    TfrmRptListPvClient prices(1, PriceListContent::Prices);
    const QStringList p = texts(prices);
    EXPECT_TRUE(p.contains(QStringLiteral("1 - ALPHA")));
    EXPECT_TRUE(p.contains(QStringLiteral("SUCRE")));
    // 1234.5 is printed with two decimals and its thousands set apart.
    EXPECT_TRUE(p.contains(QStringLiteral("1 234.50")));
    EXPECT_FALSE(p.contains(QStringLiteral("THE")));
    TfrmRptListPvClient quotas(1, PriceListContent::Quotas);
    const QStringList q = texts(quotas);
    EXPECT_TRUE(q.contains(QStringLiteral("THE")));
    // The quota report shows both figures, the quantity granted (100.00) and the quantity taken
    // (40.00).
    EXPECT_TRUE(q.contains(QStringLiteral("100.00")));
    EXPECT_TRUE(q.contains(QStringLiteral("40.00")));
    EXPECT_FALSE(q.contains(QStringLiteral("SUCRE")));
}

} // namespace
