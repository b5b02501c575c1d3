// After a change of lines the invoice editor reads only the lines the change
// touched (with the sub-total that sums them and the other lines of the same
// articles): the grid and the totals must show exactly what reading every
// line again shows, for a change, an addition, a deletion and the changes
// that reorder lines.
#include <QSignalSpy>
#include <QSpinBox>
#include <functional>
#include <QTest>
#include "core/UDM.h"
#include "fb/Query.h"
#include "sales/UFact.h"
#include "sales/UQte.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "test_doc_fixture.h"

using namespace salestest;

namespace {

class LineRefresh : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        rows::Article(conn(), 8, QStringLiteral("ARTICLE HUIT"), {{QStringLiteral("QT_ST"), 50}});
        addInvoice(1001, QStringLiteral("000001"), today());
        // Article 7 on lines 1 and 4, article 8 on lines 2 and 5, a sub-total
        // closing each group, a blank line last.
        addLine(QStringLiteral("FDET"), 1001, 1, "2", "1000");
        rows::Line(conn(), QStringLiteral("FDET"), 1001, 2, 8, QStringLiteral("3"), QStringLiteral("200"),
                   {{QStringLiteral("TVA"), QStringLiteral("9")}, {QStringLiteral("REMISE"), QStringLiteral("10")}});
        subTotal(3);
        addLine(QStringLiteral("FDET"), 1001, 4, "1", "30");
        rows::Line(conn(), QStringLiteral("FDET"), 1001, 5, 8, QStringLiteral("4"), QStringLiteral("15"),
                   {{QStringLiteral("TVA"), QStringLiteral("9")}});
        subTotal(6);
        exec(
            QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                           "VALUES (1001, 7, -1, '', 0, 0, 0, 0, 1, '')"));
    }
    void subTotal(int num) {
        exec(QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) "
                            "VALUES (1001, %1, -1, '            S/TOTAL', 0, 0, 0, 0, 0, '5')")
                 .arg(num));
    }
    std::unique_ptr<TFrmFact> open() {
        StoreSessionSettings(); // the settings the test gave the session
        auto w = std::make_unique<TFrmFact>();
        w->IdFact = 1001;
        w->show();
        return w;
    }
    // Every value of every row of the grid's model, as shown.
    static QStringList shown(TFrmFact& w) {
        UQueryModel* m = w.Grid->queryModel();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->fieldName(c) + '=' + m->displayText(r, c);
            rows << cells.join('|');
        }
        return rows;
    }
    static QStringList band(TFrmFact& w) {
        return {w.lblHTBrut->text(), w.lblRem->text(),    w.lblHT->text(),       w.lblTVA->text(),
                w.lblTTC->text(),    w.lblTimbre->text(), w.lblTotAPayer->text()};
    }
    // The grid and the totals band after a change, against every line read
    // again; the header's stored totals agree with the band.
    void expectAsReadAgain(TFrmFact& w, const char* what) {
        const QStringList rows = shown(w);
        const QStringList totals = band(w);
        // The totals kept across the change (the changed lines' shares taken
        // off and added again), against every line counted again.
        const DocTotalsValue kept = w.Totals;
        EXPECT_EQ(w.LineCount, rows.size()) << what;
        w.ReloadLines();
        w.ComputeTotals();
        EXPECT_EQ(rows, shown(w)) << what;
        EXPECT_EQ(totals, band(w)) << what;
        expectSameTotals(kept, w.Totals, what);
        EXPECT_EQ(
            text(QStringLiteral("SELECT MTHT || '|' || MTTVA || '|' || MTREMISE FROM FENT WHERE ID_FACT=1001")),
            QStringLiteral("%1|%2|%3")
                .arg(w.Totals.amountHT.toString(2), w.Totals.amountTVA.toString(2), w.Totals.discount.toString(2)))
            << what;
    }
    static void expectSameTotals(const DocTotalsValue& kept, const DocTotalsValue& full, const char* what) {
        EXPECT_EQ(kept.amountHT, full.amountHT) << what;
        EXPECT_EQ(kept.discount, full.discount) << what;
        EXPECT_EQ(kept.amountTVA, full.amountTVA) << what;
        EXPECT_EQ(kept.stampDuty, full.stampDuty) << what;
        EXPECT_EQ(kept.oilTax, full.oilTax) << what;
        EXPECT_EQ(kept.slotCount, full.slotCount) << what;
        for (int i = 0; i < std::min(kept.slotCount, full.slotCount); ++i) {
            EXPECT_EQ(kept.slots[size_t(i)].rate, full.slots[size_t(i)].rate) << what << ", slot " << i;
            EXPECT_EQ(kept.slots[size_t(i)].base, full.slots[size_t(i)].base) << what << ", slot " << i;
            EXPECT_EQ(kept.slots[size_t(i)].vat, full.slots[size_t(i)].vat) << what << ", slot " << i;
        }
    }
    // One line's columns changed in a line step, as a line command writes them.
    static void setLine(TFrmFact& w, int num, const QString& assignments) {
        w.RunLineStep([&] {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("UPDATE FDET SET %1 WHERE ID_FACT=1001 AND NUM=%2").arg(assignments).arg(num));
            q.ExecSQL();
            w.NoteChangedLines(num, num);
        });
    }
    int rowOf(TFrmFact& w, int num) {
        UQueryModel* m = w.Grid->queryModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->fieldValue(r, QStringLiteral("NUM")).toInt() == num) return r;
        return -1;
    }
};

TEST_F(LineRefresh, EachChangeShowsWhatReadingEveryLineShows) {
    auto w = open();
    ASSERT_EQ(w->LineCount, 7);
    UQueryModel* m = w->Grid->queryModel();
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);

    struct Case {
        const char* what;
        std::function<void()> change;
        bool patched = true; // only the touched lines are read (no reset of the grid's rows)
    };
    const Case cases[] = {
        {"quantity of line 1 (its sub-total and article 7's other line follow)",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 1));
             w->StepLineQuantity(1);
         }},
        {"a line added last, of article 8",
         [&] {
             w->RunLineStep([&] {
                 fb::Query q(DM()->NARDEX,
                             QStringLiteral("INSERT INTO FDET (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, "
                                            "AVOIR, CTL) VALUES (1001, 8, 8, 2, 40, 9, 0, 1, '1')"));
                 q.ExecSQL();
                 w->NoteChangedLines(8, 8);
             });
         }},
        {"line 2 deleted (the lines below move up)",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 2));
             MsgBoxScript box({mrYes});
             w->btnDelLineClick();
         }},
        {"line 3 moved up across the first sub-total",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 3));
             w->MoveLine(true);
         }},
        {"line 4 moved down below the second sub-total",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 4));
             w->MoveLine(false);
         }},
        {"a blank line at the top (every line moves down)",
         [&] {
             w->Grid->setCurrentRowIndex(0);
             w->InsertPseudoLine(DocumentEditor::PseudoKind::Blank);
         },
         false},
        {"a sub-total in the middle",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 3));
             w->InsertPseudoLine(DocumentEditor::PseudoKind::SubTotal);
         }},
        {"a price", [&] { setLine(*w, 2, QStringLiteral("P_UNIT=33.33")); }},
        {"a line discount", [&] { setLine(*w, 5, QStringLiteral("REMISE=12.5")); }},
        {"an oil tax", [&] { setLine(*w, 5, QStringLiteral("TX_HUILE=2.75")); }},
        {"the first line's rate to the other rate (the VAT slots change places)",
         [&] { setLine(*w, 2, QStringLiteral("TVA=9")); }},
        {"a rate of its own", [&] { setLine(*w, 6, QStringLiteral("TVA=7")); }},
    };
    for (const Case& c : cases) {
        resets.clear();
        c.change();
        // Only the touched lines were read: the grid was patched, not reset.
        if (c.patched) {
            EXPECT_EQ(resets.count(), 0) << c.what;
        }
        expectAsReadAgain(*w, c.what);
    }
    EXPECT_EQ(w->LineCount, 9);
}

TEST_F(LineRefresh, TaxInclusiveLinesKeepTheirTotalsAsTheCounterCountsThem) {
    exec(QStringLiteral("UPDATE FENT SET PRIX_TTC=1, MP=0 WHERE ID_FACT=1001"));
    WC().StampFormula = QStringLiteral("TTC*1/100");
    auto w = open();
    ASSERT_EQ(w->linePrices(), LinePrices::TaxInclusive);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a quantity",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 4));
             w->StepLineQuantity(1);
         }},
        {"a price with a discount", [&] { setLine(*w, 1, QStringLiteral("P_UNIT=10.05, REMISE=10")); }},
        {"a rate", [&] { setLine(*w, 1, QStringLiteral("TVA=9")); }},
        {"a line deleted",
         [&] {
             w->Grid->setCurrentRowIndex(rowOf(*w, 2));
             MsgBoxScript box({mrYes});
             w->btnDelLineClick();
         }},
    };
    for (const auto& [what, change] : cases) {
        change();
        expectAsReadAgain(*w, what);
    }
    EXPECT_GT(w->Totals.stampDuty, Money(0));
}

TEST_F(LineRefresh, ALineChangedThroughItsDialogShowsAsStored) {
    auto w = open();
    w->Grid->setCurrentRowIndex(rowOf(*w, 5));
    ModalScript modal({[](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        EXPECT_NE(q, nullptr);
        if (!q) return int(QDialog::Rejected);
        typeInto(q, QStringLiteral("edQte"), QStringLiteral("6"));
        q->cmbPrix->setEditText(QStringLiteral("17"));
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }});
    {
        MsgBoxScript box({}, mrYes);
        w->btnModifLineClick();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT QTE || '|' || P_UNIT FROM FDET WHERE ID_FACT=1001 AND NUM=5")),
              QStringLiteral("6.0000|17.00"));
    expectAsReadAgain(*w, "line 5 through the quantity dialog");
}

// A line typed in packs opens on its own number of packs: a step of the pack
// box moves the quantity by one pack from the line's, never back to one pack.
TEST_F(LineRefresh, ALineOpensOnItsPacks) {
    WC().UsePack = true;
    exec(QStringLiteral("UPDATE FART SET COND=2, EMBALLAGE='CARTON' WHERE ID_ART=8"));
    auto w = open();
    w->Grid->setCurrentRowIndex(rowOf(*w, 5)); // 4 units of article 8: two cartons
    int packs = -1;
    ModalScript modal({[&packs](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        EXPECT_NE(q, nullptr);
        if (!q) return int(QDialog::Rejected);
        packs = q->edNbPack->value();
        q->edNbPack->stepUp();
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }});
    {
        MsgBoxScript box({}, mrYes);
        w->btnModifLineClick();
    }
    EXPECT_EQ(packs, 2);
    EXPECT_EQ(text(QStringLiteral("SELECT QTE FROM FDET WHERE ID_FACT=1001 AND NUM=5")), QStringLiteral("6"));
}

TEST_F(LineRefresh, AChangeAfterASortShowsTheLinesInTheSortedOrder) {
    auto w = open();
    w->SortLinesByField(QStringLiteral("LIB_DESIG"));
    w->SortLinesByField(QStringLiteral("LIB_DESIG")); // descending
    w->Grid->setCurrentRowIndex(rowOf(*w, 2));
    w->StepLineQuantity(1);
    expectAsReadAgain(*w, "a quantity after a sort");
}

} // namespace
