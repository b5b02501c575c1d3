// The document article picker: the prices it proposes for each kind and client
// category, what it hands the quantity dialog, the checks at choice (the
// article already in the document, stock, pack completion), its searches and
// filters, and the running total.
#include <gtest/gtest.h>
#include <QTimer>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "core/LoginTestUtil.h"
#include "core/USession.h"
#include "support/DossierDb.h"
#include "documents/UTotFact.h"
#include "masterdata/UListFour.h"
#include "masterdata/UUpdatePack.h"
#include "platform/IniFile.h"
#include "documents/DocValues.h"
#include "sales/UAddArt.h"
#include "sales/UQte.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

namespace {

using Ids = QList<qint64>;

// Five articles chosen for their differences serve all the tests: 1 is ordinary, 2 has no stock, 3
// is hidden, 4 has a percent sign in its name and 5 is perishable with no pack size. Data is
// written through conn(), while the line query runs on the program's connection, dm->NARDEX, so
// test data has to be committed to be seen there.
class AddArt : public logintest::SessionTest {
protected:
    // The settings in WC() are global, so each test starts from the same values and changes what
    // it needs before it prepares a picker. Packs are off and no default depot is set. The
    // shortage action 2 asks before an article short of stock is sold; 1 refuses it and 0 says
    // nothing.
    void SetUp() override {
        SessionTest::SetUp();
        WC().CurrentUserId = 1;
        WC().ExerciseYear = QDate::currentDate().year();
        WC().UsePack = false;
        WC().StockShortageAction = 2;
        WC().DefaultDepotId = -1;
        WC().ShowRunningTotalOn = true;
        ResetDocValues();
        // The family's id is read back from the insert rather than assumed, because articles 1 and
        // 2 and the family filter need the real one.
        fam = insert(QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'BOISSONS') RETURNING ID_FAM"));
        //  id, code, designation, ref, sale price, purchase price, PV1..PV4, stock, pack, visible
        art(1, "5449000000996", "COCA COLA 1L", "REF-A", 120, 80, {121, 122, 123, 124}, 24, 6, "CARTON", 1, fam);
        art(2, "5449000131805", "COCA FANTA", "REF-B", 95, 60, {96, 97, 98, 99}, 0, 12, "PACK", 1, fam);
        // Article 3 is the hidden one. It also has a second barcode, 777999, so that a search
        // through the other codes can be shown to leave it out.
        art(3, "613300", "EAU MINERALE", "X_1", 30, 20, {31, 32, 33, 34}, 5, 0, "", 0, -1); // hidden
        // The percent sign would be a wildcard in a LIKE search; the search test looks for "100%"
        // and expects this article alone.
        art(4, "613100", "LAIT 100% VACHE", "X%2", 1250, 900, {0, 0, 0, 0}, -3, 1, "U", 1, -1);
        art(5, "613200", "ORANGE PRESSEE", "R'5", 12.5, 8, {13, 14, 15, 16}, 7, 0, "", 1, -1);
        exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (1, 5, '777123')"));
        exec(QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (2, 3, '777999')"));
    }
    // The total window and the line query go first, as the query is built on the data module's
    // connection, which belongs to the base's session.
    void TearDown() override {
        FreeRunningTotal();
        delete lines;
        lines = nullptr;
        ResetDocValues();
        SessionTest::TearDown();
    }
    qint64 insert(const QString& sql) { return sqltest::returning(conn(), sql); }
    // Values are bound as parameters, so names holding an apostrophe or a percent sign, such as
    // R'5, need no escaping. VAT 19 and the oil tax 2 are the same for all the articles, and
    // article 5 alone is perishable; tests rely on these fixed values.
    void art(int id, const char* code, const char* desig, const char* ref, double pv, double pha,
             std::initializer_list<double> levels, double stock, double cond, const char* emb, int visible, qint64 f) {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, PV1, PV2, PV3, "
                                   "PV4, QT_ST, COND, EMBALLAGE, VISIBLE, ID_FAM, TVA, TX_HUILE, "
                                   "IS_PERISSABLE) VALUES (:ID, :C, :D, :R, :PV, :PHA, :P1, :P2, :P3, :P4, "
                                   ":ST, :COND, :EMB, :V, :F, 19, 2, :PER)"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ParamByName(QStringLiteral("C")).AsString(QString::fromUtf8(code));
        q.ParamByName(QStringLiteral("D")).AsString(QString::fromUtf8(desig));
        q.ParamByName(QStringLiteral("R")).AsString(QString::fromUtf8(ref));
        q.ParamByName(QStringLiteral("PV")).AsDouble(pv);
        q.ParamByName(QStringLiteral("PHA")).AsDouble(pha);
        int i = 1;
        // Fills P1 to P4 in order, so the list has to hold exactly four prices: a fifth has no
        // parameter, and with three P4 would not be set.
        for (double l : levels) q.ParamByName(QStringLiteral("P%1").arg(i++)).AsDouble(l);
        q.ParamByName(QStringLiteral("ST")).AsDouble(stock);
        q.ParamByName(QStringLiteral("COND")).AsDouble(cond);
        q.ParamByName(QStringLiteral("EMB")).AsString(QString::fromUtf8(emb));
        q.ParamByName(QStringLiteral("V")).AsInteger(visible);
        q.ParamByName(QStringLiteral("F")).AsInteger(f);
        q.ParamByName(QStringLiteral("PER")).AsInteger(id == 5 ? 1 : 0);
        q.ExecSQL();
        conn().Commit();
    }
    // A purchase invoice of supplier `four`, dated, buying `idArt` at `price`.
    void purchase(int idFact, int four, const QDate& d, int idArt, double price) {
        // The invoice number repeats the id, since arg replaces each occurrence of %1. Price and
        // date are written into the SQL text, which works because arg writes a double with a point
        // and the date is in ISO form.
        exec(QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, ID_FOUR, MP, AVOIR) VALUES (%1, '%1', '%2', "
                            "%3, 0, 1)")
                 .arg(idFact)
                 .arg(d.toString(Qt::ISODate))
                 .arg(four));
        exec(QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) VALUES (%1, 1, %2, 1, "
                            "%3, 1, '1')")
                 .arg(idFact)
                 .arg(idArt)
                 .arg(price));
    }
    // The caller's line query over the document's lines.
    UQueryModel* lineQuery(const QString& table, int idFact) {
        // The fixture owns one line query at a time: asking for a new one deletes the one handed
        // out before, and TearDown frees the last.
        delete lines;
        lines = new UQueryModel(
            dm->NARDEX, QStringLiteral("SELECT * FROM %1 WHERE ID_FACT=%2 ORDER BY NUM").arg(table).arg(idFact));
        lines->open();
        return lines;
    }
    // Stands in for the document editor: document 50 for party 7, with the line query on the given
    // table. Call it before Prepare; a test that needs another party or a credit note changes the
    // fields in between.
    void setup(TfrmAddArt& p, const QString& kind, const QString& table = QStringLiteral("FDET")) {
        p.DocKind = kind;
        p.DetailTable = table;
        p.IdFact = 50;
        p.IdParty = 7;
        p.PartyName = QStringLiteral("CLIENT SEPT");
        p.DetailQuery = lineQuery(table, 50);
    }
    // The ids the list shows (rows hidden by a star search left out).
    static Ids ids(TfrmAddArt& p) {
        // Lists the rows in display order, but only those the model has loaded so far. A long list
        // needs fetchAll first, as the test with 700 articles does.
        Ids out;
        for (int r = 0; r < p.List->rowCount(); ++r)
            if (!p.List->grid()->isRowHidden(r)) out << p.List->value(r, QStringLiteral("ID_ART")).toLongLong();
        return out;
    }
    // Refreshing with an id reloads the list and places it on that article, which ChooseCurrent
    // then takes.
    static void standOn(TfrmAddArt& p, qint64 id) { p.List->refresh(QVariant(id)); }

    // What the quantity dialog was given when it was shown.
    struct Given {
        // A copy of the dialog's fields, taken while the dialog exists, so that the tests can
        // check them after it has closed.
        QString mode, kind, table, title, desig, emballage, right;
        int num = 0, nbPack = 0, avoir = 0;
        qint64 idArt = 0, idFact = 0, idParty = 0, idDepot = 0;
        Money qte, oldQte, cond, tva, pha, txHuile, qtSt, pVente, remise;
        bool perissable = false;
        QDate dlc;
        QStringList prices;
        int priceIndex = -1;
    };
    // Builds the script's step that plays the user in the quantity dialog: it records what the
    // dialog was given and closes it, by default abandoning the line. It keeps a reference to
    // seen, so that vector has to outlive the script.
    ModalScript::Step quantityDialog(std::vector<Given>& seen, int result = QDialog::Rejected) {
        return [&seen, result](QDialog* d) {
            auto* q = qobject_cast<TfrmQte*>(d);
            EXPECT_NE(q, nullptr);
            // The step returns an int, so an ASSERT cannot be used in it; the null case is left by
            // hand after the failed EXPECT.
            if (!q) return int(QDialog::Rejected);
            Given g;
            g.mode = q->Mode;
            g.kind = q->DocKind;
            g.table = q->DetailTable;
            g.right = q->RightObject;
            g.title = q->lDesig->text();
            g.desig = q->Desig;
            g.emballage = q->Emballage;
            g.num = q->Num;
            g.nbPack = q->NbPack;
            g.avoir = q->Avoir;
            g.idArt = q->IdArt;
            g.idFact = q->IdFact;
            g.idParty = q->IdParty;
            g.idDepot = q->IdDepot;
            g.qte = q->Qte;
            g.oldQte = q->OldQte;
            g.cond = q->Cond;
            g.tva = q->Tva;
            g.pha = q->PHa;
            g.txHuile = q->TxHuile;
            g.qtSt = q->QtSt;
            g.pVente = q->PVente;
            g.remise = q->Remise;
            g.perissable = q->IsPerissable;
            g.dlc = q->Dlc;
            // The prices are taken in the order of the combo box, because the tests check which
            // one is proposed first as well as which are offered.
            for (int i = 0; i < q->cmbPrix->count(); ++i) g.prices << q->cmbPrix->itemText(i);
            g.priceIndex = q->cmbPrix->currentIndex();
            seen.push_back(g);
            return result;
        };
    }

    qint64 fam = 0;
    UQueryModel* lines = nullptr;
};

QStringList addartMoney(std::initializer_list<const char*> v) {
    QStringList out;
    for (const char* s : v) out << QLatin1String(s);
    return out;
}

} // namespace

TEST_F(AddArt, ThePricesProposedForEachKindAndClientCategory) {
    exec(QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (7, 1, 150)"));
    exec(QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (7, 2, 0)")); // no own price
    exec(QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (8, 2, 77)")); // another client's
    const int y = QDate::currentDate().year();
    // Three purchases of article 2 at two prices: 70, then 70 from another supplier, then 75. The
    // lists expected below hold 75.00 and 70.00, so a repeated price is offered once and the
    // latest purchase leads.
    purchase(1, 3, QDate(y, 1, 5), 2, 70);
    purchase(2, 3, QDate(y, 2, 5), 2, 75);
    purchase(3, 4, QDate(y, 1, 20), 2, 70);
    // In sales kinds the first price depends on the category: 0 and -1 give the sale price, 1 to 4
    // the matching level, 5 the purchase price and 6 the past purchases. The four levels follow
    // it. Article 2 in category 4 thus starts with 99.00 and repeats it as its last level.
    struct Case {
        const char* kind;
        int category;
        qint64 idArt;
        QStringList prices;
        bool own;
    } cases[] = {
        {"V", 0, 1, addartMoney({"150.00", "121.00", "122.00", "123.00", "124.00"}), true}, // the client's own price
        {"X", 3, 1, addartMoney({"150.00", "121.00", "122.00", "123.00", "124.00"}), true},
        {"T", 0, 1, addartMoney({"120.00", "121.00", "122.00", "123.00", "124.00"}), false}, // an order reads none
        {"V", 0, 2, addartMoney({"95.00", "96.00", "97.00", "98.00", "99.00"}), false}, // own price 0: category
        {"L", -1, 2, addartMoney({"95.00", "96.00", "97.00", "98.00", "99.00"}), false},
        {"P", 1, 2, addartMoney({"96.00", "96.00", "97.00", "98.00", "99.00"}), false},
        {"S", 4, 2, addartMoney({"99.00", "96.00", "97.00", "98.00", "99.00"}), false},
        {"V", 5, 2, addartMoney({"60.00", "96.00", "97.00", "98.00", "99.00"}), false},
        {"V", 6, 2, addartMoney({"75.00", "70.00", "96.00", "97.00", "98.00", "99.00"}),
         false}, // newest purchase first
        {"V", 6, 5, addartMoney({"12.50", "13.00", "14.00", "15.00", "16.00"}), false}, // never bought: its sale price
        {"H", 0, 2, addartMoney({"75.00", "70.00"}), false},
        {"C", 0, 5, addartMoney({"8.00"}), false}, // never bought: the purchase price
        {"D", 0, 1, {}, false},
        {"W", 0, 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " cat " + std::to_string(c.category) + " art " + std::to_string(c.idArt));
        // A new picker for each case, since kind and category are set before Prepare.
        TfrmAddArt p;
        setup(p, QLatin1String(c.kind));
        p.ClientCategory = c.category;
        p.Prepare();
        standOn(p, c.idArt);
        const TfrmAddArt::Proposal got = p.ProposePrices(p.List->currentRow());
        EXPECT_EQ(got.prices, c.prices) << got.prices.join(QLatin1Char(' ')).toStdString();
        // Tells whether the first price is the client's own. In the second case it is 150.00,
        // although category 3 alone would have led with 123.00.
        EXPECT_EQ(got.clientPrice, c.own);
    }
}

TEST_F(AddArt, ChoosingFillsTheQuantityDialogForANewLine) {
    // Two depots, the dossier's default one the second: the line is proposed
    // there, as the counter sells from it.
    insert(QStringLiteral("INSERT INTO FDEPOT (LIBELLE) VALUES ('MAGASIN') RETURNING ID_DEPOT"));
    // The second depot's id is kept, so that the check below can tell the default depot from one
    // merely found first.
    const qint64 annexe = insert(QStringLiteral("INSERT INTO FDEPOT (LIBELLE) VALUES ('ANNEXE') RETURNING ID_DEPOT"));
    DossierSettings().SeedParams(conn());
    conn().Commit();
    // An ASSERT on one changed row: if the settings row were missing, the update would change
    // nothing and the depot check would fail for the wrong reason.
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_DEPOT_DEF=%1").arg(annexe)), 1);
    std::vector<Given> seen;
    {
        TfrmAddArt p;
        setup(p, QStringLiteral("H"), QStringLiteral("FDET_H"));
        p.RightObject = QStringLiteral("mnFactAchat");
        // These replace the values given by setup, before Prepare: supplier 4, and -1 for a
        // document that returns goods.
        p.IdParty = 4;
        p.Avoir = -1;
        p.MP = 2;
        p.CreditMax = Money(5000);
        p.PartyBalance = Money(1200);
        p.Prepare();
        standOn(p, 5);
        ModalScript modal({quantityDialog(seen)});
        clickButton(&p, QStringLiteral("btnOk"));
        EXPECT_EQ(p.result(), 0); // the picker stays for the next article
    }
    ASSERT_EQ(seen.size(), 1u);
    const Given& g = seen[0];
    // Mode "I" together with line number -1 marks a new line.
    EXPECT_EQ(g.mode, QStringLiteral("I"));
    EXPECT_EQ(g.num, -1);
    EXPECT_EQ(g.kind, QStringLiteral("H"));
    EXPECT_EQ(g.table, QStringLiteral("FDET_H"));
    EXPECT_EQ(g.right, QStringLiteral("mnFactAchat"));
    EXPECT_EQ(g.idFact, 50);
    EXPECT_EQ(g.idParty, 4);
    EXPECT_EQ(g.idArt, 5);
    EXPECT_EQ(g.title, QStringLiteral("5 - ORANGE PRESSEE"));
    EXPECT_EQ(g.desig, QStringLiteral("ORANGE PRESSEE"));
    // Packs are off, so the quantity starts at 1; the second half of the test turns them on and
    // gets 6 for article 1.
    EXPECT_EQ(g.qte, Money(1));
    EXPECT_EQ(g.oldQte, Money());
    EXPECT_EQ(g.nbPack, 1);
    EXPECT_EQ(g.avoir, -1);
    // The second depot, not the first, so the choice comes from the dossier's setting.
    EXPECT_EQ(g.idDepot, annexe);
    EXPECT_EQ(g.tva, Money(19));
    EXPECT_EQ(g.txHuile, Money(2));
    EXPECT_EQ(g.pha, Money(8));
    EXPECT_EQ(g.qtSt, Money(7));
    EXPECT_EQ(g.pVente, Money::fromString(QStringLiteral("12.5"))); // the purchase side edits the sale price
    EXPECT_EQ(g.remise, Money());
    EXPECT_TRUE(g.perissable);
    // Counted from the session's date, as the picker does, so the test does not depend on the
    // system date being the same.
    EXPECT_EQ(g.dlc, SessionToday().addDays(30));
    EXPECT_EQ(g.prices, addartMoney({"8.00"}));
    EXPECT_EQ(g.priceIndex, 0);

    // With packs the quantity starts at one pack.
    WC().UsePack = true;
    seen.clear();
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    standOn(p, 1);
    ModalScript modal({quantityDialog(seen)});
    p.ChooseCurrent();
    ASSERT_EQ(seen.size(), 1u);
    // Article 1 has 6 to a pack, so one pack is a quantity of 6.
    EXPECT_EQ(seen[0].qte, Money(6));
    EXPECT_EQ(seen[0].cond, Money(6));
    EXPECT_EQ(seen[0].emballage, QStringLiteral("CARTON"));
}

TEST_F(AddArt, AnArticleAlreadyInTheDocumentIsAskedFor) {
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) VALUES (50, 1, 1, 2, 120, 1, "
                       "'1')"));
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    // Prepare has read the document's lines, so the picker knows of article 1 before anything is
    // chosen.
    EXPECT_EQ(p.ArticlesInDocument(), QSet<qint64>{1});
    standOn(p, 1);
    std::vector<Given> seen;
    MsgBoxScript box({mrNo, mrYes});
    // Two steps for three choices: the No opens no dialog, so the first step serves the Yes and
    // the second serves article 5.
    ModalScript modal({quantityDialog(seen), quantityDialog(seen)});
    p.ChooseCurrent(); // No: no dialog
    EXPECT_TRUE(seen.empty());
    p.ChooseCurrent(); // Yes: the dialog
    EXPECT_EQ(seen.size(), 1u);
    const QString q = QStringLiteral(
        "1 - COCA COLA 1L\r\rL'article est déjà ajouté à la facture !\r\r"
        "Voulez-vous le facturer une seconde fois ?");
    // The refusal is not remembered: the second choice asks the same question again.
    EXPECT_EQ(box.texts(), (QStringList{q, q}));
    // Another article: no question.
    standOn(p, 5);
    p.ChooseCurrent();
    // Still two, so article 5 went to its dialog without a question.
    EXPECT_EQ(box.calls.size(), 2u);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(AddArt, TheStockAtChoiceFollowsTheSettingOnOrdinarySalesInvoicesOnly) {
    const QString shortage = QStringLiteral("2 - COCA FANTA\r\rLa Quantité en stock est insuffisante !");
    // Each case gives the document kind, the credit note sign, the shortage setting and the
    // answers, then the messages expected and whether the quantity dialog opens. The first four
    // vary the setting and the answer on an ordinary invoice; the last two show that a credit note
    // and another kind pass even with setting 1.
    struct Case {
        const char* kind;
        int avoir, action;
        std::deque<int> answers;
        QStringList messages;
        bool dialog;
    } cases[] = {
        {"V", 1, 1, {}, {shortage}, false},
        {"V", 1, 2, {mrNo}, {shortage + QStringLiteral("\rVoulez-vous, tout de même, facturer ?")}, false},
        {"V", 1, 2, {mrYes}, {shortage + QStringLiteral("\rVoulez-vous, tout de même, facturer ?")}, true},
        {"V", 1, 0, {}, {}, true},
        {"V", -1, 1, {}, {}, true}, // a credit note gives stock back
        {"L", 1, 1, {}, {}, true}, // other kinds check in the quantity dialog
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.avoir) + " " + std::to_string(c.action));
        // Set before the picker is built, so the case holds whether the setting is read at opening
        // or at choice.
        WC().StockShortageAction = c.action;
        TfrmAddArt p;
        setup(p, QLatin1String(c.kind),
              QLatin1String(c.kind) == QLatin1String("L") ? QStringLiteral("FDET_L") : QStringLiteral("FDET"));
        p.Avoir = c.avoir;
        p.Prepare();
        standOn(p, 2); // stock 0
        std::vector<Given> seen;
        MsgBoxScript box(c.answers);
        // A step is ready in each case, even where none should be used; the count of recorded
        // dialogs tells whether it was.
        ModalScript modal({quantityDialog(seen)});
        p.ChooseCurrent();
        EXPECT_EQ(box.texts(), c.messages);
        EXPECT_EQ(seen.size(), c.dialog ? 1u : 0u);
    }
}

// The stock shows at the dossier's precision: with "Nbre de décimales" at 3,
// 86.525 kg is "86.525", never "86.53".
TEST_F(AddArt, TheStockShowsAtTheDossiersPrecision) {
    // Set before Prepare, so that the columns are made with three decimals.
    WC().AmountDecimals = 3;
    exec(QStringLiteral("UPDATE FART SET QT_ST = 86.525 WHERE ID_ART = 1"));
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    UQueryModel* m = p.List->model();
    // Looked up by name and required to exist: an index of -1 would give an invalid cell and an
    // empty text, hiding the real cause.
    const int column = m->fieldIndex(QStringLiteral("QT_ST"));
    ASSERT_GE(column, 0);
    QString shown;
    for (int r = 0; r < p.List->rowCount(); ++r)
        if (p.List->value(r, QStringLiteral("ID_ART")).toLongLong() == 1)
            shown = m->data(m->index(r, column)).toString();
    // Compares the text the model shows for the cell, not the stored value, because the rounding
    // in question is one of display.
    EXPECT_EQ(shown, QStringLiteral("86.525"));
}

TEST_F(AddArt, AMissingPackIsCompletedFirstAndUndoneWithAnAbandonedLine) {
    WC().UsePack = true;
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    standOn(p, 5); // no pack size
    // Builds the step for the pack window. It checks that an article without a pack is offered
    // 1.00 and PACK, then either leaves the window as it is or types the new pack and applies it.
    auto pack = [](const QString& cond, const QString& emb, int result) {
        return [=](QDialog* d) {
            auto* u = qobject_cast<TfrmUpdatePack*>(d);
            EXPECT_NE(u, nullptr);
            if (!u) return int(QDialog::Rejected);
            EXPECT_EQ(u->lCode->text(), QStringLiteral("5"));
            EXPECT_EQ(u->edCond->text(), QStringLiteral("1.00"));
            EXPECT_EQ(u->edEmb->text(), QStringLiteral("PACK"));
            if (result != QDialog::Accepted) return result;
            u->edCond->setText(cond);
            u->edEmb->setText(emb);
            EXPECT_TRUE(u->Apply());
            return int(QDialog::Accepted);
        };
    };
    std::vector<Given> seen;
    // Cancelled: no quantity dialog.
    {
        // With one step and one name shown, the test proves that a cancelled pack stops the choice
        // before the quantity dialog.
        ModalScript modal({pack(QString(), QString(), QDialog::Rejected)});
        p.ChooseCurrent();
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmUpdatePack")});
    }
    // Completed, then the line abandoned: the pack goes with it.
    {
        ModalScript modal(
            {pack(QStringLiteral("4"), QStringLiteral("BOUTEILLE"), QDialog::Accepted), quantityDialog(seen)});
        p.ChooseCurrent();
        ASSERT_EQ(seen.size(), 1u);
        // The quantity dialog already works with the new pack of 4, although nothing of it is kept
        // afterwards.
        EXPECT_EQ(seen[0].cond, Money(4));
        EXPECT_EQ(seen[0].qte, Money(4));
        EXPECT_EQ(seen[0].emballage, QStringLiteral("BOUTEILLE"));
        // Read on the test's own connection, which sees committed data: size 0 and an empty
        // packaging, as before.
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(COND AS INTEGER) || EMBALLAGE FROM FART WHERE ID_ART=5")),
                  QStringLiteral("0"));
        // Read again on the program's connection, which would also see a change still pending
        // there. Both reads are needed to tell a pack that was undone from one merely not
        // committed yet.
        EXPECT_EQ(sqltest::text(dm->NARDEX, QStringLiteral("SELECT CAST(COND AS INTEGER) FROM FART WHERE ID_ART=5")),
                  QStringLiteral("0"));
    }
    // An article whose pack is complete asks nothing.
    standOn(p, 1);
    ModalScript modal({quantityDialog(seen)});
    p.ChooseCurrent();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmQte")});
}

TEST_F(AddArt, TheSearchInEachFieldAndModeOverVisibleArticlesOnly) {
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    // Article 3 is missing from the start because it is not visible.
    EXPECT_EQ(ids(p), (Ids{1, 2, 4, 5}));
    EXPECT_EQ(p.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("4 Articles"));
    using M = TfrmAddArt::MatchMode;
    // One picker runs through all the cases, so each sets field, mode and text anew. The number
    // search finds 120, 1250 and 12.5, which begin with 12.
    struct Case {
        const char* field;
        M mode;
        QString text;
        Ids expect;
    } cases[] = {
        {"DESIG", M::Has, QStringLiteral("coca"), {1, 2}},    {"DESIG", M::Begin, QStringLiteral("fanta"), {}},
        {"DESIG", M::Has, QStringLiteral("fanta"), {2}},      {"DESIG", M::End, QStringLiteral("1l"), {1}},
        {"DESIG", M::Has, QStringLiteral("100%"), {4}}, // % is a character
        {"DESIG", M::Begin, QStringLiteral("eau"), {}}, // hidden
        {"ID_ART", M::End, QStringLiteral("5"), {5}}, // outside the text fields: always "beginning"
        {"P_VENTE", M::Has, QStringLiteral("12"), {1, 4, 5}}, {"DESIG", M::Has, QString(), {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text.toStdString());
        p.SetSearchField(QLatin1String(c.field));
        p.SetMatchMode(c.mode);
        p.SetSearchText(c.text);
        EXPECT_EQ(ids(p), c.expect);
    }
    EXPECT_FALSE(p.List->currentSql().contains(QStringLiteral("coca"), Qt::CaseInsensitive));
    // A hidden column of the grid is not offered; an unknown field is refused.
    EXPECT_LT(p.cbSearchField->findData(QStringLiteral("REF")), 0);
    // The name is compared with the fields offered, so a text that is none of them leaves the
    // search field as it was.
    p.SetSearchField(QStringLiteral("DESIG) OR (1=1"));
    EXPECT_EQ(p.SearchField, QStringLiteral("DESIG"));
    EXPECT_FALSE(p.btnOtherCodes->isEnabled());
    // A star: matched word by word here, without a new statement.
    p.SetSearchText(QStringLiteral("co*fa"));
    EXPECT_EQ(ids(p), Ids{2});
    p.SetSearchText(QStringLiteral("coca*1"));
    EXPECT_EQ(ids(p), Ids{1});
    // COCA has an o inside a word and is not found, so the parts are matched at the start of
    // words.
    p.SetSearchText(QStringLiteral("o*"));
    EXPECT_EQ(ids(p), Ids{5});
    // A family, with the search.
    p.SetSearchText(QStringLiteral("co"));
    p.SetMatchMode(M::Begin);
    // Both conditions hold together, and the family stays when the text is erased below; -1 lifts
    // it.
    p.SetFamily(fam);
    EXPECT_EQ(ids(p), (Ids{1, 2}));
    p.SetSearchText(QString());
    EXPECT_EQ(ids(p), (Ids{1, 2}));
    p.SetFamily(-1);
    EXPECT_EQ(ids(p), (Ids{1, 2, 4, 5}));
    // Escape: the text goes, then the panel, then the picker.
    p.SetSearchText(QStringLiteral("coca"));
    // With a text in the search, the first reject clears it and brings back the full list instead
    // of closing the picker.
    p.reject();
    EXPECT_TRUE(p.SearchText.isEmpty());
    EXPECT_EQ(ids(p), (Ids{1, 2, 4, 5}));
}

// A designation typed from the beginning key by key, then shortened: the
// picker walks the designation index where many articles begin with the text
// (what the last count told is kept while it still answers), and shows the
// same rows, in the same order, as the engine sorting every visible article
// it finds, and as a picker given that text at once.
TEST_F(AddArt, ADesignationTypedOnAndShortenedShowsTheSameRows) {
    // 700 articles, ids 100 to 799, in seven spellings of 100 each that mix case and accents. One
    // in ten is hidden, so each spelling keeps 90 visible rows, and a prefix search has to sort
    // and filter more than one screen.
    conn().ExecuteImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 700) DO BEGIN "
        "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, P_HA, QT_ST, COND, VISIBLE) VALUES (100 + :I, "
        "'T' || :I, DECODE(MOD(:I, 7), 0, 'Café ', 1, 'CAFE ', 2, 'café ', 3, 'cAfÉ ', 4, 'CAB ', 5, 'Cb ', "
        "'D café ') || :I, 'W' || :I, 10, 5, 1, 1, IIF(MOD(:I, 10) = 3, 0, 1)); I = I + 1; END END"));
    conn().Commit();
    // The reference list, from a plain query on the test's connection. Adding an empty string to
    // DESIG keeps Firebird from using the index for the order, so the engine sorts the rows itself
    // and the picker's index walk is checked against an independent result.
    auto engineRows = [this](const QString& text) {
        fb::Query q(conn(),
                    QStringLiteral("SELECT ID_ART FROM FART WHERE VISIBLE=1 AND UPPER(DESIG) STARTING WITH "
                                   "CAST(:T AS VARCHAR(200) CHARACTER SET WIN1252) ORDER BY DESIG || ''"));
        // Raised to capitals here because the query compares it with UPPER(DESIG).
        q.ParamByName(QStringLiteral("T")).AsString(text.toUpper());
        Ids out;
        for (q.Open(); !q.Eof(); q.Next()) out << q.FieldByIndex(0).AsInteger();
        q.Close();
        conn().Commit();
        return out;
    };
    // The model loads rows in portions, so they are all fetched before the two lists are compared.
    auto allRows = [](TfrmAddArt& p) {
        p.List->model()->fetchAll();
        return ids(p);
    };
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    p.SetSearchField(QStringLiteral("DESIG"));
    p.SetMatchMode(TfrmAddArt::Begin);
    using M = TfrmAddArt::MatchMode;
    // The order of the cases matters, as one picker goes through them all: the text grows,
    // shrinks, is emptied, changes mode and jumps to other beginnings, so that what was remembered
    // from one search meets a text it no longer fits.
    const struct {
        const char* text;
        M mode;
        bool walks; // more than a screen of designations begin with it
    } cases[] = {
        {"c", M::Begin, true},        {"ca", M::Begin, true},      {"caf", M::Begin, true},
        {"cafe", M::Begin, false},    {"cafe 1", M::Begin, false}, {"cafe 12", M::Begin, false},
        {"cafe 1", M::Begin, false},  {"cafe", M::Begin, false},   {"caf", M::Begin, true},
        {"ca", M::Begin, true},       {"c", M::Begin, true},       {"", M::Begin, false},
        {"cafe 1", M::Begin, false},  {"caf", M::Begin, true},     {"caf", M::Has, false},
        {"cafe", M::Begin, false},    {"caf", M::Begin, true},     {"cab", M::Begin, false},
        {"d caf", M::Begin, false},   {"c", M::Begin, true},       {"c*", M::Begin, false},
        {"cafe 12", M::Begin, false},
    };
    for (const auto& c : cases) {
        const QString text = QLatin1String(c.text);
        SCOPED_TRACE(std::string(c.text) + (c.mode == M::Has ? " (anywhere)" : ""));
        // The mode is touched only when it changes, so that a text typed on reaches the picker
        // through SetSearchText alone.
        if (p.Match != c.mode) p.SetMatchMode(c.mode);
        p.SetSearchText(text);
        // This condition in the statement marks the walk along the index. "caf" begins 360 visible
        // articles and walks; "cab" begins 90 and does not.
        EXPECT_EQ(p.List->currentSql().contains(QStringLiteral("DESIG >=")), c.walks);
        const Ids shown = allRows(p);
        // The reference query knows only "begins with", so the search anywhere, the empty text and
        // the star are checked against the fresh picker alone.
        if (c.mode == M::Begin && !text.isEmpty() && !text.contains(QLatin1Char('*'))) {
            EXPECT_EQ(shown, engineRows(text));
            // Two empty lists would be equal too; this makes sure that there was something to
            // compare.
            EXPECT_FALSE(shown.isEmpty());
        }
        // A picker with no earlier searches to lean on. If the long-used one kept a stale count,
        // their lists would differ here.
        TfrmAddArt fresh;
        setup(fresh, QStringLiteral("V"));
        fresh.Prepare();
        fresh.SetSearchField(QStringLiteral("DESIG"));
        fresh.SetMatchMode(c.mode);
        fresh.SetSearchText(text);
        EXPECT_EQ(allRows(fresh), shown);
    }
}

TEST_F(AddArt, OtherBarcodesAndTheSupplierFilter) {
    const int y = QDate::currentDate().year();
    // Supplier 3 has sold articles 2 and 5, supplier 4 article 1, so the filter below has
    // something to leave out.
    purchase(1, 3, QDate(y, 1, 5), 2, 70);
    purchase(2, 3, QDate(y, 1, 6), 5, 7);
    purchase(3, 4, QDate(y, 1, 7), 1, 70);
    {
        TfrmAddArt p;
        setup(p, QStringLiteral("V"));
        p.Prepare();
        // The picker is not shown, so isVisible would be false for each button; isVisibleTo asks
        // whether it would appear with its window.
        EXPECT_FALSE(p.btnFour->isVisibleTo(&p)); // a sales document
        p.SetSearchField(QStringLiteral("CODE_B"));
        EXPECT_TRUE(p.btnOtherCodes->isEnabled());
        p.SetSearchText(QStringLiteral("777"));
        // No article has 777 in its main code; the code that matches is in CODE_B, which needs the
        // separate search.
        EXPECT_EQ(ids(p), Ids{});
        p.SearchOtherCodes();
        EXPECT_EQ(ids(p), Ids{5}); // the hidden article's code finds nothing
    }
    TfrmAddArt p;
    setup(p, QStringLiteral("H"), QStringLiteral("FDET_H"));
    p.IdParty = 3;
    p.Prepare();
    EXPECT_TRUE(p.btnFour->isVisibleTo(&p));
    // Plays the user in the supplier list: checks that it was opened for picking, sets supplier 3
    // and accepts.
    ModalScript modal({[](QDialog* d) {
        auto* f = qobject_cast<TfrmListFour*>(d);
        EXPECT_NE(f, nullptr);
        if (!f) return int(QDialog::Rejected);
        EXPECT_TRUE(f->PickMode);
        f->IdFour = 3;
        return int(QDialog::Accepted);
    }});
    p.FilterBySupplier();
    EXPECT_EQ(ids(p), (Ids{2, 5}));
    p.SetSearchText(QStringLiteral("orange"));
    EXPECT_EQ(ids(p), Ids{5}); // both must match
    // Clears the text as well as the supplier: with "orange" still active, article 5 would be the
    // one row left.
    p.CancelFilter();
    EXPECT_EQ(ids(p), (Ids{1, 2, 4, 5}));
}

TEST_F(AddArt, TheRunningTotalAddsTheDocumentsLinesAfterEachLine) {
    // A price with three decimals and a discount of 10 percent, chosen so that rounding up and
    // cutting give different results.
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(50, 1, 1, 3, 33.333, 19, 10, 1, '1')"));
    // A text line with no article and zero amounts; it must not disturb the total.
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(50, 2, -1, 'texte', 0, 0, 0, 0, 0, '2')"));
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.DocTotal = Money(10);
    p.Prepare();
    ASSERT_NE(RunningTotalWindow(), nullptr);
    EXPECT_EQ(RunningTotalWindow()->Amount, Money(10)); // the caller's total at first
    standOn(p, 5);
    std::vector<Given> seen;
    ModalScript modal({quantityDialog(seen)});
    // The dialog is abandoned, yet the total changes from the caller's 10 to the sum of the lines:
    // it is worked out again after each dialog, accepted or not.
    p.ChooseCurrent();
    // As the invoice counts it (DocTotals): 3 x 33.333 = 99.99 gross; the net
    // price 29.99 (29.9997 cut), 3 x 29.99 = 89.97 after the discount of 10.02;
    // VAT 17.09 on that net base (17.0943 cut): 107.06 to pay.
    EXPECT_EQ(DocAmountHT, Money::fromString(QStringLiteral("99.99")));
    EXPECT_EQ(DocAmountTVA, Money::fromString(QStringLiteral("17.09")));
    EXPECT_EQ(DocDiscount, Money::fromString(QStringLiteral("10.02")));
    EXPECT_EQ(RunningTotalWindow()->Amount, Money::fromString(QStringLiteral("107.06")));
    // Kinds without totals show none.
    FreeRunningTotal();
    // The window is shared by the pickers, so it is freed first; otherwise the one left by the
    // first picker would still be found.
    TfrmAddArt w;
    setup(w, QStringLiteral("W"), QStringLiteral("FDET_PC"));
    w.Prepare();
    EXPECT_EQ(RunningTotalWindow(), nullptr);
}

// The fields typed in on the windows shown, other than the running total,
// that the total covers: "window/field".
static QStringList FieldsUnderTheTotal() {
    // An empty list is also the answer when there is no total on screen, so a caller has to check
    // first that it is visible.
    QStringList out;
    TfrmTotFact* total = RunningTotalWindow();
    if (!total || !total->isVisible()) return out;
    const QRect covered = total->frameGeometry();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == total || !top->isVisible()) continue;
        // The search goes through nested widgets too, so fields inside panels are found.
        for (QWidget* f : top->findChildren<QWidget*>()) {
            const bool typed =
                qobject_cast<QLineEdit*>(f) || qobject_cast<QAbstractSpinBox*>(f) || qobject_cast<QComboBox*>(f);
            // A field's position is relative to its parent, while the total's frame is in screen
            // coordinates, so the field is mapped to the screen before the two are compared.
            if (typed && f->isVisible() && QRect(f->mapToGlobal(QPoint(0, 0)), f->size()).intersects(covered))
                out << top->objectName() + QLatin1Char('/') + f->objectName();
        }
    }
    return out;
}

TEST_F(AddArt, TheFirstRunningTotalCoversNoFieldOfThePickerNorOfTheQuantityDialog) {
    // A purchase's first line, the total never placed before in this dossier:
    // the picker opens over the document's window, itself modal.
    QDialog editor;
    editor.setObjectName(QStringLiteral("frmHA"));
    // Modal but opened with show(), which returns at once, so the test keeps control while the
    // window is open.
    editor.setWindowModality(Qt::ApplicationModal);
    editor.resize(760, 560);
    editor.show();
    QApplication::processEvents();
    TfrmAddArt p(&editor);
    setup(p, QStringLiteral("H"), QStringLiteral("FDET_H"));
    p.DocTotal = Money(10);
    p.setWindowModality(Qt::ApplicationModal);
    // There is no call to Prepare here: showing the picker is enough to open the total, as the
    // checks below require.
    p.show();
    // Lets the pending show and layout events run, so that positions and sizes are final when they
    // are measured.
    QApplication::processEvents();
    TfrmTotFact* total = RunningTotalWindow();
    ASSERT_NE(total, nullptr);
    ASSERT_TRUE(total->isVisible());
    EXPECT_LE(total->width(), 400); // its own small size, not a whole window's
    EXPECT_LE(total->height(), 150);
    EXPECT_EQ(FieldsUnderTheTotal(), QStringList());
    standOn(p, 1);
    QStringList underWhileTyping;
    bool shown = false;
    // The step shows the dialog itself, as the user would see it, measures the overlap while it is
    // on screen and hides it again before abandoning the line.
    ModalScript modal({[&](QDialog* d) {
        d->setWindowModality(Qt::ApplicationModal);
        d->show();
        d->activateWindow();
        QApplication::processEvents();
        shown = d->isVisible() && qobject_cast<TfrmQte*>(d);
        underWhileTyping = FieldsUnderTheTotal();
        d->hide();
        return int(QDialog::Rejected);
    }});
    p.ChooseCurrent();
    // Without this, a step that did not run or got another dialog would leave the list empty and
    // the next check would pass for nothing.
    EXPECT_TRUE(shown);
    EXPECT_EQ(underWhileTyping, QStringList());
}

TEST_F(AddArt, TheSearchSettingsAreReadAtOpeningAndWrittenAtClosing) {
    {
        // The inner block ends the writer before the picker reads the same settings.
        IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        ini.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("ART_SEARCH_FLD"), QStringLiteral("ID_ART"));
        ini.WriteBool(QStringLiteral("INFORMATIONS"), QStringLiteral("RD_BEGIN"), true);
        ini.WriteBool(QStringLiteral("INFORMATIONS"), QStringLiteral("RD_HAS"), false);
    }
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    EXPECT_EQ(p.SearchField, QStringLiteral("ID_ART"));
    EXPECT_EQ(p.Match, TfrmAddArt::Begin);
    EXPECT_TRUE(p.rbBegin->isChecked());
    p.SetSearchField(QStringLiteral("P_VENTE"));
    p.SetMatchMode(TfrmAddArt::End);
    // Closing through done writes the settings, even when the picker is left without a choice.
    p.done(QDialog::Rejected);
    const IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("INFORMATIONS"), QStringLiteral("ART_SEARCH_FLD")),
              QStringLiteral("P_VENTE"));
    // The defaults are the opposite of what is expected, false here and true below, so a key that
    // was not written fails the test.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("INFORMATIONS"), QStringLiteral("RD_END"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("INFORMATIONS"), QStringLiteral("RD_BEGIN"), true));
}

TEST_F(AddArt, DeletingAnArticleNeedsTheRightAndAnUnusedArticle) {
    // A line of another document, number 9, is enough to make article 1 a used one.
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, AVOIR, CTL) VALUES (9, 1, 1, 1, 1, 1, "
                       "'1')"));
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    standOn(p, 1);
    {
        MsgBoxScript box;
        // The command itself runs and answers with a message; it is the deletion that is refused.
        EXPECT_TRUE(p.List->trigger(p.mnDelete));
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_TRUE(box.calls[0].text.contains(QStringLiteral("suppression impossible")));
    }
    standOn(p, 4);
    // An unused article takes two confirmations before it is deleted.
    MsgBoxScript box({mrYes, mrYes});
    p.List->trigger(p.mnDelete);
    // Counted in the database and then in the list, so the deletion is seen to be saved and the
    // list reloaded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART=4")), 0);
    EXPECT_EQ(ids(p), (Ids{1, 2, 5}));
}

// The whole path: an article chosen in the picker, its quantity typed and
// accepted in the quantity dialog: the line is written, a pack completed on the
// way stays, and the running total and the picker's marks follow.
TEST_F(AddArt, AnAcceptedLineIsWrittenWithTheCompletedPackAndCounted) {
    WC().UsePack = true;
    WC().StockShortageAction = 0;
    TfrmAddArt p;
    setup(p, QStringLiteral("V"));
    p.Prepare();
    standOn(p, 5);
    // Plays the user in the pack window, which comes first because article 5 has no pack size.
    auto completePack = [](QDialog* d) {
        auto* u = qobject_cast<TfrmUpdatePack*>(d);
        EXPECT_NE(u, nullptr);
        if (!u) return int(QDialog::Rejected);
        u->edCond->setText(QStringLiteral("2"));
        u->edEmb->setText(QStringLiteral("BOUTEILLE"));
        return u->Apply() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    auto typeAndAccept = [](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        EXPECT_NE(q, nullptr);
        if (!q) return int(QDialog::Rejected);
        EXPECT_EQ(q->cmbPrix->currentText(), QStringLiteral("12.50"));
        // Typing the packs is enough: 3 packs of 2 make the quantity 6 that is checked in the
        // written line.
        q->edNbPack->setValue(3); // 3 packs of 2
        EXPECT_TRUE(q->OkAction());
        // Neither Accepted nor Rejected, since OkAction has already done the accepting.
        return -1;
    };
    MsgBoxScript box;
    ModalScript modal({completePack, typeAndAccept});
    p.ChooseCurrent();
    EXPECT_TRUE(box.calls.empty()) << box.texts().join(QLatin1Char('|')).toStdString();
    // The counterpart of the abandoned line: there the pack went back to 0, here it is committed
    // with the line.
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(COND AS INTEGER) || TRIM(EMBALLAGE) FROM FART WHERE ID_ART=5")),
              QStringLiteral("2BOUTEILLE"));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS INTEGER) || '/' || P_UNIT FROM FDET WHERE ID_FACT=50")),
              QStringLiteral("6/12.50"));
    // The picker has added the article to its marks, so choosing it again would now ask first.
    EXPECT_EQ(p.ArticlesInDocument(), QSet<qint64>{5});
    // 6 x 12.50 = 75.00, VAT 14.25, and the oil tax of 6 x 2.00 the invoice
    // counts too: 101.25 to pay.
    EXPECT_EQ(DocAmountHT, Money(75));
    EXPECT_EQ(DocAmountTVA, Money::fromString(QStringLiteral("14.25")));
    ASSERT_NE(RunningTotalWindow(), nullptr);
    // 75.00 + 14.25 + 12.00.
    EXPECT_EQ(RunningTotalWindow()->Amount, Money::fromString(QStringLiteral("101.25")));
}

TEST_F(AddArt, KeysOpenTheSearchChooseTheModeAndEscapeStepsBack) {
    TfrmAddArt p;
    setup(p, QStringLiteral("L"), QStringLiteral("FDET_L"));
    p.show();
    QApplication::setActiveWindow(&p);
    // Key presses go where the focus is, so the window has to be active before any is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.List->grid()->setFocus();
    // Typing in the grid opens the search with that character.
    QTest::keyClicks(p.List->grid(), QStringLiteral("c"));
    EXPECT_TRUE(p.pnlSearch->isVisible());
    EXPECT_EQ(p.edSearch->text(), QStringLiteral("c"));
    // The text is now "coca c", which fits COCA COLA 1L but not COCA FANTA.
    QTest::keyClicks(p.edSearch, QStringLiteral("oca c"));
    // Anywhere in the designation, the search runs once the typing pauses.
    auto* pause = p.findChild<QTimer*>(QStringLiteral("tmSearchPause"));
    // The timer is found by its object name, so renaming it in the picker breaks this test.
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isActive());
    // Waits for the pause itself instead of a fixed time, with 5 seconds as the limit; the list is
    // not compared before the search has run.
    ASSERT_TRUE(QTest::qWaitFor([pause] { return !pause->isActive(); }, 5000));
    EXPECT_EQ(ids(p), Ids{1});
    QTest::keyClick(&p, Qt::Key_F9);
    // Changing the mode searches at once with the text already typed. No designation ends with
    // "coca c", and one begins with it.
    EXPECT_EQ(p.Match, TfrmAddArt::End);
    EXPECT_EQ(ids(p), Ids{});
    QTest::keyClick(&p, Qt::Key_F7);
    EXPECT_EQ(p.Match, TfrmAddArt::Begin);
    EXPECT_EQ(ids(p), Ids{1});
    // Erasing the whole text hands the keyboard to the grid; what is typed
    // next starts a new search there instead of being lost.
    for (int i = 0; i < 6; ++i) QTest::keyClick(p.edSearch, Qt::Key_Backspace);
    // Six presses, one for each character of "coca c".
    EXPECT_TRUE(p.edSearch->text().isEmpty());
    EXPECT_TRUE(p.List->grid()->hasFocus());
    QTest::keyClicks(p.List->grid(), QStringLiteral("c"));
    EXPECT_EQ(p.edSearch->text(), QStringLiteral("c"));
    // The typed character moved the focus back to the search box, so the rest of the text can be
    // sent there.
    EXPECT_TRUE(p.edSearch->hasFocus());
    QTest::keyClicks(p.edSearch, QStringLiteral("oca c"));
    ASSERT_TRUE(QTest::qWaitFor([pause] { return !pause->isActive(); }, 5000));
    EXPECT_EQ(ids(p), Ids{1});
    // Enter in the search box chooses the article.
    std::vector<Given> seen;
    {
        ModalScript modal({quantityDialog(seen)});
        QTest::keyClick(p.edSearch, Qt::Key_Return);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].idArt, 1);
    // Escape: the text goes, then the panel, then the picker.
    p.edSearch->setFocus();
    QTest::keyClick(p.edSearch, Qt::Key_Escape);
    EXPECT_TRUE(p.SearchText.isEmpty());
    // In the search box one Escape does two things, erasing the text and closing the panel, while
    // the picker stays.
    EXPECT_FALSE(p.pnlSearch->isVisible());
    EXPECT_EQ(ids(p), (Ids{1, 2, 4, 5}));
    // Opened by hand with no text in it, to test the middle step alone: Escape in the grid closes
    // the panel and leaves the picker open.
    p.pnlSearch->setVisible(true);
    QTest::keyClick(p.List->grid(), Qt::Key_Escape);
    EXPECT_FALSE(p.pnlSearch->isVisible());
    EXPECT_TRUE(p.isVisible());
    // With no text and no panel left, the same key closes the picker.
    QTest::keyClick(p.List->grid(), Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
}
