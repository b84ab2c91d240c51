#include "platform/preparedstatements.h"
#include "platform/readerport.h"
#include "reliability/faultinjector.h"
#include "reliability/serverfaultinjector.h"
#include "station/classificacaocronologia.h"
#include "suitedb/serverconnection.h"
#include "suitedb/sqlite.h"
#include "support/engine.h"
#include "support/pseudoterminal.h"
#include "support/roadplant.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using roadplant::digita;
using roadplant::tecla;
using station::Nullable;

Q_DECLARE_METATYPE(Fault)

// The confirmation never loses or half-writes a classification: whichever of its statements the database
// fails, and however, the database keeps exactly what it held, the operator is told, and the station goes
// on with the next carcass. The statements are those a normal confirmation really runs, traced on the
// station's connection, so that a statement added later gets its own cases. On the server the same writes
// are failed, by triggers, and the commit and the lock as the server fails them.
class TestFaults : public QObject {
    Q_OBJECT

    // A station reading badges from a pseudo-terminal, on a plant where one confirmation of record 100
    // writes everything a confirmation can write: the record, the DIA anomaly (deleted twice, inserted
    // again), the chronology rows of this point and the chronology motive (deleted, inserted again).
    struct Line {
        PseudoTerminal reader;
        StationFixture fx;
        std::unique_ptr<FaultInjection> faults;
        TF_ClassificacaoCronologia* w = nullptr;

        explicit Line(Engine engine = currentEngine()) : fx(1, engine) {
            roadplant::build(fx, {{QStringLiteral("MODO_DESCLASSIFICACAO_RASTREAB"), 2},
                                  {QStringLiteral("UTILIZA_TOLERANCIA_DESCL_IDADE"), 0}});
            roadplant::dia(fx, roadplant::registro, 1, 20, 2); // class 4 disagrees with the DIA
            roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CRO"));
            roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
            roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CAL"));
            roadplant::historico(fx, roadplant::registro, QStringLiteral("OUTRO"), QStringLiteral("CRO"));
            roadplant::historico(fx, roadplant::outroRegistro, QStringLiteral("CRO-UE"),
                                 QStringLiteral("CRO"));
            fx.writePortIni("[ComPort]\r\nPort=" + reader.path().toLocal8Bit() + "\r\n");
            if (engine == Engine::Server)
                faults = std::make_unique<ServerFaultInjector>(fx.db.raw(), estacao());
            else
                faults = std::make_unique<FaultInjector>(estacao());
            w = fx.station();
        }
        ~Line() { faults.reset(); } // before the connection closes with the fixture

        QSqlDatabase estacao() { return fx.session.library().DBXConnection(); }
        sqlite3* handle() { return suitedb::sqlite::handleOf(estacao().driver()->handle()); }
    };

    // Another station holds what the confirmation locks first, longer than the station waits for it: the
    // suite file's write lock, or on the server the record's row. The wait is cut to 200 ms for the test
    // (a station waits 5 s on either engine: test_rowlocks); what follows is the same.
    class OutraEstacaoTrava {
    public:
        explicit OutraEstacaoTrava(Line& l) : l_(l) {
            if (l.fx.db.engine() == Engine::Server) {
                suitedb::server::Connection(l.estacao()).exec("SET lock_timeout = '200ms'");
                sessao_ = l.fx.db.openSession();
                QSqlQuery trava(sessao_);
                if (!sessao_.transaction() ||
                    !trava.exec(QStringLiteral("SELECT ID_REGISTRO_ABATE FROM TULKO_PEC.REGISTRO_ABATE WHERE "
                                               "ID_REGISTRO_ABATE = %1 FOR UPDATE")
                                    .arg(roadplant::registro)) ||
                    !trava.next())
                    throw platform::DatabaseError(sessao_.lastError().text() + trava.lastError().text());
                return;
            }
            sqlite3_busy_timeout(l.handle(), 200);
            arquivo_ = std::make_unique<suitedb::sqlite::Connection>(l.fx.db.path(), SQLITE_OPEN_READWRITE);
            arquivo_->exec("BEGIN IMMEDIATE");
        }
        ~OutraEstacaoTrava() {
            if (arquivo_) {
                arquivo_->exec("ROLLBACK");
                arquivo_.reset();
                sqlite3_busy_timeout(l_.handle(), 5000);
                return;
            }
            sessao_.rollback();
            suitedb::server::Connection(l_.estacao()).exec("RESET lock_timeout");
        }
        OutraEstacaoTrava(const OutraEstacaoTrava&) = delete;
        OutraEstacaoTrava& operator=(const OutraEstacaoTrava&) = delete;

    private:
        Line& l_;
        std::unique_ptr<suitedb::sqlite::Connection> arquivo_;
        QSqlDatabase sessao_;
    };

    // The reader sends a badge; the record is on the screen with the age field focused.
    static void le(Line& l, const QByteArray& cracha, int registro) {
        QVERIFY(l.reader.send(cracha + '\r'));
        QTRY_COMPARE(l.w->road().RegistroAbate.idRegistroAbate, Nullable(registro));
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(l.w, "edtIdade"));
        QCOMPARE(l.w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
    }

    // Record 100 classified 4 with the first genre of the class (F9), up to the confirmation.
    static void preparaRegistro(Line& l) {
        le(l, "123", roadplant::registro);
        control<QLineEdit>(l.w, "edtIdade")->clear();
        digita(QStringLiteral("4"));
        tecla(Qt::Key_F9);
    }

    // Every row of every table of a suite database, read by another connection than the station's: of the
    // schema of a suite file, or of the server's suite schema.
    static QString dump(const QSqlDatabase& db, const QString& schema = QStringLiteral("TULKO_PEC")) {
        const bool servidor = db.driverName() == QLatin1String("QPSQL");
        QStringList linhas;
        QSqlQuery tabelas(db);
        if (!tabelas.exec(servidor
                              ? QStringLiteral("SELECT tablename, format('%I.%I', schemaname, tablename) "
                                               "FROM pg_tables WHERE schemaname = 'tulko_pec' ORDER BY 1")
                              : QStringLiteral("SELECT name, '%1.\"' || name || '\"' FROM %1.sqlite_master "
                                               "WHERE type = 'table' ORDER BY name")
                                    .arg(schema)))
            return QStringLiteral("unreadable: ") + tabelas.lastError().text();
        while (tabelas.next()) {
            const QString tabela = tabelas.value(0).toString();
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT * FROM ") + tabelas.value(1).toString())) {
                linhas << tabela + QStringLiteral(" unreadable: ") + q.lastError().text();
                continue;
            }
            QStringList deTabela;
            while (q.next()) {
                const QSqlRecord r = q.record();
                QString linha = tabela + u':';
                for (int i = 0; i < r.count(); ++i)
                    linha += u' ' + (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
                deTabela << linha;
            }
            deTabela.sort();
            linhas << deTabela;
        }
        return linhas.join(u'\n');
    }
    static QString dump(StationFixture& fx) { return dump(fx.db.raw()); }

    // The file at the path, as a station that opened it now would read it.
    static QString dumpOfFile(const QString& path) {
        QString texto;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("arquivo"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            texto = db.open() ? dump(db, QStringLiteral("main"))
                              : QStringLiteral("unreadable: ") + db.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("arquivo"));
        return texto;
    }

    // What a confirmation leaves of a record: its classification (the time stamp only as present) and its
    // anomaly history, read by a connection on the file (the fixture's own by default).
    static QString classificacao(const QSqlDatabase& db, int registro) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ID_IDADE, ID_ESPECIE, ID_IDADE_PONTO1, ULTIMO_PONTO_ATUALIZADO, "
                              "USUARIO_CRONOLOGIA, DATA_CRONOLOGIA IS NOT NULL FROM REGISTRO_ABATE WHERE "
                              "ID_REGISTRO_ABATE = %1")
                   .arg(registro));
        QStringList partes;
        if (q.next())
            for (int i = 0; i < 6; ++i)
                partes << (q.isNull(i) ? QStringLiteral("null") : q.value(i).toString());
        q.exec(
            QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO || '/' || PONTO_CONTROLE FROM HISTORICO_ANOMALIA "
                           "WHERE ID_REGISTRO_ABATE = %1 ORDER BY 1")
                .arg(registro));
        partes << QStringLiteral("|");
        while (q.next())
            partes << q.value(0).toString();
        return partes.join(u' ');
    }
    static QString classificacao(StationFixture& fx, int registro) {
        return classificacao(fx.db.raw(), registro);
    }

    // A connection of its own on the file at the path, as a station that connected now would have.
    struct Arquivo {
        QSqlDatabase db;
        explicit Arquivo(const QString& path) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("arquivo"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
        }
        ~Arquivo() {
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(QStringLiteral("arquivo"));
        }
    };

    // Record 101 classified 2 (Enter keeps its genre) and confirmed.
    static void classificaOutro(Line& l) {
        le(l, "124", roadplant::outroRegistro);
        control<QLineEdit>(l.w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F12);
    }

    static void confereProntaParaProxima(Line& l) {
        QCOMPARE(l.w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(l.w->road().RegistroAbate.idRegistroAbate.isNull());
        QVERIFY(!control<QPushButton>(l.w, "btnConfirma")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(l.w, "edtCracha"));
    }

    // Cleared after a save that failed, saying so.
    static void confereTelaAposFalha(Line& l) {
        confereProntaParaProxima(l);
        QCOMPARE(control<QLineEdit>(l.w, "edtCracha")->text(), QStringLiteral("?"));
        QCOMPARE(l.w->mensagem(), QStringLiteral("Classificação NÃO gravada! Leia o Crachá novamente."));
    }

    // A database's error outside the save's transaction: the station's warning box with the database's words.
    static void confereCaixaDaEstacao(const platform::ScriptedDialogs::Shown& caixa) {
        QCOMPARE(caixa.caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(caixa.icon, platform::MessageIcon::Warning);
    }

    static void confereCaixaDaConfirmacao(const platform::ScriptedDialogs::Shown& caixa,
                                          const QString& motivo) {
        QCOMPARE(caixa.caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(caixa.icon, platform::MessageIcon::Warning);
        QVERIFY2(caixa.text.startsWith(QStringLiteral("Problemas ao salvar dados.\r")),
                 qPrintable(caixa.text));
        QVERIFY2(caixa.text.contains(motivo), qPrintable(caixa.text));
    }

    // What the normal confirmation ran and left, traced once for the table of cases.
    struct Normal {
        QStringList statements;
        QSet<int> writers;
        QString record;      // record 100 once confirmed
        QString otherRecord; // record 101 once confirmed after it
    };
    static Normal trace(Engine engine) {
        Normal n;
        Line l(engine);
        preparaRegistro(l);
        l.faults->start();
        tecla(Qt::Key_F12);
        l.faults->stop();
        n.statements = l.faults->statements();
        n.writers = l.faults->writers();
        n.record = classificacao(l.fx, roadplant::registro);
        classificaOutro(l);
        n.otherRecord = classificacao(l.fx, roadplant::outroRegistro);
        return n;
    }
    static const Normal& normal(Engine engine) {
        if (engine == Engine::Server) {
            static const Normal server = [] {
                Normal n = trace(Engine::Server);
                qInfo("on the server the confirmation made %lld writes:",
                      static_cast<long long>(n.statements.size()));
                for (int i = 0; i < n.statements.size(); ++i)
                    qInfo("  %2d%s %s", i, n.writers.contains(i) ? "w" : " ",
                          qPrintable(n.statements[i].simplified()));
                return n;
            }();
            return server;
        }
        static const Normal embedded = trace(Engine::Embedded);
        return embedded;
    }

    static int indexOf(const QStringList& statements, const QString& prefix) {
        for (int i = 0; i < statements.size(); ++i)
            if (statements[i].startsWith(prefix, Qt::CaseInsensitive))
                return i;
        return -1;
    }

    // The words the operator's box must carry for each fault: the database's own message.
    static QString motivoDe(Fault fault, Engine engine) {
        if (engine == Engine::Server)
            return fault == Fault::Locked ? QStringLiteral("lock timeout")
                                          : QString::fromLatin1(FaultInjection::refusalText);
        switch (fault) {
        case Fault::Interrupted:
            return QStringLiteral("interrupted");
        case Fault::Refused:
            return QString::fromLatin1(FaultInjection::refusalText);
        case Fault::Locked:
            return QStringLiteral("database is locked");
        case Fault::CommitUndone:
            return QStringLiteral("constraint failed");
        case Fault::CommitRefused:
            return QStringLiteral("FOREIGN KEY constraint failed");
        }
        return {};
    }

    // The statements prepared in the station's server session.
    static int preparadasNaSessao(Line& l) {
        QSqlQuery q(l.estacao());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")) || !q.next())
            throw platform::DatabaseError(q.lastError().text());
        return q.value(0).toInt();
    }

    // The kind of a write and its table, without the schema: "UPDATE REGISTRO_ABATE"; empty for a read.
    static QString escritaDe(const QString& sql) {
        static const QRegularExpression escrita(
            QStringLiteral("^\\s*(INSERT|UPDATE|DELETE)\\s+(?:INTO\\s+|FROM\\s+)?(?:\\w+\\.)?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = escrita.match(sql);
        return m.hasMatch() ? (m.captured(1) + u' ' + m.captured(2)).toUpper() : QString();
    }

    // The server numbers the writes only. The server's case of an embedded statement that wrote rows is the
    // same write: in the same place among the writes of the normal confirmation that wrote rows, of the same
    // kind on the same table. -1 when the confirmations of the two engines do not write alike.
    static int escritaNoServidor(int indice) {
        const Normal& embutido = normal(Engine::Embedded);
        const Normal& servidor = normal(Engine::Server);
        QList<int> deEmbutido = embutido.writers.values(), deServidor = servidor.writers.values();
        std::sort(deEmbutido.begin(), deEmbutido.end());
        std::sort(deServidor.begin(), deServidor.end());
        const qsizetype posicao = deEmbutido.indexOf(indice);
        if (deEmbutido.size() != deServidor.size() || posicao < 0)
            return -1;
        const int escrita = deServidor[posicao];
        return escritaDe(embutido.statements[indice]) == escritaDe(servidor.statements[escrita]) ? escrita
                                                                                                 : -1;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    void initTestCase() {
        const Normal& n = normal(Engine::Embedded);
        qInfo("the confirmation ran %lld statements:", static_cast<long long>(n.statements.size()));
        for (int i = 0; i < n.statements.size(); ++i)
            qInfo("  %2d%s %s", i, n.writers.contains(i) ? "w" : " ",
                  qPrintable(n.statements[i].simplified()));
        const int begin = indexOf(n.statements, QStringLiteral("BEGIN"));
        const int commit = indexOf(n.statements, QStringLiteral("COMMIT"));
        QVERIFY2(begin >= 0 && commit > begin + 1, "the confirmation runs no transaction with statements");
        // The plant makes the confirmation write the record and history rows of both kinds.
        QVERIFY(n.writers.size() >= 6);
    }

    // The cases are the statements of the confirmation on the embedded database. The server runs those it
    // makes as the server makes them: the same write refused, the commit refused, the record's row locked.
    void faultAtEveryStatement_data() {
        QTest::addColumn<int>("indice");
        QTest::addColumn<Fault>("falha");
        const Normal& n = normal(Engine::Embedded);
        for (int i = 0; i < n.statements.size(); ++i) {
            const QString& sql = n.statements[i];
            QList<Fault> falhas;
            if (sql.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive))
                falhas = {Fault::Locked};
            else if (sql.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
                falhas = {Fault::CommitUndone, Fault::CommitRefused};
            else if (n.writers.contains(i))
                falhas = {Fault::Interrupted, Fault::Refused};
            else
                falhas = {Fault::Interrupted};
            for (const Fault falha : falhas)
                QTest::addRow("%02d %s: %s", i, faultName(falha), qPrintable(sql.simplified().left(60)))
                    << i << falha;
        }
    }

    void faultAtEveryStatement() {
        QFETCH(int, indice);
        QFETCH(Fault, falha);
        const Engine engine = currentEngine();
        const Normal& casos = normal(Engine::Embedded);
        const int begin = indexOf(casos.statements, QStringLiteral("BEGIN"));
        const int commit = indexOf(casos.statements, QStringLiteral("COMMIT"));
        // The number the injector knows the statement by.
        int alvo = indice;
        if (engine == Engine::Server) {
            if (falha == Fault::CommitUndone)
                QSKIP("The server undoes every commit it refuses: that is the refused commit's case");
            if (falha == Fault::Interrupted && !escritaDe(casos.statements[indice]).isEmpty())
                QSKIP("On the server a write that fails aborts the transaction however it fails: the writes "
                      "are "
                      "failed there by refusing their rows");
            if (falha == Fault::Interrupted)
                QSKIP("A read fires no trigger: the server fails the writes, the commit and the lock");
            if (falha == Fault::Refused) {
                alvo = escritaNoServidor(indice);
                QVERIFY2(alvo >= 0,
                         qPrintable(QStringLiteral("the server's confirmation does not write as the "
                                                   "embedded one:\n%1\n--\n%2")
                                        .arg(casos.statements.join(u'\n'),
                                             normal(Engine::Server).statements.join(u'\n'))));
            }
        }
        const Normal& n = normal(engine);

        Line l;
        QVERIFY(l.w);
        QVERIFY(control<platform::ComPort>(l.w, "ComPort")->Connected());
        preparaRegistro(l);
        const QString antes = dump(l.fx);

        {
            std::unique_ptr<OutraEstacaoTrava> trava;
            if (falha == Fault::Locked)
                trava = std::make_unique<OutraEstacaoTrava>(l);
            else
                l.faults->arm(alvo, falha);
            l.faults->start();
            tecla(Qt::Key_F12);
            l.faults->stop();
            l.faults->disarm();
        }

        // The fault struck the statement meant, on the normal road up to it. The server's log keeps only
        // the writes that committed, those before the transaction; its count of writes is what places the
        // strike.
        const QStringList ran = l.faults->statements();
        if (engine == Engine::Server) {
            QCOMPARE(ran, n.statements.mid(0, ran.size()));
        } else {
            QVERIFY2(ran.size() > indice, qPrintable(ran.join(u'\n')));
            QCOMPARE(ran.mid(0, indice + 1), n.statements.mid(0, indice + 1));
        }
        if (falha != Fault::Locked)
            QVERIFY2(l.faults->fired(), "the fault never struck its statement");

        QVERIFY2(!l.faults->inTransaction(), "the station's connection is left in a transaction");
        QCOMPARE(l.fx.dialogs.messages.size(), 1);
        const auto& caixa = l.fx.dialogs.messages[0];
        const QString motivo = motivoDe(falha, engine);
        if (indice > commit) {
            // A read after the commit: the classification stands, and the operator is told of the read.
            QCOMPARE(classificacao(l.fx, roadplant::registro), n.record);
            confereCaixaDaEstacao(caixa);
            QVERIFY2(caixa.text.contains(motivo), qPrintable(caixa.text));
            confereProntaParaProxima(l);
        } else {
            // Nothing written, and the operator told why: by the confirmation's own box once its
            // transaction began, by the station's box for a database's error before (the start of the
            // transaction included). The server's write lock is the record's row, which the transaction's
            // first statement takes.
            QCOMPARE(dump(l.fx), antes);
            if (indice > begin || (engine == Engine::Server && falha == Fault::Locked))
                confereCaixaDaConfirmacao(caixa, motivo);
            else
                confereCaixaDaEstacao(caixa);
            QVERIFY2(caixa.text.contains(motivo), qPrintable(caixa.text));
            // Once the transaction began, the screen waits for the next carcass whatever happened.
            if (indice >= begin)
                confereTelaAposFalha(l);
        }

        // The next carcass classifies normally, from the reader...
        QVERIFY(control<platform::ComPort>(l.w, "ComPort")->Connected());
        classificaOutro(l);
        QCOMPARE(l.w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(classificacao(l.fx, roadplant::outroRegistro), n.otherRecord);
        // ...and the carcass that failed, classified again, ends as a normal confirmation leaves it.
        preparaRegistro(l);
        tecla(Qt::Key_F12);
        QCOMPARE(l.w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(classificacao(l.fx, roadplant::registro), n.record);
        QCOMPARE(l.fx.dialogs.messages.size(), 1);
        // The server session holds no statement the station let go of: none was left prepared by a failure.
        if (engine == Engine::Server)
            QCOMPARE(preparadasNaSessao(l), platform::PreparedStatements::count(l.estacao()));
    }

    // The suite file stops being the station's mid-shift: replaced by a restored copy (renamed over it, as
    // restoring tools do), its folder removed, or the file cut to nothing. The station must not report a
    // classification saved that no one will ever read.
    void databaseFileGone_data() {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("motivo");
        const QString movido = QStringLiteral("was moved, replaced or deleted while in use");
        // clang-format off
        QTest::newRow("replaced by a restored copy") << "substituido" << movido;
        QTest::newRow("folder removed") << "pastaRemovida" << movido;
        QTest::newRow("cut to nothing") << "truncado" << "database disk image is malformed";
        // clang-format on
    }
    void databaseFileGone() {
        if (currentEngine() == Engine::Server)
            QSKIP("A server's database is no file the station holds");
        QFETCH(QString, como);
        QFETCH(QString, motivo);
        QTemporaryDir outra;
        Line l;
        QVERIFY(l.w);
        preparaRegistro(l);
        const QString caminho = l.fx.db.path();
        const QString antes = dump(l.fx);
        if (como == "substituido") {
            const QString copia = outra.filePath(QStringLiteral("copia.db"));
            QVERIFY(QSqlQuery(l.fx.db.raw()).exec(QStringLiteral("VACUUM TULKO_PEC INTO '%1'").arg(copia)));
            QVERIFY(std::rename(QFile::encodeName(copia).constData(),
                                QFile::encodeName(caminho).constData()) == 0);
            QFile::remove(caminho + QStringLiteral("-wal"));
            QFile::remove(caminho + QStringLiteral("-shm"));
        } else if (como == "pastaRemovida") {
            QVERIFY(QDir(l.fx.db.folder()).removeRecursively());
        } else {
            QVERIFY(QFile::resize(caminho, 0));
        }

        tecla(Qt::Key_F12);
        QVERIFY2(!l.faults->inTransaction(), "the station's connection is left in a transaction");
        QCOMPARE(l.fx.dialogs.messages.size(), 1);
        QVERIFY2(l.fx.dialogs.messages[0].text.contains(motivo), qPrintable(l.fx.dialogs.messages[0].text));
        if (como == "truncado")
            return; // the database itself is gone: nothing to save into, and the operator is told

        confereCaixaDaConfirmacao(l.fx.dialogs.messages[0], motivo);
        confereProntaParaProxima(l);
        if (como == "pastaRemovida")
            return;
        {
            const Arquivo restaurado(caminho);
            QCOMPARE(dump(restaurado.db, QStringLiteral("main")), antes);
        }
        // Every confirmation refuses while the station holds the old file...
        classificaOutro(l);
        QCOMPARE(l.fx.dialogs.messages.size(), 2);
        confereCaixaDaConfirmacao(l.fx.dialogs.messages[1], motivo);
        // ...and connected again, it classifies into the restored file.
        l.faults.reset();
        l.fx.session.library().disconnect();
        l.fx.session.library().connect();
        preparaRegistro(l);
        tecla(Qt::Key_F12);
        QCOMPARE(l.w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(l.fx.dialogs.messages.size(), 2);
        const Arquivo restaurado(caminho);
        QCOMPARE(classificacao(restaurado.db, roadplant::registro), normal(Engine::Embedded).record);
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
