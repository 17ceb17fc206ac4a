#pragma once
// A GameInputClock whose time moves only when the test says so: timers and
// single shots fire in time order (then in the order they were made) during
// advance(), so timed touch sequences are checked to the millisecond.
// Test code only.

#include "GameInputClock.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ManualGameClock : public GameInputClock
{
public:
    explicit ManualGameClock(qint64 start = 1000000);
    ~ManualGameClock() override;

    qint64 nowMs() const override { return m_now; }
    int startTimer(QObject* owner, int intervalMs) override;
    void killTimer(QObject* owner, int id) override;
    void singleShot(int ms, QObject* context, std::function<void()> fn) override;

    // Moves time forward, firing everything due on the way.
    void advance(qint64 ms);
    int activeTimers() const;
    int pendingShots() const;

private:
    struct Item {
        qint64 due = 0;
        quint64 order = 0;
        int interval = 0;  // > 0: a repeating timer
        int id = 0;
        QPointer<QObject> owner;
        bool hasContext = false;
        std::function<void()> fn;
    };
    int nextDue(qint64 until) const;

    qint64 m_now;
    quint64 m_order = 0;
    int m_nextId = 0x70000000; // far from the ids of real timers
    QList<Item> m_items;
};
