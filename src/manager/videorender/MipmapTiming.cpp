/*
 * Times a mipmapped upload as the difference of two clock readings: uploadStarted stores the
 * first, uploadFinished takes the second, has judge weigh the result and stops measuring after the
 * first fast one.
 */
#include "MipmapTiming.h"

#include "MediaLog.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

MipmapTiming::MipmapTiming(Clock clock) : m_clock(clock ? std::move(clock) : Clock(monotonicMs)) {}

MipmapTiming& MipmapTiming::process()
{
    static MipmapTiming timing;
    return timing;
}

void MipmapTiming::reset(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
    m_start = 0;
    m_done = false;
}

void MipmapTiming::uploadStarted()
{
    m_start = m_clock();
}

MipmapTiming::Verdict MipmapTiming::uploadFinished()
{
    if (m_done)
        return Verdict::NotMeasured;
    const qint64 elapsed = m_clock() - m_start;
    qCDebug(lcMedia) << "updateTexture waste" << elapsed;
    const Verdict verdict = judge(elapsed);
    // A slow upload leaves the measuring on: 51 ms gives SwitchOff and the next upload can be
    // timed again, while exactly 50 ms still keeps mipmaps.
    if (verdict == Verdict::KeepMipmaps)
        m_done = true;
    return verdict;
}

MipmapTiming::Verdict MipmapTiming::judge(qint64 elapsedMs)
{
    return elapsedMs > kSlowUploadMs ? Verdict::SwitchOff : Verdict::KeepMipmaps;
}
