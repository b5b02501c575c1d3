// Exchange files between two installations: each kind exported from one real
// dossier and imported into another gives the same lines and amounts under
// new numbers; a failed export leaves the file as it was; a failing document
// leaves nothing of itself and keeps the ones before it; rights and the
// kind's own tables are enforced.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "documents/DocValues.h"
#include "fb/Query.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/UImpFromNardex.h"
#include "platform/Format.h"
#include "sales/test_doc_fixture.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

using namespace exch;

namespace {

// Answers a file dialog with a file of the folder.
std::function<int(QDialog*)> pickFile(const QString& file) {
    return [file](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return int(QDialog::Rejected);
        fd->setDirectory(QFileInfo(file).absolutePath());
        fd->selectFile(QFileInfo(file).fileName());
        if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(QFileInfo(file).fileName());
        return int(QDialog::Accepted);
    };
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two installations: the sender's dossier and the receiver's, one data module
// moved from the one to the other.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        WorkingContext& wc = WC();
        wc.IsSupervisor = true;
        wc.CurrentUserId = -1;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.SessionDayOffset = 0;
        wc.WorkstationDayOffset = 0;
        wc.ExerciseYear = SessionToday().year();
        wc.DossierSettingsDir = dir.path() + QLatin1Char('/');
        ResetDocValues();
        dm = std::make_unique<TDM>(nullptr, false);
        dm->MenuLookup = [](const QString&) { return true; };
        SetDM(dm.get());
        useSender();
    }
    void TearDown() override {
        SetExportRowHook(nullptr);
        SetImportDocumentHook(nullptr);
        ResetDocValues();
        if (DM() == dm.get()) SetDM(nullptr);
        dm.reset();
    }

    void attach(DossierDb& db) {
        if (dm->NARDEX.IsOpen()) dm->NARDEX.Close();
        dm->NARDEX.Open(db.path(), WC().DbUser, WC().DbPassword);
    }
    void useSender() { attach(sender); }
    void useReceiver() { attach(receiver); }
    fb::Connection& c() { return dm->NARDEX; }
    // The message a sales file is refused with (empty, and a failure, when it
    // went in); nothing of it may be counted as imported.
    QString refusal(const std::vector<TExchangeDocRec>& recs) {
        ImportOutcome out;
        try {
            ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out);
            ADD_FAILURE() << "imported";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(out.count, 0);
            return QString::fromUtf8(e.what());
        }
        return {};
    }
    // A file refused as a whole, naming the record and the field at fault.
    void expectRefusedNaming(const std::vector<TExchangeDocRec>& recs, const char* record, const char* field) {
        const QString m = refusal(recs);
        EXPECT_TRUE(m.startsWith(QStringLiteral("Fichier d'échange refusé, rien n'a été importé."))) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(record))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("champ ") + QString::fromUtf8(field))) << m.toStdString();
    }
    qint64 scalar(const QString& sql) { return sqltest::scalar(c(), sql, sqltest::Read::Fresh); }
    QString text(const QString& sql) { return sqltest::text(c(), sql, sqltest::Read::Fresh); }

    // A document of the kind in the sender's dossier: an article line, a
    // free-text line and a line whose article was deleted since.
    void sendDocument(const ExchangeKind& k, qint64 id, const QString& no) {
        fb::Connection& s = sender.conn();
        const bool known = sqltest::scalar(s,
                                           QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3")
                                               .arg(k.supplier ? "FFR" : "FCL", k.supplier ? "ID_FOUR" : "ID_CLIENT")
                                               .arg(700 + id)) > 0;
        if (!known) {
            if (k.supplier)
                rows::Supplier(s, 700 + id, QStringLiteral("Fournisseur %1").arg(id));
            else
                rows::Client(s, 700 + id, QStringLiteral("Client Éloigné %1").arg(id));
        }
        // The header's totals are those of its lines, as the kind's editor
        // saves them, with a document discount of 10 where the kind has one.
        const DocTotalsValue t = senderTotals(k);
        rows::Values head{{k.supplier ? "ID_FOUR" : "ID_CLIENT", 700 + id},
                          {"MTHT", t.amountHT.toString(2)},
                          {"MTTVA", t.amountTVA.toString(2)}};
        const QString kind = Str(k.kind);
        if (kind != "L") {
            head.insert("MTREMISE", t.discount.toString(2));
            head.insert("MTTMB", "11.90");
        }
        head.insert("MT_TH", t.oilTax.toString(2));
        if (kind == "V" || kind == "H") head.insert("AVOIR", 1);
        if (kind == "V") head.insert("MT_VERSE", "0");
        if (kind == "V" || kind == "P" || kind == "H") {
            head.insert("MP", 1);
            head.insert("BNQ", "BEA");
            head.insert("CHQ", "778899");
        }
        rows::Header(s, Str(k.headerTable), id, no, QDate(2020, 1, 15), head);
        rows::Values line{{"TVA", "19"}, {"TX_HUILE", "0.5"}};
        if (kind != "L") line.insert("REMISE", "2.5");
        if (kind == "V" || kind == "H") line.insert("ID_DEPOT", 1);
        rows::Line(s, Str(k.lineTable), id, 1, 501, "3.25", "120.40", line);
        rows::Line(s, Str(k.lineTable), id, 2, -1, "0", "0",
                   {{"CTL", "2"}, {"DESIG", "Livraison sous huitaine"}, {"TVA", "0"}});
        rows::Line(s, Str(k.lineTable), id, 3, 999, "1", "5", {{"DESIG", "Article disparu"}, {"TVA", "9"}});
    }
    // The totals of sendDocument's lines under the kind's rule.
    static DocTotalsValue senderTotals(const ExchangeKind& k) {
        TotalsInput in;
        in.strategy = LineTableTotals(Str(k.lineTable));
        const Money remise = Str(k.kind) == "L" ? Money() : Money::fromString("2.5");
        in.lines = {
            {Money::fromString("3.25"), Money::fromString("120.40"), remise, Money(19), Money::fromString("0.5")},
            {Money(), Money(), Money(), Money(), Money()},
            {Money(1), Money(5), Money(), Money(9), Money()}};
        if (in.strategy.documentDiscount) {
            in.discount = Money(10);
            in.discountAsAmount = true;
        }
        return DocTotals(in);
    }
    void senderArticles() {
        fb::Connection& s = sender.conn();
        sqltest::exec(s, "INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'Boissons')");
        const qint64 fam = sqltest::scalar(s, "SELECT ID_FAM FROM FFAM WHERE LIBELLE='Boissons'");
        rows::Article(s, 501, QStringLiteral("Jus d'orange 1L"),
                      {{"CODE_B", "6130000000501"},
                       {"ID_FAM", fam},
                       {"P_HA", "80"},
                       {"P_VENTE", "110"},
                       {"COND", "12"},
                       {"UM", "Bt"},
                       {"REF", "JUS1"},
                       {"EMBALLAGE", "Carton"}});
    }

    // The import window of sales invoices, shown, its header table `header`.
    static void showSalesImport(TfrmImpFromNardex& frm, const QString& header = QStringLiteral("FENT")) {
        frm.DocKind = "V";
        frm.HeaderTable = header;
        frm.DetailTable = "FDET";
        frm.GenName = "GEN_ID_FENT";
        frm.show();
    }
    // A file named `name` in the test's folder holding `recs` as a sender writes them.
    QString docFile(const QString& name, const std::vector<TExchangeDocRec>& recs) {
        const QString file = dir.filePath(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        for (const TExchangeDocRec& r : recs) f.write(EncodeDocRec(r));
        return file;
    }

    QTemporaryDir dir;
    SavedWorkingContext savedWc;
    DossierDb sender, receiver;
    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(ExchangeTest, EachKindArrivesWithItsLinesAmountsAndANewNumber) {
    senderArticles();
    // The receiver knows the article the sender has deleted since, by its
    // designation: the line that names no family finds it.
    rows::Article(receiver.conn(), 9001, QStringLiteral("Article disparu"));
    for (const char* kindText : {"V", "P", "L", "H", "C"}) {
        SCOPED_TRACE(kindText);
        const ExchangeKind& k = *ExchangeKindOf(QLatin1String(kindText));
        const QString kind = Str(k.kind);
        const QString header = Str(k.headerTable), lines = Str(k.lineTable);
        useSender();
        sendDocument(k, 41, QStringLiteral("00041"));
        const QString file = dir.filePath(kind + QStringLiteral(".ndx"));
        ASSERT_EQ(WriteExchangeFile(c(), kind, {41}, file, false), 1);
        std::vector<TExchangeDocRec> recs;
        QString err;
        ASSERT_TRUE(ReadDocFile(bytesOf(file), recs, &err)) << err.toStdString();
        ASSERT_EQ(recs.size(), 4u);
        EXPECT_EQ(recs[0].PartyId, 741);
        EXPECT_EQ(recs[0].MP, kind == "L" || kind == "C" ? -1 : 1);
        const DocTotalsValue totals = senderTotals(k);
        EXPECT_EQ(recs[0].MtRemise, totals.discount);
        EXPECT_EQ(recs[1].CodeB, "6130000000501");
        EXPECT_EQ(recs[1].FamLibelle, "Boissons");
        EXPECT_EQ(recs[1].Cond, 12);
        EXPECT_EQ(recs[1].IdDepot, kind == "V" || kind == "H" ? 1 : (kind == "L" ? 0 : -1));
        // The sender's article prices fill the side the line does not carry.
        EXPECT_EQ(recs[1].PrixAchat, k.supplier ? Money::fromString("120.40") : Money(80));
        EXPECT_EQ(recs[1].PrixVente, k.supplier ? Money(110) : Money::fromString("120.40"));
        EXPECT_EQ(recs[3].IdFam, -1);
        EXPECT_TRUE(recs[3].CodeB.isEmpty());

        useReceiver();
        // The receiver already holds documents: the new one takes the next number.
        rows::Header(c(), header, 900000, kind == "V" ? QStringLiteral("000009") : QStringLiteral("00009"),
                     SessionToday().addDays(-3),
                     {{k.supplier ? "ID_FOUR" : "ID_CLIENT", 1}, {"MTHT", "1"}, {"MTTVA", "0"}});
        const QString partyCount = k.supplier ? "SELECT COUNT(*) FROM FFR" : "SELECT COUNT(*) FROM FCL";
        const qint64 parties = scalar(partyCount);
        const bool partyMissing =
            scalar(partyCount + (k.supplier ? " WHERE ID_FOUR=741" : " WHERE ID_CLIENT=741")) == 0;
        ImportOutcome out;
        ImportDocuments(*dm, k, recs, out);
        EXPECT_EQ(out.count, 1);
        ASSERT_GT(out.lastId, 0);
        const QString where = QStringLiteral(" WHERE ID_FACT=%1").arg(out.lastId);
        EXPECT_EQ(text("SELECT TRIM(NOFACT) FROM " + header + where), kind == "V" ? "000010" : "00010");
        EXPECT_EQ(text("SELECT CAST(MTHT AS VARCHAR(20)) FROM " + header + where), totals.amountHT.toString(2));
        EXPECT_EQ(text("SELECT CAST(DFACT AS VARCHAR(10)) FROM " + header + where),
                  SessionToday().toString(Qt::ISODate));
        // The missing party is created with the sender's id and name, the rest
        // as any new party's: no wilaya, no opening balance, made today.
        EXPECT_EQ(scalar(partyCount), parties + (partyMissing ? 1 : 0));
        EXPECT_EQ(text(k.supplier ? "SELECT TRIM(NOM) FROM FFR WHERE ID_FOUR=741"
                                  : "SELECT TRIM(NOM) FROM FCL WHERE ID_CLIENT=741"),
                  k.supplier ? "Fournisseur 41" : "Client Éloigné 41");
        if (partyMissing) {
            EXPECT_EQ(text(QStringLiteral("SELECT ID_WIL || ':' || OLDSOLDE || ':' || CAST(DATEC AS VARCHAR(10)) "
                                          "FROM %1 WHERE %2=741")
                               .arg(k.supplier ? "FFR" : "FCL", k.supplier ? "ID_FOUR" : "ID_CLIENT")),
                      QStringLiteral("-1:0.00:") + SessionToday().toString(Qt::ISODate));
        }
        EXPECT_EQ(text("SELECT LIST(NUM || ':' || TRIM(DESIG) || ':' || CAST(QTE AS NUMERIC(15,2)) || ':' || "
                       "CAST(P_UNIT AS NUMERIC(15,2)) || ':' || CAST(TVA AS NUMERIC(15,2)), '|') FROM "
                       "(SELECT * FROM " +
                       lines + where + " ORDER BY NUM)"),
                  "1:Jus d'orange 1L:3.25:120.40:19.00|2:Livraison sous huitaine:0.00:0.00:0.00|"
                  "3:Article disparu:1.00:5.00:9.00");
        if (kind != "L") {
            EXPECT_EQ(text("SELECT CAST(REMISE AS VARCHAR(20)) FROM " + lines + where + " AND NUM=1"), "2.50");
        }
        // The text line names no article; the vanished one is the receiver's.
        EXPECT_EQ(
            text("SELECT LIST(ID_ART, '|') FROM (SELECT ID_ART FROM " + lines + where + " AND NUM > 1 ORDER BY NUM)"),
            "-1|9001");
        useSender();
        sqltest::exec(sender.conn(), "DELETE FROM " + lines);
        sqltest::exec(sender.conn(), "DELETE FROM " + header);
    }
    useReceiver();
    // The article the receiver lacked was created, once, under its family; a
    // text line creates no article.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG='Jus d''orange 1L'"), 1);
    EXPECT_EQ(text("SELECT TRIM(F.LIBELLE) FROM FART A JOIN FFAM F ON F.ID_FAM=A.ID_FAM "
                   "WHERE A.DESIG='Jus d''orange 1L'"),
              "Boissons");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG='Livraison sous huitaine'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFAM WHERE LIBELLE='Boissons'"), 1);
}

TEST_F(ExchangeTest, SalesInvoicePaymentRowByMode) {
    const QDate d(2020, 2, 3);
    struct Case {
        int mp;
        const char* verse;
        const char* expectedText; // empty: no row
        const char* expectedAmount;
        int chq;
    } cases[] = {
        {0, "0", "Paiement du 03/02/2020", "1192.50", 0},
        {1, "0", "Chq BEA N° 778899", "1192.50", 1},
        {3, "0", "Vir. BEA N° 778899", "1192.50", 0},
        {2, "300", "Espèces", "300.00", 0},
        {2, "0", nullptr, nullptr, 0},
    };
    useReceiver();
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.mp);
        TExchangeDocRec h;
        h.Kind = "V";
        h.NoFact = "000001";
        h.PartyId = 1;
        h.PartyName = "X";
        h.DFact = QDateTime(d, QTime(0, 0));
        h.MP = cs.mp;
        h.Bnq = "BEA";
        h.Chq = "778899";
        h.Avoir = 1;
        h.MtHt = Money(1000);
        h.MtTva = Money(190);
        h.MtTmb = Money::fromString("12.50");
        h.MtRemise = Money(10);
        h.MtTh = Money(99); // not part of the paid amount
        h.MtVerse = Money::fromString(QString::fromLatin1(cs.verse));
        // The line the totals come from; the discount an amount.
        TExchangeDocRec l;
        l.Kind = "V";
        l.RecType = 1;
        l.Num = 1;
        l.Desig = QStringLiteral("Ciment");
        l.FamLibelle = QStringLiteral("Matériaux");
        l.Qte = Money(1);
        l.PrixVente = Money(1000);
        l.Tva = Money(19);
        l.TxHuile = Money(99);
        l.Ctl = "1";
        l.Avoir = 1;
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), {h, l}, out);
        const QString no = text(QStringLiteral("SELECT TRIM(NOFACT) FROM FENT WHERE ID_FACT=%1").arg(out.lastId));
        const QString where = QStringLiteral(" FROM FVCR WHERE ID='F") + no + QLatin1Char('\'');
        if (!cs.expectedText) {
            EXPECT_EQ(scalar("SELECT COUNT(*)" + where), 0);
            continue;
        }
        EXPECT_EQ(text("SELECT TRIM(LIBELLE)" + where), QString::fromUtf8(cs.expectedText));
        EXPECT_EQ(text("SELECT CAST(MONTANT AS VARCHAR(20))" + where), QString::fromLatin1(cs.expectedAmount));
        EXPECT_EQ(scalar("SELECT CHQ" + where), cs.chq);
        EXPECT_EQ(text("SELECT CAST(DATE_VCR AS VARCHAR(10))" + where), SessionToday().toString(Qt::ISODate));
    }
}

TEST_F(ExchangeTest, AFailingDocumentLeavesNothingOfItselfAndKeepsTheEarlierOnes) {
    std::vector<TExchangeDocRec> recs;
    for (int d = 0; d < 4; ++d) {
        TExchangeDocRec h;
        h.Kind = "V";
        h.NoFact = QString::number(d + 1);
        h.PartyId = 900 + d; // new parties: created inside their document's step
        h.PartyName = QStringLiteral("Nouveau %1").arg(d);
        h.MP = 0;
        h.Avoir = 1;
        h.MtHt = Money(100);
        recs.push_back(h);
        TExchangeDocRec l;
        l.Kind = "V";
        l.RecType = 1;
        l.Num = 1;
        l.Desig = QStringLiteral("Article neuf %1").arg(d);
        l.FamLibelle = QStringLiteral("Famille %1").arg(d);
        l.Qte = Money(1);
        l.PrixVente = Money(100);
        l.Ctl = "1";
        l.Avoir = 1;
        recs.push_back(l);
    }
    useReceiver();
    const qint64 docsBefore = scalar("SELECT COUNT(*) FROM FENT");
    SetImportDocumentHook([](int document) {
        if (document == 2) throw fb::Error(QStringLiteral("panne simulée"));
    });
    ImportOutcome out;
    EXPECT_THROW(ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out), fb::Error);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT") - docsBefore, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT IN (900, 901)"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT >= 902"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG STARTING 'Article neuf 2'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFAM WHERE LIBELLE = 'Famille 2'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FVCR WHERE ID STARTING 'F'"), 2);
    // Imported again once mended, the file gives its documents again under new numbers.
    SetImportDocumentHook(nullptr);
    ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT") - docsBefore, 6);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT"), scalar("SELECT COUNT(*) FROM FENT"));
}

TEST_F(ExchangeTest, ADateOutsideTheOpenYearRefusesTheImport) {
    useReceiver();
    rows::Header(c(), "FENT", 900000, "000003", QDate(WC().ExerciseYear + 1, 1, 2), {{"ID_CLIENT", 1}});
    const qint64 before = scalar("SELECT COUNT(*) FROM FENT");
    TExchangeDocRec h;
    h.Kind = "V";
    h.PartyId = 1;
    h.MP = 2;
    ImportOutcome out;
    try {
        ImportDocuments(*dm, *ExchangeKindOf("V"), {h}, out);
        FAIL() << "imported";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("hors de l'exercice"))) << e.what();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before);
}

TEST_F(ExchangeTest, ExportWindowAppendsOverwritesAndKeepsTheFileOnFailure) {
    senderArticles();
    const ExchangeKind& k = *ExchangeKindOf("V");
    sendDocument(k, 41, "000041");
    sendDocument(k, 42, "000042");
    const QString file = dir.filePath("Envoi.ndx");
    auto exportOnce = [&](std::deque<int> answers) {
        ExportBasket = QStringList{"41", "42", "x' OR 1=1 --"};
        TfrmExpToNardex frm;
        frm.DocKind = "V";
        frm.show();
        EXPECT_EQ(frm.windowTitle(), "Exporter les Ventes");
        EXPECT_EQ(frm.grdFact->rowCount(), 2);
        EXPECT_EQ(frm.grdFact->item(0, 0)->text(), "000042");
        MsgBoxScript boxes(std::move(answers));
        ModalScript dialogs({pickFile(file)});
        frm.btnToNardex->click();
        return std::make_pair(frm.Confirmed, boxes.texts());
    };
    auto [ok, texts] = exportOnce({});
    ASSERT_TRUE(ok) << texts.join('|').toStdString();
    const QByteArray first = bytesOf(file);
    EXPECT_EQ(first.size(), 8 * kDocRecordSize);
    // No: the new records go after the old ones.
    std::tie(ok, texts) = exportOnce({mrNo, mrOk});
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytesOf(file), first + first);
    // Yes: the file is written anew.
    std::tie(ok, texts) = exportOnce({mrYes, mrOk});
    EXPECT_EQ(bytesOf(file), first);
    // Cancel: nothing written.
    std::tie(ok, texts) = exportOnce({mrCancel, mrOk});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(texts.contains("Opération interrompue par l'utilisateur !"));
    // A failure in the second document: the file keeps what it held.
    SetExportRowHook([](int row) {
        if (row == 1) throw std::runtime_error("disque plein");
    });
    std::tie(ok, texts) = exportOnce({mrNo, mrOk});
    EXPECT_FALSE(ok);
    EXPECT_EQ(bytesOf(file), first);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().contains("disque plein")) << texts.last().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Envoi.ndx"}); // no temporary file left
}

TEST_F(ExchangeTest, TextsTheFileCannotHoldWholeAreToldWhenExported) {
    senderArticles();
    const ExchangeKind& k = *ExchangeKindOf("V");
    sendDocument(k, 43, "000043");
    sendDocument(k, 44, "000044");
    // A customer's name of 100 characters where the file keeps 60, an
    // article's reference of 45 where a line keeps 30.
    sqltest::exec(sender.conn(), "UPDATE FCL SET NOM = '" + QString(100, QLatin1Char('N')) + "' WHERE ID_CLIENT = 743");
    sqltest::exec(sender.conn(), "UPDATE FART SET REF = '" + QString(45, QLatin1Char('R')) + "' WHERE ID_ART = 501");
    const QString file = dir.filePath("Coupe.ndx");
    ExportBasket = QStringList{"43", "44"};
    TfrmExpToNardex frm;
    frm.DocKind = "V";
    frm.show();
    MsgBoxScript boxes;
    ModalScript dialogs({pickFile(file)});
    frm.btnToNardex->click();
    ASSERT_TRUE(frm.Confirmed) << boxes.texts().join('|').toStdString();
    ASSERT_FALSE(boxes.texts().isEmpty());
    const QString told = boxes.texts().last();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Exportation terminée !"))) << told.toStdString();
    for (const char* cut : {"Pièce N° 000043 : Nom du tiers (100 caractères, 60 gardés)",
                            "Pièce N° 000043, ligne 1 : Référence (45 caractères, 30 gardés)",
                            "Pièce N° 000044, ligne 1 : Référence (45 caractères, 30 gardés)"})
        EXPECT_TRUE(told.contains(QString::fromUtf8(cut))) << cut << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Pièce N° 000044 : Nom"))) << told.toStdString();
    // The file holds what the format keeps.
    std::vector<TExchangeDocRec> recs;
    QString err;
    ASSERT_TRUE(ReadDocFile(bytesOf(file), recs, &err)) << err.toStdString();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[4].PartyName.size(), 60); // 000043, after 000044 and its three lines
}

TEST_F(ExchangeTest, ArticlesTravelWithTheirNamesAndBarcodes) {
    fb::Connection& s = sender.conn();
    sqltest::exec(s, "INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, 'Laitages')");
    sqltest::exec(s, "INSERT INTO FMARK (ID_MARK, LIBELLE) VALUES (0, 'Soummam')");
    sqltest::exec(s,
                  "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES (0, 3, 'CAS', "
                  "'Casier plastique', 150)");
    const qint64 fam = sqltest::scalar(s, "SELECT ID_FAM FROM FFAM WHERE LIBELLE='Laitages'");
    const qint64 mark = sqltest::scalar(s, "SELECT ID_MARK FROM FMARK WHERE LIBELLE='Soummam'");
    const qint64 emb = sqltest::scalar(s, "SELECT ID_EMB FROM FEMB WHERE LIBELLE='Casier plastique'");
    rows::Article(s, 610, "Yaourt nature",
                  {{"CODE_B", "6134"},
                   {"ID_FAM", fam},
                   {"ID_MARK", mark},
                   {"ID_EMBALLAGE", emb},
                   {"TO_EXPORT", 1},
                   {"P_VENTE", "35.50"},
                   {"PV5", "9"}});
    rows::Article(s, 611, "Beurre doux", {{"TO_EXPORT", 1}, {"ID_FAM", -1}, {"ID_MARK", -1}, {"ID_EMBALLAGE", -1}});
    rows::Article(s, 612, "Non marqué", {{"TO_EXPORT", 0}});
    rows::Insert(s, "CODE_B", {{"ID_CODE_B", 1}, {"ID_ART", 610}, {"CODE_B", "111"}});
    rows::Insert(s, "CODE_B", {{"ID_CODE_B", 2}, {"ID_ART", 610}, {"CODE_B", "222"}});
    const QString file = dir.filePath("a.art");
    ASSERT_EQ(WriteExchangeFile(c(), "A", {}, file, false), 2);
    std::vector<TExchangeArtRec> arts;
    ASSERT_TRUE(ReadArtFile(bytesOf(file), arts, nullptr));
    ASSERT_EQ(arts.size(), 2u);
    EXPECT_EQ(arts[0].Desig, "Beurre doux"); // by designation
    EXPECT_TRUE(arts[0].FamLibelle.isEmpty());
    EXPECT_EQ(arts[0].EmbNoOrd, 0);
    EXPECT_EQ(arts[1].BarcodeList, "111;222;");
    EXPECT_EQ(arts[1].EmbLibelle, "Casier plastique");
    EXPECT_EQ(arts[1].EmbPrix, Money(150));

    useReceiver();
    // The same article twice in the file is created twice: the table is read once, before.
    arts.push_back(arts[1]);
    ImportOutcome out;
    ImportArticles(*dm, arts, out);
    EXPECT_EQ(out.count, 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE CODE_B='6134'"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FFAM WHERE LIBELLE='Laitages'"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FEMB WHERE LIBELLE='Casier plastique' AND NO_ORD=10 AND "
                     "DIMINUTIF='Casier p'"),
              1);
    EXPECT_EQ(text("SELECT TRIM(M.LIBELLE) FROM FART A JOIN FMARK M ON M.ID_MARK=A.ID_MARK WHERE A.ID_ART=" +
                   QString::number(out.lastId)),
              "Soummam");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CODE_B WHERE CODE_B IN ('111', '222')"), 4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG='Beurre doux' AND ID_FAM=-1 AND QT_ST=0"), 1);
    // Every price the file carries arrives, the fifth too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE CODE_B='6134' AND P_VENTE=35.50 AND PV5=9"), 2);
    // A second import finds them all.
    ImportArticles(*dm, arts, out);
    EXPECT_EQ(out.count, 0);
}

// A secondary barcode longer than the column is refused naming the record and
// the field, before anything is written; one of exactly the column's width
// is stored whole.
TEST_F(ExchangeTest, ASecondaryBarcodeLongerThanItsColumnIsRefusedNotCut) {
    useReceiver();
    TExchangeArtRec sound;
    sound.Desig = QStringLiteral("Eau minérale 1,5 L");
    sound.BarcodeList = QStringLiteral("111;") + QString(20, QLatin1Char('7')) + QLatin1Char(';');
    TExchangeArtRec tooLong = sound;
    tooLong.Desig = QStringLiteral("Jus d'orange 1 L");
    const QString code25 = QStringLiteral("1234567890123456789012345");
    tooLong.BarcodeList = QStringLiteral("222;") + code25 + QLatin1Char(';');
    const qint64 articles = scalar("SELECT COUNT(*) FROM FART");
    const qint64 codes = scalar("SELECT COUNT(*) FROM CODE_B");
    QString why;
    EXPECT_FALSE(CheckArtRecords({sound, tooLong}, &why));
    ImportOutcome out;
    QString refusal;
    try {
        ImportArticles(*dm, {sound, tooLong}, out);
    } catch (const std::runtime_error& e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(refusal.toStdString(),
              QStringLiteral("Fichier d'échange refusé, rien n'a été importé.\rEnregistrement n° 2 (article « Jus "
                             "d'orange 1 L »), champ Codes-barres secondaires : le code-barres « %1 » a 25 "
                             "caractères, la colonne de la base en garde 20 au plus !")
                  .arg(code25)
                  .toStdString());
    EXPECT_EQ(why, refusal);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CODE_B"), codes);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CODE_B WHERE CODE_B STARTING WITH '12345678901234567890'"), 0);

    ImportArticles(*dm, {sound}, out);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(text("SELECT LIST(TRIM(CODE_B), ';') FROM (SELECT CODE_B FROM CODE_B WHERE ID_ART=" +
                   QString::number(out.lastId) + " ORDER BY CODE_B)"),
              QStringLiteral("111;") + QString(20, QLatin1Char('7')));
}

TEST_F(ExchangeTest, ImportWindowChecksTablesRightsAndCrossKindQuestions) {
    TExchangeDocRec h;
    h.Kind = "P";
    h.NoFact = "00007";
    h.PartyId = 1;
    h.PartyName = "Client";
    h.MP = 0;
    h.Avoir = 0;
    h.MtHt = Money(50);
    TExchangeDocRec l;
    l.Kind = "P";
    l.RecType = 1;
    l.Num = 1;
    l.Desig = "Pièce détachée";
    l.FamLibelle = "Mécanique";
    l.Qte = Money(2);
    l.PrixVente = Money(25);
    l.Ctl = "1";
    const QString file = docFile("p.ndx", {h, l});
    useReceiver();
    const qint64 before = scalar("SELECT COUNT(*) FROM FENT");
    auto run = [&](const QString& header, std::deque<int> answers) {
        TfrmImpFromNardex frm;
        showSalesImport(frm, header);
        ModalScript dialogs({pickFile(file)});
        MsgBoxScript boxes(std::move(answers));
        frm.btnImport->click();
        EXPECT_TRUE(frm.btnApply->isEnabled());
        EXPECT_EQ(frm.myTV->topLevelItemCount(), 1);
        EXPECT_TRUE(frm.myTV->topLevelItem(0)->text(0).startsWith("00007  -  "));
        frm.btnApply->click();
        return std::make_pair(frm.ImportedId, boxes.texts());
    };
    // A caller's table that is not the kind's own.
    auto [id, texts] = run("FENT_P", {});
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(texts.last().contains("Importation refusée")) << texts.join('|').toStdString();
    // The cross-kind warning refused.
    std::tie(id, texts) = run("FENT", {mrYes, mrNo, mrOk});
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(
        texts.contains("Vous êtes sur le point d'importer des Proformas vers des Factures de vente !\r"
                       "Continuer ?"));
    EXPECT_TRUE(texts.contains("Importation abandonnée !"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before);
    // A user who may only read the invoices.
    WC().IsSupervisor = false;
    WC().CurrentUserId = 7;
    rows::Right(c(), 7, "MNFACT", 1);
    std::tie(id, texts) = run("FENT", {mrYes});
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(texts.contains("Alerte de sécurité : Ecriture non autorisée !")) << texts.join('|').toStdString();
    // Allowed, confirmed twice: an invoice (AVOIR 1) with its line.
    sqltest::exec(c(), "DELETE FROM T_SECUR");
    std::tie(id, texts) = run("FENT", {mrYes, mrYes, mrYes});
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AVOIR FROM FENT WHERE ID_FACT=%1").arg(id)), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT AVOIR FROM FDET WHERE ID_FACT=%1").arg(id)), 1);
}

TEST_F(ExchangeTest, MalformedFileIsRefusedAtPreview) {
    const QString file = dir.filePath("bad.ndx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(500, '\0'));
    }
    useReceiver();
    TfrmImpFromNardex frm;
    frm.DocKind = "V";
    frm.show();
    ModalScript dialogs({pickFile(file)});
    MsgBoxScript boxes;
    frm.btnImport->click();
    EXPECT_FALSE(frm.btnApply->isEnabled());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains("n° 2 est incomplet")) << boxes.texts()[0].toStdString();
}

namespace {
// A sales invoice of one line, every value within its range; the customer's
// name is text an SQL statement would choke on if it were not bound.
std::vector<TExchangeDocRec> soundInvoice() {
    TExchangeDocRec h;
    h.Kind = "V";
    h.NoFact = "000012";
    h.PartyId = 4321;
    h.PartyName = QStringLiteral("' OR '1'='1");
    h.DFact = QDateTime(QDate(2020, 2, 3), QTime(10, 0));
    h.MP = 0;
    h.Avoir = 1;
    h.MtHt = Money(100);
    h.MtTva = Money(19);
    TExchangeDocRec l;
    l.Kind = "V";
    l.RecType = 1;
    l.Num = 1;
    l.Desig = QStringLiteral("Vis inox");
    l.FamLibelle = QStringLiteral("Quincaillerie");
    l.Qte = Money::fromString("2.5");
    l.PrixVente = Money(40);
    l.Tva = Money(19);
    l.Ctl = "1";
    l.Avoir = 1;
    return {h, l};
}
const Money kHuge = *Money::parse(QStringLiteral("922337203685477.58"));
} // namespace

TEST_F(ExchangeTest, AValueOutOfItsRangeRefusesTheWholeFileNamingRecordAndField) {
    useReceiver();
    struct Case {
        const char* what;
        std::function<void(std::vector<TExchangeDocRec>&)> spoil;
        const char* record;
        const char* field;
    } cases[] = {
        {"negative customer", [](auto& r) { r[0].PartyId = -5; }, "Enregistrement n° 3 (pièce N° 000013)",
         "Code du tiers : -5 est hors des valeurs permises (1 à 32767) !"},
        {"huge invoice", [](auto& r) { r[0].MtHt = r[0].MtTva = kHuge; }, "Enregistrement n° 3 (pièce N° 000013)",
         "Montant HT : la valeur ne peut dépasser 9 999 999 999 999,99 !"},
        // Each amount within its range, their total beyond: never a wrapped payment row.
        {"total beyond", [](auto& r) { r[0].MtHt = r[0].MtTva = Money(9000000000000LL); },
         "Enregistrement n° 3 (pièce N° 000013)", "Total TTC : la valeur ne peut dépasser 9 999 999 999 999,99 !"},
        {"three decimals", [](auto& r) { r[0].MtVerse = Money::fromString("10.125"); }, "pièce N° 000013",
         "Montant versé : Ce champ accepte au plus 2 décimales !"},
        {"date", [](auto& r) { r[0].DFact = QDateTime(QDate(1850, 1, 1), QTime(0, 0)); }, "pièce N° 000013",
         "Date de la pièce : la date 01/01/1850 est hors des années permises (2000 à "},
        // A date of the calendar, of no year the program opens.
        {"year 9999", [](auto& r) { r[0].DFact = QDateTime(QDate(9999, 6, 1), QTime(0, 0)); }, "pièce N° 000013",
         "Date de la pièce : la date 01/06/9999 est hors des années permises (2000 à "},
        // The day zero stands for no date, but not with a time.
        {"time on the day zero", [](auto& r) { r[0].DFact = QDateTime(QDate(1899, 12, 30), QTime(6, 0)); },
         "pièce N° 000013", "Date de la pièce : la date 30/12/1899 est hors des années permises"},
        {"payment mode 77", [](auto& r) { r[0].MP = 77; }, "Enregistrement n° 3 (pièce N° 000013)",
         "Mode de paiement : 77 n'est pas une valeur permise (-1, 0, 1, 2, 3, 4) !"},
        // Each value within its range, their product beyond what a line holds.
        {"overflowing line",
         [](auto& r) {
             r[1].Qte = Money(99999999999LL);
             r[1].PrixVente = Money(9000000000000LL);
         },
         "Enregistrement n° 4 (ligne 1 de la pièce N° 000013)",
         "Montant de la ligne : Le montant de la ligne (Quantité × Prix Unitaire) ne peut dépasser 99 999 999"},
        // The header's totals must be those of its lines (2.5 x 40 at 19 %).
        {"pre-tax total", [](auto& r) { r[0].MtHt = Money(90); }, "Enregistrement n° 3 (pièce N° 000013)",
         "Montant HT : l'en-tête de la pièce indique 90.00 alors que ses lignes donnent 100.00 !"},
        {"VAT total", [](auto& r) { r[0].MtTva = Money(20); }, "Enregistrement n° 3 (pièce N° 000013)",
         "Montant TVA : l'en-tête de la pièce indique 20.00 alors que ses lignes donnent 19.00 !"},
        {"oil tax", [](auto& r) { r[1].TxHuile = Money(2); }, "Enregistrement n° 3 (pièce N° 000013)",
         "Taxe huile : l'en-tête de la pièce indique 0.00 alors que ses lignes donnent 5.00 !"},
        {"negative price, 1000 % VAT",
         [](auto& r) {
             r[1].PrixVente = -kHuge;
             r[1].Tva = Money(1000);
         },
         "Enregistrement n° 4 (ligne 1 de la pièce N° 000013)", "Prix de vente : Ce champ n'accepte pas"},
        {"1000 % VAT", [](auto& r) { r[1].Tva = Money(1000); }, "ligne 1 de la pièce N° 000013",
         "TVA % : la valeur ne peut dépasser 100 !"},
        {"credit sign", [](auto& r) { r[1].Avoir = 7; }, "ligne 1", "Avoir : 7 n'est pas une valeur permise"},
        {"depot", [](auto& r) { r[1].IdDepot = 40000; }, "ligne 1", "Dépôt : 40000 est hors des valeurs permises"},
        {"quantity", [](auto& r) { r[1].Qte = Money(100000000000LL); }, "ligne 1",
         "Quantité : la valeur ne peut dépasser"},
    };
    const QString counts = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM FENT) || '|' || (SELECT COUNT(*) FROM FDET) || '|' || (SELECT COUNT(*) FROM "
        "FCL) || '|' || (SELECT COUNT(*) FROM FART) || '|' || (SELECT COUNT(*) FROM FVCR) FROM RDB$DATABASE");
    const QString before = text(counts);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // A sound document first: the refusal comes before anything is written.
        std::vector<TExchangeDocRec> recs = soundInvoice();
        std::vector<TExchangeDocRec> spoilt = soundInvoice();
        spoilt[0].NoFact = QStringLiteral("000013");
        cs.spoil(spoilt);
        recs.insert(recs.end(), spoilt.begin(), spoilt.end());
        QString error;
        EXPECT_FALSE(CheckDocRecords(spoilt, &error));
        expectRefusedNaming(recs, cs.record, cs.field);
        EXPECT_EQ(text(counts), before);
    }
    std::vector<TExchangeDocRec> noDate = soundInvoice();
    noDate[0].DFact = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    EXPECT_TRUE(CheckDocRecords(noDate, nullptr));
    // A document discount is what the header's discount holds beyond the
    // lines': 10 % takes the VAT on 90, an amount of 10 leaves it on 100.
    for (const char* vat : {"17.10", "19"}) {
        std::vector<TExchangeDocRec> discounted = soundInvoice();
        discounted[0].MtRemise = Money(10);
        discounted[0].MtTva = Money::fromString(QLatin1String(vat));
        QString why;
        EXPECT_TRUE(CheckDocRecords(discounted, &why)) << vat << why.toStdString();
    }
    // The sound file goes in, the customer with its name as given.
    ImportOutcome out;
    ImportDocuments(*dm, *ExchangeKindOf("V"), soundInvoice(), out);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(text("SELECT TRIM(NOM) FROM FCL WHERE ID_CLIENT=4321"), QStringLiteral("' OR '1'='1"));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(MONTANT AS VARCHAR(20)) FROM FVCR WHERE ID='F' || (SELECT TRIM(NOFACT) "
                                  "FROM FENT WHERE ID_FACT=%1)")
                       .arg(out.lastId)),
              QStringLiteral("119.00"));

    // Articles: a price at minus the whole range with 1000 % VAT, then the VAT alone.
    TExchangeArtRec a;
    a.Desig = QStringLiteral("Perceuse");
    a.PVente = -kHuge;
    a.Tva = Money(1000);
    const qint64 articles = scalar("SELECT COUNT(*) FROM FART");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        try {
            ImportArticles(*dm, {a}, out);
            ADD_FAILURE() << "imported";
        } catch (const std::runtime_error& e) {
            const QString m = QString::fromUtf8(e.what());
            EXPECT_TRUE(m.contains(QStringLiteral("Enregistrement n° 1 (article « Perceuse »)"))) << e.what();
            EXPECT_TRUE(m.contains(round == 0 ? QStringLiteral("champ Prix de vente")
                                              : QStringLiteral("champ TVA % : la valeur ne peut dépasser 100 !")))
                << e.what();
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles);
        a.PVente = Money(12);
    }
}

TEST_F(ExchangeTest, KindsLineKindsDepotsAndTheStampDutyAreLookedUpBeforeAnythingIsWritten) {
    useReceiver();
    const int depotA = rows::Depot(c(), QStringLiteral("DEPOT A"));
    const int depotB = rows::Depot(c(), QStringLiteral("DEPOT B"));
    const int savedDefault = WC().DefaultDepotId;
    salestest::SetDefaultDepot(c(), depotB);
    auto sound = [depotA] {
        std::vector<TExchangeDocRec> r = soundInvoice();
        r[1].IdDepot = depotA;
        return r;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<TExchangeDocRec>&)> spoil;
        const char* record;
        const char* field;
    } cases[] = {
        // The payment row would have been 119 - 5 = 114 for lines of 119.
        {"negative stamp duty", [](auto& r) { r[0].MtTmb = Money(-5); }, "Enregistrement n° 3 (pièce N° 000013)",
         "Timbre : "},
        {"stamp duty beyond the document", [](auto& r) { r[0].MtTmb = Money(500); },
         "Enregistrement n° 3 (pièce N° 000013)", "Timbre : "},
        {"kind Z",
         [](auto& r) {
             for (auto& x : r) x.Kind = QStringLiteral("Z");
         },
         "Enregistrement n° 3 (pièce N° 000013)", "Type de pièce : "},
        {"line of another kind", [](auto& r) { r[1].Kind = QStringLiteral("H"); },
         "Enregistrement n° 4 (ligne 1 de la pièce N° 000013)", "Type de pièce : "},
        {"CTL 9", [](auto& r) { r[1].Ctl = QStringLiteral("9"); },
         "Enregistrement n° 4 (ligne 1 de la pièce N° 000013)", "CTL : "},
    };
    const QString counts = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM FENT) || '|' || (SELECT COUNT(*) FROM FDET) || '|' || (SELECT COUNT(*) FROM "
        "FCL) || '|' || (SELECT COUNT(*) FROM FART) || '|' || (SELECT COUNT(*) FROM FVCR) || '|' || (SELECT "
        "COUNT(*) FROM FFAM) FROM RDB$DATABASE");
    const QString before = text(counts);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        std::vector<TExchangeDocRec> recs = sound();
        std::vector<TExchangeDocRec> spoilt = sound();
        spoilt[0].NoFact = QStringLiteral("000013");
        cs.spoil(spoilt);
        recs.insert(recs.end(), spoilt.begin(), spoilt.end());
        expectRefusedNaming(recs, cs.record, cs.field);
        EXPECT_EQ(text(counts), before);
    }
    // A sound file goes in: its payment row the lines' total and the duty;
    // its line, which names the sender's depot A, in this dossier's default
    // depot (the sender's depot ids name the sender's depots), whether this
    // dossier holds a depot of that id or not.
    for (const int named : {depotA, 999, -1}) {
        std::vector<TExchangeDocRec> ok = sound();
        ok[1].IdDepot = named;
        ok[0].MtTmb = Money::fromString("1.19");
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), ok, out);
        ASSERT_EQ(out.count, 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDET WHERE ID_FACT=%1").arg(out.lastId)), depotB)
            << named;
        EXPECT_EQ(text(QStringLiteral("SELECT CAST(MONTANT AS VARCHAR(20)) FROM FVCR WHERE ID='F' || (SELECT "
                                      "TRIM(NOFACT) FROM FENT WHERE ID_FACT=%1)")
                           .arg(out.lastId)),
                  QStringLiteral("120.19"));
    }
    WC().DefaultDepotId = savedDefault;
}

// Delivery notes imported as invoices into a dossier that keeps depots: their
// lines, which name no depot, take the default depot; with none chosen the
// file is refused, naming the setting, and nothing is written.
TEST_F(ExchangeTest, DeliveryNotesImportedAsInvoicesTakeTheDefaultDepot) {
    useReceiver();
    const int depotA = rows::Depot(c(), QStringLiteral("DEPOT A"));
    const int depotB = rows::Depot(c(), QStringLiteral("DEPOT B"));
    auto notes = [] {
        std::vector<TExchangeDocRec> r = soundInvoice();
        for (auto& x : r) x.Kind = QStringLiteral("L");
        r[0].MtTmb = Money();
        r[1].IdDepot = -1;
        return r;
    };
    const int savedDefault = WC().DefaultDepotId;
    WC().DefaultDepotId = -1;
    const QString before =
        text(QStringLiteral("SELECT (SELECT COUNT(*) FROM FENT) || '|' || (SELECT COUNT(*) FROM "
                            "FDET) FROM RDB$DATABASE"));
    {
        EXPECT_TRUE(refusal(notes()).contains(QStringLiteral("aucun dépôt par défaut")));
        EXPECT_EQ(text(QStringLiteral("SELECT (SELECT COUNT(*) FROM FENT) || '|' || (SELECT COUNT(*) FROM FDET) "
                                      "FROM RDB$DATABASE")),
                  before);
    }
    salestest::SetDefaultDepot(c(), depotB);
    ImportOutcome out;
    ImportDocuments(*dm, *ExchangeKindOf("V"), notes(), out);
    WC().DefaultDepotId = savedDefault;
    ASSERT_EQ(out.count, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DEPOT FROM FDET WHERE ID_FACT=%1").arg(out.lastId)), depotB);
    EXPECT_NE(depotA, depotB);
}

// The sender's dossier holds articles without a family: a line of one that
// the receiver lacks creates it without a family too, and the file is taken
// whole; a text line of no article creates none.
TEST_F(ExchangeTest, AnArticleLineNamingNoFamilyCreatesItWithoutOneAndATextLineCreatesNone) {
    useReceiver();
    const QString families = QStringLiteral("SELECT COUNT(*) FROM FFAM");
    const qint64 familiesBefore = scalar(families);
    // A sound document first, then one whose new article has no family.
    std::vector<TExchangeDocRec> recs = soundInvoice();
    std::vector<TExchangeDocRec> second = soundInvoice();
    second[0].NoFact = QStringLiteral("000013");
    second[1].Desig = QStringLiteral("Boulon 8 mm");
    second[1].FamLibelle.clear();
    second[1].IdFam = -1;
    recs.insert(recs.end(), second.begin(), second.end());
    {
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out);
        EXPECT_EQ(out.count, 2);
        EXPECT_EQ(out.articlesCreated, 2);
    }
    EXPECT_EQ(text("SELECT ID_FAM FROM FART WHERE DESIG='Boulon 8 mm'"), QStringLiteral("-1"));
    // The rest as any article the program makes: no brand, shown, no stock alert.
    EXPECT_EQ(text("SELECT ID_MARK || ':' || VISIBLE || ':' || STK_AL FROM FART WHERE DESIG='Boulon 8 mm'"),
              QStringLiteral("-1:1:0.00"));
    EXPECT_EQ(scalar(families), familiesBefore + 1); // the first document's own family only
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET D JOIN FART A ON A.ID_ART = D.ID_ART WHERE A.DESIG='Boulon 8 mm'"), 1);
    // The same line again: the article is found, nothing created; a text
    // line of no article keeps none.
    TExchangeDocRec note = second[1];
    note.Num = 2;
    note.Ctl = "2";
    note.Desig = QStringLiteral("Livrer avant midi");
    note.Qte = note.PrixVente = note.Tva = Money();
    recs.push_back(note);
    const QString boulon = text("SELECT ID_ART FROM FART WHERE DESIG='Boulon 8 mm'");
    ImportOutcome out;
    ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(out.articlesCreated, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID_ART, '|') FROM (SELECT ID_ART FROM FDET WHERE ID_FACT=%1 ORDER BY "
                                  "NUM)")
                       .arg(out.lastId)),
              boulon + QStringLiteral("|-1"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG='Livrer avant midi'"), 0);
    // The first document's new article under the family its line names.
    EXPECT_EQ(text("SELECT TRIM(F.LIBELLE) FROM FART A JOIN FFAM F ON F.ID_FAM = A.ID_FAM WHERE A.DESIG='Vis inox'"),
              QStringLiteral("Quincaillerie"));
}

TEST_F(ExchangeTest, ImportWindowRefusesBadValuesAndEmptyFilesAndTellsTheCountOnce) {
    std::vector<TExchangeDocRec> bad = soundInvoice();
    bad[0].PartyId = -5;
    const QString badFile = docFile("bad.ndx", bad);
    const QString emptyFile = docFile("vide.ndx", {});
    std::vector<TExchangeDocRec> headersOnly = soundInvoice();
    headersOnly.pop_back();
    headersOnly[0].MtHt = headersOnly[0].MtTva = Money();
    const QString headersFile = docFile("entetes.ndx", headersOnly);
    // The overflowing line at 100 HT: refused at the preview, before Apply.
    std::vector<TExchangeDocRec> overflow = soundInvoice();
    overflow[1].Qte = Money(99999999999LL);
    overflow[1].PrixVente = Money(9000000000000LL);
    const QString overflowFile = docFile("debord.ndx", overflow);
    const QString goodFile = docFile("bon.ndx", soundInvoice());
    useReceiver();
    const qint64 before = scalar("SELECT COUNT(*) FROM FENT");
    TfrmImpFromNardex frm;
    showSalesImport(frm);
    QStringList filters;
    auto preview = [&](const QString& file) {
        ModalScript dialogs({[&filters, file](QDialog* d) {
            if (auto* fd = qobject_cast<QFileDialog*>(d)) filters = fd->nameFilters();
            return pickFile(file)(d);
        }});
        MsgBoxScript boxes;
        frm.btnImport->click();
        return boxes.texts();
    };
    QStringList texts = preview(badFile);
    EXPECT_EQ(filters, QStringList{QStringLiteral("Fichiers d'échange Nardex (*.ndx)")});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("pièce N° 000012), champ Code du tiers"))) << texts[0].toStdString();
    EXPECT_FALSE(frm.btnApply->isEnabled());
    EXPECT_EQ(frm.myTV->topLevelItemCount(), 0);

    texts = preview(emptyFile);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Le fichier vide.ndx est vide : aucune pièce à importer.")});
    EXPECT_FALSE(frm.btnApply->isEnabled());

    // A file of headers alone says so, rather than a preview whose Apply stays grey.
    texts = preview(headersFile);
    EXPECT_EQ(texts,
              QStringList{QStringLiteral("Le fichier entetes.ndx ne contient que des en-têtes de pièces, "
                                         "sans aucune ligne : rien à importer.")});
    EXPECT_FALSE(frm.btnApply->isEnabled());

    texts = preview(overflowFile);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("(ligne 1 de la pièce N° 000012), champ Montant de la ligne")))
        << texts[0].toStdString();
    EXPECT_FALSE(frm.btnApply->isEnabled());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before);

    texts = preview(goodFile);
    EXPECT_TRUE(texts.isEmpty()) << texts.join('|').toStdString();
    ASSERT_TRUE(frm.btnApply->isEnabled());
    // The screen says before the import that the documents take a number
    // and a date of this dossier.
    EXPECT_FALSE(frm.lRule->isHidden());
    EXPECT_TRUE(
        frm.lRule->text().contains(QStringLiteral("nouvelle pièce des Factures de vente de ce dossier : elle "
                                                  "reçoit le numéro suivant du dossier et la date du jour")))
        << frm.lRule->text().toStdString();
    QString told;
    {
        MsgBoxScript boxes({mrYes});
        frm.btnApply->click();
        told = boxes.texts().last();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before + 1);
    ASSERT_GT(frm.ImportedId, 0);
    // The end says what came in: the number and date it got, and what was created.
    QString number, day;
    {
        fb::Query q(c(), QStringLiteral("SELECT NOFACT, DFACT FROM FENT WHERE ID_FACT = :ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(frm.ImportedId);
        q.Open();
        number = q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed();
        day = FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate());
        q.Close();
        c().Commit();
    }
    EXPECT_NE(number, QStringLiteral("000012")); // not the file's number
    EXPECT_EQ(told,
              QStringLiteral("1 pièce(s) importée(s) dans les Factures de vente : n° ") + number +
                  QStringLiteral(", datée(s) du ") + day +
                  QStringLiteral(".\rCréé(s) dans le dossier : 1 client(s), 1 article(s)."));
    // Run once: a second click cannot import the file again.
    EXPECT_FALSE(frm.btnApply->isEnabled());
}
// An amount discount is held to the editors' bound (the lines' total, tax
// included): 1 x 100.00 at 19 % with 118.00 off, which the invoice editor
// saves, goes in; above 119.00 the document is refused, named, and the
// others of the file go in only when the user says so. The preview shows
// each document's amount to pay.
TEST_F(ExchangeTest, ADocumentRefusedIsNamedAndTheOthersGoInOnlyWhenTheUserSaysSo) {
    auto discounted = [](const char* number, const char* discount) {
        std::vector<TExchangeDocRec> r = soundInvoice();
        r[0].NoFact = QLatin1String(number);
        r[0].MP = 2;
        r[1].Qte = Money(1);
        r[1].PrixVente = Money(100);
        r[0].MtRemise = Money::fromString(QLatin1String(discount));
        return r;
    };
    std::vector<TExchangeDocRec> bound = discounted("000021", "118");
    QString why;
    EXPECT_TRUE(CheckDocRecords(bound, &why)) << why.toStdString();
    std::vector<TExchangeDocRec> above = discounted("000022", "119.01");
    EXPECT_FALSE(CheckDocRecords(above, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("la remise de 119.01 dépasse le total des lignes (119.00) !")))
        << why.toStdString();

    std::vector<TExchangeDocRec> file = soundInvoice();
    file.insert(file.end(), bound.begin(), bound.end());
    file.insert(file.end(), above.begin(), above.end());
    const QString path = docFile(QStringLiteral("trois.ndx"), file);
    useReceiver();
    const qint64 before = scalar("SELECT COUNT(*) FROM FENT");
    const QString question = QStringLiteral(
        "La pièce N° 000022 du fichier est refusée :\rEnregistrement n° 5 (pièce N° "
        "000022), champ Montant remise : la remise de 119.01 dépasse le total des "
        "lignes (119.00) !\r\rImporter les 2 autres pièces du fichier, sans "
        "celle-ci ?");
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "yes" : "no");
        TfrmImpFromNardex frm;
        showSalesImport(frm);
        {
            ModalScript dialogs({pickFile(path)});
            MsgBoxScript boxes({answer});
            frm.btnImport->click();
            ASSERT_FALSE(boxes.texts().isEmpty());
            EXPECT_EQ(boxes.texts().first(), question);
        }
        if (answer == mrNo) {
            EXPECT_FALSE(frm.btnApply->isEnabled());
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before);
            continue;
        }
        // The preview holds the two others, at their amount to pay.
        ASSERT_EQ(frm.myTV->topLevelItemCount(), 2);
        EXPECT_TRUE(frm.myTV->topLevelItem(1)->text(0).startsWith(QStringLiteral("000021")));
        EXPECT_TRUE(frm.myTV->topLevelItem(1)->text(0).contains(QStringLiteral("           1.00 -  ")))
            << frm.myTV->topLevelItem(1)->text(0).toStdString();
        {
            MsgBoxScript boxes({mrYes});
            frm.btnApply->click();
            EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("2 pièce(s) importée(s)")))
                << boxes.texts().join('|').toStdString();
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT"), before + 2);
        EXPECT_EQ(text(QStringLiteral("SELECT (MTHT + MTTVA - MTREMISE) || '' FROM FENT WHERE ID_FACT=%1")
                           .arg(frm.ImportedId)),
                  QStringLiteral("1.00"));
    }
}

// The file does not tell a counter sale: the import tells it as the upgrade
// tells an earlier dossier's, by the counter customer and the stored totals.
TEST_F(ExchangeTest, ImportedCounterSalesKeepTheirTaxInclusiveLines) {
    useReceiver();
    struct Case {
        const char* what;
        qint64 party;
        const char* partyName;
        const char *ht, *tva, *pu;
        int expected;
    } cases[] = {
        // 975.80 tax included: 820.00 + 155.80
        {"a counter sale", 950, "VENTE AU COMPTOIR", "820.00", "155.80", "975.80", 1},
        // typed in the invoice editor for the counter customer: its HT is its lines' amount
        {"an invoice of the counter customer", 950, "VENTE AU COMPTOIR", "975.80", "185.40", "975.80", 0},
        {"another customer's invoice", 951, "ALPHA", "820.00", "155.80", "975.80", 0},
    };
    // Each alone, then all in one file: a batch tells each of its own.
    std::vector<TExchangeDocRec> file;
    std::vector<qint64> expected;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        TExchangeDocRec h;
        h.Kind = "V";
        h.PartyId = cs.party;
        h.PartyName = QString::fromLatin1(cs.partyName);
        h.MP = 0;
        h.Avoir = 1;
        h.MtHt = Money::fromString(QString::fromLatin1(cs.ht));
        h.MtTva = Money::fromString(QString::fromLatin1(cs.tva));
        TExchangeDocRec l;
        l.Kind = "V";
        l.RecType = 1;
        l.Num = 1;
        l.Desig = QStringLiteral("HUILE 5L");
        l.FamLibelle = QStringLiteral("Huiles");
        l.Qte = Money(1);
        l.PrixVente = Money::fromString(QString::fromLatin1(cs.pu));
        l.Tva = Money(19);
        l.Ctl = "1";
        l.Avoir = 1;
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), {h, l}, out);
        ASSERT_EQ(out.count, 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT PRIX_TTC FROM FENT WHERE ID_FACT = %1").arg(out.lastId)), cs.expected);
        file.push_back(h);
        file.push_back(l);
        expected.push_back(cs.expected);
    }
    ImportOutcome out;
    ImportDocuments(*dm, *ExchangeKindOf("V"), file, out);
    ASSERT_EQ(out.count, int(std::size(cases)));
    std::vector<qint64> flags;
    for (qint64 id = out.lastId - out.count + 1; id <= out.lastId; ++id)
        flags.push_back(scalar(QStringLiteral("SELECT PRIX_TTC FROM FENT WHERE ID_FACT = %1").arg(id)));
    EXPECT_EQ(flags, expected);
}

namespace {

// Documents of a kind in a dossier, written by the engine: `count` headers
// (numbers 1..count, dates through 2020, parties 700..706) with 0 to 4 lines
// each, stored from the last number to the first: an article with a barcode,
// one without, a free text and an article since deleted.
void fillDocuments(fb::Connection& c, const ExchangeKind& k, int count) {
    const QString kind = Str(k.kind);
    const bool customer = !k.supplier;
    QString headCols = QStringLiteral("ID_FACT, NOFACT, DFACT, %1, MTHT, MTTVA")
                           .arg(customer ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR"));
    QString headVals = QStringLiteral(
                           ":I, LPAD(:I, %1, '0'), DATEADD(DAY, MOD(:I, 300), DATE '2020-01-01'), "
                           "700 + MOD(:I, 7), 1000 + :I, 19 * MOD(:I, 11)")
                           .arg(k.numberWidth);
    if (kind != "L") {
        headCols += QStringLiteral(", MTREMISE, MTTMB");
        headVals += QStringLiteral(", MOD(:I, 3), MOD(:I, 5) * 1.5");
    } else {
        headCols += QStringLiteral(", MT_TH");
        headVals += QStringLiteral(", MOD(:I, 2)");
    }
    if (kind == "V" || kind == "H") {
        headCols += QStringLiteral(", AVOIR, MP, BNQ, CHQ");
        headVals += QStringLiteral(", IIF(MOD(:I, 9) = 0, -1, 1), MOD(:I, 4), 'BNQ' || MOD(:I, 3), 'C' || :I");
    }
    if (kind == "V") {
        headCols += QStringLiteral(", MT_VERSE");
        headVals += QStringLiteral(", MOD(:I, 2) * 50");
    }
    QString lineCols = QStringLiteral("ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, AVOIR, CTL, DESIG, TX_HUILE");
    QString lineVals = QStringLiteral(
        ":I, :N, DECODE(MOD(:I + :N, 4), 0, 501, 1, 502, 2, -1, 9000 + MOD(:I, 3)), :N + MOD(:I, 7) * 0.25, "
        "10 + :N, IIF(MOD(:N, 2) = 0, 9, 19), 1, IIF(MOD(:I + :N, 4) = 2, '2', '1'), "
        "DECODE(MOD(:I + :N, 4), 2, 'Texte ' || MOD(:I, 13), 3, 'Disparu ' || MOD(:I, 3), ''), 0.5 * MOD(:N, 2)");
    if (kind != "L") {
        lineCols += QStringLiteral(", REMISE");
        lineVals += QStringLiteral(", MOD(:N, 3)");
    }
    if (kind == "V" || kind == "H") {
        lineCols += QStringLiteral(", ID_DEPOT");
        lineVals += QStringLiteral(", IIF(MOD(:N, 3) = 0, NULL, 1)");
    }
    const QString headers = Str(k.headerTable), lines = Str(k.lineTable);
    sqltest::exec(c,
                  QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; DECLARE N INTEGER; BEGIN "
                                 "WHILE (I >= 1) DO BEGIN INSERT INTO %2 (%3) VALUES (%4); N = MOD(:I, 5); "
                                 "WHILE (N >= 1) DO BEGIN INSERT INTO %5 (%6) VALUES (%7); N = N - 1; END "
                                 "I = I - 1; END END")
                      .arg(count)
                      .arg(headers, headCols, headVals, lines, lineCols, lineVals));
    // Each header then states what its lines give, as its editor saves it:
    // the header's discount (where the kind has one) an amount beyond the
    // lines' own.
    const TotalsStrategy rule = LineTableTotals(lines);
    std::map<qint64, std::vector<TotalsLine>> byDocument;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT ID_FACT, QTE, P_UNIT, %1, TVA, TX_HUILE FROM %2 ORDER BY ID_FACT, NUM")
                        .arg(kind != "L" ? QStringLiteral("REMISE") : QStringLiteral("0"), lines));
        for (q.Open(); !q.Eof(); q.Next())
            byDocument[q.FieldByIndex(0).AsInteger()].push_back(
                {q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal(), q.FieldByIndex(3).AsDecimal(),
                 q.FieldByIndex(4).AsDecimal(), q.FieldByIndex(5).AsDecimal()});
    }
    fb::Query u(
        c,
        QStringLiteral("UPDATE %1 SET MTHT = :HT, MTTVA = :TVA%2 WHERE ID_FACT = :ID")
            .arg(headers,
                 kind == "L" ? QStringLiteral(", MT_TH = :TH") : QStringLiteral(", MTREMISE = :REM, MT_TH = :TH")));
    for (qint64 id = 1; id <= count; ++id) {
        TotalsInput in;
        in.strategy = rule;
        in.lines = byDocument[id];
        // A document without lines takes no discount: it would turn it over.
        if (rule.documentDiscount && !in.lines.empty()) {
            in.discount = Money(id % 3);
            in.discountAsAmount = true;
        }
        const DocTotalsValue t = DocTotals(in);
        u.ParamByName(QStringLiteral("HT")).AsDecimal(t.amountHT);
        u.ParamByName(QStringLiteral("TVA")).AsDecimal(t.amountTVA);
        u.ParamByName(QStringLiteral("TH")).AsDecimal(t.oilTax);
        if (kind != "L") u.ParamByName(QStringLiteral("REM")).AsDecimal(t.discount);
        u.ParamByName(QStringLiteral("ID")).AsInteger(id);
        u.ExecSQL();
    }
    c.Commit();
}

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24));
}

// Every row of a query, every field as text, one line each.
QByteArray rowsText(fb::Connection& c, const QString& sql) {
    QByteArray out;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            out +=
                (q.FieldByIndex(i).IsNull() ? QStringLiteral("<null>") : q.FieldByIndex(i).AsString()).toUtf8() + '|';
        out += '\n';
    }
    return out;
}

} // namespace

// Many documents: the files the export writes and the rows the import writes
// are the ones they were when each document was read and written on its own
// (their digests were taken then; the sales and purchase lines since in this
// dossier's depot, whatever depot id the file names). A failure in the second thousand of
// documents keeps the thousand and more before it.
TEST_F(ExchangeTest, ManyDocumentsGiveTheSameFileAndTheSameRowsAsBefore) {
    fb::Connection& s = sender.conn();
    senderArticles();
    rows::Article(s, 502, QStringLiteral("Sucre 1kg"),
                  {{"P_HA", "60"},
                   {"P_VENTE", "75"},
                   {"UM", "Kg"},
                   {"ID_FAM", sqltest::scalar(s, "SELECT ID_FAM FROM FFAM WHERE LIBELLE='Boissons'")}});
    for (int p = 700; p < 707; ++p) {
        rows::Client(s, p, QStringLiteral("Client %1").arg(p));
        rows::Supplier(s, p, QStringLiteral("Fournisseur %1").arg(p));
    }
    struct Kind {
        const char* kind;
        int count;
        const char* fileDigest;
        const char* rowsDigest;
    };
    const Kind kinds[] = {
        {"V", 1100, "e5b2d45c42038a100cbb66c2", "7e5d6540dd0ca5ddff3c7b32"},
        {"L", 450, "a64f13a2301d24eaf9640bb8", "b26b75910c6fd48a4aed7f8e"},
        {"H", 450, "57382b450ab4a3042f7e3bc4", "01304e1747dd35aa4439753f"},
    };
    std::map<QString, std::vector<TExchangeDocRec>> files;
    for (const Kind& kd : kinds) {
        SCOPED_TRACE(kd.kind);
        const ExchangeKind& k = *ExchangeKindOf(QLatin1String(kd.kind));
        fillDocuments(s, k, kd.count);
        std::vector<qint64> ids;
        for (int i = kd.count; i >= 1; --i) ids.push_back(i);
        const QString file = dir.filePath(Str(k.kind) + QStringLiteral(".ndx"));
        useSender();
        ASSERT_EQ(WriteExchangeFile(c(), Str(k.kind), ids, file, false), kd.count);
        const QByteArray bytes = bytesOf(file);
        EXPECT_EQ(digest(bytes), QLatin1String(kd.fileDigest));
        QString err;
        ASSERT_TRUE(ReadDocFile(bytes, files[Str(k.kind)], &err)) << err.toStdString();
    }
    // Documents far apart are read by their list of ids rather than by their
    // range: the same records as each document exported alone.
    {
        const QString far = dir.filePath(QStringLiteral("far.ndx")), one = dir.filePath(QStringLiteral("one.ndx"));
        ASSERT_EQ(WriteExchangeFile(c(), QStringLiteral("V"), {3, 1097, 12, 950}, far, false), 4);
        QByteArray alone;
        for (const qint64 id : {1097, 950, 12, 3}) { // by number, greatest first
            ASSERT_EQ(WriteExchangeFile(c(), QStringLiteral("V"), {id}, one, false), 1);
            alone += bytesOf(one);
        }
        EXPECT_EQ(bytesOf(far), alone);
        EXPECT_GT(alone.size(), 4 * 464);
    }
    useReceiver();
    rows::Client(c(), 700, QStringLiteral("Client connu"));
    rows::Supplier(c(), 701, QStringLiteral("Fournisseur connu"));
    // The articles the sender has deleted since, known here by their
    // designations: their lines name no family to create them under.
    for (int a = 0; a < 3; ++a) rows::Article(c(), 8000 + a, QStringLiteral("Disparu %1").arg(a));
    const qint64 lastArticle = scalar("SELECT MAX(ID_ART) FROM FART");
    const qint64 lastFamily = scalar("SELECT COALESCE(MAX(ID_FAM), 0) FROM FFAM");
    const qint64 lastPayment = scalar("SELECT COALESCE(MAX(ID_VCR), 0) FROM FVCR");
    for (const Kind& kd : kinds) {
        SCOPED_TRACE(kd.kind);
        const ExchangeKind& k = *ExchangeKindOf(QLatin1String(kd.kind));
        const QString headers = Str(k.headerTable), lines = Str(k.lineTable);
        const qint64 lastDoc = scalar("SELECT COALESCE(MAX(ID_FACT), 0) FROM " + headers);
        ImportOutcome out;
        {
            // The parties known here under another name: booked to them.
            MsgBoxScript box({}, mrYes);
            ImportDocuments(*dm, k, files[Str(k.kind)], out);
        }
        EXPECT_EQ(out.count, kd.count);
        const QString party = k.supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT");
        const QString kind = Str(k.kind);
        QString headCols = QStringLiteral("ID_FACT, NOFACT, %1, MTHT, MTTVA, NB, USERID").arg(party);
        if (kind != "L") headCols += QStringLiteral(", MTREMISE, MTTMB");
        if (kind != "C") headCols += QStringLiteral(", MT_TH");
        if (kind == "V" || kind == "H") headCols += QStringLiteral(", AVOIR, MP, BNQ, CHQ");
        if (kind == "V") headCols += QStringLiteral(", MT_VERSE, PRIX_TTC");
        QByteArray all = rowsText(c(),
                                  QStringLiteral("SELECT %1 FROM %2 WHERE ID_FACT > %3 ORDER BY ID_FACT")
                                      .arg(headCols, headers)
                                      .arg(lastDoc));
        all += rowsText(
            c(),
            QStringLiteral("SELECT * FROM %1 WHERE ID_FACT > %2 ORDER BY ID_FACT, NUM, DESIG").arg(lines).arg(lastDoc));
        EXPECT_EQ(digest(all), QLatin1String(kd.rowsDigest));
    }
    QByteArray created =
        rowsText(c(),
                 QStringLiteral("SELECT ID_VCR, ID_CLIENT, ID, LIBELLE, MONTANT, CHQ, USERID FROM FVCR WHERE "
                                "ID_VCR > %1 ORDER BY ID_VCR")
                     .arg(lastPayment));
    created += rowsText(c(),
                        QStringLiteral("SELECT ID_ART, CODE_B, REF, DESIG, UM, ID_FAM, P_HA, P_VENTE, COND, "
                                       "EMBALLAGE, TVA, ID_USER FROM FART WHERE ID_ART > %1 ORDER BY ID_ART")
                            .arg(lastArticle));
    created += rowsText(
        c(), QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM WHERE ID_FAM > %1 ORDER BY ID_FAM").arg(lastFamily));
    created += rowsText(c(),
                        QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL WHERE ID_CLIENT BETWEEN 700 AND 706 "
                                       "ORDER BY 1"));
    created += rowsText(c(),
                        QStringLiteral("SELECT ID_FOUR, NOM FROM FFR WHERE ID_FOUR BETWEEN 700 AND 706 "
                                       "ORDER BY 1"));
    EXPECT_EQ(digest(created), QLatin1String("2f6367f0f18d1940cd2393da"));

    // A failure in the second thousand: the documents before it stay, the
    // failing one leaves nothing.
    const qint64 before = scalar("SELECT COUNT(*) FROM FENT");
    const qint64 paymentsBefore = scalar("SELECT COUNT(*) FROM FVCR");
    SetImportDocumentHook([](int document) {
        if (document == 1050) throw fb::Error(QStringLiteral("panne simulée"));
    });
    ImportOutcome out;
    {
        MsgBoxScript box({}, mrYes);
        EXPECT_THROW(ImportDocuments(*dm, *ExchangeKindOf("V"), files["V"], out), fb::Error);
    }
    EXPECT_EQ(out.count, 1050);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT") - before, 1050);
    // The last one kept has its lines: those of the file's document 1049.
    int doc = -1;
    qint64 linesOf1049 = 0;
    for (const TExchangeDocRec& r : files["V"]) {
        if (r.RecType == 0)
            ++doc;
        else if (doc == 1049)
            ++linesOf1049;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT = %1").arg(out.lastId)), linesOf1049);
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(NOFACT) FROM FENT WHERE ID_FACT = %1").arg(out.lastId)), out.lastNumber);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT WHERE ID_FACT > " + QString::number(out.lastId)), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM FVCR") - paymentsBefore, 0);

    // The delivery notes' lines have no key: two lines of one number go in
    // the order they were stored.
    useSender();
    rows::Header(s, "FENT_L", 5000, "05000", QDate(2020, 5, 5), {{"ID_CLIENT", 700}, {"MTHT", "1"}, {"MTTVA", "0"}});
    for (const char* desig : {"Premier", "Second", "Troisième"})
        rows::Line(s, "FDET_L", 5000, 1, -1, "1", "1", {{"DESIG", desig}});
    const QString file = dir.filePath(QStringLiteral("ties.ndx"));
    ASSERT_EQ(WriteExchangeFile(c(), QStringLiteral("L"), {5000}, file, false), 1);
    std::vector<TExchangeDocRec> ties;
    QString err;
    ASSERT_TRUE(ReadDocFile(bytesOf(file), ties, &err)) << err.toStdString();
    ASSERT_EQ(ties.size(), 4u);
    EXPECT_EQ(ties[1].Desig, "Premier");
    EXPECT_EQ(ties[2].Desig, "Second");
    EXPECT_EQ(ties[3].Desig, "Troisième");
}

// A document the engine refuses in the middle of a large file (two lines of
// one number): the batch holding it is written again document by document,
// so the documents before it all stay, it leaves nothing of itself, and the
// window's end message names it by its place in the file.
TEST_F(ExchangeTest, ARefusedDocumentAmongManyKeepsEveryOneBeforeItAndIsNamed) {
    constexpr int kDocuments = 1500, kBad = 1234; // the bad one in the second batch
    std::vector<TExchangeDocRec> recs;
    for (int d = 0; d < kDocuments; ++d) {
        TExchangeDocRec h;
        h.Kind = "V";
        h.NoFact = QString::number(d + 1);
        h.PartyId = d == kBad ? 9999 : 900 + d % 5; // the bad one's customer is its own
        h.PartyName = QStringLiteral("Client %1").arg(h.PartyId);
        h.MP = 0;
        h.Avoir = 1;
        h.MtHt = Money(100 + d);
        recs.push_back(h);
        for (int n = 1; n <= 2; ++n) {
            TExchangeDocRec l;
            l.Kind = "V";
            l.RecType = 1;
            l.Num = d == kBad ? 1 : n;
            l.Desig = d == kBad ? QStringLiteral("Article du refusé %1").arg(n) : QStringLiteral("Article %1").arg(n);
            l.FamLibelle = QStringLiteral("Divers");
            l.Qte = Money(1);
            l.PrixVente = Money(n == 1 ? 50 : 50 + d); // the header's 100 + d
            l.Ctl = "1";
            l.Avoir = 1;
            recs.push_back(l);
        }
    }
    const QString file = docFile(QStringLiteral("grand.ndx"), recs);
    useReceiver();
    const qint64 lastDoc = scalar("SELECT COALESCE(MAX(ID_FACT), 0) FROM FENT");
    const qint64 paymentsBefore = scalar("SELECT COUNT(*) FROM FVCR");
    TfrmImpFromNardex frm;
    showSalesImport(frm);
    {
        ModalScript dialogs({pickFile(file)});
        MsgBoxScript boxes;
        frm.btnImport->click();
        ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    QStringList texts;
    {
        MsgBoxScript boxes({mrYes});
        frm.btnApply->click();
        texts = boxes.texts();
    }
    ASSERT_FALSE(texts.isEmpty());
    const QString told = texts.last();
    EXPECT_TRUE(told.contains(QStringLiteral("pièce n° %1 du fichier").arg(kBad + 1))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("%1 pièce(s) importée(s) ; l'importation s'est arrêtée").arg(kBad)))
        << told.toStdString();

    // Every document before it, with its lines and payment row, numbered on.
    const QString mine = QStringLiteral(" WHERE ID_FACT > %1").arg(lastDoc);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT" + mine), kBad);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET" + mine), 2 * kBad);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NOFACT) FROM FENT" + mine), kBad);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FVCR") - paymentsBefore, kBad);
    EXPECT_EQ(scalar("SELECT SUM(MTHT) FROM FENT" + mine), qint64(kBad) * 100 + qint64(kBad) * (kBad - 1) / 2);
    EXPECT_EQ(frm.ImportedId, scalar("SELECT MAX(ID_FACT) FROM FENT"));
    // Nothing of the refused one: neither its customer nor its articles.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = 9999"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART WHERE DESIG STARTING 'Article du refus'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT WHERE MTHT = " + QString::number(100 + kBad)), 0);
}

// The article of a line: by its barcode, else (no barcode, or one the dossier
// does not hold) by its designation; where two articles share the key, the
// first in storage order. The import reads only the keys of its file when the
// dossier holds many more articles, the whole table otherwise: both give the
// same articles, also once a deleted article's place was taken by a newer one
// (storage order no longer the order of the ids).
TEST_F(ExchangeTest, ALineFindsTheFirstStoredArticleOfItsCodeOrDesignation) {
    useReceiver();
    receiver.conn().Commit();
    const QString code = QStringLiteral("DUP-6130000"), same = QStringLiteral("Même désignation");
    rows::Article(c(), 9000, QStringLiteral("Autre article"), {{"CODE_B", "AUTRE-1"}});
    rows::Article(c(), 9001, QStringLiteral("Doublon A"), {{"CODE_B", code}});
    rows::Article(c(), 9002, QStringLiteral("Doublon B"), {{"CODE_B", code}});
    rows::Article(c(), 9003, same, {{"CODE_B", QVariant()}});
    rows::Article(c(), 9004, same, {{"CODE_B", ""}});
    c().Commit();

    // One document: a line by the shared code, one without a code, one whose
    // code is unknown (its designation with a trailing blank).
    std::vector<TExchangeDocRec> recs;
    TExchangeDocRec h;
    h.Kind = "V";
    h.NoFact = "1";
    h.PartyId = 900;
    h.PartyName = QStringLiteral("Client 900");
    h.MP = 0;
    h.Avoir = 1;
    h.MtHt = Money(300);
    recs.push_back(h);
    const std::pair<QString, QString> keys[] = {
        {code, QStringLiteral("Autre nom")}, {QString(), same}, {QStringLiteral("INCONNU-1"), same + QLatin1Char(' ')}};
    int num = 0;
    for (const auto& [codeB, desig] : keys) {
        TExchangeDocRec l;
        l.Kind = "V";
        l.RecType = 1;
        l.Num = ++num;
        l.CodeB = codeB;
        l.Desig = desig;
        l.Qte = Money(1);
        l.PrixVente = Money(100);
        l.Ctl = "1";
        l.Avoir = 1;
        recs.push_back(l);
    }
    const qint64 articles = scalar("SELECT COUNT(*) FROM FART");
    // The articles of the imported lines, the import reading the file's keys
    // (the generator tells of many articles) or the whole table (few).
    auto picks = [&](qint64 generator) {
        sqltest::exec(c(), QStringLiteral("ALTER SEQUENCE GEN_ID_ART RESTART WITH %1").arg(generator));
        c().Commit();
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), recs, out);
        EXPECT_EQ(out.count, 1);
        std::vector<qint64> ids;
        fb::Query q(c(), QStringLiteral("SELECT ID_ART FROM FDET WHERE ID_FACT = %1 ORDER BY NUM").arg(out.lastId));
        for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.FieldByIndex(0).AsInteger());
        c().Commit();
        return ids;
    };
    // Each key's first article in a full scan of the table.
    auto firstStored = [&](const QString& where) {
        fb::Query q(c(),
                    QStringLiteral("SELECT ID_ART FROM FART WHERE ") + where + QStringLiteral(" PLAN (FART NATURAL)"));
        q.Open();
        const qint64 id = q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
        c().Commit();
        return id;
    };
    const std::vector<qint64> before{9001, 9003, 9003};
    EXPECT_EQ(picks(1000000), before);
    EXPECT_EQ(picks(0), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles); // none created

    // The first of each key deleted; once its record is gone, a newer article
    // of the same key takes its place, ahead of the older one left. (The
    // engine does not give the page's first places to a new record again: an
    // article of other keys holds the first.)
    struct Replaced {
        qint64 gone, newer;
        QString desig;
        QVariant code;
    };
    for (const Replaced& r :
         {Replaced{9001, 9005, QStringLiteral("Doublon E"), code}, Replaced{9003, 9006, same, QVariant()}}) {
        const qint64 gone = r.gone;
        sqltest::exec(c(), QStringLiteral("DELETE FROM FART WHERE ID_ART = %1").arg(gone));
        c().Commit();
        // Read again, the deleted record is collected and its place freed.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FART WHERE ID_ART = %1").arg(gone)), 0);
        EXPECT_GT(scalar("SELECT COUNT(*) FROM FART"), 0);
        rows::Article(c(), r.newer, r.desig, {{"CODE_B", r.code}});
        c().Commit();
    }
    ASSERT_EQ(firstStored(QStringLiteral("CODE_B = '%1'").arg(code)), 9005);
    ASSERT_EQ(firstStored(QStringLiteral("DESIG = '%1'").arg(same)), 9006);
    const std::vector<qint64> after{9005, 9006, 9006};
    EXPECT_EQ(picks(1000000), after);
    EXPECT_EQ(picks(0), after);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FART"), articles);
}

// The texts of many documents reach the engine as the bytes of its code page:
// stored exactly as given (accents, the euro sign, blanks beyond the column
// left out); a character the code page lacks is refused at its document as the
// engine refuses it, the documents before it kept.
TEST_F(ExchangeTest, TextsOfManyDocumentsAreStoredAsGivenAndACharacterTheCodePageLacksIsRefused) {
    useReceiver();
    const QString kept = QStringLiteral("Crème brûlée à 5 € « œuf »");
    auto file = [&](const QString& badCheque) {
        std::vector<TExchangeDocRec> recs;
        for (int d = 0; d < 4; ++d) {
            TExchangeDocRec h;
            h.Kind = "V";
            h.NoFact = QString::number(d + 1);
            h.PartyId = 900;
            h.PartyName = QStringLiteral("Client 900");
            h.MP = 1;
            h.Bnq = QStringLiteral("Société Générale");
            h.Chq = d == 2 ? badCheque : QStringLiteral("Nº 12");
            h.Avoir = 1;
            h.MtHt = Money(100);
            recs.push_back(h);
            TExchangeDocRec l;
            l.Kind = "V";
            l.RecType = 1;
            l.Num = 1;
            l.Desig = kept + QString(250, QLatin1Char(' '));
            l.FamLibelle = QStringLiteral("Pâtisserie");
            l.Qte = Money(1);
            l.PrixVente = Money(100);
            l.Ctl = "1";
            l.Avoir = 1;
            recs.push_back(l);
        }
        return recs;
    };
    {
        const qint64 lastDoc = scalar("SELECT COALESCE(MAX(ID_FACT), 0) FROM FENT");
        ImportOutcome out;
        ImportDocuments(*dm, *ExchangeKindOf("V"), file(QStringLiteral("Nº 12")), out);
        EXPECT_EQ(out.count, 4);
        const QString mine = QStringLiteral(" WHERE ID_FACT > %1").arg(lastDoc);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FDET" + mine + " AND DESIG = '" + kept + "'"), 4);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FENT" + mine + " AND BNQ = 'Société Générale' AND CHQ = 'Nº 12'"), 4);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM FVCR WHERE LIBELLE = 'Chq Société Générale N° Nº 12'"), 4);
    }
    for (const QString& bad : {QStringLiteral("Złoty"), QStringLiteral("N") + QChar(0x81) + QStringLiteral("1")}) {
        SCOPED_TRACE(bad.toStdString());
        // The engine itself refuses the text in the code page.
        {
            fb::Query q(c(), QStringLiteral("SELECT CAST(:T AS VARCHAR(20) CHARACTER SET WIN1252) FROM RDB$DATABASE"));
            q.ParamByName(QStringLiteral("T")).AsString(bad);
            EXPECT_THROW(q.Open(), fb::Error);
            c().Rollback();
        }
        const qint64 lastDoc = scalar("SELECT COALESCE(MAX(ID_FACT), 0) FROM FENT");
        ImportOutcome out;
        EXPECT_THROW(ImportDocuments(*dm, *ExchangeKindOf("V"), file(bad), out), fb::Error);
        EXPECT_EQ(out.count, 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT > %1").arg(lastDoc)), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT > %1").arg(lastDoc)), 2);
    }
}
