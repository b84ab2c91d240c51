/*
 * Opens a session with the options' login, sets its company and loads the figures over that
 * connection.
 */
#include "reportsession.h"

#include "session/globallibrary.h"

report::Figures readFigures(const ReportOptions& options) {
    session::TGlobal_Library library;
    session::TGlobal_Library::ConnectionParams& params = library.params();
    // Filled before connect(), which takes no arguments and so relies on them.
    params.databaseName = options.database;
    params.userName = options.user;
    params.password = options.password;
    params.setExtra(QString::fromLatin1(session::kDefaultCompanyParam), QString::number(options.company));
    library.connect();
    library.SetEmpresa(static_cast<double>(options.company));
    return report::loadFigures(library.DBXConnection(), options.company, options.from, options.to);
}
