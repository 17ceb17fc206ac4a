/*
 * Drives the video classes over a loopback connection and records what passes through. Bytes
 * written by the peer on the calling thread reach a VideoSocket on its own thread; the stream
 * reads them and pushes packets to the decoder, whose frames are taken from the buffer at once.
 * The records are shared between threads, so lists are guarded by a mutex and counters are atomic.
 * Calls on the socket are queued to its thread and waited for, so they need that thread's event
 * loop running.
 */
#include "RoadHarness.h"

#include "VideoSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

extern "C" {
#include <libavcodec/avcodec.h>
}

RecordingDecoder::RecordingDecoder(VideoBuffer* buffer) : VideoDecoder(buffer), m_buffer(buffer)
{
    // Direct: the frame is taken on the consumer thread inside push, so
    // framesAfter tells whether the packet's own frame came out at once.
    QObject::connect(this, &VideoDecoder::onNewFrame, this, [this]() { takeFrame(); }, Qt::DirectConnection);
}

// The frame belongs to the buffer, so its fields are copied while the buffer is locked.
void RecordingDecoder::takeFrame()
{
    m_buffer->lock();
    const AVFrame* f = m_buffer->consumeRenderedFrame();
    Frame seen;
    seen.pts = f->pts;
    seen.width = f->width;
    seen.height = f->height;
    seen.format = f->format;
    seen.key = f->key_frame != 0;
    m_buffer->unlock();
    {
        QMutexLocker locker(&m_lock);
        if (keepData)
            m_frames << seen;
    }
    // Raised after the list is filled, so whoever sees the count at n finds n frames when keepData
    // is on. onFrame runs with no lock held and may therefore call frames().
    ++m_frameCount;
    if (onFrame)
        onFrame(seen.pts);
}

// takeFrame() runs inside the base class's push, so framesAfter minus framesBefore is the number
// of frames this packet brought out: 1 for a frame delivered at once, 0 for one held back.
bool RecordingDecoder::push(const AVPacket* packet)
{
    if (beforePush)
        beforePush();
    Push p;
    if (keepData)
        p.data = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
    p.pts = packet->pts;
    p.dts = packet->dts;
    p.flags = packet->flags;
    p.framesBefore = m_frameCount.load();
    p.ok = VideoDecoder::push(packet);
    p.framesAfter = m_frameCount.load();
    {
        QMutexLocker locker(&m_lock);
        if (keepData)
            m_pushes << p;
    }
    ++m_pushCount;
    return p.ok;
}

QList<RecordingDecoder::Push> RecordingDecoder::pushes() const
{
    QMutexLocker locker(&m_lock);
    return m_pushes;
}

QList<RecordingDecoder::Frame> RecordingDecoder::frames() const
{
    QMutexLocker locker(&m_lock);
    return m_frames;
}

namespace {
// Keeps the calling thread's events running, which the server needs to report a connection. The
// condition is tested before the deadline, so a condition already met succeeds even with ms at 0.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
} // namespace

RoadHarness::RoadHarness()
{
    buffer.init(false);
    QObject::connect(&stream, &VideoStream::onStreamStop, &stream, [this]() { ++m_stopCount; },
                     Qt::DirectConnection);
}

RoadHarness::~RoadHarness()
{
    shutDown();
    buffer.deInit();
    buffer.clearRecordFrames();
}

bool RoadHarness::start(bool h264)
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_videoThread.start();
    VideoSocket* socket = new VideoSocket();
    // Has to come before the connect, so that the connection is opened on the thread that will use
    // the socket.
    socket->moveToThread(&m_videoThread);
    m_socket = socket;
    const quint16 port = m_server.serverPort();
    QMetaObject::invokeMethod(socket, [socket, port]() { socket->connectToHost(QHostAddress::LocalHost, port); },
                              Qt::BlockingQueuedConnection);
    if (!spinUntil([this]() { return m_server.hasPendingConnections(); }, 5000))
        return false;
    m_peer = m_server.nextPendingConnection();
    m_peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    stream.useH264 = h264;
    stream.setDecoder(&decoder);
    stream.setVideoSocket(socket);
    return stream.startDecode();
}

void RoadHarness::send(const QByteArray& bytes)
{
    if (!m_peer)
        return;
    m_peer->write(bytes);
    // Writes everything out without the event loop, and gives up when the peer disconnects or no
    // bytes go out within a second.
    while (m_peer->bytesToWrite() > 0 && m_peer->state() == QAbstractSocket::ConnectedState) {
        if (!m_peer->waitForBytesWritten(1000))
            break;
    }
}

void RoadHarness::closePeer()
{
    if (m_peer) {
        m_peer->flush();
        m_peer->close();
    }
}

bool RoadHarness::waitStopped(int ms)
{
    return spinUntil([this]() { return stream.isFinished() && m_stopCount.load() > 0; }, ms);
}

// Returns -1 when the socket has been deleted, which differs from 0 for an empty one.
qint64 RoadHarness::socketBuffered() const
{
    qint64 available = -1;
    if (VideoSocket* socket = m_socket.data())
        QMetaObject::invokeMethod(socket, [socket, &available]() { available = socket->bytesAvailable(); },
                                  Qt::BlockingQueuedConnection);
    return available;
}

void RoadHarness::deleteSocket()
{
    if (VideoSocket* socket = m_socket.data())
        QMetaObject::invokeMethod(socket, [socket]() { delete socket; }, Qt::BlockingQueuedConnection);
}

// The order matters: close the socket, stop the stream, delete the socket, and only then end the
// thread, whose event loop carries out the close and the delete. A second call, such as the
// destructor's, does nothing.
void RoadHarness::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (VideoSocket* socket = m_socket.data())
        QMetaObject::invokeMethod(socket, [socket]() { socket->close(); }, Qt::BlockingQueuedConnection);
    if (stream.isRunning() || stream.isFinished())
        stream.stopDecode();
    deleteSocket();
    m_videoThread.quit();
    m_videoThread.wait();
    if (m_peer) {
        m_peer->abort();
        delete m_peer;
        m_peer = nullptr;
    }
}
