/*
 * A fake sound device records what is played into it, and beside it stand generators and measuring
 * functions for 16-bit stereo sound. Each sink forwards to the backend that made it, so the bytes
 * and opened rates gather there and outlive the sink. Atomics steer a sink while another thread is
 * using it, and one mutex guards the two logs, which readers get as copies. Generators and
 * measurements share one layout: 4 bytes per frame, left sample first, little-endian.
 */
#include "AudioTestSupport.h"

#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <cmath>

class CaptureAudioSink : public AudioOutputSink
{
public:
    explicit CaptureAudioSink(CaptureAudioBackend* owner) : m_owner(owner) {}
    bool open(int sampleRate) override
    {
        std::lock_guard<std::mutex> lock(m_owner->m_lock);
        // The rate is logged before the result is decided, so failed opens count in openCount()
        // too.
        m_owner->m_rates.append(sampleRate);
        return !m_owner->openFails.load();
    }
    int periodSize() const override { return m_owner->period.load(); }
    int bytesFree() const override { return m_owner->stalled.load() ? 0 : 1 << 20; }
    qint64 write(const char* data, qint64 len) override
    {
        if (m_owner->stalled.load())
            return 0;
        // The wait comes before the lock is taken; otherwise played() and openedRates() would
        // block for as long as a write is held.
        while (m_owner->holdWrites.load())
            QThread::msleep(1);
        std::lock_guard<std::mutex> lock(m_owner->m_lock);
        m_owner->m_played.append(data, int(len));
        return len;
    }

private:
    CaptureAudioBackend* m_owner;
};

std::unique_ptr<AudioOutputSink> CaptureAudioBackend::createSink()
{
    return std::make_unique<CaptureAudioSink>(this);
}

QByteArray CaptureAudioBackend::played() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_played;
}

QList<int> CaptureAudioBackend::openedRates() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rates;
}

int CaptureAudioBackend::openCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rates.size();
}

namespace AudioTest {

static void putSample(char* at, int value)
{
    // Clamping keeps an overshoot from wrapping: 40000 becomes 32767, not -25536.
    qToLittleEndian<qint16>(qint16(qBound(-32768, value, 32767)), at);
}

QByteArray toneWithNoise(double hz, double amplitude, int frames)
{
    QByteArray out(frames * 4, Qt::Uninitialized);
    // The fixed seed makes the right channel repeat exactly from run to run; its level ignores
    // `amplitude`.
    quint32 seed = 12345;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        putSample(out.data() + i * 4, int(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 48000.0))));
        putSample(out.data() + i * 4 + 2, int(qint16(seed >> 16)));
    }
    return out;
}

QByteArray stereoSine(double hz, double amplitude, int frames, int rate)
{
    QByteArray out(frames * 4, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const int v = int(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
        putSample(out.data() + i * 4, v);
        putSample(out.data() + i * 4 + 2, v);
    }
    return out;
}

QByteArray runFfmpeg(const QStringList& args, QString* error)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error"} + args);
    if (!ffmpeg.waitForStarted(10000)) {
        *error = QStringLiteral("ffmpeg did not start");
        return {};
    }
    // Closing standard input gives ffmpeg an end of file, so it cannot sit waiting for input.
    ffmpeg.closeWriteChannel();
    QByteArray out;
    while (ffmpeg.state() != QProcess::NotRunning) {
        ffmpeg.waitForReadyRead(1000);
        out += ffmpeg.readAllStandardOutput();
    }
    // Picks up output that arrived between the last read in the loop and the exit.
    out += ffmpeg.readAllStandardOutput();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QString::fromUtf8(ffmpeg.readAllStandardError());
        return {};
    }
    return out;
}

double rms(const char* data, int bytes, int channel)
{
    const int frames = bytes / 4;
    double sum = 0;
    for (int i = 0; i < frames; ++i) {
        const double v = qFromLittleEndian<qint16>(data + i * 4 + channel * 2);
        sum += v * v;
    }
    return frames ? std::sqrt(sum / frames) : 0;
}

double zeroCrossingHz(const QByteArray& pcm, int rate)
{
    // Rising crossings with a little hysteresis, so that coding noise near
    // zero does not count as extra crossings.
    const int threshold = 300;
    const int frames = pcm.size() / 4;
    int first = -1;
    int last = -1;
    int crossings = 0;
    bool low = false;
    for (int i = 0; i < frames; ++i) {
        const int v = qFromLittleEndian<qint16>(pcm.constData() + i * 4);
        if (v < -threshold) {
            low = true;
        } else if (low && v > threshold) {
            low = false;
            // The first crossing only starts the measurement. Crossings at frames 10, 110 and 210
            // count as 2 periods over 200 frames, which is 441 Hz at a rate of 44100.
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    }
    if (crossings == 0)
        return 0;
    return double(crossings) * rate / double(last - first);
}

QList<int> adtsFrameOffsets(const QByteArray& stream)
{
    QList<int> offsets;
    const uchar* b = reinterpret_cast<const uchar*>(stream.constData());
    int at = 0;
    while (at + 7 <= stream.size()) {
        if (b[at] != 0xFF || (b[at + 1] & 0xF0) != 0xF0)
            break;
        // The 13-bit length spans three bytes: 80 2B 3F gives 0 + 344 + 1 = 345, header included.
        const int length = ((b[at + 3] & 3) << 11) | (b[at + 4] << 3) | (b[at + 5] >> 5);
        // A length below 7 would stall or misplace the walk, and a frame cut off by the end of the
        // stream is not listed.
        if (length < 7 || at + length > stream.size())
            break;
        offsets.append(at);
        at += length;
    }
    return offsets;
}

} // namespace AudioTest
