/*
 * Tracks the module's life as a phase, together with the objects that belong to it. ensureStarted
 * moves it to Started and releaseModule to Released, both after checkUsable has passed. The
 * objects sit in one shared record, while the public QPointers only observe their windows and turn
 * null when these are deleted.
 */
#include "module/modulestate.h"

#include "module/qttranslations.h"
#include "module/searchdialogs.h"
#include "platform/error.h"
#include "session/formatsettings.h"
#include "session/globallibrary.h"

#include <QApplication>
#include <QList>
#include <QThread>

#include <memory>

namespace module {

QPointer<TF_PesquisaGlobal7> F_PesquisaGlobal7;
QPointer<TF_PesquisaGlobal7Report> F_PesquisaGlobal7Report;
QPointer<StationWindow> F_ClassificacaoCronologia;

namespace {

enum class Phase { NotStarted, Started, Released };

struct ModuleObjects {
    Phase phase = Phase::NotStarted;
    // Stays null when the host has its own application. Declared before the library, so that even
    // without releaseModule the library is destroyed first.
    std::unique_ptr<QApplication> ownApplication;
    std::unique_ptr<session::TGlobal_Library> library;
    QList<QPointer<StationWindow>> modelessWindows;
};

ModuleObjects& objects() {
    static ModuleObjects o;
    return o;
}

// QApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "cronologia";
char* applicationArgv[] = {applicationName, nullptr};

void checkUsable() {
    if (objects().phase == Phase::Released)
        throw platform::Error(QStringLiteral("O módulo já foi finalizado (LibExit) e não pode ser usado."));
    QCoreApplication* app = QCoreApplication::instance();
    // Qt allows one application object per process, so a host's object without widget support
    // cannot be replaced by ours.
    if (app && !qobject_cast<QApplication*>(app))
        throw platform::Error(QStringLiteral("O programa hospedeiro tem um objeto de aplicação sem janelas; "
                                             "o módulo precisa de um QApplication."));
    if (app && QThread::currentThread() != app->thread())
        throw platform::Error(
            QStringLiteral("O módulo só pode ser chamado na thread da interface do programa hospedeiro."));
    if (objects().phase == Phase::Started && !app)
        throw platform::Error(QStringLiteral("O objeto de aplicação do módulo não existe mais."));
}

} // namespace

void ensureStarted() {
    checkUsable();
    ModuleObjects& o = objects();
    if (o.phase == Phase::Started)
        return;
    // Must come first: the translator is installed on the application object, and the search
    // dialogs are widgets that need it.
    if (!QCoreApplication::instance())
        o.ownApplication = std::make_unique<QApplication>(applicationArgc, applicationArgv);
    installQtTranslations();
    o.library = std::make_unique<session::TGlobal_Library>();
    session::Global_Library = o.library.get();
    createSearchDialogs();
    session::FormatSettings::module().setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    // Set last, so that a step that throws leaves NotStarted and the next call tries again,
    // reusing an application object already made.
    o.phase = Phase::Started;
}

void keepModelessWindow(StationWindow* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    QList<QPointer<StationWindow>>& windows = objects().modelessWindows;
    // Windows closed since the last call have left null pointers; dropping them keeps the list
    // from growing.
    windows.removeAll(QPointer<StationWindow>());
    windows.append(window);
}

void resetReleasedModuleForTests() {
    if (objects().phase == Phase::Released)
        objects().phase = Phase::NotStarted;
}

void releaseModule() {
    checkUsable();
    ModuleObjects& o = objects();
    // Windows first: their queries hold the session's connection.
    for (const QPointer<StationWindow>& window : std::as_const(o.modelessWindows)) {
        if (!window)
            continue;
        // Without this, close() would schedule a deletion of its own. The explicit delete also
        // frees a window that declined to close.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->close();
        delete window.data();
    }
    o.modelessWindows.clear();
    releaseSearchDialogs();
    // Cleared before the library is destroyed, so no code running meanwhile reaches a
    // half-destroyed session.
    session::Global_Library = nullptr;
    o.library.reset();
    o.ownApplication.reset();
    // Also reached when the module never started, and later calls are then refused as well.
    o.phase = Phase::Released;
}

} // namespace module
