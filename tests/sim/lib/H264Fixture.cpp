/*
 * Cuts an H.264 byte stream into one configuration payload and a list of pictures, and wraps
 * payloads in the video connection's header. The cutting runs in layers: start codes are located,
 * the bytes between them become NAL bodies, and parsing groups those bodies while putting a
 * uniform 4-byte start code back before each. Key-frame lookup rescans a stored picture with the
 * same splitter, so it relies on those start codes.
 */
#include "H264Fixture.h"

#include <QFile>

namespace {

// Offsets of NAL bodies (first byte after each 3- or 4-byte start code).
QList<int> nalStarts(const QByteArray& b)
{
    // In a 4-byte code 00 00 00 01 the match comes at its second zero, so both code lengths give
    // the same body offset.
    QList<int> starts;
    const int n = b.size();
    for (int i = 0; i + 2 < n; ++i) {
        if (b.at(i) == 0 && b.at(i + 1) == 0 && b.at(i + 2) == 1) {
            starts << i + 3;
            i += 2;
        }
    }
    return starts;
}

// Cuts the stream into NAL bodies without their start codes (trailing zero
// bytes of the next start code are dropped).
QList<QByteArray> nalUnits(const QByteArray& b)
{
    QList<QByteArray> out;
    const QList<int> starts = nalStarts(b);
    for (int k = 0; k < starts.size(); ++k) {
        // The 3 taken off covers a short start code; the extra zero of a 4-byte one is left at the
        // end and trimmed by the loop below.
        int end = k + 1 < starts.size() ? starts.at(k + 1) - 3 : b.size();
        while (end > starts.at(k) && b.at(end - 1) == 0) {
            --end;
        }
        // Empty bodies are dropped here, which lets callers read byte 0 of every unit without a
        // size check.
        if (end > starts.at(k)) {
            out << b.mid(starts.at(k), end - starts.at(k));
        }
    }
    return out;
}

const QByteArray kStartCode("\x00\x00\x00\x01", 4);

} // namespace

QString H264Fixture::defaultPath()
{
    return QStringLiteral(QVX_SIM_FIXTURE_DIR "/video.h264");
}

bool H264Fixture::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    return parse(f.readAll());
}

bool H264Fixture::parse(const QByteArray& annexB)
{
    // Results of an earlier parse go first, so a failed parse does not leave the old media behind.
    m_config.clear();
    m_frames.clear();
    QByteArray current;
    bool currentHasSlice = false;
    for (const QByteArray& nal : nalUnits(annexB)) {
        const int type = nal.at(0) & 0x1F;
        const bool slice = type >= 1 && type <= 5;
        if (type == 7 || type == 8) {
            m_config += kStartCode + nal;
            // Only a picture that already has a slice is closed here. With AUD, SPS, PPS, SEI, IDR
            // the AUD stays in current, and the first frame becomes AUD, SEI, IDR.
            if (currentHasSlice) {
                m_frames << current;
                current.clear();
                currentHasSlice = false;
            }
            continue;
        }
        // first_mb_in_slice is the first ue(v) of the slice header: 0 is the bit "1".
        const bool startsPicture = slice && nal.size() > 1 && (static_cast<quint8>(nal.at(1)) & 0x80);
        if (currentHasSlice && (!slice || startsPicture)) {
            m_frames << current;
            current.clear();
            currentHasSlice = false;
        }
        current += kStartCode + nal;
        currentHasSlice = currentHasSlice || slice;
    }
    // The last picture has no successor to close it. Trailing units without a slice are not a
    // picture and are dropped.
    if (currentHasSlice) {
        m_frames << current;
    }
    return !m_config.isEmpty() && !m_frames.isEmpty();
}

bool H264Fixture::isKeyFrame(int i) const
{
    return i >= 0 && i < m_frames.size() && nalTypes(m_frames.at(i)).contains(5);
}

QByteArray H264Fixture::packet(quint64 pts, const QByteArray& payload)
{
    QByteArray out;
    out.reserve(12 + payload.size());
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((pts >> shift) & 0xFF));
    }
    // A 300-byte payload gives the length bytes 00 00 01 2C.
    const quint32 len = static_cast<quint32>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((len >> shift) & 0xFF));
    }
    out.append(payload);
    return out;
}

QList<int> H264Fixture::nalTypes(const QByteArray& annexB)
{
    QList<int> out;
    for (const QByteArray& nal : nalUnits(annexB)) {
        out << (nal.at(0) & 0x1F);
    }
    return out;
}
