/*
 * Holds the data of one control message and encodes it for the phone. The producer picks the type
 * in the constructor and fills the message with the matching setter; once the event is delivered,
 * serializeData() writes the type byte and then that type's fields in big-endian order. Setter and
 * type have to agree, as only the fields of the type are read. Texts are cut and encoded in the
 * setters, so their byte length is known before anything is written.
 */
#include "DeviceControllMessage.h"
#include "SessionLog.h"

#include "BigEndianIO.h"

#include <QBuffer>
#include <QDebug>

#include <cmath>

DeviceControllMessage::DeviceControllMessage(int type)
    : QQVXEvent(ControlMessageEvent)
    , m_messageType(type)
{
}

DeviceControllMessage::~DeviceControllMessage() = default;

void DeviceControllMessage::setInjectKeycodeData(int action, int keycode, int metastate)
{
    m_key.action = action;
    m_key.keycode = keycode;
    m_key.metastate = metastate;
}

void DeviceControllMessage::setInjectTextData(QString& text)
{
    m_text = cutText(text, ShortTextLimit);
}

void DeviceControllMessage::setInjectTouchData(quint64 id, int action, quint32 buttons, QRect position,
                                               float pressure)
{
    m_touch.id = id;
    m_touch.action = action;
    m_touch.buttons = buttons;
    m_touch.position = position;
    m_touch.pressure = pressure;
}

void DeviceControllMessage::setInjectScrollData(QRect position, int hScroll, int vScroll)
{
    m_scroll.position = position;
    m_scroll.hScroll = hScroll;
    m_scroll.vScroll = vScroll;
}

void DeviceControllMessage::setSetClipboardData(QString& text, bool paste)
{
    // 4092 units give at most 12276 bytes, as UTF-8 needs no more than three bytes per UTF-16
    // unit, so this text fits the 16-bit length without a check.
    m_text = cutText(text, ClipboardTextLimit);
    m_paste = paste;
}

void DeviceControllMessage::setSetScreenPowerModeData(ScreenPowerMode mode)
{
    m_powerMode = mode;
}

void DeviceControllMessage::setShortTextData(const QString& text)
{
    m_text = cutText(text, ShortTextLimit);
}

void DeviceControllMessage::setLongTextData(const QString& text)
{
    QByteArray utf8 = cutText(text, LongTextLimit);
    // 102400 units can need up to 307200 bytes. Announcing a wrapped length
    // and then writing every byte would make the phone misread every later
    // message, and cutting a JSON text would break it, so it is not sent.
    if (utf8.size() > MaxTextBytes) {
        qCWarning(lcSession).noquote() << QStringLiteral("Long text of %1 UTF-8 bytes refused: the limit is %2 bytes")
                                    .arg(utf8.size())
                                    .arg(MaxTextBytes);
        m_text.clear();
        m_refused = true;
        return;
    }
    m_text = std::move(utf8);
    // Clears an earlier refusal, so a message filled again with a shorter text is sent.
    m_refused = false;
}

QByteArray DeviceControllMessage::cutText(const QString& text, int maxUnits)
{
    // Two letters and an emoji are four units, the emoji being a surrogate pair. With maxUnits 3
    // the cut would fall inside the pair, so units drops to 2 and only the letters remain.
    int units = qMin(text.size(), maxUnits);
    // Cutting between a high and a low surrogate would leave a lone half,
    // which the encoder turns into '?': drop the whole character instead.
    if (units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate()
        && text.at(units).isLowSurrogate())
        --units;
    QByteArray utf8 = text.left(units).toUtf8();
    // In UTF-8 a zero byte comes only from U+0000, so this cut never splits a character.
    const int nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    return utf8;
}

quint16 DeviceControllMessage::pressureToFixed(float pressure)
{
    // Computed in double so that the truncation is exact; a value outside
    // 0..1 (or NaN) must not turn into an arbitrary 16-bit pattern.
    const double scaled = std::trunc(static_cast<double>(pressure) * 65536.0);
    // Written as a negation because a comparison with NaN is false, so NaN also ends here as 0.
    if (!(scaled > 0.0))
        return 0;
    // 0.5 scales to 32768 and passes, but 1.0 scales to 65536, which no longer fits 16 bits and
    // becomes 0xFFFF.
    if (scaled >= 65535.0)
        return 0xFFFF;
    return static_cast<quint16>(scaled);
}

// Twelve bytes: the point, then the frame size it refers to. The casts do not clamp, so an x of -1
// would go out as 0xFFFFFFFF; callers must keep the point inside the frame.
void DeviceControllMessage::writePosition(QIODevice* device, const QRect& position) const
{
    BigEndianIO::writeUInt32(device, static_cast<quint32>(position.x()));
    BigEndianIO::writeUInt32(device, static_cast<quint32>(position.y()));
    BigEndianIO::writeUInt16(device, static_cast<quint16>(position.width()));
    BigEndianIO::writeUInt16(device, static_cast<quint16>(position.height()));
}

void DeviceControllMessage::writeText(QIODevice* device) const
{
    // The setters keep every text within MaxTextBytes, so the length always
    // equals the bytes that follow.
    BigEndianIO::writeUInt16(device, static_cast<quint16>(m_text.size()));
    device->write(m_text);
}

QByteArray DeviceControllMessage::serializeData() const
{
    // An accepted message has at least its type byte, so an empty result can only mean a refusal.
    if (m_refused)
        return QByteArray();

    QByteArray bytes;
    // 28 is the longest fixed part, that of a touch: 1 type, 1 action, 8 id, 12 position, 2
    // pressure and 4 buttons.
    bytes.reserve(28 + m_text.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    buffer.putChar(static_cast<char>(m_messageType & 0xFF));

    switch (m_messageType) {
    case InjectKeycode:
        buffer.putChar(static_cast<char>(m_key.action & 0xFF));
        BigEndianIO::writeUInt32(&buffer, static_cast<quint32>(m_key.keycode));
        BigEndianIO::writeUInt32(&buffer, static_cast<quint32>(m_key.metastate));
        break;
    case InjectText:
    case InputText:
    case LongText:
    case ViewScaleText:
        // The text "hi" sent as InputText becomes 0B 00 02 68 69: type, length in bytes, text.
        writeText(&buffer);
        break;
    case InjectTouch:
        buffer.putChar(static_cast<char>(m_touch.action & 0xFF));
        BigEndianIO::writeUInt64(&buffer, m_touch.id);
        writePosition(&buffer, m_touch.position);
        BigEndianIO::writeUInt16(&buffer, pressureToFixed(m_touch.pressure));
        BigEndianIO::writeUInt32(&buffer, m_touch.buttons);
        break;
    case InjectScroll:
        writePosition(&buffer, m_scroll.position);
        BigEndianIO::writeUInt32(&buffer, static_cast<quint32>(m_scroll.hScroll));
        BigEndianIO::writeUInt32(&buffer, static_cast<quint32>(m_scroll.vScroll));
        break;
    case BackOrScreenOn:
    case ExpandNotificationPanel:
    case CollapseNotificationPanel:
    case GetClipboard:
        // The type byte written above is the whole message.
        break;
    case SetClipboard:
        buffer.putChar(m_paste ? 1 : 0);
        writeText(&buffer);
        break;
    case SetScreenPowerMode:
        buffer.putChar(static_cast<char>(m_powerMode & 0xFF));
        break;
    default:
        qCDebug(lcSession) << "Unknown event type:" << m_messageType;
        break;
    }
    return bytes;
}
