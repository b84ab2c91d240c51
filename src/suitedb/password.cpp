/*
 * Derives password hashes with PBKDF2 and checks passwords against them. hashPassword makes a salt
 * and returns it with the hash and the iteration count; verifyPassword repeats the derivation from
 * those stored values and compares the bytes.
 */
#include "suitedb/password.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace suitedb {

namespace {

constexpr int kSaltBytes = 16;
// One full SHA-256 output, so a new hash needs a single PBKDF2 block.
constexpr int kHashBytes = 32;

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one. In
    // verifyPassword the sizes agree, because the candidate is derived at the stored length.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = static_cast<unsigned char>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

// Overwrites a copy of a secret before its memory is released.
void wipe(QByteArray& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // Each block adds 32 bytes and the surplus is cut at the end: a 40-byte key takes two blocks.
    for (quint32 block = 1; key.size() < keyLength; ++block) {
        QByteArray blockIndex(4, '\0');
        // The standard wants the block number from 1 with the high byte first; another order would
        // change every hash.
        blockIndex[0] = static_cast<char>(block >> 24);
        blockIndex[1] = static_cast<char>(block >> 16);
        blockIndex[2] = static_cast<char>(block >> 8);
        blockIndex[3] = static_cast<char>(block);
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        // The first HMAC is already in t, so the loop adds the remaining iterations - 1, each one
        // hashing the previous output.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        key += t;
    }
    key.truncate(keyLength);
    return key;
}

SaltedHash hashPassword(const QString& password) {
    SaltedHash result;
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    result.salt = QByteArray(reinterpret_cast<const char*>(words), sizeof words);
    // Stored with the hash, so hashes made under another count still verify after the constant
    // changes.
    result.iterations = kPasswordIterations;
    QByteArray secret = password.toUtf8();
    result.hash = pbkdf2Sha256(secret, result.salt, result.iterations, kHashBytes);
    wipe(secret);
    return result;
}

bool verifyPassword(const QString& password, const SaltedHash& stored) {
    // An empty stored hash would equal an empty candidate and accept every password.
    if (stored.iterations <= 0 || stored.hash.isEmpty())
        return false;
    QByteArray secret = password.toUtf8();
    const QByteArray candidate =
        pbkdf2Sha256(secret, stored.salt, stored.iterations, static_cast<int>(stored.hash.size()));
    wipe(secret);
    return constantTimeEquals(candidate, stored.hash);
}

} // namespace suitedb
