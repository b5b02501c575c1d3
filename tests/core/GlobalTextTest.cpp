/*
 * Checks the helpers declared for the whole program: text, number and date formatting, the star
 * search, saved window positions and the colouring of entry controls. The text helpers are mostly
 * tested through tables of input and expected result. The window tests go through NARDEX.INI in a
 * scratch folder, which the fixture makes the current settings folder before each test. WC() is
 * shared by the whole process, so the tests that change its folder or colours put it back at the
 * end.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include "core/global.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"
#include "support/SavedWorkingContext.h"

TEST(GlobalText, TruncDecimalsCutsTowardZero) {
    struct Case {
        int n;
        const char* value;
        const char* expected;
    };
    // The negative rows tell cutting from flooring: -1.239 at 2 decimals gives -1.23, where a
    // floor would give -1.24. Both sides are compared as Money, so 1.0005 cut to 1.000 equals "1".
    const Case cases[] = {
        {2, "12.349", "12.34"}, {2, "-1.239", "-1.23"},  {0, "12.99", "12"}, {0, "-12.99", "-12"},
        {3, "1.0005", "1"},     {4, "1.2345", "1.2345"}, {1, "0.09", "0"},   {2, "5", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncDecimals(c.n, Money::fromString(c.value)), Money::fromString(c.expected))
            << c.n << " " << c.value;
}

TEST(GlobalText, PaddingAndNumbers) {
    EXPECT_EQ(PadLeft("7", "0", 2), "07");
    EXPECT_EQ(PadLeft("123", "0", 2), "123"); // never cut
    EXPECT_EQ(PadLeft("42", "0", 6), "000042");
    // The whole pad text is added once per missing character: 3 - 1 = 2 copies of "ab", so the
    // result is 5 characters long, past the width asked.
    EXPECT_EQ(PadLeft("5", "ab", 3), "abab5");
    EXPECT_EQ(PadLeft("", "0", 0), "");
    EXPECT_EQ(PadRight("7", "0", 3), "700");
    EXPECT_EQ(PadRight("abc", " ", 2), "abc");

    struct Case {
        const char* text;
        bool number;
    };
    // Blanks around a number are accepted but not inside it, and the decimal mark is the point,
    // not the comma. "1e999" is well formed but too large for a double, so it is no number either.
    const Case cases[] = {
        {"12", true},   {"-12.5", true},  {"+.5", true}, {"5.", true},    {" 12 ", true},
        {"1e3", true},  {"", false},      {".", false},  {"12,5", false}, {"1.2.3", false},
        {"abc", false}, {"1 234", false}, {"-", false},  {"12a", false},  {"1e999", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumber(QString::fromUtf8(c.text)), c.number) << c.text;

    EXPECT_EQ(KeepNumericChars(" 1 234.50 "), "1234.50");
    // A comma is dropped, not turned into a point, so "1,5" becomes 15. The operators stay.
    EXPECT_EQ(KeepNumericChars("12a-3*4/2+1,5"), "12-3*4/2+15");
}

TEST(GlobalText, SmallConveniences) {
    EXPECT_EQ(StripAmpersand("&Fichier"), "Fichier");
    // Qt writes a literal ampersand in a caption as two, so a pair must leave one behind.
    EXPECT_EQ(StripAmpersand("A&&B"), "A&B");
    EXPECT_EQ(StripAmpersand("Quitter"), "Quitter");
    EXPECT_EQ(MonthOfDate(QDate(2026, 2, 14)), 2);
    EXPECT_EQ(YearOfDate(QDate(2026, 2, 14)), 2026);
    EXPECT_TRUE(BoolOf(2));
    EXPECT_FALSE(BoolOf(0));

    // Each value gets its own bracketed condition and is quoted even when it is a number.
    EXPECT_EQ(JoinConditions("ID_ART", "=", "OR", {"5", "7"}), "(ID_ART = '5') OR (ID_ART = '7')");
    // The apostrophe is doubled, as SQL requires inside a quoted text; left single, it would end
    // the literal after L.
    EXPECT_EQ(JoinConditions("NOM", "<>", "AND", {"L'ETOILE"}), "(NOM <> 'L''ETOILE')");
    // No values give an empty text, not a condition that is true or false; a caller has to allow
    // for that before adding it to a WHERE.
    EXPECT_EQ(JoinConditions("NOM", "=", "OR", {}), "");

    SetLocaleFormats();
    EXPECT_EQ(FormatDate(QDate(2026, 3, 7)), "07/03/2026");
    EXPECT_EQ(FormatDate(QDate()), "");
    EXPECT_EQ(FormatTime(QTime(9, 5, 3)), "09:05:03");

    // Days count from 1 with Sunday first, while QDate::dayOfWeek() has Monday as 1 and Sunday as
    // 7: dayOfWeek() % 7 + 1 converts, Sunday giving 1 and Saturday 7. Months also start at 1,
    // payment modes at 0.
    EXPECT_EQ(DayNames[1], "Dimanche");
    EXPECT_EQ(DayNames[7], "Samedi");
    EXPECT_EQ(MonthNames[2], QString::fromUtf8("Février"));
    EXPECT_EQ(MonthNames[12], QString::fromUtf8("Décembre"));
    EXPECT_EQ(PaymentModeNames[0], QString::fromUtf8("Espèce"));
    EXPECT_EQ(PaymentModeNames[4], "Versement");

    CopyTableList[0] = "FART";
    CopyTableList[29] = "FCL";
    ClearCopyTableList();
    for (const QString& t : CopyTableList) EXPECT_TRUE(t.isEmpty());
}

// The pattern is split at its stars. The first fragment must begin the text, and case and repeated
// blanks do not count. "CO*COLA*1" takes COCA, then COLA, then 1L; "CO*1*COLA" fails because no
// word is left after 1L.
TEST(GlobalText, MatchesSearch) {
    struct Case {
        QString pattern;
        QString text;
        bool matches;
    };
    // Puts the star and the blank at index 130, so a comparison that stopped at a shorter length
    // would miss them.
    const QString longHead(130, QLatin1Char('A'));
    const Case cases[] = {
        {"CO*RO", "COCA ROUGE", true},
        {"CO*RO", "COCA", true}, // no blank in the text: the head alone decides
        {"co*ro", " Coca   Rouge ", true},
        {"CO* RO", "COCA ROUGE", true}, // the tail is trimmed
        {"CO*", "COCA ROUGE", true},
        {"CO*BL", "COCA ROUGE", false},
        {"X*RO", "COCA ROUGE", false},
        {"CO*RO", "ECO ROUGE", false},
        // Each fragment after the first begins a later word, in order.
        {"COCA*1", "COCA COLA 1L", true},
        {"COCA*1", "COCA FANTA", false},
        {"CO*COLA*1", "COCA COLA 1L", true},
        {"CO*1*COLA", "COCA COLA 1L", false},
        {"CO*1*1", "COCA COLA 1L", false}, // one word serves one fragment
        {"CO*OLA", "COCA COLA 1L", false}, // not the start of a word
        {"CO*COLA 1", "COCA COLA 1L", true}, // a fragment may span words
        {"CO**1", "COCA COLA 1L", true}, // empty fragments ask nothing
        {"CO*1*", "COCA COLA 1L", true},
        {"CO*L", "COCA  COLA   1L", false},
        {"co*1l", " coca  cola   1l ", true},
        {"", "ANYTHING", true},
        {"", "", true},
        {"CO", "COCA", true},
        {"CO", "ECO", false},
        {"COCA ROUGE", "COCA ROUGE 1L", true},
        {"COCA", "", false},
        // A star or blank far into the texts still counts.
        {longHead + "*B", longHead + " BX", true},
        {longHead + "*C", longHead + " BX", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesSearch(c.pattern, c.text), c.matches)
            << c.pattern.toStdString() << " / " << c.text.toStdString();
}

namespace {
// Gives each test an empty settings folder. The path ends with a slash because the tests append
// the file name directly to it.
struct DossierFolder : ::testing::Test {
    SavedWorkingContext savedWc;
    QString folder;
    void SetUp() override {
        folder = testHome() + "D42/";
        // A folder left by an interrupted run could still hold saved positions. This deletes the
        // folder itself too, hence the mkpath that follows.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        WC().DossierSettingsDir = folder;
    }
    void TearDown() override {
        QDir(folder).removeRecursively();
        savedWc.restore();
    }
};
} // namespace

TEST_F(DossierFolder, WindowPositionRoundTrip) {
    {
        // The object name is the section of the INI file, so windows with the same name share one
        // saved position.
        QWidget form;
        form.setObjectName("frmListArticle");
        form.move(120, 80);
        form.resize(420, 310);
        SaveFormPosition(&form);
    }
    IniFile ini(folder + "NARDEX.INI");
    EXPECT_EQ(ini.ReadInteger("frmListArticle", "TOP"), 80);
    EXPECT_EQ(ini.ReadInteger("frmListArticle", "LEFT"), 120);
    EXPECT_EQ(ini.ReadInteger("frmListArticle", "WIDTH"), 420);
    EXPECT_EQ(ini.ReadInteger("frmListArticle", "HEIGHT"), 310);

    QWidget again;
    again.setObjectName("frmListArticle");
    // Starts away from the saved values, so the ones checked below can only come from the restore.
    again.move(10, 10);
    again.resize(200, 150);
    RestoreFormPosition(&again);
    EXPECT_EQ(again.pos(), QPoint(120, 80));
    EXPECT_EQ(again.size(), QSize(420, 310));

    // A window with a fixed size takes the position only.
    QWidget fixed;
    fixed.setObjectName("frmListArticle");
    fixed.setFixedSize(200, 150);
    RestoreFormPosition(&fixed);
    EXPECT_EQ(fixed.pos(), QPoint(120, 80));
    EXPECT_EQ(fixed.size(), QSize(200, 150));

    // Nothing saved: the window keeps its own size, centred where the
    // program's windows open (no main window here: the screen); a window
    // larger than that area is cut to it (its grids scroll).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto centred = [&area](QSize size) {
        QRect r(QPoint(0, 0), size);
        r.moveCenter(area.center());
        return r;
    };
    // Width and height are cut separately: the "too wide" window takes the full width of the area
    // but keeps its height of 180, and is still centred vertically.
    struct Case {
        const char* what;
        QSize own;
        QRect expected;
    } cases[] = {
        {"small", QSize(250, 180), centred(QSize(250, 180))},
        {"too wide", QSize(area.width() + 1500, 180), centred(QSize(area.width(), 180))},
        {"too large", QSize(area.width() + 400, area.height() + 300), area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget other;
        other.setObjectName("frmOther");
        other.move(33, 44);
        other.resize(c.own);
        RestoreFormPosition(&other);
        EXPECT_EQ(other.geometry(), c.expected);
    }
}

// Position and size are judged apart: 40000, 40000 lies off the screens and is dropped, yet the
// saved 300 x 200 replaces the form's own 100 x 100.
TEST_F(DossierFolder, PositionOffEveryScreenIsNotApplied) {
    IniFile ini(folder + "NARDEX.INI");
    ini.WriteInteger("frmGone", "TOP", 40000);
    ini.WriteInteger("frmGone", "LEFT", 40000);
    ini.WriteInteger("frmGone", "WIDTH", 300);
    ini.WriteInteger("frmGone", "HEIGHT", 200);
    QWidget form;
    form.setObjectName("frmGone");
    form.move(50, 60);
    form.resize(100, 100);
    RestoreFormPosition(&form);
    // The saved size, centred as if nothing were saved.
    QRect centred(QPoint(0, 0), QSize(300, 200));
    centred.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(form.geometry(), centred);
}

TEST(GlobalWindows, SetPanelEditableColoursEntryControlsOnly) {
    SavedWorkingContext savedWc;
    WC().EditableColor = QColor(Qt::white);
    WC().ReadOnlyColor = QColor(0xF2, 0xF2, 0xF2);
    QWidget panel;
    auto* edit = new QLineEdit(&panel);
    auto* disabled = new QLineEdit(&panel);
    // A disabled control must get the read-only colour even when the panel is made editable.
    disabled->setEnabled(false);
    auto* combo = new QComboBox(&panel);
    auto* memo = new QPlainTextEdit(&panel);
    auto* spin = new QSpinBox(&panel);
    auto* label = new QLabel(&panel);
    // Declared after its parent so that it is destroyed first and leaves the panel's children; in
    // the other order the panel would delete an object living on the stack.
    QWidget inner(&panel);
    auto* nested = new QLineEdit(&inner);
    // Read before the call, since the default base colour depends on the style and palette in use.
    const QColor labelBase = label->palette().color(QPalette::Base);
    const QColor nestedBase = nested->palette().color(QPalette::Base);

    SetPanelEditable(&panel, true);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(disabled->palette().color(QPalette::Base), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(memo->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(spin->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(label->palette().color(QPalette::Base), labelBase);
    EXPECT_EQ(nested->palette().color(QPalette::Base), nestedBase); // direct children only
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());

    SetPanelEditable(&panel, false);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(spin->palette().color(QPalette::Base), QColor(0xF2, 0xF2, 0xF2));
    // Only the colour changes: the field still accepts typing, so this call alone does not lock a
    // panel.
    EXPECT_FALSE(edit->isReadOnly());
    savedWc.restore();
}
