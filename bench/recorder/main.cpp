// Recorder benchmark: a 1080x2400 phone picture at 60 (then 30) frames per
// second and its sound are recorded for a while the way a session records
// them: decoded frames handed through the real frame buffer in real time,
// raw sound through the real audio socket over a loopback connection. It
// prints the recorder's CPU time per recorded second (the recorder's thread
// and its encoder's threads, not the feeding), the frames it dropped and
// the peak memory it added, then runs the ffmpeg command line on the same
// frames and sound with the same filters and encoder settings and prints
// its CPU time per second of output beside it.
//   bench_recorder STREAM.h264 WORKDIR [seconds]

#include "AudioOutputBackend.h"
#include "AudioSocket.h"
#include "RecordFilterText.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoBuffer.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Each source rate gets one recordRun, followed by one ffmpegRun fed with the same decoded
// pictures and tone, written out beforehand as raw files. In recordRun a Phone thread feeds a
// VideoBuffer and an AudioSocket living on its own thread, while the main thread only works
// events. The recorder's CPU time is found by subtraction: the whole process minus the threads
// known not to be the recorder. ffmpeg is given the size and frame rate the recorder chose, so the
// recorder has to run first.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The kernel's thread number, which is what names the entries under /proc/self/task; a pthread
// handle would not find them.
qint64 threadId()
{
    return static_cast<qint64>(syscall(SYS_gettid));
}

// CPU seconds (user + system) of the whole process, exited threads included.
double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// The kernel adds a child's time here only once it has ended and been waited for, so a difference
// is meaningful only after the process has finished.
double childrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// CPU seconds of one thread of this process, from /proc.
double threadCpu(qint64 tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The thread name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last ')' and its space.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (fields.size() < 13)
        return 0;
    // The list counts from 0 and begins with field 3, so fields 14 and 15 are at 11 and 12. They
    // are in clock ticks: at 100 ticks per second, 250 ticks are 2.5 s.
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Threads of this process by name (as the kernel knows them).
QList<qint64> threadsNamed(const QByteArray& name)
{
    // The kernel keeps at most 15 characters of a thread name, so a longer name passed here would
    // never match.
    QList<qint64> out;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == name)
            out << tid.toLongLong();
    }
    return out;
}

// Reads one number from the status file: with the key "VmRSS:", a line "VmRSS:   51200 kB" gives
// 51200. The key includes the colon. A missing file or key gives 0.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Swallows sound at once and always claims room, so no sound device limits or disturbs the run.
class NullSink : public AudioOutputSink
{
public:
    bool open(int) override { return true; }
    int periodSize() const override { return 4096; }
    int bytesFree() const override { return 1 << 20; }
    qint64 write(const char*, qint64 len) override { return len; }
};

class NullBackend : public AudioOutputBackend
{
public:
    int availableDeviceCount() const override { return 1; }
    std::unique_ptr<AudioOutputSink> createSink() override { return std::make_unique<NullSink>(); }
};

// Decodes the whole file into memory, so decoding costs nothing during the measurement. A
// 1080x2400 picture takes about 3.7 MiB, so the stream should be short. Stream 0 has to be the
// video. An open failure gives an empty list, which main reports.
std::vector<AVFramePtr> decodeAll(const QString& path)
{
    std::vector<AVFramePtr> frames;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return frames;
    // Takes ownership at once, so the early return below also closes the input.
    AVInputFormatContextPtr input(raw);
    avformat_find_stream_info(raw, nullptr);
    const AVCodec* codec = avcodec_find_decoder(raw->streams[0]->codecpar->codec_id);
    AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(ctx.get(), raw->streams[0]->codecpar);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return frames;
    AVPacketPtr packet = makePacket();
    // A new frame per call lets every picture keep its own reference to its buffers. Any negative
    // result ends the loop, be it that more input is needed or that the stream is over.
    auto drain = [&]() {
        for (;;) {
            AVFramePtr f = makeFrame();
            if (avcodec_receive_frame(ctx.get(), f.get()) < 0)
                break;
            frames.push_back(std::move(f));
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        avcodec_send_packet(ctx.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    // A null packet puts the decoder into draining mode; without it, pictures it still holds back
    // would be lost.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    return frames;
}

// Makes 48 kHz s16 stereo, 192,000 bytes per second. 440 Hz completes whole cycles in each second,
// so the end joins the beginning without a jump when the sound is looped.
QByteArray tone(int seconds)
{
    QByteArray pcm(seconds * 48000 * 4, Qt::Uninitialized);
    qint16* s = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < seconds * 48000; ++i) {
        const qint16 v = qint16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return pcm;
}

// The phone: frames into the frame buffer and sound into the audio
// connection, in real time, on a thread of its own (which also listens for
// the audio socket, as the phone side of the forward road does).
class Phone
{
public:
    Phone(const std::vector<AVFramePtr>& frames, int fps, VideoBuffer* buffer, const QByteArray& pcm)
        : m_frames(frames), m_fps(fps), m_buffer(buffer), m_pcm(pcm)
    {
        // Started in the constructor's body because run() uses the atomics declared after
        // m_thread, which have to be initialized by then.
        m_thread.reset(QThread::create([this]() { run(); }));
        m_thread->start();
        // Port 0 means that run() is not listening yet; waiting here makes port() and tid() valid
        // as soon as the object exists.
        while (m_port.load() == 0)
            QThread::msleep(1);
    }
    ~Phone()
    {
        // The thread uses the members and the caller's frames and buffer, so it is joined before
        // any of them can go away.
        m_stop = true;
        m_thread->wait();
    }
    quint16 port() const { return m_port.load(); }
    qint64 tid() const { return m_tid.load(); }
    int offered() const { return m_offered.load(); }

private:
    void run()
    {
        // Stored before the port, since the constructor returns as soon as the port is set.
        m_tid = threadId();
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> sound(server.nextPendingConnection());
        sound->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QElapsedTimer clock;
        clock.start();
        int video = 0;
        int chunk = 0;
        while (!m_stop.load()) {
            // Everything is paced from this one clock and not by counting sleeps, so a late
            // wake-up is made good: at 60 fps, a first pass at 40 ms offers pictures 0, 1 and 2 in
            // one go.
            const double t = clock.nsecsElapsed() / 1e9;
            while (video * 1.0 / m_fps <= t) {
                AVFrame* into = m_buffer->decodingFrame();
                // av_frame_ref expects an empty target, and the reference left from an earlier
                // picture would otherwise leak. Sharing buffers instead of copying keeps the
                // feeding cheap.
                av_frame_unref(into);
                av_frame_ref(into, m_frames[size_t(video) % m_frames.size()].get());
                // Microseconds, set on the buffer's own frame and not on the shared source:
                // picture 30 at 60 fps gets 500000.
                into->pts = qint64(video) * 1000000 / m_fps;
                m_buffer->offerDecodedFrame(nullptr);
                // What the session's frame handler does on the GUI thread.
                m_buffer->lock();
                m_buffer->consumeRenderedFrame();
                m_buffer->unlock();
                ++video;
                m_offered = video;
            }
            bool wrote = false;
            // A chunk is due when its last sample would have been captured, so the first goes out
            // after 21.3 ms and not at 0.
            while ((chunk + 1) * 1024.0 / 48000 <= t) {
                const int at = (chunk * AudioSocket::kChunkSize) % m_pcm.size();
                sound->write(m_pcm.constData() + at, AudioSocket::kChunkSize);
                ++chunk;
                wrote = true;
            }
            // This thread runs no event loop, so the blocking wait is what gets queued bytes onto
            // the connection.
            if (wrote)
                sound->waitForBytesWritten(100);
            QThread::usleep(500);
        }
    }

    // Held by reference, so the caller's list must outlive the Phone; the sound is held by value.
    const std::vector<AVFramePtr>& m_frames;
    int m_fps;
    VideoBuffer* m_buffer;
    QByteArray m_pcm;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_tid{0};
    std::atomic<int> m_offered{0};
};

// Filled by recordRun; ok stays false when the recorder could not be opened, and the other fields
// then mean nothing.
struct RecorderFigures {
    bool ok = false;
    double cpuPerSecond = 0;
    double recorded = 0;
    int offered = 0;
    int encoded = 0;
    int newPictures = 0;
    int skipped = 0;
    qint64 peakAddedKb = 0;
    int queueDropped = 0;
    QSize size;
    int fps = 0;
};

// Waits without blocking the main thread's event loop. The short sleep keeps the wait from using a
// whole core, and it may return a few milliseconds late.
void spinEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// Sets up buffer, audio thread, socket and Phone, lets them run before recording, then measures
// around startRecorder. Teardown goes the other way: recorder, socket, Phone, audio thread,
// buffer, since each uses something later in that list.
RecorderFigures recordRun(const std::vector<AVFramePtr>& frames, int sourceFps, double seconds, const QString& file)
{
    RecorderFigures r;
    SettingConfig* config = SettingConfig::getInstance();
    config->isRecording = false;
    config->isRecordAudio = true;
    VideoBuffer buffer;
    buffer.init(false);
    const QByteArray pcm = tone(10);
    QThread audioThread;
    audioThread.setObjectName(QStringLiteral("audio"));
    audioThread.start();
    {
        auto* sound = new AudioSocket(nullptr, std::make_shared<NullBackend>());
        // Moved before it connects, so its socket work belongs to the audio thread; from here on
        // it is reached only through calls queued to that thread.
        sound->moveToThread(&audioThread);
        std::atomic<qint64> audioTid{0};
        // The blocking call guarantees that audioTid is filled in before it is used, and that the
        // captured local still exists.
        QMetaObject::invokeMethod(sound, [&audioTid]() { audioTid = threadId(); }, Qt::BlockingQueuedConnection);
        Phone phone(frames, sourceFps, &buffer, pcm);
        const quint16 port = phone.port();
        QMetaObject::invokeMethod(sound, [sound, port]() { sound->connectToHost(QHostAddress::LocalHost, port); },
                                  Qt::BlockingQueuedConnection);
        // A nonzero count means the sound connection was accepted and at least one picture has
        // passed through the buffer, from which the frame size is read below.
        while (phone.offered() == 0)
            spinEvents(5);
        spinEvents(300);

        config->isRecording = true;
        // The peak from here on is what recording adds.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 to clear_refs resets the process's peak resident size (VmHWM) to the current
        // one; otherwise the peak of decoding the stream could hide that of recording.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        // QFile buffers the write, so closing is what makes the reset happen before the base value
        // is read.
        clear.close();
        const qint64 baseKb = statusKb("VmRSS:");

        auto* recorder = new VideoRecorder(file);
        recorder->setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
        recorder->videoBuffer = &buffer;
        recorder->audioSocket = sound;
        if (recorder->open(nullptr)) {
            // The size and rate the encoder was really opened with; main hands the same values to
            // ffmpeg.
            r.size = QSize(recorder->videoCodecContext()->width, recorder->videoCodecContext()->height);
            r.fps = recorder->videoCodecContext()->time_base.den;
            // Everything that is not the recorder: this thread, the phone,
            // the audio socket's two threads.
            auto others = [&]() {
                // On Linux the process number is also the main thread's number, so this counts the
                // caller only while recordRun runs on the main thread.
                double cpu = threadCpu(getpid()) + threadCpu(phone.tid()) + threadCpu(audioTid.load());
                for (qint64 tid : threadsNamed("audio consume"))
                    cpu += threadCpu(tid);
                return cpu;
            };
            const double total0 = processCpu();
            const double others0 = others();
            const int offered0 = phone.offered();
            QElapsedTimer wall;
            wall.start();
            recorder->startRecorder();
            spinEvents(int(seconds * 1000));
            // Read before stopAndClose, so the cost of finishing the file is not in the CPU
            // figure.
            const double total1 = processCpu();
            const double others1 = others();
            // With the picture that was shown when the recording began.
            r.offered = phone.offered() - offered0 + 1;
            r.recorded = wall.nsecsElapsed() / 1e9;
            const bool closed = recorder->stopAndClose();
            // The counters are copied while the recorder still exists; it is deleted below only if
            // stopAndClose returned true.
            r.encoded = recorder->stats().videoFrames.load();
            r.newPictures = recorder->stats().newPictures.load();
            r.skipped = recorder->stats().skippedFrames.load();
            if (closed)
                delete recorder;
            else
                spinEvents(5000);
            // If the process used 12 s and the other threads 2 s over a 20 s recording, the result
            // is 0.5.
            r.cpuPerSecond = ((total1 - total0) - (others1 - others0)) / r.recorded;
            // The highest resident size since the reset, less the size before the recorder was
            // made; closing the file is included here.
            r.peakAddedKb = statusKb("VmHWM:") - baseKb;
            r.queueDropped = buffer.droppedRecordFrames();
            r.ok = true;
        }
        config->isRecording = false;
        // Deleted on its own thread, whose event loop must still be running for the call, and
        // after the recorder that held a pointer to it.
        QMetaObject::invokeMethod(sound, [sound]() { delete sound; }, Qt::BlockingQueuedConnection);
    }
    audioThread.quit();
    // A QThread must not be destroyed while it is running, so the end of the thread is awaited.
    audioThread.wait();
    buffer.deInit();
    return r;
}

// Runs the ffmpeg command line; its CPU seconds (user + system).
double ffmpegRun(const QStringList& args, QString* error)
{
    // Only the difference counts, because the figure sums up all children so far, including the
    // ffmpeg of the previous round.
    const double before = childrenCpu();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("ffmpeg"), args);
    // Covers a failed start, more than ten minutes of running and an error exit; each gives -1,
    // which no real CPU time can be.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        *error = QStringLiteral("ffmpeg failed");
        return -1;
    }
    return childrenCpu() - before;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.5.0"));
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_recorder STREAM.h264 WORKDIR [seconds]\n");
        return 2;
    }
    qInstallMessageHandler(quietHandler);
    const QString stream = QString::fromLocal8Bit(argv[1]);
    const QString work = QString::fromLocal8Bit(argv[2]);
    const double seconds = argc > 3 ? QByteArray(argv[3]).toDouble() : 20.0;

    SettingConfig* config = SettingConfig::getInstance();
    config->deviceSize = QSize(1080, 2400);
    config->isSupportAudioQuickMode = true;
    initVideoLogoPath();
    // Needs the path set by the call above; ffmpeg's movie filter later opens the image there.
    QDir().mkpath(QFileInfo(gVideoLogoPath).absolutePath());

    const std::vector<AVFramePtr> frames = decodeAll(stream);
    if (frames.empty()) {
        std::fprintf(stderr, "cannot decode %s\n", qPrintable(stream));
        return 1;
    }
    // The first picture's size stands for all of them; the raw file has no headers that could
    // record a change.
    const int width = frames.front()->width;
    const int height = frames.front()->height;
    // The same frames and sound for ffmpeg, as raw files it loops.
    const QString yuv = work + QStringLiteral("/frames.yuv");
    const QString pcmFile = work + QStringLiteral("/sound.pcm");
    {
        // Rows are written at picture width, without the padding that linesize may include, in the
        // order Y, U, V. Chroma planes are half as wide and high, so 1080x2400 gives 3,888,000
        // bytes per picture. The block closes both files, and so flushes them, before ffmpeg reads
        // them.
        QFile f(yuv);
        f.open(QIODevice::WriteOnly);
        for (const AVFramePtr& frame : frames) {
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane ? width / 2 : width;
                const int h = plane ? height / 2 : height;
                for (int y = 0; y < h; ++y)
                    f.write(reinterpret_cast<const char*>(frame->data[plane] + y * frame->linesize[plane]), w);
            }
        }
        QFile s(pcmFile);
        s.open(QIODevice::WriteOnly);
        s.write(tone(10));
    }
    std::printf("%zu frames of %dx%d from %s, looped; sound 48 kHz stereo through the audio socket\n",
                frames.size(), width, height, qPrintable(stream));

    for (int sourceFps : {60, 30}) {
        const QString out = work + QStringLiteral("/recorder_%1.mp4").arg(sourceFps);
        const RecorderFigures r = recordRun(frames, sourceFps, seconds, out);
        if (!r.ok)
            return 1;
        // The offered count is read before the recorder stops and the taken count after, so the
        // latter can be larger: 1201 offered and 1202 taken counts as 0 dropped, not -1.
        const int dropped = qMax(0, r.offered - r.newPictures);
        std::printf("\n== %d fps from the phone, recorded %dx%d at %d fps for %.1f s\n", sourceFps, r.size.width(),
                    r.size.height(), r.fps, r.recorded);
        std::printf("recorder: %.3f CPU s per recorded s; %d frames encoded, %d of %d pictures taken "
                    "(%d dropped), %d frame times skipped; peak memory +%lld MiB (frame-buffer queue drops %d)\n",
                    r.cpuPerSecond, r.encoded, r.newPictures, r.offered, dropped, r.skipped,
                    r.peakAddedKb / 1024, r.queueDropped);

        const int rate = Utils::getInstance()->getBitRate(config->getBitRateIndex());
        const QString rateText = QString::number(rate);
        // Puts the logo 20 pixels from the left and bottom edges at the source size, then scales,
        // so it shrinks with the picture. The path is quoted because characters such as ':' and
        // ',' have a meaning in filter text.
        const QString filter = QStringLiteral("movie=%1[wm];[0:v][wm]overlay=20:main_h-overlay_h-20,"
                                              "scale=%2:%3:flags=lanczos[v]")
                                   .arg(RecordFilterText::quoteFilterPath(gVideoLogoPath))
                                   .arg(r.size.width())
                                   .arg(r.size.height());
        // Raw inputs carry no headers, so format, size and rates are spelled out. Both inputs loop
        // forever and only -t ends the run. ffmpeg is not held to real time, which is why CPU time
        // is compared and not duration.
        const QStringList args{
            "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", QStringLiteral("%1x%2").arg(width).arg(height),
            "-framerate", QString::number(sourceFps), "-stream_loop", "-1", "-i", yuv,
            "-f", "s16le", "-ar", "48000", "-ac", "2", "-stream_loop", "-1", "-i", pcmFile,
            "-filter_complex", filter, "-map", "[v]", "-map", "1:a",
            "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-threads", "2", "-g", "600",
            "-bf", "0", "-qmin", "10", "-qmax", "51", "-qdiff", "4", "-me_range", "16", "-qcomp", "0.6",
            "-i_qfactor", "0.1", "-b_qfactor", "4.9", "-b:v", rateText, "-maxrate", rateText, "-minrate", rateText,
            "-bt", rateText, "-bufsize", rateText, "-rc_init_occupancy", QString::number(rate * 3 / 4),
            "-flags", "+qscale+global_header", "-r", QString::number(r.fps),
            "-c:a", "aac", "-b:a", "128000", "-t", QString::number(seconds),
            work + QStringLiteral("/ffmpeg_%1.mp4").arg(sourceFps)};
        QString error;
        const double ffmpegCpu = ffmpegRun(args, &error);
        if (ffmpegCpu < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // With 10 CPU s for 20 s of output ffmpeg needs 0.5; a recorder at 0.4 then shows a ratio
        // of 0.80, and above 1 the recorder costs more.
        std::printf("ffmpeg:   %.3f CPU s per output s  (recorder / ffmpeg = %.2f)\n", ffmpegCpu / seconds,
                    r.cpuPerSecond / (ffmpegCpu / seconds));
        // Quotes are added only for display, so the printed line can be pasted into a shell;
        // QProcess got the bare arguments.
        QStringList shown;
        for (const QString& a : args)
            shown << (a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char(';')) || a.contains(QLatin1Char('['))
                          ? QLatin1Char('"') + a + QLatin1Char('"')
                          : a);
        std::printf("          ffmpeg %s\n", qPrintable(shown.join(QLatin1Char(' '))));
        // Output to a pipe or file is buffered in blocks, so this shows the round's figures before
        // the next long one starts.
        std::fflush(stdout);
    }
    return 0;
}
