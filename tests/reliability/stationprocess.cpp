/*
 * Starts the test program again as a separate station process and holds both ends of the
 * conversation with it. The parent's StationProcess launches the executable and exchanges lines.
 * In the child, runStationRole opens a StationDriver, marks the key table and obeys commands until
 * quit or the end of its input. Answers carry nothing that ties them to a command, so the parent
 * must read them one by one, in order, beginning with an unprompted "ready". Standard output
 * belongs to these answers; diagnostics go to standard error.
 */
#include "stationprocess.h"

#include "station/classificacaocronologia.h"
#include "support/controls.h"
#include "support/stationdriver.h"
#include "support/suitedbfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// A mark each station leaves in its key table at start, under a key the module does not use.
constexpr int chaveMarca = 77;

// The session's key table as the station's statements name it on the engine.
QString tabelaChaves(Engine engine) {
    // pg_temp is the current session's own temporary schema, so the same text reaches a different
    // table in each station's session.
    return engine == Engine::Server ? QStringLiteral("pg_temp.CLAUSULA_IN")
                                    : QStringLiteral("TULKO.CLAUSULA_IN");
}

// Both ends use these words: the constructor passes one as the last argument, and runStationRole
// takes whatever is not "server" as embedded.
QString nomeDe(Engine engine) {
    return engine == Engine::Server ? QStringLiteral("server") : QStringLiteral("embedded");
}

// A failure is only logged; the returned query then yields no row, which checkKeyTable reports as
// a finding.
QSqlQuery consulta(StationDriver& station, const QString& sql) {
    QSqlQuery q(station.library().DBXConnection());
    if (!q.exec(sql))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// The key table must be the session's own: only this station's mark, and the valid genres of key 10
// without the repeats another session's rows of the same lots would add.
QString checkKeyTable(StationDriver& station, const QString& user, Engine engine) {
    QSqlQuery marcas = consulta(
        station,
        QStringLiteral("SELECT CARACTER FROM %1 WHERE CHAVE = %2").arg(tabelaChaves(engine)).arg(chaveMarca));
    QStringList vistas;
    while (marcas.next())
        vistas << marcas.value(0).toString();
    // Exactly one row must be there. Stations A and B sharing a table would give two marks, and no
    // mark at all is a finding too.
    if (vistas != QStringList{user})
        return QStringLiteral("marks in the key table: ") + vistas.join(u',');
    QSqlQuery generos =
        consulta(station, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT NUMERO) FROM %1 WHERE CHAVE = 10")
                              .arg(tabelaChaves(engine)));
    // Two sessions that each put genres 1, 2 and 3 here would give 6 rows for 3 genres. No rows at
    // all gives 0 and 0, which passes.
    if (!generos.next() || generos.value(0) != generos.value(1))
        return QStringLiteral("key 10 holds %1 rows for %2 genres")
            .arg(generos.value(0).toInt())
            .arg(generos.value(1).toInt());
    return {};
}

void reply(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output is a pipe here and so buffered: without the flush the parent could wait for
    // an answer still held in this process.
    std::fflush(stdout);
}

// Answers with the key table's finding when there is one.
void replyChecked(StationDriver& station, const QString& user, Engine engine, const QByteArray& line) {
    // The check comes after the command has done its work, so an error from here does not mean
    // that nothing was saved.
    const QString finding = checkKeyTable(station, user, engine);
    reply(finding.isEmpty() ? line : "error " + finding.toUtf8());
}

QByteArray classify(StationDriver& station, const QString& user, Engine engine, const QString& file) {
    QFile lista(file);
    if (!lista.open(QIODevice::ReadOnly))
        return "error cannot read " + file.toUtf8();
    int feitas = 0, falhas = 0;
    for (const QByteArray& linha : lista.readAll().split('\n')) {
        const QList<QByteArray> partes = linha.simplified().split(' ');
        // Blank lines, such as the one after a final newline, are passed over and count neither as
        // done nor as failed.
        if (partes.size() != 2)
            continue;
        const qsizetype caixas = station.dialogs.messages.size();
        // The age is typed only once the badge is found, and the comma drops what typeAge gives. A
        // message box raised on the way makes the badge a failure even if confirm() succeeds.
        const bool salva = station.read(partes[0]) == StationDriver::Read::Found &&
                           (station.typeAge(QString::fromLatin1(partes[1])), station.confirm()) &&
                           station.dialogs.messages.size() == caixas;
        if (salva) {
            ++feitas;
        } else {
            // Every failure is counted, but only the first five (falhas 0 to 4 before the
            // increment) are printed.
            if (falhas++ < 5)
                std::fprintf(stderr, "badge %s not classified: \"%s\"\n", partes[0].constData(),
                             qPrintable(station.window().mensagem()));
            pressKey(Qt::Key_Escape);
            waitFor([&] { return station.waiting(); }, 1000);
        }
        // Checked after each badge, so a finding stops the list close to the badge that brought it
        // out, and the totals are not answered.
        const QString finding = checkKeyTable(station, user, engine);
        if (!finding.isEmpty())
            return "error " + finding.toUtf8();
    }
    return "classified " + QByteArray::number(feitas) + ' ' + QByteArray::number(falhas);
}

} // namespace

bool stationRoleRequested(int argc, char** argv) {
    return argc == 6 && qstrcmp(argv[1], "--station") == 0;
}

// Reads argv[2] to argv[5] without checking them: call it only when stationRoleRequested has
// returned true.
int runStationRole(int, char** argv) {
    const QString user = QString::fromLocal8Bit(argv[2]);
    const Engine engine =
        nomeDe(Engine::Server) == QLatin1String(argv[5]) ? Engine::Server : Engine::Embedded;
    suitedb::Credentials credentials = SuiteDbFixture::testCredentials();
    credentials.user = user;
    try {
        StationDriver station(QString::fromLocal8Bit(argv[3]), credentials, 1, engine);
        station.setDataAbate(QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate));
        QSqlQuery marca(station.library().DBXConnection());
        marca.prepare(
            QStringLiteral("INSERT INTO %1 (CHAVE, CARACTER) VALUES (?, ?)").arg(tabelaChaves(engine)));
        marca.addBindValue(chaveMarca);
        marca.addBindValue(user);
        // A failed insert does not stop here: the check before "ready" finds no mark and answers
        // an error instead.
        if (!marca.exec())
            std::fprintf(stderr, "the mark: %s\n", qPrintable(marca.lastError().text()));
        replyChecked(station, user, engine, "ready");
        // The loop also ends when the parent closes the channel, so a child whose parent is gone
        // does not linger.
        for (std::string texto; std::getline(std::cin, texto);) {
            // Splitting gives at least one part even for a blank line, so comando[0] exists. A
            // path with a space would become two parts and match no command.
            const QList<QByteArray> comando = QByteArray::fromStdString(texto).simplified().split(' ');
            if (comando[0] == "classify" && comando.size() == 2) {
                const QByteArray resultado =
                    classify(station, user, engine, QString::fromLocal8Bit(comando[1]));
                replyChecked(station, user, engine, resultado);
            } else if (comando[0] == "arm" && comando.size() == 3) {
                if (station.read(comando[1]) != StationDriver::Read::Found) {
                    reply("error not found: " + station.window().mensagem().toUtf8());
                    continue;
                }
                station.typeAge(QString::fromLatin1(comando[2]));
                replyChecked(station, user, engine, "armed");
            } else if (comando[0] == "fire") {
                // Boxes are counted from here: 3 before F12 and 4 after is one new box, whatever
                // earlier commands showed.
                const qsizetype caixas = station.dialogs.messages.size();
                // After its failure box the station clears the record but leaves the message line as it
                // was: the record cleared is then what tells that it is back at the identification step.
                const auto caixa = [&] { return station.dialogs.messages.size() > caixas; };
                pressKey(Qt::Key_F12);
                const bool pronta = waitFor([&] {
                    return station.waiting() ||
                           (caixa() && station.window().road().RegistroAbate.idRegistroAbate.isNull());
                });
                // Tested in order: not back in time, several boxes, one box. What remains,
                // "saved", means the station is waiting and showed no box.
                const qsizetype novas = station.dialogs.messages.size() - caixas;
                if (!pronta)
                    reply("error not waiting: " + station.window().mensagem().toUtf8());
                else if (novas > 1)
                    reply("error " + QByteArray::number(novas) +
                          " boxes, the last: " + station.dialogs.messages.last().text.simplified().toUtf8());
                else if (caixa())
                    replyChecked(station, user, engine,
                                 "box " + station.dialogs.messages.last().text.simplified().toUtf8());
                else
                    replyChecked(station, user, engine, "saved");
            } else if (comando[0] == "screen") {
                reply("screen " + control<QLineEdit>(&station.window(), "edtCracha")->text().toUtf8() + ' ' +
                      station.window().mensagem().toUtf8());
            } else if (comando[0] == "quit") {
                break;
            } else {
                reply("error unknown command");
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "station %s: %s\n", qPrintable(user), e.what());
        // A station that cannot even open answers this in place of "ready", so the parent need not
        // wait out its time.
        reply("error " + QByteArray(e.what()));
        return 1;
    }
}

StationProcess::StationProcess(const QString& user, const QString& serverName, const QDate& dataAbate,
                               Engine engine)
    : user_(user) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--station"), user, serverName, dataAbate.toString(Qt::ISODate), nomeDe(engine)});
}

StationProcess::~StationProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    send("quit");
    process_.closeWriteChannel();
    // A child that does not end by itself within 30 s is killed, so that it does not outlive the
    // test.
    if (!process_.waitForFinished(30000))
        process_.kill();
    process_.waitForFinished(5000);
}

void StationProcess::send(const QByteArray& command) {
    process_.write(command + '\n');
    // Pushes the bytes out without an event loop. A failed write is not reported here; it shows as
    // an empty answer.
    process_.waitForBytesWritten(5000);
}

QByteArray StationProcess::answer(int ms) {
    // One deadline covers the whole wait, so a line arriving in pieces does not start the time
    // again.
    QDeadlineTimer deadline(ms);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
            return {};
        // The floor of 1 matters because Qt takes -1 as a wait without limit.
        process_.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return process_.readLine().trimmed();
}
