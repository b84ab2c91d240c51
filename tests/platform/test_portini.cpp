/*
 * Checks how the [ComPort] section of an INI file is read, written and replaced, working on real
 * files in a temporary directory. The data-driven tests plant bytes with put, call readPortIni,
 * writePortIni or replacePortIni, and compare either the raw bytes from contents or the settings
 * flattened to one line by describe. Expected settings are built by with as departures from the
 * defaults, and expected file text by section. All tests share one directory and one path, so init
 * removes the file before each test function and each data row.
 */
#include "platform/error.h"
#include "platform/portini.h"
#include "support/filemode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

// Puts an untrusted PORT.INI at the path: the planted bytes, or a link to them at the target.
using Plant = std::function<void(const QString& ini, const QString& target, const QByteArray& planted)>;
// Test data columns and QFETCH need the type known to the meta-type system. The macro must stand
// at global scope, so neither it nor the alias can move into the unnamed namespace below.
Q_DECLARE_METATYPE(Plant)

Q_DECLARE_METATYPE(platform::ComPortSettings)

namespace {

// Flattens the settings to one line, so that a failed QCOMPARE prints every field of both sides.
// The defaults give "COM1 9600/9600 8 1 None None". Each arg call fills the lowest markers still
// left, so the calls must stay in the order of the markers.
QString describe(const ComPortSettings& s) {
    return QStringLiteral("%1 %2/%3 %4 %5 %6 %7")
        .arg(s.port, toText(s.baudRate))
        .arg(s.customBaudRate)
        .arg(toText(s.dataBits), toText(s.stopBits), toText(s.parity), toText(s.flowControl));
}

// Starts from default settings and lets the callback change some, so a test row names just the
// fields that matter to it. Setting parity alone, for example, still expects COM1 at 9600 baud.
template <typename Change> ComPortSettings with(Change change) {
    ComPortSettings s;
    change(s);
    return s;
}

// A file that cannot be opened yields a marker text, which keeps an absent file distinct from an
// empty one in comparisons.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole file; the bytes are flushed when f goes out of scope, before the caller reads
// them back. A failed check in here records the failure but returns only from this helper, so the
// calling test carries on.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// The section as this system writes it, with the given line end.
QByteArray section(const ComPortSettings& s, const QByteArray& eol) {
    // The key order is part of what is checked: it is the order in which the writer adds keys to a
    // file that has none. CustomBaudRate is written even when the rate is not Custom.
    QByteArray out = "[ComPort]" + eol;
    out += "Port=" + s.port.toUtf8() + eol;
    out += "BaudRate=" + toText(s.baudRate).toLatin1() + eol;
    out += "CustomBaudRate=" + QByteArray::number(s.customBaudRate) + eol;
    out += "StopBits=" + toText(s.stopBits).toLatin1() + eol;
    out += "DataBits=" + toText(s.dataBits).toLatin1() + eol;
    out += "Parity=" + toText(s.parity).toLatin1() + eol;
    out += "FlowControl=" + toText(s.flowControl).toLatin1() + eol;
    return out;
}

} // namespace

class TestPortIni : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QString::fromLatin1(portIniFileName)); }

private slots:
    // Qt Test calls this before each test function and each data row. It clears only the main
    // file; tests that make other files in the directory look after those themselves.
    void init() { QFile::remove(path()); }

    void reads_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ComPortSettings>("expected");
        const ComPortSettings defaults;

        // clang-format off
        QTest::newRow("missing file") << false << QByteArray() << defaults;
        QTest::newRow("empty file") << true << QByteArray() << defaults;
        // Keys of the same name under another section must not leak into the result.
        QTest::newRow("no ComPort section")
            << true << QByteArray("[Other]\r\nPort=COM9\r\nBaudRate=19200\r\n") << defaults;
        QTest::newRow("every key") << true
                                   << QByteArray("[ComPort]\r\nPort=/dev/ttyUSB0\r\nBaudRate=115200\r\n"
                                                 "CustomBaudRate=9600\r\nStopBits=2\r\nDataBits=7\r\n"
                                                 "Parity=Even\r\nFlowControl=Hardware\r\n")
                                   << with([](auto& s) {
                                          s.port = "/dev/ttyUSB0";
                                          s.baudRate = BaudRate::Br115200;
                                          s.stopBits = StopBits::Two;
                                          s.dataBits = DataBits::Seven;
                                          s.parity = Parity::Even;
                                          s.flowControl = FlowControl::Hardware;
                                      });
        // Section names, keys and values match in any letter case, blanks around names and values
        // are dropped, and a bare LF ends a line as well as CRLF does.
        QTest::newRow("letter case and blanks")
            << true
            << QByteArray("[ comport ]\nport = COM3 \nBAUDRATE=1200\nstopbits = "
                          "1.5\nparity=space\nflowcontrol=SOFTWARE\n")
            << with([](auto& s) {
                   s.port = "COM3";
                   s.baudRate = BaudRate::Br1200;
                   s.stopBits = StopBits::OneAndHalf;
                   s.parity = Parity::Space;
                   s.flowControl = FlowControl::Software;
               });
        // Three kinds of stray key surround the real one: before any header, in an earlier section
        // and in a later one. Only DataBits=5 may take effect.
        QTest::newRow("only the section's keys count")
            << true
            << QByteArray("Port=COM7\n[Other]\nBaudRate=19200\n[ComPort]\nDataBits=5\n[Next]\nParity=Odd\n")
            << with([](auto& s) { s.dataBits = DataBits::Five; });
        // A bad value is no error: each key falls back by itself. 9601 is close to a listed rate
        // but is not rounded to it, and an empty Port does not clear the name.
        QTest::newRow("unknown values keep the defaults")
            << true
            << QByteArray(
                   "[ComPort]\nPort=\nBaudRate=9601\nDataBits=9\nStopBits=3\nParity=Weird\nFlowControl=\n")
            << defaults;
        QTest::newRow("custom baud") << true
                                     << QByteArray("[ComPort]\nBaudRate=Custom\nCustomBaudRate=250000\n")
                                     << with([](auto& s) {
                                            s.baudRate = BaudRate::Custom;
                                            s.customBaudRate = 250000;
                                        });
        // The custom rate comes before BaudRate here, so it cannot be judged while the lines go
        // by. Since BaudRate is 19200, the 250000 is dropped and the field keeps its default of
        // 9600.
        QTest::newRow("custom baud read only when Custom")
            << true << QByteArray("[ComPort]\nCustomBaudRate=250000\nBaudRate=19200\n")
            << with([](auto& s) { s.baudRate = BaudRate::Br19200; });
        // The two keys are judged apart: Custom is accepted although -5 is refused, which leaves
        // the rate at the default 9600.
        QTest::newRow("custom baud not a speed")
            << true << QByteArray("[ComPort]\nBaudRate=custom\nCustomBaudRate=-5\n")
            << with([](auto& s) { s.baudRate = BaudRate::Custom; });
        // Backslashes are plain characters, not escapes. An INI reader that unescapes values would
        // damage such a device name.
        QTest::newRow("backslashes in the port") << true << QByteArray("[ComPort]\r\nPort=\\\\.\\COM10\r\n")
                                                 << with([](auto& s) { s.port = "\\\\.\\COM10"; });
        QTest::newRow("quoted value")
            << true << QByteArray("[ComPort]\nPort=\"COM4\"\n") << with([](auto& s) { s.port = "COM4"; });
        QTest::newRow("comments are not keys") << true << QByteArray("[ComPort]\n;Port=COM8\nPort=COM2\n")
                                               << with([](auto& s) { s.port = "COM2"; });
        // On duplicates the first one wins, for keys and for sections alike: B is ignored as a
        // second key and C as part of a second section.
        QTest::newRow("first section, first key")
            << true << QByteArray("[ComPort]\nPort=A\nPort=B\n[ComPort]\nPort=C\n")
            << with([](auto& s) { s.port = "A"; });
        QTest::newRow("no line end at the end")
            << true << QByteArray("[ComPort]\nPort=COM5") << with([](auto& s) { s.port = "COM5"; });
        // The lone byte E9 is not valid UTF-8, so the value is decoded as Latin-1 instead. The
        // next row spells the same letter in UTF-8 and expects the same name.
        QTest::newRow("Latin-1 port name") << true << QByteArray("[ComPort]\nPort=porta\xe9\n")
                                           << with([](auto& s) { s.port = QString::fromUtf8("portaé"); });
        QTest::newRow("UTF-8 port name") << true << QByteArray("[ComPort]\nPort=porta\xc3\xa9\n")
                                         << with([](auto& s) { s.port = QString::fromUtf8("portaé"); });
        // The length is given because the data begins with a NUL byte, at which a plain C string
        // would end. The NUL inside the brackets also keeps the header from matching.
        QTest::newRow("binary garbage")
            << true << QByteArray("\0\xff[ComPort\0]\n\x01=\x02\n\xfe\xfe", 16) << defaults;
        // Without skipping the mark, the first line would not start with a bracket and the whole
        // section would be missed.
        QTest::newRow("UTF-8 byte-order mark")
            << true << byteOrderMark + "[ComPort]\r\nPort=COM4\r\n" << with([](auto& s) { s.port = "COM4"; });
        QTest::newRow("byte-order mark alone") << true << byteOrderMark << defaults;
        // clang-format on
    }
    void reads() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, text);
        QFETCH(ComPortSettings, expected);
        if (exists)
            put(path(), text);
        // For the missing-file row nothing was planted, so the read itself has to cope with the
        // absent path.
        QCOMPARE(describe(readPortIni(path())), describe(expected));
    }

    void readsOverABase() {
        // Parity is set in both the base and the file, the port only in the base. The result must
        // take the first from the file and the second from the base.
        const ComPortSettings base = with([](auto& s) {
            s.port = "/dev/ttyS1";
            s.parity = Parity::Odd;
        });
        put(path(), "[ComPort]\nParity=Mark\n");
        QCOMPARE(describe(readPortIni(path(), base)), describe(with([](auto& s) {
                     s.port = "/dev/ttyS1";
                     s.parity = Parity::Mark;
                 })));
        // A file that is not there gives back the base unchanged rather than the built-in defaults
        // or an error.
        QCOMPARE(describe(readPortIni(dir.filePath("absent.ini"), base)), describe(base));
        QCOMPARE(describe(readPortIni(dir.path(), base)), describe(base)); // a directory
    }

    // Only the first portIniMaxSize bytes are read; a line cut by that limit is absent, not truncated.
    void readsABoundedPart() {
        // DataBits stands well inside the limit and proves that the part before the cut is still
        // used. The semicolon turns the filler that follows into one long comment.
        QByteArray text = "[ComPort]\nDataBits=6\n;";
        const QByteArray late = "Port=/dev/ttyUSB0\n";
        // The filler is sized so that the limit falls in the middle of the Port line. The text so
        // far has 22 bytes and late has 18, so late begins 9 bytes before the limit and only
        // "Port=/dev" lies within it. A reader that kept the cut line would report the port
        // "/dev".
        text += QByteArray(portIniMaxSize - text.size() - 1 - late.size() / 2, 'x') + '\n';
        text += late + "Parity=Odd\n" + QByteArray(1 << 20, 'y');
        put(path(), text);
        QCOMPARE(describe(readPortIni(path())), describe(with([](auto& s) { s.dataBits = DataBits::Six; })));
    }

    void writes_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<ComPortSettings>("settings");
        QTest::addColumn<QByteArray>("after");
        const ComPortSettings defaults;
        const ComPortSettings pty = with([](auto& s) {
            s.port = "/dev/pts/3";
            s.baudRate = BaudRate::Custom;
            s.customBaudRate = 250000;
            s.stopBits = StopBits::Two;
            s.parity = Parity::Mark;
        });

        // With no existing text to take a line end from, the writer uses CRLF.
        QTest::newRow("new file") << false << QByteArray() << defaults << section(defaults, "\r\n");
        // The new section follows the LF line ends already in the file and is set off by one blank
        // line.
        QTest::newRow("appended, the rest kept")
            << true << QByteArray("; reader\n[Other]\nKey=Value\n") << pty
            << "; reader\n[Other]\nKey=Value\n\n" + section(pty, "\n");
        // The unfinished last line is ended first, then comes the blank line; otherwise the header
        // would be glued to "Key=1".
        QTest::newRow("appended to a file without a last line end")
            << true << QByteArray("[Other]\r\nKey=1") << pty
            << "[Other]\r\nKey=1\r\n\r\n" + section(pty, "\r\n");
        // Only the values and spelling of known keys change. The header's own spelling, the order
        // of the lines, the comment, the unknown key Extra and the other sections, with their own
        // Port key, all stay.
        QTest::newRow("rewritten in place")
            << true
            << QByteArray("; top\r\n[Other]\r\nPort=keep\r\n[comport]\r\nport = COM2\r\n; inside\r\n"
                          "flowcontrol=hardware\r\nbaudrate=300\r\nExtra=1\r\ncustombaudrate=1\r\n"
                          "STOPBITS=1\r\ndatabits=7\r\nparity=odd\r\n\r\n[Last]\r\nA=B\r\n")
            << pty
            << QByteArray("; top\r\n[Other]\r\nPort=keep\r\n[comport]\r\nPort=/dev/pts/3\r\n; inside\r\n"
                          "FlowControl=None\r\nBaudRate=Custom\r\nExtra=1\r\nCustomBaudRate=250000\r\n"
                          "StopBits=2\r\nDataBits=8\r\nParity=Mark\r\n\r\n[Last]\r\nA=B\r\n");
        // The absent keys go after the last non-blank line of the section, here the note, so the
        // blank line still separates it from the next header. They follow the usual key order,
        // without the Parity that was already there.
        QTest::newRow("missing keys added at the end of the section")
            << true << QByteArray("[ComPort]\nParity=Odd\n; note\n\n[Next]\nX=1\n") << defaults
            << QByteArray("[ComPort]\nParity=None\n; note\nPort=COM1\nBaudRate=9600\nCustomBaudRate=9600\n"
                          "StopBits=1\nDataBits=8\nFlowControl=None\n\n[Next]\nX=1\n");
        QTest::newRow("header without a line end")
            << true << QByteArray("[ComPort]") << defaults << section(defaults, "\r\n");
        // An empty file is treated like a new one: CRLF, and no blank line ahead of the header.
        QTest::newRow("backslash port")
            << true << QByteArray() << with([](auto& s) { s.port = "\\\\.\\COM10"; })
            << section(with([](auto& s) { s.port = "\\\\.\\COM10"; }), "\r\n");
        // The mark has to stay the first bytes of the file, and the header right behind it must
        // still be recognised, or a second section would be appended.
        QTest::newRow("byte-order mark kept, section rewritten in place")
            << true << byteOrderMark + "[ComPort]\r\nPort=COM2\r\n"
            << pty << byteOrderMark + section(pty, "\r\n");
        QTest::newRow("byte-order mark kept, section appended")
            << true << byteOrderMark + "; leitor\n"
            << pty << byteOrderMark + "; leitor\n\n" + section(pty, "\n");
    }
    void writes() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(ComPortSettings, settings);
        QFETCH(QByteArray, after);
        if (exists)
            put(path(), before);
        writePortIni(path(), settings);
        QCOMPARE(contents(path()), after);
        // The mode must be owner-only even for rows where put had already made the file with the
        // process's usual permissions.
        QCOMPARE(modeOf(path()), mode_t(0600));
        QCOMPARE(describe(readPortIni(path())), describe(settings));
        writePortIni(path(), settings);
        QCOMPARE(contents(path()), after); // a second write changes nothing
    }

    // Every spelling of every setting, and port names of every shape, survive a write and a read.
    void roundTrips() {
        // Each case is written over the result of the one before, so a value left behind by an
        // earlier write would show up in the next comparison.
        QList<ComPortSettings> cases;
        for (const auto& b : spellings<BaudRate>())
            cases << with([&](auto& s) { s.baudRate = b.value; });
        for (const auto& d : spellings<DataBits>())
            cases << with([&](auto& s) { s.dataBits = d.value; });
        for (const auto& st : spellings<StopBits>())
            cases << with([&](auto& s) { s.stopBits = st.value; });
        for (const auto& p : spellings<Parity>())
            cases << with([&](auto& s) { s.parity = p.value; });
        for (const auto& f : spellings<FlowControl>())
            cases << with([&](auto& s) { s.flowControl = f.value; });
        // One name holds both an equals sign and a semicolon: only the first equals sign may split
        // the line, and a semicolon inside a value must not start a comment.
        for (const char* port :
             {"/dev/pts/3", "\\\\.\\COM10", "COM1", "ttyUSB0", "C:\\dev\\x=y;z", "porta é"})
            cases << with([&](auto& s) { s.port = QString::fromUtf8(port); });
        cases << with([](auto& s) {
            s.baudRate = BaudRate::Custom;
            s.customBaudRate = 31250;
        });
        put(path(), "; kept\n[Other]\nX=1\n");
        for (const ComPortSettings& s : cases) {
            writePortIni(path(), s);
            QCOMPARE(describe(readPortIni(path())), describe(s));
        }
        // After all those rewrites the text in front is untouched, and the section still sits once
        // behind its single blank line.
        QVERIFY(contents(path()).startsWith("; kept\n[Other]\nX=1\n\n[ComPort]\n"));
    }

    void refusesToWrite_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("port");
        // Written as it is, this name would end the Port line and start a section of its own.
        QTest::newRow("line break in the port") << QByteArray("[ComPort]\nPort=COM2\n") << "COM3\n[Evil]";
        // One byte over the limit. Since a read stops at the limit, rewriting from what was read
        // would lose the rest of the file.
        QTest::newRow("file over the size limit") << QByteArray(portIniMaxSize + 1, ';') << "COM3";
    }
    void refusesToWrite() {
        QFETCH(QByteArray, before);
        QFETCH(QString, port);
        put(path(), before);
        QVERIFY_THROWS_EXCEPTION(Error, writePortIni(path(), with([&](auto& s) { s.port = port; })));
        // The refusal must come before the file is touched, so the old bytes are still there in
        // full.
        QCOMPARE(contents(path()), before);
    }

    // A port name with a control character is refused when read with the very error that refuses to write it.
    void refusesToRead_data() {
        QTest::addColumn<QByteArray>("value");
        // clang-format off
        QTest::newRow("start of heading") << QByteArray("COM\x01" "1");
        QTest::newRow("tab inside") << QByteArray("CO\tM1");
        QTest::newRow("escape") << QByteArray("\x1b[2J/dev/pts/3");
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // the 1 would become part of the escape.
        QTest::newRow("Latin-1 next line") << QByteArray("COM\x85" "1");
        QTest::newRow("UTF-8 next line") << QByteArray("COM\xc2\x85" "1");
        // clang-format on
    }
    void refusesToRead() {
        QFETCH(QByteArray, value);
        put(path(), "[ComPort]\r\nPort=" + value + "\r\nBaudRate=19200\r\n");
        // Turns the outcome of an action into text that can be compared: the error's message, a
        // fixed word for an untrusted file, or an empty string when nothing was thrown.
        const auto refusal = [](auto action) {
            try {
                action();
            } catch (const UntrustedPortIni&) {
                return QStringLiteral("untrusted");
            } catch (const Error& e) {
                return e.message();
            }
            return QString();
        };
        const QString read = refusal([&] { readPortIni(path()); });
        // Needed before the comparison below: if neither call threw, both texts would be empty and
        // would count as equal.
        QVERIFY(!read.isEmpty());
        // Rebuilds the name as the reader decodes it: UTF-8 first, Latin-1 if that leaves a
        // replacement character. The bytes 85 and C2 85 thus both become the character U+0085.
        const ComPortSettings named = with([&](auto& s) {
            s.port = QString::fromUtf8(value).contains(QChar::ReplacementCharacter)
                         ? QString::fromLatin1(value)
                         : QString::fromUtf8(value);
        });
        // Writing goes to a different path, so the messages can only be equal if they do not
        // mention the file.
        QCOMPARE(read, refusal([&] { writePortIni(dir.filePath("other.ini"), named); }));
    }

    // A file the user does not own alone is not read: a link in its place, another user's file, a file that
    // group or others may write. Whatever it is, replacePortIni puts a new file of the user there.
    void untrustedFiles_data() {
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<Plant>("plant");
        const auto chmodTo = [](mode_t mode) {
            // The mode is captured by value because the plant runs later, when chmodTo has long
            // returned. chmod sets it exactly, whereas the mode of a newly created file depends on
            // the umask.
            return Plant([mode](const QString& ini, const QString&, const QByteArray& planted) {
                put(ini, planted);
                QVERIFY(::chmod(QFile::encodeName(ini).constData(), mode) == 0);
            });
        };
        QTest::newRow("writable by group") << false << chmodTo(0620);
        QTest::newRow("writable by others") << false << chmodTo(0602);
        QTest::newRow("a link to a file of the user")
            << false << Plant([](const QString& ini, const QString& target, const QByteArray& planted) {
                   put(target, planted);
                   QVERIFY(QFile::link(target, ini));
               });
        QTest::newRow("a file of another user")
            << true << Plant([](const QString& ini, const QString&, const QByteArray& planted) {
                   put(ini, planted);
                   // Mode 0644 lets nobody but the owner write, so ownership is the one remaining
                   // reason for refusing this file. Giving a file away takes root, hence the
                   // needsRoot column.
                   QVERIFY(::chown(QFile::encodeName(ini).constData(), 65534, 65534) == 0);
                   QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0644) == 0);
               });
    }
    void untrustedFiles() {
        QFETCH(bool, needsRoot);
        QFETCH(Plant, plant);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("needs to give a file to another user");
        const QByteArray planted = "[ComPort]\r\nPort=/dev/pts/9\r\n[Other]\r\nX=1\r\n";
        const QString target = dir.filePath("target.ini");
        // init removes only the main path, so a target left by an earlier row has to go here.
        QFile::remove(target);
        plant(path(), target, planted);
        // In the rows without a link this is the marker for a missing file, and the last check
        // then shows that nothing was created there either.
        const QByteArray atTarget = contents(target);
        QVERIFY_THROWS_EXCEPTION(UntrustedPortIni, readPortIni(path()));

        const ComPortSettings defaults;
        replacePortIni(path(), defaults);
        // Unlike writePortIni, replacing keeps nothing of the old file: the planted section Other
        // is gone.
        QCOMPARE(contents(path()), section(defaults, "\r\n"));
        QCOMPARE(modeOf(path()), mode_t(0600));
        QCOMPARE(QFileInfo(path()).ownerId(), uint(::geteuid()));
        QCOMPARE(describe(readPortIni(path())), describe(defaults));
        QCOMPARE(contents(target), atTarget); // a link goes, not what it points at
    }

    void writeFailureIsAnError() {
        try {
            // The parent directories do not exist and are not created by the writer. The message
            // must carry the path so that the user can tell which file failed.
            writePortIni(dir.filePath("no/such/dir/PORT.INI"), ComPortSettings{});
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains("no/such/dir/PORT.INI"), qPrintable(e.message()));
        }
    }
};

// Runs with a core application only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPortIni)
#include "test_portini.moc"
