// Windows within the screen (1366 x 768) with the longest texts their columns
// allow: each window of the table is opened as a user opens it, on an article
// whose designation fills its 200 characters and parties whose names fill
// theirs, and must fit the screen with its buttons and fields in sight.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include "core/LoginTestUtil.h"
#include "documents/DocValues.h"
#include "masterdata/UTransfert.h"
#include "sales/UAddArt.h"
#include "sales/UFact.h"
#include "sales/UQte.h"
#include "support/TestEnv.h"
#include "test_ha_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

namespace {

// The test's size limit in pixels, whatever the real display is. faults() compares with a strict
// greater-than, so a window of exactly 1366 x 768 passes.
const QSize kScreen(1366, 768);
// Id of the article that SetUp() inserts. The pickers and the stock rows refer to it by this
// number, while the transfer window reaches it through its code 6130077.
constexpr int kLongArticle = 77;

// Words up to `length` characters, as a long name or designation is typed.
QString longText(const char* words, int length) {
    // Repeats the words with a space after them until the length is reached, then cuts. The
    // 40-letter designation plus its space makes 41, so five rounds give 205 characters and the
    // cut to 200 ends in "BOUTE". Were the cut to fall just after a space, trimming would leave
    // the text one character short.
    QString t;
    while (t.size() < length) t += QString::fromLatin1(words) + QLatin1Char(' ');
    return t.left(length).trimmed();
}

// The controls of `names` that a user cannot reach: missing, hidden, or
// (partly) outside their window.
QStringList outOfSight(QWidget* window, const QStringList& names) {
    // An empty result means that the listed controls are in sight. A name that matches no child is
    // reported as hidden, so renaming a control in a window makes the test fail instead of
    // skipping the check.
    QStringList out;
    for (const QString& n : names) {
        auto* c = window->findChild<QWidget*>(n);
        if (!c || !c->isVisible()) {
            out << n + QStringLiteral(" hidden");
            continue;
        }
        // Brings the control's corner into the window's coordinates, since its own position is
        // relative to its direct parent. The whole rectangle has to lie inside, so one pixel over
        // the edge is a fault.
        const QRect at(c->mapTo(window, QPoint(0, 0)), c->size());
        if (!window->rect().contains(at))
            out << n + QStringLiteral(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    }
    return out;
}

// A window's faults: larger than the screen, or controls out of sight.
QStringList faults(const char* what, QWidget* w, const QStringList& names) {
    QStringList f;
    // Takes the larger of the framed and the bare size in either direction, so that a title bar
    // and borders count where the platform reports them.
    const QSize s = w->frameGeometry().size().expandedTo(w->size());
    if (s.width() > kScreen.width() || s.height() > kScreen.height())
        f << QStringLiteral("%1: %2 x %3").arg(QLatin1String(what)).arg(s.width()).arg(s.height());
    for (const QString& o : outOfSight(w, names)) f << QLatin1String(what) + QStringLiteral(": ") + o;
    return f;
}

// Puts the longest texts into the database before a window opens. The windows then load them by
// their normal queries, and the test compares what they show with the same designation and
// customer strings.
class ScreenFit : public hatest::HaTest {
protected:
    void SetUp() override {
        HaTest::SetUp();
        designation = longText("EAU MINERALE NATURELLE GAZEUSE BOUTEILLE", 200);
        customer = longText("ETABLISSEMENTS COMMERCIAUX REUNIS", 300);
        rows::Article(conn(), kLongArticle, designation,
                      {{QStringLiteral("CODE_B"), QStringLiteral("6130077")},
                       {QStringLiteral("QT_ST"), 500},
                       {QStringLiteral("P_VENTE"), 4007.59},
                       {QStringLiteral("COND"), 6},
                       {QStringLiteral("EMBALLAGE"), QStringLiteral("CARTON")},
                       {QStringLiteral("VISIBLE"), 1}});
        // The name goes straight into the SQL literal, which works because the generated text
        // contains no apostrophe.
        exec(QStringLiteral("UPDATE FCL SET NOM='%1' WHERE ID_CLIENT=1").arg(customer));
        // The two depots hold 300 and 200, which add up to the 500 written in the article's own
        // QT_ST.
        for (const auto& [depot, qte] : {std::pair{1, 300}, std::pair{2, 200}})
            rows::Insert(conn(), QStringLiteral("QTE_IN_DEPOT"),
                         {{QStringLiteral("ID_DEPOT"), depots[depot]},
                          {QStringLiteral("ID_ART"), kLongArticle},
                          {QStringLiteral("QT_ST"), qte}});
    }
    QString designation, customer;
};

TEST_F(ScreenFit, EveryWindowFitsTheScreenWithTheLongestTexts) {
    // Faults are gathered over the whole table and checked once at the end, so one run lists the
    // problems of several windows instead of stopping at the first.
    QStringList found;
    struct Window {
        const char* what;
        std::function<QStringList()> open;
    };
    const std::vector<Window> windows = {
        {"the quantity dialog, from the article picker",
         [&] {
             QStringList f;
             TfrmAddArt picker;
             picker.DocKind = QStringLiteral("V");
             picker.DetailTable = QStringLiteral("FDET");
             picker.IdFact = 50;
             picker.IdParty = 1;
             picker.PartyName = customer;
             UQueryModel lines(conn(), QStringLiteral("SELECT * FROM FDET WHERE ID_FACT=50"));
             lines.open();
             picker.DetailQuery = &lines;
             picker.resize(900, 560);
             picker.show();
             // ChooseCurrent() takes no article, so the list is first refreshed with the long
             // article's id.
             picker.List->refresh(QVariant(kLongArticle));
             // Without this flag a dialog that failed to open would leave the fault list empty and
             // the case would pass.
             bool shown = false;
             // The script has to exist before ChooseCurrent(), which holds the control flow while
             // the modal dialog is open. Its step measures the dialog and answers Rejected, so the
             // dialog is dismissed without being confirmed.
             ModalScript modal({[&](QDialog* d) {
                 shown = true;
                 // The dialog must be visible and laid out before it is measured, otherwise
                 // isVisible() and the positions would give false faults.
                 d->show();
                 QApplication::processEvents();
                 f << faults("the quantity dialog", d, {"lDesig", "edQte", "btnOk", "btnCancel"});
                 return int(QDialog::Rejected);
             }});
             picker.ChooseCurrent();
             if (!shown) f << QStringLiteral("the quantity dialog: not shown");
             return f;
         }},
        {"the transfer window, a line being typed and one saved",
         [&] {
             MsgBoxScript box({}, mrYes);
             TfrmTransfert t;
             t.Prepare();
             t.show();
             clickButton(&t, QStringLiteral("btnNew"));
             // findText() returns -1 for an unknown depot name, which would leave the box without
             // a selection.
             t.cbDepotSrc->setCurrentIndex(t.cbDepotSrc->findText(QStringLiteral("DEPOT CENTRAL")));
             t.cbDepotDst->setCurrentIndex(t.cbDepotDst->findText(QStringLiteral("DEPOT NORD")));
             clickButton(&t, QStringLiteral("btnSave"));
             clickButton(&t, QStringLiteral("btnAddLine"));
             typeInto(&t, QStringLiteral("edCode"), QStringLiteral("6130077"));
             QTest::keyClick(t.edCode, Qt::Key_Return);
             QApplication::processEvents();
             QStringList f;
             // Checked before measuring: the size says nothing about long texts unless the full
             // designation is really displayed at that moment.
             if (t.lDesig->text() != designation) f << QStringLiteral("the transfer window: no designation shown");
             f << faults("the transfer window", &t, {"edQte", "btnValidLine", "btnSave", "btnAddLine"});
             // 12 is below the stock of either depot, 300 or 200, so the source holds enough for
             // the line.
             typeInto(&t, QStringLiteral("edQte"), QStringLiteral("12"));
             QTest::keyClick(t.edQte, Qt::Key_Return);
             QApplication::processEvents();
             // the quantity column in sight, without a horizontal scroll
             if (t.grdLines->rowCount() != 1) f << QStringLiteral("the transfer window: the line was not saved");
             // Right edge of column 4 in viewport coordinates. A column starting at 700 and 80
             // wide ends at 780, which is a fault in a viewport of 760.
             const int right = t.grdLines->columnViewportPosition(4) + t.grdLines->columnWidth(4);
             if (right > t.grdLines->viewport()->width())
                 f << QStringLiteral("the transfer window: \"Quantité\" ends at %1 of %2")
                          .arg(right)
                          .arg(t.grdLines->viewport()->width());
             return f;
         }},
        {"the credit invoice with its due date",
         [&] {
             auto w = salestest::OpenEditor<TFrmFact>(-1, -1);
             QApplication::processEvents();
             QStringList f = faults("the credit invoice", w.get(), {"btnNew"});
             w->edDateEch->setText(QStringLiteral("31/01/2027"));
             // Measured in the field's own font, with 8 pixels required beyond the text: a date 70
             // pixels wide needs a field of at least 78.
             const int text = w->edDateEch->fontMetrics().horizontalAdvance(w->edDateEch->text());
             if (w->edDateEch->width() < text + 8)
                 f << QStringLiteral("the credit invoice: edDateEch %1 px for %2 px of date")
                          .arg(w->edDateEch->width())
                          .arg(text);
             return f;
         }},
        {"the article picker's designation column",
         [&] {
             QStringList f;
             TfrmAddArt picker;
             picker.DocKind = QStringLiteral("V");
             picker.DetailTable = QStringLiteral("FDET");
             picker.IdFact = 50;
             picker.IdParty = 1;
             picker.PartyName = customer;
             picker.resize(900, 560);
             picker.show();
             QApplication::processEvents();
             TDBGrid* g = picker.List->grid();
             if (g->objectName() != QLatin1String("grdAddArt"))
                 f << QStringLiteral("the article picker: its layout kept as ") + g->objectName();
             // The designation should take the width that the other visible columns leave. With a
             // viewport of 880 and 500 used by the others, 380 remain, and 378 to 382 are
             // accepted. Hidden columns are skipped because they take no room.
             const int desig = g->columnOfField(QStringLiteral("DESIG"));
             int others = 0;
             for (int c = 0; c < g->model()->columnCount(); ++c)
                 if (c != desig && !g->isColumnHidden(c)) others += g->columnWidth(c);
             const int room = g->viewport()->width() - others;
             if (std::abs(g->columnWidth(desig) - room) > 2)
                 f << QStringLiteral("the article picker: \"Désignation\" %1 px of the %2 left")
                          .arg(g->columnWidth(desig))
                          .arg(room);
             // With no control names given, this checks the window's size alone.
             f << faults("the article picker", &picker, {});
             return f;
         }},
    };
    // The windows open one after another on the same database, so the transfer saved by the second
    // entry is still there for the later ones.
    for (const Window& w : windows) found << w.open();
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
