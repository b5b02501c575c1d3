#pragma once
#include "PageReading.h"
// A small dossier for the label and slip layouts: articles with short and long
// codes, references and prices of each size class, a customer and a supplier,
// two depots, a shelf board, a transfer and a pending one, a packaging note of
// each side, a cash and a cheque payment.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"
#include "printing/RptLayout.h"
#include "report/PageModel.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

class LabelDbTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2024;
        wc.AppVersion = QStringLiteral("1.0.0.1");
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.CompanyAddress = QStringLiteral("12 rue des Oliviers");
        wc.CompanyCity = QStringLiteral("Blida");
        wc.CompanyRIB = QStringLiteral("001 00123 0123456789 12");
        wc.AmountDecimals = 2;
        wc.PrintIntegerQty = false;
        wc.PrintOldBalance = false;
        wc.BarcodeWithPrice = true;
        wc.BarcodeWithDesignation = true;
        wc.LabelWidth = 42.0;
        wc.LabelHeight = 27.5;
        wc.LabelTop = 8;
        wc.LabelLeft = 6;
        // articles: id, code, designation, reference, price, VAT, oil tax, pack, in the basket
        exec(
            "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, TVA, TX_HUILE, COND, TO_EXPORT) VALUES "
            "(1, '6130000000015', 'Huile de table 5L', 'HT-5', 100, 19, 5, 10, 1)");
        exec(
            "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, TVA, TX_HUILE, COND, TO_EXPORT) VALUES "
            "(2, '01234567890128', 'Café moulu 250g', 'CM-250', 9999.99, 9, 0, 12, 1)");
        exec(
            "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, TVA, TX_HUILE, COND, TO_EXPORT) VALUES "
            "(3, 'ABC123', 'Réfrigérateur combiné deux portes très grande capacité avec distributeur d''eau', "
            "'RF-2P', 10000, 19, 0, 0, 0)");
        exec(
            "INSERT INTO FART (ID_ART, CODE_B, DESIG, REF, P_VENTE, TVA, TX_HUILE, COND, TO_EXPORT) VALUES "
            "(4, '', 'Chambre froide', 'CF-1', 1000000, 19, 0, NULL, 1)");
        exec("INSERT INTO FCL (ID_CLIENT, NOM, OLDSOLDE) VALUES (500, 'SARL CLIENT UN', 11900)");
        exec("INSERT INTO FFR (ID_FOUR, NOM) VALUES (700, 'ETS FOURNISSEUR')");
        exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'Dépôt central')");
        exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'Magasin Blida')");
        // board 30: cell 1 and cell 9 hold articles, cell 20 an article that no longer exists
        exec("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (30, 1, 1)");
        exec("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (30, 9, 3)");
        exec("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (30, 20, 999)");
        // transfer 40 and pending transfer 41
        exec(
            "INSERT INTO FENT_TR (ID_FACT, NOFACT, DFACT, HFACT, ID_DEPOT_SRC, ID_DEPOT_DST, NB) VALUES "
            "(40, '000012', '2024-03-15', '10:30:00', 1, 2, 'Livrer avant midi')");
        exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (40, 2, 2, 3)");
        exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (40, 1, 1, 25)");
        exec("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, QTE) VALUES (40, 3, 4, 7)");
        exec(
            "INSERT INTO FENT_TR_ATT (ID_FACT, NOFACT, DFACT, HFACT, ID_DEPOT_SRC, ID_DEPOT_DST, NB) VALUES "
            "(41, '000003', '2024-03-16', '08:00:00', 2, 1, '')");
        exec("INSERT INTO FDET_TR_ATT (ID_FACT, NUM, ID_ART, QTE) VALUES (41, 1, 3, 4)");
        exec("INSERT INTO FDET_TR_ATT (ID_FACT, NUM, ID_ART, QTE) VALUES (41, 2, 1, 30)");
        // packaging: types in their print order, a customer note and a supplier note
        exec("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (1, 2, 'Caisse plastique')");
        exec("INSERT INTO FEMB (ID_EMB, NO_ORD, LIBELLE) VALUES (2, 1, 'Palette bois')");
        // the insert trigger numbers packaging types: give them known ids
        exec("UPDATE FEMB SET ID_EMB = 1 WHERE LIBELLE = 'Caisse plastique'");
        exec("UPDATE FEMB SET ID_EMB = 2 WHERE LIBELLE = 'Palette bois'");
        exec("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, NOFACT) VALUES (50, 500, '2024-03-15', '00007')");
        exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (50, 1, 12)");
        exec("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (50, 2, 3)");
        exec(
            "INSERT INTO FENT_EMB_FR (ID_FACT, ID_FOUR, ANNEE, DFACT, NOFACT) VALUES (51, 700, 2024, '2024-03-18', "
            "'00003')");
        exec("INSERT INTO FDET_EMB_FR (ID_FACT, ID_EMB, QTE) VALUES (51, 1, 40)");
        // payments of customer 500
        exec(
            "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ) VALUES "
            "(60, 500, '2024-03-15', '10:00:00', 1500, 0)");
        exec(
            "INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, MONTANT, CHQ, BNQ, NO_CHQ, TIREUR) VALUES "
            "(61, 500, '2024-03-16', '11:15:00', 2500.50, 1, 'BNA Blida', '1234567', 'M. AMRANI')");
        conn().Commit();
        openDataModule(true);
    }
    void exec(const char* sql) { SessionFixture::exec(QString::fromUtf8(sql)); }

    // A setting of [INSTALLATION] in the program's NARDEX.INI.
    static void setInstallation(const QString& key, const QString& value) {
        IniFile(ProgramIniFile()).WriteString(QStringLiteral("INSTALLATION"), key, value);
    }
};

// --- reading the page model (PageReading.h) ---
namespace labeltest {

// Page size of a PDF's first page in millimetres (pdfinfo), or an empty size.
inline QSizeF PdfPageSizeMm(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(20000)) return {};
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Page size:"))) continue;
        const QStringList w = line.simplified().split(QLatin1Char(' '));
        // "Page size: 158.77 x 103.94 pts"
        if (w.size() >= 5) return QSizeF(w[2].toDouble() * 25.4 / 72, w[4].toDouble() * 25.4 / 72);
    }
    return {};
}

} // namespace labeltest
