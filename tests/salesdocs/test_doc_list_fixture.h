#pragma once
// Documents of the four customer-side kinds written straight into a dossier
// copy (header rows with their amounts), over the editors' session fixture.
#include <QDate>
#include <QStringList>
#include "documents/DocValues.h"
#include "sales/test_doc_fixture.h"
#include "salesdocs/UDocList.h"
#include "ui/UQueryModel.h"

namespace doclisttest {

struct Doc {
    qint64 id;
    const char* no;
    QDate date;
    int client = 1;
    const char* ht = "100";
    const char* tva = "19";
    int mp = 0;
};

class DocListTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        ExportBasket.clear();
    }
    void TearDown() override {
        ExportBasket.clear();
        SalesTest::TearDown();
    }
    // A header of `table` with its amounts (MT_TH, MTREMISE and MTTMB 0 where the table has them).
    void doc(const QString& table, const Doc& d) {
        rows::Values v{{QStringLiteral("ID_CLIENT"), d.client},
                       {QStringLiteral("MTHT"), QString::fromLatin1(d.ht)},
                       {QStringLiteral("MTTVA"), QString::fromLatin1(d.tva)}};
        if (table == QLatin1String("FENT_L")) {
            v[QStringLiteral("MT_TH")] = 0;
        } else if (table == QLatin1String("FENT_C_CLT")) {
            v[QStringLiteral("MTREMISE")] = 0;
        } else {
            for (const char* c : {"MT_TH", "MTREMISE", "MTTMB"}) v[QString::fromLatin1(c)] = 0;
            v[QStringLiteral("MP")] = d.mp;
        }
        rows::Header(conn(), table, d.id, QString::fromLatin1(d.no), d.date, v);
    }
    // The ids of the listed rows, in the listed order (all rows read).
    static QStringList ids(TfrmDocList& w) {
        w.List->model()->fetchAll();
        QStringList r;
        for (int i = 0; i < w.List->rowCount(); ++i) r << w.List->value(i, QStringLiteral("ID_FACT")).toString();
        return r;
    }
    // Shown, with the count that follows the first screen.
    static void show(TfrmDocList& w) {
        w.show();
        w.FinishCount();
    }
    static QString currentId(TfrmDocList& w) { return w.List->currentKey().toString(); }
    QDate monthStart() const { return QDate(today().year(), today().month(), 1); }
};

} // namespace doclisttest
