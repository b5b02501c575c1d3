// The keyboard path through the record windows, on a real dossier: Enter and
// Tab go from field to field in screen order, typed text stays in the field it
// was typed in, read-only fields are passed by and every "..." button is on
// the way.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <functional>
#include <memory>
#include "MasterdataTestUtil.h"
#include "core/UDossier.h"
#include "core/UUsers.h"
#include "core/UVendors.h"
#include "masterdata/UArticle.h"
#include "masterdata/UClient.h"
#include "masterdata/UEmb.h"
#include "masterdata/UEmballage.h"
#include "masterdata/UFour.h"
#include "masterdata/UMvtStk.h"
#include "masterdata/UTable.h"
#include "masterdata/UTransfert.h"
#include "masterdata/UWilaya.h"
#include "ui/KeyboardPath.h"

using namespace mdtest;

namespace {

class KeyboardRecords : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"), QStringLiteral("EPICERIE"));
    }
    static void showActive(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void press(int key) { QTest::keyClick(focus(), Qt::Key(key)); }
    static void type(const QString& text) { QTest::keyClicks(focus(), text); }
};

bool isReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly();
    return false;
}

// `b` comes after `a` on the screen: compared as the two children of their
// closest common panel, `b` is not above `a`, nor to its left on the same row.
bool comesAfter(QWidget* a, QWidget* b) {
    QWidget* common = a->parentWidget();
    while (common && !common->isAncestorOf(b)) common = common->parentWidget();
    if (!common) return false;
    auto childOf = [common](QWidget* w) {
        while (w->parentWidget() != common) w = w->parentWidget();
        return w;
    };
    const QRect ra = childOf(a)->geometry();
    const QRect rb = childOf(b)->geometry();
    if (rb.bottom() < ra.top()) return false;
    const bool sameRow = rb.top() <= ra.center().y() && ra.top() <= rb.center().y();
    return !(sameRow && rb.right() <= ra.left());
}

QString describe(QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

} // namespace

// Every window built on the record frame, and the dossier window, in entry
// state: the tab chain follows the screen, holds no read-only field, and
// reaches every "..." button.
TEST_F(KeyboardRecords, EveryRecordWindowHasAScreenOrderedChainWithItsButtons) {
    MsgBoxScript box({}, mrNo);
    ModalScript modal;
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"customer", [] { return std::make_unique<TfrmClient>(); }},
        {"supplier", [] { return std::make_unique<TfrmFour>(); }},
        {"article", [] { return std::make_unique<TfrmArticle>(); }},
        {"family",
         [] {
             auto t = std::make_unique<TfrmTable>();
             t->TableName = QStringLiteral("FFAM");
             t->KeyField = QStringLiteral("ID_FAM");
             t->LabelField = QStringLiteral("LIBELLE");
             t->Title = QStringLiteral("Famille");
             t->RightName = QStringLiteral("mnFamille");
             return t;
         }},
        {"wilaya", [] { return std::make_unique<TfrmWilaya>(); }},
        {"packaging kind", [] { return std::make_unique<TfrmEmb>(); }},
        {"stock move", [] { return std::make_unique<TfrmMvtStk>(); }},
        {"packaging note", [] { return std::make_unique<TFrmEmballage>(); }},
        {"transfer", [] { return std::make_unique<TfrmTransfert>(); }},
        {"user", [] { return std::make_unique<TfrmUsers>(); }},
        {"till operator", [] { return std::make_unique<TfrmVendor>(); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> w = make();
        showActive(w.get());
        if (auto* b = w->findChild<QPushButton*>(QStringLiteral("btnNew")); b && b->isEnabled()) b->click();
        QApplication::processEvents();

        const std::vector<QWidget*> chain = TabChain(w.get());
        ASSERT_GT(chain.size(), 2u);
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_FALSE(isReadOnly(chain[i])) << describe(chain[i]).toStdString();
            if (i > 0) {
                EXPECT_TRUE(comesAfter(chain[i - 1], chain[i]))
                    << describe(chain[i - 1]).toStdString() << " then " << describe(chain[i]).toStdString();
            }
        }
        // Every field that can be typed into is on the way, and so is every "..." button.
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->focusProxy()) continue;
            if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            EXPECT_NE(std::find(chain.begin(), chain.end(), e), chain.end()) << describe(e).toStdString();
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (b->text() != QStringLiteral("...") || !b->isVisible() || !b->isEnabled()) continue;
            EXPECT_NE(std::find(chain.begin(), chain.end(), b), chain.end()) << describe(b).toStdString();
        }
        w->close();
    }
}

TEST_F(KeyboardRecords, CustomerNameGoesOnToTheNextFieldByEnterAndByTab) {
    MsgBoxScript box({}, mrNo);
    TfrmClient w;
    showActive(&w);
    clickButton(&w, QStringLiteral("btnNew"));
    w.edNom->setFocus();
    type(QStringLiteral("SUPERETTE"));
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), w.edActivite);
    type(QStringLiteral("ALIMENTATION"));
    EXPECT_EQ(w.edNom->text(), QStringLiteral("SUPERETTE"));
    EXPECT_EQ(w.edActivite->text(), QStringLiteral("ALIMENTATION"));

    // Tab goes down the screen too, never back up to the code.
    w.edCode->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.edNom);
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.edActivite);
}

TEST_F(KeyboardRecords, ArticleCodeThenEnterLeadsToTheDesignation) {
    MsgBoxScript box({}, mrNo);
    TfrmArticle a;
    showActive(&a);
    clickButton(&a, QStringLiteral("btnNew"));
    a.edCodeB->setFocus();
    type(QStringLiteral("6130001"));
    press(Qt::Key_Return);
    ASSERT_EQ(focus(), a.edDesig);
    type(QStringLiteral("HUILE 1L"));
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), a.cbFamille);
    EXPECT_EQ(a.edCodeB->text(), QStringLiteral("6130001"));
    EXPECT_EQ(a.edDesig->text(), QStringLiteral("HUILE 1L"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focus()->objectName(), QStringLiteral("btnFamille"));
    // Enter from a list goes on to the next field, past the "..." button that
    // would open the family table.
    a.cbFamille->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), a.cbMarque);
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), a.edRef);
}

TEST_F(KeyboardRecords, SupplierCodeIsNotOnTheWayAndSaysWhy) {
    MsgBoxScript box({}, mrNo);
    TfrmFour w;
    showActive(&w);
    clickButton(&w, QStringLiteral("btnNew"));
    const std::vector<QWidget*> chain = TabChain(&w);
    EXPECT_EQ(std::find(chain.begin(), chain.end(), w.edCode), chain.end());
    EXPECT_TRUE(w.edCode->text().isEmpty());
    EXPECT_EQ(w.edCode->placeholderText(), QStringLiteral("Attribué à l'enregistrement"));
    // What is typed after the supplier's own code goes where it was typed.
    w.edCodeClt->setFocus();
    type(QStringLiteral("FR001"));
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), w.edNom);
    EXPECT_EQ(w.edCodeClt->text(), QStringLiteral("FR001"));
}

TEST_F(KeyboardRecords, ANewDossierWithoutFamilyHearsItAtOnceAndMayOpenTheTable) {
    exec(QStringLiteral("DELETE FROM FFAM"));
    {
        MsgBoxScript box({mrNo});
        ModalScript modal;
        TfrmArticle a;
        showActive(&a);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_TRUE(box.texts().first().startsWith(QStringLiteral("Aucune famille d'articles n'existe encore")));
        EXPECT_TRUE(modal.shown.isEmpty());
    }
    // Yes opens the families table; the family added there is in the list at once.
    MsgBoxScript box({mrYes});
    ModalScript modal({[this](QDialog*) {
        addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"), QStringLiteral("DIVERS"));
        return int(QDialog::Rejected);
    }});
    TfrmArticle a;
    showActive(&a);
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("frmListTable")});
    ASSERT_EQ(a.cbFamille->count(), 1);
    EXPECT_EQ(a.cbFamille->itemText(0), QStringLiteral("DIVERS"));

    // With a family there, no word.
    MsgBoxScript quiet;
    TfrmArticle again;
    showActive(&again);
    EXPECT_TRUE(quiet.calls.empty());
}

// A combo's list opens with F4 or Alt+Down, and Enter chooses in it.
TEST_F(KeyboardRecords, ComboListsOpenFromTheKeyboardAndEnterChooses) {
    addRef(QStringLiteral("FFAM"), QStringLiteral("ID_FAM"), QStringLiteral("LIBELLE"), QStringLiteral("FRUITS"));
    MsgBoxScript box({}, mrNo);
    TfrmArticle a;
    showActive(&a);
    clickButton(&a, QStringLiteral("btnNew"));
    ASSERT_EQ(a.cbFamille->count(), 2);
    for (const auto& [key, mods] : {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        a.cbFamille->setFocus();
        a.cbFamille->setCurrentIndex(0);
        QTest::keyClick(a.cbFamille, key, mods);
        QWidget* popup = a.cbFamille->view()->window();
        ASSERT_TRUE(popup->isVisible());
        QTest::keyClick(a.cbFamille->view(), Qt::Key_Down);
        QTest::keyClick(a.cbFamille->view(), Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(a.cbFamille->currentIndex(), 1);
        EXPECT_EQ(focus(), a.cbFamille); // the choice made, the focus waits on the combo
    }
}
