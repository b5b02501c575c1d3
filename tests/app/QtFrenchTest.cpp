// Qt's own dialogs speak French once the program has loaded Qt's French texts
// at start.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include "platform/QtTranslations.h"

namespace {

// Loads the translations before building the dialog, then reads the labels from its child widgets;
// a failed load stops the test at once.
TEST(QtFrench, AnOpenFileDialogHasFrenchButtonsAndLabels) {
    ASSERT_TRUE(LoadQtFrenchTranslations()) << "qt6-translations-l10n is not installed";
    QFileDialog dlg(nullptr, QStringLiteral("Ouvrir"));
    // The lookups below need Qt's own widgets as children; a native dialog would not provide them.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    // The open mode decides the accept button's label: a save dialog would not offer "Ouvrir".
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.show();
    QApplication::processEvents();

    auto* box = dlg.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QStringList texts;
    // The mnemonic marker is dropped, so "&Ouvrir" compares as "Ouvrir".
    for (QAbstractButton* b : box->buttons()) texts << b->text().remove(QLatin1Char('&'));
    // Button order varies with the platform's style, so sorting keeps the comparison independent
    // of it.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"Annuler", "Ouvrir"}));

    auto* lookIn = dlg.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    // Only the English wording is ruled out, so any French phrasing passes.
    EXPECT_FALSE(lookIn->text().contains(QStringLiteral("Look in"))) << lookIn->text().toStdString();
    auto* fileName = dlg.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileName, nullptr);
    EXPECT_FALSE(fileName->text().contains(QStringLiteral("File name"))) << fileName->text().toStdString();
    dlg.close();
}

TEST(QtFrench, StandardButtonsOfADialogAreFrench) {
    ASSERT_TRUE(LoadQtFrenchTranslations());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Close);
    // button() returns null for a button the box lacks, so each one queried must be among the
    // flags above.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), "Oui");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&'), "Non");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().remove('&'), "Fermer");
}

} // namespace
