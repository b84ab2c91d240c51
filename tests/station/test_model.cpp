/*
 * Checks how Nullable converts, orders and calculates, with a table whose expected results are
 * nearly all written as text. For each row, nullableRules converts the column value, sends it to a
 * parameter value and back, compares it with b in both directions, then tries the sum, the
 * difference and the conversions. The helpers turn values, orderings and raised errors into
 * strings, so a failure is just another expected result. A row whose first conversion must fail
 * ends there. A separate test looks at the message of an error.
 */
#include "platform/error.h"
#include "station/nullable.h"

#include <QPoint>
#include <QTest>

#include <functional>
#include <limits>

using station::Nullable;

// Lets a Nullable be a column of the test table. The macro has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(Nullable)

namespace {

// The kind goes in front of the text so that values which compare equal can still be told apart: 5
// gives "integer 5" and 5.0 gives "decimal 5".
QString describe(const Nullable& value) {
    if (value.isNull())
        return QStringLiteral("null");
    // "date" is what remains when the other kinds say no; it has no test of its own.
    const char* kind = value.isInteger()   ? "integer"
                       : value.isDecimal() ? "decimal"
                       : value.isText()    ? "text"
                                           : "date";
    // Both places are filled in one call, so a "%2" inside the value's text would not be replaced
    // in turn.
    return QStringLiteral("%1 %2").arg(QLatin1String(kind), value.text());
}

// What an operation gave, or "error" when it raised the system's error.
template <typename F> QString outcome(F operation) {
    try {
        // Chosen at compile time from what the operation returns: a Nullable is described,
        // anything else must already convert to QString. Only platform::Error becomes "error";
        // another exception leaves this function.
        if constexpr (std::is_same_v<decltype(operation()), Nullable>)
            return describe(operation());
        else
            return operation();
    } catch (const platform::Error&) {
        return QStringLiteral("error");
    }
}

// a against b through every operator, so that a single inconsistent operator shows.
QString orderOf(const Nullable& a, const Nullable& b) {
    QString order = a == b ? "=" : a < b ? "<" : a > b ? ">" : "unordered";
    // The three operators not yet asked must agree with the order found. For "<" that means != and
    // <= hold and >= does not; for "unordered" only != may hold.
    const bool consistent = (a != b) == (order != "=") && (a <= b) == (order == "=" || order == "<") &&
                            (a >= b) == (order == "=" || order == ">");
    // The suffix matches no expected order, so the row fails and shows which order was found.
    return consistent ? order : order + " (inconsistent)";
}

QString reversed(const QString& order) {
    return order == "<" ? ">" : order == ">" ? "<" : order;
}

} // namespace

// Qt Test runs the private slots; nullableRules runs once per row of the slot with the same name
// and the _data suffix.
class TestModel : public QObject {
    Q_OBJECT

private slots:
    // The value rules of the station's records. The left value comes from a query column, so each row also
    // checks the conversion from what the database layer hands over and back to a parameter value.
    void nullableRules_data() {
        // Each row must give its values in the order of these columns, so b comes before the
        // expected text of a.
        QTest::addColumn<QVariant>("column"); // a, as the query delivered it
        QTest::addColumn<Nullable>("b");
        QTest::addColumn<QString>("a");       // kind and display text of a, or "error"
        QTest::addColumn<QString>("order");   // a against b
        QTest::addColumn<QString>("sum");     // a + b
        QTest::addColumn<QString>("diff");    // a - b
        QTest::addColumn<QString>("number");  // a as a number for a parameter
        QTest::addColumn<QString>("integer"); // a as a whole number for a parameter
        QTest::addColumn<QString>("param");   // a as a text for a parameter

        const Nullable null;
        const QDate day(2025, 6, 25);
        const qint64 top = std::numeric_limits<qint64>::max();

        // clang-format off
        //            tag                                column                 b                a                    order  sum             diff              number    integer   param
        QTest::newRow("two nulls")                       << QVariant()          << null          << "null"            << "=" << "null"          << "null"         << "error" << "error" << "error";
        // To Qt this variant is valid, since it has a type, yet null; testing only for validity
        // would miss it.
        QTest::newRow("typed null column")               << QVariant(QMetaType::fromType<QString>()) << null << "null" << "=" << "null"    << "null"         << "error" << "error" << "error";
        QTest::newRow("null below a number")             << QVariant()          << Nullable(5)   << "null"            << "<" << "null"          << "null"         << "error" << "error" << "error";
        QTest::newRow("null below zero")                 << QVariant()          << Nullable(0)   << "null"            << "<" << "null"          << "null"         << "error" << "error" << "error";
        QTest::newRow("null below a negative number")    << QVariant()          << Nullable(-1e9)<< "null"            << "<" << "null"          << "null"         << "error" << "error" << "error";
        QTest::newRow("null below the empty text")       << QVariant()          << Nullable("")  << "null"            << "<" << "null"          << "null"         << "error" << "error" << "error";
        QTest::newRow("null below a date")               << QVariant()          << Nullable(day) << "null"            << "<" << "null"          << "null"         << "error" << "error" << "error";
        QTest::newRow("number above null")               << QVariant(24)        << null          << "integer 24"      << ">" << "null"          << "null"         << "24"    << "24"    << "24";
        QTest::newRow("whole numbers")                   << QVariant(5)         << Nullable(3)   << "integer 5"       << ">" << "integer 8"     << "integer 2"    << "5"     << "5"     << "5";
        QTest::newRow("64-bit column")                   << QVariant(qlonglong(7)) << Nullable(7) << "integer 7"      << "=" << "integer 14"    << "integer 0"    << "7"     << "7"     << "7";
        QTest::newRow("whole and decimal equal")         << QVariant(5)         << Nullable(5.0) << "integer 5"       << "=" << "decimal 10"    << "decimal 0"    << "5"     << "5"     << "5";
        QTest::newRow("whole decimal shows no fraction") << QVariant(5.0)       << Nullable(5)   << "decimal 5"       << "=" << "decimal 10"    << "decimal 0"    << "5"     << "5"     << "5";
        // Together with the next row this fixes the rounding: 2.5 gives 2 and 3.5 gives 4, which
        // neither cutting off nor rounding halves up would do.
        QTest::newRow("decimal shows plainly")           << QVariant(2.5)       << Nullable(2)   << "decimal 2.5"     << ">" << "decimal 4.5"   << "decimal 0.5"  << "2.5"   << "2"     << "2.5";
        QTest::newRow("half rounds to even")             << QVariant(3.5)       << Nullable(3.5) << "decimal 3.5"     << "=" << "decimal 7"     << "decimal 0"    << "3.5"   << "4"     << "3.5";
        // In binary, 10.9 - 11 is about -0.0999999999999996, so the display text has to round to
        // show -0.1.
        QTest::newRow("months with a fraction")          << QVariant(10.9)      << Nullable(11)  << "decimal 10.9"    << "<" << "decimal 21.9"  << "decimal -0.1" << "10.9"  << "11"    << "10.9";
        QTest::newRow("negative zero")                   << QVariant(-0.0)      << Nullable(0)   << "decimal 0"       << "=" << "decimal 0"     << "decimal 0"    << "0"     << "0"     << "0";
        // The integer conversion refuses this value although it is whole and fits 64 bits: its
        // range is narrower than the stored one.
        QTest::newRow("large number without exponent")   << QVariant(123456789012.0) << Nullable(1) << "decimal 123456789012" << ">" << "decimal 123456789013" << "decimal 123456789011" << "123456789012" << "error" << "123456789012";
        // top + 1 does not fit a qint64, so the sum moves to decimal, while top - 1 stays an
        // integer. As a double, top loses its last digits; as a text it keeps them all.
        QTest::newRow("sum past 64 bits turns decimal")  << QVariant(top)       << Nullable(1)   << "integer 9223372036854775807" << ">" << "decimal 9.22337203685478e+18" << "integer 9223372036854775806" << "9223372036854776000" << "error" << "9223372036854775807";
        QTest::newRow("Boolean column")                  << QVariant(true)      << Nullable(1)   << "integer 1"       << "=" << "integer 2"     << "integer 0"    << "1"     << "1"     << "1";
        QTest::newRow("texts exactly")                   << QVariant("SB")      << Nullable("SB")<< "text SB"         << "=" << "error"         << "error"        << "error" << "error" << "SB";
        QTest::newRow("texts differ by case")            << QVariant("sb")      << Nullable("SB")<< "text sb"         << ">" << "error"         << "error"        << "error" << "error" << "sb";
        QTest::newRow("texts differ by a blank")         << QVariant("SB ")     << Nullable("SB")<< "text SB "        << ">" << "error"         << "error"        << "error" << "error" << "SB ";
        // Two texts compare by character, "0" before "2", but are added as numbers: 2 + 2 gives 4.
        QTest::newRow("numeric texts compare as texts")  << QVariant("02")      << Nullable("2") << "text 02"         << "<" << "integer 4"     << "integer 0"    << "2"     << "2"     << "02";
        QTest::newRow("empty text is not null")          << QVariant("")        << null          << "text "           << ">" << "null"          << "null"         << "error" << "error" << "";
        QTest::newRow("typed code equals loaded code")   << QVariant("2")       << Nullable(2)   << "text 2"          << "=" << "integer 4"     << "integer 0"    << "2"     << "2"     << "2";
        // The blanks are ignored for comparing and calculating but stay in the text.
        QTest::newRow("typed code with blanks")          << QVariant(" 3 ")     << Nullable(3)   << "text  3 "        << "=" << "integer 6"     << "integer 0"    << "3"     << "3"     << " 3 ";
        QTest::newRow("typed code below loaded code")    << QVariant("1")       << Nullable(2)   << "text 1"          << "<" << "integer 3"     << "integer -1"   << "1"     << "1"     << "1";
        QTest::newRow("typed decimal with a comma")      << QVariant("2,5")     << Nullable(2.5) << "text 2,5"        << "=" << "decimal 5"     << "decimal 0"    << "2.5"   << "2"     << "2,5";
        QTest::newRow("letters against a number")        << QVariant("abc")     << Nullable(2)   << "text abc"        << ">" << "error"         << "error"        << "error" << "error" << "abc";
        // Read as a number, "1e3" would equal 1000; as a plain text it sorts above any number
        // here, like "abc".
        QTest::newRow("exponent is not a typed number")  << QVariant("1e3")     << Nullable(1000)<< "text 1e3"        << ">" << "error"         << "error"        << "error" << "error" << "1e3";
        QTest::newRow("nan is not a typed number")       << QVariant("nan")     << Nullable(0)   << "text nan"        << ">" << "error"         << "error"        << "error" << "error" << "nan";
        QTest::newRow("dates by value")                  << QVariant(day)       << Nullable(day.addDays(1)) << "date 25/06/2025" << "<" << "error" << "error" << "error" << "error" << "25/06/2025";
        QTest::newRow("date with a time of day")         << QVariant(QDateTime(day, QTime(13, 5, 7))) << Nullable(day) << "date 25/06/2025 13:05:07" << ">" << "error" << "error" << "error" << "error" << "25/06/2025 13:05:07";
        // The conversion itself raises the error, so the remaining expectations are never read and
        // stay empty.
        QTest::newRow("unsupported column kind")         << QVariant(QPoint(1, 2)) << null       << "error"           << ""  << ""              << ""             << ""      << ""      << "";
        // clang-format on
    }
    void nullableRules() {
        QFETCH(QVariant, column);
        QFETCH(Nullable, b);
        QFETCH(QString, a);

        QCOMPARE(outcome([&] { return Nullable::fromVariant(column); }), a);
        // No value exists to go on with.
        if (a == "error")
            return;
        const Nullable value = Nullable::fromVariant(column);
        QCOMPARE(describe(Nullable::fromVariant(value.toVariant())), a); // back to a parameter, kind kept
        // Only a null may become an invalid variant; an empty text must give a valid one.
        QCOMPARE(value.toVariant().isValid(), !value.isNull());

        QFETCH(QString, order);
        QCOMPARE(orderOf(value, b), order);
        // Swapping the operands catches a comparison that treats its left and right kinds
        // differently.
        QCOMPARE(orderOf(b, value), reversed(order));
        QTEST(outcome([&] { return value + b; }), "sum");
        QTEST(outcome([&] { return value - b; }), "diff");
        // Shortest digits that read back as the same double, without an exponent.
        QTEST(outcome([&] { return QString::number(value.toNumber(), 'f', QLocale::FloatingPointShortest); }),
              "number");
        QTEST(outcome([&] { return QString::number(value.toInteger()); }), "integer");
        QTEST(outcome([&] { return value.toText(); }), "param");
    }

    void conversionErrorsSayWhy() {
        try {
            (void)Nullable().toNumber();
            // Reached only if toNumber raised nothing.
            QFAIL("a null converted to a number");
        } catch (const platform::Error& error) {
            // Only this word is required, so the rest of the message may change.
            QVERIFY2(error.message().contains("vazio"), qPrintable(error.message()));
        }
    }
};

// Needs no display, as only a core application is created.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
