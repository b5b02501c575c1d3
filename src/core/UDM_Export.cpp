// The copy of marked rows (TO_EXPORT = 1) into another dossier's database.
#include <QStringList>
#include <QVariant>
#include <vector>

#include "core/UDM.h"
#include "core/UDM_Internal.h"
#include "core/UDossierList.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"

using namespace dm_detail;

QString TDM::DossierDatabasePath(const QString& dossierCode) {
    const QString code = dossierCode.trimmed();
    if (!IsUsableDossierCode(code)) return QString();
    const WorkingContext& wc = WC();
    QString folder = StoredPath(wc.DataPath);
    if (folder.isEmpty()) folder = wc.AppDir;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString file = folder + code + QLatin1Char('/') + DossierDatabaseFileName(code, wc.ExerciseYear);
    return wc.ServerAddress.isEmpty() ? file : wc.ServerAddress + QLatin1Char(':') + file;
}

int TDM::ExportToDossier(const QString& dossierCode, const QString& table, const QString& generator,
                         const QString& idField) {
    CheckedName(table, "Nom de table");
    CheckedName(generator, "Nom de générateur");
    CheckedName(idField, "Nom de colonne");
    const QString target = DossierDatabasePath(dossierCode);
    if (target.isEmpty()) throw fb::Error(UnusableDossierCodeMessage(dossierCode));

    // The marked rows, read whole first: the bar's length is their number.
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
    {
        fb::Query src(NARDEX, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE TO_EXPORT=1"));
        src.Open();
        for (int i = 0; i < src.FieldCount(); ++i) fields << src.FieldByIndex(i).Name().toUpper();
        for (; !src.Eof(); src.Next()) {
            std::vector<QVariant> row;
            row.reserve(size_t(fields.size()));
            for (int i = 0; i < src.FieldCount(); ++i) row.push_back(src.FieldByIndex(i).AsVariant());
            rows.push_back(std::move(row));
        }
    }
    const int idCol = int(fields.indexOf(idField.toUpper()));
    const int markCol = int(fields.indexOf(QStringLiteral("TO_EXPORT")));
    if (idCol < 0) throw fb::Error(QStringLiteral("Colonne inconnue : ") + idField);

    BusyInfo info(QStringLiteral("Transfert en cours ... "), int(rows.size()));
    fb::Connection dst; // dropped without a commit when anything below fails
    dst.Open(AttachName(target), WC().DbUser, WC().DbPassword);
    {
        // The highest id is read once: this transaction's own inserts are the
        // only rows it can then see appear, so it is followed here instead of
        // being read again for every row (a scan that grows with the table).
        qint64 highest = 0;
        {
            fb::Query q(dst, QStringLiteral("SELECT MAX(") + idField + QStringLiteral(") AS ID_MAX FROM ") + table);
            q.Open();
            if (!q.Eof()) highest = q.FieldByIndex(0).AsInteger();
        }
        fb::Query current(
            dst, QStringLiteral("SELECT GEN_ID(") + generator + QStringLiteral(", 0) AS ID_MAX FROM RDB$DATABASE"));
        fb::Query advance(dst,
                          QStringLiteral("SELECT GEN_ID(") + generator +
                              QStringLiteral(", CAST(:STEP AS BIGINT)) AS ID_MAX FROM RDB$DATABASE"));
        fb::Query insert(dst, BuildInsertSQL(fields, table, QStringLiteral("I")));
        for (const std::vector<QVariant>& row : rows) {
            current.Open();
            const qint64 gen = current.FieldByIndex(0).AsInteger();
            current.Close();
            // Behind the table the generator jumps past its highest id.
            const qint64 step = highest < gen ? 1 : highest - gen + 2;
            advance.ParamByName(QStringLiteral("STEP")).AsInteger(step);
            advance.Open();
            const qint64 newId = advance.FieldByIndex(0).AsInteger();
            advance.Close();
            for (int i = 0; i < fields.size(); ++i) {
                fb::Param& p = insert.ParamByName(fields.at(i));
                if (i == idCol)
                    p.AsInteger(newId);
                else if (i == markCol)
                    p.AsInteger(0);
                else
                    p.AsVariant(row[size_t(i)]);
            }
            insert.ExecSQL();
            if (newId > highest) highest = newId;
            info.step();
        }
    }
    dst.Commit();
    dst.Close();
    info.pause(200);
    return int(rows.size());
}
