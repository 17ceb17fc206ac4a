// The video road from a loopback TCP socket to the frame buffer: packet
// framing, configuration merge, key flags, frame-exact decoding, broken input
// and shut-down in every order.

#include "RoadHarness.h"
#include "SettingConfig.h"
#include "VideoFixture.h"
#include "VideoSocket.h"
#include "VideoSocketEvent.h"
#include "VideoSocketRequest.h"
#include "VideoStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

using VideoFixture::kConfigPts;

namespace {
// Shape of both test streams. With 60 frames and a key frame every 30, key frames sit at units 0
// and 30. backlog sends units 0 to 30, so kFrames has to stay above 30.
constexpr int kWidth = 320;
constexpr int kHeight = 576;
constexpr int kFrames = 60;
constexpr int kGop = 30;

// Counts the read requests posted to a socket. As an event filter it sees an event before the
// socket does.
class EventCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == VideoSocketEvent::kType)
            ++count;
        // False lets the event travel on to the socket; true would swallow the request.
        return false;
    }
};

// Waits a little with the event loop running, for checks that something did
// NOT happen yet.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Handles what is pending for at most 5 ms; the short sleep after it gives the reader and
        // decoder threads time without spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}
} // namespace

// The first groups of tests check the header parser, the speed formula and the log hook by
// themselves. Those from frameExact to stopOrder each build a RoadHarness, send bytes as the phone
// would, and look at what its recording decoder was given. The last two use a bare stream or
// socket. The H.264 and HEVC streams are made once and only read afterwards, so the tests do not
// depend on each other.
class TestVideoStream : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void header_data();
    void header();
    void speed_data();
    void speed();

    void logCallback_data();
    void logCallback();

    void frameExact_data();
    void frameExact();
    void segmentedPacket();
    void brokenInput_data();
    void brokenInput();

    void backlog_data();
    void backlog();
    void stopOrder_data();
    void stopOrder();
    void startWithoutSocket();
    void readAfterQuit();

private:
    VideoFixture::Stream m_h264;
    VideoFixture::Stream m_hevc;
    QTemporaryDir m_dir;
};

void TestVideoStream::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    SettingConfig::getInstance(); // made on this thread, as in the program
    QVERIFY(VideoStream::init());
    QVERIFY(m_dir.isValid());
    for (bool h264 : {true, false}) {
        const QString path = m_dir.filePath(h264 ? "v.h264" : "v.hevc");
        QString error;
        QVERIFY2(VideoFixture::makeStream(path, h264, kWidth, kHeight, kFrames, 30, kGop, 0, &error),
                 qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        VideoFixture::Stream s = VideoFixture::split(file.readAll(), h264);
        // Makes unit i the same as frame i, which the pts and key-flag checks in frameExact rely
        // on.
        QCOMPARE(s.units.size(), kFrames);
        QVERIFY(!s.config.isEmpty());
        (h264 ? m_h264 : m_hevc) = s;
    }
}

void TestVideoStream::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("pts");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<bool>("config");
    // Twelve bytes, most significant first: eight for the pts, four for the length. 0xBC614E is
    // 12345678 and 0x1000 is 4096.
    QTest::newRow("media") << QByteArray::fromHex("0000000000BC614E00001000") << quint64(12345678) << quint32(4096)
                           << false;
    // A pts with all 64 bits set marks a configuration packet; the length 0x1A is 26.
    QTest::newRow("config") << QByteArray::fromHex("FFFFFFFFFFFFFFFF0000001A") << kConfigPts << quint32(26) << true;
    QTest::newRow("empty") << QByteArray::fromHex("000000000000000100000000") << quint64(1) << quint32(0) << false;
    // The top bit alone does not make a configuration packet. The largest length comes through
    // unchanged, because the parser itself applies no bound.
    QTest::newRow("high bits") << QByteArray::fromHex("8000000000000000FFFFFFFF") << (quint64(1) << 63)
                               << quint32(0xFFFFFFFF) << false;
}

void TestVideoStream::header()
{
    QFETCH(QByteArray, bytes);
    const VideoStream::PacketHeader h = VideoStream::parseHeader(reinterpret_cast<const uchar*>(bytes.constData()));
    QTEST(h.pts, "pts");
    QTEST(h.length, "length");
    QTEST(h.isConfig(), "config");
}

void TestVideoStream::speed_data()
{
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<long>("kib");
    QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << 0L;
    // The result is (now - last + read) / 1024, where now and last are buffered byte counts: (1024
    // - 0 + 3072) / 1024 = 4.
    QTest::newRow("read and buffered") << qint64(1024) << qint64(0) << qint64(3072) << 4L;
    // Bytes that were already buffered at the last measurement are not counted again when they are
    // read: (0 - 2048 + 4096) / 1024 = 2.
    QTest::newRow("buffer drained") << qint64(0) << qint64(2048) << qint64(4096) << 2L;
    QTest::newRow("truncates") << qint64(0) << qint64(0) << qint64(2047) << 1L;
}

void TestVideoStream::speed()
{
    QFETCH(qint64, now);
    QFETCH(qint64, last);
    QFETCH(qint64, read);
    QTEST(VideoSocket::speedKiB(now, last, read), "kib");
}

namespace {
QList<QPair<QtMsgType, QString>> g_captured;
void captureHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    g_captured << qMakePair(type, message);
}
} // namespace

void TestVideoStream::logCallback_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("type"); // -1: dropped
    QTest::newRow("panic") << AV_LOG_PANIC << int(QtCriticalMsg);
    QTest::newRow("fatal") << AV_LOG_FATAL << int(QtCriticalMsg);
    QTest::newRow("error") << AV_LOG_ERROR << int(QtCriticalMsg);
    // Levels must match exactly. AV_LOG_ERROR is 16 and AV_LOG_WARNING 24, so 20 belongs to
    // neither and is dropped instead of rounded to a neighbour.
    QTest::newRow("between error and warning") << AV_LOG_ERROR + 4 << -1;
    QTest::newRow("warning") << AV_LOG_WARNING << int(QtWarningMsg);
    QTest::newRow("info") << AV_LOG_INFO << int(QtInfoMsg);
    QTest::newRow("verbose") << AV_LOG_VERBOSE << -1;
    QTest::newRow("debug") << AV_LOG_DEBUG << -1;
}

// FFmpeg's messages reach the program's log with the video prefix, cut at
// 1024 bytes, by level.
void TestVideoStream::logCallback()
{
    QFETCH(int, level);
    QFETCH(int, type);
    g_captured.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureHandler);
    av_log(nullptr, level, "frame %d of %s\n", 7, "seven");
    const QByteArray longText(3000, 'a');
    av_log(nullptr, level, "%s", longText.constData());
    // Put back before the first check, because a failing check returns from the test at once and
    // would leave the capturing handler installed for the tests after it.
    qInstallMessageHandler(previous);
    if (type < 0) {
        QVERIFY(g_captured.isEmpty());
        return;
    }
    QCOMPARE(g_captured.size(), 2);
    QCOMPARE(int(g_captured[0].first), type);
    // The newline at the end of the FFmpeg message is removed, since Qt's log adds its own.
    QCOMPARE(g_captured[0].second, QString("[Video Decode FFmpeg] frame 7 of seven"));
    // The 1024 bytes include the terminating zero, which leaves 1023 characters of the 3000. The
    // prefix is added on top and does not use up that room.
    QCOMPARE(g_captured[1].second.size(), int(strlen("[Video Decode FFmpeg] ")) + 1023);
}

void TestVideoStream::frameExact_data()
{
    QTest::addColumn<bool>("h264");
    QTest::addColumn<bool>("splitConfig");
    QTest::newRow("h264") << true << false;
    QTest::newRow("h264, config in two packets") << true << true;
    QTest::newRow("hevc") << false << false;
    QTest::newRow("hevc, config in two packets") << false << true;
}

// Every packet sent is decoded during its own push, in order, with the key
// flags where the stream has key frames; the configuration never reaches the
// decoder alone.
void TestVideoStream::frameExact()
{
    QFETCH(bool, h264);
    QFETCH(bool, splitConfig);
    const VideoFixture::Stream& s = h264 ? m_h264 : m_hevc;

    RoadHarness road;
    QVERIFY(road.start(h264));
    QByteArray wire;
    if (splitConfig) {
        const QList<QByteArray> nals = VideoFixture::nalUnits(s.config);
        // The split needs something for both packets. The first NAL unit goes alone and all others
        // follow together, so for a configuration of three units the second packet carries two.
        QVERIFY(nals.size() >= 2);
        QByteArray rest;
        for (int i = 1; i < nals.size(); ++i)
            rest += nals[i];
        wire += VideoFixture::packet(kConfigPts, nals[0]) + VideoFixture::packet(kConfigPts, rest);
    } else {
        wire += VideoFixture::packet(kConfigPts, s.config);
    }
    for (int i = 0; i < s.units.size(); ++i)
        wire += VideoFixture::packet(quint64(1000 + 16666 * i), s.units[i]);
    // The whole stream goes out in one write, 61 packets or 62 with a split configuration, so the
    // reader has to find each boundary from the lengths alone.
    road.send(wire);
    QTRY_COMPARE_WITH_TIMEOUT(road.decoder.pushCount(), kFrames, 20000);

    const QList<RecordingDecoder::Push> pushes = road.decoder.pushes();
    QCOMPARE(pushes.size(), kFrames);
    // The configuration is merged in front of the first unit in the order it arrived, and the
    // result is the same whether it came in one packet or two.
    QCOMPARE(pushes[0].data, s.config + s.units[0]);
    for (int i = 0; i < kFrames; ++i) {
        const RecordingDecoder::Push& p = pushes[i];
        QVERIFY2(p.ok, qPrintable(QString("push %1").arg(i)));
        QCOMPARE(p.pts, qint64(1000 + 16666 * i));
        // The header carries no decode time, so dts stays unset.
        QCOMPARE(p.dts, qint64(AV_NOPTS_VALUE));
        if (i > 0)
            QCOMPARE(p.data, s.units[i]);
        // With a key frame every 30, the flag must be set on pushes 0 and 30 and on no other.
        QCOMPARE(bool(p.flags & AV_PKT_FLAG_KEY), i % kGop == 0);
        // The packet's own frame left the decoder before push returned.
        QCOMPARE(p.framesAfter, i + 1);
    }
    const QList<RecordingDecoder::Frame> frames = road.decoder.frames();
    QCOMPARE(frames.size(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        QCOMPARE(frames[i].pts, qint64(1000 + 16666 * i));
        QCOMPARE(frames[i].width, kWidth);
        QCOMPARE(frames[i].height, kHeight);
        QCOMPARE(frames[i].format, int(AV_PIX_FMT_YUV420P));
        QCOMPARE(frames[i].key, i % kGop == 0);
    }

    road.closePeer();
    QVERIFY(road.waitStopped());
    // The stream has already stopped because the peer closed. Shutting down afterwards must not
    // report a second stop, hence the count of 1.
    road.shutDown();
    QCOMPARE(road.stopCount(), 1);
}

// Header in three segments and the payload in many: nothing is queued until
// the last byte is there, then exactly one packet.
void TestVideoStream::segmentedPacket()
{
    RoadHarness road;
    QVERIFY(road.start(true));
    const QByteArray payload = m_h264.config + m_h264.units[0];
    road.send(VideoFixture::packet(kConfigPts, QByteArray())); // empty config: merges nothing
    const QByteArray h = VideoFixture::header(7, quint32(payload.size()));
    // The 12 header bytes arrive as 5, 4 and 3. The first cut falls inside the pts and the second,
    // after byte 9, inside the length, so neither field may be read before it is complete.
    road.send(h.left(5));
    settle(20);
    road.send(h.mid(5, 4));
    settle(20);
    road.send(h.mid(9));
    QList<QByteArray> parts;
    // The added 1 keeps the segment above zero and the number of parts at five or fewer: 1000
    // bytes would give four parts of 201 and one of 196.
    const int segment = payload.size() / 5 + 1;
    for (int off = 0; off < payload.size(); off += segment)
        parts << payload.mid(off, segment);
    for (int i = 0; i + 1 < parts.size(); ++i) {
        road.send(parts[i]);
        settle(20);
        QCOMPARE(road.decoder.pushCount(), 0);
    }
    road.send(parts.last());
    QTRY_COMPARE(road.decoder.pushCount(), 1);
    // Time for a wrongly repeated packet to appear; the count is then checked again.
    settle(30);
    QCOMPARE(road.decoder.pushCount(), 1);
    QCOMPARE(road.decoder.pushes()[0].data, payload);
    QCOMPARE(road.decoder.frameCount(), 1);
    road.closePeer();
    QVERIFY(road.waitStopped());
    QCOMPARE(road.stopCount(), 1);
}

void TestVideoStream::brokenInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("endsStream");
    QTest::addColumn<QString>("logLine");
    const QByteArray good = VideoFixture::packet(kConfigPts, QByteArray()); // placeholder, replaced below
    // Only the header is sent. The stream must end on the length alone, without waiting for a
    // payload or reserving memory for it.
    QTest::newRow("length far over the bound") << VideoFixture::header(1, 0x7FFFFFF0u) << true
                                               << "Video packet of 2147483632 bytes is over the limit of 16777216 "
                                                  "bytes: ending the stream";
    // The smallest length that is refused, 16777216 + 1. The payload bytes behind it must not be
    // taken for another packet.
    QTest::newRow("length one over the bound")
        << VideoFixture::header(1, VideoStream::kMaxPacketSize + 1) + QByteArray(1000, 'x') << true
        << "Video packet of 16777217 bytes is over the limit of 16777216 bytes: ending the stream";
    // The bound holds for configuration packets too, and the length is unsigned: it is logged as
    // 4294967295, not as -1.
    QTest::newRow("all-ones length") << VideoFixture::header(kConfigPts, 0xFFFFFFFFu) << true
                                     << "Video packet of 4294967295 bytes is over the limit of 16777216 bytes: "
                                        "ending the stream";
    // Five of the twelve header bytes. The stream ends before a packet has begun, so the row names
    // no log line.
    QTest::newRow("truncated header") << QByteArray::fromHex("0000000000") << true << QString();
    QTest::newRow("closed mid-packet") << VideoFixture::header(5, 1000) + QByteArray(400, 'x') << true
                                       << "Video stream ended before the 1000 bytes of a packet arrived";
    QTest::newRow("closed mid-packet, header only") << VideoFixture::header(5, 1000) << true
                                                    << "Video stream ended before the 1000 bytes of a packet arrived";
    // The bytes contain no start code, so the decoder gets nothing it can use, but the framing is
    // intact and the stream goes on.
    QTest::newRow("garbage payload") << VideoFixture::packet(5, QByteArray(3000, '\x5a')) << false << QString();
    QTest::newRow("empty media payload") << VideoFixture::packet(5, QByteArray()) << false << QString();
    QTest::newRow("empty config payload") << VideoFixture::packet(kConfigPts, QByteArray()) << false << QString();
    // Each configuration packet is under the bound, but together they are not:
    // the merged packet may not grow past it either.
    QTest::newRow("configuration piling up over the bound")
        << VideoFixture::packet(kConfigPts, QByteArray(int(VideoStream::kMaxPacketSize) - 100, 'x'))
               + VideoFixture::packet(kConfigPts, QByteArray(200, 'y'))
        << false << "Could not grow packet";
}

// Broken input either ends the stream with a log line (and nothing reaches
// the decoder), or loses only that packet: a good key frame after it decodes.
void TestVideoStream::brokenInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, endsStream);
    QFETCH(QString, logLine);

    RoadHarness road;
    QVERIFY(road.start(true));
    // Registered before the bytes are sent, since the message may come at any moment after that.
    // The severity has to match as well: a stream cut off inside a packet is a warning, the other
    // messages are critical.
    if (!logLine.isEmpty())
        QTest::ignoreMessage(logLine.startsWith("Video stream ended") ? QtWarningMsg : QtCriticalMsg,
                             qPrintable(logLine));
    road.send(bytes);
    if (endsStream) {
        if (logLine.startsWith("Video stream ended")) {
            // The reader has taken the header and waits for the payload.
            const qint64 rest = bytes.size() - VideoStream::kHeaderSize;
            // For 412 bytes sent, the 12 of the header are gone and 400 remain buffered; in the
            // header-only row it is 0. Closing earlier could catch the reader still waiting for
            // the header, where a different end is expected.
            QTRY_COMPARE(road.socketBuffered(), rest);
            QTRY_COMPARE(road.socket()->request()->waitState(), 1);
        }
        // A length over the bound ends the stream while the peer is still connected. The other
        // rows end only when the peer closes.
        if (!logLine.startsWith("Video packet"))
            road.closePeer();
        QVERIFY(road.waitStopped());
        QCOMPARE(road.decoder.pushCount(), 0);
    } else {
        // In the row with two configuration packets, 16777116 + 200 = 16777316 bytes would pass
        // the bound of 16777216. What was collected has to be dropped by then, or it would stand
        // in front of this new configuration.
        road.send(VideoFixture::packet(kConfigPts, m_h264.config));
        road.send(VideoFixture::packet(42, m_h264.units[0]));
        // Exactly one frame: the broken packet before it must not have produced a picture.
        QTRY_VERIFY_WITH_TIMEOUT(road.decoder.frameCount() == 1, 10000);
        QCOMPARE(road.decoder.frames().last().pts, qint64(42));
        // Nothing of the broken packet is left in front of the good one.
        QCOMPARE(road.decoder.pushes().last().data, m_h264.config + m_h264.units[0]);
        QVERIFY(!road.stream.isFinished());
        road.closePeer();
        QVERIFY(road.waitStopped());
    }
    road.shutDown();
    QCOMPARE(road.stopCount(), 1);
}

void TestVideoStream::backlog_data()
{
    QTest::addColumn<bool>("endDuringBacklog");
    QTest::newRow("decoder catches up") << false;
    QTest::newRow("stream ends while the decoder is busy") << true;
}

// A consumer held up by a slow decode: the queue grows and is then worked off
// in order, nothing lost or doubled; or, when the stream ends meanwhile, the
// reader waits for the packet in progress only and the rest are dropped.
void TestVideoStream::backlog()
{
    QFETCH(bool, endDuringBacklog);
    constexpr int kQueued = 30;
    RoadHarness road;
    QSemaphore gate;
    std::atomic<bool> held{false};
    road.decoder.beforePush = [&]() {
        // Exchange returns false only the first time, so the first push alone waits at the gate
        // and later ones run through. The flag is atomic because the decoding thread sets it and
        // the test thread reads it.
        if (!held.exchange(true))
            gate.acquire();
    };
    QVERIFY(road.start(true));
    road.send(VideoFixture::packet(kConfigPts, m_h264.config) + VideoFixture::packet(0, m_h264.units[0]));
    // Once this is true the first packet is inside push, so everything sent from here on has to
    // queue up behind it.
    QTRY_VERIFY(held.load());
    QByteArray wire;
    for (int i = 1; i <= kQueued; ++i)
        wire += VideoFixture::packet(quint64(i), m_h264.units[i]);
    road.send(wire);
    settle(100);
    if (endDuringBacklog) {
        road.closePeer();
        settle(50);
        QVERIFY(!road.stream.isFinished()); // waits for the packet being decoded
        // The gate must open before the wait for the stop: the reader stays until the held push
        // returns, and that push returns only after the release.
        gate.release();
        QVERIFY(road.waitStopped());
        // The held packet is finished, and the 30 behind it are dropped without reaching the
        // decoder.
        QCOMPARE(road.decoder.pushCount(), 1);
    } else {
        gate.release();
        // The held packet plus 30 queued ones make 31 pushes, with pts 0 to 30 in that order.
        QTRY_COMPARE(road.decoder.pushCount(), kQueued + 1);
        settle(30);
        const QList<RecordingDecoder::Push> pushes = road.decoder.pushes();
        QCOMPARE(pushes.size(), kQueued + 1);
        for (int i = 0; i <= kQueued; ++i)
            QCOMPARE(pushes[i].pts, qint64(i));
        QCOMPARE(road.decoder.frameCount(), kQueued + 1);
        road.closePeer();
        QVERIFY(road.waitStopped());
    }
    road.shutDown();
    QCOMPARE(road.stopCount(), 1);
}

void TestVideoStream::stopOrder_data()
{
    // 0: the peer closes. 1: the owner closes, which shutDown does, so the test has no branch for
    // it. 2: the socket object is deleted first.
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("midPacket");
    QTest::newRow("peer closes while reader waits for a header") << 0 << false;
    QTest::newRow("peer closes while reader waits for a payload") << 0 << true;
    QTest::newRow("owner closes, then stopDecode") << 1 << false;
    QTest::newRow("owner closes mid-packet, then stopDecode") << 1 << true;
    QTest::newRow("socket deleted before stopDecode") << 2 << false;
    QTest::newRow("socket deleted mid-packet before stopDecode") << 2 << true;
}

// However the session ends, the reader returns, onStreamStop comes once and
// stopDecode does not hang.
void TestVideoStream::stopOrder()
{
    QFETCH(int, how);
    QFETCH(bool, midPacket);
    RoadHarness road;
    QVERIFY(road.start(true));
    road.send(VideoFixture::packet(kConfigPts, m_h264.config) + VideoFixture::packet(1, m_h264.units[0]));
    QTRY_COMPARE(road.decoder.pushCount(), 1);
    // The header announces 5000 bytes and 100 follow, so the reader is left waiting for the other
    // 4900.
    if (midPacket)
        road.send(VideoFixture::header(2, 5000) + QByteArray(100, 'x'));
    settle(20); // let the reader block in its next request
    QVERIFY(!road.stream.isFinished());
    if (how == 0) {
        road.closePeer();
        QVERIFY(road.waitStopped());
    } else if (how == 2) {
        road.deleteSocket();
        QVERIFY(road.waitStopped());
    }
    road.shutDown();
    QVERIFY(road.stream.isFinished());
    QCOMPARE(road.stopCount(), 1);
    // Still the one complete packet: the partial one must not be handed on when its wait is broken
    // off.
    QCOMPARE(road.decoder.pushCount(), 1);
}

void TestVideoStream::startWithoutSocket()
{
    {
        VideoStream stream;
        QVERIFY(!stream.startDecode());
        QVERIFY(!stream.isRunning());
    }
    {
        VideoStream stream;
        auto* socket = new VideoSocket();
        stream.setVideoSocket(socket);
        // Deleted after it was handed over. startDecode has to notice that the socket is gone and
        // fail just as if none had been set, without starting the thread.
        delete socket;
        QVERIFY(!stream.startDecode());
        QVERIFY(!stream.isRunning());
    }
}

// Once the socket has quit, a read returns 0 at once and posts nothing.
void TestVideoStream::readAfterQuit()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, so parallel test runs do not collide.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    VideoSocket socket;
    EventCounter counter;
    socket.installEventFilter(&counter);
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(socket.waitForConnected(5000));
    // The client may count as connected before the server has seen it; without this wait
    // nextPendingConnection could return null.
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    // Closing the socket is what makes its request object quit, as the next check shows.
    socket.close();
    QVERIFY(socket.request()->hasQuit());
    char buffer[16];
    // Called on the socket's own thread, so a read that waited for an event to be handled there
    // would hang the test instead of returning 0.
    QCOMPARE(socket.recvData(buffer, int(sizeof(buffer))), 0);
    // Delivers anything the read might have posted. Without it the counter would be 0 even if a
    // request were waiting in the queue.
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 0);
    delete peer;
}

QTEST_GUILESS_MAIN(TestVideoStream)
#include "tst_videostream.moc"
