#pragma once
// AudioOutputSink: one opened sound output, the seam between the audio
// consume thread and the platform's output (QAudioOutput on a real PC, a
// capturing fake in tests). Made by an AudioOutputBackend.
//
// Thread: created, used and destroyed on the audio consume thread only.
// Ownership: owned by the socket's consume side.
// Units: bytes of 16-bit stereo PCM; rates in Hz.

#include <QtGlobal>

class AudioOutputSink
{
public:
    virtual ~AudioOutputSink() = default;
    // Starts playback in push mode at the given rate (16 bit, 2 channels,
    // signed little-endian). False when the output could not be opened.
    virtual bool open(int sampleRate) = 0;
    // Bytes the output takes best in one write; may be 0 or less on a
    // misbehaving device (callers must cope).
    virtual int periodSize() const = 0;
    virtual int bytesFree() const = 0;
    // Returns the bytes taken (0 or less: nothing was taken).
    virtual qint64 write(const char* data, qint64 len) = 0;
};
