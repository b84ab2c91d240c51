/*
 * Checks how module::parameterValue finds a name's value in a multi-line text, with one table row
 * per rule. Qt Test calls lookup once for each row that lookup_data adds, passing the row's text,
 * name and expected value through the named columns. The rows share no changing state, so one can
 * be added without affecting the others.
 */
#include "module/parametertext.h"

#include <QTest>

// The host's connection text: NAME=value lines.
class TestParameterText : public QObject {
    Q_OBJECT

private slots:
    void lookup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        const QString host = QStringLiteral("SERVER NAME=PLANTA\r\nUSER NAME=op\r\nPASSWORD=s3=cr=t\r\n");
        // clang-format off
        QTest::newRow("CR LF lines") << host << "USER NAME" << "op";
        QTest::newRow("name in any letter case") << host << "server name" << "PLANTA";
        QTest::newRow("\"=\" in the value arrives whole") << host << "PASSWORD" << "s3=cr=t";
        QTest::newRow("missing name is empty") << host << "DEFAULT COMPANY" << "";
        QTest::newRow("blank before \"=\" does not match") << "SERVER NAME =X\r\n" << "SERVER NAME" << "";
        QTest::newRow("blank after \"=\" stays in the value")
            << "SERVER NAME= X \r\n" << "SERVER NAME" << " X ";
        QTest::newRow("leading blank does not match") << " USER NAME=x" << "USER NAME" << "";
        QTest::newRow("first match wins") << "user name=a\r\nUSER NAME=b" << "USER NAME" << "a";
        QTest::newRow("lone CR ends a line") << "A=1\rB=2\rC=3" << "B" << "2";
        QTest::newRow("lone LF ends a line") << "A=1\nB=2\nC=3" << "C" << "3";
        // The lines are "A=1", an empty one and "B=2"; the empty one must not stop the search.
        QTest::newRow("LF CR is two line ends") << "A=1\n\rB=2" << "B" << "2";
        QTest::newRow("line without \"=\" is skipped")
            << "SERVER NAME\r\nSERVER NAME=Y" << "SERVER NAME" << "Y";
        // An empty value still counts as the first match, so the later "late" must not be
        // returned.
        QTest::newRow("empty value") << "PASSWORD=\r\nPASSWORD=late" << "PASSWORD" << "";
        QTest::newRow("empty text") << "" << "PASSWORD" << "";
        QTest::newRow("accented name, any case") << "CÓDIGO=7" << "código" << "7";
        // The longer name comes first on purpose: a prefix comparison would stop there and not
        // reach "y".
        QTest::newRow("name is not a prefix") << "USER NAMES=x\r\nUSER NAME=y" << "USER NAME" << "y";
        // clang-format on
    }
    void lookup() {
        // These names and types must match the columns added in lookup_data; a mismatch shows only
        // at run time.
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // A null QString equals an empty one here, so rows expecting "" accept either.
        QCOMPARE(module::parameterValue(text, name), value);
    }
};

QTEST_GUILESS_MAIN(TestParameterText)
#include "test_parametertext.moc"
