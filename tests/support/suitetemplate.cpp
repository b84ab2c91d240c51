// suite-template: builds the database suite_template on the test server (CRONOLOGIA_TEST_SERVER), with
// the suite's objects and the test login, once per test run; the empty suite fixtures are copies of it.
// A template left by an earlier run is replaced.

#include "platform/error.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    try {
        testserver::buildTemplate();
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "Cannot build %s: %s\n", qUtf8Printable(testserver::kTemplateDatabase),
                     qUtf8Printable(e.message()));
        return 1;
    }
    std::printf("%s built in %lld ms\n", qUtf8Printable(testserver::kTemplateDatabase),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
