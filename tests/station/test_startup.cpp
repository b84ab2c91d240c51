#include "platform/readerled.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"
#include "station/classificacaocronologia.h"
#include "station/telawidgets.h"
#include "support/engine.h"
#include "support/pseudoterminal.h"
#include "support/stationfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using station::Nullable;

Q_DECLARE_METATYPE(station::Nullable)

// Makes the PORT.INI in the work folder one the station must not trust.
using Untrust = std::function<void(const QString& ini, const QString& workDir)>;
Q_DECLARE_METATYPE(Untrust)

namespace {

const QColor silver(192, 192, 192);
const QColor highlight(247, 234, 164);

QStringList legend(const TF_ClassificacaoCronologia& w) {
    const QString text = control<QPlainTextEdit>(w, "mmLegendaIdade")->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

} // namespace

// What the station does when it is shown: date, parameters, identification texts, age legend, first
// step and reader port.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngineRows(); }

    void badgeStation() {
        StationFixture fx;
        fx.parametros();
        fx.db.exec(QStringLiteral("UPDATE RELOGIO_SERVIDOR SET DESLOCAMENTO_SEGUNDOS = 3 * 86400"));
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);

        QCOMPARE(w->dataAbate(), QDate::currentDate().addDays(3)); // the server's day, not the local one
        QVERIFY(!control<QToolButton>(w, "B_Impressora")->isVisible());
        QCOMPARE(control<QLabel>(w, "lblTopoCracha")->text(), QString("Crachá"));
        QCOMPARE(control<QLabel>(w, "pnlAtalhoCracha")->text(), QString("F4"));
        QCOMPARE(w->mensagem(), QString("Aguardando leitura do Crachá!"));
        QCOMPARE(w->corMensagem(), QColor(Qt::white));

        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(!w->road().encontrado && !w->road().operacaoTela.achouProxSequencia &&
                !w->road().operacaoTela.leuCracha);
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "edtCracha"));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QString("?"));
        QVERIFY(control<QFrame>(w, "pnlEdtCracha")->isEnabled());
        for (QWidget* closed : {control<QFrame>(w, "pnlEdtSexo"), control<QFrame>(w, "pnlEdtIdade"),
                                control<QFrame>(w, "pnlEdtRaca"), control<QFrame>(w, "pnlEdtGenero")})
            QVERIFY2(!closed->isEnabled(), qPrintable(closed->objectName()));
        QVERIFY(!control<QPushButton>(w, "btnConfirma")->isEnabled());
        QCOMPARE(station::tela::cor(control<QLabel>(w, "pnlAtalhoCracha")), highlight);
        for (QLabel* marker : {control<QLabel>(w, "pnlAtalhoIdade"), control<QLabel>(w, "pnlAtalhoGenero"),
                               control<QLabel>(w, "pnlAtalhoConfirma")})
            QCOMPARE(station::tela::cor(marker), silver);
        for (QLabel* label :
             {control<QLabel>(w, "lblDescricaoSeqLote"), control<QLabel>(w, "lblDescricaoLote"),
              control<QLabel>(w, "lblDescricaoQtd"), control<QLabel>(w, "lblDescricaoDestino"),
              control<QLabel>(w, "lblDescricaoSeqAbate")})
            QCOMPARE(label->text(), QString("?"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void parameters_data() {
        QTest::addColumn<QVariantMap>("row"); // empty: no parameter row
        QTest::addColumn<bool>("badge");
        QTest::addColumn<Nullable>("tolerancia");

        // clang-format off
        QTest::newRow("badge") << QVariantMap{} << true << Nullable(0);
        QTest::newRow("label")
            << QVariantMap{{"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}} << false << Nullable(0);
        QTest::newRow("lower-case c")
            << QVariantMap{{"METODO_IDENTIFICA_ANIMAL_ABATE", "c"}} << false << Nullable(0);
        QTest::newRow("empty method")
            << QVariantMap{{"METODO_IDENTIFICA_ANIMAL_ABATE", QVariant()}} << false << Nullable(0);
        QTest::newRow("empty tolerance reads 0")
            << QVariantMap{{"TOLERANCIA_MES", QVariant()}} << true << Nullable(0);
        QTest::newRow("tolerance 2") << QVariantMap{{"TOLERANCIA_MES", 2}} << true << Nullable(2);
        // clang-format on
    }

    // The parameters come from the company's row; the identification texts follow the method.
    void parameters() {
        QFETCH(QVariantMap, row);
        QFETCH(bool, badge);
        QFETCH(Nullable, tolerancia);

        StationFixture fx(7);
        fx.parametros(row);
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);

        const TParametros& p = w->road().Parametros;
        QCOMPARE(p.defaultCompany, Nullable(7));
        QCOMPARE(p.tolerancia_mes, tolerancia);
        QVERIFY(!p.tolerancia_mes.isNull());
        QCOMPARE(p.idLayoutEtqIdentificaAbate, Nullable(3));
        QCOMPARE(p.modoDesclassificacaoRastreab, Nullable(1));
        QCOMPARE(p.utiliza_tolerancia_descl_idade, Nullable(1));
        QCOMPARE(p.ponto_desclass_cronologia, Nullable("CRO"));
        QCOMPARE(p.portaImpressora, QString("TSPRN"));
        QCOMPARE(control<QLabel>(w, "lblTopoCracha")->text(),
                 badge ? QString("Crachá") : QString("Etiqueta"));
        QCOMPARE(w->mensagem(), badge ? QString("Aguardando leitura do Crachá!")
                                      : QString("Aguardando leitura da Etiqueta!"));
    }

    // Without a row for the company every parameter from the database is null, and the station is a label
    // station.
    void noParameterRow() {
        StationFixture fx;
        fx.parametros({{"CODIGO_EMPRESA", 2}}); // another company's row
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);

        const TParametros& p = w->road().Parametros;
        QCOMPARE(p.defaultCompany, Nullable(1));
        for (const Nullable* field :
             {&p.metodoIdentificaAnimalAbate, &p.idLayoutEtqIdentificaAbate, &p.modoDesclassificacaoRastreab,
              &p.utiliza_tolerancia_descl_idade, &p.tolerancia_mes, &p.ponto_desclass_cronologia})
            QVERIFY(field->isNull());
        QCOMPARE(p.portaImpressora, QString("TSPRN"));
        QCOMPARE(control<QLabel>(w, "lblTopoCracha")->text(), QString("Etiqueta"));
        QCOMPARE(w->mensagem(), QString("Aguardando leitura da Etiqueta!"));
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // A failing parameter or legend query is swallowed: the station starts as a label station with an
    // empty legend, and says nothing.
    void failingLoadsAreSwallowed() {
        StationFixture fx;
        fx.parametros();
        // The server's references to the age classes go with them.
        fx.db.exec(fx.db.engine() == Engine::Server
                       ? "DROP TABLE PARAMETROS; DROP TABLE GENERO_IDADE; DROP TABLE IDADE CASCADE;"
                       : "DROP TABLE PARAMETROS; DROP TABLE GENERO_IDADE; DROP TABLE IDADE;");
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QVERIFY(w->road().Parametros.metodoIdentificaAnimalAbate.isNull());
        QCOMPARE(w->road().Parametros.defaultCompany, Nullable(1));
        QCOMPARE(w->mensagem(), QString("Aguardando leitura da Etiqueta!"));
        QCOMPARE(legend(*w), QStringList());
        QCOMPARE(w->road().operacaoTela.atalhoAcionado, station::atalho::cracha);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The legend lists the seven classes with the lowest first month, in that order; a class without a
    // first month comes after every other, as on Oracle, and cannot push a real class out.
    void legendOfSevenClasses() {
        StationFixture fx;
        fx.parametros();
        const int starts[] = {48, 0, 36, 13, 60, 25, 72, 84};
        for (int i = 0; i < 8; ++i)
            fx.insert("IDADE",
                      {{"ID_IDADE", i + 1},
                       {"CODIGO_IDADE", i + 1},
                       {"DESCRICAO", i == 5 ? QVariant() : QVariant(QString("desde %1").arg(starts[i]))},
                       {"MESES_INICIO", starts[i]},
                       {"MESES_FIM", starts[i] + 11}});
        fx.insert("IDADE", {{"ID_IDADE", 9}, {"CODIGO_IDADE", 9}, {"DESCRICAO", "sem início"}});
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QCOMPARE(legend(*w), QStringList({"2 - desde 0", "4 - desde 13", "6 - ", "3 - desde 36",
                                          "1 - desde 48", "5 - desde 60", "7 - desde 72"}));
    }

    void emptyAgeTableGivesAnEmptyLegend() {
        StationFixture fx;
        fx.parametros();
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QCOMPARE(legend(*w), QStringList());
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // Without the ComPort section (or without the file) the port keeps its defaults: COM1 at 9600 baud,
    // 8 data bits, 1 stop bit, no parity. There is no COM1 here, so it fails silently and the lamp stays
    // dark.
    void portDefaults_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("no ComPort section") << QByteArray("[Outro]\r\nPort=/dev/null\r\nBaudRate=1200\r\n");
    }

    void portDefaults() {
        QFETCH(QByteArray, ini);
        StationFixture fx;
        fx.parametros();
        if (!ini.isEmpty())
            fx.writePortIni(ini);
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);

        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings(), platform::ComPortSettings{});
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings().port, QString("COM1"));
        QVERIFY(!control<platform::ComPort>(w, "ComPort")->Connected());
        QVERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        QCOMPARE(control<platform::ComDataPacket>(w, "ComDataPacket")->terminator(), QString("\r"));
        QVERIFY(fx.dialogs.messages.isEmpty());
        QCOMPARE(w->road().operacaoTela.atalhoAcionado,
                 station::atalho::cracha); // the station works by keyboard
        // A reader that never opened is no reader lost: nothing is tried in the background.
        QSignalSpy attempts(control<platform::ComPort>(w, "ComPort"), &platform::ComPort::reopenFailed);
        QTest::qWait(1200);
        QCOMPARE(attempts.count(), 0);
        QCOMPARE(w->mensagem(), QString("Aguardando leitura do Crachá!"));
    }

    void unreadablePortIniIsSilent() {
        StationFixture fx;
        fx.parametros();
        QVERIFY(QDir().mkpath(fx.workDir() + "PORT.INI")); // a folder where the file should be
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QVERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // A PORT.INI that another user owns, or that others may write, is not read: its port could be anyone's
    // terminal. The station puts a file of its own with the defaults in its place and says so.
    void untrustedPortIni_data() {
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<Untrust>("untrust");
        QTest::newRow("another user's file in a work folder left open to all")
            << true << Untrust([](const QString& ini, const QString& workDir) {
                   QVERIFY(::chown(QFile::encodeName(ini).constData(), 65534, 65534) == 0);
                   QVERIFY(::chmod(QFile::encodeName(workDir).constData(), 0777) == 0);
               });
        QTest::newRow("a file others may write") << false << Untrust([](const QString& ini, const QString&) {
            QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0666) == 0);
        });
    }
    void untrustedPortIni() {
        QFETCH(bool, needsRoot);
        QFETCH(Untrust, untrust);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs to give a file to another user");
        PseudoTerminal planted;
        QVERIFY(!planted.path().isEmpty());
        StationFixture fx;
        fx.parametros();
        const QString ini = fx.workDir() + "PORT.INI";
        fx.writePortIni("[ComPort]\r\nPort=" + planted.path().toLocal8Bit() + "\r\n");
        untrust(ini, fx.workDir());
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);

        QVERIFY(!control<platform::ComPort>(w, "ComPort")->Connected());
        QVERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings(), platform::ComPortSettings{});
        QCOMPARE(w->mensagem(), QString("PORT.INI não confiável ignorado! Leitor na configuração padrão."));
        QVERIFY(fx.dialogs.messages.isEmpty());
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(ini).constData(), &st) == 0);
        QCOMPARE(st.st_uid, ::geteuid());
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().startsWith("[ComPort]\r\nPort=COM1\r\n"), qPrintable(ini));
        QCOMPARE(QFileInfo(fx.workDir()).permissions() & 0x0077,
                 QFileDevice::Permissions()); // folder tightened

        w->hide(); // shown again, the file is the station's own and is read quietly
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->mensagem(), QString("Aguardando leitura do Crachá!"));
    }

    // A PORT.INI saved with a UTF-8 byte-order mark is read as any other.
    void portIniWithByteOrderMark() {
        PseudoTerminal reader;
        QVERIFY(!reader.path().isEmpty());
        StationFixture fx;
        fx.parametros();
        fx.writePortIni("\xEF\xBB\xBF[ComPort]\r\nPort=" + reader.path().toLocal8Bit() + "\r\n");
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());
    }

    // The port named in PORT.INI is opened; showing the window again closes it and opens it anew with what
    // the file says then.
    void portFromPortIniReopensAtEachShow() {
        PseudoTerminal first, second;
        QVERIFY(!first.path().isEmpty() && !second.path().isEmpty());
        StationFixture fx;
        fx.parametros();
        fx.writePortIni("[ComPort]\r\nPort=" + first.path().toLocal8Bit() + "\r\nBaudRate=19200\r\n");
        TF_ClassificacaoCronologia* w = fx.showNewStation();
        QVERIFY(w);
        QVERIFY(control<platform::ComPort>(w, "ComPort")->Connected());
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings().port, first.path());
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings().bitsPerSecond(), 19200);
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());

        fx.writePortIni("[ComPort]\r\nPort=" + second.path().toLocal8Bit() + "\r\n");
        QSignalSpy changes(control<platform::ComPort>(w, "ComPort"), &platform::ComPort::connectionChanged);
        w->hide();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes[0][0].toBool(), false);
        QCOMPARE(changes[1][0].toBool(), true);
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings().port, second.path());
        QCOMPARE(control<platform::ComPort>(w, "ComPort")->settings().bitsPerSecond(),
                 19200); // a key the file lacks keeps its value
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
