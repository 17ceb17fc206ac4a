#include "VideoDecoder.h"
#include "MediaLog.h"

#include "VideoBuffer.h"

#include "SettingConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

namespace {
// One window for every decoder of the process.
QMutex g_statsLock;
int g_pushCount = 0;
int g_pushSum = 0;
int g_pushMax = 0;

QString avErrorText(int code)
{
    char text[255] = {0};
    av_strerror(code, text, sizeof(text) - 1);
    return QString::fromUtf8(text);
}
} // namespace

VideoDecoder::VideoDecoder(VideoBuffer* buffer, QObject* parent) : QObject(parent), m_buffer(buffer) {}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::open(const AVCodec* codec)
{
    m_codecCtx.reset(avcodec_alloc_context3(codec));
    if (!m_codecCtx) {
        qCCritical(lcMedia, "Could not allocate decoder context");
        return false;
    }
    // Every packet must give its frame at once: frame threads would hold the
    // newest picture back until the next packet, which a phone that only sends
    // on screen change may never send. Slice threads add no delay.
    m_codecCtx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_codecCtx->thread_count = QThread::idealThreadCount() > 2 ? 2 : 1;
    m_codecCtx->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(m_codecCtx.get(), codec, nullptr) < 0) {
        qCCritical(lcMedia, "Could not open H.264 codec");
        m_codecCtx.reset();
        return false;
    }
    m_isOpen = true;
    return true;
}

void VideoDecoder::close()
{
    // Freeing the context closes an open one.
    m_codecCtx.reset();
    m_isOpen = false;
}

void VideoDecoder::interrupt()
{
    if (m_buffer)
        m_buffer->interrupt();
}

bool VideoDecoder::push(const AVPacket* packet)
{
    if (!m_codecCtx || !m_buffer || !m_buffer->decodingFrame())
        return false;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();

    int ret = avcodec_send_packet(m_codecCtx.get(), packet);
    if (const int delay = m_injectedDelayMs.load())
        QThread::msleep(static_cast<unsigned long>(delay));
    if (ret < 0) {
        qCCritical(lcMedia, "Could not send video packet: %s", qUtf8Printable(avErrorText(ret)));
        return false;
    }
    bool ok = true;
    // Time spent handing frames over (the GUI may hold the frame lock for a
    // copy) is not decoding time: the figures drive the bit-rate back-off.
    qint64 handOffMs = 0;
    // Drain: with low delay there is one frame per packet, but a stream may
    // still carry more (e.g. a second field); none may wait for the next packet.
    for (;;) {
        AVFrame* target = m_buffer->decodingFrame();
        ret = avcodec_receive_frame(m_codecCtx.get(), target);
        if (ret != 0)
            break;
        const qint64 offered = QDateTime::currentMSecsSinceEpoch();
        bool previousSkipped = false;
        m_buffer->offerDecodedFrame(&previousSkipped);
        if (!previousSkipped)
            emit onNewFrame();
        handOffMs += QDateTime::currentMSecsSinceEpoch() - offered;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF && ret != 0) {
        qCCritical(lcMedia, "Could not receive video frame: %d", ret);
        ok = false;
    }
    countPushTime(static_cast<int>(QDateTime::currentMSecsSinceEpoch() - start - handOffMs));
    return ok;
}

void VideoDecoder::countPushTime(int ms)
{
    QMutexLocker locker(&g_statsLock);
    g_pushSum += ms;
    g_pushMax = qMax(g_pushMax, ms);
    ++g_pushCount;
    if (g_pushCount < kStatsWindow)
        return;
    const float average = static_cast<float>(g_pushSum) / static_cast<float>(kStatsWindow);
    const int largest = g_pushMax;
    const int sum = g_pushSum;
    const int count = g_pushCount;
    g_pushSum = 0;
    g_pushCount = 0;
    g_pushMax = 0;
    locker.unlock();

    averageDecodeTime = average;
    emit onDecodeFrameTimeChange(average, largest);
    qCDebug(lcMediaVerbose).nospace().noquote() << kStatsWindow << "  frame average time == " << average << " castAllTime == " << sum
                 << " castCount = " << count;
}
