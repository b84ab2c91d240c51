#include "platform/preparedstatements.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/failingtrigger.h"
#include "support/roadplant.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

#include <functional>

using roadplant::digita;
using roadplant::tecla;

// What the operator does on the station before the step a case checks.
using Preparo = std::function<void(TF_ClassificacaoCronologia*)>;
Q_DECLARE_METATYPE(Preparo)
// What a case adds to the plant before the station starts.
using PreparoDoPlano = std::function<void(StationFixture&)>;
Q_DECLARE_METATYPE(PreparoDoPlano)

// The confirmation: its checks and their messages, the anomaly history it rewrites, and a failure of its
// writes made by the database itself.
class TestConfirmation : public QObject {
    Q_OBJECT

    // The age class typed for record 100 (read by its badge), closed with Enter; the genre chosen with F9
    // when asked (the list's first genre of the class).
    static void classifica(TF_ClassificacaoCronologia* w, const QString& idade, bool escolheGenero) {
        w->ComDataPacketPacket(QStringLiteral("123"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(idade);
        tecla(escolheGenero ? Qt::Key_F9 : Qt::Key_Return);
        tecla(Qt::Key_F12);
    }

    static QString idIdade(StationFixture& fx, int id) {
        return fx.db
            .scalar(
                QStringLiteral("SELECT ID_IDADE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1").arg(id))
            .toString();
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // Each check refuses with its message in white, writes nothing and leaves the screen in its step.
    void checks_data() {
        QTest::addColumn<QVariantMap>("parametros");
        QTest::addColumn<Preparo>("preparo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("passo");
        const auto plano = [](const char* metodo, int generoNaoNegociado) {
            return QVariantMap{{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), metodo},
                               {QStringLiteral("ABATE_GENERO_NAO_NEGOCIADO"), generoNaoNegociado}};
        };
        const QVariantMap cracha = plano("C", 1);
        const QVariantMap etiqueta = plano("E", 1);
        // Without negotiated genres in the purchase order, the lot offers none.
        const QVariantMap semGenero = plano("C", 0);

        const Preparo nadaLido = [](TF_ClassificacaoCronologia*) { tecla(Qt::Key_F12); };
        const Preparo lidoEditado = [](TF_ClassificacaoCronologia*) {
            digita(QStringLiteral("123"));
            tecla(Qt::Key_Return); // found; the focus moves on to the identification field
            digita(QStringLiteral("4"));
            tecla(Qt::Key_F12);
        };
        const Preparo naoEncontrado = [](TF_ClassificacaoCronologia* w) {
            w->ComDataPacketPacket(QStringLiteral("123"));
            w->ComDataPacketPacket(QStringLiteral("999"));
            tecla(Qt::Key_F12);
        };
        const auto idade = [](const char* codigo) -> Preparo {
            return [codigo](TF_ClassificacaoCronologia* w) {
                classifica(w, QString::fromLatin1(codigo), false);
            };
        };

        const QString semCracha = QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!");
        const QString semEtiqueta = QStringLiteral("Informe a Etiqueta para poder CONFIRMAR!");
        const QString semIdade = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
        const QString naoCadastrada = QStringLiteral("Idade não Cadastrada no Sistema!");
        const QString incompativel = QStringLiteral("Idade não compatível ao Gênero informado!");
        namespace passo = station::atalho;
        // clang-format off
        QTest::newRow("nothing read yet, badge") << cracha << nadaLido << semCracha << passo::cracha;
        QTest::newRow("nothing read yet, label") << etiqueta << nadaLido << semEtiqueta << passo::cracha;
        QTest::newRow("read edited") << cracha << lidoEditado << semCracha << passo::cracha;
        QTest::newRow("not found after found") << cracha << naoEncontrado << semCracha << passo::cracha;
        QTest::newRow("age empty") << cracha << idade("") << semIdade << passo::idade;
        QTest::newRow("age not registered") << cracha << idade("9") << naoCadastrada << passo::idade;
        QTest::newRow("age not a number") << cracha << idade("1-") << naoCadastrada << passo::idade;
        QTest::newRow("age and genre incompatible") << cracha << idade("4") << incompativel << passo::idade;
        QTest::newRow("no genre offered") << semGenero << idade("1") << incompativel << passo::idade;
        // clang-format on
    }
    void checks() {
        QFETCH(QVariantMap, parametros);
        QFETCH(Preparo, preparo);
        QFETCH(QString, mensagem);
        QFETCH(int, passo);
        StationFixture fx;
        roadplant::build(fx, parametros);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);

        preparo(w);

        QCOMPARE(w->mensagem(), mensagem);
        QCOMPARE(w->corMensagem(), QColor(Qt::white));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, passo);
        QCOMPARE(roadplant::retrato(fx), antes);
        QVERIFY(fx.dialogs.messages.isEmpty());
        if (passo == station::atalho::idade) {
            QVERIFY(control<QFrame>(w, "pnlEdtIdade")->isEnabled());
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));
            QCOMPARE(control<QLineEdit>(w, "edtIdade")->selectedText(),
                     control<QLineEdit>(w, "edtIdade")->text());
            QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoIdade")));
            QVERIFY(!w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoConfirma")));
            QVERIFY(!w->road().RegistroAbate.idRegistroAbate.isNull()); // the record stays for a second try
        } else {
            QVERIFY(w->atalhoDestacado(control<QLabel>(w, "pnlAtalhoCracha")));
        }
    }

    // F12 runs the confirmation whatever the Confirma button's state; the button's click does the same.
    void f12AndTheButtonConfirmAlike() {
        StationFixture fx;
        roadplant::build(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("123"));
        QVERIFY(control<QPushButton>(w, "btnConfirma")->isEnabled());
        QTest::mouseClick(control<QPushButton>(w, "btnConfirma"), Qt::LeftButton);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(fx.db
                     .scalar(QStringLiteral("SELECT ULTIMO_PONTO_ATUALIZADO FROM REGISTRO_ABATE WHERE "
                                            "ID_REGISTRO_ABATE = 100"))
                     .toString(),
                 QStringLiteral("CRO"));
        QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());
        const QString antes = roadplant::retrato(fx);
        tecla(Qt::Key_F12); // disabled button: the confirmation still runs, and refuses
        QCOMPARE(w->mensagem(), QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"));
        QCOMPARE(roadplant::retrato(fx), antes);
    }

    // The saved record holds the class and the genre chosen, this control point, the server clock the
    // station read (two days and an hour ahead of the local one here) and the login in capitals, however
    // the host wrote it.
    void savesTheServerClockAndTheLogin() {
        StationFixture fx;
        roadplant::build(fx);
        fx.db.exec(
            QStringLiteral("UPDATE RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = %1").arg(2 * 86400 + 3600));
        suitedb::Credentials minusculas = fx.db.credentials();
        minusculas.user = minusculas.user.toLower();
        SessionFixture sessao(fx.db.serverName(), minusculas, QStringLiteral("1"));
        sessao.connect();
        const auto fechaAntesDaSessao = qScopeGuard([&] { fx.closeStation(); });
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QDateTime antes = session::GetDataServidor();

        classifica(w, QStringLiteral("4"), true); // class 4 offers "Boi adulto" first
        const QDateTime depois = session::GetDataServidor();
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QVERIFY(fx.dialogs.messages.isEmpty());

        QSqlQuery q(fx.db.raw());
        QVERIFY(
            q.exec(QStringLiteral("SELECT ID_IDADE, ID_ESPECIE, ULTIMO_PONTO_ATUALIZADO, DATA_CRONOLOGIA, "
                                  "USUARIO_CRONOLOGIA FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 100")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toInt(), 20);
        QCOMPARE(q.value(2).toString(), QStringLiteral("CRO"));
        const QDateTime carimbo = q.value(3).toDateTime();
        QVERIFY2(antes.secsTo(QDateTime::currentDateTime()) < -2 * 86400, qPrintable(antes.toString()));
        QVERIFY2(carimbo >= antes && carimbo <= depois, qPrintable(q.value(3).toString()));
        QCOMPARE(q.value(4).toString(), QStringLiteral("ESTACAO"));
        QCOMPARE(roadplant::historicoDe(fx, roadplant::registro), QStringList{"CRO-UE/CRO/NE"});
    }

    // The anomaly history rows of record 100 after confirming a class, by DIA and destination.
    void history_data() {
        QTest::addColumn<PreparoDoPlano>("preparo");
        QTest::addColumn<QString>("idade");
        QTest::addColumn<bool>("genero");
        QTest::addColumn<QStringList>("historico");
        const QStringList anteriores{"CRO-UE/CAL/NE", "CRO-UE/CRO/NE", "CRO-UE//NE", "I#D.I.A./CAL/NE",
                                     "OUTRO/CRO/NE"};
        const PreparoDoPlano semDia = [](StationFixture&) {};
        const PreparoDoPlano diaClasse2 = [](StationFixture& fx) {
            roadplant::dia(fx, roadplant::registro, 1, 20, 2);
        };
        const PreparoDoPlano naoValida = [](StationFixture& fx) {
            fx.destino(2, QStringLiteral("CN"), 1, 0, 24, QStringLiteral("CRO-CN"));
            fx.db.exec(QStringLiteral(
                "UPDATE REGISTRO_ABATE SET PROCEDENCIA_CALHA = 2 WHERE ID_REGISTRO_ABATE = 100"));
        };
        const PreparoDoPlano cadeia = [](StationFixture& fx) {
            fx.destino(3, QStringLiteral("EX"), 1, 0, 30, QStringLiteral("CRO-EX"));
            fx.insert(QStringLiteral("PROXIMA_PROCEDENCIA"),
                      {{QStringLiteral("ID_DESTINO_ABATE"), 1},
                       {QStringLiteral("MOTIVO_DESCLASSIFICACAO"), QStringLiteral("CRO-UE")},
                       {QStringLiteral("ID_DESTINO_PROXIMO"), 3}});
        };
        // clang-format off
        // No DIA, class kept: only the record changes.
        QTest::newRow("no DIA, same class") << semDia << "1" << false << anteriores;
        // DIA agrees: its rows go, none comes; the class changed, so this point's chronology rows go.
        QTest::newRow("DIA agrees, class changed")
            << diaClasse2 << "2" << false << QStringList{"CRO-UE/CAL/NE", "OUTRO/CRO/NE"};
        // DIA disagrees: its rows are replaced by one of this point; the class did not change.
        QTest::newRow("DIA disagrees, same class")
            << diaClasse2 << "1" << false
            << QStringList{"CRO-UE/CAL/NE", "CRO-UE/CRO/NE", "CRO-UE//NE", "I#D.I.A./CRO/NE", "OUTRO/CRO/NE"};
        // Class 4 is outside the window 0-24: this point's chronology rows go with the class change, then
        // every row of the motive makes way for one new row of this point.
        QTest::newRow("outside the window")
            << semDia << "4" << true << QStringList{"CRO-UE/CRO/NE", "I#D.I.A./CAL/NE", "OUTRO/CRO/NE"};
        // A destination that does not ask to validate its chronology motive records nothing.
        QTest::newRow("outside the window, not validated")
            << naoValida << "4" << true << QStringList{"CRO-UE/CAL/NE", "I#D.I.A./CAL/NE", "OUTRO/CRO/NE"};
        // The motive chain: destination 1 moves the animal to 3, which refuses class 4 too: its motive.
        QTest::newRow("motive chain")
            << cadeia << "4" << true
            << QStringList{"CRO-EX/CRO/NE", "CRO-UE/CAL/NE", "I#D.I.A./CAL/NE", "OUTRO/CRO/NE"};
        // clang-format on
    }
    void history() {
        QFETCH(PreparoDoPlano, preparo);
        QFETCH(QString, idade);
        QFETCH(bool, genero);
        QFETCH(QStringList, historico);
        StationFixture fx;
        // The DIA rule compares classes.
        roadplant::build(fx, {{QStringLiteral("MODO_DESCLASSIFICACAO_RASTREAB"), 2},
                              {QStringLiteral("UTILIZA_TOLERANCIA_DESCL_IDADE"), 0}});
        for (const char* ponto : std::initializer_list<const char*>{"CRO", "CAL", nullptr})
            roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"),
                                 ponto ? QVariant(QString::fromLatin1(ponto)) : QVariant());
        roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CAL"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("OUTRO"), QStringLiteral("CRO"));
        roadplant::historico(fx, roadplant::outroRegistro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
        preparo(fx);
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        classifica(w, idade, genero);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QVERIFY(fx.dialogs.messages.isEmpty());
        QCOMPARE(idIdade(fx, roadplant::registro), idade);
        historico.sort();
        QCOMPARE(roadplant::historicoDe(fx, roadplant::registro), historico);
        QCOMPARE(roadplant::historicoDe(fx, roadplant::outroRegistro), QStringList{"CRO-UE/CRO/NE"});
    }

    // Another station saves record 100 between this station's lookup and its F12. When that save changed
    // the class the lookup read, this save is refused whole: the warning box tells why, nothing is written
    // and the screen is reset; a save that kept the class does not stand in the way.
    void aSaveByAnotherStationSinceTheLookup_data() {
        QTest::addColumn<int>("classeDaOutra");
        QTest::addColumn<QString>("idade");
        QTest::addColumn<bool>("recusa");
        QTest::newRow("class changed, this keeps the old one") << 4 << "1" << true;
        QTest::newRow("class changed, this changes it too") << 4 << "2" << true;
        QTest::newRow("class kept") << 1 << "2" << false;
    }
    void aSaveByAnotherStationSinceTheLookup() {
        QFETCH(int, classeDaOutra);
        QFETCH(QString, idade);
        QFETCH(bool, recusa);
        StationFixture fx;
        roadplant::build(fx);
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        w->ComDataPacketPacket(QStringLiteral("123"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(idade);
        tecla(Qt::Key_Return);

        fx.db.exec(QStringLiteral("UPDATE REGISTRO_ABATE SET ID_IDADE = %1, USUARIO_CRONOLOGIA = 'OUTRA' "
                                  "WHERE ID_REGISTRO_ABATE = 100")
                       .arg(classeDaOutra));
        if (classeDaOutra != 1)
            fx.db.exec(QStringLiteral("DELETE FROM HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 100"));
        const QString antes = roadplant::retrato(fx);
        tecla(Qt::Key_F12);

        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(w->road().RegistroAbate.idRegistroAbate.isNull());
        if (!recusa) {
            QVERIFY(fx.dialogs.messages.isEmpty());
            QCOMPARE(idIdade(fx, roadplant::registro), idade);
            QCOMPARE(roadplant::historicoDe(fx, roadplant::registro), QStringList{});
            return;
        }
        QCOMPARE(roadplant::retrato(fx), antes);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(
            fx.dialogs.messages[0].text,
            QStringLiteral("Problemas ao salvar dados.\rA idade do animal foi alterada por outra estação "
                           "depois da leitura. Faça a leitura novamente."));
        QCOMPARE(fx.dialogs.messages[0].icon, platform::MessageIcon::Warning);
    }

    // A statement the database refuses (a trigger that aborts it) undoes every write of the confirmation:
    // the database holds exactly what it held, the warning box tells why, the screen is reset, and the
    // next carcass classifies normally.
    void failureOfAWriteUndoesAll_data() {
        QTest::addColumn<QString>("escrita");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("record update") << "UPDATE"
                                       << "REGISTRO_ABATE";
        QTest::newRow("history insert") << "INSERT"
                                        << "HISTORICO_ANOMALIA";
    }
    void failureOfAWriteUndoesAll() {
        QFETCH(QString, escrita);
        QFETCH(QString, tabela);
        StationFixture fx;
        roadplant::build(fx, {{QStringLiteral("MODO_DESCLASSIFICACAO_RASTREAB"), 2},
                              {QStringLiteral("UTILIZA_TOLERANCIA_DESCL_IDADE"), 0}});
        roadplant::dia(fx, roadplant::registro, 1, 20, 2); // class 1 disagrees: delete, then insert
        roadplant::historico(fx, roadplant::registro, QStringLiteral("I#D.I.A."), QStringLiteral("CRO"));
        roadplant::historico(fx, roadplant::registro, QStringLiteral("CRO-UE"), QStringLiteral("CRO"));
        failingtrigger::install(fx.db, escrita, tabela, QStringLiteral("NEW.ID_REGISTRO_ABATE = 100"));
        TF_ClassificacaoCronologia* w = fx.station();
        QVERIFY(w);
        const QString antes = roadplant::retrato(fx);

        classifica(w, QStringLiteral("4"), true);
        QCOMPARE(roadplant::retrato(fx), antes);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.messages[0].caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(fx.dialogs.messages[0].text,
                 QStringLiteral("Problemas ao salvar dados.\r") + failingtrigger::message);
        QCOMPARE(fx.dialogs.messages[0].icon, platform::MessageIcon::Warning);
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(w->road().RegistroAbate.idRegistroAbate.isNull());
        QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));

        w->ComDataPacketPacket(QStringLiteral("124"));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F12);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(idIdade(fx, roadplant::outroRegistro), QStringLiteral("2"));
        QCOMPARE(fx.dialogs.messages.size(), 1);
        if (currentEngine() == Engine::Server) {
            // The failed statement was freed on the server too: it holds only those the station keeps.
            QSqlQuery q(session::sessionConnection());
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")) && q.next());
            QCOMPARE(q.value(0).toInt(), platform::PreparedStatements::count(session::sessionConnection()));
        }
    }
};

QTEST_MAIN(TestConfirmation)
#include "test_confirmation.moc"
