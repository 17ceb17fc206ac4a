#pragma once
// What the session needs of the key-map overlay of one session, which lives
// in the key-mapping layer above: a widget laid over the video window's
// picture that shows the key map and hands every input event on to the
// video window. The session makes it through the factory set at start-up;
// without one (tests of the session alone) a session has no overlay.
//
// Thread: GUI. Ownership: made and deleted by its Device; the Controller and
// the converters keep guarded pointers.

#include <QWidget>
#include <functional>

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

    static void setFactory(Factory factory);
    // A new overlay with the given parent, or null without a factory.
    static KeyMapOverlay* create(QWidget* parent);
};
