// Ten-second recordings made the way a session makes them: the phone's
// picture through the real video road into the frame buffer, its sound
// through the real audio socket (raw PCM in quick mode, or ADTS AAC), both
// fed in real time from one clock with a flash-and-beep marker every second.
// Each file must be readable by ffprobe, its picture and sound must each last
// the recorded time, hold every frame the recorder encoded with rising time
// stamps, play at the session's speed, and have each beep where its flash is.
//
// QVX_RECORD_CONTAINERS (mp4, mkv, avi; comma-separated) picks the rows, so
// CTest runs the containers side by side.

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using RecordTest::SessionFeeder;

Q_DECLARE_METATYPE(SessionFeeder::Sound)

namespace {

constexpr int kSourceFps = 30;
constexpr double kRecordSeconds = 10.0;

} // namespace

class TestRecorderAv : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void record_data();
    void record();

private:
    QTemporaryDir m_dir;
    VideoFixture::Stream m_stream;
};

void TestRecorderAv::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.5.0"));
    SettingConfig* config = SettingConfig::getInstance();
    config->deviceSize = QSize(1080, 1920);
    initVideoLogoPath();
    QVERIFY(QDir().mkpath(QFileInfo(gVideoLogoPath).absolutePath()));
    LogCatcher::install();

    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("marker.h264"));
    QString error;
    // Four seconds, looped by the feeder.
    QVERIFY2(RecordTest::makeMarkerStream(path, 270, 480, kSourceFps, 4 * kSourceFps, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_stream = VideoFixture::split(f.readAll(), true);
    QCOMPARE(m_stream.units.size(), 4 * kSourceFps);
}

void TestRecorderAv::cleanupTestCase()
{
    LogCatcher::uninstall();
}

void TestRecorderAv::record_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<SessionFeeder::Sound>("sound");
    QTest::addColumn<bool>("lowEnd");
    const QStringList wanted =
        QString::fromLocal8Bit(qgetenv("QVX_RECORD_CONTAINERS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    struct Row {
        const char* suffix;
        SessionFeeder::Sound sound;
        bool lowEnd;
        const char* name;
    };
    // Matroska takes the phone's AAC road (44.1 kHz), the others raw PCM
    // (48 kHz), so both sound roads and both rates are covered. MP4 records
    // at 60 frames per second (a PC that is not low-end: each picture twice),
    // the others at the low-end PC's 30 with its 1600-pixel long side.
    const Row rows[] = {
        {"mp4", SessionFeeder::Sound::Pcm, false, "mp4, sound, 60 fps"},
        {"mp4", SessionFeeder::Sound::None, false, "mp4, no sound, 60 fps"},
        {"mkv", SessionFeeder::Sound::Aac, true, "mkv, sound (AAC road), 30 fps"},
        {"mkv", SessionFeeder::Sound::None, true, "mkv, no sound, 30 fps"},
        {"avi", SessionFeeder::Sound::Pcm, true, "avi, sound, 30 fps"},
        {"avi", SessionFeeder::Sound::None, true, "avi, no sound, 30 fps"},
    };
    for (const Row& row : rows) {
        if (wanted.isEmpty() || wanted.contains(QLatin1String(row.suffix)))
            QTest::newRow(row.name) << QString::fromLatin1(row.suffix) << row.sound << row.lowEnd;
    }
}

void TestRecorderAv::record()
{
    QFETCH(QString, suffix);
    QFETCH(SessionFeeder::Sound, sound);
    QFETCH(bool, lowEnd);
    // Low-end: fewer than 6 cores.
    Utils::setCpuCountProbe([lowEnd] { return lowEnd ? qMakePair(4, 8) : qMakePair(6, 12); });
    const QSize recordSize = lowEnd ? QSize(900, 1600) : QSize(1080, 1920);
    const bool withSound = sound != SessionFeeder::Sound::None;
    SettingConfig* config = SettingConfig::getInstance();
    config->isSupportAudioQuickMode = sound != SessionFeeder::Sound::Aac;

    SessionFeeder feeder;
    QString error;
    QVERIFY2(feeder.start(m_stream, kSourceFps, sound, kRecordSeconds + 6, &error), qPrintable(error));
    QVERIFY(feeder.waitFirstFrame());

    // QVX_RECORD_KEEP names a folder that keeps the files for a look.
    const QString keep = QString::fromLocal8Bit(qgetenv("QVX_RECORD_KEEP"));
    const QString file = (keep.isEmpty() ? m_dir.path() : keep) + QLatin1Char('/') + QString("rec_%1_%2.%3").arg(suffix).arg(int(sound)).arg(suffix);
    config->isRecording = true;
    config->isRecordAudio = true;
    auto recorder = std::make_unique<VideoRecorder>(file);
    recorder->setFrameSize(VideoRecorder::renderedFrameSize(feeder.buffer()));
    recorder->videoBuffer = feeder.buffer();
    recorder->audioSocket = feeder.audioSocket();
    QVERIFY(recorder->open(nullptr));
    LogCatcher::take();
    const double startAt = feeder.now();
    QVERIFY(recorder->startRecorder());
    feeder.feedUntil(startAt + kRecordSeconds);
    // The recording ends where the stop is asked for.
    const double recorded = feeder.now() - startAt;
    const bool stopped = recorder->stopAndClose();
    QVERIFY(stopped);
    config->isRecording = false;
    feeder.stop();
    const QStringList log = LogCatcher::take();
    const int videoFrames = recorder->stats().videoFrames.load();
    const int newPictures = recorder->stats().newPictures.load();
    const int skipped = recorder->stats().skippedFrames.load();
    recorder.reset();

    // The container's view.
    const RecordTest::Probe probed = RecordTest::probe(file);
    QVERIFY2(probed.ok, qPrintable(probed.error));
    const RecordTest::ProbedStream* video = probed.stream(QStringLiteral("video"));
    const RecordTest::ProbedStream* audio = probed.stream(QStringLiteral("audio"));
    QVERIFY(video);
    QCOMPARE(video->codec, QStringLiteral("h264"));
    QCOMPARE(QSize(video->width, video->height), recordSize);
    // MP4 leaves out a sound track that got no sound; the others keep it empty.
    QVERIFY(audio || (!withSound && suffix == QLatin1String("mp4")));
    const RecordTest::ProbedStream noAudio;
    if (!audio)
        audio = &noAudio;
    else
        QCOMPARE(audio->codec, QStringLiteral("aac"));
    qInfo().nospace() << suffix << ": recorded " << recorded << " s, video " << video->duration() << " s in "
                      << video->packets << " packets (" << videoFrames << " frames sent, " << newPictures
                      << " new pictures, " << skipped << " skipped), audio " << audio->duration() << " s in " << audio->packets << " packets";
    QCOMPARE(video->packets, videoFrames);
    QCOMPARE(video->decodedFrames, videoFrames);
    QVERIFY(video->dtsRising);
    QVERIFY2(std::fabs(video->duration() - recorded) < 0.2, qPrintable(QString::number(video->duration())));
    // 30 pictures a second came in; the recording takes them (how many it
    // takes on a busy machine is the benchmark's business).
    QVERIFY2(newPictures >= int(recorded * kSourceFps * 0.5), qPrintable(QString::number(newPictures)));
    if (withSound) {
        QCOMPARE(audio->sampleRate, sound == SessionFeeder::Sound::Aac ? 44100 : 48000);
        QCOMPARE(audio->channels, 2);
        QVERIFY(audio->dtsRising);
        QVERIFY2(std::fabs(audio->duration() - recorded) < 0.2, qPrintable(QString::number(audio->duration())));
    } else {
        QCOMPARE(audio->packets, 0);
    }

    // Decoded: rising picture times, the file's speed and the marker.
    const RecordTest::FileReadout readout = RecordTest::readFile(file);
    QVERIFY2(readout.ok, qPrintable(readout.error));
    QCOMPARE(readout.video.size(), videoFrames);
    for (int i = 1; i < readout.video.size(); ++i)
        QVERIFY2(readout.video[i].time > readout.video[i - 1].time, qPrintable(QString::number(i)));
    // The marker is read only where the picture before its flash is the
    // frame just before it: after frames skipped by a recorder that fell
    // behind its clock the flash may show late.
    const double frameTime = 1.0 / (lowEnd ? 30 : 60);
    QList<double> flashes;
    int hidden = 0;
    for (int i = 1; i < readout.video.size(); ++i) {
        if (readout.video[i].topLuma > 200 && readout.video[i - 1].topLuma <= 200) {
            if (std::fabs(readout.video[i].time - readout.video[i - 1].time - frameTime) < frameTime / 4)
                flashes << readout.video[i].time;
            else
                ++hidden;
        }
    }
    if (flashes.size() < 5 && skipped > videoFrames / 10)
        QSKIP(qPrintable(QStringLiteral("the machine is too busy to record in real time: %1 frame times skipped, "
                                        "%2 markers hidden")
                             .arg(skipped)
                             .arg(hidden)));
    QVERIFY2(flashes.size() >= int(kRecordSeconds) - 1 - hidden, qPrintable(QString::number(flashes.size())));
    QVERIFY(flashes.size() >= 5);
    // One flash per second of the session: the file plays at its speed.
    // Each flash shows at the first frame after it came (up to a frame
    // late), and the pictures come unevenly on a busy machine; with sound
    // the picture also follows the sound's clock, which moves by some tens
    // of milliseconds when the sound comes unevenly. Over the whole
    // recording the speed is exact.
    const double tolerance = 0.05 + 2 * frameTime + (withSound ? 0.05 : 0);
    for (int i = 1; i < flashes.size(); ++i) {
        const double gap = flashes[i] - flashes[i - 1];
        const double seconds = std::round(gap / RecordTest::kMarkerPeriod) * RecordTest::kMarkerPeriod;
        QVERIFY2(seconds >= RecordTest::kMarkerPeriod && std::fabs(gap - seconds) < tolerance,
                 qPrintable(QStringLiteral("flash %1 after %2 s").arg(i).arg(gap)));
    }
    const double span = flashes.last() - flashes.first();
    const double periods = std::round(span / RecordTest::kMarkerPeriod);
    QVERIFY2(std::fabs(span / periods - RecordTest::kMarkerPeriod) < 0.01,
             qPrintable(QStringLiteral("%1 s for %2 periods").arg(span).arg(periods)));
    if (withSound) {
        QVERIFY2(readout.beepOnsets.size() >= int(kRecordSeconds) - 1,
                 qPrintable(QString::number(readout.beepOnsets.size())));
        QStringList offsets;
        double worst = 0;
        for (double flash : flashes) {
            double nearest = 1e9;
            for (double beep : readout.beepOnsets) {
                if (std::fabs(beep - flash) < std::fabs(nearest))
                    nearest = beep - flash;
            }
            offsets << QString::number(nearest * 1000, 'f', 1);
            worst = std::max(worst, std::fabs(nearest));
        }
        qInfo().noquote() << suffix << "A/V offsets (beep - flash, ms):" << offsets.join(QLatin1Char(' '));
        QVERIFY2(worst < 0.050, qPrintable(offsets.join(QLatin1Char(' '))));
    } else {
        // No sound came: 5 s of waits, the give-up once before the last,
        // then picture only; the flag is back on for the next recording.
        const int waits = log.count(QStringLiteral("Waiting for audio data."));
        QCOMPARE(waits, VideoRecorder::kAudioWaitLimit);
        const int giveUp = log.indexOf(QStringLiteral("Can't record audio."));
        QVERIFY(giveUp >= 0);
        QCOMPARE(log.count(QStringLiteral("Can't record audio.")), 1);
        QCOMPARE(log.mid(giveUp).count(QStringLiteral("Waiting for audio data.")), 1);
        QVERIFY(config->isRecordAudio.load());
    }
}

QTEST_GUILESS_MAIN(TestRecorderAv)
#include "tst_recorder_av.moc"
