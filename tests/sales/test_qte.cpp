// The quantity dialog: the columns it writes for each kind (new line and edit),
// the checks in their order with each setting, the credit notes, the side
// effects on the article, the depot and the quota, and the line total.
#include <QApplication>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include "DocHarness.h"
#include "documents/DocKinds.h"
#include "documents/LineWriter.h"
#include "masterdata/UPV.h"
#include "sales/LastPriceHook.h"
#include "sales/UQte.h"
#include "ui/DateField.h"

using namespace docharness;

namespace {

// A test here lays down a document, fills a TfrmQte by hand as its caller would, types into it and
// runs the OK action, then checks three things: the dialog's result, the messages raised and the
// rows in the database. dialog() and enter() carry the defaults, so a test states only what
// differs. line() and expected() put the stored row and the wished one in the same "COL=value"
// form, which lets whole rows be compared. Settings in WC(), the DocRunningTotal and the
// line-write hook live outside the dialog, so they carry over from one dialog to the next within a
// test.
constexpr int kQteDoc = 500;
// Several SQL texts and expected messages spell out this 10, and one the document's 500, so
// changing either constant means changing those literals too.
constexpr int kArt = 10;

// The shop is one article at 12.50 with a purchase price of 5 and a stock of 100, one depot, and a
// customer and a supplier who both have id 1. That shared id lets dialog() use IdParty 1 for sales
// and purchases alike.
class Qte : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        addClient(1, QStringLiteral("ALPHA"));
        addSupplier(1, QStringLiteral("FOURNI"));
        depot = addDepot(QStringLiteral("CENTRAL"));
        addArticle(kArt, QStringLiteral("PAIN"), 12.5, 5, 100);
    }
    int depot = -1; // CENTRAL, the only depot unless a test adds one
    // The line's columns with the depot's number in place of "ID_DEPOT=<depot>".
    QStringList lineD(const QString& table, int num) {
        // The depot's number comes from addDepot and is not fixed, so it is swapped for "D", the
        // mark the expected rows use. A different depot's number stays as it is and shows up as a
        // difference.
        QStringList l = line(table, num);
        l.replaceInStrings(QStringLiteral("ID_DEPOT=") + QString::number(depot), QStringLiteral("ID_DEPOT=D"));
        return l;
    }
    void TearDown() override {
        // The hook is set outside the fixture and would outlive it. Clearing it here covers a test
        // that stopped on an ASSERT before clearing it itself.
        doc::SetLineWriteHook(nullptr);
        DocTest::TearDown();
    }

    // The dialog as the article picker prepares it for a new line.
    std::unique_ptr<TfrmQte> dialog(const QString& kind, const QString& table, int avoir = 1) {
        // Mode "I" with Num -1 stands for a line not yet numbered; the save gives the number. QtSt
        // is what the caller says the stock is, and with a single depot the shortage check goes by
        // it, so tests alter this field instead of the article. Fields left unset here, such as
        // the credit ceiling, are filled by the tests that need them.
        auto d = std::make_unique<TfrmQte>();
        d->Mode = QStringLiteral("I");
        d->Num = -1;
        d->DocKind = kind;
        d->DetailTable = table;
        d->IdFact = kQteDoc;
        d->IdArt = kArt;
        d->Desig = QStringLiteral("PAIN COMPLET");
        d->IdParty = 1;
        d->PartyName = QStringLiteral("ALPHA");
        d->Avoir = avoir;
        d->Qte = Money(1);
        d->Tva = Money(19);
        d->PHa = Money(5);
        d->QtSt = Money(100);
        d->PVente = Money(20);
        d->Dlc = QDate(2030, 6, 30);
        // Read when the dialog is made, so a test that changes the default depot has to do it
        // before calling dialog().
        d->IdDepot = WC().DefaultDepotId;
        d->lDesig->setText(QStringLiteral("10 - PAIN"));
        // The price is read from this box's text, and the item at index 0 is the one some tests
        // later rewrite with setItemText.
        d->cmbPrix->addItem(QStringLiteral("12.50"));
        d->cmbPrix->setCurrentIndex(0);
        return d;
    }
    // Shows the dialog and types the entry.
    void enter(TfrmQte* d, const QString& qte, const QString& price = QStringLiteral("12.50"),
               const QString& tva = QStringLiteral("19"), const QString& remise = QStringLiteral("10"),
               const QString& oil = QStringLiteral("2")) {
        // Shown before typing, because showing fills the boxes from the fields set in dialog() and
        // would overwrite an entry typed earlier.
        d->show();
        typeInto(d, QStringLiteral("edQte"), qte);
        // Sets the whole text at once, so wrong prices such as "12a5" reach the save without the
        // message a typed letter raises on the spot.
        d->cmbPrix->setEditText(price);
        // Some kinds disable the VAT or discount box, the quote request for one. Those keep their
        // own value, and the expected row must then not count on the entry.
        if (d->edTva->isEnabled()) typeInto(d, QStringLiteral("edTva"), tva);
        if (d->edRemise->isEnabled()) typeInto(d, QStringLiteral("edRemise"), remise);
        typeInto(d, QStringLiteral("edTxHuile"), oil);
    }
    // The line's columns as "COL=value" (decimals in their shortest form, NULL "null").
    QStringList line(const QString& table, int num) {
        // The table's name is joined into the SQL below, so it first goes through the check that
        // knows only the program's own line tables. The same call gives the list of columns to
        // read.
        const doc::LineTable& t = doc::CheckedLineTable(table);
        // Ends the open transaction so that the query starts a new one and sees what the dialog
        // committed. The commit after the loop does the same for the code that runs next.
        conn().Commit();
        QStringList out;
        fb::Query q(conn(),
                    QStringLiteral("SELECT * FROM ") + table +
                        QStringLiteral(" WHERE ID_FACT=%1 AND NUM=%2").arg(kQteDoc).arg(num));
        q.Open();
        // A missing line comes back as a one-item list, which fails the comparison with a readable
        // text where an empty list would say little.
        if (q.Eof()) return {QStringLiteral("<no line>")};
        for (const QString& c : t.columns) {
            // These four columns are left out of the comparison. expected() skips the same four;
            // if the two lists of names drift apart, the rows no longer line up.
            if (c == QLatin1String("ID_FACT") || c == QLatin1String("P_HA") || c == QLatin1String("PROMO") ||
                c == QLatin1String("CODE_1"))
                continue;
            fb::Field& f = q.FieldByName(c);
            QString v;
            // Tested before any conversion, so a column the dialog did not write reads "null" and
            // cannot be mistaken for a written 0 or an empty text.
            if (f.IsNull())
                v = QStringLiteral("null");
            else if (c == QLatin1String("DLC"))
                v = f.AsDate().toString(Qt::ISODate);
            else if (c == QLatin1String("DESIG") || c == QLatin1String("CTL"))
                v = f.AsString().trimmed();
            else
                v = f.AsDecimal().toString();
            out << c + QLatin1Char('=') + v;
        }
        q.Close();
        conn().Commit();
        return out;
    }
    // Walks the table's columns in the same order as line(). A column with no value given is
    // expected to be null, which is how a test catches a column written by mistake as well as one
    // forgotten.
    QStringList expected(const QString& table, const QMap<QString, QString>& values) {
        QStringList out;
        for (const QString& c : doc::CheckedLineTable(table).columns) {
            if (c == QLatin1String("ID_FACT") || c == QLatin1String("P_HA") || c == QLatin1String("PROMO") ||
                c == QLatin1String("CODE_1"))
                continue;
            out << c + QLatin1Char('=') + values.value(c, QStringLiteral("null"));
        }
        return out;
    }
};

// A row stands for one pair of kind and line table. P and C each appear twice because they serve
// two tables, so the kind alone does not settle the columns.
struct KindCase {
    QString kind, header, table;
    QString written; // "COL=value" pairs of a new line, separated by blanks
    QString edited; // the columns an edit sets
};

// What each kind writes for 3 x 12.50, VAT 19, discount 10, oil tax 2, the
// designation "PAIN COMPLET", the only depot (2) and the expiry date.
const QList<KindCase>& kindCases() {
    // The same entry gives different rows. The typed oil tax of 2 is stored as 0 on FDET_L,
    // FDET_DP gets 0 for price, VAT and discount, and FDET_PC has no price at all. Only FDET
    // expects the designation on a new line, while most other kinds set it on an edit. A column
    // the table has but the row does not name is expected to be null.
    static const QList<KindCase> c{
        {"V", "FENT", "FDET",
         "NUM=1 ID_ART=10 DESIG=PAIN_COMPLET QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 CTL=1 "
         "ID_DEPOT=D TX_HUILE=2",
         "QTE P_UNIT TVA REMISE DESIG ID_DEPOT TX_HUILE"},
        {"S", "FENT_CS", "FDET_CS", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19", "QTE P_UNIT"},
        {"L", "FENT_L", "FDET_L", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 AVOIR=1 REMISE=10 CTL=1 TX_HUILE=0",
         "DESIG QTE P_UNIT TVA REMISE"},
        {"P", "FENT_P", "FDET_P", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 CTL=1 TX_HUILE=2",
         "DESIG QTE P_UNIT TVA REMISE AVOIR TX_HUILE"},
        {"P", "FENT_AF", "FDET_AF", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 TX_HUILE=2 CTL=1",
         "DESIG QTE P_UNIT TVA REMISE AVOIR TX_HUILE"},
        {"T", "FENT_C_CLT", "FDET_C_CLT", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 REMISE=10 TVA=19 CTL=1",
         "DESIG QTE P_UNIT TVA REMISE"},
        {"W", "FENT_PC", "FDET_PC", "NUM=1 ID_ART=10 QTE=3 CTL=1", "DESIG QTE"},
        {"H", "FENT_H", "FDET_H",
         "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 DLC=2030-06-30 CTL=1 "
         "ID_DEPOT=D TX_HUILE=2",
         "QTE P_UNIT TVA REMISE DLC ID_DEPOT TX_HUILE"},
        {"C", "FENT_C", "FDET_C", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 CTL=1 TX_HUILE=2",
         "DESIG QTE P_UNIT TVA REMISE AVOIR TX_HUILE"},
        {"C", "FENT_AF_FR", "FDET_AF_FR", "NUM=1 ID_ART=10 QTE=3 P_UNIT=12.5 TVA=19 REMISE=10 AVOIR=1 TX_HUILE=2 CTL=1",
         "DESIG QTE P_UNIT TVA REMISE AVOIR TX_HUILE"},
        {"D", "FENT_DP", "FDET_DP", "NUM=1 ID_ART=10 QTE=3 P_UNIT=0 TVA=0 REMISE=0 AVOIR=1 CTL=1",
         "DESIG QTE P_UNIT TVA REMISE"},
    };
    return c;
}

// Blanks separate the pairs, so a blank inside a value is written as an underscore:
// "DESIG=PAIN_COMPLET" gives DESIG the value "PAIN COMPLET". Only the part after "=" is converted,
// so names such as P_UNIT keep theirs.
QMap<QString, QString> pairs(const QString& text) {
    QMap<QString, QString> m;
    for (const QString& p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = p.indexOf(QLatin1Char('='));
        m[p.left(eq)] = p.mid(eq + 1).replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    return m;
}

TEST_F(Qte, NewLineWritesExactlyTheColumnsOfItsKind) {
    for (const KindCase& k : kindCases()) {
        SCOPED_TRACE((k.kind + QLatin1Char('/') + k.table).toStdString());
        // Each pass starts from an empty line table so that the new line is number 1, the number
        // lineD() asks for. The header is removed at the end of the pass because the tables of one
        // kind reuse document 500.
        exec(QStringLiteral("DELETE FROM ") + k.table);
        addDocument(k.header, kQteDoc);
        MsgBoxScript box;
        auto d = dialog(k.kind, k.table);
        // Only the purchase is made perishable: FDET_H is the one table here whose expected row
        // carries an expiry date.
        d->IsPerissable = k.kind == QLatin1String("H");
        enter(d.get(), QStringLiteral("3"));
        d->btnOk->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
        // The whole row is compared, so a value put in a column that is not in k.written fails
        // just as a missing one does.
        EXPECT_EQ(lineD(k.table, 1), expected(k.table, pairs(k.written)));
        exec(QStringLiteral("DELETE FROM ") + k.header);
    }
}

TEST_F(Qte, EditSetsOnlyTheColumnsOfItsKindOnTheAddressedLine) {
    for (const KindCase& k : kindCases()) {
        SCOPED_TRACE((k.kind + QLatin1Char('/') + k.table).toStdString());
        exec(QStringLiteral("DELETE FROM ") + k.table);
        addDocument(k.header, kQteDoc);
        const doc::LineTable& t = doc::CheckedLineTable(k.table);
        // The line before the edit: every column a value the edit does not type.
        QMap<QString, QVariant> old;
        // The expected row starts with the values passed to addLine below. Line number 4 is
        // neither 1 nor the next free number, so an edit that went to a wrong line would show.
        QMap<QString, QString> before{{"NUM", "4"}, {"ID_ART", "10"}, {"QTE", "1"}};
        // Gives a column its old value in both places at once, the insert and the expected row,
        // and leaves out columns the table does not have. The old values differ from what enter()
        // types (VAT 7 against 19, discount 1 against 10), so a column left alone and a column
        // rewritten cannot look the same.
        auto set = [&](const char* c, const QVariant& v, const QString& shown) {
            if (!t.has(QLatin1String(c))) return;
            old[QLatin1String(c)] = v;
            before[QLatin1String(c)] = shown;
        };
        set("DESIG", QStringLiteral("OLD"), QStringLiteral("OLD"));
        set("TVA", 7.0, QStringLiteral("7"));
        set("REMISE", 1.0, QStringLiteral("1"));
        set("AVOIR", 5, QStringLiteral("5"));
        set("CTL", QStringLiteral("1"), QStringLiteral("1"));
        set("ID_DEPOT", 9, QStringLiteral("9"));
        set("TX_HUILE", 0.5, QStringLiteral("0.5"));
        set("DLC", QDate(2029, 1, 1), QStringLiteral("2029-01-01"));
        // The price comes from addLine's own arguments and not from the map, so it is added to the
        // expectation apart, for the tables that have the column.
        if (t.has(QStringLiteral("P_UNIT"))) before[QStringLiteral("P_UNIT")] = QStringLiteral("1");
        addLine(k.table, kQteDoc, 4, kArt, 1, 1, old);

        auto d = dialog(k.kind, k.table);
        d->Mode = QStringLiteral("E");
        d->Num = 4;
        d->OldQte = Money(1);
        d->Desig = QStringLiteral("NEW DESIG");
        d->IsPerissable = k.kind == QLatin1String("H");
        MsgBoxScript box;
        enter(d.get(), QStringLiteral("3"));
        d->btnOk->click();
        EXPECT_EQ(d->result(), QDialog::Accepted) << box.texts().join(QLatin1Char('/')).toStdString();

        // The expectation is the old row with only the edited columns replaced. For FDET_CS that
        // is the quantity and price: its VAT stays 7 although 19 was typed. For FDET the AVOIR of
        // 5 stays, while FDET_P takes 1.
        QMap<QString, QString> after = before;
        const QMap<QString, QString> typed = pairs(k.written);
        for (const QString& c : k.edited.split(QLatin1Char(' ')))
            after[c] = c == QLatin1String("DESIG") ? QStringLiteral("NEW DESIG") : typed.value(c);
        EXPECT_EQ(lineD(k.table, 4), expected(k.table, after));
        // Exactly one line must remain; an edit that inserted a second one would pass the row
        // check above and fail here.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + k.table), 1);
        exec(QStringLiteral("DELETE FROM ") + k.header);
    }
}

TEST_F(Qte, NumbersFollowTheGreatestLineAndTheFirstLineIsOne) {
    addDocument(QStringLiteral("FENT_L"), kQteDoc);
    // The dialog starts with Num -1 and holds the number it gave after the save, 1 on the empty
    // document and then 2.
    for (int expectedNum : {1, 2}) {
        auto d = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
        enter(d.get(), QStringLiteral("1"));
        d->btnOk->click();
        EXPECT_EQ(d->Num, expectedNum);
    }
    addLine(QStringLiteral("FDET_L"), kQteDoc, 7, kArt, 1, 1);
    auto d = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
    enter(d.get(), QStringLiteral("1"));
    d->btnOk->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM FROM FDET_L WHERE ID_FACT=500 ORDER BY NUM")),
              (QStringList{"1", "2", "7", "8"}));
}

TEST_F(Qte, TableOutsideTheProgramsListIsRefusedBeforeAnyStatement) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    MsgBoxScript box;
    // The name holds a whole second statement. The article still counted at the end shows that it
    // was not run.
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET; DELETE FROM FART"));
    enter(d.get(), QStringLiteral("1"));
    d->btnOk->click();
    EXPECT_NE(d->result(), QDialog::Accepted);
    // An ASSERT, since the next check reads the first text and needs one to be there. A single
    // message also shows that nothing later in the save spoke.
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Table de lignes inconnue"))) << box.texts()[0].toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART")), 1);
}

// Stock shortage: 5 asked, 3 in stock, by the dossier's setting.
TEST_F(Qte, StockShortageFollowsTheSetting) {
    struct Case {
        int action;
        int answer;
        bool written;
        int messages;
    };
    // Setting 0 writes without a word, 1 only informs and refuses, 2 asks and follows the answer.
    // The last two cases differ in the answer alone.
    for (const Case& c :
         {Case{0, mrOk, true, 0}, Case{1, mrOk, false, 1}, Case{2, mrYes, true, 1}, Case{2, mrNo, false, 1}}) {
        SCOPED_TRACE(c.action * 10 + c.answer);
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        addDocument(QStringLiteral("FENT"), kQteDoc);
        WC().StockShortageAction = c.action;
        MsgBoxScript box({c.answer});
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        // The dialog is told 3 while the article in the table holds far more, so a refusal of 5
        // shows that the figure handed over by the caller is the one compared.
        d->QtSt = Money(3);
        enter(d.get(), QStringLiteral("5"));
        d->btnOk->click();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), c.written ? 1 : 0);
        ASSERT_EQ(int(box.calls.size()), c.messages);
        if (c.messages) {
            EXPECT_TRUE(
                box.texts()[0].startsWith(QStringLiteral("10 - PAIN\r\rLa Quantité en stock est insuffisante !")));
            // The buttons tell a question from a notice: Yes and No under setting 2, a lone OK
            // under setting 1.
            EXPECT_EQ(box.calls[0].buttons, c.action == 2 ? mbYesNo : MsgButtons(mbOK));
        }
    }
}

TEST_F(Qte, EditComparesTheStockWithTheIncreaseOnlyAndMovesQuotaByTheDifference) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // Planned 10, already taken 4, the same 4 as on the line added next.
    addQuota(1, kArt, 10, 4);
    addLine(QStringLiteral("FDET"), kQteDoc, 1, kArt, 4, 12.5, {{"AVOIR", 1}, {"CTL", QStringLiteral("1")}});
    // Stock 2 left after the 4 taken: raising to 6 asks for 2 more, which fits.
    exec(QStringLiteral("UPDATE FART SET QT_ST=2 WHERE ID_ART=10"));
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->Mode = QStringLiteral("E");
    d->Num = 1;
    // Going from 4 to 6 needs 2 more and the stock is 2, so the line passes. Comparing the full 6
    // with 2 would refuse it.
    d->OldQte = Money(4);
    d->QtSt = Money(2);
    enter(d.get(), QStringLiteral("6"));
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted) << box.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE FROM FDET WHERE NUM=1")), Money(6));
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(0));
    // The quota moves by the same difference, 4 + 2 = 6. Adding the whole new quantity would give
    // 10.
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(6));

    // Lowering never meets a shortage, even with no stock left.
    auto lower = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    lower->Mode = QStringLiteral("E");
    lower->Num = 1;
    // From 6 down to 1 gives back 5: the stock goes from 0 to 5 and the quota from 6 to 1. These
    // figures rest on the first edit having been saved.
    lower->OldQte = Money(6);
    lower->QtSt = Money(0);
    enter(lower.get(), QStringLiteral("1"));
    lower->btnOk->click();
    EXPECT_EQ(lower->result(), QDialog::Accepted);
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(5));
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(1));
}

// A stock already below zero (sold while the setting let it go): lowering a
// line gives back part of what it took and is never a shortage, whether the
// setting refuses or asks; raising it is one.
TEST_F(Qte, LoweringALineIsNoShortageWhenTheStockIsAlreadyBelowZero) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    addLine(QStringLiteral("FDET"), kQteDoc, 1, kArt, 3, 12.5, {{"AVOIR", 1}, {"CTL", QStringLiteral("1")}});
    struct Case {
        int action;
        const char* typed;
        bool accepted;
        const char* stock; // the article's after
    };
    // Lowering 3 to 2.5 returns a half, so -5 becomes -4.5 under either setting. Raising it to 3.5
    // is refused and the stock stays at -5.
    const Case cases[] = {{1, "2.5", true, "-4.5"}, {2, "2.5", true, "-4.5"}, {1, "3.5", false, "-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " " + c.typed);
        // The line is put back first and the stock second. Changing a line moves the article's
        // stock, and in the other order the -5 each case starts from would be lost.
        exec(QStringLiteral("UPDATE FDET SET QTE=3"));
        exec(QStringLiteral("UPDATE FART SET QT_ST=-5 WHERE ID_ART=10"));
        WC().StockShortageAction = c.action;
        // With No as the answer, the lowering under setting 2 can succeed only if no question is
        // asked.
        MsgBoxScript box({mrNo});
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        d->Mode = QStringLiteral("E");
        d->Num = 1;
        d->OldQte = Money(3);
        d->QtSt = Money(-5);
        enter(d.get(), QLatin1String(c.typed));
        d->btnOk->click();
        EXPECT_EQ(d->result() == QDialog::Accepted, c.accepted) << box.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(box.texts().isEmpty(), c.accepted) << box.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")),
                  Money::fromString(QLatin1String(c.stock)));
    }
}

TEST_F(Qte, SeveralDepotsCheckTheChosenDepotsStockAndRefuseAMissingDepot) {
    // Set before the dialog is made and shown, since the depot box is visible only with several
    // depots.
    WC().MultiDepot = true;
    const int annexe = addDepot(QStringLiteral("ANNEXE"));
    addDocument(QStringLiteral("FENT"), kQteDoc);
    insert(QStringLiteral("QTE_IN_DEPOT"), {{"ID_DEPOT", depot}, {"ID_ART", kArt}, {"QT_ST", 1.0}});
    // The chosen depot's stock is what the lines and opening rows give it.
    addDocument(QStringLiteral("FENT_H"), 900);
    // Buys 4 into ANNEXE. This stock is there to be found only if the check looks at the depot
    // chosen in the dialog, as the QtSt of 100 from dialog() would let either depot through.
    addLine(QStringLiteral("FDET_H"), 900, 1, kArt, 4, 5, {{"AVOIR", 1}, {"ID_DEPOT", annexe}});

    MsgBoxScript box;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->show();
    ASSERT_TRUE(d->cmbDepot->isVisible());
    // No depot chosen. The dialog is already visible, so the show() inside enter() does not fill
    // the boxes again and the empty choice stands.
    d->cmbDepot->setCurrentIndex(-1);
    enter(d.get(), QStringLiteral("3"));
    d->btnOk->click();
    ASSERT_EQ(box.texts(), QStringList{QStringLiteral("Le Dépôt concerné est manquant !")});

    d->cmbDepot->setCurrentIndex(d->cmbDepot->findData(depot)); // CENTRAL: none bought there
    // A refusal leaves the dialog open with its entry, so the same 3 units are tried again with
    // only the depot changed.
    d->btnOk->click();
    ASSERT_EQ(box.texts().size(), 2);
    EXPECT_TRUE(box.texts()[1].endsWith(QStringLiteral("La Quantité en stock est insuffisante dans ce dépôt !")));

    d->cmbDepot->setCurrentIndex(d->cmbDepot->findData(annexe)); // ANNEXE: 4 bought
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The line carries the depot picked in the box, not the default one the dialog was created
    // with.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDET")), annexe);
    // The purchase of 4 gave the annexe its stock row; the sale takes 3 out.
    EXPECT_EQ(rows(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_DEPOT=%1 AND ID_ART=10").arg(annexe)),
              QStringList{QStringLiteral("1")});
}

// The credit ceiling: 1000 allowed, 900 owed, 50 already on the invoice.
TEST_F(Qte, CreditCeilingGrowsTheRunningTotalByAcceptedChangesOnly) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // Held outside the dialog, this total is what links the successive sales of this test: each
    // one starts from the amount the last accepted one left.
    DocRunningTotal = Money(50);
    // VAT, discount and oil tax are typed as 0, so a line is worth its quantity times 10 and the
    // sums can be followed in the head.
    auto sale = [&](const QString& qty) {
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        d->MP = 2;
        d->CreditMax = Money(1000);
        d->PartyBalance = Money(900);
        enter(d.get(), qty, QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        d->btnOk->click();
        return d->result() == QDialog::Accepted;
    };
    {
        MsgBoxScript box;
        EXPECT_FALSE(sale(QStringLiteral("6"))); // 900 + 50 + 60 > 1000
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce client a dépassé le seuil maximum autorisé !")});
        // The refused 60 was not added, so the total is still 50 for the next sale.
        EXPECT_EQ(DocRunningTotal, Money(50));
    }
    {
        MsgBoxScript box;
        EXPECT_TRUE(sale(QStringLiteral("4"))); // exactly 1000
        EXPECT_TRUE(box.texts().isEmpty());
        // 900 + 50 + 40 is 990, within the 1000 allowed. The accepted 40 takes the running total
        // from 50 to 90.
        EXPECT_EQ(DocRunningTotal, Money(90));
    }
    {
        // 900 + 90 + 20 is 1010, over the ceiling, so setting 2 asks. The No refuses the line and
        // leaves 90.
        WC().CreditLimitAction = 2;
        MsgBoxScript box({mrNo});
        EXPECT_FALSE(sale(QStringLiteral("2")));
        EXPECT_EQ(
            box.texts(),
            QStringList{QStringLiteral("Ce client a dépassé le seuil maximum autorisé !\rVoulez-vous continuer ?")});
        EXPECT_EQ(DocRunningTotal, Money(90));
    }
    {
        // The same 1010 passes in silence under setting 0, but the total still grows, from 90 to
        // 110. A later change of the setting thus finds the true amount.
        WC().CreditLimitAction = 0;
        MsgBoxScript box;
        EXPECT_TRUE(sale(QStringLiteral("2")));
        EXPECT_TRUE(box.texts().isEmpty());
        EXPECT_EQ(DocRunningTotal, Money(110));
    }
    // An edit counts its change only: 2 -> 3 adds 10.
    WC().CreditLimitAction = 1;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->Mode = QStringLiteral("E");
    d->Num = 2;
    d->OldQte = Money(2);
    d->MP = 2;
    // A ceiling well out of reach, so this part checks only how the total moves: 110 plus one unit
    // at 10 is 120. Counting the whole new line would give 140.
    d->CreditMax = Money(5000);
    enter(d.get(), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("0"));
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(DocRunningTotal, Money(120));
}

TEST_F(Qte, QuotaRefusesBeyondThePlannedQuantityUnlessNoneIsPlanned) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // Planned 10 and taken 8, so 3 more would make 11 and is refused, while 2 more makes exactly
    // 10 and is accepted.
    addQuota(1, kArt, 10, 8);
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    enter(d.get(), QStringLiteral("3"));
    d->btnOk->click();
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("10 - PAIN\r\rCe client a dépassé la quantité prévue !\rQté prévue : 10")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    // The same dialog is corrected and tried again, which also shows that the refusal left nothing
    // written or counted.
    typeInto(d.get(), QStringLiteral("edQte"), QStringLiteral("2"));
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(10));

    // A planned quantity of 0 means no limit, not a limit of zero. The taken quantity is still
    // kept up: 10 + 50 = 60.
    exec(QStringLiteral("UPDATE T_QUOTA_CLT SET QTE_C=0"));
    auto free = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    enter(free.get(), QStringLiteral("50"));
    free->btnOk->click();
    EXPECT_EQ(free->result(), QDialog::Accepted);
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(60));
}

TEST_F(Qte, CreditNotePassesEveryCheckStoresANegativeQuantityAndGivesTheQuotaBack) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    addQuota(1, kArt, 10, 10);
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"), -1);
    // This and the next fields would each stop a sale: no stock, and 500 owed against a ceiling of
    // 1, on top of a quota already full at 10 of 10. The credit note must get past them without a
    // message.
    d->QtSt = Money(0);
    d->MP = 2;
    d->CreditMax = Money(1);
    d->PartyBalance = Money(500);
    enter(d.get(), QStringLiteral("4"));
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join(QLatin1Char('/')).toStdString();
    // The dialog got an Avoir of -1, but the line stores the sign in the quantity and 1 in AVOIR.
    // Code that multiplied by a stored -1 as well would turn the return back into a sale.
    EXPECT_EQ(rows(QStringLiteral("SELECT QTE, AVOIR FROM FDET")), QStringList{QStringLiteral("-4|1")});
    // The negative line puts the 4 units back: 100 becomes 104, and the quota falls from 10 to 6.
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=10")), Money(104));
    EXPECT_EQ(amount(QStringLiteral("SELECT QTE_P FROM T_QUOTA_CLT")), Money(6));
    EXPECT_EQ(DocRunningTotal, Money(0));
}

TEST_F(Qte, PriceBelowThePurchasePricesAsksAndNoStops) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    addDocument(QStringLiteral("FENT_H"), 900);
    // A purchase at 11 becomes the last purchase price, while the article's own, given to the
    // dialog as PHa, stays at 5 unless a case changes it.
    addLine(QStringLiteral("FDET_H"), 900, 1, kArt, 1, 11, {{"AVOIR", 1}});
    const QString lastBuy =
        QStringLiteral("Le prix de vente est inférieur ou égal au dernier prix d'achat !\rContinuer ?");
    const QString buy = QStringLiteral(
        "Le prix de Vente est inférieur ou égal au prix d'Achat !\rVoulez-vous, tout de même, facturer ?");
    {
        // A price equal to the last purchase price is enough to raise the question; it need not be
        // lower.
        MsgBoxScript box({mrNo});
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        enter(d.get(), QStringLiteral("1"), QStringLiteral("11"));
        d->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{lastBuy});
    }
    {
        // Below both purchase prices: one question for the line, Yes writes it.
        MsgBoxScript box({mrYes, mrNo});
        // The script holds a No after the Yes. If the article's price raised a second question, it
        // would get that No and the line would not be written, so the accepted result shows that
        // only one was asked.
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        d->PHa = Money(11);
        enter(d.get(), QStringLiteral("1"), QStringLiteral("11"));
        d->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{lastBuy});
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
    {
        // Above the last purchase price, below the article's: its own question, once.
        MsgBoxScript box({mrNo});
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        // The typed 12 is compared before the discount: less the 10 % that enter() types it would
        // be 10.80, under the last purchase price of 11, and the other question would come up.
        d->PHa = Money(12);
        enter(d.get(), QStringLiteral("1"), QStringLiteral("12"));
        d->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{buy});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 1);
    {
        // A delivery note only meets the article's purchase price.
        addDocument(QStringLiteral("FENT_L"), kQteDoc);
        // The price of 11 also equals the last purchase price, which on an invoice asks first.
        // Here only the article's price is looked at.
        MsgBoxScript box({mrYes});
        auto d = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
        d->PHa = Money(11);
        enter(d.get(), QStringLiteral("1"), QStringLiteral("11"));
        d->btnOk->click();
        EXPECT_EQ(box.texts(), QStringList{buy});
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(Qte, TheLastPurchasePriceIsThatOfTheLatestPurchaseByItsDate) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // Bought at 11 today; then a purchase at 20 typed late, dated ten days
    // before; then a purchase credit note at 30, which buys nothing.
    addDocument(QStringLiteral("FENT_H"), 900);
    addLine(QStringLiteral("FDET_H"), 900, 1, kArt, 1, 11, {{"AVOIR", 1}});
    addDocument(QStringLiteral("FENT_H"), 901);
    // Moves the later-numbered document ten days back, so that the order by number and the order
    // by date disagree.
    exec(QStringLiteral("UPDATE FENT_H SET DFACT = DFACT - 10 WHERE ID_FACT = 901"));
    addLine(QStringLiteral("FDET_H"), 901, 1, kArt, 1, 20, {{"AVOIR", 1}});
    addDocument(QStringLiteral("FENT_H"), 902);
    addLine(QStringLiteral("FDET_H"), 902, 1, kArt, 1, 30, {{"AVOIR", -1}});
    const QString lastBuy =
        QStringLiteral("Le prix de vente est inférieur ou égal au dernier prix d'achat !\rContinuer ?");
    const struct {
        const char* price;
        // 15 is above the 11 paid today but below both 20 and 30, so it stays unquestioned only if
        // 11 is taken as the last price. 11 itself must be asked about.
        bool asked;
    } cases[] = {{"15", false}, {"11", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        MsgBoxScript box({mrNo});
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        enter(d.get(), QStringLiteral("1"), QString::fromLatin1(c.price));
        d->btnOk->click();
        EXPECT_EQ(box.texts(), c.asked ? QStringList{lastBuy} : QStringList{});
    }
}

TEST_F(Qte, TypedPricesAndQuantitiesAreReadOneWayAndARefusalWritesNothing) {
    const QString incorrect = QStringLiteral("Le Prix Unitaire est incorrect !");
    const QString priceLimit = QStringLiteral("Prix Unitaire : la valeur ne peut dépasser 9 999 999 999 999,99 !");
    // An empty stored value stands for a refusal, and the expected return of OkAction is derived
    // from it. A new case therefore has to give either a stored pair or the texts of the refusal.
    struct Case {
        const char* name;
        QString qte, price;
        QString stored; // "QTE|P_UNIT" of the line written; empty: no line
        QStringList texts;
    };
    // Comma and point both mark the decimals, and plain and non-breaking blanks may group
    // thousands. "1e15" is refused although common number parsers accept it. In the last case each
    // figure is taken alone, but 99 999 999 999 x 12.5 goes past the amount allowed for a line, so
    // the product has a limit of its own.
    const Case cases[] = {
        {"comma", "12,5", "9,75", "12.5|9.75", {}},
        {"blank thousands", "1 234,50", "1 234,50", "1234.5|1234.5", {}},
        {"non-breaking blank", "2", "1\u00a0250,5", "2|1250.5", {}},
        {"point", "2", "12.5", "2|12.5", {}},
        {"two separators", "2", "1,5,3", "", {incorrect}},
        {"letters inside", "2", "12a5", "", {incorrect}},
        {"exponent", "2", "1e15", "", {incorrect}},
        {"a word after", "2", "1 250.50 DA", "", {incorrect}},
        {"empty price", "2", "", "", {incorrect}},
        {"blanks out of place",
         "2",
         "1 23",
         "",
         {QStringLiteral("Prix Unitaire : les chiffres se groupent par trois entre les blancs (« 1 234,50 ») !")}},
        {"minus zero",
         "-0",
         "12,5",
         "",
         {QStringLiteral("Quantité : « -0 » n'est pas un nombre : zéro s'écrit sans signe !")}},
        {"empty quantity", "", "12,5", "", {QStringLiteral("La Valeur de la quantité est incorrecte !")}},
        {"zero quantity", "0", "12,5", "", {QStringLiteral("La Valeur de la quantité est incorrecte !")}},
        {"zero with decimals", "0,00", "12,5", "", {QStringLiteral("La Valeur de la quantité est incorrecte !")}},
        {"price beyond its column", "1", "99 999 999 999 999", "", {priceLimit}},
        {"line beyond what the grid computes",
         "99 999 999 999",
         "12,5",
         "",
         {QStringLiteral("Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser 99 999 999,99 !")}},
    };
    addDocument(QStringLiteral("FENT_L"), kQteDoc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document is kept through the loop and only its lines are removed, so the count and
        // the two single-row reads below concern the current case.
        exec(QStringLiteral("DELETE FROM FDET_L"));
        conn().Commit();
        MsgBoxScript box;
        auto d = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
        enter(d.get(), c.qte, c.price);
        EXPECT_EQ(d->OkAction(), !c.stored.isEmpty());
        EXPECT_EQ(box.texts(), c.texts);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_L")), 0);
        } else {
            const QStringList parts = c.stored.split(QLatin1Char('|'));
            // Compared as Money, so the digits after the point do not matter: "2" equals a stored
            // 2.0000.
            EXPECT_EQ(amount(QStringLiteral("SELECT QTE FROM FDET_L")), Money::fromString(parts[0]));
            EXPECT_EQ(amount(QStringLiteral("SELECT P_UNIT FROM FDET_L")), Money::fromString(parts[1]));
        }
    }
}

TEST_F(Qte, APurchaseCopiesThePriceAsTypedIntoTheArticleAndTheKeysOfAWrongPriceAreRefused) {
    WC().EditPurchasePrice = true;
    addDocument(QStringLiteral("FENT_H"), kQteDoc);
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("H"), QStringLiteral("FDET_H"));
    // Starts with an empty price, so that the keys sent below are the only text in the box.
    enter(d.get(), QStringLiteral("2"), QString());
    // Typed key by key, a letter is told at once with the field's message and
    // stays where it was typed; the save refuses the price and writes nothing.
    QLineEdit* price = d->cmbPrix->lineEdit();
    price->setFocus();
    // The letter is reported while typing but not removed, and the keys after it are still taken.
    // One message is expected for five keys.
    QTest::keyClicks(price, QStringLiteral("9a,75"));
    EXPECT_EQ(d->cmbPrix->currentText(), QStringLiteral("9a,75"));
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Prix Unitaire : « a » n'est pas accepté")))
        << box.texts()[0].toStdString();
    // The warning given while typing does not replace the check at the save: the same text is
    // refused again, with a second message.
    EXPECT_FALSE(d->OkAction());
    EXPECT_EQ(box.texts().size(), 2);
    EXPECT_EQ(box.texts().value(1), QStringLiteral("Le Prix Unitaire est incorrect !"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), 0);
    price->setFocus();
    // Selecting the wrong text makes the new keys replace it instead of adding to it.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("9,75"));
    ASSERT_TRUE(d->OkAction());
    EXPECT_EQ(amount(QStringLiteral("SELECT P_UNIT FROM FDET_H")), Money::fromString(QStringLiteral("9.75")));
    // The article's purchase price goes from 5 to 9.75, the figure typed, with the 10 % discount
    // of the line left out of it.
    EXPECT_EQ(amount(QStringLiteral("SELECT P_HA FROM FART WHERE ID_ART=10")),
              Money::fromString(QStringLiteral("9.75")));
}

TEST_F(Qte, PurchaseUpdatesPricesEnsuresTheDepotRowAndChecksSalePriceAndExpiry) {
    addDocument(QStringLiteral("FENT_H"), kQteDoc);
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("H"), QStringLiteral("FDET_H"));
    d->IsPerissable = true;
    d->show();
    EXPECT_TRUE(d->edPVente->isVisible());
    EXPECT_TRUE(d->edDlc->isEnabled());
    EXPECT_FALSE(d->btnPxVente->isEnabled());
    enter(d.get(), QStringLiteral("2"), QStringLiteral("8"));
    // The sale price is checked before the line is written. It is put right in the same dialog, so
    // the date is then the only thing left to refuse.
    typeInto(d.get(), QStringLiteral("edPVente"), QStringLiteral("-1"));
    d->btnOk->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le prix de vente est inférieur à zéro !")});
    typeInto(d.get(), QStringLiteral("edPVente"), QStringLiteral("15"));
    // Set directly, without the keys, so that a day which does not exist reaches the check made by
    // the save.
    d->edDlc->setText(QStringLiteral("31/02/2030"));
    d->btnOk->click();
    EXPECT_EQ(box.texts().last(), ImpossibleDateMessage(QStringLiteral("31/02/2030")));
    // After two refusals there is still no line, which also keeps the stock at 100 for the figures
    // below.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), 0);

    d->edDlc->setText(QStringLiteral("15/03/2031"));
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The new purchase carries the typed 15 and 8 to the article and adds its 2 units: 100 + 2 =
    // 102.
    EXPECT_EQ(rows(QStringLiteral("SELECT P_VENTE, P_HA, QT_ST FROM FART WHERE ID_ART=10")),
              QStringList{QStringLiteral("15|8|102")});
    // No row existed for this depot and article, so the purchase itself must have created the one
    // that holds 2.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DEPOT, QT_ST FROM QTE_IN_DEPOT")),
              QStringList{QString::number(depot) + QStringLiteral("|2")});
    EXPECT_EQ(text(QStringLiteral("SELECT DLC FROM FDET_H")), QStringLiteral("15/03/2031"));

    // An edit updates the sale price but not the purchase price.
    WC().EditPurchasePrice = true;
    auto e = dialog(QStringLiteral("H"), QStringLiteral("FDET_H"));
    e->Mode = QStringLiteral("E");
    e->Num = 1;
    e->OldQte = Money(2);
    // The quantity stays at 2 and the price rises to 9. The article must keep its 8 while the sale
    // price moves to 16, so the two prices follow different rules on an edit.
    enter(e.get(), QStringLiteral("2"), QStringLiteral("9"));
    typeInto(e.get(), QStringLiteral("edPVente"), QStringLiteral("16"));
    e->btnOk->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT P_VENTE, P_HA FROM FART WHERE ID_ART=10")),
              QStringList{QStringLiteral("16|8")});
}

TEST_F(Qte, EnterInTheExpiryDateRunsTheOkActionSoAnAcceptedDialogAlwaysHasItsLine) {
    addDocument(QStringLiteral("FENT_H"), kQteDoc);
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("H"), QStringLiteral("FDET_H"));
    d->IsPerissable = true;
    enter(d.get(), QStringLiteral("2"), QStringLiteral("8"));
    d->edDlc->setText(QStringLiteral("00/00/0000"));
    d->edDlc->setFocus();
    // Return in the last box must go through the same checks as the OK button. If it simply
    // accepted the dialog, the caller would believe in a line that was not written.
    QTest::keyClick(d->edDlc, Qt::Key_Return);
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(box.texts(), QStringList{IncorrectDateMessage(QStringLiteral("00/00/0000"))});
    d->edDlc->setText(QStringLiteral("01/01/2031"));
    QTest::keyClick(d->edDlc, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // One line for one accepted Return: the refused one before it wrote nothing, and the accepted
    // one did not save twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), 1);
}

// The expiry date typed as a user types it: left empty or a day that does not
// exist, refused with nothing written; digits alone are the date.
TEST_F(Qte, TheExpiryDateTypedIsReadAsTheDateFieldReadsIt) {
    addDocument(QStringLiteral("FENT_H"), kQteDoc);
    auto d = dialog(QStringLiteral("H"), QStringLiteral("FDET_H"));
    d->IsPerissable = true;
    d->show();
    // One dialog serves the whole table, since a refusal keeps it open. The valid date has to stay
    // last, because it is accepted and writes the line.
    enter(d.get(), QStringLiteral("2"), QStringLiteral("8"));
    struct Case {
        QString typed;
        QStringList told;
    } cases[] = {
        {QString(), {QStringLiteral("La date de péremption est incorrecte !")}},
        {QStringLiteral("31/02/2030"), {ImpossibleDateMessage(QStringLiteral("31/02/2030"))}},
        {QStringLiteral("31122030"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(d.get(), QStringLiteral("edDlc"), c.typed);
        // A new script for each case, so its texts hold only what this click raised.
        MsgBoxScript box;
        d->btnOk->click();
        EXPECT_EQ(box.texts(), c.told);
        EXPECT_EQ(d->result() == QDialog::Accepted, c.told.isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_H")), c.told.isEmpty() ? 1 : 0);
    }
    // "31122030" is split as day, month and year: 31/12/2030.
    EXPECT_EQ(text(QStringLiteral("SELECT DLC FROM FDET_H")), QStringLiteral("31/12/2030"));
}

TEST_F(Qte, FailureMidWriteLeavesNoPriceDepotRowLineOrQuotaBehind) {
    WC().MultiDepot = true;
    // The depot has no stock here, so a strict setting would refuse the sale before any write
    // began and the hook would not be reached.
    WC().StockShortageAction = 0;
    // The stages are the names the writer passes to the hook as it goes along. Both kinds must
    // report the four of them, the purchase its "quota" included, or the expected failure would
    // not come.
    for (const char* stage : {"depot", "insert", "quota", "commit"}) {
        SCOPED_TRACE(stage);
        for (const char* kind : {"V", "H"}) {
            const bool sale = QLatin1String(kind) == QLatin1String("V");
            const QString header = sale ? QStringLiteral("FENT") : QStringLiteral("FENT_H");
            const QString table = sale ? QStringLiteral("FDET") : QStringLiteral("FDET_H");
            exec(QStringLiteral("DELETE FROM ") + header);
            addDocument(header, kQteDoc);
            // Planned 0 puts no limit on the sale but gives it a quota row to update, so that a
            // taken quantity left behind would be seen.
            if (sale) addQuota(1, kArt, 0, 0);
            // Throws the database's own error type at the chosen stage, so the dialog meets it as
            // it would a real failure and shows its text.
            doc::SetLineWriteHook([stage](const QString& s) {
                if (s == QLatin1String(stage)) throw fb::Error(QStringLiteral("panne simulée"));
            });
            MsgBoxScript box;
            auto d = dialog(QLatin1String(kind), table);
            enter(d.get(), QStringLiteral("2"), QStringLiteral("30"));
            // 99 and 30 are far from the article's 12.50 and 5, so a price left behind by a
            // half-done purchase shows in the check of FART.
            if (!sale) typeInto(d.get(), QStringLiteral("edPVente"), QStringLiteral("99"));
            d->btnOk->click();
            // Cleared before the checks, so the hook is out of the way when the next pass builds
            // its data.
            doc::SetLineWriteHook(nullptr);
            EXPECT_NE(d->result(), QDialog::Accepted);
            EXPECT_EQ(box.texts(), QStringList{QStringLiteral("panne simulée")});
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
            EXPECT_EQ(rows(QStringLiteral("SELECT P_VENTE, P_HA, QT_ST FROM FART")),
                      QStringList{QStringLiteral("12.5|5|100")});
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT")), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(QTE_P), 0) FROM T_QUOTA_CLT")), 0);
            exec(QStringLiteral("DELETE FROM T_QUOTA_CLT"));
        }
    }
}

TEST_F(Qte, ShowingFillsTheBoxesAndTheLineTotalFollowsEveryChange) {
    WC().UsePack = true;
    addDocument(QStringLiteral("FENT"), kQteDoc);
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    // 12 pieces to a pack. This is the figure that links the two boxes: packs times 12 gives the
    // quantity, and the quantity over 12 gives the packs.
    d->Cond = Money(12);
    d->NbPack = 1;
    d->Qte = Money(12);
    d->Emballage = QStringLiteral("CARTON");
    d->TxHuile = Money(1);
    d->show();
    EXPECT_TRUE(d->TotalComputed);
    EXPECT_EQ(d->lEmballage->text(), QStringLiteral("CARTON"));
    // 12.50 x 12 = 150; x 1.19 = 178.50; + 1 x 12
    EXPECT_EQ(d->lTotal->text(), QStringLiteral("190.50"));
    // 2 packs make 24 pieces: 12.50 x 24 = 300, 357 with VAT, plus 24 of oil tax, 381 in all.
    d->edNbPack->setValue(2);
    EXPECT_EQ(d->edQte->text(), QStringLiteral("24.00"));
    EXPECT_EQ(d->lTotal->text(), QStringLiteral("381.00"));
    // The link also works the other way, 36 / 12 = 3 packs, without the new pack count rewriting
    // the quantity in turn.
    typeInto(d.get(), QStringLiteral("edQte"), QStringLiteral("36"));
    EXPECT_EQ(d->edNbPack->value(), 3);
    // The depot row is hidden with a single depot, which the line takes.
    EXPECT_FALSE(d->cmbDepot->isVisible());
    EXPECT_EQ(d->IdDepot, depot);
}

// A counter sale keeps the label's tax-inclusive price on its lines: the
// dialog's total is the line's own amount, as the counter's grid, display and
// ticket show it, never its VAT added a second time.
TEST_F(Qte, ACounterSalesLineTotalIsItsTaxInclusiveAmount) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // The flag sits on the document, not on the dialog. It is committed before the dialog is made,
    // so that showing it finds the price to be tax-inclusive.
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1 WHERE ID_FACT=%1").arg(kQteDoc));
    conn().Commit();
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->cmbPrix->setItemText(0, QStringLiteral("11900.00"));
    d->TxHuile = Money();
    d->show();
    // The VAT box still holds 19, but with one unit the total stays at the price typed.
    EXPECT_EQ(d->lTotal->text(), QStringLiteral("11 900.00"));
    typeInto(d.get(), QStringLiteral("edRemise"), QStringLiteral("10"));
    // The discount does apply to the tax-inclusive price: 11 900 less 10 % is 10 710.
    EXPECT_EQ(d->lTotal->text(), QStringLiteral("10 710.00"));
    // The same price on an invoice's pre-tax line is taxed.
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=0 WHERE ID_FACT=%1").arg(kQteDoc));
    conn().Commit();
    auto pretax = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    pretax->cmbPrix->setItemText(0, QStringLiteral("11900.00"));
    pretax->TxHuile = Money();
    pretax->show();
    // 11 900 x 1.19 = 14 161: the same dialog fields give another total through the document's
    // flag alone.
    EXPECT_EQ(pretax->lTotal->text(), QStringLiteral("14 161.00"));
}

// From the quantity, Enter and Tab lead to the price, never onto a button: the
// price typed next is the line's.
TEST_F(Qte, EnterAndTabGoFromTheQuantityToThePrice) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        exec(QStringLiteral("DELETE FROM FDET"));
        conn().Commit();
        MsgBoxScript box({}, mrYes);
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        d->show();
        // Focus moves only inside an active window, so the dialog is made active and waited for
        // before a key is sent.
        QApplication::setActiveWindow(d.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        typeInto(d.get(), QStringLiteral("edQte"), QStringLiteral("3"));
        QTest::keyClick(d->edQte, key);
        QWidget* f = QApplication::focusWidget();
        // Focus may be reported on the combo box or on the edit inside it; either one means the
        // price.
        ASSERT_TRUE(f == d->cmbPrix || f == d->cmbPrix->lineEdit())
            << (f ? f->objectName().toStdString() : std::string("(none)"));
        // The box already holds 12.50. Selecting it first makes the typed price replace it.
        d->cmbPrix->lineEdit()->selectAll();
        QTest::keyClicks(f, QStringLiteral("14,75"));
        EXPECT_EQ(d->cmbPrix->currentText(), QStringLiteral("14,75"));
        ASSERT_TRUE(d->OkAction());
        EXPECT_EQ(amount(QStringLiteral("SELECT P_UNIT FROM FDET")), Money::fromString(QStringLiteral("14.75")));
        EXPECT_EQ(amount(QStringLiteral("SELECT QTE FROM FDET")), Money(3));
        // The function-key buttons stay out of the way of Tab.
        for (QPushButton* b : {d->btnGetLastPrices, d->btnPxVente, d->btnPV})
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    }
}

// The line as the invoice counts it: the net unit price cut to the cent, times
// the quantity, with its VAT cut to the cent, and the oil tax.
TEST(QteLineTotal, CutsTheNetUnitPriceThenTheTotalToTwoDecimals) {
    struct Case {
        const char *price, *qty, *discount, *vat, *oil, *total;
    };
    // Cut, not rounded: 0.015 gives 0.01. 99.99 x 0.5 is 49.995, cut to 49.99, and its 7 % VAT of
    // 3.4993 is cut to 3.49, which makes 53.48. In the last case the discount takes the whole
    // price away and the oil tax of 0.5 x 2 is still due.
    for (const Case& c : {Case{"10.33", "3", "5", "19", "2", "41.02"}, // 9.8135 -> 9.81; 29.43 + 5.59 + 6
                          Case{"0.015", "1", "0", "0", "0", "0.01"}, Case{"99.99", "0.5", "0", "7", "0", "53.48"},
                          Case{"12.5", "12", "0", "19", "1", "190.5"}, Case{"100", "2", "100", "19", "0.5", "1"}}) {
        EXPECT_EQ(doc::LineTotal(Money::fromString(c.price), Money::fromString(c.qty), Money::fromString(c.discount),
                                 Money::fromString(c.vat), Money::fromString(c.oil)),
                  Money::fromString(c.total))
            << c.price << " x " << c.qty;
    }
}

TEST_F(Qte, HiddenBoxesAreKeptInTheDossierIniAndTheQuoteRequestDisablesPrices) {
    addDocument(QStringLiteral("FENT_L"), kQteDoc);
    {
        auto d = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
        d->show();
        d->chkHideTva->setChecked(true);
        EXPECT_FALSE(d->edTva->isEnabled());
        // The dialog is cancelled, yet the choice must be found again by the next one: hiding a
        // box belongs to the user's settings and not to the line.
        d->reject();
    }
    auto again = dialog(QStringLiteral("L"), QStringLiteral("FDET_L"));
    again->show();
    EXPECT_TRUE(again->chkHideTva->isChecked());
    EXPECT_FALSE(again->edTva->isEnabled());
    // Hiding the VAT leaves the discount alone; the choice is kept box by box.
    EXPECT_TRUE(again->edRemise->isEnabled());

    // A quote request has no prices to enter, which is why enter() looks at isEnabled() and why
    // its new line is expected with zeros.
    auto request = dialog(QStringLiteral("D"), QStringLiteral("FDET_DP"));
    request->show();
    EXPECT_FALSE(request->cmbPrix->isEnabled());
    EXPECT_FALSE(request->edRemise->isEnabled());
    EXPECT_FALSE(request->btnGetLastPrices->isEnabled());
}

TEST_F(Qte, StockExpiryDatesListThePurchasesThatMakeUpTheStock) {
    addDocument(QStringLiteral("FENT_H"), 900);
    // The line with the latest expiry comes first, so the order of the line numbers is the reverse
    // of what an earliest-first list would show.
    addLine(QStringLiteral("FDET_H"), 900, 1, kArt, 5, 5, {{"AVOIR", 1}, {"DLC", QDate(2031, 1, 10)}});
    addLine(QStringLiteral("FDET_H"), 900, 2, kArt, 5, 5, {{"AVOIR", 1}, {"DLC", QDate(2030, 5, 2)}});
    addLine(QStringLiteral("FDET_H"), 900, 3, kArt, 5, 5, {{"AVOIR", 1}, {"DLC", QDate(2029, 3, 1)}});
    addDocument(QStringLiteral("FENT"), kQteDoc);
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->IsPerissable = true;
    // 5 from the purchase expiring in 2031 and 2 from the one of 2030 cover the 7, so the 2029
    // date is left out. The list is then written from the earliest date to the latest, and a
    // separator follows the last one too.
    d->QtSt = Money(7); // the newest 5, then 2 of the next
    EXPECT_EQ(d->StockExpiryDates(), QStringLiteral("02/05/2030 - 10/01/2031 - "));
    // With no stock there is no purchase to name, and the result is an empty text without a
    // separator.
    d->QtSt = Money(0);
    EXPECT_EQ(d->StockExpiryDates(), QString());
}

TEST_F(Qte, LineNeedsTheEditorsWriteRight) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    // The right is stored under the name in capitals while the dialog is given "mnFact", so the
    // two have to be matched without regard to case.
    insert(QStringLiteral("T_SECUR"),
           {{"ID_SECUR", 1}, {"ID_USER", 1}, {"OBJECT_NAME", QStringLiteral("MNFACT")}, {"TYPE_ACCES", 1}});
    MsgBoxScript box;
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    // dialog() leaves this name unset, and the other tests save without it; here it ties the line
    // to the editor the right was stored for.
    d->RightObject = QStringLiteral("mnFact");
    enter(d.get(), QStringLiteral("1"));
    d->btnOk->click();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
}

TEST_F(Qte, CalculatorAndPriceWindowsFillThePriceBox) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
    d->show();
    // (2 + 3) x 4.5 = 22.50, so the brackets are worked out before the product. The result goes to
    // the price only on the button's click.
    typeInto(d.get(), QStringLiteral("edCalc"), QStringLiteral("(2+3)*4.5"));
    QTest::keyClick(d->edCalc, Qt::Key_Return);
    EXPECT_EQ(d->lCalcResult->text(), QStringLiteral("22.50"));
    ASSERT_TRUE(d->btnOkPu->isEnabled());
    d->btnOkPu->click();
    EXPECT_EQ(d->cmbPrix->currentText(), QStringLiteral("22.50"));
    typeInto(d.get(), QStringLiteral("edCalc"), QStringLiteral("2/"));
    d->btnCalc->click();
    EXPECT_EQ(d->lCalcResult->text(), QStringLiteral("Erreur"));
    // A failed calculation must not leave the former 22.50 ready to be copied, so the button is
    // switched off with it.
    EXPECT_FALSE(d->btnOkPu->isEnabled());

    ModalScript modal({[](QDialog* w) {
        auto* pv = static_cast<TfrmPV*>(w);
        EXPECT_EQ(pv->IdArt, kArt);
        pv->ChosenPrice = Money::fromString(QStringLiteral("1234.5"));
        return int(QDialog::Accepted);
    }});
    QTest::keyClick(d.get(), Qt::Key_F9);
    // The price from the window is shown in the box's own form, two decimals and a blank between
    // thousands.
    EXPECT_EQ(d->cmbPrix->currentText(), QStringLiteral("1 234.50"));

    LastPriceRequest seen;
    SetLastPriceOpener([&](LastPriceRequest& r) {
        // The request is copied before the answer is put in it, so the checks below see what the
        // dialog sent. Returning true stands for a price chosen.
        seen = r;
        r.price = Money(11);
        return true;
    });
    QTest::keyClick(d.get(), Qt::Key_F7);
    // The opener is kept outside the dialog and refers to a local of this test, so it is taken off
    // before the test ends.
    SetLastPriceOpener(nullptr);
    EXPECT_EQ(seen.side, QStringLiteral("C"));
    EXPECT_EQ(seen.articleTitle, QStringLiteral("10 - PAIN"));
    EXPECT_EQ(seen.partyName, QStringLiteral("ALPHA"));
    EXPECT_EQ(d->cmbPrix->currentText(), QStringLiteral("11.00"));
    d->btnOk->click();
    // The price handed back is the one the save reads, just like a typed one.
    EXPECT_EQ(amount(QStringLiteral("SELECT P_UNIT FROM FDET")), Money(11));
}

} // namespace

TEST_F(Qte, APriceTakesTheDecimalsItsLineColumnKeepsWhateverTheQuantitySettingSays) {
    WC().AmountDecimals = 3; // quantities: three decimals
    const QString refusal = QStringLiteral("Prix Unitaire : Ce champ accepte au plus 2 décimales !");
    struct Case {
        QString kind, header, table, qte, price;
        QString stored; // "QTE|P_UNIT" of the line written; empty: refused with `refusal`
    };
    // The quantity takes three decimals from the setting, but 10,125 as a price is refused on the
    // three sales tables, while 1,125 units at 10,13 pass. FDET_H and FDET_C keep 10.125 and
    // 10.1255 as typed.
    const Case cases[] = {
        {"V", "FENT", "FDET", "10", "10,125", ""},
        {"V", "FENT", "FDET", "1,125", "10,13", "1.125|10.13"},
        {"L", "FENT_L", "FDET_L", "10", "10.125", ""},
        {"P", "FENT_P", "FDET_P", "10", "10,125", ""},
        // The purchase side keeps four decimals on its lines.
        {"H", "FENT_H", "FDET_H", "10", "10,125", "10|10.125"},
        {"C", "FENT_C", "FDET_C", "10", "10,1255", "10|10.1255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.table + QLatin1Char(' ') + c.price).toStdString());
        exec(QStringLiteral("DELETE FROM ") + c.header);
        exec(QStringLiteral("DELETE FROM ") + c.table);
        conn().Commit();
        addDocument(c.header, kQteDoc);
        MsgBoxScript box;
        auto d = dialog(c.kind, c.table);
        // A purchase price of 1 lies well under the prices typed, so no question about selling at
        // a loss joins the one message expected.
        d->PHa = Money(1);
        enter(d.get(), c.qte, c.price, QStringLiteral("19"), QStringLiteral("0"), QStringLiteral("0"));
        EXPECT_EQ(d->OkAction(), !c.stored.isEmpty());
        const QString table = c.table;
        if (c.stored.isEmpty()) {
            EXPECT_EQ(box.texts(), QStringList{refusal});
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
        } else {
            const QStringList parts = c.stored.split(QLatin1Char('|'));
            EXPECT_EQ(amount(QStringLiteral("SELECT QTE FROM ") + table), Money::fromString(parts[0]));
            EXPECT_EQ(amount(QStringLiteral("SELECT P_UNIT FROM ") + table), Money::fromString(parts[1]));
        }
    }
}

TEST_F(Qte, TheTotalShownIsTheStoredLinesAsTheInvoiceCountsIt) {
    addDocument(QStringLiteral("FENT"), kQteDoc);
    struct Case {
        QString qte, price, remise;
        QString shown; // "Total TTC"
    };
    // 10 x 10.13 at 19 %: H.T 101.30, T.T.C 120.54; with 10 % off, the unit
    // price is cut to the cent first (9.11 x 3 = 27.33, T.T.C 32.52).
    const Case cases[] = {{"10", "10,13", "0", "120.54"}, {"3", "10,13", "10", "32.52"}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.qte + QLatin1String(" x ") + c.price).toStdString());
        exec(QStringLiteral("DELETE FROM FDET"));
        conn().Commit();
        MsgBoxScript box;
        auto d = dialog(QStringLiteral("V"), QStringLiteral("FDET"));
        d->PHa = Money(1);
        // The oil tax is 0 because the rule applied to the stored line further down takes no such
        // tax; with one, the two totals would differ.
        enter(d.get(), c.qte, c.price, QStringLiteral("19"), c.remise, QStringLiteral("0"));
        d->ComputeTotal();
        EXPECT_EQ(d->lTotal->text(), c.shown);
        ASSERT_TRUE(d->OkAction());
        // The stored line read by the documents' one rule gives the same figure.
        const Money qte = amount(QStringLiteral("SELECT QTE FROM FDET")),
                    price = amount(QStringLiteral("SELECT P_UNIT FROM FDET")),
                    remise = amount(QStringLiteral("SELECT REMISE FROM FDET")),
                    tva = amount(QStringLiteral("SELECT TVA FROM FDET"));
        // Works from the four stored columns alone, so a price or discount altered on its way to
        // the table would break the match with the total the dialog showed.
        EXPECT_EQ(SalesLineOf(LinePrices::PreTax, qte, price, remise, tva).ttc, d->LineTotalValue);
        EXPECT_EQ(d->LineTotalValue, Money::fromString(c.shown));
    }
}

TEST_F(Qte, EachLineTablesPriceDecimalsAreTheScaleOfItsPriceColumn) {
    for (const doc::LineTable& t : doc::LineTables()) {
        // Tables without a price column, such as FDET_PC, have no scale to compare.
        if (!t.has(QStringLiteral("P_UNIT"))) continue;
        SCOPED_TRACE(t.name.toStdString());
        // Firebird keeps the scale as a negative number on the field that the column's
        // RDB$FIELD_SOURCE names, so -2 means two decimals and the sign is turned for the
        // comparison with priceDecimals.
        fb::Query q(conn(),
                    QStringLiteral("SELECT -F.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS R "
                                   "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                   "WHERE R.RDB$RELATION_NAME = :T AND R.RDB$FIELD_NAME = 'P_UNIT'"));
        q.ParamByName(QStringLiteral("T")).AsString(t.name);
        q.Open();
        // A table known to the program but lacking the column in the database would return no row,
        // and is reported here before a value is read.
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(int(q.FieldByIndex(0).AsInteger()), t.priceDecimals);
        q.Close();
    }
    conn().Commit();
}
