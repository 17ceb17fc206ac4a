#pragma once
// TCP socket of the video connection. It lives on the thread its creator
// moved it to and offers the stream reader thread a blocking read of an exact
// number of bytes (through its VideoSocketRequest, which the reader co-owns).
// Reports the incoming data rate once a second.
// Thread: everything but recvData runs on the socket's own thread; recvData
// only on the stream reader thread. Units: speed in KiB per second.

#include <QTcpSocket>
#include <memory>

class VideoSocketRequest;

class VideoSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit VideoSocket(QObject* parent = nullptr);
    ~VideoSocket() override;

    // Reader thread: see VideoSocketRequest::recvData.
    int recvData(char* buffer, int size);

    // The read channel the stream reader keeps while it runs.
    std::shared_ptr<VideoSocketRequest> request() const { return m_request; }

    // KiB that arrived during one tick: bytes read by requests plus the growth
    // of the buffered count, truncated toward zero.
    static long speedKiB(qint64 availableNow, qint64 availableLastTick, qint64 readThisTick);

    bool event(QEvent* event) override;

signals:
    void updateNetworkSpeed(long speed);

protected:
    void timerEvent(QTimerEvent* event) override;

protected slots:
    void onReadyRead();
    void quitNotify();

private:
    std::shared_ptr<VideoSocketRequest> m_request;
    int m_speedTimer = 0;
    int m_bytesReadThisTick = 0;
    qint64 m_bytesAvailableLastTick = 0;
};
