#pragma once
// Users written straight into a dossier database, for tests that need them in
// place before the code under test runs.
#include <QString>
#include "fb/Connection.h"

struct UserRow {
    int id = 0;
    QString code;
    QString password; // kept in clear in PW (empty: none)
    QString nom = QStringLiteral("NOM");
    QString prenom = QStringLiteral("PRENOM");
    int type = 1; // 0 administrator, 1 simple user
    int blocked = 0;
};

// Inserts the row into T_USERS (ACCESS 0) and commits.
void InsertUser(fb::Connection& c, const UserRow& u);
