// The recorder fed as a session feeds it: decoded pictures handed over
// through the frame buffer (as the decoder and the picture's user hand them
// over) and the phone's sound through the audio socket on a loopback link
// (raw PCM in quick mode, ADTS AAC decoded otherwise), into a real
// recording written to a temporary folder and stopped the way the session
// stops it. Each input is a small script:
//
//   byte 0   bits 0-1 container (mp4, mkv, avi, mp4), bit 2 sound, bit 3 AAC
//            mode (else quick mode), bit 4 watermark, bit 5 wireless session,
//            bits 6-7 rotation mode
//   byte 1   bits 0-1 frame-rate choice, bits 2-3 bit-rate choice, bit 4 an
//            audio connection (with sound), bit 5 a slow PC, bit 6 a hardware
//            encoder asked for on an Intel adapter (opening fails; the
//            software encoder takes the NV12 input chosen for it)
//   byte 2   the phone's screen size: a choice of sizes, the first
//            picture's (or twice it), or from 4 more bytes
//   then the first picture (it fixes the recording's size, as the session's
//   first shown picture does), then events until the input ends:
//     0 picture   w:u16 h:u16 format:u8 flags:u8 n:u8 <n pattern bytes>
//                 (flags: bit 0 full range, bits 1-2 time stamp: next, same
//                 as before, none, from 4 more bytes)
//     1 sound     n:u16 kind:u8 [<n bytes>]; quick mode: silence, a tone,
//                 one-sided quiet sound or the bytes; AAC mode: n bytes of
//                 ADTS stream sent (kind & 15) + 1 times
//     2 pause     ms:u8, nothing sent for 2 x ms (a pause in the phone's
//                 stream; the recorder fills long ones with silence)
//     3 frames    n:u8, nothing sent for n % 8 picture intervals
//
// Bounds keep one input well under a second: pictures up to 8192 on a side
// and 3840 x 2160 in area, 24 pictures and 40 M pixels per input, 1 MB of
// sound, 500 ms of pauses. After each picture the harness waits (bounded)
// until the recorder has encoded it or passed it by, so an input runs the
// same way each time. At the end a recording that wrote any picture must
// have left a file that is not empty.

#include "AudioSocket.h"
#include "FuzzAudio.h"
#include "FuzzSupport.h"
#include "SessionGlobals.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoBuffer.h"
#include "VideoLogoPath.h"
#include "VideoRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

constexpr int kMaxSide = 8192;
constexpr qint64 kMaxArea = 3840 * 2160;
constexpr qint64 kMaxPixelsPerInput = 40'000'000;
constexpr int kMaxPictures = 24;
constexpr int kMaxEvents = 64;
constexpr qint64 kMaxSoundBytes = 1 << 20;
constexpr int kMaxPauseMs = 500;
// A picture the recorder refuses leaves no mark in its figures: past this
// the harness goes on.
constexpr int kRefusedPictureMs = 60;
constexpr qint64 kPtsStep = 33333;

// What the software decoders give for H.264 and HEVC: 4:2:0, 4:2:2, 4:4:4
// and RGB at 8 to 14 bits, grey, and the full-range forms.
const AVPixelFormat kFormats[] = {
    AV_PIX_FMT_YUV420P,     AV_PIX_FMT_YUVJ420P,    AV_PIX_FMT_YUV422P,     AV_PIX_FMT_YUVJ422P,
    AV_PIX_FMT_YUV444P,     AV_PIX_FMT_YUVJ444P,    AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE,
    AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUV420P9LE,  AV_PIX_FMT_YUV422P9LE,  AV_PIX_FMT_YUV444P9LE,
    AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_YUV422P12LE, AV_PIX_FMT_YUV444P12LE, AV_PIX_FMT_YUV420P14LE,
    AV_PIX_FMT_YUV422P14LE, AV_PIX_FMT_YUV444P14LE, AV_PIX_FMT_GRAY8,       AV_PIX_FMT_GRAY10LE,
    AV_PIX_FMT_GRAY12LE,    AV_PIX_FMT_GBRP,        AV_PIX_FMT_GBRP9LE,     AV_PIX_FMT_GBRP10LE,
    AV_PIX_FMT_GBRP12LE,    AV_PIX_FMT_GBRP14LE,
};
constexpr int kFormatCount = int(sizeof(kFormats) / sizeof(kFormats[0]));

const QSize kScreens[] = {{1080, 2400}, {720, 1600}, {1440, 3200}, {1080, 1920}, {-1, -1}};

class Script
{
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t u16()
    {
        const uint16_t high = byte();
        return uint16_t((high << 8) | byte());
    }
    uint32_t u32()
    {
        const uint32_t high = u16();
        return (high << 16) | u16();
    }
    QByteArray take(int n)
    {
        const int count = int(std::min<size_t>(size_t(std::max(n, 0)), m_size - std::min(m_at, m_size)));
        QByteArray out(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += size_t(count);
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

Fuzz::LoopbackLink* g_link = nullptr;
std::shared_ptr<AudioOutputBackend> g_backend;
QTemporaryDir* g_dir = nullptr;

int side(uint16_t raw)
{
    // Mostly small pictures (cheap), some up to the largest side.
    return raw < 0x8000 ? 1 + raw % 512 : 1 + raw % kMaxSide;
}

// Fills every plane with the pattern repeated (or a ramp without one),
// samples of more than 8 bits kept within their depth, as a decoder gives them.
void fill(AVFrame* frame, const QByteArray& pattern)
{
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    const int depth = desc->comp[0].depth;
    const int planes = av_pix_fmt_count_planes(format);
    const int widest = av_image_get_linesize(format, frame->width, 0);
    // Rows are cut from one long run of the pattern, each where the last ended.
    QByteArray unit = pattern;
    if (unit.isEmpty()) {
        unit.resize(256);
        for (int i = 0; i < 256; ++i)
            unit[i] = char(i);
    }
    const QByteArray run = unit.repeated(widest / unit.size() + 2);
    qint64 at = 0;
    for (int p = 0; p < planes; ++p) {
        const bool chroma = (p == 1 || p == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int rows = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        const int bytes = av_image_get_linesize(format, frame->width, p);
        for (int y = 0; y < rows; ++y) {
            uint8_t* row = frame->data[p] + qint64(y) * frame->linesize[p];
            std::memcpy(row, run.constData() + at % unit.size(), size_t(bytes));
            at += pattern.isEmpty() ? 1 : bytes;
            if (depth > 8) {
                uint16_t* samples = reinterpret_cast<uint16_t*>(row);
                for (int x = 0; x < bytes / 2; ++x)
                    samples[x] &= uint16_t((1u << depth) - 1);
            }
        }
    }
}

struct Feed {
    VideoBuffer* buffer = nullptr;
    VideoRecorder* recorder = nullptr;
    AudioSocket* audio = nullptr;
    bool aac = false;
    int fps = 60;
    int pictures = 0;
    qint64 pixels = 0;
    qint64 soundBytes = 0;
    int pauseMs = 0;
    qint64 lastPts = 0;
    QByteArray tone;
};

// A picture as the decoder leaves it in the frame buffer and the picture's
// user takes it; false when the script's bounds are reached.
bool showPicture(Feed& feed, Script& script)
{
    const int requestedWidth = side(script.u16());
    const int requestedHeight = side(script.u16());
    const AVPixelFormat format = kFormats[script.byte() % kFormatCount];
    const uint8_t flags = script.byte();
    const QByteArray pattern = script.take(script.byte());
    qint64 pts = feed.lastPts + kPtsStep;
    switch ((flags >> 1) & 3) {
    case 1:
        pts = feed.lastPts;
        break;
    case 2:
        pts = AV_NOPTS_VALUE;
        break;
    case 3:
        pts = qint64(script.u32());
        break;
    default:
        break;
    }
    const int width = requestedWidth;
    const int height = int(std::max<qint64>(1, std::min<qint64>(requestedHeight, kMaxArea / width)));
    if (feed.pictures >= kMaxPictures || feed.pixels + qint64(width) * height > kMaxPixelsPerInput)
        return false;
    ++feed.pictures;
    feed.pixels += qint64(width) * height;

    AVFrame* frame = feed.buffer->decodingFrame();
    av_frame_unref(frame);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0)
        std::abort();
    fill(frame, pattern);
    frame->color_range = (flags & 1) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    frame->pts = pts;
    if (pts != AV_NOPTS_VALUE)
        feed.lastPts = pts;
    feed.buffer->offerDecodedFrame(nullptr);
    feed.buffer->lock();
    feed.buffer->consumeRenderedFrame();
    feed.buffer->unlock();
    return true;
}

// Until the recorder has encoded a new picture, or has passed two frame
// times since (it refused the picture, or saw it as one it had).
void waitForPicture(const VideoRecorder& recorder, int newBefore, int passedBefore, int fps)
{
    const auto& stats = recorder.stats();
    QDeadlineTimer refused(std::max(kRefusedPictureMs, 4000 / fps));
    QDeadlineTimer limit(3000);
    while (!limit.hasExpired() && recorder.isRunning()) {
        if (stats.newPictures.load() > newBefore)
            return;
        const int passed = stats.videoFrames.load() + stats.skippedFrames.load();
        if (passed - passedBefore >= 2)
            return;
        // Before any picture has been encoded a refused one shows in no figure.
        if (stats.videoFrames.load() == 0 && refused.hasExpired())
            return;
        QThread::usleep(200);
    }
}

void pictureEvent(Feed& feed, Script& script)
{
    const auto& stats = feed.recorder->stats();
    const int newBefore = stats.newPictures.load();
    const int passedBefore = stats.videoFrames.load() + stats.skippedFrames.load();
    if (showPicture(feed, script))
        waitForPicture(*feed.recorder, newBefore, passedBefore, feed.fps);
}

void soundEvent(Feed& feed, Script& script)
{
    const int n = script.u16();
    const uint8_t kind = script.byte();
    QByteArray bytes;
    if (feed.aac) {
        const QByteArray stream = script.take(n);
        bytes = stream.repeated((kind & 15) + 1);
    } else {
        switch (kind % 4) {
        case 0:
            bytes = QByteArray(n, '\0');
            break;
        case 1:
            while (bytes.size() < n)
                bytes += feed.tone;
            bytes.truncate(n);
            break;
        case 2: {
            // Quiet and one-sided: never crosses zero.
            bytes = QByteArray(n, '\0');
            for (int i = 0; i + 1 < n; i += 2)
                bytes[i] = char(1 + (i / 2) % 7);
            break;
        }
        default: {
            const QByteArray stream = script.take(n);
            if (!stream.isEmpty())
                bytes = stream.repeated((n + stream.size() - 1) / stream.size()).left(n);
            break;
        }
        }
    }
    if (!feed.audio || bytes.isEmpty() || feed.soundBytes + bytes.size() > kMaxSoundBytes)
        return;
    feed.soundBytes += bytes.size();
    g_link->writeAll(bytes);
    g_link->settle(feed.audio);
}

void pause(Feed& feed, int ms)
{
    ms = std::min(ms, kMaxPauseMs - feed.pauseMs);
    if (ms <= 0)
        return;
    feed.pauseMs += ms;
    QThread::msleep(static_cast<unsigned long>(ms));
}

QByteArray toneChunk()
{
    // 10 ms of 1 kHz at 48 kHz, s16 stereo.
    QByteArray out(480 * 4, Qt::Uninitialized);
    qint16* s = reinterpret_cast<qint16*>(out.data());
    for (int i = 0; i < 480; ++i)
        s[2 * i] = s[2 * i + 1] = qint16(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 48000.0)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    // FFmpeg sizes its "automatic" thread pools (filter graphs) by this
    // count: one keeps every input from starting and joining a pool per
    // processor. Thread counts the program sets itself stay as they are.
    av_cpu_force_count(1);
    g_link = new Fuzz::LoopbackLink;
    g_backend = std::make_shared<Fuzz::TakingBackend>();
    g_dir = new QTemporaryDir;
    if (!g_dir->isValid())
        std::abort();
    // The watermark file is copied from the program's resources on the
    // first recording, into a folder the settings dialog would have made.
    initVideoLogoPath();
    QDir().mkpath(QFileInfo(gVideoLogoPath).absolutePath());
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.5.0"));
    SettingConfig* config = SettingConfig::getInstance();
    config->setEncodeIndex(0);
    config->setVideoContent(false);
    config->isAudioMute = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    const uint8_t mode = script.byte();
    const uint8_t options = script.byte();
    const uint8_t screen = script.byte();
    static const char* const kSuffixes[] = {"mp4", "mkv", "avi", "mp4"};
    const bool sound = mode & 0x04;
    const bool aac = mode & 0x08;
    static const int kBitRates[] = {0, 1, 2, 4};

    SettingConfig* config = SettingConfig::getInstance();
    config->isSupportAudioQuickMode = !aac;
    config->isRecording = true;
    config->isRecordAudio = sound;
    config->setRecordLogo(mode & 0x10);
    gIsWireless = (mode & 0x20) != 0;
    config->setRotationIndex(mode >> 6);
    config->setFpsIndex(options & 3);
    config->setBitRateIndex(kBitRates[(options >> 2) & 3]);
    const bool slowPc = options & 0x20;
    Utils::setCpuCountProbe([slowPc] { return slowPc ? qMakePair(2, 4) : qMakePair(6, 12); });
    const bool hardware = options & 0x40;
    config->setEncodeIndex(hardware ? 1 : 0);
    VideoRecorder::setAdapterProbe([hardware] {
        QList<PciGraphicsAdapters::Adapter> adapters;
        if (hardware)
            adapters.append({0x8086, 0x9bc4, QStringLiteral("Intel Corporation CometLake-H GT2")});
        return adapters;
    });
    if ((screen & 7) == 7) {
        const int a = 1 + script.u16() % 16384;
        const int b = 1 + script.u16() % 16384;
        config->deviceSize.store(QSize(std::min(a, b), std::max(a, b)));
    } else {
        config->deviceSize.store(kScreens[(screen & 7) % 5]);
    }

    VideoBuffer buffer;
    buffer.init(false);
    Feed feed;
    feed.buffer = &buffer;
    feed.aac = aac;
    feed.tone = toneChunk();
    feed.fps = std::max(1, Utils::getInstance()->getMaxFps(config->getFpsIndex()));
    if (!showPicture(feed, script)) {
        buffer.deInit();
        return 0;
    }
    // A phone the size of the first picture, or of twice its size; as the
    // phone's report is stored, the short side first.
    if ((screen & 7) == 5 || (screen & 7) == 6) {
        const QSize first = VideoRecorder::renderedFrameSize(&buffer) * ((screen & 7) == 5 ? 1 : 2);
        config->deviceSize.store(QSize(std::min(first.width(), first.height()), std::max(first.width(), first.height())));
    }

    if (sound && (options & 0x10)) {
        feed.audio = new AudioSocket(nullptr, g_backend);
        if (!g_link->connect(feed.audio))
            std::abort();
    }

    const QString file = g_dir->filePath(QStringLiteral("recording.") + QLatin1String(kSuffixes[mode & 3]));
    auto* recorder = new VideoRecorder(file);
    feed.recorder = recorder;
    recorder->setFrameSize(VideoRecorder::renderedFrameSize(&buffer));
    recorder->videoBuffer = &buffer;
    recorder->audioSocket = feed.audio;
    if (recorder->open(nullptr) && recorder->startRecorder()) {
        waitForPicture(*recorder, 0, 0, feed.fps);
        for (int events = 0; events < kMaxEvents && !script.atEnd(); ++events) {
            switch (script.byte() % 4) {
            case 0:
                pictureEvent(feed, script);
                break;
            case 1:
                soundEvent(feed, script);
                break;
            case 2:
                pause(feed, 2 * script.byte());
                break;
            default:
                pause(feed, (script.byte() % 8) * 1000 / feed.fps);
                break;
            }
        }
        if (!recorder->stopAndClose()) {
            std::fprintf(stderr, "the recorder did not stop within %d ms\n", VideoRecorder::kStopWaitMs);
            std::abort();
        }
        const int packets = recorder->stats().videoPackets.load();
        if (packets > 0 && QFileInfo(file).size() <= 0) {
            std::fprintf(stderr, "%d pictures written, but the file is empty\n", packets);
            std::abort();
        }
    }
    delete recorder;
    QFile::remove(file);

    if (feed.audio) {
        g_link->resetPhone();
        delete feed.audio;
    }
    buffer.deInit();
    buffer.clearRecordFrames();
    return 0;
}
