#pragma once
// The fake phone's own reading of the PC-to-phone control stream. It is
// written apart from the program's serialiser on purpose: a test compares
// what the program wrote with what this reader makes of it.
// Pure logic, no I/O; not thread-safe (one reader per stream).
//
// Framing, by the first byte t (all integers big-endian):
//   0            key: action u8, keycode u32, meta u32                (10 bytes)
//   1, 11, 12, 13 text: len u16, len bytes of UTF-8                  (3 + len)
//   2            touch: action u8, pointer id u64, x i32, y i32,
//                frame width u16, frame height u16, pressure u16,
//                buttons u32                                          (28 bytes)
//   3            scroll: x i32, y i32, frame w u16, frame h u16,
//                h i32, v i32                                         (21 bytes)
//   4, 5, 6, 7   no payload                                           (1 byte)
//   8            set clipboard: paste u8, len u16, len bytes UTF-8    (4 + len)
//   9            screen power mode: mode u8                           (2 bytes)
//   10, > 13     not a message the PC may send; taken as 1 byte and flagged

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ControlRecord {
    enum Type {
        InjectKeycode = 0,
        InjectText = 1,
        InjectTouch = 2,
        InjectScroll = 3,
        BackOrScreenOn = 4,
        ExpandNotificationPanel = 5,
        CollapseNotificationPanel = 6,
        GetClipboard = 7,
        SetClipboard = 8,
        SetScreenPowerMode = 9,
        InputText = 11,
        LongText = 12,
        ViewScaleText = 13,
    };

    int type = -1;           // the first byte, 0..255
    QByteArray raw;          // every byte of the message, type byte included

    int action = 0;          // key (0 down, 1 up), touch (0 down, 1 up, 2 move)
    quint32 keycode = 0;
    quint32 metaState = 0;
    quint64 pointerId = 0;
    qint32 x = 0;            // touch and scroll position, frame coordinates
    qint32 y = 0;
    quint16 frameWidth = 0;
    quint16 frameHeight = 0;
    quint16 pressure = 0;    // 16-bit fixed point, 0xFFFF = full
    quint32 buttons = 0;
    qint32 hScroll = 0;
    qint32 vScroll = 0;
    int paste = 0;           // set clipboard
    int mode = 0;            // screen power mode
    QByteArray textBytes;    // texts as sent (types 1, 8, 11, 12, 13)
    QString text;            // the same decoded as UTF-8

    // What the phone would refuse or what the PC must never send: an unknown
    // type, a zero frame size, a text over its limit in UTF-16 units (300 for
    // 1/11/13, 4092 for 8, 102400 for 12), a type-12 text that is not JSON
    // (an empty one included), text that is not UTF-8, an action, paste flag
    // or mode out of range.
    QStringList violations;

    // One line for comparing in tests, e.g.
    //   key action=0 code=29 meta=0x1001
    //   touch action=0 id=0xffffffffffffffff x=100 y=200 frame=1080x2400 pressure=0xffff buttons=1
    //   scroll x=540 y=1200 frame=1080x2400 h=0 v=-2
    //   text "abc" | inputText "..." | longText "..." | viewScaleText "..."
    //   setClipboard paste=1 "hi" | screenPowerMode mode=0
    //   backOrScreenOn | expandNotificationPanel | collapseNotificationPanel |
    //   getClipboard | unknown type=10
    QString toString() const;
};

class ControlMessageReader
{
public:
    // Appends bytes and returns every message they complete, in order. Bytes
    // of an unfinished message are kept for the next call.
    QList<ControlRecord> feed(const QByteArray& bytes);

    // Bytes waiting for the rest of their message.
    QByteArray pending() const { return m_pending; }

    // Reads whole messages from the front of bytes; the unread tail goes to
    // *rest when given.
    static QList<ControlRecord> parseAll(const QByteArray& bytes, QByteArray* rest = nullptr);

    // Size of the message at the front of bytes, or 0 while more bytes are
    // needed to know or to hold it.
    static int messageSize(const QByteArray& bytes);

    // Reads the message of exactly messageSize(bytes) bytes at the front.
    static ControlRecord parseOne(const QByteArray& bytes);

private:
    QByteArray m_pending;
};
