#pragma once
// Cursor confinement on X11 with four XFixes pointer barriers around the
// reachable box (XFixes 5 or later), in the X server's own pixels. Barriers
// do not hold back XWarpPointer, so re-centring the cursor for mouse-look
// still works while it is confined.
// Thread: GUI thread. Ownership: owns its own X connection (opened by
// initTap, closed by quitTap) and the barriers made on it; closing the
// connection also removes any barrier left.

#include "MouseTap.h"

#include <QVector>

class X11MouseTap : public MouseTap
{
public:
    X11MouseTap() = default;
    ~X11MouseTap() override;

    void initTap() override;
    void quitTap() override;
    void setCursorClip(QRect rect, bool enable) override;

    // Whether initTap found an X server with pointer barriers.
    bool isSupported() const { return m_display != nullptr; }

private:
    void freeBarriers();

    struct _XDisplay* m_display = nullptr;
    QVector<unsigned long> m_barriers;
    bool m_reported = false;
};
