#pragma once

// What a login's name and a password must be, on either engine. Both throw platform::Error with the rule.

#include <QString>

namespace suitedb {

// Oracle-style user names: a letter, then letters, digits, _, $ or #, up to 30 characters. A name that
// passes is safe to quote into SQL text as an identifier.
void checkUserName(const QString& user);

// what names the password in the error ("user's password", "role password").
void checkPassword(const QString& password, const char* what);

} // namespace suitedb
