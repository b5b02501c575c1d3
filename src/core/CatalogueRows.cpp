/*
 * Gathers the catalogue rows that the registered functions return and writes them into table
 * RAPPORT. Only the function pointers are kept: each read calls them again and builds new rows, so
 * a source has to be registered before the insert that needs it. Seed rows go in with their own
 * id, upgrade rows without one.
 */
#include "core/CatalogueRows.h"

#include <algorithm>

#include "fb/Connection.h"
#include "fb/Query.h"

namespace {

// Built on first use, so a registration made during static initialisation already finds the list.
std::vector<CatalogueRowSource>& sources() {
    static std::vector<CatalogueRowSource> all;
    return all;
}

void insertRow(fb::Connection& c, const CatalogueRowData& r, bool withId) {
    const QString columns =
        QStringLiteral("GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, PERIODE, NUMDEB, NUMFIN, VISIBLE");
    const QString values = QStringLiteral(
        ":GROUPE_ID, :CODE, :TITRE, :RAPPORT, :NO_RAPPORT, :NO_PAGE, :PAPER, :PERIODE, :NUMDEB, :NUMFIN, :VISIBLE");
    // ID_RAPPORT is named only when withId is set, and its parameter is bound under the same
    // condition: the two tests must stay in step.
    const QString sql = withId ? QStringLiteral("INSERT INTO RAPPORT (ID_RAPPORT, %1) VALUES (:ID_RAPPORT, %2)")
                               : QStringLiteral("INSERT INTO RAPPORT (%1) VALUES (%2)");
    fb::Query q(c, sql.arg(columns, values));
    if (withId) q.ParamByName(QStringLiteral("ID_RAPPORT")).AsInteger(r.id);
    q.ParamByName(QStringLiteral("GROUPE_ID")).AsInteger(r.group);
    q.ParamByName(QStringLiteral("CODE")).AsInteger(r.order);
    q.ParamByName(QStringLiteral("TITRE")).AsString(r.title);
    q.ParamByName(QStringLiteral("RAPPORT")).AsString(r.code);
    q.ParamByName(QStringLiteral("NO_RAPPORT")).AsInteger(r.number);
    q.ParamByName(QStringLiteral("NO_PAGE")).AsInteger(r.page);
    q.ParamByName(QStringLiteral("PAPER")).AsInteger(r.paper);
    q.ParamByName(QStringLiteral("PERIODE")).AsInteger(r.period);
    q.ParamByName(QStringLiteral("NUMDEB")).AsInteger(r.numdeb);
    q.ParamByName(QStringLiteral("NUMFIN")).AsInteger(r.numfin);
    q.ParamByName(QStringLiteral("VISIBLE")).AsInteger(r.visible);
    q.ExecSQL();
}

} // namespace

void RegisterCatalogueRows(CatalogueRowSource source) {
    if (!source) return;
    std::vector<CatalogueRowSource>& all = sources();
    // Sources are compared by function address, so two different functions that return the same
    // rows both stay.
    if (std::find(all.begin(), all.end(), source) == all.end()) all.push_back(source);
}

std::vector<CatalogueRowData> RegisteredCatalogueRows() {
    std::vector<CatalogueRowData> rows;
    for (CatalogueRowSource s : sources())
        for (CatalogueRowData& r : s()) rows.push_back(std::move(r));
    return rows;
}

void InsertSeedCatalogueRows(fb::Connection& c) {
    std::vector<CatalogueRowData> rows;
    for (CatalogueRowData& r : RegisteredCatalogueRows())
        if (r.seed) rows.push_back(std::move(r));
    // The order matters because the trigger numbers rows as they are inserted: ids 3, 1, 2 are
    // written as 1, 2, 3.
    std::sort(rows.begin(), rows.end(),
              [](const CatalogueRowData& a, const CatalogueRowData& b) { return a.id < b.id; });
    for (const CatalogueRowData& r : rows) insertRow(c, r, true);
}

int InsertUpgradeCatalogueRows(fb::Connection& c, int number) {
    int inserted = 0;
    for (const CatalogueRowData& r : RegisteredCatalogueRows())
        if (r.upgrade && r.number == number) {
            insertRow(c, r, false);
            ++inserted;
        }
    return inserted;
}

std::vector<int> UpgradeCatalogueNumbers() {
    std::vector<int> numbers;
    for (const CatalogueRowData& r : RegisteredCatalogueRows())
        if (r.upgrade) numbers.push_back(r.number);
    // unique drops only neighbouring equals, hence the sort first: 7, 3, 7 becomes 3, 7, 7, then
    // 3, 7.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
