#pragma once
// RecordPacer: when the recorder's next video frame is due. The recording is
// a constant-rate stream of fps frames per second; frame n is due once the
// recording's clock has reached n / fps, and its picture is the newest one
// at that moment. The clock is the sound encoded so far while sound is
// recorded, else the wall clock since the recording began, so the file
// plays at the speed the session ran at. A frame encoded late shows a later
// picture than its time says: a recorder that has fallen more than
// kMaxLagSeconds behind its clock (a slow or busy PC) jumps to the clock
// instead of encoding the backlog, which keeps picture and sound within
// that of each other; the skipped frames leave a gap in the time stamps.
//
// Thread: the recorder's. Ownership: plain value.
// Units: frame numbers in 1/fps; the clock as a count in its own time base.

#include <QtGlobal>

class RecordPacer
{
public:
    static constexpr double kMaxLagSeconds = 0.035;
    struct Step {
        bool due = false;    // a frame is to be encoded now
        qint64 pts = 0;      // its number (when due)
        qint64 skipped = 0;  // frames jumped over to reach it
        qint64 waitUs = 0;   // time until the next frame is due (when not due)
    };

    explicit RecordPacer(int fps = 60) : m_fps(fps > 0 ? fps : 60) {}

    int fps() const { return m_fps; }

    // nextPts: the number the next frame would get; clock in clockNum/clockDen.
    Step step(qint64 nextPts, qint64 clock, int clockNum, int clockDen) const;

private:
    int m_fps;
};
