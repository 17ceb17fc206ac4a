#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QTcpSocket;

// Reads the 68-byte device-information header on the video socket's own
// thread and hands the outcome back through done(), a queued signal, so the
// Server never has to be touched from that thread (and a Server that is gone
// simply receives nothing).
// Thread: moved to the video socket's thread by its creator.
// Ownership: no parent; deletes itself after done() or with the socket.
class DeviceInfoReader : public QObject
{
    Q_OBJECT
public:
    explicit DeviceInfoReader(QTcpSocket* socket);

    // Waits up to waitMs for the whole header, then reads it. False when
    // fewer than 68 bytes came or the header is not usable.
    static bool readDeviceInfo(QTcpSocket* socket, int waitMs, QString& deviceName, QSize& size);

public slots:
    void read();

signals:
    void done(bool ok, QString deviceName, QSize size);

private:
    QPointer<QTcpSocket> m_socket;
};
