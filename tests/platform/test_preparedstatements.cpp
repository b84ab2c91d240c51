/*
 * Checks that prepared statements are kept per connection and reused by SQL text, and that keeping
 * them causes no harm: no open snapshot, no reuse after a failure or a reopen, no growth past a
 * bound. Each test builds its own TwoConnections, which opens one SQLite file twice, and runs SQL
 * through Query. The effects are then read from PreparedStatements::count and from the rows seen
 * on either connection.
 */
#include "platform/error.h"
#include "platform/preparedstatements.h"
#include "platform/query.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// A WAL database file on two connections, as two stations have it.
class TwoConnections {
public:
    // Leaves one row in T, from which the tests count. WAL mode is stored in the database file, so
    // setting it on the first connection covers the second.
    TwoConnections() {
        const QString path = dir.filePath(QStringLiteral("t.db"));
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (!db.open())
                throw Error(QStringLiteral("cannot open the test database"));
        }
        run(a(), QStringLiteral("PRAGMA journal_mode=WAL"));
        run(a(), QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NOME TEXT NOT NULL)"));
        run(a(), QStringLiteral("INSERT INTO T VALUES (1, 'um')"));
    }
    // A connection must be closed and no handle to it left before removeDatabase, so tests declare
    // their handles after this object. The directory, a member, is deleted only after this body
    // has closed the file.
    ~TwoConnections() {
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    // Passing false keeps the lookup from opening a closed connection by itself.
    static QSqlDatabase a() { return QSqlDatabase::database(QStringLiteral("a"), false); }
    static QSqlDatabase b() { return QSqlDatabase::database(QStringLiteral("b"), false); }

    static void run(const QSqlDatabase& db, const QString& sql) {
        Query q(db);
        q.setSql(sql);
        q.execute();
    }
    static int count(const QSqlDatabase& db) {
        Query q(db);
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM T"));
        q.open();
        return q.asInteger(QStringLiteral("N"));
    }

private:
    QTemporaryDir dir;
};

} // namespace

class TestPreparedStatements : public QObject {
    Q_OBJECT

private slots:
    void queriesOfOneTextShareOneStatement() {
        TwoConnections dbs;
        // The setup has already run statements through Query on this connection, so the test
        // measures growth instead of assuming zero.
        const int before = PreparedStatements::count(TwoConnections::a());
        for (int id = 2; id <= 4; ++id) {
            Query insert(TwoConnections::a()); // a new query object each time, as the station's helpers do
            insert.setSql(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"));
            insert.setParam(QStringLiteral("ID"), ParamType::Integer, id);
            insert.setParam(QStringLiteral("NOME"), ParamType::Text, QStringLiteral("n%1").arg(id));
            insert.execute();
            QCOMPARE(insert.rowsAffected(), 1);
        }
        QCOMPARE(TwoConnections::count(TwoConnections::a()), 4);
        // Three inserts and one count ran. With one statement per query object the growth would be
        // 4.
        QCOMPARE(PreparedStatements::count(TwoConnections::a()), before + 2); // the insert and the count
        QCOMPARE(PreparedStatements::count(TwoConnections::b()), 0);          // each connection its own
    }

    void aKeptReadLeavesNoSnapshotOpen() {
        TwoConnections dbs;
        QCOMPARE(TwoConnections::count(TwoConnections::a()), 1);
        TwoConnections::run(TwoConnections::b(), QStringLiteral("INSERT INTO T VALUES (2, 'dois')"));
        // In WAL mode a reader that was never reset keeps seeing the data as of its start, so a
        // kept statement left active would still report 1.
        QCOMPARE(TwoConnections::count(TwoConnections::a()), 2); // not the snapshot of its first run

        // A reader still holding the log would keep the checkpoint from truncating it.
        Query checkpoint(TwoConnections::b());
        checkpoint.setSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        checkpoint.open();
        QCOMPARE(checkpoint.asInteger(QStringLiteral("busy")), 0);
    }

    void aFailedStatementIsPreparedAnew() {
        TwoConnections dbs;
        Query insert(TwoConnections::a());
        insert.setSql(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"));
        insert.setParam(QStringLiteral("ID"), ParamType::Integer, 2);
        insert.setParam(QStringLiteral("NOME"), ParamType::Text, QStringLiteral("x"));
        insert.execute();
        const int kept = PreparedStatements::count(TwoConnections::a());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, insert.execute()); // the key is taken now
        // The failing statement is dropped from the kept ones rather than reused.
        QCOMPARE(PreparedStatements::count(TwoConnections::a()), kept - 1);
        // The same query object must recover, with NOME still set from before. Rows 1, 2 and 5
        // make the final 3.
        insert.setParam(QStringLiteral("ID"), ParamType::Integer, 5);
        insert.execute();
        QCOMPARE(TwoConnections::count(TwoConnections::a()), 3);
    }

    void aReopenedConnectionPreparesAgain() {
        TwoConnections dbs;
        QSqlDatabase a = TwoConnections::a();
        QCOMPARE(TwoConnections::count(a), 1);
        a.close(); // the driver finalizes what it had prepared
        QVERIFY(a.open());
        // The text is the same as before the close, so a lookup by text alone would find the
        // finalized statement.
        QCOMPARE(TwoConnections::count(a), 1);
    }

    void theOldestGoPastTheBound() {
        TwoConnections dbs;
        const QSqlDatabase a = TwoConnections::a();
        // Every number gives a different text, so each round needs a new statement and the last 20
        // at least must push others out.
        for (int i = 0; i < PreparedStatements::kCapacity + 20; ++i) {
            Query q(a);
            q.setSql(QStringLiteral("SELECT %1 AS N").arg(i)); // texts as a search builds them
            q.open();
            QCOMPARE(q.asInteger(QStringLiteral("N")), i);
        }
        QCOMPARE(PreparedStatements::count(a), PreparedStatements::kCapacity);
    }
};

QTEST_GUILESS_MAIN(TestPreparedStatements)
#include "test_preparedstatements.moc"
