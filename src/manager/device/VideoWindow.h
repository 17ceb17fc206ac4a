#pragma once
// What a session needs of its video window, which lives in the user interface
// above (`VideoContainer`): the Device makes it only through the factory that
// the program sets at start-up and talks to it only through these calls.
// Without a factory (tests of the session alone) a session shows nothing, but
// it still counts and frees its frames.
//
// Thread: GUI. Ownership: the window belongs to the widget it is made under
// (the main window's frame) and is reused from session to session; a Device
// keeps a guarded pointer and ends itself when the window is destroyed.
// Units: frame sizes in frame pixels, rectangles in screen pixels.

#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

struct AVFrame;
class Device;
class QDropEvent;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class VideoRender;

class VideoWindow : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<VideoWindow*(QWidget* parent)>;

    explicit VideoWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VideoWindow() override;

    // Binds the window to a session (at creation and at each restart).
    virtual void setDevice(Device* device) = 0;
    // Hands one decoded frame to the renderer; the frame is not kept (the
    // caller frees it on return).
    virtual void onFrame(const AVFrame* frame) = 0;
    // The size of the last frame shown; (-1, -1) after resetDisplay.
    virtual QSize frameSize() const = 0;
    // After the session ended: forget the frame size, hide the picture and
    // give the cursor back, so the next session sizes the window anew.
    virtual void resetDisplay() = 0;
    // Give the cursor back; the window stays open.
    virtual void clearInstance() = 0;
    virtual void repaintRender() = 0;
    // The render area in global screen pixels, shrunk by 10 on each side: the
    // box the cursor is confined to while a key map hides it.
    virtual QRect videoGlobalRect() const = 0;
    virtual void showFpsWidget(bool show) = 0;
    virtual void switchAnchorWindow() = 0;
    virtual void updatePosition(bool resize, QSize size) = 0;
    virtual void updateShowSize(const QSize& frameSize, bool force) = 0;
    virtual void switchExpandingWindow() = 0;
    // The renderer, for the recorder's grabbed pictures; null when none.
    virtual VideoRender* renderWidget() const = 0;

    // What the key-map overlay lying over the window calls. Until a window
    // overrides them they do nothing.
    // Input the overlay received, handed on as if it had arrived at the
    // window itself: positions are in the window's own coordinates (the
    // overlay covers it exactly). The event stays the overlay's; the window
    // must not change it.
    virtual void forwardMousePressEvent(QMouseEvent* event);
    virtual void forwardMouseReleaseEvent(QMouseEvent* event);
    virtual void forwardMouseDoubleClickEvent(QMouseEvent* event);
    virtual void forwardMouseMoveEvent(QMouseEvent* event);
    virtual void forwardWheelEvent(QWheelEvent* event);
    virtual void forwardKeyPressEvent(QKeyEvent* event);
    virtual void forwardKeyReleaseEvent(QKeyEvent* event);
    virtual void forwardFocusOutEvent(QFocusEvent* event);
    virtual void forwardInputMethodEvent(QInputMethodEvent* event);
    virtual void forwardDropEvent(QDropEvent* event);
    // Lays the session's overlay over the window again, its key-map surface
    // over the picture; `reason` names the caller for the log.
    virtual void updateKeyboardGeometry(QString reason);
    // Shows or hides the full-screen tool bar (at the bottom or the top).
    virtual void showToolBar(bool show = false, bool bottom = true);

public slots:
    // The main window's drags, forwarded through the session.
    virtual void mouseVideoPressEvent(QMouseEvent* event, bool isMoveByself = false) = 0;
    virtual void mouseVideoMoveEvent(QMouseEvent* event, bool isMoveByself = false) = 0;
    virtual void mouseVideoReleaseEvent(QMouseEvent* event, bool isMoveByself = false) = 0;
    virtual void onSwitchFullScreen() = 0;
    virtual void updateFPS(uint fps, uint skiped) = 0;
    // Kilobytes received in the last second.
    virtual void showNetworkSpeed(long speed) = 0;
    virtual void showNetworkDelay(bool isDelay) = 0;
    // Average and longest decode time of the last 100 frames, in ms.
    virtual void showDecodeEveryFrameTime(float time, int castTime) = 0;

public:
    static void setFactory(Factory factory);
    // The window from the factory (the program reuses one), or null.
    static VideoWindow* create(QWidget* parent);
};
