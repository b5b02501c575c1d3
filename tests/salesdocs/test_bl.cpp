// The delivery-note editor as a user meets it: its words and grid, the print
// menu shown by option and company name, each print entry handing its layout
// the shown note, the customer list on Ctrl+C, the commands still to come shown
// disabled, its opener, and lines that never touch the stock.
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include "core/WorkingContext.h"
#include "masterdata/UListClient.h"
#include "printing/DocNote.h"
#include "printing/RptLayout.h"
#include "printing/UPreview.h"
#include "documents/DocOpeners.h"
#include "salesdocs/RegisterBL.h"
#include "support/PdfFiles.h"
#include "test_bl_fixture.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"

using namespace bltest;
using namespace salestest;

namespace {

// Captions in menu order, without separators and hidden entries. An action's visibility is a flag
// of its own, so the menu need not be open.
QStringList visibleTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

// Titles of the columns not hidden, in the model's order; a column moved on the screen would keep
// its place in this list.
QStringList gridTitles(TDBGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

// Opening without an id shows the note with the greatest number. The test then takes away the
// address, the customer and at last the notes, to see what the window shows with each of them
// missing.
TEST_F(BLTest, OpensOnTheGreatestNumberWithTheNotesWords) {
    note(1001, QStringLiteral("00003"));
    // The last argument is the customer, who gives the name and address expected in the label
    // below.
    note(1002, QStringLiteral("00012"), 3);
    auto w = open();
    EXPECT_EQ(w->IdFact, 1002);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Bon de Livraison"));
    EXPECT_EQ(w->lNoFact->text(), QStringLiteral("No BL : "));
    EXPECT_EQ(w->lblDocTitle->text(), QStringLiteral("BON  DE  LIVRAISON"));
    EXPECT_EQ(w->btnNew->toolTip(), QStringLiteral("Nouveau B.L"));
    EXPECT_EQ(w->lClient->text(), QStringLiteral("CLIENT TROIS\nORAN")); // the address under the name
    EXPECT_EQ(w->ClientCategory, 0);
    EXPECT_EQ(w->StatusPanels[3]->text(), QStringLiteral("1 Articles"));
    EXPECT_EQ(w->StatusPanels[0]->text(), QStringLiteral("MANAGER"));
    EXPECT_EQ(gridTitles(w->Grid),
              (QStringList{QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"),
                           QStringLiteral("Quantité"), QStringLiteral("Px Unit. H.T"), QStringLiteral("Total H.T")}));
    // A customer without address: his name alone, nothing under it.
    exec(QStringLiteral("UPDATE FCL SET ADR=NULL WHERE ID_CLIENT=3"));
    // Cancelling reads the note and its customer again, so it serves here as a refresh after a
    // change made directly in the tables.
    w->btnCancelClick();
    EXPECT_EQ(w->lClient->text(), QStringLiteral("CLIENT TROIS"));
    // A note whose customer was deleted shows no label and category 0.
    exec(QStringLiteral("DELETE FROM FCL WHERE ID_CLIENT=3"));
    w->btnCancelClick();
    EXPECT_TRUE(w->lClient->text().isEmpty());
    // Without a note nothing but new, find, previous and next acts.
    exec(QStringLiteral("DELETE FROM FDET_L"));
    // The headers go after their lines, so no line is left without its note at any moment.
    exec(QStringLiteral("DELETE FROM FENT_L"));
    // A second window is opened because the first still holds the note that was deleted; this one
    // finds nothing and keeps the id -1.
    auto empty = open();
    EXPECT_EQ(empty->IdFact, -1);
    for (QWidget* b :
         {empty->btnEdit, empty->btnDelFact, empty->btnSave, empty->btnCancel, empty->btnAddLine, empty->btnPrint})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QWidget* b : {empty->btnNew, empty->btnFind, empty->btnPrior, empty->btnNext})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(BLTest, PrintEntriesFollowTheQuorelOptionAndTheCompanyNameWords) {
    struct Case {
        bool quorel;
        const char* company;
        QStringList printMenu;
        QStringList contextPrint;
    };
    const QString bl = QStringLiteral("Bon de Livraison"), ref = QStringLiteral("Bon de Livraison avec Références"),
                  excel = QStringLiteral("vers Excel"), quorel = QStringLiteral("Bon de Livraison Quorel"),
                  brunavel = QStringLiteral("Bon de Livraison  Brunavel"), msExcel = QStringLiteral("Vers MS Excel");
    // The two menus differ in order: the customer layout heads the print button's menu but comes
    // second in the context menu, while the layout under the option comes first in both. The excel
    // captions differ too, so each menu has a list of its own.
    const Case cases[] = {
        {false, "SARL ALPHA", {bl, ref, excel}, {bl, msExcel}},
        {false, "SARL BRUNAVEL", {brunavel, bl, ref, excel}, {bl, brunavel, msExcel}},
        {false, "Sarl Brunavel", {bl, ref, excel}, {bl, msExcel}}, // the word is case-sensitive
        {false, "EURL DERVANICOR", {brunavel, bl, ref, excel}, {bl, brunavel, msExcel}},
        {true, "", {quorel, bl, ref, excel}, {quorel, bl, msExcel}},
    };
    for (const Case& c : cases) {
        WC().OptQuorelLayouts = c.quorel;
        WC().CompanyStatut = QLatin1String(c.company);
        // A new window for each row, made after the option and the company name are set, so its
        // menus cannot keep the entries of the row before.
        TFrmBL w;
        EXPECT_EQ(visibleTexts(w.PopupPrint), c.printMenu) << c.company;
        EXPECT_EQ(visibleTexts(w.mnPrintMenu), c.contextPrint) << c.company;
        EXPECT_TRUE(w.mnPrintExcel->isEnabled());
        EXPECT_TRUE(w.mnPopPrintExcel->isEnabled());
    }
    // The words are an installation setting.
    WC().CustomerLayoutWords = QStringLiteral("ALPHA;OMEGA");
    WC().CompanyStatut = QStringLiteral("SARL OMEGA");
    EXPECT_TRUE(TFrmBL::CustomerLayoutOffered());
    WC().CompanyStatut = QStringLiteral("SARL BRUNAVEL");
    EXPECT_FALSE(TFrmBL::CustomerLayoutOffered());
}

TEST_F(BLTest, EachPrintEntryHandsItsLayoutTheShownNote) {
    // Two notes, and the one opened is not the greatest number; a layout that fell back on the
    // latest note would be handed 1002.
    note(1001, QStringLiteral("00004"));
    note(1002, QStringLiteral("00005"));
    // The option and a matching company name are both needed, or some of the entries triggered
    // below would not be offered.
    WC().OptQuorelLayouts = true;
    WC().CompanyStatut = QStringLiteral("SARL BRUNAVEL");
    auto w = open(1001);
    struct Case {
        QAction* action;
        const char* layout;
        bool tables; // the layout is handed the note's tables
    };
    // The plain note stands twice, since the print button's menu and the context menu each have
    // their own action for the same layout.
    const Case cases[] = {
        {w->mnPrintQuorel, "TfrmRptBL_Quorel", false},
        {w->mnPrintBrunavel, "TfrmRptBL_Brunavel", true},
        {w->mnPrintBL, "TfrmRptBL", false},
        {w->mnPrintBLRef, "TfrmRptBL_Ref", false},
        {w->mnPopPrintBL, "TfrmRptBL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // The layout is asked for by name and looked at first without any preview; the action
        // itself is triggered further down.
        auto layout = w->PrintLayout(QLatin1String(c.layout));
        auto* note = dynamic_cast<TDocNoteLayout*>(layout.get());
        // The cast gives null for any other kind of layout, so the test has to stop here before
        // reading its members.
        ASSERT_NE(note, nullptr);
        // The class name is compared because the cast alone would accept any layout derived from
        // TDocNoteLayout.
        EXPECT_EQ(note->metaObject()->className(), QByteArray(c.layout));
        EXPECT_EQ(note->IdFact, 1001);
        if (c.tables) {
            EXPECT_EQ(note->HeaderTable, QStringLiteral("FENT_L"));
            EXPECT_EQ(note->DetailTable, QStringLiteral("FDET_L"));
        }
        // The entry previews the note: the preview opens once, on the note.
        int previews = 0;
        QString number;
        // Only a preview is counted; another dialog is refused and leaves the count at 0. The step
        // builds the pages itself and then closes the preview as rejected.
        ModalScript modal({[&](QDialog* d) {
            auto* p = qobject_cast<TfrmPreview*>(d);
            if (!p) return int(QDialog::Rejected);
            ++previews;
            p->Generate();
            // Despite its name this holds no number, only a mark that at least one page came out.
            number = p->Pages().pages.empty() ? QString() : QStringLiteral("ok");
            return int(QDialog::Rejected);
        }});
        MsgBoxScript box({mrYes}); // "Voulez-vous imprimer les totaux ?"
        // Triggering a disabled action does nothing, so this tells a disabled entry from one that
        // failed to open its preview.
        EXPECT_TRUE(c.action->isEnabled());
        c.action->trigger();
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(number, QStringLiteral("ok"));
    }
    // While the header is changed, printing is not offered.
    w->btnEditClick();
    EXPECT_FALSE(w->btnPrint->isEnabled());
    EXPECT_FALSE(w->mnPrintBL->isEnabled());
    // A new script without steps: it stays empty if the disabled command opens no dialog.
    ModalScript modal;
    w->mnPrintBL->trigger();
    EXPECT_TRUE(modal.shown.empty());
}

TEST_F(BLTest, TheNotesLayoutsPrintFromTheCommandLine) {
    note(1001, QStringLiteral("00004"));
    QTemporaryDir dir;
    // Each layout is made from its class name and the note's id alone, without the editor, and
    // writes a file of its own.
    for (const char* layout : {"TfrmRptBL", "TfrmRptBL_Ref", "TfrmRptBL_Quorel", "TfrmRptBL_Brunavel"}) {
        SCOPED_TRACE(layout);
        const QString file = dir.filePath(QString::fromLatin1(layout) + QStringLiteral(".pdf"));
        QString msg;
        // The test stops if no PDF was written, because the next lines read its text.
        ASSERT_EQ(RunPdfCommand({QString::fromLatin1(layout), QStringLiteral("1001"), file}, &msg), 0)
            << msg.toStdString();
        const QString text = PdfText(file);
        // The number comes from the header and the article from the lines, so both tables must
        // have reached the page.
        EXPECT_TRUE(text.contains(QStringLiteral("00004"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ARTICLE UN"))) << text.toStdString();
    }
}

TEST_F(BLTest, CtrlCShowsTheCustomerListOnTheNotesCustomerTakingNothingBack) {
    note(1001, QStringLiteral("00004"), 3);
    auto w = open(1001);
    // Both variables start at values the test does not expect, so a list that never opened cannot
    // pass unnoticed.
    int positioned = 0;
    bool pickMode = true;
    ModalScript modal({[&](QDialog* d) {
        auto* l = qobject_cast<TfrmListClient*>(d);
        if (!l) return int(QDialog::Rejected);
        positioned = l->IdClient;
        pickMode = l->PickMode;
        // The hardest case for the note: the list comes back accepted and on another customer, and
        // the note must still keep customer 3.
        l->IdClient = 1; // another customer chosen in the list
        return int(QDialog::Accepted);
    }});
    w->Grid->setFocus();
    // The key goes to the window while the grid has the focus, so the shortcut is tested as the
    // window's own.
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(modal.shown.size(), 1u);
    EXPECT_EQ(positioned, 3);
    EXPECT_FALSE(pickMode);
    EXPECT_EQ(w->edCdClient->text(), QStringLiteral("3"));
    // The field, the stored header and the Modified flag are each checked; a change held only in
    // memory would escape the query.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_CLIENT FROM FENT_L WHERE ID_FACT=1001")), 3);
    EXPECT_FALSE(w->Modified);
}

TEST_F(BLTest, EachCaptionOfTheMenusIsTheWorkingCommand) {
    note(1001, QStringLiteral("00004"));
    auto w = open(1001);
    // The line inserts and the last prices are the frame's commands, each
    // once: under "Bon de Livraison" and under "Client", not beside them.
    EXPECT_TRUE(w->mnBL->actions().contains(w->mnExtras->menuAction()));
    EXPECT_FALSE(w->PopupMenu1->actions().contains(w->mnExtras->menuAction()));
    EXPECT_TRUE(w->mnClientMenu->actions().contains(w->mnLastPrice));
    EXPECT_FALSE(w->PopupMenu1->actions().contains(w->mnLastPrice));
    EXPECT_EQ(w->PopupClient->actions(), (QList<QAction*>{w->mnLastPrice, w->mnClients}));
    // Goes through all the menus under the window and compares the number of captions with the
    // number of different ones: a caption shown twice makes the set smaller than the list.
    for (QMenu* m : w->findChildren<QMenu*>()) {
        QStringList captions;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->isVisible()) captions << a->text();
        EXPECT_EQ(captions.size(), QSet<QString>(captions.begin(), captions.end()).size())
            << m->objectName().toStdString() << ": " << captions.join(QLatin1Char('|')).toStdString();
    }
    // A saved note with lines in browse state: the inserts act.
    for (QAction* a : w->mnExtras->actions()) {
        // Hidden entries are passed over, since they are no commands the user can choose.
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
    // The context menu's entries under "Bon de Livraison".
    QStringList entries;
    // Only separators are dropped here, so hidden entries count as well and the first three must
    // stand at the very top of the menu.
    for (QAction* a : w->mnBL->actions())
        if (!a->isSeparator()) entries << a->text();
    EXPECT_EQ(entries.mid(0, 3),
              (QStringList{QStringLiteral("Modifier le BL"), QStringLiteral("Supprimer le BL"),
                           QStringLiteral("Annuler les modifications")}));
    EXPECT_TRUE(entries.contains(QStringLiteral("Chercher un BL")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Sélectionner les champs")));
}

TEST_F(BLTest, TheOpenerShowsANoteOfFentL) {
    note(1001, QStringLiteral("00004"));
    // Registers the opener for FENT_L, which OpenDocumentOf needs to find the editor from the
    // table's name.
    RegisterDeliveryNotesMenu();
    ASSERT_TRUE(HasDocOpener(QStringLiteral("FENT_L")));
    qint64 shown = 0;
    QString kind;
    ModalScript modal({[&](QDialog* d) {
        if (auto* bl = qobject_cast<TFrmBL*>(d)) {
            // Shown within the step, so that the id and table are read from a window that has
            // opened its note.
            bl->show();
            shown = bl->IdFact;
            kind = bl->HeaderTable;
        }
        return int(QDialog::Rejected);
    }});
    // False because the step closes the editor as rejected; the values taken inside the step tell
    // that the right note was shown.
    EXPECT_FALSE(OpenDocumentOf(QStringLiteral("FENT_L"), nullptr, 1001));
    EXPECT_EQ(shown, 1001);
    EXPECT_EQ(kind, QStringLiteral("FENT_L"));
}

TEST_F(BLTest, ANotesLinesNeverTouchTheStock) {
    note(1001, QStringLiteral("00004"));
    addLine(QStringLiteral("FDET_L"), 1001, 2, "5", "3.00");
    // The quantities are changed by plain SQL, so a trigger on the lines that moved stock would
    // show in the article's stock below.
    exec(QStringLiteral("UPDATE FDET_L SET QTE=QTE+1 WHERE ID_FACT=1001"));
    auto w = open(1001);
    // The first line is made current, and that is the one the confirmed deletion removes.
    w->Grid->setCurrentRowIndex(0);
    MsgBoxScript box({mrYes});
    w->btnDelLineClick();
    EXPECT_EQ(w->LineCount, 1);
    // Adding, changing and deleting lines have all taken place by now, and the article still has
    // its 100.
    EXPECT_EQ(text(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART=%1").arg(article)), QStringLiteral("100"));
    // The line that remains went from 5 to 6 at 3.00, which makes 18: deleting a line also writes
    // the note's new total.
    EXPECT_EQ(text(QStringLiteral("SELECT MTHT FROM FENT_L WHERE ID_FACT=1001")), QStringLiteral("18"));
}
