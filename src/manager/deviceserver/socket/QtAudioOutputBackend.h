#pragma once
// QtAudioOutputBackend: the real sound output (QAudioOutput in push mode on
// the default output device).
//
// Thread: createSink() is called on the audio consume thread, so that the
// QAudioOutput lives there; availableDeviceCount() on any thread.
// Ownership: creates sinks owned by the caller.

#include "AudioOutputSink.h"

class QtAudioOutputBackend : public AudioOutputBackend
{
public:
    int availableDeviceCount() const override;
    std::unique_ptr<AudioOutputSink> createSink() override;
};
