// The article record's three barcode label prints.
#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include "MasterdataTestUtil.h"
#include "masterdata/UArticle.h"
#include "printing/UPreview.h"
#include "report/Report.h"
#include "ui/UInputQuery.h"

using namespace mdtest;

namespace {
// Triggers the article window's label actions by object name and inspects the report that reaches
// the preview, without anything being displayed to a user. Scripted steps stand in for the user
// and run in the order the dialogs open: the count prompt first where there is one, then the
// preview. The refusal test uses the same script to show that no preview was opened.
class ArticleLabels : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        // The prices expected below come from this row: 100 plus 19 % is 119.00, and adding the 5
        // of TX_HUILE gives 124.00.
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, TVA, TX_HUILE, VISIBLE) VALUES "
                           "(1, '6130000000015', 'HUILE 5L', 100, 19, 5, 1)"));
        // The empty barcode is what makes the print of this article refuse.
        exec(
            QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, P_VENTE, TVA, TX_HUILE, VISIBLE) VALUES "
                           "(2, '', 'SANS CODE', 10, 19, 0, 1)"));
        // Committing makes the rows visible to a window that reads in another transaction.
        conn().Commit();
    }
    // The previewed report's pages, read while the preview is "shown".
    static ModalScript::Step readPreview(report::ReportPages& out) {
        // The step runs later, when the dialog opens, and writes through the reference, so the
        // pages object must outlive the script. The report is generated inside the step, while the
        // preview still exists; without a report the pages stay empty and the label count fails.
        return [&out](QDialog* d) {
            auto* p = qobject_cast<TfrmPreview*>(d);
            EXPECT_TRUE(p);
            if (p && p->Report) out = p->Report->generate();
            return int(QDialog::Rejected);
        };
    }
};
} // namespace

TEST_F(ArticleLabels, EachLabelPrintPreviewsTheStoredArticleWithItsOwnPrice) {
    TfrmArticle a;
    // The id has to be set before Prepare, which loads the article for it.
    a.IdArt = 1;
    a.Prepare();
    // A null count means that no prompt is expected, and a null price means that none is checked.
    struct Case {
        const char* action;
        const char* count; // typed in the sheet's prompt
        const char* price;
        int labels;
    } cases[] = {
        {"mnPrintLabel", nullptr, "124.00 DA", 1}, // with the oil tax
        {"mnPrintLabel45", nullptr, "119.00 DA", 1},
        {"mnPrintLabelA4", "6", nullptr, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QAction* act = a.findChild<QAction*>(QLatin1String(c.action));
        ASSERT_TRUE(act);
        EXPECT_TRUE(act->isEnabled());
        report::ReportPages pages;
        ModalScript modal;
        // The prompt step must be queued before the preview step. The proposed 56 is replaced by
        // 6, so finding 6 labels proves that the typed count is used.
        if (c.count)
            modal.push([&](QDialog* d) {
                auto* q = qobject_cast<TfrmInputQuery*>(d);
                EXPECT_EQ(q->lPrompt->text(), QStringLiteral("Tapez le nombre d'étiquette à imprimer : "));
                EXPECT_EQ(q->edValue->text(), QStringLiteral("56"));
                q->edValue->setText(QString::fromLatin1(c.count));
                return int(QDialog::Accepted);
            });
        modal.push(readPreview(pages));
        // The dialogs are handled during this call, so the pages are filled when it returns.
        act->trigger();
        int labels = 0;
        for (const report::Page& p : pages.pages) {
            // One barcode item is counted for each label over all the pages, so the result does
            // not depend on how many fit on a page.
            for (const report::Item* cb : p.allNamed(QStringLiteral("cbBarcode"))) {
                EXPECT_EQ(cb->text, QStringLiteral("6130000000015"));
                ++labels;
            }
            if (c.price) {
                EXPECT_TRUE(p.findText(QString::fromLatin1(c.price)));
            }
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(ArticleLabels, AnArticleWithoutCodeOrARefusedCountPrintsNothing) {
    TfrmArticle a;
    a.IdArt = 2;
    a.Prepare();
    MsgBoxScript box;
    ModalScript modal;
    a.findChild<QAction*>(QStringLiteral("mnPrintLabel"))->trigger();
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("L'article n'a pas de code barre !")});
    EXPECT_TRUE(modal.shown.isEmpty());

    // The same window is prepared again with an article that has a barcode, so only the count can
    // stop the print now.
    a.IdArt = 1;
    a.Prepare();
    for (const char* typed : {"0", "abc"}) {
        modal.push([typed](QDialog* d) {
            qobject_cast<TfrmInputQuery*>(d)->edValue->setText(QString::fromLatin1(typed));
            return int(QDialog::Accepted);
        });
        a.findChild<QAction*>(QStringLiteral("mnPrintLabelA4"))->trigger();
    }
    // The total covers the whole test: none for the article without a code, then one prompt for
    // "0" and one for "abc".
    EXPECT_EQ(modal.shown.size(), 2); // the prompts only, no preview
}
