#pragma once

#include "session/modulesettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace session {

// How long a connection to the server engine may take to be made (libpq counts at least 2 s).
inline constexpr int kServerConnectTimeoutSeconds = 5;

// Name of the connection's extra parameter that holds the host's default company.
inline constexpr const char* kDefaultCompanyParam = "DEFAULT COMPANY";

// The module's single database session: the one connection through which every statement of the module
// runs, and the suite's set-up of each new database session (role, language settings, company).
class TGlobal_Library {
public:
    // What the host hands over (the module keeps no credentials of its own). For the embedded database the
    // database name is the suite database file; for Oracle it is the server's name as the client knows it.
    struct ConnectionParams {
        QString databaseName;
        QString userName;
        QString password;              // never logged or shown
        QHash<QString, QString> extra; // e.g. "DEFAULT COMPANY"

        // Sets an extra parameter; an empty value removes it.
        void setExtra(const QString& name, const QString& value);
        bool operator==(const ConnectionParams&) const = default;
    };

    // The module's settings (driver, role password, the server's TLS) are read from the settings file at each
    // connect; the connections are made at once, for the driver the file names (windows and dialogs made
    // before the connect hold them)...
    TGlobal_Library();
    // ...unless the settings are given here (tests).
    explicit TGlobal_Library(ModuleSettings settings);
    ~TGlobal_Library();
    TGlobal_Library(const TGlobal_Library&) = delete;
    TGlobal_Library& operator=(const TGlobal_Library&) = delete;

    // The main connection, under a connection name of this instance; closed until connect().
    QSqlDatabase DBXConnection() const;
    // A second connection that the module keeps closed; no part of the system opens it.
    QSqlDatabase SQLconectionThreads() const;

    ConnectionParams& params() { return params_; }
    const ConnectionParams& params() const { return params_; }
    // Sets an extra parameter; an empty value removes it.
    void setParam(const QString& name, const QString& value);

    // Reads the settings, opens the main connection and runs the session set-up. An open, set-up
    // connection is not opened again. The settings' driver must still be the one the connection was made
    // for. When the set-up failed, the connection stays open and the next connect runs the set-up again
    // (with the settings read anew) rather than answering with a session that has no role. Throws
    // platform::Error for bad settings, DatabaseError with the driver's text for the database's failures.
    void connect();
    // Connects with these parameters. A session stays one session: while it is connected, the same
    // parameters do nothing more and others are refused (platform::Error) and change nothing. A connection
    // left open by a failed set-up is closed first and made anew with them.
    void connect(const ConnectionParams& params);
    bool connected() const; // open and set up
    bool isOpen() const;    // open, set up or not
    void disconnect();

    // The session was set up and its connection is known to be broken since: the server ended the session
    // or went down, or the network cut it. The statement that met the loss first fails with
    // platform::ConnectionLost; the driver may find its socket closed only at the next one.
    bool connectionLost() const { return setUp_ && !isOpen(); }
    // Makes a lost session anew: a new connection with the parameters and the role password of the latest
    // connect, and the set-up run on it again (role, language settings with the key table, the session's
    // company, the one SetEmpresa chose last). While the server cannot be reached it throws
    // platform::ConnectionLost and the session stays lost, so a later call tries again; a set-up that
    // fails closes the new connection and lets its error through. The server engine's connection is given
    // the time given here to be made.
    void reconnect(int connectTimeoutSeconds = kServerConnectTimeoutSeconds);
    // The session was found lost (the driver's account of it, empty when it gave none): the station log
    // tells it once, until the session is made anew.
    void noteLost(const QString& detail);

    // The session set-up, run on each connect: role, language settings, the session's company (at connect,
    // "DEFAULT COMPANY").
    // Stops at the first failing statement and lets its error through.
    void DBXConnectionAfterConnect(QSqlDatabase Sender);
    // Sets the session's current company. A company the database does not know (no station parameters and
    // no purchase orders) is refused with platform::Error and the session keeps its company.
    void SetEmpresa(double codigo_empresa);

private:
    explicit TGlobal_Library(std::optional<ModuleSettings> settings, const QString& driver);
    void FormCreate();
    void open(QSqlDatabase& db, const ModuleSettings& settings, int connectTimeoutSeconds);
    double defaultCompany() const;

    std::optional<ModuleSettings> givenSettings_;
    ModuleSettings settings_; // read for the latest connect: its role password and TLS make a lost one anew
    QString mainName_;
    QString threadsName_;
    ConnectionParams params_;
    double company_ = 0; // the session's company, set up again on a new connection
    bool setUp_ = false;
    QElapsedTimer lostSince_; // valid from a loss noted until the session is made anew
};

// The session of the module: created by the module's start-up, released by LibExit.
extern TGlobal_Library* Global_Library;

// The connection of Global_Library for a statement; throws platform::Error when there is no session or it
// is not connected.
QSqlDatabase sessionConnection();

} // namespace session
