// Decode benchmark of the video road: one raw H.264 stream is sent over a
// loopback TCP connection into the real VideoSocket, VideoStream,
// VideoDecoder and VideoBuffer, once as fast as possible (throughput) and once
// paced at 60 fps (latency from the packet's last byte written to its frame
// being ready in the buffer); the ffmpeg command line decodes the same file
// single-threaded for comparison.
//   bench_videodecode STREAM.h264 [repeats]

#include "RoadHarness.h"
#include "SettingConfig.h"
#include "VideoFixture.h"
#include "VideoStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Drops debug and info messages so that the program's own logging doesn't add output to the timed
// runs; warnings and worse still reach stderr, apart from the figures on stdout.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The index i doubles as the packet's pts, which is how pacedRun matches a finished frame to its
// send time. The config goes out once, ahead of unit 0, so the units must be sent in order
// starting from 0.
QByteArray wireOf(const VideoFixture::Stream& s, int i)
{
    QByteArray bytes;
    if (i == 0)
        bytes += VideoFixture::packet(VideoFixture::kConfigPts, s.config);
    bytes += VideoFixture::packet(quint64(i), s.units[i]);
    return bytes;
}

// Runs this thread's event loop until the decoder has counted enough frames. Callers ignore the
// result and judge a timeout by the frames that are missing.
bool spin(RoadHarness& road, int frames, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (road.decoder.frameCount() < frames) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Seconds to get every frame out of the road, from the first byte sent.
double throughputRun(const VideoFixture::Stream& s, int* decoded)
{
    // The whole stream is joined before the clock starts, so building packets isn't part of the
    // measured time.
    QByteArray wire;
    for (int i = 0; i < s.units.size(); ++i)
        wire += wireOf(s, i);
    RoadHarness road;
    road.decoder.keepData = false;
    if (!road.start(true))
        return -1;
    QElapsedTimer t;
    t.start();
    road.send(wire);
    // After a timeout the elapsed time is still returned; only *decoded falling short of the unit
    // count shows it.
    spin(road, s.units.size(), 120000);
    const double seconds = t.nsecsElapsed() / 1e9;
    *decoded = road.decoder.frameCount();
    return seconds;
}

// Latencies in ms, one per frame, paced at 60 fps.
QVector<double> pacedRun(const VideoFixture::Stream& s)
{
    const int n = s.units.size();
    // -1 marks a frame that was never sent or never became ready. These vectors and the clock are
    // declared before road, so they outlive the callback that refers to them.
    QVector<qint64> sent(n, -1), ready(n, -1);
    QElapsedTimer clock;
    clock.start();
    RoadHarness road;
    road.decoder.keepData = false;
    road.decoder.onFrame = [&](qint64 pts) {
        if (pts >= 0 && pts < n)
            ready[int(pts)] = clock.nsecsElapsed();
    };
    if (!road.start(true))
        return {};
    const qint64 period = 1000000000LL / 60;
    const qint64 start = clock.nsecsElapsed() + 50000000LL;
    for (int i = 0; i < n; ++i) {
        // Each due time is counted from the common start, not from the previous send, so one late
        // packet doesn't push back all the later ones.
        const qint64 due = start + i * period;
        while (clock.nsecsElapsed() < due) {
            const qint64 left = due - clock.nsecsElapsed();
            // Sleeps to about 1 ms before the due time and busy-waits the rest, since a sleep may
            // overrun: with 16 ms left it sleeps 15 ms.
            if (left > 2000000)
                QThread::usleep(quint64(left / 1000 - 1000));
        }
        const QByteArray bytes = wireOf(s, i);
        road.send(bytes); // returns once the last byte is in the loopback connection
        sent[i] = clock.nsecsElapsed();
    }
    spin(road, n, 20000);
    QVector<double> latencies;
    // Lost frames are left out, so a short result tells main that some went missing. A frame can
    // be ready before its send time is noted, and that negative difference counts as 0.
    for (int i = 0; i < n; ++i)
        if (sent[i] >= 0 && ready[i] >= 0)
            latencies << std::max<qint64>(0, ready[i] - sent[i]) / 1e6;
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

// The time includes starting the process. Output goes to the null muxer, so no decoded pictures
// are written. Gives -1 if ffmpeg can't start, runs over five minutes or exits with an error.
double ffmpegSeconds(const QString& path)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start("ffmpeg", {"-v", "error", "-threads", "1", "-f", "h264", "-i", path, "-f", "null", "-"});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

// Nearest rank, without interpolation; the input must be sorted ascending. For 101 values, q =
// 0.99 gives index 99; for 4 values, q = 0.5 gives index 2, the upper middle one.
double percentile(const QVector<double>& sorted, double q)
{
    if (sorted.isEmpty())
        return -1;
    const int index = std::min<int>(sorted.size() - 1, int(q * (sorted.size() - 1) + 0.5));
    return sorted[index];
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s STREAM.h264 [repeats]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    SettingConfig::getInstance();
    VideoStream::init();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const VideoFixture::Stream stream = VideoFixture::split(file.readAll(), true);
    const int frames = stream.units.size();

    // Best of several runs for both sides: the machine is shared.
    double ours = 1e9, theirs = 1e9;
    int decoded = 0;
    for (int r = 0; r < repeats; ++r) {
        int d = 0;
        const double s = throughputRun(stream, &d);
        // A failed run returns -1 and is skipped. The frame count is taken from the same run as
        // the best time, so the fps figure pairs the two correctly.
        if (s > 0 && s < ours) {
            ours = s;
            decoded = d;
        }
        const double f = ffmpegSeconds(path);
        if (f > 0)
            theirs = std::min(theirs, f);
    }
    const QVector<double> latency = pacedRun(stream);

    struct rusage usage;
    // Covers this process only, so ffmpeg's memory isn't included. Linux gives ru_maxrss in KiB,
    // hence the division by 1024 below.
    getrusage(RUSAGE_SELF, &usage);

    const double oursFps = decoded / ours;
    const double theirsFps = frames / theirs;
    // Average cost per frame, start-up included: 600 frames in 3 s make 5 ms.
    const double frameMs = 1000.0 * theirs / frames;
    const double median = percentile(latency, 0.5);
    std::printf("stream                      %s\n", qPrintable(path));
    std::printf("frames sent / decoded       %d / %d\n", frames, decoded);
    std::printf("throughput, ours            %.1f fps (%.3f s)\n", oursFps, ours);
    std::printf("throughput, ffmpeg -threads 1  %.1f fps (%.3f s, incl. start-up)\n", theirsFps, theirs);
    std::printf("ratio ours / ffmpeg         %.2f\n", oursFps / theirsFps);
    std::printf("paced 60 fps: frames timed  %d\n", int(latency.size()));
    std::printf("latency median / p99        %.2f ms / %.2f ms\n", median, percentile(latency, 0.99));
    std::printf("single-frame decode (ffmpeg)  %.2f ms; median latency / that = %.2f\n", frameMs,
                median / frameMs);
    std::printf("peak resident memory        %.1f MiB\n", usage.ru_maxrss / 1024.0);
    // Success means the best throughput run decoded every frame and the paced run timed every one;
    // slow figures don't change the exit code.
    return decoded == frames && latency.size() == frames ? 0 : 1;
}
