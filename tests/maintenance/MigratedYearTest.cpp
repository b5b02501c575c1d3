// A year of the earlier edition migrated as a shop migrates it (the window's
// "OK", then its tools in the order it shows them) into a dossier where the
// shop had typed its customers under other ids and whose invoice counter had
// moved on, then worked on with the invoice editor (a credit note and an
// invoice on credit saved unchanged, a cash invoice deleted, a new one made)
// and closed: every balance, the stock of each depot and every payment row
// are the old year's own figures, moved only by what the user did.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "OldTables.h"
#include "maintenance/UImportFromNardex.h"
#include "maintenance/YearClosing.h"
#include "money/Figures.h"
#include "sales/LineEntryPanel.h"
#include "sales/UFact.h"
#include "sales/test_doc_fixture.h"
#include "support/DossierDb.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

using namespace oldtables;
using namespace salestest;

namespace {

class MigratedYear : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        WorkingContext& wc = WC();
        wc.IsSupervisor = true;
        wc.StockShortageAction = 0;
        dossier = dir.filePath(QStringLiteral("NARDEX"));
        yearFolder = dossier + QStringLiteral("/A2015");
        ASSERT_TRUE(QDir().mkpath(yearFolder));
        // The shop's customers, typed before the migration: other ids than
        // the old codes (ALI was 1, BOUZID 2, CAFE DU PORT 5).
        rows::Client(conn(), 11, QStringLiteral("CAFE DU PORT"));
        rows::Client(conn(), 12, QStringLiteral("ALI"));
        rows::Client(conn(), 13, QStringLiteral("BOUZID"));
        exec(QStringLiteral("DELETE FROM FFR"));
        // Two depots, the second the default one.
        rows::Depot(conn(), QStringLiteral("MAGASIN"));
        depot = rows::Depot(conn(), QStringLiteral("DEPOT NORD"));
        SetDefaultDepot(conn(), depot);
        exec(
            QStringLiteral("UPDATE FART SET CODE_B='6130000000017', TVA=19, P_VENTE=100 WHERE ID_ART=%1").arg(article));
        // Ten invoices were numbered in the dossier before.
        exec(QStringLiteral("ALTER SEQUENCE GEN_ID_FENT RESTART WITH 10"));
        writeOldYear();
    }

    QDate day(int month, int dayOfMonth) const { return QDate(today().year(), month, dayOfMonth); }

    void writeOldYear() { writeShopYear(dossier, yearFolder, today().year(), false); }

    // The window's "OK", then each of its tools in the order it shows them.
    void migrateThroughTheWindow() {
        TfrmImportFromNardex frm;
        frm.lPath->setText(dossier);
        frm.edExer->setText(QStringLiteral("A2015"));
        MsgBoxScript boxes({}, mrYes);
        frm.btnGo->click();
        ASSERT_EQ(boxes.texts().value(0), QStringLiteral("Transfert Terminé !"))
            << boxes.texts().join('|').toStdString();
        for (const int tool : {1, 2, 3, 5, 7, 8, 9, 10, 13}) {
            const qsizetype before = boxes.texts().size();
            frm.button(tool)->click();
            for (qsizetype i = before; i < boxes.texts().size(); ++i)
                EXPECT_FALSE(boxes.texts()[i].contains(QStringLiteral("échoué")))
                    << tool << ": " << boxes.texts()[i].toStdString();
        }
    }

    qint64 idOf(const char* table, const char* idColumn, const char* nameColumn, const char* name) {
        return scalar(
            QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE TRIM(%3)='%4'")
                .arg(QLatin1String(idColumn), QLatin1String(table), QLatin1String(nameColumn), QLatin1String(name)));
    }
    qint64 customer(const char* name) { return idOf("FCL", "ID_CLIENT", "NOM", name); }
    qint64 supplier(const char* name) { return idOf("FFR", "ID_FOUR", "NOM", name); }
    qint64 articleOf(const char* code) { return idOf("FART", "ID_ART", "REF", code); }

    Money balance(PartySide side, qint64 id) {
        const Money m = PartyBalanceAt(conn(), side, id, day(12, 31), QTime(23, 59, 59), today().year());
        conn().Commit();
        return m;
    }
    // Every party's balance at the end of the year, by name.
    QString balances() {
        QStringList out;
        for (const char* c : {"ALI", "BOUZID", "CAFE DU PORT"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(c), balance(PartySide::Customer, customer(c)).toString(2));
        for (const char* s : {"ALPHA", "BETA"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(s), balance(PartySide::Supplier, supplier(s)).toString(2));
        return out.join(QStringLiteral(", "));
    }
    // The stock of each depot holding the old articles, and the articles' own.
    QString stock() {
        return text(QStringLiteral(
                   "SELECT LIST(TRIM(A.REF) || '@' || TRIM(D.LIBELLE) || ':' || CAST(Q.QT_ST AS NUMERIC(15,2)), "
                   "', ') FROM (SELECT * FROM QTE_IN_DEPOT ORDER BY ID_ART, ID_DEPOT) Q JOIN FART A ON "
                   "A.ID_ART=Q.ID_ART JOIN FDEPOT D ON D.ID_DEPOT=Q.ID_DEPOT WHERE A.REF IN ('301', '302') "
                   "AND Q.QT_ST <> 0")) +
            QStringLiteral(" / ") +
            text(QStringLiteral("SELECT LIST(TRIM(REF) || ':' || CAST(QT_ST AS NUMERIC(15,2)), ', ') FROM (SELECT * "
                                "FROM FART WHERE REF IN ('301', '302') ORDER BY REF)"));
    }
    // Every payment row: its id, its party's name and its amount.
    QString paymentRows() {
        return text(QStringLiteral(
                   "SELECT LIST(COALESCE(TRIM(P.ID), '') || ' ' || TRIM(C.NOM) || ' ' || P.MONTANT, ', ') FROM "
                   "(SELECT * FROM FVCR ORDER BY ID, ID_CLIENT, MONTANT) P JOIN FCL C ON C.ID_CLIENT=P.ID_CLIENT")) +
            QStringLiteral(" / ") +
            text(QStringLiteral(
                "SELECT LIST(TRIM(P.ID) || ' ' || TRIM(S.NOM) || ' ' || P.MONTANT, ', ') FROM (SELECT * FROM FVFR "
                "ORDER BY ID) P JOIN FFR S ON S.ID_FOUR=P.ID_FOUR"));
    }

    // The invoice of that number, opened in the editor.
    std::unique_ptr<TFrmFact> openInvoice(const char* number, int avoir = 1) {
        return OpenEditor<TFrmFact>(
            scalar(QStringLiteral("SELECT ID_FACT FROM FENT WHERE NOFACT='%1'").arg(QLatin1String(number))), avoir);
    }

    QTemporaryDir dir;
    QString dossier, yearFolder;
    int depot = -1;
};

} // namespace

TEST_F(MigratedYear, ItsFiguresHoldThroughTheToolsTheEditorsAndTheClosing) {
    migrateThroughTheWindow();
    if (HasFatalFailure()) return;

    // No customer or supplier was made twice; the suppliers were made once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE NOM IN ('ALI', 'BOUZID', 'CAFE DU PORT')")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE REF IN ('301', '302')")), 2);
    // The invoices follow the dossier's counter; each payment row is its
    // document's number and party.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(TRIM(F.NOFACT) || ' ' || TRIM(C.NOM) || ' ' || MT_VERSE, ', ') FROM "
                                  "(SELECT * FROM FENT ORDER BY NOFACT) F JOIN FCL C ON C.ID_CLIENT=F.ID_CLIENT")),
              QStringLiteral("000011 ALI 0.00, 000012 BOUZID 200.00, 000013 CAFE DU PORT 500.00, 000014 ALI 0.00"));
    const QString migratedRows = QStringLiteral(
        "CAFE DU PORT 100.00, F000011 ALI 238.00, F000012 BOUZID 200.00, F000013 CAFE DU PORT 500.00, "
        "F000014 ALI -119.00 / H00007 ALPHA 952.00, H00009 BETA 300.00");
    EXPECT_EQ(paymentRows(), migratedRows);
    // The old year's figures: its balances, its stock in the default depot.
    EXPECT_EQ(balances(),
              QStringLiteral("ALI 150.00, BOUZID 345.00, CAFE DU PORT 685.00, ALPHA 1000.00, BETA 4550.00"));
    EXPECT_EQ(stock(), QStringLiteral("301@DEPOT NORD:231.00, 302@DEPOT NORD:84.00 / 301:231.00, 302:84.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(DISTINCT ID_DEPOT) FROM T_STK_INIT")), QString::number(depot));
    // Packaging on the parties the codes were given.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(TYPE_TIERS || ' ' || TRIM(COALESCE(C.NOM, S.NOM)) || ' ' || QTE, ', ') "
                                  "FROM SLD_EMB E LEFT JOIN FCL C ON E.TYPE_TIERS='C' AND C.ID_CLIENT=E.ID_TIERS "
                                  "LEFT JOIN FFR S ON E.TYPE_TIERS='F' AND S.ID_FOUR=E.ID_TIERS")),
              QStringLiteral("C CAFE DU PORT 30, F BETA -5"));
    // ... of packaging types the dossier holds, made once for the old code.
    const char* unknownTypes =
        "SELECT COUNT(*) FROM (SELECT ID_EMB FROM SLD_EMB UNION SELECT ID_EMB FROM FDET_EMB_CL UNION SELECT ID_EMB "
        "FROM FDET_EMB_FR) U WHERE NOT EXISTS (SELECT 1 FROM FEMB E WHERE E.ID_EMB = U.ID_EMB)";
    EXPECT_EQ(scalar(QString::fromLatin1(unknownTypes)), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(TRIM(LIBELLE), ', ') FROM FEMB")), QStringLiteral("EMBALLAGE 1"));
    {
        // The packaging tool run again finds the type it made.
        TfrmImportFromNardex again;
        again.lPath->setText(dossier);
        again.edExer->setText(QStringLiteral("A2015"));
        MsgBoxScript boxes({}, mrYes);
        again.button(10)->click();
        EXPECT_EQ(boxes.texts().value(1), QStringLiteral("Terminé !")) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(TRIM(LIBELLE), ', ') FROM FEMB")), QStringLiteral("EMBALLAGE 1"));
    EXPECT_EQ(scalar(QString::fromLatin1(unknownTypes)), 0);

    // ALI's credit note and BOUZID's invoice on credit, saved unchanged: nothing moves.
    for (const auto& [number, avoir] : {std::pair{"000014", -1}, std::pair{"000012", 1}}) {
        auto w = openInvoice(number, avoir);
        w->btnEditClick();
        MsgBoxScript box({}, mrYes);
        EXPECT_TRUE(w->btnSaveClick()) << number << ": " << box.texts().join('|').toStdString();
    }
    EXPECT_EQ(paymentRows(), migratedRows);
    EXPECT_EQ(balances(),
              QStringLiteral("ALI 150.00, BOUZID 345.00, CAFE DU PORT 685.00, ALPHA 1000.00, BETA 4550.00"));
    // ALI's cash invoice deleted: it and its payment go, nobody else's.
    {
        auto w = openInvoice("000011");
        MsgBoxScript box({}, mrYes);
        w->btnDelFactClick();
    }
    // A new cash invoice for BOUZID, numbered after the migrated ones.
    {
        auto w = OpenEditor<TFrmFact>(-1);
        w->btnNewClick();
        EXPECT_EQ(w->edNoFact->text(), QStringLiteral("000015"));
        w->edCdClient->setText(QString::number(customer("BOUZID")));
        MsgBoxScript box({}, mrYes);
        ASSERT_TRUE(w->btnSaveClick()) << box.texts().join('|').toStdString();
        LineEntryPanel* p = w->pnlSaisie;
        QTest::keyClick(w->Grid, Qt::Key_Insert, Qt::ShiftModifier);
        p->edCode->setFocus();
        QTest::keyClicks(p->edCode, QStringLiteral("6130000000017"));
        QTest::keyClick(p->edCode, Qt::Key_Return);
        p->edQte->setText(QStringLiteral("1"));
        p->btnSaveDet->click();
    }
    EXPECT_EQ(paymentRows(),
              QStringLiteral("CAFE DU PORT 100.00, F000012 BOUZID 200.00, F000013 CAFE DU PORT "
                             "500.00, F000014 ALI -119.00, F000015 BOUZID 119.00 / H00007 ALPHA "
                             "952.00, H00009 BETA 300.00"));
    EXPECT_EQ(balances(),
              QStringLiteral("ALI 150.00, BOUZID 345.00, CAFE DU PORT 685.00, ALPHA 1000.00, BETA 4550.00"));
    EXPECT_EQ(stock(), QStringLiteral("301@DEPOT NORD:233.00, 302@DEPOT NORD:84.00 / 301:233.00, 302:84.00"));

    // The closing carries the same figures into the next year.
    const QString nextFile = dir.filePath(QStringLiteral("NEXT.FDB"));
    ASSERT_TRUE(QFile::copy(TemplateDossierPath(), nextFile));
    QFile::setPermissions(nextFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    fb::Connection next, closed;
    next.Open(nextFile, WC().DbUser, WC().DbPassword);
    closed.Open(db->path(), WC().DbUser, WC().DbPassword);
    // The next year starts with the closed year's customers, suppliers, articles and depots.
    for (const char* copy : {"SELECT ID_CLIENT, NOM FROM FCL", "SELECT ID_FOUR, NOM FROM FFR",
                             "SELECT ID_ART, REF FROM FART", "SELECT ID_DEPOT, LIBELLE FROM FDEPOT"}) {
        const QString sql = QString::fromLatin1(copy);
        const QString table = sql.section(QLatin1Char(' '), -1);
        const QStringList columns =
            sql.section(QLatin1Char(' '), 1, 2).remove(QLatin1Char(',')).split(QLatin1Char(' '));
        next.ExecuteImmediate(QStringLiteral("DELETE FROM ") + table);
        fb::Query q(conn(), sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            fb::Query ins(next,
                          QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:I, :N)").arg(table, columns[0], columns[1]));
            ins.ParamByName(QStringLiteral("I")).AsInteger(q.FieldByIndex(0).AsInteger());
            ins.ParamByName(QStringLiteral("N")).AsString(q.FieldByIndex(1).AsString());
            ins.ExecSQL();
        }
    }
    conn().Commit();
    next.Commit();
    {
        YearClosing closing(closed, next, today().year());
        ASSERT_EQ(closing.CarryClients(), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarrySuppliers(), YearClosing::Outcome::Done);
        ASSERT_EQ(closing.CarryStock(StockValuation::AverageCost), YearClosing::Outcome::Done);
        closing.Finish();
    }
    // The packaging balances at 31/12 open the next year: CAFE DU PORT held
    // 30 and brought 6 back, BETA was owed 5 and took 10 back.
    EXPECT_EQ(sqltest::text(next,
                            QStringLiteral("SELECT LIST(S.TYPE_TIERS || ' ' || TRIM(COALESCE(C.NOM, F.NOM)) || "
                                           "' ' || S.QTE, ', ') FROM SLD_EMB S LEFT JOIN FCL C ON "
                                           "S.TYPE_TIERS='C' AND C.ID_CLIENT=S.ID_TIERS LEFT JOIN FFR F ON "
                                           "S.TYPE_TIERS='F' AND F.ID_FOUR=S.ID_TIERS")),
              QStringLiteral("C CAFE DU PORT 24, F BETA -15"));
    EXPECT_EQ(
        sqltest::text(next,
                      QStringLiteral("SELECT LIST(TRIM(NOM) || ' ' || OLDSOLDE, ', ') FROM (SELECT * FROM FCL WHERE "
                                     "NOM IN ('ALI', 'BOUZID', 'CAFE DU PORT') ORDER BY NOM)")),
        QStringLiteral("ALI 150.00, BOUZID 345.00, CAFE DU PORT 685.00"));
    EXPECT_EQ(sqltest::text(next,
                            QStringLiteral("SELECT LIST(TRIM(NOM) || ' ' || OLDSOLDE, ', ') FROM (SELECT * FROM "
                                           "FFR ORDER BY NOM)")),
              QStringLiteral("ALPHA 1000.00, BETA 4550.00"));
    EXPECT_EQ(sqltest::text(next,
                            QStringLiteral("SELECT LIST(TRIM(A.REF) || '@' || TRIM(D.LIBELLE) || ':' || "
                                           "CAST(S.QTE AS NUMERIC(15,2)), ', ') FROM (SELECT * FROM T_STK_INIT "
                                           "ORDER BY ID_ART) S JOIN FART A ON A.ID_ART=S.ID_ART JOIN FDEPOT D "
                                           "ON D.ID_DEPOT=S.ID_DEPOT WHERE A.REF IN ('301', '302')")),
              QStringLiteral("301@DEPOT NORD:233.00, 302@DEPOT NORD:84.00"));
    next.Close();
    closed.Close();
}
