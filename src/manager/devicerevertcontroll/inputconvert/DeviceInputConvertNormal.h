#pragma once

#include "DeivceInputConvertBase.h"

#include <QPair>
#include <QPoint>
#include <QRect>
#include <QVector>

// The plain converter: mouse to touch, wheel to scroll, keys to Android key
// events. Thread: GUI. Ownership: a child of its Controller.
// Also the base of the key-map converter.
// Input never sticks on the phone: it remembers the keys it sent down and
// whether the mouse touch is down; a key's release always lifts the code its
// press sent (even when the modifiers changed meanwhile), and losing focus
// lifts whatever is still held, since those releases go to another window.
class DeviceInputConvertNormal : public DeivceInputConvertBase
{
    Q_OBJECT
public:
    explicit DeviceInputConvertNormal(Controller* controller);
    ~DeviceInputConvertNormal() override;

    void mouseEvent(const QMouseEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void wheelEvent(const QWheelEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void keyEvent(const QKeyEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void focusOutEvent(const QFocusEvent* event) override;

    // Lifts the mouse pointer's touch (used when the cursor is hidden).
    void releaseMouseTouch();

    // The Android key code of a Qt key, 0 when there is none.
    static int convertKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
    // Android meta-state bits of the held modifiers.
    static int convertMetaState(Qt::KeyboardModifiers modifiers);
    // A render-widget point in frame pixels (halves away from zero); false
    // when the shown size is empty.
    static bool mapToFrame(const QPointF& local, const QSize& frameSize, const QSize& showSize, QPoint& out);

    static constexpr quint64 kMousePointerId = ~quint64(0);

protected:
    // The held-input bookkeeping, for converters built on this one, so
    // whatever this converter sent down is also lifted when a subclass takes
    // the key's release or the focus loss for itself.
    // Whether the Qt key's press went out as a key event and its release not yet.
    bool holdsKey(int qtKey) const;
    // Whether the mouse pointer's touch is down.
    bool isMouseTouchDown() const { return m_touchDown; }
    // Lifts every held key and the mouse touch (what focus loss does).
    void releaseHeldInput();

private:
    void sendKey(int action, int keyCode, int metaState);
    void sendTouch(int action, quint32 buttons, const QRect& position);

    // (Qt key, Android key code) sent down and not yet up, in press order.
    QVector<QPair<int, int>> m_heldKeys;
    bool m_touchDown = false;
    QRect m_lastTouch; // position rectangle of the last touch sent
};
