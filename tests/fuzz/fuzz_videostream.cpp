// The phone's video connection through the whole video road: the video
// socket on a thread of its own, the stream reader and its consumer, the
// decoder, the frame buffer (with the portrait filter and the recorder's
// copies) and the renderer's frame conversion, as in a session. Each input is the whole byte stream of one
// connection: 12-byte packet headers (pts, length) and payloads. Built twice:
// H.264, and HEVC with QVX_FUZZ_HEVC.
//
// Every byte is read and every packet decoded before the session ends, so an
// input runs the same way each time: the harness waits until the reader is
// blocked on a read no byte can satisfy and the consumer has worked off its
// queue, and only then ends the session as its owner does.

#include "FuzzSupport.h"
#include "RenderFrameConvert.h"
#include "SettingConfig.h"
#include "VideoBuffer.h"
#include "VideoDecoder.h"
#include "VideoSocket.h"
#include "VideoSocketRequest.h"
#include "VideoStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
}

namespace {

#ifdef QVX_FUZZ_HEVC
constexpr bool kH264 = false;
#else
constexpr bool kH264 = true;
#endif

// The real decoder; it only notes the thread the stream pushes on, so the
// harness can wait for that thread's queue.
class WatchedDecoder : public VideoDecoder
{
public:
    using VideoDecoder::VideoDecoder;
    ~WatchedDecoder() override { delete consumerProbe.load(); }
    bool push(const AVPacket* packet) override
    {
        if (!consumerProbe.load())
            consumerProbe.store(new QObject); // lives on the consumer thread
        return VideoDecoder::push(packet);
    }
    std::atomic<QObject*> consumerProbe{nullptr};
};

// What the picture's user does with each offered frame: takes it under the
// frame lock, shrinks its own copy of a portrait picture, and turns it into
// planes the renderer can draw.
void takeFrame(VideoBuffer* buffer, RenderFrameConvert* convert)
{
    buffer->lock();
    AVFrame* copy = av_frame_clone(buffer->consumeRenderedFrame());
    buffer->unlock();
    if (copy) {
        copy = buffer->rescaleFrame(copy);
        convert->prepare(copy);
        av_frame_free(&copy);
    }
    while (AVFrame* recorded = buffer->takeRecordFrame())
        av_frame_free(&recorded);
}

struct SocketState
{
    qint64 buffered = -1;
    int unread = -1;
};

SocketState socketState(VideoSocket* socket)
{
    SocketState s;
    QMetaObject::invokeMethod(
        socket,
        [socket, &s] {
            s.buffered = socket->bytesAvailable();
            s.unread = Fuzz::kernelUnread(socket->socketDescriptor());
        },
        Qt::BlockingQueuedConnection);
    return s;
}

// True once the reader waits for bytes that cannot come: it was blocked at
// two looks, each after the socket's thread worked off its events, and no
// byte moved in between.
bool readerStuck(VideoSocket* socket, VideoStream& stream)
{
    QDeadlineTimer deadline(10000);
    SocketState before = socketState(socket);
    while (!deadline.hasExpired()) {
        if (stream.isFinished())
            return true;
        const bool blocked = socket->request()->waitState() == 1;
        const SocketState now = socketState(socket);
        if (blocked && socket->request()->waitState() == 1 && now.unread == 0 && now.buffered == before.buffered)
            return true;
        before = now;
        QThread::usleep(100);
    }
    return false;
}

Fuzz::LoopbackLink* g_link = nullptr;
QThread* g_socketThread = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    // FFmpeg sizes its "automatic" thread pools (filter graphs) by this
    // count: one keeps every input from starting and joining a pool per
    // processor. Thread counts the program sets itself stay as they are.
    av_cpu_force_count(1);
    g_link = new Fuzz::LoopbackLink;
    g_socketThread = new QThread;
    g_socketThread->start();
    VideoStream::init();
    SettingConfig* config = SettingConfig::getInstance();
    // A phone screen size, as the phone reports it: portrait pictures go
    // through the portrait filter. Recording without sound: every frame
    // taken is also copied for the recorder.
    config->deviceSize.store(QSize(1080, 2400));
    config->isRecording = true;
    config->isRecordAudio = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VideoBuffer buffer;
    buffer.init(false);
    RenderFrameConvert convert;
    WatchedDecoder decoder(&buffer);
    QObject::connect(&decoder, &VideoDecoder::onNewFrame, &decoder,
                     [&buffer, &convert] { takeFrame(&buffer, &convert); }, Qt::DirectConnection);
    auto* stream = new VideoStream;
    stream->useH264 = kH264;

    auto* socket = new VideoSocket;
    socket->moveToThread(g_socketThread);
    const quint16 port = g_link->port();
    QMetaObject::invokeMethod(socket, [socket, port] { socket->connectToHost(QHostAddress::LocalHost, port); },
                              Qt::BlockingQueuedConnection);
    if (!g_link->accept())
        std::abort();
    stream->setDecoder(&decoder);
    stream->setVideoSocket(socket);
    if (!stream->startDecode())
        std::abort();

    g_link->writeAll(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (!readerStuck(socket, *stream)) {
        std::fprintf(stderr, "the video reader neither ended nor came to rest\n");
        std::abort();
    }
    if (QObject* probe = decoder.consumerProbe.load())
        QMetaObject::invokeMethod(probe, [] {}, Qt::BlockingQueuedConnection);

    // The owner's shut-down: the socket closed on its thread, the stream
    // stopped, the socket deleted.
    g_link->resetPhone();
    QMetaObject::invokeMethod(socket, [socket] { socket->close(); }, Qt::BlockingQueuedConnection);
    stream->stopDecode();
    QMetaObject::invokeMethod(socket, [socket] { delete socket; }, Qt::BlockingQueuedConnection);
    delete stream;
    buffer.deInit();
    buffer.clearRecordFrames();
    return 0;
}
