/*
 * Writes one user row through a parameterised INSERT and commits it, so that transactions started
 * afterwards on other connections find the user.
 */
#include "support/UserRows.h"
#include "fb/Query.h"

void InsertUser(fb::Connection& c, const UserRow& u) {
    fb::Query q(c,
                QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                               "VALUES (:ID, :CODE, :PW, 0, :B, :NOM, :PRENOM, :T)"));
    // The key is the caller's: a UserRow left at its default sends id 0 as it stands.
    q.ParamByName(QStringLiteral("ID")).AsInteger(u.id);
    q.ParamByName(QStringLiteral("CODE")).AsString(u.code);
    q.ParamByName(QStringLiteral("PW")).AsString(u.password);
    q.ParamByName(QStringLiteral("B")).AsInteger(u.blocked);
    q.ParamByName(QStringLiteral("NOM")).AsString(u.nom);
    q.ParamByName(QStringLiteral("PRENOM")).AsString(u.prenom);
    q.ParamByName(QStringLiteral("T")).AsInteger(u.type);
    q.ExecSQL();
    c.Commit();
}
