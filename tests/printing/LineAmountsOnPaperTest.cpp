// Every printed document against its stored totals: the lines are written as
// the line dialogs write them, the header's totals are stored as the editors
// store them, and the paper's line amounts must add up to the printed totals,
// which must be the stored ones.
#include <gtest/gtest.h>
#include <span>
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"
#include "printing/DocNote.h"
#include "printing/URptFact.h"
#include "printing/URptFact_Avoir_F.h"
#include "report/Report.h"
#include "InvoiceTestUtil.h"

using namespace report;

namespace {

// Lines whose discounted unit price has more than two decimals (prices and
// quantities are stored to the cent).
struct PaperLine {
    qint64 art;
    const char *qte, *pu, *remise, *tva;
};
const PaperLine kLines[] = {
    {9001, "3", "3.35", "10", "19"}, // 3 x 3.01 = 9.03 net, where the exact product gives 9.045
    {9002, "7", "12.35", "33.33", "9"}, // 8.23 x 7 = 57.61, where the exact product gives 57.63
    {9001, "-2", "4.99", "15", "19"}, // a returned line
    {9002, "1.5", "0.99", "12.5", "9"},
};

struct Kind {
    const char* name;
    const char* layout; // registered class name
    const char* header;
    const char* lines;
    const char* kind; // the line dialogs' DocKind
    const char* party; // ID_CLIENT or ID_FOUR
    bool paymentMode; // the header has MP (and a document discount, REMISE)
    bool gross; // the header keeps the gross HT and a separate discount
    const char* side = ""; // financial credit note: "C" or "F"
};

// The amount an item prints, read back.
Money printedAmount(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return Money::fromString(t);
}

class LineAmountsOnPaperTest : public InvoiceDbTest {
protected:
    void SetUp() override {
        InvoiceDbTest::SetUp();
        exec("INSERT INTO FFR (ID_FOUR, NOM, ADR, ID_WIL) VALUES (600, 'FOURNISSEUR DEUX', 'Zone industrielle', 9)");
        exec("INSERT INTO FDEPOT (ID_DEPOT, LIBELLE) VALUES (1, 'Zeralda')");
        exec("UPDATE FDEPOT SET ID_DEPOT=1 WHERE LIBELLE='Zeralda'");
        conn().Commit();
    }

    // The document's header, its lines through the line dialogs' writer, then
    // its totals as its editor computes and stores them.
    void writeDocument(const Kind& k, qint64 id, const QString& documentDiscount,
                       std::span<const PaperLine> lines = kLines) {
        const QString ent = QString::fromLatin1(k.header), det = QString::fromLatin1(k.lines);
        QString cols = QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, ") + QString::fromLatin1(k.party);
        QString vals = QStringLiteral(":ID, :NO, :D, :H, :P");
        if (k.paymentMode) {
            cols += QStringLiteral(", MP, REMISE");
            vals += QStringLiteral(", 2, :REM");
        }
        if (ent == QLatin1String("FENT") || ent == QLatin1String("FENT_H")) {
            cols += QStringLiteral(", AVOIR");
            vals += QStringLiteral(", 1");
        }
        fb::Query h(conn(),
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ent, cols, vals)); // names from the cases
        h.ParamByName("ID").AsInteger(id);
        h.ParamByName("NO").AsString(QString::number(id).rightJustified(5, QLatin1Char('0')));
        h.ParamByName("D").AsDate(QDate(2024, 3, 15));
        h.ParamByName("H").AsTime(QTime(10, 30));
        h.ParamByName("P").AsInteger(QLatin1String(k.party) == QLatin1String("ID_FOUR") ? 600 : 500);
        if (k.paymentMode) h.ParamByName("REM").AsDecimal(Money::fromString(documentDiscount));
        h.ExecSQL();
        conn().Commit();
        for (const PaperLine& l : lines) {
            doc::LineWrite w;
            w.kind = QString::fromLatin1(k.kind);
            w.table = det;
            w.idFact = id;
            w.idArt = l.art;
            // a customer's financial credit note holds its lines negative, as its window writes them
            w.qte = Money::fromString(QString::fromLatin1(l.qte)) * Money(ent == QLatin1String("FENT_AF") ? -1 : 1);
            w.pUnit = Money::fromString(QString::fromLatin1(l.pu));
            w.remise = Money::fromString(QString::fromLatin1(l.remise));
            w.tva = Money::fromString(QString::fromLatin1(l.tva));
            w.idDepot = 1;
            ASSERT_TRUE(doc::WriteLine(w).ok);
        }
        // the editor's totals: the lines as stored, the kind's strategy, its header update
        TotalsInput in;
        in.strategy = LineTableTotals(det);
        in.discount = k.paymentMode ? Money::fromString(documentDiscount) : Money();
        in.paymentMode = k.paymentMode ? 2 : -1;
        in.stamp = WC().Stamp();
        fb::Query q(conn(),
                    QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA FROM %1 WHERE ID_FACT=:ID AND CTL='1' "
                                   "ORDER BY NUM")
                        .arg(det));
        q.ParamByName("ID").AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next())
            in.lines.push_back(TotalsLine{q.FieldByName("QTE").AsDecimal(), q.FieldByName("P_UNIT").AsDecimal(),
                                          q.FieldByName("REMISE").AsDecimal(), q.FieldByName("TVA").AsDecimal(),
                                          Money()});
        q.Close();
        const DocTotalsValue t = DocTotals(in);
        const TotalsStrategy& s = in.strategy;
        const bool full = s.lineDiscounts || s.documentDiscount || s.stampDuty;
        fb::Query u(conn(),
                    QStringLiteral("UPDATE %1 SET MTHT=:MTHT, MTTVA=:MTTVA, MT_TH=:MT_TH%2 WHERE ID_FACT=:ID")
                        .arg(ent, full ? QStringLiteral(", MTTMB=:MTTMB, MTREMISE=:MTREMISE") : QString()));
        u.ParamByName("MTHT").AsDecimal(t.amountHT);
        u.ParamByName("MTTVA").AsDecimal(t.amountTVA);
        u.ParamByName("MT_TH").AsDecimal(t.oilTax);
        if (full) {
            u.ParamByName("MTTMB").AsDecimal(t.stampDuty);
            u.ParamByName("MTREMISE").AsDecimal(t.discount);
        }
        u.ParamByName("ID").AsInteger(id);
        u.ExecSQL();
        conn().Commit();
    }

    Money stored(const Kind& k, qint64 id, const char* column) {
        fb::Query q(conn(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE ID_FACT=:ID")
                        .arg(QString::fromLatin1(column), QString::fromLatin1(k.header)));
        q.ParamByName("ID").AsInteger(id);
        q.Open();
        return q.FieldByName(QString::fromLatin1(column)).AsDecimal();
    }

    // The layout of the kind, on document id, with its totals printed.
    std::unique_ptr<TRptLayout> layoutFor(const Kind& k, qint64 id) {
        std::unique_ptr<TRptLayout> l = CreateLayout(QString::fromLatin1(k.layout));
        if (auto* f = dynamic_cast<TfrmRptFact*>(l.get())) {
            f->IdFact = id;
        } else if (auto* n = dynamic_cast<TDocNoteLayout*>(l.get())) {
            n->IdFact = id;
            n->PrintTotals = true;
            if (auto* c = dynamic_cast<TfrmRptFact_Avoir_F*>(n)) c->Side = QString::fromLatin1(k.side);
        }
        return l;
    }
};

const Kind kKinds[] = {
    {"delivery note", "TfrmRptBL", "FENT_L", "FDET_L", "L", "ID_CLIENT", false, false},
    {"delivery note, references", "TfrmRptBL_Ref", "FENT_L", "FDET_L", "L", "ID_CLIENT", false, false},
    {"sales invoice", "TfrmRptFact", "FENT", "FDET", "V", "ID_CLIENT", true, true},
    {"sales invoice, references", "TfrmRptFact_Ref", "FENT", "FDET", "V", "ID_CLIENT", true, true},
    {"pro-forma", "TfrmRptFactProf", "FENT_P", "FDET_P", "P", "ID_CLIENT", true, true},
    {"customer financial credit note", "TfrmRptFact_Avoir_F", "FENT_AF", "FDET_AF", "P", "ID_CLIENT", true, true, "C"},
    {"supplier financial credit note", "TfrmRptFact_Avoir_F", "FENT_AF_FR", "FDET_AF_FR", "C", "ID_FOUR", true, true,
     "F"},
    {"purchase invoice", "TfrmRptFact_HA", "FENT_H", "FDET_H", "H", "ID_FOUR", true, true},
};

} // namespace

// The customer order, the order proposal, the purchase order and the pro-forma
// request print order forms without amounts: nothing there to add up.
TEST_F(LineAmountsOnPaperTest, LinesAddUpToThePrintedTotalsWhichAreTheStoredOnes) {
    qint64 id = 0;
    for (const Kind& k : kKinds) {
        Money linesWithoutDocumentDiscount;
        for (const char* discount : {"0", "5"}) {
            if (!k.paymentMode && QLatin1String(discount) != QLatin1String("0")) continue;
            SCOPED_TRACE(std::string(k.name) + ", document discount " + discount);
            writeDocument(k, ++id, QString::fromLatin1(discount));
            std::unique_ptr<TRptLayout> l = layoutFor(k, id);
            ASSERT_TRUE(l);
            const ReportPages pages = l->Pages();
            ASSERT_FALSE(pages.pages.empty());
            const Page& last = pages.pages.back();

            Money sum;
            int count = 0;
            for (const Page& p : pages.pages)
                for (const Item* i : p.allNamed(QStringLiteral("dbTotal"))) {
                    sum += printedAmount(i->text);
                    ++count;
                }
            ASSERT_EQ(count, int(std::size(kLines)));
            const Money ht = stored(k, id, "MTHT");
            Money discountTotal;
            if (k.gross) {
                // Each line prints its amount after its own discount, as the grid
                // shows it; the header keeps the gross HT and the discounts apart.
                // "Total H.T" is what the lines print, the discount row the
                // document's own, down to the stored net.
                discountTotal = stored(k, id, "MTREMISE");
                EXPECT_FALSE(discountTotal.isZero()); // the line discounts at least
                EXPECT_EQ(printedAmount(TextOf(last, "vHT")), sum);
                const Money own = sum - (ht - discountTotal);
                EXPECT_EQ(printedAmount(TextOf(last, "vRemise")), -own);
                EXPECT_EQ(printedAmount(TextOf(last, "vNet")), own.isZero() ? Money() : ht - discountTotal);
                if (QLatin1String(discount) == QLatin1String("0")) {
                    // without a document discount the lines add up to the net HT
                    EXPECT_EQ(sum, ht - discountTotal);
                    linesWithoutDocumentDiscount = sum;
                } else {
                    // the document discount is not spread over the lines
                    EXPECT_EQ(sum, linesWithoutDocumentDiscount);
                    EXPECT_LT((ht - discountTotal).abs(), sum.abs());
                }
            } else {
                // the lines add up to the printed HT, and that is the stored one
                EXPECT_EQ(printedAmount(TextOf(last, "vHT")), ht);
                EXPECT_EQ(sum, ht);
            }
            const Money total = ht - discountTotal + stored(k, id, "MTTVA") + stored(k, id, "MT_TH") +
                (k.gross ? stored(k, id, "MTTMB") : Money());
            // a customer's credit note prints what it gives
            EXPECT_EQ(printedAmount(TextOf(last, "vAPayer")),
                      QLatin1String(k.header) == QLatin1String("FENT_AF") ? Money() - total : total);
        }
    }
}

// The delivery note's amounts on paper, against the grid's figures: each line
// is QTE x the net unit price P_UNIT x (100 - REMISE)/100 cut to the cent, cut
// to the cent, as on the invoice made of the note, and a sub-total line prints
// the sum of the amounts printed above it.
TEST_F(LineAmountsOnPaperTest, DeliveryNotePrintsTheGridsLineAmountsAndSubTotals) {
    const Kind& k = kKinds[0];
    writeDocument(k, 1, QStringLiteral("0"));
    exec("INSERT INTO FDET_L (ID_FACT, NUM, ID_ART, DESIG, CTL) VALUES (1, 50, 0, 'Sous-total', '5')");
    conn().Commit();
    std::unique_ptr<TRptLayout> l = layoutFor(k, 1);
    const ReportPages pages = l->Pages();
    QStringList amounts;
    for (const Page& p : pages.pages)
        for (const Item* i : p.allNamed(QStringLiteral("dbTotal"))) amounts << i->text.trimmed();
    EXPECT_EQ(amounts, (QStringList{"9.03", "57.61", "-8.48", "1.29", "59.45"}));
    EXPECT_EQ(stored(k, 1, "MTHT"), Money::fromString(QStringLiteral("59.45")));
}

// A weighed article keeps its grams in a dossier at two decimals: every paper
// prints the quantity it multiplies, so that quantity x price reads as the
// amount beside it (5.94 x 27.54 would print 163.67 for 163.59).
TEST_F(LineAmountsOnPaperTest, AWeighedQuantityPrintsEveryDecimalItHolds) {
    WC().AmountDecimals = 2;
    const PaperLine weighed[] = {{9001, "5.943", "27.54", "0", "19"}};
    qint64 id = 100;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        writeDocument(k, ++id, QStringLiteral("0"), weighed);
        std::unique_ptr<TRptLayout> l = layoutFor(k, id);
        ASSERT_TRUE(l);
        QStringList quantities, amounts;
        for (const Page& p : l->Pages().pages) {
            for (const Item* i : p.allNamed(QStringLiteral("dbQte"))) quantities << i->text.trimmed();
            for (const Item* i : p.allNamed(QStringLiteral("dbTotal"))) amounts << i->text.trimmed().remove('-');
        }
        ASSERT_EQ(quantities.size(), 1);
        EXPECT_EQ(QString(quantities[0]).remove('-'), QStringLiteral("5.943"));
        EXPECT_EQ(amounts, QStringList{QStringLiteral("163.67")});
    }
}
