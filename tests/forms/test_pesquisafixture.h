#pragma once

// What the search dialogs' tests share: a small database of people per test, and a way to drive a
// modal dialog once it is shown and active.

#include "support/engine.h"
#include "support/suitedbfixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>

namespace pesquisatest {

// A small table of people, built afresh for each test in a suite database of the test's engine shared by
// the test program (making one costs a password hash, or a database on the server), and reached through a
// session as the module's connection is: LIKE case-sensitive, UPPER and LOWER converting every letter.
// The shared databases go with releaseSharedDatabases(), which the test class calls from its
// cleanupTestCase() while the application still runs.
class PeopleDatabase {
public:
    PeopleDatabase() {
        run(QStringLiteral(
            "DROP TABLE IF EXISTS TULKO_PEC.PESSOA;"
            "CREATE TABLE TULKO_PEC.PESSOA (ID INTEGER, NOME TEXT, CIDADE TEXT, ATIVO INTEGER);"
            "INSERT INTO TULKO_PEC.PESSOA VALUES "
            "(1, 'Silva', 'Curitiba', 1), (2, 'Souza', 'Londrina', 1), "
            "(3, 'José da Silva', 'São Paulo', 0), (4, 'D''Ávila', 'Maringá', 1), "
            "(5, '100% Boi', NULL, 1), (6, 'Boi_Gordo', 'Cascavel', 0), (7, NULL, 'ÉVORA', 1)"));
        // The server's sessions reach the suite's tables through the role, which a new table must name.
        if (currentEngine() == Engine::Server)
            run(QStringLiteral("GRANT SELECT ON TULKO_PEC.PESSOA TO tulko_user"));
    }

    QSqlDatabase connection() const { return shared().session; }

    // Runs statements beside the session (to change the database under an open dialog).
    void run(const QString& sql) const { shared().suite->exec(sql); }

    static void releaseSharedDatabases() {
        for (Shared& engine : engines())
            engine = Shared{};
    }

private:
    // The session first: it is let go before the database that owns it.
    struct Shared {
        QSqlDatabase session;
        std::unique_ptr<SuiteDbFixture> suite;
    };

    static std::array<Shared, 2>& engines() {
        static std::array<Shared, 2> databases;
        return databases;
    }

    static Shared& shared() {
        Shared& engine = engines()[currentEngine() == Engine::Server ? 1 : 0];
        if (!engine.suite) {
            engine.suite = std::make_unique<SuiteDbFixture>();
            engine.session = engine.suite->openSession();
        }
        return engine;
    }
};

// A named component of the dialog; a missing one ends the test program.
template <typename T> T* part(QDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no part named %s", name);
    return found;
}

// Closes the dialog after a while if it is still open, so that a failing test cannot hang.
inline void closeIfLeftOpen(QDialog& dialog) {
    QTimer::singleShot(10000, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            qWarning("the dialog was left open");
            dialog.reject();
        }
    });
}

// Runs steps once the modal dialog is shown, active and through its showing.
inline void whenShown(QDialog& dialog, std::function<void()> steps) {
    closeIfLeftOpen(dialog);
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        if (!QTest::qWaitForWindowActive(&dialog)) {
            qWarning("the dialog did not become active");
            dialog.reject();
            return;
        }
        QCoreApplication::processEvents();
        steps();
    });
}

// Types text into the widget key by key, letters outside ASCII included.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A double click as a person makes it: press, release, double click, release.
inline void doubleClick(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// The texts of one grid column, top to bottom.
inline QStringList columnTexts(const QTableView* grid, int column) {
    QStringList texts;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// The grid columns shown, by title in capitals: the server engine reports unquoted names in small letters,
// Oracle and the embedded database in capitals.
inline QStringList shownTitles(const QTableView* grid) {
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            titles << grid->model()->headerData(column, Qt::Horizontal).toString().toUpper();
    return titles;
}

// The fields offered for a search, in capitals as the titles.
inline QStringList offeredFields(const QComboBox* fields) {
    QStringList offered;
    for (int i = 0; i < fields->count(); ++i)
        offered << fields->itemText(i).toUpper();
    return offered;
}

// Saves the dialog's picture when CRONOLOGIA_SCREENSHOTS names a folder.
inline void saveScreenshot(QWidget& dialog, const QString& file) {
    const QString folder = qEnvironmentVariable("CRONOLOGIA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    if (!dialog.grab().save(QDir(folder).filePath(file)))
        qWarning("could not save the screenshot");
}

} // namespace pesquisatest
