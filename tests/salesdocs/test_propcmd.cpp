// The order proposal editor: opening on the greatest number (or on nothing),
// new proposals numbered on their own with ids from the delivery notes'
// generator and no totals written, barcode scans merged per article, line
// numbers after a deletion and insertions, and the write right on the
// barcode entry.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include "sales/UQte_Code_B.h"
#include "salesdocs/UPropCmd.h"
#include "test_propcmd_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace propcmdtest;
using salestest::kDenied;

namespace {

// Adds nothing to the shared fixture; it only gives the editor's tests a suite name apart from the
// print tests, which derive from the same base.
class PropCmd : public PropCmdTest {};

// One scan in the barcode window: the code looked up, the quantity typed, OK.
void scan(TfrmQte_Code_B* w, const QString& code, const QString& qty) {
    w->edCode->setText(code);
    // A failed ASSERT leaves only this helper, not its caller, so the dialog script would go on
    // with its next scan.
    ASSERT_TRUE(w->LookUp()) << code.toStdString();
    w->edQte->setText(qty);
    ASSERT_TRUE(w->OkAction());
}

} // namespace

TEST_F(PropCmd, AnEmptyTableOpensOnNothingAndTheFirstProposalIsNumberOne) {
    WC().DefaultClientId = -1;
    // The ids expected below follow from this restart: 701 and 702 for the two proposals, then 703
    // for the direct call of GenId.
    exec(QStringLiteral("ALTER SEQUENCE GEN_ID_FENT_L RESTART WITH 700"));
    TfrmPropCmd w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Proposition de commande"));
    EXPECT_FALSE(w.hasDocument());
    EXPECT_EQ(w.EditState, QStringLiteral("B"));
    // isVisibleTo tells whether the panel itself was hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("pnlTotals"))->isVisibleTo(&w));
    // Both rounds use the same window, so the second number has to follow the proposal just saved,
    // not one read at opening.
    for (const char* expected : {"00001", "00002"}) {
        ModalScript modal; // the customer picker, cancelled
        w.btnNewClick();
        EXPECT_EQ(w.edNoFact->text(), QLatin1String(expected));
        w.edCdClient->setText(QStringLiteral("1"));
        w.edNB->setText(QStringLiteral("Urgent"));
        // The answer is queued before the save because the question comes up inside btnSaveClick.
        MsgBoxScript box({mrYes});
        ASSERT_TRUE(w.btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer la proposition ?")});
    }
    // A null in one of the five joined columns would make the row's text null and LIST would skip
    // it, so the match also shows that all five were stored.
    EXPECT_EQ(text(QStringLiteral("SELECT LIST(ID_FACT || ':' || NOFACT || ':' || ID_CLIENT || ':' || NB || ':' || "
                                  "USERID, ' ') FROM (SELECT * FROM FENT_PC ORDER BY ID_FACT)")),
              QStringLiteral("701:00001:1:Urgent:MANAGER 702:00002:1:Urgent:MANAGER"));
    // The delivery notes take their next id after the proposals'.
    EXPECT_EQ(DM()->GenId(QStringLiteral("GEN_ID_FENT_L")), 703);
    // A changed header is saved without any amount either.
    w.btnEditClick();
    w.edNB->setText(QStringLiteral("Livrer lundi"));
    MsgBoxScript box({mrYes});
    ASSERT_TRUE(w.btnSaveClick());
    // Nothing else was selected after the loop, so the edit lands on the last proposal saved, 702.
    EXPECT_EQ(text(QStringLiteral("SELECT NB FROM FENT_PC WHERE ID_FACT=702")), QStringLiteral("Livrer lundi"));
}

TEST_F(PropCmd, OpensOnTheGreatestNumberWhateverTheIds) {
    // Ids, numbers and order of insertion disagree on purpose: 00010 has the smallest id and is
    // neither the first nor the last row, so opening by id or by insertion would show another
    // proposal.
    proposal(900, QStringLiteral("00009"));
    proposal(800, QStringLiteral("00010"));
    proposal(950, QStringLiteral("00002"));
    line(800, 1, "1", article, "3");
    TfrmPropCmd w;
    w.show();
    EXPECT_EQ(w.IdFact, 800);
    EXPECT_EQ(w.edNoFact->text(), QStringLiteral("00010"));
    EXPECT_EQ(w.lClient->text(), QStringLiteral("CLIENT UN\nALGER")); // the address under the name
    EXPECT_EQ(w.LineCount, 1);
    EXPECT_EQ(w.StatusPanels[3]->text(), QStringLiteral("1 Articles"));
    EXPECT_TRUE(w.btnAddLine_CB->isEnabled());
    EXPECT_FALSE(w.mnLastPrice->isVisible()); // a proposal line has no price
    EXPECT_TRUE(w.mnPrintExcel->isEnabled()); // the spreadsheet export
    // The print hands the shown proposal over.
    std::vector<qint64> printed;
    // The hook only records the id. Comparing the whole vector also catches a second call.
    w.PreviewProposal = [&](qint64 id) { printed.push_back(id); };
    w.mnPrintBL->trigger();
    EXPECT_EQ(printed, std::vector<qint64>{800});
}

TEST_F(PropCmd, RepeatedScansOfAnArticleAddToItsLineAndTheLinesAreReadAgain) {
    proposal(900, QStringLiteral("00001"));
    // A text line already holds number 1, so the scanned articles have to start at 2.
    line(900, 1, "2", -1, "0", "Rayon frais");
    TfrmPropCmd w;
    w.show();
    // Stays at -1 if the dialog never opens, which the check after the click would then report.
    int lineCountGiven = -1;
    // This runs inside the click below, while the dialog is open, so what it leaves in the window
    // can only be checked once the click returns.
    ModalScript modal({[&](QDialog* d) {
        auto* dlg = qobject_cast<TfrmQte_Code_B*>(d);
        EXPECT_TRUE(dlg);
        // EXPECT does not stop the script, and ASSERT cannot be used in a lambda that returns a
        // value, so the null pointer needs its own way out.
        if (!dlg) return int(QDialog::Rejected);
        lineCountGiven = dlg->LineCount;
        EXPECT_EQ(dlg->DocKind, QStringLiteral("W"));
        EXPECT_EQ(dlg->IdParty, 1);
        scan(dlg, QStringLiteral("6130000000011"), QStringLiteral("4"));
        scan(dlg, QStringLiteral("6130000000028"), QStringLiteral("2"));
        scan(dlg, QStringLiteral("6130000000011"), QStringLiteral("6"));
        // The dialog ends as rejected although it stored lines, so the window's reload must not
        // depend on an accepted result.
        return int(QDialog::Rejected); // closed
    }});
    w.btnAddLine_CB->click();
    EXPECT_EQ(lineCountGiven, 1);
    EXPECT_EQ(lines(900), QStringLiteral("1:-1:2:0.0000|2:7:1:10.0000|3:8:1:2.0000"));
    EXPECT_EQ(w.LineCount, 3);
    EXPECT_EQ(w.Grid->queryModel()->rowCount(), 3);
    EXPECT_EQ(w.StatusPanels[3]->text(), QStringLiteral("3 Articles"));
}

TEST_F(PropCmd, LinesAreRenumberedAfterADeletionAndShiftedByInsertions) {
    proposal(900, QStringLiteral("00001"));
    // Each quantity equals the line's first number, so it still tells where a line came from after
    // renumbering. Odd lines carry article 7, even ones article 8.
    for (int i = 1; i <= 4; ++i) line(900, i, "1", i % 2 ? article : second, QByteArray::number(i).constData());
    proposal(901, QStringLiteral("00002"));
    line(901, 1, "1", article, "9");
    TfrmPropCmd w;
    // Set before the window is shown; left alone, it would open on the greatest number, 00002,
    // which is proposal 901.
    w.IdFact = 900;
    w.show();
    w.LocateLine(2);
    {
        MsgBoxScript box({mrYes});
        w.btnDelLineClick();
    }
    // The line with quantity 2 is gone, and those with 3 and 4 moved up to numbers 2 and 3.
    EXPECT_EQ(lines(900), QStringLiteral("1:7:1:1.0000|2:7:1:3.0000|3:8:1:4.0000"));
    EXPECT_EQ(w.LineCount, 3);
    w.LocateLine(3);
    // The sub-total takes the current number 3 and pushes the line with quantity 4 to number 4;
    // the current line stays at 3, now the sub-total.
    w.mnInsS_Tot->trigger();
    EXPECT_EQ(text(QStringLiteral("SELECT DESIG FROM FDET_PC WHERE ID_FACT=900 AND NUM=3")), QStringLiteral("S/TOTAL"));
    EXPECT_EQ(w.CurrentLineNum(), 3);
    w.LocateLine(1);
    w.mnInsBlankLine->trigger();
    // The blank line took number 1 and shifted the other four by one. Its CTL field reads as empty
    // between the two colons.
    EXPECT_EQ(lines(900), QStringLiteral("1:-1::0.0000|2:7:1:1.0000|3:7:1:3.0000|4:-1:5:0.0000|5:8:1:4.0000"));
    EXPECT_EQ(w.LineCount, 5);
    EXPECT_EQ(lines(901), QStringLiteral("1:7:1:9.0000")); // the other proposal untouched
}

TEST_F(PropCmd, TheBarcodeEntryNeedsTheWriteRight) {
    proposal(900, QStringLiteral("00001"));
    denyWrite(QStringLiteral("mnFactPC"));
    TfrmPropCmd w;
    w.show();
    MsgBoxScript box;
    // Has no dialog prepared; it is there to record any that opens, so that the refusal can be
    // shown to come before the barcode window.
    ModalScript modal;
    w.btnAddLine_CB->click();
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_TRUE(modal.shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FDET_PC")), 0);
}

TEST_F(PropCmd, TheDefaultGridShowsQuantitiesOnlyWithThePackWhenUsed) {
    proposal(900, QStringLiteral("00001"));
    for (bool pack : {false, true}) {
        SCOPED_TRACE(pack);
        WC().UsePack = pack;
        // A new window for each round, built after the setting has changed.
        TfrmPropCmd w;
        w.show();
        w.DisplayDefaultGrid();
        QStringList fields;
        const QHeaderView* h = w.Grid->horizontalHeader();
        // Walks the columns by their place on screen and maps each to its logical index, so the
        // list follows the order the user sees even if sections were moved.
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v))) fields << w.Grid->columnFieldName(h->logicalIndex(v));
        QStringList expected{QStringLiteral("NUM"), QStringLiteral("LIB_ID_ART"), QStringLiteral("LIB_DESIG")};
        if (pack) expected << QStringLiteral("PACK");
        expected << QStringLiteral("LIB_QTE");
        EXPECT_EQ(fields, expected);
    }
}
