#pragma once
// Big-endian (network order) integers on a QIODevice: the byte order of every
// control message to the phone and every message from it.
// Thread: whichever thread owns the device. No ownership is taken.

#include <QtGlobal>

class QIODevice;

namespace BigEndianIO {

// Reads two bytes, most significant first. When fewer than two bytes could be
// read the result is 0 and *ok (when given) is false.
quint16 readUInt16(QIODevice* device, bool* ok = nullptr);

void writeUInt16(QIODevice* device, quint16 value);
void writeUInt32(QIODevice* device, quint32 value);
// The high 32 bits first, then the low 32 bits, each most significant first.
void writeUInt64(QIODevice* device, quint64 value);

} // namespace BigEndianIO
