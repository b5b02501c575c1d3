// Alt+letters of a modal window: the buttons shown take their letters before
// the hidden ones, a list's way in takes its letter before the other buttons,
// and an Alt+letter the window has no command for is never typed into a field.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include "support/TestEnv.h"
#include "ui/Mnemonics.h"
#include "ui/Modal.h"

namespace {

QPushButton* button(QDialog* d, QHBoxLayout* row, const QString& caption) {
    auto* b = new QPushButton(caption, d);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

TEST(Mnemonics, ShownButtonsAndTheListsWayInTakeTheirLettersFirst) {
    QDialog d;
    auto* row = new QHBoxLayout(&d);
    // Created in this order, as a window builds its parts.
    QPushButton* codes = button(&d, row, QStringLiteral("Autres Codes"));
    QPushButton* open = button(&d, row, QStringLiteral("Ajouter/Modifier"));
    QPushButton* hiddenShow = button(&d, row, QStringLiteral("Ouvrir la situation"));
    hiddenShow->hide(); // a command kept for its menu item
    QPushButton* ok = button(&d, row, QStringLiteral("OK"));
    GiveMnemonicFirst(open);
    AssignMnemonics(&d);
    EXPECT_EQ(MnemonicLetter(open->text()), QStringLiteral("A"));
    EXPECT_EQ(MnemonicLetter(ok->text()), QStringLiteral("O"));
    EXPECT_FALSE(MnemonicLetter(codes->text()).isEmpty());
    EXPECT_NE(MnemonicLetter(codes->text()), QStringLiteral("A"));
    EXPECT_NE(MnemonicLetter(hiddenShow->text()), QStringLiteral("O"));
}

// A box to tick and a field's caption keep their letters: a button whose
// caption holds one of them takes another.
TEST(Mnemonics, TheLettersOfBoxesAndFieldCaptionsStayTheirs) {
    QDialog d;
    auto* row = new QHBoxLayout(&d);
    auto* four = new QCheckBox(QStringLiteral("&Fournisseurs"), &d);
    row->addWidget(four);
    auto* field = new QLineEdit(&d);
    auto* caption = new QLabel(QStringLiteral("&Transférer vers"), &d);
    caption->setBuddy(field);
    row->addWidget(caption);
    row->addWidget(field);
    QPushButton* transfer = button(&d, row, QStringLiteral("Transférer"));
    QPushButton* close = button(&d, row, QStringLiteral("&Fermer"));
    AssignMnemonics(&d);
    EXPECT_NE(MnemonicLetter(close->text()), QStringLiteral("F")) << close->text().toStdString();
    EXPECT_FALSE(MnemonicLetter(close->text()).isEmpty());
    EXPECT_NE(MnemonicLetter(transfer->text()), QStringLiteral("T")) << transfer->text().toStdString();
}

// The options of a panel that opens later in the same window (a search panel
// that opens as the user types) keep their letters: the window's "Fermer"
// takes another. The panel's own command takes its letter before a command
// hidden for good.
TEST(Mnemonics, AFoldedPanelKeepsItsLettersForWhenItOpens) {
    QDialog d;
    auto* row = new QHBoxLayout(&d);
    auto* panel = new QWidget(&d);
    auto* inPanel = new QHBoxLayout(panel);
    auto* ends = new QRadioButton(QStringLiteral("&Finissant par (F9)"), panel);
    inPanel->addWidget(ends);
    auto* ok = new QPushButton(QStringLiteral("&OK"), panel);
    inPanel->addWidget(ok);
    row->addWidget(panel);
    panel->hide();
    QPushButton* old = button(&d, row, QStringLiteral("Old Point"));
    old->hide(); // for the supervisor only
    QPushButton* close = button(&d, row, QStringLiteral("&Fermer"));
    AssignMnemonics(&d);
    EXPECT_EQ(MnemonicLetter(ends->text()), QStringLiteral("F"));
    EXPECT_NE(MnemonicLetter(close->text()), QStringLiteral("F")) << close->text().toStdString();
    EXPECT_FALSE(MnemonicLetter(close->text()).isEmpty());
    EXPECT_EQ(MnemonicLetter(ok->text()), QStringLiteral("O"));
    EXPECT_NE(MnemonicLetter(old->text()), QStringLiteral("O")) << old->text().toStdString();
}

// A caption whose every letter an earlier one took gets one all the same
// where the earlier can move to another free letter.
TEST(Mnemonics, ACaptionWhoseLettersAreTakenGetsOneWhereAnotherCanMove) {
    QDialog d;
    auto* row = new QHBoxLayout(&d);
    // Each earlier caption takes its first letter, so that "Modifier" finds
    // M, O, D, I, F, E and R taken; only "Ea" can move (to its A).
    QList<QPushButton*> earlier;
    for (const char* c : {"Mi", "Do", "Fe", "Ri", "Ie", "Od", "Ea"}) earlier << button(&d, row, QString::fromLatin1(c));
    QPushButton* edit = button(&d, row, QStringLiteral("Modifier"));
    AssignMnemonics(&d);
    EXPECT_FALSE(MnemonicLetter(edit->text()).isEmpty()) << edit->text().toStdString();
    QSet<QString> letters{MnemonicLetter(edit->text())};
    for (QPushButton* b : earlier) {
        const QString l = MnemonicLetter(b->text());
        EXPECT_FALSE(l.isEmpty()) << b->text().toStdString();
        EXPECT_FALSE(letters.contains(l)) << b->text().toStdString();
        letters << l;
    }
}

// Alt+N on a greyed "Nouveau" is no "N" in the field the user was typing in;
// a plain letter still types, and a shown command still answers its letter.
TEST(Mnemonics, AnAltLetterWithoutItsCommandIsNeverTypedIntoAField) {
    QDialog d;
    auto* row = new QHBoxLayout(&d);
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("edName"));
    row->addWidget(edit);
    QPushButton* greyed = button(&d, row, QStringLiteral("&Nouveau"));
    greyed->setEnabled(false);
    QPushButton* save = button(&d, row, QStringLiteral("&Enregistrer"));
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
    QString typed;
    SetModalResponder([&](QDialog* dlg) {
        QApplication::setActiveWindow(dlg);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_E, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_B);
        typed = edit->text();
        // A button's letter clicks it as the mouse would, a moment later.
        for (int i = 0; i < 50 && saved == 0; ++i) QTest::qWait(20);
        return int(QDialog::Rejected);
    });
    ShowModal(&d);
    SetModalResponder(nullptr);
    EXPECT_EQ(typed, QStringLiteral("ab"));
    EXPECT_EQ(saved, 1);
}

} // namespace
