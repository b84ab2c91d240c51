#include "planthelpers.h"
#include "station/classificacaocronologia.h"
#include "support/controls.h"
#include "support/engine.h"
#include "support/processstats.h"
#include "support/stationdriver.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

// One station through a long shift of carcasses: found and confirmed, found and left for the next read,
// not found, and refused by the age check before being put right. What the process and its session hold
// is sampled after a warm-up and at the end, and must not grow with the carcasses.
class TestLongShift : public QObject {
    Q_OBJECT

    struct Sample {
        qint64 rssKb, peakKb;
        int descriptors, connections, widgets, keyRows, sessionObjects, serverSessions,
            statementsPreparedTwice;
    };

    static int count(StationDriver& station, const QString& sql) {
        QSqlQuery q(station.library().DBXConnection());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    static Sample sample(StationDriver& station) {
        const bool server = currentEngine() == Engine::Server;
        Sample s{};
        s.rssKb = processstats::statusKb("VmRSS:");
        s.peakKb = processstats::statusKb("VmHWM:");
        s.descriptors = processstats::openFileDescriptors();
        s.connections = static_cast<int>(QSqlDatabase::connectionNames().size());
        s.widgets = static_cast<int>(QApplication::allWidgets().size());
        s.keyRows = count(station, server ? QStringLiteral("SELECT COUNT(*) FROM pg_temp.CLAUSULA_IN")
                                          : QStringLiteral("SELECT COUNT(*) FROM TULKO.CLAUSULA_IN"));
        // Tables, indexes and views of the session's own schemas: on the embedded database the key table's,
        // main and temp; on the server its temporary schema.
        s.sessionObjects = count(
            station,
            server ? QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()")
                   : QStringLiteral("SELECT (SELECT COUNT(*) FROM TULKO.sqlite_master) + (SELECT COUNT(*) "
                                    "FROM main.sqlite_master) + (SELECT COUNT(*) FROM temp.sqlite_master)"));
        if (!server)
            return s;
        // The station's backends on its database: a session opened per carcass and never closed would pile
        // up on the server that the whole line shares.
        s.serverSessions =
            count(station, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = "
                                          "session_user AND datname = current_database()"));
        // The server keeps a session's prepared statements until they are released. Each is prepared the
        // first time its step runs, which for a rare step may come after the warm-up, so their number may
        // grow; a statement prepared again while the server still holds it may not.
        s.statementsPreparedTwice =
            count(station,
                  QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT statement) FROM pg_prepared_statements"));
        return s;
    }

    static QString text(const Sample& s) {
        return QStringLiteral("rss %1 kB, peak %2 kB, %3 descriptors, %4 connections, %5 widgets, %6 key "
                              "table rows, %7 session schema objects, %8 server sessions, %9 statements "
                              "prepared twice")
            .arg(s.rssKb)
            .arg(s.peakKb)
            .arg(s.descriptors)
            .arg(s.connections)
            .arg(s.widgets)
            .arg(s.keyRows)
            .arg(s.sessionObjects)
            .arg(s.serverSessions)
            .arg(s.statementsPreparedTwice);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // CRONOLOGIA_SHIFT_CARCASSES carcasses (default 400), every tenth not found, every tenth found and
    // left, every tenth refused first. Descriptors must not grow; connections, widgets, the session's
    // schema objects and its sessions on the server must end as they were after the warm-up, and the server
    // holds no statement of the station prepared twice; the key table holds at most the valid genres of one
    // record (the last step validated an age); memory may grow by the tolerance below.
    void memoryHandlesAndTablesStayFlat() {
        const int n = plant::sizeFromEnvironment("CRONOLOGIA_SHIFT_CARCASSES", 400);
        SuiteDbFixture db(plant::demo(2, 3000));
        const QDate dia = plant::lastDay(db);
        QList<std::pair<QByteArray, QString>> dias; // badge, age code the animal's genre accepts
        {
            QSqlQuery q(db.raw());
            QVERIFY(
                q.exec(QStringLiteral("SELECT CRACHA, ID_ESPECIE FROM REGISTRO_ABATE WHERE DATA_ABATE = '%1' "
                                      "AND CRACHA IS NOT NULL AND ID_ESPECIE <> 8 ORDER BY ID_LOTE_ABATE, "
                                      "SEQUENCIA_ABATE")
                           .arg(dia.toString(Qt::ISODate))));
            while (q.next())
                dias.append({q.value(0).toByteArray(),
                             q.value(1).toInt() == 3 ? QStringLiteral("2") : QStringLiteral("4")});
        }
        QVERIFY(!dias.isEmpty());
        const int genres = db.scalar(QStringLiteral("SELECT COUNT(*) FROM GENERO")).toInt();

        StationDriver station(db.path(), db.credentials());
        station.setDataAbate(dia);
        TF_ClassificacaoCronologia& w = station.window();
        const int warmUp = qMax(50, n / 20);
        Sample inicio{};
        int confirmed = 0, notFound = 0, left = 0, refused = 0;
        for (int i = 0; i < n; ++i) {
            const auto& [cracha, codigo] = dias[i % dias.size()];
            const int kind = i == n - 1 ? 9 : i % 10; // the shift ends with a confirmed carcass
            if (kind == 0) {
                QCOMPARE(station.read("9" + QByteArray::number(100000 + i)), StationDriver::Read::NotFound);
                ++notFound;
                continue;
            }
            QVERIFY2(station.read(cracha) == StationDriver::Read::Found, cracha.constData());
            if (kind == 1) {
                ++left; // the next read replaces it
                continue;
            }
            if (kind == 2) {
                station.typeAge(QStringLiteral("5")); // no such class
                pressKey(Qt::Key_F12);
                QCOMPARE(w.mensagem(), QStringLiteral("Idade não Cadastrada no Sistema!"));
                QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
                ++refused;
            }
            station.typeAge(codigo);
            QVERIFY2(station.confirm(), qPrintable(w.mensagem()));
            ++confirmed;
            if (i + 1 == warmUp)
                inicio = sample(station);
        }
        const Sample fim = sample(station);
        qInfo().noquote() << QStringLiteral(
                                 "%1 carcasses: %2 confirmed (%3 refused first), %4 left, %5 not found")
                                 .arg(n)
                                 .arg(confirmed)
                                 .arg(refused)
                                 .arg(left)
                                 .arg(notFound);
        qInfo().noquote() << QStringLiteral("after %1:").arg(warmUp) << text(inicio);
        qInfo().noquote() << QStringLiteral("at the end:") << text(fim);
        QVERIFY(station.dialogs.messages.isEmpty());

        for (const Sample& s : {inicio, fim})
            QVERIFY2(s.keyRows >= 0 && s.sessionObjects >= 0 && s.statementsPreparedTwice == 0 &&
                         (currentEngine() == Engine::Embedded || s.serverSessions >= 1),
                     qPrintable(text(s)));
        // SQLite opens and closes files of its own on demand, so a sample may catch one more or less.
        QVERIFY2(fim.descriptors <= inicio.descriptors, qPrintable(text(fim)));
        QCOMPARE(fim.connections, inicio.connections);
        QCOMPARE(fim.widgets, inicio.widgets);
        QCOMPARE(fim.sessionObjects, inicio.sessionObjects);
        QCOMPARE(fim.serverSessions, inicio.serverSessions);
        QVERIFY(inicio.keyRows <= genres);
        QVERIFY(fim.keyRows <= genres);
        // Memory: caches settle during the warm-up; what is left is the allocator's slack. A sanitized
        // build also keeps freed blocks in quarantine (256 MB at most) before reusing them.
#if defined(__SANITIZE_ADDRESS__)
        constexpr qint64 toleranceKb = 256 * 1024 + 16 * 1024;
#else
        constexpr qint64 toleranceKb = 16 * 1024;
#endif
        QVERIFY2(fim.rssKb - inicio.rssKb <= toleranceKb, qPrintable(text(fim)));
    }
};

QTEST_MAIN(TestLongShift)
#include "test_longshift.moc"
