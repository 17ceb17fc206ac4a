#pragma once
// The video window of a session: the phone's picture in a VideoRender, kept
// at the video's aspect ratio by a VideoKeepRatioWidget, and the one place
// where the PC's mouse, wheel, keys, typed text and dropped files become the
// session's signals (Device::mouseEvent, keyEvent, ...), with positions moved
// into the picture's coordinates. It also owns the keyboard shortcuts, cursor
// hiding, the hand-over of decoded frames to the renderer, the window's size
// and place next to or inside the main window, and the placement of the
// key-map overlay.
//
// The window is a frameless top-level that follows the main window, or, with
// "single_window" on, a frameless sub-window inside the main window's frame.
// One window serves the whole program: create() returns the window it
// remembers and setDevice() binds it to each new session, so reconnects do
// not pile up hidden OpenGL windows.
//
// Thread: GUI only. Ownership: a child of the main window's frame (the
// widget given to create()); deletes itself when closed, which ends its
// session. Owns its form, the ratio holder and the renderer; keeps guarded
// pointers to its session and companions. Units: logical pixels, except
// videoGlobalRect() (screen pixels) and frame sizes (frame pixels).

#include "RenderFrameConvert.h"
#include "VideoInputState.h"
#include "VideoWindow.h"

#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QDropEvent;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QWheelEvent;
class KeyMapOverlay;
class KeyPopupWindow;
class Ui_VideoContainer;
class VideoFPSWidget;
class videotoolbar;

class VideoContainer : public VideoWindow
{
    Q_OBJECT
public:
    // The program's video window: the remembered one while it exists (bound
    // to the next session by setDevice), else a new one under `parent`.
    static VideoContainer* create(QWidget* parent);

    explicit VideoContainer(QWidget* parent = nullptr);
    ~VideoContainer() override;

    // ---- what the session calls (VideoWindow)
    void setDevice(Device* device) override;
    QSize frameSize() const override;
    // Sizes the window on the first frame (or when the orientation flips in
    // full screen), shows the picture and hands the planes to the renderer.
    void onFrame(const AVFrame* frame) override;
    void resetDisplay() override;
    // Gives the cursor back and forgets this window as the program's video
    // window; the window itself stays open.
    void clearInstance() override;
    void repaintRender() override;
    QRect videoGlobalRect() const override;
    void showFpsWidget(bool show) override;
    void switchAnchorWindow() override;
    void updatePosition(bool resize, QSize size) override;
    void updateShowSize(const QSize& frameSize, bool force) override;
    void switchExpandingWindow() override;
    VideoRender* renderWidget() const override;

    // ---- the window's own operations
    // Lays the session's key-map overlay over the video; `reason` names the
    // caller for the log.
    void updateKeyboardGeometry(QString reason) override;
    void hideMouseCursor(bool hide);
    // The available area of the screen that holds the window.
    QRect getScreenRect() const;
    QSize renderSize() const;
    bool isAnchorMode() const { return m_isAnchorMode; }
    // The companions, for tests and the tool bar; null until made.
    videotoolbar* toolBar() const;
    VideoFPSWidget* fpsWidget() const;
    KeyPopupWindow* keyPopup() const;
    QPoint normalPos() const { return m_normalPos; }
    void showKeyPopup();
    void hideKeyPopup();
    // Whether a click on the tool bar's key-mapping button now closes the popup.
    bool keyPopupTakesClickAsClose() const;

    // ---- input handed on by others, as if it had arrived here
    // The key-map overlay lies over the picture and passes on everything it
    // receives; the main window passes on its key presses and releases.
    // Positions are in this window's coordinates.
    void forwardMousePressEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void forwardMouseReleaseEvent(QMouseEvent* event) override { mouseReleaseEvent(event); }
    void forwardMouseDoubleClickEvent(QMouseEvent* event) override { mouseDoubleClickEvent(event); }
    void forwardMouseMoveEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void forwardWheelEvent(QWheelEvent* event) override { wheelEvent(event); }
    void forwardKeyPressEvent(QKeyEvent* event) override { keyPressEvent(event); }
    void forwardKeyReleaseEvent(QKeyEvent* event) override { keyReleaseEvent(event); }
    void forwardFocusOutEvent(QFocusEvent* event) override { focusOutEvent(event); }
    void forwardInputMethodEvent(QInputMethodEvent* event) override { inputMethodEvent(event); }
    void forwardDropEvent(QDropEvent* event) override { dropEvent(event); }

signals:
    void onFullScreenChange(bool fullScreen);

public slots:
    void onSwitchFullScreen() override;
    void updateFPS(uint fps, uint skiped) override;
    void showNetworkSpeed(long speed) override;
    void showNetworkDelay(bool isDelay) override;
    void showDecodeEveryFrameTime(float time, int castTime) override;
    void mouseVideoPressEvent(QMouseEvent* event, bool isMoveByself = false) override;
    void mouseVideoMoveEvent(QMouseEvent* event, bool isMoveByself = false) override;
    void mouseVideoReleaseEvent(QMouseEvent* event, bool isMoveByself = false) override;
    void keyPopupHide();
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void showToolBar(bool show = false, bool bottom = true) override;
    void setKeyBoardVisible(bool isVisible);
    bool isKeyBoardVisible();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initUi();
    VideoRender* render() const;
    // The render widget's rectangle in this window's coordinates.
    QRect renderGeometry() const;
    // A copy of a mouse event at `renderPos` (render-widget coordinates); the
    // received event stays as it was, so the overlay's own event is never
    // changed under it.
    static QMouseEvent rewritten(const QMouseEvent* event, const QPoint& renderPos);
    KeyMapOverlay* overlay() const;
    // The frame the renderer can draw, or null when there is none.
    const AVFrame* drawableFrame(const AVFrame* frame);
    // m_videoRect from the picture's place, for the frame-rate badge.
    void refreshVideoRect();
    void placeFpsWidget(bool fullScreen, bool anchor);
    // The badge, made hidden in the overlay on first need; null without an
    // overlay.
    VideoFPSWidget* ensureFpsWidget();
    // The edge rule of the full-screen tool bar for a move at `y`.
    void autoShowToolBar(int y);

    QWidget* m_parentWidget = nullptr;
    bool m_isFirstFrame = true;
    QSize m_frameSize{-1, -1};
    Ui_VideoContainer* ui = nullptr;
    QPointer<QWidget> m_videoWidget;
    QPointer<QLabel> m_delayLabel;
    QPointer<videotoolbar> m_toolBar;
    // Where the tool bar was last placed when shown (see showToolBar).
    QRect m_toolBarPlace;
    QPointer<VideoFPSWidget> m_fpsWidget;
    QPoint m_dragOffset;
    float m_widthHeightRatio = 0.5f;
    QPoint m_normalPos;
    QPointer<Device> m_device;
    QPointer<KeyPopupWindow> m_keyPopup;
    // Control held, and which presses went to the phone.
    VideoInputState m_input;
    bool m_lastIsGame = false;
    bool m_isAnchorMode = false;
    bool m_isDragging = false;
    QMutex m_fullScreenMutex;
    qint64 m_lastSwitchTime = 0;
    // When the window last left full screen (ms since the epoch), for a
    // window manager's late full-screen size.
    qint64 m_leftFullScreenAt = 0;
    bool m_isKeyBoardVisible = false;
    bool m_isCursorHidden = false;
    QRect m_videoRect;
    // The blank override cursor is pushed by this window and not yet popped;
    // kept apart from m_isCursorHidden so the cursor always comes back.
    bool m_cursorPushed = false;
    // Set once the constructor is done: its own first sizing shows nothing.
    bool m_constructed = false;
    // Frames the renderer cannot take as they are become 8-bit 4:2:0 with
    // the limited range here.
    RenderFrameConvert m_frameConvert;
};
