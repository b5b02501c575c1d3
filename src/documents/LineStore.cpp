/*
 * Renumbers and inserts lines with plain SQL on the caller's connection, and never commits, so the
 * caller's writing step decides whether the moves are kept. Table names go through
 * CheckedLineTable before being spliced into the SQL, while values are bound as parameters. Shifts
 * take two updates, one that negates the numbers to move and one that turns them positive at their
 * new place. Inserting a pseudo line relies on that shift to free its number first.
 */
#include "documents/LineStore.h"
#include "core/UDM.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"

namespace doc {

namespace {

// Binds ID_FACT for each statement, so the SQL passed must name it. The result is the count of
// rows changed, which SwapLines reads as 0 for a missing line.
qint64 exec(TDM& dm, const QString& sql, qint64 idFact, std::initializer_list<std::pair<const char*, qint64>> params) {
    fb::Query q(dm.NARDEX, sql);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    for (const auto& [name, value] : params) q.ParamByName(QLatin1String(name)).AsInteger(value);
    return q.ExecSQL();
}

// Every statement names a table of the program's fixed list.
QString tableName(const QString& table) { return CheckedLineTable(table).name; }

} // namespace

int LastLineNumber(TDM& dm, const QString& table, qint64 idFact) {
    fb::Query q(dm.NARDEX,
                QStringLiteral("SELECT MAX(NUM) AS HI FROM %1 WHERE ID_FACT=:ID_FACT").arg(tableName(table)));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    // MAX gives one row even for a document without lines, so no end-of-rows test is needed.
    return int(q.FieldByName(QStringLiteral("HI")).AsInteger());
}

void DeleteLineClosingGap(TDM& dm, const QString& table, qint64 idFact, int num) {
    const QString t = tableName(table);
    // Comes before the delete because it is given only the line's number, and the row must still
    // be there to be found by it.
    GiveBackLineQuota(dm.NARDEX, t, idFact, num);
    exec(dm, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT AND NUM=:NUM").arg(t), idFact, {{"NUM", num}});
    exec(dm, QStringLiteral("UPDATE %1 SET NUM=-NUM WHERE ID_FACT=:ID_FACT AND NUM>:NUM").arg(t), idFact,
         {{"NUM", num}});
    exec(dm, QStringLiteral("UPDATE %1 SET NUM=-NUM-1 WHERE ID_FACT=:ID_FACT AND NUM<0").arg(t), idFact, {});
}

bool SwapLines(TDM& dm, const QString& table, qint64 idFact, int a, int b) {
    const QString t = tableName(table);
    if (a == b || a < 1 || b < 1) return false;
    // Park a below zero, move b to a, then the parked line to b.
    if (exec(dm, QStringLiteral("UPDATE %1 SET NUM=:PARK WHERE ID_FACT=:ID_FACT AND NUM=:NUM").arg(t), idFact,
             {{"PARK", -a}, {"NUM", a}}) == 0)
        return false;
    if (exec(dm, QStringLiteral("UPDATE %1 SET NUM=:NEWNUM WHERE ID_FACT=:ID_FACT AND NUM=:NUM").arg(t), idFact,
             {{"NEWNUM", a}, {"NUM", b}}) == 0) {
        // Line b is missing: a goes back to its number, since the caller may still commit after a
        // false answer.
        exec(dm, QStringLiteral("UPDATE %1 SET NUM=:NEWNUM WHERE ID_FACT=:ID_FACT AND NUM=:NUM").arg(t), idFact,
             {{"NEWNUM", a}, {"NUM", -a}});
        return false;
    }
    exec(dm, QStringLiteral("UPDATE %1 SET NUM=:NEWNUM WHERE ID_FACT=:ID_FACT AND NUM=:NUM").arg(t), idFact,
         {{"NEWNUM", b}, {"NUM", -a}});
    return true;
}

void OpenLineAt(TDM& dm, const QString& table, qint64 idFact, int at) {
    const QString t = tableName(table);
    // Tested before any update, so a refusal leaves the numbering untouched.
    if (LastLineNumber(dm, table, idFact) >= MaxLineNumber)
        throw fb::Error(QStringLiteral("Le document a atteint le nombre maximal de lignes (%1) !").arg(MaxLineNumber));
    exec(dm, QStringLiteral("UPDATE %1 SET NUM=-NUM WHERE ID_FACT=:ID_FACT AND NUM>=:NUM").arg(t), idFact,
         {{"NUM", at}});
    exec(dm, QStringLiteral("UPDATE %1 SET NUM=1-NUM WHERE ID_FACT=:ID_FACT AND NUM<0").arg(t), idFact, {});
}

void InsertPseudoLine(TDM& dm, const QString& table, qint64 idFact, int at, const PseudoLineRow& row) {
    const LineTable& t = CheckedLineTable(table);
    OpenLineAt(dm, t.name, idFact, at);
    QStringList cols;
    // The bindings below repeat these has() tests, because a column left out here has no parameter
    // to bind.
    for (const char* c : {"ID_FACT", "NUM", "ID_ART", "DESIG", "QTE", "P_UNIT", "TVA", "REMISE", "AVOIR", "CTL"})
        if (t.has(QLatin1String(c))) cols << QLatin1String(c);
    QStringList params;
    for (const QString& c : cols) params << QLatin1Char(':') + c;
    fb::Query q(dm.NARDEX,
                QStringLiteral("INSERT INTO ") + t.name + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(at);
    if (t.has(QStringLiteral("ID_ART"))) q.ParamByName(QStringLiteral("ID_ART")).AsInteger(row.idArt);
    for (const char* c : {"QTE", "P_UNIT", "TVA", "REMISE"})
        if (t.has(QLatin1String(c))) q.ParamByName(QLatin1String(c)).AsInteger(0);
    if (t.has(QStringLiteral("DESIG"))) q.ParamByName(QStringLiteral("DESIG")).AsString(row.desig);
    if (t.has(QStringLiteral("CTL"))) q.ParamByName(QStringLiteral("CTL")).AsString(row.ctl);
    if (t.has(QStringLiteral("AVOIR"))) {
        if (row.avoir)
            q.ParamByName(QStringLiteral("AVOIR")).AsInteger(*row.avoir);
        else
            q.ParamByName(QStringLiteral("AVOIR")).SetNull();
    }
    q.ExecSQL();
}

} // namespace doc
