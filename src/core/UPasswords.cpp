/*
 * Turns a password into a salted PBKDF2 text and checks a typed password against a stored one. The
 * text is scheme, iteration count, hex salt and hex hash, joined by $. Checking derives again with
 * the stored salt and count, so kIterations can change without breaking existing hashes.
 */
#include "core/UPasswords.h"
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
// parse refuses any other length, so changing this sends existing hashes to the clear comparison
// in CheckPassword.
constexpr int kHashBytes = 32;

QByteArray derive(const QString& clear, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clear.toUtf8(), salt, iterations, kHashBytes);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, hash;
};

bool parse(const QString& stored, Parsed& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > 10000000) return false;
    out.salt = QByteArray::fromHex(parts[2].toLatin1());
    out.hash = QByteArray::fromHex(parts[3].toLatin1());
    return !out.salt.isEmpty() && out.hash.size() == kHashBytes;
}

} // namespace

QString HashPassword(const QString& clear) {
    if (clear.isEmpty()) return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills 16 / 4 = 4 whole words; a size not divisible by 4 would leave the last bytes
    // uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
        QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
        QString::fromLatin1(derive(clear, salt, kIterations).toHex());
}

bool IsPasswordHash(const QString& stored) {
    Parsed p;
    return parse(stored, p);
}

bool CheckPassword(const QString& clear, const QString& stored) {
    // HashPassword turns an empty password into an empty string, so only an empty entry matches
    // here.
    if (stored.isEmpty()) return clear.isEmpty();
    Parsed p;
    // Case counts here, unlike in the clear comparison: callers must hash and check with the same
    // case.
    if (parse(stored, p)) return constantTimeEqual(derive(clear, p.salt, p.iterations), p.hash);
    // An older clear password, kept upper case.
    return clear.toUpper() == stored.toUpper();
}
