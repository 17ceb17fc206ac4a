#pragma once
// One instruction from the PC to the phone (a key, a touch, a scroll, a text,
// a clipboard request, a screen power change), carried as a Qt event so that
// any thread can post it to the Controller, which serialises it and writes
// the bytes to the control socket. The phone parses the same bytes, so the
// wire form produced by serializeData() is fixed to the byte.
//
// Thread: built and filled on any thread; after posting, only the thread
// that receives the event (the Controller's) touches it.
// Ownership: allocated on the heap by its producer; the event loop owns and
// deletes it once posted. The message owns its text.
// Units: positions are in the phone's frame pixels, the QRect's size being
// the frame size the point refers to; pressure is 0.0..1.0; text limits
// count UTF-16 units, length fields count UTF-8 bytes.

#include "QQVXEvent.h"

#include <QByteArray>
#include <QRect>
#include <QString>

class QIODevice;

class DeviceControllMessage : public QQVXEvent
{
public:
    // The event type of every control message (the first user type plus 2).
    static constexpr QEvent::Type ControlMessageEvent = static_cast<QEvent::Type>(QEvent::User + 2);

    // The first byte on the wire. 10 has no payload and is never produced.
    enum MessageType {
        DCM_TYPE_INVALID = -1,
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

    // Only "off" is ever sent.
    enum ScreenPowerMode {
        SPM_POWER_MODE_OFF = 0,
    };

    enum AndroidKeyeventAction {
        AKEY_EVENT_ACTION_DOWN = 0,
        AKEY_EVENT_ACTION_UP = 1,
    };

    enum AndroidMotioneventAction {
        AMOTION_EVENT_ACTION_DOWN = 0,
        AMOTION_EVENT_ACTION_UP = 1,
        AMOTION_EVENT_ACTION_MOVE = 2,
    };

    // Text limits in UTF-16 units, applied before encoding.
    static constexpr int ShortTextLimit = 300;
    static constexpr int ClipboardTextLimit = 4092;
    static constexpr int LongTextLimit = 102400;
    // The largest text the 16-bit length field can announce.
    static constexpr int MaxTextBytes = 0xFFFF;

    explicit DeviceControllMessage(int type);
    ~DeviceControllMessage() override;

    int type() const { return m_messageType; }

    void setInjectKeycodeData(int action, int keycode, int metastate);
    // Type 1: cut to 300 units.
    void setInjectTextData(QString& text);
    void setInjectTouchData(quint64 id, int action, quint32 buttons, QRect position, float pressure);
    void setInjectScrollData(QRect position, int hScroll, int vScroll);
    // Type 8: cut to 4092 units. An empty text gives an empty clipboard text.
    void setSetClipboardData(QString& text, bool paste);
    void setSetScreenPowerModeData(ScreenPowerMode mode);
    // Types 11 and 13: cut to 300 units.
    void setShortTextData(const QString& text);
    // Type 12: cut to 102400 units. A text whose UTF-8 form would still be
    // longer than the length field can say is refused: it is logged and the
    // message then serialises to nothing, so the stream stays in step.
    void setLongTextData(const QString& text);

    // The wire form; empty for a refused long text.
    QByteArray serializeData() const;

    // The UTF-8 form of a text cut to at most maxUnits UTF-16 units, never
    // between the two halves of a surrogate pair, and ending at the first
    // U+0000 (the phone side reads texts as NUL-terminated).
    static QByteArray cutText(const QString& text, int maxUnits);
    // 16-bit fixed point: trunc(pressure * 65536), limited to 0..65535.
    static quint16 pressureToFixed(float pressure);

private:
    void writePosition(QIODevice* device, const QRect& position) const;
    void writeText(QIODevice* device) const;

    int m_messageType = DCM_TYPE_INVALID;

    struct KeyEvent {
        int action = 0;
        int keycode = 0;
        int metastate = 0;
    };
    struct TouchEvent {
        quint64 id = 0;
        int action = 0;
        quint32 buttons = 0;
        QRect position;
        float pressure = 0.0f;
    };
    struct ScrollEvent {
        QRect position;
        qint32 hScroll = 0;
        qint32 vScroll = 0;
    };

    // Only the record of the message's type is meaningful.
    KeyEvent m_key;
    TouchEvent m_touch;
    ScrollEvent m_scroll;
    QByteArray m_text;      // types 1, 8, 11, 12, 13
    bool m_paste = false;   // type 8
    int m_powerMode = SPM_POWER_MODE_OFF;
    bool m_refused = false; // a long text that cannot be framed
};
