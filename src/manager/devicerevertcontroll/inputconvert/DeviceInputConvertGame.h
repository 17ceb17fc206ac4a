#pragma once
// The input converter while a key map is active: it plays the KeyMap as
// touches on the phone. Keys and mouse buttons become taps, double taps,
// timed tap series, drags and a four-key steering wheel at the map's
// positions; with the cursor hidden, mouse movement drags a look touch. The
// switch key toggles between cursor mode (mouse as in the plain converter)
// and mouse-look mode (cursor hidden and confined). Keys and the wheel take
// the plain behaviour only while the map is switched off (a phone text field
// has focus), the mouse only while the cursor is shown; other input the map
// does not use is swallowed.
//
// Every touch this converter puts down is lifted again: on its key's or
// button's release, when the cursor mode or the map's state changes under
// it, on focus loss and on destruction. Keys and mouse touches that went out
// through the plain converter are lifted by its bookkeeping the same way.
//
// Thread: GUI. Ownership: a child of its Controller, which deletes it when
// it replaces the converter; owns its KeyMap by value; the overlay and the
// session are not owned. Sizes: frameSize is the phone's frame in pixels,
// showSize the shown video in widget pixels; map positions are relative to
// the frame (0..1). Times come from GameInputClock (ms).

#include "KeyMap.h"
#include "KeyMapConverter.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <functional>

class GamekeyContainerWidget;
class QTimerEvent;

class DeviceInputConvertGame : public KeyMapConverter
{
    Q_OBJECT
public:
    explicit DeviceInputConvertGame(Controller* controller);
    ~DeviceInputConvertGame() override;

    void mouseEvent(const QMouseEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void wheelEvent(const QWheelEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void keyEvent(const QKeyEvent* event, const QSize& frameSize, const QSize& showSize) override;
    void focusOutEvent(const QFocusEvent* event) override;
    bool isCurrentCustomKeymap() override { return m_customKeymap; }

    void initKeyMap(const QString& packageName, const QString& keyMapName, QWidget* videoForm, bool editMode,
                    Device* device, bool showTip, bool hideCursor) override;
    void loadKeyMap(const QString& json) override;
    void saveMouseMode() override;
    bool switchGameMap(bool normal) override;
    void setKeyWidgetTransparency(int percent) override;
    void hideKeyWidget(bool hide) override;
    void setMouseSensitivity(int sensitivity) override;

    KeyMap* keyMap() { return &m_keyMap; }
    bool isCursorShown() const { return m_cursorShown; }

    static constexpr int kMaxTouches = 10;
    // The touch-slot owner of the mouse-look touch (outside the key codes
    // and the mouse buttons a map may bind).
    static constexpr int kMouseMoveTouchKey = 0x04000000;

    // The source of the steering wheel's jitter (any non-negative int); an
    // empty one restores the random generator.
    static void setRandomSource(std::function<int()> source);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void updateSize(const QSize& frameSize, const QSize& showSize);
    int attachTouchID(int key);
    int getTouchID(int key) const;
    void detachTouchID(int key);
    void sendTouchEvent(int id, const QPointF& pos, int action);
    void sendTouchAt(int id, const QPoint& point, int action);
    void pressClicks(int key, const QPointF* positions, int count);
    void releaseClicks(int key);
    void tapOnce(int key, const QPointF& pos);
    void processSteerWheel(const KeyMap::KeyMapNode* node, bool press, int key);
    void playTaps(const KeyMap::KeyMapNode* node, int key);
    bool processMouseMove(const QMouseEvent* event);
    void startMouseMoveTouch();
    void stopMouseMoveTouch();
    void smallEyesHandOver();
    void restartIdleTimer();
    void stopIdleTimer();
    void stopWheelTimer();
    bool switchMouseMode();
    void switchKeyPressed();
    // The cursor toggle of a switchMap key's release: no confinement change.
    void toggleCursorQuietly();
    void hideMouseCursor(bool hide);
    void regrabIfNeeded();
    void releaseAllTouches();
    void releaseLeftButtonTouch();
    GamekeyContainerWidget* overlay() const;
    static double jitter();

    QSize m_frameSize{-1, -1};
    QSize m_showSize{-1, -1};
    bool m_customKeymap = true;
    bool m_cursorShown = true;
    int m_touchSlots[kMaxTouches] = {};
    // Last point sent per slot: a move to the same point is not sent again.
    QPoint m_slotPoint[kMaxTouches];
    bool m_slotHasPoint[kMaxTouches] = {};
    KeyMap m_keyMap;
    int m_mouseSensitivity = 50;
    bool m_mouseMoveEnabled = true;
    bool m_wheelActive = false;
    QList<QPair<int, QPointF>> m_pressedClicks;
    int m_wheelKey = Qt::Key_unknown;
    bool m_wheelUp = false;
    bool m_wheelDown = false;
    bool m_wheelLeft = false;
    bool m_wheelRight = false;
    QPointF m_wheelDelta;
    int m_wheelTicks = 0;
    float m_wheelFactor = 0.0f;
    int m_wheelTimer = 0;
    QPointF m_wheelCentre;
    QPointF m_mouseMovePos;
    QPointF m_lastMousePos;
    bool m_mouseMoveTouchActive = false;
    int m_idleTimer = 0;
    bool m_smallEyesPressed = false;
    // This converter's blank override cursor is pushed (popped only then).
    bool m_cursorPushed = false;
    // Focus loss freed the confinement while the cursor stayed hidden.
    bool m_regrabPending = false;
    // Bumped when all touches are lifted, so the pending timed taps of a
    // sequence already cut short put nothing down afterwards.
    int m_touchGeneration = 0;
};
