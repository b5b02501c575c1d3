/*
 * Turns short descriptions of purchase documents into database rows that the layouts can then read
 * and print. A test fills in a header and a list of lines; the class inserts and commits the
 * header first, then passes the lines on to one shared routine that commits them in turn. SetUp
 * has to run before any of this, as the documents refer to its suppliers and to the counter
 * fixture's articles. Amounts are written as text and converted to Money when bound. Nothing adds
 * the lines up, so a test that checks totals must give the header matching amounts.
 */
#pragma once
// Purchase-side documents written straight into a test dossier: two suppliers
// (one with registration numbers and an opening balance, one without), purchase
// documents (FENT_H/FDET_H), purchase orders (FENT_C/FDET_C) and pro-forma
// requests (FENT_DP/FDET_DP), on top of the counter fixture's articles and driver.
#include "CounterTestUtil.h"

// One document line before it is stored. As the builders below show, ctl is "1" for an article,
// "2" for a text and "5" for a sub-total. A null qte, pu or tva becomes an SQL NULL. The pointers
// are not owned, so they should point to string literals or other text that outlives the insert.
struct DocLine {
    const char* ctl = "1";
    qint64 art = 9001;
    const char* desig = "";
    const char* qte = "1";
    const char* pu = "100";
    const char* tva = "19";
};

// The price comes last, so giving one means passing a designation too, if only "". The rate is
// fixed at 19; a test wanting another changes tva on the result.
inline DocLine ArtLine(qint64 art, const char* qte, const char* desig = "", const char* pu = "100") {
    // The values are matched by position and most fields are const char*, so reordering DocLine
    // would still compile but put values in the wrong columns.
    return DocLine{"1", art, desig, qte, pu, "19"};
}
inline DocLine PurchaseTextLine(const char* desig) { return DocLine{"2", 0, desig, nullptr, nullptr, nullptr}; }
inline DocLine SubTotalLine() { return DocLine{"5", 0, "", nullptr, nullptr, nullptr}; }

// avoir is 1 for an ordinary purchase and -1 for a credit note, whose amount the tests also enter
// as negative. The default supplier, 40, is the one with registration numbers and an opening
// balance.
struct PurchaseHeader {
    int avoir = 1;
    int mp = 0;
    qint64 four = 40;
    const char *mtht = "0", *mttva = "0", *mtremise = "0", *mttmb = "0", *mtverse = "0";
    const char* nb = "";
};

class PurchaseDbTest : public CounterDbTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the article updates below need its rows. An UPDATE
        // that matches no row changes nothing and reports no error.
        CounterDbTest::SetUp();
        exec(
            "INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL, MF, RC, AI, CODE_CLT, OLDSOLDE) VALUES (40, "
            "'SARL FOURNISSEUR NORD', '3 rue du Port', 9, '000911112222333', '09/00-7654321B12', '09111222333', "
            "'C-118', 500)");
        // MF, RC and AI are left out and so stay unset, which is the case where the invoice drops
        // their captions.
        exec("INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL, OLDSOLDE) VALUES (41, 'ETS SANS REGISTRE', '', NULL, 0)");
        exec("UPDATE FART SET REF = 'HT-5L' WHERE ID_ART = 9001");
        exec("UPDATE FART SET REF = 'SUC-1' WHERE ID_ART = 9002");
        conn().Commit();
    }

    // Stores the lines in list order, numbering NUM from 1. With prices false the statement has no
    // price, tax or discount columns, and pu and tva are ignored. AVOIR is written as 1 even under
    // a credit note's header. The table name is joined into the SQL because a parameter cannot
    // stand for a name, while the values are bound.
    void addLines(const char* table, qint64 id, const std::vector<DocLine>& lines, bool prices) {
        int num = 1;
        for (const DocLine& l : lines) {
            fb::Query d(conn(),
                        QStringLiteral("INSERT INTO ") + QString::fromLatin1(table) +
                            (prices ? QStringLiteral(" (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, "
                                                     "AVOIR, CTL) VALUES (:ID, :NUM, :ART, :DESIG, :QTE, :PU, "
                                                     ":TVA, 0, 1, :CTL)")
                                    : QStringLiteral(" (ID_FACT, NUM, ID_ART, DESIG, QTE, AVOIR, CTL) VALUES "
                                                     "(:ID, :NUM, :ART, :DESIG, :QTE, 1, :CTL)")));
            d.ParamByName("ID").AsInteger(id);
            d.ParamByName("NUM").AsInteger(num++);
            d.ParamByName("ART").AsInteger(l.art);
            d.ParamByName("DESIG").AsString(QString::fromUtf8(l.desig));
            if (l.qte)
                d.ParamByName("QTE").AsDecimal(Money::fromString(QString::fromLatin1(l.qte)));
            else
                d.ParamByName("QTE").SetNull();
            // PU and TVA exist as parameters only in the priced statement, so they are bound only
            // for that one.
            if (prices) {
                for (auto [n, v] : {std::pair{"PU", l.pu}, std::pair{"TVA", l.tva}})
                    if (v)
                        d.ParamByName(n).AsDecimal(Money::fromString(QString::fromLatin1(v)));
                    else
                        d.ParamByName(n).SetNull();
            }
            d.ParamByName("CTL").AsString(QString::fromLatin1(l.ctl));
            d.ExecSQL();
        }
        conn().Commit();
    }

    // A purchase document dated 15/03/2024 10:30, number "H" + its id.
    void addPurchase(qint64 id, const PurchaseHeader& h, const std::vector<DocLine>& lines) {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO FENT_H (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, MP, AVOIR, "
                                   "MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, MT_VERSE, NB) VALUES (:ID, :NO, :D, "
                                   ":H, :F, :MP, :AV, :HT, :TVA, :REM, :TMB, 0, :VERSE, :NB)"));
        q.ParamByName("ID").AsInteger(id);
        // Pads the id with zeros to five digits: 4 gives H00004. The year seen on the papers is
        // not stored here.
        q.ParamByName("NO").AsString(QStringLiteral("H%1").arg(id, 5, 10, QLatin1Char('0')));
        q.ParamByName("D").AsDate(QDate(2024, 3, 15));
        q.ParamByName("H").AsTime(QTime(10, 30));
        q.ParamByName("F").AsInteger(h.four);
        q.ParamByName("MP").AsInteger(h.mp);
        q.ParamByName("AV").AsInteger(h.avoir);
        auto m = [](const char* v) { return Money::fromString(QString::fromLatin1(v)); };
        q.ParamByName("HT").AsDecimal(m(h.mtht));
        q.ParamByName("TVA").AsDecimal(m(h.mttva));
        q.ParamByName("REM").AsDecimal(m(h.mtremise));
        q.ParamByName("TMB").AsDecimal(m(h.mttmb));
        q.ParamByName("VERSE").AsDecimal(m(h.mtverse));
        q.ParamByName("NB").AsString(QString::fromUtf8(h.nb));
        q.ExecSQL();
        conn().Commit();
        addLines("FDET_H", id, lines, true);
    }

    // A purchase order (FENT_C) or a pro-forma request (FENT_DP) dated 20/03/2024.
    void addOrder(const char* header, qint64 id, qint64 four, const std::vector<DocLine>& lines, const char* nb = "",
                  qint64 driver = 0, const char* truck = "") {
        // Only FENT_C has the driver and truck columns, so for any other header those two
        // arguments are dropped. The same flag picks the line table at the end, FDET_C or FDET_DP.
        const bool order = QLatin1String(header) == QLatin1String("FENT_C");
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO ") + QString::fromLatin1(header) +
                        (order ? QStringLiteral(" (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, NB, ID_CHAUF, "
                                                "MATRICULE) VALUES (:ID, :NO, :D, :H, :F, :NB, :CH, :MAT)")
                               : QStringLiteral(" (ID_FACT, NOFACT, DFACT, HFACT, ID_FOUR, NB) VALUES (:ID, "
                                                ":NO, :D, :H, :F, :NB)")));
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("NO").AsString(QString::number(id).rightJustified(5, QLatin1Char('0')));
        q.ParamByName("D").AsDate(QDate(2024, 3, 20));
        q.ParamByName("H").AsTime(QTime(9, 0));
        q.ParamByName("F").AsInteger(four);
        q.ParamByName("NB").AsString(QString::fromUtf8(nb));
        if (order) {
            q.ParamByName("CH").AsInteger(driver);
            q.ParamByName("MAT").AsString(QString::fromUtf8(truck));
        }
        q.ExecSQL();
        conn().Commit();
        addLines(order ? "FDET_C" : "FDET_DP", id, lines, false);
    }
};

// Alternates the two articles, starting with 9001, each with quantity 2 at the default price of
// 100. ArtLines(3) gives 9001, 9002, 9001.
inline std::vector<DocLine> ArtLines(int n) {
    std::vector<DocLine> v;
    for (int i = 0; i < n; ++i) v.push_back(ArtLine(i % 2 ? 9002 : 9001, "2"));
    return v;
}

// Every text an item of this name prints, page after page.
inline QStringList NamedTexts(const report::ReportPages& pages, const char* name) {
    QStringList l;
    for (const report::Page& p : pages.pages) l << TextsOf(p, name);
    return l;
}
