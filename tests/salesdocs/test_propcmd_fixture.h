#pragma once
// Order proposals stored directly: a header of FENT_PC and its lines, and two
// articles with barcodes.
#include "sales/test_doc_fixture.h"

namespace propcmdtest {

class PropCmdTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000011', UM='U' WHERE ID_ART=%1").arg(article));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST, CODE_B, UM) VALUES (%1, 'ARTICLE DEUX', 5, "
                            "'6130000000028', 'KG')")
                 .arg(second));
    }
    void proposal(qint64 id, const QString& no, const QString& nb = QString(), int client = 1) {
        exec(QStringLiteral("INSERT INTO FENT_PC (ID_FACT, NOFACT, DFACT, ID_CLIENT, NB, USERID) VALUES (%1, '%2', "
                            "'%3', %4, '%5', 'MANAGER')")
                 .arg(id)
                 .arg(no, salestest::d(today()))
                 .arg(client)
                 .arg(nb));
    }
    // ctl "1" article, "2" text, "5" sub-total, "" blank.
    void line(qint64 id, int num, const char* ctl, qint64 idArt = -1, const char* qte = "1", const char* desig = "") {
        exec(QStringLiteral("INSERT INTO FDET_PC (ID_FACT, NUM, ID_ART, DESIG, QTE, CTL) VALUES (%1, %2, %3, '%4', %5, "
                            "'%6')")
                 .arg(id)
                 .arg(num)
                 .arg(idArt)
                 .arg(QString::fromUtf8(desig), QLatin1String(qte), QLatin1String(ctl)));
    }
    // NUM:ID_ART:CTL:QTE of every line, in NUM order.
    QString lines(qint64 id) {
        return text(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || COALESCE(CTL, '') || ':' || "
                                   "COALESCE(QTE, 0), '|') FROM (SELECT * FROM FDET_PC WHERE ID_FACT=%1 ORDER BY NUM)")
                        .arg(id));
    }
    qint64 second = 8;
};

} // namespace propcmdtest
