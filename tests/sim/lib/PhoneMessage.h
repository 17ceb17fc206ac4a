#pragma once
// Byte forms the fake phone writes to the PC: the framed phone messages of the
// control connection and the device-information header of the server-jar
// roads. Pure functions; any thread.
//
// Phone message: type i8, len u16 big-endian, len bytes of UTF-8 payload.
// Device-information header (68 bytes): 64-byte NUL-padded UTF-8 name (byte
// 63 always 0), frame width u16, frame height u16, big-endian.

#include <QByteArray>
#include <QJsonObject>
#include <QSize>
#include <QString>

class PhoneMessage
{
public:
    enum Type {
        Clipboard = 0,
        Package = 1,
        Heartbeat = 2,
        InputFocus = 3,
        AppSwitchBlocked = 4,
        ScreenSize = 5,
        Unused = 6,
        State = 7,
    };

    // Any type byte (also the ones the PC must skip, e.g. 0xC8) and payload.
    // A payload over 65535 bytes is cut there, so the length always matches.
    static QByteArray frame(int type, const QByteArray& payload);

    static QByteArray heartbeat() { return frame(Heartbeat, QByteArray()); }   // 02 00 00
    static QByteArray clipboard(const QString& text);
    // "pkg:activity:game:lock" with game and lock as "1"/"0".
    static QByteArray package(const QString& pkg, const QString& activity, bool game, bool lock);
    static QByteArray inputFocus(bool focused);                              // "1" / "0"
    static QByteArray appSwitchBlocked(bool blocked);                        // "1" / "0"
    // "a:b" as the phone sends it (either order).
    static QByteArray screenSize(int first, int second);
    // A JSON object in compact form; stateText sends any text as it is.
    static QByteArray state(const QJsonObject& report);
    static QByteArray stateText(const QString& text);

    // 68 bytes; a name longer than 63 bytes is cut to 63 bytes, even inside
    // a character, as the PC reads the field byte by byte.
    static QByteArray deviceInfoHeader(const QString& name, const QSize& frameSize);
};
