#include "planthelpers.h"
#include "stationprocess.h"
#include "support/engine.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// A station, in a process of its own, against another session of the line that holds what the confirmation
// needs: past the station's lock timeout, or taken in the order opposite to the station's so that the
// server must break a deadlock. Either way the station's save fails with its one box and the screen
// cleared, writes nothing, and the carcass read again classifies; the other session's work stands.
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
        if (!q.exec(
                QStringLiteral("SELECT R.ID_REGISTRO_ABATE, R.CRACHA, I.CODIGO_IDADE FROM REGISTRO_ABATE R "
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
        bool commit() {
            aberta_ = false; // a commit that fails ends the transaction too
            return exec(QStringLiteral("COMMIT"));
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

    // One column of a record as plant::records() writes it.
    static QString campo(const QString& registro, const char* coluna) {
        return QRegularExpression(QStringLiteral("(?:^|;)%1=([^;]*);").arg(QLatin1String(coluna)))
            .match(registro)
            .captured(1);
    }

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
            QVERIFY(
                db.engine() == Engine::Server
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

    // The confirmation takes the record's row, then deletes its chronology history. Another session of the
    // line (a correction at the office) has updated that history and now updates the record: each waits for
    // the other, and the server ends the deadlock by failing the station's statement (the other session's
    // deadlock check is set to come later, so the victim is known). The station's transaction is undone
    // whole: the record keeps its class and history, with the other session's corrections, which commit.
    void deadlockWithAnotherSession() {
        if (currentEngine() == Engine::Embedded)
            QSKIP("the embedded database has one write lock for the whole file: a second writer waits for "
                  "the first (lockHeldPastTheBound), and two never hold parts of it");
        SuiteDbFixture db(plant::demo(1, 2000));
        const QDate dia = plant::lastDay(db);
        const Carcaca c = novilhoExportacao(db, dia);
        QVERIFY(c.id > 0);
        QTemporaryDir pasta;
        StationProcess estacao(QStringLiteral("ESTACAO"), db.path(), dia);
        QCOMPARE(estacao.answer(startMs), QByteArray("ready"));
        const QString classeOriginal = campo(plant::records(db.path()).value(c.id), "ID_IDADE");
        QCOMPARE(classifyAlone(estacao, pasta.path(), c, "6"), QByteArray("classified 1 0"));
        const QString antes = plant::records(db.path()).value(c.id);
        QVERIFY2(antes.contains(QLatin1String("/NE")), qPrintable(antes)); // the anomaly the save deletes

        QByteArray resposta;
        {
            OutraSessao outra(db.path());
            QVERIFY(outra.exec(QStringLiteral("SET deadlock_timeout = '60s'")));
            QVERIFY(outra.exec(QStringLiteral("SET lock_timeout = '60s'")));
            QVERIFY(outra.begin());
            QVERIFY(outra.exec(QStringLiteral("UPDATE HISTORICO_ANOMALIA SET RESULTADO_CLASSIFICACAO = 'RV' "
                                              "WHERE ID_REGISTRO_ABATE = %1")
                                   .arg(c.id)));
            estacao.send("arm " + c.cracha + ' ' + c.codigo);
            QCOMPARE(estacao.answer(startMs), QByteArray("armed"));
            estacao.send("fire");
            // The station holds the record and waits for the history row.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return outra.count(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                      "pg_backend_pid() = ANY (pg_blocking_pids(pid))")) == 1;
                },
                startMs));
            QVERIFY(outra.exec(QStringLiteral("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = 'REVISADO' WHERE "
                                              "ID_REGISTRO_ABATE = %1")
                                   .arg(c.id)));
            QVERIFY(outra.commit());
            resposta = estacao.answer(startMs);
        }
        qInfo().noquote() << "the station's save:" << resposta;
        QVERIFY2(resposta.startsWith("box ") && resposta.contains("deadlock"), resposta.constData());
        estacao.send("screen");
        const QByteArray tela = estacao.answer(startMs);
        QVERIFY2(tela.startsWith("screen ? " + QStringLiteral("Classificação NÃO gravada!").toUtf8()),
                 tela.constData());

        QString esperado = antes;
        esperado.replace(QRegularExpression(QStringLiteral("NUMERO_BRINCO=[^;]*;")),
                         QStringLiteral("NUMERO_BRINCO=REVISADO;"));
        esperado.replace(QRegularExpression(QStringLiteral("/NE(?=, |$)")), QStringLiteral("/RV"));
        QCOMPARE(plant::records(db.path()).value(c.id), esperado);

        // Read again, the carcass takes its class back over the other session's corrections.
        QCOMPARE(classifyAlone(estacao, pasta.path(), c, c.codigo), QByteArray("classified 1 0"));
        const QString depois = plant::records(db.path()).value(c.id);
        QCOMPARE(campo(depois, "ID_IDADE"), classeOriginal);
        QCOMPARE(campo(depois, "NUMERO_BRINCO"), QStringLiteral("REVISADO"));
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
