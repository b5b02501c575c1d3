// The copy of an invoice into another dossier of the same year, from the
// editor's menu with the dossier picker and the answers scripted: what the
// target then holds (number, tax-inclusive prices, articles and customer,
// figures and payment row, line kinds), the refusals before any connection, the
// rights in the target, a failure leaving the target as it was, and one copy
// through the private Firebird server.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QLabel>
#include <QTemporaryDir>
#include <map>
#include <string>
#include "core/UDossierList.h"
#include "core/UStartup.h"
#include "core/UDM.h"
#include "fb/Connection.h"
#include "money/DocTotalSql.h"
#include "money/Figures.h"
#include "sales/DossierCopy.h"
#include "sales/UFact.h"
#include "ui/UMsgBox.h"
#include "support/DossierDb.h"
#include "support/FbServer.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/UserRows.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

const QString kDone = QStringLiteral("La facture a été transférée avec succès.");
const QString kAsk =
    QStringLiteral("Confirmer le transfert de cette facture.\r\rDu dossier : D01   vers le dossier  : D02");

class FactCopy : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        ASSERT_TRUE(m_data.isValid());
        WC().DataPath = m_data.path();
        WC().ServerAddress.clear();
        WC().DossierCode = QStringLiteral("D01");
        exec(QStringLiteral("UPDATE FART SET REF='R7', CODE_B='6130000000017', TVA=19, P_VENTE=100, PV1=50.01, "
                            "P_HA=80 WHERE ID_ART=%1")
                 .arg(article));
        addInvoice(1001, QStringLiteral("000001"), today());
        addLine(QStringLiteral("FDET"), 1001, 1, "2", "100");
        exec(
            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, CTL, DESIG) VALUES "
                           "(1001, 2, -1, 0, 0, 0, 1, '2', 'NOTE')"));
        QDir().mkpath(m_data.path() + QStringLiteral("/D02"));
        m_targetPath =
            m_data.path() + QStringLiteral("/D02/") + DossierDatabaseFileName(QStringLiteral("D02"), WC().ExerciseYear);
        ASSERT_TRUE(CopyTemplateDossier(m_targetPath));
        m_target.Open(m_targetPath, WC().DbUser, WC().DbPassword);
        InsertUser(m_target, UserRow{4, QStringLiteral("MANAGER"), QString()});
    }
    void TearDown() override {
        m_target.Close();
        SalesTest::TearDown();
    }
    std::unique_ptr<TFrmFact> open() {
        StoreSessionSettings(); // the settings the test gave the session
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = 1001;
        w->show();
        return w;
    }
    static ModalScript::Step dossier(const QString& code) {
        return [code](QDialog* d) {
            auto* p = qobject_cast<TfrmSelectDossier*>(d);
            EXPECT_TRUE(p);
            if (!p) return int(QDialog::Rejected);
            p->DossierCode = code;
            return int(QDialog::Accepted);
        };
    }
    // Runs the command with the picker answering `code` and Yes to the question.
    QStringList copy(const QString& code = QStringLiteral("D02")) {
        auto w = open();
        ModalScript modal({dossier(code)});
        MsgBoxScript box({mrYes});
        w->mnTransFact->trigger();
        EXPECT_EQ(w->IdFact, 1001);
        return box.texts();
    }
    QString target(const QString& sql) { return sqltest::text(m_target, sql, sqltest::Read::Fresh).trimmed(); }
    qint64 targetCount(const char* table) {
        return sqltest::scalar(m_target, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table),
                               sqltest::Read::Fresh);
    }
    void targetExec(const QString& sql) { sqltest::exec(m_target, sql); }

    QTemporaryDir m_data;
    QString m_targetPath;
    fb::Connection m_target;
};

} // namespace

TEST_F(FactCopy, AnEmptyDossierGetsTheFirstNumberTaxInclusivePricesAndTheCustomer) {
    EXPECT_EQ(copy(), (QStringList{kAsk, kDone}));
    EXPECT_EQ(target(QStringLiteral("SELECT NOFACT || '|' || MTHT || '|' || MTTVA || '|' || MT_TH FROM FENT")),
              QStringLiteral("000001|238.00|0.00|0.00"));
    EXPECT_EQ(target(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || P_UNIT || ':' || TVA || ':' || "
                                    "ID_DEPOT || ':' || TRIM(COALESCE(DESIG, '')), '|') FROM (SELECT * FROM FDET "
                                    "ORDER BY NUM)")),
              QStringLiteral("1:7:119.00:0.00:-1:|2:-1:0.00:0.00:-1:NOTE"));
    // The article under its own id, prices with their VAT cut to 2 decimals.
    EXPECT_EQ(target(QStringLiteral("SELECT TRIM(CODE_B) || '|' || TRIM(REF) || '|' || P_VENTE || '|' || PV1 || "
                                    "'|' || P_HA || '|' || TVA FROM FART WHERE ID_ART=7")),
              QStringLiteral("6130000000017|R7|119.00|59.51|95.2000|0.00"));
    EXPECT_EQ(target(QStringLiteral("SELECT TRIM(NOM) || '|' || ID_USER FROM FCL WHERE NOM='CLIENT UN'")),
              QStringLiteral("CLIENT UN|4"));
    // A cash invoice: its payment row, as the invoice editor writes it.
    EXPECT_EQ(target(QStringLiteral("SELECT LIST(TRIM(ID) || ':' || MONTANT || ':' || ID_CLIENT) FROM FVCR")),
              QStringLiteral("F000001:238.00:") + target(QStringLiteral("SELECT ID_CLIENT FROM FENT")));
}

// The invoice of 3 x 100.00 at 10 % and 1 x 200.00, both at 19 %, with 5 %
// off the document, asks 531.33, and 536.64 in cash with the stamp duty
// TTC*1/100. Its copy asks the same in every reader of the target: the stored
// header (the lists' total), the payment row of a cash invoice, the target's
// editor and the customer's balance; its article lines leave the target's
// default depot.
TEST_F(FactCopy, TheTargetAsksWhatTheSourceAskedInEveryReader) {
    WC().StampFormula = QStringLiteral("TTC*1/100");
    targetExec(QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE='TTC*1/100', ID_DEPOT_DEF=2"));
    targetExec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'MAGASIN')"));
    targetExec(QStringLiteral("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'DEPOT')"));
    struct Case {
        const char* name;
        int mode; // MP
        int avoir; // -1: a credit note, its quantities negative
        const char* total; // what the source asks, and the target after it
        const char* payment; // the target's payment row ("" none)
        const char* balance; // the customer's balance in the target afterwards
    };
    const Case cases[] = {
        {"cash", 0, 1, "536.64", "536.64", "0.00"},
        {"on credit", 2, 1, "531.33", "", "531.33"},
        {"credit note on credit", 2, -1, "-531.33", "", "-531.33"},
    };
    for (const Case& c : cases) {
        for (const char* t : {"FVCR", "FDET", "FENT"}) targetExec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
        exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG) "
                            "VALUES (1001, 1, 7, %1, 100, 19, 10, 1, '1', 'ARTICLE UN')")
                 .arg(3 * c.avoir));
        exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG) "
                            "VALUES (1001, 2, 7, %1, 200, 19, 0, 1, '1', 'ARTICLE UN')")
                 .arg(c.avoir));
        exec(QStringLiteral("UPDATE FENT SET REMISE=5, TYPE_REM='T', MT_VERSE=0, MP=%1, AVOIR=%2 WHERE ID_FACT=1001")
                 .arg(c.mode)
                 .arg(c.avoir));
        {
            auto w = open();
            ASSERT_EQ(w->lblTotAPayer->text(), QLatin1String(c.total)) << c.name; // the source asks it
            ModalScript modal({dossier(QStringLiteral("D02"))});
            MsgBoxScript box({mrYes});
            w->mnTransFact->trigger();
            EXPECT_EQ(box.texts(), (QStringList{kAsk, kDone})) << c.name;
        }
        const qint64 id = sqltest::scalar(m_target, QStringLiteral("SELECT ID_FACT FROM FENT"), sqltest::Read::Fresh);
        const qint64 client =
            sqltest::scalar(m_target, QStringLiteral("SELECT ID_CLIENT FROM FENT"), sqltest::Read::Fresh);
        EXPECT_EQ(
            target(QStringLiteral("SELECT ") + DocTotalSqlOf(QStringLiteral("FENT")) + QStringLiteral(" FROM FENT")),
            QLatin1String(c.total))
            << c.name;
        // 5 % taken on the tax-inclusive lines would ask 0.01 more: the
        // discount goes over as the amount that brings the copy to the source.
        EXPECT_EQ(target(QStringLiteral("SELECT REMISE || '|' || TYPE_REM FROM FENT")), QStringLiteral("27.97|G"))
            << c.name;
        EXPECT_EQ(target(QStringLiteral("SELECT COALESCE(LIST(MONTANT), '') FROM FVCR WHERE ID='F000001'")),
                  QLatin1String(c.payment))
            << c.name;
        EXPECT_EQ(target(QStringLiteral("SELECT LIST(DISTINCT ID_DEPOT) FROM FDET WHERE CTL='1'")), QStringLiteral("2"))
            << c.name;
        EXPECT_EQ(PartyBalanceAt(m_target, PartySide::Customer, client, today(), QTime(23, 59, 59), WC().ExerciseYear)
                      .toString(2),
                  QLatin1String(c.balance))
            << c.name;
        // The target's editor, on the target's data module, totals its lines
        // as stored there to the same amount.
        TDM targetDm(nullptr, false);
        targetDm.NARDEX.Open(m_targetPath, WC().DbUser, WC().DbPassword);
        SetDM(&targetDm);
        {
            auto w = std::make_unique<TFrmFact>();
            w->IdFact = id;
            w->show();
            EXPECT_EQ(w->lblTotAPayer->text(), QLatin1String(c.total)) << c.name;
        }
        SetDM(dm.get());
    }
}

// Lines whose tax-inclusive prices the line rule cuts to the cent (9.868 x
// 312.71 + 9 % is 340.8539 a unit, 3 363.5462 exactly, where the source asks
// 3 085.82 + 277.72): the copy still asks the source's amount, its prices
// raised to the cent and the difference given back as an amount discount.
TEST_F(FactCopy, ACopyWhoseLinesComeShortStillAsksTheSourcesAmount) {
    struct Case {
        const char* name;
        int avoir;
        const char* lines; // quantity:price:VAT:line discount, each line
        const char* discount; // the source's percentage
        const char* total;
    };
    const Case cases[] = {
        {"one line of several units", 1, "9.868:312.71:9:0", "0", "3363.54"},
        {"its credit note", -1, "9.868:312.71:9:0", "0", "-3363.54"},
        {"lines of two rates, a line discount and 5 %", 1, "7:10.01:19:0 13.5:41.33:9:3 2:0.07:19:0", "5", "639.79"},
    };
    for (const Case& c : cases) {
        for (const char* t : {"FVCR", "FDET", "FENT"}) targetExec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
        int num = 0;
        for (const QString& line : QString::fromLatin1(c.lines).split(QLatin1Char(' '))) {
            const QStringList f = line.split(QLatin1Char(':'));
            exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG) "
                                "VALUES (1001, %1, 7, %2 * %3, %4, %5, %6, 1, '1', 'ARTICLE UN')")
                     .arg(++num)
                     .arg(f[0])
                     .arg(c.avoir)
                     .arg(f[1], f[2], f[3]));
        }
        exec(QStringLiteral("UPDATE FENT SET REMISE=%1, TYPE_REM='T', MT_VERSE=0, MP=2, AVOIR=%2 WHERE ID_FACT=1001")
                 .arg(QLatin1String(c.discount))
                 .arg(c.avoir));
        {
            auto w = open();
            // the source asks it
            ASSERT_EQ(w->lblTotAPayer->text().remove(QLatin1Char(' ')), QLatin1String(c.total)) << c.name;
            ModalScript modal({dossier(QStringLiteral("D02"))});
            MsgBoxScript box({mrYes});
            w->mnTransFact->trigger();
            EXPECT_EQ(box.texts(), (QStringList{kAsk, kDone})) << c.name;
        }
        EXPECT_EQ(
            target(QStringLiteral("SELECT ") + DocTotalSqlOf(QStringLiteral("FENT")) + QStringLiteral(" FROM FENT")),
            QLatin1String(c.total))
            << c.name;
        // Its lines stay tax-inclusive, without VAT; a discount, if any, is an amount.
        EXPECT_EQ(target(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE TVA <> 0")), QStringLiteral("0")) << c.name;
        EXPECT_EQ(target(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE REMISE < 0")), QStringLiteral("0")) << c.name;
    }
}

// What the line writer keeps of a line: a quantity of three decimals, a text
// line and a sub-total stay as they were.
TEST_F(FactCopy, ALineKeepsItsThreeDecimalQuantityAndTextAndSubTotalLinesStay) {
    exec(QStringLiteral("DELETE FROM FDET WHERE ID_FACT=1001"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DESIG) VALUES "
                       "(1001, 1, 7, 1.255, 100, 19, 0, 1, '1', 'ARTICLE UN')"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, CTL, DESIG) VALUES "
                       "(1001, 2, -1, 0, 0, 0, 1, '2', 'LIVRE A ORAN')"));
    exec(
        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, CTL, DESIG) VALUES "
                       "(1001, 3, -1, 0, 0, 0, 0, '5', '            S/TOTAL')"));
    EXPECT_EQ(copy(), (QStringList{kAsk, kDone}));
    EXPECT_EQ(
        target(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || QTE || ':' || P_UNIT || ':' || AVOIR "
                              "|| ':' || CTL || ':' || TRIM(DESIG), '|') FROM (SELECT * FROM FDET ORDER BY NUM)")),
        QStringLiteral("1:7:1.2550:119.00:1:1:ARTICLE UN|2:-1:0.0000:0.00:1:2:LIVRE A ORAN|"
                       "3:-1:0.0000:0.00:0:5:S/TOTAL"));
    // 1.255 x 119.00 = 149.345: the header's HT is the line's amount cut to the cent.
    EXPECT_EQ(target(QStringLiteral("SELECT MTHT || '|' || MTTVA FROM FENT")), QStringLiteral("149.34|0.00"));
}

TEST_F(FactCopy, AKnownArticleIsReusedAndATakenBarcodeGetsAnInHouseCode) {
    struct Case {
        const char* name;
        const char* existing; // the target's article beforehand
        qint64 articles; // articles in the target afterwards
        const char* lineArticle;
    };
    const Case cases[] = {
        {"same designation and reference",
         "INSERT INTO FART (ID_ART, DESIG, REF, CODE_B) VALUES (30, 'Article Un', 'R7', '111')", 1, "30"},
        {"barcode taken by another article",
         "INSERT INTO FART (ID_ART, DESIG, REF, CODE_B) VALUES (7, 'AUTRE', 'X', '6130000000017')", 2, "new"},
    };
    for (const Case& c : cases) {
        for (const char* t : {"FDET", "FENT", "FART", "FCL"})
            targetExec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        targetExec(QLatin1String(c.existing));
        EXPECT_EQ(copy(), (QStringList{kAsk, kDone})) << c.name;
        EXPECT_EQ(targetCount("FART"), c.articles) << c.name;
        const QString line = target(QStringLiteral("SELECT ID_ART FROM FDET WHERE NUM=1"));
        if (QLatin1String(c.lineArticle) != QLatin1String("new")) {
            EXPECT_EQ(line, QLatin1String(c.lineArticle)) << c.name;
            continue;
        }
        // A new id (7 is taken) and a valid in-house EAN-13 nobody else holds.
        EXPECT_NE(line, QStringLiteral("7")) << c.name;
        const QString code = target(QStringLiteral("SELECT TRIM(CODE_B) FROM FART WHERE ID_ART=") + line);
        ASSERT_EQ(code.size(), 13) << c.name;
        EXPECT_TRUE(code.startsWith(QStringLiteral("9898585"))) << code.toStdString();
        EXPECT_EQ(QString::number(doccopy::Ean13CheckDigit(code.left(12))), code.right(1));
        EXPECT_EQ(target(QStringLiteral("SELECT TRIM(DESIG) FROM FART WHERE ID_ART=") + line),
                  QStringLiteral("ARTICLE UN"));
    }
}

// The same invoice copied three times: its article is made in the target
// once, then found again (by its reference; without one by its barcode, or
// by its designation when it has no barcode either), and the customer made
// there keeps his address.
TEST_F(FactCopy, CopiedThreeTimesTheArticleIsMadeOnce) {
    struct Case {
        const char* name;
        const char* ref; // SQL values of the source article
        const char* barcode;
    };
    const Case cases[] = {{"with a reference", "'R7'", "'6130000000017'"},
                          {"without a reference", "NULL", "'6130000000017'"},
                          {"blank reference", "''", "'6130000000017'"},
                          {"neither reference nor barcode", "NULL", "NULL"}};
    exec(QStringLiteral(
        "UPDATE FCL SET ADR='12 RUE DES OLIVIERS', VILLE='ORAN', TEL='041 00 00 00' WHERE NOM='CLIENT UN'"));
    for (const Case& c : cases) {
        for (const char* t : {"FVCR", "FDET", "FENT", "FART", "FCL"})
            targetExec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        exec(QStringLiteral("UPDATE FART SET REF=%1, CODE_B=%2 WHERE ID_ART=%3")
                 .arg(QLatin1String(c.ref), QLatin1String(c.barcode))
                 .arg(article));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(copy(), (QStringList{kAsk, kDone})) << c.name << " copy " << i + 1;
        EXPECT_EQ(targetCount("FART"), 1) << c.name;
        EXPECT_EQ(target(QStringLiteral("SELECT COUNT(DISTINCT ID_ART) || '|' || COUNT(*) FROM FDET WHERE CTL='1'")),
                  QStringLiteral("1|3"))
            << c.name;
        EXPECT_EQ(target(QStringLiteral("SELECT TRIM(ADR) || '|' || TRIM(VILLE) || '|' || TRIM(TEL) FROM FCL")),
                  QStringLiteral("12 RUE DES OLIVIERS|ORAN|041 00 00 00"))
            << c.name;
    }
}

// The picker of a copy greys the dossiers without a database of the year
// and refuses them with the reason; the others are chosen as before.
TEST_F(FactCopy, ThePickerOffersOnlyTheDossiersThatHaveTheYear) {
    TfrmSelectDossier picker;
    picker.OfferOnlyDossiersWithTheYear();
    const auto rowOf = [&picker](const QString& code) {
        for (int r = 0; r < picker.grdDossiers->rowCount(); ++r)
            if (picker.grdDossiers->item(r, 0)->text().trimmed() == code) return r;
        return -1;
    };
    const QColor grey(0x80, 0x80, 0x80);
    EXPECT_NE(picker.grdDossiers->item(rowOf(QStringLiteral("D02")), 0)->foreground().color(), grey);
    EXPECT_EQ(picker.grdDossiers->item(rowOf(QStringLiteral("D03")), 0)->foreground().color(), grey);
    {
        MsgBoxScript box;
        picker.SelectCode(QStringLiteral("D03"));
        picker.btnOk->click();
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts()[0].startsWith(QStringLiteral("Le dossier D03 n'a pas encore de base de données")));
        EXPECT_TRUE(picker.DossierCode.isEmpty());
    }
    picker.SelectCode(QStringLiteral("D02"));
    picker.btnOk->click();
    EXPECT_EQ(picker.DossierCode, QStringLiteral("D02"));
}

TEST_F(FactCopy, RefusalsAndAFailureLeaveTheTargetAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString code;
        QStringList texts;
    };
    const Case cases[] = {
        {"same dossier", [] {}, QStringLiteral("d01"), {QStringLiteral("Vous avez choisi le même dossier !")}},
        {"code that names no dossier",
         [] {},
         QStringLiteral("D0X"),
         {UnusableDossierCodeMessage(QStringLiteral("D0X"))}},
        {"no database of the year there",
         [] {},
         QStringLiteral("D03"),
         {QStringLiteral("Le dossier D03 n'a pas encore de base de données pour l'exercice %1 : rien ne peut y être "
                         "copié.\rPour la créer, ouvrez ce dossier une fois (« Sélectionner un dossier »), puis "
                         "revenez dans ce dossier-ci et recommencez.")
              .arg(WC().ExerciseYear)}},
        {"a file that is no database",
         [this] {
             const QString path = m_data.path() + QStringLiteral("/D04/") +
                 DossierDatabaseFileName(QStringLiteral("D04"), WC().ExerciseYear);
             QDir().mkpath(QFileInfo(path).absolutePath());
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         },
         QStringLiteral("D04"),
         {kAsk.left(kAsk.size() - 3) + QStringLiteral("D04"),
          QStringLiteral("Impossible de se connecter à ce dossier !\rCe fichier n'est pas une base de données "
                         "lisible.\rRien n'a été transféré.")}},
        {"no write right in the target",
         [this] {
             targetExec(
                 QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, "
                                "OBJECT_TYPE) VALUES (4, 'MNFACT', 1, 0, 0, 0)"));
         },
         QStringLiteral("D02"),
         {kAsk, QStringLiteral("Alerte de sécurité : Ecriture non autorisée dans le dossier D02 !")}},
    };
    const char* tables[] = {"FENT", "FDET", "FART", "FCL"};
    std::map<std::string, qint64> before;
    for (const char* t : tables) before[t] = targetCount(t);
    for (const Case& c : cases) {
        c.prepare();
        EXPECT_EQ(copy(c.code), c.texts) << c.name;
        for (const char* t : tables) EXPECT_EQ(targetCount(t), before[t]) << c.name << " " << t;
    }
    targetExec(QStringLiteral("DELETE FROM T_SECUR"));
    // A line refused by the target after the article, the customer and the
    // header went in: none of them stays.
    targetExec(QStringLiteral("ALTER TABLE FDET ADD CONSTRAINT CHK_TEST_COPY CHECK (ID_FACT < 0)"));
    const QStringList texts = copy();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("Un problème est survenu lors du transfert !")));
    for (const char* t : tables) EXPECT_EQ(targetCount(t), before[t]) << t;
}

TEST_F(FactCopy, TheInHouseBarcodeFollowsTheGreatestCodeAndSkipsTakenOnes) {
    // Check digits of known EAN-13 codes.
    const std::pair<const char*, int> digits[] = {{"590123412345", 7}, {"400638133393", 1}, {"989858500001", 7}};
    for (const auto& [twelve, digit] : digits) EXPECT_EQ(doccopy::Ean13CheckDigit(QLatin1String(twelve)), digit);
    EXPECT_EQ(doccopy::DossierNewBarcode(m_target), QStringLiteral("9898585000017"));
    // The counter is the greatest code's last five characters (its check
    // digit among them).
    targetExec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (1, 'A', '9898585000412')"));
    EXPECT_EQ(doccopy::DossierNewBarcode(m_target).left(12), QStringLiteral("989858500412"));
    // A greatest code not ending in digits starts again from 1; a code already
    // held moves on to the next counter.
    targetExec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (2, 'B', 'ZZZZZ')"));
    targetExec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, CODE_B) VALUES (3, 'C', '9898585000017')"));
    EXPECT_EQ(doccopy::DossierNewBarcode(m_target), QStringLiteral("9898585000024"));
}

TEST(FactCopyServer, ACopyReachesADossierThroughTheServer) {
    FbServer& server = FbServer::instance();
    ASSERT_TRUE(server.ok()) << "Serveur Firebird indisponible : " << server.error().toStdString();
    // The dossier folder under the server's data folder, as an installation has it.
    const int year = QDate::currentDate().year();
    const QString probe = server.copyDossier(QStringLiteral("copy-probe.fdb"));
    ASSERT_FALSE(probe.isEmpty());
    const QString dataDir = QFileInfo(probe).absolutePath();
    QFile::remove(probe);
    QDir().mkpath(dataDir + QStringLiteral("/D05"));
    QFile::setPermissions(dataDir + QStringLiteral("/D05"), QFileDevice::Permissions(0x7777));
    const QString path =
        server.copyDossier(QStringLiteral("D05/") + DossierDatabaseFileName(QStringLiteral("D05"), year));
    ASSERT_FALSE(path.isEmpty());
    const QString source = server.copyDossier(QStringLiteral("copy-source.fdb"));
    ASSERT_FALSE(source.isEmpty());

    SavedWorkingContext saved;
    WorkingContext& wc = WC();
    wc.DbUser = server.user();
    wc.DbPassword = server.password();
    wc.ServerAddress = server.host();
    wc.DataPath = dataDir;
    wc.ExerciseYear = year;
    wc.DossierCode = QStringLiteral("D01");
    wc.IsSupervisor = true;
    fb::Connection src;
    src.Open(server.connectionString(source), wc.DbUser, wc.DbPassword);
    sqltest::exec(src, QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (1, 'CLIENT SERVEUR')"));
    sqltest::exec(src,
                  QStringLiteral("INSERT INTO FART (ID_ART, DESIG, REF, TVA, P_VENTE) VALUES (9, 'ART', 'R9', 9, 10)"));
    sqltest::exec(src,
                  QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, AVOIR, USERID) VALUES "
                                 "(1, '000001', CURRENT_DATE, 1, 0, 1, 'MANAGER')"));
    sqltest::exec(src,
                  QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                                 "VALUES (1, 1, 9, 3, 10, 9, 0, 1, '1')"));
    // The target is named by the core's rule: the server's address in front.
    EXPECT_EQ(TDM::DossierDatabasePath(QStringLiteral("D05")), server.host() + QLatin1Char(':') + path);
    fb::Connection target;
    target.Open(TDM::DossierDatabasePath(QStringLiteral("D05")), wc.DbUser, wc.DbPassword);
    doccopy::CopyInput in;
    in.idFact = 1;
    in.targetUserId = 1;
    in.today = QDate::currentDate();
    const doccopy::CopyResult r = doccopy::CopyInvoice(src, target, in);
    target.Commit();
    target.Close();
    EXPECT_EQ(r.number, QStringLiteral("000001"));
    EXPECT_EQ(r.articlesCreated, 1);
    fb::Connection check;
    check.Open(server.connectionString(path), wc.DbUser, wc.DbPassword);
    EXPECT_EQ(sqltest::text(check, QStringLiteral("SELECT MTHT || '|' || (SELECT TRIM(NOM) FROM FCL) FROM FENT")),
              QStringLiteral("32.70|CLIENT SERVEUR"));
    check.Close();
    src.Close();
}
