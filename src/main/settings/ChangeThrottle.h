#pragma once
// Accepts at most one change per interval: the settings that make the phone
// switch its encoder or its sound path (sound source, picture quality, sound
// effect, wireless high frame rate) go through one of these each, so a user
// clicking through the options does not make the phone restart its encoder
// on every click. The first change is always accepted.
//
// The clock is shared by every throttle and can be replaced (tests step it
// by hand). Thread: GUI (the clock function may be called from any thread).
// Units: milliseconds since the epoch.

#include <QtGlobal>

#include <functional>

class ChangeThrottle
{
public:
    using Clock = std::function<qint64()>;
    static constexpr qint64 kDefaultIntervalMs = 1500;

    explicit ChangeThrottle(qint64 intervalMs = kDefaultIntervalMs);

    // True, and the time noted, when the last accepted change is at least
    // the interval ago; false otherwise. A last time in the future (the
    // clock was set back) counts as too recent.
    bool tryAccept();
    // Whether tryAccept() would accept now, without noting anything.
    bool wouldAccept() const;
    qint64 lastAccepted() const { return m_last; }

    // An empty clock restores the system's.
    static void setClock(Clock clock);
    static qint64 now();

private:
    qint64 m_intervalMs;
    qint64 m_last = 0;
    // Until the first accepted change any time is accepted, whatever the clock says.
    bool m_accepted = false;
};
