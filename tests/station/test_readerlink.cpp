#include "platform/readerled.h"
#include "platform/readerport.h"
#include "station/classificacaocronologia.h"
#include "support/engine.h"
#include "support/pseudoterminal.h"
#include "support/roadplant.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using roadplant::digita;
using roadplant::tecla;

namespace {

const QString leitorParado = QStringLiteral("Leitor CodBar desconectado!");

} // namespace

// The station and its reader as a device: a reader unplugged while the station is shown is opened again
// when it comes back, the message line says when it stays away, and a read too long to be a code is
// reported.
class TestReaderLink : public QObject {
    Q_OBJECT

    QTemporaryDir names;

    // A badge station of the small plant whose PORT.INI names the reader.
    static TF_ClassificacaoCronologia* station(StationFixture& fx, const PluggableReader& reader,
                                               const QVariantMap& parametros = {}) {
        roadplant::build(fx, parametros);
        fx.writePortIni("[ComPort]\r\nPort=" + QFile::encodeName(reader.name()) + "\r\n");
        TF_ClassificacaoCronologia* w = fx.station();
        return w && control<platform::ComLed>(w, "ComLed1")->lit() ? w : nullptr;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // Unplugged at the waiting prompt: the lamp goes dark at once, the message line tells after a few
    // seconds, and when the reader is back the lamp lights, the prompt returns and badges are read again.
    void unpluggedReaderComesBack() {
        PluggableReader reader(names.filePath(QStringLiteral("leitor-volta")));
        QVERIFY(reader.plugged());
        StationFixture fx;
        TF_ClassificacaoCronologia* w = station(fx, reader);
        QVERIFY(w);
        const QString aguardando = w->mensagem();
        QCOMPARE(aguardando, QStringLiteral("Aguardando leitura do Crachá!"));

        reader.unplug();
        QTRY_VERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        QCOMPARE(w->mensagem(), aguardando); // a hiccup is the lamp's alone
        QTRY_COMPARE_WITH_TIMEOUT(w->mensagem(), leitorParado, 8000);

        QVERIFY(reader.plugIn());
        QTRY_VERIFY_WITH_TIMEOUT(control<platform::ComLed>(w, "ComLed1")->lit(), 8000);
        QCOMPARE(w->mensagem(), aguardando);
        QVERIFY(reader.send("123\r"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // What the station told the operator about the carcass at hand stays on the line while the reader is
    // away; the operator goes on by keyboard, and the reader's return leaves the line alone.
    void noticeLeavesTheOperatorsMessage() {
        PluggableReader reader(names.filePath(QStringLiteral("leitor-mensagem")));
        QVERIFY(reader.plugged());
        StationFixture fx;
        TF_ClassificacaoCronologia* w = station(fx, reader);
        QVERIFY(w);
        QVERIFY(reader.send("999\r"));
        QTRY_COMPARE(w->mensagem(), QStringLiteral("Crachá Não Encontrado!"));

        QSignalSpy tentativas(control<platform::ComPort>(w, "ComPort"), &platform::ComPort::reopenFailed);
        reader.unplug();
        // Past the few seconds, at an attempt that would have shown the notice.
        QTRY_VERIFY_WITH_TIMEOUT(
            control<platform::ComPort>(w, "ComPort")->lostForMs() > 3000 && tentativas.count() >= 3, 8000);
        QCOMPARE(w->mensagem(), QStringLiteral("Crachá Não Encontrado!"));

        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtCracha"));
        digita(QStringLiteral("124"));
        tecla(Qt::Key_Return);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::outroRegistro));
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));

        QVERIFY(reader.plugIn());
        QTRY_VERIFY_WITH_TIMEOUT(control<platform::ComLed>(w, "ComLed1")->lit(), 8000);
        QCOMPARE(w->mensagem(), QStringLiteral("Por Favor informe a Idade!"));
    }

    // A hidden station stops trying; shown again, it opens its reader afresh.
    void hiddenStationStopsTrying() {
        PluggableReader reader(names.filePath(QStringLiteral("leitor-oculto")));
        QVERIFY(reader.plugged());
        StationFixture fx;
        TF_ClassificacaoCronologia* w = station(fx, reader);
        QVERIFY(w);
        QSignalSpy tentativas(control<platform::ComPort>(w, "ComPort"), &platform::ComPort::reopenFailed);
        reader.unplug();
        QTRY_VERIFY(!control<platform::ComLed>(w, "ComLed1")->lit());
        w->hide();
        QVERIFY(reader.plugIn());
        QTest::qWait(1200); // two attempts' time
        QCOMPARE(tentativas.count(), 0);
        QVERIFY(!control<platform::ComPort>(w, "ComPort")->Connected());

        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(control<platform::ComLed>(w, "ComLed1")->lit());
    }

    // A read longer than any code: nothing is looked up and the entry under way stays, but the operator is
    // told; the next read is whole.
    void tooLongARead_data() {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QByteArray>("codigo");
        QTest::addColumn<QByteArray>("seguinte");
        QTest::addColumn<QString>("mensagem");
        // clang-format off
        QTest::newRow("badge")
            << "C" << QByteArray("123") << QByteArray("124") << "Leitura inválida do Crachá!";
        QTest::newRow("label") << "E" << QByteArray("000725062025") << QByteArray("000825062025")
                               << "Leitura inválida da Etiqueta!";
        // clang-format on
    }
    void tooLongARead() {
        QFETCH(QString, metodo);
        QFETCH(QByteArray, codigo);
        QFETCH(QByteArray, seguinte);
        QFETCH(QString, mensagem);
        PluggableReader reader(names.filePath(QStringLiteral("leitor-longo-") + metodo));
        QVERIFY(reader.plugged());
        StationFixture fx;
        TF_ClassificacaoCronologia* w =
            station(fx, reader, {{QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), metodo}});
        QVERIFY(w);
        QVERIFY(reader.send(codigo + "\r"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        digita(QStringLiteral("2"));

        QVERIFY(reader.send(QByteArray(8000, '7') + "\r"));
        QTRY_COMPARE(w->mensagem(), mensagem);
        QCOMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::registro));
        QCOMPARE(control<QLineEdit>(w, "edtCracha")->text(), QString::fromLatin1(codigo));
        QCOMPARE(control<QLineEdit>(w, "edtIdade")->text(), QStringLiteral("2"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "edtIdade"));

        QVERIFY(reader.send(seguinte + "\r"));
        QTRY_COMPARE(w->road().RegistroAbate.idRegistroAbate, station::Nullable(roadplant::outroRegistro));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestReaderLink)
#include "test_readerlink.moc"
