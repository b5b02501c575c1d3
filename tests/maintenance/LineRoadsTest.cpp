// Every road that writes a document's lines, taken as a user takes it (the
// line dialog, the invoice's entry panel, the imports of delivery notes and
// pro-formas, duplication, the pro-forma's confirmation, the copy into another
// dossier, the exchange import, the road copy, the purchase order's
// confirmation and its import into a purchase), on a dossier of two depots
// whose default is the second: each writes its article lines in the default
// depot with their discounts, and what the articles' stock gains or loses
// their depots gain or lose alike. With two depots and no default, a road
// refuses the line naming the setting.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>
#include "core/UDM.h"
#include "documents/DocKinds.h"
#include "documents/LineWriter.h"
#include "maintenance/ExchangeDocs.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/UImpFromNardex.h"
#include "masterdata/UListClient.h"
#include "purchasing/UBC.h"
#include "purchasing/UHA.h"
#include "sales/DossierCopy.h"
#include "sales/LineEntryPanel.h"
#include "sales/UFact.h"
#include "sales/UFact_Extra.h"
#include "sales/UGetProf.h"
#include "sales/test_doc_fixture.h"
#include "sales/test_line_dialogs.h"
#include "salesdocs/ProformaConfirm.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

using namespace salestest;

namespace {

// Each article's stock and the sum of its depots' stock.
using Stocks = std::map<qint64, std::pair<Money, Money>>;

// Reads every article, including those without a depot row, whose missing sum counts as 0 like a
// null stock. The caller takes one reading before a road and one after it, and compares the
// differences, so the starting figures need not agree.
Stocks stocksOf(fb::Connection& c) {
    Stocks out;
    fb::Query q(c,
                QStringLiteral("SELECT A.ID_ART, COALESCE(A.QT_ST, 0), COALESCE((SELECT SUM(D.QT_ST) FROM "
                               "QTE_IN_DEPOT D WHERE D.ID_ART=A.ID_ART), 0) FROM FART A"));
    for (q.Open(); !q.Eof(); q.Next())
        out[q.FieldByIndex(0).AsInteger()] = {q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal()};
    return out;
}

// The articles whose stock moved between `before` and `after`, each with what
// its depots took of the move ("art:stock/depots").
QString movesOf(const Stocks& before, const Stocks& after) {
    QStringList out;
    for (const auto& [art, now] : after) {
        // An article the road itself created is absent from the first reading and counts from
        // zero, so its whole stock is its move.
        const auto was = before.count(art) ? before.at(art) : std::pair<Money, Money>{};
        const Money stock = now.first - was.first, depots = now.second - was.second;
        // Articles that did not move are left out, so an empty result means that nothing moved.
        // The map keeps ids in ascending order, hence texts such as "5:-1.00/-1.00 7:-3.00/-3.00"
        // whatever the order of the lines.
        if (!stock.isZero() || !depots.isZero())
            out << QStringLiteral("%1:%2/%3").arg(art).arg(stock.toString(2), depots.toString(2));
    }
    return out.join(QLatin1Char(' '));
}

// Fixture for the roads: article 7 with a stock of 100 spread over two depots, article 5 with
// none, and depot 2 as the default. The helpers below either store documents directly in SQL, as
// starting points, or drive the windows as a user would.
class LineRoads : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        WC().StockShortageAction = 0;
        // The barcode is what panelLine types and what the exchange documents carry. The rate of
        // 19 and the price of 100 are behind the totals expected below.
        exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000017', TVA=19, P_VENTE=100 WHERE ID_ART=7"));
        // Article 5 starts at 0, so the roads that sell it take its stock below zero.
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, TVA, P_VENTE) VALUES (5, 'ARTICLE CINQ', 0, "
                           "19, 50)"));
        // Two depots, the default the second; the seed's stock lies in them.
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
        exec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT NORD')"));
        // The depots' ids come from a generator: numbered 1 and 2 here.
        exec(QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=IIF(LIBELLE='MAGASIN', 1, 2)"));
        // 60 here and 40 in the default depot make up the article's stock of 100. A road that
        // wrote to depot 1 would still keep the sums equal, which is why the lines' depot is
        // checked separately.
        exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (1, 7, 60)"));
        exec(QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) VALUES (2, 7, 40)"));
        setDefaultDepot(2);
    }
    // A purchase invoice of supplier 1 on credit, dated today, without lines.
    void purchaseHeader(qint64 id, const QString& no) {
        rows::Header(conn(), QStringLiteral("FENT_H"), id, no, today(),
                     {{QStringLiteral("HFACT"), QTime(10, 0)},
                      {QStringLiteral("ID_FOUR"), 1},
                      {QStringLiteral("ID_CHAUF"), -1},
                      {QStringLiteral("MP"), 2},
                      {QStringLiteral("AVOIR"), 1},
                      {QStringLiteral("REMISE"), 0},
                      {QStringLiteral("MT_VERSE"), 0},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")}});
    }
    // Sets the default both in the stored settings and in the running program's context, so that
    // code reading either one finds the same depot. -1 stands for no default. The settings' row
    // has to exist first, as the UPDATE would otherwise touch nothing.
    void setDefaultDepot(int depot) {
        DossierSettings().SeedParams(conn()); // the settings' row, when the dossier has none yet
        exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=%1").arg(depot));
        WC().DefaultDepotId = depot;
    }
    std::unique_ptr<TFrmFact> open(qint64 id) { return OpenEditor<TFrmFact>(id); }
    // Stores a line of any of the line tables without naming a depot, so the depot found on the
    // written line is the road's doing and not copied from here. CTL '1' is the mark by which the
    // tests select article lines. Quantities and prices are passed as text, so 60.125 reaches the
    // SQL with all its decimals.
    void srcLine(const QString& table, qint64 id, int num, qint64 art, const char* qte, const char* pu,
                 const char* remise = "0") {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES (%2, "
                            "%3, %4, %5, %6, 19, %7, 1, '1')")
                 .arg(table)
                 .arg(id)
                 .arg(num)
                 .arg(art)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(remise)));
    }
    // The depots of the article lines of a document.
    QString depots(qint64 id, fb::Connection* c = nullptr) {
        return sqltest::text(c ? *c : conn(),
                             QStringLiteral("SELECT LIST(DISTINCT ID_DEPOT, ',') FROM FDET WHERE ID_FACT=%1 AND "
                                            "CTL='1'")
                                 .arg(id));
    }
    // Plays the document picker: it leaves the chosen ids where the importing window looks for
    // them and accepts. The list is captured by value because the step runs later, when the dialog
    // opens.
    static ModalScript::Step pick(QList<int> ids) {
        return [ids](QDialog*) {
            PickedDocIds = ids;
            return int(QDialog::Accepted);
        };
    }
    // Types a line into the invoice's entry panel and saves it.
    static void panelLine(TFrmFact* w, const QString& code, const QString& qte) {
        LineEntryPanel* p = w->pnlSaisie;
        // Shift+Insert on the grid opens the entry; the code is then typed and confirmed with
        // Return before the quantity is filled in. Keep this order, as the line is built from the
        // article that the code finds.
        QTest::keyClick(w->Grid, Qt::Key_Insert, Qt::ShiftModifier);
        p->edCode->setFocus();
        QTest::keyClicks(p->edCode, code);
        QTest::keyClick(p->edCode, Qt::Key_Return);
        p->edQte->setText(qte);
        p->btnSaveDet->click();
    }
};

} // namespace

// Each road is a row of the table with its own starting documents, its action and the result
// expected. All of them run one after the other in the same dossier without cleaning up, so their
// document ids differ and the stock is judged by its move, not by its level.
TEST_F(LineRoads, EveryRoadWritesItsLinesInTheDefaultDepotAndTheDepotsFollowTheStock) {
    // A second dossier of the same two depots, the copy's target.
    DossierDb other;
    sqltest::exec(other.conn(), QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
    sqltest::exec(other.conn(), QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT NORD')"));
    sqltest::exec(other.conn(), QStringLiteral("UPDATE FDEPOT SET ID_DEPOT=IIF(LIBELLE='MAGASIN', 1, 2)"));
    // The target needs its own settings' row before the UPDATE can give it a default depot: the
    // copied line has to follow the dossier it lands in.
    DossierSettings().SeedParams(other.conn());
    sqltest::exec(other.conn(), QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=2"));
    other.conn().Commit();

    // A new road needs a prepare step, a run that returns the id of the document written, and the
    // moves expected. What prepare does to the stock is not counted, because the first reading is
    // taken after it.
    struct Road {
        const char* name;
        std::function<void()> prepare; // the documents the road starts from
        std::function<qint64()> run; // the road; the document written (its id)
        // Null means that no exact text is compared; the later checks still require some move, and
        // the same one on both sides. An empty text, in contrast, demands that nothing moved.
        const char* moves; // what the articles' stock and their depots took
        // When set, the stock readings and the line queries go to the second dossier, where the
        // copy is written.
        bool otherDossier = false;
        const char* table = "FDET"; // the lines written
        // The article lines' discounts, in number order, and the header's
        // (nullptr: not looked at).
        const char* discounts = nullptr;
    };
    // An order of 3 of article 7 at 10 % and 1 of article 5 without discount, under a header
    // discount of 5 %. The different values show whether each line kept its own discount and
    // whether the header's came along.
    const auto purchaseOrder = [&](qint64 id, const QString& no) {
        rows::Header(conn(), QStringLiteral("FENT_C"), id, no, today(),
                     {{QStringLiteral("ID_FOUR"), 1},
                      {QStringLiteral("REMISE"), 5},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")},
                      {QStringLiteral("ID_CHAUF"), -1}});
        srcLine(QStringLiteral("FDET_C"), id, 1, 7, "3", "100", "10");
        srcLine(QStringLiteral("FDET_C"), id, 2, 5, "1", "50");
    };
    rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"));
    const Road roads[] = {
        {"line dialog", [&] { addInvoice(1001, QStringLiteral("000001"), today()); },
         [&] {
             auto w = open(1001);
             // The dialogs are scripted before the click, because the click does not return until
             // they are closed. The article picker comes first, then the quantity.
             ModalScript modal({pickArticle(7), quantity(QStringLiteral("2"), QStringLiteral("100"))});
             MsgBoxScript box;
             clickButton(w.get(), QStringLiteral("btnAddLine"));
             return qint64(1001);
         },
         "7:-2.00/-2.00"},
        {"entry panel", [&] { addInvoice(1002, QStringLiteral("000002"), today()); },
         [&] {
             auto w = open(1002);
             MsgBoxScript box;
             panelLine(w.get(), QStringLiteral("6130000000017"), QStringLiteral("5"));
             // The panel must save without a word: a refusal would show as a message here, before
             // the missing line is noticed below.
             EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
             return qint64(1002);
         },
         "7:-5.00/-5.00"},
        {"delivery notes",
         [&] {
             addInvoice(1003, QStringLiteral("000003"), today());
             addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00002"), today());
             srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100", "10");
             srcLine(QStringLiteral("FDET_L"), 501, 2, 5, "1", "50");
         },
         [&] {
             auto w = open(1003);
             // The picker returns note 501 and the Yes answers the question asked before the
             // import.
             ModalScript modal({pick({501})});
             MsgBoxScript box({mrYes});
             w->mnImporteBL->trigger();
             return qint64(1003);
         },
         "5:-1.00/-1.00 7:-3.00/-3.00"},
        {"pro-formas",
         [&] {
             addInvoice(1004, QStringLiteral("000004"), today());
             addHeader(QStringLiteral("FENT_P"), 601, QStringLiteral("00001"), today());
             srcLine(QStringLiteral("FDET_P"), 601, 1, 7, "4", "100", "10");
         },
         [&] {
             auto w = open(1004);
             ModalScript modal({pick({601})});
             MsgBoxScript box({mrYes});
             w->mnImporteProfs->trigger();
             return qint64(1004);
         },
         "7:-4.00/-4.00"},
        {"duplication",
         [&] {
             addInvoice(1005, QStringLiteral("000005"), otherMonth());
             // A line stored before the rule, in no depot: its copy takes the default.
             exec(
                 QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                                "ID_DEPOT) VALUES (1005, 1, 5, 2, 50, 19, 0, 1, '1', -1)"));
         },
         [&] {
             auto w = open(1005);
             ModalScript modal({[](QDialog* d) {
                 auto* p = qobject_cast<TfrmListClient*>(d);
                 // If another dialog than the customer list opens, it is rejected, and no copy for
                 // customer 3 is found afterwards.
                 if (!p) return int(QDialog::Rejected);
                 p->IdClient = 3;
                 p->ClientName = QStringLiteral("CLIENT TROIS");
                 return int(QDialog::Accepted);
             }});
             MsgBoxScript box({mrYes});
             w->mnDupliqueFact->trigger();
             // The copy's id is not returned by the menu action, so it is found through customer
             // 3, who was chosen in the dialog for this purpose.
             return scalar(QStringLiteral("SELECT MAX(ID_FACT) FROM FENT WHERE ID_CLIENT=3"));
         },
         "5:-2.00/-2.00"},
        {"pro-forma confirmed",
         [&] {
             addHeader(QStringLiteral("FENT_P"), 602, QStringLiteral("00002"), today());
             srcLine(QStringLiteral("FDET_P"), 602, 1, 7, "6", "100");
         },
         [&] {
             MsgBoxScript box({mrYes});
             const auto invoice = ConfirmProforma(*DM(), 602, today());
             // Without an invoice the id is -1, which fails the check on the id with this road's
             // name.
             return invoice ? invoice->id : qint64(-1);
         },
         "7:-6.00/-6.00"},
        {"exchange import", [] {},
         [&] {
             std::vector<exch::TExchangeDocRec> doc = mtest::OneArticleDocument(
                 QStringLiteral("V"), QStringLiteral("000090"), QStringLiteral("CLIENT UN"), today());
             // Record 0 is the header and record 1 the article line. The header's figures must
             // agree with the line: 19 % of 300.00 is 57.00.
             doc[0].MtHt = Money(300);
             doc[0].MtTva = Money(57);
             doc[1].Tva = Money(19);
             doc[1].IdDepot = -1; // the sender kept it in no depot
             exch::ImportOutcome out;
             exch::ImportDocuments(*DM(), *exch::ExchangeKindOf("V"), doc, out);
             return out.lastId;
         },
         "7:-3.00/-3.00"},
        {"copy to another dossier",
         [&] {
             // The source invoice lies in the first dossier, while the stock is read in the
             // second. Writing the source therefore does not count as a move.
             addInvoice(1006, QStringLiteral("000106"), today());
             srcLine(QStringLiteral("FDET"), 1006, 1, 7, "2", "100");
         },
         [&] {
             doccopy::CopyInput in;
             in.idFact = 1006;
             in.targetUserId = 1;
             in.today = today();
             const doccopy::CopyResult copied = doccopy::CopyInvoice(conn(), other.conn(), in);
             other.conn().Commit();
             return copied.id;
         },
         nullptr, true},
        {"road copy",
         [&] {
             addInvoice(1008, QStringLiteral("000108"), today());
             // A line stored before the rule, in no depot.
             exec(
                 QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                                "ID_DEPOT) VALUES (1008, 1, 7, 2, 100, 19, 10, 1, '1', -1)"));
         },
         [&] {
             auto w = std::make_unique<TfrmFact_Extra>();
             w->IdFact = 1008;
             MsgBoxScript box;
             // Showing the window is the whole road: the work lines are written then, with no
             // further click. They are read after the window is gone.
             w->show();
             EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
             return qint64(1008);
         },
         "", false, "FDET_XT", "10.00|0.00"},
        {"purchase order confirmed", [&] { purchaseOrder(701, QStringLiteral("00001")); },
         [&] {
             auto w = std::make_unique<TFrmBC>();
             w->IdFact = 701;
             w->show();
             // Two answers are ready, a Yes and then a No. The id returned is that of the purchase
             // made from the order, whose lines are looked up in FDET_H.
             MsgBoxScript box({mrYes, mrNo});
             return w->btnConfirmClick();
         },
         "5:1.00/1.00 7:3.00/3.00", false, "FDET_H", "10.00,0.00|5.00"},
        {"purchase orders imported",
         [&] {
             // The purchase starts empty with a discount of 0, so the 5.00 expected in its header
             // can only come from the order.
             purchaseHeader(801, QStringLiteral("00009"));
             purchaseOrder(702, QStringLiteral("00002"));
         },
         [&] {
             auto w = OpenEditor<TFrmHA>(801);
             MsgBoxScript box;
             // Both lines of the order are brought in. They end up in the reverse of the order's
             // sequence, hence the discounts "0.00,10.00" here against "10.00,0.00" for the
             // confirmed order.
             EXPECT_EQ(w->ImportOrders({702}, false), 2);
             EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
             return qint64(801);
         },
         "5:1.00/1.00 7:3.00/3.00", false, "FDET_H", "0.00,10.00|5.00"},
    };
    for (const Road& r : roads) {
        r.prepare();
        fb::Connection& c = r.otherDossier ? other.conn() : conn();
        // The prepared documents are committed so that the program, which works through its own
        // connection, can see them.
        c.Commit();
        const Stocks before = stocksOf(c);
        const qint64 id = r.run();
        // Ends the transaction of the first reading, so that the second one sees what the road has
        // committed.
        c.Commit();
        const Stocks after = stocksOf(c);
        // Fatal on purpose: without a document the queries below would have nothing to look at,
        // and the later roads build on the same dossier.
        ASSERT_GT(id, 0) << r.name;
        // The road copy's work table is the program's connection's own.
        const QString table = QString::fromLatin1(r.table);
        const bool work = table == QLatin1String("FDET_XT");
        // Rows in the work table can be read only through the connection that wrote them; the
        // other tables are read through the test's own connection.
        fb::Connection& lines = work ? DM()->NARDEX : c;
        const QString articleLines = QStringLiteral(" FROM %1 WHERE ID_FACT=%2 AND CTL='1'").arg(table).arg(id);
        // Checked first, because a list of depots over no lines at all would say nothing about the
        // road.
        EXPECT_GT(sqltest::scalar(lines, QStringLiteral("SELECT COUNT(*)") + articleLines), 0) << r.name;
        // DISTINCT folds the lines into one value when they agree. A line in the first depot would
        // make the list hold 1 as well as 2.
        EXPECT_EQ(sqltest::text(lines, QStringLiteral("SELECT LIST(DISTINCT ID_DEPOT, ',')") + articleLines),
                  QStringLiteral("2"))
            << r.name;
        if (r.discounts) {
            // The header table is looked up from the line table, except for the work table, whose
            // header is named here.
            const QString header = work ? QStringLiteral("FENT_XT") : doc::CheckedLineTable(table).header;
            // Builds one text from the line discounts by line number, a bar and the header's
            // discount, as in "10.00,0.00|5.00". The casts fix two decimals whatever the column's
            // scale. The arg calls apply to the last literal alone, as they bind before the plus
            // signs; articleLines already has its values.
            EXPECT_EQ(sqltest::text(lines,
                                    QStringLiteral("SELECT (SELECT LIST(CAST(REMISE AS NUMERIC(15, 2)), ',') "
                                                   "FROM (SELECT REMISE, NUM") +
                                        articleLines +
                                        QStringLiteral(" ORDER BY NUM)) || '|' || CAST(COALESCE(REMISE, 0) "
                                                       "AS NUMERIC(15, 2)) FROM %1 WHERE ID_FACT=%2")
                                            .arg(header)
                                            .arg(id)),
                      QLatin1String(r.discounts))
                << r.name;
        }
        const QString moves = movesOf(before, after);
        if (r.moves) {
            EXPECT_EQ(moves, QLatin1String(r.moves)) << r.name;
        }
        // Works both ways: the road copy must leave the stock alone, and every other road must
        // move it. This also covers the copy to another dossier, which has no exact text to match.
        EXPECT_EQ(moves.isEmpty(), work) << r.name;
        // Stock and depots moved alike, article by article.
        for (const auto& [art, now] : after) {
            const auto was = before.count(art) ? before.at(art) : std::pair<Money, Money>{};
            // The two columns are compared as amounts for each article, so a gap on one article
            // cannot be hidden by an opposite gap on another.
            EXPECT_EQ(now.first - was.first, now.second - was.second) << r.name << " article " << art;
        }
    }
}

// A purchase bought at 60.125: whichever road writes its line, the article's
// last purchase price is 60.125, the decimals the purchase line keeps.
TEST_F(LineRoads, EveryPurchaseRoadLeavesTheLastPurchasePriceAtTheLinesDecimals) {
    rows::Supplier(conn(), 1, QStringLiteral("FOURNISSEUR UN"));
    // Same order as in the test above, but with a single line at a price of three decimals and no
    // discount, so that the price reaching the article is the price typed.
    const auto purchaseOrder = [&](qint64 id, const QString& no) {
        rows::Header(conn(), QStringLiteral("FENT_C"), id, no, today(),
                     {{QStringLiteral("ID_FOUR"), 1},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")},
                      {QStringLiteral("ID_CHAUF"), -1}});
        srcLine(QStringLiteral("FDET_C"), id, 1, 7, "3", "60.125");
    };
    // The roads return nothing here: the line is found by its article and price in FDET_H,
    // whichever document holds it.
    struct Road {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"line dialog", [&] { purchaseHeader(801, QStringLiteral("00003")); },
         [&] {
             auto w = OpenEditor<TFrmHA>(801);
             ModalScript modal({pickArticle(7), [](QDialog* d) {
                                    auto* q = qobject_cast<TfrmQte*>(d);
                                    if (!q) return int(QDialog::Rejected);
                                    typeInto(q, QStringLiteral("edQte"), QStringLiteral("2"));
                                    // The price is typed as text into the editable list, so the
                                    // dialog's own reading of the three decimals is part of what
                                    // is tested.
                                    q->cmbPrix->setEditText(QStringLiteral("60.125"));
                                    typeInto(q, QStringLiteral("edPVente"), QStringLiteral("100"));
                                    // A refused entry rejects the dialog instead of leaving it
                                    // open, and the test then fails on the missing line rather
                                    // than waiting.
                                    return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
                                }});
             MsgBoxScript box({mrYes, mrYes});
             clickButton(w.get(), QStringLiteral("btnAddLine"));
         }},
        {"purchase order confirmed", [&] { purchaseOrder(701, QStringLiteral("00001")); },
         [&] {
             auto w = std::make_unique<TFrmBC>();
             w->IdFact = 701;
             w->show();
             MsgBoxScript box({mrYes, mrNo});
             EXPECT_GT(w->btnConfirmClick(), 0);
         }},
        {"purchase orders imported",
         [&] {
             purchaseHeader(802, QStringLiteral("00009"));
             purchaseOrder(702, QStringLiteral("00002"));
         },
         [&] {
             auto w = OpenEditor<TFrmHA>(802);
             MsgBoxScript box;
             // One line brought in, as this order has a single article.
             EXPECT_EQ(w->ImportOrders({702}, false), 1);
         }},
        {"exchange import", [] {},
         [&] {
             std::vector<exch::TExchangeDocRec> doc = mtest::OneArticleDocument(
                 QStringLiteral("H"), QStringLiteral("00090"), QStringLiteral("FOURNISSEUR UN"), today());
             doc[0].MP = 2;
             // The line of 3 x 60.125 comes to 180.375, while the header states 180.37 to two
             // decimals. The import has to accept that half cent without cutting the price of the
             // line.
             doc[0].MtHt = Money::fromString(QStringLiteral("180.37"));
             // Read from text, so the price is exactly 60.125 and not a nearby binary fraction.
             doc[1].PrixAchat = Money::fromString(QStringLiteral("60.125"));
             exch::ImportOutcome out;
             MsgBoxScript box;
             exch::ImportDocuments(*DM(), *exch::ExchangeKindOf("H"), doc, out);
             EXPECT_GT(out.lastId, 0);
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        // Puts the price back to 1 before each road, so the price left by the road before cannot
        // make this one pass.
        exec(QStringLiteral("UPDATE FART SET P_HA=1 WHERE ID_ART=7"));
        r.prepare();
        conn().Commit();
        r.run();
        conn().Commit();
        // Exactly one purchase line must carry the full price. This separates a price rounded on
        // the line from one rounded on its way to the article.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H WHERE ID_ART=7 AND P_UNIT=60.125")), 1);
        // Compared as text to show the stored decimals: the article's price has four, so 60.125
        // reads 60.1250. A price rounded to two decimals on the way would read 60.1300 or 60.1200.
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(P_HA AS VARCHAR(20)) FROM FART WHERE ID_ART=7")),
                  QStringLiteral("60.1250"));
        // Empties the purchase lines, so the count of 1 holds for the next road too.
        exec(QStringLiteral("DELETE FROM FDET_H"));
    }
}

// Takes two of the roads, the entry panel and the import of delivery notes, in one open invoice.
// Both must stop with the same message and leave neither a line nor a stock move.
TEST_F(LineRoads, WithoutADefaultAmongSeveralDepotsARoadRefusesTheLineNamingTheSetting) {
    // The two depots remain but neither is the default, so there is no single depot to fall back
    // on. It is set before the editor opens.
    setDefaultDepot(-1);
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00002"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100");
    auto w = open(1001);
    {
        MsgBoxScript box;
        panelLine(w.get(), QStringLiteral("6130000000017"), QStringLiteral("5"));
        // Fatal, as the text is read by its index just below.
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_EQ(box.texts()[0], doc::NoLineDepotMessage());
    }
    {
        ModalScript modal({pick({501})});
        MsgBoxScript box({mrYes});
        w->mnImporteBL->trigger();
        // The first text is the import's question, answered Yes; the refusal comes second, once
        // the import tries to write its line.
        ASSERT_EQ(box.texts().size(), 2) << box.texts().join('|').toStdString();
        EXPECT_EQ(box.texts()[1], doc::NoLineDepotMessage());
    }
    EXPECT_TRUE(doc::NoLineDepotMessage().contains(QStringLiteral("« Dépôt »")));
    // Covers both attempts at once: neither the panel nor the import may leave a line behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    // 100 is the seed's stock, so nothing was taken from it before the refusal.
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=7")), QStringLiteral("100"));
}

namespace {

// Adds pro-formas of a chosen document discount and a reading of the invoice's totals as one text,
// so that invoices made by different roads can be compared as a whole.
class ImportedDiscounts : public LineRoads {
protected:
    // The invoice's totals as stored and the amount its payment row asks.
    QString totals(qint64 id) {
        // The fields are the total before discounts, the VAT, the discounts in money, the document
        // discount, its type and the payment's amount. The payment row is found by the letter F
        // and the invoice number, so without it there is no row to read. COALESCE keeps a null
        // from turning the whole text into null.
        return text(QStringLiteral("SELECT F.MTHT || '|' || F.MTTVA || '|' || F.MTREMISE || '|' || "
                                   "COALESCE(F.REMISE, 0) || '|' || COALESCE(F.TYPE_REM, '') || '|' || V.MONTANT "
                                   "FROM FENT F JOIN FVCR V ON V.ID='F' || F.NOFACT WHERE F.ID_FACT=%1")
                        .arg(id));
    }
    // The lines come to 300.00 less 10 % and 50.00, or 320.00 before the document discount. That
    // discount is a percentage with the default type T.
    void proforma(qint64 id, const QString& no, const char* remise, const char* kind = "T") {
        addHeader(QStringLiteral("FENT_P"), id, no, today());
        exec(QStringLiteral("UPDATE FENT_P SET MP=0, REMISE=%1, TYPE_REM='%2' WHERE ID_FACT=%3")
                 .arg(QLatin1String(remise), QLatin1String(kind))
                 .arg(id));
        srcLine(QStringLiteral("FDET_P"), id, 1, 7, "3", "100", "10");
        srcLine(QStringLiteral("FDET_P"), id, 2, 5, "1", "50");
    }
    // Opens the invoice, plays the picker and the answers, and leaves the texts shown in questions
    // for the caller to check. The script lives in this method, so its texts are copied before it
    // goes.
    void importProformas(qint64 invoice, QList<int> ids, std::deque<int> answers) {
        auto w = open(invoice);
        ModalScript modal({pick(ids)});
        MsgBoxScript box(answers);
        w->mnImporteProfs->trigger();
        questions = box.texts();
    }
    // Holds the texts of the last import only; each call replaces them.
    QStringList questions;
};

} // namespace

// A delivery note of a 10 % line discount: the invoice built from it asks
// what the note showed (3 x 100.00 less 10 % and 1 x 50.00: 320.00 + 19 %).
TEST_F(ImportedDiscounts, AnInvoiceOfDeliveryNotesKeepsTheirLineDiscounts) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00002"), today());
    srcLine(QStringLiteral("FDET_L"), 501, 1, 7, "3", "100", "10");
    srcLine(QStringLiteral("FDET_L"), 501, 2, 5, "1", "50");
    auto w = open(1001);
    ModalScript modal({pick({501})});
    MsgBoxScript box({mrYes});
    w->mnImporteBL->trigger();
    // The lines are numbered in the reverse of the note's sequence: article 5 without discount
    // comes first, then article 7 with its 10 %.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(REMISE, ',') FROM (SELECT REMISE FROM FDET WHERE ID_FACT=1001 AND "
                                  "CTL='1' ORDER BY NUM)")),
              QStringLiteral("0.00,10.00"));
    // 350.00 before discounts, 30.00 taken off by the line, 19 % of 320.00 is 60.80, and 380.80 is
    // asked. The 30.00 appears as money while the document discount stays at 0.00.
    EXPECT_EQ(totals(1001), QStringLiteral("350.00|60.80|30.00|0.00|T|380.80"));
}

// A pro-forma of a 10 % line discount and a 5 % document discount gives the
// same invoice through its confirmation and through the invoice's import.
TEST_F(ImportedDiscounts, AProformaGivesTheSameInvoiceConfirmedOrImported) {
    proforma(601, QStringLiteral("00001"), "5");
    const auto confirmed = ConfirmProforma(*DM(), 601, today());
    ASSERT_TRUE(confirmed);
    // The second invoice has a number of its own, since totals finds the payment by invoice number
    // and would mix up two invoices sharing one.
    addInvoice(1001, QStringLiteral("000901"), today());
    importProformas(1001, {601}, {mrYes});
    EXPECT_EQ(questions, QStringList{QStringLiteral("Etes-vous sûr de vouloir importer cette proforma ?")});
    // The 5 % is taken after the line discount: 320.00 less 16.00 is 304.00. The discounts add up
    // to 30.00 + 16.00 = 46.00, the VAT is 19 % of 304.00 = 57.76, and the payment is 361.76.
    const QString expected = QStringLiteral("350.00|57.76|46.00|5.00|T|361.76");
    EXPECT_EQ(totals(confirmed->id), expected);
    EXPECT_EQ(totals(1001), expected);
}

// Pro-formas of different discounts: the import says which carried which
// before it writes; No writes nothing, Yes imports them under the invoice's
// own discount.
TEST_F(ImportedDiscounts, ProformasOfDifferentDiscountsAreImportedOnlyAfterTheQuestionNamingThem) {
    proforma(601, QStringLiteral("00001"), "5");
    proforma(602, QStringLiteral("00002"), "0");
    addInvoice(1001, QStringLiteral("000001"), today());
    const QString question = QStringLiteral(
        "Les documents ne portent pas la même remise :\r   Proforma n° 00001 : remise de 5.00 %\r   Proforma n° "
        "00002 : sans remise\r\rLa facture ne porte qu'une remise : elle garderait la sienne (sans remise).\r"
        "Voulez-vous tout de même importer ?");
    importProformas(1001, {601, 602}, {mrNo});
    // After the No there is no further question: the import ends there, before the usual
    // confirmation.
    EXPECT_EQ(questions, QStringList{question});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001")), 0);

    // Same invoice, still empty after the No. The first Yes accepts the differing discounts; the
    // other answers are for the questions that may follow.
    importProformas(1001, {601, 602}, {mrYes, mrYes, mrNo});
    EXPECT_EQ(questions.value(0), question);
    // Two lines and not four: the pro-formas hold the same articles at the same price and
    // discount, and these are put together as 6 x 100.00 and 2 x 50.00.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001 AND CTL='1'")), 2);
    // 700.00 less 60.00 for the 10 % on article 7 leaves 640.00, on which the VAT is 121.60. The 5
    // % of the first pro-forma is not applied, as the invoice keeps its own discount of 0.00.
    EXPECT_EQ(totals(1001), QStringLiteral("700.00|121.60|60.00|0.00|T|761.60"));
}

namespace {

// Documents of an exchange file into this dossier.
class ExchangeImport : public LineRoads {
protected:
    // A document of `kind` of party `party` named `name`: 2 x 1000.00 at 19 %,
    // with the stated discount and VAT.
    static std::vector<exch::TExchangeDocRec> document(const char* kind, qint32 party, const QString& name,
                                                       Money discount, Money tva) {
        // Header record first, then its line. Discount and VAT are given by the caller rather than
        // computed, because their relation is what the import has to interpret.
        exch::TExchangeDocRec h;
        h.Kind = QLatin1String(kind);
        h.NoFact = QStringLiteral("000006");
        h.PartyId = party;
        h.PartyName = name;
        h.DFact = QDateTime(QDate::currentDate(), QTime(10, 0));
        h.Avoir = 1;
        h.MP = 1;
        // The total before the discount, 2 x 1000.00. A discount above this figure is what the
        // refusal test uses.
        h.MtHt = Money(2000);
        h.MtRemise = discount;
        h.MtTva = tva;
        exch::TExchangeDocRec l;
        l.Kind = h.Kind;
        // Marks the record as a line; the header keeps the default value.
        l.RecType = 1;
        l.Num = 1;
        l.Desig = QStringLiteral("ARTICLE UN");
        // The barcode given to article 7 in the fixture, so the line can be matched to an article
        // of the dossier.
        l.CodeB = QStringLiteral("6130000000017");
        l.Qte = Money(2);
        // Both prices are filled, so the same line serves a sale and a purchase.
        l.PrixVente = l.PrixAchat = Money(1000);
        l.Tva = Money(19);
        l.Ctl = QStringLiteral("1");
        l.Avoir = 1;
        l.IdDepot = 2;
        return {h, l};
    }
    // Runs the import without scripting any message box; a test whose document raises a question
    // must set up its answers before calling.
    exch::ImportOutcome import(const char* kind, const std::vector<exch::TExchangeDocRec>& recs) {
        exch::ImportOutcome out;
        exch::ImportDocuments(*DM(), *exch::ExchangeKindOf(kind), recs, out);
        return out;
    }
    // Returns the message of a refused sales import, or an empty text when the import goes
    // through, which then fails the caller's search for the message.
    QString refusal(const std::vector<exch::TExchangeDocRec>& recs) {
        try {
            import("V", recs);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Like totals but without the payment row, so it looks at the header's stored figures alone.
    QString invoice(qint64 id) {
        return text(QStringLiteral("SELECT F.MTHT || '|' || F.MTTVA || '|' || F.MTREMISE || '|' || F.REMISE || '|' || "
                                   "F.TYPE_REM FROM FENT F WHERE F.ID_FACT=%1")
                        .arg(id));
    }
};

} // namespace

// The header's discount is stored as the totals hold it (a percentage whose
// VAT follows it, an amount whose VAT does not), so that "Modifier" then
// "Enregistrer" with no change keeps the imported figures.
TEST_F(ExchangeImport, TheDocumentDiscountIsStoredSoThatTheFirstSaveKeepsTheImportedTotals) {
    // The VAT tells the two kinds apart. 361.00 is 19 % of 1900.00, so the 100.00 lowered the base
    // and is stored as 5 % of type T. 380.00 is 19 % of the full 2000.00, so the 150.00 left the
    // base alone and is stored as an amount of type G.
    struct Case {
        const char* name;
        Money discount, tva;
        const char* stored;
    } cases[] = {
        {"5 %", Money(100), Money(361), "2000.00|361.00|100.00|5.00|T"},
        {"150.00", Money(150), Money(380), "2000.00|380.00|150.00|150.00|G"},
    };
    for (const Case& c : cases) {
        const exch::ImportOutcome out = import("V", document("V", 1, QStringLiteral("CLIENT UN"), c.discount, c.tva));
        ASSERT_EQ(out.count, 1) << c.name;
        // Checked before the editor touches the invoice, so a wrong import is not mistaken for a
        // change made by saving.
        EXPECT_EQ(invoice(out.lastId), QLatin1String(c.stored)) << c.name;
        auto w = open(out.lastId);
        w->btnEditClick();
        MsgBoxScript box({mrYes, mrYes});
        // Saving computes the totals again from the lines and the stored discount. A discount kept
        // under the wrong type would change the VAT here: 150.00 taken as a percentage of 2000.00
        // would be 7.5 %, with a VAT of 351.50.
        EXPECT_TRUE(w->btnSaveClick()) << c.name << box.texts().join('|').toStdString();
        EXPECT_EQ(invoice(out.lastId), QLatin1String(c.stored)) << c.name;
    }
    // A purchase invoice keeps a percentage.
    const exch::ImportOutcome out =
        import("H", document("H", 1, QStringLiteral("FOURNISSEUR UN"), Money(100), Money(361)));
    ASSERT_EQ(out.count, 1);
    // 100.00 on 2000.00 gives the 5.00 expected; the purchase header is read without a discount
    // type.
    EXPECT_EQ(text(QStringLiteral("SELECT MTREMISE || '|' || REMISE FROM FENT_H WHERE ID_FACT=%1").arg(out.lastId)),
              QStringLiteral("100.00|5.00"));
}

TEST_F(ExchangeImport, AnAmountDiscountAboveTheLinesIsRefusedNamingRecordAndField) {
    // 2500.00 is more than the 2000.00 of the lines, which would leave a negative total.
    auto recs = document("V", 1, QStringLiteral("CLIENT UN"), Money(2500), Money(380));
    const QString m = refusal(recs);
    // Record 1 is the header, where the discount stands; the message must name the document's
    // number as well.
    EXPECT_TRUE(m.contains(QStringLiteral("Enregistrement n° 1 (pièce N° 000006)"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("champ Montant remise : la remise de 2 500.00 dépasse le total des lignes")))
        << m.toStdString();
    // The refusal comes without leaving a header behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 0);
}

// A document whose party's id the dossier holds under another name is booked
// where the user says, and by default to nobody.
TEST_F(ExchangeImport, ADocumentIsBookedToALocalPartyOnlyWhenIdAndNameAgree) {
    const QString question = QStringLiteral(
        "La pièce N° 000006 du fichier est au nom de « EPICERIE DU PORT » (code 1), mais le client 1 de ce dossier est "
        "« CLIENT UN ».\r\rOui : l'imputer à « CLIENT UN ».\rNon : l'imputer à « EPICERIE DU PORT » (créé dans ce "
        "dossier sous un code libre).\rAnnuler : ne pas importer les pièces de « EPICERIE DU PORT ».");
    // Code 1 exists in the dossier as CLIENT UN, so the id matches and the name does not, which is
    // what raises the question.
    const auto recs = document("V", 1, QStringLiteral("EPICERIE DU PORT"), Money(), Money(380));
    // One row for each way out of the question: left at its default, booked to the local customer,
    // or booked to the sender's customer under a free code.
    struct Case {
        const char* name;
        int answer; // mrNone: the default (Enter)
        qint64 documents;
        const char* party; // the party the document names
        const char* note;
    } cases[] = {
        {"default", mrNone, 0, "", "Pièces de « EPICERIE DU PORT » (code 1) : non importées."},
        {"local", mrYes, 1, "CLIENT UN", "Pièces de « EPICERIE DU PORT » (code 1) : imputées au client 1 du dossier."},
        {"sender", mrNo, 1, "EPICERIE DU PORT", "Pièces de « EPICERIE DU PORT » (code 1) : imputées au client "},
    };
    for (const Case& c : cases) {
        // Payments and lines go before the headers they belong to. Each case starts without
        // documents, so the count below is its own; the customers are kept from one case to the
        // next.
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        // With no scripted answer the second argument applies, so the default case ends as a
        // cancelled question.
        MsgBoxScript box(c.answer == mrNone ? std::deque<int>{} : std::deque<int>{c.answer}, mrCancel);
        const exch::ImportOutcome out = import("V", recs);
        EXPECT_EQ(box.texts(), QStringList{question}) << c.name;
        // Cancel has to be the button Enter presses, so that a hasty key books nothing to the
        // wrong customer.
        EXPECT_EQ(AskedDefaultButton(), mbCancel) << c.name;
        EXPECT_EQ(out.count, c.documents) << c.name;
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), c.documents) << c.name;
        ASSERT_EQ(out.partyNotes.size(), 1) << c.name;
        // Only the start is compared: in the last case the note goes on with the code the new
        // customer received, which the test does not fix.
        EXPECT_TRUE(out.partyNotes[0].startsWith(QString::fromUtf8(c.note))) << out.partyNotes[0].toStdString();
        // The note must also reach the text shown to the user after the import, not just the
        // outcome record.
        EXPECT_TRUE(ImportedDocumentsText(*exch::ExchangeKindOf("V"), out).contains(out.partyNotes[0])) << c.name;
        if (c.documents) {
            EXPECT_EQ(text(QStringLiteral("SELECT TRIM(C.NOM) FROM FENT F JOIN FCL C ON C.ID_CLIENT=F.ID_CLIENT")),
                      QString::fromUtf8(c.party))
                << c.name;
        }
    }
    // Customer 1 keeps his name; the sender's customer was created once.
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(NOM) FROM FCL WHERE ID_CLIENT=1")), QStringLiteral("CLIENT UN"));
    // The cancelled and the local case must not create this customer; only the last one does, and
    // once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NOM='EPICERIE DU PORT'")), 1);
}
