/*
 * Checks the functions that turn a scanned or typed code into a value: label decoding, label
 * reading with stray blanks, trimming, and typed dates. Each slot takes its rows from its _data
 * partner and compares one call's result with the row. A refused input is an empty result, not an
 * exception; the rows write it as sequence -1 or as an invalid QDate.
 */
#include "station/codetext.h"
#include "station/labelcode.h"

#include <QTest>

// The pure parts of reading a code: the label layout, the trimming of reader packets, the typed date.
class TestCodeText : public QObject {
    Q_OBJECT

private slots:
    void labelDecoding_data() {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("sequencia"); // -1: unreadable label
        QTest::addColumn<QDate>("data");

        // The layout is four characters of sequence, then day, month and year: 0123 25 06 2025.
        QTest::newRow("sequence 123, 25 June 2025") << "012325062025" << 123 << QDate(2025, 6, 25);
        // Blanks count as part of the four-character sequence, so the day still starts at the
        // fifth character.
        QTest::newRow("blanks before the sequence") << "  1225062025" << 12 << QDate(2025, 6, 25);
        QTest::newRow("blanks after the sequence") << "12  25062025" << 12 << QDate(2025, 6, 25);
        QTest::newRow("characters after the twelfth ignored")
            << "0007010120249999XYZ" << 7 << QDate(2024, 1, 1);
        // Only two characters are left for the year, and they are taken literally: year 20, not
        // 2020.
        QTest::newRow("ten characters: the year 20") << "0123250620" << 123 << QDate(20, 6, 25);
        QTest::newRow("leap day") << "000129022024" << 1 << QDate(2024, 2, 29);
        QTest::newRow("four letters") << "ABCD25062025" << -1 << QDate();
        QTest::newRow("day 32") << "012332062025" << -1 << QDate();
        QTest::newRow("month 13") << "012325132025" << -1 << QDate();
        QTest::newRow("day 0") << "012300062025" << -1 << QDate();
        QTest::newRow("29 February of a common year") << "012329022025" << -1 << QDate();
        QTest::newRow("year 0") << "012325060000" << -1 << QDate();
        // 30/12/1899 exists in the calendar but is refused all the same, so a valid QDate alone is
        // not enough.
        QTest::newRow("the zero date") << "012330121899" << -1 << QDate();
        QTest::newRow("too short for a year") << "01232506" << -1 << QDate();
        QTest::newRow("only a sequence") << "0123" << -1 << QDate();
        QTest::newRow("blank sequence") << "    25062025" << -1 << QDate();
        QTest::newRow("blanks in the day") << "0123 5062025" << -1 << QDate();
        QTest::newRow("blanks in the year") << "01232506 025" << -1 << QDate();
        // The first four characters are "-123", which a plain integer conversion would accept as a
        // negative number.
        QTest::newRow("sign in the sequence") << "-12325062025" << -1 << QDate();
        QTest::newRow("blank inside the sequence") << "1 2325062025" << -1 << QDate();
        QTest::newRow("empty") << "" << -1 << QDate();
    }
    void labelDecoding() {
        QFETCH(QString, barcode);
        QFETCH(int, sequencia);
        QFETCH(QDate, data);
        const auto decoded = station::decodificaEtiqueta(barcode);
        // Return here, since a refused label has no value for the comparisons below to read.
        if (sequencia < 0) {
            QVERIFY2(!decoded, qPrintable(barcode));
            return;
        }
        QVERIFY2(decoded, qPrintable(barcode));
        QCOMPARE(decoded->sequencia, sequencia);
        QCOMPARE(decoded->dataAbate, data);
    }

    // Labels as read, a stray blank before them included: a code whose readings with and without its
    // leading blanks name different labels is unreadable; one that reads only one way is that label.
    void labelReading_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("sequencia"); // -1: unreadable label
        QTest::addColumn<QDate>("data");

        QTest::newRow("no blank") << "001201012024" << 12 << QDate(2024, 1, 1);
        // As it stands this reads " 001" 20 10 1202, sequence 1; without the blank it reads 0012
        // 01 01 2024, sequence 12. Both are real dates, so neither reading can be preferred.
        QTest::newRow("stray blank, shifted reading another date") << " 001201012024" << -1 << QDate();
        QTest::newRow("stray blank, shifted reading another sequence") << " 012301012024" << -1 << QDate();
        // With the blanks the month would be 25, so only 0012 25 06 2025 is left.
        QTest::newRow("stray blanks, shifted reading no date")
            << "  001225062025" << 12 << QDate(2025, 6, 25);
        // Here the blanks belong to the sequence: without them the text reads 1225 06 20 25, and
        // there is no month 20.
        QTest::newRow("layout blanks, the rest too short for a label")
            << "  1225062025" << 12 << QDate(2025, 6, 25);
        // Without the blanks it would be 1010 12 02 and a year of "4", which does not count as a
        // rival reading.
        QTest::newRow("layout blanks, the rest a short date") << "   101012024" << 1 << QDate(2024, 1, 1);
        QTest::newRow("layout blanks, the rest no date") << "  12250620259999" << 12 << QDate(2025, 6, 25);
        QTest::newRow("blanks only before digits that read no way") << " 0012ABCD2024" << -1 << QDate();
    }
    void labelReading() {
        QFETCH(QString, codigo);
        QFETCH(int, sequencia);
        QFETCH(QDate, data);
        const auto lida = station::leEtiqueta(codigo);
        if (sequencia < 0) {
            QVERIFY2(!lida, qPrintable(codigo));
            return;
        }
        QVERIFY2(lida, qPrintable(codigo));
        QCOMPARE(lida->sequencia, sequencia);
        QCOMPARE(lida->dataAbate, data);
    }

    void trimming_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QString>("controlsOnly");

        // clang-format off
        QTest::newRow("plain") << "123" << "123" << "123";
        QTest::newRow("line feed left by a CR LF reader") << "\n123" << "123" << "123";
        // Removing only controls stops at the first blank from either end, so the tab and \x02
        // behind the leading blank stay. The blank after \x02 also ends the hex escape, which
        // would otherwise take in the digits.
        QTest::newRow("blanks and controls at both ends") << " \t\x02 123 \r\n" << "123" << " \t\x02 123 ";
        // The leading blanks survive in the second result because they can be part of a label's
        // sequence.
        QTest::newRow("blanks kept inside") << "\n  12 25062025\r" << "12 25062025" << "  12 25062025";
        QTest::newRow("blanks only") << "   " << "" << "   ";
        QTest::newRow("empty") << "" << "" << "";
        // clang-format on
    }
    void trimming() {
        QFETCH(QString, code);
        QFETCH(QString, trimmed);
        QFETCH(QString, controlsOnly);
        QCOMPARE(station::trimCode(code), trimmed);
        QCOMPARE(station::stripControlCharacters(code), controlsOnly);
    }

    void typedDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date

        QTest::newRow("dd/mm/yyyy") << "25/06/2025" << QDate(2025, 6, 25);
        QTest::newRow("one-digit day and month") << "5/6/2025" << QDate(2025, 6, 5);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("31 February") << "31/02/2025" << QDate();
        QTest::newRow("month 13") << "01/13/2025" << QDate();
        QTest::newRow("two-digit year, this century") << "25/06/25" << QDate(2025, 6, 25);
        // With 2026 as the reference year, 74 becomes 2074 and 76 becomes 1976, so the century
        // changes between these two rows.
        QTest::newRow("two-digit year, fifty years after") << "01/01/74" << QDate(2074, 1, 1);
        QTest::newRow("two-digit year, last century") << "01/01/76" << QDate(1976, 1, 1);
        // The year comes from the reference date, and the day is read first: 5 July, not 7 May.
        QTest::newRow("no year") << "5/7" << QDate(2026, 7, 5);
        QTest::newRow("three-digit year") << "25/06/025" << QDate();
        QTest::newRow("year before 1900") << "01/07/0225" << QDate();
        QTest::newRow("last day before 1900") << "31/12/1899" << QDate();
        QTest::newRow("first day of 1900") << "01/01/1900" << QDate(1900, 1, 1);
        QTest::newRow("other separator") << "25-06-2025" << QDate();
        QTest::newRow("letters") << "ontem" << QDate();
        QTest::newRow("time appended") << "25/06/2025 10:00" << QDate();
        // A regular expression's $ also matches before a final line feed, so this row holds the
        // parser to the whole text.
        QTest::newRow("line break after the date") << "25/06/2025\n" << QDate();
        QTest::newRow("line break after a date without year") << "5/7\n" << QDate();
    }
    void typedDate() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // The reference date is fixed so that the rows without a full year do not depend on the
        // day the test runs.
        const auto parsed = station::parseDataDigitada(text, QDate(2026, 3, 10));
        // An empty result becomes the invalid QDate that the refused rows expect.
        QCOMPARE(parsed.value_or(QDate()), date);
    }
};

QTEST_GUILESS_MAIN(TestCodeText)
#include "test_codetext.moc"
