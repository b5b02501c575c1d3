/*
 * Stores documents straight in a chosen pair of header and line tables, so that a print test
 * starts from totals it sets itself. Three short methods pick the tables and the party column, and
 * addDoc does the work for them: it inserts the header, then the lines, and commits. Nothing is
 * computed from the lines, so a test whose paper compares rows with totals has to give figures
 * that agree. After printing, InSummary measures where a row stands below the summary's top rule.
 */
#pragma once
// Pro-formas (FENT_P/FDET_P) and financial credit notes of both sides
// (FENT_AF/FDET_AF for the customer, FENT_AF_FR/FDET_AF_FR for the supplier),
// on the papers fixture, plus two suppliers: with and without registration
// numbers.
#include "test_bl_fixture.h"

// Header amounts as decimal text, turned into Money when they are bound. They default to zero, so
// a test names just the ones its paper depends on.
struct ProfTotals {
    QString mtht = QStringLiteral("0"), mttva = QStringLiteral("0"), mtremise = QStringLiteral("0"),
            mttmb = QStringLiteral("0"), mtth = QStringLiteral("0");
    int mp = 0;
    // An empty nofact takes the document id padded to five digits: id 1 becomes 00001. modPmt and
    // valOffre are stored for a pro-forma and ignored for the credit notes.
    QString nofact, nb, bnq, chq, modPmt, valOffre;
};

class ProfDbTest : public PapersDbTest {
protected:
    void SetUp() override {
        PapersDbTest::SetUp();
        exec(
            "INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL, RC, MF, AI) VALUES (600, 'FOURNISSEUR DEUX', "
            "'Zone industrielle', 9, '16/00-7654321B12', '001616161616161', '16987654321')");
        exec("INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL) VALUES (601, 'ARTISAN TROIS', 'Route de Médéa', 9)");
        conn().Commit();
    }

    // One document: header table with its party column, and its lines.
    qint64 addDoc(const QString& ent, const QString& det, const char* partyCol, qint64 party, qint64 id,
                  const ProfTotals& t, const std::vector<InvoiceLine>& lines) {
        // The payment terms and the offer validity are columns of the pro-forma header alone. This
        // flag adds them to the column list and to the value list together, and must also guard
        // their binding below, or names and values no longer match. The party column is put into
        // the text because a column name cannot be a bound parameter.
        const bool proforma = ent == QLatin1String("FENT_P");
        fb::Query q(
            conn(),
            QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, HFACT, %2, MP, BNQ, CHQ, REMISE, MTHT, "
                           "MTTVA, MTREMISE, MTTMB, MT_TH, NB%3) VALUES (:ID, :NO, :D, :H, :P, :MP, :BNQ, "
                           ":CHQ, 0, :HT, :TVA, :REM, :TMB, :TH, :NB%4)")
                .arg(ent, QString::fromLatin1(partyCol), proforma ? QStringLiteral(", MOD_PMT, VAL_OFFRE") : QString(),
                     proforma ? QStringLiteral(", :MOD, :VAL") : QString()));
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("NO").AsString(t.nofact.isEmpty() ? QString::number(id).rightJustified(5, QLatin1Char('0'))
                                                        : t.nofact);
        // Fixed date and time: the tests expect 15/03/2024 and the year ending /24 after the
        // number.
        q.ParamByName("D").AsDate(QDate(2024, 3, 15));
        q.ParamByName("H").AsTime(QTime(10, 30));
        q.ParamByName("P").AsInteger(party);
        q.ParamByName("MP").AsInteger(t.mp);
        q.ParamByName("BNQ").AsString(t.bnq);
        q.ParamByName("CHQ").AsString(t.chq);
        q.ParamByName("HT").AsDecimal(Money::fromString(t.mtht));
        q.ParamByName("TVA").AsDecimal(Money::fromString(t.mttva));
        q.ParamByName("REM").AsDecimal(Money::fromString(t.mtremise));
        q.ParamByName("TMB").AsDecimal(Money::fromString(t.mttmb));
        q.ParamByName("TH").AsDecimal(Money::fromString(t.mtth));
        q.ParamByName("NB").AsString(t.nb);
        if (proforma) {
            q.ParamByName("MOD").AsString(t.modPmt);
            q.ParamByName("VAL").AsString(t.valOffre);
        }
        q.ExecSQL();
        // Numbers every stored line from 1, text and sub-total lines included, so NUM is not the
        // row number a paper prints.
        int num = 1;
        for (const InvoiceLine& l : lines) {
            fb::Query d(conn(),
                        QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, "
                                       "REMISE, CTL, TX_HUILE) VALUES (:ID, :NUM, :ART, :DESIG, :QTE, :PU, "
                                       ":TVA, :REM, :CTL, 0)")
                            .arg(det));
            d.ParamByName("ID").AsInteger(id);
            d.ParamByName("NUM").AsInteger(num++);
            // A ctl of 1 marks an article. Other lines get article 0 and NULL in quantity, price,
            // VAT and discount, whatever the InvoiceLine holds.
            const bool article = l.ctl == QLatin1String("1");
            d.ParamByName("ART").AsInteger(article ? l.art : 0);
            d.ParamByName("DESIG").AsString(l.desig);
            if (article) {
                d.ParamByName("QTE").AsDecimal(Money::fromString(l.qte));
                d.ParamByName("PU").AsDecimal(Money::fromString(l.pu));
                d.ParamByName("TVA").AsDecimal(Money::fromString(l.tva));
                d.ParamByName("REM").AsDecimal(Money::fromString(l.remise));
            } else {
                for (const char* n : {"QTE", "PU", "TVA", "REM"}) d.ParamByName(n).SetNull();
            }
            if (l.ctl.isEmpty())
                d.ParamByName("CTL").SetNull();
            else
                d.ParamByName("CTL").AsString(l.ctl);
            d.ExecSQL();
        }
        conn().Commit();
        return id;
    }
    qint64 addProforma(qint64 id, const ProfTotals& t, const std::vector<InvoiceLine>& lines) {
        return addDoc(QStringLiteral("FENT_P"), QStringLiteral("FDET_P"), "ID_CLIENT", 500, id, t, lines);
    }
    qint64 addCustomerCredit(qint64 id, const ProfTotals& t, const std::vector<InvoiceLine>& lines) {
        return addDoc(QStringLiteral("FENT_AF"), QStringLiteral("FDET_AF"), "ID_CLIENT", 500, id, t, lines);
    }
    qint64 addSupplierCredit(qint64 id, qint64 supplier, const ProfTotals& t, const std::vector<InvoiceLine>& lines) {
        return addDoc(QStringLiteral("FENT_AF_FR"), QStringLiteral("FDET_AF_FR"), "ID_FOUR", supplier, id, t, lines);
    }
};

// Offset of a summary item from the summary's top rule; -1 when absent.
inline double InSummary(const report::Page& p, const char* name) {
    const report::Item* top = p.findNamed(QStringLiteral("ruleSummary"));
    const report::Item* i = p.findNamed(QString::fromLatin1(name));
    // A missing rule gives -1 as well as a missing item, so an expected -1 means an absent row
    // only beside another row with a real offset.
    return (top && i) ? i->rect.top() - top->rect.top() : -1;
}
