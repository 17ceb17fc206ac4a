/*
 * Makes test video and cuts it into the pieces a sender would transmit. makeStream() has the
 * ffmpeg program encode a test picture to a raw H.264 or HEVC file; split() turns such bytes into
 * the parameter sets and one unit per picture, and packet() puts the 12-byte header before a
 * payload. The functions keep no state between calls.
 */
#include "VideoFixture.h"

#include <QProcess>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace VideoFixture {

// B-frames and scene cuts are turned off, so pictures are coded in display order and key frames
// come only every gop pictures. A bitRate of 0 or less leaves the rate to the encoder.
bool makeStream(const QString& path, bool h264, int width, int height, int frames, int fps, int gop,
                int bitRate, QString* error)
{
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QString("testsrc2=size=%1x%2:rate=%3").arg(width).arg(height).arg(fps),
                     "-frames:v", QString::number(frames), "-pix_fmt", "yuv420p"};
    if (h264) {
        args << "-c:v" << "libx264" << "-preset" << "veryfast" << "-bf" << "0" << "-g" << QString::number(gop)
             << "-sc_threshold" << "0";
        if (bitRate > 0)
            args << "-b:v" << QString::number(bitRate) << "-maxrate" << QString::number(bitRate) << "-bufsize"
                 << QString::number(bitRate);
        args << "-f" << "h264";
    } else {
        QString params = QString("keyint=%1:min-keyint=%1:scenecut=0:bframes=0:log-level=error").arg(gop);
        args << "-c:v" << "libx265" << "-preset" << "veryfast" << "-x265-params" << params;
        if (bitRate > 0)
            args << "-b:v" << QString::number(bitRate);
        args << "-f" << "hevc";
    }
    args << path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(ffmpeg.readAll()) + ffmpeg.errorString();
        return false;
    }
    return true;
}

QList<QByteArray> nalUnits(const QByteArray& annexB)
{
    QList<int> starts; // offsets of start codes
    const int n = annexB.size();
    const char* d = annexB.constData();
    for (int i = 0; i + 2 < n; ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // A zero before 00 00 01 belongs to a four-byte start code. For 00 00 00 01 at offset
            // 0 the match is at i = 1 and the start is recorded as 0.
            starts << ((i > 0 && d[i - 1] == 0) ? i - 1 : i);
            i += 2;
        }
    }
    QList<QByteArray> units;
    for (int k = 0; k < starts.size(); ++k) {
        const int end = k + 1 < starts.size() ? starts[k + 1] : n;
        units << annexB.mid(starts[k], end - starts[k]);
    }
    return units;
}

// H.264 keeps the type in the low five bits, so 0x67 gives 7; HEVC keeps it in the six bits above
// the lowest, so 0x40 gives 32. A unit with nothing after its start code gives -1.
int nalType(const QByteArray& nal, bool h264)
{
    const int offset = nal.startsWith(QByteArray("\0\0\0\1", 4)) ? 4 : 3;
    if (nal.size() <= offset)
        return -1;
    const uchar b = static_cast<uchar>(nal[offset]);
    return h264 ? (b & 0x1f) : ((b >> 1) & 0x3f);
}

Stream split(const QByteArray& annexB, bool h264)
{
    Stream stream;
    const AVCodecID id = h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    AVCodecParserContext* parser = av_parser_init(id);
    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(id));
    QList<QByteArray> units;
    // Padded copy: the parser may read a little past the end.
    QByteArray data = annexB;
    data.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data.constData());
    int left = annexB.size();
    for (;;) {
        uint8_t* out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser, ctx, &out, &outSize, p, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (outSize > 0)
            units << QByteArray(reinterpret_cast<const char*>(out), outSize);
        // Tested after the parser call, so one last call with no input makes the parser give out
        // the final picture it still holds.
        if (left == 0)
            break;
        p += used;
        left -= used;
    }
    av_parser_close(parser);
    avcodec_free_context(&ctx);

    if (units.isEmpty())
        return stream;
    QByteArray first;
    // Parameter sets are moved out of the first unit only; those repeated at later key frames stay
    // where they are.
    for (const QByteArray& nal : nalUnits(units[0])) {
        const int type = nalType(nal, h264);
        const bool parameterSet = h264 ? (type == 7 || type == 8) : (type >= 32 && type <= 34);
        if (parameterSet)
            stream.config += nal;
        else
            first += nal;
    }
    units[0] = first;
    stream.units = units;
    return stream;
}

// Both numbers are written with the highest byte first: pts in bytes 0 to 7, length in bytes 8 to
// 11. A length of 258 ends in 01 02.
QByteArray header(quint64 pts, quint32 length)
{
    QByteArray h(12, '\0');
    for (int i = 0; i < 8; ++i)
        h[i] = static_cast<char>((pts >> (56 - 8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i)
        h[8 + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xff);
    return h;
}

QByteArray packet(quint64 pts, const QByteArray& payload)
{
    return header(pts, static_cast<quint32>(payload.size())) + payload;
}

} // namespace VideoFixture
