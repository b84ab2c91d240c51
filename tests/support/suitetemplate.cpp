// suite-template: builds the database suite_template on the test server (CRONOLOGIA_TEST_SERVER), with
// the suite's objects and the test login, once per test run; the empty suite fixtures are copies of it.
// A template left by an earlier run is replaced.

#include "platform/error.h"
#include "suitedb/server.h"
#include "support/suitedbfixture.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const QString name = testserver::quotedDatabaseName(testserver::kTemplateDatabase);
    try {
        {
            const QSqlDatabase admin =
                testserver::openAsSuperuser(QStringLiteral("admin"), QStringLiteral("postgres"));
            testserver::exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            testserver::exec(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
            const QSqlDatabase suite =
                testserver::openAsSuperuser(QStringLiteral("suite"), testserver::kTemplateDatabase);
            suitedb::server::create(suite, SuiteDbFixture::testCredentials());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("suite"));
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "Cannot build %s: %s\n", qUtf8Printable(name), qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("%s built in %lld ms\n", qUtf8Printable(name), static_cast<long long>(timer.elapsed()));
    return 0;
}
