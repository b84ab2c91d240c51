/*
 * Tests a login name against one fixed pattern and a password for emptiness alone; a refusal is
 * thrown as platform::Error, so a normal return means the check passed.
 */
#include "suitedb/credentialrules.h"

#include "platform/error.h"

#include <QRegularExpression>

namespace suitedb {

void checkUserName(const QString& user) {
    // Static, so the pattern is built on the first call and reused.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    if (!valid.match(user).hasMatch())
        throw platform::Error(QStringLiteral("Invalid user name \"%1\": use a letter followed by up to 29 "
                                             "letters, digits, _, $ or #")
                                  .arg(user));
}

void checkPassword(const QString& password, const char* what) {
    if (password.isEmpty())
        throw platform::Error(QStringLiteral("The %1 must not be empty").arg(QLatin1String(what)));
}

} // namespace suitedb
