// Promotions: the date checks at shared, enclosing and crossing days and at
// the financial year's limits, a promotion modified in place, the price
// question, the list opening the record on its row, and the write right.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include "MasterdataTestUtil.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UListPromo.h"
#include "masterdata/UPromo.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

using namespace mdtest;

namespace {

// Fixture for the promotions: two articles with sale prices 100 and 50, and helpers that seed a
// promotion, open its window, save it and read the table back. Dates are built on the session's
// financial year, so the tests do not age.
class Promos : public MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        y = WC().ExerciseYear;
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (7, 'CAFE', 100)"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, P_VENTE) VALUES (8, 'THE', 50)"));
    }
    // Year 0 stands for the financial year. An impossible day gives an invalid QDate and so an
    // empty string, which is why the tests write such a date by hand.
    QString day(int d, int m, int year = 0) const {
        return QDate(year ? year : y, m, d).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // Writes the row straight to the table, past the window's checks. Both dates go through one
    // arg call with two values, filling %3 and %4 together before the price takes %5.
    void promo(int id, int art, const QString& from, const QString& to, int price) {
        exec(QStringLiteral("INSERT INTO T_PROMO (ID_PROMO, ID_ART, DATE_D, DATE_F, QTE, PRIX) VALUES "
                            "(%1, %2, '%3', '%4', 0, %5)")
                 .arg(id)
                 .arg(art)
                 .arg(QDate::fromString(from, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate),
                      QDate::fromString(to, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate))
                 .arg(price));
    }
    // The ids are set before Prepare, which uses them to choose the promotion to show.
    std::unique_ptr<TfrmPromo> open(qint64 idArt, qint64 idPromo) {
        auto w = std::make_unique<TfrmPromo>();
        w->IdArt = idArt;
        w->IdPromo = idPromo;
        w->Prepare();
        return w;
    }
    // Fills the three fields, saves, and returns the messages raised. The message script lives for
    // this one call, so the result holds nothing from earlier saves; the answers are given to its
    // questions in order.
    static QStringList save(TfrmPromo& w, const QString& from, const QString& to, const QString& price,
                            std::deque<int> answers = {}) {
        w.edDateD->setText(from);
        w.edDateF->setText(to);
        w.edPrix->setText(price);
        MsgBoxScript box(std::move(answers));
        RunAction([&] { w.SavePromo(); });
        return box.texts();
    }
    // Shows each promotion as one string, such as "7:2030-03-01..2030-03-31=90.00/0.0000" for
    // article 7, so that a single comparison covers every stored field the tests care about.
    QString stored() {
        return sqltest::column(conn(),
                               QStringLiteral("SELECT ID_ART || ':' || DATE_D || '..' || DATE_F || '=' || "
                                              "PRIX || '/' || QTE FROM T_PROMO ORDER BY ID_PROMO"))
            .join(QLatin1Char(' '));
    }
    int y = 0;
};

TEST_F(Promos, TheChecksOfANewPromotion) {
    promo(1, 7, day(1, 3), day(31, 3), 90);
    promo(2, 8, day(1, 1), day(31, 12), 40); // another article never collides
    auto w = open(7, 1);
    EXPECT_EQ(w->edDateD->text(), day(1, 3));
    EXPECT_EQ(w->edPVente->text(), QStringLiteral("100.00"));
    const QString dates = QStringLiteral("Les Dates sont incorrectes !");
    struct Case {
        QString from, to;
        QStringList messages;
    };
    // Against 1 to 31 March, a start on 15 March or an end on 15 March falls strictly inside and
    // is refused. Equal limits and an enclosing period are accepted. Accepted cases stay in the
    // table, so the later ones are checked against them too.
    const Case cases[] = {
        {day(15, 3), day(10, 4), {dates}},
        {day(1, 2), day(15, 3), {dates}},
        {QStringLiteral("31/02/") + QString::number(y),
         day(10, 4),
         {QStringLiteral("La date de début est incorrecte !")}},
        {day(1, 4), QStringLiteral("demain"), {QStringLiteral("La date de fin est incorrecte !")}},
        {day(31, 12, y - 1), day(10, 1), {QStringLiteral("La date début est hors exercice !")}},
        {day(1, 12), day(10, 1, y + 1), {QStringLiteral("La date fin est hors exercice !")}},
        {day(10, 4), day(9, 4), {QStringLiteral("La date de début est supérieure à la date fin !")}},
        {day(31, 3), day(10, 4), {}}, // a shared day is not inside
        {day(1, 3), day(31, 3), {}}, // an exact copy
        // digits alone, as every date field takes them
        {QStringLiteral("0105%1").arg(y), QStringLiteral("1505%1").arg(y), {}},
        {day(1, 1), day(31, 12), {}}, // the year's limits, enclosing the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + QStringLiteral(" - ") + c.to).toStdString());
        // The first new promotion picks its article; later ones keep it.
        ModalScript modal({[](QDialog* d) {
            auto* l = qobject_cast<TfrmListArticle*>(d);
            l->Prepare();
            // The article is looked up by its id, so the order in which the list shows its rows
            // does not matter.
            l->List->setCurrentRow(l->List->model()->findRow(QStringLiteral("ID_ART"), QVariant(7)));
            l->accept();
            return -1;
        }});
        w->NewPromo();
        EXPECT_EQ(w->IdArt, 7);
        EXPECT_EQ(w->lDesig->text().trimmed(), QStringLiteral("CAFE"));
        EXPECT_EQ(save(*w, c.from, c.to, QStringLiteral("80")), c.messages);
        // A refused save leaves the edit open; it has to be abandoned before the next pass starts
        // another new promotion. An accepted one has already ended its edit.
        if (!c.messages.isEmpty()) w->CancelEdit();
    }
    // The seeded promotion plus the four cases without a message make 5. Article 8's promotion is
    // not counted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PROMO WHERE ID_ART=7")), 5);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM T_PROMO WHERE DATE_D = '%1-05-01' AND DATE_F = '%1-05-15'").arg(y)),
        1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PROMO WHERE QTE<>0")), 0);
}

TEST_F(Promos, AModifiedPromotionIsNotComparedWithItselfAndAHigherPriceAsks) {
    promo(1, 7, day(1, 3), day(31, 3), 90);
    auto w = open(7, 1);
    w->EditPromo();
    // The new end, 20 March, lies strictly inside the stored 1 to 31 March. It would be refused if
    // the promotion were compared with its own row.
    EXPECT_EQ(save(*w, day(1, 3), day(20, 3), QStringLiteral("100")), QStringList()); // equal to the sale price
    w->EditPromo();
    const QString question = QStringLiteral("Le prix promotionnel dépasse le prix normal ! \rContinuer ?");
    // 101 is above the sale price of 100, so the question comes, whereas 100 passed without one.
    // After No the window is still in state "E", and the next save goes on from there without a
    // new EditPromo.
    EXPECT_EQ(save(*w, day(1, 3), day(20, 3), QStringLiteral("101"), {mrNo}), QStringList{question});
    EXPECT_EQ(w->State, QStringLiteral("E"));
    EXPECT_EQ(save(*w, day(1, 3), day(20, 3), QStringLiteral("101"), {mrYes}), QStringList{question});
    EXPECT_EQ(stored(), QStringLiteral("7:%1-03-01..%1-03-20=101.00/0.0000").arg(y));
    EXPECT_EQ(w->State, QStringLiteral("B"));
}

TEST_F(Promos, TheListOpensTheRecordOnItsRowAndDeletesAfterTheQuestion) {
    promo(1, 7, day(1, 3), day(31, 3), 90);
    promo(2, 7, day(1, 5), day(31, 5), 85);
    promo(3, 8, day(1, 4), day(30, 4), 45);
    TfrmListPromo list;
    EXPECT_EQ(list.List->rowCount(), 3);
    // By start date the order is promotion 2 (May), 3 (April), 1 (March), which differs from the
    // order of the ids.
    EXPECT_EQ(list.List->value(0, QStringLiteral("ID_PROMO")).toLongLong(), 2); // newest start first
    list.List->setCurrentRow(0);
    qint64 shown = -1;
    QString label;
    // Runs while the command is still busy showing the window. It copies what the window shows
    // into outer variables, so that the checks can be made once the window has gone.
    ModalScript modal({[&](QDialog* d) {
        auto* p = qobject_cast<TfrmPromo*>(d);
        p->Prepare();
        shown = p->IdPromo;
        label = p->lDesig->text();
        EXPECT_EQ(p->edDateD->text(), day(1, 5));
        return int(QDialog::Rejected);
    }});
    list.List->execute(list.mnModif);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(label, QStringLiteral("CAFE"));
    // The cursor is still on promotion 2 when the window closes; the delete that follows acts on
    // that row.
    EXPECT_EQ(list.List->currentKey().toLongLong(), 2);
    MsgBoxScript box({mrYes});
    list.List->execute(list.mnDelete);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Etes-vous sûr de vouloir supprimer cette promo ?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PROMO")), 2);
    EXPECT_EQ(list.List->statusPanel(QStringLiteral("pnlCount"))->text(), QStringLiteral("2 Mvts"));
}

TEST_F(Promos, WithoutTheWriteRightNothingIsWritten) {
    promo(1, 7, day(1, 3), day(31, 3), 90);
    denyWrite(QStringLiteral("mnPromo"));
    auto w = open(7, 1);
    {
        MsgBoxScript box;
        RunAction([&] { w->NewPromo(); });
        EXPECT_EQ(box.texts(), QStringList{kDenied});
    }
    w->EditPromo();
    // The price of 1 is far below 100 and would raise no question, so the one message expected is
    // the refusal itself.
    EXPECT_EQ(save(*w, day(1, 3), day(5, 3), QStringLiteral("1")), QStringList{kDenied});
    w->CancelEdit();
    {
        MsgBoxScript box({mrYes});
        RunAction([&] { w->DeletePromo(); });
        EXPECT_EQ(box.texts(), QStringList{kDenied});
    }
    TfrmListPromo list;
    // A Yes is waiting, so if the deletion did get as far as its question it would be carried out,
    // and the count below would drop to 0.
    MsgBoxScript box({mrYes});
    EXPECT_FALSE(list.List->trigger(list.mnDelete));
    list.List->trigger(list.mnModif);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PROMO")), 1);
    EXPECT_EQ(stored(), QStringLiteral("7:%1-03-01..%1-03-31=90.00/0.0000").arg(y));
}

} // namespace
