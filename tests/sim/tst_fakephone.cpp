// The fake phone opens its roads in the right order, sends what each road
// carries, and records the control bytes a plain PC-side socket writes.
#include "AudioFixture.h"
#include "FakeAdb.h"
#include "FakePhone.h"
#include "H264Fixture.h"
#include "PhoneMessage.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// Checks the fake phone from the PC's side of its sockets, with PcSide either listening for the
// phone or connecting to it. A test fills a FakePhoneConfig, starts the phone and opens a session
// through connectNow, a trigger from the fake bridge or three connections of its own. It then
// polls until enough bytes have come and compares them with fixtures, PhoneMessage builders or
// bytes written by hand. Connections are told apart by their order of arrival, so an index into
// PcSide's lists stands for a role.
Q_DECLARE_METATYPE(FakePhoneConfig::Road)
Q_DECLARE_METATYPE(FakePhoneConfig::Audio)

namespace {

// The phone's port is a setting, so these tests use a free port rather than
// 27183: other programs on a shared machine may hold that one.
QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

// The PC side of the test: a plain listener, or plain sockets that connect.
struct PcSide {
    // Stays idle when connectThree is used; pump then finds no pending connections and just reads.
    QTcpServer server;
    QList<QTcpSocket*> sockets;      // in order of arrival
    // received[i] belongs to sockets[i], so whatever adds to one list must add to the other.
    QList<QByteArray> received;      // bytes per socket

    // Sockets made by connectThree have no parent and would leak without this. Accepted ones are
    // children of the server, and deleting them first takes them off its list before the server is
    // destroyed.
    ~PcSide() { qDeleteAll(sockets); }

    void pump()
    {
        // New connections are taken before the reads, so a socket that has just arrived is read in
        // the same round.
        while (server.hasPendingConnections()) {
            sockets << server.nextPendingConnection();
            received << QByteArray();
        }
        for (int i = 0; i < sockets.size(); ++i) {
            received[i] += sockets[i]->readAll();
        }
    }
    bool waitFor(const std::function<bool()>& c, int ms = 10000)
    {
        // Pumps before each check, so the condition sees fresh bytes. A condition has to test
        // sockets.size() before it uses an index, because the lists grow only as connections
        // arrive.
        return FakePhone::waitUntil([&] { pump(); return c(); }, ms);
    }
    bool connectThree(quint16 port)
    {
        // Each connection is up before the next one starts, which fixes the order the phone sees:
        // video, audio, control. After a failure the earlier sockets stay listed for the
        // destructor.
        for (int i = 0; i < 3; ++i) {
            auto* s = new QTcpSocket;
            s->connectToHost(QHostAddress::LocalHost, port);
            if (!s->waitForConnected(5000)) {
                delete s;
                return false;
            }
            sockets << s;
            received << QByteArray();
        }
        return true;
    }
};

// What a connection carries, from its first bytes.
QString kind(const QByteArray& b, const QByteArray& header)
{
    QByteArray rest = b;
    QString prefix;
    // The header is cut off only when it is really there, and the prefix records that.
    // "header+video" and "video" thus tell apart two roads that carry the same stream.
    if (!header.isEmpty() && rest.startsWith(header)) {
        prefix = QStringLiteral("header+");
        rest = rest.mid(header.size());
    }
    // Eight FF bytes are the timestamp of the configuration packet that opens the video stream.
    if (rest.startsWith(QByteArray(8, char(0xFF)))) {
        return prefix + QStringLiteral("video");
    }
    // FF F1 is the start of an ADTS frame header, the usual framing for an AAC stream.
    if (rest.startsWith(hex("FF F1"))) {
        return prefix + QStringLiteral("aac");
    }
    // This is the heartbeat, the same three bytes that phoneMessagesReachThePc sees repeated.
    if (rest.startsWith(hex("02 00 00"))) {
        return prefix + QStringLiteral("control");
    }
    // An unknown start is returned as hex, so a failed comparison shows what came instead.
    return prefix + QStringLiteral("?") + QString::fromLatin1(rest.left(12).toHex(' '));
}

struct Packet {
    quint64 pts;
    QByteArray payload;
};

// Splits a stream into packets of an 8-byte timestamp, a 4-byte length and the payload, both
// numbers big-endian. An incomplete packet at the end is left out, so it can be called again and
// again on a growing buffer.
QList<Packet> videoPackets(const QByteArray& b)
{
    QList<Packet> out;
    int at = 0;
    while (b.size() - at >= 12) {
        quint64 pts = 0;
        for (int i = 0; i < 8; ++i) {
            // The cast keeps a byte such as FF from being sign-extended where char is signed,
            // which would overwrite the higher bytes. Ending in 27 10, the loop gives 0x2710, or
            // 10000.
            pts = (pts << 8) | static_cast<quint8>(b.at(at + i));
        }
        quint32 len = 0;
        for (int i = 8; i < 12; ++i) {
            len = (len << 8) | static_cast<quint8>(b.at(at + i));
        }
        // With length 5 and 16 bytes in the buffer, 16 - 12 = 4 is too few and the loop stops. One
        // byte more completes the packet and moves at to 17.
        if (b.size() - at - 12 < static_cast<int>(len)) {
            break;
        }
        out << Packet{pts, b.mid(at + 12, static_cast<int>(len))};
        at += 12 + static_cast<int>(len);
    }
    return out;
}

} // namespace

class TestFakePhone : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // An empty triggerArgs means that no bridge call is involved. The pushed jar differs in two
    // ways: a header precedes the video, and control connects before audio.
    void connectingRoads_data()
    {
        QTest::addColumn<FakePhoneConfig::Road>("road");
        QTest::addColumn<QStringList>("triggerArgs");
        QTest::addColumn<QStringList>("order");
        const QStringList activity{"-s", "S1", "shell", "am ", "start -n", "cn.vemko.ridodez/.WiredRidOdezMainActivity"};
        const QStringList jar{"-s", "S1", "shell", "CLASSPATH=/data/local/tmp/solvanestudio-server.jar", "app_process", "/",
                              "com.qvx.mirror.Server"};
        QTest::newRow("activity, triggered by am start")
            << FakePhoneConfig::Road::Activity << activity << QStringList{"video", "aac", "control"};
        QTest::newRow("pushed jar, triggered by app_process")
            << FakePhoneConfig::Road::PushedJar << jar << QStringList{"header+video", "control", "aac"};
        QTest::newRow("wireless, connected at once")
            << FakePhoneConfig::Road::Wireless << QStringList{} << QStringList{"video", "aac", "control"};
    }
    void connectingRoads()
    {
        QFETCH(FakePhoneConfig::Road, road);
        QFETCH(QStringList, triggerArgs);
        PcSide pc;
        // Port 0 lets the system pick a free one, which the phone is then told. The wireless row
        // listens on all interfaces, the others on loopback.
        QVERIFY(pc.server.listen(road == FakePhoneConfig::Road::Wireless ? QHostAddress::Any : QHostAddress::LocalHost, 0));

        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        c.road = road;
        c.deviceName = "Pixel 7";
        c.frameSize = QSize(1080, 2400);
        FakePhone phone(c);
        QVERIFY2(phone.start(), qPrintable(phone.errorString()));
        QVERIFY(phone.triggerPort() > 0);

        // Declared outside the branch because destroying a QProcess kills its child, and the
        // session is checked after the branch ends.
        QProcess adb;
        if (triggerArgs.isEmpty()) {
            phone.connectNow();
        } else {
            FakeAdb fake(m_dir.path());
            fake.exportEnvironment();
            FakeAdbRule r;
            r.command = "shell";
            r.startPhonePort = phone.triggerPort();
            // The app_process call stays in the foreground until it is killed below, while the am
            // start call returns by itself.
            r.runUntilKilled = triggerArgs.contains("app_process");
            QVERIFY(fake.setRules({r}));
            adb.start(FakeAdb::executablePath(), triggerArgs);
        }
        QVERIFY(phone.waitForSession());
        // The size test comes first so that the indexes are valid. More than 2 bytes means at
        // least three, as many as kind needs for its control mark.
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3 && pc.received[0].size() > 100
                                        && pc.received[1].size() > 2 && pc.received[2].size() > 2; }));
        // On the other roads the expected header is empty, so kind strips nothing and an
        // unexpected header would show up as "?".
        const QByteArray header = road == FakePhoneConfig::Road::PushedJar
            ? PhoneMessage::deviceInfoHeader("Pixel 7", QSize(1080, 2400)) : QByteArray();
        QStringList kinds;
        for (const QByteArray& b : pc.received) {
            kinds << kind(b, header);
        }
        QTEST(kinds, "order");
        if (!triggerArgs.isEmpty()) {
            // The phone must have been triggered exactly once, with the bridge's arguments
            // unchanged.
            QCOMPARE(phone.triggers(), QList<QStringList>{triggerArgs});
        }
        adb.kill();
        adb.waitForFinished(5000);
    }

    void forwardRoad()
    {
        FakePhoneConfig c;
        // Here the phone is the listener, so the port has to be known before it starts.
        c.port = TestSupport::freeLocalPort();
        c.road = FakePhoneConfig::Road::Forward;
        c.deviceName = "Pixel 7";
        c.frameSize = QSize(1080, 2160);
        FakePhone phone(c);
        QVERIFY2(phone.start(), qPrintable(phone.errorString()));
        // The same phone object serves both rounds, while each round has fresh PC sockets. This
        // shows that it listens again after a session ends.
        for (int session = 1; session <= 2; ++session) {
            PcSide pc;
            QVERIFY(pc.connectThree(c.port));
            QVERIFY(phone.waitForSession());
            QVERIFY(pc.waitFor([&] { return pc.received[0].size() > 100 && pc.received[1].size() > 2
                                            && pc.received[2].size() > 2; }));
            QCOMPARE(pc.received[0].size() > 69, true);
            // Spelled out by hand to check the layout itself: 7 name bytes plus 57 zeros make 64,
            // then 04 38 is 1080 and 08 70 is 2160, each as a big-endian 16-bit number.
            const QByteArray header = QByteArray("Pixel 7") + QByteArray(57, '\0') + hex("04 38 08 70");
            // One byte precedes the 68-byte header on the first connection, so the video starts at
            // 1 + 68 = 69.
            QCOMPARE(pc.received[0].mid(1, 68).toHex(' '), header.toHex(' '));
            QCOMPARE(kind(pc.received[0].mid(69), QByteArray()), QStringLiteral("video"));
            QCOMPARE(kind(pc.received[1], QByteArray()), QStringLiteral("aac"));
            QCOMPARE(kind(pc.received[2], QByteArray()), QStringLiteral("control"));
            QCOMPARE(phone.connectedRoles(), (QList<FakePhone::Role>{FakePhone::Video, FakePhone::Audio, FakePhone::Control}));
            // The PC gives up the session: the phone waits for the next three.
            pc.sockets[0]->close();
            QVERIFY(phone.waitForSessionEnd());
            QCOMPARE(phone.sessionsEnded(), session);
        }
        QCOMPARE(phone.sessionsStarted(), 2);
    }

    void forwardRoadRestartsAfterAnIncompleteTry()
    {
        FakePhoneConfig c;
        c.port = TestSupport::freeLocalPort();
        c.road = FakePhoneConfig::Road::Forward;
        FakePhone phone(c);
        QVERIFY(phone.start());
        {
            // A try of the PC's connect poll that stops after the video connection.
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, c.port);
            QVERIFY(s.waitForConnected(5000));
            // Having 69 bytes means that the leading byte and the header have arrived, so the
            // phone has already taken this socket as its video connection when it closes.
            QVERIFY(FakePhone::waitUntil([&] { return s.bytesAvailable() >= 69 || s.waitForReadyRead(10); }, 5000));
        }
        // Waits until the phone has dropped the lone connection, so that the next three are
        // counted from video again.
        QVERIFY(FakePhone::waitUntil([&] { return phone.connectedRoles().isEmpty(); }, 5000));
        PcSide pc;
        QVERIFY(pc.connectThree(c.port));
        QVERIFY(phone.waitForSession());
        // The broken-off try must not count as a session.
        QCOMPARE(phone.sessionsStarted(), 1);
    }

    void videoStream()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        // Silence on audio, a fixed rate and no looping make the stream finite, so the packets can
        // be counted and their timestamps worked out.
        c.audio = FakePhoneConfig::Audio::None;
        c.fps = 100;
        c.loopVideo = false;
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        QVERIFY(phone.waitForSession());
        H264Fixture fixture;
        QVERIFY(fixture.load(H264Fixture::defaultPath()));
        const int frames = fixture.framePayloads().size();
        // The one extra packet is the configuration sent ahead of the frames. Testing for equality
        // works because the video stops after its last frame.
        QVERIFY(pc.waitFor([&] { return !pc.sockets.isEmpty() && videoPackets(pc.received[0]).size() == frames + 1; }));
        const QList<Packet> packets = videoPackets(pc.received[0]);
        QCOMPARE(packets.first().pts, H264Fixture::ConfigPts);
        // In H.264, types 7 and 8 are the sequence and picture parameter sets, which a decoder
        // needs before any frame.
        QCOMPARE(H264Fixture::nalTypes(packets.first().payload), (QList<int>{7, 8}));
        for (int i = 1; i < packets.size(); ++i) {
            // At 100 frames per second a frame lasts 10000 microseconds. Packet 1 is the first
            // frame with timestamp 0, packet 2 has 10000 and packet 3 has 20000.
            QCOMPARE(packets.at(i).pts, quint64(i - 1) * 10000);
            QCOMPARE(packets.at(i).payload, fixture.framePayloads().at(i - 1));
        }
        // Type 5 is an IDR slice, a picture that can be decoded without earlier ones.
        QVERIFY(H264Fixture::nalTypes(packets.at(1).payload).contains(5));
        QCOMPARE(phone.videoPacketsSent(), frames + 1);
    }

    void handMadeVideo()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        // Keeps the phone's own stream off the video connection, so the bytes sent by hand are the
        // first and only ones there.
        c.sendVideo = false;
        c.audio = FakePhoneConfig::Audio::None;
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        QVERIFY(phone.waitForSession());
        // Timestamp 0, then a length of 7F FF FF FF, or 2147483647, followed by a single payload
        // byte. The phone has to pass on such a broken packet as it is.
        const QByteArray hostile = hex("00 00 00 00 00 00 00 00 7F FF FF FF 00");
        phone.sendRawOn(FakePhone::Video, hostile);
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3 && pc.received[0].size() >= hostile.size(); }));
        QCOMPARE(pc.received[0], hostile);
    }

    void pcmAudio()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        c.audio = FakePhoneConfig::Audio::Pcm;
        c.sendVideo = false;
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3 && pc.received[1].size() >= 8192; }));
        QFile f(AudioFixture::defaultPath(AudioFixture::Format::Pcm));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stream must equal the start of the fixture file, so PCM goes out with no header or
        // framing.
        QCOMPARE(pc.received[1].left(8192), f.read(8192));
        QVERIFY(pc.received[0].isEmpty());
    }

    void recordsControlBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QByteArray>("answer");
        // The touch takes 28 bytes: type 02, action, an 8-byte id, 64 for x=100, C8 for y=200, 04
        // 38 and 09 60 for the frame, pressure and buttons. The remaining 10 are the key: type 00,
        // action, 1D for code 29 and the meta state.
        QTest::newRow("touch and key")
            << hex("02 00 FF FF FF FF FF FF FF FF 00 00 00 64 00 00 00 C8 04 38 09 60 FF FF 00 00 00 01 00 00 00 00 00 1D 00 00 10 01")
            << QStringList{"touch action=0 id=0xffffffffffffffff x=100 y=200 frame=1080x2400 pressure=0xffff buttons=1",
                           "key action=0 code=29 meta=0x1001"}
            << QByteArray();
        QTest::newRow("clipboard asked") << hex("07") << QStringList{"getClipboard"} << PhoneMessage::clipboard("on the phone");
        // After type 08 come the paste flag, the length 00 02 and "hi"; the 07 then asks for the
        // clipboard. The answer must be the new text, so the messages have to take effect in
        // order.
        QTest::newRow("clipboard set, then asked") << hex("08 00 00 02 68 69 07")
                                                   << QStringList{"setClipboard paste=0 \"hi\"", "getClipboard"}
                                                   << PhoneMessage::clipboard("hi");
    }
    void recordsControlBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, records);
        QFETCH(QByteArray, answer);
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        c.sendVideo = false;
        c.audio = FakePhoneConfig::Audio::None;
        // Without heartbeats the control connection carries nothing but the answer, which can then
        // be compared byte for byte.
        c.heartbeatMs = 0;
        c.clipboard = "on the phone";
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        // The phone's session can be up before the test has accepted its sockets, and sockets[2]
        // is used next.
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3; }));
        QVERIFY(phone.waitForSession());
        // Written in two pieces that cut a message, as TCP may deliver them.
        pc.sockets[2]->write(bytes.left(bytes.size() / 2 + 1));
        pc.sockets[2]->flush();
        // Waits until the first piece has left the socket's buffer, so that it is not joined to
        // the second. For the 38-byte row the cut is at 38 / 2 + 1 = 20, inside the touch message.
        QVERIFY(pc.waitFor([&] { return pc.sockets[2]->bytesToWrite() == 0; }));
        pc.sockets[2]->write(bytes.mid(bytes.size() / 2 + 1));
        QVERIFY(phone.waitForRecords(records.size()));
        QCOMPARE(phone.recordStrings(), records);
        // The raw bytes are compared as well as the parsed records, so nothing may be lost or
        // added at the cut.
        QCOMPARE(phone.controlBytes(), bytes);
        QVERIFY(phone.violations().isEmpty());
        if (!answer.isEmpty()) {
            QVERIFY(pc.waitFor([&] { return pc.received[2].size() >= answer.size(); }));
            QCOMPARE(pc.received[2].toHex(' '), answer.toHex(' '));
        }
    }

    void phoneMessagesReachThePc()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        c.sendVideo = false;
        c.audio = FakePhoneConfig::Audio::None;
        c.heartbeatMs = 0;
        c.messagesOnConnect = {PhoneMessage::inputFocus(false)};
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        // Waits for the message sent on connect before sending more.
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3 && pc.received[2].size() >= 4; }));
        phone.sendScreenSize(2400, 1080);
        phone.sendPackage("com.example.game", "MainActivity", true, false);
        phone.sendRaw(hex("C8 00 00"));
        // One expected string covers all four messages, so their order and the absence of bytes
        // between them are checked too.
        const QByteArray expected = PhoneMessage::inputFocus(false) + PhoneMessage::screenSize(2400, 1080)
            + PhoneMessage::package("com.example.game", "MainActivity", true, false) + hex("C8 00 00");
        QVERIFY(pc.waitFor([&] { return pc.received[2].size() >= expected.size(); }));
        QCOMPARE(pc.received[2].toHex(' '), expected.toHex(' '));

        // The beat, once started, repeats.
        phone.setHeartbeatInterval(20);
        // Six more bytes are two beats of three bytes each; a single beat would not show that it
        // repeats.
        QVERIFY(pc.waitFor([&] { return pc.received[2].size() >= expected.size() + 6; }));
        QCOMPARE(pc.received[2].mid(expected.size(), 6), hex("02 00 00 02 00 00"));
        phone.setHeartbeatInterval(0);
    }

    void endsWhenThePcCloses()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        FakePhone phone(c);
        // Set up before the session starts, so the signal cannot be missed.
        QSignalSpy ended(&phone, &FakePhone::sessionEnded);
        QVERIFY(phone.start());
        phone.connectNow();
        QVERIFY(phone.waitForSession());
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3; }));
        // Closing the control connection alone must end the whole session; the video and audio
        // sockets are left for the phone to close.
        pc.sockets[2]->close();
        QVERIFY(phone.waitForSessionEnd());
        QVERIFY(FakePhone::waitUntil([&] { return ended.size() == 1; }, 5000));
        // All of the phone's connections go with it.
        QVERIFY(pc.waitFor([&] { return pc.sockets[0]->state() == QAbstractSocket::UnconnectedState
                                        && pc.sockets[1]->state() == QAbstractSocket::UnconnectedState; }));
    }

    void closesOneConnection()
    {
        PcSide pc;
        QVERIFY(pc.server.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = pc.server.serverPort();
        FakePhone phone(c);
        QVERIFY(phone.start());
        phone.connectNow();
        QVERIFY(pc.waitFor([&] { return pc.sockets.size() == 3; }));
        // Unlike a close by the PC, one connection closed by the phone itself leaves the session
        // up and the control connection open.
        phone.closeConnection(FakePhone::Video);
        QVERIFY(pc.waitFor([&] { return pc.sockets[0]->state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(phone.isSessionUp());
        QCOMPARE(pc.sockets[2]->state(), QAbstractSocket::ConnectedState);
    }

    void reportsAFailedConnect()
    {
        quint16 closedPort = 0;
        {
            // The listener only finds a port number. Leaving the block closes it, so connecting to
            // that port is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        FakePhoneConfig c;
        c.port = closedPort;
        FakePhone phone(c);
        QSignalSpy failed(&phone, &FakePhone::connectFailed);
        QVERIFY(phone.start());
        // start succeeds because the phone does not connect yet; the failure comes later through
        // the signal.
        phone.connectNow();
        QVERIFY(FakePhone::waitUntil([&] { return failed.size() == 1; }, 10000));
        QVERIFY(!phone.lastError().isEmpty());
        QVERIFY(!phone.isSessionUp());
        QCOMPARE(phone.sessionsStarted(), 0);
    }

    void refusesATakenPort()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        FakePhoneConfig c;
        c.port = taken.serverPort();
        c.road = FakePhoneConfig::Road::Forward;
        FakePhone phone(c);
        // On the forward road the phone has to listen, so a port held by another server makes
        // start itself fail, and the error text must name that port.
        QVERIFY(!phone.start());
        QVERIFY(phone.errorString().contains(QString::number(c.port)));
    }
};

// Runs with an event loop, which the sockets, processes and timers need, but without a display.
QTEST_GUILESS_MAIN(TestFakePhone)
#include "tst_fakephone.moc"
