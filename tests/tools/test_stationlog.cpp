/*
 * Tests the station log at two levels: StationLog by itself, for the form of a line, file modes,
 * rotation and folding, and then whole station and host runs whose events must reach its file. A
 * test makes a log on a temporary folder, calls install so that Qt's messages go to it, and reads
 * the file back after a flush, after the log's end or by polling. The helpers below pick lines out
 * and compare them without their time. Message handler, filter rules, umask and current folder
 * belong to the process, so what a test changes has to be put back for the next.
 */
#include "hoststation.h"
#include "logfile.h"
#include "platform/logcategories.h"
#include "station/classificacaocronologia.h"
#include "stationlog.h"
#include "support/engine.h"
#include "support/failingtrigger.h"
#include "support/filemode.h"
#include "support/pseudoterminal.h"
#include "support/roadplant.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as no lines, so the polling checks can ask before the log has
// written anything. Skipping empty parts drops the piece after the last newline, which makes the
// size the number of lines.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList logLines(const QString& folder) {
    return linesOf(folder + QStringLiteral("/cronologia-host.log"));
}

// The lines whose level, category and text (what follows the time) start with this.
QStringList linesStarting(const QStringList& lines, const QString& start) {
    // The time holds no space, so everything from the second field on is level, category and text:
    // "2026-03-04T05:06:07.089-03:00 info cronologia.session: connected" is matched from "info".
    QStringList found;
    for (const QString& line : lines)
        if (line.section(u' ', 1).startsWith(start))
            found << line;
    return found;
}

// Every message of the station's categories the process gives while it is made.
class CategoryCapture {
public:
    // Installing the handler hands back the one it replaces, kept for the destructor. The list
    // outlives a capture, so it is emptied here. While a capture stands, messages of other
    // categories are dropped, not passed on.
    CategoryCapture() : previous_(qInstallMessageHandler(take)) { captured().clear(); }
    ~CategoryCapture() { qInstallMessageHandler(previous_); }
    CategoryCapture(const CategoryCapture&) = delete;
    CategoryCapture& operator=(const CategoryCapture&) = delete;

    // Static because a Qt message handler is a plain function, with no object to keep the messages
    // in.
    static QStringList& captured() {
        static QStringList messages;
        return messages;
    }

private:
    // The category may be null and is tested first. The 11 is the length of "cronologia." with its
    // dot, so cronologia.reader is kept and default is not.
    static void take(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && qstrncmp(context.category, "cronologia.", 11) == 0)
            captured() << QString::fromUtf8(context.category) + QStringLiteral(": ") + text;
    }

    QtMessageHandler previous_;
};

// The session of the station ended by the server, as an administrator's command ends it.
void endStationSessions(StationFixture& fx) {
    // With a timeout, pg_terminate_backend waits up to 5000 ms and is true only once the session
    // is gone, so the next save surely meets a dead connection. The filter counts those successes,
    // and 1 means the station held exactly one session. A failed comparison returns from this
    // function only; the calling test goes on, already marked as failed.
    QCOMPARE(fx.db
                 .scalar(QStringLiteral("SELECT count(*) FILTER (WHERE pg_terminate_backend(pid, 5000)) "
                                        "FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND usename = 'ESTACAO'"))
                 .toInt(),
             1);
}

} // namespace

// The host program's station log: its lines, its file (the owner's alone, bounded), repeats folded, and
// the station's events in it; the station's categories silent where no program turns them on.
class TestStationLog : public QObject {
    Q_OBJECT

    QTemporaryDir names;

private slots:
    void initTestCase_data() { addEngineRows(); }
    // Drops the rules that may have turned the categories on. silentByDefault needs them off
    // again, whatever test ran before it.
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    void lineFormat_data() {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QString>("expected");
        // clang-format off
        QTest::newRow("west of Greenwich") << -3 * 3600 << int(QtInfoMsg) << "connected" << 1
            << "2026-03-04T05:06:07.089-03:00 info cronologia.session: connected\n";
        // A zero offset is written as +00:00, not as Z, so the times of all lines have the same
        // width.
        QTest::newRow("at Greenwich") << 0 << int(QtWarningMsg) << "lost" << 1
            << "2026-03-04T05:06:07.089+00:00 warning cronologia.session: lost\n";
        // 5 * 3600 + 1800 is 19800 seconds, written as +05:30.
        QTest::newRow("half an hour east") << 5 * 3600 + 1800 << int(QtCriticalMsg) << "x" << 1
            << "2026-03-04T05:06:07.089+05:30 critical cronologia.session: x\n";
        // Each newline with its tab becomes " | ", the newline at the end goes, and the count
        // follows in brackets. With a count of 1, as in the other rows, nothing is added.
        QTest::newRow("the driver's lines become one") << 0 << int(QtWarningMsg)
            << "Unable to free statement: server closed the connection unexpectedly\n\tThis probably "
               "means the server terminated abnormally\n\tbefore or while processing the request.\n"
            << 23
            << "2026-03-04T05:06:07.089+00:00 warning cronologia.session: Unable to free statement: server "
               "closed the connection unexpectedly | This probably means the server terminated abnormally | "
               "before or while processing the request. (repeated 23 times)\n";
        // The carriage return parts the text as a newline does, while the escape character at the
        // end is dropped, so it cannot act on a terminal that shows the log.
        QTest::newRow("a carriage return and a control character") << 0 << int(QtWarningMsg)
            << "Problemas ao salvar dados.\rfalha\x1b" << 1
            << "2026-03-04T05:06:07.089+00:00 warning cronologia.session: Problemas ao salvar dados. | falha\n";
        // clang-format on
    }
    void lineFormat() {
        if (currentEngine() == Engine::Server)
            QSKIP("No database: the embedded row covers it");
        QFETCH(int, offsetSeconds);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, repeats);
        QFETCH(QString, expected);
        // The 89 milliseconds have to come out as .089, padded to three digits.
        const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 89), QTimeZone(offsetSeconds));
        QCOMPARE(QString::fromUtf8(StationLog::line(time, static_cast<QtMsgType>(type),
                                                    QStringLiteral("cronologia.session"), text, repeats)),
                 expected);
    }

    // Whatever the umask and whatever stood there, the folders are made or tightened to their owner's alone
    // and the file is its owner's from its creation.
    void fileAndFolderAreTheOwners_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing, not even the state folder") << "";
        QTest::newRow("a folder open to others") << "open folder";
        QTest::newRow("a log open to others") << "open file";
    }
    void fileAndFolderAreTheOwners() {
        if (currentEngine() == Engine::Server)
            QSKIP("No database: the embedded row covers it");
        QFETCH(QString, before);
        // With a umask of 0 nothing hides a loose mode: a file or folder made without care would
        // show its group and other bits. So the modes checked below are the log's own doing.
        const mode_t umask = ::umask(0);
        // The umask is the whole process's, and the guard puts it back even when a check leaves
        // the test early.
        const auto restore = qScopeGuard([umask] { ::umask(umask); });
        QTemporaryDir home;
        const QString state = home.filePath(QStringLiteral("state"));
        const QString folder = state + QStringLiteral("/plontari");
        const QString file = folder + QStringLiteral("/cronologia-host.log");
        // In the first case not even the state folder exists, so the log has two levels to make.
        if (!before.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            // Set by chmod, so the starting mode is exactly this one and does not depend on how
            // mkpath made the folder.
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        if (before == QLatin1String("open file")) {
            QFile open(file);
            QVERIFY(open.open(QIODevice::WriteOnly));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0666) == 0);
        }
        {
            // The log lives in a block of its own: the file is read after its end, with no flush,
            // so a message still held back has to be written by then.
            StationLog log(folder);
            QVERIFY(log.toFile());
            log.install();
            qCInfo(platform::logHost) << "started";
        }
        QCOMPARE(modeOf(folder), mode_t(0700));
        // Only in the first case did the log make the state folder; in the others the test made
        // it, and its mode is not asked about.
        if (before.isEmpty())
            QCOMPARE(modeOf(state), mode_t(0700));
        QCOMPARE(modeOf(file), mode_t(0600));
        // The line also shows that a log which was open to others is still written to once
        // tightened.
        QCOMPARE(linesStarting(logLines(folder), QStringLiteral("info cronologia.host: started")).size(), 1);
    }

    // A folder the log cannot have leaves it on the standard error; the station goes on.
    void unusableFolderIsRefused_data() {
        QTest::addColumn<QString>("standing"); // what stands where the folder goes
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a folder") << "link";
    }
    void unusableFolderIsRefused() {
        if (currentEngine() == Engine::Server)
            QSKIP("No database: the embedded row covers it");
        QFETCH(QString, standing);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("plontari"));
        if (standing == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The link's target is a real folder that could be written to, so a refusal can only
            // come from the link itself.
            QVERIFY(QDir().mkdir(home.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere")), folder));
        }
        StationLog log(folder);
        QVERIFY(!log.toFile());
        log.install();
        // Sent after the refusal to show that an installed log without a file still takes
        // messages.
        qCInfo(platform::logHost) << "started";
        log.flush();
        // Matters for the link, where following it would have put the file there. In the other
        // case the folder does not exist and the check holds by itself.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("elsewhere/cronologia-host.log"))));
    }

    // Past its bound the file moves to .1 and the older ones up; no more files than kept, none past the
    // bound, and the lines in their order across them.
    void rotationIsBounded() {
        if (currentEngine() == Engine::Server)
            QSKIP("No database: the embedded row covers it");
        QTemporaryDir folder;
        {
            // The bounds are 2000 bytes a file and 2 older files kept. A line here takes about 88
            // bytes, so some 22 fit in a file and 300 records would fill about 14: rotation
            // happens many times over and most records are dropped. The numbers differ, so no two
            // messages fold into one.
            StationLog log(folder.path(), LogBounds{2000, 2});
            log.install();
            for (int i = 0; i < 300; ++i)
                qCInfo(platform::logStation, "classification saved: record %d", i);
        }
        const QString file = folder.filePath(QStringLiteral("cronologia-host.log"));
        // The current file and its two older ones.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
        QStringList lines;
        // Oldest first, so the joined lines run in the order they were written.
        for (const QString& path : {file + QStringLiteral(".2"), file + QStringLiteral(".1"), file}) {
            QVERIFY2(QFileInfo(path).size() <= 2000, qPrintable(path));
            QCOMPARE(modeOf(path), mode_t(0600));
            lines += linesOf(path);
        }
        // Keeps the order check below from passing on almost nothing.
        QVERIFY(lines.size() > 20);
        QVERIFY2(lines.last().endsWith(QLatin1String("record 299")), qPrintable(lines.last()));
        // The last word of a line is its record number, and each must be one more than the line
        // before, across the file borders too. A record lost or written twice while the files move
        // up would break the run.
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY2(lines[i].section(u' ', -1).toInt() == lines[i - 1].section(u' ', -1).toInt() + 1,
                     qPrintable(lines[i]));
    }

    // The same message in a row is one line with its count, and so is the driver's burst of one warning
    // with its reasons (the first as the server ended the session, the others of a connection gone); the
    // station's own events fold only when the same to the letter; a message is written once nothing
    // followed it for a moment.
    void repeatsAreFolded() {
        if (currentEngine() == Engine::Server)
            QSKIP("No database: the embedded row covers it");
        QTemporaryDir folder;
        StationLog log(folder.path());
        log.install();
        // Sent by plain qWarning, as a database driver does, so its category is "default". This
        // first message has a reason of two lines; the 22 that follow have another.
        qWarning("Unable to free statement: %s",
                 "FATAL:  terminating connection due to administrator command\n"
                 "SSL connection has been closed unexpectedly\n");
        for (int i = 0; i < 22; ++i)
            qWarning("Unable to free statement: %s", "no connection to the server\n");
        qCInfo(platform::logSession) << "connection back";
        // These two differ in one digit and have to stay two lines: folding them would lose a
        // saved record from the log.
        qCInfo(platform::logStation) << "classification saved: record 1";
        qCInfo(platform::logStation) << "classification saved: record 2";
        qCWarning(platform::logReader) << "reader port lost";
        qCWarning(platform::logReader) << "reader port lost";
        // 28 messages become 5 lines: 1 + 22 of the driver, one session line, two saves and a pair
        // from the reader. The pair has nothing after it and nothing here flushes, so the log must
        // write it by itself; the polling runs the event loop meanwhile.
        QTRY_COMPARE(logLines(folder.path()).size(), 5);
        QStringList texts;
        for (const QString& line : logLines(folder.path()))
            texts << line.section(u' ', 1);
        // The folded line keeps the first message whole, the count of 23 and the reason of the
        // last one, since first and last differ.
        QCOMPARE(texts,
                 (QStringList{"warning default: Unable to free statement: FATAL:  terminating connection "
                              "due to administrator command | SSL connection has been closed "
                              "unexpectedly (repeated 23 times, the last: no connection to the server)",
                              "info cronologia.session: connection back",
                              "info cronologia.station: classification saved: record 1",
                              "info cronologia.station: classification saved: record 2",
                              "warning cronologia.reader: reader port lost (repeated 2 times)"}));
    }

    // Where no program turns them on, as in the suite's host, the station's categories give nothing: a
    // connect, a save and a failed save, the reader lost and back.
    void silentByDefault() {
        // Checked before anything runs: a rule left over from another test would make the silence
        // below fail for the wrong reason.
        for (auto* category :
             {platform::logHost, platform::logSession, platform::logStation, platform::logReader})
            QVERIFY(!category().isDebugEnabled() && !category().isInfoEnabled() &&
                    !category().isWarningEnabled());
        // Made before the reader and the station, so messages from their start are caught as well.
        const CategoryCapture capture;
        PluggableReader reader(names.filePath(QStringLiteral("leitor-mudo")));
        QVERIFY(reader.plugged());
        StationFixture fx;
        roadplant::build(fx);
        // The settings name the port before the station is asked for, and so does the trigger
        // below stand in time for the first save.
        fx.writePortIni("[ComPort]\r\nPort=" + QFile::encodeName(reader.name()) + "\r\n");
        // Only updates of record 101 fail. Badge 123 belongs to record 100 and is saved; badge 124
        // belongs to 101 and is refused.
        failingtrigger::install(fx.db, QStringLiteral("UPDATE"), QStringLiteral("REGISTRO_ABATE"),
                                QStringLiteral("NEW.ID_REGISTRO_ABATE = 101"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        roadplant::classifica(w, QStringLiteral("123"), QStringLiteral("2"));
        QCOMPARE(roadplant::idIdade(fx, roadplant::registro), QStringLiteral("2"));
        roadplant::classifica(w, QStringLiteral("124"), QStringLiteral("2"));
        // One dialog shows the second save really failed, so the silence checked at the end covers
        // a failure too.
        QCOMPARE(fx.dialogs.messages.size(), 1);
        reader.unplug();
        // Fixed waits, because with the categories off there is no line to poll for: first time to
        // notice the loss, then time to open the port again.
        QTest::qWait(200);
        QVERIFY(reader.plugIn());
        QTest::qWait(1500);
        QVERIFY2(CategoryCapture::captured().isEmpty(), qPrintable(CategoryCapture::captured().join(u'\n')));
    }

    // With the host's log on, the station's events reach its file: the session, a save, a save the
    // database refused with its words, the reader lost and back.
    void stationEventsReachTheFile() {
        QTemporaryDir folder;
        // Installed before the station exists, so the line of its connection is in the file.
        StationLog log(folder.path());
        log.install();
        PluggableReader reader(names.filePath(QStringLiteral("leitor-log")));
        QVERIFY(reader.plugged());
        StationFixture fx;
        roadplant::build(fx);
        fx.writePortIni("[ComPort]\r\nPort=" + QFile::encodeName(reader.name()) + "\r\n");
        failingtrigger::install(fx.db, QStringLiteral("UPDATE"), QStringLiteral("REGISTRO_ABATE"),
                                QStringLiteral("NEW.ID_REGISTRO_ABATE = 101"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        // The first save succeeds and the second meets the trigger, which gives one line of each
        // kind.
        roadplant::classifica(w, QStringLiteral("123"), QStringLiteral("2"));
        roadplant::classifica(w, QStringLiteral("124"), QStringLiteral("2"));
        reader.unplug();
        // The loss has to be in the file before the reader is plugged in again; otherwise the
        // station might never notice it was away.
        QTRY_VERIFY(
            !linesStarting(logLines(folder.path()), QStringLiteral("warning cronologia.reader:")).isEmpty());
        QVERIFY(reader.plugIn());
        // The return is given 8 seconds instead of the 5 that the polling macros allow by default.
        QTRY_VERIFY_WITH_TIMEOUT(
            !linesStarting(logLines(folder.path()), QStringLiteral("info cronologia.reader:")).isEmpty(),
            8000);
        // The log may still hold its newest message, waiting for a repeat.
        log.flush();

        const QStringList lines = logLines(folder.path());
        // Answers the line without its time when exactly one matches. Otherwise it answers the
        // whole log, which fails the comparison and, in a QCOMPARE, shows what was written.
        const auto one = [&](const QString& start) {
            const QStringList found = linesStarting(lines, start);
            return found.size() == 1 ? found.first().section(u' ', 1) : lines.join(u'\n');
        };
        QVERIFY(one(QStringLiteral("info cronologia.session: connected to "))
                    .endsWith(QLatin1String(" as ESTACAO, company 1")));
        QCOMPARE(
            one(QStringLiteral("info cronologia.station: classification saved:")),
            QStringLiteral("info cronologia.station: classification saved: record 100, badge 123, class 2, "
                           "genre Boi jovem (10), chronology motive CRO-UE"));
        // The refused save is told with the same details as a good one, followed by the database's
        // own words, here those of the trigger.
        QCOMPARE(
            one(QStringLiteral("warning cronologia.station: classification NOT saved:")),
            QStringLiteral("warning cronologia.station: classification NOT saved: record 101, badge 124, "
                           "class 2, genre Boi jovem (10), chronology motive CRO-UE: ") +
                failingtrigger::message);
        // Only the start is compared, as the rest of the line varies from run to run.
        QVERIFY(one(QStringLiteral("warning cronologia.reader:"))
                    .startsWith(
                        QStringLiteral("warning cronologia.reader: reader port %1 lost").arg(reader.name())));
        QVERIFY(
            one(QStringLiteral("info cronologia.reader:"))
                .startsWith(
                    QStringLiteral("info cronologia.reader: reader port %1 back after ").arg(reader.name())));
    }

    // A session the server ended is told lost, then back at the next reading; the driver's burst of
    // warnings for the statements the old session held is one line.
    void lostSessionAndTheDriversBurst() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("The embedded database is a file the station opens once: there is no connection to lose");
        QTemporaryDir folder;
        StationLog log(folder.path());
        log.install();
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        roadplant::classifica(w, QStringLiteral("123"), QStringLiteral("2"));
        // Ended between two saves, so the station finds out only when it next uses the database.
        endStationSessions(fx);
        roadplant::classifica(w, QStringLiteral("124"), QStringLiteral("2"));
        // Asks the database and not the log: the second classification has to be stored although
        // its session was gone.
        QCOMPARE(roadplant::idIdade(fx, roadplant::outroRegistro), QStringLiteral("2"));
        log.flush();

        const QStringList lines = logLines(folder.path());
        const QStringList burst = lines.filter(QStringLiteral("Unable to free statement"));
        QCOMPARE(burst.size(), 1);
        // The count proves there was a burst to fold; a single warning would also have given one
        // line.
        QVERIFY2(burst.first().contains(QLatin1String(" (repeated ")), qPrintable(lines.join(u'\n')));
        QStringList events;
        for (const QString& line : lines)
            events << line.section(u' ', 1);
        // Gives the place of the first match, or -1, so that the order of two events can be
        // compared.
        const auto firstStarting = [&](const QString& start) {
            for (qsizetype i = 0; i < events.size(); ++i)
                if (events[i].startsWith(start))
                    return i;
            return qsizetype(-1);
        };
        const qsizetype lost = firstStarting(QStringLiteral("warning cronologia.session: connection lost"));
        const qsizetype back = firstStarting(QStringLiteral("info cronologia.session: connection back, "));
        // Since lost must be 0 or more, a "back" that was not found, at -1, fails the same
        // comparison.
        QVERIFY2(lost >= 0 && back > lost, qPrintable(lines.join(u'\n')));
        // Both saves are told once each: none went missing with the session and none was logged
        // again after the reconnect.
        QCOMPARE(events.filter(QStringLiteral("classification saved")).size(), 2);
    }

    // The host's run of its demo, as the host program makes it with the log on: its start, the session, a
    // carcass the operator classifies by keyboard and the stop are in the file.
    void hostLogsTheDemosSession() {
        if (currentEngine() == Engine::Server)
            QSKIP("The module runs once a process, and --demo makes an embedded demo database");
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        // The demo's files are looked for under demo in this folder, so the run is moved to where
        // they vanish with the test.
        QVERIFY(QDir::setCurrent(work.path()));
        // Declared after the temporary folder and so run before it is removed; the process is
        // never left standing in a deleted folder.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        const QString folder = work.filePath(QStringLiteral("state/plontari"));
        StationLog log(folder);
        log.install();
        HostOptions options;
        options.demo = true;
        options.modulePath = QStringLiteral(CRONOLOGIA_MODULE);
        QString classified;
        // runStation keeps control until the station closes, so the operator has to act from
        // inside its event loop, by a timer.
        QTimer operatorAtTheStation;
        QObject::connect(&operatorAtTheStation, &QTimer::timeout, [&] {
            // Every 50 ms it looks whether the badge field has the focus, the sign that the
            // station is ready for typing.
            auto* cracha = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!cracha || cracha->objectName() != QLatin1String("edtCracha"))
                return;
            // Stopped before the typing, so that a further tick cannot start a second carcass if
            // events are handled meanwhile.
            operatorAtTheStation.stop();
            classified = classifyADemoCarcass(work.filePath(QStringLiteral("demo/cronologia.db")), cracha);
            // Closing the windows is what lets runStation return.
            for (QWidget* window : QApplication::topLevelWidgets())
                window->close();
        });
        operatorAtTheStation.start(50);
        QCOMPARE(runStation(*qobject_cast<QApplication*>(QCoreApplication::instance()), options), 0);
        log.flush();

        // Empty when no badge fitted or the focus did not reach the class field; told apart here
        // from a missing log line.
        QVERIFY(!classified.isEmpty());
        const QStringList lines = logLines(folder);
        const QString all = lines.join(u'\n');
        QCOMPARE(linesStarting(lines, QStringLiteral("info cronologia.host: cronologia-host 1.")).size(), 1);
        QCOMPARE(linesStarting(lines, QStringLiteral("info cronologia.session: connected to ")).size(), 1);
        QVERIFY2(
            linesStarting(lines, QStringLiteral("info cronologia.station: classification saved: record "))
                    .filter(classified)
                    .size() == 1,
            qPrintable(classified + u'\n' + all));
        // The stop is the very last line, so nothing is logged after it.
        QVERIFY2(lines.last().endsWith(QLatin1String(" info cronologia.host: stopped")), qPrintable(all));
        QCOMPARE(modeOf(folder + QStringLiteral("/cronologia-host.log")), mode_t(0600));
        const QSettings login(work.filePath(QStringLiteral("demo/credentials")), QSettings::IniFormat);
        const QSettings module(work.filePath(QStringLiteral("demo/cronologia.ini")), QSettings::IniFormat);
        for (const QString& secret : {login.value(QStringLiteral("Demo/Password")).toString(),
                                      module.value(QStringLiteral("Database/RolePassword")).toString()}) {
            // A missing key would read as an empty string, so the length shows that a real secret
            // is being searched for.
            QVERIFY(secret.size() > 20);
            QVERIFY(!all.contains(secret));
        }
    }

private:
    // A badge of today's whose class on file its genre admits, typed with the class as the operator types
    // them; answers ", badge <n>, class <code>," as the log tells it.
    static QString classifyADemoCarcass(const QString& database, QLineEdit* cracha) {
        QString badge, code;
        {
            // A named connection of its own, opened read-only, so looking up a badge neither
            // disturbs the station's connection nor changes the demo's data.
            QSqlDatabase peek = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            peek.setDatabaseName(database);
            peek.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QSqlQuery q(peek);
            // The latest slaughter day counts as today. The join with GENERO_IDADE leaves only
            // classes the genre admits, so the station has no reason to refuse, and ordering by
            // badge picks the same carcass for the same data.
            if (peek.open() &&
                q.exec(QStringLiteral(
                    "SELECT r.CRACHA, i.CODIGO_IDADE FROM REGISTRO_ABATE r "
                    "JOIN IDADE i ON i.ID_IDADE = r.ID_IDADE "
                    "JOIN ESPECIE_GADO e ON e.ID_ESPECIE_GADO = r.ID_ESPECIE "
                    "JOIN GENERO_IDADE g ON g.ID_GENERO = e.ID_GENERO AND g.ID_IDADE = r.ID_IDADE "
                    "WHERE r.CRACHA IS NOT NULL AND r.DATA_ABATE = (SELECT max(DATA_ABATE) FROM "
                    "REGISTRO_ABATE) "
                    "ORDER BY r.CRACHA LIMIT 1")) &&
                q.next()) {
                badge = q.value(0).toString();
                code = q.value(1).toString();
            }
        }
        // Outside the block, because Qt wants the connection's query and handle gone before it is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        if (badge.isEmpty())
            return QString();
        QTest::keyClicks(cracha, badge);
        QTest::keyClick(cracha, Qt::Key_Return);
        // Keys go to whichever widget has the focus, since the station moves it on by itself.
        // After F6 it has to be the class field, which is checked before anything is typed there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        auto* idade = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!idade || idade->objectName() != QLatin1String("edtIdade"))
            return QString();
        // A class already in the field would otherwise stand before the typed one.
        idade->clear();
        QTest::keyClicks(idade, code);
        QTest::keyClick(idade, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        // The commas close both values, so class 2 does not match a line that tells class 21.
        return QStringLiteral(", badge %1, class %2,").arg(badge, code);
    }
};

// A full QApplication is needed: the tests drive widgets, and the demo run hands the application
// over to runStation.
QTEST_MAIN(TestStationLog)
#include "test_stationlog.moc"
