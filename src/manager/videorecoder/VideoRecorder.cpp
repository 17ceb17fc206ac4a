#include "VideoRecorder.h"

#include "AudioSocket.h"
#include "FfmpegLog.h"
#include "FilterGraphLink.h"
#include "MediaLog.h"
#include "RecordEncoderChoice.h"
#include "RecordFilterText.h"
#include "RecordLayout.h"
#include "SessionGlobals.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoBuffer.h"
#include "VideoLogoPath.h"
#include "VideoRender.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// Sound is polled this often while the loop waits for it (the audio socket
// offers no wait); a chunk lasts about 21 ms.
constexpr qint64 kSoundPollUs = 2000;
// How fast the picture's clock may fall back against the sound's: 1 ms a
// second, ten times what two clocks' crystals drift apart.
constexpr qint64 kSoundClockFallUsPerSecond = 1000;
// Sound this late against the picture's clock follows a pause in it.
constexpr qint64 kSoundPauseUs = 300000;
// The first sound is placed in time once this fraction of a second of it is
// here: long enough that some of it was taken as soon as it came, although
// the loop's first pictures are slow (the encoder and filters starting).
constexpr int kAnchorFraction = 2;
// The loop never sleeps longer, so a stop is seen at once.
constexpr qint64 kMaxSleepUs = 20000;

SettingConfig* config()
{
    return SettingConfig::getInstance();
}

QString timeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
}

// A record item of the audio socket: its data from av_malloc, the item from new.
struct PcmItemDeleter {
    void operator()(AudioSocket::PcmItem* item) const
    {
        if (!item)
            return;
        av_free(item->data);
        delete item;
    }
};
using PcmItemPtr = std::unique_ptr<AudioSocket::PcmItem, PcmItemDeleter>;

// An option set for avcodec_open2, freed on every path.
struct Dictionary {
    AVDictionary* items = nullptr;
    ~Dictionary() { av_dict_free(&items); }
};

// The log texts of one side of the recording.
struct SideTexts {
    const char* sendEof;
    const char* sendOther;
    const char* receiveEof;
    const char* receiveOther;
    const char* write;
};
const SideTexts kVideoTexts{"avcodec_send_frame EOF video:", "avcodec_send_frame other video:",
                            "avcodec_receive_packet EOF video:", "avcodec_receive_packet other video:",
                            "av_write_frame video:"};
const SideTexts kAudioTexts{"avcodec_send_frame EOF audio :", "avcodec_send_frame other audio :",
                            "avcodec_receive_packet EOF audio:", "avcodec_receive_packet other audio:",
                            "av_write_frame audio:"};

bool isOpenEncoder(const AVCodecContext* ctx)
{
    // avcodec_is_open only reads the context; its parameter is not const.
    return ctx && avcodec_is_open(const_cast<AVCodecContext*>(ctx));
}

} // namespace

VideoRecorder::VideoRecorder(const QString& fileName, QObject* parent)
    : QThread(parent), m_fileName(fileName), m_containerType(RecordLayout::containerType(fileName))
{
    initVideoLogoPath();
    m_logoPath = gVideoLogoPath;
}

VideoRecorder::~VideoRecorder()
{
    if (isRunning()) {
        // The owner should have used stopAndClose; the thread must not
        // outlive the object it runs on.
        qCWarning(lcMedia) << "VideoRecorder: deleted while recording; waiting for the loop to end";
        requestInterruption();
        wait();
    }
    close();
    freeEncoder(m_videoEncoder);
    freeEncoder(m_audioEncoder);
    freeFilter(m_transposeFilter);
    freeFilter(m_spinFilter);
    freeFilter(m_watermarkFilter);
}

QSize VideoRecorder::renderedFrameSize(VideoBuffer* buffer)
{
    if (!buffer)
        return QSize();
    QSize size;
    buffer->lock();
    const AVFrame* frame = buffer->renderingFrame();
    if (frame && frame->width > 0 && frame->height > 0)
        size = QSize(frame->width, frame->height);
    buffer->unlock();
    return size;
}

void VideoRecorder::setFrameSize(const QSize& size)
{
    m_frameSize = size;
}

void VideoRecorder::setAdapterProbe(AdapterProbe probe)
{
    // One listing of the adapters for the whole program: the settings
    // dialog's encoder choice reads the same.
    Utils::setGraphicsAdapterProbe(std::move(probe));
}

QList<PciGraphicsAdapters::Adapter> VideoRecorder::graphicsAdapters() const
{
    return Utils::graphicsAdapters();
}

QString VideoRecorder::avErrorString(int code)
{
    char text[256] = {};
    av_strerror(code, text, 254);
    return QString::fromUtf8(text);
}

void VideoRecorder::avLogCallback(void* /*avcl*/, int level, const char* fmt, va_list vl)
{
    FfmpegLog::forward("[Video Record FFmpeg] ", level, fmt, vl);
}

void VideoRecorder::setRecordGeometry(const QSize& size, int rotationMode, bool isPortraitRecord)
{
    m_recordSize = size;
    m_rotationMode = rotationMode;
    m_isPortraitRecord = isPortraitRecord;
}

// ---------------------------------------------------------------- opening

void VideoRecorder::resetOutput()
{
    freeEncoder(m_videoEncoder);
    freeEncoder(m_audioEncoder);
    m_videoEncoder.stream = nullptr;
    m_audioEncoder.stream = nullptr;
    m_videoEncoder.codec = nullptr;
    m_audioEncoder.codec = nullptr;
    // Closes the file when one was opened.
    m_formatContext.reset();
    m_headerWritten = false;
}

bool VideoRecorder::open(const AVCodec* /*codec*/)
{
    if (m_formatContext) {
        qCWarning(lcMedia) << "VideoRecorder: open called twice for" << m_fileName;
        return false;
    }
    auto fail = [this]() {
        resetOutput();
        return false;
    };

    qCDebug(lcMedia, "Record open video encoder init video content.");
    m_videoContentOff = Utils::getInstance()->isVideoContentOff();
    qCDebug(lcMedia, "Record open video encoder init video wartermark.");
    initRecordLogo();
    av_log_set_callback(avLogCallback);

    qCDebug(lcMedia, "Record open video encoder init video format.");
    const char* muxerName = RecordLayout::muxerName(m_containerType);
    const AVOutputFormat* muxer = nullptr;
    void* iterator = nullptr;
    while (const AVOutputFormat* format = av_muxer_iterate(&iterator)) {
        if (std::strcmp(format->name, muxerName) == 0) {
            muxer = format;
            break;
        }
    }
    if (!muxer) {
        qCCritical(lcMedia, "Could not find muxer");
        return false;
    }
    // The recording's orientation and the first picture come from a frame
    // the session has shown; without one there is nothing to record yet.
    if (m_frameSize.width() <= 0 || m_frameSize.height() <= 0) {
        qCCritical(lcMedia, "Record open: no frame has been rendered yet");
        return false;
    }

    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, muxer, nullptr, m_fileName.toUtf8().constData()) < 0 || !output) {
        qCCritical(lcMedia, "Could not allocate output context");
        return false;
    }
    m_formatContext.reset(output);

    const QList<PciGraphicsAdapters::Adapter> adapters = graphicsAdapters();
    const bool hardware = RecordEncoderChoice::wantsHardware(config()->getEncodeIndex(), adapters);
    qCDebug(lcMedia) << "Record open video encoder is use hardware:" << hardware;

    const AVCodec* videoCodec = nullptr;
    bool hardwareCodec = false;
    m_useQsv = false;
    m_useAmf = false;
    if (hardware) {
        const RecordEncoderChoice::Vendor vendor = RecordEncoderChoice::firstVendor(adapters);
        for (const RecordEncoderChoice::Candidate& candidate : RecordEncoderChoice::hardwareChain(vendor)) {
            m_useQsv = candidate.useQsv;
            m_useAmf = candidate.useAmf;
            videoCodec = avcodec_find_encoder_by_name(candidate.encoderName);
            if (videoCodec) {
                hardwareCodec = true;
                break;
            }
            m_useQsv = false;
            m_useAmf = false;
            if (!candidate.missingLog.isEmpty())
                qCDebug(lcMedia, "%s", qUtf8Printable(candidate.missingLog));
        }
        if (!videoCodec && vendor == RecordEncoderChoice::Vendor::None)
            qCDebug(lcMedia, "Init h264_amf avVideoCodec object is faild,will use software encoder h264 \n");
    }
    if (!videoCodec) {
        videoCodec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!videoCodec) {
            qCDebug(lcMedia, "Init h264 avVideoCodec object faild!\n");
            return fail();
        }
    }

    m_videoEncoder.stream = avformat_new_stream(output, nullptr);
    if (!m_videoEncoder.stream) {
        qCDebug(lcMedia, "Init avVideoStream object is faild! \n");
        return fail();
    }
    if (!openVideoEncoder(videoCodec, hardwareCodec))
        return fail();

    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!audioCodec) {
        qCDebug(lcMedia, "Init avAudioCodec object is faild! \n");
        return fail();
    }
    m_audioEncoder.codec = audioCodec;
    m_audioEncoder.stream = avformat_new_stream(output, nullptr);
    if (!m_audioEncoder.stream) {
        qCDebug(lcMedia, "Init avAudioStream object is faild! \n");
        return fail();
    }
    if (!initAudioPara())
        qCDebug(lcMedia, "init audio para failed");

    avcodec_parameters_from_context(m_videoEncoder.stream->codecpar, m_videoEncoder.codecContext.get());
    if (m_audioEncoder.codecContext)
        avcodec_parameters_from_context(m_audioEncoder.stream->codecpar, m_audioEncoder.codecContext.get());

    if (!(muxer->flags & AVFMT_NOFILE)) {
        // "file:" keeps FFmpeg from reading a protocol into a folder name.
        const QByteArray url = QByteArrayLiteral("file:") + m_fileName.toUtf8();
        const int ret = avio_open(&output->pb, url.constData(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            qCDebug(lcMedia).noquote() << "Open file is faild:" << avErrorString(ret);
            return fail();
        }
    }
    const int ret = avformat_write_header(output, nullptr);
    if (ret < 0) {
        qCDebug(lcMedia) << "write header is faild! \n" << avErrorString(ret);
        return fail();
    }
    m_headerWritten = true;
    // Connected here, on the GUI thread, where the widget lives.
    if (QWidget* widget = renderWidget.data()) {
        QMutexLocker locker(&m_renderLock);
        m_render = widget;
        connect(widget, &QObject::destroyed, this, [this]() {
            QMutexLocker locker(&m_renderLock);
            m_render = nullptr;
        }, Qt::DirectConnection);
    }
    return true;
}

bool VideoRecorder::openVideoEncoder(const AVCodec* codec, bool hardware)
{
    m_videoEncoder.codec = codec;
    if (initVideoPara(hardware))
        return true;
    if (!hardware) {
        qCDebug(lcMedia, "init video para failed");
        return false;
    }
    // No driver or card for the hardware encoder (FFmpeg has it, the PC
    // cannot run it): record with the software encoder instead. The NV12
    // input chosen for it stays; libx264 takes that too.
    qCInfo(lcMedia) << "Record: the hardware encoder" << codec->name
            << "could not be opened; recording with the software H.264 encoder";
    const AVCodec* software = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!software) {
        qCDebug(lcMedia, "Init h264 avVideoCodec object faild!\n");
        return false;
    }
    m_videoEncoder.codec = software;
    if (!initVideoPara(false)) {
        qCDebug(lcMedia, "init video para failed");
        return false;
    }
    return true;
}

int VideoRecorder::recordLongSide()
{
    const int index = config()->getBitRateIndex();
    return RecordLayout::longSide(index, index != 0 && Utils::getInstance()->isLowComputer());
}

bool VideoRecorder::initVideoPara(bool hardware)
{
    QMutexLocker locker(&m_videoEncoder.lock);
    // A failed hardware attempt leaves its context: it goes before the next.
    m_videoEncoder.codecContext.reset();
    AVCodecContextPtr ctx(avcodec_alloc_context3(m_videoEncoder.codec));
    if (!ctx) {
        qCDebug(lcMedia, "Init avCodecCtx_Out object is faild! \n");
        return false;
    }
    SettingConfig* settings = config();
    Utils* utils = Utils::getInstance();
    const int fps = utils->getMaxFps(settings->getFpsIndex());
    m_rotationMode = settings->getRotationIndex();
    const QSize size = RecordLayout::recordSize(settings->deviceSize.load(), recordLongSide(), m_rotationMode,
                                                m_frameSize, &m_isPortraitRecord);
    const int rate = utils->getBitRate(settings->getBitRateIndex());

    ctx->codec_type = AVMEDIA_TYPE_VIDEO;
    ctx->codec_id = m_videoEncoder.codec->id;
    ctx->width = size.width();
    ctx->height = size.height();
    ctx->bit_rate = rate;
    m_videoEncoder.stream->time_base = AVRational{1, fps};
    ctx->time_base = m_videoEncoder.stream->time_base;
    ctx->framerate = AVRational{fps, 1};
    ctx->pix_fmt = (m_useQsv || m_useAmf) ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
    // Two encoder threads in every container: left to itself libx264 takes
    // one slice thread per core, and on a PC busy with a game and the mirror
    // those threads fall behind and the recording loses pictures.
    ctx->thread_count = 2;
    if (m_containerType != RecordLayout::Avi) {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->rc_max_rate = rate;
        ctx->rc_min_rate = rate;
        ctx->bit_rate_tolerance = rate;
        ctx->rc_buffer_size = rate;
        ctx->rc_initial_buffer_occupancy = rate * 3 / 4;
        // No B-frames: "zerolatency" asks for none, and libx264 would take
        // 600 as 16 B-frames in a row, 17 frames of delay, and an MP4 edit
        // list that hides the last frame after a gap in the frame numbers.
        ctx->max_b_frames = 0;
        ctx->gop_size = 600;
        ctx->qmin = 10;
        ctx->qmax = 51;
        ctx->me_range = 16;
        ctx->max_qdiff = 4;
        ctx->qcompress = 0.6f;
        ctx->i_quant_factor = 0.1f;
        ctx->b_quant_factor = 4.9f;
    }
    Dictionary options;
    av_dict_set(&options.items, "preset", "ultrafast", 0);
    av_dict_set(&options.items, "tune", "zerolatency", 0);
    const QByteArray comment =
        QStringLiteral("Recorded by Solvane Studio %1").arg(QCoreApplication::applicationVersion()).toUtf8();
    av_dict_set(&m_formatContext->metadata, "comment", comment.constData(), 0);
    if (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    const int ret = avcodec_open2(ctx.get(), m_videoEncoder.codec, hardware ? nullptr : &options.items);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "Open video is faild:" << avErrorString(ret);
        return false;
    }
    m_videoEncoder.codecContext = std::move(ctx);
    m_recordSize = size;
    m_pacer = RecordPacer(fps);
    return true;
}

bool VideoRecorder::initAudioPara()
{
    QMutexLocker locker(&m_audioEncoder.lock);
    AVCodecContextPtr ctx(avcodec_alloc_context3(m_audioEncoder.codec));
    if (!ctx) {
        qCDebug(lcMedia, "Init avCodecCtx_Out object is faild! \n");
        return false;
    }
    const int rate = config()->isSupportAudioQuickMode.load() ? AudioSocket::kQuickModeRate : AudioSocket::kAacRate;
    ctx->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    ctx->codec_type = AVMEDIA_TYPE_AUDIO;
    ctx->codec_id = AV_CODEC_ID_AAC;
    ctx->sample_rate = rate;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&ctx->ch_layout, &stereo);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 128000;
    ctx->time_base = AVRational{1, rate};
    m_audioEncoder.stream->time_base = ctx->time_base;
    if (m_formatContext->oformat->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int ret = avcodec_open2(ctx.get(), m_audioEncoder.codec, nullptr);
    // Kept even when it did not open: the stream's parameters come from it.
    AVCodecContext* opened = ctx.get();
    m_audioEncoder.codecContext = std::move(ctx);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "Open audio is faild:" << avErrorString(ret);
        return false;
    }

    SwrContext* swr = nullptr;
    ret = swr_alloc_set_opts2(&swr, &opened->ch_layout, opened->sample_fmt, rate, &stereo, AV_SAMPLE_FMT_S16,
                              rate, 0, nullptr);
    m_audioEncoder.swrContext.reset(swr);
    if (ret < 0 || !swr) {
        qCDebug(lcMedia, "Recorder::OpenAudio Could not allocate resampler context");
        return false;
    }
    ret = swr_init(swr);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "Recorder::OpenAudio Failed to initialize the resampling context"
                           << avErrorString(ret);
        m_audioEncoder.swrContext.reset();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- start and stop

bool VideoRecorder::startRecorder()
{
    AVCodecContext* ctx = m_videoEncoder.codecContext.get();
    if (!ctx || !m_headerWritten) {
        qCDebug(lcMedia, "Recorder init video frame fail:");
        return false;
    }
    bool videoReady = true;
    {
        QMutexLocker locker(&m_videoEncoder.lock);
        AVFramePtr frame = makeFrame();
        if (!frame) {
            std::printf("Init frame faild! \n");
            videoReady = false;
        } else {
            frame->format = (m_useQsv || m_useAmf) ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
            frame->width = ctx->width;
            frame->height = ctx->height;
            const int ret = av_frame_get_buffer(frame.get(), 32);
            if (ret < 0) {
                qCDebug(lcMedia) << "av_frame_get_buffer is faild:" << ret;
                videoReady = false;
            }
        }
        AVPacketPtr packet = makePacket();
        if (!packet) {
            std::printf("packet init faild! \n");
            videoReady = false;
        }
        if (videoReady) {
            m_videoEncoder.frame = std::move(frame);
            m_videoEncoder.packet = std::move(packet);
        }
    }
    if (!videoReady) {
        qCDebug(lcMedia, "Recorder init video frame fail:");
        return false;
    }
    if (initAudioFrame() == 0) {
        qCDebug(lcMedia, "Recorder init audio frame fail:");
        return false;
    }
    start();
    return true;
}

int VideoRecorder::initAudioFrame()
{
    QMutexLocker locker(&m_audioEncoder.lock);
    AVFramePtr frame = makeFrame();
    if (!frame) {
        qCDebug(lcMedia).noquote() << "Recorder::AllocAudioFrame Error allocating an audio frame:"
                           << avErrorString(AVERROR(ENOMEM));
        return 0;
    }
    const AVCodecContext* ctx = m_audioEncoder.codecContext.get();
    // Without an opened encoder the recording goes on without sound.
    if (isOpenEncoder(ctx)) {
        const int samples =
            (m_audioEncoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? 10000 : ctx->frame_size;
        frame->nb_samples = samples;
        frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        frame->sample_rate = ctx->sample_rate;
        if (samples != 0) {
            const int ret = av_frame_get_buffer(frame.get(), 32);
            if (ret < 0) {
                qCDebug(lcMedia).noquote() << "Recorder::AllocAudioFrame Error allocating an audio buffer:"
                                   << avErrorString(ret);
                return 0;
            }
        }
    }
    AVPacketPtr packet = makePacket();
    if (!packet) {
        std::printf("packet init faild! \n");
        return 0;
    }
    m_audioEncoder.frame = std::move(frame);
    m_audioEncoder.packet = std::move(packet);
    return 1;
}

bool VideoRecorder::stopAndClose(int waitMs)
{
    requestInterruption();
    quit();
    if (wait(static_cast<unsigned long>(qMax(0, waitMs)))) {
        close();
        return true;
    }
    qCWarning(lcMedia) << "VideoRecorder: the recording of" << m_fileName << "did not stop within" << waitMs
               << "ms; it closes its file when it ends";
    auto finish = [this]() {
        if (m_selfDelete)
            return;
        m_selfDelete = true;
        wait();
        close();
        deleteLater();
    };
    connect(this, &QThread::finished, this, finish, Qt::QueuedConnection);
    // It may have ended between the wait and the connection.
    if (isFinished())
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
    return false;
}

void VideoRecorder::close()
{
    if (isRunning()) {
        qCWarning(lcMedia) << "VideoRecorder: close while the recording loop runs; ignored";
        return;
    }
    if (!m_formatContext)
        return;
    if (m_headerWritten) {
        if (av_write_trailer(m_formatContext.get()) < 0)
            qCCritical(lcMedia, "%s", qUtf8Printable(QStringLiteral("Failed to write trailer to %1").arg(m_fileName)));
        else
            qCInfo(lcMedia, "%s", qUtf8Printable(QStringLiteral("success record %1").arg(m_fileName)));
    }
    m_formatContext.reset();
    m_headerWritten = false;
}

void VideoRecorder::freeEncoder(Encoder& encoder)
{
    QMutexLocker locker(&encoder.lock);
    encoder.codecContext.reset();
    encoder.packet.reset();
    encoder.frame.reset();
    encoder.swrContext.reset();
    encoder.swsContext.reset();
}

// ---------------------------------------------------------------- the loop

qint64 VideoRecorder::elapsedUs() const
{
    return m_clock.nsecsElapsed() / 1000;
}

qint64 VideoRecorder::audioPosition() const
{
    return m_audioStart + m_audioSamplesSent + m_audioFilled;
}

void VideoRecorder::run()
{
    SettingConfig* settings = config();
    // Sound queued before the loop began belongs to no picture of the file.
    if (audioSocket)
        audioSocket->clearRecordAudio();
    if (videoBuffer)
        videoBuffer->clearRecordFrames();
    m_clock.start();
    m_nextAudioWaitUs = qint64(kAudioWaitMs) * 1000;
    const AVCodecContext* audioCtx = m_audioEncoder.codecContext.get();
    const int audioRate = isOpenEncoder(audioCtx) ? audioCtx->sample_rate : AudioSocket::kQuickModeRate;
    m_hasSoundOffset = false;
    m_soundOffsetUs = 0;
    m_soundOffsetAtUs = 0;

    while (settings->isRecording.load() && !isInterruptionRequested()) {
        const bool withSound = settings->isRecordAudio.load();
        bool tookSound = false;
        if (withSound) {
            QElapsedTimer cost;
            cost.start();
            // All the sound that is there: it costs little, and sound left
            // waiting would hold the picture's clock back.
            while (encodeAudioPacket())
                tookSound = true;
            if (tookSound)
                qCDebug(lcMediaVerbose).nospace() << "[" << "run" << timeText() << "]" << "Recorder Audio Coast time is:"
                                                  << cost.elapsed() << ",recordAudioNumber:" << m_audioWaitCount;
        }
        // With sound the picture follows the sound's clock, read through the
        // wall clock so that pictures are taken evenly and not in bursts
        // when sound arrives unevenly.
        const bool soundClock = withSound && m_audioStarted;
        const qint64 clockUs = elapsedUs() + (soundClock ? m_soundOffsetUs : 0);
        const RecordPacer::Step step = m_pacer.step(m_videoEncoder.frameCount, clockUs, 1, 1000000);
        qCDebug(lcMediaVerbose).nospace() << "[" << "run" << timeText() << "]"
                                          << "Recorder::StartVideoEncodeThread [videoTimestamp, audioTimestamp]=["
                                          << double(m_videoEncoder.frameCount) / m_pacer.fps() << ","
                                          << double(audioPosition()) / audioRate << "]";
        if (step.due) {
            if (step.skipped > 0) {
                m_stats.skippedFrames += int(step.skipped);
                qCDebug(lcMedia) << "Recorder: behind the clock, skipped" << step.skipped << "frames";
            }
            m_videoEncoder.frameCount = int(step.pts);
            QElapsedTimer cost;
            cost.start();
            encodeVideoPacket();
            qCDebug(lcMediaVerbose).nospace() << "[" << "run" << timeText() << "]" << "Recorder Video Coast time is:"
                                              << cost.elapsed();
            continue;
        }
        if (tookSound)
            continue;
        if (withSound && !m_audioStarted && m_pendingSound.empty())
            countAudioWait();
        qint64 sleepUs = step.waitUs;
        if (withSound)
            sleepUs = qMin(sleepUs, kSoundPollUs);
        QThread::usleep(static_cast<unsigned long>(qBound<qint64>(1, sleepUs, kMaxSleepUs)));
    }

    // Sound that arrived before the stop still belongs to the recording,
    // and so does the picture up to the stop: a recorder running behind
    // ends with the picture of the stop's moment.
    const bool soundAtEnd = settings->isRecordAudio.load();
    if (soundAtEnd) {
        while (encodeAudioPacket()) {
        }
        anchorSound();
    }
    const qint64 endUs = elapsedUs() + (soundAtEnd && m_audioStarted ? m_soundOffsetUs : 0);
    const qint64 endFrame = qMax<qint64>(0, endUs) * m_pacer.fps() / 1000000;
    if (endFrame >= m_videoEncoder.frameCount) {
        m_stats.skippedFrames += int(endFrame - m_videoEncoder.frameCount);
        m_videoEncoder.frameCount = int(endFrame);
        encodeVideoPacket();
    }
    drainEncoders();
    releaseAfterLoop();
}

void VideoRecorder::countAudioWait()
{
    SettingConfig* settings = config();
    const qint64 now = elapsedUs();
    // One wait per 50 ms without any sound, counted by the clock so the
    // give-up comes after 5 s however the loop was busy meanwhile.
    while (now >= m_nextAudioWaitUs && settings->isRecordAudio.load() && !m_audioStarted) {
        m_nextAudioWaitUs += qint64(kAudioWaitMs) * 1000;
        ++m_audioWaitCount;
        if (m_audioWaitCount >= kAudioWaitLimit) {
            m_audioWaitCount = 0;
            settings->isRecordAudio = false;
            qCDebug(lcMedia, "Can't record audio.");
            if (audioSocket)
                audioSocket->clearRecordAudio();
        }
        qCDebug(lcMedia, "Waiting for audio data.");
    }
}

void VideoRecorder::releaseAfterLoop()
{
    m_videoEncoder.frameCount = 0;
    m_audioEncoder.frameCount = 0;
    freeEncoder(m_videoEncoder);
    freeEncoder(m_audioEncoder);
    freeFilter(m_transposeFilter);
    freeFilter(m_spinFilter);
    freeFilter(m_watermarkFilter);
    config()->isRecordAudio = true;
    m_audioWaitCount = 0;
}

void VideoRecorder::drainEncoders()
{
    AVCodecContext* video = m_videoEncoder.codecContext.get();
    if (isOpenEncoder(video) && m_videoEncoder.packet)
        sendAndWrite(m_videoEncoder, nullptr, true);

    AVCodecContext* audio = m_audioEncoder.codecContext.get();
    if (!isOpenEncoder(audio) || !m_audioEncoder.packet)
        return;
    AVFrame* frame = m_audioEncoder.frame.get();
    SwrContext* swr = m_audioEncoder.swrContext.get();
    if (m_audioStarted && frame && swr && frame->nb_samples > 0) {
        // Whatever the converter still holds, then the part-filled frame.
        while (swr_get_delay(swr, audio->sample_rate) > 0) {
            if (m_audioFilled == 0 && av_frame_make_writable(frame) < 0)
                break;
            uint8_t* out[AV_NUM_DATA_POINTERS] = {};
            const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
            const int channels = frame->ch_layout.nb_channels;
            const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
            for (int i = 0; i < (planar ? channels : 1); ++i)
                out[i] = frame->extended_data[i] + m_audioFilled * bytes * (planar ? 1 : channels);
            const int got = swr_convert(swr, out, frame->nb_samples - m_audioFilled, nullptr, 0);
            if (got <= 0)
                break;
            m_audioFilled += got;
            if (m_audioFilled == frame->nb_samples)
                sendAudioFrame(m_audioFilled);
        }
        if (m_audioFilled > 0)
            sendAudioFrame(m_audioFilled);
    }
    sendAndWrite(m_audioEncoder, nullptr, false);
}

// ---------------------------------------------------------------- sending and writing

bool VideoRecorder::sendAndWrite(Encoder& encoder, AVFrame* frame, bool video)
{
    const SideTexts& texts = video ? kVideoTexts : kAudioTexts;
    AVCodecContext* ctx = encoder.codecContext.get();
    QElapsedTimer cost;
    cost.start();
    int ret = avcodec_send_frame(ctx, frame);
    if (video)
        qCDebug(lcMediaVerbose).nospace() << "[" << "encodeVideoPacket" << timeText() << "]"
                                          << "encodeVideoPacket avcodec_send_frame coastTime:" << cost.elapsed();
    if (ret == AVERROR_EOF) {
        qCDebug(lcMedia).noquote() << texts.sendEof << avErrorString(ret);
        return true;
    }
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << texts.sendOther << avErrorString(ret);
        return false;
    }
    // Every packet the frame completes, also several (hardware encoders,
    // the tail when draining).
    AVPacket* packet = encoder.packet.get();
    for (;;) {
        ret = avcodec_receive_packet(ctx, packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
            // The end of every receive loop: only worth a line while debugging.
            qCDebug(lcMediaVerbose).noquote() << texts.receiveEof << avErrorString(ret);
            break;
        }
        if (ret < 0) {
            qCDebug(lcMedia).noquote() << texts.receiveOther << avErrorString(ret);
            break;
        }
        writePacket(encoder, packet, video);
        av_packet_unref(packet);
    }
    return true;
}

bool VideoRecorder::writePacket(Encoder& encoder, AVPacket* packet, bool video)
{
    if (packet->size <= 0)
        return false;
    packet->stream_index = encoder.stream->index;
    // The encoder leaves a picture's duration open; the muxers take the last
    // one's from it (MP4's edit list would end before the last picture).
    if (video && packet->duration <= 0)
        packet->duration = 1;
    // The muxer chose the stream's time base when it wrote the header.
    av_packet_rescale_ts(packet, encoder.codecContext->time_base, encoder.stream->time_base);
    if (video && packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->dts > packet->pts) {
        qCDebug(lcMedia) << "Recorder: video packet with dts after pts not written" << packet->dts << packet->pts;
        return false;
    }
    QElapsedTimer cost;
    cost.start();
    const int ret = av_write_frame(m_formatContext.get(), packet);
    if (video)
        qCDebug(lcMediaVerbose).nospace() << "[" << "encodeVideoPacket" << timeText() << "]"
                                          << "encodeVideoPacket av_write_frame coastTime:" << cost.elapsed();
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << (video ? kVideoTexts.write : kAudioTexts.write) << avErrorString(ret);
        return false;
    }
    if (video)
        ++m_stats.videoPackets;
    else
        ++m_stats.audioPackets;
    return true;
}

// ---------------------------------------------------------------- sound

bool VideoRecorder::encodeAudioPacket()
{
    if (!audioSocket)
        return false;
    PcmItemPtr item(audioSocket->takeRecordAudio());
    if (!item)
        return false;
    AVCodecContext* ctx = m_audioEncoder.codecContext.get();
    AVFrame* frame = m_audioEncoder.frame.get();
    // A failed sound set-up: the item is dropped and no sound starts.
    if (!isOpenEncoder(ctx) || !m_audioEncoder.swrContext || !frame || frame->nb_samples <= 0
        || !m_audioEncoder.packet)
        return true;
    const int samples = item->size / 4;
    if (samples <= 0)
        return true;
    if (!m_audioStarted) {
        // The first sound is held until half a second of it is here, to
        // place it in time (anchorSound).
        m_pendingSamples += samples;
        m_pendingSound.push_back({QByteArray(item->data, samples * 4),
                                  av_rescale(elapsedUs(), ctx->sample_rate, 1000000), m_pendingSamples});
        if (m_pendingSamples >= ctx->sample_rate / kAnchorFraction)
            anchorSound();
        return true;
    }
    // Sound that ends far behind the picture's clock comes after a pause
    // (the phone sent nothing, or its silence was dropped on the way): the
    // pause is filled with silence, so what follows stays with its picture
    // and the picture need not wait for sound.
    const qint64 clock = av_rescale(elapsedUs() + m_soundOffsetUs, ctx->sample_rate, 1000000);
    const qint64 behind = clock - (audioPosition() + samples);
    if (behind > av_rescale(kSoundPauseUs, ctx->sample_rate, 1000000)) {
        qCDebug(lcMedia) << "Recorder: no sound for" << behind * 1000 / ctx->sample_rate << "ms, filled with silence";
        addSilence(behind);
    }
    convertSound(reinterpret_cast<const uint8_t*>(item->data), samples);
    followSoundClock(ctx->sample_rate);
    return true;
}

void VideoRecorder::addSilence(qint64 samples)
{
    static const QByteArray silence(4096 * 4, '\0');
    for (qint64 left = samples; left > 0; left -= 4096)
        convertSound(reinterpret_cast<const uint8_t*>(silence.constData()), static_cast<int>(qMin<qint64>(left, 4096)));
}

void VideoRecorder::anchorSound()
{
    if (m_audioStarted || m_pendingSound.empty())
        return;
    const int rate = m_audioEncoder.codecContext->sample_rate;
    // A piece of sound is here once its last sample has been played on the
    // phone, plus a delay on the way that is never shorter than the least
    // one seen: the piece that came soonest after its time gives the start.
    // Sound that was played before the recording began (it waited in a
    // buffer on the way) is left out.
    qint64 start = std::numeric_limits<qint64>::max();
    for (const PendingSound& p : m_pendingSound)
        start = qMin(start, p.arrived - p.samplesThrough);
    qint64 cut = start < 0 ? -start : 0;
    m_audioStarted = true;
    m_stats.audioStartSample = qMax<qint64>(0, start);
    // The sound track begins with the picture: silence up to the first
    // sound. AVI has no way to start a track later, and players that skip
    // MP4's edit lists would play the sound early.
    m_audioStart = 0;
    addSilence(qMax<qint64>(0, start));
    for (const PendingSound& p : m_pendingSound) {
        const int samples = p.pcm.size() / 4;
        const int skip = static_cast<int>(qMin<qint64>(cut, samples));
        cut -= skip;
        if (samples > skip)
            convertSound(reinterpret_cast<const uint8_t*>(p.pcm.constData()) + skip * 4, samples - skip);
    }
    m_pendingSound.clear();
    m_pendingSamples = 0;
    followSoundClock(rate);
}

void VideoRecorder::convertSound(const uint8_t* input, int samples)
{
    AVFrame* frame = m_audioEncoder.frame.get();
    SwrContext* swr = m_audioEncoder.swrContext.get();
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    int left = samples;
    while (left > 0) {
        if (m_audioFilled == 0) {
            const int ret = av_frame_make_writable(frame);
            if (ret < 0) {
                qCDebug(lcMedia).noquote() << "convert failed:" << avErrorString(ret);
                return;
            }
        }
        const int count = qMin(frame->nb_samples - m_audioFilled, left);
        uint8_t* out[AV_NUM_DATA_POINTERS] = {};
        for (int i = 0; i < (planar ? channels : 1); ++i)
            out[i] = frame->extended_data[i] + m_audioFilled * bytes * (planar ? 1 : channels);
        const uint8_t* in[1] = {input};
        const int got = swr_convert(swr, out, count, in, count);
        if (got < 0) {
            qCDebug(lcMedia).noquote() << "convert failed:" << avErrorString(got);
            return;
        }
        m_audioFilled += got;
        input += count * 4;
        left -= count;
        if (m_audioFilled >= frame->nb_samples)
            sendAudioFrame(m_audioFilled);
    }
}

void VideoRecorder::followSoundClock(int sampleRate)
{
    // How far the sound taken so far runs ahead of the wall clock. Sound
    // taken late says nothing about the clock (it waited on the way, or in
    // the queue while this loop encoded a picture, and its time stamps do not
    // change by that), so the picture follows the soonest sound: the value
    // rises at once and falls only as slowly as a phone's sound clock may
    // run slow against the PC's.
    const qint64 now = elapsedUs();
    const qint64 measured = av_rescale(audioPosition(), 1000000, sampleRate) - now;
    if (!m_hasSoundOffset) {
        m_soundOffsetUs = measured;
        m_hasSoundOffset = true;
    } else {
        const qint64 fallen = m_soundOffsetUs - (now - m_soundOffsetAtUs) * kSoundClockFallUsPerSecond / 1000000;
        m_soundOffsetUs = qMax(measured, fallen);
    }
    m_soundOffsetAtUs = now;
}

bool VideoRecorder::sendAudioFrame(int samples)
{
    AVFrame* frame = m_audioEncoder.frame.get();
    const int capacity = frame->nb_samples;
    frame->nb_samples = samples;
    frame->pts = m_audioStart + m_audioSamplesSent;
    const bool ok = sendAndWrite(m_audioEncoder, frame, false);
    frame->nb_samples = capacity;
    m_audioSamplesSent += samples;
    m_audioFilled = 0;
    ++m_audioEncoder.frameCount;
    ++m_stats.audioFrames;
    m_stats.audioSamples = m_audioSamplesSent;
    return ok;
}

// ---------------------------------------------------------------- picture

bool VideoRecorder::encodeVideoPacket()
{
    if (!isOpenEncoder(m_videoEncoder.codecContext.get()) || !m_videoEncoder.frame || !m_videoEncoder.packet)
        return false;
    const qint64 pts = m_videoEncoder.frameCount;
    Picture picture = takePicture();
    const bool prepared = picture.frame && picture.isNew && preparePicture(picture.frame.get(), pts);
    picture.frame.reset();
    if (!prepared && !m_hasPicture) {
        // Nothing to show yet: this frame's time passes without a frame.
        ++m_videoEncoder.frameCount;
        return false;
    }
    if (prepared)
        ++m_stats.newPictures;

    return sendVideoFrame(pts);
}

bool VideoRecorder::sendVideoFrame(qint64 pts)
{
    AVFrame* frame = m_videoEncoder.frame.get();
    frame->pts = pts;
    ++m_videoEncoder.frameCount;
    ++m_stats.videoFrames;
    return sendAndWrite(m_videoEncoder, frame, true);
}

VideoRecorder::Picture VideoRecorder::takePicture()
{
    if (!m_videoContentOff)
        return takeRendererPicture();
    if (!config()->isRecordAudio.load())
        return takeQueuedPicture();
    return takeBufferPicture();
}

VideoRecorder::Picture VideoRecorder::takeQueuedPicture()
{
    if (!videoBuffer)
        return {};
    // The newest picture, as from the frame itself: pictures that came
    // within one frame interval of the recording give way to the last of
    // them, so the picture stays on time.
    Picture picture;
    while (AVFrame* frame = videoBuffer->takeRecordFrame()) {
        if (picture.frame)
            ++m_stats.droppedPictures;
        picture.frame.reset(frame);
        picture.isNew = true;
    }
    return picture;
}

VideoRecorder::Picture VideoRecorder::takeBufferPicture()
{
    if (!videoBuffer)
        return {};
    Picture picture;
    videoBuffer->lock();
    const AVFrame* frame = videoBuffer->renderingFrame();
    if (frame && frame->width > 0 && frame->height > 0 && frame->data[0]) {
        const bool seen = m_hasPicture && m_hasLastSourcePts && frame->pts != AV_NOPTS_VALUE
                       && frame->pts == m_lastSourcePts;
        if (!seen) {
            // A new reference, not a copy: the decoder writes each picture
            // into fresh buffers, so this one stays as it is.
            AVFramePtr copy = makeFrame();
            if (copy && av_frame_ref(copy.get(), frame) == 0) {
                m_lastSourcePts = frame->pts;
                m_hasLastSourcePts = frame->pts != AV_NOPTS_VALUE;
                picture.frame = std::move(copy);
                picture.isNew = true;
            }
        }
    }
    videoBuffer->unlock();
    return picture;
}

VideoRecorder::Picture VideoRecorder::takeRendererPicture()
{
    QImage image;
    {
        QMutexLocker locker(&m_renderLock);
        VideoRender* render = qobject_cast<VideoRender*>(m_render);
        if (!render)
            return {};
        image = render->copyGrabbedImage();
    }
    if (image.isNull() || (m_hasPicture && image.cacheKey() == m_lastImageKey))
        return {};
    QSize size = renderedFrameSize(videoBuffer);
    if (!size.isValid())
        size = image.size();
    Picture picture;
    picture.frame = m_imageConvert.convert(image, size);
    if (!picture.frame)
        return {};
    m_lastImageKey = image.cacheKey();
    picture.isNew = true;
    return picture;
}

bool VideoRecorder::preparePicture(AVFrame* frame, qint64 pts)
{
    const QSize device = config()->deviceSize.load();
    if (frame->height <= 0 || frame->width <= 0)
        return false;
    // In a wired session a frame of the phone's full portrait size is not
    // recorded.
    if (!gIsWireless.load() && frame->width == device.width() && frame->height == device.height())
        return false;

    m_isPortraitFrame = RecordLayout::isPortrait(frame->width, frame->height);
    const bool turnedScreen = frame->width == device.height() && frame->height == device.width();
    if (m_isPortraitFrame != m_isPortraitRecord || turnedScreen)
        rotationFrame(frame);
    if (m_isRecordLogo) {
        // The watermark's overlay needs rising time stamps; the frame's own
        // come from the phone and may repeat or jump back.
        frame->pts = pts;
        watermarkFrame(frame);
    }
    if (frame->width <= 0 || frame->height <= 0 || !frame->data[0])
        return false;

    AVFrame* target = m_videoEncoder.frame.get();
    if (!m_videoEncoder.swsContext || frame->width != m_scaleWidth || frame->height != m_scaleHeight
        || frame->format != m_scaleFormat) {
        SwsContext* scaler = sws_getCachedContext(m_videoEncoder.swsContext.release(), frame->width, frame->height,
                                                  static_cast<AVPixelFormat>(frame->format), target->width,
                                                  target->height, static_cast<AVPixelFormat>(target->format),
                                                  SWS_LANCZOS, nullptr, nullptr, nullptr);
        m_videoEncoder.swsContext.reset(scaler);
        m_scaleWidth = frame->width;
        m_scaleHeight = frame->height;
        m_scaleFormat = frame->format;
        qCDebug(lcMedia) << "encodeVideoPacket videoEncoder.videoSwsCtx:" << static_cast<void*>(scaler);
        if (!scaler)
            return false;
    }
    // The encoder may still hold a reference to the last picture.
    if (av_frame_make_writable(target) < 0)
        return false;
    const int rows = sws_scale(m_videoEncoder.swsContext.get(), frame->data, frame->linesize, 0, frame->height,
                               target->data, target->linesize);
    if (rows <= 0) {
        qCDebug(lcMedia, " error sws_scale");
        return false;
    }
    m_hasPicture = true;
    return true;
}

// ---------------------------------------------------------------- picture filters

bool VideoRecorder::initFilter(VideoFilter& filter, AVFrame* frame, const QString& description)
{
    if (filter.built)
        return true;
    char args[512];
    std::snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                  frame->width, frame->height, frame->format, 1, 1, 1, 1);
    filter.width = frame->width;
    filter.height = frame->height;
    filter.format = frame->format;

    AVFilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) {
        qCDebug(lcMedia, "avfilter_graph_alloc failed!");
        return false;
    }
    AVFilterContext* source = nullptr;
    int ret = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                           graph.get());
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "avfilter_graph_create_filter buffersSrc failed:" << avErrorString(ret);
        return false;
    }
    AVFilterContext* sink = nullptr;
    ret = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                       graph.get());
    if (ret >= 0) {
        const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        ret = av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    }
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "avfilter_graph_create_filter bufferSink failed:" << avErrorString(ret);
        return false;
    }
    ret = FilterGraphLink::parseBetween(graph.get(), source, sink, description.toUtf8().constData());
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "avfilter_graph_parse_ptr  failed:" << avErrorString(ret);
        return false;
    }
    ret = avfilter_graph_config(graph.get(), nullptr);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "avfilter_graph_config failed:" << avErrorString(ret);
        return false;
    }
    AvMallocPtr<char> dump(avfilter_graph_dump(graph.get(), nullptr));
    if (dump)
        qCDebug(lcMedia).noquote() << dump.get();
    filter.graph = std::move(graph);
    filter.source = source;
    filter.sink = sink;
    filter.built = true;
    filter.description = description;
    return true;
}

int VideoRecorder::revertFrame(VideoFilter& filter, AVFrame* frame)
{
    if (!filter.built)
        return 1;
    int ret = av_buffersrc_add_frame(filter.source, frame);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "spinFilter Could not av_buffersrc_add_frame:" << avErrorString(ret);
        return 0;
    }
    ret = av_buffersink_get_frame(filter.sink, frame);
    if (ret < 0) {
        qCDebug(lcMedia).noquote() << "spinFilter Could not av_buffersink_get_frame:" << avErrorString(ret);
        return 0;
    }
    return 1;
}

void VideoRecorder::freeFilter(VideoFilter& filter)
{
    // The graph owns its filters.
    filter.graph.reset();
    filter.sink = nullptr;
    filter.source = nullptr;
    filter.built = false;
}

void VideoRecorder::applyRebuildRule(VideoFilter& filter, const AVFrame* frame)
{
    // The buffer source takes only frames of the format it was set up with:
    // the phone's stream may turn to 10 bits or full range at the same size,
    // and a graph fed another format fails and takes the picture with it.
    if (frame->width != filter.width || frame->height != filter.height || frame->format != filter.format)
        freeFilter(filter);
}

void VideoRecorder::runFilterStep(VideoFilter& filter, AVFrame* frame, const QString& description,
                                  const char* failedRun)
{
    applyRebuildRule(filter, frame);
    // The same size can need another description (the mode-0 scale follows
    // the last scaler's size); a graph never runs with a stale one.
    if (filter.built && filter.description != description)
        freeFilter(filter);
    if (!filter.built && !initFilter(filter, frame, description)) {
        freeFilter(filter);
        qCDebug(lcMedia, "init Spin filter faild! \n");
        return;
    }
    if (revertFrame(filter, frame) == 0)
        qCDebug(lcMedia, "%s", failedRun);
}

void VideoRecorder::rotationFrame(AVFrame* frame)
{
    const int w = m_recordSize.width();
    const int h = m_recordSize.height();
    m_isPortraitFrame = RecordLayout::isPortrait(frame->width, frame->height);
    switch (m_rotationMode) {
    case 2:
        runFilterStep(m_spinFilter, frame, RecordFilterText::landscapeFit(w, h, m_isPortraitFrame),
                      "Scale revert frame failed\n");
        break;
    case 1:
        runFilterStep(m_spinFilter, frame, RecordFilterText::portraitFit(w, h), "Scale revert frame failed\n");
        break;
    case 0: {
        const QSize device = config()->deviceSize.load();
        if (frame->width == device.height() && frame->height == device.width()) {
            if (m_scaleWidth == 0 && m_scaleHeight == 0) {
                m_scaleWidth = w;
                m_scaleHeight = h;
            }
            runFilterStep(m_spinFilter, frame, RecordFilterText::turnedScreenScale(m_scaleWidth, m_scaleHeight),
                          "Scale revert frame failed\n");
        }
        if (m_isPortraitRecord != m_isPortraitFrame)
            runFilterStep(m_transposeFilter, frame, RecordFilterText::quarterTurn(),
                          "Transpose revert frame failed\n");
        break;
    }
    default:
        break;
    }
}

void VideoRecorder::watermarkFrame(AVFrame* frame)
{
    runFilterStep(m_watermarkFilter, frame, RecordFilterText::watermark(m_logoPath), "Scale revert frame failed\n");
}

void VideoRecorder::initRecordLogo()
{
    m_isRecordLogo = config()->getRecordLogo();
    if (!m_isRecordLogo)
        return;
    if (!installVideoLogo(config()->isEnglish.load() != 0)) {
        qCDebug(lcMedia).noquote() << "Init record wartmark failed!!!Path is " + gVideoLogoPath;
        m_isRecordLogo = false;
    }
    m_logoPath = RecordFilterText::quoteFilterPath(gVideoLogoPath);
}
