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
    if (hasCode(v, isc_network_error) || hasCode(v, isc_net_read_err) || hasCode(v, isc_net_write_err) ||
        hasCode(v, isc_shutdown) || hasCode(v, isc_att_shutdown) || hasCode(v, isc_conn_lost))
        return QStringLiteral("La connexion à la base de données est perdue.");
    return QString();
}
} // namespace

Error Error::fromStatus(Firebird::IStatus* status, const QString& context) {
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
    QString lead = leadIn(v);
    Error e(lead.isEmpty() ? engine : lead + QLatin1Char('\n') + engine, sqlCode, gds);
    e.m_engine = engine;
    return e;
}

} // namespace fb
