// Every delivery note, invoice variant and warehouse paper renders to PDF from
// the command line for a document id, without a dialog.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "printing/RptLayout.h"
#include "support/PdfFiles.h"
#include "support/TestEnv.h"
#include "test_bl_fixture.h"

TEST_F(PapersDbTest, EveryLayoutWritesItsPdfWithoutAskingAnything) {
    InvoiceHeader h;
    h.mtht = "340";
    h.mttva = "64.60";
    addInvoice(1, h, {Art("Huile", "2", "150"), TextLine("Livraison"), Art("Sucre", "2", "20", 9002)});
    setDepot(1, 1, 1);
    setDepot(1, 3, 2);
    addNote(2, {Art("Huile", "2", "150")}, "300", "57");
    // Each row is one command: layout class, document id and name=value settings, with a text its
    // PDF must contain. Id 1 is the invoice and id 2 the delivery note, so TfrmRptBL run on 1 is
    // given HeaderTable=FENT and DetailTable=FDET to read the invoice instead. PrintDate=0 settles
    // in advance the question the Quorel invoice would otherwise ask. The "2 Lignes" of
    // TfrmRptBon_Chrg_Tkt counts the two article lines and not the text line between them.
    struct Case {
        const char* layout;
        const char* id;
        const char* expected;
        QStringList extra;
    } cases[] = {
        {"TfrmRptFact_Ref", "1", "DOIT", {}},
        {"TfrmRptFact_CB", "1", "6130000000011", {}},
        {"TfrmRptFact_TTC", "1", "Total T.T.C", {}},
        {"TfrmRptFact_Quorel", "1", "Nom/R.S", {"PrintDate=0"}},
        {"TfrmRptFact_TTC_Quorel", "1", "CODE : 500", {}},
        {"TfrmRptPreImp_Quorel", "1", "SARL NARDEX TEST", {}},
        {"TfrmRptFact_Brunavel", "1", "Montant Total TTC", {}},
        {"TfrmRptBL", "2", "CODE : 500", {}},
        {"TfrmRptBL", "1", "Chauffeur", {"HeaderTable=FENT", "DetailTable=FDET", "WithSerials=1", "PrintTotals=0"}},
        {"TfrmRptBL_Ref", "2", "REF-HUILE", {}},
        {"TfrmRptBL_CB", "1", "6130000000011", {"HeaderTable=FENT", "DetailTable=FDET"}},
        {"TfrmRptBL_TTC", "2", "Total Hors Taxes", {}},
        {"TfrmRptBL_Sld", "1", "Reste à payer", {"HeaderTable=FENT", "DetailTable=FDET", "MtVerse=100"}},
        {"TfrmRptBL_Quorel", "2", "Nom/R.S", {}},
        {"TfrmRptBL_Brunavel", "2", "Montant Total TTC", {"HeaderTable=FENT_L", "DetailTable=FDET_L"}},
        {"TfrmRptBL_A5", "1", "000123/2024", {"PrintTotals=1"}},
        {"TfrmRptBon_Charge", "1", "Zeralda", {}},
        {"TfrmRptBon_Charge_A5", "1", "Annaba", {}},
        {"TfrmRptBon_Chrg_Tkt", "1", "2 Lignes", {}},
        {"TfrmRptList_Serie", "1", "SARL CLIENT UN", {}},
    };
    setDriver(1);
    QTemporaryDir dir;
    // Neither script is given an answer. Both stay in place over the good commands and are checked
    // after the loop, where a recorded message or dialog means that a command stopped to ask.
    MsgBoxScript msg;
    ModalScript modal;
    int n = 0;
    for (const Case& c : cases) {
        // The running number keeps the file names apart, as TfrmRptBL is printed twice.
        const QString file = dir.filePath(QStringLiteral("%1-%2.pdf").arg(QString::fromLatin1(c.layout)).arg(n++));
        QStringList args{QString::fromLatin1(c.layout), QString::fromLatin1(c.id), file};
        args += c.extra;
        QString message;
        EXPECT_EQ(RunPdfCommand(args, &message), 0) << c.layout << " " << message.toStdString();
        ASSERT_TRUE(QFile::exists(file)) << c.layout;
        EXPECT_TRUE(PdfText(file).contains(QString::fromUtf8(c.expected))) << c.layout;
        // With NARDEX_KEEP_PDF naming a folder, the PDFs are copied there before the temporary
        // directory is deleted at the end of the test. QFile::copy does not overwrite, so a file
        // already there stays as it was.
        if (qEnvironmentVariableIsSet("NARDEX_KEEP_PDF"))
            QFile::copy(file, qEnvironmentVariable("NARDEX_KEEP_PDF") + QLatin1Char('/') + QFileInfo(file).fileName());
    }
    EXPECT_TRUE(msg.calls.empty());
    EXPECT_TRUE(modal.shown.isEmpty());

    // Commands that must be refused: an id not stored, tables that are not known, a field the
    // layout does not have and a layout name that does not exist. Each returns 1 with its message
    // and leaves no file at the output path, which is the third argument.
    struct Bad {
        QStringList args;
        const char* message;
    } bad[] = {
        {{"TfrmRptBL", "999", dir.filePath("a.pdf")}, "Document introuvable : TfrmRptBL n° 999"},
        {{"TfrmRptBon_Charge", "999", dir.filePath("b.pdf")}, "Document introuvable : TfrmRptBon_Charge n° 999"},
        {{"TfrmRptBL", "2", dir.filePath("c.pdf"), "HeaderTable=FENT_P", "DetailTable=FDET_P"},
         "Erreur : Tables de document inconnues : FENT_P / FDET_P"},
        {{"TfrmRptFact_Ref", "1", dir.filePath("d.pdf"), "HeaderTable=FENT"},
         "Champ inconnu pour TfrmRptFact_Ref : HeaderTable"},
        {{"TfrmRptBL_Inconnu", "1", dir.filePath("e.pdf")}, "État inconnu : TfrmRptBL_Inconnu"},
    };
    for (const Bad& b : bad) {
        QString message;
        EXPECT_EQ(RunPdfCommand(b.args, &message), 1);
        EXPECT_EQ(message, QString::fromUtf8(b.message));
        EXPECT_FALSE(QFile::exists(b.args[2]));
    }
}
