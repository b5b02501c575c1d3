// The record frame on a small window: the button rules of the three states, the
// save checks in order, the writing step, the close question and Escape.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "support/TestEnv.h"
#include "ui/URecordFrame.h"

namespace {

const QString kRecordDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
// The carriage return is part of the text that the tests compare exactly, so replacing it with a
// line feed here would fail the close question's comparison.
const QString kQuestion =
    QStringLiteral("Les informations modifiées n'ont pas été enregistrées !\rVoulez-vous les enregistrer maintenant ?");

// A record window of one field, "saved" into `stored`.
class ProbeWindow : public QDialog {
public:
    // The callbacks capture the window and read its members when they are called, so a test can
    // change canWrite, stored or failWrite after construction and the frame sees the new value on
    // its next call.
    ProbeWindow() {
        auto* lay = new QVBoxLayout(this);
        edName = new QLineEdit(this);
        edName->setObjectName(QStringLiteral("edName"));
        lay->addWidget(edName);
        rec = new TRecordFrame(this);
        lay->addLayout(rec->buttonRow());
        rec->canWrite = [this] { return canWrite; };
        // An empty string stands for "no record", which is why deleting just clears it.
        rec->hasRecord = [this] { return !stored.isEmpty(); };
        rec->recordChangeable = [this] { return stored != QStringLiteral("LOCKED"); };
        rec->onNew = [this] { edName->clear(); };
        rec->onCancel = [this] { edName->setText(stored); };
        rec->onDelete = [this] { stored.clear(); };
        rec->onStateChanged = [this](RecordState s) { edName->setReadOnly(s == RecordState::Browse); };
        // Checks are registered in the order they must run: the empty name first, then the
        // duplicate.
        rec->addCheck([this] { return !edName->text().trimmed().isEmpty(); }, QStringLiteral("Le nom est manquant !"),
                      edName);
        rec->addCheck(
            [this] {
                // Counted before the comparison, so the count shows whether this check was
                // reached, not whether it passed.
                ++secondCheckRuns;
                return edName->text() != QStringLiteral("TAKEN");
            },
            QStringLiteral("Ce nom existe déjà !"), edName);
        // Stands in for the database step. It receives the work to do as w and either runs it and
        // returns true, or returns false without running it, so a failed write leaves stored
        // untouched. The attempt is counted before that choice, so failures count too.
        rec->writeStep = [this](const std::function<void()>& w) {
            ++steps;
            if (failWrite) return false;
            w();
            return true;
        };
        rec->write = [this] { stored = edName->text(); };
        // Comes last so that onStateChanged is already connected and makes the field read-only
        // from the start.
        rec->setState(RecordState::Browse);
    }
    // QDialog sends both Escape and the close event of a visible dialog through reject(), so this
    // one override puts queryClose() in front of either way out.
    void reject() override {
        if (rec->queryClose()) QDialog::reject();
    }
    QLineEdit* edName = nullptr;
    TRecordFrame* rec = nullptr;
    QString stored;
    bool canWrite = true;
    bool failWrite = false;
    int steps = 0;
    int secondCheckRuns = 0;
};

// Builds a short signature of the enabled buttons in the fixed order of the list below. mid(3, 2)
// skips the "btn" prefix and keeps two letters, so New and Close alone give "NeCl".
QString enabledButtons(TRecordFrame& r) {
    QString s;
    for (QPushButton* b : {r.btnNew, r.btnEdit, r.btnDelete, r.btnSave, r.btnCancel, r.btnClose})
        if (b->isEnabled()) s += b->objectName().mid(3, 2);
    return s;
}

} // namespace

TEST(RecordFrame, ButtonsFollowTheStateTheRightAndTheRecord) {
    struct Case {
        RecordState state;
        bool canWrite;
        QString stored;
        QString enabled; // first two letters after "btn"
    };
    // An empty stored makes hasRecord false and "LOCKED" makes recordChangeable false; either one
    // takes Edit and Delete away but leaves New. Losing the write right takes New away as well.
    const Case cases[] = {
        {RecordState::Browse, true, QStringLiteral("ALI"), QStringLiteral("NeEdDeCl")},
        {RecordState::Browse, true, QString(), QStringLiteral("NeCl")},
        {RecordState::Browse, true, QStringLiteral("LOCKED"), QStringLiteral("NeCl")},
        {RecordState::Browse, false, QStringLiteral("ALI"), QStringLiteral("Cl")},
        {RecordState::Insert, true, QString(), QStringLiteral("SaCaCl")},
        {RecordState::Edit, true, QStringLiteral("ALI"), QStringLiteral("SaCaCl")},
    };
    for (const Case& c : cases) {
        ProbeWindow w;
        w.canWrite = c.canWrite;
        w.stored = c.stored;
        // The constructor set the state while stored was still empty and canWrite true, so it is
        // set again here for the buttons to follow this case's values.
        w.rec->setState(c.state);
        EXPECT_EQ(enabledButtons(*w.rec), c.enabled)
            << w.rec->stateCode().toStdString() << " " << c.canWrite << " " << c.stored.toStdString();
    }
    EXPECT_EQ(RecordStateCode(RecordState::Insert), QStringLiteral("I"));
    EXPECT_EQ(RecordStateCaption(RecordState::Edit), QStringLiteral("Edition"));
}

TEST(RecordFrame, ChangesWithoutTheRightAreRefusedWhateverTheWayIn) {
    ProbeWindow w;
    w.stored = QStringLiteral("ALI");
    w.canWrite = false;
    MsgBoxScript box({}, mrYes);
    // The methods are called directly, past the buttons, so each refusal has to come from the
    // method itself.
    EXPECT_FALSE(RunAction([&] { w.rec->newRecord(); }));
    EXPECT_FALSE(RunAction([&] { w.rec->editRecord(); }));
    EXPECT_FALSE(RunAction([&] { w.rec->deleteRecord(); }));
    // Exactly three refusals: a delete confirmation asked before the right is tested would add a
    // text and break the equality.
    EXPECT_EQ(box.texts(), QStringList(3, kRecordDenied));
    EXPECT_EQ(w.rec->state(), RecordState::Browse);
    EXPECT_EQ(w.stored, QStringLiteral("ALI"));
    // A right lost during an entry stops the save too.
    w.canWrite = true;
    w.rec->editRecord();
    w.canWrite = false;
    EXPECT_FALSE(w.rec->saveAction());
    // writeStep counts on entry, so zero means the writing step was never entered.
    EXPECT_EQ(w.steps, 0);
}

TEST(RecordFrame, SaveRunsTheChecksInOrderAndWritesOnlyWhenAllPass) {
    ProbeWindow w;
    w.show();
    QTest::mouseClick(w.rec->btnNew, Qt::LeftButton);
    EXPECT_EQ(w.rec->stateCode(), QStringLiteral("I"));
    {
        // The first failure stops: its message, its field, no later check, no write.
        MsgBoxScript box;
        QTest::mouseClick(w.rec->btnSave, Qt::LeftButton);
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Le nom est manquant !")});
        EXPECT_EQ(box.calls[0].type, int(mtWarning));
        EXPECT_EQ(w.secondCheckRuns, 0);
        EXPECT_EQ(w.steps, 0);
        // Not empty, so it passes the first check and is stopped by the second.
        w.edName->setText(QStringLiteral("TAKEN"));
        QTest::mouseClick(w.rec->btnSave, Qt::LeftButton);
        EXPECT_EQ(box.texts().last(), QStringLiteral("Ce nom existe déjà !"));
        EXPECT_EQ(w.steps, 0);
        EXPECT_EQ(w.rec->stateCode(), QStringLiteral("I"));
    }
    // A write that does not reach the database keeps the entry.
    w.edName->setText(QStringLiteral("ALI"));
    // Both checks now pass and writeStep is entered, but it returns false without calling write,
    // so stored stays empty and the state stays Insert.
    w.failWrite = true;
    EXPECT_FALSE(w.rec->save());
    EXPECT_EQ(w.rec->stateCode(), QStringLiteral("I"));
    EXPECT_TRUE(w.stored.isEmpty());
    w.failWrite = false;
    EXPECT_TRUE(w.rec->save());
    EXPECT_EQ(w.stored, QStringLiteral("ALI"));
    EXPECT_EQ(w.rec->stateCode(), QStringLiteral("B"));
    EXPECT_TRUE(w.edName->isReadOnly());
}

TEST(RecordFrame, ClosingDuringAnEntryAsksAndYesSavesAndStays) {
    ProbeWindow w;
    w.stored = QStringLiteral("ALI");
    // The window must be visible: QDialog passes a close event on to reject() only while it is
    // shown.
    w.show();
    // Cancel stays in the entry.
    w.rec->editRecord();
    w.edName->setText(QStringLiteral("OMAR"));
    {
        MsgBoxScript box({mrCancel});
        QTest::mouseClick(w.rec->btnClose, Qt::LeftButton);
        EXPECT_EQ(box.texts(), QStringList{kQuestion});
        EXPECT_EQ(box.calls[0].type, int(mtWarning));
        EXPECT_EQ(box.calls[0].buttons, mbYesNoCancel);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.rec->stateCode(), QStringLiteral("E"));
    // Yes saves and the window stays open; a check that fails keeps the entry.
    {
        MsgBoxScript box({mrYes});
        w.edName->setText(QStringLiteral("TAKEN"));
        w.close();
        // Order matters: the question comes first, then the message of the check that the Yes save
        // ran into.
        EXPECT_EQ(box.texts(), (QStringList{kQuestion, QStringLiteral("Ce nom existe déjà !")}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.rec->stateCode(), QStringLiteral("E"));
    }
    {
        MsgBoxScript box({mrYes});
        w.edName->setText(QStringLiteral("OMAR"));
        // The save succeeds and the state returns to Browse, yet queryClose() still answers false,
        // so reaching the window's exit takes a second request.
        w.reject();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.rec->stateCode(), QStringLiteral("B"));
        EXPECT_EQ(w.stored, QStringLiteral("OMAR"));
    }
    // No closes without saving.
    w.rec->editRecord();
    w.edName->setText(QStringLiteral("KARIM"));
    {
        MsgBoxScript box({mrNo});
        w.close();
        // One call means that No leads to no further message; "KARIM" is dropped and stored keeps
        // "OMAR".
        EXPECT_EQ(box.calls.size(), 1u);
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.stored, QStringLiteral("OMAR"));

    // The window's own variant: Yes saves, then closes.
    ProbeWindow v;
    v.rec->closeQuestion = QStringLiteral("Voulez-vous enregistrer ?");
    // Changes what a successful Yes returns to reject(): the entry is written and the window then
    // closes in the same request.
    v.rec->yesSavesThenCloses = true;
    v.show();
    v.rec->newRecord();
    v.edName->setText(QStringLiteral("NADIA"));
    {
        MsgBoxScript box({mrYes});
        v.close();
        EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Voulez-vous enregistrer ?")});
    }
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(v.stored, QStringLiteral("NADIA"));
}

TEST(RecordFrame, EscapeCancelsAnEntryElseCloses) {
    ProbeWindow w;
    w.stored = QStringLiteral("ALI");
    w.show();
    w.rec->editRecord();
    w.edName->setFocus();
    w.edName->setText(QStringLiteral("OMAR"));
    MsgBoxScript box;
    QTest::keyClick(w.edName, Qt::Key_Escape);
    EXPECT_EQ(w.rec->stateCode(), QStringLiteral("B"));
    // onCancel copies stored back into the field, which replaces the typed "OMAR".
    EXPECT_EQ(w.edName->text(), QStringLiteral("ALI"));
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(w.edName, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Neither Escape asks anything: the first cancels directly, and the second finds no entry
    // open.
    EXPECT_TRUE(box.calls.empty());
}

TEST(RecordFrame, BrowsingStopsAtBothEndsAndAGoneRowLeadsToTheFirst) {
    // Unsorted on purpose: moves follow the position in the list, not the value, so Prior from 3
    // gives 7 and Next gives 9. The id 42 is absent, so Prior, Next and Stay fall back to the
    // first, 7, while Last still gives 9.
    const std::vector<qint64> ids = {7, 3, 9};
    struct Case {
        qint64 current;
        RecordMove move;
        qint64 expected;
    } cases[] = {
        {3, RecordMove::First, 7}, {3, RecordMove::Last, 9},  {3, RecordMove::Prior, 7}, {3, RecordMove::Next, 9},
        {7, RecordMove::Prior, 7}, {9, RecordMove::Next, 9},  {9, RecordMove::Stay, 9},  {42, RecordMove::Prior, 7},
        {42, RecordMove::Next, 7}, {42, RecordMove::Stay, 7}, {42, RecordMove::Last, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveAmong(ids, c.current, c.move), c.expected) << c.current << " " << int(c.move);
    // With no rows there is no first to fall back to, and -1 says so.
    EXPECT_EQ(MoveAmong({}, 3, RecordMove::Next), -1);
}
