#include "DeviceMsg.h"
#include "SessionLog.h"

#include <QDebug>

DeviceMsg::DeviceMsg(QObject* parent)
    : QObject(parent)
{
}

int DeviceMsg::deserialize(QByteArray& bytes)
{
    if (bytes.size() < HEADER_SIZE)
        return 0;
    const int type = static_cast<qint8>(bytes.at(0));
    const int len = (static_cast<quint8>(bytes.at(1)) << 8) | static_cast<quint8>(bytes.at(2));
    // Nothing is copied before the whole payload is there, so the pending
    // buffer never holds more than one message plus one read.
    if (bytes.size() - HEADER_SIZE < len)
        return 0;
    m_type = type;
    m_payload = QByteArray(bytes.constData() + HEADER_SIZE, len);
    m_payload.append('\0');
    if (type < 0 || type > 7)
        qCWarning(lcSession, "Default device msg type: %d", type);
    return HEADER_SIZE + len;
}

void DeviceMsg::text(QString& out) const
{
    // QByteArray's const char* conversion stops at the first NUL.
    out = QString::fromUtf8(m_payload.constData());
}
