/*
 * Connects the socket's signals to the shared read request. New data and the reader's posted event
 * both end in onReadyRead(), which fills the waiting buffer once enough bytes have arrived.
 * Closing or disconnecting ends the request, so a blocked reader wakes. A one-second timer turns
 * the bytes read and the change in buffered bytes into a speed.
 */
#include "VideoSocket.h"
#include "MediaLog.h"

#include "VideoSocketEvent.h"
#include "VideoSocketRequest.h"

#include <QDebug>
#include <QTimerEvent>

VideoSocket::VideoSocket(QObject* parent)
    : QTcpSocket(parent), m_request(std::make_shared<VideoSocketRequest>(this))
{
    m_speedTimer = startTimer(1000, Qt::CoarseTimer);
    connect(this, &QTcpSocket::readyRead, this, &VideoSocket::onReadyRead);
    // One shutdown can emit both signals; a second quit() changes nothing for the reader.
    connect(this, &QTcpSocket::aboutToClose, this, &VideoSocket::quitNotify);
    connect(this, &QTcpSocket::disconnected, this, &VideoSocket::quitNotify);
}

VideoSocket::~VideoSocket()
{
    // The base destructor still closes the connection and emits aboutToClose
    // and disconnected; by then this part of the object is gone.
    disconnect(this, nullptr, this, nullptr);
    // Release a blocked reader and stop it posting to us before we go.
    m_request->detach();
}

int VideoSocket::recvData(char* buffer, int size)
{
    return m_request->recvData(buffer, size);
}

long VideoSocket::speedKiB(qint64 availableNow, qint64 availableLastTick, qint64 readThisTick)
{
    // With 4096 bytes buffered at the last tick, 10240 read since and 2048 buffered now, 8192
    // bytes arrived, giving 8.
    const qint32 bytes = static_cast<qint32>(availableNow - availableLastTick + readThisTick);
    return bytes / 1024;
}

bool VideoSocket::event(QEvent* event)
{
    if (event->type() == VideoSocketEvent::kType) {
        onReadyRead();
        return true;
    }
    return QTcpSocket::event(event);
}

void VideoSocket::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_speedTimer) {
        QTcpSocket::timerEvent(event);
        return;
    }
    const qint64 available = bytesAvailable();
    emit updateNetworkSpeed(speedKiB(available, m_bytesAvailableLastTick, m_bytesReadThisTick));
    m_bytesReadThisTick = 0;
    // This becomes the next tick's baseline, so bytes already counted while buffered are not
    // counted again when read.
    m_bytesAvailableLastTick = available;
}

void VideoSocket::onReadyRead()
{
    m_request->serve(this, &m_bytesReadThisTick);
}

void VideoSocket::quitNotify()
{
    qCInfo(lcMedia).noquote() << "Video quitNotify " + errorString() + " waitState == "
                             + QString::number(m_request->waitState());
    m_request->quit();
}
