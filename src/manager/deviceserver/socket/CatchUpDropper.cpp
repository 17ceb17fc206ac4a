/*
 * Turns the backlog left after a take into how many chunks to drop before one plays: with 10
 * waiting, one dropped, one played.
 */
#include "CatchUpDropper.h"

int CatchUpDropper::modeFor(int waiting)
{
    if (waiting > 1 && waiting < 50)
        return 1;
    if (waiting > 50)
        return 2;
    return 0;
}

bool CatchUpDropper::admit(int waiting)
{
    const int mode = modeFor(waiting);
    if (m_dropped < mode) {
        ++m_dropped;
        return false;
    }
    m_dropped = 0;
    return true;
}
