// The statement text of the search dialogs: the predicate for callers, the bound search condition and
// the editing of the search and sort sections.
#include "forms/pesquisasql.h"
#include "platform/error.h"

#include <QTest>

using namespace forms;

// Needs no database or window: the functions under test turn strings into strings or edit a list
// of lines. The exact text is compared, so a lost trailing blank or a changed quote fails a row.
class TestPesquisaSql : public QObject {
    Q_OBJECT

private slots:
    void predicado_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("contendo") << "Contendo" << "silva" << "LIKE '%silva%' ";
        QTest::newRow("iniciado") << "Iniciado" << "silva" << "LIKE 'silva%' ";
        QTest::newRow("finalizado") << "Finalizado" << "silva" << "LIKE '%silva' ";
        // A comparison operator goes in front of the value as it stands, and the value is quoted
        // even when it is a number: <= with 10 gives <= '10'.
        QTest::newRow("comparison") << "<=" << "10" << "<= '10' ";
        // Blanks, tabs and line ends around the value are dropped, and the apostrophe inside is
        // doubled so that it does not end the SQL literal.
        QTest::newRow("quote doubled, trimmed") << "=" << " \tD'Ávila\r\n" << "= 'D''Ávila' ";
        QTest::newRow("empty") << "Contendo" << "" << "LIKE '%%' ";
        // clang-format on
    }
    void predicado() {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, expected);
        QCOMPARE(Predicado(operador, valor), expected);
    }

    void searchConditionIsBound_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        // The enum travels through the table as an int, which needs no registration with Qt's type
        // system; the test casts it back.
        const int upper = static_cast<int>(LetterCase::Upper);
        // clang-format off
        QTest::newRow("contendo") << "Contendo"
                                  << "silva" << upper
                                  << "WHERE Upper(\"NO\"\"ME\") LIKE :PESQUISA ESCAPE '\\' "
                                  << "%SILVA%";
        // Column and value must be folded the same way, or the comparison would miss: Lower() goes
        // with josé, the accented letter included.
        QTest::newRow("iniciado, lower") << "Iniciado"
                                         << "JOSÉ" << static_cast<int>(LetterCase::Lower)
                                         << "WHERE Lower(\"NO\"\"ME\") LIKE :PESQUISA ESCAPE '\\' "
                                         << "josé%";
        // Without folding the column stands bare and the value keeps its own letters.
        QTest::newRow("finalizado, identical") << "Finalizado"
                                               << "Silva" << static_cast<int>(LetterCase::Identical)
                                               << "WHERE \"NO\"\"ME\" LIKE :PESQUISA ESCAPE '\\' "
                                               << "%Silva";
        QTest::newRow("wildcards literal")
            << "Contendo"
            << " 100%_a\\b' " << upper << "WHERE Upper(\"NO\"\"ME\") LIKE :PESQUISA ESCAPE '\\' "
            << "%100\\%\\_A\\\\B'%";
        // A comparison has no pattern, hence no ESCAPE and no added %. The quotes typed by the
        // operator stay in the bound value and cannot alter the statement.
        QTest::newRow("comparison")
            << "<>" << "x' OR '1'='1" << upper << "WHERE Upper(\"NO\"\"ME\") <> :PESQUISA " << "X' OR '1'='1";
        // clang-format on
    }
    void searchConditionIsBound() {
        QFETCH(QString, operador);
        QFETCH(QString, text);
        QFETCH(int, rule);
        QFETCH(QString, line);
        QFETCH(QString, value);
        // The quote inside the field name has to come out doubled in the line, as "NO""ME", to
        // remain one identifier.
        const Condition c =
            searchCondition(QStringLiteral("NO\"ME"), operador, text, static_cast<LetterCase>(rule));
        QCOMPARE(c.line, line);
        QCOMPARE(c.value, value);
    }

    void searchConditionNeedsFieldAndOperator() {
        QVERIFY_THROWS_EXCEPTION(
            platform::Error, searchCondition(QString(), QStringLiteral("Contendo"), {}, LetterCase::Upper));
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 searchCondition(QStringLiteral("NOME"), QString(), {}, LetterCase::Upper));
        // LIKE is valid SQL but not an accepted operator name, so it is refused instead of being
        // copied into the statement.
        QVERIFY_THROWS_EXCEPTION(
            platform::Error,
            searchCondition(QStringLiteral("NOME"), QStringLiteral("LIKE"), {}, LetterCase::Upper));
    }

    // A search replaces only its own condition; a sort only its own ordering.
    void sectionsKeepEachOther() {
        // Each marker is a line of its own that opens a section; both sections start empty here.
        QStringList lines{"SELECT * FROM (", "SELECT 1 X FROM DUAL", ")", whereMarker, orderMarker};
        replaceCondition(lines, "WHERE a");
        replaceOrder(lines, "X", platform::Dialect::Oracle);
        replaceCondition(lines, "WHERE b");
        QCOMPARE(lines, (QStringList{"SELECT * FROM (", "SELECT 1 X FROM DUAL", ")", whereMarker, "WHERE b",
                                     orderMarker, "ORDER BY \"X\""}));
        replaceOrder(lines, "A\"B", platform::Dialect::Oracle);
        // Index 4 is the condition, after three query lines and the marker at index 3.
        QCOMPARE(lines.mid(4), (QStringList{"WHERE b", orderMarker, "ORDER BY \"A\"\"B\""}));
        // The embedded database puts empty values first unless told.
        replaceOrder(lines, "X", platform::Dialect::SQLite);
        // Oracle sorts nulls last in ascending order by itself, so only the SQLite text says so.
        QCOMPARE(lines.mid(5), (QStringList{orderMarker, "ORDER BY \"X\" NULLS LAST"}));
    }

    // A field name that carries a marker's text stays inside its own section.
    void markerTextInsideANameIsNotAMarker() {
        QStringList lines{"SELECT * FROM (", "S", ")", whereMarker, orderMarker};
        // The ORDER BY line now contains the WHERE marker's text. The next search must still put
        // its condition right after the real marker line, at index 4.
        replaceOrder(lines, whereMarker, platform::Dialect::Oracle);
        replaceCondition(lines, "WHERE b");
        QCOMPARE(lines, (QStringList{"SELECT * FROM (", "S", ")", whereMarker, "WHERE b", orderMarker,
                                     "ORDER BY \"/* Clausula WHERE */\""}));
    }
};

// Only strings are handled, so a core application without a window system is enough.
QTEST_GUILESS_MAIN(TestPesquisaSql)
#include "test_pesquisasql.moc"
