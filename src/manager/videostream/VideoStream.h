#pragma once
// Reads the framed video packets from the video socket and hands them to the
// decoder. Wire format per packet (big-endian): 8-byte pts (all ones marks a
// configuration packet), 4-byte payload length, payload.
//
// Threads: the reader thread (run) reads and queues packets; a consumer
// thread owned by the stream merges configuration packets into the next media
// packet, runs the codec parser (key-frame flag) and pushes to the decoder.
// Everything else is called on the owner's thread.
// Ownership: owns the queued packets, the pending configuration packet, the
// parser and the consumer thread; not the decoder, the socket or the recorder.
// Calling order: setDecoder, useH264 and setVideoSocket before startDecode; the
// socket closed (or deleted) before stopDecode; stopDecode before destruction.

#include "FfmpegPtr.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <memory>

class VideoDecoder;
class VideoRecorder;
class VideoSocket;
class VideoSocketRequest;

class VideoStream : public QThread
{
    Q_OBJECT
public:
    // Largest payload accepted from the peer, checked before anything is
    // allocated, and largest packet made by merging configuration packets;
    // an 8 Mbit/s key frame is well under 1 MiB.
    static constexpr quint32 kMaxPacketSize = 16u * 1024u * 1024u;
    static constexpr int kHeaderSize = 12;
    // With this many packets waiting, the consumer keeps going without
    // returning to its event loop.
    static constexpr int kBacklogLoop = 11;

    struct PacketHeader {
        quint64 pts = 0;
        quint32 length = 0;
        bool isConfig() const { return pts == ~quint64(0); }
    };
    static PacketHeader parseHeader(const uchar* bytes);

    explicit VideoStream(QObject* parent = nullptr);
    ~VideoStream() override;

    // Process-wide FFmpeg start-up (network, log callback) and its undoing.
    static bool init();
    static void deInit();

    void setDecoder(VideoDecoder* decoder);
    void setRecorder(VideoRecorder* recorder);
    void setVideoSocket(VideoSocket* socket);

    bool startDecode();
    void stopDecode();

    // true: H.264, false: HEVC. Set before startDecode.
    bool useH264 = true;

signals:
    void onStreamStop();
    void consumePacket();

protected:
    void run() override;

private:
    bool recvPacket(AVPacket* packet);
    void onConsumePacket();
    bool pushPacket(AVPacket* packet);
    bool parse(AVPacket* packet);

    QPointer<VideoSocket> m_socket;
    std::shared_ptr<VideoSocketRequest> m_request; // set by startDecode; read by the reader
    VideoRecorder* m_recorder = nullptr;
    VideoDecoder* m_decoder = nullptr;
    AVCodecContextPtr m_parserCtx;
    AVCodecParserContextPtr m_parser;
    bool m_hasPending = false;
    AVPacketPtr m_pending;
    QObject* m_consumerWorker = nullptr;
    QThread* m_consumerThread = nullptr;
    // Packets read and not yet decoded, oldest first; guarded by m_listLock.
    std::deque<AVPacketPtr> m_packets;
    QMutex m_listLock;
    QWaitCondition m_consumerIdle; // with m_listLock: consuming became false
    bool m_stop = false;
    std::atomic<bool> m_consuming{false};
};
