#pragma once
// AudioFilterUtil: the user's audio effect (a chain of FFmpeg "equalizer"
// filters ending in an "aformat" back to s16 stereo), applied in place to the
// phone's quick-mode sound.
//
// Thread: used only on the audio socket's thread. Not copyable.
// Ownership: owns its filter graph (with the filters in it) and one frame;
// release() frees both, the destructor calls release().
// Units: chunks are 48000 Hz, signed 16-bit little-endian, 2 channels
// interleaved (4 bytes per sample frame); gains are dB; frequencies Hz.

#include "FfmpegPtr.h"
#include <QString>


class AudioFilterUtil
{
public:
    static constexpr int kBandCount = 10;
    static constexpr int kSampleRate = 48000;

    AudioFilterUtil();
    ~AudioFilterUtil();
    AudioFilterUtil(const AudioFilterUtil&) = delete;
    AudioFilterUtil& operator=(const AudioFilterUtil&) = delete;

    // Builds the graph for the current settings (preset and band gains); any
    // earlier graph is released first, so this also rebuilds.
    void init();
    // Builds the graph for a given description; empty means no effect.
    void init(const QString& description);

    // The description for the current settings.
    QString convertToFilterDesStr() const;
    // The description for a preset (1 and 2 are fixed presets, anything else
    // selects the ten band gains, band i centred at 31.25 * 2^i Hz).
    static QString describe(int preset, const float* gains);

    // Builds source -> description -> sink. Returns 0 and hands out the three
    // objects, or a negative FFmpeg error (out-parameters left unchanged).
    int init_filter_graph(AVFilterGraph** graph, AVFilterContext** source, AVFilterContext** sink);

    // Filters one chunk in place; without a graph the chunk is left as it is.
    void processPcmData(char* data, int len);

    void release();

    const QString& description() const { return m_description; }
    bool hasGraph() const { return m_graph != nullptr; }

private:
    AVFramePtr m_frame;
    AVFilterGraphPtr m_graph; // owns m_source and m_sink
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    QString m_description;
    long long m_nextPts = 0;
};
