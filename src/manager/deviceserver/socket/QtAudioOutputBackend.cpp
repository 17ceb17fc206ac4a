/*
 * Reports how many output devices the platform has and hands out sinks that stay silent until
 * their open() is called.
 */
#include "QtAudioOutputBackend.h"

#include "QtAudioOutputSink.h"

#include <QAudioDeviceInfo>

int QtAudioOutputBackend::availableDeviceCount() const
{
    return QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).size();
}

std::unique_ptr<AudioOutputSink> QtAudioOutputBackend::createSink()
{
    return std::make_unique<QtAudioOutputSink>();
}
