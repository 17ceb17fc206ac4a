#pragma once
// A sound output for the fuzzers: always open, always room, takes every
// byte. The audio road then runs its whole way (decode, resample, write)
// without a sound card and without ever waiting on one. Test code only.

#include "AudioOutputBackend.h"

#include <memory>

namespace Fuzz {

class TakingSink : public AudioOutputSink
{
public:
    bool open(int) override { return true; }
    int periodSize() const override { return 4096; }
    int bytesFree() const override { return 1 << 20; }
    qint64 write(const char*, qint64 len) override { return len; }
};

class TakingBackend : public AudioOutputBackend
{
public:
    int availableDeviceCount() const override { return 1; }
    std::unique_ptr<AudioOutputSink> createSink() override { return std::make_unique<TakingSink>(); }
};

} // namespace Fuzz
