/*
 * Plays the video stream of a file on its own thread and emits each picture as a QImage. run calls
 * play, which opens the file, finds the first video stream, opens a decoder for it and then loops:
 * read a packet, decode it, convert the resulting pictures to BGRA, emit them, pause. filePath
 * must be set before the thread starts, since play reads it there. The owning pointers local to
 * play free the FFmpeg objects on every early return.
 */
#include "VideoPlayer.h"
#include "MediaLog.h"

#include "FfmpegPtr.h"

#include <QDebug>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {
// Playback is paced by this fixed pause after each decoded video packet, not by the file's
// timestamps: 1000 / 15 allows about 66 packets a second at most.
constexpr unsigned long kPacketPauseMs = 15;

void say(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}
} // namespace

VideoPlayer::VideoPlayer() : QThread(nullptr) {}

VideoPlayer::~VideoPlayer()
{
    // A QThread must not be destroyed while it runs. The read loop in play polls this request, so
    // the wait ends after the packet in progress.
    requestInterruption();
    wait();
}

void VideoPlayer::run()
{
    play();
    // Emitted however play ends: end of file, error, interruption or an empty path.
    emit videoStop();
}

void VideoPlayer::play()
{
    if (filePath.isEmpty())
        return;

    AVFormatContext* opened = nullptr;
    const QByteArray path = filePath.toUtf8();
    int ret = avformat_open_input(&opened, path.constData(), nullptr, nullptr);
    // A failed open frees the context and leaves null behind.
    AVInputFormatContextPtr format(opened);
    if (ret < 0) {
        char text[1024] = {0};
        av_strerror(ret, text, sizeof(text));
        qCCritical(lcMedia).noquote() << QString("Failed to open output file: %1 %2").arg(QString::fromUtf8(text), filePath);
        return;
    }
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        say("avformat find stream fail");
        return;
    }
    int streamIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            streamIndex = static_cast<int>(i);
            break;
        }
    }
    if (streamIndex < 0) {
        say("video stream not find");
        return;
    }
    const AVCodecParameters* params = format->streams[streamIndex]->codecpar;
    // Allocated without a codec, because the codec id is known only once the stream's parameters
    // are copied in.
    AVCodecContextPtr codecCtx(avcodec_alloc_context3(nullptr));
    if (!codecCtx || avcodec_parameters_to_context(codecCtx.get(), params) < 0) {
        say("get codec fail");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(codecCtx->codec_id);
    if (!codec) {
        say("not find decoder");
        return;
    }
    if (avcodec_open2(codecCtx.get(), codec, nullptr) < 0) {
        say("avcodec_open2 fail");
        return;
    }

    int width = codecCtx->width;
    int height = codecCtx->height;
    int pixelFormat = codecCtx->pix_fmt;
    // BGRA bytes match the memory layout of QImage::Format_RGB32 on a little-endian machine, so
    // the scaler can write straight into the image.
    SwsContextPtr scaler(sws_getContext(width, height, codecCtx->pix_fmt, width, height, AV_PIX_FMT_BGRA,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr));
    AVFramePtr frame = makeFrame();
    AVPacketPtr packet = makePacket();
    QImage picture(width, height, QImage::Format_RGB32);
    if (!scaler || !frame || !packet || picture.isNull()) {
        say("avcodec_open2 fail");
        return;
    }
    // Takes out every picture the decoder has ready. True means it wants more input or has reached
    // its end; false means a decoding or conversion setup error, which stops playback.
    auto emitFrames = [&]() -> bool {
        for (;;) {
            const int r = avcodec_receive_frame(codecCtx.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            if (frame->width != width || frame->height != height || frame->format != pixelFormat) {
                // The file changed its picture size or format part-way (the
                // stream's own size is only what the probe saw): convert at
                // the picture's own size, never past the end of its planes.
                width = frame->width;
                height = frame->height;
                pixelFormat = frame->format;
                // The cached call frees the old scaler itself when it makes a new one.
                scaler.reset(sws_getCachedContext(scaler.release(), width, height,
                                                  static_cast<AVPixelFormat>(pixelFormat), width, height,
                                                  AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
                picture = QImage(width, height, QImage::Format_RGB32);
                if (!scaler || picture.isNull())
                    return false;
            }
            // BGRA is packed into a single plane, so only the first pointer and stride are used.
            // The stride comes from the image because its rows may be padded.
            uint8_t* dst[4] = {picture.bits(), nullptr, nullptr, nullptr};
            int dstStride[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, dst, dstStride);
            // The next frame is written into the same image, so receivers get a deep copy of their
            // own.
            emit sigCreateVideoFrame(picture.copy());
        }
    };
    bool ok = true;
    while (ok && !isInterruptionRequested() && av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams, such as sound, are dropped without the pause, so they do not
        // slow the pictures down.
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        ok = avcodec_send_packet(codecCtx.get(), packet.get()) >= 0 && emitFrames();
        // av_read_frame hands out a new reference each time, so the packet is released whether or
        // not decoding worked.
        av_packet_unref(packet.get());
        if (!ok)
            say("avcodec_decode_video2 fail");
        else
            msleep(kPacketPauseMs);
    }
    // Drain the pictures the decoder still holds at the end of the file.
    if (ok && !isInterruptionRequested() && avcodec_send_packet(codecCtx.get(), nullptr) >= 0)
        emitFrames();
}
