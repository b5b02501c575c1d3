#pragma once
// The engine's page cache a database keeps in its header: the first
// attachment that finds the database closed sizes the cache from it.
#include <QString>

namespace fb {

// The pages of the cache the program gives its databases (64 MB at the
// dossiers' 4 KB pages); Connection::Create writes it into a new database.
int PageCachePages();

// Gives an existing database that cache in its header (from the next
// attachment that finds none open). False when the engine refused it (a
// read-only database, a user without the right): the database keeps its cache.
bool SetPageCacheOf(const QString& database, const QString& user, const QString& password);

} // namespace fb
