#pragma once
// AacDecoder: decodes raw AAC payloads (ADTS header already removed) into
// interleaved signed 16-bit stereo at the decoder's rate.
//
// Thread: one thread at a time (the audio socket's). Ownership: owns the
// FFmpeg decoder context, packet, frame and resampler; every buffer handed
// out by receive() belongs to the caller (free it with av_free).
// Units: sample rate in Hz; sizes in bytes (4 bytes per stereo sample frame).

#include "FfmpegPtr.h"

#include <cstdint>

class AacDecoder
{
public:
    AacDecoder() = default;
    ~AacDecoder();
    AacDecoder(const AacDecoder&) = delete;
    AacDecoder& operator=(const AacDecoder&) = delete;

    // (Re)opens the decoder for 2-channel AAC at `sampleRate`; whatever was
    // open before is freed first. The stream itself carries no set-up data:
    // the rate comes from here, not from the ADTS header. Also installs the
    // audio FFmpeg log callback.
    bool open(int sampleRate);
    bool isOpen() const { return m_context != nullptr; }
    int sampleRate() const { return m_sampleRate; }

    // Hands one payload to the decoder; false when it was rejected (logged).
    bool send(const uint8_t* data, int size);
    // The next decoded frame as s16 stereo, or null when none is ready.
    uint8_t* receive(int* size);

    // The decoder's sample format of the last frame, -1 before the first.
    int lastSampleFormat() const { return m_lastFormat; }

    static void installLogCallback();

private:
    void close();
    bool ensureResampler();

    AVCodecContextPtr m_context;
    AVPacketPtr m_packet;
    AVFramePtr m_frame;
    SwrContextPtr m_swr;
    int m_swrFormat = -1;
    int m_swrRate = 0;
    uint64_t m_swrLayoutKey = 0;
    int m_swrChannels = 0;
    int m_sampleRate = 0;
    int m_lastFormat = -1;
};
