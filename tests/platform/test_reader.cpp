#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/portini.h"
#include "platform/readerled.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"
#include "support/pseudoterminal.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace platform;

// What the test does to a port whose reader was lost.
using EndReopening = std::function<void(ComPort&)>;
Q_DECLARE_METATYPE(EndReopening)

class TestReader : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<PseudoTerminal> pty;
    std::unique_ptr<ComPort> port;
    std::unique_ptr<ComDataPacket> splitter;
    std::unique_ptr<ComLed> led;
    QStringList packets;

    QString iniPath() const { return dir.filePath(QString::fromLatin1(portIniFileName)); }

    // What the splitter reports for a packet too long, among the packets.
    static inline const QString tooLong = QStringLiteral("<too long>");

    // A packet after everything else: once it arrives, everything written before it has been handled.
    bool sendSentinelAndWait() {
        if (!pty->send("END\r"))
            return false;
        return QTest::qWaitFor([&] { return !packets.isEmpty() && packets.last() == "END"; }, 5000);
    }

private slots:
    // The station's way: the port named in PORT.INI, the terminator a carriage return, the lamp on the port.
    void init() {
        pty = std::make_unique<PseudoTerminal>();
        QVERIFY(!pty->path().isEmpty());
        port = std::make_unique<ComPort>();
        splitter = std::make_unique<ComDataPacket>(port.get());
        splitter->setTerminator(QStringLiteral("\r"));
        led = std::make_unique<ComLed>();
        led->setComPort(port.get());
        packets.clear();
        connect(splitter.get(), &ComDataPacket::Packet, this, [this](const QString& p) { packets << p; });
        connect(splitter.get(), &ComDataPacket::Overflow, this, [this] { packets << tooLong; });

        ComPortSettings settings;
        settings.port = pty->path();
        writePortIni(iniPath(), settings);
        port->LoadSettings(iniPath());
        QCOMPARE(port->settings().port, pty->path());
        port->Open(); // before the reader writes: the line is raw from here on
        QVERIFY(port->Connected());
        QVERIFY(led->lit());
    }
    void cleanup() {
        led.reset();
        splitter.reset();
        port.reset();
        pty.reset();
    }

    void splitsPackets_data() {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one packet") << QList<QByteArray>{"123\r"} << QStringList{"123"};
        QTest::newRow("CR LF: the LF begins the next packet")
            << QList<QByteArray>{"45\r\n67\r"} << QStringList{"45", "\n67"};
        QTest::newRow("empty packet") << QList<QByteArray>{"\r", "9\r"} << QStringList{"", "9"};
        QTest::newRow("two packets in one write") << QList<QByteArray>{"AB\rCD\r"} << QStringList{"AB", "CD"};
        QTest::newRow("split over writes") << QList<QByteArray>{"12", "34", "\r"} << QStringList{"1234"};
        QTest::newRow("Latin-1 bytes")
            << QList<QByteArray>{"S\xe3o \xb0\r"} << QStringList{QString::fromUtf8("São °")};
        QTest::newRow("too long, in its place")
            << QList<QByteArray>{"1\r" + QByteArray(ComDataPacket::MaxPacketSize + 1, 'x') + "\r2\r"}
            << QStringList{"1", tooLong, "2"};
    }
    void splitsPackets() {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QStringList, expected);
        for (const QByteArray& w : writes) {
            QVERIFY(pty->send(w));
            QTest::qWait(20); // let each write arrive on its own
        }
        QVERIFY(sendSentinelAndWait());
        QCOMPARE(packets, expected << "END");
    }

    // A reader that never ends its packet costs at most MaxPacketSize bytes; the overlong packet is reported
    // once and dropped up to the next terminator, and the packet after it arrives whole.
    void longStreamIsBounded() {
        qsizetype most = 0;
        connect(port.get(), &ComPort::dataReceived, this,
                [&](const QByteArray&) { most = std::max(most, splitter->bufferedBytes()); });
        const QByteArray chunk(1000, 'x');
        for (int i = 0; i < 100; ++i)
            QVERIFY(pty->send(chunk));
        QVERIFY(pty->send("tail\rnext\r"));
        QVERIFY(sendSentinelAndWait());
        QCOMPARE(packets, (QStringList{tooLong, "next", "END"}));
        QVERIFY2(most <= ComDataPacket::MaxPacketSize, qPrintable(QString::number(most)));
        QCOMPARE(splitter->bufferedBytes(), 0);
    }

    // With a two-byte terminator the longest packet arrives whole also when its terminator is split across
    // arrivals, and one byte more is too long however the bytes arrive.
    void longestPacketWithSplitTerminator_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("the longest packet") << ComDataPacket::MaxPacketSize << true;
        QTest::newRow("one byte more") << ComDataPacket::MaxPacketSize + 1 << false;
    }
    void longestPacketWithSplitTerminator() {
        QFETCH(qsizetype, size);
        QFETCH(bool, delivered);
        splitter->setTerminator(QStringLiteral("\r\n"));
        qsizetype arrived = 0;
        connect(port.get(), &ComPort::dataReceived, this,
                [&](const QByteArray& bytes) { arrived += bytes.size(); });
        const QByteArray packet(size, 'x');
        QVERIFY(pty->send(packet + '\r'));
        QTRY_COMPARE(arrived, size + 1); // the CR has arrived, its LF not yet
        QVERIFY(pty->send("\nEND\r\n"));
        QTRY_VERIFY(packets.contains(QStringLiteral("END")));
        const QStringList expected =
            delivered ? QStringList{QString::fromLatin1(packet), "END"} : QStringList{tooLong, "END"};
        QCOMPARE(packets, expected);
        QCOMPARE(splitter->bufferedBytes(), 0);
    }

    // The station's handlers process pending events while they run; packets that arrive meanwhile are all
    // delivered, in order.
    void handlerProcessingEventsKeepsOrder() {
        QStringList started;
        connect(splitter.get(), &ComDataPacket::Packet, this, [&](const QString& p) {
            started << p;
            if (p == "A") {
                QVERIFY(pty->send("B\rC\r"));
                QTest::qWait(100);
            }
        });
        QVERIFY(pty->send("A\r"));
        // Qt does not signal bytes that arrive during its own signal; they must not wait for the next
        // arrival.
        QTRY_COMPARE(started.size(), 3);
        QVERIFY(sendSentinelAndWait());
        QCOMPARE(started, (QStringList{"A", "B", "C", "END"}));
        QCOMPARE(packets, started);
    }

    void closeAndReopen() {
        led->resize(led->sizeHint());
        const QPoint centre(led->width() / 2, led->height() / 2);
        QCOMPARE(led->grab().toImage().pixelColor(centre), ComLed::LitColor);
        QSignalSpy changes(port.get(), &ComPort::connectionChanged);

        QVERIFY(pty->send("ab")); // an unfinished packet when the port closes is dropped
        QTRY_COMPARE(splitter->bufferedBytes(), 2);
        port->Close();
        port->Close();
        QVERIFY(!port->Connected());
        QVERIFY(!led->lit());
        QCOMPARE(led->grab().toImage().pixelColor(centre), ComLed::DarkColor);

        port->Open();
        port->Open();
        QVERIFY(led->lit());
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
        QVERIFY(pty->send("c\r"));
        QVERIFY(sendSentinelAndWait());
        QCOMPARE(packets, (QStringList{"c", "END"}));
    }

    void deviceGoneDarkensTheLamp() {
        pty->closeMaster();
        QTRY_VERIFY(!port->Connected());
        QVERIFY(!led->lit());
        QCOMPARE(port->lostForMs(), -1); // nothing opens it again unless asked to
    }

    // A reader unplugged and plugged back in: the port is opened again in the background, at growing
    // intervals, and the reader's packets flow again.
    void lostPortIsReopened() {
        QTemporaryDir names;
        PluggableReader reader(names.filePath(QStringLiteral("leitor")));
        QVERIFY(reader.plugged());
        ComPort lost;
        ComDataPacket split(&lost);
        split.setTerminator(QStringLiteral("\r"));
        QStringList read;
        connect(&split, &ComDataPacket::Packet, this, [&](const QString& p) { read << p; });
        ComLed lamp;
        lamp.setComPort(&lost);
        ComPortSettings settings;
        settings.port = reader.name();
        lost.setSettings(settings);
        lost.setReopenWhenLost(true);
        lost.Open();
        QVERIFY(lamp.lit());
        QSignalSpy failures(&lost, &ComPort::reopenFailed);

        reader.unplug();
        QTRY_VERIFY(!lost.Connected());
        QVERIFY(!lamp.lit());
        QVERIFY(lost.lostForMs() >= 0);
        QTest::qWait(2600); // attempts after 0.5 s and 1.5 s, the next one not before 3.5 s
        QVERIFY2(failures.count() >= 1 && failures.count() <= 2,
                 qPrintable(QString::number(failures.count())));
        QVERIFY(!lamp.lit());
        QVERIFY(lost.lostForMs() >= 2600);

        QVERIFY(reader.plugIn());
        QTRY_VERIFY_WITH_TIMEOUT(lost.Connected(), 8000);
        QVERIFY(lamp.lit());
        QCOMPARE(lost.lostForMs(), -1);
        QVERIFY(reader.send("123\r"));
        QTRY_COMPARE(read, QStringList{"123"});
    }

    // Reopening ends when it is turned off, and when the port is closed or set up on request: a reader
    // plugged back in then stays closed.
    void reopeningEnds_data() {
        QTest::addColumn<EndReopening>("end");
        QTest::newRow("turned off") << EndReopening([](ComPort& lost) { lost.setReopenWhenLost(false); });
        QTest::newRow("closed on request") << EndReopening([](ComPort& lost) { lost.Close(); });
        QTest::newRow("set up on request") << EndReopening([](ComPort& lost) { lost.ShowSetupDialog(); });
    }
    void reopeningEnds() {
        QFETCH(EndReopening, end);
        QTemporaryDir names;
        PluggableReader reader(names.filePath(QStringLiteral("leitor")));
        QVERIFY(reader.plugged());
        ComPort lost;
        ComPortSettings settings;
        settings.port = reader.name();
        lost.setSettings(settings);
        lost.setReopenWhenLost(true);
        lost.Open();
        QSignalSpy changes(&lost, &ComPort::connectionChanged);
        QSignalSpy failures(&lost, &ComPort::reopenFailed);
        reader.unplug();
        QTRY_VERIFY(!lost.Connected());

        ScriptedDialogs dialogs;
        dialogs.answerDialog(false);
        end(lost);
        QCOMPARE(lost.lostForMs(), -1);
        QVERIFY(reader.plugIn());
        QTest::qWait(1200);
        QVERIFY(!lost.Connected());
        QCOMPARE(failures.count(), 0);
        QCOMPARE(changes.count(), 1); // the loss
    }

    void openFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such device") << "/dev/no-such-reader";
        QTest::newRow("a Windows name") << "COM1";
        QTest::newRow("no name") << "";
        QTest::newRow("a directory") << "/dev";
    }
    void openFailures() {
        QFETCH(QString, name);
        ComPort other;
        ComLed lamp;
        lamp.setComPort(&other);
        QSignalSpy changes(&other, &ComPort::connectionChanged);
        ComPortSettings settings;
        settings.port = name;
        other.setSettings(settings);
        try {
            other.Open();
            QFAIL("opened");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(name), qPrintable(e.message()));
        }
        QVERIFY(!other.Connected());
        QVERIFY(!lamp.lit());
        QCOMPARE(changes.count(), 0);
    }

    // A pseudo-terminal keeps 8 data bits without parity whatever it is told, and POSIX has no 1.5 stop bits:
    // such a setting makes Open fail and leaves the port closed.
    void lineSettings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty when the device takes the setting
        // clang-format off
        QTest::newRow("7 data bits") << "DataBits" << "7" << "7 bits de dados";
        QTest::newRow("5 data bits") << "DataBits" << "5" << "5 bits de dados";
        QTest::newRow("even parity") << "Parity" << "Even" << "paridade Even";
        QTest::newRow("mark parity") << "Parity" << "Mark" << "paridade Mark";
        QTest::newRow("1.5 stop bits") << "StopBits" << "1.5" << "1.5 bits de parada";
        QTest::newRow("2 stop bits") << "StopBits" << "2" << "";
        QTest::newRow("110 baud") << "BaudRate" << "110" << "";
        QTest::newRow("256000 baud") << "BaudRate" << "256000" << "";
        QTest::newRow("hardware flow") << "FlowControl" << "Hardware" << "";
        QTest::newRow("software flow") << "FlowControl" << "Software" << "";
        // clang-format on
    }
    void lineSettings() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        port->Close();
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[ComPort]\r\nPort=%1\r\n%2=%3\r\n").arg(pty->path(), key, value).toUtf8());
        ini.close();
        port->LoadSettings(iniPath());
        if (refusal.isEmpty()) {
            port->Open();
            QVERIFY(led->lit());
            QVERIFY(sendSentinelAndWait());
            return;
        }
        try {
            port->Open();
            QFAIL("opened");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(refusal) && e.message().contains(pty->path()),
                     qPrintable(e.message()));
        }
        QVERIFY(!port->Connected());
        QVERIFY(!led->lit());
    }

    void setupDialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    void setupDialog() {
        QFETCH(bool, accept);
        ScriptedDialogs dialogs;
        const ComPortSettings before = port->settings();
        QString shownPort, shownBaud;
        dialogs.answerDialog(accept, [&](QDialog& d) {
            auto* portBox = d.findChild<QComboBox*>("cbPort");
            auto* baud = d.findChild<QComboBox*>("cbBaudRate");
            auto* custom = d.findChild<QSpinBox*>("edtCustomBaudRate");
            QVERIFY(portBox && baud && custom);
            shownPort = portBox->currentText();
            shownBaud = baud->currentText();
            QVERIFY(!custom->isEnabled());
            portBox->setEditText(QStringLiteral("\\\\.\\COM10"));
            baud->setCurrentText(QStringLiteral("Custom"));
            QVERIFY(custom->isEnabled());
            custom->setValue(31250);
            d.findChild<QComboBox*>("cbDataBits")->setCurrentText(QStringLiteral("7"));
            d.findChild<QComboBox*>("cbStopBits")->setCurrentText(QStringLiteral("1.5"));
            d.findChild<QComboBox*>("cbParity")->setCurrentText(QStringLiteral("Space"));
            d.findChild<QComboBox*>("cbFlowControl")->setCurrentText(QStringLiteral("Software"));
        });
        QCOMPARE(port->ShowSetupDialog(), accept);
        QCOMPARE(dialogs.dialogsShown, 1);
        QCOMPARE(shownPort, pty->path());
        QCOMPARE(shownBaud, QStringLiteral("9600"));

        ComPortSettings expected = before;
        if (accept) {
            expected.port = QStringLiteral("\\\\.\\COM10");
            expected.baudRate = BaudRate::Custom;
            expected.customBaudRate = 31250;
            expected.dataBits = DataBits::Seven;
            expected.stopBits = StopBits::OneAndHalf;
            expected.parity = Parity::Space;
            expected.flowControl = FlowControl::Software;
        }
        QVERIFY(port->settings() == expected);
        port->StoreSettings(iniPath());
        QVERIFY(readPortIni(iniPath()) == expected);
    }
};

QTEST_MAIN(TestReader)
#include "test_reader.moc"
