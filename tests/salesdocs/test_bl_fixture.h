#pragma once
// The delivery-note editor on a dossier copy: the sales session (manager, three
// customers, one article) and notes stored directly.
#include <QTest>
#include <memory>
#include "sales/test_doc_fixture.h"
#include "salesdocs/UBL.h"

namespace bltest {

class BLTest : public salestest::SalesTest {
protected:
    std::unique_ptr<TFrmBL> open(qint64 id = -1) {
        auto w = std::make_unique<TFrmBL>();
        w->IdFact = id;
        w->show();
        return w;
    }
    // A note with one article line: 10 x 9.99, VAT 19, discount 15.
    void note(qint64 id, const QString& no, int client = 1) {
        addHeader(QStringLiteral("FENT_L"), id, no, today(), client);
        addLine(QStringLiteral("FDET_L"), id, 1, "10", "9.99", "19", "15");
    }
};

} // namespace bltest
