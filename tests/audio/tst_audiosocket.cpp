// The audio socket end to end over a loopback TCP connection: the "phone"
// writes raw PCM or ADTS AAC in arbitrary segment sizes, and the test checks
// what reaches the record queue and the sound output (a capturing fake).

#include "AudioSocket.h"
#include "AudioTestSupport.h"
#include "QtAudioOutputBackend.h"
#include "SettingConfig.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QPointer>
#include <QtTest>

#include <memory>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

constexpr int kChunk = AudioSocket::kChunkSize;

struct Link
{
    std::shared_ptr<CaptureAudioBackend> backend = std::make_shared<CaptureAudioBackend>();
    std::unique_ptr<QTcpServer> server = std::make_unique<QTcpServer>();
    AudioSocket* audio = nullptr;
    QTcpSocket* phone = nullptr;
    QByteArray recorded;
    int recordItems = 0;
    bool recordSizesOk = true;

    ~Link() { delete audio; }

    bool open(bool platformOutput = false)
    {
        if (!server->listen(QHostAddress::LocalHost))
            return false;
        audio = new AudioSocket(nullptr, platformOutput ? nullptr : backend);
        audio->connectToHost(QHostAddress::LocalHost, server->serverPort());
        if (!server->waitForNewConnection(5000) || !audio->waitForConnected(5000))
            return false;
        phone = server->nextPendingConnection();
        return phone != nullptr;
    }

    // Writes `data` in segments of 1..maxSegment bytes (odd ones only when
    // asked), letting the receiving side read between them.
    void send(const QByteArray& data, quint32 seed, int maxSegment = 3000, bool oddOnly = false)
    {
        QRandomGenerator random(seed);
        int at = 0;
        int n = 0;
        while (at < data.size()) {
            int size = maxSegment <= 1 ? 1 : 1 + int(random.bounded(quint32(maxSegment)));
            if (oddOnly && size % 2 == 0)
                size -= 1;
            size = std::min(size, int(data.size()) - at);
            phone->write(data.constData() + at, size);
            phone->flush();
            at += size;
            if (++n % 8 == 0)
                QTest::qWait(1);
            else
                QCoreApplication::processEvents();
        }
        phone->flush();
    }

    int collect()
    {
        while (AudioSocket::PcmItem* item = audio->takeRecordAudio()) {
            recordSizesOk = recordSizesOk && item->size == kChunk;
            recorded.append(item->data, item->size);
            ++recordItems;
            av_free(item->data);
            delete item;
        }
        return recordItems;
    }
};

void resetSettings()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->setDebugMode(false);
    config->isSupportAudioQuickMode = true;
    config->isRecording = true;
    config->isRecordAudio = true;
    config->isAudioMute = false;
    config->audioEffectPreset = 0;
    for (auto& gain : config->eqGains)
        gain = 0;
    config->isAudioEffectChanged = false;
}

QByteArray sha(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Every played chunk must be one aligned chunk of the input, in rising order.
QString checkPlayedChunks(const QByteArray& played, const QByteArray& input)
{
    if (played.size() % kChunk)
        return QStringLiteral("played %1 bytes, not whole chunks").arg(played.size());
    QHash<QByteArray, int> index;
    for (int i = 0; i + kChunk <= input.size(); i += kChunk)
        index.insert(input.mid(i, kChunk), i / kChunk);
    int last = -1;
    for (int i = 0; i < played.size(); i += kChunk) {
        const int at = index.value(played.mid(i, kChunk), -1);
        if (at < 0)
            return QStringLiteral("played chunk %1 is not an aligned input chunk").arg(i / kChunk);
        if (at <= last)
            return QStringLiteral("played chunk %1 out of order").arg(i / kChunk);
        last = at;
    }
    return QString();
}

} // namespace

class TestAudioSocket : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void quickModeIsSampleExact_data();
    void quickModeIsSampleExact();
    void quickModeChunking_data();
    void quickModeChunking();
    void aacDecodesTheTone_data();
    void aacDecodesTheTone();
    void damagedAacRecovers_data();
    void damagedAacRecovers();
    void longSilenceIsDropped();
    void backlogStaysBounded_data();
    void backlogStaysBounded();
    void smallDeviceBufferPlaysAll_data();
    void smallDeviceBufferPlaysAll();
    void stopNeverHangs_data();
    void stopNeverHangs();
    void quittingIsPerSocket();
    void recordAndMuteSwitches_data();
    void recordAndMuteSwitches();
    void recordQueueIsBounded();
    void equalizerShapesQuickMode();
    void debugDumpHoldsRawBytes();
    void debugDumpIsBounded();
    void platformOutput_data();
    void platformOutput();
    void socketOnItsOwnThread_data();
    void socketOnItsOwnThread();

private:
    QByteArray m_aac;
    QList<int> m_aacFrames;
};

void TestAudioSocket::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QString error;
    m_aac = AudioTest::runFfmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100", "-ac", "2", "-t", "2",
                                  "-c:a", "aac", "-b:a", "128k", "-f", "adts", "-"},
                                 &error);
    QVERIFY2(!m_aac.isEmpty(), qPrintable(error));
    m_aacFrames = AudioTest::adtsFrameOffsets(m_aac);
    QVERIFY(m_aacFrames.size() > 80);
}

void TestAudioSocket::init()
{
    resetSettings();
}

void TestAudioSocket::quickModeIsSampleExact_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxSegment");
    QTest::addColumn<bool>("oddOnly");
    QTest::newRow("random segments") << 1u << 3000 << false;
    QTest::newRow("odd segments only") << 2u << 3000 << true;
    QTest::newRow("small segments") << 3u << 61 << false;
    QTest::newRow("one write") << 4u << 1000000 << false;
}

void TestAudioSocket::quickModeIsSampleExact()
{
    QFETCH(quint32, seed);
    QFETCH(int, maxSegment);
    QFETCH(bool, oddOnly);
    // 2 s at 48 kHz: 384000 bytes = 93 chunks and 3072 bytes.
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 96000);
    Link link;
    QVERIFY(link.open());
    link.send(input, seed, maxSegment, oddOnly);
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 93, 10000);
    QVERIFY(link.recordSizesOk);
    QCOMPARE(sha(link.recorded), sha(input.left(93 * kChunk)));
    QTRY_COMPARE(link.audio->bytesAvailable(), qint64(3072));
    QTRY_COMPARE(link.audio->waitingPlayItems(), 0);
    const QByteArray played = link.backend->played();
    QVERIFY(!played.isEmpty());
    const QString problem = checkPlayedChunks(played, input);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The output is reopened at the stream's rate on the consume thread, a
    // moment after the first chunks were read.
    QTRY_COMPARE(link.backend->openedRates().value(link.backend->openedRates().size() - 1), 48000);
}

void TestAudioSocket::quickModeChunking_data()
{
    QTest::addColumn<QList<int>>("segments");
    QTest::addColumn<int>("chunks");
    QTest::addColumn<int>("left");
    QTest::newRow("4096") << QList<int>{4096} << 1 << 0;
    QTest::newRow("10000") << QList<int>{10000} << 2 << 1808;
    QTest::newRow("4097 keeps the odd byte") << QList<int>{4097} << 1 << 1;
    QTest::newRow("4097 then 4095") << QList<int>{4097, 4095} << 2 << 0;
    QTest::newRow("1 then 8191") << QList<int>{1, 8191} << 2 << 0;
    QTest::newRow("4095") << QList<int>{4095} << 0 << 4095;
}

void TestAudioSocket::quickModeChunking()
{
    QFETCH(QList<int>, segments);
    QFETCH(int, chunks);
    QFETCH(int, left);
    int total = 0;
    for (int s : segments)
        total += s;
    const QByteArray input = AudioTest::toneWithNoise(1000, 0.5, (total + 3) / 4).left(total);
    Link link;
    QVERIFY(link.open());
    int at = 0;
    for (int s : segments) {
        link.phone->write(input.mid(at, s));
        link.phone->flush();
        at += s;
        // Let this segment arrive on its own before the next one.
        QTRY_COMPARE(link.collect() * kChunk + link.audio->bytesAvailable(), qint64(at));
    }
    QCOMPARE(link.collect(), chunks);
    QCOMPARE(link.audio->bytesAvailable(), qint64(left));
    QCOMPARE(link.recorded, input.left(chunks * kChunk));
}

void TestAudioSocket::aacDecodesTheTone_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("withCrc");
    QTest::addColumn<int>("devices");
    QTest::addColumn<bool>("played");
    QTest::newRow("clean") << QByteArray() << false << 1 << true;
    QTest::newRow("headers with CRC") << QByteArray() << true << 1 << true;
    QTest::newRow("7 bytes of garbage in front") << QByteArray::fromHex("01020304050607") << false << 1 << true;
    QTest::newRow("5 bytes of garbage in front") << QByteArray::fromHex("0A0B0C0D0E") << false << 1 << true;
    QTest::newRow("header-only frame in front") << QByteArray::fromHex("FFF1508000FFFC") << false << 1 << true;
    QTest::newRow("no output device: still recorded") << QByteArray() << false << 0 << false;
}

void TestAudioSocket::aacDecodesTheTone()
{
    QFETCH(QByteArray, prefix);
    QFETCH(bool, withCrc);
    QFETCH(int, devices);
    QFETCH(bool, played);
    SettingConfig::getInstance()->isSupportAudioQuickMode = false;
    QByteArray stream = m_aac;
    if (withCrc) {
        // protection_absent cleared: two CRC bytes after each header, which
        // must not reach the decoder.
        stream.clear();
        for (int i = 0; i < m_aacFrames.size(); ++i) {
            const int end = i + 1 < m_aacFrames.size() ? m_aacFrames[i + 1] : m_aac.size();
            QByteArray frame = m_aac.mid(m_aacFrames[i], end - m_aacFrames[i]);
            const int length = frame.size() + 2;
            frame[1] = char(uchar(frame[1]) & 0xFE);
            frame[3] = char((uchar(frame[3]) & 0xFC) | (length >> 11));
            frame[4] = char((length >> 3) & 0xFF);
            frame[5] = char((uchar(frame[5]) & 0x1F) | ((length & 7) << 5));
            frame.insert(7, QByteArray::fromHex("A5A5"));
            stream += frame;
        }
    }
    Link link;
    link.backend->devices = devices;
    link.backend->openFails = devices == 0;
    QVERIFY(link.open());
    link.send(prefix + stream, 7);
    // One chunk of 1024 stereo samples per AAC frame.
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), m_aacFrames.size(), 10000);
    QVERIFY(link.recordSizesOk);
    QCOMPARE(link.audio->bytesAvailable(), qint64(0));
    const double hz = AudioTest::zeroCrossingHz(link.recorded.mid(4 * kChunk), 44100);
    QVERIFY2(qAbs(hz - 440) < 440 * 0.02, qPrintable(QString::number(hz)));
    // The output is reopened at the stream's rate on the consume thread, a
    // moment after the first chunks were read.
    QTRY_COMPARE(link.backend->openedRates().value(link.backend->openedRates().size() - 1), 44100);
    if (played) {
        QTRY_VERIFY(!link.backend->played().isEmpty());
        QTRY_COMPARE(link.audio->waitingPlayItems(), 0);
        // What is played is the decoded stream (less the catch-up drops).
        const QString problem = checkPlayedChunks(link.backend->played(), link.recorded);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        // Chunks queued before the consume thread found the output missing
        // are dropped there, never played.
        QTRY_COMPARE_WITH_TIMEOUT(link.audio->waitingPlayItems(), 0, 10000);
        QVERIFY(link.backend->played().isEmpty());
    }
}

void TestAudioSocket::damagedAacRecovers_data()
{
    // What is sent, how many chunks must at least come out, and whether the
    // phone closes the connection at the end.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<bool>("closeAtEnd");
    const int frames = m_aacFrames.size();

    const int cut = m_aacFrames[40] + 100;
    QTest::newRow("closed mid-frame") << m_aac.left(cut) << 40 << true;
    QTest::newRow("closed mid-header") << m_aac.left(m_aacFrames[40] + 3) << 40 << true;

    QByteArray garbage(20000, '\0');
    QRandomGenerator random(99);
    for (char& c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("garbage in front") << garbage + m_aac << frames - 10 << false;
    QTest::newRow("garbage in the middle")
        << m_aac.left(m_aacFrames[30]) + garbage + m_aac.mid(m_aacFrames[30]) << frames - 10 << false;

    // The first header claims 2000 bytes: the frames it swallows are lost,
    // the stream after it must come back.
    QByteArray lying = m_aac;
    const int length = 2000;
    lying[3] = char((uchar(lying[3]) & 0xFC) | (length >> 11));
    lying[4] = char((length >> 3) & 0xFF);
    lying[5] = char((uchar(lying[5]) & 0x1F) | ((length & 7) << 5));
    int swallowed = 0;
    while (swallowed < frames && m_aacFrames[swallowed] < length)
        ++swallowed;
    QTest::newRow("frame length lies (too long)") << lying << frames - swallowed - 8 << false;

    QByteArray shorter = m_aac;
    const int shortLength = 100;
    shorter[3] = char((uchar(shorter[3]) & 0xFC) | (shortLength >> 11));
    shorter[4] = char((shortLength >> 3) & 0xFF);
    shorter[5] = char((uchar(shorter[5]) & 0x1F) | ((shortLength & 7) << 5));
    QTest::newRow("frame length lies (too short)") << shorter << frames - 10 << false;
}

void TestAudioSocket::damagedAacRecovers()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, atLeast);
    QFETCH(bool, closeAtEnd);
    SettingConfig::getInstance()->isSupportAudioQuickMode = false;
    Link link;
    QVERIFY(link.open());
    link.send(stream, 11);
    if (closeAtEnd) {
        link.phone->disconnectFromHost();
        QTRY_VERIFY(link.audio->isQuitting());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(link.collect() >= atLeast,
                              qPrintable(QStringLiteral("%1 chunks").arg(link.collect())), 10000);
    QVERIFY(link.recordSizesOk);
    if (!closeAtEnd) {
        // The tone is still a 440 Hz tone once the stream is back.
        const double hz = AudioTest::zeroCrossingHz(link.recorded.right(40 * kChunk), 44100);
        QVERIFY2(qAbs(hz - 440) < 440 * 0.02, qPrintable(QString::number(hz)));
    }
    QVERIFY(link.collect() <= m_aacFrames.size() + 20);
}

void TestAudioSocket::longSilenceIsDropped()
{
    Link link;
    link.backend->holdWrites = true; // the first chunk stays "playing"
    QVERIFY(link.open());
    // 200 silent chunks at once: from the 89th in a row on, with 3 or more
    // waiting, they are neither played nor recorded.
    link.send(QByteArray(200 * kChunk, '\0'), 1, 1 << 20);
    // A loud chunk ends the run; the silence after it is kept again.
    const QByteArray loud = AudioTest::toneWithNoise(440, 0.5, 1024);
    link.send(loud + QByteArray(5 * kChunk, '\0'), 2, 1 << 20);
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 88 + 6, 10000);
    QCOMPARE(link.recorded.mid(88 * kChunk, kChunk), loud);
    QCOMPARE(link.audio->bytesAvailable(), qint64(0));
    link.backend->holdWrites = false;
}

void TestAudioSocket::backlogStaysBounded_data()
{
    QTest::addColumn<int>("period");
    QTest::newRow("period 4096") << 4096;
    QTest::newRow("period 0") << 0;
}

void TestAudioSocket::backlogStaysBounded()
{
    QFETCH(int, period);
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 300 * 1024);
    Link link;
    link.backend->period = period;
    link.backend->stalled = true; // a device that takes no data
    QVERIFY(link.open());
    link.send(input, 5, 1 << 20);
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 300, 10000);
    // The stalled output is given up on and reopened with only the newest
    // chunks kept.
    QTRY_VERIFY_WITH_TIMEOUT(link.audio->waitingPlayItems() <= 2, 10000);
    QVERIFY(link.backend->openCount() >= 2);
    link.backend->stalled = false;
    const QByteArray more = AudioTest::toneWithNoise(1000, 0.5, 20 * 1024);
    link.send(more, 6);
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 320, 10000);
    QTRY_VERIFY(!link.backend->played().isEmpty());
    QTRY_COMPARE(link.audio->waitingPlayItems(), 0);
    const QString problem = checkPlayedChunks(link.backend->played(), input + more);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestAudioSocket::smallDeviceBufferPlaysAll_data()
{
    // Devices whose free space never reaches a whole chunk.
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("freeBytes");
    QTest::newRow("no period size, 1000 bytes free") << 0 << 1000;
    QTest::newRow("no period size, 3 bytes free") << -1 << 3;
    QTest::newRow("period 1024, 1500 bytes free") << 1024 << 1500;
}

void TestAudioSocket::smallDeviceBufferPlaysAll()
{
    QFETCH(int, period);
    QFETCH(int, freeBytes);
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 20 * 1024);
    Link link;
    link.backend->period = period;
    link.backend->freeBytes = freeBytes;
    QVERIFY(link.open());
    link.send(input, 15);
    QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 20, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(link.audio->waitingPlayItems(), 0, 10000);
    // The chunks are played whole (less catch-up drops), never given up on.
    // (The last one taken may still be on its way out.)
    QTRY_VERIFY(link.backend->played().size() >= kChunk && link.backend->played().size() % kChunk == 0);
    const QString problem = checkPlayedChunks(link.backend->played(), input);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(link.backend->openCount(), 1);
}

void TestAudioSocket::stopNeverHangs_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("viaCloseConnect");
    QTest::newRow("stalled output, devices present") << true << 1 << 4096 << false;
    QTest::newRow("stalled output, no devices") << true << 0 << 4096 << false;
    QTest::newRow("stalled output, period 0") << true << 1 << 0 << false;
    QTest::newRow("closeConnect while stalled") << true << 1 << 4096 << true;
    QTest::newRow("closeConnect while playing") << false << 1 << 4096 << true;
}

void TestAudioSocket::stopNeverHangs()
{
    QFETCH(bool, stalled);
    QFETCH(int, devices);
    QFETCH(int, period);
    QFETCH(bool, viaCloseConnect);
    Link link;
    link.backend->stalled = stalled;
    link.backend->devices = devices;
    link.backend->period = period;
    QVERIFY(link.open());
    link.send(AudioTest::toneWithNoise(440, 0.5, 50 * 1024), 3, 1 << 20);
    QTRY_VERIFY(link.collect() > 10);
    if (viaCloseConnect) {
        QPointer<AudioSocket> watch(link.audio);
        link.audio->closeConnect();
        QVERIFY(link.audio->isQuitting());
        QTRY_VERIFY(watch.isNull());
        link.audio = nullptr;
    } else {
        delete link.audio;
        link.audio = nullptr;
    }
    // The phone side sees the connection end.
    QTRY_COMPARE(link.phone->state(), QAbstractSocket::UnconnectedState);
}

void TestAudioSocket::quittingIsPerSocket()
{
    Link first;
    Link second;
    QVERIFY(first.open());
    QVERIFY(second.open());
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 10 * 1024);
    first.audio->quitNotify();
    QVERIFY(first.audio->isQuitting());
    QVERIFY(!second.audio->isQuitting());
    first.send(input, 1);
    second.send(input, 2);
    QTRY_COMPARE(second.collect(), 10);
    QTRY_VERIFY(!second.backend->played().isEmpty());
    // The quit socket ignores what still arrives.
    QCOMPARE(first.collect(), 0);
    QVERIFY(first.backend->played().isEmpty());
    // A third socket made after the first one ended does not revive it, and
    // deleting the first leaves the others working.
    Link third;
    QVERIFY(third.open());
    delete first.audio;
    first.audio = nullptr;
    third.send(input, 3);
    second.send(input, 4);
    QTRY_COMPARE(third.collect(), 10);
    QTRY_COMPARE(second.collect(), 20);
}

void TestAudioSocket::recordAndMuteSwitches_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("recordAudio");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("played");
    QTest::newRow("recording with sound") << true << true << false << 12 << true;
    QTest::newRow("recording without sound") << true << false << false << 0 << true;
    QTest::newRow("not recording") << false << true << false << 0 << true;
    QTest::newRow("muted, still recorded") << true << true << true << 12 << false;
}

void TestAudioSocket::recordAndMuteSwitches()
{
    QFETCH(bool, recording);
    QFETCH(bool, recordAudio);
    QFETCH(bool, mute);
    QFETCH(int, records);
    QFETCH(bool, played);
    SettingConfig* config = SettingConfig::getInstance();
    config->isRecording = recording;
    config->isRecordAudio = recordAudio;
    config->isAudioMute = mute;
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 12 * 1024);
    Link link;
    QVERIFY(link.open());
    // A marker chunk after the input: once it has been read, so has the input.
    link.send(input + QByteArray(100, 'x'), 9);
    QTRY_COMPARE(link.audio->bytesAvailable(), qint64(100));
    QTRY_COMPARE(link.audio->waitingPlayItems(), 0);
    QCOMPARE(link.collect(), records);
    if (played)
        QTRY_VERIFY(!link.backend->played().isEmpty());
    else
        QVERIFY(link.backend->played().isEmpty());
    config->isRecording = false;
    QVERIFY(link.audio->takeRecordAudio() == nullptr);
}

void TestAudioSocket::recordQueueIsBounded()
{
    // A recorder that never takes its sound: the queue keeps the newest
    // minute or so, in order, and stops growing.
    const int extra = 50;
    const int chunks = AudioSocket::kMaxRecordItems + extra;
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, chunks * 1024);
    Link link;
    QVERIFY(link.open());
    link.send(input + QByteArray(100, 'x'), 13, 1 << 20);
    QTRY_COMPARE_WITH_TIMEOUT(link.audio->bytesAvailable(), qint64(100), 30000);
    QCOMPARE(link.collect(), AudioSocket::kMaxRecordItems);
    QVERIFY(link.recordSizesOk);
    QCOMPARE(sha(link.recorded), sha(input.mid(extra * kChunk)));
    // Taking makes room again: what comes next is queued whole.
    // (The 100 marker bytes still buffered lead the next chunk.)
    const QByteArray more = AudioTest::toneWithNoise(1000, 0.5, 3 * 1024).left(3 * kChunk - 100);
    link.send(more, 14);
    QTRY_COMPARE(link.collect(), AudioSocket::kMaxRecordItems + 3);
    QCOMPARE(link.recorded.right(3 * kChunk), QByteArray(100, 'x') + more);
}

void TestAudioSocket::equalizerShapesQuickMode()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->audioEffectPreset = 1;
    config->isAudioEffectChanged = true;
    const QByteArray input = AudioTest::stereoSine(4000, 0.1, 40 * 1024);
    Link link;
    QVERIFY(link.open());
    link.send(input, 8);
    QTRY_COMPARE(link.collect(), 40);
    QVERIFY(!config->isAudioEffectChanged);
    const int from = 24 * kChunk;
    const double db = 20 * std::log10(AudioTest::rms(link.recorded.constData() + from, link.recorded.size() - from, 0)
                                      / AudioTest::rms(input.constData() + from, input.size() - from, 0));
    QVERIFY2(db > 10 && db < 13, qPrintable(QString::number(db)));
    // Back to flat: the next chunks pass unchanged.
    config->audioEffectPreset = 0;
    config->isAudioEffectChanged = true;
    const QByteArray plain = AudioTest::toneWithNoise(440, 0.5, 5 * 1024);
    link.send(plain, 9);
    QTRY_COMPARE(link.collect(), 45);
    QCOMPARE(link.recorded.right(5 * kChunk), plain);
}

void TestAudioSocket::debugDumpHoldsRawBytes()
{
    SettingConfig::getInstance()->setDebugMode(true);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + QStringLiteral("/tcpaudio.pcm");
    QFile::remove(path);
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 10 * 1024 + 25);
    {
        Link link;
        QVERIFY(link.open());
        link.send(input, 10);
        QTRY_COMPARE(link.collect(), 10);
    }
    SettingConfig::getInstance()->setDebugMode(false);
    QFile dump(path);
    QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(sha(dump.readAll()), sha(input.left(10 * kChunk)));
}

void TestAudioSocket::debugDumpIsBounded()
{
    SettingConfig::getInstance()->setDebugMode(true);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + QStringLiteral("/tcpaudio.pcm");
    QFile::remove(path);
    const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 10 * 1024);
    {
        Link link;
        QVERIFY(link.open());
        link.audio->setMaxDumpBytes(3 * kChunk + 100);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sound dump reached"));
        link.send(input, 10);
        // Playback goes on after the dump stops.
        QTRY_COMPARE(link.collect(), 10);
    }
    SettingConfig::getInstance()->setDebugMode(false);
    QFile dump(path);
    QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(sha(dump.readAll()), sha(input.left(3 * kChunk)));
}

void TestAudioSocket::platformOutput_data()
{
    QTest::addColumn<bool>("quick");
    QTest::newRow("raw PCM") << true;
    QTest::newRow("ADTS AAC") << false;
}

void TestAudioSocket::platformOutput()
{
    // The real output, whatever this machine has (often no device at all):
    // the stream is still cut, decoded and recorded, and stopping never hangs.
    QFETCH(bool, quick);
    SettingConfig::getInstance()->isSupportAudioQuickMode = quick;
    qInfo() << "audio output devices:"
            << QtAudioOutputBackend().availableDeviceCount();
    Link link;
    QVERIFY(link.open(true));
    if (quick) {
        const QByteArray input = AudioTest::toneWithNoise(440, 0.5, 30 * 1024);
        link.send(input, 12);
        QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 30, 10000);
        QCOMPARE(link.recorded, input);
    } else {
        link.send(m_aac, 12);
        QTRY_COMPARE_WITH_TIMEOUT(link.collect(), m_aacFrames.size(), 10000);
    }
    delete link.audio;
    link.audio = nullptr;
}

void TestAudioSocket::socketOnItsOwnThread_data()
{
    QTest::addColumn<bool>("quickMode");
    QTest::newRow("raw PCM") << true;
    QTest::newRow("AAC") << false;
}

// In a session the sound connection lives on a thread of its own ("audio"),
// as the listener gives it one: reading, decoding, recording and playing all
// work from there, and closing it ends the socket on that thread.
void TestAudioSocket::socketOnItsOwnThread()
{
    QFETCH(bool, quickMode);
    SettingConfig::getInstance()->isSupportAudioQuickMode = quickMode;
    Link link;
    QVERIFY(link.open());
    QThread audioThread;
    audioThread.setObjectName("audio");
    audioThread.start();
    link.audio->moveToThread(&audioThread);
    QPointer<AudioSocket> watch(link.audio);

    const QByteArray input = quickMode ? AudioTest::toneWithNoise(440, 0.5, 48000) : m_aac;
    link.send(input, 11);
    if (quickMode) {
        // 1 s at 48 kHz: 46 whole chunks and 3584 bytes left over.
        QTRY_COMPARE_WITH_TIMEOUT(link.collect(), 46, 10000);
        QCOMPARE(sha(link.recorded), sha(input.left(46 * kChunk)));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(link.collect(), m_aacFrames.size(), 10000);
        const double hz = AudioTest::zeroCrossingHz(link.recorded.mid(4 * kChunk), 44100);
        QVERIFY2(qAbs(hz - 440) < 440 * 0.02, qPrintable(QString::number(hz)));
    }
    QVERIFY(link.recordSizesOk);
    QTRY_VERIFY(!link.backend->played().isEmpty());

    QMetaObject::invokeMethod(link.audio, &AudioSocket::closeConnect, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 5000);
    link.audio = nullptr;
    QTRY_COMPARE(link.phone->state(), QAbstractSocket::UnconnectedState);
    audioThread.quit();
    QVERIFY(audioThread.wait(5000));
}

QTEST_GUILESS_MAIN(TestAudioSocket)
#include "tst_audiosocket.moc"
