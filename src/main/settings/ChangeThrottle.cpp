/*
 * Limits how often changes pass by comparing a shared clock with the time of the last accepted
 * one.
 */
#include "ChangeThrottle.h"

#include <QDateTime>

namespace {

ChangeThrottle::Clock& currentClock()
{
    static ChangeThrottle::Clock c;
    return c;
}

} // namespace

ChangeThrottle::ChangeThrottle(qint64 intervalMs)
    : m_intervalMs(intervalMs)
{
}

bool ChangeThrottle::wouldAccept() const
{
    return !m_accepted || now() - m_last >= m_intervalMs;
}

bool ChangeThrottle::tryAccept()
{
    const qint64 t = now();
    // A refusal leaves m_last alone, so repeated clicks do not lengthen the wait: with 1500 ms and
    // a last time of 10000, 11499 is refused and 11500 accepted.
    if (m_accepted && t - m_last < m_intervalMs)
        return false;
    m_last = t;
    m_accepted = true;
    return true;
}

void ChangeThrottle::setClock(Clock c)
{
    currentClock() = std::move(c);
}

qint64 ChangeThrottle::now()
{
    return currentClock() ? currentClock()() : QDateTime::currentMSecsSinceEpoch();
}
