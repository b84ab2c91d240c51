/*
 * Checks the query layer on an in-memory SQLite database: rewriting named parameters to positional
 * ones, typed reading by column name, error reporting, batch runs and the mapping of column types.
 * initTestCase opens one connection and fills table T once, and the tests that need a database
 * share it. Several of them rely on T having exactly three rows, so a test that writes has to use
 * a table of its own, as the batch test does.
 */
#include "platform/error.h"
#include "platform/query.h"
#include "platform/statementcount.h"
#include "platform/typemapping.h"

#include <QSqlDatabase>
#include <QTest>

using namespace platform;

class TestQuery : public QObject {
    Q_OBJECT

    QSqlDatabase db;

private slots:
    void initTestCase() {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("q"));
        // The data lives only as long as this connection stays open, which is why it is held in a
        // member for the whole run.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        Query q(db);
        q.setSql(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME TEXT, VALOR REAL, DATA TEXT)"));
        q.execute();
        // The rows are chosen for later tests: row 2 has NULLs, row 3 a whole number in a REAL
        // column, a non-ASCII name and a date with a time.
        q.setSql(QStringLiteral("INSERT INTO T VALUES (1, 'um', 1.5, '2025-06-25'), (2, 'dois', NULL, NULL), "
                                "(3, 'três', 3, '2025-06-25 10:11:12')"));
        q.execute();
        QCOMPARE(q.rowsAffected(), 3);
    }

    void positionalParameters_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("occurrences");
        // clang-format off
        QTest::newRow("plain") << "a = :x and b = :Y" << "a = ? and b = ?" << QStringList{"X", "Y"};
        // A name used twice gives two entries, in the order of the question marks, because each
        // mark needs its own value. Names are put in upper case, so :id and :ID are the same
        // parameter.
        QTest::newRow("twice, any case")
            << "decode(:id, 0, c, :ID)" << "decode(?, 0, c, ?)" << QStringList{"ID", "ID"};
        QTest::newRow("inside literal") << ":TIPO = 'E:X'" << "? = 'E:X'" << QStringList{"TIPO"};
        // The doubled quote does not end the literal, so :no is still inside it and stays as text.
        QTest::newRow("quoted literal") << "'it''s :no' || :yes" << "'it''s :no' || ?" << QStringList{"YES"};
        // A line comment ends at the line break, so the parameter on the next line counts again.
        QTest::newRow("comment") << "/* :no */ -- :no\n:yes" << "/* :no */ -- :no\n?" << QStringList{"YES"};
        QTest::newRow("identifier") << "\":no\" = :yes" << "\":no\" = ?" << QStringList{"YES"};
        // Two colons are a cast, not a parameter named INT.
        QTest::newRow("double colon") << "x::int" << "x::int" << QStringList{};
        QTest::newRow("hash in name") << ":a#b" << "?" << QStringList{"A#B"};
        // clang-format on
    }
    void positionalParameters() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, occurrences);
        const PositionalSql p = toPositional(sql);
        QCOMPARE(p.text, text);
        QCOMPARE(p.occurrences, occurrences);
    }

    void readsByNameWithTypes() {
        Query q(db);
        // The list is joined into one statement with some separation between its items; otherwise
        // "data" and "FROM" would run together.
        q.setSql(QStringList{QStringLiteral("SELECT id, nome, valor, data"),
                             QStringLiteral("FROM T WHERE id >= :ID")});
        // The name is given in lower case although the SQL has :ID. Columns below are likewise
        // read in a different letter case than selected.
        q.setParam(QStringLiteral("id"), ParamType::Decimal, 2);
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.asInteger(QStringLiteral("ID")), 2);
        QVERIFY(q.isNull(QStringLiteral("Valor")));
        // A NULL reads as zero, so only isNull can tell it from a real 0.
        QCOMPARE(q.asFloat(QStringLiteral("VALOR")), 0.0);
        q.next();
        QCOMPARE(q.asString(QStringLiteral("NOME")), QStringLiteral("três"));
        // The column holds 3.0, but a whole number becomes text without a decimal part.
        QCOMPARE(q.asString(QStringLiteral("VALOR")), QStringLiteral("3"));
        QCOMPARE(q.asDateTime(QStringLiteral("DATA")), QDateTime(QDate(2025, 6, 25), QTime(10, 11, 12)));
        q.next();
        // Rows 2 and 3 were selected and open already stands on the first, so the second next goes
        // past the end.
        QVERIFY(q.eof());
        QVERIFY_THROWS_EXCEPTION(Error, q.value(QStringLiteral("NOPE")));
    }

    void emptyTextIsNull() {
        Query q(db);
        // The condition does not depend on the row: bound as NULL it holds for all three rows,
        // while an empty string would give 0.
        q.setSql(QStringLiteral("SELECT COUNT(*) N FROM T WHERE :NOME IS NULL"));
        q.setParam(QStringLiteral("NOME"), ParamType::Text, QString());
        q.open();
        QCOMPARE(q.asInteger(QStringLiteral("N")), 3);
    }

    void locateAndRefill() {
        Query q(db);
        q.setSql(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
        q.open();
        // The search compares by number, so the floating-point 3.0 finds the integer 3.
        QVERIFY(q.locate(QStringLiteral("id"), 3.0));
        QCOMPARE(q.asString(QStringLiteral("NOME")), QStringLiteral("três"));
        QVERIFY(!q.locate(QStringLiteral("ID"), 9));
        // The position counts from zero, so the row with ID 3 is at 2. The failed search for 9 has
        // not moved it.
        QCOMPARE(q.recNo(), 2);
        q.open(); // the same prepared statement runs again
        // Running again replaces the earlier rows; adding to them would give 6.
        QCOMPARE(q.recordCount(), 3);
    }

    void errorsCarryTheDriverMessage() {
        Query q(db);
        q.setSql(QStringLiteral("SELECT * FROM NAO_EXISTE"));
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("no such table")), qPrintable(e.message()));
        }
        q.setSql(QStringLiteral("SELECT :A"));
        // A name that does not occur in the SQL is refused at once, when it is set.
        QVERIFY_THROWS_EXCEPTION(Error, q.setParam(QStringLiteral("B"), ParamType::Text, 1));
        // A value that does not fit its type is accepted here and refused only when the query is
        // opened, before any result exists.
        q.setParam(QStringLiteral("A"), ParamType::Decimal, QStringLiteral("12x"));
        QVERIFY_THROWS_EXCEPTION(Error, q.open());
    }

    // One parameter takes a list, the others keep their value for every run; values are converted by the
    // declared type as for a single run. SQLite's driver runs the list row by row, and the count says so.
    void batchRunsOncePerValue() {
        Query q(db);
        // VALOR has no declared type, so SQLite stores what was bound without converting it, and
        // TYPEOF below can show the type that was sent.
        q.setSql(QStringLiteral("CREATE TABLE LOTE (CHAVE INTEGER, VALOR NOT NULL)"));
        q.execute();
        q.setSql(QStringLiteral("INSERT INTO LOTE (CHAVE, VALOR) VALUES (:CHAVE, :VALOR)"));
        q.setParam(QStringLiteral("chave"), ParamType::Integer, QStringLiteral("10"));
        const qint64 before = StatementCount::of(db);
        q.executeBatch(QStringLiteral("valor"), ParamType::Decimal, {3, QStringLiteral("2.0"), 2.5});
        QCOMPARE(StatementCount::of(db) - before, qint64(3));
        // An empty list is no error and runs nothing, so the count stays at 3.
        q.executeBatch(QStringLiteral("VALOR"), ParamType::Decimal, {});
        QCOMPARE(StatementCount::of(db) - before, qint64(3));
        // The next three calls fail at different stages: an unknown parameter and an unconvertible
        // value give an Error, while the NULL reaches the database and breaks the NOT NULL rule
        // there.
        QVERIFY_THROWS_EXCEPTION(Error, q.executeBatch(QStringLiteral("OUTRO"), ParamType::Decimal, {1}));
        QVERIFY_THROWS_EXCEPTION(Error, q.executeBatch(QStringLiteral("VALOR"), ParamType::Decimal, {"x"}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 q.executeBatch(QStringLiteral("VALOR"), ParamType::Decimal, {QVariant()}));

        q.setSql(QStringLiteral("SELECT CHAVE, VALOR, TYPEOF(VALOR) T FROM LOTE ORDER BY ROWID"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.asString(QStringLiteral("CHAVE")) + u' ' + q.asString(QStringLiteral("VALOR")) + u' ' +
                        q.asString(QStringLiteral("T"));
        // A decimal without a fraction is bound as an integer, so "2.0" arrives as 2, and only 2.5
        // as a real. Three rows also show that the failed batches left none behind.
        QCOMPARE(rows, (QStringList{"10 3 integer", "10 2 integer", "10 2.5 real"}));
    }

    void typeMapping_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("target");
        // The enums travel as int, so they need no registration as meta-types.
        auto row = [](const char* n, SourceType s, int p, int sc, TargetType t) {
            QTest::newRow(n) << int(s) << p << sc << int(t);
        };
        row("fmtbcd scale 2", SourceType::FmtBCD, 10, 2, TargetType::Double);
        // 38 is the highest precision that still becomes Double, as the row with 39 shows. Scale 0
        // stays Default whatever else fits.
        row("fmtbcd 38,38", SourceType::FmtBCD, 38, 38, TargetType::Double);
        row("fmtbcd scale 0", SourceType::FmtBCD, 10, 0, TargetType::Default);
        row("fmtbcd precision 39", SourceType::FmtBCD, 39, 2, TargetType::Default);
        // With scale 0 the target grows with the digits: up to 2 fit Int8, 3 and 4 need Int16, 5
        // to 8 Int32. The rows sit on both sides of each step. Nine digits go to Default, although
        // 999999999 would still fit 32 bits.
        row("bcd 0", SourceType::BCD, 0, 0, TargetType::Int8);
        row("bcd 2", SourceType::BCD, 2, 0, TargetType::Int8);
        row("bcd 3", SourceType::BCD, 3, 0, TargetType::Int16);
        row("bcd 4", SourceType::BCD, 4, 0, TargetType::Int16);
        row("bcd 5", SourceType::BCD, 5, 0, TargetType::Int32);
        row("bcd 8", SourceType::BCD, 8, 0, TargetType::Int32);
        row("bcd 9", SourceType::BCD, 9, 0, TargetType::Default);
        row("bcd with scale", SourceType::BCD, 4, 1, TargetType::Default);
        // Precision and scale have no meaning here, so -1 must not disturb the mapping.
        row("datetime", SourceType::DateTime, -1, -1, TargetType::DateTimeStamp);
        row("other", SourceType::Other, 4, 0, TargetType::Default);
    }
    void typeMapping() {
        QFETCH(int, source);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(int, target);
        QCOMPARE(int(mapType(SourceType(source), precision, scale)), target);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
