#pragma once
// The key-map overlay of one session: a widget laid exactly over the video
// window that carries the key-map editor surface (VFrameLayout, over the
// picture) and hands every input event it receives on to the video window,
// unchanged, through the window's public forwarding calls. The video window
// places it (setGeometryRect, from updateKeyboardGeometry).
//
// On X11 it is a child widget of the video window, not a window of its own:
// a translucent top-level needs a compositing window manager (without one
// it would cover the picture with near-black), and window managers differ
// in keeping one window above another. As a child it is drawn into the
// video window itself, over the picture, with or without a compositor. Made
// without a video window it stays a frameless window of its own.
//
// Thread: GUI. Ownership: made and deleted by its session (Device), a child
// of the video window once it has one; owns the surface (deleted later when
// the map goes, since a question of the editor may still be open); keeps a
// guarded pointer to the video window. Units: pixels.

#include "KeyMapOverlay.h"

#include <QPoint>
#include <QPointer>

class KeyMap;
class VFrameLayout;
class VideoWindow;

class GamekeyContainerWidget : public KeyMapOverlay
{
    Q_OBJECT
public:
    explicit GamekeyContainerWidget(QWidget* parent = nullptr);
    ~GamekeyContainerWidget() override;

    // The video window that receives the forwarded input; the overlay moves
    // into it (a child laid over it).
    void setVideoForm(QWidget* videoForm) override;
    QWidget* videoForm() const { return m_videoForm; }
    // windowRect: the video window's place on the screen; layoutRect: where
    // the surface goes (the picture, or its 4:3 box), in the overlay's own
    // coordinates.
    void setGeometryRect(const QRect& windowRect, const QRect& layoutRect) override;
    // Takes the surface off (deleted later) and forgets the map.
    void hideFrameLayout() override;
    // Shows the map on the overlay (null: as hideFrameLayout) and brings the
    // overlay forward with the focus.
    void showFrameLayout(KeyMap* keyMap);
    bool isEditMode() const override;
    void toEditMode();
    void toNormalMode();
    // Opacity of the keys in normal mode, 0..1.
    void setFrameLayoutOpacity(float opacity);
    float frameLayoutOpacity() const { return m_opacity; }
    KeyMap* shownKeyMap() const;
    VFrameLayout* frameLayout() const;

    void dragPress(QMouseEvent* event) override;
    void dragMove(QMouseEvent* event) override;
    void dragRelease(QMouseEvent* event) override;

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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The video window to hand input to, null when it is gone.
    VideoWindow* target() const;

    QPointer<VFrameLayout> m_frameLayout;
    QPointer<QWidget> m_videoForm;
    QPoint m_dragOffset;
    float m_opacity = 1.0f;
    bool m_opacitySet = false;
};
