// The main window's status panels say, by their tooltips, what they show.
#include <QLabel>
#include <gtest/gtest.h>
#include "core/UMain.h"
#include "core/WorkingContext.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"

// Position in the array is the panel's index, so the order of the panels is checked along with
// their texts. Index 3 must exist too, but with an empty tooltip.
TEST(StatusPanels, EachShownValueIsNamedByItsTooltip) {
    SavedWorkingContext savedWc;
    {
        TfrmMain frm;
        const QString expected[] = {QStringLiteral("Date du jour"),
                                    QStringLiteral("Exercice"),
                                    QStringLiteral("Version du programme"),
                                    QString(),
                                    QStringLiteral("Utilisateur connecté"),
                                    QStringLiteral("Mode d'installation : NT (serveur) ou MONO (monoposte)"),
                                    QStringLiteral("Date d'ouverture de l'exercice"),
                                    QStringLiteral("Base de données")};
        for (int i = 0; i < 8; ++i) {
            // Ends the test on a missing panel, before the next line would dereference a null
            // pointer.
            ASSERT_TRUE(frm.StatusPanel(i)) << i;
            EXPECT_EQ(frm.StatusPanel(i)->toolTip(), expected[i]) << i;
        }
        // The working context is shared and outlives the form, so this flag stays set until
        // savedWc.restore() runs after the form's scope has ended.
        WC().ForcedClose = true;
        frm.close();
    }
    savedWc.restore();
}
