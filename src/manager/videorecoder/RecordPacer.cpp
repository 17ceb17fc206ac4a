#include "RecordPacer.h"

RecordPacer::Step RecordPacer::step(qint64 nextPts, qint64 clock, int clockNum, int clockDen) const
{
    Step s;
    if (clock < 0 || clockNum <= 0 || clockDen <= 0)
        clock = 0;
    // The last frame whose start time the clock has reached: floor(clock x
    // num / den x fps), in integers so a clock exactly on a frame boundary
    // counts (a long recording at 48 kHz stays far below 2^63).
    const qint64 scaled = clock * clockNum * m_fps;
    const qint64 reached = clockDen > 0 ? scaled / clockDen : 0;
    if (nextPts > reached) {
        // Microseconds until nextPts / fps on this clock.
        const double clockSeconds = double(clock) * clockNum / clockDen;
        const double dueSeconds = double(nextPts) / m_fps;
        s.waitUs = qMax<qint64>(1, qint64((dueSeconds - clockSeconds) * 1e6 + 0.5));
        return s;
    }
    s.due = true;
    const double lagSeconds = double(clock) * clockNum / clockDen - double(nextPts) / m_fps;
    if (lagSeconds > kMaxLagSeconds) {
        s.pts = reached;
        s.skipped = reached - nextPts;
    } else {
        s.pts = nextPts;
    }
    return s;
}
