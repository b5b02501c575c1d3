#pragma once
// Passwords kept as salted hashes (the program password, users' passwords).
// Stored form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <QString>

// A new stored form of the clear password (a fresh random salt each time).
// The empty password gives the empty text (no password).
QString HashPassword(const QString& clear);

// True when `clear` is the password that `stored` keeps. An empty stored value
// means no password: only the empty text matches it. A stored value that is not
// a hash is an older clear password (upper case) and is compared as such.
bool CheckPassword(const QString& clear, const QString& stored);

// True when the stored value is in the hashed form.
bool IsPasswordHash(const QString& stored);
