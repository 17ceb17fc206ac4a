#include "VideoStream.h"
#include "MediaLog.h"

#include "VideoDecoder.h"
#include "VideoSocket.h"
#include "VideoSocketRequest.h"

#include "FfmpegLog.h"
#include "SettingConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QList>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {
void avLogCallback(void* /*avcl*/, int level, const char* fmt, va_list vl)
{
    FfmpegLog::forward("[Video Decode FFmpeg] ", level, fmt, vl);
}
} // namespace

VideoStream::PacketHeader VideoStream::parseHeader(const uchar* bytes)
{
    PacketHeader header;
    for (int i = 0; i < 8; ++i)
        header.pts = (header.pts << 8) | bytes[i];
    for (int i = 8; i < 12; ++i)
        header.length = (header.length << 8) | bytes[i];
    return header;
}

VideoStream::VideoStream(QObject* parent) : QThread(parent)
{
    m_pending = makePacket();
    m_consumerThread = new QThread();
    m_consumerWorker = new QObject();
    m_consumerWorker->moveToThread(m_consumerThread);
    m_consumerThread->start();
    // Emitted on the reader thread, so each emission is queued to the consumer.
    connect(this, &VideoStream::consumePacket, m_consumerWorker, [this]() { onConsumePacket(); });
}

VideoStream::~VideoStream()
{
    m_consumerThread->quit();
    m_consumerThread->wait();
    delete m_consumerWorker;
    delete m_consumerThread;
    {
        QMutexLocker locker(&m_listLock);
        m_packets.clear();
    }
    m_pending.reset();
    m_request.reset();
    m_socket.clear();
}

bool VideoStream::init()
{
    if (avformat_network_init() != 0)
        return false;
    av_log_set_callback(avLogCallback);
    return true;
}

void VideoStream::deInit()
{
    avformat_network_deinit();
}

void VideoStream::setDecoder(VideoDecoder* decoder)
{
    m_decoder = decoder;
}

void VideoStream::setRecorder(VideoRecorder* recorder)
{
    m_recorder = recorder;
}

void VideoStream::setVideoSocket(VideoSocket* socket)
{
    m_socket = socket;
}

bool VideoStream::startDecode()
{
    if (!m_socket)
        return false;
    // The reader keeps the socket's read channel, never the socket itself: the
    // socket's owner may delete it while the reader is still between reads.
    m_request = m_socket->request();
    start();
    return true;
}

void VideoStream::stopDecode()
{
    // Only a running reader can be waiting on the frame buffer; once it has
    // ended, its owner may already have deleted that buffer.
    if (m_decoder && isRunning())
        m_decoder->interrupt();
    wait();
}

bool VideoStream::recvPacket(AVPacket* packet)
{
    if (!m_request || m_request->hasQuit())
        return false;
    uchar headerBytes[kHeaderSize];
    const int got = m_request->recvData(reinterpret_cast<char*>(headerBytes), kHeaderSize);
    if (got < kHeaderSize)
        return false;
    const PacketHeader header = parseHeader(headerBytes);
    if (header.length > kMaxPacketSize) {
        qCCritical(lcMedia, "Video packet of %u bytes is over the limit of %u bytes: ending the stream", header.length,
                  kMaxPacketSize);
        return false;
    }
    if (av_new_packet(packet, static_cast<int>(header.length)) < 0) {
        qCCritical(lcMedia, "Could not allocate packet");
        return false;
    }
    if (header.length > 0) {
        const int count = m_request->recvData(reinterpret_cast<char*>(packet->data), static_cast<int>(header.length));
        if (count < 0 || static_cast<quint32>(count) < header.length) {
            // A half-read packet is never passed on.
            qCWarning(lcMedia, "Video stream ended before the %u bytes of a packet arrived", header.length);
            av_packet_unref(packet);
            return false;
        }
    }
    packet->pts = header.isConfig() ? AV_NOPTS_VALUE : static_cast<int64_t>(header.pts);
    return true;
}

void VideoStream::run()
{
    m_parserCtx.reset();
    m_parser.reset();
    const AVCodecID codecId = useH264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    const AVCodec* codec = avcodec_find_decoder(codecId);
    bool ready = false;
    if (!codec) {
        qCCritical(lcMedia, "%s", useH264 ? "H.264 decoder not found" : "HEVC decoder not found");
    } else if (m_parserCtx.reset(avcodec_alloc_context3(codec)), !m_parserCtx) {
        qCCritical(lcMedia, "Could not allocate codec context");
    } else if (m_decoder && !m_decoder->open(codec)) {
        qCCritical(lcMedia, "Could not open m_decoder");
    } else if (m_parser.reset(av_parser_init(codecId)), !m_parser) {
        qCCritical(lcMedia, "Could not initialize parser");
    } else {
        m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        ready = true;
    }

    if (ready) {
        for (;;) {
            AVPacketPtr packet = makePacket();
            if (!packet)
                break;
            const qint64 start = QDateTime::currentMSecsSinceEpoch();
            if (!recvPacket(packet.get()))
                break;
            qCDebug(lcMediaVerbose).nospace().noquote() << " recvPacket cast time = " << QDateTime::currentMSecsSinceEpoch() - start;
            QMutexLocker locker(&m_listLock);
            m_packets.push_back(std::move(packet));
            emit consumePacket();
        }
        qCDebug(lcMedia, "End of frames");
    }

    {
        // Stop the consumer and wait out a packet it is processing; after this
        // it takes nothing more, so the pending packet is ours to release.
        QMutexLocker locker(&m_listLock);
        m_stop = true;
        while (m_consuming.load())
            m_consumerIdle.wait(&m_listLock);
        if (m_hasPending) {
            av_packet_unref(m_pending.get());
            m_hasPending = false;
        }
    }
    qCDebug(lcMedia, " runQuit m_decoder close ");
    m_parser.reset();
    if (m_decoder)
        m_decoder->close();
    m_parserCtx.reset();
    m_request.reset();
    emit onStreamStop();
}

void VideoStream::onConsumePacket()
{
    QMutexLocker locker(&m_listLock);
    for (;;) {
        if (m_stop) {
            qCDebug(lcMediaVerbose, " consumePacket   stop ");
            return;
        }
        if (m_packets.empty())
            return;
        m_consuming = true;
        AVPacketPtr packet = std::move(m_packets.front());
        m_packets.pop_front();
        locker.unlock();

        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        pushPacket(packet.get());
        packet.reset();
        qCDebug(lcMediaVerbose).nospace().noquote() << " consumePacket cast time = " << QDateTime::currentMSecsSinceEpoch() - start;

        locker.relock();
        m_consuming = false;
        m_consumerIdle.wakeAll();
        // Each emission accounts for one packet; a long backlog is worked off
        // here rather than one event-loop round per packet.
        if (int(m_packets.size()) < kBacklogLoop)
            return;
        qCDebug(lcMediaVerbose).nospace().noquote() << "goto retry  productPacketList->size() = " << int(m_packets.size());
    }
}

bool VideoStream::pushPacket(AVPacket* packet)
{
    const bool isConfig = packet->pts == AV_NOPTS_VALUE;
    // An empty media packet holds no picture: the decoder would only refuse
    // it, and a pending configuration waits for a packet that has one.
    if (!isConfig && packet->size == 0)
        return true;
    AVPacket* target = packet;
    if (m_hasPending || isConfig) {
        int offset = 0;
        if (m_hasPending) {
            offset = m_pending->size;
            // Configuration packets keep piling up until a media packet comes:
            // the merged packet is held to the same bound as one from the
            // network. Over it, the pending bytes are dropped with this packet,
            // so the next configuration starts clean.
            if (packet->size > static_cast<int>(kMaxPacketSize) - offset) {
                qCCritical(lcMedia, "Could not grow packet");
                m_hasPending = false;
                av_packet_unref(m_pending.get());
                return false;
            }
            if (av_grow_packet(m_pending.get(), packet->size) < 0) {
                qCCritical(lcMedia, "Could not grow packet");
                return false;
            }
        } else {
            if (av_new_packet(m_pending.get(), packet->size) < 0) {
                qCCritical(lcMedia, "Could not create packet");
                return false;
            }
            m_hasPending = true;
        }
        if (packet->size > 0)
            std::memcpy(m_pending->data + offset, packet->data, static_cast<size_t>(packet->size));
        if (isConfig)
            return true;
        m_pending->pts = packet->pts;
        m_pending->dts = packet->dts;
        m_pending->flags = packet->flags;
        target = m_pending.get();
    }
    const bool ok = parse(target);
    if (m_hasPending) {
        m_hasPending = false;
        av_packet_unref(m_pending.get());
    }
    return ok;
}

bool VideoStream::parse(AVPacket* packet)
{
    uint8_t* outData = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser.get(), m_parserCtx.get(), &outData, &outSize, packet->data, packet->size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, -1);
    if (m_parser->key_frame == 1)
        packet->flags |= AV_PKT_FLAG_KEY;
    if (m_decoder && !m_decoder->push(packet)) {
        qCCritical(lcMedia, "Could not process frame");
        return false;
    }
    return true;
}
