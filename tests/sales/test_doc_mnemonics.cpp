// The invoice editor's Alt+letters as the program shows it: no letter twice
// among its buttons, its pop-up menu, its print menus and their submenus,
// with every print entry shown; Alt+M modifies the line and Alt+V starts a
// new invoice.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include "sales/UFact.h"
#include "support/TestEnv.h"
#include "test_doc_fixture.h"
#include "ui/Modal.h"
#include "ui/Mnemonics.h"
#include "ui/UMsgBox.h"

using namespace salestest;

namespace {

class DocMnemonics : public SalesTest {};

// "Alt+X" twice among `captions` (what, caption).
QStringList doubled(const QList<QPair<QString, QString>>& captions) {
    QStringList faults;
    QMap<QString, QString> seen;
    for (const auto& [what, text] : captions) {
        const QString letter = MnemonicLetter(text);
        if (letter.isEmpty()) continue;
        if (seen.contains(letter))
            faults << QStringLiteral("Alt+%1: %2 and %3").arg(letter, seen.value(letter), what);
        else
            seen.insert(letter, what);
    }
    return faults;
}

void checkMenu(QMenu* m, QStringList& faults) {
    QList<QPair<QString, QString>> items;
    for (QAction* a : m->actions()) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        items.append({m->objectName() + QStringLiteral(" > ") + a->text(), a->text()});
        if (a->menu()) checkMenu(a->menu(), faults);
    }
    faults << doubled(items);
}

} // namespace

TEST_F(DocMnemonics, NoLetterTwiceInTheEditorItsPopupAndItsPrintMenus) {
    // Every print entry shown.
    WC().UseSerialNumbers = true;
    WC().UseTillVoucher = true;
    WC().OptQuorelLayouts = true;
    MsgBoxScript box({}, mrNo);
    TFrmFact w;
    QStringList faults;
    QString modifLine, menu, newDoc;
    SetModalResponder([&](QDialog* d) {
        if (d != &w) return int(QDialog::Rejected);
        QList<QPair<QString, QString>> buttons;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->window() == &w) buttons.append({b->objectName(), b->text()});
        faults << doubled(buttons);
        for (QMenu* m : w.findChildren<QMenu*>()) checkMenu(m, faults);
        modifLine = MnemonicLetter(w.btnModifLine->text());
        menu = MnemonicLetter(w.btnMenu->text());
        newDoc = MnemonicLetter(w.btnNew->text());
        return int(QDialog::Rejected);
    });
    ShowModal(&w);
    SetModalResponder(nullptr);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(modifLine, QStringLiteral("M"));
    EXPECT_FALSE(menu.isEmpty());
    EXPECT_NE(menu, QStringLiteral("M"));
    EXPECT_EQ(newDoc, QStringLiteral("V"));
    EXPECT_TRUE(MnemonicLetter(w.btnDecal_Down->text()).isEmpty() ||
                MnemonicLetter(w.btnDecal_Down->text()) != QStringLiteral("V"));
}

// A caption whose every letter is taken gets none, never a shared one.
TEST(Mnemonics, ACaptionWhoseLettersAreTakenGetsNone) {
    QStringList used{QStringLiteral("M"), QStringLiteral("V")};
    EXPECT_EQ(WithMnemonic(QStringLiteral("v"), used), QStringLiteral("v"));
    EXPECT_EQ(WithMnemonic(QStringLiteral("&M"), used), QStringLiteral("M"));
    EXPECT_EQ(WithMnemonic(QStringLiteral("Menu..."), used), QStringLiteral("M&enu..."));
    EXPECT_EQ(used, (QStringList{QStringLiteral("M"), QStringLiteral("V"), QStringLiteral("E")}));
}
