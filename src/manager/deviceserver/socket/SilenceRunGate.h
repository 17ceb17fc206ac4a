#pragma once
// SilenceRunGate: drops long runs of silence from the play queue so that a
// backlog built up while the phone was quiet does not delay the next sound.
//
// Thread: used by one thread at a time (the audio socket's, under its play
// lock). Ownership: plain value. Units: chunks (one call per chunk).

class SilenceRunGate
{
public:
    // From this many low-voice chunks in a row on, low-voice chunks may go.
    static constexpr int kLongRun = 89;
    // ...but only while at least this many chunks already wait to be played.
    static constexpr int kMinWaiting = 3;

    // Counts the chunk into the run and says whether it is to be queued
    // (false: drop it; neither played nor recorded). `waiting` is the number
    // of chunks in the play list before this one.
    bool admit(bool lowVoice, int waiting);

    int run() const { return m_run; }

private:
    int m_run = 0;
};
