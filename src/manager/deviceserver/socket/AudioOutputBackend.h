#pragma once
// AudioOutputBackend: the platform's sound output as the audio socket sees
// it: the number of output devices and a factory of sinks, so the same
// playback code drives QAudioOutput on a real PC and a capturing fake in
// tests.
//
// Thread: createSink() on the audio consume thread (the sink lives there);
// availableDeviceCount() on any thread.
// Ownership: shared (std::shared_ptr) by every socket that uses it; the
// sinks it makes belong to the caller.

#include "AudioOutputSink.h"

#include <memory>

class AudioOutputBackend
{
public:
    virtual ~AudioOutputBackend() = default;
    virtual int availableDeviceCount() const = 0;
    virtual std::unique_ptr<AudioOutputSink> createSink() = 0;
};
