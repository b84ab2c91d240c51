#pragma once

#include <QString>

namespace session {

// The module's own settings, read from an INI file that only its owner may read or write (it holds the
// role's password; see settingsfile.h for how it is read):
//
//   [Database]
//   Driver=QSQLITE           ; QSQLITE (embedded suite database), QPSQL (the suite database on a
//                            ; PostgreSQL server), QOCI or QODBC (the suite's Oracle)
//   RolePassword=...         ; password of the database role TULKO_USER: capital letters and digits
//   SslMode=verify-full      ; QPSQL only: libpq's sslmode (disable, allow, prefer, require, verify-ca,
//                            ; verify-full); when left out, the rule of servertls.h
//   SslRootCert=/etc/...     ; QPSQL only: the certificate authority's certificate (an absolute path)
//
// The file is $CRONOLOGIA_CONFIG when set, else $XDG_CONFIG_HOME (or ~/.config) + "/plontari/cronologia.ini".
struct ModuleSettings {
    QString driver;
    QString rolePassword; // never logged or shown
    // The server engine's TLS; the other drivers ignore both. Empty when not given.
    QString sslMode = {};
    QString sslRootCert = {};

    static QString defaultPath();
    // Only the driver, for making the connection before anything connects; QSQLITE when the key is missing
    // or the file cannot be used (load() then refuses it, with the reason, at connect time).
    static QString configuredDriver(const QString& path = defaultPath());
    // Reads and checks the file; throws platform::Error with a message that never contains the password.
    static ModuleSettings load(const QString& path = defaultPath());
    // Throws platform::Error unless the driver is one the module can use and the password fits the role
    // statement (it is written into the statement's text, so nothing but capital letters and digits); with
    // QPSQL, also unless the TLS mode is one of libpq's and the root certificate is a readable file whose
    // path can go into the connect options (connectoption.h).
    void check() const;
};

} // namespace session
