#include "platform/sqlparameters.h"
#include "report/statements.h"
#include "session/catalog.h"
#include "session/suiterole.h"
#include "station/statements.h"

#include <QSet>
#include <QTest>

#include <type_traits>

// The catalogs walk every entry only because an entry cannot exist outside its file's list: a statement is
// made into a list and never copied out of it.
static_assert(!std::is_constructible_v<platform::Statement, const char*, QString>);
static_assert(
    !std::is_constructible_v<platform::Statement, const char*, QString, platform::Statement::OwnTexts>);
static_assert(!std::is_copy_constructible_v<platform::Statement>);

// Every text of a catalog entry must take the same named parameters, and names must be unique.
class TestCatalog : public QObject {
    Q_OBJECT

private slots:
    void dialectsTakeTheSameParameters() {
        QSet<QString> names;
        for (const platform::Statement* s :
             session::catalog::all() + station::statements::all() + report::statements::all()) {
            const QString name = QString::fromLatin1(s->name());
            const QString& oracle = s->text(platform::Dialect::Oracle);
            QVERIFY2(!names.contains(name), qPrintable(QStringLiteral("duplicate entry ") + name));
            names.insert(name);
            auto sorted = [](QStringList l) {
                l.sort();
                return l;
            };
            for (const platform::Dialect dialect :
                 {platform::Dialect::SQLite, platform::Dialect::PostgreSQL}) {
                const QString& own = s->text(dialect);
                QVERIFY2(!oracle.isEmpty() && !own.isEmpty(), s->name());
                QCOMPARE(sorted(platform::toPositional(own).names),
                         sorted(platform::toPositional(oracle).names));
            }
        }
    }

    // Oracle binds nothing in SET ROLE: the suite's text, the password written at its end.
    void oracleRoleStatementEndsWithThePassword() {
        QCOMPARE(session::oracleRoleStatement(QStringLiteral("ABC123")),
                 QStringLiteral("SET ROLE TULKO_USER IDENTIFIED BY ABC123"));
    }
};

QTEST_GUILESS_MAIN(TestCatalog)
#include "test_catalog.moc"
