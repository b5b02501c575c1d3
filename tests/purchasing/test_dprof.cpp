// The pro-forma request: saved with zero amounts, its refusals in order, its
// fixed grid, its blank line, and its keys, which act only when their buttons
// are offered.
#include "ui/DateField.h"
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include "purchasing/UDProf.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "test_bc_fixture.h"

using namespace bctest;

namespace {

class QuoteRequest : public OrderTest {
protected:
    std::unique_ptr<TfrmDProf> open(qint64 id = -1) {
        auto w = std::make_unique<TfrmDProf>();
        w->IdFact = id;
        w->show();
        return w;
    }
    void request(qint64 id, const QString& no) {
        addOrder(id, no, today(), 1, QStringLiteral("FENT_DP"));
        addOrderLine(id, 1, article, "6", "0", "0", "0", "0", QStringLiteral("FDET_DP"));
        addOrderLine(id, 2, article2, "2", "0", "0", "0", "0", QStringLiteral("FDET_DP"));
    }
};

} // namespace

TEST_F(QuoteRequest, ANewRequestOpensNoPickerAndIsSavedWithZeroAmounts) {
    request(601, QStringLiteral("00003"));
    // Non-zero amounts are planted so that the zeros found after the edit at the end prove that
    // saving wrote them.
    exec(QStringLiteral("UPDATE FENT_DP SET MTHT=5, MTTVA=5, MTREMISE=5, MTTMB=5"));
    auto w = open(601);
    {
        // Records any dialog opened by New; the list staying empty is what shows that no supplier
        // picker came up.
        ModalScript modal;
        w->btnNewClick();
        EXPECT_TRUE(modal.shown.isEmpty());
    }
    // The highest stored number is 00003, so 00004 is proposed.
    EXPECT_EQ(w->edNoFact->text(), QStringLiteral("00004"));
    // The refusals, in their order.
    struct Step {
        const char* field;
        QString value;
        // An empty message marks a step that only types its value, with no attempt to save.
        QString message;
    } steps[] = {
        {"edNoFact", QString(), QStringLiteral("le N° de la demande est manquant !")},
        {"edNoFact", QStringLiteral("3"), QStringLiteral("Ce N° de demande est déjà attribué !")},
        {"edNoFact", QStringLiteral("4"), QString()}, // a new request takes the next free number
        {"edDFact", QStringLiteral("31/02/2020"), ImpossibleDateMessage(QStringLiteral("31/02/2020"))},
        {"edDFact", QStringLiteral("01/01/2001"),
         QStringLiteral("La date demande ne correspond pas à l'exercice en cours !")},
        {"edDFact", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("Le code fournisseur est manquant !")},
    };
    // The values accumulate in the one window: each step leaves its field as typed, so a corrected
    // field lets the next check be reached. Number 3 is refused because it matches the stored
    // 00003, 4 clears that check, and today's date leaves only the supplier missing. Reordering
    // the steps would change which message comes first.
    for (const Step& s : steps) {
        typeInto(w.get(), QLatin1String(s.field), s.value);
        if (s.message.isEmpty()) continue;
        MsgBoxScript box;
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{s.message});
    }
    // The last missing value; from here on the save gets as far as its confirmation, which the
    // script answers with yes.
    w->edCdClient->setText(QStringLiteral("2"));
    MsgBoxScript box({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Enregistrer la Demande de Proforma ?")});
    // After the save IdFact holds the new request's id, which is how its row is found.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOFACT, ID_FOUR, MTHT, MTTVA, MTREMISE, MTTMB FROM FENT_DP WHERE "
                                  "ID_FACT=%1")
                       .arg(w->IdFact)),
              QStringList{QStringLiteral("00004|2|0|0|0|0")});
    // A changed request is written with zero amounts too.
    w->OpenDocument(601);
    // Nothing is altered before saving: request 601 still has the amounts of 5 planted above, and
    // the save alone must bring them to zero.
    w->btnEditClick();
    MsgBoxScript again({mrYes});
    EXPECT_TRUE(w->btnSaveClick());
    EXPECT_EQ(rows(QStringLiteral("SELECT MTHT, MTTVA, MTREMISE, MTTMB FROM FENT_DP WHERE ID_FACT=601")),
              QStringList{QStringLiteral("0|0|0|0")});
}

TEST_F(QuoteRequest, ShowsItsFixedColumnsWithoutTotalsOrNavigation) {
    request(601, QStringLiteral("00001"));
    auto w = open(601);
    UQueryModel* m = w->Grid->queryModel();
    QStringList shown;
    for (int v = 0; v < m->columnCount(); ++v) {
        // Walks the columns by position on screen and maps each to its model index, so the titles
        // come out in the order the user sees, hidden ones left out.
        const int c = w->Grid->horizontalHeader()->logicalIndex(v);
        if (!w->Grid->isColumnHidden(c)) shown << m->title(c);
    }
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"),
                           QStringLiteral("Quantité")}));
    EXPECT_EQ(w->LineCount, 2);
    // isVisibleTo asks whether the widget would show if the window did, so the answer does not
    // depend on the window really being on screen.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("pnlTotals"))->isVisibleTo(w.get()));
    EXPECT_FALSE(w->btnPrior->isVisibleTo(w.get()));
    EXPECT_FALSE(w->mnConfigGrid->isVisible());
}

TEST_F(QuoteRequest, TheEditKeysActOnlyWhenTheirButtonsAreOffered) {
    request(601, QStringLiteral("00001"));
    auto w = open(601);
    {
        // F8 in browse state saves nothing and asks nothing.
        MsgBoxScript box({mrYes});
        // The script would answer yes to a confirmation, so an empty list of texts shows that the
        // key never reached the save.
        QTest::keyClick(w.get(), Qt::Key_F8);
        EXPECT_TRUE(box.texts().isEmpty());
    }
    w->btnEditClick();
    typeInto(w.get(), QStringLiteral("edNB"), QStringLiteral("EN COURS"));
    // F7 while a header is being changed does not drop it for a new request.
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(w->EditState, QStringLiteral("E"));
    EXPECT_EQ(w->edNB->text(), QStringLiteral("EN COURS"));
    // F9 cancels the change and brings the window back to browse state, which the Insert check
    // below starts from.
    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_EQ(w->EditState, QStringLiteral("B"));
    // Insert opens no article picker here.
    ModalScript modal;
    QTest::keyClick(w.get(), Qt::Key_Insert);
    EXPECT_TRUE(modal.shown.isEmpty());
    // Without the right, F8 saves nothing either.
    denyWrite(QStringLiteral("mnDProf"));
    // A second window is opened once the right is withdrawn. F7 there gives the refusal message
    // and the state stays "B", so no new request is begun.
    auto r = open(601);
    MsgBoxScript box;
    QTest::keyClick(r.get(), Qt::Key_F7);
    EXPECT_EQ(box.texts(), QStringList{kDenied});
    EXPECT_EQ(r->EditState, QStringLiteral("B"));
}

TEST_F(QuoteRequest, ABlankLineGoesAtTheCurrentLineWithItsValues) {
    request(601, QStringLiteral("00001"));
    auto w = open(601);
    w->LocateLine(2);
    w->InsertBlankLine();
    // The blank line has article -1, zero quantity and price, and AVOIR -1. Its CTL prints as
    // nothing, not as "-", so it is stored blank and not null.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT NUM, ID_ART, QTE, P_UNIT, AVOIR, COALESCE(CTL, '-') FROM FDET_DP WHERE "
                            "ID_FACT=601 ORDER BY NUM")),
        (QStringList{QStringLiteral("1|7|6|0|1|1"), QStringLiteral("2|-1|0|0|-1|"), QStringLiteral("3|8|2|0|1|1")}));
    // The current line is now the blank one, since it took over the number.
    EXPECT_EQ(w->CurrentLineNum(), 2);
    // Inserting the line leaves the request's total at zero.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT FROM FENT_DP WHERE ID_FACT=601")), QStringLiteral("0"));
}
