/*
 * Copies the working tables of an open Firebird database into a fresh database file with its own
 * fixed schema, then packs that file into a zip archive and deletes it. The window asks for a
 * folder, checks the user's right and hands the work to ExportToCentral, which creates the schema,
 * checks number ranges, copies table after table through Copier and ends with the archive.
 * Progress comes back through two callbacks, one for log lines and one called after each row. The
 * order matters: the schema is committed before rows go in, ranges are checked before the table
 * copies, and the database is closed before it is zipped. A failure on the way removes the
 * half-made database and is passed on to the window, which reports it.
 */
#include "maintenance/UExport_To_Central.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTime>
#include <QVBoxLayout>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <zip.h>

#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "platform/SafeFiles.h"
#include "platform/Busy.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

// The domains come first because the tables are declared with them, and "INTEGER" is quoted
// because it is a reserved word used here as a domain name. There are no keys or foreign keys, so
// the tables can be filled in whatever order. Column names are the link to the source: tables
// copied without a column list pick up a new column as soon as both sides have it, while the
// others also need it added to their list in ExportToCentral.
const char kSchema[] = R"(
CREATE DOMAIN CHAR_1 AS VARCHAR(1) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_2 AS CHAR(2) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_5 AS CHAR(5) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_6 AS VARCHAR(6) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_7 AS VARCHAR(7) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_10 AS VARCHAR(10) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_20 AS VARCHAR(20) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_30 AS VARCHAR(30) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_40 AS VARCHAR(40) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_60 AS VARCHAR(60) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_100 AS VARCHAR(100) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_200 AS VARCHAR(200) CHARACTER SET WIN1252;
CREATE DOMAIN CHAR_300 AS VARCHAR(300) CHARACTER SET WIN1252;
CREATE DOMAIN DATE_1 AS DATE;
CREATE DOMAIN HOUR_1 AS TIME;
CREATE DOMAIN DEC_15_2 AS DECIMAL(15,2);
CREATE DOMAIN DEC_15_4 AS DECIMAL(15,4);
CREATE DOMAIN ID_INTEGER AS INTEGER NOT NULL;
CREATE DOMAIN ID_SMALLINT AS SMALLINT;
CREATE DOMAIN ID_SMALLINT_NOT_NULL AS SMALLINT NOT NULL;
CREATE DOMAIN "INTEGER" AS INTEGER;
CREATE TABLE FART (ID_ART ID_SMALLINT_NOT_NULL NOT NULL, CODE_B CHAR_20, IS_PERISSABLE ID_SMALLINT, REF CHAR_60,
  ID_FAM ID_SMALLINT, ID_MARK ID_SMALLINT, DESIG CHAR_200, RAYON CHAR_20, COND DEC_15_2, EMBALLAGE CHAR_20,
  ID_EMBALLAGE ID_SMALLINT, UM CHAR_20, STK_AL DEC_15_2 DEFAULT 0, QT_ST DEC_15_4 DEFAULT 0,
  QT_SI DEC_15_4 DEFAULT 0, POIDS DEC_15_4 DEFAULT 0, PU_SI DEC_15_2 DEFAULT 0, P_HA DEC_15_2 DEFAULT 0,
  P_VENTE DEC_15_2 DEFAULT 0, TVA DEC_15_2 DEFAULT 0, TX_HUILE DEC_15_2 DEFAULT 0, PV1 DEC_15_2, PV2 DEC_15_2,
  PV3 DEC_15_2, PV4 DEC_15_2, PV5 DEC_15_2, QTE_IN DEC_15_2 DEFAULT 0, QTE_OUT DEC_15_2 DEFAULT 0,
  TO_EXPORT ID_SMALLINT DEFAULT 0, VISIBLE ID_SMALLINT DEFAULT 1, TEST_STK ID_SMALLINT DEFAULT 1,
  TYPE_STK ID_SMALLINT DEFAULT 0, DATEC DATE_1, DATEM DATE_1, ID_USER CHAR_20);
CREATE TABLE FCL (ID_CLIENT ID_SMALLINT_NOT_NULL, NOM CHAR_300, ID_COM ID_SMALLINT, ID_CAT ID_SMALLINT,
  ID_FAM ID_SMALLINT, ADR CHAR_60, VILLE CHAR_20, ID_WIL ID_SMALLINT, TEL CHAR_30, FAX CHAR_30, BLACKLIST CHAR_1,
  MF CHAR_20, RC CHAR_20, AI CHAR_20, CB CHAR_30, NIS CHAR_20, CREDIT_MAX DEC_15_2, OLDSOLDE DEC_15_2,
  CURSOLDE DEC_15_2, MT_DIVERS DEC_15_2, FID_NB_PASSAGE "INTEGER", FID_NB_POINT "INTEGER", FID_TOT_TTC DEC_15_2,
  DATEC DATE_1, DATEM DATE_1, ID_USER CHAR_20);
CREATE TABLE FFR (ID_FOUR ID_SMALLINT_NOT_NULL, NOM CHAR_60, CONTACT CHAR_30, ACTIVITE CHAR_60, ADR CHAR_60,
  VILLE CHAR_20, ID_WIL ID_SMALLINT, TEL CHAR_30, MOB CHAR_30, FAX CHAR_30, EMAIL CHAR_40, SITE CHAR_30,
  MF CHAR_20, RC CHAR_20, AI CHAR_20, CB CHAR_60, OLDSOLDE DEC_15_2, CURSOLDE DEC_15_2, MT_DIVERS DEC_15_2,
  DATEC DATE, DATEM DATE, ID_USER VARCHAR(20) CHARACTER SET WIN1252);
CREATE TABLE FFAM (ID_FAM ID_INTEGER NOT NULL, LIBELLE CHAR_60);
CREATE TABLE FFAM_DEP (ID_FAM ID_INTEGER NOT NULL, LIBELLE CHAR_60);
CREATE TABLE FFAM_FCL (ID_FAM ID_INTEGER NOT NULL, LIBELLE CHAR_60);
CREATE TABLE FENT (ID_FACT ID_INTEGER NOT NULL, NOFACT CHAR_6, NOFACT1 CHAR_7, DFACT DATE_1, HFACT HOUR_1,
  DATE_ECH DATE_1, ID_CLIENT ID_SMALLINT_NOT_NULL, ID_CHAUF ID_SMALLINT, MP ID_SMALLINT_NOT_NULL, BNQ CHAR_20,
  CHQ CHAR_20, AVOIR ID_SMALLINT_NOT_NULL, REMISE DEC_15_2, MTHT DEC_15_2, MTTVA DEC_15_2, MTREMISE DEC_15_2,
  MTTMB DEC_15_2, MT_VERSE DEC_15_2, NB CHAR_100, DATEM DATE_1, USERID CHAR_20, MT_TH DEC_15_2 DEFAULT 0,
  PRIX_TTC SMALLINT DEFAULT 0);
CREATE TABLE FDET (ID_FACT ID_INTEGER NOT NULL, NUM ID_SMALLINT_NOT_NULL NOT NULL, ID_ART ID_SMALLINT,
  DESIG CHAR_200, QTE DEC_15_4, P_HA DEC_15_2, P_UNIT DEC_15_2, TVA DEC_15_2, REMISE DEC_15_2,
  AVOIR ID_SMALLINT_NOT_NULL, CTL CHAR_1, ID_DEPOT ID_SMALLINT DEFAULT -1, TX_HUILE DEC_15_2 DEFAULT 0);
CREATE TABLE FENT_H (ID_FACT ID_INTEGER NOT NULL, NOFACT CHAR_6 NOT NULL, DFACT DATE_1, HFACT HOUR_1,
  NOFACTFOUR CHAR_20, DFACTFOUR DATE_1, ID_FOUR ID_SMALLINT_NOT_NULL, ID_CHAUF ID_SMALLINT,
  MP ID_SMALLINT_NOT_NULL, BNQ CHAR_20, CHQ CHAR_20, AVOIR ID_SMALLINT_NOT_NULL, REMISE DEC_15_2, MTHT DEC_15_2,
  MTTVA DEC_15_2, MTREMISE DEC_15_2, MTTMB DEC_15_2, NB CHAR_100, DATEM DATE_1, USERID CHAR_20,
  MT_TH DEC_15_2 DEFAULT 0);
CREATE TABLE FDET_H (ID_FACT ID_INTEGER NOT NULL, NUM ID_SMALLINT_NOT_NULL NOT NULL,
  ID_ART ID_SMALLINT_NOT_NULL NOT NULL, DESIG CHAR_200, QTE DEC_15_4, P_HA DEC_15_4, P_UNIT DEC_15_4,
  TVA DEC_15_2, REMISE DEC_15_2, AVOIR ID_SMALLINT_NOT_NULL, DLC DATE_1, CTL CHAR_1, ID_DEPOT ID_SMALLINT DEFAULT -1,
  TX_HUILE DEC_15_2 DEFAULT 0);
CREATE TABLE T_STK_INIT (ID_ART ID_INTEGER, DLC DATE_1, DATE_SLD DATE_1, QTE DEC_15_4, P_UNIT DEC_15_2,
  ID_DEPOT ID_SMALLINT DEFAULT -1);
CREATE TABLE NET_R (DATE_NET DATE_1, MT_NET DEC_15_2);
CREATE TABLE FVCR (ID_VCR ID_INTEGER NOT NULL, ID_CLIENT ID_SMALLINT_NOT_NULL, DATE_VCR DATE_1, TIME_VCR HOUR_1,
  MONTANT DEC_15_2, CHQ ID_SMALLINT, LIBELLE CHAR_40, ID CHAR_10, DATEM DATE_1, USERID CHAR_20, TIREUR CHAR_60,
  NO_CHQ CHAR_20, BNQ CHAR_60);
CREATE TABLE FVFR (ID_VFR ID_INTEGER NOT NULL, ID_FOUR ID_INTEGER, DATE_VFR DATE_1, TIME_VFR HOUR_1,
  MONTANT DEC_15_2, CHQ ID_SMALLINT, LIBELLE CHAR_40, ID CHAR_10, DATEM DATE_1, USERID CHAR_20);
CREATE TABLE MVT_STK (ID_MVT ID_INTEGER, DATE_MVT DATE_1, ID_ART ID_INTEGER, SENS ID_SMALLINT_NOT_NULL,
  P_UNIT DEC_15_2, QTE DEC_15_4, LIBELLE CHAR_40, USERID CHAR_20, DATEM DATE_1, ID_DEPOT ID_SMALLINT DEFAULT -1);
CREATE TABLE FDEP (ID_DEP ID_INTEGER NOT NULL, ID_FAM ID_SMALLINT, DATE_DEP DATE_1, TIME_DEP HOUR_1,
  MONTANT DEC_15_2, LIBELLE CHAR_40, DATEC DATE_1, DATEM DATE_1, ID_USER CHAR_20);
CREATE TABLE T_UNITE (ID_UNITE ID_SMALLINT_NOT_NULL, LIBELLE CHAR_60, VERSION CHAR_10, NO_VT CHAR_10,
  DATE_V DATE_1, NO_HA CHAR_10, DATE_H DATE_1, DATE_J DATE_1);
)";

// The columns of one table of a database, in order.
QStringList columnsOf(fb::Connection& c, const QString& table) {
    // System tables store names padded with blanks, so without TRIM the names would not compare
    // equal to plain ones. The table name must be written as the catalogue stores it, in capitals
    // here; an unknown table gives an empty list, not an error.
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                               ":T ORDER BY RDB$FIELD_POSITION"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    QStringList cols;
    for (q.Open(); !q.Eof(); q.Next()) cols << q.FieldByIndex(0).AsString();
    return cols;
}

// A value written in place of the source's, by column.
using Override = std::function<QVariant(fb::Query& src)>;

// Holds references only, so both connections and the step function must outlive it. The step
// function may be empty.
struct Copier {
    fb::Connection& source;
    fb::Connection& target;
    const std::function<void()>& step;

    // Copies every row of `table` through `columns` (all the columns the two
    // tables share when empty): each from its namesake unless overridden.
    // With `emptyDatesAsDayZero`, an empty date or time of the source is
    // written as day 0 (30/12/1899) or midnight. The source is read by the
    // columns the copy uses, and each column's parameter, field and rule are
    // found once, before the rows.
    void copy(const QString& table, QStringList columns = {}, const std::map<QString, Override>& overrides = {},
              bool emptyDatesAsDayZero = false) {
        const QStringList sourceList = columnsOf(source, table);
        const QSet<QString> sourceCols(sourceList.begin(), sourceList.end());
        // The default list follows the target's order and drops what the source lacks. Such a
        // column is then absent from the INSERT, so the target's own DEFAULT applies to it.
        if (columns.isEmpty())
            for (const QString& c : columnsOf(target, table))
                if (sourceCols.contains(c)) columns << c;
        // Overridden columns are read too when the source has them, which lets an override look
        // its own column up by name in the row. The position in this list is also the field index
        // in the result.
        QStringList read;
        for (const QString& c : columns)
            if (sourceCols.contains(c)) read << c;
        // A table whose columns the copy does not read is still read row by row.
        fb::Query src(source,
                      QStringLiteral("SELECT ") +
                          (read.isEmpty() ? QStringLiteral("1") : read.join(QStringLiteral(", "))) +
                          QStringLiteral(" FROM ") + table);
        // Parameters carry the column's name, so ID_ART is bound as :ID_ART and the plan below can
        // find it again by that name.
        QStringList params;
        for (const QString& c : columns) params << QLatin1Char(':') + c;
        fb::Query ins(target,
                      QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ( ") +
                          columns.join(QStringLiteral(", ")) + QStringLiteral(" ) VALUES ( ") +
                          params.join(QStringLiteral(", ")) + QStringLiteral(" )"));
        enum class DayZero { None, Date, Time };
        struct Column {
            fb::Param* param;
            int field; // -1: not in the source
            const Override* override;
            DayZero dayZero;
        };
        // One entry for each target column, kept in the order of the INSERT. The entries point
        // into ins and overrides, which both live until the copy ends.
        std::vector<Column> plan;
        for (const QString& c : columns) {
            const auto o = overrides.find(c);
            DayZero dz = DayZero::None;
            // The choice goes by name, not by type: HFACT is the time, DFACT and names starting
            // with DATE (DATEM, DATE_ECH, DATE_SLD) are dates. DFACTFOUR and DLC match neither
            // test, so they stay empty when the source has them empty.
            if (emptyDatesAsDayZero) {
                if (c == QLatin1String("HFACT"))
                    dz = DayZero::Time;
                else if (c.startsWith(QLatin1String("DATE")) || c == QLatin1String("DFACT"))
                    dz = DayZero::Date;
            }
            plan.push_back(
                {&ins.ParamByName(c), int(read.indexOf(c)), o == overrides.end() ? nullptr : &o->second, dz});
        }
        for (src.Open(); !src.Eof(); src.Next()) {
            for (const Column& col : plan) {
                // An override wins over the two rules below, even when the source has no such
                // column.
                if (col.override) {
                    col.param->AsVariant((*col.override)(src));
                    continue;
                }
                // A listed column missing from the source is written as an explicit NULL, so the
                // target's DEFAULT does not fill it: ID_DEPOT would become NULL, not -1. This test
                // comes before the day-zero rule, so a missing HFACT is NULL and not midnight.
                if (col.field < 0) {
                    col.param->SetNull();
                    continue;
                }
                fb::Field& f = src.FieldByIndex(col.field);
                if (col.dayZero != DayZero::None && f.IsNull()) {
                    col.param->AsVariant(col.dayZero == DayZero::Time ? QVariant(QTime(0, 0))
                                                                      : QVariant(QDate(1899, 12, 30)));
                    continue;
                }
                col.param->AsVariant(f.AsVariant());
            }
            ins.ExecSQL();
            // Called after the insert, so the caller counts rows really handed to the target.
            if (step) step();
        }
    }
};

QVariant constant(const QVariant& v) { return v; }

// The central file keeps some numbers as small integers (-32 768 to
// 32 767): the first value of `table` beyond them, among the columns the
// copy takes from the source (`written`, every shared one when empty), is
// refused before anything is copied, naming the record and the number.
void checkSmallIntegers(fb::Connection& source, fb::Connection& target, const QString& table,
                        const QStringList& written = {}) {
    const QStringList sourceCols = columnsOf(source, table);
    // Asks the target's catalogue, because its schema decides what fits; the schema must therefore
    // be committed already. RDB$FIELD_SOURCE leads from the column to its domain, whose field type
    // 7 is SMALLINT.
    fb::Query small(target,
                    QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                   "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T AND "
                                   "F.RDB$FIELD_TYPE = 7 ORDER BY RF.RDB$FIELD_POSITION"));
    small.ParamByName(QStringLiteral("T")).AsString(table);
    QStringList columns;
    for (small.Open(); !small.Eof(); small.Next()) {
        const QString c = small.FieldByIndex(0).AsString();
        // Only columns that also exist in the source can carry a value too large. A given list
        // narrows this further, so that a column the copy overwrites with a constant does not stop
        // the export.
        if (sourceCols.contains(c) && (written.isEmpty() || written.contains(c))) columns << c;
    }
    // What names a record to its user, where the table has it.
    static const std::map<QString, std::pair<QString, QString>> kNamed = {
        {QStringLiteral("FART"), {QStringLiteral("DESIG"), QStringLiteral("l'article")}},
        {QStringLiteral("FCL"), {QStringLiteral("NOM"), QStringLiteral("le client")}},
        {QStringLiteral("FFR"), {QStringLiteral("NOM"), QStringLiteral("le fournisseur")}},
        {QStringLiteral("FFAM"), {QStringLiteral("LIBELLE"), QStringLiteral("la famille")}},
    };
    const auto named = kNamed.find(table);
    for (const QString& c : columns) {
        // For FART and ID_FAM this gives SELECT FIRST 1 ID_FAM, DESIG FROM FART WHERE ID_FAM >
        // 32767 OR ID_FAM < -32768. Empty values satisfy neither comparison and pass. A table
        // without an entry in kNamed selects the number alone, so field 1 may be read only when
        // named was found.
        fb::Query q(source,
                    QStringLiteral("SELECT FIRST 1 %1%2 FROM %3 WHERE %1 > 32767 OR %1 < -32768")
                        .arg(c, named == kNamed.end() ? QString() : QStringLiteral(", ") + named->second.first, table));
        q.Open();
        if (q.Eof()) continue;
        const QString value = q.FieldByIndex(0).AsString().trimmed();
        const QString who = named == kNamed.end()
            ? QStringLiteral("une ligne de la table %1").arg(table)
            : QStringLiteral("%1 « %2 »").arg(named->second.second, q.FieldByIndex(1).AsString().trimmed());
        // The three texts go in with one arg call, so a percent sign inside a record's name is not
        // taken for another placeholder. An article numbered 40000 is reported with its
        // designation, the number 40000 and the column name.
        QString said = QStringLiteral(
                           "%1 porte le n° %2 (%3) : le fichier de la centralisation garde ce numéro en "
                           "petit entier, de -32 768 à 32 767.")
                           .arg(who, value, c);
        // The sentence starts with the lower-case article from kNamed or with "une ligne", so its
        // first letter is raised here: "l'article" becomes "L'article". The text is never empty,
        // which makes index 0 valid.
        said[0] = said[0].toUpper();
        throw fb::Error(said);
    }
}

// The number and date of the greatest document number of a header table.
std::pair<QString, QVariant> lastDocument(fb::Connection& c, const QString& table) {
    // The greatest number in the order the database sorts NOFACT, which need not be the document
    // with the latest date. An empty table gives an empty number and an empty date.
    fb::Query q(c,
                QStringLiteral("SELECT FIRST 1 NOFACT, DFACT FROM ") + table + QStringLiteral(" ORDER BY NOFACT DESC"));
    q.Open();
    if (q.Eof()) return {QString(), QVariant()};
    return {q.FieldByIndex(0).AsString(),
            q.FieldByIndex(1).IsNull() ? QVariant() : QVariant(q.FieldByIndex(1).AsDate())};
}

// The database must be closed and must stay on disk until this returns, because libzip reads the
// source file only when the archive is closed. Failures inside the callback leave their reason in
// failure and return false; the exception is thrown once the file helper has returned.
void writeArchive(const QString& databaseFile, const QString& archive) {
    // The archive holds the dossier's data: written private to its user
    // whatever the umask, and under its own name only once complete.
    QString failure;
    const bool written = WritePrivateFile(archive, [&](const QString& partial) {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!z) {
            failure = QStringLiteral("Impossible de créer l'archive.");
            return false;
        }
        // Start 0 and length -1 take the whole file. Nothing is read yet: the source only
        // describes where the data will come from.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(databaseFile).constData(), 0, -1);
        const QByteArray member = QFileInfo(databaseFile).fileName().toUtf8();
        zip_int64_t index = src ? zip_file_add(z, member.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        // A successful zip_file_add hands the source to the archive; after a failed one it still
        // belongs to this code and must be freed here. If src is null, index is set to -1 without
        // calling zip_file_add. zip_discard then drops the archive without writing it.
        if (index < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            failure = QStringLiteral("Impossible d'ajouter la base de données à l'archive.");
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        // Compression and writing happen in this call, so a full disk or an unreadable database
        // shows up here. After a failed close the handle is still open and has to be discarded.
        if (zip_close(z) != 0) {
            zip_discard(z);
            failure = QStringLiteral("Impossible d'écrire l'archive.");
            return false;
        }
        return true;
    });
    // An empty failure means the callback did not report the problem itself, so the step of
    // putting the finished file under its final name is blamed.
    if (!written)
        throw std::runtime_error(
            (failure.isEmpty() ? QStringLiteral("Impossible de renommer l'archive.") : failure).toStdString());
}

} // namespace

// Only the low eight bits of the unit number count, read as a signed value: 5 with year 2024 gives
// NARDEX_5_2024.DAT, while 200 gives NARDEX_-56_2024.DAT. ExportToCentral cuts ID_UNITE in the
// same way, so change both together or the file name and its content will disagree.
QString CentralExportFileName(int unitId, int year) {
    return QStringLiteral("NARDEX_") + QString::number(int(qint8(quint8(unitId)))) + QLatin1Char('_') +
        QString::number(year) + QStringLiteral(".DAT");
}

QString CentralExportSchema() { return QString::fromLatin1(kSchema); }

// Leaves only the archive behind: databaseFile is a working file that is deleted on success and in
// the failure handler. The source is only read, through queries. Either callback may be empty.
// Errors reach the caller as exceptions, after the line announcing the failure has been logged.
void ExportToCentral(fb::Connection& source, const QString& databaseFile, const QString& archive,
                     const std::function<void(const QString&)>& log, const std::function<void()>& step) {
    // The literals hold accented letters in UTF-8, hence the explicit conversion.
    auto say = [&log](const char* text) {
        if (log) log(QString::fromUtf8(text));
    };
    const WorkingContext& wc = WC();
    QFile::remove(databaseFile);
    say(" - Création de la base de données");
    fb::Connection exp;
    // Created through the client API on this workstation's own engine: the
    // password never goes into a SQL text.
    exp.Create(databaseFile, wc.DbUser, wc.DbPassword, 4096, QStringLiteral("WIN1252"));
    try {
        fb::Script(exp).Run(CentralExportSchema());
        // Firebird does not let rows go into a table whose creation is still uncommitted, and the
        // range checks read these definitions from the catalogue.
        if (exp.InTransaction()) exp.Commit();
        say(" - Connexion de la base de données");
        say(" - Export des informations de base");
        {
            // The single row of T_UNITE tells the receiver which unit the file comes from, which
            // program version wrote it and how far its sales and purchases went.
            fb::Query q(exp,
                        QStringLiteral("INSERT INTO T_UNITE (ID_UNITE, LIBELLE, VERSION, NO_VT, DATE_V, NO_HA, "
                                       "DATE_H, DATE_J) VALUES (:ID_UNITE, :LIBELLE, :VERSION, :NO_VT, :DATE_V, "
                                       ":NO_HA, :DATE_H, :DATE_J)"));
            const auto sale = lastDocument(source, QStringLiteral("FENT"));
            const auto purchase = lastDocument(source, QStringLiteral("FENT_H"));
            q.ParamByName(QStringLiteral("ID_UNITE")).AsInteger(qint8(quint8(wc.UnitId)));
            q.ParamByName(QStringLiteral("LIBELLE")).AsString(wc.UnitName);
            // The VERSION column holds 10 characters and Firebird refuses a longer text, so a
            // version of 12 characters keeps its first 10.
            q.ParamByName(QStringLiteral("VERSION")).AsString(wc.AppVersion.left(10));
            q.ParamByName(QStringLiteral("NO_VT")).AsString(sale.first);
            // Without a sale the number is an empty text and the date an empty QVariant; the
            // purchase fields below work the same way.
            q.ParamByName(QStringLiteral("DATE_V")).AsVariant(sale.second);
            q.ParamByName(QStringLiteral("NO_HA")).AsString(purchase.first);
            q.ParamByName(QStringLiteral("DATE_H")).AsVariant(purchase.second);
            q.ParamByName(QStringLiteral("DATE_J")).AsDate(QDate::currentDate());
            q.ExecSQL();
        }
        // What the central file cannot hold is named before anything is copied.
        for (const char* t : {"FART", "FCL", "FFR", "FFAM", "FFAM_DEP", "FFAM_FCL", "FVCR", "FVFR", "MVT_STK", "FDEP"})
            checkSmallIntegers(source, exp, QString::fromLatin1(t));
        // These lists go with the explicit column lists of the copies below. ID_CHAUF is a small
        // integer in the file too, but it is left out because the copy writes 0 there, so a large
        // number in the source does no harm. A small integer added to a copy list belongs here as
        // well.
        checkSmallIntegers(source, exp, QStringLiteral("FENT"),
                           QStringLiteral("ID_CLIENT, MP, AVOIR, PRIX_TTC").split(QStringLiteral(", ")));
        checkSmallIntegers(source, exp, QStringLiteral("FDET"),
                           QStringLiteral("NUM, ID_ART, AVOIR, ID_DEPOT").split(QStringLiteral(", ")));
        checkSmallIntegers(source, exp, QStringLiteral("FENT_H"),
                           QStringLiteral("ID_FOUR, MP, AVOIR").split(QStringLiteral(", ")));
        checkSmallIntegers(source, exp, QStringLiteral("FDET_H"),
                           QStringLiteral("NUM, ID_ART, AVOIR, ID_DEPOT").split(QStringLiteral(", ")));
        checkSmallIntegers(source, exp, QStringLiteral("T_STK_INIT"), {QStringLiteral("ID_ART")});
        // The base tables are copied without a list or overrides: each column the two databases
        // share goes over as it is, and empty dates stay empty.
        Copier copier{source, exp, step};
        for (const char* t : {"FART", "FCL", "FFR", "FFAM", "FFAM_DEP", "FFAM_FCL"})
            copier.copy(QString::fromLatin1(t));

        // Both overrides ignore the source row: zero writes 0 and none writes an empty value,
        // whatever the source holds.
        const Override zero = [](fb::Query&) { return constant(0); };
        const Override none = [](fb::Query&) { return QVariant(); };
        say(" - Export des entêtes des factures de ventes");
        // Columns of the file not listed here, such as NOFACT1, are not part of the INSERT. The
        // final true turns an empty DFACT, DATE_ECH or DATEM into 30/12/1899 and an empty HFACT
        // into midnight.
        copier.copy(
            QStringLiteral("FENT"),
            QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_CLIENT, ID_CHAUF, MP, BNQ, CHQ, NB, "
                           "AVOIR, MTHT, MTTVA, MTREMISE, MTTMB, MT_VERSE, MT_TH, DATE_ECH, DATEM, USERID, PRIX_TTC")
                .split(QStringLiteral(", ")),
            {{QStringLiteral("ID_CHAUF"), zero}}, true);
        say(" - Export des détails des factures de ventes");
        copier.copy(QStringLiteral("FDET"),
                    QStringLiteral("ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, ID_DEPOT, TX_HUILE")
                        .split(QStringLiteral(", ")),
                    {{QStringLiteral("TX_HUILE"), zero}}, true);
        say(" - Export des entêtes des factures d'achat");
        // Unlike the sales headers, MT_TH is written as 0 here and not taken from the source.
        copier.copy(QStringLiteral("FENT_H"),
                    QStringLiteral("ID_FACT, NOFACT, DFACT, HFACT, REMISE, ID_FOUR, ID_CHAUF, MP, BNQ, CHQ, NB, AVOIR, "
                                   "MTHT, MTTVA, MTREMISE, MTTMB, MT_TH, NOFACTFOUR, DFACTFOUR, DATEM, USERID")
                        .split(QStringLiteral(", ")),
                    {{QStringLiteral("ID_CHAUF"), zero},
                     {QStringLiteral("MT_TH"), zero},
                     {QStringLiteral("DFACTFOUR"),
                      [](fb::Query& s) {
                          // Looking the field up by name works because DFACTFOUR is in the column
                          // list and so is part of the SELECT. An empty supplier date stays empty
                          // and does not become day 0.
                          fb::Field& f = s.FieldByName(QStringLiteral("DFACTFOUR"));
                          return f.IsNull() ? QVariant() : QVariant(f.AsDate());
                      }}},
                    true);
        say(" - Export des détails des factures d'achats");
        // The DLC of purchase lines is left empty even where the source has one, and TX_HUILE is
        // written as 0.
        copier.copy(
            QStringLiteral("FDET_H"),
            QStringLiteral("ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, DLC, ID_DEPOT, TX_HUILE")
                .split(QStringLiteral(", ")),
            {{QStringLiteral("DLC"), none}, {QStringLiteral("TX_HUILE"), zero}}, true);
        say(" - Export des stocks initiaux");
        // Each initial stock row goes to depot -1, the same value the schema gives by default. An
        // empty DATE_SLD becomes day 0, while an empty DLC stays empty because its name is not
        // covered by the date rule.
        copier.copy(QStringLiteral("T_STK_INIT"),
                    QStringLiteral("ID_ART, DLC, DATE_SLD, QTE, P_UNIT, ID_DEPOT").split(QStringLiteral(", ")),
                    {{QStringLiteral("ID_DEPOT"), [](fb::Query&) { return constant(-1); }}}, true);
        say(" - Export des nets réels");
        copier.copy(QStringLiteral("NET_R"), {QStringLiteral("DATE_NET"), QStringLiteral("MT_NET")}, {}, true);
        const std::pair<const char*, const char*> payments[] = {{"FVCR", " - Export des Versements clients"},
                                                                {"FVFR", " - Export des Versements aux fournisseurs"},
                                                                {"MVT_STK", " - Export des Mouvements de stocks"},
                                                                {"FDEP", " - Export des Dépenses"}};
        // These tables are copied whole, like the base tables, so their empty dates are not turned
        // into day 0. The text is logged first, so the log shows which table is being worked on.
        for (const auto& [table, text] : payments) {
            say(text);
            copier.copy(QString::fromLatin1(table));
        }
        // Commit and Close must both come before the archive: the zip takes the file from disk,
        // and an open database may still have changes that are not in it.
        exp.Commit();
        say(" - Enregistrement des informations");
        exp.Close();
        say(" - Déconnexion de la base de données");
        writeArchive(databaseFile, archive);
    } catch (...) {
        say(" - Echec de l'exportation ");
        try {
            // Drop deletes the database through the engine and is tried only while it is open; if
            // the failure came from writeArchive, it is already closed. If Drop fails, closing at
            // least releases the file so that it can be removed below.
            if (exp.IsOpen()) exp.Drop();
        } catch (...) {
            try {
                exp.Close();
            } catch (...) {}
        }
        QFile::remove(databaseFile);
        // Errors of the clean-up are swallowed above, so the caller receives the exception that
        // stopped the export and not a later one.
        throw;
    }
    QFile::remove(databaseFile);
    say(" - Terminé !");
}

// ---------------------------------------------------------------- window

TfrmExport_To_Central::TfrmExport_To_Central(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExport_To_Central"));
    setWindowTitle(QStringLiteral("Exportation"));
    resize(560, 420);
    auto* top = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Exportation pour la centralisation"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title);
    lFileName = new QLabel(this);
    lFileName->setObjectName(QStringLiteral("lFileName"));
    top->addWidget(lFileName);
    mmMessage = new QPlainTextEdit(this);
    mmMessage->setObjectName(QStringLiteral("mmMessage"));
    mmMessage->setReadOnly(true);
    top->addWidget(mmMessage, 1);
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    // A range of 0 to 0 makes Qt show a moving busy bar, since the number of rows is not counted
    // in advance.
    pBar->setRange(0, 0);
    pBar->hide();
    top->addWidget(pBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExport = new QPushButton(QStringLiteral("Exporter (F9)"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    const WorkingContext& wc = WC();
    stBar->addWidget(new QLabel(wc.CurrentUserName, this));
    stBar->addWidget(new QLabel(QString::number(wc.ExerciseYear), this));
    top->addWidget(stBar);
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    TDM* dm = DM();
    // Without a data module only a supervisor gets the button. ExportTo tests the right again and
    // does not rely on the button's state.
    btnExport->setEnabled(wc.IsSupervisor ||
                          (dm && dm->CanWrite(QStringLiteral("mnExportToCentral"), wc.CurrentUserId)));
}

void TfrmExport_To_Central::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F9) {
        btnExportClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmExport_To_Central::logLine(const QString& text) {
    // The texts begin with " - ", so a line reads like "14:05:09 - Terminé !".
    mmMessage->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + text);
}

void TfrmExport_To_Central::btnExportClick() {
    // F9 calls this method directly, without passing through the button, so a disabled button has
    // to be respected here: it is disabled without the right and while an export runs.
    if (!btnExport->isEnabled()) return;
    QFileDialog dlg(this, QStringLiteral("Choisir l'endroit où exporter"));
    dlg.setObjectName(QStringLiteral("dlgFolder"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString folder = dlg.selectedFiles().value(0);
    if (folder.isEmpty()) return;
    ExportTo(folder);
}

// Returns true only when the archive has been written. Each early return, such as a closed
// database, a refused overwrite or a failed export, leaves made false.
bool TfrmExport_To_Central::ExportTo(const QString& folder) {
    bool made = false;
    RunAction([&] {
        const WorkingContext& wc = WC();
        TDM* dm = DM();
        if (!dm || !dm->NARDEX.IsOpen()) return;
        if (!wc.IsSupervisor && !dm->CanWrite(QStringLiteral("mnExportToCentral"), wc.CurrentUserId)) DenyWrite();
        const QString dbName = CentralExportFileName(wc.UnitId, wc.ExerciseYear);
        // The archive takes the database's name with another extension: NARDEX_5_2024.DAT goes
        // into NARDEX_5_2024.zip in the chosen folder.
        const QString archive = QDir(folder).filePath(QFileInfo(dbName).completeBaseName() + QStringLiteral(".zip"));
        if (QFileInfo::exists(archive) &&
            MsgBox(QStringLiteral("Un fichier portant le même nom existe déjà à l'endroit indiqué !\rVoulez-vous "
                                  "l'ecraser ?"),
                   mtWarning, mbYesNo) != mrYes)
            return;
        // A private folder of this workstation, whatever the installation: the
        // export database is made by this program's own engine.
        MakePrivateDir(wc.TempDir);
        // The parent folder must exist before this line. QTemporaryDir replaces the XXXXXX with a
        // unique ending and deletes the folder with its content when the action ends, so nothing
        // may use dbFile after that.
        QTemporaryDir work(QDir(wc.TempDir).filePath(QStringLiteral("export-XXXXXX")));
        if (!work.isValid()) throw std::runtime_error("Impossible de créer le dossier temporaire.");
        const QString dbFile = work.filePath(dbName);

        BusyCursor busy;
        btnExport->setEnabled(false);
        btnClose->setEnabled(false);
        // The destructor gives the buttons back and hides the bar on each way out of the action,
        // by return or by exception. It runs after the message boxes below, so the buttons are
        // still disabled while the result is shown.
        struct Restore {
            TfrmExport_To_Central* w;
            ~Restore() {
                w->btnExport->setEnabled(true);
                w->btnClose->setEnabled(true);
                w->pBar->hide();
            }
        } restore{this};
        lFileName->setText(dbFile);
        mmMessage->clear();
        logLine(QStringLiteral(" - Lancement de la procédure d'exportation ..."));
        pBar->show();
        int rows = 0;
        try {
            ExportToCentral(
                dm->NARDEX, dbFile, archive, [this](const QString& t) { logLine(t); },
                [this, &rows] {
                    // Lets the window repaint at rows 200, 400 and so on: 450 rows give two
                    // refreshes. Doing it for each row would slow the copy. User input is held so
                    // that nothing else is started from the window in the middle of the export.
                    if (++rows % 200 == 0) ProcessMessages(UserInput::Held);
                });
        } catch (const std::exception& e) {
            // A database error brings its own QString message; other exceptions carry UTF-8 bytes
            // in what() and need decoding.
            const auto* fe = dynamic_cast<const fb::Error*>(&e);
            ErrorBox(QStringLiteral("L'exportation a échoué : ") + (fe ? fe->message() : QString::fromUtf8(e.what())) +
                     QStringLiteral("\rAucune archive n'a été écrite") +
                     (QFileInfo::exists(archive) ? QStringLiteral(" : l'archive précédente est conservée.")
                                                 : QStringLiteral(".")));
            return;
        }
        // Ends the transaction that reading the source may have left open on the program's shared
        // connection.
        if (dm->NARDEX.InTransaction()) dm->NARDEX.Commit();
        lFileName->setText(archive);
        made = true;
        InfoBox(QStringLiteral("Exportation terminée !"));
    });
    return made;
}

void OpenExportToCentral(QWidget* parent) {
    // The window can live on the stack because ShowModal returns only after it has been closed.
    TfrmExport_To_Central frm(parent);
    ShowModal(&frm);
}
