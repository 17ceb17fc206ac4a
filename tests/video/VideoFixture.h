#pragma once
// Test streams for the video road, made with the ffmpeg command line and cut
// the way the phone sends them: the parameter sets as one configuration
// packet, then one packet per access unit. Test and benchmark code only.

#include <QByteArray>
#include <QList>
#include <QString>

namespace VideoFixture {

struct Stream {
    QByteArray config;       // parameter sets of the first access unit
    QList<QByteArray> units; // access units in decode order; the first without its parameter sets
};

// Runs ffmpeg: a testsrc2 picture of width x height, `frames` frames at `fps`,
// no B-frames, a key frame every `gop` frames, scene-cut detection off, as raw
// Annex-B H.264 (or HEVC). bitRate in bit/s, 0 for the encoder's default.
// False (with *error) when ffmpeg fails.
bool makeStream(const QString& path, bool h264, int width, int height, int frames, int fps, int gop,
                int bitRate, QString* error);

// Cuts a raw stream into access units (FFmpeg's parser) and takes the
// parameter sets out of the first one.
Stream split(const QByteArray& annexB, bool h264);

// One packet as the phone frames it: 8-byte pts, 4-byte length, payload.
QByteArray header(quint64 pts, quint32 length);
QByteArray packet(quint64 pts, const QByteArray& payload);
constexpr quint64 kConfigPts = ~quint64(0);

// The NAL units of an Annex-B buffer, each with its start code.
QList<QByteArray> nalUnits(const QByteArray& annexB);
// NAL unit type of a unit returned by nalUnits.
int nalType(const QByteArray& nal, bool h264);

} // namespace VideoFixture
