/*
 * Composes and splits integers by shifts, so the byte order on the device does not depend on the
 * host's.
 */
#include "BigEndianIO.h"

#include <QIODevice>

namespace BigEndianIO {

quint16 readUInt16(QIODevice* device, bool* ok)
{
    char hi = 0;
    char lo = 0;
    const bool read = device && device->getChar(&hi) && device->getChar(&lo);
    if (ok)
        *ok = read;
    if (!read)
        return 0;
    // Each char passes through quint8 first: where char is signed, a low byte of 0xFF would widen
    // to -1 and swallow the high byte. 0x01, 0xFF gives 511.
    return static_cast<quint16>((static_cast<quint8>(hi) << 8) | static_cast<quint8>(lo));
}

void writeUInt16(QIODevice* device, quint16 value)
{
    device->putChar(static_cast<char>(value >> 8));
    device->putChar(static_cast<char>(value & 0xFF));
}

void writeUInt32(QIODevice* device, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        device->putChar(static_cast<char>((value >> shift) & 0xFF));
}

void writeUInt64(QIODevice* device, quint64 value)
{
    writeUInt32(device, static_cast<quint32>(value >> 32));
    writeUInt32(device, static_cast<quint32>(value & 0xFFFFFFFFu));
}

} // namespace BigEndianIO
