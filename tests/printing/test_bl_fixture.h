/*
 * Prepares a database for the printing tests and gives them the means to write a document and read
 * back what was printed. SetUp extends the rows of the invoice fixture and commits; a test then
 * builds lines with Art, TextLine, SubTotal or Blank and hands them to addNote, which stores a
 * header and its lines under one id. Notes live in FENT_L/FDET_L, while setDepot and setDriver
 * update FDET and FENT, so those two need an invoice stored first. Once a form has produced its
 * pages, Has looks at a single page and AllNamed at the whole document.
 */
#pragma once
// A dossier for the delivery notes, invoice variants and warehouse papers: the
// invoice fixture's customer and articles, with references, barcodes and pack
// sizes, two depots, a driver and serial numbers, and delivery notes of
// FENT_L/FDET_L.
#include <QStringList>
#include "InvoiceTestUtil.h"
#include "report/Report.h"
#include "support/Rows.h"

class PapersDbTest : public InvoiceDbTest {
protected:
    void SetUp() override {
        // Comes first because the updates below need articles 9001 and 9002 to exist; an UPDATE
        // that matches no row simply changes nothing.
        InvoiceDbTest::SetUp();
        exec("UPDATE FART SET REF='REF-HUILE', CODE_B='6130000000011' WHERE ID_ART=9001");
        exec("UPDATE FART SET REF='REF-SUCRE', CODE_B='6130000000028', COND=4 WHERE ID_ART=9002");
        exec(
            "INSERT INTO FART (ID_ART, DESIG, COND, UM, TVA, REF, CODE_B) VALUES (9003, 'Farine 25kg', 0, 'SAC', 9, "
            "'REF-FARINE', '6130000000035')");
        exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'Zeralda')");
        exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (2, 'Annaba')");
        // ids come from the table's generator: give the depots known ones
        exec("UPDATE FDEPOT SET ID_DEPOT=1 WHERE LIBELLE='Zeralda'");
        exec("UPDATE FDEPOT SET ID_DEPOT=2 WHERE LIBELLE='Annaba'");
        exec("INSERT INTO FCHAUF (ID_CHAUF, NOM) VALUES (7, 'Karim Belaid')");
        conn().Commit();
    }

    // A delivery note of FENT_L/FDET_L.
    qint64 addNote(qint64 id, const std::vector<InvoiceLine>& lines, const QString& mtht = QStringLiteral("0"),
                   const QString& mttva = QStringLiteral("0"), const QString& mtth = QStringLiteral("0")) {
        // Customer and date are fixed and the totals are stored as given, not worked out from the
        // lines: a test that prints 2 x 150 has to pass 300 itself.
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO FENT_L (ID_FACT, NOFACT, DFACT, HFACT, ID_CLIENT, MTHT, MTTVA, "
                                   "MT_TH, NB) VALUES (:ID, :NO, :D, :H, 500, :HT, :TVA, :TH, '')"));
        q.ParamByName("ID").AsInteger(id);
        // Pads to six digits, so id 1 becomes 000001; a longer id is kept whole.
        q.ParamByName("NO").AsString(QString::number(id).rightJustified(6, QLatin1Char('0')));
        q.ParamByName("D").AsDate(QDate(2024, 3, 15));
        q.ParamByName("H").AsTime(QTime(10, 30));
        q.ParamByName("HT").AsDecimal(Money::fromString(mtht));
        q.ParamByName("TVA").AsDecimal(Money::fromString(mttva));
        q.ParamByName("TH").AsDecimal(Money::fromString(mtth));
        q.ExecSQL();
        int num = 1;
        for (const InvoiceLine& l : lines) {
            fb::Query d(conn(),
                        QStringLiteral("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, "
                                       "AVOIR, CTL) VALUES (:ID, :NUM, :ART, :DESIG, :QTE, :PU, :TVA, :REM, 1, :CTL)"));
            d.ParamByName("ID").AsInteger(id);
            d.ParamByName("NUM").AsInteger(num++);
            // Control code 1 marks an article line; other kinds get article 0 and, below, NULL for
            // quantity, price, VAT and discount.
            d.ParamByName("ART").AsInteger(l.ctl == QLatin1String("1") ? l.art : 0);
            d.ParamByName("DESIG").AsString(l.desig);
            if (l.ctl == QLatin1String("1")) {
                d.ParamByName("QTE").AsDecimal(Money::fromString(l.qte));
                d.ParamByName("PU").AsDecimal(Money::fromString(l.pu));
                d.ParamByName("TVA").AsDecimal(Money::fromString(l.tva));
                d.ParamByName("REM").AsDecimal(Money::fromString(l.remise));
            } else {
                for (const char* n : {"QTE", "PU", "TVA", "REM"}) d.ParamByName(n).SetNull();
            }
            // An empty code, as Blank() makes it, goes in as NULL rather than as an empty string.
            if (l.ctl.isEmpty())
                d.ParamByName("CTL").SetNull();
            else
                d.ParamByName("CTL").AsString(l.ctl);
            d.ExecSQL();
        }
        conn().Commit();
        return id;
    }
    void sql(const QString& s) {
        SessionFixture::exec(s);
        conn().Commit();
    }
    void setDepot(qint64 id, int num, int depot) {
        sql(QStringLiteral("UPDATE FDET SET ID_DEPOT=%1 WHERE ID_FACT=%2 AND NUM=%3").arg(depot).arg(id).arg(num));
    }
    // the driver's id comes from the table's generator
    void setDriver(qint64 id) {
        // MAX finds the driver added by SetUp as long as no other driver has a higher id.
        sql(QStringLiteral("UPDATE FENT SET ID_CHAUF=(SELECT MAX(ID_CHAUF) FROM FCHAUF) WHERE ID_FACT=%1").arg(id));
    }
    void addSerial(qint64 id, qint64 art, const QString& serial) { rows::Serial(conn(), id, 1, art, serial); }
};

// Leaves ctl at the default of InvoiceLine, which has to be 1 for addNote to store the article and
// its figures.
inline InvoiceLine Art(const char* desig, const char* qte = "1", const char* pu = "100", qint64 art = 9001) {
    InvoiceLine l;
    l.desig = QString::fromUtf8(desig);
    l.qte = QString::fromUtf8(qte);
    l.pu = QString::fromUtf8(pu);
    l.art = art;
    return l;
}
inline InvoiceLine TextLine(const char* t) { return InvoiceLine{QStringLiteral("2"), QString::fromUtf8(t)}; }
inline InvoiceLine SubTotal(const char* t) { return InvoiceLine{QStringLiteral("5"), QString::fromUtf8(t)}; }
inline InvoiceLine Blank() { return InvoiceLine{QString(), QString()}; }

// Every visible text of the named items, page after page.
inline QStringList AllNamed(const report::ReportPages& pages, const char* name) {
    QStringList out;
    for (const report::Page& p : pages.pages)
        for (const report::Item* i : p.allNamed(QString::fromLatin1(name))) out << i->text;
    return out;
}
// Answers for one page, so a test on totals has to pass the last page of a longer document.
inline bool Has(const report::Page& p, const char* name) { return p.findNamed(QString::fromLatin1(name)) != nullptr; }
