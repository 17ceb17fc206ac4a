#pragma once
// AudioOutputSink / AudioOutputBackend: the seam between the audio consume
// thread and the platform's sound output, so the same playback code drives
// QAudioOutput on a real PC and a capturing fake in tests.
//
// Thread: a sink is created, used and destroyed on the audio consume thread
// only. availableDeviceCount() may be called from any thread.
// Ownership: the backend is shared (std::shared_ptr) by every socket that
// uses it; each sink is owned by the socket's consume side.
// Units: bytes of 16-bit stereo PCM; rates in Hz.

#include <QtGlobal>

#include <memory>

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

class AudioOutputBackend
{
public:
    virtual ~AudioOutputBackend() = default;
    virtual int availableDeviceCount() const = 0;
    virtual std::unique_ptr<AudioOutputSink> createSink() = 0;
};
