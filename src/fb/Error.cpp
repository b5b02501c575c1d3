#include "fb/Error.h"
#include "fb/Connection.h"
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

// Lead-ins of a failed attachment. The engine's text follows on a line of its
// own where it tells the user more (the host that does not answer, an unusual
// failure); where the French sentence says it all (the caller names the file),
// it is left out. keepEngine says which.
QString attachLeadIn(const intptr_t* v, bool* keepEngine) {
    *keepEngine = false;
    if (hasCode(v, isc_login) || hasCode(v, isc_no_priv))
        return QStringLiteral("L'utilisateur ou le mot de passe de la base de données est refusé.");
    if (hasCode(v, isc_io_error) || hasCode(v, isc_io_open_err))
        return QStringLiteral("Le fichier de la base de données est introuvable ou illisible.");
    if (hasCode(v, isc_bad_db_format)) return QStringLiteral("Ce fichier n'est pas une base de données lisible.");
    if (hasCode(v, isc_shutdown) || hasCode(v, isc_shutinprog))
        return QStringLiteral("La base de données est fermée pour maintenance.");
    *keepEngine = true;
    if (isNetworkError(v)) return QStringLiteral("Le serveur de base de données ne répond pas.");
    return QStringLiteral("Impossible d'ouvrir la base de données.");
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
    return QString();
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
    bool keepEngine = true;
    QString lead = wasOpen ? leadIn(v) : attachLeadIn(v, &keepEngine);
    Error e(lead.isEmpty() ? engine : (keepEngine ? lead + QLatin1Char('\n') + engine : lead), sqlCode, gds);
    e.m_engine = engine;
    return e;
}

} // namespace fb
