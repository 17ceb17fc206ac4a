// The recorder as a session drives it: what open sets up in each container
// (read back from the encoders and from the file), the ways open fails,
// hardware encoders that cannot open falling back to the software one, a
// recording stopped at any moment being playable to its end, and the
// pictures in the file: turned, scaled, padded and watermarked as the
// recording's orientation asks, compared with the expected picture, also
// after the stream's pixel format changed.

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "SessionGlobals.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"
#include "VideoRender.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

extern "C" {
#include <libswscale/swscale.h>
}

using Adapter = PciGraphicsAdapters::Adapter;
using RecordTest::SessionFeeder;
// QTest::addColumn and QFETCH carry table values through Qt's meta-type system, so a list of
// adapters has to be a known type there for hardwareFallback_data. The macro specialises a Qt
// template and therefore stands outside the namespaces.
Q_DECLARE_METATYPE(QList<Adapter>)

namespace {

// Four plain areas in four different colours, so a turned or mirrored picture puts another colour
// in at least some quarters, and largestCellDifference finds many cells of one colour. With an odd
// size the right and bottom parts take the extra pixel: a width of 5 splits into 2 and 3.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 30));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 40));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(30, 40, 220));
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(235, 235, 235));
    return image;
}

// A frame buffer holding one decoded picture, as after the decoder's first
// frame.
void showPicture(VideoBuffer& buffer, const QImage& picture, qint64 pts, AVPixelFormat format = AV_PIX_FMT_YUV420P)
{
    // The buffer's own frame is filled in place. It may still hold an earlier picture of another
    // size or format, so it is unreferenced first; av_frame_get_buffer then works out the new
    // planes from the format, width and height set below, which must come before it.
    AVFrame* frame = buffer.decodingFrame();
    av_frame_unref(frame);
    frame->format = format;
    frame->width = picture.width();
    frame->height = picture.height();
    QVERIFY(av_frame_get_buffer(frame, 32) >= 0);
    // Format_RGB32 keeps blue, green, red and a filler byte in that order in memory on a
    // little-endian PC, which is FFmpeg's BGRA. Both sizes are equal, so this converts the colours
    // only and the edges between the quarters stay where they were.
    SwsContextPtr sws(sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_BGRA, picture.width(),
                                     picture.height(), format, SWS_POINT, nullptr, nullptr, nullptr));
    // BGRA is packed in one plane, so only the first pointer and stride are used. The stride comes
    // from QImage because its rows may be padded.
    const uint8_t* src[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), src, stride, 0, picture.height(), frame->data, frame->linesize);
    frame->pts = pts;
    // Hand-over first, then the taking that a renderer would do, with the lock held around it.
    // After both steps renderedFrameSize reports this picture's size, which frameSizeUnderTheLock
    // checks.
    buffer.offerDecodedFrame(nullptr);
    buffer.lock();
    buffer.consumeRenderedFrame();
    buffer.unlock();
}

} // namespace

// QtTest runs initTestCase once, init before each row and a test once per row of its _data
// function. The tests share the temporary folder, the marker stream and the process-wide
// SettingConfig, so a test may change settings freely as long as init sets them back. Except where
// a test is about the flag itself, the pattern is the same: isRecording on, open, startRecorder,
// stopAndClose, isRecording off, and only then is the frame buffer released.
class TestRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void openSetsUp_data();
    void openSetsUp();
    void openFails_data();
    void openFails();
    void frameSizeUnderTheLock();
    void hardwareFallback_data();
    void hardwareFallback();
    void stopAtAnyMoment_data();
    void stopAtAnyMoment();
    void stuckStopLeavesItToTheRecorder();
    void pauseInTheSound();
    void pictures_data();
    void pictures();
    void formatChangeMidRecording_data();
    void formatChangeMidRecording();
    void fullScreenFrameInAWiredSession_data();
    void fullScreenFrameInAWiredSession();
    void rendererSource();

private:
    // Only builds the path and creates nothing. openFails relies on that: the folders in
    // "missing/folder/a.mp4" stay missing.
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Removed with all its files when the test object is destroyed.
    QTemporaryDir m_dir;
    // Filled once in initTestCase and then only read, by the tests that run a SessionFeeder. The
    // others put single pictures into a buffer with showPicture.
    VideoFixture::Stream m_stream;
};

// Prepares what lasts for the whole run. A failed check here makes QtTest skip the tests, which
// would have neither folder nor stream.
void TestRecorder::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    // openSetsUp looks for this version in the comment tag of the finished file, so the two
    // strings have to change together.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.5.0"));
    // Fixed numbers in place of the machine's own, so whatever is derived from them is the same on
    // every test PC.
    Utils::setCpuCountProbe([] { return qMakePair(6, 12); });
    initVideoLogoPath();
    // QImage::save does not create folders, and pictures and formatChangeMidRecording save their
    // own watermark at this path. The path has to be set by the call above first.
    QVERIFY(QDir().mkpath(QFileInfo(gVideoLogoPath).absolutePath()));
    QVERIFY(m_dir.isValid());
    LogCatcher::install();

    const QString path = file(QStringLiteral("marker.h264"));
    QString error;
    // 60 frames at 30 fps are two whole seconds with flashes at 0.5 s and 1.5 s. When the stream
    // loops, the next flash comes at 2.5 s, so the one-second rhythm holds across the seam.
    QVERIFY2(RecordTest::makeMarkerStream(path, 270, 480, 30, 60, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_stream = VideoFixture::split(f.readAll(), true);
}

// Runs before every row, not just every test, and sets back each setting that a test below
// changes. A test that starts to change another setting needs a line here, or its value leaks into
// the following rows.
void TestRecorder::init()
{
    SettingConfig* config = SettingConfig::getInstance();
    // Also the "full size" of fullScreenFrameInAWiredSession_data, whose 1080 x 1920 rows must
    // stay equal to this.
    config->deviceSize = QSize(1080, 1920);
    config->isSupportAudioQuickMode = true;
    config->isRecording = false;
    config->isRecordAudio = true;
    config->setEncodeIndex(0);
    config->setRotationIndex(0);
    config->setRecordLogo(true);
    // The same index is passed to getBitRate in openSetsUp to work out the expected rate.
    config->setBitRateIndex(2);
    // Off means that the pictures come from the frame buffer, so showPicture decides what is
    // recorded. rendererSource is the one test that turns it on.
    config->setVideoContent(false);
    gIsWireless = true;
    // An empty function takes away the adapter list that a hardwareFallback row has set.
    VideoRecorder::setAdapterProbe({});
    // The messages are thrown away, so that LogCatcher::contains in a test does not find those of
    // an earlier row.
    LogCatcher::take();
}

void TestRecorder::cleanupTestCase()
{
    LogCatcher::uninstall();
    VideoRecorder::setAdapterProbe({});
}

// quickMode stands for the sound rate expected later: true gives 48000 Hz, false 44100 Hz. The avi
// row covers the other branch of the encoder settings.
void TestRecorder::openSetsUp_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("quickMode");
    QTest::newRow("mp4, 48 kHz sound") << "mp4" << true;
    QTest::newRow("mkv, 44.1 kHz sound") << "mkv" << false;
    QTest::newRow("avi") << "avi" << true;
}

// Opens a recorder, reads the settings back from the live encoder contexts, then records for a
// moment so that the file can be probed for its comment tag.
void TestRecorder::openSetsUp()
{
    QFETCH(QString, suffix);
    QFETCH(bool, quickMode);
    SettingConfig* config = SettingConfig::getInstance();
    config->isSupportAudioQuickMode = quickMode;
    const QString path = file(QStringLiteral("open.") + suffix);
    const bool avi = suffix == QLatin1String("avi");
    const int rate = Utils::getInstance()->getBitRate(2);
    {
        // The recorder has a scope of its own, so it is gone before ffprobe reads the file below.
        VideoRecorder recorder(path);
        recorder.setFrameSize(QSize(540, 960));
        QVERIFY(recorder.open(nullptr));
        QCOMPARE(recorder.containerType(), avi ? 3 : suffix == QLatin1String("mkv") ? 2 : 1);
        QVERIFY(recorder.isPortraitRecord());
        QVERIFY(recorder.videoContentOff());
        const AVCodecContext* v = recorder.videoCodecContext();
        QVERIFY(v);
        QCOMPARE(QString::fromLatin1(v->codec->name), QStringLiteral("libx264"));
        // The 540 x 960 frame is recorded at twice its size, with the long side at 1920.
        QCOMPARE(QSize(v->width, v->height), QSize(1080, 1920));
        QCOMPARE(v->pix_fmt, AV_PIX_FMT_YUV420P);
        // A time base of 1/60 s: a picture at 0.25 s has the time stamp 15.
        QCOMPARE(v->time_base.num, 1);
        QCOMPARE(v->time_base.den, 60);
        // libx264 keeps its rate in kbit/s.
        QCOMPARE(v->bit_rate, qint64(rate / 1000 * 1000));
        // MP4 and Matroska keep the H.264 parameter sets once in the file's header, so the encoder
        // must deliver them apart from the packets. AVI has no such place, and there they stay in
        // the stream.
        QCOMPARE(bool(v->flags & AV_CODEC_FLAG_GLOBAL_HEADER), !avi);
        // Two encoder threads in every container, so a busy PC does not
        // starve a recording of one thread per core.
        QCOMPARE(v->thread_count, 2);
        if (!avi) {
            QCOMPARE(v->gop_size, 600);
            QCOMPARE(v->qmin, 10);
            QCOMPARE(v->qmax, 51);
            QCOMPARE(v->max_qdiff, 4);
            QCOMPARE(v->me_range, 16);
            // Highest and lowest rate are both the chosen rate, and the buffer holds one second of
            // it, three quarters full at the start. For a rate of 4000000 that is a buffer of
            // 4000000 bits starting at 3000000.
            QCOMPARE(v->rc_max_rate, qint64(rate));
            QCOMPARE(v->rc_min_rate, qint64(rate));
            QCOMPARE(v->rc_buffer_size, rate);
            QCOMPARE(v->rc_initial_buffer_occupancy, rate * 3 / 4);
            QCOMPARE(v->bit_rate_tolerance, rate);
            // Without B-frames the packets leave the encoder in the order in which the pictures
            // are shown.
            QCOMPARE(v->max_b_frames, 0);
            QVERIFY(v->flags & AV_CODEC_FLAG_QSCALE);
            QCOMPARE(v->qcompress, 0.6f);
            QCOMPARE(v->i_quant_factor, 0.1f);
            QCOMPARE(v->b_quant_factor, 4.9f);
        } else {
            // None of the rate-control, B-frame, GOP and quantiser rows.
            QVERIFY(v->gop_size != 600);
            // The checks only rule out the values of the branch above; whatever default the
            // encoder has instead is accepted.
            QVERIFY(v->qmin != 10);
            QVERIFY(v->rc_max_rate != rate);
            QVERIFY(v->rc_buffer_size != rate);
            QVERIFY(!(v->flags & AV_CODEC_FLAG_QSCALE));
        }
        const AVCodecContext* a = recorder.audioCodecContext();
        QVERIFY(a);
        QCOMPARE(QString::fromLatin1(a->codec->name), QStringLiteral("aac"));
        QCOMPARE(a->sample_rate, quickMode ? 48000 : 44100);
        QCOMPARE(a->sample_fmt, AV_SAMPLE_FMT_FLTP);
        QCOMPARE(a->bit_rate, qint64(128000));
        QCOMPARE(a->ch_layout.nb_channels, 2);
        QCOMPARE(a->time_base.den, a->sample_rate);
        QCOMPARE(bool(a->flags & AV_CODEC_FLAG_GLOBAL_HEADER), !avi);
        // A few frames, so the file is a whole one (FFmpeg's Matroska
        // writer leaves a file without any packet unreadable).
        VideoBuffer buffer;
        QVERIFY(buffer.init(false));
        showPicture(buffer, quarters(540, 960), 0);
        // open got by with the size from setFrameSize. The buffer itself is given before
        // startRecorder, when the pictures begin to be read from it.
        recorder.videoBuffer = &buffer;
        // The recording ends when this flag is cleared, as the byFlag rows of stopAtAnyMoment
        // show, so it has to be set before the start.
        config->isRecording = true;
        QVERIFY(recorder.startRecorder());
        QTest::qWait(100);
        QVERIFY(recorder.stopAndClose());
        config->isRecording = false;
        // Only after stopAndClose has returned true, since a running recorder still reads from the
        // buffer.
        buffer.deInit();
    }
    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    QCOMPARE(probed.comment, QStringLiteral("Recorded by Solvane Studio 1.5.5.0"));
}

// The first three rows fail over the file name or its place, the last over the frame size. The
// suffix is matched with its case, so "MP4" is not a known container.
void TestRecorder::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QString>("message");
    QTest::newRow("upper-case suffix") << "a.MP4" << QSize(540, 960) << "Could not find muxer";
    QTest::newRow("other container") << "a.webm" << QSize(540, 960) << "Could not find muxer";
    // The text has to match the recorder's log letter for letter, and openFails compares with it
    // again to tell this row from the others.
    QTest::newRow("folder missing") << "missing/folder/a.mp4" << QSize(540, 960) << "Open file is faild:";
    // A default QSize is invalid, the same as renderedFrameSize returns while nothing has been
    // shown.
    QTest::newRow("no frame rendered yet") << "b.mp4" << QSize() << "no frame has been rendered yet";
}

void TestRecorder::openFails()
{
    QFETCH(QString, name);
    QFETCH(QSize, frameSize);
    QFETCH(QString, message);
    const QString path = file(name);
    VideoRecorder recorder(path);
    recorder.setFrameSize(frameSize);
    QVERIFY(!recorder.open(nullptr));
    QVERIFY(LogCatcher::contains(message));
    // Nothing is left open, and a failed recorder can be deleted at once.
    QVERIFY(!recorder.videoCodecContext());
    QVERIFY(!recorder.audioCodecContext());
    // Starting after a failed open must be refused, not begin a recording without encoders.
    QVERIFY(!recorder.startRecorder());
    // In the other three rows open has to give up without leaving a file behind. "b.mp4" has a
    // valid name and folder, so it is the row where an empty file could appear.
    if (message != QLatin1String("Open file is faild:"))
        QVERIFY(!QFile::exists(path));
}

// A buffer without a picture and a null buffer both give an invalid size, which open then refuses
// (last row of openFails_data). Callers can therefore pass the result on without checking it.
void TestRecorder::frameSizeUnderTheLock()
{
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    QVERIFY(!VideoRecorder::renderedFrameSize(&buffer).isValid());
    QVERIFY(!VideoRecorder::renderedFrameSize(nullptr).isValid());
    showPicture(buffer, quarters(540, 960), 0);
    QCOMPARE(VideoRecorder::renderedFrameSize(&buffer), QSize(540, 960));
    buffer.deInit();
}

// The first two rows expect the hardware encoder to fail, so they hold only on a PC where it
// cannot be opened. An adapter is given as PCI vendor id, device id and descriptive text.
void TestRecorder::hardwareFallback_data()
{
    QTest::addColumn<QList<Adapter>>("adapters");
    QTest::addColumn<bool>("tried");  // a hardware encoder was tried and failed
    // Whether the recorder keeps feeding NV12 even though the software encoder does the work in
    // the end.
    QTest::addColumn<bool>("nv12");
    QTest::newRow("NVIDIA: h264_nvenc cannot open here")
        << QList<Adapter>{{0x10de, 0x2684, QStringLiteral("NVIDIA Corporation AD102")}} << true << false;
    QTest::newRow("Intel: h264_qsv cannot open here, NV12 kept")
        << QList<Adapter>{{0x8086, 0x9a49, QStringLiteral("Intel Corporation TigerLake-LP GT2")}} << true << true;
    QTest::newRow("AMD only: software from the start")
        << QList<Adapter>{{0x1002, 0x73bf, QStringLiteral("Advanced Micro Devices, Inc. [AMD/ATI]")}} << false << false;
}

void TestRecorder::hardwareFallback()
{
    QFETCH(QList<Adapter>, adapters);
    QFETCH(bool, tried);
    QFETCH(bool, nv12);
    SettingConfig* config = SettingConfig::getInstance();
    // Asks for hardware encoding; init sets 0 for all other tests.
    config->setEncodeIndex(1);
    // The list is captured by value because the probe is kept beyond this function, until init or
    // cleanupTestCase replaces it.
    VideoRecorder::setAdapterProbe([adapters] { return adapters; });
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    showPicture(buffer, quarters(540, 960), 0);

    // Counts over the rows, since the function runs once for each: hw_1.mkv, hw_2.mkv, hw_3.mkv.
    // The rows' own names hold colons and spaces.
    static int round = 0;
    const QString path = file(QStringLiteral("hw_%1.mkv").arg(++round));
    config->isRecording = true;
    VideoRecorder recorder(path);
    recorder.setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
    recorder.videoBuffer = &buffer;
    QVERIFY(recorder.open(nullptr));
    // Compared in both directions: the row that starts in software must not log a fallback.
    QCOMPARE(LogCatcher::contains(QStringLiteral("could not be opened; recording with the software H.264 encoder")), tried);
    QCOMPARE(QString::fromLatin1(recorder.videoCodecContext()->codec->name), QStringLiteral("libx264"));
    // useQsv stays true after the fallback in the Intel row, and the pixel format follows it, so
    // it does not tell which encoder is running.
    QCOMPARE(recorder.useQsv(), nv12);
    QCOMPARE(recorder.videoCodecContext()->pix_fmt, nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P);
    QVERIFY(recorder.startRecorder());
    QTest::qWait(500);
    QVERIFY(recorder.stopAndClose());
    config->isRecording = false;
    buffer.deInit();

    // The recording still succeeds.
    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    QVERIFY(probed.stream(QStringLiteral("video"))->packets >= 1);
    QCOMPARE(RecordTest::decodeErrors(path), QString());
}

void TestRecorder::stopAtAnyMoment_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("stopAfter");
    QTest::addColumn<bool>("byFlag"); // the session clears isRecording instead
    // Three containers with three stop times and one flag row each, 12 rows. 0.0 stops right after
    // the start.
    for (const char* suffix : {"mp4", "mkv", "avi"}) {
        for (double at : {0.0, 0.45, 1.3})
            QTest::newRow(qPrintable(QStringLiteral("%1 after %2 s").arg(suffix).arg(at)))
                << QString::fromLatin1(suffix) << at << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, isRecording cleared").arg(suffix)))
            << QString::fromLatin1(suffix) << 0.8 << true;
    }
}

// Records from a live feed, stops at the given moment and compares the length of both streams with
// the time that passed on the feed's clock.
void TestRecorder::stopAtAnyMoment()
{
    QFETCH(QString, suffix);
    QFETCH(double, stopAfter);
    QFETCH(bool, byFlag);
    SettingConfig* config = SettingConfig::getInstance();
    SessionFeeder feeder;
    QString error;
    // Six seconds of sound outlast the wait for the first frame and the longest recording of 1.3
    // s, so the sound does not run out before the stop.
    QVERIFY2(feeder.start(m_stream, 30, SessionFeeder::Sound::Pcm, 6, &error), qPrintable(error));
    // Until a frame is decoded, renderedFrameSize is invalid and open would fail.
    QVERIFY(feeder.waitFirstFrame());

    // Time and flag are part of the name, so no row overwrites another's file: 1.3 s in Matroska
    // gives stop_mkv_130_0.mkv.
    const QString path = file(QStringLiteral("stop_%1_%2_%3.%4").arg(suffix).arg(int(stopAfter * 100)).arg(byFlag).arg(suffix));
    config->isRecording = true;
    auto recorder = std::make_unique<VideoRecorder>(path);
    recorder->setFrameSize(VideoRecorder::renderedFrameSize(feeder.buffer()));
    recorder->videoBuffer = feeder.buffer();
    recorder->audioSocket = feeder.audioSocket();
    QVERIFY(recorder->open(nullptr));
    // The feed's clock is already running here, so the stop time is counted from this value:
    // started at 0.4 s with stopAfter 1.3, the feed goes on to 1.7 s.
    const double startAt = feeder.now();
    QVERIFY(recorder->startRecorder());
    feeder.feedUntil(startAt + stopAfter);
    // Measured and not taken from stopAfter, because feedUntil may return a little late.
    const double recorded = feeder.now() - startAt;
    if (byFlag) {
        // The loop has to end by itself on the cleared flag. stopAndClose is still called
        // afterwards and must report success on a recorder that has already finished.
        config->isRecording = false;
        QVERIFY(recorder->wait(5000));
    }
    QVERIFY(recorder->stopAndClose());
    config->isRecording = false;
    // The recorder goes first, since stop() takes down the frame buffer and the audio socket it
    // points to.
    recorder.reset();
    feeder.stop();

    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    QCOMPARE(RecordTest::decodeErrors(path), QString());
    const RecordTest::ProbedStream* video = probed.stream(QStringLiteral("video"));
    QVERIFY(video);
    QVERIFY(video->packets >= 1);
    // Playable to its end: the picture reaches the moment of the stop.
    QVERIFY2(std::fabs(video->duration() - recorded) < 0.2,
             qPrintable(QStringLiteral("video %1 s, recorded %2 s").arg(video->duration()).arg(recorded)));
    // Very short recordings, such as the 0.0 rows, are judged by their picture alone.
    if (recorded > 0.3) {
        const RecordTest::ProbedStream* audio = probed.stream(QStringLiteral("audio"));
        QVERIFY(audio);
        QVERIFY2(std::fabs(audio->duration() - recorded) < 0.2,
                 qPrintable(QStringLiteral("audio %1 s, recorded %2 s").arg(audio->duration()).arg(recorded)));
    }
}

void TestRecorder::stuckStopLeavesItToTheRecorder()
{
    // A stop that cannot wait (time-out 0): the caller goes on at once, the
    // recorder writes its trailer when its loop has ended and deletes itself.
    SettingConfig* config = SettingConfig::getInstance();
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    showPicture(buffer, quarters(540, 960), 0);
    const QString path = file(QStringLiteral("stuck.mp4"));
    config->isRecording = true;
    // On the heap because the recorder may delete itself; the QPointer turns null when that
    // happens, whoever deletes it.
    QPointer<VideoRecorder> recorder = new VideoRecorder(path);
    recorder->setFrameSize(QSize(540, 960));
    recorder->videoBuffer = &buffer;
    QVERIFY(recorder->open(nullptr));
    QVERIFY(recorder->startRecorder());
    QTest::qWait(300);
    // The result decides who owns the recorder: true means closed and still the caller's to
    // delete, false means it will delete itself and must not be deleted here.
    const bool closedAtOnce = recorder->stopAndClose(0);
    if (closedAtOnce)
        delete recorder.data();
    // The waiting macro keeps processing events, which a deletion by way of the event loop needs.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 5000);
    config->isRecording = false;
    // The recorder may read the buffer until it is gone, so this has to follow the wait above.
    buffer.deInit();
    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    QCOMPARE(RecordTest::decodeErrors(path), QString());
    QVERIFY(probed.stream(QStringLiteral("video"))->duration() > 0.2);
}

void TestRecorder::pauseInTheSound()
{
    // The phone sends no sound for 1.4 s (as when its silence is not sent
    // or is dropped on the way). The picture goes on, the pause becomes
    // silence, and the sound after it is still where its picture is.
    SettingConfig* config = SettingConfig::getInstance();
    SessionFeeder feeder;
    // Times on the feed's clock. The markers at 1.5 s and 2.5 s fall into the pause and flash
    // without a beep; the first one heard again is at 3.5 s.
    feeder.pauseSound(1.2, 2.6);
    QString error;
    QVERIFY2(feeder.start(m_stream, 30, SessionFeeder::Sound::Pcm, 8, &error), qPrintable(error));
    QVERIFY(feeder.waitFirstFrame());
    const QString path = file(QStringLiteral("pause.mkv"));
    config->isRecording = true;
    auto recorder = std::make_unique<VideoRecorder>(path);
    recorder->setFrameSize(VideoRecorder::renderedFrameSize(feeder.buffer()));
    recorder->videoBuffer = feeder.buffer();
    recorder->audioSocket = feeder.audioSocket();
    QVERIFY(recorder->open(nullptr));
    const double startAt = feeder.now();
    QVERIFY(recorder->startRecorder());
    // An absolute time on the feed's clock, not counted from startAt. It lets the markers at 3.5 s
    // and 4.5 s into the recording, exactly the two that the last check asks for.
    feeder.feedUntil(4.8);
    const double recorded = feeder.now() - startAt;
    QVERIFY(recorder->stopAndClose());
    config->isRecording = false;
    recorder.reset();
    feeder.stop();
    QVERIFY(LogCatcher::contains(QStringLiteral("filled with silence")));

    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    const RecordTest::ProbedStream* video = probed.stream(QStringLiteral("video"));
    const RecordTest::ProbedStream* audio = probed.stream(QStringLiteral("audio"));
    QVERIFY(video && audio);
    QVERIFY2(std::fabs(video->duration() - recorded) < 0.2, qPrintable(QString::number(video->duration())));
    QVERIFY2(std::fabs(audio->duration() - recorded) < 0.2, qPrintable(QString::number(audio->duration())));
    const RecordTest::FileReadout readout = RecordTest::readFile(path);
    QVERIFY2(readout.ok, qPrintable(readout.error));
    const QList<double> flashes = RecordTest::flashOnsets(readout.video);
    int after = 0;
    for (double flash : flashes) {
        // Flashes in the pause have no beep.
        double nearest = 1e9;
        // Finds the closest beep but keeps the sign, so the message can tell a late beep from an
        // early one. Without any beep the value stays at 1e9 and the flash is skipped.
        for (double beep : readout.beepOnsets) {
            if (std::fabs(beep - flash) < std::fabs(nearest))
                nearest = beep - flash;
        }
        // Markers are one second apart, so a flash from the pause has its nearest beep about 1 s
        // away and is left out. A beep between 0.05 s and 0.3 s off fails the check below; one
        // that is further off is caught by the final count.
        if (std::fabs(nearest) > 0.3)
            continue;
        QVERIFY2(std::fabs(nearest) < 0.05, qPrintable(QStringLiteral("beep %1 ms after the flash at %2 s")
                                                             .arg(nearest * 1000)
                                                             .arg(flash)));
        // File time plus startAt gives the feed's time: with a start at 0.4 s, a flash at 3.1 s in
        // the file is the marker at 3.5 s.
        if (flash + startAt > 2.6)
            ++after;
    }
    QVERIFY2(after >= 2, qPrintable(QString::number(after)));
}

void TestRecorder::pictures_data()
{
    // 0 follows the first frame, 1 is always portrait, 2 always landscape.
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QSize>("record");
    // The expected picture is built from the frame's picture in the test.
    QTest::addColumn<int>("layout"); // 0 fit between side bars, 1 fit between top and bottom bars, 2 turned

    // Phone 1080 x 2400: long side 1920, short side 864.
    QTest::newRow("landscape recording, portrait frame") << 2 << QSize(540, 1200) << true << QSize(1920, 864) << 0;
    QTest::newRow("portrait recording, landscape frame") << 1 << QSize(1200, 540) << true << QSize(864, 1920) << 1;
    QTest::newRow("first frame portrait, then landscape: turned") << 0 << QSize(1600, 720) << true << QSize(864, 1920)
                                                                 << 2;
    QTest::newRow("no watermark") << 2 << QSize(540, 1200) << false << QSize(1920, 864) << 0;
}

// Records a still picture and compares one decoded picture with the same layout drawn by Qt. The
// drawing below repeats the recorder's geometry on its own, so a change to the layout has to be
// made in both places.
void TestRecorder::pictures()
{
    QFETCH(int, rotation);
    QFETCH(QSize, frame);
    QFETCH(bool, logo);
    QFETCH(QSize, record);
    QFETCH(int, layout);
    SettingConfig* config = SettingConfig::getInstance();
    config->deviceSize = QSize(1080, 2400);
    config->setRotationIndex(rotation);
    config->setRecordLogo(logo);
    // A plain red watermark, so its place is easy to check.
    QImage red(80, 104, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    // init does not put the watermark back, so each test that checks it writes its own.
    QFile::remove(gVideoLogoPath);
    QVERIFY(red.save(gVideoLogoPath, "PNG"));

    const QImage source = quarters(frame.width(), frame.height());
    const QString path = file(QStringLiteral("picture_%1_%2.mkv").arg(rotation).arg(logo));
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    // Mode 0 follows the first frame: a portrait one fixes a portrait
    // recording, then the phone turns.
    showPicture(buffer, layout == 2 ? quarters(720, 1600) : source, 0);
    config->isRecording = true;
    {
        VideoRecorder recorder(path);
        recorder.setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
        recorder.videoBuffer = &buffer;
        QVERIFY(recorder.open(nullptr));
        if (layout == 2)
            showPicture(buffer, source, 1);
        QVERIFY(recorder.startRecorder());
        QTest::qWait(500);
        QVERIFY(recorder.stopAndClose());
    }
    config->isRecording = false;
    buffer.deInit();

    QString error;
    // The middle of a recording of about half a second, away from its start and end.
    const QImage actual = RecordTest::pictureAt(path, 0.25, &error);
    QVERIFY2(!actual.isNull(), qPrintable(error));
    QCOMPARE(actual.size(), record);

    // The expected picture, drawn with Qt from the frame's picture.
    QImage expected(record, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        if (layout == 0) {
            // For a 540 x 1200 frame in 1920 x 864 this is 864 * 540 / 1200 = 388.8, cut to 388,
            // with side bars of (1920 - 388) / 2 = 766. The watermark is placed in the recording's
            // own pixels, 20 from the left and the bottom, and so lies in the left bar with its
            // top at 740.
            const int w = int(record.height() * float(source.width()) / source.height());
            const QRect at((record.width() - w) / 2, 0, w, record.height());
            p.drawImage(at, source.scaled(at.size()));
            if (logo)
                p.fillRect(20, record.height() - 104 - 20, 80, 104, QColor(255, 0, 0));
        } else if (layout == 1) {
            // The same sum turned round: 1200 x 540 in a width of 864 gives a height of 388 with
            // the top at 766. The picture ends at 1154 and the watermark begins at 1796, in the
            // lower bar.
            const int h = int(record.width() * float(source.height()) / source.width());
            const QRect at(0, (record.height() - h) / 2, record.width(), h);
            p.drawImage(at, source.scaled(at.size()));
            if (logo)
                p.fillRect(20, record.height() - 104 - 20, 80, 104, QColor(255, 0, 0));
        } else {
            // Turned counter-clockwise, watermarked at the turned frame's
            // size (720 x 1600), then scaled to the recording.
            QImage turned = source.transformed(QTransform().rotate(-90));
            // Here the watermark is scaled along with the picture. From 720 to 864 is a factor of
            // 1.2, so its 80 pixels of width become 96 and its margin of 20 becomes 24.
            if (logo) {
                QPainter t(&turned);
                t.fillRect(20, turned.height() - 104 - 20, 80, 104, QColor(255, 0, 0));
            }
            p.drawImage(QRect(QPoint(0, 0), record), turned.scaled(record));
        }
    }
    // The limit of 24 leaves room for colour conversion and lossy encoding. A quarter in the wrong
    // place is far beyond it: red against blue differs by 190 in the red channel alone.
    const double worst = RecordTest::largestCellDifference(actual, expected, 16);
    if (worst >= 24) {
        actual.save(file(QStringLiteral("actual_%1.png").arg(rotation)));
        expected.save(file(QStringLiteral("expected_%1.png").arg(rotation)));
    }
    QVERIFY2(worst < 24, qPrintable(QString::number(worst)));
}

void TestRecorder::formatChangeMidRecording_data()
{
    // Held as int, which QtTest can carry without declaring FFmpeg's enum as a meta-type; the test
    // casts it back.
    QTest::addColumn<int>("format");
    QTest::newRow("to 10 bits") << int(AV_PIX_FMT_YUV420P10LE);
    QTest::newRow("to full range") << int(AV_PIX_FMT_YUVJ420P);
    QTest::newRow("to 4:4:4") << int(AV_PIX_FMT_YUV444P);
}

void TestRecorder::formatChangeMidRecording()
{
    // The phone's stream turns to another pixel format at the same size
    // while a watermarked recording runs: the pictures after the change are
    // in the file, watermarked, not the last picture before it.
    QFETCH(int, format);
    SettingConfig* config = SettingConfig::getInstance();
    config->deviceSize = QSize(1080, 2400);
    config->setRecordLogo(true);
    QImage red(80, 104, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QFile::remove(gVideoLogoPath);
    QVERIFY(red.save(gVideoLogoPath, "PNG"));

    const QImage before = quarters(540, 1200);
    // Mirrored both ways, every quarter gets another colour, so the old picture repeated after the
    // change cannot pass the comparison.
    const QImage after = before.mirrored(true, true);
    const QString path = file(QStringLiteral("format_%1.mkv").arg(format));
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    showPicture(buffer, before, 0);
    config->isRecording = true;
    {
        VideoRecorder recorder(path);
        recorder.setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
        recorder.videoBuffer = &buffer;
        QVERIFY(recorder.open(nullptr));
        QVERIFY(recorder.startRecorder());
        QTest::qWait(300);
        // Shown about 0.3 s into the recording, which then runs for another 0.5 s. The picture
        // read back at 0.7 s therefore belongs to the part after the change.
        showPicture(buffer, after, 1, static_cast<AVPixelFormat>(format));
        QTest::qWait(500);
        QVERIFY(recorder.stopAndClose());
        // Exactly the two pictures shown; repeats of a standing picture do not count as new. Read
        // after the stop, when the number no longer changes.
        QCOMPARE(recorder.stats().newPictures.load(), 2);
    }
    config->isRecording = false;
    buffer.deInit();

    // A portrait recording of 864 x 1920, the watermark drawn at the
    // frame's size and scaled with it.
    QImage expected = after;
    {
        QPainter p(&expected);
        p.fillRect(20, expected.height() - 104 - 20, 80, 104, QColor(255, 0, 0));
    }
    // From 540 to 864 is a factor of 1.6, so the watermark drawn above ends up 128 pixels wide.
    expected = expected.scaled(864, 1920);
    QString error;
    const QImage actual = RecordTest::pictureAt(path, 0.7, &error);
    QVERIFY2(!actual.isNull(), qPrintable(error));
    QCOMPARE(actual.size(), QSize(864, 1920));
    const double worst = RecordTest::largestCellDifference(actual, expected, 16);
    QVERIFY2(worst < 24, qPrintable(QString::number(worst)));
}

// Only the two conditions together keep a frame out: a wired session and a frame of exactly the
// deviceSize that init sets. Each of the other rows changes one of them and is recorded.
void TestRecorder::fullScreenFrameInAWiredSession_data()
{
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("wired, the phone's full size") << false << QSize(1080, 1920) << false;
    QTest::newRow("wireless, the phone's full size") << true << QSize(1080, 1920) << true;
    QTest::newRow("wired, another size") << false << QSize(540, 960) << true;
}

void TestRecorder::fullScreenFrameInAWiredSession()
{
    QFETCH(bool, wireless);
    QFETCH(QSize, frame);
    QFETCH(bool, recorded);
    SettingConfig* config = SettingConfig::getInstance();
    gIsWireless = wireless;
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    showPicture(buffer, quarters(frame.width(), frame.height()), 0);
    config->isRecording = true;
    VideoRecorder recorder(file(QStringLiteral("wired_%1_%2.mkv").arg(wireless).arg(frame.width())));
    recorder.setFrameSize(frame);
    recorder.videoBuffer = &buffer;
    QVERIFY(recorder.open(nullptr));
    QVERIFY(recorder.startRecorder());
    QTest::qWait(300);
    // Closing has to succeed even when no picture was written. The file is not probed here, since
    // a Matroska file without packets cannot be read.
    QVERIFY(recorder.stopAndClose());
    config->isRecording = false;
    gIsWireless = true;
    buffer.deInit();
    // Both counters have to agree: a skipped frame is neither counted as a new picture nor
    // encoded.
    QCOMPARE(recorder.stats().newPictures.load() > 0, recorded);
    QCOMPARE(recorder.stats().videoFrames.load() > 0, recorded);
}

void TestRecorder::rendererSource()
{
    // "VideoContent" on (a PC that is not low-end): the shown picture is
    // recorded; with nothing grabbed yet, no frame is encoded. The renderer
    // may go away during the recording.
    SettingConfig* config = SettingConfig::getInstance();
    config->setVideoContent(true);
    VideoBuffer buffer;
    QVERIFY(buffer.init(false));
    showPicture(buffer, quarters(540, 960), 0);
    // A plain pointer, because the renderer is deleted below while the recorder is still running
    // with it.
    auto* render = new VideoRender;
    const QString path = file(QStringLiteral("renderer.mp4"));
    config->isRecording = true;
    VideoRecorder recorder(path);
    recorder.setFrameSize(QSize(540, 960));
    recorder.videoBuffer = &buffer;
    recorder.renderWidget = render;
    QVERIFY(recorder.open(nullptr));
    QVERIFY(!recorder.videoContentOff());
    QVERIFY(recorder.startRecorder());
    QTest::qWait(250);
    delete render;
    QTest::qWait(150);
    QVERIFY(recorder.stopAndClose());
    config->isRecording = false;
    // The buffer did hold a picture, so zero frames shows that it is not used as a substitute when
    // the renderer has nothing to give.
    QCOMPARE(recorder.stats().videoFrames.load(), 0);
    buffer.deInit();
    // Unlike Matroska, the MP4 has to be readable even though no picture was encoded.
    const RecordTest::Probe probed = RecordTest::probe(path);
    QVERIFY2(probed.ok, qPrintable(probed.error));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// code has to be included below it.
QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
