#pragma once
// The blocking exact-size read between the stream reader thread and the video
// socket's thread. It is held by shared pointer by both the socket and the
// stream, so the reader never touches a socket that its owner has deleted:
// once the socket is gone (detach) every read returns 0 at once.
//
// Threads: recvData on the reader thread only (one request at a time);
// serve, quit and detach on the socket's thread. Every field is guarded by
// the request lock; quit and the wait state are also readable without it.
// Units: bytes.

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

class QIODevice;
class QObject;

class VideoSocketRequest
{
public:
    explicit VideoSocketRequest(QObject* socket);

    // Blocks until `size` bytes were read into `buffer`; returns that count,
    // -1 when the socket's read failed, 0 once the socket has quit or is gone.
    int recvData(char* buffer, int size);

    // Completes the pending request when all of its bytes are buffered in
    // `device` (never in parts). Adds the bytes read to *bytesRead.
    void serve(QIODevice* device, int* bytesRead);

    // Ends the pending and all later requests with 0.
    void quit();
    // The socket is being destroyed: quit, and post nothing to it any more.
    void detach();

    bool hasQuit() const { return m_quit.load(); }
    // 0 no reader waited yet, 1 reader blocked, 2 reader woke.
    int waitState() const { return m_waitState.load(); }

private:
    QMutex m_lock;
    QWaitCondition m_condition;
    QObject* m_socket; // target of the read-request events; null once gone
    bool m_done = false;
    char* m_buffer = nullptr;
    int m_size = 0;
    int m_result = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_waitState{0};
};
