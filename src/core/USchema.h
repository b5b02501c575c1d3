#pragma once
// The dossier database schema: the creation script kept in the program's
// resources and the routine that runs it on a freshly created database.
#include <QString>
#include <functional>

namespace fb {
class Connection;
}

// The text of one of the schema scripts of the program's resources
// (":/schema/<fileName>", e.g. "create.sql", "seed.sql"); empty when missing.
QString SchemaScriptText(const QString& fileName);

// The creation script: domains, generators, tables, indexes, triggers,
// procedures and grants of a dossier database.
QString DossierSchemaScript();

// Runs the creation script on an empty database and commits. Throws fb::Error
// at the first failing statement (after rolling back what is pending).
// `progress`, when given, is told the statements run so far and their count.
void CreateDossierSchema(fb::Connection& conn, std::function<void(int done, int total)> progress = {});

// The last step of a year's build: its build marker (T_YEAR_BUILD, written as
// "under construction" by the creation script) says "complete". Runs in the
// connection's open transaction; the caller commits.
void MarkYearBuilt(fb::Connection& conn);
