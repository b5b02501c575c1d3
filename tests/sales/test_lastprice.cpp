// The last prices of an article: both sides, the second numbering, and the
// previous year's database read through the window's own connection.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include "core/LoginTestUtil.h"
#include "core/USession.h"
#include "sales/LastPriceHook.h"
#include "sales/ULastPrice.h"
#include "sales/UQte.h"

namespace {

class LastPrice : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        year = QDate::currentDate().year();
        WC().ExerciseYear = year;
        WC().DocNumberFormat = 0;
        // The open year's database is named by the dossier's rule; the previous
        // year, when a test makes one, lies beside it.
        dataDir = testHome() + QStringLiteral("data/D01/");
        QDir(dataDir).removeRecursively();
        QDir().mkpath(dataDir);
        WC().DossierCode = QStringLiteral("D01");
        WC().DossierDataDir = dataDir;
        WC().ServerAddress.clear();
        WC().DatabaseName = dataDir + QStringLiteral("D01_NARDEX_%1.FDB").arg(year);
        setMonth(6);
    }
    void TearDown() override {
        SessionTest::TearDown();
        QDir(testHome() + QStringLiteral("data")).removeRecursively();
    }
    // The session's "today" falls in that month.
    void setMonth(int month) { WC().WorkstationDayOffset = int(QDate::currentDate().daysTo(QDate(year, month, 15))); }
    QString previousYearFile() const { return dataDir + QStringLiteral("D01_NARDEX_%1.FDB").arg(year - 1); }

    // One sales invoice (or purchase invoice when `purchase`) with its lines' prices.
    static void invoice(fb::Connection& c, bool purchase, int id, const QString& no, const QString& no1,
                        const QDate& date, int party, std::initializer_list<double> prices, int idArt = 1) {
        fb::Query h(c,
                    purchase ? QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) "
                                              "VALUES (:ID, :NO, :D, :P, 0, 1)")
                             : QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, ID_CLIENT, MP, "
                                              "AVOIR) VALUES (:ID, :NO, :NO1, :D, :P, 0, 1)"));
        h.ParamByName(QStringLiteral("ID")).AsInteger(id);
        h.ParamByName(QStringLiteral("NO")).AsString(no);
        // No daily number is stored as NULL, as the invoice editor stores it.
        if (!purchase) {
            if (no1.isEmpty())
                h.ParamByName(QStringLiteral("NO1")).SetNull();
            else
                h.ParamByName(QStringLiteral("NO1")).AsString(no1);
        }
        h.ParamByName(QStringLiteral("D")).AsDate(date);
        h.ParamByName(QStringLiteral("P")).AsInteger(party);
        h.ExecSQL();
        int num = 0;
        for (double p : prices) {
            fb::Query l(c,
                        QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) "
                                       "VALUES (:ID, :NUM, :ART, 1, :P, 1, '1')")
                            .arg(purchase ? QStringLiteral("FDET_H") : QStringLiteral("FDET")));
            l.ParamByName(QStringLiteral("ID")).AsInteger(id);
            l.ParamByName(QStringLiteral("NUM")).AsInteger(++num);
            l.ParamByName(QStringLiteral("ART")).AsInteger(idArt);
            l.ParamByName(QStringLiteral("P")).AsDouble(p);
            l.ExecSQL();
        }
        c.Commit();
    }
    QDate day(int month, int d) const { return QDate(year, month, d); }

    // The window as the quantity dialog opens it, shown and read.
    struct Shown {
        QStringList rows; // "number|date|price"
        QString status;
        bool emptyPanel = false, gridShown = false, okEnabled = false;
        QString caption, emptyText;
    };
    Shown show(const QString& side, qint64 party, qint64 idArt = 1) {
        TfrmLastPrice w;
        w.Side = side;
        w.IdParty = party;
        w.IdArt = idArt;
        w.Prepare();
        Shown s;
        for (int r = 0; r < w.grdPrices->rowCount(); ++r)
            s.rows << w.grdPrices->item(r, 0)->text() + QLatin1Char('|') + w.grdPrices->item(r, 1)->text() +
                    QLatin1Char('|') + w.grdPrices->item(r, 2)->text().trimmed();
        s.status = w.StatusBar1->currentMessage();
        s.emptyPanel = !w.pnlEmpty->isHidden();
        s.gridShown = !w.grdPrices->isHidden();
        s.okEnabled = w.btnOk->isEnabled();
        s.caption = w.lClientCaption->text();
        s.emptyText = w.lEmpty->text();
        EXPECT_EQ(w.Price, Money(-1));
        return s;
    }
    QString dmy(const QDate& d) const { return d.toString(QStringLiteral("dd/MM/yyyy")); }

    int year = 0;
    QString dataDir;
};

} // namespace

TEST_F(LastPrice, ClientPricesAreDistinctNewestFirstAndOnlyThisClientsAndArticles) {
    invoice(conn(), false, 1, QStringLiteral("000001"), QStringLiteral("A-1"), day(3, 1), 7, {120, 120, 99.5});
    invoice(conn(), false, 2, QStringLiteral("000002"), QStringLiteral("A-2"), day(5, 2), 7, {1250.75});
    invoice(conn(), false, 3, QStringLiteral("000003"), QStringLiteral("A-3"), day(5, 3), 8, {10}); // another client
    invoice(conn(), false, 4, QStringLiteral("000004"), QStringLiteral("A-4"), day(5, 4), 7, {11}, 2); // other article
    invoice(conn(), true, 5, QStringLiteral("000005"), QString(), day(5, 5), 7, {12}); // a purchase
    const Shown s = show(QStringLiteral("C"), 7);
    // Two lines of one invoice at one price give one row; one date's rows in any order.
    ASSERT_EQ(s.rows.size(), 3) << s.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.rows[0], QStringLiteral("000002|%1|1 250.75").arg(dmy(day(5, 2))));
    QStringList sameDay = s.rows.mid(1);
    sameDay.sort();
    EXPECT_EQ(sameDay,
              (QStringList{QStringLiteral("000001|%1|120.00").arg(dmy(day(3, 1))),
                           QStringLiteral("000001|%1|99.50").arg(dmy(day(3, 1)))}));
    EXPECT_EQ(s.status, QStringLiteral("3 Enreg."));
    EXPECT_EQ(s.caption, QStringLiteral("Au client : "));
    EXPECT_TRUE(s.gridShown);
    EXPECT_FALSE(s.emptyPanel);

    // The second numbering shows the invoices' other number.
    WC().DocNumberFormat = 1;
    const Shown second = show(QStringLiteral("C"), 7);
    ASSERT_EQ(second.rows.size(), 3);
    EXPECT_TRUE(second.rows[0].startsWith(QStringLiteral("A-2|")));
}

TEST_F(LastPrice, SupplierSideReadsThePurchaseInvoicesOfThatSupplier) {
    invoice(conn(), true, 1, QStringLiteral("000001"), QString(), day(4, 1), 3, {80.1234});
    invoice(conn(), true, 2, QStringLiteral("000002"), QString(), day(4, 9), 4, {70}); // another supplier
    invoice(conn(), false, 3, QStringLiteral("000003"), QStringLiteral("X"), day(4, 9), 3, {150}); // a sale
    const Shown s = show(QStringLiteral("F"), 3);
    EXPECT_EQ(s.rows, QStringList{QStringLiteral("000001|%1|80.12").arg(dmy(day(4, 1)))});
    EXPECT_EQ(s.caption, QStringLiteral("Fournis.: "));
}

TEST_F(LastPrice, NothingFoundShowsThePanelOfItsSideWithoutGridNorOk) {
    struct Case {
        QString side;
        QString text;
    } cases[] = {
        {QStringLiteral("C"), QStringLiteral("Ce client n'a effectué aucun achat de cet article à ce jour  !")},
        {QStringLiteral("F"), QStringLiteral("Aucun achat de cet article n'a été effectué à ce jour  !")},
    };
    for (const Case& c : cases) {
        const Shown s = show(c.side, 9);
        EXPECT_TRUE(s.rows.isEmpty());
        EXPECT_TRUE(s.emptyPanel);
        EXPECT_FALSE(s.gridShown);
        EXPECT_FALSE(s.okEnabled);
        EXPECT_EQ(s.emptyText, c.text);
        EXPECT_EQ(s.status, QStringLiteral("0 Enreg."));
    }
}

TEST_F(LastPrice, OkHandsTheCurrentRowsPriceBack) {
    invoice(conn(), false, 1, QStringLiteral("000001"), QString(), day(2, 1), 7, {1234.5});
    invoice(conn(), false, 2, QStringLiteral("000002"), QString(), day(3, 1), 7, {17.25});
    TfrmLastPrice w;
    w.IdParty = 7;
    w.IdArt = 1;
    w.Prepare();
    w.grdPrices->setCurrentCell(1, 0);
    clickButton(&w, QStringLiteral("btnOk"));
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.Price, Money::fromString(QStringLiteral("1234.5")));
}

// The previous year: read early in the year or when this year has fewer than
// four rows, appended below this year's; a missing or unreachable file adds nothing.
TEST_F(LastPrice, PreviousYearRowsFollowEarlyInTheYearOrWithFewRows) {
    ASSERT_TRUE(CopyTemplateDossier(previousYearFile()));
    {
        fb::Connection prev;
        prev.Open(previousYearFile(), WC().DbUser, WC().DbPassword);
        invoice(prev, false, 1, QStringLiteral("000900"), QString(), QDate(year - 1, 12, 20), 7, {88});
        invoice(prev, true, 2, QStringLiteral("000901"), QString(), QDate(year - 1, 11, 2), 3, {55});
        prev.Close();
    }
    EXPECT_EQ(TfrmLastPrice::PreviousYearDatabase(), previousYearFile());
    // March, one row this year: both years, this year's first.
    setMonth(3);
    invoice(conn(), false, 10, QStringLiteral("000001"), QString(), day(1, 10), 7, {90});
    Shown s = show(QStringLiteral("C"), 7);
    EXPECT_EQ(s.rows,
              (QStringList{QStringLiteral("000001|%1|90.00").arg(dmy(day(1, 10))),
                           QStringLiteral("000900|%1|88.00").arg(dmy(QDate(year - 1, 12, 20)))}));
    EXPECT_EQ(s.status, QStringLiteral("2 Enreg."));
    // The supplier side reads the previous year's purchases.
    s = show(QStringLiteral("F"), 3);
    EXPECT_EQ(s.rows, QStringList{QStringLiteral("000901|%1|55.00").arg(dmy(QDate(year - 1, 11, 2)))});

    // March with four more rows: the previous year is not read...
    invoice(conn(), false, 11, QStringLiteral("000002"), QString(), day(1, 11), 7, {91, 92, 93, 94});
    s = show(QStringLiteral("C"), 7);
    EXPECT_EQ(s.rows.size(), 5);
    EXPECT_FALSE(s.rows.join(QLatin1Char(' ')).contains(QStringLiteral("000900")));
    // ...but it is in February, whatever the count.
    setMonth(2);
    s = show(QStringLiteral("C"), 7);
    EXPECT_EQ(s.rows.size(), 6);
    EXPECT_TRUE(s.rows.last().startsWith(QStringLiteral("000900|")));
}

TEST_F(LastPrice, AMissingOrUnreachablePreviousYearAddsNothing) {
    setMonth(1);
    // No file.
    EXPECT_TRUE(TfrmLastPrice::PreviousYearDatabase().isEmpty());
    Shown s = show(QStringLiteral("C"), 7);
    EXPECT_TRUE(s.emptyPanel);
    EXPECT_EQ(s.status, QStringLiteral("0 Enreg."));

    // A file that is no database: the window still counts this year's rows.
    {
        QFile f(previousYearFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    invoice(conn(), false, 1, QStringLiteral("000001"), QString(), day(1, 5), 7, {42});
    s = show(QStringLiteral("C"), 7);
    EXPECT_EQ(s.rows.size(), 1);
    EXPECT_EQ(s.status, QStringLiteral("1 Enreg."));
    EXPECT_TRUE(s.okEnabled);

    // A database name that carries no year names no previous year.
    WC().DatabaseName = dataDir + QStringLiteral("OTHER.FDB");
    EXPECT_TRUE(TfrmLastPrice::PreviousYearDatabase().isEmpty());
}

TEST_F(LastPrice, AServerDatabaseNamesThePreviousYearOnTheSameServer) {
    WC().ServerAddress = QStringLiteral("192.168.1.10");
    WC().DossierDataDir = QStringLiteral("/srv/nardex/D01/");
    WC().DatabaseName = QStringLiteral("192.168.1.10:/srv/nardex/D01/D01_NARDEX_2031.FDB");
    EXPECT_EQ(TfrmLastPrice::PreviousYearDatabase(),
              QStringLiteral("192.168.1.10:/srv/nardex/D01/D01_NARDEX_2030.FDB"));
}

// The quantity dialog's "last prices" command opens this window and takes the
// chosen price into its price box.
TEST_F(LastPrice, TheQuantityDialogOpensItAndTakesTheChosenPrice) {
    invoice(conn(), true, 1, QStringLiteral("000001"), QString(), day(4, 1), 3, {80.5});
    RegisterLastPriceWindow();
    TfrmQte q;
    q.DocKind = QStringLiteral("H");
    q.DetailTable = QStringLiteral("FDET_H");
    q.IdArt = 1;
    q.IdParty = 3;
    q.PartyName = QStringLiteral("FOURNISSEUR TROIS");
    q.lDesig->setText(QStringLiteral("1 - ARTICLE"));
    q.cmbPrix->addItem(QStringLiteral("70.00"));
    q.show();
    ModalScript modal({[](QDialog* d) {
        auto* w = qobject_cast<TfrmLastPrice*>(d);
        EXPECT_NE(w, nullptr);
        if (!w) return int(QDialog::Rejected);
        EXPECT_EQ(w->Side, QStringLiteral("F"));
        EXPECT_EQ(w->lClient->text(), QStringLiteral("FOURNISSEUR TROIS"));
        EXPECT_EQ(w->lArticle->text(), QStringLiteral("1 - ARTICLE"));
        EXPECT_TRUE(w->Apply());
        return -1;
    }});
    clickButton(&q, QStringLiteral("btnGetLastPrices"));
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmLastPrice")});
    EXPECT_EQ(q.cmbPrix->currentText(), QStringLiteral("80.50"));
    q.reject();
    SetLastPriceOpener(nullptr);
}
