#include "fb/Error.h"
#include "fb/Connection.h"
#include <QDebug>
#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

namespace fb {

Error::Error(const QString& message, int sqlCode, intptr_t gdsCode)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_engine(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode) {}


bool Error::IsDuplicateKey() const { return m_gdsCode == isc_no_dup || m_gdsCode == isc_unique_key_violation; }

namespace {
bool hasCode(const intptr_t* v, intptr_t code) {
    // Walks the status vector: pairs of (argument type, value) ending with isc_arg_end.
    for (const intptr_t* p = v; p && *p != isc_arg_end;) {
        intptr_t type = *p++;
        if (type == isc_arg_gds && *p == code) return true;
        if (type == isc_arg_cstring)
            p += 2;
        else
            p += 1;
    }
    return false;
}

bool isNetworkError(const intptr_t* v) {
    return hasCode(v, isc_network_error) || hasCode(v, isc_net_read_err) || hasCode(v, isc_net_write_err) ||
        hasCode(v, isc_net_connect_err) || hasCode(v, isc_net_connect_listen_err) || hasCode(v, isc_conn_lost);
}

// Sentences of a failed attachment (the engine's text goes to the log).
QString attachLeadIn(const intptr_t* v) {
    if (hasCode(v, isc_login) || hasCode(v, isc_no_priv))
        return QStringLiteral("L'utilisateur ou le mot de passe de la base de données est refusé.");
    // Another program of this workstation (an embedded engine of its own)
    // holds the file: the file is there and readable.
    if (hasCode(v, isc_already_opened))
        return QStringLiteral("Le fichier de la base de données est ouvert par un autre programme de ce poste.");
    if (hasCode(v, isc_io_error) || hasCode(v, isc_io_open_err))
        return QStringLiteral("Le fichier de la base de données est introuvable ou illisible.");
    if (hasCode(v, isc_bad_db_format)) return QStringLiteral("Ce fichier n'est pas une base de données lisible.");
    if (hasCode(v, isc_shutdown) || hasCode(v, isc_shutinprog))
        return QStringLiteral("La base de données est fermée pour maintenance.");
    if (isNetworkError(v)) return QStringLiteral("Le serveur de base de données ne répond pas.");
    return QStringLiteral("Impossible d'ouvrir la base de données.");
}

// The text of an exception raised by the database's own triggers or
// procedures ("exception 1 / -NAME / -text / -At trigger ..."): written by
// the schema for the user.
QString exceptionText(const QString& engine) {
    const QStringList lines = engine.split(QLatin1Char('\n'));
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QString name = lines[i].trimmed().remove(0, lines[i].trimmed().startsWith(QLatin1Char('-')) ? 1 : 0);
        const QString next =
            lines[i + 1].trimmed().remove(0, lines[i + 1].trimmed().startsWith(QLatin1Char('-')) ? 1 : 0);
        if (lines[i - 1].startsWith(QLatin1String("exception")) && !name.isEmpty() &&
            !next.startsWith(QLatin1String("At ")))
            return next;
    }
    return QString();
}

QString leadIn(const intptr_t* v) {
    if (hasCode(v, isc_transliteration_failed) || hasCode(v, isc_malformed_string))
        return QStringLiteral(
            "Le texte contient un caractère que la base de données ne peut pas "
            "enregistrer (jeu de caractères Windows-1252).");
    if (hasCode(v, isc_deadlock) || hasCode(v, isc_update_conflict) || hasCode(v, isc_lock_conflict) ||
        hasCode(v, isc_lock_timeout))
        return QStringLiteral("Enregistrement en cours de modification sur un autre poste.");
    if (hasCode(v, isc_unique_key_violation) || hasCode(v, isc_no_dup))
        return QStringLiteral("Cette valeur existe déjà.");
    if (hasCode(v, isc_foreign_key)) return QStringLiteral("Cet enregistrement est lié à d'autres données.");
    if (isNetworkError(v) || hasCode(v, isc_shutdown) || hasCode(v, isc_att_shutdown))
        return QStringLiteral("La connexion à la base de données est perdue.");
    if (hasCode(v, isc_string_truncation)) return QStringLiteral("Un texte est trop long pour son champ.");
    // The engine reports a division by zero under its general arithmetic code:
    // the precise one first.
    if (hasCode(v, isc_exception_integer_divide_by_zero) || hasCode(v, isc_exception_float_divide_by_zero))
        return QStringLiteral("Un calcul divise par zéro.");
    if (hasCode(v, isc_exception_integer_overflow) || hasCode(v, isc_numeric_out_of_range) ||
        hasCode(v, isc_exception_float_overflow) || hasCode(v, isc_arith_except))
        return QStringLiteral("Un nombre dépasse la capacité de la base de données.");
    if (hasCode(v, isc_not_valid)) return QStringLiteral("Une valeur manquante ou hors limites est refusée.");
    return QStringLiteral("La base de données a refusé l'opération.");
}

// What the failure left as it was: a reading changed nothing; a writing step
// is rolled back as a whole (see TDM::WriteStep).
QString keptSentence(const QString& sql) {
    const QString head = sql.trimmed().left(6).toUpper();
    if (head == QLatin1String("SELECT") || head.startsWith(QLatin1String("WITH")))
        return QStringLiteral("Les données n'ont pas pu être lues ; rien n'a été modifié.");
    return QStringLiteral("Rien de cette opération n'a été enregistré.");
}
} // namespace

Error Error::fromStatus(Firebird::IStatus* status, const QString& context, bool wasOpen) {
    char buf[2048];
    buf[0] = 0;
    Connection::util()->formatStatus(buf, sizeof(buf) - 1, status);
    buf[sizeof(buf) - 1] = 0;
    QString engine = QString::fromUtf8(buf).trimmed();
    const intptr_t* v = status->getErrors();
    int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v)));
    intptr_t gds = (v && v[0] == isc_arg_gds) ? v[1] : 0;
    if (engine.isEmpty()) engine = QStringLiteral("Erreur de la base de données (code %1)").arg(gds);
    if (!context.isEmpty()) engine += QLatin1Char('\n') + context;
    // The user reads French sentences only: what failed and what was kept.
    // The engine's text and the statement stay in engineMessage() for the log.
    QString lead = wasOpen ? leadIn(v) : attachLeadIn(v);
    if (wasOpen && (hasCode(v, isc_except) || hasCode(v, isc_except2))) {
        const QString own = exceptionText(engine);
        if (!own.isEmpty()) lead = own;
    }
    const QString user = wasOpen ? lead + QLatin1Char('\n') + keptSentence(context) : lead;
    Error e(user, sqlCode, gds);
    e.m_engine = engine;
    e.m_lockTimeout = hasCode(v, isc_lock_timeout);
    qWarning().noquote()
        << QStringLiteral("[base de données] %1 | %2").arg(user, engine).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return e;
}

} // namespace fb
