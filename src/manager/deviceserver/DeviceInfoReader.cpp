/*
 * Blocks the calling thread until the header is there, the deadline passes or the wait fails, then
 * leaves the decoding to Server::parseDeviceInfo().
 */
#include "DeviceInfoReader.h"
#include "SessionLog.h"

#include "Server.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QTcpSocket>

DeviceInfoReader::DeviceInfoReader(QTcpSocket* socket)
    : QObject(nullptr)
    , m_socket(socket)
{
}

bool DeviceInfoReader::readDeviceInfo(QTcpSocket* socket, int waitMs, QString& deviceName, QSize& size)
{
    if (!socket)
        return false;
    // One deadline spans all rounds: if 40 bytes arrive after 300 of 1000 ms, the next wait gets
    // at most 700.
    QDeadlineTimer deadline(waitMs);
    while (socket->bytesAvailable() < Server::kDeviceInfoSize && !deadline.hasExpired()) {
        if (!socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    const QByteArray header = socket->read(Server::kDeviceInfoSize);
    if (header.size() < Server::kDeviceInfoSize) {
        qCInfo(lcSession) << "Could not retrieve device information";
        return false;
    }
    return Server::parseDeviceInfo(header, deviceName, size);
}

void DeviceInfoReader::read()
{
    QString name;
    QSize size;
    const bool ok = m_socket && m_socket->isValid()
        && readDeviceInfo(m_socket, Server::kHeaderWaitMs, name, size);
    // Emitted on failure too, since the Server waits for an outcome either way.
    emit done(ok, name, size);
    deleteLater();
}
