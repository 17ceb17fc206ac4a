/*
 * Hands one buffer at a time from a blocked reader to the socket's thread. recvData() stores the
 * buffer, posts an event and sleeps; serve() fills it, or quit() cancels it, and wakes the reader.
 */
#include "VideoSocketRequest.h"

#include "VideoSocketEvent.h"

#include <QCoreApplication>
#include <QIODevice>

VideoSocketRequest::VideoSocketRequest(QObject* socket) : m_socket(socket) {}

int VideoSocketRequest::recvData(char* buffer, int size)
{
    if (m_quit.load())
        return 0;
    QMutexLocker locker(&m_lock);
    // quit() or detach() may have run between the unlocked test and taking the lock.
    if (m_quit.load() || !m_socket)
        return 0;
    m_buffer = buffer;
    m_size = size;
    m_result = 0;
    m_done = false;
    // Posted under the lock: detach() takes the same lock before the socket
    // dies, and Qt drops events still queued for a deleted object.
    QCoreApplication::postEvent(m_socket, new VideoSocketEvent());
    // The loop guards against wake-ups that come without a result.
    while (!m_done && !m_quit.load()) {
        m_waitState = 1;
        m_condition.wait(&m_lock);
        m_waitState = 2;
    }
    // A request served just before quit() still returns its bytes, because quit() leaves a
    // finished result alone.
    const int result = m_done ? m_result : 0;
    m_done = false;
    m_buffer = nullptr;
    m_size = 0;
    return result;
}

void VideoSocketRequest::serve(QIODevice* device, int* bytesRead)
{
    QMutexLocker locker(&m_lock);
    if (!m_buffer || m_done || device->bytesAvailable() < m_size)
        return;
    const qint64 got = device->read(m_buffer, m_size);
    if (got > 0 && bytesRead)
        *bytesRead += static_cast<int>(got);
    m_result = static_cast<int>(got);
    m_buffer = nullptr;
    m_size = 0;
    m_done = true;
    m_condition.wakeAll();
}

void VideoSocketRequest::quit()
{
    QMutexLocker locker(&m_lock);
    m_quit = true;
    if (m_buffer) {
        m_buffer = nullptr;
        m_size = 0;
        m_result = 0;
        m_done = true;
    }
    m_condition.wakeAll();
}

void VideoSocketRequest::detach()
{
    // quit() takes the lock itself and QMutex is not recursive by default, so it must return
    // before the lock is taken here.
    quit();
    QMutexLocker locker(&m_lock);
    m_socket = nullptr;
}
