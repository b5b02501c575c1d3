// A purchase invoice another workstation changed, deleted or whose supplier
// it deleted since this editor showed it: the save writes nothing and says
// why; the editor's own saves follow each other.
#include <QLineEdit>
#include "documents/DocStamp.h"
#include "test_ha_fixture.h"

using namespace hatest;

namespace {

class HaStale : public HaTest {
protected:
    void SetUp() override {
        HaTest::SetUp();
        addPurchase(11, QStringLiteral("000001"), today());
        addPurchaseLine(11, 1, article, "2", "100");
    }
    bool save(TFrmHA& w, const QString& note, std::deque<int> answers = {}, QStringList* said = nullptr) {
        w.btnEditClick();
        w.edNB->setText(note);
        answers.push_front(mrYes);
        MsgBoxScript box(answers);
        const bool saved = w.btnSaveClick();
        if (said) *said = box.texts();
        return saved;
    }
    QString header() {
        return text(QStringLiteral("SELECT MTHT || '|' || ID_FOUR || '|' || TRIM(COALESCE(NB, '')) FROM FENT_H"));
    }
};

} // namespace

TEST_F(HaStale, ChangedDeletedOrWithoutItsSupplierThePurchaseIsNotWritten) {
    auto w = open(11);
    // Its own saves, one after the other, with the lines as stored.
    EXPECT_TRUE(save(*w, QStringLiteral("un")));
    EXPECT_TRUE(save(*w, QStringLiteral("deux")));
    EXPECT_EQ(header(), QStringLiteral("200.00|1|deux"));

    // Another workstation's note.
    exec(QStringLiteral("UPDATE FENT_H SET NB='autre poste' WHERE ID_FACT=11"));
    QStringList said;
    EXPECT_FALSE(save(*w, QStringLiteral("trois"), {mrYes}, &said));
    EXPECT_EQ(said.value(1), doc::DocStaleWords().changed + QLatin1Char('\r') + kStaleReloadQuestion);
    EXPECT_EQ(header(), QStringLiteral("200.00|1|autre poste"));
    EXPECT_EQ(w->edNB->text(), QStringLiteral("autre poste")); // shown as stored

    // Its supplier deleted meanwhile.
    w->btnEditClick();
    w->edCdClient->setText(QStringLiteral("2"));
    exec(QStringLiteral("DELETE FROM FFR WHERE ID_FOUR=2"));
    {
        MsgBoxScript box({mrYes, mrOk});
        EXPECT_FALSE(w->btnSaveClick());
        EXPECT_EQ(box.texts().value(1), doc::PartyGoneMessage(true, 2));
    }
    EXPECT_EQ(header(), QStringLiteral("200.00|1|autre poste"));
    w->btnCancelClick();

    // Deleted.
    exec(QStringLiteral("DELETE FROM FDET_H WHERE ID_FACT=11"));
    exec(QStringLiteral("DELETE FROM FENT_H WHERE ID_FACT=11"));
    EXPECT_FALSE(save(*w, QStringLiteral("quatre"), {mrOk}, &said));
    EXPECT_EQ(said.value(1), doc::DocStaleWords().deleted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FENT_H")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FVFR")), 0);
    EXPECT_FALSE(w->hasDocument());
}
