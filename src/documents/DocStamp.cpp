/*
 * Detects that a document changed or vanished between its reading and its saving, by comparing the
 * CPT_MODIF stamp of its header row. claim locks the row and checks the stamp before a save;
 * wrote, called after a write, records the new stamp so that the next claim accepts it. The
 * remaining functions check that a party or an article still exists, and throw a French message if
 * not.
 */
#include "documents/DocStamp.h"

#include "fb/Query.h"

namespace doc {

StaleWords DocStaleWords() { return StaleWordsFor(QStringLiteral("ce document")); }

// With lock, Firebird holds the row until the transaction ends, so the stamp can't move between
// the check and the write. No value means the row is gone, which differs from a null stamp, read
// as 0.
std::optional<qint64> DocStamp::stampOf(fb::Connection& c, const QString& headerTable, qint64 id, bool lock) {
    // The table name is a kind's code constant.
    fb::Query q(c,
                QStringLiteral("SELECT COALESCE(CPT_MODIF, 0) FROM ") + headerTable +
                    QStringLiteral(" WHERE ID_FACT=:ID_FACT") + (lock ? QStringLiteral(" WITH LOCK") : QString()));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.FieldByIndex(0).AsInteger();
}

void DocStamp::claim(fb::Connection& c, const QString& headerTable, qint64 id, QVariantMap& header) {
    const std::optional<qint64> now = stampOf(c, headerTable, id, true);
    if (!now) throw StaleRowError(StaleRowError::Kind::Deleted, DocStaleWords());
    const QVariant read = header.value(kStampColumn);
    // Example: the header was read at 4 and our own write took the row to 5. With m_own at 5 the
    // claim passes and the header then holds 5; a row found at 6 is refused as changed.
    if (*now != (read.isNull() ? 0 : read.toLongLong()) && (!m_own || *now != *m_own))
        throw StaleRowError(StaleRowError::Kind::Changed, DocStaleWords());
    header.insert(kStampColumn, *now);
    // The header now carries the accepted stamp, so the remembered one has served.
    m_own.reset();
}

void DocStamp::wrote(fb::Connection& c, const QString& headerTable, qint64 id) {
    const std::optional<qint64> now = stampOf(c, headerTable, id, false);
    if (now) m_own = *now;
}

// No value changes, but Firebird still treats this as an update of the row and runs its update
// triggers.
void DocStamp::touch(fb::Connection& c, const QString& headerTable, qint64 id) {
    fb::Query q(
        c, QStringLiteral("UPDATE ") + headerTable + QStringLiteral(" SET ID_FACT=ID_FACT WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.ExecSQL();
}

QString PartyGoneMessage(bool supplier, qint64 id) {
    return supplier ? QStringLiteral(
                          "Le fournisseur N° %1 n'existe plus : un autre poste l'a supprimé. "
                          "Rien n'a été enregistré ; choisissez un autre fournisseur.")
                          .arg(id)
                    : QStringLiteral(
                          "Le client N° %1 n'existe plus : un autre poste l'a supprimé. "
                          "Rien n'a été enregistré ; choisissez un autre client.")
                          .arg(id);
}

// The customer's row is locked until the transaction ends, which keeps it from being deleted
// before the document is stored; the supplier's is just read.
void CheckPartyExists(fb::Connection& c, bool supplier, qint64 id) {
    fb::Query q(c,
                supplier ? QStringLiteral("SELECT FIRST 1 ID_FOUR FROM FFR WHERE ID_FOUR=:ID")
                         : QStringLiteral("SELECT ID_CLIENT FROM FCL WHERE ID_CLIENT=:ID WITH LOCK"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    if (q.Eof()) throw GoneError(PartyGoneMessage(supplier, id));
}

QString ArticleGoneMessage(qint64 idArt) {
    return QStringLiteral(
               "L'article N° %1 n'existe plus : un autre poste l'a supprimé. "
               "La ligne n'a pas été enregistrée.")
        .arg(idArt);
}

void CheckArticleExists(fb::Connection& c, qint64 idArt) {
    fb::Query q(c, QStringLiteral("SELECT ID_ART FROM FART WHERE ID_ART=:ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(idArt);
    q.Open();
    if (q.Eof()) throw GoneError(ArticleGoneMessage(idArt));
}

} // namespace doc
