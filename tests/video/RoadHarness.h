#pragma once
// The whole video road on a loopback TCP connection, for tests and the
// benchmark: a QTcpServer peer on the calling thread writes framed packets;
// the VideoSocket lives on its own thread as in a session; VideoStream,
// VideoDecoder and VideoBuffer are the real ones. The decoder records what the
// stream hands it and every frame is taken from the buffer the moment it is
// offered, so a frame the decoder held back shows as a missing frame.
// Thread: construct and drive on one thread with an event loop (the test's).

#include "VideoBuffer.h"
#include "VideoDecoder.h"
#include "VideoSocket.h"
#include "VideoStream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <functional>

class QTcpSocket;

class RecordingDecoder : public VideoDecoder
{
public:
    struct Push {
        QByteArray data;
        qint64 pts = 0;
        qint64 dts = 0;
        int flags = 0;
        int framesBefore = 0;
        int framesAfter = 0;
        bool ok = false;
    };
    struct Frame {
        qint64 pts = 0;
        int width = 0;
        int height = 0;
        int format = -1;
        bool key = false;
    };

    explicit RecordingDecoder(VideoBuffer* buffer);
    bool push(const AVPacket* packet) override;

    QList<Push> pushes() const;
    QList<Frame> frames() const;
    int frameCount() const { return m_frameCount.load(); }
    int pushCount() const { return m_pushCount.load(); }
    // Keep packet bytes (off for the benchmark).
    bool keepData = true;
    // Called on the consumer thread before each push (a test can hold it).
    std::function<void()> beforePush;
    // Called on the consumer thread for every frame taken (benchmark timing).
    std::function<void(qint64 pts)> onFrame;

private:
    void takeFrame();

    VideoBuffer* m_buffer;
    mutable QMutex m_lock;
    QList<Push> m_pushes;
    QList<Frame> m_frames;
    std::atomic<int> m_frameCount{0};
    std::atomic<int> m_pushCount{0};
};

class RoadHarness
{
public:
    RoadHarness();
    ~RoadHarness();

    // Connects and starts the stream; false when something did not come up.
    bool start(bool h264 = true);
    void send(const QByteArray& bytes);
    // The phone closes its end.
    void closePeer();
    // Waits until the reader ended (true) or the time-out passed.
    bool waitStopped(int ms = 10000);
    // Owner's shut-down: close our end, stopDecode, delete the socket.
    void shutDown();
    // Deletes the socket on its thread while the reader may still be reading.
    void deleteSocket();

    VideoSocket* socket() const { return m_socket; }
    // Bytes the socket holds that no read request has taken yet.
    qint64 socketBuffered() const;
    int stopCount() const { return m_stopCount.load(); }

    VideoBuffer buffer;
    RecordingDecoder decoder{&buffer};
    VideoStream stream;

private:
    QTcpServer m_server;
    QThread m_videoThread;
    QPointer<VideoSocket> m_socket;
    QTcpSocket* m_peer = nullptr;
    std::atomic<int> m_stopCount{0};
    bool m_shutDown = false;
};
