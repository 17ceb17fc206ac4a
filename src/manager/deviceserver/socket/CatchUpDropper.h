#pragma once
// CatchUpDropper: lets playback catch up with the phone when chunks pile up,
// by dropping every other chunk (2..49 waiting) or two of every three (more
// than 50 waiting). With 0, 1 or exactly 50 waiting every chunk is played.
//
// Thread: the audio consume thread only. Ownership: plain value.
// Units: chunks.

class CatchUpDropper
{
public:
    // 0: play all, 1: play every other, 2: play every third.
    static int modeFor(int waiting);

    // Decides for the chunk just taken off the list; `waiting` is the number
    // still in the list after the take. True: play it (the drop counter
    // starts again), false: drop it.
    bool admit(int waiting);

private:
    int m_dropped = 0;
};
