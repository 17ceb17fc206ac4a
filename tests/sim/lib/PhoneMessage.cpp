/*
 * Builds the byte strings the fake phone sends as messages, plus the fixed-size device header. The
 * message builders turn their arguments into UTF-8 text and pass it to one framing function, which
 * alone writes the type and length. The device header has no type or length and is filled in place
 * instead.
 */
#include "PhoneMessage.h"

#include <QJsonDocument>

QByteArray PhoneMessage::frame(int type, const QByteArray& payload)
{
    // Cutting before the length is taken keeps the two length bytes and the body in agreement.
    const QByteArray body = payload.left(0xFFFF);
    QByteArray out;
    out.reserve(3 + body.size());
    out.append(static_cast<char>(type & 0xFF));
    out.append(static_cast<char>((body.size() >> 8) & 0xFF));
    out.append(static_cast<char>(body.size() & 0xFF));
    out.append(body);
    return out;
}

QByteArray PhoneMessage::clipboard(const QString& text)
{
    return frame(Clipboard, text.toUtf8());
}

QByteArray PhoneMessage::package(const QString& pkg, const QString& activity, bool game, bool lock)
{
    const QString text = QStringList{pkg, activity, game ? "1" : "0", lock ? "1" : "0"}.join(':');
    return frame(Package, text.toUtf8());
}

QByteArray PhoneMessage::inputFocus(bool focused)
{
    return frame(InputFocus, focused ? "1" : "0");
}

QByteArray PhoneMessage::appSwitchBlocked(bool blocked)
{
    return frame(AppSwitchBlocked, blocked ? "1" : "0");
}

QByteArray PhoneMessage::screenSize(int first, int second)
{
    return frame(ScreenSize, QStringLiteral("%1:%2").arg(first).arg(second).toUtf8());
}

QByteArray PhoneMessage::state(const QJsonObject& report)
{
    return frame(State, QJsonDocument(report).toJson(QJsonDocument::Compact));
}

QByteArray PhoneMessage::stateText(const QString& text)
{
    return frame(State, text.toUtf8());
}

QByteArray PhoneMessage::deviceInfoHeader(const QString& name, const QSize& frameSize)
{
    // Starting from 68 zero bytes supplies the name's padding; at most 63 are overwritten, so byte
    // 63 stays zero.
    QByteArray out(68, '\0');
    const QByteArray n = name.toUtf8().left(63);
    out.replace(0, n.size(), n);
    // Each side is written high byte first: a width of 1080 becomes 04 38.
    const int w = frameSize.width();
    const int h = frameSize.height();
    out[64] = static_cast<char>((w >> 8) & 0xFF);
    out[65] = static_cast<char>(w & 0xFF);
    out[66] = static_cast<char>((h >> 8) & 0xFF);
    out[67] = static_cast<char>(h & 0xFF);
    return out;
}
