#pragma once
// What the session needs of the key-map overlay of one session, which lives
// in the key-mapping layer above: a widget laid over the video window's
// picture that shows the key map and hands every input event on to the
// video window. The session makes it through the factory set at start-up;
// without one (tests of the session alone) a session has no overlay.
//
// Thread: GUI. Ownership: made and deleted by its Device; the Controller and
// the converters keep guarded pointers.

#include <QRect>
#include <QWidget>
#include <functional>

class QMouseEvent;

class KeyMapOverlay : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<KeyMapOverlay*(QWidget* parent)>;

    explicit KeyMapOverlay(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KeyMapOverlay() override;

    // The video window that receives the forwarded input.
    virtual void setVideoForm(QWidget* videoForm) = 0;
    // Deletes the key-map surface shown on the overlay, if any; the overlay
    // itself stays.
    virtual void hideFrameLayout() = 0;

    // What the video window asks of the overlay it places. Until an overlay
    // overrides them they change nothing.
    // windowRect: where the overlay goes (the video window's place, global);
    // layoutRect: where the key-map surface goes, in the overlay's own
    // coordinates.
    virtual void setGeometryRect(const QRect& windowRect, const QRect& layoutRect);
    // The main window's drags in single-window mode, handed on by the video
    // window so the surface follows them.
    virtual void dragPress(QMouseEvent* event);
    virtual void dragMove(QMouseEvent* event);
    virtual void dragRelease(QMouseEvent* event);
    // The key map is open for editing (the full-screen tool bar then stays
    // hidden).
    virtual bool isEditMode() const;

    static void setFactory(Factory factory);
    // A new overlay with the given parent, or null without a factory.
    static KeyMapOverlay* create(QWidget* parent);
};
