#pragma once
// The sound the fake phone sends, in either stream form of the audio
// connection. Pure logic apart from load(); any thread, one object per user.
//   Pcm: raw 48000 Hz signed 16-bit little-endian stereo (4 bytes a frame).
//   Aac: ADTS AAC frames, 7-byte header without CRC; frame length (header
//        included) = ((b3 & 3) << 11) | (b4 << 3) | (b5 >> 5).

#include <QByteArray>
#include <QList>
#include <QString>

class AudioFixture
{
public:
    enum class Format { Pcm, Aac };

    // tests/sim/fixtures/audio.pcm (0.5 s) or audio.aac (44100 Hz, 1 s).
    static QString defaultPath(Format format);

    bool load(Format format, const QString& path);
    // From bytes in memory; Aac: false when a frame's sync or length is wrong.
    bool parse(Format format, const QByteArray& bytes);

    Format format() const { return m_format; }
    // Pcm: the whole sound, evened to whole sample frames. Aac: empty.
    QByteArray pcm() const { return m_pcm; }
    // Aac: every frame, header included. Pcm: empty.
    const QList<QByteArray>& adtsFrames() const { return m_frames; }

    // Length of the ADTS frame whose header starts bytes, 0 when the sync is
    // missing or fewer than 7 bytes are given.
    static int adtsFrameLength(const QByteArray& header);

    // Pace of sending: PCM bytes per second; AAC frames of 1024 samples at 44100 Hz.
    static constexpr int PcmBytesPerSecond = 48000 * 4;
    static constexpr int AacSampleRate = 44100;
    static constexpr int AacSamplesPerFrame = 1024;

private:
    Format m_format = Format::Pcm;
    QByteArray m_pcm;
    QList<QByteArray> m_frames;
};
