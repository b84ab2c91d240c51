/*
 * Runs the cronologia-report program as a child process and judges it from outside, by its exit
 * code, its two output streams and the files it leaves in a temporary folder. Qt Test calls init
 * before each case to build a database, a settings file and an empty home, and cleanup deletes
 * them afterwards. report() turns these into the child's environment, while login() and day()
 * supply the two halves of its command line. A good run has its PDF turned back into text and
 * searched for the planted figures; a bad one must exit with 1, explain itself and leave an
 * earlier report untouched.
 */
#include "support/engine.h"
#include "support/reportplant.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// Each name follows the PDF's base name in an image beside it: dia.pdf comes with dia-ritmo.png.
// The list's size also sets how many files a good run may leave, so a chart added to the program
// has to be added here.
const QStringList kCharts{QStringLiteral("classes-dia"),
                          QStringLiteral("classes-lote"),
                          QStringLiteral("desclassificacoes-motivo"),
                          QStringLiteral("desclassificacoes-destino"),
                          QStringLiteral("alteradas-lote"),
                          QStringLiteral("ritmo")};

struct Run {
    // A run that never finished keeps this value, which matches neither the 0 nor the 1 the tests
    // ask for.
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// cronologia-report as a supervisor runs it: the password in the environment, the module's settings file
// for the driver and the role; the PDF's text carries the day's figures; bad input is told and leaves no
// file behind.
class TestReport : public QObject {
    Q_OBJECT

    SuiteDbFixture* db_ = nullptr;
    // Made by init after the database it describes, and deleted before it.
    ModuleSettingsFile* settings_ = nullptr;
    QTemporaryDir* home_ = nullptr;

    // The program run in a folder, with a password in its environment or none.
    Run report(const QStringList& arguments, const QString& folder,
               const std::optional<QString>& password) const {
        QProcess process;
        // Starts from the environment of the test itself, so the child still finds its libraries
        // and tools; the lines below replace only what would let the machine's own setup in.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CRONOLOGIA_CONFIG"), settings_->path());
        // No host settings file of the machine's user reaches the run.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_->path());
        // In a build with AddressSanitizer, a leak report at exit would change the exit code and
        // add text to the standard error, and both are checked here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // Removed before the optional insert, so a password exported in the shell that runs the
        // tests cannot reach the case that wants none.
        env.remove(QStringLiteral("CRONOLOGIA_PASSWORD"));
        if (password)
            env.insert(QStringLiteral("CRONOLOGIA_PASSWORD"), *password);
        process.setProcessEnvironment(env);
        // Relative --out names such as relatorio.pdf resolve against this folder, where the tests
        // look for them.
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(CRONOLOGIA_REPORT), arguments);
        // Also false when the program could not be started. The empty Run then carries -1, and
        // QProcess kills a child still running as it goes out of scope.
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The password is left out on purpose: report() hands it over by the environment alone.
    QStringList login(qint64 company = 1) const {
        return {QStringLiteral("--database"), db_->serverName(),           QStringLiteral("--user"),
                db_->credentials().user,      QStringLiteral("--company"), QString::number(company)};
    }

    static QStringList day(const QDate& date, const QString& out) {
        return {QStringLiteral("--date"), date.toString(Qt::ISODate), QStringLiteral("--out"), out};
    }

private slots:
    // These rows are global in Qt Test: the test functions run again for each engine row, with
    // their own data rows inside it.
    void initTestCase_data() { addEngineRows(); }

    void init() {
        // The order matters: the plant and the settings file are both made from the fixture, so it
        // has to exist first.
        db_ = new SuiteDbFixture;
        reportplant::build(*db_);
        settings_ = new ModuleSettingsFile(ModuleSettingsFile::iniFor(*db_));
        home_ = new QTemporaryDir;
    }
    void cleanup() {
        delete home_;
        delete settings_;
        delete db_;
    }

    void thePdfCarriesTheDaysTotals() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A missing tool fails the test instead of skipping it, so the PDF's text cannot go
        // unchecked unnoticed.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, scripts/packages.txt) is not installed");
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("dia.pdf"));

        const Run run =
            report(login() + day(reportplant::kSplitDay, pdf), out.path(), db_->credentials().password);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(pdf), qPrintable(run.out));
        for (const QString& chart : kCharts) {
            // QImage is null for a missing file as well as for one that does not decode, so one
            // check covers both.
            const QImage image(out.filePath(QStringLiteral("dia-%1.png").arg(chart)));
            QVERIFY2(!image.isNull(), qPrintable(chart));
            QCOMPARE(image.size(), QSize(1000, 500));
        }
        // Six charts and the PDF make 7 files; a leftover working file would make it 8.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), kCharts.size() + 1);

        QProcess text;
        // With -raw the text comes in the order the PDF draws it, which the strings below count
        // on: a figure on the line before its caption, a table row on one line. The lone dash
        // sends it to the standard output.
        text.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // The planted figures agree with each other: 4 classified and 1 waiting make the 5
        // carcasses, and the classes hold 2 + 1 + 1 = 4.
        const QString all = QString::fromUtf8(text.readAllStandardOutput());
        // The day in numbers, each above its meaning.
        for (const char* figure :
             {"5\ncarcaças no dia", "4\nclassificadas neste ponto", "1\naguardando classificação",
              "1\ncom a classe alterada", "2\ndesclassificadas"})
            QVERIFY2(all.contains(QString::fromUtf8(figure)), qPrintable(all));
        // The purchase orders' total: carcasses, classified, disqualified, then classes 0, 2 and 4.
        QVERIFY2(all.contains(QStringLiteral("Total 5 4 2 2 1 1")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Carcaças desclassificadas (2)")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("5001 1 11 2 EXP CRO#UE, I#D.I.A.")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Classificação de cronologia - 10/06/2025")), qPrintable(all));
    }

    // Arguments after the login; "@" in the password column is the fixture's password, empty none at all.
    void badInputIsToldAndWritesNothing_data() {
        QTest::addColumn<qint64>("company");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");                // a pattern
        const QString out = QStringLiteral("relatorio.pdf"); // in the case's folder
        const QDate date = reportplant::kSplitDay;
        // Qt Test calls a data function before init, when no fixture stands for the case, so the
        // real password cannot be read here; the test puts it in place of the mark.
        const QString fixture = QStringLiteral("@");
        QTest::newRow("unknown company")
            << qint64{7} << day(date, out) << fixture << QStringLiteral("empresa 7");
        // The planted day is 2025-06-10, so three days on gives the 2025-06-13 of the message.
        QTest::newRow("no slaughter") << qint64{1} << day(date.addDays(3), out) << fixture
                                      << QStringLiteral("company 1 has no slaughter on 2025-06-13");
        // The range ends on 2025-06-09, one day before it starts.
        QTest::newRow("range backwards")
            << qint64{1} << day(date, out) + QStringList{QStringLiteral("--to"), QStringLiteral("2025-06-09")}
            << fixture << QStringLiteral("the range runs backwards");
        // Built by hand because day() would write the date in the very form the option accepts.
        QTest::newRow("not a date") << qint64{1}
                                    << QStringList{QStringLiteral("--date"), QStringLiteral("10/06/2025"),
                                                   QStringLiteral("--out"), out}
                                    << fixture << QStringLiteral("--date takes a date as YYYY-MM-DD");
        QTest::newRow("no such folder") << qint64{1} << day(date, QStringLiteral("falta/relatorio.pdf"))
                                        << fixture << QStringLiteral("does not exist");
        QTest::newRow("folder as the file")
            << qint64{1} << day(date, QStringLiteral(".")) << fixture << QStringLiteral("names a folder");
        // Root may write the folder's entry but not make a file there: the write itself fails, at the end.
        QTest::newRow("unwritable folder")
            << qint64{1} << day(date, QStringLiteral("/proc/relatorio.pdf")) << fixture
            << QStringLiteral("cannot write /proc/relatorio|/proc/relatorio.pdf cannot be written");
        QTest::newRow("no password") << qint64{1} << day(date, out) << QString()
                                     << QStringLiteral("CRONOLOGIA_PASSWORD");
        // Either wording passes, Oracle's error code or PostgreSQL's sentence, since the engines
        // refuse a login differently.
        QTest::newRow("wrong password") << qint64{1} << day(date, out) << QStringLiteral("errada")
                                        << QStringLiteral("ORA-01017|password authentication failed");
    }

    void badInputIsToldAndWritesNothing() {
        QFETCH(qint64, company);
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // An earlier report stays as it was.
        QFile earlier(folder.filePath(QStringLiteral("relatorio.pdf")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
        earlier.close();

        // Three ways: the mark becomes the fixture's password, an empty value leaves the variable
        // unset, and other text is passed as it is.
        const Run run = report(login(company) + arguments, folder.path(),
                               password == QLatin1String("@") ? std::optional(db_->credentials().password)
                               : password.isEmpty()           ? std::nullopt
                                                              : std::optional(password));

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QLatin1String("cronologia-report: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QRegularExpression(message, QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(run.err));
        // Whatever went wrong, the message must not repeat the password the fixture uses.
        QVERIFY2(!run.err.contains(db_->credentials().password), qPrintable(run.err));
        // Hidden files are listed too, so a temporary file left under a dotted name fails the
        // case.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("relatorio.pdf")});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        // Opening the target for writing before the input is checked would already have emptied
        // it.
        QCOMPARE(earlier.readAll(), QByteArray("anterior"));
    }

    void helpDocumentsTheOptions() {
        if (currentEngine() == Engine::Server)
            QSKIP("The help needs no database");
        // Neither login nor password is given, so the help has to answer before the program asks
        // for them.
        const Run run = report({QStringLiteral("--help")}, QDir::currentPath(), std::nullopt);
        QCOMPARE(run.exitCode, 0);
        for (const char* option : {"--database", "--user", "--company", "--date", "--to", "--out", "--demo",
                                   "CRONOLOGIA_PASSWORD", "CRONOLOGIA_CONFIG", "ritmo.png"})
            QVERIFY2(run.out.contains(QLatin1String(option)), option);
    }
};

// A QCoreApplication is enough: no widget is made here, and QImage loads files without a GUI
// application.
QTEST_GUILESS_MAIN(TestReport)
#include "test_report.moc"
