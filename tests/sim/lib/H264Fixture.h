#pragma once
// The video the fake phone sends: an H.264 Annex-B file cut into the packets
// of the video connection. Pure logic apart from load(); any thread, one
// object per user.
//
// Video packet on the wire: pts u64 big-endian, length u32 big-endian, then
// length payload bytes. A pts of all ones marks the configuration packet
// (SPS and PPS), which the phone sends once, first.
//
// The file is cut into NAL units at start codes; SPS (7) and PPS (8) go to the
// configuration packet; every other NAL joins the access unit it belongs to
// (a new unit starts at a slice whose first_mb_in_slice is 0, or at an AUD,
// SEI, SPS or PPS that follows a slice). Payloads keep their 4-byte start codes.

#include <QByteArray>
#include <QList>
#include <QString>

class H264Fixture
{
public:
    static constexpr quint64 ConfigPts = ~quint64(0);

    // The committed fixture (tests/sim/fixtures/video.h264, 288x512, 30 fps).
    static QString defaultPath();

    bool load(const QString& path);
    // Same cut from bytes already in memory; false when no SPS/PPS or no frame.
    bool parse(const QByteArray& annexB);

    QByteArray configPayload() const { return m_config; }
    const QList<QByteArray>& framePayloads() const { return m_frames; }
    // Whether frame i starts with (contains) an IDR slice.
    bool isKeyFrame(int i) const;

    // One packet with its 12-byte header.
    static QByteArray packet(quint64 pts, const QByteArray& payload);
    // NAL unit types (low 5 bits of the byte after each start code) in order.
    static QList<int> nalTypes(const QByteArray& annexB);

private:
    QByteArray m_config;
    QList<QByteArray> m_frames;
};
