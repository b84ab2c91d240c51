#include "planthelpers.h"
#include "stationprocess.h"
#include "support/engine.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// A station, in a process of its own, against another session of the line that holds what the confirmation
// needs past the station's lock timeout. The station's save fails with its one box and the screen cleared,
// writes nothing, and the carcass read again classifies.
class TestRowLocks : public QObject {
    Q_OBJECT

    static constexpr int startMs = 60000;
    // The station's own bound on a lock wait, 5 s on both engines, with room for a slow machine.
    static constexpr int lockBoundMs = 5000 + 10000;

    // A steer of the European export (chronology window up to 30 months) with its class on file and no
    // history: code "6" (class 5) puts a chronology anomaly in its history, its own code takes it out again.
    struct Carcaca {
        qint64 id;
        QByteArray cracha, codigo;
    };

    static Carcaca novilhoExportacao(const SuiteDbFixture& db, const QDate& dia) {
        QSqlQuery q(db.raw());
        if (!q.exec(QStringLiteral("SELECT R.ID_REGISTRO_ABATE, R.CRACHA, I.CODIGO_IDADE FROM REGISTRO_ABATE R "
                                   "JOIN LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE JOIN IDADE I ON "
                                   "I.ID_IDADE = R.ID_IDADE WHERE L.ID_DESTINO_ABATE = 2 AND R.ID_ESPECIE = 1 "
                                   "AND R.CRACHA IS NOT NULL AND R.ID_IDADE IN (2, 3) AND R.DATA_ABATE = '%1' "
                                   "AND NOT EXISTS (SELECT 1 FROM HISTORICO_ANOMALIA H WHERE "
                                   "H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE) ORDER BY R.ID_REGISTRO_ABATE "
                                   "LIMIT 1")
                        .arg(dia.toString(Qt::ISODate))) ||
            !q.next()) {
            qWarning().noquote() << "no steer of the export:" << q.lastError().text();
            return {};
        }
        return {q.value(0).toLongLong(), q.value(1).toByteArray(), q.value(2).toByteArray()};
    }

    // Another session on the database, its transaction rolled back when it goes.
    class OutraSessao {
    public:
        explicit OutraSessao(const QString& serverName)
            : nome_(QUuid::createUuid().toString()), db_(plant::openDatabase(nome_, serverName)) {}
        ~OutraSessao() {
            if (aberta_)
                exec(QStringLiteral("ROLLBACK"));
            db_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome_);
        }
        OutraSessao(const OutraSessao&) = delete;
        OutraSessao& operator=(const OutraSessao&) = delete;

        bool begin(const QString& sql = QStringLiteral("BEGIN")) {
            aberta_ = exec(sql);
            return aberta_;
        }
        bool exec(const QString& sql) {
            QSqlQuery q(db_);
            if (q.exec(sql))
                return true;
            qWarning().noquote() << sql << q.lastError().text();
            return false;
        }
        int count(const QString& sql) {
            QSqlQuery q(db_);
            return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
        }

    private:
        QString nome_;
        QSqlDatabase db_;
        bool aberta_ = false;
    };

    static QByteArray classifyAlone(StationProcess& station, const QString& folder, const Carcaca& c,
                                    const QByteArray& codigo) {
        station.send("classify " + plant::writeList(folder, QUuid::createUuid().toString(QUuid::Id128),
                                                    {QString::fromLatin1(c.cracha + ' ' + codigo)})
                                       .toLocal8Bit());
        return station.answer(startMs);
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // Another session holds the record (on the server its row, on the embedded database the file's write
    // lock) and does not let go. The station waits no longer than its bound, then the save fails as any
    // other: one box, the screen cleared, nothing written, and once the lock is gone the carcass read again
    // is classified.
    void lockHeldPastTheBound() {
        SuiteDbFixture db(plant::demo(1, 2000));
        const QDate dia = plant::lastDay(db);
        const Carcaca c = novilhoExportacao(db, dia);
        QVERIFY(c.id > 0);
        QTemporaryDir pasta;
        StationProcess estacao(QStringLiteral("ESTACAO"), db.path(), dia);
        QCOMPARE(estacao.answer(startMs), QByteArray("ready"));
        const QString antes = plant::records(db.path()).value(c.id);

        QByteArray resposta;
        {
            OutraSessao outra(db.path());
            QVERIFY(db.engine() == Engine::Server
                        ? outra.begin() &&
                              outra.count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID_REGISTRO_ABATE FROM "
                                                         "REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1 FOR "
                                                         "UPDATE) T")
                                              .arg(c.id)) == 1
                        : outra.begin(QStringLiteral("BEGIN IMMEDIATE")));
            estacao.send("arm " + c.cracha + " 6");
            QCOMPARE(estacao.answer(startMs), QByteArray("armed"));
            QElapsedTimer relogio;
            relogio.start();
            estacao.send("fire");
            resposta = estacao.answer(lockBoundMs);
            qInfo().noquote() << QStringLiteral("the save gave up after %1 ms:").arg(relogio.elapsed())
                              << resposta;
        }
        QVERIFY2(resposta.startsWith("box "), resposta.constData());
        QVERIFY2(resposta.contains(db.engine() == Engine::Server ? "lock timeout" : "locked"),
                 resposta.constData());
        estacao.send("screen");
        QVERIFY2(estacao.answer(startMs).startsWith("screen ? "), "the screen still holds the carcass");
        QCOMPARE(plant::records(db.path()).value(c.id), antes);

        QCOMPARE(classifyAlone(estacao, pasta.path(), c, "6"), QByteArray("classified 1 0"));
        QVERIFY(plant::records(db.path()).value(c.id) != antes);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (stationRoleRequested(argc, argv))
        return runStationRole(argc, argv);
    TestRowLocks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_rowlocks.moc"
