#pragma once
// Rows a new dossier database receives, and the upgrade that brings a database
// of any earlier schema up to the current one.
#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

// The report catalogue rows of a new database (run right after the creation
// script): those the reports registered (core/CatalogueRows.h), none in a
// program that links no report. Does nothing when RAPPORT already holds rows.
// Commits.
void SeedReportCatalogue(fb::Connection& c);

// The 48 wilayas, when FWIL is empty; leaves GEN_ID_FWIL at 48. Commits.
// Returns whether the rows were written.
bool SeedWilayas(fb::Connection& c);

// Both of the above: what a newly created database receives.
void SeedDossierRows(fb::Connection& c);

// The text of one section of the seed script ("FWIL"); the whole script when
// section is empty.
QString SeedScript(const QString& section = QString());

// The upgrade's step that adds T_USERS.PW_HASH (the users' password hashes):
// protected, so a database that has the column is left as it is. Returns
// whether the column was added.
bool AddUserPasswordHashColumn(fb::Connection& c, QStringList* failures = nullptr);
// The upgrade's step that adds T_PARAMS.SUPERVISOR_PW (commits the DDL; an
// existing column is left as it is).
bool AddSupervisorPasswordColumn(fb::Connection& c, QStringList* failures = nullptr);

// The header tables whose document numbers (NOFACT) are unique, each with the
// name of its unique index.
const QStringList& NumberedHeaderTables();
QString NumberIndexName(const QString& table);
// The numeric value of a document number made of digits only (NULL for any
// other), as TDM::NextDocNumber reads its greatest: each numbered header table
// keeps a descending index on it, so that the look-up reads no table.
QString DocNumberValueExpression();
QString NumberValueIndexName(const QString& table);

// The PRIX_TTC of a sales invoice stored without it (FENT's columns, as an
// SQL expression of one FENT row): 1 for a sale of the counter customer
// ("VENTE AU COMPTOIR") whose stored totals do not show pre-tax lines (an
// invoice typed for that customer in the invoice editor keeps its gross line
// amounts as its HT, where a counter sale's HT is that gross less its VAT).
QString CounterPricesOfStoredSale();

// Runs the ordered list of upgrade steps on the connection (every opening does).
// A protected step that fails is rolled back and forgotten; the unprotected
// ones (catalogue and table tests, the fixed title and number updates, the
// depot script) pass their fb::Error on. When failures is given it receives the
// statement and the engine's message of every forgotten failure. notes receives
// what the user should be told: the header tables whose stored numbers hold
// duplicates, so their unique index could not be made, and the indexes it
// could not add. When every step could be done it ends by recording the
// program's schema version in the dossier.
void UpgradeSchema(fb::Connection& c, QStringList* failures = nullptr, QStringList* notes = nullptr);

// The schema version of this program, and the one a dossier records
// (T_SCHEMA_VERSION, written at the end of an upgrade that could do all its
// steps); 0 when the dossier records none.
int ProgramSchemaVersion();
int DossierSchemaVersion(fb::Connection& c);

// The opening's upgrade: UpgradeSchema when the dossier records an older
// version than the program's, nothing else on a current one (the version read
// is its only statement). Returns whether the upgrade ran.
bool UpgradeSchemaWhenOlder(fb::Connection& c, QStringList* failures = nullptr, QStringList* notes = nullptr);
