#pragma once
// Cursor confinement where the desktop offers none to us (Wayland, the
// offscreen platform, an X server without pointer barriers): nothing is
// confined, and the first request to confine says so once in the log.
// Thread: GUI thread. Ownership: none.

#include "MouseTap.h"

class NullMouseTap : public MouseTap
{
public:
    void initTap() override {}
    void quitTap() override {}
    void setCursorClip(QRect rect, bool enable) override;
    ~NullMouseTap() override = default;

private:
    bool m_reported = false;
};
