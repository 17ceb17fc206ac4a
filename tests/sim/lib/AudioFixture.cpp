/*
 * Reads a sound and keeps it ready for sending: load() hands the whole file to parse(), which
 * stores PCM as one block or walks the ADTS frames by the length in their headers.
 */
#include "AudioFixture.h"

#include <QFile>

QString AudioFixture::defaultPath(Format format)
{
    return format == Format::Pcm ? QStringLiteral(QVX_SIM_FIXTURE_DIR "/audio.pcm")
                                 : QStringLiteral(QVX_SIM_FIXTURE_DIR "/audio.aac");
}

bool AudioFixture::load(Format format, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    return parse(format, f.readAll());
}

int AudioFixture::adtsFrameLength(const QByteArray& h)
{
    if (h.size() < 7 || static_cast<quint8>(h.at(0)) != 0xFF || (static_cast<quint8>(h.at(1)) & 0xF0) != 0xF0) {
        return 0;
    }
    const quint8 b3 = static_cast<quint8>(h.at(3));
    const quint8 b4 = static_cast<quint8>(h.at(4));
    const quint8 b5 = static_cast<quint8>(h.at(5));
    // The 13-bit length spans three bytes: 0x80, 0x17, 0x5F give 0 + 184 + 2 = 186.
    return ((b3 & 3) << 11) | (b4 << 3) | (b5 >> 5);
}

bool AudioFixture::parse(Format format, const QByteArray& bytes)
{
    m_format = format;
    m_pcm.clear();
    m_frames.clear();
    if (format == Format::Pcm) {
        // Cuts a partial sample frame off the end: 10 bytes keep 8.
        m_pcm = bytes.left(bytes.size() - bytes.size() % 4);
        return !m_pcm.isEmpty();
    }
    int at = 0;
    while (at < bytes.size()) {
        const int len = adtsFrameLength(bytes.mid(at, 7));
        // A length of 0 would never advance the loop. One bad or cut-off frame discards those
        // already collected.
        if (len < 7 || at + len > bytes.size()) {
            m_frames.clear();
            return false;
        }
        m_frames << bytes.mid(at, len);
        at += len;
    }
    return !m_frames.isEmpty();
}
