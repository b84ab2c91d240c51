/*
 * Carries out the host's calls in a fixed order: start-up, connection check where a session is
 * needed, then the work itself. Opening a window passes from Ex_F_ClassificacaoCronologia to
 * ExibeClassificacaoCronologia, which owns the window from its first line. A count of running
 * modal calls links that path to LibExit, which refuses to release the module under them.
 */
#include "module/entrypoints.h"

#include "module/modulestate.h"
#include "module/parametertext.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"

#include <QDateTime>
#include <QScopeGuard>

#include <memory>

namespace module {

namespace {

// The clocks may differ by three hours, not more.
constexpr qint64 kClockToleranceSeconds = 3 * 60 * 60;

// A count and not a flag, so that an inner modal call that returns does not hide an outer one
// still running.
int modalWindowsOpen = 0;

void requireConnected() {
    if (!session::Global_Library || !session::Global_Library->connected())
        throw platform::Error(QStringLiteral("O módulo não está conectado ao banco de dados: "
                                             "chame DBSyncXE com sucesso antes."));
}

// Wall-clock seconds, as the suite compares date-times: no time zone, no daylight saving. The server
// clock has whole seconds, so the local one is compared at that precision too.
qint64 wallClockSeconds(const QDateTime& t) {
    // Labelling both readings as UTC makes their difference plain clock arithmetic: 12:00:00
    // against 15:00:00 is 10800 seconds, whatever the time zones.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()), Qt::UTC)
        .toSecsSinceEpoch();
}

} // namespace

void DBSyncXE(const char* parameters) {
    ensureStarted();
    if (!parameters)
        throw platform::Error(QStringLiteral("DBSyncXE recebeu um texto de parâmetros de conexão nulo."));
    const QString text = QString::fromLocal8Bit(parameters);
    session::TGlobal_Library::ConnectionParams params;
    // A name missing from the text yields an empty value, which is passed on to connect() and not
    // refused here.
    params.databaseName = parameterValue(text, u"SERVER NAME");
    params.userName = parameterValue(text, u"USER NAME");
    params.password = parameterValue(text, u"PASSWORD");
    params.setExtra(QLatin1String(session::kDefaultCompanyParam), parameterValue(text, u"DEFAULT COMPANY"));
    session::Global_Library->connect(params);
}

void SetEmpresa(double codigo_empresa) {
    ensureStarted();
    requireConnected();
    session::Global_Library->SetEmpresa(codigo_empresa);
}

void Ex_F_ClassificacaoCronologia(bool modal) {
    ensureStarted();
    requireConnected();
    StationWindow* window = newStationWindow();
    // Set before the window is shown, so code that runs during a modal call can already find it.
    F_ClassificacaoCronologia = window;
    ExibeClassificacaoCronologia(window, modal);
}

void ExibeClassificacaoCronologia(StationWindow* window, bool modal) {
    std::unique_ptr<StationWindow> owned(window);
    const QDateTime server = session::GetDataServidor();
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        // Ownership passes on only after the window was shown; if showing throws, the unique_ptr
        // still deletes it.
        showStationModeless(*owned);
        keepModelessWindow(owned.release());
        return;
    }
    // A difference of exactly 10800 seconds is accepted; 10801 brings the warning.
    if (qAbs(wallClockSeconds(server) - wallClockSeconds(local)) > kClockToleranceSeconds) {
        platform::Dialogs::current().message(nullptr, QStringLiteral("Aviso"),
                                             QString::fromUtf8(kClockWarning),
                                             platform::MessageIcon::Warning);
        return;
    }
    ++modalWindowsOpen;
    // The guard lowers the count on an exception too; otherwise LibExit would be refused from then
    // on.
    const auto leaving = qScopeGuard([] { --modalWindowsOpen; });
    showStationModal(*owned);
}

// Does not call ensureStarted, so a module that never started builds nothing just to release it.
void LibExit() {
    // The modal window's call still runs below us and uses the session when it returns.
    if (modalWindowsOpen > 0)
        throw platform::Error(
            QStringLiteral("LibExit não pode ser chamado com uma janela modal do módulo aberta."));
    releaseModule();
}

} // namespace module
