#pragma once
// QtAudioOutputSink: one QAudioOutput started in push mode.
//
// Thread: the thread that created it (the audio consume thread); QAudioOutput
// must not be touched from another thread. Ownership: owns the QAudioOutput;
// the device returned by start() belongs to it.

#include "AudioOutputSink.h"

class QAudioOutput;
class QIODevice;

class QtAudioOutputSink : public AudioOutputSink
{
public:
    QtAudioOutputSink() = default;
    ~QtAudioOutputSink() override;

    bool open(int sampleRate) override;
    int periodSize() const override;
    int bytesFree() const override;
    qint64 write(const char* data, qint64 len) override;

private:
    void close();

    QAudioOutput* m_output = nullptr;
    QIODevice* m_device = nullptr;
};
