/*
 * Builds, per kind of record, a map from closed-year ids to next-year ids, and inserts into the
 * next year the records it has no match for. Id calls Match, which reads both tables once, pairs
 * the records and keeps the map in m_ids; later calls only look it up. Match hands unpaired
 * records to add, which calls Id again for the family, brand, commune or packaging a row refers
 * to, so those kinds are matched on the way. A static table of names and columns drives the SQL,
 * so one code path serves all kinds.
 */
#include "maintenance/ClosingRecords.h"

#include <QSet>
#include <vector>
#include "core/UDM.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"

namespace {

// What the generic SQL needs to know of one kind's table. The strings are literals and are put
// into statements as they stand, so they must be plain column, table and generator names.
struct KindInfo {
    const char* table;
    const char* id;
    const char* name;
    const char* created; // the creation date's column, or nullptr
    // The generator the table's ids come from; nullptr: its insert trigger
    // draws them from GEN_ID_TABLE.
    const char* generator;
    const char* what; // as a sentence names one record
    // Matching follows these references from kind to kind, so they must not form a loop: a kind
    // reached again while its own matching runs would find its map still empty.
    std::vector<std::pair<const char*, ClosingRecords::Kind>> refs; // columns naming another record
    std::vector<const char*> zeroed; // figures the closing writes itself
};

const KindInfo& infoOf(ClosingRecords::Kind kind) {
    using K = ClosingRecords;
    // Indexed by the enum value, so the rows must stay in the order of ClosingRecords::Kind. A
    // kind with no creation column can be matched by name only.
    static const std::array<KindInfo, K::KindCount> kinds = {{
        {"FFAM_FCL", "ID_FAM", "LIBELLE", nullptr, nullptr, "la famille de clients", {}, {}},
        {"FCOM", "ID_COM", "NOM", nullptr, nullptr, "la commune", {}, {}},
        {"FCL",
         "ID_CLIENT",
         "NOM",
         "DATEC",
         "GEN_ID_CLIENT",
         "le client",
         {{"ID_FAM", K::CustomerFamily}, {"ID_COM", K::Commune}},
         {"OLDSOLDE", "CURSOLDE", "NB_POINT", "OLD_NB_POINT"}},
        {"FFR", "ID_FOUR", "NOM", "DATEC", "GEN_ID_FOUR", "le fournisseur", {}, {"OLDSOLDE", "CURSOLDE"}},
        {"FEMB", "ID_EMB", "LIBELLE", nullptr, nullptr, "l'emballage", {}, {}},
        {"FFAM", "ID_FAM", "LIBELLE", nullptr, nullptr, "la famille d'articles", {}, {}},
        {"FMARK", "ID_MARK", "LIBELLE", nullptr, nullptr, "la marque", {}, {}},
        {"FART",
         "ID_ART",
         "DESIG",
         "DATEC",
         "GEN_ID_ART",
         "l'article",
         {{"ID_FAM", K::ArticleFamily}, {"ID_MARK", K::Brand}, {"ID_EMBALLAGE", K::Packaging}},
         {"QT_ST", "QTE_IN", "QTE_OUT"}},
        {"FDEPOT", "ID_DEPOT", "LIBELLE", nullptr, nullptr, "le dépôt", {}, {}},
        {"T_TIERS", "ID_TIERS", "NOM", nullptr, "GEN_ID_TIERS", "le tiers", {}, {}},
    }};
    return kinds[size_t(kind)];
}

QString L(const char* s) { return QString::fromLatin1(s); }

QString named(const QString& name) { return QStringLiteral("« ") + name + QStringLiteral(" »"); }

// Case is ignored: « Divers » and « DIVERS » are one name.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Both connections are kept by reference and must outlive this object.
ClosingRecords::ClosingRecords(fb::Connection& closed, fb::Connection& next, int closedYear)
    : m_closed(closed), m_next(next), m_year(closedYear) {}

// Gives id, trimmed name and creation date of the table's rows, or an empty map when no writable
// column is found for the table.
std::map<qint64, ClosingRecords::Record> ClosingRecords::read(fb::Connection& c, Kind kind) {
    const KindInfo& k = infoOf(kind);
    std::map<qint64, Record> out;
    if (WritableColumns(c, L(k.table)).isEmpty()) return out;
    // The null cast keeps the date in third position for tables without a creation column, so the
    // loop reads every kind alike.
    fb::Query q(
        c,
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %1 IS NOT NULL")
            .arg(L(k.id), L(k.name), k.created ? L(k.created) : QStringLiteral("CAST(NULL AS DATE)"), L(k.table)));
    for (q.Open(); !q.Eof(); q.Next())
        out[q.FieldByIndex(0).AsInteger()] = {q.FieldByIndex(1).AsString().trimmed(),
                                              q.FieldByIndex(2).IsNull() ? QDate() : q.FieldByIndex(2).AsDate()};
    return out;
}

// The opening date is read once. A missing row or a null date is remembered too, as an invalid
// QDate, which Match takes as no limit.
QDate ClosingRecords::opened() {
    if (!m_opened) {
        fb::Query q(m_next, QStringLiteral("SELECT FIRST 1 DATE_OPENED FROM T_PARAMS"));
        q.Open();
        m_opened = q.Eof() || q.FieldByIndex(0).IsNull() ? QDate() : q.FieldByIndex(0).AsDate();
    }
    return *m_opened;
}

qint64 ClosingRecords::Id(Kind kind, qint64 id) {
    Match(kind);
    const auto& ids = *m_ids[size_t(kind)];
    const auto it = ids.find(id);
    return it == ids.end() ? id : it->second;
}

// Works in two passes: the first settles the records that kept their id in both years, the second
// deals with the rest, which may then take only next-year records left unclaimed.
void ClosingRecords::Match(Kind kind) {
    auto& slot = m_ids[size_t(kind)];
    if (slot) return;
    // Filled before the work starts, so a nested call for this kind returns at once instead of
    // starting over. The finished map replaces it at the end.
    slot.emplace();
    const KindInfo& k = infoOf(kind);
    const std::map<qint64, Record> closed = read(m_closed, kind);
    const std::map<qint64, Record> next = read(m_next, kind);
    const QDate split = opened();
    // One record of both years: the same name, or created the same day
    // before the next year was made (renamed since in either year).
    const auto same = [&split](const Record& a, const Record& b) {
        // With the next year opened on 10 January, two records numbered 57 and both created on 5
        // January are one record even if renamed; both created on 12 January, they need the same
        // name, since each year may have given out 57 by itself.
        return sameName(a.name, b.name) ||
            (a.created.isValid() && a.created == b.created && (!split.isValid() || a.created < split));
    };
    std::map<qint64, qint64> ids;
    QSet<qint64> claimed; // next-year ids a closed-year record is carried onto
    std::vector<qint64> unmatched;
    for (const auto& [id, record] : closed) {
        const auto it = next.find(id);
        if (it != next.end() && same(record, it->second)) {
            ids[id] = id;
            claimed.insert(id);
        } else {
            unmatched.push_back(id);
        }
    }
    // Added records are kept apart until all are known: a record added below
    // under its own id must not be taken for another's namesake.
    const QString nextYear = QString::number(m_year + 1);
    for (const qint64 id : unmatched) {
        const Record& record = closed.at(id);
        // Looks in the next year as it was read at the start; rows added by this loop are not in
        // that map.
        const auto taken = next.find(id);
        if (taken == next.end()) {
            ids[id] = add(kind, id, true);
            m_notes << QStringLiteral("Fiche ajoutée à l'exercice %1 : %2 n° %3 %4.")
                           .arg(nextYear, L(k.what))
                           .arg(id)
                           .arg(named(record.name));
            continue;
        }
        // The id is another record's in the next year: a record of the same
        // name there that no other record claims is this one (retyped, or
        // carried under a new id by an earlier run).
        qint64 namesake = -1;
        for (const auto& [nextId, nextRecord] : next) {
            // A next-year id that the closed year also holds is passed over, even with the right
            // name: only ids unknown to the closed year can be the result of retyping or
            // re-keying.
            if (claimed.contains(nextId) || closed.count(nextId) != 0 || !sameName(nextRecord.name, record.name))
                continue;
            // Two known creation dates that differ tell namesakes apart; if either is missing, the
            // name decides.
            if (record.created.isValid() && nextRecord.created.isValid() && record.created != nextRecord.created)
                continue;
            namesake = nextId;
            break;
        }
        QString how;
        if (namesake >= 0) {
            // Claimed at once, so that a second closed-year record of the same name is not carried
            // onto the same row.
            claimed.insert(namesake);
            ids[id] = namesake;
            how = QStringLiteral("est reporté sur le n° %1 du même nom").arg(namesake);
        } else {
            ids[id] = add(kind, id, false);
            how = QStringLiteral("est ajouté sous le n° %1").arg(ids[id]);
        }
        // Reads for instance: « Le client n° 12 « A » de l'exercice 2023 est ajouté sous le n° 58
        // : dans l'exercice 2024, le n° 12 est « B ». »
        m_notes << QStringLiteral("%1 n° %2 %3 de l'exercice %4 %5 : dans l'exercice %6, le n° %2 est %7.")
                       .arg(L(k.what).left(1).toUpper() + L(k.what).mid(1))
                       .arg(id)
                       .arg(named(record.name), QString::number(m_year), how, nextYear, named(taken->second.name));
    }
    slot = std::move(ids);
}

// Copies one closed-year row into the next year and returns the id it ends up with. With ownId the
// row keeps its id, which must be free there; otherwise it gets a new one.
qint64 ClosingRecords::add(Kind kind, qint64 id, bool ownId) {
    const KindInfo& k = infoOf(kind);
    const QString table = L(k.table), idColumn = L(k.id);
    const QStringList nextColumns = WritableColumns(m_next, table);
    const QSet<QString> inNext(nextColumns.begin(), nextColumns.end());
    // Only columns writable in both years are copied, as the two tables may differ. From here on,
    // columns, values and the insert's parameters share the same index.
    QStringList columns;
    for (const QString& c : WritableColumns(m_closed, table))
        if (inNext.contains(c)) columns << c;
    if (!columns.contains(idColumn))
        throw fb::Error(QStringLiteral("La table ") + table + QStringLiteral(" n'a pas de colonne ") + idColumn +
                        QStringLiteral("."));

    fb::Query source(
        m_closed,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(columns.join(QStringLiteral(", ")), table, idColumn));
    source.ParamByName(QStringLiteral("ID")).AsInteger(id);
    source.Open();
    if (source.Eof())
        throw fb::Error(table + QStringLiteral(" : fiche ") + QString::number(id) + QStringLiteral(" introuvable."));
    std::vector<QVariant> values;
    for (int i = 0; i < columns.size(); ++i) values.push_back(source.FieldByIndex(i).AsVariant());
    source.Close();

    // What it refers to first, as the next year knows it.
    for (const auto& [column, refKind] : k.refs) {
        const int i = int(columns.indexOf(L(column)));
        if (i < 0 || !values[size_t(i)].isValid() || values[size_t(i)].isNull()) continue;
        // Id may itself insert the record referred to, so it exists before this row names it. If
        // family 4 was carried under 9, the copy gets ID_FAM 9.
        values[size_t(i)] = QVariant::fromValue(qlonglong(Id(refKind, values[size_t(i)].toLongLong())));
    }
    for (const char* column : k.zeroed) {
        const int i = int(columns.indexOf(L(column)));
        if (i >= 0) values[size_t(i)] = QVariant::fromValue(qlonglong(0));
    }
    const int idIndex = int(columns.indexOf(idColumn));
    qint64 wanted = id;
    if (!ownId) {
        // A new id past every id the table holds, whatever its generator
        // says (a year whose generators stayed behind its rows).
        const QString generator = k.generator ? L(k.generator) : QStringLiteral("GEN_ID_TABLE");
        {
            // MAX is null on an empty table, hence the 0. If the greatest id is 57 and the
            // generator stands at 40, it is first raised, so that the next draw is past 57.
            fb::Query q(m_next, QStringLiteral("SELECT MAX(%1) FROM %2").arg(idColumn, table));
            q.Open();
            const qint64 greatest = q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
            q.Close();
            GeneratorAtLeast(m_next, generator, greatest);
        }
        if (k.generator) {
            fb::Query g(m_next, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(L(k.generator)));
            g.Open();
            wanted = g.FieldByIndex(0).AsInteger();
        } else {
            wanted = 0; // the insert trigger draws it
        }
    }
    values[size_t(idIndex)] = QVariant::fromValue(qlonglong(wanted));

    QStringList params;
    for (int i = 0; i < columns.size(); ++i) params << QStringLiteral(":P%1").arg(i);
    // RETURNING gives the id really stored, which an insert trigger may have chosen in place of
    // the one sent.
    fb::Query insert(m_next,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                         .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")), idColumn));
    for (int i = 0; i < columns.size(); ++i) insert.ParamByIndex(i).AsVariant(values[size_t(i)]);
    insert.ExecSQL();
    qint64 given = insert.FieldByIndex(0).AsInteger();
    if (ownId && given != id) {
        // The table's insert trigger gave it an id of its own.
        fb::Query q(m_next, QStringLiteral("UPDATE %1 SET %2 = :ID WHERE %2 = :GIVEN").arg(table, idColumn));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.ParamByName(QStringLiteral("GIVEN")).AsInteger(given);
        q.ExecSQL();
        given = id;
    }
    // The next year never draws it again.
    GeneratorAtLeast(m_next, k.generator ? L(k.generator) : QStringLiteral("GEN_ID_TABLE"), given);
    return given;
}
