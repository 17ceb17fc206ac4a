/*
 * Cuts a byte stream of control messages into records and renders a record as one line of text.
 * feed() joins new bytes to the unfinished tail in m_pending, parseAll() measures each message
 * with messageSize(), and parseOne() decodes it. Because of that tail, bytes must arrive in stream
 * order, and two streams need two readers. A wrong value does not stop the reading: it is noted in
 * the record's violations and the record is still returned.
 */
#include "ControlMessageReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextCodec>

namespace {

// The cast comes before any widening: where char is signed, 0xFF would otherwise become -1 and
// spoil the shifts below. No bounds are checked here, so callers must know that the bytes exist.
quint8 u8(const QByteArray& b, int at) { return static_cast<quint8>(b.at(at)); }

quint16 u16(const QByteArray& b, int at)
{
    // High byte first: 0x01 0x2C gives 300.
    return static_cast<quint16>((u8(b, at) << 8) | u8(b, at + 1));
}

quint32 u32(const QByteArray& b, int at)
{
    // Each byte is widened first, as a quint8 would be promoted to int and a top byte from 0x80 up
    // would shift into its sign bit.
    return (static_cast<quint32>(u8(b, at)) << 24) | (static_cast<quint32>(u8(b, at + 1)) << 16)
        | (static_cast<quint32>(u8(b, at + 2)) << 8) | static_cast<quint32>(u8(b, at + 3));
}

quint64 u64(const QByteArray& b, int at)
{
    return (static_cast<quint64>(u32(b, at)) << 32) | u32(b, at + 4);
}

// These types share one layout: type byte, two-byte length, text. Type 8 also carries text but has
// a paste byte before the length, so it is handled apart.
bool isTextType(int t) { return t == 1 || t == 11 || t == 12 || t == 13; }

// Limits count UTF-16 units, as QString::size() does, not bytes: 300 letters "é" take 600 bytes
// and still fit a limit of 300.
int unitLimit(int t)
{
    switch (t) {
    case 8: return 4092;
    case 12: return 102400;
    default: return 300;
    }
}

void readText(ControlRecord& r, const QByteArray& bytes)
{
    r.textBytes = bytes;
    QTextCodec::ConverterState state;
    r.text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // invalidChars counts broken sequences, remainingChars the bytes of a character cut off at the
    // end. The decoded text is kept in both cases.
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        r.violations << QStringLiteral("text is not UTF-8");
    }
    if (r.text.size() > unitLimit(r.type)) {
        r.violations << QStringLiteral("text of %1 units over the limit of %2").arg(r.text.size()).arg(unitLimit(r.type));
    }
    if (r.type == 12) {
        QJsonParseError err{};
        QJsonDocument::fromJson(bytes, &err);
        if (err.error != QJsonParseError::NoError) {
            r.violations << QStringLiteral("long text is not JSON");
        }
    }
}

QString quoted(const QString& s)
{
    QString out = s;
    // Backslashes go first; done later, the ones added for quotes and line ends would be doubled.
    // Escaping line ends keeps a record on one line.
    out.replace('\\', QLatin1String("\\\\")).replace('"', QLatin1String("\\\"")).replace('\n', QLatin1String("\\n"));
    return '"' + out + '"';
}

QString frameText(const ControlRecord& r)
{
    return QStringLiteral("frame=%1x%2").arg(r.frameWidth).arg(r.frameHeight);
}

} // namespace

QString ControlRecord::toString() const
{
    switch (type) {
    case InjectKeycode:
        return QStringLiteral("key action=%1 code=%2 meta=0x%3").arg(action).arg(keycode).arg(metaState, 0, 16);
    case InjectText: return QStringLiteral("text ") + quoted(text);
    case InputText: return QStringLiteral("inputText ") + quoted(text);
    case LongText: return QStringLiteral("longText ") + quoted(text);
    case ViewScaleText: return QStringLiteral("viewScaleText ") + quoted(text);
    case InjectTouch:
        return QStringLiteral("touch action=%1 id=0x%2 x=%3 y=%4 %5 pressure=0x%6 buttons=%7")
            .arg(action).arg(pointerId, 0, 16).arg(x).arg(y).arg(frameText(*this)).arg(pressure, 0, 16).arg(buttons);
    case InjectScroll:
        return QStringLiteral("scroll x=%1 y=%2 %3 h=%4 v=%5").arg(x).arg(y).arg(frameText(*this)).arg(hScroll).arg(vScroll);
    case BackOrScreenOn: return QStringLiteral("backOrScreenOn");
    case ExpandNotificationPanel: return QStringLiteral("expandNotificationPanel");
    case CollapseNotificationPanel: return QStringLiteral("collapseNotificationPanel");
    case GetClipboard: return QStringLiteral("getClipboard");
    case SetClipboard: return QStringLiteral("setClipboard paste=%1 ").arg(paste) + quoted(text);
    case SetScreenPowerMode: return QStringLiteral("screenPowerMode mode=%1").arg(mode);
    default: return QStringLiteral("unknown type=%1").arg(type);
    }
}

// Gives the full length of the message that starts b, or 0 while some of it has yet to arrive. For
// text types the length field must be there before the size can be known: type 1 with length 5
// needs 3 + 5 = 8 bytes.
int ControlMessageReader::messageSize(const QByteArray& b)
{
    if (b.isEmpty()) {
        return 0;
    }
    const int t = u8(b, 0);
    // Types without a payload keep this size, and so do unknown ones: parseOne() reports the
    // single byte and reading goes on with the next, which is then taken as a type.
    int size = 1;
    if (t == 0) {
        size = 10;
    } else if (t == 2) {
        size = 28;
    } else if (t == 3) {
        size = 21;
    } else if (t == 9) {
        size = 2;
    } else if (isTextType(t)) {
        if (b.size() < 3) {
            return 0;
        }
        size = 3 + u16(b, 1);
    } else if (t == 8) {
        if (b.size() < 4) {
            return 0;
        }
        size = 4 + u16(b, 2);
    }
    return b.size() >= size ? size : 0;
}

// b must be one whole message as measured by messageSize(); the fixed offsets below rely on that.
ControlRecord ControlMessageReader::parseOne(const QByteArray& b)
{
    ControlRecord r;
    r.raw = b;
    r.type = u8(b, 0);
    switch (r.type) {
    case 0:
        r.action = u8(b, 1);
        r.keycode = u32(b, 2);
        r.metaState = u32(b, 6);
        if (r.action > 1) {
            r.violations << QStringLiteral("key action %1 out of range").arg(r.action);
        }
        break;
    case 2:
        r.action = u8(b, 1);
        r.pointerId = u64(b, 2);
        // The casts keep positions left of or above the frame: 0xFFFFFFFF becomes -1.
        r.x = static_cast<qint32>(u32(b, 10));
        r.y = static_cast<qint32>(u32(b, 14));
        r.frameWidth = u16(b, 18);
        r.frameHeight = u16(b, 20);
        r.pressure = u16(b, 22);
        r.buttons = u32(b, 24);
        if (r.action > 2) {
            r.violations << QStringLiteral("touch action %1 out of range").arg(r.action);
        }
        break;
    case 3:
        r.x = static_cast<qint32>(u32(b, 1));
        r.y = static_cast<qint32>(u32(b, 5));
        r.frameWidth = u16(b, 9);
        r.frameHeight = u16(b, 11);
        r.hScroll = static_cast<qint32>(u32(b, 13));
        r.vScroll = static_cast<qint32>(u32(b, 17));
        break;
    case 8:
        r.paste = u8(b, 1);
        if (r.paste > 1) {
            r.violations << QStringLiteral("paste flag %1 out of range").arg(r.paste);
        }
        readText(r, b.mid(4));
        break;
    case 9:
        r.mode = u8(b, 1);
        if (r.mode != 0 && r.mode != 2) {
            r.violations << QStringLiteral("screen power mode %1 out of range").arg(r.mode);
        }
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        break;
    default:
        if (isTextType(r.type)) {
            readText(r, b.mid(3));
        } else {
            r.violations << QStringLiteral("unknown message type %1").arg(r.type);
        }
        break;
    }
    if ((r.type == 2 || r.type == 3) && (r.frameWidth == 0 || r.frameHeight == 0)) {
        r.violations << QStringLiteral("zero frame size");
    }
    return r;
}

QList<ControlRecord> ControlMessageReader::parseAll(const QByteArray& bytes, QByteArray* rest)
{
    QList<ControlRecord> out;
    int at = 0;
    for (;;) {
        // A view without a copy, used just for measuring, so a long buffer is not copied again for
        // every message.
        const QByteArray tail = QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at);
        const int size = messageSize(tail);
        if (size == 0) {
            break;
        }
        // mid() deep-copies, so the record owns its bytes.
        out << parseOne(bytes.mid(at, size));
        // size is at least 1 here, so the loop moves on; an empty tail measures 0 and ends it.
        at += size;
    }
    // With a null rest the unfinished bytes are dropped.
    if (rest) {
        *rest = bytes.mid(at);
    }
    return out;
}

QList<ControlRecord> ControlMessageReader::feed(const QByteArray& bytes)
{
    // A 10-byte key message arriving as 4 and 6 bytes yields no record on the first call and one
    // on the second.
    m_pending += bytes;
    QByteArray rest;
    const QList<ControlRecord> out = parseAll(m_pending, &rest);
    m_pending = rest;
    return out;
}
