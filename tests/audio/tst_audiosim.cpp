// The audio socket fed by the phone simulator: the fake phone sends its
// sound fixtures in real time on the audio connection of a forward-road
// session, and what reaches the recorder queue and the sound output must be
// that sound.

#include "AudioFixture.h"
#include "AudioSocket.h"
#include "AudioTestSupport.h"
#include "FakePhone.h"
#include "FakePhoneConfig.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <memory>

extern "C" {
#include <libavutil/mem.h>
}

// Lets the enum travel through addColumn() and QFETCH.
Q_DECLARE_METATYPE(FakePhoneConfig::Audio)

namespace {

constexpr int kChunk = AudioSocket::kChunkSize;

// Measures each whole chunk by itself and takes the median, so a few disturbed chunks cannot shift
// the result as they would an average. Returns 0 when nothing is left after the skipped chunks,
// which fails the caller's tone check.
double medianChunkHz(const QByteArray& pcm, int rate, int skipChunks)
{
    QVector<double> hz;
    for (int at = skipChunks * kChunk; at + kChunk <= pcm.size(); at += kChunk)
        hz.append(AudioTest::zeroCrossingHz(pcm.mid(at, kChunk), rate));
    if (hz.isEmpty())
        return 0;
    std::sort(hz.begin(), hz.end());
    return hz[hz.size() / 2];
}

} // namespace

class TestAudioSim : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the tests, since Qt derives the standard settings and data paths from the
    // application name.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio")); }
    void phoneSound_data();
    void phoneSound();
};

// 40 chunks of 1024 frames are about 0.85 s at 48 kHz, and 60 are about 1.4 s at 44.1 kHz. The
// phone sends in real time, so larger counts lengthen the test.
void TestAudioSim::phoneSound_data()
{
    QTest::addColumn<FakePhoneConfig::Audio>("audio");
    QTest::addColumn<int>("chunks");
    QTest::newRow("raw PCM, quick mode") << FakePhoneConfig::Audio::Pcm << 40;
    QTest::newRow("ADTS AAC") << FakePhoneConfig::Audio::Aac << 60;
}

void TestAudioSim::phoneSound()
{
    QFETCH(FakePhoneConfig::Audio, audio);
    QFETCH(int, chunks);
    const bool quick = audio == FakePhoneConfig::Audio::Pcm;
    SettingConfig* config = SettingConfig::getInstance();
    // The socket's mode has to match what the phone is set to send; both follow from `audio`.
    config->isSupportAudioQuickMode = quick;
    config->isRecording = true;
    config->isRecordAudio = true;
    config->isAudioMute = false;

    FakePhoneConfig c;
    c.port = TestSupport::freeLocalPort();
    c.road = FakePhoneConfig::Road::Forward;
    c.sendVideo = false;
    c.heartbeatMs = 0;
    c.audio = audio;
    FakePhone phone(c);
    QVERIFY2(phone.start(), qPrintable(phone.errorString()));

    // The PC connects video, audio and control, in this order.
    QTcpSocket video;
    video.connectToHost(QHostAddress::LocalHost, c.port);
    QVERIFY(video.waitForConnected(5000));
    // The test keeps its own share of the backend, to read what was played while the socket writes
    // to it.
    auto backend = std::make_shared<CaptureAudioBackend>();
    auto sound = std::make_unique<AudioSocket>(nullptr, backend);
    sound->connectToHost(QHostAddress::LocalHost, c.port);
    QVERIFY(sound->waitForConnected(5000));
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, c.port);
    QVERIFY(control.waitForConnected(5000));
    QVERIFY(phone.waitForSession());

    QByteArray recorded;
    int items = 0;
    QVERIFY(FakePhone::waitUntil([&] {
        // Video and control are read and thrown away so that their data does not pile up.
        video.readAll();
        control.readAll();
        while (AudioSocket::PcmItem* item = sound->takeRecordAudio()) {
            if (item->size != kChunk)
                qWarning() << "record item of" << item->size << "bytes";
            recorded.append(item->data, item->size);
            ++items;
            // Taking an item hands over ownership of two allocations: the samples go back through
            // av_free(), the item through delete.
            av_free(item->data);
            delete item;
        }
        return items >= chunks;
    }, 15000));
    QCOMPARE(recorded.size(), items * kChunk);

    AudioFixture fixture;
    if (quick) {
        QVERIFY(fixture.load(AudioFixture::Format::Pcm, AudioFixture::defaultPath(AudioFixture::Format::Pcm)));
        // The phone loops its fixture; the chunks must be that stream, sample
        // for sample.
        QByteArray sent;
        // Repeats the fixture until it covers the recording, then cuts it to the same length. The
        // comparison therefore expects the first recorded chunk to be the start of the fixture.
        while (sent.size() < recorded.size())
            sent += fixture.pcm();
        sent.truncate(recorded.size());
        QCOMPARE(QCryptographicHash::hash(recorded, QCryptographicHash::Sha256).toHex(),
                 QCryptographicHash::hash(sent, QCryptographicHash::Sha256).toHex());
        QCOMPARE(backend->openedRates().last(), 48000);
    } else {
        // Leaves out the first two chunks, where the codec is still starting up. The 2% tolerance
        // accepts about 431 to 449 Hz.
        const double hz = medianChunkHz(recorded, 44100, 2);
        QVERIFY2(qAbs(hz - 440) < 440 * 0.02, qPrintable(QString::number(hz)));
        QCOMPARE(backend->openedRates().last(), 44100);
    }

    // What was played is the same sound: whole recorded chunks, in order.
    QVERIFY(FakePhone::waitUntil([&] { return !backend->played().isEmpty(); }, 5000));
    // Works on one snapshot, because playing may still go on.
    const QByteArray played = backend->played();
    QHash<QByteArray, int> index;
    for (int i = 0; i < recorded.size(); i += kChunk)
        index.insert(recorded.mid(i, kChunk), i / kChunk);
    int last = -1;
    for (int i = 0; i + kChunk <= played.size(); i += kChunk) {
        // The default is -2 because 0 and up are real positions and -1 is the starting value of
        // `last`.
        const int at = index.value(played.mid(i, kChunk), -2);
        if (at == -2)
            continue; // played after the last record was taken
        // Gaps are allowed, as the consume side may drop chunks to catch up; a repeat or a step
        // back is not.
        QVERIFY2(at > last, qPrintable(QStringLiteral("played chunk %1 out of order").arg(i / kChunk)));
        last = at;
    }
    // At least one played chunk must have matched, otherwise skipping all of them would pass.
    QVERIFY(last >= 0);

    // The PC ends the session.
    sound.reset();
    QVERIFY(phone.waitForSessionEnd());
}

QTEST_GUILESS_MAIN(TestAudioSim)
#include "tst_audiosim.moc"
