#pragma once
// The program's own event base. It adds nothing to QEvent; it only marks the
// event types that belong to this program: the control message (1002) and
// the video socket's read request (1001).

#include <QEvent>

class QQVXEvent : public QEvent
{
public:
    explicit QQVXEvent(QEvent::Type type) : QEvent(type) {}
};
