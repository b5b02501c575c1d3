// The customer record's name label.
#include <gtest/gtest.h>
#include <QAction>
#include "PartyTestUtil.h"
#include "masterdata/UClient.h"
#include "printing/UPreview.h"
#include "report/Report.h"

using namespace partytest;

// Prints the name label from the customer window while an edit is still unsaved, and checks that
// the label carries the typed text and not the stored name. The scripted step generates the pages
// while the preview is open, then closes it. A second print with a label height of 2 must stop at
// a message before any preview.
TEST_F(PartyTest, CustomerRecordPrintsTheNameBeingEditedOnOneLabel) {
    addClient(1, QStringLiteral("DUPONT"));
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edNom"), QStringLiteral("DUPONT ET FILS")); // not saved yet
    report::ReportPages pages;
    ModalScript modal({[&](QDialog* d) {
        auto* p = qobject_cast<TfrmPreview*>(d);
        EXPECT_TRUE(p);
        if (p && p->Report) pages = p->Report->generate();
        return int(QDialog::Rejected);
    }});
    QAction* act = w.findChild<QAction*>(QStringLiteral("mnPrintName"));
    ASSERT_TRUE(act);
    EXPECT_TRUE(act->isEnabled());
    act->trigger();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.pages[0].findNamed(QStringLiteral("lNom"))->text, QStringLiteral("DUPONT ET FILS"));

    // a label size that leaves no room: the message, no preview
    WC().LabelHeight = 2;
    MsgBoxScript box;
    act->trigger();
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("La taille de l'étiquette")));
    // The single dialog is the preview of the first print; the second trigger added none.
    EXPECT_EQ(modal.shown.size(), 1);
}
