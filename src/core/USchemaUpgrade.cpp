#include "core/USchemaUpgrade.h"
#include "core/CreditNoteTables.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <stdexcept>
#include <vector>

#include "core/CatalogueRows.h"
#include "core/URecalcStock.h"
#include "core/USchema.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Script.h"
#include "platform/Busy.h"

namespace {

const QString kCommit = QStringLiteral("COMMIT");

// ---------------------------------------------------------------------------
// Statements of the creation script, so that a table or trigger the upgrade
// adds to an older database is exactly the one a new database has.

const QStringList& creationStatements() {
    static const QStringList statements = [] {
        QStringList out;
        for (const QString& s : fb::Script::SplitStatements(DossierSchemaScript()))
            out << fb::Script::StripLeadingComments(s);
        return out;
    }();
    return statements;
}

// "CREATE TABLE name ..." or "CREATE TRIGGER name ..." of the creation script;
// empty when the script has none.
QString creationStatement(const QString& kind, const QString& name) {
    const QRegularExpression re(QStringLiteral("^CREATE\\s+%1\\s+%2\\b").arg(kind, name),
                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : creationStatements())
        if (re.match(s).hasMatch()) return s;
    return QString();
}


// "CREATE OR ALTER <kind> name ..." from the creation script's statement.
QString createOrAlter(const QString& kind, const QString& name) {
    QString s = creationStatement(kind, name);
    if (s.isEmpty()) return s;
    const QRegularExpression head(QStringLiteral("^CREATE\\s+%1").arg(kind), QRegularExpression::CaseInsensitiveOption);
    return s.replace(head, QStringLiteral("CREATE OR ALTER ") + kind);
}

QString createOrAlterTrigger(const QString& name) { return createOrAlter(QStringLiteral("TRIGGER"), name); }

// A column as the creation script declares it ("NOM CHAR_40"), in its table's
// creation or in a later "ALTER TABLE table ADD column ..." of the script,
// comments left out; empty when the script has no such column.
QString creationColumn(const QString& table, const QString& column) {
    QString statement = creationStatement(QStringLiteral("TABLE"), table);
    if (statement.isEmpty()) statement = creationStatement(QStringLiteral("GLOBAL\\s+TEMPORARY\\s+TABLE"), table);
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/|--[^\\n]*"),
                                             QRegularExpression::DotMatchesEverythingOption);
    statement.remove(comments);
    const QString name = QRegularExpression::escape(column);
    const QRegularExpression line(QStringLiteral("^\\s*\"?%1\"?\\s+([^\\n]*?),?\\s*$").arg(name),
                                  QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch m = line.match(statement); m.hasMatch())
        return column + QLatin1Char(' ') + m.captured(1).simplified();
    const QRegularExpression added(
        QStringLiteral("^ALTER\\s+TABLE\\s+%1\\s+ADD\\s+\"?%2\"?\\s+(.*?)\\s*;?$")
            .arg(QRegularExpression::escape(table), name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (QString s : creationStatements())
        if (const QRegularExpressionMatch m = added.match(s.remove(comments).trimmed()); m.hasMatch())
            return column + QLatin1Char(' ') + m.captured(1).simplified();
    return QString();
}

// Every column that holds an article id and was a SMALLINT in earlier
// schemas: it takes the domain the creation script gives it now (GEN_ID_ART
// runs past 32,767).
struct ArticleIdColumn {
    const char* table;
    const char* column;
};

const ArticleIdColumn kArticleIdColumns[] = {
    {"FART", "ID_ART"},        {"FART_TAXE", "ID_ART"}, {"FDET", "ID_ART"},       {"FDET_CS", "ID_ART"},
    {"FDET_L", "ID_ART"},      {"FDET_P", "ID_ART"},    {"FDET_C_CLT", "ID_ART"}, {"FDET_PC", "ID_ART"},
    {"FDET_AF", "ID_ART"},     {"FDET_H", "ID_ART"},    {"FDET_C", "ID_ART"},     {"FDET_DP", "ID_ART"},
    {"FDET_AF_FR", "ID_ART"},  {"CONSIGNE", "ID_ART"},  {"CONSIGNE", "ID_ART1"},  {"FDET_TR", "ID_ART"},
    {"FDET_TR_ATT", "ID_ART"}, {"FDET_TMP", "ID_ART"},
};

// The per-user work tables of expired articles ("ART_PER_" and the user code)
// hold article ids too.
const char kArticleWorkTablePrefix[] = "ART_PER_";

// The domain an article-id column of the table takes; empty when the column is
// none of them.
QString articleIdDomain(const QString& table, const QString& column) {
    for (const ArticleIdColumn& a : kArticleIdColumns)
        if (table == QLatin1String(a.table) && column == QLatin1String(a.column))
            return creationColumn(table, column).section(QLatin1Char(' '), 1, 1).remove(QLatin1Char('"'));
    if (table.startsWith(QLatin1String(kArticleWorkTablePrefix)) && column == QLatin1String("ID_ART"))
        return QStringLiteral("INTEGER");
    return QString();
}

// A name from the catalogue as a quoted identifier.
QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The stock triggers of the creation script: one set that keeps the
// article's stock and its depot's stock together.
const char* const kStockTriggers[] = {
    "FDET_AI0",     "FDET_AU0",    "FDET_BD0",    "FDET_H_AI0",  "FDET_H_AU0",  "FDET_H_BD0",   "FDET_CS_AI0",
    "FDET_CS_AU0",  "FDET_CS_BD0", "MVT_STK_AI0", "MVT_STK_AU0", "MVT_STK_BD0", "STK_INIT_AI0", "STK_INIT_AU0",
    "STK_INIT_BD0", "FDET_TR_AI0", "FDET_TR_AU0", "FDET_TR_BD0", "FDET_CS_BI0",
};


// The version from which a dossier carries that one set; an older dossier has
// its depot figures rebuilt from its movements once, when it gets it.
constexpr int kOneStockTriggerSetVersion = 13;

// Plain indexes the balances and stock figures read through (customer,
// supplier or article of documents, payments and moves).
struct IndexStep {
    const char* name;
    const char* table;
    const char* column;
};

const IndexStep kFigureIndexes[] = {
    {"FVCR_IDX1", "FVCR", "ID_CLIENT"},       {"FVFR_IDX1", "FVFR", "ID_FOUR"},
    {"FENT_H_IDX1", "FENT_H", "ID_FOUR"},     {"FDET_H_IDX1", "FDET_H", "ID_ART"},
    {"MVT_STK_IDX1", "MVT_STK", "ID_ART"},    {"T_STK_INIT_IDX1", "T_STK_INIT", "ID_ART"},
    {"FENT_AF_IDX1", "FENT_AF", "ID_CLIENT"}, {"FENT_AF_FR_IDX1", "FENT_AF_FR", "ID_FOUR"},
};

// Indexes of the statements run at every line, scan and save on a large
// dossier: the payment row of a document by its number, customer prices,
// quotas, brackets and promotions by article, the counter's fallbacks (extra
// barcodes, references) and the article search's upper-case designations.
struct KeyIndex {
    const char* name;
    const char* table;
    const char* columns; // comma-separated; empty for an expression index
    const char* expression; // COMPUTED BY text, or nullptr
    bool descending = false;
};

const KeyIndex kKeyIndexes[] = {
    {"FVCR_IDX2", "FVCR", "ID", nullptr},
    {"FVFR_IDX2", "FVFR", "ID", nullptr},
    {"PV_CLT_IDX1", "PV_CLT", "ID_ART,ID_CLIENT", nullptr},
    {"PV_CLT_IDX2", "PV_CLT", "ID_CLIENT", nullptr},
    {"T_QUOTA_CLT_IDX1", "T_QUOTA_CLT", "ID_ART,ID_CLIENT", nullptr},
    {"T_QUOTA_CLT_IDX2", "T_QUOTA_CLT", "ID_CLIENT", nullptr},
    {"T_OTHER_PRICE_IDX1", "T_OTHER_PRICE", "ID_ART", nullptr},
    {"T_PROMO_IDX1", "T_PROMO", "ID_ART", nullptr},
    {"CODE_B_IDX1", "CODE_B", "CODE_B", nullptr},
    {"CODE_B_IDX2", "CODE_B", "ID_ART", nullptr},
    {"IDX_FART_REF", "FART", "REF", nullptr},
    {"IDX_FART_TO_EXPORT", "FART", "TO_EXPORT", nullptr},
    {"IDX_FART_DESIG_UPPER", "FART", "", "UPPER(DESIG)"},
    // The supplier table has no key: every statement that names a supplier
    // beside its rows (the supplier payment list among them) read it whole
    // for each row. Not unique, so that no older dossier is refused it.
    {"FFR_IDX1", "FFR", "ID_FOUR", nullptr},
    // The lowest and the highest invoice number of each day, where the invoice
    // list sorted on the numbers, up or down, starts reading a period.
    {"FENT_IDX4", "FENT", "DFACT,NOFACT", nullptr},
    {"IDX_FENT_DATE_NO_DESC", "FENT", "DFACT,NOFACT", nullptr, true},
    // The transfer lines had no index at all: a transfer's lines, its note
    // and each article's stock figures read the whole table.
    {"FDET_TR_IDX1", "FDET_TR", "ID_FACT,NUM", nullptr},
    {"FDET_TR_IDX2", "FDET_TR", "ID_ART", nullptr},
    // The lowest ticket number of each day, which bounds the ticket list's
    // reading of a period.
    {"FENT_CS_IDX4", "FENT_CS", "DFACT,ID_FACT", nullptr},
    // A customer's tickets of a period in the order of his statement, whose
    // first screen then comes without every ticket sorted.
    {"FENT_CS_IDX5", "FENT_CS", "ID_CLIENT,DFACT,HFACT,ID_FACT", nullptr},
    // The lowest and the highest number of each day, which bound the reading
    // of a period of the delivery-note and purchase lists sorted on the
    // numbers, up or down.
    {"IDX_FENT_L_DATE_NO", "FENT_L", "DFACT,NOFACT", nullptr},
    {"IDX_FENT_L_DATE_NO_DESC", "FENT_L", "DFACT,NOFACT", nullptr, true},
    {"IDX_FENT_H_DATE_NO", "FENT_H", "DFACT,NOFACT", nullptr},
    {"IDX_FENT_H_DATE_NO_DESC", "FENT_H", "DFACT,NOFACT", nullptr, true},
    // The expenses had no index at all: the expense record (its walk by
    // number, the row shown, a deletion) and the expense list of a period,
    // newest first, read the whole table, as did the till's sums of a period.
    {"FDEP_IDX1", "FDEP", "ID_DEP", nullptr},
    {"FDEP_IDX2", "FDEP", "DATE_DEP", nullptr},
    {"FDEP_IDX3", "FDEP", "DATE_DEP,ID_DEP", nullptr, true},
    // The loans had no index at all, nor their parties: the movement window,
    // the loan list of a period, a party's situation and balance, and the
    // party's name beside each movement read the whole table.
    {"T_PRET_IDX1", "T_PRET", "ID_PRET,ID_TIERS", nullptr},
    {"T_PRET_IDX2", "T_PRET", "ID_TIERS,DATE_P", nullptr},
    {"T_PRET_IDX3", "T_PRET", "PRET_EMPRUNT,DATE_P", nullptr},
    // The loan list of a side, newest first, reads its first screen in order.
    {"T_PRET_IDX4", "T_PRET", "PRET_EMPRUNT,DATE_P", nullptr, true},
    {"T_TIERS_IDX1", "T_TIERS", "ID_TIERS", nullptr},
    // The every-party payment lists sorted on the amount (then the number)
    // sorted a period's rows whole for their first screen.
    {"FVCR_IDX5", "FVCR", "MONTANT,ID_VCR", nullptr},
    {"FVFR_IDX5", "FVFR", "MONTANT,ID_VFR", nullptr},
    // The payments had no index on their number: the payment window read the
    // whole table for the row it shows, after every save among others.
    {"FVCR_IDX6", "FVCR", "ID_VCR", nullptr},
    {"FVFR_IDX6", "FVFR", "ID_VFR", nullptr},
};

// The schema version of this program: raise it with every change of the
// creation script or of the upgrade's steps, so that dossiers recording an
// older one are upgraded at their next opening.
constexpr int kSchemaVersion = 28;

} // namespace

const QStringList& NumberedHeaderTables() {
    static const QStringList tables{
        QStringLiteral("FENT"),       QStringLiteral("FENT_L"),      QStringLiteral("FENT_P"),
        QStringLiteral("FENT_C_CLT"), QStringLiteral("FENT_PC"),     QStringLiteral("FENT_AF"),
        QStringLiteral("FENT_H"),     QStringLiteral("FENT_C"),      QStringLiteral("FENT_DP"),
        QStringLiteral("FENT_AF_FR"), QStringLiteral("FENT_EMB_CL"), QStringLiteral("FENT_EMB_FR"),
        QStringLiteral("FENT_TR"),    QStringLiteral("FENT_TR_ATT"),
    };
    return tables;
}

QString NumberIndexName(const QString& table) { return QStringLiteral("UNQ_") + table + QStringLiteral("_NOFACT"); }

QString DocNumberValueExpression() {
    return QStringLiteral("CASE WHEN TRIM(NOFACT) SIMILAR TO '[0-9]{1,18}' THEN CAST(TRIM(NOFACT) AS BIGINT) END");
}

QString NumberValueIndexName(const QString& table) {
    return QStringLiteral("IDX_") + table + QStringLiteral("_NOFACT_NUM");
}

namespace {

// ---------------------------------------------------------------------------

enum class IndexOrder { Ascending, Descending };

class Upgrader {
public:
    Upgrader(fb::Connection& c, QStringList* failures, QStringList* notes = nullptr)
        : m_c(c), m_failures(failures), m_notes(notes) {}

    // A protected block: the statements in order ("COMMIT" commits); the first
    // failure rolls back what the block left pending and ends the block.
    bool block(const QStringList& statements) {
        QString current;
        try {
            // A block whose first statement creates what the dossier already
            // has would fail on it and do nothing: it is not sent (a new
            // dossier, made by the creation script, has every object).
            const bool pending = m_c.InTransaction();
            const bool made = !statements.isEmpty() && madeAlready(statements.first());
            if (!pending && m_c.InTransaction()) m_c.Commit();
            if (made) {
                if (m_failures) *m_failures << statements.first() + QStringLiteral("\nalready exists");
                return false;
            }
            for (const QString& s : statements) {
                current = s;
                if (s.isEmpty()) throw fb::Error(QStringLiteral("statement missing from the creation script"));
                if (s == kCommit)
                    commit();
                else
                    m_c.ExecuteImmediate(s);
            }
            return true;
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << current + QLatin1Char('\n') + e.message();
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return false;
        }
    }

    // Adds a column of the creation script's table, declared as the script
    // declares it (`extra`, such as a default for the rows already there,
    // after its type); when it was added, gives the existing rows their
    // initial value (an SQL expression) in a second transaction. An existing
    // column is left as it is; one the script lacks is a failed step.
    bool addColumn(const QString& table, const QString& column, const QString& initial = QString(),
                   const QString& extra = QString()) {
        QString definition = creationColumn(table, column);
        if (definition.isEmpty()) {
            if (m_failures)
                *m_failures << QStringLiteral("%1.%2\ncolumn missing from the creation script").arg(table, column);
            return false;
        }
        if (!extra.isEmpty()) definition += QLatin1Char(' ') + extra;
        return addColumnAs(table, definition, initial);
    }

    // Adds a column declared by `definition` ("NAME TYPE ..."), as addColumn.
    bool addColumnAs(const QString& table, const QString& definition, const QString& initial = QString()) {
        QStringList s{QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, definition), kCommit};
        if (!initial.isEmpty()) {
            const QString column = definition.section(QLatin1Char(' '), 0, 0);
            s << QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, column, initial) << kCommit;
        }
        return block(s);
    }

    // Adds a column of the creation script's table (its default with it) and
    // gives `value` to the rows where it is still null.
    bool addColumnWithDefault(const QString& table, const QString& column, const QString& value) {
        const QString definition = creationColumn(table, column);
        if (definition.isEmpty()) return addColumn(table, column);
        return block({QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, definition), kCommit,
                      QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL").arg(table, column, value), kCommit});
    }

    // T_USERS.PW_HASH, declared as the creation script declares it.
    bool addUserPasswordHash() { return addColumn(QStringLiteral("T_USERS"), QStringLiteral("PW_HASH")); }

    // T_PARAMS.SUPERVISOR_PW, declared as the creation script declares it.
    bool addSupervisorPassword() { return addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("SUPERVISOR_PW")); }

    bool createTable(const QString& name) { return block({creationStatement(QStringLiteral("TABLE"), name), kCommit}); }

    // Drops the plain tables named a prefix followed by a user code, or one of
    // `fixed`: the work tables of earlier versions. A name is dropped only when
    // it reads as an identifier.
    void dropPlainWorkTables(const QStringList& prefixes, const QStringList& fixed) {
        QStringList names;
        try {
            fb::Query q(m_c,
                        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL AND "
                                       "COALESCE(RDB$RELATION_TYPE, 0) = 0"));
            q.Open();
            static const QRegularExpression ident(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
            for (; !q.Eof(); q.Next()) {
                const QString n = q.FieldByIndex(0).AsString().trimmed();
                if (!ident.match(n).hasMatch()) continue;
                bool drop = fixed.contains(n);
                for (const QString& p : prefixes)
                    if (n.startsWith(p) && n.size() > p.size()) drop = true;
                if (drop) names << n;
            }
            q.Close();
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << e.message();
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return;
        }
        for (const QString& n : names) block({QStringLiteral("DROP TABLE \"%1\"").arg(n), kCommit});
    }

    // A global temporary table of the creation script (rows kept per
    // connection): a persistent table of that name is dropped first.
    bool makeTemporaryTable(const QString& name) {
        fb::Query q(m_c, QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:T"));
        q.ParamByName(QStringLiteral("T")).AsString(name);
        q.Open();
        const bool present = !q.Eof();
        const int type = present ? int(q.FieldByIndex(0).AsInteger()) : -1;
        q.Close();
        commit();
        // 4 and 5: global temporary (rows per connection / per transaction).
        if (present && (type == 4 || type == 5)) return true;
        QStringList steps;
        if (present) steps << QStringLiteral("DROP TABLE %1").arg(name) << kCommit;
        steps << creationStatement(QStringLiteral("GLOBAL\\s+TEMPORARY\\s+TABLE"), name) << kCommit;
        return block(steps);
    }

    // A table and the generator that numbers it, in one block, so that an
    // existing generator is never set back to 0.
    bool createTableAndGenerator(const QString& table, const QString& generator) {
        return block({creationStatement(QStringLiteral("TABLE"), table), kCommit,
                      QStringLiteral("CREATE SEQUENCE %1").arg(generator),
                      QStringLiteral("SET GENERATOR %1 TO 0").arg(generator), kCommit});
    }

    // An index on one column, unless an active index of the table already
    // starts with that column (whatever its name; for a descending one, an
    // active descending index). A failure (a name taken, a table missing) is
    // forgotten like any protected step.
    bool addIndex(const QString& name, const QString& table, const QString& column,
                  IndexOrder order = IndexOrder::Ascending) {
        const bool descending = order == IndexOrder::Descending;
        try {
            fb::Query q(m_c,
                        QStringLiteral(
                            "SELECT FIRST 1 1 FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                            "I.RDB$INDEX_NAME "
                            "WHERE I.RDB$RELATION_NAME = :TBL AND S.RDB$FIELD_NAME = :FLD AND S.RDB$FIELD_POSITION = 0 "
                            "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0") +
                            (descending ? QStringLiteral(" AND COALESCE(I.RDB$INDEX_TYPE, 0) = 1") : QString()));
            q.ParamByName(QStringLiteral("TBL")).AsString(table);
            q.ParamByName(QStringLiteral("FLD")).AsString(column);
            q.Open();
            const bool present = !q.Eof();
            q.Close();
            commit();
            if (present) return true;
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1 (%2)\n%3").arg(table, column, e.message());
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return false;
        }
        return block({QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(descending ? QStringLiteral("DESCENDING ") : QString(), name, table, column),
                      kCommit});
    }

    // An index of kKeyIndexes, unless the table has an active index that
    // already serves it (the same leading columns in the same direction, or
    // the same expression, whatever its name). One it cannot make is reported in the notes and
    // leaves the upgrade incomplete, so that the next opening tries again.
    void addKeyIndex(const KeyIndex& k) {
        const QString table = QLatin1String(k.table);
        const QStringList columns = QString::fromLatin1(k.columns).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QString expression = k.expression ? QString::fromLatin1(k.expression) : QString();
        auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')).toUpper(); };
        bool present = false;
        try {
            if (!tableExists(table)) {
                commit();
                return;
            }
            QMap<QString, QStringList> segments; // index -> columns in order
            QStringList expressions;
            fb::Query q(m_c,
                        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), I.RDB$EXPRESSION_SOURCE "
                                       "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                                       "I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = :TBL AND "
                                       "COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND COALESCE(I.RDB$INDEX_TYPE, 0) = :DIR "
                                       "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
            q.ParamByName(QStringLiteral("TBL")).AsString(table);
            q.ParamByName(QStringLiteral("DIR")).AsInteger(k.descending ? 1 : 0);
            for (q.Open(); !q.Eof(); q.Next()) {
                if (q.FieldByIndex(1).IsNull())
                    expressions << squeezed(QString::fromUtf8(q.FieldByIndex(2).AsBlob()));
                else
                    segments[q.FieldByIndex(0).AsString()] << q.FieldByIndex(1).AsString();
            }
            q.Close();
            commit();
            if (!expression.isEmpty()) {
                const QString wanted = squeezed(expression);
                for (const QString& e : expressions)
                    present = present || e == wanted || e == QLatin1Char('(') + wanted + QLatin1Char(')');
            } else {
                for (const QStringList& s : segments) present = present || s.mid(0, columns.size()) == columns;
            }
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1 (%2)\n%3").arg(table, QLatin1String(k.name), e.message());
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            m_incomplete = true;
            return;
        }
        if (present) return;
        const QString create = expression.isEmpty()
            ? QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                  .arg(k.descending ? QStringLiteral("DESCENDING ") : QString(), QLatin1String(k.name), table,
                       columns.join(QLatin1String(", ")))
            : QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (%3)").arg(QLatin1String(k.name), table, expression);
        if (block({create, kCommit})) return;
        m_incomplete = true;
        if (m_notes)
            *m_notes << QStringLiteral(
                            "L'index %1 de la table %2 n'a pas pu être créé : les recherches dans cette "
                            "table restent lentes.")
                            .arg(QLatin1String(k.name), table);
    }

    void addKeyIndexes() {
        for (const KeyIndex& k : kKeyIndexes) addKeyIndex(k);
    }

    // The dossier records the program's schema version (never lowering a
    // newer one), unless something of the upgrade could not be done.
    void recordVersion() {
        if (m_incomplete) return;
        if (!tableExists(QStringLiteral("T_SCHEMA_VERSION"))) {
            commit();
            if (!createTable(QStringLiteral("T_SCHEMA_VERSION"))) return;
        }
        int recorded = 0;
        {
            fb::Query r(m_c, QStringLiteral("SELECT VERSION_NO FROM T_SCHEMA_VERSION WHERE ID = 1"));
            r.Open();
            if (!r.Eof()) recorded = int(r.FieldByIndex(0).AsInteger());
        }
        if (recorded >= kSchemaVersion) {
            commit();
            return;
        }
        fb::Query q(m_c,
                    QStringLiteral("UPDATE OR INSERT INTO T_SCHEMA_VERSION (ID, VERSION_NO) VALUES (1, :V) "
                                   "MATCHING (ID)"));
        q.ParamByName(QStringLiteral("V")).AsInteger(kSchemaVersion);
        q.ExecSQL();
        commit();
    }

    // The unique index of a header table's document numbers, where the stored
    // numbers allow it; where two rows share a number the index is not made and
    // the report says which table and which number.
    void addNumberIndex(const QString& table, const QString& column = QStringLiteral("NOFACT")) {
        const QString index = NumberIndexName(table) + column.mid(6);
        QString duplicate;
        bool present = false;
        try {
            if (!tableExists(table)) {
                commit();
                return;
            }
            present = exists(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :IDX"),
                             QStringLiteral("IDX"), index);
            if (!present) {
                fb::Query q(m_c,
                            QStringLiteral("SELECT FIRST 1 %2 FROM %1 WHERE %2 IS NOT NULL "
                                           "GROUP BY %2 HAVING COUNT(*) > 1")
                                .arg(table, column));
                q.Open();
                if (!q.Eof()) duplicate = q.FieldByIndex(0).AsString().trimmed();
            }
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1 (%2)\n%3").arg(table, column, e.message());
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return;
        }
        if (present) return;
        if (!duplicate.isEmpty()) {
            const QString note = QStringLiteral(
                                     "La table %1 contient plusieurs documents numérotés %2 : les "
                                     "numéros de cette table ne sont pas encore protégés contre les "
                                     "doublons.")
                                     .arg(table, duplicate);
            if (m_failures) *m_failures << note;
            if (m_notes) *m_notes << note;
            m_incomplete = true;
            return;
        }
        block({QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(index, table, column), kCommit});
    }

    // The descending index on the numbers' numeric value (see
    // DocNumberValueExpression), unless the table or the index is missing.
    void addNumberValueIndex(const QString& table) {
        const QString index = NumberValueIndexName(table);
        bool wanted = false;
        try {
            wanted = tableExists(table) &&
                !exists(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :IDX"), QStringLiteral("IDX"),
                        index);
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1 (%2)\n%3").arg(table, index, e.message());
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return;
        }
        if (wanted)
            block({QStringLiteral("CREATE DESCENDING INDEX %1 ON %2 COMPUTED BY (%3)")
                       .arg(index, table, DocNumberValueExpression()),
                   kCommit});
    }

    // --- unprotected statements: their errors reach the caller ---

    void commit() {
        if (m_c.InTransaction()) m_c.Commit();
    }

    bool exists(const QString& sql, const QString& param = QString(), const QVariant& value = QVariant()) {
        fb::Query q(m_c, sql);
        if (!param.isEmpty()) q.ParamByName(param).AsVariant(value);
        q.Open();
        return !q.Eof();
    }

    // Whether the object a creating statement makes (a table, a column
    // added, an index, a generator, a trigger) is already in the dossier.
    // Other statements: false.
    bool madeAlready(const QString& statement) {
        static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression column(
            QStringLiteral("^\\s*ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?!CONSTRAINT\\b)(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression index(
            QStringLiteral("^\\s*CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression generator(QStringLiteral("^\\s*CREATE\\s+(?:SEQUENCE|GENERATOR)\\s+(\\w+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch m;
        if ((m = column.match(statement)).hasMatch())
            return !columnDomain(m.captured(1).toUpper(), m.captured(2).toUpper()).isEmpty();
        if ((m = table.match(statement)).hasMatch()) return tableExists(m.captured(1).toUpper());
        if ((m = index.match(statement)).hasMatch())
            return exists(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N"), QStringLiteral("N"),
                          m.captured(1).toUpper());
        if ((m = generator.match(statement)).hasMatch()) return generatorExists(m.captured(1).toUpper());
        if ((m = trigger.match(statement)).hasMatch())
            return exists(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N"), QStringLiteral("N"),
                          m.captured(1).toUpper());
        return false;
    }

    bool tableExists(const QString& table) {
        return exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TBL"),
                      QStringLiteral("TBL"), table);
    }

    bool generatorExists(const QString& name) {
        return exists(QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :GEN"),
                      QStringLiteral("GEN"), name);
    }

    // The domain a column is declared with; empty when the column is missing.
    QString columnDomain(const QString& table, const QString& column, int* position = nullptr) {
        fb::Query q(m_c,
                    QStringLiteral("SELECT RDB$FIELD_SOURCE, RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :TBL AND RDB$FIELD_NAME = :FLD"));
        q.ParamByName(QStringLiteral("TBL")).AsString(table);
        q.ParamByName(QStringLiteral("FLD")).AsString(column);
        q.Open();
        if (q.Eof()) return QString();
        if (position) *position = int(q.FieldByIndex(1).AsInteger());
        return q.FieldByIndex(0).AsString().trimmed();
    }

    bool catalogueRowExists(int no) {
        return exists(QStringLiteral("SELECT NO_RAPPORT FROM RAPPORT WHERE NO_RAPPORT = :NO_RAPPORT"),
                      QStringLiteral("NO_RAPPORT"), no);
    }

    // The catalogue rows of a number as the reports declare them (none in a
    // program that links no report).
    void insertCatalogueRow(int no) { InsertUpgradeCatalogueRows(m_c, no); }

    // A catalogue row, when its number is missing.
    void catalogue(int no) {
        if (catalogueRowExists(no)) return;
        insertCatalogueRow(no);
        commit();
    }

    // Gives a column another type where it has not got it yet (protected).
    bool alterColumnType(const QString& table, const QString& column, const QString& domain) {
        QString current;
        try {
            current = columnDomain(table, column);
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1.%2\n%3").arg(table, column, e.message());
            return false;
        }
        if (current == domain || (QLatin1Char('"') + current + QLatin1Char('"')) == domain) return true;
        return block({QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(table, column, domain), kCommit});
    }

    // Gives a column another domain. The engine converts in place where it can;
    // where it cannot (a decimal that gains decimals), the values go through a
    // new column that then takes the old one's name and place, and the triggers
    // that read the column are dropped and created again from their own source.
    bool changeColumnDomain(const QString& table, const QString& column, const QString& domain) {
        int position = 0;
        QString current;
        try {
            current = columnDomain(table, column, &position);
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1.%2\n%3").arg(table, column, e.message());
            return false;
        }
        if (current.isEmpty() || current == domain) return true;
        if (block({QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(table, column, domain), kCommit})) return true;

        struct Trig {
            QString name, relation, source;
            qint64 type, sequence;
            bool inactive;
        };
        std::vector<Trig> triggers;
        const QString temp = column + QStringLiteral("_NEW");
        try {
            fb::Query q(
                m_c,
                QStringLiteral(
                    "SELECT T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, "
                    "T.RDB$TRIGGER_INACTIVE, T.RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS T "
                    "WHERE EXISTS (SELECT 1 FROM RDB$DEPENDENCIES D WHERE D.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME "
                    "AND D.RDB$DEPENDENT_TYPE = 2 AND D.RDB$DEPENDED_ON_NAME = :TBL AND D.RDB$FIELD_NAME = :FLD)"));
            q.ParamByName(QStringLiteral("TBL")).AsString(table);
            q.ParamByName(QStringLiteral("FLD")).AsString(column);
            for (q.Open(); !q.Eof(); q.Next()) {
                Trig t{q.FieldByIndex(0).AsString().trimmed(),
                       q.FieldByIndex(1).AsString().trimmed(),
                       QString::fromUtf8(q.FieldByIndex(5).AsBlob()),
                       q.FieldByIndex(2).AsInteger(),
                       q.FieldByIndex(3).AsInteger(),
                       q.FieldByIndex(4).AsInteger() == 1};
                if (t.source.trimmed().isEmpty()) throw fb::Error(QStringLiteral("trigger without source: ") + t.name);
                triggers.push_back(t);
            }
            q.Close();
            const bool tempExists = !columnDomain(table, temp).isEmpty();
            commit();
            if (!tempExists && !block({QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, temp, domain), kCommit}))
                return false;
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("%1.%2\n%3").arg(table, column, e.message());
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            return false;
        }
        // Everything else in one transaction: it all happens or nothing does.
        QStringList s;
        for (const Trig& t : triggers) s << QStringLiteral("DROP TRIGGER %1").arg(t.name);
        s << QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, temp, column)
          << QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column)
          << QStringLiteral("ALTER TABLE %1 ALTER %2 TO %3").arg(table, temp, column)
          << QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(table, column).arg(position + 1);
        for (const Trig& t : triggers)
            s << QStringLiteral("CREATE TRIGGER %1 FOR %2 %3 %4 POSITION %5\n%6")
                     .arg(t.name, t.relation, t.inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"),
                          triggerTiming(t.type))
                     .arg(t.sequence)
                     .arg(t.source.trimmed());
        s << kCommit;
        return block(s);
    }

    // Article ids of an older database: every article-id column still a
    // SMALLINT becomes a 32-bit integer (the domain a new database has). The
    // engine refuses to change a column that a primary key or unique
    // constraint indexes, so such a constraint is dropped and created again
    // with its name and index name around the change. One transaction a
    // table: a table is widened with its keys or left exactly as it was.
    // Procedures reading a widened column are compiled again, so that this
    // attachment does not go on with their former record formats.
    void widenArticleIds() {
        QMap<QString, QStringList> columns; // table -> columns still SMALLINT
        {
            fb::Query q(
                m_c,
                QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                               "WHERE F.RDB$FIELD_TYPE = 7 AND COALESCE(F.RDB$FIELD_SCALE, 0) = 0 "
                               "AND RF.RDB$FIELD_NAME IN ('ID_ART', 'ID_ART1') AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                               "AND R.RDB$VIEW_BLR IS NULL ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
            for (q.Open(); !q.Eof(); q.Next()) {
                const QString table = q.FieldByIndex(0).AsString();
                const QString column = q.FieldByIndex(1).AsString();
                if (!articleIdDomain(table, column).isEmpty()) columns[table] << column;
            }
        }
        commit();
        if (columns.isEmpty()) return;

        QStringList procedures;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            const QString& table = it.key();
            QStringList drop, alter, add;
            QStringList readers;
            try {
                struct Key {
                    QString name, type, index;
                    bool descending;
                };
                std::vector<Key> keys;
                {
                    fb::Query q(
                        m_c,
                        QStringLiteral(
                            "SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$CONSTRAINT_TYPE), "
                            "TRIM(RC.RDB$INDEX_NAME), "
                            "COALESCE(I.RDB$INDEX_TYPE, 0) FROM RDB$RELATION_CONSTRAINTS RC "
                            "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                            "WHERE RC.RDB$RELATION_NAME = :TBL AND RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE') "
                            "ORDER BY RC.RDB$CONSTRAINT_NAME"));
                    q.ParamByName(QStringLiteral("TBL")).AsString(table);
                    for (q.Open(); !q.Eof(); q.Next())
                        keys.push_back({q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsString(),
                                        q.FieldByIndex(2).AsString(), q.FieldByIndex(3).AsInteger() == 1});
                }
                for (const Key& k : keys) {
                    QStringList segments;
                    fb::Query q(m_c,
                                QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
                                               "WHERE RDB$INDEX_NAME = :IDX ORDER BY RDB$FIELD_POSITION"));
                    q.ParamByName(QStringLiteral("IDX")).AsString(k.index);
                    for (q.Open(); !q.Eof(); q.Next()) segments << q.FieldByIndex(0).AsString();
                    bool touched = false;
                    for (const QString& s : segments) touched = touched || it.value().contains(s);
                    if (!touched) continue;
                    QStringList cols;
                    for (const QString& s : segments) cols << quoted(s);
                    drop << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(quoted(table), quoted(k.name));
                    add << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 %3 (%4) USING %5INDEX %6")
                               .arg(quoted(table), quoted(k.name), k.type, cols.join(QLatin1String(", ")),
                                    k.descending ? QStringLiteral("DESC ") : QString(), quoted(k.index));
                }
                for (const QString& column : it.value()) {
                    alter << QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3")
                                 .arg(quoted(table), quoted(column), quoted(articleIdDomain(table, column)));
                    fb::Query q(m_c,
                                QStringLiteral("SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES WHERE "
                                               "RDB$DEPENDENT_TYPE = 5 "
                                               "AND RDB$DEPENDED_ON_NAME = :TBL AND RDB$FIELD_NAME = :FLD"));
                    q.ParamByName(QStringLiteral("TBL")).AsString(table);
                    q.ParamByName(QStringLiteral("FLD")).AsString(column);
                    for (q.Open(); !q.Eof(); q.Next()) readers << q.FieldByIndex(0).AsString();
                }
                commit();
            } catch (const fb::Error& e) {
                if (m_failures) *m_failures << table + QLatin1Char('\n') + e.message();
                try {
                    if (m_c.InTransaction()) m_c.Rollback();
                } catch (const fb::Error&) {}
                continue;
            }
            if (block(drop + alter + add + QStringList{kCommit}))
                for (const QString& p : readers)
                    if (!procedures.contains(p)) procedures << p;
        }
        for (const QString& p : procedures) {
            const QString s = createOrAlter(QStringLiteral("PROCEDURE"), p);
            if (s.isEmpty()) continue; // not one of ours: the next attachment reads it afresh
            block({s, kCommit});
        }
    }

    // "BEFORE INSERT", "AFTER UPDATE OR DELETE", ... from RDB$TRIGGER_TYPE.
    static QString triggerTiming(qint64 type) {
        const qint64 v = type + 1;
        static const char* const actions[] = {"", "INSERT", "UPDATE", "DELETE"};
        QStringList a;
        for (int shift : {1, 3, 5}) {
            const int slot = int((v >> shift) & 3);
            if (slot) a << QLatin1String(actions[slot]);
        }
        return QLatin1String((v & 1) ? "AFTER " : "BEFORE ") + a.join(QLatin1String(" OR "));
    }

    // The depot script: depot stock table, transfers, and the stock triggers
    // in their depot version. One transaction: all of it or nothing.
    void runDepotScript() {
        QStringList s;
        if (!generatorExists(QStringLiteral("GEN_ID_FENT_SF"))) s << QStringLiteral("CREATE SEQUENCE GEN_ID_FENT_SF");
        for (const char* t : {"QTE_IN_DEPOT", "FDET_TR", "FENT_TR"})
            if (!tableExists(QLatin1String(t))) s << creationStatement(QStringLiteral("TABLE"), QLatin1String(t));
        s << createOrAlter(QStringLiteral("PROCEDURE"), QStringLiteral("MOVE_STOCK"))
          << createOrAlter(QStringLiteral("PROCEDURE"), QStringLiteral("MOVE_TRANSFER_LINE"));
        for (const char* t : {"FDET_AI0", "FDET_AU0", "FDET_BD0", "FDET_H_AI0", "FDET_H_AU0", "FDET_H_BD0",
                              "MVT_STK_AI0", "MVT_STK_AU0", "MVT_STK_BD0", "STK_INIT_AI0", "STK_INIT_AU0",
                              "STK_INIT_BD0", "FDET_TR_AI0", "FDET_TR_AU0", "FDET_TR_BD0"})
            s << createOrAlterTrigger(QLatin1String(t));
        try {
            for (const QString& st : s) {
                if (st.isEmpty()) throw fb::Error(QStringLiteral("statement missing from the creation script"));
                m_c.ExecuteImmediate(st);
            }
            commit();
        } catch (const fb::Error&) {
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            throw;
        }
    }

    // The till's ticket lines record the depot that sold them, and the
    // depots' stock keeps the article's four decimals. Existing ticket lines
    // take the depot the counter sells from when the upgrade runs (the stock
    // triggers already there move nothing when a line's quantity and article
    // stay); the stored depot quantities are kept as they are.
    void depotStockOfTicketsAndPrecision() {
        if (!tableExists(QStringLiteral("QTE_IN_DEPOT"))) return; // the depot script runs first
        block({createOrAlter(QStringLiteral("VIEW"), QStringLiteral("V_COUNTER_DEPOT")), kCommit});
        addColumn(QStringLiteral("FDET_CS"), QStringLiteral("ID_DEPOT"),
                  QStringLiteral("(SELECT ID_DEPOT FROM V_COUNTER_DEPOT)"));
        QString domain;
        bool moveProcedure = false;
        try {
            domain = columnDomain(QStringLiteral("QTE_IN_DEPOT"), QStringLiteral("QT_ST"));
            moveProcedure = exists(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N"),
                                   QStringLiteral("N"), QStringLiteral("MOVE_STOCK"));
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("QTE_IN_DEPOT.QT_ST\n") + e.message();
            m_incomplete = true;
            return;
        }
        if (domain.isEmpty() || domain == QLatin1String("DEC_15_4")) return;
        // The move procedure reads the column: it is emptied while the column
        // changes (the stock triggers are given it again right after).
        if (moveProcedure &&
            !block({QStringLiteral("CREATE OR ALTER PROCEDURE MOVE_STOCK (ART INTEGER, DEPOT INTEGER, "
                                   "Q NUMERIC(18,4), HOW CHAR(1)) AS BEGIN EXIT; END"),
                    kCommit}))
            m_incomplete = true;
        if (!changeColumnDomain(QStringLiteral("QTE_IN_DEPOT"), QStringLiteral("QT_ST"), QStringLiteral("DEC_15_4")))
            m_incomplete = true;
    }

    // The article's last purchase price (FART.P_HA) keeps the decimals of the
    // purchase lines that set it (60.125 stays 60.125).
    void lastPurchasePricePrecision() {
        QString domain;
        try {
            domain = columnDomain(QStringLiteral("FART"), QStringLiteral("P_HA"));
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("FART.P_HA\n") + e.message();
            m_incomplete = true;
            return;
        }
        if (domain.isEmpty() || domain == QLatin1String("DEC_15_4")) return;
        if (!changeColumnDomain(QStringLiteral("FART"), QStringLiteral("P_HA"), QStringLiteral("DEC_15_4")) ||
            !block({QStringLiteral("ALTER TABLE FART ALTER P_HA SET DEFAULT 0"), kCommit}))
            m_incomplete = true;
    }

    // The articles' counters of entries and exits (FART.QTE_IN, QTE_OUT) keep
    // the precision of the quantities they add up, as the stock does. The move
    // procedure that writes them is emptied while they change; the stock
    // triggers' step gives it back right after.
    void articleCountersPrecision() {
        QStringList narrow;
        bool moveProcedure = false;
        try {
            for (const char* column : {"QTE_IN", "QTE_OUT"}) {
                const QString domain = columnDomain(QStringLiteral("FART"), QLatin1String(column));
                if (!domain.isEmpty() && domain != QLatin1String("DEC_15_4")) narrow << QLatin1String(column);
            }
            moveProcedure = exists(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N"),
                                   QStringLiteral("N"), QStringLiteral("MOVE_STOCK"));
            commit();
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << QStringLiteral("FART.QTE_IN\n") + e.message();
            m_incomplete = true;
            return;
        }
        if (narrow.isEmpty()) return;
        if (moveProcedure &&
            !block({QStringLiteral("CREATE OR ALTER PROCEDURE MOVE_STOCK (ART INTEGER, DEPOT INTEGER, "
                                   "Q NUMERIC(18,4), HOW CHAR(1)) AS BEGIN EXIT; END"),
                    kCommit}))
            m_incomplete = true;
        // A column rebuilt under its new domain takes its default again.
        for (const QString& column : narrow)
            if (!changeColumnDomain(QStringLiteral("FART"), column, QStringLiteral("DEC_15_4")) ||
                !block({QStringLiteral("ALTER TABLE FART ALTER %1 SET DEFAULT 0").arg(column), kCommit}))
                m_incomplete = true;
    }

    // The one set of stock triggers (and the counter's depot they read), as
    // the creation script has them; with `rebuildDepots` the depot figures
    // are then rebuilt from the movements, which the older triggers may have
    // left apart (opening stock and till tickets never reached a depot). One
    // transaction: all of it or nothing.
    void oneStockTriggerSet(bool rebuildDepots) {
        if (!tableExists(QStringLiteral("QTE_IN_DEPOT"))) return; // the depot script runs first
        QStringList s{createOrAlter(QStringLiteral("VIEW"), QStringLiteral("V_COUNTER_DEPOT")),
                      createOrAlter(QStringLiteral("EXCEPTION"), QStringLiteral("E_NO_COUNTER_DEPOT")),
                      createOrAlter(QStringLiteral("PROCEDURE"), QStringLiteral("MOVE_STOCK")),
                      createOrAlter(QStringLiteral("PROCEDURE"), QStringLiteral("MOVE_TRANSFER_LINE"))};
        for (const char* t : kStockTriggers) s << createOrAlterTrigger(QLatin1String(t));
        QString current;
        try {
            if (m_c.InTransaction()) m_c.Commit();
            for (const QString& st : s) {
                current = st;
                if (st.isEmpty()) throw fb::Error(QStringLiteral("statement missing from the creation script"));
                m_c.ExecuteImmediate(st);
            }
            commit();
            if (rebuildDepots) {
                current = QStringLiteral("depot stock rebuild");
                RebuildDepotStock(m_c, false);
                commit();
            }
        } catch (const fb::Error& e) {
            if (m_failures) *m_failures << current + QLatin1Char('\n') + e.message();
            try {
                if (m_c.InTransaction()) m_c.Rollback();
            } catch (const fb::Error&) {}
            m_incomplete = true;
        }
    }

private:
    fb::Connection& m_c;
    QStringList* m_failures;
    QStringList* m_notes = nullptr;
    bool m_incomplete = false;
};

QString section(const QString& script, const QString& name) {
    const QString marker = QStringLiteral("-- [%1]").arg(name);
    const qsizetype start = script.indexOf(marker);
    if (start < 0) return QString();
    const qsizetype end = script.indexOf(QStringLiteral("-- ["), start + marker.size());
    return script.mid(start, end < 0 ? -1 : end - start);
}

// The first additions: customer quotas and orders, the supplier's customer
// code, payment delays, the discount type and the customers' loyalty columns.
void upgradeOrdersAndLoyalty(Upgrader& u, fb::Connection& c) {
    const QString zero = QStringLiteral("0");
    u.createTable(QStringLiteral("T_QUOTA_CLT"));
    u.addColumn(QStringLiteral("FFR"), QStringLiteral("CODE_CLT"));
    // The domain is not null: existing orders get -1 (no driver), and the
    // column then keeps no default, as in a new database.
    u.block({QStringLiteral("ALTER TABLE FENT_C ADD ID_CHAUF ID_INTEGER DEFAULT -1"), kCommit,
             QStringLiteral("ALTER TABLE FENT_C ALTER ID_CHAUF DROP DEFAULT"), kCommit});
    u.addColumn(QStringLiteral("FENT_C"), QStringLiteral("MATRICULE"));
    u.addColumn(QStringLiteral("FENT"), QStringLiteral("DELAI_PMT"), zero);
    u.addColumn(QStringLiteral("FENT_XT"), QStringLiteral("DELAI_PMT"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("DELAI_PMT"), zero);
    u.createTable(QStringLiteral("FENT_C_CLT"));
    u.createTable(QStringLiteral("FDET_C_CLT"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("PRINT_TEL"), zero);
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("ACTIVITE"));
    u.block({QStringLiteral("ALTER TABLE FENT ADD TYPE_REM CHAR_1"), kCommit,
             QStringLiteral("UPDATE FENT SET TYPE_REM = 'G' WHERE REMISE = MTREMISE"),
             QStringLiteral("UPDATE FENT SET TYPE_REM = 'T' WHERE REMISE < MTREMISE"), kCommit});
    u.block({QStringLiteral("CREATE INDEX IDX_FART1 ON FART (CODE_B)"), kCommit});

    // Loyalty columns of the customers.
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("OLD_NB_POINT"), zero);
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("NB_POINT"), zero);
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("FID_TOT_TTC"));
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("FID_NB_POINT"));
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("FID_NB_PASSAGE"));
    if (u.exists(QStringLiteral("SELECT FIRST 1 1 FROM FCL WHERE FID_NB_PASSAGE IS NULL AND FID_NB_POINT IS NULL"))) {
        fb::Query q(c,
                    QStringLiteral("UPDATE FCL SET FID_NB_PASSAGE = 0, FID_NB_POINT = 0, FID_TOT_TTC = 0, "
                                   "NB_POINT = 0 WHERE FID_NB_PASSAGE IS NULL AND FID_NB_POINT IS NULL"));
        q.ExecSQL();
        u.commit();
    }
}

// Gondolas, transfers awaiting receipt, the packaging vouchers' numbers,
// bonuses and loyalty points, the articles' colours and the ticket type.
void upgradeGondolasAndBonuses(Upgrader& u, fb::Connection& c) {
    const QString zero = QStringLiteral("0");
    const QString empty = QStringLiteral("''");
    u.createTable(QStringLiteral("T_SMALL_GOND"));
    u.catalogue(69);
    {
        fb::Query q(c, QStringLiteral("UPDATE RAPPORT SET TITRE = :TITRE WHERE NO_RAPPORT = :NO_RAPPORT"));
        q.ParamByName(QStringLiteral("TITRE")).AsString(QStringLiteral("Régularisations des stocks évaluées"));
        q.ParamByName(QStringLiteral("NO_RAPPORT")).AsInteger(61);
        q.ExecSQL();
        u.commit();
    }
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("REM_GLOB_MT"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("PRINT_PACK_B"), QStringLiteral("1"));
    u.createTable(QStringLiteral("FENT_TR_ATT"));
    u.createTable(QStringLiteral("FDET_TR_ATT"));
    u.addColumn(QStringLiteral("FENT_H"), QStringLiteral("MT_VERSE"), zero);
    u.createTable(QStringLiteral("FDET_PC"));
    u.createTable(QStringLiteral("FENT_PC"));
    u.createTable(QStringLiteral("T_CA_CLIENT"));
    u.addColumn(QStringLiteral("FENT_EMB_CL"), QStringLiteral("NOFACT"), QStringLiteral("ID_FACT"));
    u.addColumn(QStringLiteral("FENT_EMB_FR"), QStringLiteral("NOFACT"), QStringLiteral("LPAD(TRIM(ID_FACT), 5, '0')"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("ENABLE_REM_TARVO"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("REM_TARVO"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("MODIFY_PX_IN_TARVO"), zero);
    u.createTableAndGenerator(QStringLiteral("T_BONUS"), QStringLiteral("GEN_ID_BONUS"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("CA_POINT"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("APPLY_REM_AUTO"), zero);
    u.addColumn(QStringLiteral("FENT_CS"), QStringLiteral("MT_REM"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("VAL_POINT"), zero);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("MIN_BONUS"), zero);
    u.addColumn(QStringLiteral("FART"), QStringLiteral("NOT_FIDEL"), zero);
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("CODE_B"), empty);
    u.addColumn(QStringLiteral("FCL"), QStringLiteral("NB_POINT"), zero);
    u.addColumn(QStringLiteral("FART"), QStringLiteral("COLOR_FOND"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("TYPE_TICKET"), zero);
    u.catalogue(68);
}

// The pro-forma's offer terms, the default depot, customer and supplier,
// serial numbers, the stock per depot, the articles' images and favourites.
void upgradeSerialsAndDepots(Upgrader& u) {
    const QString zero = QStringLiteral("0");
    u.block({QStringLiteral("CREATE INDEX IDX_DESIG ON FART (DESIG)"), kCommit});
    u.addColumn(QStringLiteral("FART"), QStringLiteral("COLOR_TEXT"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("DATE_OPENED"));
    u.addColumn(QStringLiteral("FENT_P"), QStringLiteral("VAL_OFFRE"));
    u.addColumn(QStringLiteral("FENT_P"), QStringLiteral("MOD_PMT"));
    u.catalogue(67);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("ID_DEPOT_DEF"), QStringLiteral("-1"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("ID_CLIENT_DEF"), QStringLiteral("-1"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("ID_FOUR_DEF"), QStringLiteral("-1"));
    u.addColumn(QStringLiteral("FENT"), QStringLiteral("PRINT_B_CHRG"), QStringLiteral("1"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("USE_NO_SERIE"), zero);

    if (!u.tableExists(QStringLiteral("T_NO_SERIE"))) {
        u.createTable(QStringLiteral("T_NO_SERIE"));
        u.block({QStringLiteral("ALTER TABLE T_NO_SERIE ADD CONSTRAINT PK_T_NO_SERIE "
                                "PRIMARY KEY (ID_FACT, TYPE_ID, NO_SERIE)"),
                 kCommit});
        u.block({QStringLiteral("CREATE INDEX T_NO_SERIE_IDX2 ON T_NO_SERIE (TYPE_ID)"), kCommit});
    }
    if (!u.tableExists(QStringLiteral("QTE_IN_DEPOT"))) u.runDepotScript();

    u.addColumn(QStringLiteral("FART"), QStringLiteral("IMAGE_NAME"));
    u.addColumn(QStringLiteral("FART"), QStringLiteral("ART_IMAGE"));
    u.addColumnWithDefault(QStringLiteral("FART"), QStringLiteral("FAVORIS"), zero);
    // The settings table, for a database that has none.
    if (!u.tableExists(QStringLiteral("T_PARAMS"))) u.createTable(QStringLiteral("T_PARAMS"));
    u.catalogue(66);
}

// Till-ticket quantities, cheque details of the customers' payments, the
// printing options, blocked users and vendors, weights, loan times and the
// dossier's decimal settings.
void upgradeChequesUsersAndSettings(Upgrader& u, fb::Connection& c) {
    const QString zero = QStringLiteral("0");
    const QString empty = QStringLiteral("''");
    // The till-ticket quantity takes four decimals.
    u.changeColumnDomain(QStringLiteral("FDET_CS"), QStringLiteral("QTE"), QStringLiteral("DEC_15_4"));
    if (u.columnDomain(QStringLiteral("FCHAUF"), QStringLiteral("NOM")) != QLatin1String("CHAR_100")) {
        c.ExecuteImmediate(QStringLiteral("ALTER TABLE FCHAUF ALTER NOM TYPE CHAR_100"));
    }
    u.commit();
    u.addColumn(QStringLiteral("FVCR"), QStringLiteral("TIREUR"), empty);
    u.addColumn(QStringLiteral("FVCR"), QStringLiteral("NO_CHQ"), empty);
    u.addColumn(QStringLiteral("FVCR"), QStringLiteral("BNQ"), empty);
    u.catalogue(65);
    u.catalogue(63);
    u.catalogue(64);
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("PRINT_TVA"), QStringLiteral("1"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("PRINT_REM"), QStringLiteral("1"));
    {
        fb::Query q(c,
                    QStringLiteral("UPDATE RAPPORT SET NO_RAPPORT = :NO_RAPPORT WHERE GROUPE_ID = :GROUPE_ID "
                                   "AND CODE = :CODE AND TITRE = :TITRE"));
        q.ParamByName(QStringLiteral("NO_RAPPORT")).AsInteger(53);
        q.ParamByName(QStringLiteral("GROUPE_ID")).AsInteger(7);
        q.ParamByName(QStringLiteral("CODE")).AsInteger(950);
        q.ParamByName(QStringLiteral("TITRE")).AsString(QStringLiteral("Situation de la caisse"));
        q.ExecSQL();
        u.commit();
    }
    u.addColumnWithDefault(QStringLiteral("T_USERS"), QStringLiteral("IS_BLOQUED"), zero);
    u.addColumnWithDefault(QStringLiteral("FART"), QStringLiteral("POIDS"), zero);
    u.addColumnWithDefault(QStringLiteral("T_VENDORS"), QStringLiteral("IS_BLOQUED"), zero);
    u.addColumn(QStringLiteral("T_PRET"), QStringLiteral("TIME_P"));
    for (const char* col : {"QT_EMB", "QT_P", "QT_R"})
        u.alterColumnType(QStringLiteral("CONSIGNE"), QLatin1String(col), QStringLiteral("\"INTEGER\""));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("DEC_CRD_MAX"), QString(), QStringLiteral("DEFAULT 2"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("DEFAULT_MP"), QString(), QStringLiteral("DEFAULT 2"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("SUFF_NOFACT"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("NB_DECIMALS"));
    {
        fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET DEFAULT_MP = 2 WHERE DEFAULT_MP IS NULL"));
        q.ExecSQL();
        u.commit();
    }
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("QTE_POS"), QString(), QStringLiteral("DEFAULT 1"));
    u.addColumn(QStringLiteral("T_PARAMS"), QStringLiteral("HIDE_RS"), QString(), QStringLiteral("DEFAULT 0"));
}

// Shortcuts, the articles' visibility and export flag, due dates, other
// prices, promotions, loans, third parties and the catalogue rows they brought.
void upgradeShortcutsPricesAndLoans(Upgrader& u, fb::Connection& c) {
    const QString zero = QStringLiteral("0");
    u.block({creationStatement(QStringLiteral("TABLE"), QStringLiteral("T_RACCOURCIS")), kCommit,
             QStringLiteral("CREATE SEQUENCE GEN_ID_RACCOURCIS"),
             QStringLiteral("SET GENERATOR GEN_ID_RACCOURCIS TO 0"), kCommit,
             creationStatement(QStringLiteral("TRIGGER"), QStringLiteral("T_RACCOURCIS_BIUD0")),
             creationStatement(QStringLiteral("TRIGGER"), QStringLiteral("T_RACCOURCIS_AIUD0")), kCommit});
    u.addColumnWithDefault(QStringLiteral("FART"), QStringLiteral("VISIBLE"), QStringLiteral("1"));
    u.addColumnWithDefault(QStringLiteral("FART"), QStringLiteral("TO_EXPORT"), zero);
    u.alterColumnType(QStringLiteral("FCL"), QStringLiteral("NOM"), QStringLiteral("CHAR_300"));
    u.addColumn(QStringLiteral("FENT"), QStringLiteral("DATE_ECH"));
    u.createTableAndGenerator(QStringLiteral("T_OTHER_PRICE"), QStringLiteral("GEN_ID_PRICE"));
    u.createTableAndGenerator(QStringLiteral("T_PROMO"), QStringLiteral("GEN_ID_PROMO"));
    u.createTableAndGenerator(QStringLiteral("T_PRET"), QStringLiteral("GEN_ID_PRET"));
    u.createTableAndGenerator(QStringLiteral("T_TIERS"), QStringLiteral("GEN_ID_TIERS"));

    if (!u.catalogueRowExists(62)) {
        fb::Query q(c,
                    QStringLiteral("UPDATE RAPPORT SET TITRE = :TITRE WHERE GROUPE_ID = :GROUPE_ID "
                                   "AND NO_RAPPORT = :NO_RAPPORT"));
        q.ParamByName(QStringLiteral("TITRE")).AsString(QStringLiteral("Situation globales des emballages clients"));
        q.ParamByName(QStringLiteral("GROUPE_ID")).AsInteger(1);
        q.ParamByName(QStringLiteral("NO_RAPPORT")).AsInteger(46);
        q.ExecSQL();
        u.insertCatalogueRow(62);
        u.commit();
    }
    for (int no : {60, 59, 34, 58}) u.catalogue(no);
    if (!u.exists(QStringLiteral("SELECT NO_RAPPORT FROM RAPPORT WHERE NO_RAPPORT BETWEEN 54 AND 57"))) {
        for (int no : {54, 55, 56, 57}) u.insertCatalogueRow(no);
        u.commit();
    }
    u.catalogue(61);
    // Earlier upgrades put the customer contribution on the payments page,
    // where the customer code its check reads is not shown.
    {
        fb::Query q(c,
                    QStringLiteral("UPDATE RAPPORT SET NO_PAGE = 2 WHERE NO_RAPPORT = :NO_RAPPORT "
                                   "AND RAPPORT = :RAPPORT AND NO_PAGE = 8"));
        q.ParamByName(QStringLiteral("NO_RAPPORT")).AsInteger(57);
        q.ParamByName(QStringLiteral("RAPPORT")).AsString(QStringLiteral("RPT_CTRB_CLIENT"));
        q.ExecSQL();
    }
    u.commit();
}

// Every catalogue row the reports declare for the upgrade, when its number is
// missing; rows 54 to 57 came together and come back only together (above).
void upgradeLaterCatalogueRows(Upgrader& u) {
    for (int no : UpgradeCatalogueNumbers())
        if (no < 54 || no > 57) u.catalogue(no);
}

// Indexes of the balances and stock figures, and of the lists that open on
// their newest rows.
void upgradeFigureIndexes(Upgrader& u) {
    for (const IndexStep& i : kFigureIndexes)
        u.addIndex(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.column));

    // The till tickets are listed newest first: a descending index on their
    // number keeps the list's first screen quick in a large year.
    u.addIndex(QStringLiteral("FENT_CS_IDX3"), QStringLiteral("FENT_CS"), QStringLiteral("ID_FACT"),
               IndexOrder::Descending);
    // The invoice list likewise opens on the highest invoice numbers.
    u.addIndex(QStringLiteral("FENT_IDX3"), QStringLiteral("FENT"), QStringLiteral("NOFACT"), IndexOrder::Descending);
    // The payment lists show a period newest first (the descending index) and
    // add up its rows, as the balances up to a date do (the ascending one).
    for (const auto& [table, column] : {std::pair{QStringLiteral("FVCR"), QStringLiteral("DATE_VCR")},
                                        std::pair{QStringLiteral("FVFR"), QStringLiteral("DATE_VFR")}}) {
        u.addIndex(table + QStringLiteral("_IDX3"), table, column);
        u.addIndex(table + QStringLiteral("_IDX4"), table, column, IndexOrder::Descending);
    }
}

// The indexes of the document tables: their numbers, ids and dates.
void upgradeDocumentIndexes(Upgrader& u) {
    // Document numbers unique in each numbered header table.
    for (const QString& table : NumberedHeaderTables()) u.addNumberIndex(table);
    for (const QString& table : NumberedHeaderTables()) u.addNumberValueIndex(table);
    // The daily second number of the sales documents (nulls allowed).
    u.addNumberIndex(QStringLiteral("FENT"), QStringLiteral("NOFACT1"));
    // The document editors read one header and its lines by id: the tables
    // without a primary key get an index on it.
    for (const char* table :
         {"FENT_L", "FENT_P", "FENT_C_CLT", "FENT_PC", "FENT_AF", "FENT_C", "FENT_DP", "FENT_AF_FR", "FDET_L", "FDET_P",
          "FDET_C_CLT", "FDET_PC", "FDET_AF", "FDET_C", "FDET_DP", "FDET_AF_FR"})
        if (u.tableExists(QLatin1String(table)))
            u.addIndex(QStringLiteral("IDX_%1_ID_FACT").arg(QLatin1String(table)), QLatin1String(table),
                       QStringLiteral("ID_FACT"));
    // The number-and-date check of the document editors reads the documents
    // dated after the one being saved (FENT has its own, FENT_IDX2).
    for (const char* table :
         {"FENT_L", "FENT_P", "FENT_C_CLT", "FENT_PC", "FENT_AF", "FENT_H", "FENT_C", "FENT_DP", "FENT_AF_FR"})
        if (u.tableExists(QLatin1String(table)))
            u.addIndex(QStringLiteral("IDX_%1_DFACT").arg(QLatin1String(table)), QLatin1String(table),
                       QStringLiteral("DFACT"));
}

// The work tables become temporary tables of each connection.
void upgradeWorkTables(Upgrader& u) {
    // The road invoice's: a plain table left by an earlier version only ever
    // held a scratch copy and is replaced.
    for (const QString& table : {QStringLiteral("FDET_XT"), QStringLiteral("FENT_XT")}) u.makeTemporaryTable(table);
    // The packaging voucher's work table likewise: the rows of connections that
    // have ended no longer pile up with every print.
    u.makeTemporaryTable(QStringLiteral("CONSIGNE"));
    // The listings' work tables.
    for (const QString& table :
         {QStringLiteral("W_SIT_TIERS"), QStringLiteral("W_RECAP_TIERS"), QStringLiteral("W_PARTY_AMOUNT")})
        u.makeTemporaryTable(table);
    // The work tables of the profit, stock and packaging, till and money,
    // sales journal and sales analysis listings. Earlier versions made plain
    // tables for them, one per user ("<prefix><user code>") or one for
    // everybody; they only ever held scratch rows and are dropped.
    u.dropPlainWorkTables({QStringLiteral("BEN_"), QStringLiteral("SCA_"), QStringLiteral("VENTE_ART_DET_"),
                           QStringLiteral("SIT_CAISSE_"), QStringLiteral("SIT_CHQ_"), QStringLiteral("SJ_"),
                           QStringLiteral("JV_"), QStringLiteral("CFD_"), QStringLiteral("PLM_ART_"),
                           QStringLiteral("VT_HA_"), QStringLiteral("ART_PER_"), QStringLiteral("CGN_")},
                          {QStringLiteral("T_MARGE_NEG"), QStringLiteral("VENTE_ART"), QStringLiteral("EV_TABLE"),
                           QStringLiteral("T_REC_DEP"), QStringLiteral("T_INVENT")});
    for (const char* table :
         {"W_BEN_LINE", "W_BEN", "W_MARGE_NEG", "W_SCA", "W_INVENT", "W_ART_PER", "W_CGN", "W_REC_DEP", "W_SIT_CAISSE",
          "W_SIT_CHQ", "W_SJ", "W_JV", "W_CFD", "W_PLM_ART", "W_VT_HA", "W_VENTE_ART_DET", "W_VENTE_ART", "W_EV_TABLE"})
        u.makeTemporaryTable(QLatin1String(table));
    // The road invoice's grid reads its lines in their order down an index.
    if (u.tableExists(QStringLiteral("FDET_XT")) &&
        !u.exists(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'FDET_XT_IDX1'")))
        u.block({QStringLiteral("CREATE INDEX FDET_XT_IDX1 ON FDET_XT (ID_FACT, NUM, ID_ART)"), kCommit});
    u.commit();
}

// Every invoice and pro-forma keeps the discount type it was saved with (an
// amount or a percentage): the pro-formas gain the column the invoices have,
// and the rows that never recorded one take the setting of the day, by which
// they were read until now. Rows written later without one take the setting
// of their moment (the triggers).
void upgradeDiscountKinds(Upgrader& u) {
    // The setting's reading is the creation script's view, which the
    // insert triggers read as well.
    const QString ofSetting = QStringLiteral("(SELECT TYPE_REM FROM V_DISCOUNT_KIND)");
    for (const char* table : {"FENT", "FENT_P", "FENT_XT"})
        if (u.tableExists(QLatin1String(table)) &&
            u.columnDomain(QLatin1String(table), QStringLiteral("TYPE_REM")).isEmpty())
            u.addColumn(QLatin1String(table), QStringLiteral("TYPE_REM"));
    u.block({createOrAlter(QStringLiteral("VIEW"), QStringLiteral("V_DISCOUNT_KIND")), kCommit});
    for (const char* table : {"FENT", "FENT_P"})
        u.block({QStringLiteral("UPDATE %1 SET TYPE_REM = %2 WHERE TYPE_REM IS NULL OR TYPE_REM NOT IN ('G', 'T')")
                     .arg(QLatin1String(table), ofSetting),
                 kCommit, createOrAlterTrigger(QLatin1String(table) + QStringLiteral("_BI_TYPE_REM")), kCommit});
}

// Columns the work tables gained since they were made: their rows are each
// connection's own scratch rows, kept as they are.
void upgradeWorkTableColumns(Upgrader& u) {
    // The road invoice's copy keeps each line's rate in its invoice and a
    // counter sale's price as sold.
    if (u.tableExists(QStringLiteral("FDET_XT")))
        for (const char* column : {"TVA_FACT", "PU_TTC"})
            if (u.columnDomain(QStringLiteral("FDET_XT"), QLatin1String(column)).isEmpty())
                u.addColumn(QStringLiteral("FDET_XT"), QLatin1String(column));
    // The sales by family and customer keep the lines' quantities at four
    // decimals and their amounts by the sales lines' rule.
    if (u.tableExists(QStringLiteral("W_VENTE_ART"))) {
        u.changeColumnDomain(QStringLiteral("W_VENTE_ART"), QStringLiteral("QTE"), QStringLiteral("DEC_15_4"));
        if (u.columnDomain(QStringLiteral("W_VENTE_ART"), QStringLiteral("MONTANT")).isEmpty())
            u.addColumn(QStringLiteral("W_VENTE_ART"), QStringLiteral("MONTANT"));
    }
    // The sale lines of an article keep their quantities at four decimals,
    // each line's discount and its amount by the sales lines' rule.
    if (u.tableExists(QStringLiteral("W_VENTE_ART_DET"))) {
        u.changeColumnDomain(QStringLiteral("W_VENTE_ART_DET"), QStringLiteral("QTE"), QStringLiteral("DEC_15_4"));
        for (const char* column : {"REMISE", "MONTANT"})
            if (u.columnDomain(QStringLiteral("W_VENTE_ART_DET"), QLatin1String(column)).isEmpty())
                u.addColumn(QStringLiteral("W_VENTE_ART_DET"), QLatin1String(column));
    }
    u.commit();
}

// The financial credit notes' tables, where an older dossier lacks them.
void upgradeCreditNoteTables(Upgrader& u, fb::Connection& c, QStringList* failures, QStringList* notes) {
    for (CreditNoteSide side : {CreditNoteSide::Customer, CreditNoteSide::Supplier}) {
        u.commit();
        try {
            const QStringList made = EnsureTables(c, side);
            if (notes)
                for (const QString& m : made) notes->append(QStringLiteral("Créé : ") + m);
        } catch (const fb::Error& e) {
            if (failures) failures->append(e.message());
        }
    }
    u.commit();
}

// The document lists open on their highest numbers (after the credit
// notes' tables, which may have just been made).
// Every document's lines keep the quantity as typed or weighed (1.255 kg, a
// dossier at three decimals), as the invoices' and the stock's do: a delivery
// note, an order or a pro-forma no longer cuts it to the cent before an
// invoice imports it. The report tables that copy them follow.
void upgradeLineQuantities(Upgrader& u) {
    for (const char* table : {"FDET_L", "FDET_P", "FDET_C_CLT", "FDET_PC", "FDET_AF", "FDET_C", "FDET_DP", "FDET_AF_FR",
                              "W_ART_PER", "W_PLM_ART", "W_EV_TABLE"})
        if (u.tableExists(QLatin1String(table)))
            u.changeColumnDomain(QLatin1String(table), QStringLiteral("QTE"), QStringLiteral("DEC_15_4"));
    u.commit();
}

void upgradeDocumentListIndexes(Upgrader& u) {
    for (const char* table : {"FENT_L", "FENT_P", "FENT_C_CLT", "FENT_AF", "FENT_H", "FENT_C", "FENT_DP", "FENT_AF_FR"})
        if (u.tableExists(QLatin1String(table)))
            u.addIndex(QStringLiteral("IDX_%1_NOFACT_DESC").arg(QLatin1String(table)), QLatin1String(table),
                       QStringLiteral("NOFACT"), IndexOrder::Descending);
    u.commit();
}


// The document headers' change stamps (the creation script's generator,
// columns and triggers): a header read before the upgrade has none yet (0).
void upgradeDocumentStamps(Upgrader& u) {
    if (!u.generatorExists(QStringLiteral("GEN_CPT_MODIF")))
        u.block({QStringLiteral("CREATE SEQUENCE GEN_CPT_MODIF"), kCommit});
    for (const char* table : {"FENT", "FENT_L", "FENT_P", "FENT_C_CLT", "FENT_PC", "FENT_AF", "FENT_H", "FENT_C",
                              "FENT_DP", "FENT_AF_FR", "FENT_CS"}) {
        const QString t = QLatin1String(table);
        if (!u.tableExists(t)) continue;
        if (u.columnDomain(t, QStringLiteral("CPT_MODIF")).isEmpty()) u.addColumn(t, QStringLiteral("CPT_MODIF"));
        u.block({createOrAlterTrigger(t + QStringLiteral("_BU_CPT_MODIF")), kCommit});
    }
    u.commit();
}
// The tables of records a later version keeps (an older dossier has none of
// their rows).
void upgradeRecordTables(Upgrader& u) {
    // The build marker of the year (an older year is complete: no row); the
    // openings a year made from another waits for from its closing (a year
    // made before: none); the documents each invoice imported, and the
    // counter sales paid at the till, and those put aside unpaid; the codes
    // and the years a migration from the earlier edition keeps.
    for (const char* table : {"T_YEAR_BUILD", "T_OPENING_PENDING", "T_FACT_IMPORT", "T_VENTE_REGLEE", "T_VENTE_ATTENTE",
                              "T_MIGR_CODE", "T_MIGR_YEAR"})
        if (!u.tableExists(QLatin1String(table))) u.createTable(QLatin1String(table));
    u.commit();
}

// The documents whose lines hold tax-inclusive prices (the counter's sales)
// are told by their header, no longer by their customer's name. Earlier
// dossiers: the sales of the counter customer, except those whose stored
// totals show pre-tax lines (an invoice typed for that customer in the invoice
// editor keeps its gross line amounts as its HT, where a counter sale's HT is
// that gross less its VAT).
void upgradeCounterPrices(Upgrader& u) {
    u.addColumn(QStringLiteral("FENT"), QStringLiteral("PRIX_TTC"), CounterPricesOfStoredSale());
    u.commit();
}

// What each step of the upgrade is given.
struct UpgradeRun {
    Upgrader& u;
    fb::Connection& c;
    QStringList* failures;
    QStringList* notes;
    int recordedVersion; // the dossier's, before the upgrade
};

// A step of the upgrade, with the schema version that brought it (1: before
// the dossiers recorded one).
struct UpgradeStep {
    int version;
    void (*run)(const UpgradeRun& r);
};

// The upgrade's steps, in the order they run. Each leaves what a dossier
// already has as it is, and every one runs on any older dossier: the lists a
// step reads (indexes, work tables, the creation script's triggers and
// columns) grew in versions later than the one that brought it.
const UpgradeStep kUpgradeSteps[] = {
    // What the program's earlier versions added, in the order they came.
    {1, [](const UpgradeRun& r) { upgradeOrdersAndLoyalty(r.u, r.c); }},
    {1, [](const UpgradeRun& r) { upgradeGondolasAndBonuses(r.u, r.c); }},
    {1, [](const UpgradeRun& r) { upgradeSerialsAndDepots(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeChequesUsersAndSettings(r.u, r.c); }},
    {1, [](const UpgradeRun& r) { upgradeShortcutsPricesAndLoans(r.u, r.c); }},
    // The catalogue rows of the reports added since, each when its number is
    // missing.
    {1, [](const UpgradeRun& r) { upgradeLaterCatalogueRows(r.u); }},
    // Article ids on 32 bits.
    {1, [](const UpgradeRun& r) { r.u.widenArticleIds(); }},
    // The users' password hashes, formerly added at the first login.
    {1, [](const UpgradeRun& r) { r.u.addUserPasswordHash(); }},
    // The supervisor's password kept with the dossier rather than with one
    // workstation's program folder.
    {24, [](const UpgradeRun& r) { r.u.addSupervisorPassword(); }},
    // The company's name in the dossier's row (the program keeps the name it
    // knows the dossier by while the column is empty).
    {1, [](const UpgradeRun& r) { r.u.addColumn(QStringLiteral("FDOS"), QStringLiteral("NOM")); }},
    // The packaging vouchers' rows carry the attachment that computed them:
    // workstations printing at the same moment keep their own rows.
    {1, [](const UpgradeRun& r) { r.u.addColumn(QStringLiteral("CONSIGNE"), QStringLiteral("ATTACHMENT_ID")); }},
    // After the widening: the article-id columns are changed before they are
    // indexed.
    {1, [](const UpgradeRun& r) { upgradeFigureIndexes(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeRecordTables(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeDocumentIndexes(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeWorkTables(r.u); }},
    {20, [](const UpgradeRun& r) { upgradeWorkTableColumns(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeCreditNoteTables(r.u, r.c, r.failures, r.notes); }},
    {23, [](const UpgradeRun& r) { upgradeDiscountKinds(r.u); }},
    {1, [](const UpgradeRun& r) { upgradeDocumentListIndexes(r.u); }},
    {25, [](const UpgradeRun& r) { upgradeLineQuantities(r.u); }},
    {26, [](const UpgradeRun& r) { upgradeDocumentStamps(r.u); }},
    {2, [](const UpgradeRun& r) { r.u.addKeyIndexes(); }},
    {12, [](const UpgradeRun& r) { upgradeCounterPrices(r.u); }},
    // One set of stock triggers keeps the article's and its depot's stock
    // together; a dossier that had the older ones gets its depot figures
    // rebuilt from its movements once.
    {19, [](const UpgradeRun& r) { r.u.depotStockOfTicketsAndPrecision(); }},
    {22, [](const UpgradeRun& r) { r.u.articleCountersPrecision(); }},
    {27, [](const UpgradeRun& r) { r.u.lastPurchasePricePrecision(); }},
    {kOneStockTriggerSetVersion,
     [](const UpgradeRun& r) { r.u.oneStockTriggerSet(r.recordedVersion < kOneStockTriggerSetVersion); }},
};

} // namespace

QString SeedScript(const QString& name) {
    const QString script = SchemaScriptText(QStringLiteral("seed.sql"));
    return name.isEmpty() ? script : section(script, name);
}

void SeedReportCatalogue(fb::Connection& c) {
    {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM RAPPORT"));
        q.Open();
        if (!q.Eof()) return;
    }
    InsertSeedCatalogueRows(c);
    if (c.InTransaction()) c.Commit();
}

bool SeedWilayas(fb::Connection& c) {
    {
        fb::Query q(c, QStringLiteral("SELECT FIRST 1 1 FROM FWIL"));
        q.Open();
        if (!q.Eof()) return false;
    }
    fb::Script(c).Run(SeedScript(QStringLiteral("FWIL")));
    if (c.InTransaction()) c.Commit();
    return true;
}

void SeedDossierRows(fb::Connection& c) {
    SeedReportCatalogue(c);
    SeedWilayas(c);
}

bool AddUserPasswordHashColumn(fb::Connection& c, QStringList* failures) {
    return Upgrader(c, failures).addUserPasswordHash();
}

bool AddSupervisorPasswordColumn(fb::Connection& c, QStringList* failures) {
    return Upgrader(c, failures).addSupervisorPassword();
}

void UpgradeSchema(fb::Connection& c, QStringList* failures, QStringList* notes) {
    const int recordedVersion = DossierSchemaVersion(c);
    Upgrader u(c, failures, notes);
    const UpgradeRun run{u, c, failures, notes, recordedVersion};
    for (const UpgradeStep& step : kUpgradeSteps) step.run(run);
    // Last: the version that tells the next opening there is nothing to do.
    u.recordVersion();
    ProcessMessages();
}

QString CounterPricesOfStoredSale() {
    return QStringLiteral(
        "IIF(ID_CLIENT IN (SELECT ID_CLIENT FROM FCL WHERE NOM = 'VENTE AU COMPTOIR') AND "
        "NOT (COALESCE(MTTVA, 0) <> 0 AND COALESCE(MTHT, 0) = "
        "(SELECT COALESCE(SUM(TRUNC(L.QTE * L.P_UNIT, 2)), 0) FROM FDET L "
        "WHERE L.ID_FACT = FENT.ID_FACT)), 1, 0)");
}

int ProgramSchemaVersion() { return kSchemaVersion; }

int DossierSchemaVersion(fb::Connection& c) {
    int version = 0;
    {
        fb::Query q(c, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_SCHEMA_VERSION'"));
        q.Open();
        if (!q.Eof()) {
            q.Close();
            fb::Query v(c, QStringLiteral("SELECT VERSION_NO FROM T_SCHEMA_VERSION WHERE ID = 1"));
            v.Open();
            if (!v.Eof()) version = int(v.FieldByIndex(0).AsInteger());
        }
    }
    if (c.InTransaction()) c.Commit();
    return version;
}

bool UpgradeSchemaWhenOlder(fb::Connection& c, QStringList* failures, QStringList* notes) {
    if (DossierSchemaVersion(c) >= kSchemaVersion) return false;
    UpgradeSchema(c, failures, notes);
    return true;
}
