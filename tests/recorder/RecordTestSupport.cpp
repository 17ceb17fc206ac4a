/*
 * Makes pictures and sound that carry markers at the same moments, plays them in real time as a
 * phone would, and measures where the markers ended up in a recorded file. SessionFeeder owns a
 * phone thread that builds the connections, sends each video unit and sound chunk when the clock
 * says it is due, and takes everything down again. The calling thread only waits on the feeder's
 * state and clock, and must keep the feeder running until no recorder reads the picture buffer.
 * Afterwards ffprobe and ffmpeg check the file from outside, while a small FFmpeg decoder extracts
 * brightness, beep times and single pictures for comparison.
 */
#include "RecordTestSupport.h"

#include "FfmpegPtr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace RecordTest {

// Marker k counts from 0. With an offset of 0.5 s and a period of 1 s, markers fall at 0.5, 1.5,
// 2.5 and so on.
double markerTime(int k)
{
    return kMarkerOffset + k * kMarkerPeriod;
}

// Returns true only for a normal exit with code 0. Even then *error receives whatever the tool
// wrote to stderr, which probe() and decodeErrors() rely on to catch problems that did not change
// the exit code. On a failed start or a timeout *out is left as it was.
bool runTool(const QString& program, const QStringList& args, QByteArray* out, QString* error, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (error)
            *error = program + QStringLiteral(" did not start: ") + p.errorString();
        return false;
    }
    // Ends the tool's standard input, so a program that reads it sees the end at once instead of
    // waiting for more.
    p.closeWriteChannel();
    QByteArray stdoutData;
    QDeadlineTimer deadline(timeoutMs);
    // Waiting in slices of 100 ms lets the deadline be checked while the tool is silent. The waits
    // also move the process's data along, as no event loop is needed here.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        stdoutData += p.readAllStandardOutput();
        if (deadline.hasExpired()) {
            p.kill();
            // The killed process is waited for, so that p is not destroyed while it still runs.
            p.waitForFinished();
            if (error)
                *error = program + QStringLiteral(" timed out");
            return false;
        }
    }
    // Picks up what arrived between the last read in the loop and the exit.
    stdoutData += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (out)
        *out = stdoutData;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed (%2): %3").arg(program).arg(p.exitCode()).arg(QString::fromLocal8Bit(err));
        return false;
    }
    if (error)
        *error = QString::fromLocal8Bit(err);
    return true;
}

bool makeMarkerStream(const QString& path, int width, int height, int fps, int frames, QString* error)
{
    // A flash of kFlashFrames frames per second, from 0.5 s of each second:
    // long enough that a recorder skipping a frame on a busy machine still
    // shows it, and its start is the marker.
    const int flashFrame = static_cast<int>(std::lround(kMarkerOffset * fps));
    // The frame number modulo the rate gives the place within the second, and between() includes
    // both ends, hence the - 1 on the last frame. At 30 fps with an offset of 0.5 s the flash
    // starts at frames 15, 45, 75. The escaped commas stay inside the expression instead of ending
    // the filter. The white band is the top quarter of the picture, more than the 15 % that
    // readFile() measures.
    const QString filter = QStringLiteral("testsrc2=size=%1x%2:rate=%3,"
                                          "drawbox=x=0:y=0:w=iw:h=ih/4:color=white:t=fill:"
                                          "enable='between(mod(n\\,%3)\\,%4\\,%5)'")
                               .arg(width)
                               .arg(height)
                               .arg(fps)
                               .arg(flashFrame)
                               .arg(flashFrame + kFlashFrames - 1);
    // Without B-frames the units are stored in display order, so feedOnce() can derive a timestamp
    // from a unit's index. The fixed group length with scene cuts off puts a key frame at each
    // full second. Raw H.264 output has no timestamps of its own.
    const QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", filter, "-frames:v", QString::number(frames),
                           "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-bf", "0", "-g",
                           QString::number(fps), "-sc_threshold", "0", "-f", "h264", path};
    return runTool(QStringLiteral("ffmpeg"), args, nullptr, error);
}

// Gives interleaved 16-bit stereo, 4 bytes per sample frame, with the same value in both channels.
// A quiet 300 Hz tone runs throughout, and a loud 2000 Hz beep replaces it at each marker. A
// positive shiftSamples makes the beeps come that many samples earlier.
QByteArray markerPcm(int rate, double seconds, int shiftSamples)
{
    const qint64 frames = static_cast<qint64>(seconds * rate);
    QByteArray pcm(static_cast<int>(frames * 4), Qt::Uninitialized);
    qint16* out = reinterpret_cast<qint16*>(pcm.data());
    const qint64 beepLength = static_cast<qint64>(kBeepSeconds * rate);
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        double v = 0.05 * std::sin(2 * M_PI * 300 * t);
        // Position within the marker period, measured from the shifted start.
        const qint64 shifted = i + shiftSamples;
        const double ts = double(shifted) / rate - kMarkerOffset;
        if (ts >= 0) {
            // Finds the first sample of the latest marker. At 48000 Hz, offset 0.5 s and period 1
            // s, sample 75000 without shift has ts 1.0625, so start is 48000 + 24000 = 72000 and
            // the sample is 3000 into that marker. With a shift of 1024 the first beep begins at
            // sample 22976 instead of 24000.
            const qint64 start = static_cast<qint64>(std::floor(ts / kMarkerPeriod) * kMarkerPeriod * rate
                                                     + kMarkerOffset * rate);
            const qint64 into = shifted - start;
            if (into >= 0 && into < beepLength)
                v = 0.6 * std::sin(2 * M_PI * 2000 * double(into) / rate);
        }
        // The loudest value is 0.6, about 19660 after scaling, so the cast to 16 bits cannot
        // overflow.
        const qint16 s = static_cast<qint16>(std::lround(v * 32767));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return pcm;
}

// Each list entry is one ADTS frame together with its header, which lets feedOnce() send or drop
// sound frame by frame. An empty list means failure.
QList<QByteArray> encodeAdts(const QByteArray& pcm, int rate, QString* error)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pcm"));
    const QString out = dir.filePath(QStringLiteral("out.aac"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(pcm) != pcm.size())
        return {};
    // Closing writes out the buffered data before ffmpeg opens the file.
    f.close();
    const QStringList args{"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(rate), "-ac", "2", "-i", in,
                           "-c:a", "aac", "-b:a", "128k", "-f", "adts", out};
    if (!runTool(QStringLiteral("ffmpeg"), args, nullptr, error))
        return {};
    QFile a(out);
    if (!a.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stream = a.readAll();
    const QList<int> offsets = AudioTest::adtsFrameOffsets(stream);
    QList<QByteArray> frames;
    for (int i = 0; i < offsets.size(); ++i) {
        // A frame ends where the next one starts; the last runs to the end of the stream.
        const int end = i + 1 < offsets.size() ? offsets[i + 1] : stream.size();
        frames << stream.mid(offsets[i], end - offsets[i]);
    }
    return frames;
}

// ---------------------------------------------------------------- feeder

SessionFeeder::SessionFeeder() = default;

SessionFeeder::~SessionFeeder()
{
    stop();
}

// All the media is prepared before the thread exists, so the thread finds these members complete.
// The call then waits up to 10 s for m_state to leave 0: 1 means feeding, 2 means setUp() failed.
bool SessionFeeder::start(const VideoFixture::Stream& stream, int fps, Sound sound, double seconds, QString* error)
{
    m_stream = stream;
    m_fps = fps;
    m_soundKind = sound;
    m_seconds = seconds;
    if (sound == Sound::Pcm) {
        m_rate = AudioSocket::kQuickModeRate;
        m_pcm = markerPcm(m_rate, seconds);
    } else if (sound == Sound::Aac) {
        m_rate = AudioSocket::kAacRate;
        // The phone's AAC encoder and the PC's decoder put 1024 samples of
        // delay in front; the beeps are moved forward by as much.
        m_adts = encodeAdts(markerPcm(m_rate, seconds + 0.1, 1024), m_rate, error);
        if (m_adts.isEmpty())
            return false;
    }
    // The sockets and the road are created, used and deleted inside this thread, since Qt objects
    // belong to the thread that made them. The function has no event loop of its own, so the loop
    // below processes events on each pass.
    m_phoneThread.reset(QThread::create([this]() {
        QString failure;
        if (!setUp(&failure)) {
            // The text is stored before the state changes, so start() finds it in place once it
            // sees 2.
            m_error = failure;
            m_state = 2;
            tearDown();
            return;
        }
        // The clock starts only after setUp(), so the time spent connecting does not make the
        // first frames late. It must be running before m_startNs turns from negative to 0, because
        // now() reads it from then on.
        m_clock.start();
        m_startNs = 0;
        m_state = 1;
        while (!m_stopRequested.load()) {
            feedOnce();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(500);
        }
        tearDown();
    }));
    m_phoneThread->setObjectName(QStringLiteral("phone"));
    m_phoneThread->start();
    QDeadlineTimer deadline(10000);
    while (m_state.load() == 0 && !deadline.hasExpired())
        QThread::msleep(2);
    if (m_state.load() != 1) {
        *error = m_error.isEmpty() ? QStringLiteral("the phone did not start") : m_error;
        return false;
    }
    return true;
}

// May stop half way; the thread then calls tearDown(), which copes with parts that were never
// made. The config packet goes last, but ahead of every picture, because a decoder needs it first.
bool SessionFeeder::setUp(QString* error)
{
    m_road = std::make_unique<RoadHarness>();
    m_road->decoder.keepData = false;
    if (!m_road->start(true)) {
        *error = QStringLiteral("the video road did not start");
        return false;
    }
    if (m_soundKind != Sound::None) {
        m_audioServer = std::make_unique<QTcpServer>();
        // Port 0 lets the system pick a free port, so parallel test runs do not collide.
        if (!m_audioServer->listen(QHostAddress::LocalHost, 0)) {
            *error = QStringLiteral("no audio port");
            return false;
        }
        m_backend = std::make_shared<CaptureAudioBackend>();
        m_sound = new AudioSocket(nullptr, m_backend);
        m_audioThread.setObjectName(QStringLiteral("audio"));
        m_audioThread.start();
        m_sound->moveToThread(&m_audioThread);
        const quint16 port = m_audioServer->serverPort();
        AudioSocket* socket = m_sound;
        // The socket now belongs to the audio thread, so the connect has to run there. The
        // blocking call needs that thread's event loop, which is why the thread is started first;
        // otherwise this would wait forever.
        QMetaObject::invokeMethod(socket, [socket, port]() { socket->connectToHost(QHostAddress::LocalHost, port); },
                                  Qt::BlockingQueuedConnection);
        if (!m_audioServer->waitForNewConnection(5000)) {
            *error = QStringLiteral("the audio socket did not connect");
            return false;
        }
        m_audioPeer = m_audioServer->nextPendingConnection();
        // Small chunks leave at once instead of being gathered into larger packets, which would
        // blur the timing under test.
        m_audioPeer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }
    m_road->send(VideoFixture::packet(VideoFixture::kConfigPts, m_stream.config));
    return true;
}

double SessionFeeder::now() const
{
    return m_startNs.load() < 0 ? 0 : m_clock.nsecsElapsed() / 1e9;
}

// Sends all that has fallen due since the last pass, so a late pass catches up rather than
// shifting the rest. Picture i is due at i / fps. A sound chunk is due once its last sample would
// have been captured, at (n + 1) chunk lengths. After m_seconds nothing more is sent, but the
// connections stay open.
void SessionFeeder::feedOnce()
{
    const double t = now();
    if (t > m_seconds)
        return;
    while (m_nextVideo.load() * 1.0 / m_fps <= t) {
        const int i = m_nextVideo.load();
        // The units repeat when the session outlasts the stream, while timestamps go on rising.
        // The flashes stay in step only if the stream holds whole seconds, such as 90 units at 30
        // fps.
        const QByteArray& unit = m_stream.units.at(i % m_stream.units.size());
        // Computed from the index, so rounding does not add up: at 30 fps picture 1 gets 33333
        // microseconds and picture 30 exactly 1000000.
        const quint64 pts = quint64(i) * 1000000ull / quint64(m_fps);
        m_road->send(VideoFixture::packet(pts, unit));
        ++m_nextVideo;
    }
    if (!m_audioPeer)
        return;
    QByteArray out;
    // A chunk counts as paused by its end time, with m_pauseFrom outside and m_pauseTo inside the
    // span. Paused chunks still advance m_nextAudio, so the sound resumes at its proper place
    // instead of late.
    auto paused = [this](double end) { return end > m_pauseFrom && end <= m_pauseTo; };
    if (m_soundKind == Sound::Pcm) {
        constexpr int kChunkFrames = AudioSocket::kChunkSize / 4;
        while (double(m_nextAudio + 1) * kChunkFrames / m_rate <= t) {
            const int at = m_nextAudio * AudioSocket::kChunkSize;
            if (at + AudioSocket::kChunkSize > m_pcm.size())
                break;
            if (!paused(double(m_nextAudio + 1) * kChunkFrames / m_rate))
                out += m_pcm.mid(at, AudioSocket::kChunkSize);
            ++m_nextAudio;
        }
    } else {
        // An AAC frame here stands for 1024 samples per channel, whatever its size in bytes.
        while (double(m_nextAudio + 1) * 1024 / m_rate <= t && m_nextAudio < m_adts.size()) {
            if (!paused(double(m_nextAudio + 1) * 1024 / m_rate))
                out += m_adts.at(m_nextAudio);
            ++m_nextAudio;
        }
    }
    if (out.isEmpty())
        return;
    m_audioPeer->write(out);
    // write() only queues the data, so it is pushed out here. The loop gives up when the peer
    // disconnects or a second passes without progress.
    while (m_audioPeer->bytesToWrite() > 0 && m_audioPeer->state() == QAbstractSocket::ConnectedState) {
        if (!m_audioPeer->waitForBytesWritten(1000))
            break;
    }
}

// Does no feeding itself: the phone thread does that, while this keeps the caller's own events
// moving. The clock runs on past m_seconds, so a later time is still reached.
void SessionFeeder::feedUntil(double untilSeconds)
{
    while (now() < untilSeconds && m_state.load() == 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
}

// Polls the buffer under its lock, since other threads use it too. A missing frame or one of width
// 0 means no picture has arrived yet.
bool SessionFeeder::waitFirstFrame(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        m_road->buffer.lock();
        const AVFrame* f = m_road->buffer.renderingFrame();
        const bool got = f && f->width > 0;
        m_road->buffer.unlock();
        if (got)
            return true;
        QThread::msleep(2);
    }
    return false;
}

// Runs on the phone thread. The audio socket is deleted on its own thread while that thread still
// handles events; after quit() the blocking call would never return.
void SessionFeeder::tearDown()
{
    if (m_sound) {
        AudioSocket* socket = m_sound;
        QMetaObject::invokeMethod(socket, [socket]() { delete socket; }, Qt::BlockingQueuedConnection);
        m_sound = nullptr;
    }
    m_audioThread.quit();
    m_audioThread.wait();
    if (m_audioPeer) {
        m_audioPeer->abort();
        // The peer is a child of m_audioServer, so it goes before the server, and its pointer is
        // cleared.
        delete m_audioPeer;
        m_audioPeer = nullptr;
    }
    m_audioServer.reset();
    // Everything of the road was made on this thread and goes here; the
    // owner stops the feed only once no recorder reads its buffer.
    m_road.reset();
}

// Calling it again does nothing. wait() returns only after tearDown() has finished on the phone
// thread, so nothing of the session is left in use.
void SessionFeeder::stop()
{
    if (!m_phoneThread)
        return;
    m_stopRequested = true;
    m_phoneThread->wait();
    m_phoneThread.reset();
}

// ---------------------------------------------------------------- ffprobe

const ProbedStream* Probe::stream(const QString& type) const
{
    for (const ProbedStream& s : streams) {
        if (s.type == type)
            return &s;
    }
    return nullptr;
}

namespace {
// ffprobe writes some numbers as JSON numbers and others, such as times, as strings, so both are
// read. A missing or unreadable value gives the fallback; NAN marks an absent time.
double number(const QJsonValue& v, double fallback = NAN)
{
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : fallback;
}
} // namespace

// Any text on stderr counts as failure, even when ffprobe exits with 0. -count_frames makes it
// decode the streams, so decodedFrames is a count of real frames and not a header value; -1 means
// none was given.
Probe probe(const QString& file)
{
    Probe result;
    QByteArray out;
    QString error;
    const QStringList args{"-v", "error", "-count_frames", "-show_format", "-show_streams", "-show_packets",
                           "-show_entries",
                           "packet=stream_index,pts_time,dts_time,duration_time:stream=index,codec_type,codec_name,"
                           "width,height,pix_fmt,sample_rate,channels,nb_read_frames:format=duration:format_tags",
                           "-of", "json", file};
    if (!runTool(QStringLiteral("ffprobe"), args, &out, &error)) {
        result.error = error;
        return result;
    }
    if (!error.trimmed().isEmpty()) {
        result.error = error;
        return result;
    }
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonObject format = root.value("format").toObject();
    result.formatDuration = number(format.value("duration"), 0);
    const QJsonObject tags = format.value("tags").toObject();
    // Containers differ in the case of tag names, so the comparison ignores it.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(QLatin1String("comment"), Qt::CaseInsensitive) == 0)
            result.comment = it.value().toString();
    }
    QMap<int, int> byIndex;
    for (const QJsonValue& v : root.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        ProbedStream ps;
        ps.type = s.value("codec_type").toString();
        ps.codec = s.value("codec_name").toString();
        ps.width = s.value("width").toInt();
        ps.height = s.value("height").toInt();
        ps.pixelFormat = s.value("pix_fmt").toString();
        ps.sampleRate = static_cast<int>(number(s.value("sample_rate"), 0));
        ps.channels = s.value("channels").toInt();
        ps.decodedFrames = static_cast<int>(number(s.value("nb_read_frames"), -1));
        // Maps ffprobe's stream index to the place in result.streams. It is inserted before the
        // append, when size() is still the new entry's position.
        byIndex.insert(s.value("index").toInt(), result.streams.size());
        result.streams << ps;
    }
    QMap<int, double> lastDts;
    for (const QJsonValue& v : root.value("packets").toArray()) {
        const QJsonObject p = v.toObject();
        const int index = p.value("stream_index").toInt();
        if (!byIndex.contains(index))
            continue;
        ProbedStream& ps = result.streams[byIndex.value(index)];
        const double pts = number(p.value("pts_time"));
        const double dts = number(p.value("dts_time"));
        const double duration = number(p.value("duration_time"), 0);
        // AVI keeps only decode times; its pictures show in that order.
        const double shown = std::isnan(pts) ? dts : pts;
        if (!std::isnan(shown)) {
            // Packets come in decode order, so the first need not be the earliest shown. Times
            // 0.00, 0.08, 0.04 with durations of 0.04 give a firstTime of 0.00 and an endTime of
            // 0.12.
            if (ps.packets == 0 || shown < ps.firstTime)
                ps.firstTime = shown;
            ps.endTime = std::max(ps.packets == 0 ? shown + duration : ps.endTime, shown + duration);
        }
        // Matroska keeps only presentation times; ffprobe makes up some
        // decode times. Decode times are checked where the file has them.
        if (!std::isnan(dts)) {
            // Equal decode times also count as not rising.
            if (lastDts.contains(index) && !(dts > lastDts.value(index)))
                ps.dtsRising = false;
            lastDts[index] = dts;
        }
        ++ps.packets;
    }
    result.ok = true;
    return result;
}

// Decodes the whole file and throws the output away. An empty string means ffmpeg reported
// nothing; -xerror makes it stop with a failure at an error.
QString decodeErrors(const QString& file)
{
    QString error;
    const QStringList args{"-v", "error", "-xerror", "-i", file, "-f", "null", "-"};
    if (!runTool(QStringLiteral("ffmpeg"), args, nullptr, &error))
        return error.isEmpty() ? QStringLiteral("ffmpeg failed") : error;
    return error.trimmed();
}

// ---------------------------------------------------------------- decoding with FFmpeg

namespace {

// Holds the open file and a decoder for its first usable video and audio stream. An index of -1
// means there is none, and the matching decoder is null.
struct Decoded {
    AVInputFormatContextPtr input;
    AVCodecContextPtr video;
    AVCodecContextPtr audio;
    int videoIndex = -1;
    int audioIndex = -1;
};

// Streams without a usable decoder are passed over, so true does not promise that either stream
// was found; callers check the indexes.
bool openFile(const QString& file, Decoded* d, QString* error)
{
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr) < 0) {
        *error = QStringLiteral("cannot open ") + file;
        return false;
    }
    // Ownership passes on at once, so the early return below closes the file too.
    d->input.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        *error = QStringLiteral("no stream info");
        return false;
    }
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        AVCodecParameters* par = raw->streams[i]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec)
            continue;
        AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(ctx.get(), par);
        // The decoder needs this to correct timestamps when it drops samples, as it may at the
        // start of AAC.
        ctx->pkt_timebase = raw->streams[i]->time_base;
        if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
            continue;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && d->videoIndex < 0) {
            d->videoIndex = int(i);
            d->video = std::move(ctx);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && d->audioIndex < 0) {
            d->audioIndex = int(i);
            d->audio = std::move(ctx);
        }
    }
    return true;
}

// Calls onFrame for every decoded frame of both streams, in file order.
template <typename F>
void decodeAll(Decoded& d, F onFrame)
{
    AVPacketPtr packet = makePacket();
    AVFramePtr frame = makeFrame();
    // One packet may give no frame or several, so frames are taken until the decoder has none. The
    // frame is reused and emptied after each call, so onFrame must copy what it wants to keep.
    auto drain = [&](AVCodecContext* ctx, int index) {
        while (avcodec_receive_frame(ctx, frame.get()) == 0) {
            onFrame(index, frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(d.input.get(), packet.get()) >= 0) {
        AVCodecContext* ctx = packet->stream_index == d.videoIndex   ? d.video.get()
                            : packet->stream_index == d.audioIndex ? d.audio.get()
                                                                   : nullptr;
        const int index = packet->stream_index;
        if (ctx && avcodec_send_packet(ctx, packet.get()) >= 0)
            drain(ctx, index);
        av_packet_unref(packet.get());
    }
    if (d.video) {
        // A null packet tells the decoder that the input is over and makes it hand out the frames
        // it held back; without it the last ones would be lost.
        avcodec_send_packet(d.video.get(), nullptr);
        drain(d.video.get(), d.videoIndex);
    }
    if (d.audio) {
        avcodec_send_packet(d.audio.get(), nullptr);
        drain(d.audio.get(), d.audioIndex);
    }
}

// For example, 45000 in units of 1/90000 is 0.5 s. NAN stands for a frame without a timestamp.
double seconds(qint64 ts, AVRational tb)
{
    return ts == AV_NOPTS_VALUE ? NAN : double(ts) * tb.num / tb.den;
}

} // namespace

// One pass over the file collects the brightness of each picture's top and the times at which
// beeps begin, which can then be compared with markerTime().
FileReadout readFile(const QString& file)
{
    FileReadout r;
    Decoded d;
    if (!openFile(file, &d, &r.error))
        return r;
    const AVRational videoTb = d.videoIndex >= 0 ? d.input->streams[d.videoIndex]->time_base : AVRational{1, 1};
    const AVRational audioTb = d.audioIndex >= 0 ? d.input->streams[d.audioIndex]->time_base : AVRational{1, 1};
    double audioClock = NAN; // time of the next decoded sample
    bool loud = false;
    // Far in the past, so a beep at the very start still counts as an onset.
    double quietSince = -1e9;
    decodeAll(d, [&](int index, AVFrame* f) {
        if (index == d.videoIndex) {
            VideoFrameInfo info;
            info.time = seconds(f->best_effort_timestamp, videoTb);
            info.width = f->width;
            info.height = f->height;
            // The top 15 % lies well inside the flash: 72 of 480 rows, where the band covers 120.
            // At least one row is read for tiny pictures.
            const int rows = std::max(1, f->height * 15 / 100);
            qint64 sum = 0;
            for (int y = 0; y < rows; ++y) {
                // Rows are found through linesize because they may be padded beyond the width.
                const uint8_t* row = f->data[0] + y * f->linesize[0];
                for (int x = 0; x < f->width; ++x)
                    sum += row[x];
            }
            info.topLuma = double(sum) / (qint64(rows) * f->width);
            r.video << info;
            return;
        }
        const double t = seconds(f->best_effort_timestamp, audioTb);
        if (std::isnan(audioClock)) {
            audioClock = std::isnan(t) ? 0 : t;
            r.audioStart = audioClock;
            r.audioRate = f->sample_rate;
        } else if (!std::isnan(t) && std::fabs(t - audioClock) > 0.002) {
            // Only a step of more than 2 ms moves the clock, such as a gap in the sound. Smaller
            // differences come from timestamp rounding, and counting samples is more exact.
            audioClock = t;
        }
        // Left channel as float: the decoder gives planar float.
        const float* left = reinterpret_cast<const float*>(f->extended_data[0]);
        // A beep crosses zero every 0.25 ms, so loud drops and returns many times within it. Only
        // a rise more than 0.3 s after the last loud sample is an onset: a beep at 0.5 s gives one
        // entry, and the next comes at 1.5 s. The quiet tone peaks at 0.05, below both limits. The
        // beep passes 0.3 about 0.04 ms after it starts, so the error is small.
        for (int i = 0; i < f->nb_samples; ++i) {
            const double at = audioClock + double(i) / f->sample_rate;
            const bool high = std::fabs(left[i]) > 0.3f;
            if (high && !loud && at - quietSince > 0.3)
                r.beepOnsets << at;
            if (high)
                loud = true;
            else if (loud && std::fabs(left[i]) < 0.1f) {
                // Back to the quiet tone once the loud one has stayed away a while.
                loud = false;
                quietSince = at;
            }
            if (high)
                quietSince = at;
        }
        audioClock += double(f->nb_samples) / f->sample_rate;
        r.audioSamples += f->nb_samples;
    });
    r.ok = true;
    return r;
}

// Decodes the whole file and keeps the picture nearest to the wanted time; of two equally near,
// the one decoded first stays. The image is null when the file does not open or has no video.
QImage pictureAt(const QString& file, double at, QString* error)
{
    Decoded d;
    if (!openFile(file, &d, error) || d.videoIndex < 0)
        return {};
    const AVRational tb = d.input->streams[d.videoIndex]->time_base;
    QImage best;
    double bestDistance = 1e9;
    decodeAll(d, [&](int index, AVFrame* f) {
        if (index != d.videoIndex)
            return;
        const double t = seconds(f->best_effort_timestamp, tb);
        const double distance = std::fabs(t - at);
        if (distance >= bestDistance)
            return;
        bestDistance = distance;
        best = frameToImage(f);
    });
    return best;
}

// The size stays the same, so the scaler only converts colours. The result is a deep copy that
// outlives the frame.
QImage frameToImage(const AVFrame* f)
{
    AVFramePtr rgb = makeFrame();
    rgb->format = AV_PIX_FMT_BGRA;
    rgb->width = f->width;
    rgb->height = f->height;
    if (av_frame_get_buffer(rgb.get(), 32) < 0)
        return {};
    SwsContextPtr sws(sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                                     AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    sws_scale(sws.get(), f->data, f->linesize, 0, f->height, rgb->data, rgb->linesize);
    QImage image(f->width, f->height, QImage::Format_RGB32);
    // Copied row by row, as the converted frame's rows may be longer than width * 4. BGRA bytes
    // match Format_RGB32 on little-endian machines.
    for (int y = 0; y < f->height; ++y)
        memcpy(image.scanLine(y), rgb->data[0] + y * rgb->linesize[0], size_t(f->width) * 4);
    return image;
}

// Only the change from dark to lit counts, so a flash over several frames gives one time. With a
// threshold of 150, values 80, 200, 210, 80 give the time of the second frame. A first frame that
// is already lit counts too.
QList<double> flashOnsets(const QList<VideoFrameInfo>& frames, double threshold)
{
    QList<double> onsets;
    bool lit = false;
    for (const VideoFrameInfo& f : frames) {
        const bool on = f.topLuma > threshold;
        if (on && !lit)
            onsets << f.time;
        lit = on;
    }
    return onsets;
}

// Returns the largest error of a cell's average colour in any channel, on the 0 to 255 scale.
// Different sizes give 1e9, which exceeds any sensible limit. With no single-coloured cell in the
// expected picture the result is 0, so that picture must have some. cell must be positive, or the
// loops would not advance.
double largestCellDifference(const QImage& actualIn, const QImage& expectedIn, int cell)
{
    const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_RGB32);
    if (actual.size() != expected.size())
        return 1e9;
    double worst = 0;
    // A cell of 16 leaves out 4 pixels on each side and averages the middle 8 x 8. Cells that
    // would stick out at the right or bottom edge are not examined.
    const int margin = cell / 4;
    for (int cy = 0; cy + cell <= actual.height(); cy += cell) {
        for (int cx = 0; cx + cell <= actual.width(); cx += cell) {
            // Only cells of one expected colour, and only their middle: any
            // scaler blurs an edge by a few pixels.
            const QRgb first = expected.pixel(cx, cy);
            bool uniform = true;
            for (int y = cy; y < cy + cell && uniform; ++y) {
                for (int x = cx; x < cx + cell; ++x) {
                    if (expected.pixel(x, y) != first) {
                        uniform = false;
                        break;
                    }
                }
            }
            if (!uniform)
                continue;
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = cy + margin; y < cy + cell - margin; ++y) {
                for (int x = cx + margin; x < cx + cell - margin; ++x) {
                    const QRgb a = actual.pixel(x, y);
                    sum[0] += qRed(a);
                    sum[1] += qGreen(a);
                    sum[2] += qBlue(a);
                    ++n;
                }
            }
            // Averaging first lets compression noise cancel out, while a wrong or displaced colour
            // remains visible.
            worst = std::max({worst, std::fabs(sum[0] / n - qRed(first)), std::fabs(sum[1] / n - qGreen(first)),
                              std::fabs(sum[2] / n - qBlue(first))});
        }
    }
    return worst;
}

} // namespace RecordTest
