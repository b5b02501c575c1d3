#pragma once
// Shared set-up of the basket, export and shelf tests: a dossier with a few
// articles, the article list on it, and layouts that stand in for the label
// prints and record what they are handed.
#include <QDate>
#include <QStringList>
#include <map>
#include "MasterdataTestUtil.h"
#include "masterdata/ArtServices.h"
#include "masterdata/ArticleBasket.h"
#include "masterdata/UListArticle.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptLabel.h"
#include "ui/UListFrame.h"
#include "ui/UQueryModel.h"

namespace baskettest {

// What the stand-in layouts were handed: per layout, its fields and the rows
// of the data it printed (CODE_B|DESIG|P_VENTE).
struct Handed {
    QString layout;
    std::map<QString, QString> fields;
    QStringList rows;
};
inline std::vector<Handed>& handed() {
    static std::vector<Handed> h;
    return h;
}

// While it lives, the layouts the windows run are recorded (their class, the
// fields of their field table and the rows they were handed) instead of shown.
class LayoutRecorder {
public:
    LayoutRecorder() {
        SetLayoutRunner([](TRptLayout& l, QWidget*) {
            Handed h{QString::fromLatin1(l.metaObject()->className()), {}, {}};
            for (const QString& name : l.FieldNames()) h.fields[name] = l.FieldText(name).value_or(QString());
            auto* shelves = dynamic_cast<TRptShelfLabels*>(&l);
            report::RowSource* s = shelves ? shelves->Rows : l.Report().source;
            if (s)
                for (s->first(); !s->eof(); s->next())
                    h.rows << s->text(QStringLiteral("CODE_B")).trimmed() + QLatin1Char('|') +
                            s->text(QStringLiteral("DESIG")).trimmed() + QLatin1Char('|') +
                            ArtMoneyOf(s->field(QStringLiteral("P_VENTE"))).toString(2);
            handed().push_back(std::move(h));
        });
    }
    ~LayoutRecorder() { SetLayoutRunner(nullptr); }
    LayoutRecorder(const LayoutRecorder&) = delete;
    LayoutRecorder& operator=(const LayoutRecorder&) = delete;
};

class BasketTest : public mdtest::MasterdataTest {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        handed().clear();
        const int y = WC().ExerciseYear;
        art(1, "5449000000996", "COCA COLA 1L", 120, QDate(y, 1, 10));
        art(2, "5449000131805", "COCA FANTA", 95.5, QDate(y, 2, 10));
        art(3, "", "EAU MINERALE", 30, QDate(y, 3, 10));
        art(4, "613100", "LAIT ENTIER", 1250, QDate(y, 4, 10));
        art(5, "613200", "ORANGE PRESSEE", 12.5, QDate(y, 5, 10));
    }
    void art(int id, const char* code, const char* desig, double price, const QDate& created, int mark = 0) {
        rows::Article(conn(), id, QString::fromUtf8(desig),
                      {{QStringLiteral("CODE_B"), QString::fromUtf8(code)},
                       {QStringLiteral("P_VENTE"), price},
                       {QStringLiteral("TVA"), 19},
                       {QStringLiteral("DATEC"), created},
                       {QStringLiteral("TO_EXPORT"), mark}});
    }
    // The marked ids, in id order, as "1,2".
    QString marked() {
        if (conn().InTransaction()) conn().Commit();
        const QString v = sqltest::column(conn(),
                                          QStringLiteral("SELECT ID_ART FROM FART WHERE TO_EXPORT=1 "
                                                         "ORDER BY ID_ART"))
                              .join(QLatin1Char(','));
        conn().Commit();
        return v;
    }
    void mark(std::initializer_list<int> ids) {
        for (int id : ids) exec(QStringLiteral("UPDATE FART SET TO_EXPORT=1 WHERE ID_ART=%1").arg(id));
        conn().Commit();
    }
    static void standOn(TfrmListArticle& l, qint64 id) {
        UQueryModel* m = l.List->model();
        while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
        l.List->setCurrentRow(m->findRow(QStringLiteral("ID_ART"), QVariant(id)));
    }
    static QString basketPanel(TfrmListArticle& l) { return l.List->statusPanel(QStringLiteral("pnlBasket"))->text(); }
};

} // namespace baskettest
