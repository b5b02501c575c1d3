// Serial numbers of invoice lines written without the line dialogs: a line
// typed in the entry panel opens the serial window when its article is followed
// by serial number, a changed line has its serial count checked, a credit note
// reminds the user; imports and duplication, which write many lines at once,
// remind the user, and a duplicate takes none of the original's serials.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "masterdata/UListClient.h"
#include "masterdata/UListNoSerie.h"
#include "sales/LineEntryPanel.h"
#include "sales/UFact.h"
#include "sales/UGetProf.h"
#include "ui/UDBGrid.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

const QString kReminder = QStringLiteral("N'oubliez pas de mettre à jour les n° de série !");
const QString kMismatch = QStringLiteral(
    "Il y a une incohérence entre le nombre d'articles vendus et le nombre de n° de série saisis !\rVeuillez vérifier "
    "SVP.");

// What the serial window was opened on.
struct SerialWindow {
    qint64 idFact = 0, idArt = 0;
    int qte = 0, isSale = -1;
};

class FactSerials : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        WC().UseSerialNumbers = true;
        WC().StockShortageAction = 0;
        // Article 7 was bought with serials; article 8 never was.
        exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000017', TVA=19, P_VENTE=100 WHERE ID_ART=7"));
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B, QT_ST, TVA, P_VENTE) VALUES (8, 'SANS SERIE', "
                           "'6130000000024', 100, 19, 10)"));
        for (const char* sn : {"SN1", "SN2", "SN3", "SN4"}) serial(900, 0, 7, sn);
    }
    void serial(qint64 idFact, int type, qint64 idArt, const char* sn) {
        exec(QStringLiteral("INSERT INTO T_NO_SERIE (ID_FACT, TYPE_ID, ID_ART, NO_SERIE, NOFACT) VALUES (%1, %2, %3, "
                            "'%4', '000009')")
                 .arg(idFact)
                 .arg(type)
                 .arg(idArt)
                 .arg(QLatin1String(sn)));
    }
    qint64 saleSerials(qint64 idFact) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM T_NO_SERIE WHERE TYPE_ID=1 AND ID_FACT=%1").arg(idFact));
    }
    std::unique_ptr<TFrmFact> open(qint64 id, int avoir = 1) {
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = id;
        w->Avoir = avoir;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // The serial window's step: records what it was opened on.
    static ModalScript::Step serialWindow(SerialWindow& seen) {
        return [&seen](QDialog* d) {
            auto* s = qobject_cast<TfrmListNoSerie*>(d);
            EXPECT_TRUE(s);
            if (s) seen = {s->IdFact, s->IdArt, s->Qte, s->IsSale};
            return int(QDialog::Rejected);
        };
    }
    static void enter(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // A new line typed in the panel: code, quantity (and price), then written.
    static void typeLine(TFrmFact* w, const QString& code, const QString& qte, const QString& price = QString()) {
        LineEntryPanel* p = w->pnlSaisie;
        if (!p->IsOpen || p->Mode != 0) QTest::keyClick(w->Grid, Qt::Key_F2);
        enter(p->edCode, code);
        p->edQte->setText(qte);
        if (!price.isEmpty()) p->cmbPrix->setEditText(price);
        p->btnSaveDet->click();
    }
};

} // namespace

TEST_F(FactSerials, ATypedLineOfAnArticleFollowedBySerialOpensItsSerialWindow) {
    addInvoice(1001, QStringLiteral("000001"), today());
    struct Case {
        const char* name;
        bool setting;
        const char* code;
        QStringList shown;
    };
    const Case cases[] = {
        {"followed article", true, "6130000000017", {QStringLiteral("frmListNoSerie")}},
        {"article never bought with serials", true, "6130000000024", {}},
        {"serial numbers not managed", false, "6130000000017", {}},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FDET"));
        WC().UseSerialNumbers = c.setting;
        auto w = open(1001);
        SerialWindow seen;
        ModalScript modal({serialWindow(seen)});
        MsgBoxScript box;
        typeLine(w.get(), QLatin1String(c.code), QStringLiteral("2"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001")), 1) << c.name;
        EXPECT_EQ(modal.shown, c.shown) << c.name;
        EXPECT_TRUE(box.texts().isEmpty()) << c.name << box.texts().join('|').toStdString();
        if (!c.shown.isEmpty()) {
            // On the line just written: this invoice, the article, the typed quantity, a sale.
            EXPECT_EQ(seen.idFact, 1001);
            EXPECT_EQ(seen.idArt, 7);
            EXPECT_EQ(seen.qte, 2);
            EXPECT_EQ(seen.isSale, 1);
            // The panel waits for the next line with the focus in the code field.
            EXPECT_TRUE(w->pnlSaisie->IsOpen);
            EXPECT_EQ(w->focusWidget(), w->pnlSaisie->edCode);
        }
    }
}

TEST_F(FactSerials, AChangedOrMergedLineHasItsSerialCountChecked) {
    // Line 1 sells 2 units of article 7 with their 2 serials.
    addInvoice(1001, QStringLiteral("000001"), today());
    addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
    serial(1001, 1, 7, "SN1");
    serial(1001, 1, 7, "SN2");
    auto w = open(1001);
    LineEntryPanel* p = w->pnlSaisie;

    // The price changed, not the quantity: the serials still match.
    {
        w->Grid->setCurrentRowIndex(0);
        QTest::keyClick(w->Grid, Qt::Key_F2, Qt::ShiftModifier);
        ASSERT_EQ(p->Mode, 1);
        p->cmbPrix->setEditText(QStringLiteral("90"));
        ModalScript modal;
        MsgBoxScript box;
        p->btnSaveDet->click();
        EXPECT_EQ(text(QStringLiteral("SELECT P_UNIT FROM FDET WHERE ID_FACT=1001")), QStringLiteral("90"));
        EXPECT_TRUE(modal.shown.isEmpty());
        EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('|').toStdString();
    }
    // A quantity of 3 against 2 serials: the mismatch, then the window on that line.
    {
        w->Grid->setCurrentRowIndex(0);
        QTest::keyClick(w->Grid, Qt::Key_F2, Qt::ShiftModifier);
        p->edQte->setText(QStringLiteral("3"));
        SerialWindow seen;
        ModalScript modal({serialWindow(seen)});
        MsgBoxScript box;
        p->btnSaveDet->click();
        EXPECT_EQ(box.texts(), QStringList{kMismatch});
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListNoSerie")});
        EXPECT_EQ(seen.qte, 3);
    }
    // The article typed again at the same price adds to that line: 3 + 1 against 2 serials.
    {
        SerialWindow seen;
        ModalScript modal({serialWindow(seen)});
        MsgBoxScript box({mrYes});
        typeLine(w.get(), QStringLiteral("6130000000017"), QStringLiteral("1"), QStringLiteral("90"));
        EXPECT_EQ(text(QStringLiteral("SELECT LIST(NUM || ':' || CAST(QTE AS NUMERIC(18,2)), '|') FROM FDET WHERE "
                                      "ID_FACT=1001")),
                  QStringLiteral("1:4.00"));
        EXPECT_EQ(seen.qte, 4);
        EXPECT_EQ(
            box.texts().value(0),
            QStringLiteral("L'article est déjà inséré dans la facture !\rVoulez-vous l'ajouter une seconde fois ?"));
        EXPECT_EQ(box.texts().value(1), kMismatch);
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListNoSerie")});
    }
    EXPECT_EQ(saleSerials(1001), 2); // the panel itself never drops serials
}

TEST_F(FactSerials, ACreditNoteLineRemindsTheUserOfItsSerials) {
    addInvoice(1002, QStringLiteral("000002"), today(), 1, 0, -1);
    auto w = open(1002, -1);
    struct Case {
        const char* name;
        const char* code;
        QStringList texts;
    };
    const Case cases[] = {
        {"followed article", "6130000000017", {kReminder}},
        {"article without serials", "6130000000024", {}},
    };
    for (const Case& c : cases) {
        ModalScript modal;
        MsgBoxScript box;
        typeLine(w.get(), QLatin1String(c.code), QStringLiteral("1"));
        EXPECT_EQ(box.texts(), c.texts) << c.name;
        EXPECT_TRUE(modal.shown.isEmpty()) << c.name;
    }
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(CAST(QTE AS NUMERIC(18,2)), '|') FROM FDET WHERE ID_FACT=1002")),
              QStringLiteral("-1.00|-1.00"));
}

TEST_F(FactSerials, AnImportRemindsOnceWhenItsArticlesAreFollowedBySerial) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addHeader(QStringLiteral("FENT_L"), 501, QStringLiteral("00012"), today());
    addHeader(QStringLiteral("FENT_L"), 502, QStringLiteral("00013"), today());
    exec(
        QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(501, 1, 7, 2, 100, 19, 0, 1, '1')"));
    exec(
        QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(501, 2, 7, 1, 100, 19, 0, 1, '1')"));
    exec(
        QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES "
                       "(502, 1, 8, 1, 10, 19, 0, 1, '1')"));
    struct Case {
        const char* name;
        QList<int> notes;
        QStringList texts; // after the confirmation and the separation question
    };
    const Case cases[] = {
        {"two lines of a followed article", {501}, {kReminder}},
        {"no followed article", {502}, {}},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
        auto w = open(1001);
        ModalScript modal({[&c](QDialog*) {
            PickedDocIds = c.notes;
            return int(QDialog::Accepted);
        }});
        MsgBoxScript box({mrYes, mrNo});
        w->mnImporteBL->trigger();
        ASSERT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=1001")), 0) << c.name;
        EXPECT_EQ(box.texts().mid(1), c.texts) << c.name << box.texts().join('|').toStdString();
        EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmGetProf")}) << c.name;
        EXPECT_EQ(saleSerials(1001), 0) << c.name;
    }
}

TEST_F(FactSerials, ADuplicateTakesNoneOfTheOriginalsSerials) {
    addInvoice(1001, QStringLiteral("000001"), today());
    addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
    serial(1001, 1, 7, "SN1");
    serial(1001, 1, 7, "SN2");
    auto w = open(1001);
    ModalScript modal({[](QDialog* d) {
        auto* p = qobject_cast<TfrmListClient*>(d);
        EXPECT_TRUE(p);
        if (!p) return int(QDialog::Rejected);
        p->IdClient = 3;
        p->ClientName = QStringLiteral("CLIENT TROIS");
        return int(QDialog::Accepted);
    }});
    MsgBoxScript box({mrYes});
    w->mnDupliqueFact->trigger();
    ASSERT_NE(w->IdFact, 1001);
    EXPECT_EQ(box.texts(), (QStringList{QStringLiteral("Confirmer la duplication de la facture ?"), kReminder}));
    // A serial is sold once: the original keeps both, the copy has none.
    EXPECT_EQ(saleSerials(1001), 2);
    EXPECT_EQ(saleSerials(w->IdFact), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=%1").arg(w->IdFact)), 1);
}
