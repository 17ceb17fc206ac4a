#pragma once
// Helpers of the audio tests: a capturing sound output, test signals made
// independently of the program's code, and measurements on 16-bit stereo.

#include "AudioOutputSink.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

// A sound output that keeps every byte written to it. Its behaviour can be
// switched while a socket uses it: devices present, open failing, a stalled
// device (no free space), a period of 0.
class CaptureAudioBackend : public AudioOutputBackend
{
public:
    int availableDeviceCount() const override { return devices.load(); }
    std::unique_ptr<AudioOutputSink> createSink() override;

    QByteArray played() const;
    QList<int> openedRates() const;
    int openCount() const;

    std::atomic<int> devices{1};
    std::atomic<bool> openFails{false};
    std::atomic<bool> stalled{false};
    std::atomic<int> period{4096};
    // While set, a write waits (the consume thread is held inside playPCM).
    std::atomic<bool> holdWrites{false};

private:
    friend class CaptureAudioSink;
    mutable std::mutex m_lock;
    QByteArray m_played;
    QList<int> m_rates;
};

namespace AudioTest {

// Interleaved s16le stereo at 48 kHz: left a sine of `hz` at `amplitude`
// (0..1 of full scale), right a pseudo-random sequence so that every chunk
// of the stream is distinct.
QByteArray toneWithNoise(double hz, double amplitude, int frames);
// Both channels the same sine.
QByteArray stereoSine(double hz, double amplitude, int frames, int rate = 48000);

// Runs the ffmpeg command line; returns its standard output (empty on error,
// with the reason in *error).
QByteArray runFfmpeg(const QStringList& args, QString* error);

// RMS of one channel (0 left, 1 right) over whole stereo s16 frames.
double rms(const char* data, int bytes, int channel);
// Frequency of the left channel from its rising zero crossings.
double zeroCrossingHz(const QByteArray& pcm, int rate);

// Offsets of the ADTS frames of a stream, walked with the test's own reading
// of the header.
QList<int> adtsFrameOffsets(const QByteArray& stream);

} // namespace AudioTest
