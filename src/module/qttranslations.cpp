#include "module/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace module {

namespace {

// Found again on the application object by this name, so that a module started anew on the host's
// application (after LibExit) adds no second one.
const QString translatorName = QStringLiteral("cronologia.qtbase_pt_BR");

} // namespace

void installQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly))
        return;
    auto* translator = new QTranslator(app);
    translator->setObjectName(translatorName);
    // qtbase holds the texts of Qt's widgets and dialogs; the serial port library shows none of its own.
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace module
