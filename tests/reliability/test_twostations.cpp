#include "planthelpers.h"
#include "stationprocess.h"
#include "support/engine.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Two stations, each a process of its own with its real window, its reader on a pseudo-terminal and its
// session, working on one suite database at the same time (a file, or a database on the server). What they
// write is compared record by record with what each station writes alone on a copy of the database taken
// before.
class TestTwoStations : public QObject {
    Q_OBJECT

    static constexpr int startMs = 60000;

    // The end of the failure box of a save that finds the class changed by another station since its read.
    static inline const QByteArray alteradaPorOutra =
        QStringLiteral(
            "A idade do animal foi alterada por outra estação depois da leitura. Faça a leitura novamente.")
            .toUtf8();

    // The differences between two states of the records, first ones first.
    static QStringList differences(const QMap<qint64, QString>& actual,
                                   const std::function<QString(qint64)>& expected, const QList<qint64>& ids) {
        QStringList found;
        for (const qint64 id : ids) {
            const QString want = expected(id);
            if (actual.value(id) != want)
                found << QStringLiteral("record %1\n  is:   %2\n  want: %3")
                             .arg(id)
                             .arg(actual.value(id), want);
        }
        return found;
    }

    static void awaitReady(StationProcess& station) {
        QCOMPARE(station.answer(startMs), QByteArray("ready"));
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // N carcasses each (CRONOLOGIA_TWO_STATIONS_CARCASSES), the two stations taking turns within every lot
    // of the day: every record ends as the station that classified it would leave it alone, with exactly
    // its history rows; records neither touched stay as they were. Each station checks at every carcass
    // that its key table holds only its own rows.
    void differentCarcassesOfTheSameLots() {
        const int n = plant::sizeFromEnvironment("CRONOLOGIA_TWO_STATIONS_CARCASSES", 100);
        SuiteDbFixture db(plant::demo(2, qMin(9999, 2 * n + n / 5 + 40)));
        plant::addSecondUser(db);
        const QDate dia = plant::lastDay(db);

        // Age codes that the genre of each kind of animal accepts, in and out of the export windows.
        const QMap<int, QStringList> codigos{{3, {"1", "2"}}, {5, {"2", "4"}}};
        QStringList listas[2];
        QSet<qint64> daPrimeira;
        {
            QSqlQuery q(db.raw());
            q.prepare(QStringLiteral("SELECT ID_REGISTRO_ABATE, CRACHA, ID_ESPECIE FROM REGISTRO_ABATE WHERE "
                                     "DATA_ABATE = ? AND CRACHA IS NOT NULL AND ID_ESPECIE <> 8 ORDER BY "
                                     "ID_LOTE_ABATE, SEQUENCIA_ABATE"));
            q.addBindValue(dia.toString(Qt::ISODate));
            QVERIFY(q.exec());
            for (int i = 0; q.next() && (listas[0].size() < n || listas[1].size() < n); ++i) {
                const QStringList opcoes = codigos.value(q.value(2).toInt(), {"4", "6"});
                const int estacao = i % 2;
                if (listas[estacao].size() >= n)
                    continue;
                listas[estacao] << q.value(1).toString() + u' ' + opcoes[(i / 2) % 2];
                if (estacao == 0)
                    daPrimeira.insert(q.value(0).toLongLong());
            }
        } // nothing of it may stay on the database while it is copied
        QCOMPARE(listas[1].size(), n);

        QTemporaryDir pasta;
        const QString sozinhaA = db.copy();
        const QString sozinhaB = db.copy();
        const QString arquivos[2] = {plant::writeList(pasta.path(), QStringLiteral("a.txt"), listas[0]),
                                     plant::writeList(pasta.path(), QStringLiteral("b.txt"), listas[1])};
        const QByteArray esperado = "classified " + QByteArray::number(n) + " 0";
        const auto corre = [&](const QString& caminhoA, const QString& caminhoB) {
            StationProcess a(QStringLiteral("ESTACAO"), caminhoA, dia);
            StationProcess b(plant::secondUser, caminhoB, dia);
            awaitReady(a);
            awaitReady(b);
            a.send("classify " + arquivos[0].toLocal8Bit());
            b.send("classify " + arquivos[1].toLocal8Bit());
            QCOMPARE(a.answer(startMs + n * 1000), esperado);
            QCOMPARE(b.answer(startMs + n * 1000), esperado);
        };
        QElapsedTimer relogio;
        relogio.start();
        corre(db.path(), db.path());
        if (QTest::currentTestFailed())
            return;
        qInfo().noquote() << QStringLiteral("%1 carcasses classified by two stations at once in %2 s")
                                 .arg(2 * n)
                                 .arg(static_cast<double>(relogio.elapsed()) / 1000, 0, 'f', 1);
        corre(sozinhaA, sozinhaB);
        if (QTest::currentTestFailed())
            return;

        const QMap<qint64, QString> real = plant::records(db.path());
        const QMap<qint64, QString> soA = plant::records(sozinhaA);
        const QMap<qint64, QString> soB = plant::records(sozinhaB);
        QCOMPARE(real.keys(), soB.keys());
        const QStringList diferencas = differences(
            real, [&](qint64 id) { return daPrimeira.contains(id) ? soA.value(id) : soB.value(id); },
            real.keys());
        qInfo().noquote()
            << QStringLiteral("%1 records compared, %2 differ").arg(real.size()).arg(diferencas.size());
        QVERIFY2(diferencas.isEmpty(), qPrintable(QStringLiteral("%1 records differ, e.g. %2")
                                                      .arg(diferencas.size())
                                                      .arg(diferencas.mid(0, 3).join(u'\n'))));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE DATA_ABATE = '%1' AND "
                                          "USUARIO_CRONOLOGIA = '%2'")
                               .arg(dia.toString(Qt::ISODate), plant::secondUser))
                     .toInt(),
                 n);
    }

    // Both stations hold the same carcass and confirm it: one after the other (each order) or at the same
    // moment. The record and its history end as one of the two would leave them alone, never a mix; when
    // both saved, the later one's; a station that could not save showed its one failure box, saying that
    // the other station changed the class, and its screen was cleared. The carcasses are
    // steers of the European export (chronology window up to 30 months): the first station confirms the
    // class on file, or class 3 for those not classified yet; the second gives class 5, outside the window.
    void sameCarcassAtTheSameMoment() {
        SuiteDbFixture db(plant::demo(1, 2000));
        plant::addSecondUser(db);
        const QDate dia = plant::lastDay(db);
        struct Carcaca {
            qint64 id;
            QByteArray cracha, codigoA;
        };
        QList<Carcaca> carcacas;
        for (const char* filtro : {"R.ID_IDADE IN (2, 3) LIMIT 9", "R.ID_IDADE IS NULL LIMIT 6"}) {
            QSqlQuery q(db.raw());
            QVERIFY(
                q.exec(QStringLiteral("SELECT R.ID_REGISTRO_ABATE, R.CRACHA, I.CODIGO_IDADE FROM "
                                      "REGISTRO_ABATE R JOIN LOTE_ABATE L ON L.ID_LOTE_ABATE = "
                                      "R.ID_LOTE_ABATE LEFT JOIN IDADE I ON I.ID_IDADE = R.ID_IDADE WHERE "
                                      "L.ID_DESTINO_ABATE = 2 AND R.ID_ESPECIE = 1 AND R.CRACHA IS NOT "
                                      "NULL AND R.DATA_ABATE = '%1' AND %2")
                           .arg(dia.toString(Qt::ISODate), QLatin1String(filtro))));
            while (q.next())
                carcacas << Carcaca{q.value(0).toLongLong(), q.value(1).toByteArray(),
                                    q.isNull(2) ? QByteArray("2") : q.value(2).toByteArray()};
        }
        QVERIFY(carcacas.size() >= 9);
        constexpr char codigoB[] = "6";

        QTemporaryDir pasta;
        const QString sozinhaA = db.copy();
        const QString sozinhaB = db.copy();
        QStringList listaA, listaB;
        for (const Carcaca& c : carcacas) {
            listaA << QString::fromLatin1(c.cracha + ' ' + c.codigoA);
            listaB << QString::fromLatin1(c.cracha + ' ' + codigoB);
        }
        {
            StationProcess a(QStringLiteral("ESTACAO"), sozinhaA, dia);
            StationProcess b(plant::secondUser, sozinhaB, dia);
            awaitReady(a);
            awaitReady(b);
            a.send("classify " +
                   plant::writeList(pasta.path(), QStringLiteral("a.txt"), listaA).toLocal8Bit());
            b.send("classify " +
                   plant::writeList(pasta.path(), QStringLiteral("b.txt"), listaB).toLocal8Bit());
            const QByteArray todas = "classified " + QByteArray::number(carcacas.size()) + " 0";
            QCOMPARE(a.answer(startMs), todas);
            QCOMPARE(b.answer(startMs), todas);
        }

        enum Vencedora { A, B, Qualquer };
        QList<Vencedora> vencedoras;
        int ambas = 0, caixas = 0; // rounds where both saved; where one showed its failure box
        {
            StationProcess a(QStringLiteral("ESTACAO"), db.path(), dia);
            StationProcess b(plant::secondUser, db.path(), dia);
            awaitReady(a);
            awaitReady(b);
            for (int i = 0; i < carcacas.size(); ++i) {
                a.send("arm " + carcacas[i].cracha + ' ' + carcacas[i].codigoA);
                b.send("arm " + carcacas[i].cracha + ' ' + codigoB);
                QCOMPARE(a.answer(startMs), QByteArray("armed"));
                QCOMPARE(b.answer(startMs), QByteArray("armed"));
                QByteArray respostaA, respostaB;
                switch (i % 3) {
                case 0: // A, then B on the screen it loaded before A saved
                    a.send("fire");
                    respostaA = a.answer(startMs);
                    b.send("fire");
                    respostaB = b.answer(startMs);
                    break;
                case 1:
                    b.send("fire");
                    respostaB = b.answer(startMs);
                    a.send("fire");
                    respostaA = a.answer(startMs);
                    break;
                default:
                    a.send("fire");
                    b.send("fire");
                    respostaA = a.answer(startMs);
                    respostaB = b.answer(startMs);
                    break;
                }
                // A save refused says why: the other station changed the class since this one read it.
                const bool salvouA = respostaA == "saved", salvouB = respostaB == "saved";
                QVERIFY2(salvouA || (respostaA.startsWith("box ") && respostaA.endsWith(alteradaPorOutra)),
                         respostaA.constData());
                QVERIFY2(salvouB || (respostaB.startsWith("box ") && respostaB.endsWith(alteradaPorOutra)),
                         respostaB.constData());
                QVERIFY2(salvouA || salvouB, "neither station saved");
                ++(salvouA && salvouB ? ambas : caixas);
                vencedoras << (salvouA && salvouB ? (i % 3 == 0   ? B
                                                     : i % 3 == 1 ? A
                                                                  : Qualquer)
                               : salvouA          ? A
                                                  : B);
            }
        }

        // The first point's class tells which save came first, so it is left out of the comparison.
        const QMap<qint64, QString> real = plant::records(db.path(), plant::Ponto1::Left);
        const QMap<qint64, QString> soA = plant::records(sozinhaA, plant::Ponto1::Left);
        const QMap<qint64, QString> soB = plant::records(sozinhaB, plant::Ponto1::Left);
        QStringList misturas;
        for (int i = 0; i < carcacas.size(); ++i) {
            const qint64 id = carcacas[i].id;
            const QString& r = real.value(id);
            const bool certo = vencedoras[i] == A   ? r == soA.value(id)
                               : vencedoras[i] == B ? r == soB.value(id)
                                                    : (r == soA.value(id) || r == soB.value(id));
            if (!certo)
                misturas
                    << QStringLiteral(
                           "round %1, record %2 (winner %3)\n  is:      %4\n  A alone: %5\n  B alone: %6")
                           .arg(i)
                           .arg(id)
                           .arg(QLatin1String(vencedoras[i] == A   ? "A"
                                              : vencedoras[i] == B ? "B"
                                                                   : "either"))
                           .arg(r, soA.value(id), soB.value(id));
        }
        qInfo().noquote() << QStringLiteral("%1 rounds: both saved in %2, one failure box in %3, %4 mixed")
                                 .arg(carcacas.size())
                                 .arg(ambas)
                                 .arg(caixas)
                                 .arg(misturas.size());
        for (const QString& mistura : misturas)
            qWarning().noquote() << mistura;
        QVERIFY2(misturas.isEmpty(), qPrintable(QStringLiteral("%1 of %2 records mixed or not the winner's")
                                                    .arg(misturas.size())
                                                    .arg(carcacas.size())));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (stationRoleRequested(argc, argv))
        return runStationRole(argc, argv);
    TestTwoStations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_twostations.moc"
