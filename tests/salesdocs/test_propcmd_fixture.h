/*
 * Gives the proposal tests known rows to start from and a compact way to read the result back.
 * SetUp completes the base fixture's article and adds a second one; a test then stores headers and
 * lines under ids it chooses, lets a window or report work on them, and compares the lines as one
 * string. The rows bypass the editor, so ids and numbers can be given in any order.
 */
#pragma once
// Order proposals stored directly: a header of FENT_PC and its lines, and two
// articles with barcodes.
#include "sales/test_doc_fixture.h"

namespace propcmdtest {

class PropCmdTest : public salestest::SalesTest {
protected:
    void SetUp() override {
        // Has to run first: the update below relies on the base's article and would silently
        // change nothing if the row were absent.
        SalesTest::SetUp();
        exec(QStringLiteral("UPDATE FART SET CODE_B='6130000000011', UM='U' WHERE ID_ART=%1").arg(article));
        rows::Article(conn(), second, QStringLiteral("ARTICLE DEUX"),
                      {{QStringLiteral("QT_ST"), 5},
                       {QStringLiteral("CODE_B"), QStringLiteral("6130000000028")},
                       {QStringLiteral("UM"), QStringLiteral("KG")}});
    }
    // A note left out is stored as an empty string, not as null.
    void proposal(qint64 id, const QString& no, const QString& nb = QString(), int client = 1) {
        rows::Header(conn(), QStringLiteral("FENT_PC"), id, no, today(),
                     {{QStringLiteral("ID_CLIENT"), client},
                      {QStringLiteral("NB"), nb.isNull() ? QStringLiteral("") : nb},
                      {QStringLiteral("USERID"), QStringLiteral("MANAGER")}});
    }
    // ctl "1" article, "2" text, "5" sub-total, "" blank.
    void line(qint64 id, int num, const char* ctl, qint64 idArt = -1, const char* qte = "1", const char* desig = "") {
        rows::Insert(conn(), QStringLiteral("FDET_PC"),
                     {{QStringLiteral("ID_FACT"), id},
                      {QStringLiteral("NUM"), num},
                      {QStringLiteral("ID_ART"), idArt},
                      {QStringLiteral("DESIG"), QString::fromUtf8(desig)},
                      {QStringLiteral("QTE"), QString::fromLatin1(qte)},
                      {QStringLiteral("CTL"), QString::fromLatin1(ctl)}});
    }
    // NUM:ID_ART:CTL:QTE of every line, in NUM order.
    QString lines(qint64 id) {
        // COALESCE keeps a line with a null CTL or QTE in the list, since a null part would void
        // its whole text. The sorted subquery gives LIST its order.
        return text(QStringLiteral("SELECT LIST(NUM || ':' || ID_ART || ':' || COALESCE(CTL, '') || ':' || "
                                   "COALESCE(QTE, 0), '|') FROM (SELECT * FROM FDET_PC WHERE ID_FACT=%1 ORDER BY NUM)")
                        .arg(id));
    }
    // Must differ from the base's article, which is 7 in the expected strings.
    qint64 second = 8;
};

} // namespace propcmdtest
