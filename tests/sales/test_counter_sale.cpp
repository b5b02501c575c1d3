// The counter sale driven as a cashier drives it: scans, keypad, line deletion,
// tender and tickets, each step checked for the amount the customer pays; the
// bracket prices of a rescan; the quantity keys' limits; every refusal; the
// header's save checks and numbers; the deletion of a sale.
#include "ui/DateField.h"
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include "documents/DocStamp.h"
#include "documents/UFindFact.h"
#include "ui/UQueryModel.h"
#include "sales/RegisterCounter.h"
#include "sales/UAddArt.h"
#include "sales/UFact.h"
#include "ui/UListFrame.h"
#include "sales/UQte.h"
#include "support/XlsxSheet.h"
#include <QApplication>
#include "test_counter_fixture.h"
#include "test_picker_step.h"
#include "ui/MsgBoxDefault.h"

using namespace countertest;

namespace {

const QString kCounterDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
const QString kCannotChange = QStringLiteral("La facture ne peut pas être modifiée !");

class CounterSale : public CounterTest {
public:
    void denyWrite() {
        insert(QStringLiteral("T_SECUR"),
               {{QStringLiteral("ID_SECUR"), 1},
                {QStringLiteral("ID_USER"), 1},
                {QStringLiteral("OBJECT_NAME"), QStringLiteral("MNV_COMPTOIR")},
                {QStringLiteral("TYPE_ACCES"), 1}});
    }
    // The shown sale is older than the cashier's latest, and older sales are closed to them.
    void olderSaleOnly() {
        m_shownId = scalar(QStringLiteral("SELECT MAX(ID_FACT) FROM FENT"));
        insert(QStringLiteral("FENT"),
               {{QStringLiteral("ID_FACT"), 999999},
                {QStringLiteral("NOFACT"), QStringLiteral("000900")},
                {QStringLiteral("USERID"), QStringLiteral("MANAGER")},
                {QStringLiteral("ID_CLIENT"), 77}});
        insert(QStringLiteral("T_SECUR"),
               {{QStringLiteral("ID_SECUR"), 2},
                {QStringLiteral("ID_USER"), 1},
                {QStringLiteral("OBJECT_NAME"), QStringLiteral("FACT_OLD_FV")},
                {QStringLiteral("TYPE_ACCES"), 0}});
    }
    qint64 m_shownId = -1;
};

TEST_F(CounterSale, OpeningCreatesTheCounterCustomerAndShowsNoSale) {
    // The customer and the sale are written in the name of the cashier logged
    // on, never of the database user.
    WC().CurrentUserName = QStringLiteral("CAISSE2");
    open();
    EXPECT_EQ(rows(QStringLiteral("SELECT NOM, ID_CAT, CREDIT_MAX, OLDSOLDE, TRIM(ID_USER) FROM FCL")),
              QStringList{QStringLiteral("VENTE AU COMPTOIR|-1|0|0|CAISSE2")});
    EXPECT_FALSE(w->SaleShown());
    EXPECT_EQ(w->State, QStringLiteral("B"));
    EXPECT_TRUE(w->btnNew->isEnabled());
    EXPECT_TRUE(w->edCode_B->isEnabled());
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vente au comptoir - Dossier - 1"));
    // A second opening finds the customer again.
    w.reset();
    open();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
}

// A whole sale: every step leaves lines, header, payment row, ticket and
// voucher at the label prices the customer reads on the shelf.
TEST_F(CounterSale, ACashierSaleAgreesToTheCentAfterEveryStep) {
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111")); // no sale shown: the scan starts one
    ASSERT_TRUE(w->SaleShown());
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT")), QStringLiteral("000001"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|1|1|1.17")});
    expectAgreement(M("1.17"));

    scan(QStringLiteral("222"));
    expectAgreement(M("11.92"));
    scan(QStringLiteral("111")); // merged into line 1
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|1|2|1.17"), QStringLiteral("2|2|1|10.75")}));
    EXPECT_EQ(w->CurrentNum(), 1);
    expectAgreement(M("13.09"));

    keypad(Qt::Key_Plus);
    expectAgreement(M("14.26"));
    keypad(Qt::Key_Minus);
    keypad(Qt::Key_Asterisk);
    ASSERT_TRUE(w->edQte->isVisible());
    w->edQte->setText(QStringLiteral("5"));
    QTest::keyClick(w->edQte, Qt::Key_Return);
    EXPECT_FALSE(w->edQte->isVisible());
    // 5 x 1.17: the pre-tax reading (4.90 + 0.93) would charge 5.83.
    EXPECT_EQ(lines().first(), QStringLiteral("1|1|5|1.17"));
    expectAgreement(M("16.60"));

    // Delete line 1 from the grid: the former line 2 becomes line 1.
    w->grdFact_V_Cpt->setFocus();
    w->SetCurrentRow(0);
    box.push(mrYes);
    QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Delete);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|2|1|10.75")});
    expectAgreement(M("10.75"));
    EXPECT_TRUE(box.texts().contains(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?")));

    // Tender: 20 handed over, 9.25 back, the ticket printed, then it closes itself.
    Money change;
    bool blinking = false;
    report::ReportPages ticket;
    ModalScript modal({[&](QDialog* d) {
                           auto* t = qobject_cast<TfrmReglement*>(d);
                           EXPECT_NE(t, nullptr);
                           if (!t) return int(QDialog::Rejected);
                           t->ClosePauseMs = 1;
                           t->show();
                           EXPECT_EQ(t->lTot->text(), QStringLiteral("10.75"));
                           t->edMtEspece->setText(QStringLiteral("20.00"));
                           change = t->Change();
                           blinking = t->Blinking();
                           t->btnPrintClick();
                           EXPECT_TRUE(QTest::qWaitFor([t] { return !t->isVisible(); }, 5000));
                           return t->result();
                       },
                       [&](QDialog* d) {
                           if (auto* p = qobject_cast<TfrmPreview*>(d)) {
                               p->Generate();
                               ticket = p->Pages();
                           }
                           return int(QDialog::Rejected);
                       }});
    QTest::keyClick(w->edCode_B, Qt::Key_F10);
    EXPECT_EQ(modal.shown.size(), 2);
    EXPECT_EQ(change, M("9.25"));
    EXPECT_TRUE(blinking);
    EXPECT_EQ(textOf(ticket, "vAPayer"), QStringLiteral("10.75"));
    EXPECT_EQ(textOf(ticket, "vNo"), QStringLiteral("000001"));
    // The ticket says what was handed and what was given back.
    EXPECT_EQ(textOf(ticket, "vEspeces"), QStringLiteral("20.00"));
    EXPECT_EQ(textOf(ticket, "vRendu"), QStringLiteral("9.25"));
    EXPECT_TRUE(w->Modified);
}

// The header carries the discount and the stamp duty the payment row holds.
TEST_F(CounterSale, DiscountsAndStampDutyReachHeaderAndPaymentRow) {
    WC().StampFormula = QStringLiteral("TTC*1/100");
    open();
    MsgBoxScript box;
    scan(QStringLiteral("222"));
    scan(QStringLiteral("222"));
    scan(QStringLiteral("222"));
    // A line discount as the quantity dialog writes it.
    exec(QStringLiteral("UPDATE FDET SET REMISE=10 WHERE ID_FACT=%1").arg(w->IdFact));
    keypad(Qt::Key_Plus);
    keypad(Qt::Key_Minus); // back to 3, the totals rewritten with the discount
    // 3 x 10.75 = 32.25; net price 9.67 (9.675 cut), 29.01; stamp 1 % of 29.01 = 0.29.
    EXPECT_EQ(amount(QStringLiteral("SELECT MTREMISE FROM FENT")), M("3.24"));
    EXPECT_EQ(amount(QStringLiteral("SELECT MTTMB FROM FENT")), M("0.29"));
    expectAgreement(M("29.30"));
}

// A line whose amount does not fall on a cent (a discount, a part quantity):
// the grid shows the amount the header, the payment row, the ticket, the
// voucher and the sheet count, the net price cut to the cent first.
TEST_F(CounterSale, GridShowsTheLineAmountTheTotalsAndPapersCount) {
    struct Case {
        const char* name;
        const char* qte;
        const char* remise;
        const char* amount;
    } cases[] = {
        {"3 x 10.75 at 10 %: net price 9.675 cut to 9.67", "3", "10", "29.01"},
        {"2.5 x 10.75: 26.875 cut", "2.5", "0", "26.87"},
        {"2.5 x 10.75 at 12.5 %: net price 9.40625 cut to 9.40", "2.5", "12.5", "23.50"},
    };
    open();
    MsgBoxScript box;
    scan(QStringLiteral("222"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line discount as the quantity dialog writes it; the quantity typed.
        exec(QStringLiteral("UPDATE FDET SET REMISE=%1 WHERE ID_FACT=%2").arg(QLatin1String(c.remise)).arg(w->IdFact));
        w->ShowSale();
        w->SetLineQuantity(M(c.qte));
        const QModelIndex total = w->qDet->index(0, w->qDet->fieldIndex(QStringLiteral("TOTAL")));
        EXPECT_EQ(total.data().toString(), QLatin1String(c.amount));
        expectAgreement(M(c.amount));
        QTemporaryDir dir;
        const QString sheet = w->ExportSheet(dir.path(), false);
        ASSERT_FALSE(sheet.isEmpty());
        // N°, Désignation, Qté, PU, Total: the line's total a figure of the sheet
        const SheetRead read = ReadSheet(sheet);
        EXPECT_EQ(Money::fromString(read.at(QStringLiteral("E16"))), M(c.amount));
        EXPECT_TRUE(read.styles.at(QStringLiteral("E16")).number);
    }
}

// Quantities show at the dossier's precision and with every decimal they
// hold: 1.255 kg of bread is "1.255" beside its 3.13 (1.255 x 2.50 cut),
// never "1.26", with "Nbre de décimales" at 3 or at 2.
TEST_F(CounterSale, TheGridShowsTheQuantityAtTheDossiersPrecision) {
    struct Case {
        int decimals;
        const char* qte;
        const char* shown;
        const char* total;
    } cases[] = {
        {3, "1.255", "1.255", "3.13"},
        {2, "1.255", "1.255", "3.13"},
        {2, "2", "2.00", "5.00"},
        {3, "2", "2.000", "5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.decimals) + " " + c.qte);
        WC().AmountDecimals = c.decimals;
        open();
        MsgBoxScript box;
        scan(QStringLiteral("333"));
        w->SetLineQuantity(M(c.qte));
        w->ShowSale();
        const auto cell = [&](const char* field) {
            return w->qDet->index(0, w->qDet->fieldIndex(QLatin1String(field))).data().toString();
        };
        EXPECT_EQ(cell("QTE"), QLatin1String(c.shown));
        EXPECT_EQ(cell("TOTAL"), QLatin1String(c.total));
        MsgBoxScript aside({}, mrYes); // the unpaid sale put aside as the window closes
        w->CloseWindow();
        w.reset();
    }
}

// At the counter's size on a 1366 x 768 screen, each designation reads whole
// in the grid, the longest its column holds included (on as many lines as it
// needs); so after a rescan, on a narrower window, and back at that size the
// rows take again the heights they had there.
TEST_F(CounterSale, TheGridShowsEachDesignationWhole) {
    const QString longest = QStringLiteral(
        "HUILE DE TABLE RAFFINEE BIDON 5 LITRES CARTON DE 4 - QUALITE SUPERIEURE POUR FRITURE ET ASSAISONNEMENT - "
        "CONDITIONNEE EN ALGERIE - A CONSERVER A L'ABRI DE LA LUMIERE ET DE LA CHALEUR - LOT 2026/12 DLC");
    ASSERT_EQ(longest.size(), 200);
    addArticle(4, longest, 5, 3, 100, {{QStringLiteral("CODE_B"), QStringLiteral("444")}});
    addArticle(5, QStringLiteral("LESSIVE EN POUDRE MACHINE AUTOMATIQUE PARFUM LAVANDE SAC 4 KG"), 9, 6, 100,
               {{QStringLiteral("CODE_B"), QStringLiteral("555")}});
    open();
    w->resize(1366, 768);
    MsgBoxScript box;
    scan(QStringLiteral("444"));
    scan(QStringLiteral("555"));
    scan(QStringLiteral("111"));
    QApplication::processEvents();
    QTableView* grid = w->grdFact_V_Cpt;
    const int col = w->qDet->fieldIndex(QStringLiteral("DESIG"));
    ASSERT_EQ(w->qDet->rowCount(), 3);
    auto heights = [&] {
        QList<int> h;
        for (int r = 0; r < w->qDet->rowCount(); ++r) h << grid->rowHeight(r);
        return h;
    };
    auto cutDesignations = [&](const char* when) {
        QStringList cut;
        for (int r = 0; r < w->qDet->rowCount(); ++r) {
            const QModelIndex i = w->qDet->index(r, col);
            const QString text = i.data().toString().trimmed();
            const QRect cell = grid->visualRect(i).adjusted(3, 0, -3, 0); // the cell's own margins
            const QFontMetrics fm = grid->fontMetrics();
            const QRect need = grid->wordWrap()
                ? fm.boundingRect(QRect(0, 0, cell.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft, text)
                : QRect(0, 0, fm.horizontalAdvance(text), fm.height());
            if (need.width() > cell.width() || need.height() > cell.height())
                cut << QStringLiteral("%1, %2: needs %3 x %4, has %5 x %6")
                           .arg(QLatin1String(when), text.left(30))
                           .arg(need.width())
                           .arg(need.height())
                           .arg(cell.width())
                           .arg(cell.height());
        }
        return cut;
    };
    QStringList cut = cutDesignations("scanned");
    const QList<int> atFullSize = heights();
    // the short designation keeps the grid's own row height
    EXPECT_EQ(atFullSize.at(2), grid->verticalHeader()->minimumSectionSize());
    w->resize(1024, 768);
    QApplication::processEvents();
    cut << cutDesignations("narrower");
    scan(QStringLiteral("444")); // its line grows, the rows stay where they were
    QApplication::processEvents();
    ASSERT_EQ(w->qDet->rowCount(), 3);
    cut << cutDesignations("rescanned");
    EXPECT_GT(heights().at(0), atFullSize.at(0));
    w->resize(1366, 768);
    QApplication::processEvents();
    cut << cutDesignations("back");
    EXPECT_EQ(heights(), atFullSize);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    if (const QByteArray shot = qgetenv("NARDEX_TEST_GRAB"); !shot.isEmpty())
        w->grab().save(QString::fromLocal8Bit(shot));
}

// A rescan takes the bracket of the new quantity; nested brackets and shared
// bounds are read greatest minimum first; other lines of the article keep
// their quantity and price.
TEST_F(CounterSale, RescanIsRepricedByItsBracketAndTouchesOnlyTheMergedLine) {
    bracket(1, 1, 1, 100, 0.90); // encloses the others
    bracket(2, 1, 2, 5, 0.80);
    bracket(3, 1, 5, 10, 0.70); // shares the bound 5
    bracket(4, 1, 5, 10, 0.60); // same bounds, higher id: never read
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|1|1|1.07")}); // 0.90 x 1.19
    asAnotherWorkstation([&] {
        addLine(QStringLiteral("FDET"), int(w->IdFact), 2, 1, 1, 9.99,
                {{QStringLiteral("TVA"), 19.0},
                 {QStringLiteral("AVOIR"), 1},
                 {QStringLiteral("CTL"), QStringLiteral("1")}});
    });
    scan(QStringLiteral("111"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|1|2|0.95"), QStringLiteral("2|1|1|9.99")}));
    w->SetCurrentRow(0);
    keypad(Qt::Key_Asterisk);
    w->edQte->setText(QStringLiteral("5"));
    QTest::keyClick(w->edQte, Qt::Key_Return);
    EXPECT_EQ(lines().first(), QStringLiteral("1|1|5|0.83")); // 0.70 x 1.19
    EXPECT_EQ(BracketPrice(dm->NARDEX, 1, M("12")), M("0.90"));
    EXPECT_EQ(BracketPrice(dm->NARDEX, 1, M("101")), Money());
    expectAgreement(M("14.14")); // 5 x 0.83 + 9.99
}

TEST_F(CounterSale, QuantityKeysStayAboveNothing) {
    struct Case {
        double qte;
        const char* action; // "-", or "*" followed by the typed quantity
        const char* after;
        QString message;
    } cases[] = {
        {1, "-", "1", QString()},
        {1.5, "-", "0.5", QString()},
        {3, "*0", "3", QStringLiteral("La quantité doit être supérieure à 0 !")},
        {3, "*-2", "3", QStringLiteral("La quantité doit être supérieure à 0 !")},
        {3, "*2.5", "2.5", QString()},
        {3, "*12,5", "12.5", QString()},
        {3, "*1 234,5", "1234.5", QString()},
        {3, "*1,5,3", "3",
         QStringLiteral("Quantité : Le nombre a déjà un séparateur décimal : une seule virgule (ou un seul point) est "
                        "acceptée !")},
        {3, "*abc", "3",
         QStringLiteral("Quantité : « a » n'est pas accepté : tapez des chiffres, avec une virgule (ou un point) avant "
                        "les décimales !")},
        {3, "*-0", "3", QStringLiteral("Quantité : « -0 » n'est pas un nombre : zéro s'écrit sans signe !")},
        {3, "*999 999 999 999", "3", QStringLiteral("Quantité : la valeur ne peut dépasser 99 999 999 999,9999 !")},
    };
    // The typed forms only: the stock is the next test's (these quantities pass
    // the stock, as the setting "invoice anyway" says).
    WC().StockShortageAction = 0;
    open();
    MsgBoxScript box;
    scan(QStringLiteral("333"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        exec(QStringLiteral("UPDATE FDET SET QTE=%1").arg(c.qte));
        w->ShowSale();
        box.calls.clear();
        const QString a = QString::fromLatin1(c.action);
        if (a == QLatin1String("-")) {
            keypad(Qt::Key_Minus);
        } else {
            keypad(Qt::Key_Asterisk);
            w->edQte->setText(a.mid(1));
            QTest::keyClick(w->edQte, Qt::Key_Return);
        }
        EXPECT_EQ(text(QStringLiteral("SELECT QTE FROM FDET")), QLatin1String(c.after));
        EXPECT_EQ(box.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// The keypad's quantity meets the quantity dialog's limits: the line's amount,
// then the stock as the setting says (refused, or asked); the refused quantity
// stays in its box and nothing is written.
TEST_F(CounterSale, TheKeypadQuantityMeetsTheDialogsLimits) {
    exec(QStringLiteral("UPDATE FART SET QT_ST=8, P_VENTE=11.60 WHERE ID_ART=3"));
    open();
    MsgBoxScript box;
    scan(QStringLiteral("333")); // 7 left in stock
    ASSERT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=3")), QStringLiteral("7"));
    const QString stockShort = QStringLiteral("3 - PAIN\r\rLa Quantité en stock est insuffisante !");
    struct Case {
        const char* name;
        int stockAction;
        const char* typed;
        QList<int> answers;
        const char* after;
        QStringList messages;
    } cases[] = {
        {"the line amount beyond the limit",
         0,
         "99999999999",
         {},
         "1",
         {QStringLiteral("Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser 99 999 999,99 !")}},
        {"beyond the stock, refused", 1, "9", {}, "1", {stockShort}},
        {"beyond the stock, asked: No",
         2,
         "9",
         {mrNo},
         "1",
         {stockShort + QStringLiteral("\rVoulez-vous, tout de même, facturer ?")}},
        {"beyond the stock, asked: Yes",
         2,
         "9",
         {mrYes},
         "9",
         {stockShort + QStringLiteral("\rVoulez-vous, tout de même, facturer ?")}},
        {"within the stock", 1, "8", {}, "8", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE FDET SET QTE=1"));
        exec(QStringLiteral("UPDATE FART SET QT_ST=7 WHERE ID_ART=3"));
        w->ShowSale();
        WC().StockShortageAction = c.stockAction;
        box.calls.clear();
        for (int a : c.answers) box.push(a);
        keypad(Qt::Key_Asterisk);
        w->edQte->setText(QLatin1String(c.typed));
        QTest::keyClick(w->edQte, Qt::Key_Return);
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(QTE AS INTEGER) FROM FDET")), QLatin1String(c.after));
        EXPECT_EQ(box.texts(), c.messages);
        // Refused: the box stays open on the quantity typed.
        EXPECT_EQ(w->edQte->isVisible(), QLatin1String(c.after) == QLatin1String("1"));
        w->edQte->hide();
    }
}

// Scans, the keypad and the buttons refuse alike, and a refusal writes nothing.
TEST_F(CounterSale, RefusalsWriteNothing) {
    addArticle(4, QStringLiteral("GRATUIT"), 0, 0, 100, {{QStringLiteral("CODE_B"), QStringLiteral("444")}});
    struct Case {
        const char* name;
        std::function<void(CounterSale*)> prepare;
        std::function<void(CounterSale*)> act;
        QString message;
        std::deque<int> answers = {}; // before the default No
        QString before = QString(); // a question asked first
    } cases[] = {
        {"unknown code", nullptr, [](CounterSale* t) { t->scan(QStringLiteral("999")); },
         QStringLiteral("Code à barre (ou Référence) inconnu !")},
        {"zero price answered No",
         nullptr,
         [](CounterSale* t) { t->scan(QStringLiteral("444")); },
         QStringLiteral("Le prix de vente est égal à zéro !\rVoulez-vous continuer ?"),
         {mrYes},
         QStringLiteral("La vente N° 000001 (2.50) n'a pas été réglée.\rVoulez-vous la reprendre ?")},
        {"scan without the write right", [](CounterSale* t) { t->denyWrite(); },
         [](CounterSale* t) { t->scan(QStringLiteral("111")); }, kCounterDenied},
        {"keypad without the write right", [](CounterSale* t) { t->denyWrite(); },
         [](CounterSale* t) { t->keypad(Qt::Key_Plus); }, kCounterDenied},
        {"new sale without the write right", [](CounterSale* t) { t->denyWrite(); },
         [](CounterSale* t) { QTest::keyClick(t->w->edCode_B, Qt::Key_F7); }, kCounterDenied},
        {"scan on an older sale without FACT_OLD_FV", [](CounterSale* t) { t->olderSaleOnly(); },
         [](CounterSale* t) { t->scan(QStringLiteral("111")); }, kCannotChange},
        {"keypad on an older sale without FACT_OLD_FV", [](CounterSale* t) { t->olderSaleOnly(); },
         [](CounterSale* t) { t->keypad(Qt::Key_Plus); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
        {
            MsgBoxScript box({}, mrYes);
            w.reset();
        }
        // one sale of one line to start from
        open();
        {
            MsgBoxScript box;
            scan(QStringLiteral("333"));
        }
        w.reset();
        m_shownId = -1;
        if (c.prepare) c.prepare(this);
        const QStringList before =
            rows(QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE, P_UNIT FROM FDET ORDER BY ID_FACT, NUM")) +
            rows(QStringLiteral("SELECT ID_FACT, NOFACT, MTHT, MTTVA FROM FENT ORDER BY ID_FACT")) +
            rows(QStringLiteral("SELECT ID, MONTANT FROM FVCR ORDER BY ID"));
        open(m_shownId);
        MsgBoxScript box(c.answers, mrNo);
        c.act(this);
        QStringList told = c.message.isEmpty() ? QStringList() : QStringList{c.message};
        if (!c.before.isEmpty()) told.prepend(c.before);
        EXPECT_EQ(box.texts(), told);
        EXPECT_EQ(rows(QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE, P_UNIT FROM FDET ORDER BY ID_FACT, NUM")) +
                      rows(QStringLiteral("SELECT ID_FACT, NOFACT, MTHT, MTTVA FROM FENT ORDER BY ID_FACT")) +
                      rows(QStringLiteral("SELECT ID, MONTANT FROM FVCR ORDER BY ID")),
                  before);
    }
}

TEST_F(CounterSale, LookupByExtraBarcodeThenByReference) {
    insert(QStringLiteral("CODE_B"),
           {{QStringLiteral("ID_CODE_B"), 1},
            {QStringLiteral("ID_ART"), 3},
            {QStringLiteral("CODE_B"), QStringLiteral("EXTRA-3")}});
    open();
    MsgBoxScript box;
    scan(QStringLiteral(" EXTRA-3 "));
    scan(QStringLiteral("REF-CAH"));
    EXPECT_EQ(box.calls.size(), 0u);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|3|1|2.5"), QStringLiteral("2|2|1|10.75")}));
}

// A line change and its header totals stand or fall together.
TEST_F(CounterSale, LineChangeIsOneWritingStep) {
    open();
    {
        MsgBoxScript box;
        scan(QStringLiteral("111"));
    }
    exec(QStringLiteral("CREATE EXCEPTION E_NO_TOTALS 'totals refused'"));
    exec(QStringLiteral("CREATE TRIGGER T_NO_TOTALS FOR FENT BEFORE UPDATE AS BEGIN EXCEPTION E_NO_TOTALS; END"));
    MsgBoxScript box;
    scan(QStringLiteral("222"));
    keypad(Qt::Key_Plus);
    EXPECT_EQ(box.calls.size(), 2u); // the engine's message, twice
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|1|1|1.17")});
    EXPECT_EQ(headerToPay(), M("1.17"));
    EXPECT_EQ(w->AmountToPay, M("1.17"));
}

// Between two scans another workstation writes the sale's lines, taking its
// header row as every line writer does: the next scan's totals count them,
// and the grid shows them.
TEST_F(CounterSale, LinesAnotherWorkstationWritesCountAtTheNextScan) {
    struct Case {
        const char* what;
        const char* sql; // %1: the sale
        const char* total; // after the next scan of 222
        int rows;
    };
    const Case cases[] = {
        {"a line added",
         "INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, DESIG, P_UNIT, TVA, REMISE, AVOIR, CTL, TX_HUILE) "
         "VALUES (%1, 3, 3, 1, 'PAIN', 2.50, 0, 0, 1, '1', 0)",
         "26.34", 3},
        {"a quantity changed", "UPDATE FDET SET QTE = 4 WHERE ID_FACT = %1 AND NUM = 1", "26.18", 2},
        {"a line deleted", "DELETE FROM FDET WHERE ID_FACT = %1 AND NUM = 1", "21.50", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        MsgBoxScript box;
        scan(QStringLiteral("111"));
        scan(QStringLiteral("222"));
        scan(QStringLiteral("111"));
        expectAgreement(M("13.09"));
        asAnotherWorkstation([&] { exec(QString::fromLatin1(c.sql).arg(w->IdFact)); });
        scan(QStringLiteral("222"));
        expectAgreement(M(c.total));
        EXPECT_EQ(w->qDet->rowCount(), c.rows);
        EXPECT_TRUE(box.calls.empty());
        MsgBoxScript quit({}, mrYes);
        w->CloseWindow();
        w.reset();
        exec(QStringLiteral("DELETE FROM FVCR"));
        exec(QStringLiteral("DELETE FROM FDET"));
        exec(QStringLiteral("DELETE FROM FENT"));
    }
}

TEST_F(CounterSale, ASaleAtZeroKeepsNoPaymentRow) {
    addArticle(4, QStringLiteral("GRATUIT"), 0, 0, 100, {{QStringLiteral("CODE_B"), QStringLiteral("444")}});
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("444"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|4|1|0")});
    scan(QStringLiteral("111"));
    w->SetCurrentRow(1);
    w->DeleteLine();
    EXPECT_TRUE(payAtTender(QStringLiteral("0")));
    EXPECT_TRUE(w->Paid);
    EXPECT_EQ(paymentRows(), 0);
    EXPECT_EQ(headerToPay(), Money());
}

TEST_F(CounterSale, AScannedSerialIsSoldOnceAndFreedWithItsSale) {
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 7},
            {"TYPE_ID", 0},
            {"ID_ART", 3},
            {"NO_SERIE", QStringLiteral("SN-77")},
            {"NOFACT", QStringLiteral("00007")}});
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("SN-77"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|3|1|2.5")});
    const qint64 sale = w->IdFact;
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_FACT, TYPE_ID, ID_ART FROM T_NO_SERIE WHERE NO_SERIE='SN-77' "
                                  "ORDER BY TYPE_ID")),
              (QStringList{QStringLiteral("7|0|3"), QStringLiteral("%1|1|3").arg(sale)}));
    // The same unit scanned again: refused, the line keeps its one unit.
    scan(QStringLiteral("SN-77"));
    EXPECT_TRUE(box.texts().last().startsWith(QStringLiteral("Ce n° de série a déjà été saisi pour la vente N° ")))
        << box.texts().join('|').toStdString();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|3|1|2.5")});
    // The sale deleted: the unit is free to be sold again.
    QTest::keyClick(w->edCode_B, Qt::Key_F11);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1")), 0);
}

// A sale put aside gives its stock back: its scanned unit is back in stock
// too, so the next customer can buy it (and the sale taken up again scans it
// anew), and it does not stay marked sold on a sale that no longer exists.
TEST_F(CounterSale, ASerialPutAsideWithItsSaleIsFreeToBeSold) {
    insert(QStringLiteral("T_NO_SERIE"),
           {{"ID_FACT", 7},
            {"TYPE_ID", 0},
            {"ID_ART", 3},
            {"NO_SERIE", QStringLiteral("SN-78")},
            {"NOFACT", QStringLiteral("00007")}});
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("SN-78"));
    const qint64 aside = w->IdFact;
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1 AND ID_FACT=%1").arg(aside)), 1);
    box.calls.clear();
    QTest::keyClick(w->edCode_B, Qt::Key_F7); // not paid: put aside, the next customer
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().endsWith(QStringLiteral("Voulez-vous la mettre en attente ?")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_VENTE_ATTENTE")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1")), 0);
    // The next customer takes the unit.
    box.calls.clear();
    scan(QStringLiteral("SN-78"));
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|3|1|2.5")});
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_FACT, TYPE_ID FROM T_NO_SERIE WHERE NO_SERIE='SN-78' ORDER BY TYPE_ID")),
              (QStringList{QStringLiteral("7|0"), QStringLiteral("%1|1").arg(w->IdFact)}));
}

TEST_F(CounterSale, DeletedSaleLeavesNothingBehind) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), M("99"));
    QTest::keyClick(w->edCode_B, Qt::Key_F11);
    EXPECT_EQ(box.texts().mid(box.texts().size() - 2),
              (QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?"),
                           QStringLiteral("Confirmer la suppression définitive de ce Bon ?")}));
    for (const char* t : {"FENT", "FDET", "FVCR"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=1")), M("100"));
    EXPECT_FALSE(w->SaleShown());
    EXPECT_TRUE(w->Modified);
}

TEST_F(CounterSale, ScannedLinesTakeTheOnlyDepotAndMoveItsStock) {
    const int depot = addDepot(QStringLiteral("MAGASIN"));
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    scan(QStringLiteral("111"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDET")), depot);
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART=1 AND ID_DEPOT=%1").arg(depot)),
              M("-2"));
}

// The depot of the scanned lines is the one in force when the sale is shown:
// a depot created and chosen meanwhile serves from the next sale on.
TEST_F(CounterSale, ADepotChosenDuringASaleServesFromTheNextSale) {
    const int shop = addDepot(QStringLiteral("MAGASIN"));
    const int keptDefault = WC().DefaultDepotId;
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    const qint64 first = w->IdFact;
    const int store = addDepot(QStringLiteral("RESERVE"));
    salestest::SetDefaultDepot(conn(), store);
    scan(QStringLiteral("222"));
    EXPECT_TRUE(payAtTender(QStringLiteral("20")));
    w->NewSale();
    ASSERT_NE(w->IdFact, first);
    scan(QStringLiteral("111"));
    const qint64 second = w->IdFact;
    WC().DefaultDepotId = keptDefault;
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID_FACT, ID_ART, ID_DEPOT FROM FDET ORDER BY ID_FACT, NUM")),
        (QStringList{QStringLiteral("%1|1|%2").arg(first).arg(shop), QStringLiteral("%1|2|%2").arg(first).arg(shop),
                     QStringLiteral("%1|1|%2").arg(second).arg(store)}));
}

// The header's save: its checks in order, then a number change moves the
// payment row.
TEST_F(CounterSale, HeaderSaveChecksAndANumberChangeMovesThePaymentRow) {
    const int year = WC().ExerciseYear;
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 900},
            {QStringLiteral("NOFACT"), QStringLiteral("000007")},
            {QStringLiteral("DFACT"), QDate(year, 12, 31)},
            {QStringLiteral("ID_CLIENT"), 77}});
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    EXPECT_TRUE(payAtTender(QStringLiteral("1.17")));
    const QString number = text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT<>900"));
    EXPECT_EQ(number, QStringLiteral("000008"));
    struct Case {
        const char* number;
        QString date;
        QString message;
    } cases[] = {
        {"", QStringLiteral("01/02/%1").arg(year), QStringLiteral("le N° de facture est manquant !")},
        {"7", QStringLiteral("01/02/%1").arg(year), QStringLiteral("Ce N° de facture est déjà attribué !")},
        {"9", QStringLiteral("31/02/%1").arg(year), ImpossibleDateMessage(QStringLiteral("31/02/%1").arg(year))},
        {"9", QStringLiteral("01/02/%1").arg(year - 1),
         QStringLiteral("La date facture ne correspond pas à l'exercice en cours !")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        QTest::keyClick(w->edCode_B, Qt::Key_F12);
        ASSERT_EQ(w->State, QStringLiteral("E"));
        w->edNoFact->setText(QLatin1String(c.number));
        w->edDFact->setText(c.date);
        box.calls.clear();
        QTest::keyClick(w->edDFact, Qt::Key_F9);
        EXPECT_EQ(box.texts(), QStringList{c.message});
        EXPECT_EQ(w->State, QStringLiteral("E"));
        QTest::keyClick(w->edDFact, Qt::Key_F8);
        EXPECT_EQ(w->State, QStringLiteral("B"));
    }
    // 000007, a lower number, is dated 31 December: the question, No keeps the sale as it was.
    QTest::keyClick(w->edCode_B, Qt::Key_F12);
    w->edNoFact->setText(QStringLiteral("9"));
    w->edDFact->setText(QStringLiteral("01/02/%1").arg(year));
    box.calls.clear();
    box.push(mrNo);
    QTest::keyClick(w->edDFact, Qt::Key_F9);
    ASSERT_EQ(box.calls.size(), 1u);
    EXPECT_TRUE(
        box.calls[0].text.startsWith(QStringLiteral("Incompatibilité entre le No de Facture et sa Date !\r\r"
                                                    "Facture actuelle No : 000009, Datée du : 01/02/")));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT<>900")), number);
    // Yes: the number changes and its payment row follows.
    box.push(mrYes);
    QTest::keyClick(w->edDFact, Qt::Key_F9);
    EXPECT_EQ(w->State, QStringLiteral("B"));
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT<>900")), QStringLiteral("000009"));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, MONTANT, DATE_VCR FROM FVCR")),
              QStringList{QStringLiteral("F000009|1.17|01/02/%1").arg(year)});
}

TEST_F(CounterSale, DailyNumbersFollowTheDayAndStartAgainTheNextDay) {
    WC().DocNumberFormat = 1;
    const int year = WC().ExerciseYear;
    for (int i = 1; i <= 2; ++i)
        insert(QStringLiteral("FENT"),
               {{QStringLiteral("ID_FACT"), 900 + i},
                {QStringLiteral("NOFACT"), QStringLiteral("00090%1").arg(i)},
                {QStringLiteral("NOFACT1"), QStringLiteral("030200%1").arg(i)},
                {QStringLiteral("DFACT"), QDate(year, 3, 2)},
                {QStringLiteral("ID_CLIENT"), 77}});
    open();
    EXPECT_TRUE(w->edNoFact1->isVisibleTo(w.get()));
    EXPECT_FALSE(w->edNoFact->isVisibleTo(w.get()));
    EXPECT_EQ(w->NextDailyNumber(QDate(year, 3, 2)), QStringLiteral("0302003"));
    EXPECT_EQ(w->NextDailyNumber(QDate(year, 3, 3)), QStringLiteral("0303001"));
    MsgBoxScript box;
    QTest::keyClick(w->edCode_B, Qt::Key_F7);
    QTest::keyClick(w->edCode_B, Qt::Key_F7);
    const QString prefix = QDate::currentDate().toString(QStringLiteral("MMdd"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT1 FROM FENT WHERE ID_FACT<900 ORDER BY ID_FACT")),
              (QStringList{prefix + QStringLiteral("001"), prefix + QStringLiteral("002")}));
    EXPECT_EQ(w->edNoFact1->text(), prefix + QStringLiteral("002"));
}

// Once the day's 999 second numbers are used, New and a scan that would start
// a sale are refused in clear words: no empty number, nothing stored.
TEST_F(CounterSale, TheDaysLastDailyNumberUsedNewIsRefusedInClearWords) {
    const QString day = QDate::currentDate().toString(QStringLiteral("MMdd"));
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 900},
            {QStringLiteral("NOFACT"), QStringLiteral("000900")},
            {QStringLiteral("NOFACT1"), day + QStringLiteral("999")},
            {QStringLiteral("DFACT"), QDate::currentDate()},
            {QStringLiteral("ID_CLIENT"), 77}});
    const QString refusal =
        QStringLiteral("Les 999 numéros de facture du jour sont utilisés !\rLa facture ne peut pas être enregistrée.");
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        WC().DocNumberFormat = format;
        open();
        MsgBoxScript box;
        QTest::keyClick(w->edCode_B, Qt::Key_F7);
        EXPECT_EQ(box.texts(), QStringList{refusal});
        EXPECT_EQ(w->State, QStringLiteral("B"));
        EXPECT_TRUE(w->edNoFact1->text().isEmpty());
        box.calls.clear();
        scan(QStringLiteral("111"));
        EXPECT_EQ(box.texts(), QStringList{refusal});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
        MsgBoxScript closing({}, mrYes);
        w->CloseWindow();
        w.reset();
    }
}

TEST_F(CounterSale, FindShowsOnlyCounterSalesWithinTheUsersOwn) {
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    const qint64 first = w->IdFact;
    EXPECT_TRUE(payAtTender(QStringLiteral("1.17")));
    QTest::keyClick(w->edCode_B, Qt::Key_F7);
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 900},
            {QStringLiteral("NOFACT"), QStringLiteral("000900")},
            {QStringLiteral("ID_CLIENT"), 77}});
    auto find = [&](const char* no) {
        ModalScript modal({[no](QDialog* d) {
            auto* f = qobject_cast<TfrmFindFact*>(d);
            if (!f) return 2;
            f->edNoFact->setText(QLatin1String(no));
            return 1;
        }});
        w->FindSale();
    };
    find("1");
    EXPECT_EQ(w->IdFact, first);
    box.calls.clear();
    find("900"); // another customer's invoice
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Ce Bon est introuvable ou non accessible !")});
    EXPECT_EQ(w->IdFact, first);
    // Navigation in number order.
    QTest::keyClick(w->edCode_B, Qt::Key_Right);
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("000002"));
    QTest::keyClick(w->edCode_B, Qt::Key_Left);
    EXPECT_EQ(w->IdFact, first);
}

TEST_F(CounterSale, VoucherPaperOutsideTheCounterChoicesIsRefused) {
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    for (int paper : {3, 4}) {
        WC().SlipPaper = paper;
        box.calls.clear();
        ModalScript modal;
        w->PrintVoucher(false);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Veuillez sélectionner une format de Bon de caisse !")});
        EXPECT_TRUE(modal.shown.isEmpty());
    }
}

// The 58 mm ticket prints the window's tax-inclusive lines and the sale's number.
TEST_F(CounterSale, TheSmallTicketShowsTheSalesNumberAndLabelPrices) {
    WC().TicketType = 1;
    open();
    MsgBoxScript box;
    scan(QStringLiteral("111"));
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    const report::ReportPages t = previewOf([this] { w->PrintTicket(false); });
    EXPECT_EQ(textOf(t, "vNo"), QStringLiteral("000001"));
    EXPECT_EQ(sumOf(t, "dbTotal"), M("13.09"));
    EXPECT_EQ(textOf(t, "lAPayer"), QStringLiteral("A payer :  13.09"));
}

// A ticket has no discount column: a line with its discount prints the price
// after it, so that every row multiplies out (3 x 9.67 = 29.01, never
// 3 x 10.75 beside 29.01), on either roll.
TEST_F(CounterSale, TheTicketPrintsTheNetPriceOfADiscountedLine) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        WC().TicketType = type;
        open();
        MsgBoxScript box;
        scan(QStringLiteral("222"));
        exec(QStringLiteral("UPDATE FDET SET REMISE=10 WHERE ID_FACT=%1").arg(w->IdFact));
        w->ShowSale();
        w->SetLineQuantity(M("3"));
        const report::ReportPages t = previewOf([this] { w->PrintTicket(false); });
        EXPECT_EQ(textOf(t, "dbPU"), QStringLiteral("9.67"));
        EXPECT_EQ(textOf(t, "dbTotal"), QStringLiteral("29.01"));
        MsgBoxScript aside({}, mrYes);
        w->CloseWindow();
        w.reset();
    }
}

// The ticket the tender dialog prints carries the cash handed and the change,
// on either roll; the 80 mm ticket printed without a tender shows neither.
TEST_F(CounterSale, TheTenderedTicketPrintsCashAndChange) {
    struct Case {
        int ticketType;
        const char* cash; // the element holding the cash handed
    } cases[] = {{0, "vEspeces"}, {1, "vEsp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticketType);
        WC().TicketType = c.ticketType;
        open();
        MsgBoxScript box({}, mrYes);
        scan(QStringLiteral("111"));
        scan(QStringLiteral("222"));
        if (c.ticketType == 0) {
            const report::ReportPages plain = previewOf([this] { w->PrintTicket(false); });
            EXPECT_EQ(textOf(plain, "vEspeces"), QStringLiteral("<none>"));
            EXPECT_EQ(textOf(plain, "vRendu"), QStringLiteral("<none>"));
        }
        report::ReportPages ticket;
        ModalScript modal({[&](QDialog* d) {
                               auto* t = qobject_cast<TfrmReglement*>(d);
                               if (!t) return int(QDialog::Rejected);
                               t->ClosePauseMs = 1;
                               t->show();
                               t->edMtEspece->setText(QStringLiteral("1 000,00"));
                               t->btnPrintClick();
                               EXPECT_TRUE(QTest::qWaitFor([t] { return !t->isVisible(); }, 5000));
                               return t->result();
                           },
                           [&](QDialog* d) {
                               if (auto* p = qobject_cast<TfrmPreview*>(d)) {
                                   p->Generate();
                                   ticket = p->Pages();
                               }
                               return int(QDialog::Rejected);
                           }});
        QTest::keyClick(w->edCode_B, Qt::Key_F10);
        const Money toPay = w->AmountToPay;
        EXPECT_EQ(textOf(ticket, c.cash), QStringLiteral("1 000.00"));
        EXPECT_EQ(textOf(ticket, "vRendu"), money(M("1000") - toPay));
        MsgBoxScript closing({}, mrYes);
        w->CloseWindow();
        w.reset();
    }
}

TEST_F(CounterSale, TenderChangeBlinksUnlessExact) {
    struct Case {
        const char* handed;
        const char* change;
        bool blinks;
    } cases[] = {{"10.75", "0.00", false}, {"10.00", "-0.75", true}, {"50", "39.25", true}};
    for (const Case& c : cases) {
        TfrmReglement t;
        t.MtTotal = M("10.75");
        t.edMtEspece->setText(QStringLiteral("10.75"));
        t.show();
        t.edMtEspece->setText(QLatin1String(c.handed));
        EXPECT_EQ(t.lARendre->text(), QLatin1String(c.change)) << c.handed;
        EXPECT_EQ(t.Blinking(), c.blinks) << c.handed;
    }
}

TEST_F(CounterSale, CloseAsksAsItsStateRequires) {
    open();
    {
        MsgBoxScript box({mrNo});
        QTest::keyClick(w->edCode_B, Qt::Key_F2);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Quitter ?")});
        // A question, asked with the question's icon.
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].type, int(mtConfirmation));
        EXPECT_TRUE(w->isVisible());
    }
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    QTest::keyClick(w->edCode_B, Qt::Key_F12);
    box.calls.clear();
    box.push(mrCancel);
    w->CloseWindow();
    EXPECT_TRUE(w->isVisible());
    box.push(mrNo);
    w->CloseWindow();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(box.calls.size(), 2u);
    w.reset();
}

} // namespace

// The invoice editor's F12 and the menu item open the counter sale only where
// the installation offers it and the user may open its menu item.
TEST_F(CounterSale, OpenedFromTheInvoiceEditorOnlyWhereOffered) {
    struct Case {
        const char* name;
        bool tarvo;
        bool denied;
        bool opens;
    } cases[] = {{"offered", false, false, true},
                 {"the separate till program installed", true, false, false},
                 {"the menu item denied", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        if (c.denied)
            insert(QStringLiteral("T_SECUR"),
                   {{QStringLiteral("ID_SECUR"), 1},
                    {QStringLiteral("ID_USER"), 1},
                    {QStringLiteral("OBJECT_NAME"), QStringLiteral("MNV_COMPTOIR")},
                    {QStringLiteral("TYPE_ACCES"), 0}});
        WC().OptTarvo = c.tarvo;
        ModalScript modal;
        OpenCounterSaleFromInvoice(nullptr);
        EXPECT_EQ(modal.shown, c.opens ? QStringList{QStringLiteral("frmFact_V_Comptoir")} : QStringList());
    }
}

// The article picker proposes the counter's tax-inclusive prices and its
// quantity dialog writes the price as shown: a price is never taxed twice.
TEST_F(CounterSale, PickerLinesTakeTheCountersTaxInclusivePrices) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("333"));
    QStringList proposed;
    ModalScript modal({salestest::ChoosesArticle(2), [&](QDialog* d) {
                           auto* q = qobject_cast<TfrmQte*>(d);
                           if (!q) return int(QDialog::Rejected);
                           q->show();
                           for (int i = 0; i < q->cmbPrix->count(); ++i) proposed << q->cmbPrix->itemText(i);
                           typeInto(q, QStringLiteral("edQte"), QStringLiteral("3"));
                           q->btnOk->click();
                           return q->result();
                       }});
    QTest::keyClick(w->edCode_B, Qt::Key_Insert);
    EXPECT_EQ(modal.shown, (QStringList{QStringLiteral("frmAddArt"), QStringLiteral("frmQte")}));
    ASSERT_FALSE(proposed.isEmpty());
    EXPECT_EQ(proposed.first(), QStringLiteral("10.75")); // 10.05 at 7 %
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|3|1|2.5"), QStringLiteral("2|2|3|10.75")}));
    EXPECT_EQ(w->CurrentNum(), 2);
    expectAgreement(M("34.75"));
}

// The quantity dialog edits the current line with the counter's tax-inclusive
// proposals; the totals and the payment row follow its change.
TEST_F(CounterSale, ModifyLineProposesTaxInclusivePricesAndTheTotalsFollow) {
    exec(QStringLiteral("UPDATE FART SET PV1=20 WHERE ID_ART=1"));
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    w->SetCurrentRow(0);
    QStringList proposals;
    ModalScript modal({[&](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        if (!q) return int(QDialog::Rejected);
        for (int i = 0; i < q->cmbPrix->count(); ++i) proposals << q->cmbPrix->itemText(i);
        q->show();
        typeInto(q, QStringLiteral("edQte"), QStringLiteral("4"));
        q->cmbPrix->setEditText(QStringLiteral("23.80"));
        q->btnOk->click();
        return q->result();
    }});
    w->grdFact_V_Cpt->setFocus();
    QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Return);
    ASSERT_EQ(modal.shown, QStringList{QStringLiteral("frmQte")});
    ASSERT_GE(proposals.size(), 2);
    EXPECT_EQ(proposals.mid(0, 2), (QStringList{QStringLiteral("1.17"), QStringLiteral("23.80")})); // PV1 20 at 19 %
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1|1|4|23.8"), QStringLiteral("2|2|1|10.75")}));
    expectAgreement(M("105.95"));
}

// A line changed in the quantity dialog or added from the picker is this
// window's own writing: the next scan joins the sale, never refused as if
// another workstation had changed it.
TEST_F(CounterSale, TheScanAfterALineDialogJoinsTheSale) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    w->SetCurrentRow(0);
    ModalScript modal({[&](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        if (!q) return int(QDialog::Rejected);
        q->show();
        typeInto(q, QStringLiteral("edQte"), QStringLiteral("3"));
        q->btnOk->click();
        return q->result();
    }});
    w->grdFact_V_Cpt->setFocus();
    QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Return);
    ASSERT_EQ(modal.shown, QStringList{QStringLiteral("frmQte")});
    scan(QStringLiteral("333"));
    EXPECT_EQ(box.texts().filter(QStringLiteral("Un autre poste")), QStringList());
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("1|1|3|1.17"), QStringLiteral("2|2|1|10.75"), QStringLiteral("3|3|1|2.5")}));
    expectAgreement(M("16.76"));

    // the same after a line from the picker
    ModalScript picked({salestest::ChoosesArticle(1), [&](QDialog* d) {
                            auto* q = qobject_cast<TfrmQte*>(d);
                            if (!q) return int(QDialog::Rejected);
                            q->show();
                            typeInto(q, QStringLiteral("edQte"), QStringLiteral("2"));
                            q->btnOk->click();
                            return q->result();
                        }});
    QTest::keyClick(w->edCode_B, Qt::Key_Insert);
    ASSERT_EQ(picked.shown, (QStringList{QStringLiteral("frmAddArt"), QStringLiteral("frmQte")}));
    scan(QStringLiteral("333"));
    EXPECT_EQ(box.texts().filter(QStringLiteral("Un autre poste")), QStringList());
    EXPECT_EQ(lines().size(), 4);
    EXPECT_EQ(lines().value(2), QStringLiteral("3|3|2|2.5"));
}

// The cashier's columns are kept from one opening to the next.
TEST_F(CounterSale, TheGridKeepsTheUsersColumns) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    const int pu = w->qDet->fieldIndex(QStringLiteral("P_UNIT"));
    EXPECT_FALSE(w->grdFact_V_Cpt->isColumnHidden(pu));
    w->grdFact_V_Cpt->setColumnHidden(pu, true);
    w->CloseWindow();
    w.reset();
    open();
    EXPECT_TRUE(w->grdFact_V_Cpt->isColumnHidden(w->qDet->fieldIndex(QStringLiteral("P_UNIT"))));
    EXPECT_FALSE(w->grdFact_V_Cpt->isColumnHidden(w->qDet->fieldIndex(QStringLiteral("DESIG"))));
    // the designation takes the room the grid has, with or without a stored layout
    QApplication::processEvents();
    int shown = 0;
    for (int c = 0; c < w->qDet->columnCount(); ++c)
        if (!w->grdFact_V_Cpt->isColumnHidden(c)) shown += w->grdFact_V_Cpt->columnWidth(c);
    EXPECT_EQ(shown, w->grdFact_V_Cpt->viewport()->width());
}

// ------------------------------------------------------------------ a paid sale

namespace {

// The tender dialog: 20.00 handed over, then the ticket printed (it closes by
// itself) or the dialog left with Escape.
ModalScript::Step tender(bool print) {
    return [print](QDialog* d) {
        auto* t = qobject_cast<TfrmReglement*>(d);
        EXPECT_NE(t, nullptr);
        if (!t) return int(QDialog::Rejected);
        t->ClosePauseMs = 1;
        t->show();
        t->edMtEspece->setText(QStringLiteral("20.00"));
        if (!print) {
            QTest::keyClick(t->edMtEspece, Qt::Key_Escape);
            return t->result();
        }
        t->btnPrintClick();
        EXPECT_TRUE(QTest::qWaitFor([t] { return !t->isVisible(); }, 5000));
        return t->result();
    };
}

ModalScript::Step closePreview() {
    return [](QDialog*) { return int(QDialog::Rejected); };
}

} // namespace

// Once the tender dialog has printed the ticket the sale is paid and closed:
// the next scan starts the next sale, as F7 would, and the paid sale changes
// only after its own command reopens it. Leaving the tender dialog without the
// ticket pays nothing.
TEST_F(CounterSale, APaidSaleIsClosedAndTheNextScanStartsTheNextSale) {
    open();
    MsgBoxScript box({}, mrYes);
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    const qint64 first = w->IdFact;
    auto linesOf = [this](qint64 id) {
        return rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT FROM FDET WHERE ID_FACT=%1 ORDER BY NUM").arg(id));
    };
    {
        ModalScript modal({tender(false)});
        QTest::keyClick(w->edCode_B, Qt::Key_F10);
    }
    scan(QStringLiteral("333")); // not paid: the sale goes on
    EXPECT_EQ(w->IdFact, first);
    EXPECT_EQ(linesOf(first).size(), 3);
    {
        ModalScript modal({tender(true), closePreview()});
        QTest::keyClick(w->edCode_B, Qt::Key_F10);
        EXPECT_EQ(modal.shown.size(), 2);
    }
    const QStringList paid = linesOf(first);
    const Money paidAmount = paymentAmount();
    scan(QStringLiteral("333")); // the next customer
    ASSERT_NE(w->IdFact, first);
    EXPECT_EQ(text(QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT=%1").arg(w->IdFact)),
              QStringLiteral("000002"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1|3|1|2.5")});
    expectAgreement(M("2.50"));
    EXPECT_EQ(linesOf(first), paid);

    // Back on the paid sale: no line command changes it.
    QTest::keyClick(w->edCode_B, Qt::Key_Left);
    ASSERT_EQ(w->IdFact, first);
    EXPECT_EQ(paymentAmount(), paidAmount);
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"keypad +", [this] { keypad(Qt::Key_Plus); }},
        {"keypad -", [this] { keypad(Qt::Key_Minus); }},
        {"keypad *", [this] { keypad(Qt::Key_Asterisk); }},
        {"Insert", [this] { QTest::keyClick(w->edCode_B, Qt::Key_Insert); }},
        {"Enter in the grid", [this] { QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Return); }},
        {"Delete in the grid", [this] { QTest::keyClick(w->grdFact_V_Cpt, Qt::Key_Delete); }},
        {"buttons",
         [this] {
             for (QPushButton* b : {w->btnAddLine, w->btnModifLine, w->btnDelLine, w->btn_Plus, w->btn_Minus})
                 QTest::mouseClick(b, Qt::LeftButton);
         }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        ModalScript modal;
        w->SetCurrentRow(0);
        c.run();
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_FALSE(w->edQte->isVisible());
        EXPECT_EQ(linesOf(first), paid);
    }
    // A paid sale shown again in a new window is still closed.
    w->CloseWindow();
    open(first);
    ASSERT_EQ(w->IdFact, first);
    EXPECT_FALSE(w->btn_Plus->isEnabled());

    // Its command reopens it, after a question whose default is No.
    QAction* reopen = w->findChild<QAction*>(QStringLiteral("mnReopen"));
    ASSERT_NE(reopen, nullptr);
    EXPECT_TRUE(reopen->isEnabled());
    const QString question = QStringLiteral("Cette vente a été réglée.\rVoulez-vous la rouvrir pour la modifier ?");
    for (const int answer : {mrNo, mrYes}) {
        MsgBoxScript ask({answer});
        reopen->trigger();
        ASSERT_EQ(ask.texts(), QStringList{question});
        EXPECT_EQ(AskedDefaultButton(), mbNo);
        EXPECT_EQ(w->btn_Plus->isEnabled(), answer == mrYes);
    }
    EXPECT_FALSE(reopen->isEnabled());
    MsgBoxScript after({}, mrYes);
    w->SetCurrentRow(0);
    keypad(Qt::Key_Plus);
    EXPECT_EQ(linesOf(first).first(), QStringLiteral("1|1|2|1.17"));
    scan(QStringLiteral("333")); // open again: the scan adds to it
    EXPECT_EQ(w->IdFact, first);
    expectAgreement(M("18.09"));
}

// Two depots and no default depot: the counter cannot tell which depot a sale
// leaves, so it sells nothing and says which setting to choose; once the
// default depot is chosen the sale leaves it. A line keeps the article's
// designation whole, as the line column holds it.
TEST_F(CounterSale, WithSeveralDepotsAndNoDefaultTheCounterRefusesUntilOneIsChosen) {
    const int shop = addDepot(QStringLiteral("MAGASIN"));
    addDepot(QStringLiteral("RESERVE"));
    const int keptDefault = WC().DefaultDepotId;
    WC().DefaultDepotId = -1;
    const QString longest = QStringLiteral(
        "HUILE DE TABLE RAFFINEE BIDON 5 LITRES CARTON DE 4 - QUALITE SUPERIEURE POUR FRITURE ET ASSAISONNEMENT - "
        "CONDITIONNEE EN ALGERIE - A CONSERVER A L'ABRI DE LA LUMIERE ET DE LA CHALEUR - LOT 2026/12 DLC");
    addArticle(4, longest, 5, 3, 100, {{QStringLiteral("CODE_B"), QStringLiteral("444")}});
    open();
    {
        MsgBoxScript box;
        scan(QStringLiteral("444"));
        w->NewSale();
        ASSERT_EQ(box.texts().size(), 2);
        for (const QString& t : box.texts()) EXPECT_EQ(t, kCounterDepotMissing);
        EXPECT_TRUE(kCounterDepotMissing.contains(QStringLiteral("« Dépôt » de l'onglet « Facturation »")));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT")), 0);
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=4")), M("100"));

    salestest::SetDefaultDepot(conn(), shop);
    {
        MsgBoxScript box;
        scan(QStringLiteral("444"));
        EXPECT_TRUE(box.texts().isEmpty());
    }
    WC().DefaultDepotId = keptDefault;
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_DEPOT, DESIG FROM FDET")),
              QStringList{QString::number(shop) + QLatin1Char('|') + longest});
    EXPECT_EQ(amount(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART=4 AND ID_DEPOT=%1").arg(shop)),
              M("-1"));
}

// An invoice typed for the counter customer keeps pre-tax prices: the counter
// never shows it as its sale nor adds its tax-inclusive lines to it.
TEST_F(CounterSale, TheCounterNeverTakesOverAPreTaxInvoice) {
    MsgBoxScript box({}, mrYes);
    open();
    scan(QStringLiteral("111")); // the first counter sale, paid
    const qint64 sale = w->IdFact;
    ASSERT_TRUE(payAtTender(QStringLiteral("1000")));
    w->CloseWindow();
    w.reset();
    const qint64 counter = CounterClientId(dm->NARDEX);
    insert(QStringLiteral("FENT"),
           {{QStringLiteral("ID_FACT"), 9001},
            {QStringLiteral("NOFACT"), QStringLiteral("999999")},
            {QStringLiteral("DFACT"), QDate::currentDate()},
            {QStringLiteral("ID_CLIENT"), counter},
            {QStringLiteral("PRIX_TTC"), 0}});
    addLine(QStringLiteral("FDET"), 9001, 1, 2, 1, 100.0, {{QStringLiteral("TVA"), 7.0}});
    open();
    EXPECT_EQ(w->IdFact, sale); // the last counter sale, not the invoice numbered after it
    w->Next();
    EXPECT_EQ(w->IdFact, sale);
    scan(QStringLiteral("222"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT FROM FDET WHERE ID_FACT=9001")),
              QStringList{QStringLiteral("1|2|1|100")});
    w->CloseWindow();
    w.reset();
    open(9001); // named by a caller: not a counter sale
    EXPECT_FALSE(w->SaleShown());
}

// The counter customer is the counter's own: a new invoice never takes it,
// not even as the dossier's default customer, and it is refused at the save.
TEST_F(CounterSale, AnInvoiceRefusesTheCounterCustomer) {
    MsgBoxScript none({}, mrYes);
    open();
    w->CloseWindow();
    w.reset();
    // The dossier's default customer, as the settings window saves it.
    WC().DefaultClientId = int(CounterClientId(dm->NARDEX));
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_CLIENT_DEF=%1").arg(WC().DefaultClientId)), 1);
    TFrmFact f;
    f.IdFact = -1;
    f.show();
    {
        ModalScript picker; // the customer list a new invoice opens: closed
        f.btnNew->click();
    }
    EXPECT_EQ(f.edCdClient->text(), QString());
    f.edCdClient->setText(QString::number(WC().DefaultClientId));
    MsgBoxScript box({}, mrYes);
    ModalScript dialogs;
    EXPECT_FALSE(f.btnSaveClick());
    EXPECT_TRUE(box.texts().contains(QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !")))
        << box.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE PRIX_TTC=0")), 0);
}

// Another workstation deletes or changes the sale this counter shows: a scan,
// a header save or the payment from the old screen writes nothing (no line,
// no payment row for a sale that is gone), says why, and shows the sale as
// stored.
TEST_F(CounterSale, AStepFromAnOldScreenWritesNothingOnTheSale) {
    const StaleWords words = doc::DocStaleWords();
    const QString changed = words.changed + QLatin1Char('\r') + kStaleReloadQuestion;
    struct Case {
        const char* name;
        bool deleted;
        const char* step; // "scan", "save", "tender"
    } cases[] = {
        {"scan after a deletion", true, "scan"},       {"header save after a deletion", true, "save"},
        {"tender after a deletion", true, "tender"},   {"scan after a change", false, "scan"},
        {"header save after a change", false, "save"},
    };
    const auto stored = [this] {
        return rows(QStringLiteral("SELECT ID_FACT, NOFACT, TRIM(COALESCE(NB, '')) FROM FENT ORDER BY 1")) +
            rows(QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE FROM FDET ORDER BY 1, 2")) +
            rows(QStringLiteral("SELECT ID, MONTANT FROM FVCR ORDER BY 1"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        MsgBoxScript box({}, mrYes);
        scan(QStringLiteral("111"));
        const qint64 sale = w->IdFact;
        if (QLatin1String(c.step) == QLatin1String("save")) {
            QTest::keyClick(w->edCode_B, Qt::Key_F12);
            ASSERT_EQ(w->State, QStringLiteral("E"));
            w->edNB->setText(QStringLiteral("CAISSE"));
        }
        if (c.deleted) {
            for (const char* t : {"FVCR", "FDET", "FENT"}) exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        } else {
            exec(QStringLiteral("UPDATE FENT SET NB='POSTE 1' WHERE ID_FACT=%1").arg(sale));
        }
        const QStringList before = stored();
        box.calls.clear();
        if (QLatin1String(c.step) == QLatin1String("scan"))
            scan(QStringLiteral("222"));
        else if (QLatin1String(c.step) == QLatin1String("save"))
            QTest::keyClick(w->edDFact, Qt::Key_F9);
        else
            payAtTender(QStringLiteral("1.17"));
        EXPECT_EQ(box.texts().value(box.texts().size() - 1), c.deleted ? words.deleted : changed)
            << box.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stored(), before);
        if (c.deleted)
            EXPECT_FALSE(w->SaleShown());
        else
            EXPECT_EQ(w->edNB->text(), QStringLiteral("POSTE 1"));
        MsgBoxScript quit({}, mrYes);
        w->CloseWindow();
        w.reset();
        for (const char* t : {"FVCR", "FDET", "FENT"}) exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
}
