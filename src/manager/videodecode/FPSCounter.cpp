/*
 * Two atomic counters collect frame events, and a one-second Qt timer empties them and emits both
 * figures. start and stop zero the counts, and a timer id of 0 means stopped.
 */
#include "FPSCounter.h"

#include <QTimerEvent>

FPSCounter::FPSCounter(QObject* parent) : QObject(parent) {}

FPSCounter::~FPSCounter() = default;

void FPSCounter::start()
{
    m_rendered = 0;
    m_skipped = 0;
    // A repeated start replaces the running timer, so only one drives timerEvent and the period
    // begins anew.
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_timerId = startTimer(1000, Qt::CoarseTimer);
}

void FPSCounter::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_rendered = 0;
    m_skipped = 0;
}

bool FPSCounter::isStarted() const
{
    return m_timerId != 0;
}

void FPSCounter::addRenderedFrames()
{
    ++m_rendered;
}

void FPSCounter::addSkippedFrames()
{
    ++m_skipped;
}

void FPSCounter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0)
        return;
    // exchange() so that a frame counted between the two steps is not lost.
    m_renderedLastSecond = m_rendered.exchange(0);
    m_skippedLastSecond = m_skipped.exchange(0);
    emit updateFPS(m_renderedLastSecond, m_skippedLastSecond);
}
