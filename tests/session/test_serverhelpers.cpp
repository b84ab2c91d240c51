/*
 * Runs the session's free helper functions against a test database and a scratch folder: the user
 * and company, the server clock, the key table and the work folder. Database cases build a
 * SuiteDbFixture, put a SessionFixture on it and connect before calling the helpers, which take no
 * session argument and act on the installed one. What a helper wrote is read back by keyRows over
 * that same session connection, since the key rows are private to it. The work folder case needs
 * no session: it prepares the disk, runs the helper under changed environment variables and checks
 * the folder it returns.
 */
#include "platform/error.h"
#include "platform/query.h"
#include "platform/statementcount.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "suitedb/routines.h"
#include "suitedb/server.h"
#include "support/engine.h"
#include "support/filemode.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace session;

// Puts what a case needs where the work folder goes (under the temporary folder), or moves the temporary
// folder; elsewhere is a folder of the user away from both.
using Place = std::function<void(QString& temp, const QString& work, const QString& elsewhere)>;
// Lets a Place be held in a QVariant, which is how Qt Test stores a data column and QFETCH reads
// it back.
Q_DECLARE_METATYPE(Place)

Q_DECLARE_METATYPE(QVariant)

// The server helper routines and the work directory.
class TestServerHelpers : public QObject {
    Q_OBJECT

    // The rows of a key in the current session's key table (the session's temporary table on the server
    // engine), as "NUMERO|DATA|CARACTER" texts in the order they were written. A date is its day at
    // midnight, as in Oracle's DATE: written as the day alone.
    static QStringList keyRows(int key) {
        // The engine decides both the table's schema and the column that stands for insertion
        // order: ctid on the server, ROWID on the embedded database. Neither engine promises an
        // order without the ORDER BY.
        const bool server = currentEngine() == Engine::Server;
        platform::Query q(sessionConnection());
        q.setSql(QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM %1 WHERE CHAVE = :K ORDER BY %2")
                     .arg(server ? "pg_temp.CLAUSULA_IN" : "TULKO.CLAUSULA_IN", server ? "ctid" : "ROWID"));
        q.setParam(QStringLiteral("K"), platform::ParamType::Integer, key);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            // A row with no date must leave the middle part empty, as in "7||". An invalid
            // QDateTime formats to an empty text, so it needs no branch of its own.
            const QDateTime date = q.asDateTime(QStringLiteral("DATA"));
            const QString day = date.time() == QTime(0, 0)
                                    ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                    : date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // The two separators are written even around empty parts, so the text tells which
            // column holds the value: "5||" is a number, "||5" would be a text.
            rows << QStringList{q.asString(QStringLiteral("NUMERO")), day,
                                q.asString(QStringLiteral("CARACTER"))}
                        .join(u'|');
        }
        return rows;
    }

    // Runs work with the variables set, then puts them back as they were.
    static QString withEnvironment(const QList<std::pair<const char*, QString>>& variables,
                                   const std::function<QString()>& work) {
        // An unset variable is kept as nullopt and not as an empty text, because putting back an
        // empty value would leave it set.
        QList<std::optional<QByteArray>> kept;
        for (const auto& [name, value] : variables) {
            kept << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            qputenv(name, QFile::encodeName(value));
        }
        const QString result = work();
        // kept was filled in the order of variables, so the same index pairs a name with its old
        // value.
        for (qsizetype i = 0; i < variables.size(); ++i) {
            if (kept[i])
                qputenv(variables[i].first, *kept[i]);
            else
                qunsetenv(variables[i].first);
        }
        return result;
    }

private slots:
    // Qt Test's global data: the test functions run once for each engine row added here, and those
    // with a _data function once for each pair of engine and own row.
    void initTestCase_data() { addEngineRows(); }

    void readsUserAndCompany() {
        SuiteDbFixture db;
        // The fixture takes the company as text, while GetEmpresa must give a number: in Qt 6 a
        // QVariant holding the text "4" does not equal QVariant(4).
        SessionFixture s(db, QStringLiteral("4"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, GetUsuario()); // not connected yet
        s.connect();
        QCOMPARE(GetUsuario(), QStringLiteral("ESTACAO"));
        QCOMPARE(GetEmpresa(), QVariant(4));
    }

    void withoutSessionIsAClearError() {
        // The helpers reach the session through this global pointer. It is put back afterwards so
        // that the cases that follow find it as it was.
        TGlobal_Library* kept = Global_Library;
        Global_Library = nullptr;
        QVERIFY_THROWS_EXCEPTION(platform::Error, GetDataServidor());
        Global_Library = kept;
    }

    // The server clock comes with its time of day, set apart from the local clock.
    void serverClockKeepsTheTimeOfDay() {
        SuiteDbFixture db;
        // 191843 seconds behind the local clock. Days, hours, minutes and seconds all differ, so
        // an answer from the local clock, or one cut to the day, falls outside the window below.
        const qint64 offset = -(2 * 86400 + 5 * 3600 + 17 * 60 + 23);
        if (db.engine() == Engine::Server)
            suitedb::server::setServerClockOffset(db.raw(), offset);
        else
            suitedb::setServerClockOffset(db.path(), offset);
        SessionFixture s(db);
        s.connect();
        // The server's answer has whole seconds while the local clock has milliseconds: a reading
        // at 12:00:00.900 may come back as 12:00:00. The second of slack on each side absorbs
        // that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(offset - 1);
        const QDateTime server = GetDataServidor();
        const QDateTime after = QDateTime::currentDateTime().addSecs(offset + 1);
        QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODate)));
        QCOMPARE(server.time().msec(), 0);
    }

    void insertsByValueType_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("row"); // empty: refused
        // clang-format off
        QTest::newRow("double") << QVariant(2.5) << "2.5||";
        QTest::newRow("whole double") << QVariant(3.0) << "3||";
        QTest::newRow("float") << QVariant(1.5f) << "1.5||";
        QTest::newRow("int") << QVariant(7) << "7||";
        QTest::newRow("short") << QVariant::fromValue<short>(-4) << "-4||";
        // 200 does not fit a signed byte, so a conversion through one would show up as a negative
        // number.
        QTest::newRow("unsigned 8-bit") << QVariant::fromValue<uchar>(200) << "200||";
        QTest::newRow("date") << QVariant(QDate(2025, 6, 25)) << "|2025-06-25|";
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2025, 6, 25), QTime(10, 11, 12))) << "|2025-06-25 10:11:12|";
        // Text goes to the text column even when it looks like a number, which keeps its leading
        // zeros.
        QTest::newRow("text of digits") << QVariant(QStringLiteral("0042")) << "||0042";
        QTest::newRow("accented text") << QVariant(QStringLiteral("Novilha ção")) << "||Novilha ção";
        QTest::newRow("byte string") << QVariant(QByteArray("NOVILHO")) << "||NOVILHO";
        QTest::newRow("invalid") << QVariant() << "";
        // A null that still carries the int type: the type alone is not enough for a value to be
        // accepted.
        QTest::newRow("null int") << QVariant(QMetaType(QMetaType::Int)) << "";
        QTest::newRow("bool") << QVariant(true) << "";
        // The 5 in this row and the next ones would fit an int. They are refused for their type,
        // not their size.
        QTest::newRow("64-bit") << QVariant(qint64(5)) << "";
        QTest::newRow("unsigned 64-bit") << QVariant(quint64(5)) << "";
        QTest::newRow("unsigned 32-bit") << QVariant(5u) << "";
        QTest::newRow("unsigned 16-bit") << QVariant::fromValue<ushort>(5) << "";
        QTest::newRow("signed 8-bit") << QVariant::fromValue<signed char>(5) << "";
        QTest::newRow("char") << QVariant::fromValue<char>('5') << "";
        QTest::newRow("list") << QVariant(QVariantList{1}) << "";
        QTest::newRow("time") << QVariant(QTime(10, 0)) << "";
        // clang-format on
    }
    void insertsByValueType() {
        QFETCH(QVariant, value);
        QFETCH(QString, row);
        SuiteDbFixture db;
        SessionFixture s(db);
        s.connect();
        if (row.isEmpty()) {
            // Caught by hand because the message is compared too, not only the exception's type.
            try {
                InsereClausulaIn(10, value);
                QFAIL("the value was inserted");
            } catch (const platform::Error& e) {
                QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
            QCOMPARE(keyRows(10), QStringList());
        } else {
            InsereClausulaIn(10, value);
            QCOMPARE(keyRows(10), QStringList{row});
        }
    }

    // Clearing a key takes all its rows, whatever their column, and only that key's.
    void clearThenRefillAKey() {
        SuiteDbFixture db;
        SessionFixture s(db);
        s.connect();
        InsereClausulaIn(10, 1);
        InsereClausulaIn(10, QStringLiteral("A"));
        InsereClausulaIn(10, QDate(2025, 1, 2));
        // A row under another key, which the clearing of key 10 must leave in place.
        InsereClausulaIn(11, 9);
        LimpaClausulaIn(10);
        QCOMPARE(keyRows(10), QStringList());
        InsereClausulaIn(10, 5);
        InsereClausulaIn(10, 6);
        InsereClausulaIn(10, 7);
        QCOMPARE(keyRows(10), (QStringList{"5||", "6||", "7||"}));
        QCOMPARE(keyRows(11), QStringList{"9||"});
    }

    // Several numbers go in as the single-row insert would write them, in their order, in one statement; a
    // number that is not finite is refused before anything is written.
    void insertsNumbersInOneStatement_data() {
        QTest::addColumn<QList<double>>("numbers");
        QTest::addColumn<QStringList>("rows"); // empty: refused
        QTest::addColumn<int>("statements");
        // An empty list is not an error, but no statement is sent for it.
        QTest::newRow("none") << QList<double>{} << QStringList{} << 0;
        QTest::newRow("one") << QList<double>{7} << QStringList{"7||"} << 1;
        // 0.1 and 1e15 must come back in plain digits, with neither a rounding tail nor an
        // exponent.
        QTest::newRow("in order, fractions and signs")
            << QList<double>{30, 2.5, -4, 10, 0.1, 1e15}
            << QStringList{"30||", "2.5||", "-4||", "10||", "0.1||", "1000000000000000||"} << 1;
        // The bad number comes last here and first in the next row. The leading 1 must not be
        // written either, so the whole list has to be checked before the insert.
        QTest::newRow("not a number") << QList<double>{1, std::nan("")} << QStringList{} << 0;
        QTest::newRow("infinite") << QList<double>{HUGE_VAL, 1} << QStringList{} << 0;
    }
    void insertsNumbersInOneStatement() {
        QFETCH(QList<double>, numbers);
        QFETCH(QStringList, rows);
        QFETCH(int, statements);
        SuiteDbFixture db;
        SessionFixture s(db);
        s.connect();
        // Written before the count is taken, so that this insert is not part of the difference.
        InsereClausulaIn(11, 9);
        const qint64 before = platform::StatementCount::of(sessionConnection());
        // all_of is true for an empty list, which sends the "none" row down the path that must not
        // throw.
        const bool finite =
            std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); });
        if (finite) {
            addNumbersToClausulaIn(10, numbers);
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::Error, addNumbersToClausulaIn(10, numbers));
        }
        // Compared before keyRows runs, as its SELECT uses the same connection.
        QCOMPARE(platform::StatementCount::of(sessionConnection()) - before, qint64(statements));
        QCOMPARE(keyRows(10), rows);
        QCOMPARE(keyRows(11), QStringList{"9||"});
    }

    // Two stations on one database: neither sees nor clears the other's key rows.
    void keyTableIsPrivateToTheSession() {
        SuiteDbFixture db;
        SessionFixture first(db);
        first.connect();
        SessionFixture second(db);
        second.connect();
        // install makes a session the one the helpers act on; both stay connected while the case
        // switches between them.
        first.install();
        InsereClausulaIn(10, 1);
        second.install();
        QCOMPARE(keyRows(10), QStringList());
        // The second session fills and clears the same key number, so the "1||" found below shows
        // that the clear did not reach the first one's row.
        InsereClausulaIn(10, 2);
        LimpaClausulaIn(10);
        first.install();
        QCOMPARE(keyRows(10), QStringList{"1||"});
        // Locals are destroyed in reverse order, so the session left installed is the one that
        // goes first.
        second.install();
    }

    void workDirectory_data() {
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("usesTemp");
        const Place nothing = [](QString&, const QString&, const QString&) {};
        // QFileDevice's flags are hexadecimal digits, not an octal mode: 0x7777 gives read, write
        // and execute to owner, user, group and others.
        const Place openToOthers = [](QString&, const QString& work, const QString&) {
            QDir().mkpath(work);
            QFile::setPermissions(work, QFileDevice::Permissions(0x7777));
        };
        // Only root may give a folder away, hence needsRoot in this row.
        const Place ofAnotherUser = [](QString&, const QString& work, const QString&) {
            QDir().mkpath(work);
            QVERIFY(::chown(QFile::encodeName(work).constData(), 65534, 65534) == 0);
        };
        const Place link = [](QString&, const QString& work, const QString& elsewhere) {
            QVERIFY(QFile::link(elsewhere, work));
        };
        const Place file = [](QString&, const QString& work, const QString&) {
            QFile made(work);
            QVERIFY(made.open(QIODevice::WriteOnly));
        };
        // Points to a sibling of the temporary folder that is not created.
        const Place noTemp = [](QString& temp, const QString&, const QString&) {
            temp = QFileInfo(temp).path() + QStringLiteral("/none");
        };
        // Two names of 130 characters each stay under the usual 255 limit for one name, so the
        // folders can be made, yet with their slashes they add 262 characters to the path.
        const Place longTemp = [](QString& temp, const QString&, const QString&) {
            temp = QFileInfo(temp).path() + u'/' + QString(130, u'x') + u'/' + QString(130, u'y');
            QVERIFY(QDir().mkpath(temp));
        };
        // clang-format off
        QTest::newRow("new folder")                             << false << nothing       << true;
        QTest::newRow("own folder open to others is tightened") << false << openToOthers  << true;
        QTest::newRow("folder of another user")                 << true  << ofAnotherUser << false;
        QTest::newRow("link in its place")                      << false << link          << false;
        QTest::newRow("file in its place")                      << false << file          << false;
        QTest::newRow("no temporary folder")                    << false << noTemp        << false;
        QTest::newRow("temporary folder path too long")         << false << longTemp      << false;
        // clang-format on
    }
    void workDirectory() {
        QFETCH(bool, needsRoot);
        QFETCH(Place, place);
        QFETCH(bool, usesTemp);
        if (currentEngine() == Engine::Server)
            QSKIP("The work directory is the station's, whatever its database: the embedded row covers it");
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs to give a folder to another user");
        QTemporaryDir root;
        QString temp = root.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        const QString work = temp + QStringLiteral("/PLONTARI");
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        // place may change temp, so the variables and the expected path are worked out after it.
        // work keeps the path under the first temporary folder.
        place(temp, work, elsewhere);
        // The variables are back in place before the comparisons, so a failed one cannot leave
        // them changed for later cases.
        const QString path =
            withEnvironment({{"TMPDIR", temp}, {"XDG_CACHE_HOME", root.filePath(QStringLiteral("cache"))}},
                            [] { return DiretorioTrabalho(); });

        // When the temporary folder will not do, the work folder goes under the user's cache and
        // has another name. Both forms end in a slash.
        const QString expected =
            usesTemp ? temp + QStringLiteral("/PLONTARI/") : root.filePath(QStringLiteral("cache/TULKO/"));
        QCOMPARE(path, expected);
        QVERIFY(QFileInfo(path).isDir());
        // The same mode is expected in each row, so a folder that was already there with wider
        // permissions must have been narrowed, not just accepted.
        QCOMPARE(modeOf(path) & 0777, mode_t(0700));
        QCOMPARE(QFileInfo(path).ownerId(), uint(::geteuid()));
    }
};

// Guiless: the cases run under a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestServerHelpers)
#include "test_serverhelpers.moc"
