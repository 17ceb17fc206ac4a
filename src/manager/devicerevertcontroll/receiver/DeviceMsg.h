#pragma once

#include <QByteArray>
#include <QObject>

// One message from the phone on the control connection:
// type (signed 8 bit), payload length (u16, big-endian), payload (UTF-8).
// Thread: whichever thread parses it (the GUI thread). Owns its payload copy,
// which always ends in a NUL.
class DeviceMsg : public QObject
{
    Q_OBJECT
public:
    enum { HEADER_SIZE = 3 };

    explicit DeviceMsg(QObject* parent = nullptr);

    // Parses one message from the front of bytes without removing anything.
    // Returns the bytes it occupies (3 + length), or 0 while incomplete.
    int deserialize(QByteArray& bytes);
    int type() const { return m_type; }
    // The payload decoded as UTF-8 up to its first NUL.
    void text(QString& out) const;

private:
    int m_type = -1;
    QByteArray m_payload;
};
