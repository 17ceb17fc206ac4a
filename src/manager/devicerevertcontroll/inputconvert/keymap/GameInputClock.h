#pragma once
// Time for the key-map layer: the wall clock, the repeating timers and the
// single-shot timers of the game converter, and the clock of a key map's
// lifetime. They all go through one object so a test can put its own in and
// step time exactly, instead of sleeping and allowing for timer slack.
//
// Thread: GUI only. Ownership: the real clock is a process-wide object; a
// clock set with setCurrent stays the caller's and must outlive its use.
// Units: milliseconds.

#include <QtGlobal>

#include <functional>

class QObject;

class GameInputClock
{
public:
    virtual ~GameInputClock();

    // Milliseconds since the epoch.
    virtual qint64 nowMs() const;
    // Starts a repeating coarse timer of `owner`; its ticks arrive as
    // QTimerEvents with the returned id (never 0 on success).
    virtual int startTimer(QObject* owner, int intervalMs);
    virtual void killTimer(QObject* owner, int id);
    // Runs `fn` once after `ms`, unless `context` is destroyed first.
    virtual void singleShot(int ms, QObject* context, std::function<void()> fn);

    // The clock in use: the one set, else the real one.
    static GameInputClock* current();
    // null puts the real clock back.
    static void setCurrent(GameInputClock* clock);
};
