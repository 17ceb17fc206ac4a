// Frame hand-off, portrait filter, record queue, decode statistics, frame
// conversion and the frame-rate counter.

#include "AVFrameConvert.h"
#include "FPSCounter.h"
#include "SettingConfig.h"
#include "VideoBuffer.h"
#include "VideoDecoder.h"
#include "VideoFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>
#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

// Exercises the frame buffer between the decoder and the GUI, together with the record queue, the
// portrait filter, the frame converter and the frame-rate counter. Most buffer tests paint the
// decoding frame by hand with decodeInto, offer it, and consume it under the buffer's lock; the
// two decoder tests push real H.264 packets cut once in initTestCase. Device size and recording
// state live in the SettingConfig singleton, so a test sets them before it offers frames and
// cleanup puts them back. A message handler installed for the whole run counts filter builds by
// their log line.
Q_DECLARE_METATYPE(QList<QSize>)

namespace {
// Raised inside the message handler, which Qt calls on whichever thread logs, hence atomic.
// portraitFilter zeroes it at the start of each row.
std::atomic<int> g_filterBuilds{0};
QStringList g_filterLog; // the filter's own lines, GUI thread only
// The handler that was active before countingHandler. Each message is passed on to it, so the
// normal test output is not swallowed.
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The match is exact, spelling included. If the logged text changes, the count stays at 0 and
    // the portraitFilter rows that expect a build fail.
    if (message == QLatin1String("Scale rending frame."))
        ++g_filterBuilds;
    // Only the beginning is matched because the rest of both lines depends on the device size;
    // portraitFilter compares the full text.
    if (message.startsWith(QLatin1String("init_filter")) || message.startsWith(QLatin1String("filterStr")))
        g_filterLog << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Gives the buffer's decoding frame a fresh YUV420P picture of w x h.
void decodeInto(VideoBuffer& buffer, int w, int h, qint64 pts)
{
    AVFrame* f = buffer.decodingFrame();
    // Unref releases the buffers of the frame's last use, which av_frame_get_buffer would
    // otherwise leak. It also resets the fields, so size, format and pts have to be set after it
    // and before the allocation.
    av_frame_unref(f);
    f->width = w;
    f->height = h;
    f->format = AV_PIX_FMT_YUV420P;
    f->pts = pts;
    QVERIFY(av_frame_get_buffer(f, 32) >= 0);
    for (int plane = 0; plane < 3; ++plane) {
        // In 4:2:0 the chroma planes have half the rows: a 64x32 picture has 32 rows in plane 0
        // and 16 in planes 1 and 2.
        const int rows = plane == 0 ? h : h / 2;
        // Each luma row is filled with its own number modulo 256 and chroma with the neutral 128,
        // across the full linesize including padding.
        for (int y = 0; y < rows; ++y)
            memset(f->data[plane] + y * f->linesize[plane], plane == 0 ? (y & 0xff) : 128, f->linesize[plane]);
    }
}

// Returns a packet that owns a copy of the bytes; the caller frees it with av_packet_free.
// av_new_packet adds the zeroed padding that FFmpeg's bitstream readers may read past the end,
// which a pointer into the QByteArray would not guarantee.
AVPacket* makePacket(const QByteArray& bytes, qint64 pts)
{
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, bytes.size());
    memcpy(p->data, bytes.constData(), size_t(bytes.size()));
    p->pts = pts;
    return p;
}

// What Device's frame handler does: take and copy under the lock.
AVFrame* takeCopy(VideoBuffer& buffer)
{
    // The consumed frame still belongs to the buffer, so its pixels may only be read until unlock.
    buffer.lock();
    const AVFrame* f = buffer.consumeRenderedFrame();
    // The caller owns this copy. Size and format come first because av_frame_get_buffer lays out
    // the planes from them; av_frame_copy moves pixels only, so the pts and other properties need
    // av_frame_copy_props.
    AVFrame* copy = av_frame_alloc();
    copy->width = f->width;
    copy->height = f->height;
    copy->format = f->format;
    av_frame_get_buffer(copy, 32);
    av_frame_copy(copy, f);
    av_frame_copy_props(copy, f);
    buffer.unlock();
    return copy;
}
} // namespace

class TestVideoBuffer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    // Qt Test runs the slots in the order they are declared, so this position decides when the
    // test runs. A test that decodes packets ahead of it would already have filled part of the
    // window, and the report would come early.
    void decodeStatistics();
    void decoderNotices();

    void handOff_data();
    void handOff();
    void skippedAndRendered();

    void filterDescription_data();
    void filterDescription();
    void portraitFilter_data();
    void portraitFilter();

    void recordFrames_data();
    void recordFrames();

    void convert();
    void fpsCounter();

private:
    QTemporaryDir m_dir;
    // Filled once and only read afterwards. decodeStatistics takes one unit per step of its
    // window, so kStatsWindow must not exceed the 120 frames made here.
    VideoFixture::Stream m_stream;
};

void TestVideoBuffer::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    SettingConfig::getInstance();
    g_previousHandler = qInstallMessageHandler(countingHandler);
    const QString path = m_dir.filePath("s.h264");
    QString error;
    QVERIFY2(VideoFixture::makeStream(path, true, 160, 288, 120, 30, 60, 0, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_stream = VideoFixture::split(file.readAll(), true);
    // The tests use a unit's index as its frame number, which holds only if the cut gives exactly
    // one unit per frame.
    QCOMPARE(m_stream.units.size(), 120);
}

// Runs after each data row, also after a failed one, so no row inherits the settings of another. A
// default QSize is -1 x -1, the same value the "unknown" rows use.
void TestVideoBuffer::cleanup()
{
    SettingConfig* s = SettingConfig::getInstance();
    s->deviceSize = QSize();
    s->isRecording = false;
    s->isRecordAudio = true;
}

// Runs first: the statistics window is shared by every decoder of the process.
void TestVideoBuffer::decodeStatistics()
{
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    VideoDecoder decoder(&buffer);
    QVERIFY(decoder.open(avcodec_find_decoder(AV_CODEC_ID_H264)));
    QSignalSpy report(&decoder, &VideoDecoder::onDecodeFrameTimeChange);
    // No average can be negative, so finding a value of 0 or more after the loop proves that the
    // report has written this field.
    decoder.averageDecodeTime = -1.0f;
    // Packet 50 lies inside the window, so its time counts. If the 400 ms wait for the lock were
    // measured as decoding, it would show in the reported time, which has to stay below 400 / 2 =
    // 200; that limit still leaves room for a slow machine.
    constexpr int kHeldPush = 50;
    constexpr int kHeldMs = 400;
    for (int i = 0; i < VideoDecoder::kStatsWindow; ++i) {
        // Checked before each push: the report may come only once the last packet of the window
        // has gone in.
        QCOMPARE(report.count(), 0);
        // The fixture keeps the parameter sets apart from the first unit, and the decoder cannot
        // start without them, so they are put back in front.
        AVPacket* p = makePacket(i == 0 ? m_stream.config + m_stream.units[0] : m_stream.units[i], i);
        if (i == kHeldPush) {
            // The GUI holds the frame lock (a slow copy) while this packet
            // decodes: waiting for the hand-off is not decoding time.
            buffer.lock();
            bool ok = false;
            // Push gets its own thread because it has to wait for the lock held here, and this
            // thread must stay free to release it.
            QThread* pusher = QThread::create([&]() { ok = decoder.push(p); });
            pusher->start();
            QThread::msleep(kHeldMs);
            buffer.unlock();
            // The lambda captures ok and p by reference. The thread must have ended before ok is
            // read and the packet is freed.
            QVERIFY(pusher->wait(10000));
            delete pusher;
            QVERIFY(ok);
        } else {
            QVERIFY(decoder.push(p));
        }
        av_packet_free(&p);
    }
    QCOMPARE(report.count(), 1);
    QVERIFY(decoder.averageDecodeTime.load() >= 0.0f);
    QCOMPARE(report[0][0].toFloat(), decoder.averageDecodeTime.load());
    QVERIFY(report[0][1].toInt() >= 0);
    QVERIFY2(report[0][1].toInt() < kHeldMs / 2, qPrintable(QString::number(report[0][1].toInt())));
    // The decoder works on the buffer it was given, so it is closed before the buffer is torn
    // down.
    decoder.close();
    buffer.deInit();
}

// One notice per frame the GUI can take: the first frame notifies, frames
// decoded while that notice is out do not, and the GUI gets the newest.
void TestVideoBuffer::decoderNotices()
{
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    VideoDecoder decoder(&buffer);
    QVERIFY(decoder.push(nullptr) == false); // not open yet
    QVERIFY(decoder.open(avcodec_find_decoder(AV_CODEC_ID_H264)));
    QSignalSpy notices(&decoder, &VideoDecoder::onNewFrame);
    for (int i = 0; i < 3; ++i) {
        AVPacket* p = makePacket(i == 0 ? m_stream.config + m_stream.units[0] : m_stream.units[i], 100 + i);
        QVERIFY(decoder.push(p));
        av_packet_free(&p);
        // The count stays at 1 for all three pushes, as the second and third replace a frame
        // nobody has taken. The take then yields pts 100 + 2 = 102, and the push of 103 after it
        // raises the count to 2.
        QCOMPARE(notices.count(), 1);
    }
    buffer.lock();
    QCOMPARE(buffer.consumeRenderedFrame()->pts, qint64(102));
    buffer.unlock();
    AVPacket* p = makePacket(m_stream.units[3], 103);
    QVERIFY(decoder.push(p));
    av_packet_free(&p);
    QCOMPARE(notices.count(), 2);
    decoder.close();
    buffer.deInit();
}

void TestVideoBuffer::handOff_data()
{
    QTest::addColumn<QString>("steps"); // o = offer, c = consume
    QTest::addColumn<QString>("skipped"); // previousSkipped per offer
    QTest::addColumn<qint64>("lastTaken");
    QTest::newRow("first frame") << "oc" << "0" << qint64(1);
    QTest::newRow("three before the GUI") << "oooc" << "011" << qint64(3);
    QTest::newRow("alternating") << "ococ" << "00" << qint64(2);
    // Traced: offer 1 has nothing before it, offer 2 finds frame 1 taken, offer 3 finds frame 2
    // still waiting. That gives "001", and the last take returns pts 3.
    QTest::newRow("taken, then two") << "ocooc" << "001" << qint64(3);
}

void TestVideoBuffer::handOff()
{
    QFETCH(QString, steps);
    QFETCH(QString, skipped);
    QFETCH(qint64, lastTaken);
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    QString seen;
    qint64 pts = 0;
    qint64 taken = -1;
    for (QChar step : steps) {
        if (step == 'o') {
            decodeInto(buffer, 64, 32, ++pts);
            // Starts as true so that an offer that leaves the flag unwritten shows up as '1' and
            // fails where '0' is expected.
            bool previousSkipped = true;
            buffer.offerDecodedFrame(&previousSkipped);
            seen += previousSkipped ? '1' : '0';
        } else {
            buffer.lock();
            taken = buffer.consumeRenderedFrame()->pts;
            buffer.unlock();
        }
    }
    QCOMPARE(seen, skipped);
    QCOMPARE(taken, lastTaken);
    buffer.deInit();
}

// Skipped frames are counted on offer, rendered ones on consume, and both
// reach the counter's report.
void TestVideoBuffer::skippedAndRendered()
{
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    QVERIFY(buffer.getFPSCounter()->isStarted());
    QSignalSpy fps(buffer.getFPSCounter(), &FPSCounter::updateFPS);
    for (int i = 0; i < 3; ++i) {
        decodeInto(buffer, 64, 32, i);
        // The flag is optional; with null the skip is still counted.
        buffer.offerDecodedFrame(nullptr);
    }
    buffer.lock();
    buffer.consumeRenderedFrame();
    buffer.unlock();
    QVERIFY(fps.wait(3000));
    // Three offers without a take in between skip two frames, and the single consume renders one.
    QCOMPARE(fps[0][0].toUInt(), 1u);
    QCOMPARE(fps[0][1].toUInt(), 2u);
    buffer.deInit();
    QVERIFY(!buffer.getFPSCounter()->isStarted());
}

void TestVideoBuffer::filterDescription_data()
{
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QByteArray>("text");
    const QByteArray tail = ":flags=lanczos [main]; [main] lutyuv=y=gammaval(1.0) [yuvga];[yuvga] smartblur=1:0:0 "
                            "[tmp];[tmp] hqdn3d=6";
    // The width is fixed at 480 and the height follows the device's ratio, cut to a whole number:
    // 480 * 2400 / 1080 = 1066.67 gives 1066, and 480 * 1920 / 1080 = 853.33 gives 853. The height
    // may therefore be odd.
    QTest::newRow("1080x2400") << QSize(1080, 2400) << "scale=480x1066" + tail;
    QTest::newRow("720x1600") << QSize(720, 1600) << "scale=480x1066" + tail;
    QTest::newRow("1080x1920") << QSize(1080, 1920) << "scale=480x853" + tail;
    QTest::newRow("unknown") << QSize(-1, -1) << QByteArray();
}

void TestVideoBuffer::filterDescription()
{
    QFETCH(QSize, device);
    QTEST(VideoBuffer::portraitFilterDescription(device.width(), device.height()), "text");
}

void TestVideoBuffer::portraitFilter_data()
{
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QList<QSize>>("frames");
    QTest::addColumn<QSize>("lastOut");
    // Counts build attempts, while the next column tells whether a graph exists at the end. They
    // differ when building fails: with an unknown device size two frames make two attempts and no
    // graph.
    QTest::addColumn<int>("builds");
    QTest::addColumn<bool>("built");
    const QSize phone(1080, 2400);
    QTest::newRow("portrait scaled") << phone << QList<QSize>{{720, 1600}} << QSize(480, 1066) << 1 << true;
    QTest::newRow("size unknown: unfiltered, tried each time")
        << QSize(-1, -1) << QList<QSize>{{720, 1600}, {720, 1600}} << QSize(720, 1600) << 2 << false;
    QTest::newRow("landscape unchanged") << phone << QList<QSize>{{2400, 1080}} << QSize(2400, 1080) << 0 << false;
    // The second frame differs in both width and height, yet nothing is rebuilt, because a
    // landscape frame passes by the filter. The graph stays ready for the next portrait frame.
    QTest::newRow("landscape after portrait keeps graph")
        << phone << QList<QSize>{{720, 1600}, {2400, 1080}} << QSize(2400, 1080) << 1 << true;
    // Only the height differs, 1560 against 1600, so the existing graph is used and still yields
    // 480x1066. In the next row 720 becomes 1080 and 1600 becomes 2400, which forces a second
    // build.
    QTest::newRow("height change keeps graph")
        << phone << QList<QSize>{{720, 1600}, {720, 1560}} << QSize(480, 1066) << 1 << true;
    QTest::newRow("both change rebuilds")
        << phone << QList<QSize>{{720, 1600}, {1080, 2400}} << QSize(480, 1066) << 2 << true;
}

void TestVideoBuffer::portraitFilter()
{
    QFETCH(QSize, device);
    QFETCH(QList<QSize>, frames);
    QFETCH(QSize, lastOut);
    QFETCH(int, builds);
    QFETCH(bool, built);
    SettingConfig::getInstance()->deviceSize = device;
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    g_filterBuilds = 0;
    g_filterLog.clear();
    QSize out;
    int format = -1;
    for (const QSize& size : frames) {
        decodeInto(buffer, size.width(), size.height(), 1);
        buffer.offerDecodedFrame(nullptr);
        AVFrame* copy = takeCopy(buffer);
        AVFrame* result = buffer.rescaleFrame(copy);
        // The filter replaces the content of the frame it was given and returns the same pointer,
        // so the caller has one frame to free, filtered or not.
        QCOMPARE(result, copy);
        out = QSize(result->width, result->height);
        format = result->format;
        QVERIFY(result->data[0] != nullptr);
        av_frame_free(&copy);
    }
    QCOMPARE(out, lastOut);
    QCOMPARE(format, int(AV_PIX_FMT_YUV420P));
    QCOMPARE(g_filterBuilds.load(), builds);
    QCOMPARE(buffer.isFilterBuilt(), built);
    // The log is compared only where a single build succeeded, since the expected list holds the
    // two lines of one build.
    if (builds == 1 && built) {
        // The phone's size and the graph text, as the log has always shown them.
        const QString description = VideoBuffer::portraitFilterDescription(device.width(), device.height());
        QCOMPARE(g_filterLog, QStringList({QString("init_filter scaleHeight:%1,scaleWidth:%2")
                                                   .arg(device.height())
                                                   .arg(device.width()),
                                           "filterStr " + description}));
    }
    QCOMPARE(buffer.rescaleFrame(nullptr), static_cast<AVFrame*>(nullptr));
    buffer.deInit();
    QVERIFY(!buffer.isFilterBuilt());
}

void TestVideoBuffer::recordFrames_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("dropped");
    const int cap = VideoBuffer::kMaxRecordFrames;
    // Frames are queued only while recording is on and its sound is off. The next two rows each
    // break one of these conditions and expect an empty queue.
    QTest::newRow("picture-only recording") << true << false << 3 << 3 << 0;
    QTest::newRow("recording with sound") << true << true << 3 << 0 << 0;
    QTest::newRow("not recording") << false << false << 3 << 0 << 0;
    // With cap + 5 frames shown, those with pts 0 to 4 are dropped and the queue holds pts 5
    // onwards.
    QTest::newRow("nobody takes: bounded, oldest dropped") << true << false << cap + 5 << cap << 5;
}

void TestVideoBuffer::recordFrames()
{
    QFETCH(bool, recording);
    QFETCH(bool, withSound);
    QFETCH(int, shown);
    QFETCH(int, queued);
    QFETCH(int, dropped);
    SettingConfig::getInstance()->isRecording = recording;
    SettingConfig::getInstance()->isRecordAudio = withSound;
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    // An empty queue gives null, which is also what ends the take loop further down.
    QCOMPARE(buffer.takeRecordFrame(), static_cast<AVFrame*>(nullptr));
    for (int i = 0; i < shown; ++i) {
        decodeInto(buffer, 64, 32, i);
        buffer.offerDecodedFrame(nullptr);
        // Each frame is taken before the next offer, so none is lost as skipped and the queue
        // alone decides what is dropped.
        buffer.lock();
        buffer.consumeRenderedFrame();
        buffer.unlock();
    }
    QCOMPARE(buffer.droppedRecordFrames(), dropped);
    // Held while the rendering frame's pixels are compared with the queued copies.
    buffer.lock();
    AVFrame* rendering = buffer.renderingFrame();
    QList<AVFrame*> taken;
    while (AVFrame* f = buffer.takeRecordFrame())
        taken << f;
    QCOMPARE(taken.size(), queued);
    for (int i = 0; i < taken.size(); ++i) {
        AVFrame* f = taken[i];
        QCOMPARE(f->pts, qint64(shown - queued + i)); // oldest first, oldest dropped
        QCOMPARE(f->width, 64);
        QCOMPARE(f->height, 32);
        QCOMPARE(f->format, int(AV_PIX_FMT_YUV420P));
        // A queued frame needs pixels of its own, because the buffer goes on reusing its frames.
        // The first row can still be compared with the latest picture: decodeInto fills row 0 with
        // 0 in every frame.
        QVERIFY(f->data[0] != rendering->data[0]);
        QCOMPARE(memcmp(f->data[0], rendering->data[0], 64), 0);
        av_frame_free(&f);
    }
    buffer.unlock();
    buffer.clearRecordFrames();
    buffer.deInit();
}

void TestVideoBuffer::convert()
{
    AVFrame* src = av_frame_alloc();
    src->width = 64;
    src->height = 32;
    src->format = AV_PIX_FMT_BGRA;
    QVERIFY(av_frame_get_buffer(src, 32) >= 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* px = src->data[0] + y * src->linesize[0] + 4 * x;
            // The byte order is blue, green, red, alpha, so this is opaque pure red. In
            // limited-range BT.601 that is Y 81, U 90, V 240, the values checked below.
            px[0] = 0; px[1] = 0; px[2] = 255; px[3] = 255;
        }
    AVFrame* dst = av_frame_alloc();
    dst->width = 64;
    dst->height = 32;
    dst->format = AV_PIX_FMT_YUV420P;
    QVERIFY(av_frame_get_buffer(dst, 32) >= 0);

    AVFrameConvert conv;
    QVERIFY(!conv.convert(src, dst)); // no scaler yet
    conv.setSrcFrameInfo(64, 32, AV_PIX_FMT_BGRA);
    conv.setDstFrameInfo(64, 32, AV_PIX_FMT_YUV420P);
    QVERIFY(conv.init());
    // A second init with other sizes keeps the first scaler.
    conv.setDstFrameInfo(640, 320, AV_PIX_FMT_YUV420P);
    QVERIFY(conv.init());
    QVERIFY(!conv.convert(nullptr, dst));
    // Works with the 64x32 destination although 640x320 was set last, which shows that the first
    // scaler is still in use.
    QVERIFY(conv.convert(src, dst));
    auto near = [](int value, int expected) { return qAbs(value - expected) <= 2; };
    // The picture has one colour, so any position inside a plane will do. Rows are stepped by
    // linesize because they may be padded beyond the width.
    QVERIFY2(near(dst->data[0][5 * dst->linesize[0] + 7], 81), "Y");
    QVERIFY2(near(dst->data[1][3 * dst->linesize[1] + 4], 90), "U");
    QVERIFY2(near(dst->data[2][3 * dst->linesize[2] + 4], 240), "V");
    conv.deInit();
    QVERIFY(!conv.convert(src, dst));
    av_frame_free(&src);
    av_frame_free(&dst);
}

// Reports the last full second only; a second start keeps one timer.
void TestVideoBuffer::fpsCounter()
{
    FPSCounter counter;
    QVERIFY(!counter.isStarted());
    counter.addRenderedFrames(); // counted while stopped, cleared by start
    counter.start();
    counter.start();
    QVERIFY(counter.isStarted());
    QSignalSpy fps(&counter, &FPSCounter::updateFPS);
    for (int i = 0; i < 30; ++i)
        counter.addRenderedFrames();
    counter.addSkippedFrames();
    counter.addSkippedFrames();
    QVERIFY(fps.wait(3000));
    // Two running timers would have reported twice by the next check; one report per wait shows
    // that the second start added none.
    QCOMPARE(fps.count(), 1);
    QCOMPARE(fps[0][0].toUInt(), 30u);
    QCOMPARE(fps[0][1].toUInt(), 2u);
    QVERIFY(fps.wait(3000));
    QCOMPARE(fps.count(), 2);
    // Each report clears the counts, so a second without frames reports zero rather than repeating
    // 30 and 2.
    QCOMPARE(fps[1][0].toUInt(), 0u);
    QCOMPARE(fps[1][1].toUInt(), 0u);
    counter.addRenderedFrames();
    counter.stop();
    QVERIFY(!counter.isStarted());
    QVERIFY(!fps.wait(1500));

    // The decoder adds its skipped frames from its own thread while the GUI
    // thread adds rendered ones: none is lost, and what was counted before a
    // stop never shows in the next session's first second.
    for (int i = 0; i < 5; ++i)
        counter.addRenderedFrames();
    // Start drops what is left over: one frame added just before the stop and five while stopped.
    // The next report must say 7, not 13.
    counter.start();
    std::thread decoder([&counter] {
        for (int i = 0; i < 10000; ++i)
            counter.addSkippedFrames();
    });
    for (int i = 0; i < 7; ++i)
        counter.addRenderedFrames();
    // Joined before fps.wait runs the event loop, so all 10000 additions are in place when the
    // timer's report is handled.
    decoder.join();
    QVERIFY(fps.wait(3000));
    QCOMPARE(fps.last()[0].toUInt(), 7u);
    QCOMPARE(fps.last()[1].toUInt(), 10000u);
    counter.stop();
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVideoBuffer)
#include "tst_videobuffer.moc"
