#pragma once
// Cursor confinement: keeps the mouse cursor inside a screen rectangle while
// the user drives a game with mouse and keyboard, and frees it again.
// The rectangle is in native (device) pixels of the desktop.
// Thread: GUI thread only. Ownership: one process-wide instance, made by the
// first getInstance() call and never destroyed. The instance is the X11 form
// (pointer barriers) on an X11 desktop and a no-op elsewhere.

#include <QRect>

class MouseTap
{
public:
    static MouseTap* getInstance();

    virtual void initTap() = 0;
    virtual void quitTap() = 0;
    // enable false frees the cursor whatever the rectangle; an empty
    // rectangle with enable true changes nothing (an existing confinement
    // stays); otherwise the cursor is kept inside clipReachableArea(rect).
    virtual void setCursorClip(QRect rect, bool enable) = 0;
    virtual ~MouseTap() = default;

    enum class ClipAction { Free, Keep, Confine };
    static ClipAction clipAction(const QRect& rect, bool enable);
    // The pixels the cursor may reach: one column and one row less than
    // rect, as the desktop's confinement has always behaved (its right and
    // bottom edges count as outside).
    static QRect clipReachableArea(const QRect& rect);
};
