#pragma once
// Read request posted by the stream reader to the video socket: it makes the
// socket's thread look at its buffered bytes even when no new data arrives.
// Carries no data. Owned by Qt's event queue once posted.

#include "QQVXEvent.h"

class VideoSocketEvent : public QQVXEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1); // 1001

    VideoSocketEvent();
    ~VideoSocketEvent() override;
};
