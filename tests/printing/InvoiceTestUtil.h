/*
 * Seeds a test dossier with one client and two articles, then writes invoices into it as one
 * header row in FENT and numbered rows in FDET. The fixture's set-up has to run first, because the
 * default header and line values point at the client and article it inserts. Totals are stored
 * exactly as the caller gives them and are not worked out from the lines. Each invoice is
 * committed before the call returns.
 */
#pragma once
// Invoices written straight into a test dossier for the layouts to print.
#include "PageReading.h"
#include <QDate>
#include <QDir>
#include <QString>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "report/PageModel.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

// The defaults describe an article line, so a test usually sets only desig. With a ctl other than
// "1", only ctl and desig reach the table, and the quantity, price and rate defaults are dropped.
struct InvoiceLine {
    QString ctl = QStringLiteral("1");
    QString desig;
    QString qte = QStringLiteral("1");
    QString pu = QStringLiteral("100");
    QString tva = QStringLiteral("19");
    QString remise = QStringLiteral("0");
    qint64 art = 9001;
    QString txHuile = QStringLiteral("0");
};

struct InvoiceHeader {
    // Empty: "000123" for invoice 1, else the id on six digits (numbers are unique).
    QString nofact;
    // Reaches the header only; the detail rows get a literal 1 in AVOIR whatever this holds.
    int avoir = 1;
    int mp = 0;
    qint64 client = 500;
    // Must be set by hand to agree with the lines: two lines at 100 still store MTHT 0 if this is
    // left alone.
    QString mtht = QStringLiteral("0"), mttva = QStringLiteral("0"), mtremise = QStringLiteral("0"),
            mttmb = QStringLiteral("0"), remise = QStringLiteral("0");
    QString bnq, chq, nb;
    int delai = 0;
    QDate dateEch;
};

class InvoiceDbTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        WorkingContext& wc = WC();
        // wc refers to the shared context, so these values are set again for each test and one
        // that changes them does not affect the next.
        wc.ExerciseYear = 2024;
        wc.AppVersion = QStringLiteral("1.0.0.1");
        wc.CompanyStatut = QStringLiteral("SARL NARDEX TEST");
        wc.CompanyActivity = QStringLiteral("Commerce de gros");
        wc.CompanyAddress = QStringLiteral("12 rue des Oliviers");
        wc.CompanyCity = QStringLiteral("Blida");
        wc.DocNumberSuffix.clear();
        wc.UsePack = false;
        wc.PrintPackOnSlip = true;
        wc.PrintIntegerQty = false;
        wc.PrintVertLines = true;
        wc.AmountDecimals = 2;
        wc.DossierSettingsDir = testHome() + QStringLiteral("D01/");
        // Creates missing parent folders too, and succeeds if the folder already exists.
        QDir().mkpath(wc.DossierSettingsDir);
        exec(
            "INSERT INTO FCL (ID_CLIENT, NOM, ADR, ID_WIL, RC, MF, AI, NIS, ACTIVITE) VALUES "
            "(500, 'SARL CLIENT UN', '5 avenue de l''ALN', 9, '09/00-1234567B11', '000912345678901', '09123456789', "
            "'', "
            "'Alimentation générale')");
        // A line does not take its rate from the article: one on 9002, whose TVA is 9, still
        // stores 19 unless its tva is set.
        exec(
            "INSERT INTO FART (ID_ART, DESIG, COND, POIDS, UM, TVA) VALUES (9001, 'Huile de table 5L', 12, 2.5, 'U', "
            "19)");
        exec("INSERT INTO FART (ID_ART, DESIG, COND, POIDS, UM, TVA) VALUES (9002, 'Sucre 1kg', 0, 1, 'KG', 9)");
        conn().Commit();
        openDataModule();
    }
    // Decodes as UTF-8 to keep accents such as those in 'générale'. This overload hides the base
    // one, so a QString argument needs the qualified name.
    void exec(const char* sql) { SessionFixture::exec(QString::fromUtf8(sql)); }

    // The id is the caller's choice and comes back unchanged. An empty lines vector writes a
    // header alone.
    qint64 addInvoice(qint64 id, const InvoiceHeader& h, const std::vector<InvoiceLine>& lines) {
        fb::Query q(
            conn(),
            QStringLiteral(
                "INSERT INTO FENT (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MP, BNQ, CHQ, AVOIR, REMISE, MTHT, "
                "MTTVA, MTREMISE, MTTMB, NB, DELAI_PMT, DATE_ECH) VALUES (:ID, :NO, :D, :H, :CL, :MP, :BNQ, "
                ":CHQ, :AV, :REM, :HT, :TVA, :MTREM, :TMB, :NB, :DELAI, :ECH)"));
        q.ParamByName("ID").AsInteger(id);
        // Id 42 gives "000042"; an id longer than six digits is kept whole.
        const QString no = !h.nofact.isEmpty() ? h.nofact
            : id == 1                          ? QStringLiteral("000123")
                                               : QString::number(id).rightJustified(6, QLatin1Char('0'));
        q.ParamByName("NO").AsString(no);
        q.ParamByName("D").AsDate(QDate(2024, 3, 15));
        q.ParamByName("H").AsTime(QTime(10, 30));
        q.ParamByName("CL").AsInteger(h.client);
        q.ParamByName("MP").AsInteger(h.mp);
        q.ParamByName("BNQ").AsString(h.bnq);
        q.ParamByName("CHQ").AsString(h.chq);
        q.ParamByName("AV").AsInteger(h.avoir);
        q.ParamByName("REM").AsDecimal(Money::fromString(h.remise));
        q.ParamByName("HT").AsDecimal(Money::fromString(h.mtht));
        q.ParamByName("TVA").AsDecimal(Money::fromString(h.mttva));
        q.ParamByName("MTREM").AsDecimal(Money::fromString(h.mtremise));
        q.ParamByName("TMB").AsDecimal(Money::fromString(h.mttmb));
        q.ParamByName("NB").AsString(h.nb);
        q.ParamByName("DELAI").AsInteger(h.delai);
        q.ParamByName("ECH").AsDate(h.dateEch);
        q.ExecSQL();
        // NUM follows the vector's order from 1, counting non-article lines too.
        int num = 1;
        for (const InvoiceLine& l : lines) {
            fb::Query d(conn(),
                        QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, "
                                       "AVOIR, CTL, TX_HUILE) VALUES (:ID, :NUM, :ART, :DESIG, :QTE, :PU, :TVA, "
                                       ":REM, 1, :CTL, :TH)"));
            d.ParamByName("ID").AsInteger(id);
            d.ParamByName("NUM").AsInteger(num++);
            // A sub-total line with ctl "5", for instance, gets a null article and null figures
            // but keeps its text and its place.
            const bool article = l.ctl == QLatin1String("1");
            if (article)
                d.ParamByName("ART").AsInteger(l.art);
            else
                d.ParamByName("ART").SetNull();
            d.ParamByName("DESIG").AsString(l.desig);
            if (article) {
                d.ParamByName("QTE").AsDecimal(Money::fromString(l.qte));
                d.ParamByName("PU").AsDecimal(Money::fromString(l.pu));
                d.ParamByName("TVA").AsDecimal(Money::fromString(l.tva));
                d.ParamByName("REM").AsDecimal(Money::fromString(l.remise));
                d.ParamByName("TH").AsDecimal(Money::fromString(l.txHuile));
            } else {
                for (const char* n : {"QTE", "PU", "TVA", "REM", "TH"}) d.ParamByName(n).SetNull();
            }
            // An empty ctl is stored as NULL rather than as an empty string, which leaves a row
            // with text only.
            if (l.ctl.isEmpty())
                d.ParamByName("CTL").SetNull();
            else
                d.ParamByName("CTL").AsString(l.ctl);
            d.ExecSQL();
        }
        conn().Commit();
        return id;
    }
};

// Articles at 100 each, numbered designations.
inline std::vector<InvoiceLine> ArticleLines(int n) {
    std::vector<InvoiceLine> v;
    // For n = 3 the lines come to 300 before tax, which the header must be given separately. Zero
    // or a negative n returns an empty vector.
    for (int i = 1; i <= n; ++i) {
        InvoiceLine l;
        l.desig = QStringLiteral("Article %1").arg(i);
        v.push_back(l);
    }
    return v;
}
