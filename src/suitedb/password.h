#pragma once

// Salted password hashes for the embedded database's logins and role: PBKDF2-HMAC-SHA256.

#include <QByteArray>
#include <QString>

namespace suitedb {

// Iterations of new hashes.
inline constexpr int kPasswordIterations = 10000;

struct SaltedHash {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// PBKDF2 with HMAC-SHA256 (RFC 8018), keyLength bytes.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);

// A new hash of the password with a fresh random 16-byte salt.
SaltedHash hashPassword(const QString& password);

// Whether the password matches; the comparison takes the same time wherever the hashes differ.
bool verifyPassword(const QString& password, const SaltedHash& stored);

} // namespace suitedb
