/*
 * Counts low-voice chunks in a row and refuses them once both the run and the backlog are long
 * enough; one louder chunk resets the count.
 */
#include "SilenceRunGate.h"
#include "MediaLog.h"

#include <QDateTime>
#include <QDebug>

bool SilenceRunGate::admit(bool lowVoice, int waiting)
{
    if (!lowVoice) {
        if (m_run >= kLongRun)
            qCDebug(lcMedia) << " end drop the frame of voice ,long time low,countOfLowVoice == " << m_run
                     << "endTime = " << QDateTime::currentMSecsSinceEpoch();
        m_run = 0;
        return true;
    }
    ++m_run;
    // Chunk 89 of a run is dropped with 3 waiting but kept with 2, and the count grows either way.
    if (m_run < kLongRun || waiting < kMinWaiting)
        return true;
    if (m_run == kLongRun)
        qCDebug(lcMedia) << "start drop the frame of voice ,long time low,countOfLowVoice == " << m_run
                 << "startTime = " << QDateTime::currentMSecsSinceEpoch();
    return false;
}
