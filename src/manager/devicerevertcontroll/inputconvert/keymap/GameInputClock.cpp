/*
 * Provides the default clock on Qt's wall clock and timers, plus one slot for a replacement.
 * current() reads the slot at each call, so a replacement serves from the next call on.
 */
#include "GameInputClock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace {
GameInputClock*& installed()
{
    static GameInputClock* c = nullptr;
    return c;
}
} // namespace

GameInputClock::~GameInputClock() = default;

qint64 GameInputClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int GameInputClock::startTimer(QObject* owner, int intervalMs)
{
    return owner->startTimer(intervalMs, Qt::CoarseTimer);
}

void GameInputClock::killTimer(QObject* owner, int id)
{
    // Needs the same owner that started the timer, since the id belongs to that object.
    owner->killTimer(id);
}

void GameInputClock::singleShot(int ms, QObject* context, std::function<void()> fn)
{
    // Short single shots are precise timers in Qt, which the timed taps need.
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

GameInputClock* GameInputClock::current()
{
    static GameInputClock real;
    return installed() ? installed() : &real;
}

void GameInputClock::setCurrent(GameInputClock* clock)
{
    installed() = clock;
}
