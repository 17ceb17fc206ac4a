// Figures of the audio road: CPU time of AAC decoding and of the equalizer
// per second of sound, and the delay from the phone's write to the sound
// output's write over a loopback connection (quick mode, real-time pace).
// Usage: bench_audiodecode <adts file made by run.sh>

#include "AacDecoder.h"
#include "AudioFilterUtil.h"
#include "AudioOutputSink.h"
#include "AudioSocket.h"
#include "SettingConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

// Three measurements run one after another on the main thread: the decoder over payloads cut from
// the ADTS file, the equalizer over one repeated chunk, then a paced socket test. In the last,
// main stamps each chunk with g_clock before writing it, the AudioSocket under test carries it,
// and the sink reads the stamp back and stores the difference in the backend. Stamp and arrival
// must come from this one clock, so it is started before anything else is measured.
QElapsedTimer g_clock;

// Notes when each chunk reaches the output: the first 8 bytes of every
// chunk carry the time it was written by the phone side.
class TimingBackend : public AudioOutputBackend
{
public:
    class Sink : public AudioOutputSink
    {
    public:
        explicit Sink(TimingBackend* owner) : m_owner(owner) {}
        bool open(int) override { return true; }
        int periodSize() const override { return 4096; }
        // Reports 1 MiB free whatever was written, so the output never looks full and adds no
        // waiting of its own.
        int bytesFree() const override { return 1 << 20; }
        qint64 write(const char* data, qint64 len) override
        {
            // The time is read before taking the lock, so waiting for the mutex does not count as
            // audio delay.
            const qint64 now = g_clock.nsecsElapsed();
            std::lock_guard<std::mutex> lock(m_owner->lock);
            m_owner->delaysUs.push_back(double(now - qFromLittleEndian<qint64>(data)) / 1000.0);
            return len;
        }

    private:
        TimingBackend* m_owner;
    };
    int availableDeviceCount() const override { return 1; }
    // Each sink keeps a plain pointer to this backend, so the backend must outlive it.
    std::unique_ptr<AudioOutputSink> createSink() override { return std::make_unique<Sink>(this); }
    std::mutex lock;
    std::vector<double> delaysUs;
};

// Walks the stream header by header and strips the 7 header bytes: a frame length of 207 gives a
// 200-byte payload. A length below 7 or a frame cut off by the end of the file ends the walk,
// keeping what was found so far.
QList<QByteArray> adtsPayloads(const QByteArray& stream)
{
    QList<QByteArray> out;
    const uchar* b = reinterpret_cast<const uchar*>(stream.constData());
    int at = 0;
    while (at + 7 <= stream.size()) {
        const int length = AudioSocket::getAdtsFrameLength(b + at);
        if (length < 7 || at + length > stream.size())
            break;
        out.append(stream.mid(at + 7, length - 7));
        at += length;
    }
    return out;
}

// Takes the value at the nearest rank of a sorted copy: for 200 values, p = 0.99 gives 0.99 * 199
// + 0.5 = 197.51, so index 197. Empty input gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_clock.start();
    if (argc < 2) {
        fprintf(stderr, "usage: bench_audiodecode <file.aac>\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QList<QByteArray> payloads = adtsPayloads(file.readAll());
    // An AAC frame holds 1024 samples per channel, so 441 frames are 10.24 s.
    const double seconds = payloads.size() * 1024.0 / 44100.0;

    // AAC decoding with conversion to s16 stereo.
    const int rounds = 10;
    QElapsedTimer timer;
    timer.start();
    qint64 samples = 0;
    for (int r = 0; r < rounds; ++r) {
        AacDecoder decoder;
        decoder.open(44100);
        for (const QByteArray& p : payloads) {
            if (!decoder.send(reinterpret_cast<const uint8_t*>(p.constData()), p.size()))
                continue;
            int size = 0;
            // One packet may yield several buffers or none; each belongs to the caller and is
            // released with av_free.
            while (uint8_t* out = decoder.receive(&size)) {
                samples += size / 4;
                av_free(out);
            }
        }
    }
    const double decodeMsPerSecond = timer.nsecsElapsed() / 1e6 / (rounds * seconds);
    printf("aac decode: %d frames (%.2f s) x %d, %.3f ms per second of sound (wall time, one thread: %.4f %% of a core)\n",
           int(payloads.size()), seconds, rounds, decodeMsPerSecond, decodeMsPerSecond / 10.0);

    // Equalizer (preset 1) on 48 kHz stereo chunks.
    const int chunks = 2000;
    std::vector<char> chunk(4096);
    for (int i = 0; i < 1024; ++i) {
        // 4000 Hz at 48 kHz repeats every 12 samples; 1024 stereo samples of 4 bytes fill the
        // 4096-byte chunk.
        const qint16 v = qint16(3000 * std::sin(2 * M_PI * 4000 * i / 48000.0));
        qToLittleEndian(v, chunk.data() + i * 4);
        qToLittleEndian(v, chunk.data() + i * 4 + 2);
    }
    const float flat[10] = {};
    AudioFilterUtil filter;
    filter.init(AudioFilterUtil::describe(1, flat));
    timer.restart();
    for (int i = 0; i < chunks; ++i)
        filter.processPcmData(chunk.data(), 4096);
    const double eqMsPerSecond = timer.nsecsElapsed() / 1e6 / (chunks * 1024 / 48000.0);
    printf("equalizer preset 1: %.3f ms per second of sound (wall time, one thread)\n", eqMsPerSecond);

    // Phone write -> output write, quick mode at real-time pace.
    SettingConfig::getInstance()->isSupportAudioQuickMode = true;
    SettingConfig::getInstance()->isRecording = false;
    auto backend = std::make_shared<TimingBackend>();
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    AudioSocket socket(nullptr, backend);
    socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!server.waitForNewConnection(5000) || !socket.waitForConnected(5000))
        return 1;
    QTcpSocket* phone = server.nextPendingConnection();
    const int paced = 200;
    QElapsedTimer pace;
    pace.start();
    // Chunk i is due at i * 1024 / 48000 s, so chunk 1 goes out after 21.3 ms and the last after
    // about 4.2 s.
    for (int i = 0; i < paced; ++i) {
        while (pace.nsecsElapsed() < qint64(i) * 1024 * 1000000000LL / 48000)
            app.processEvents(QEventLoop::AllEvents, 1);
        // The stamp replaces the first two stereo samples; it is readable at the sink only if the
        // bytes arrive unchanged and each output write begins at a chunk start.
        qToLittleEndian<qint64>(g_clock.nsecsElapsed(), chunk.data());
        phone->write(chunk.data(), 4096);
        phone->flush();
        app.processEvents();
    }
    // Gives chunks still on their way 300 ms to reach the sink before the figures are copied.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        app.processEvents(QEventLoop::AllEvents, 10);
    std::vector<double> delays;
    {
        std::lock_guard<std::mutex> lock(backend->lock);
        delays = backend->delaysUs;
    }
    printf("socket to output write: %d of %d chunks played, p50 %.0f us, p99 %.0f us\n",
           int(delays.size()), paced, percentile(delays, 0.5), percentile(delays, 0.99));
    return 0;
}
