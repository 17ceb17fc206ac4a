/*
 * Turns compressed AAC payloads into packed 16-bit stereo through FFmpeg. open() builds the
 * decoder, send() feeds it one payload, and receive() pulls a decoded frame and passes it through
 * a resampler that is made on first need and kept while the frame's properties stay the same. The
 * context, packet, frame and resampler are shared by these calls without a lock, so calls must not
 * overlap. After a send(), receive() is called until it returns null.
 */
#include "AacDecoder.h"
#include "MediaLog.h"

#include "FfmpegLog.h"

#include <QDebug>
#include <QString>

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
constexpr int kOutBytesPerFrame = 4; // s16 x 2 channels

void avLogCallback(void* /*avcl*/, int level, const char* fmt, va_list args)
{
    FfmpegLog::forward("[Audio Decode FFmpeg] ", level, fmt, args);
}
} // namespace

AacDecoder::~AacDecoder()
{
    close();
}

void AacDecoder::installLogCallback()
{
    // FFmpeg keeps one log callback for the whole process, so this replaces whichever was set
    // before.
    av_log_set_callback(avLogCallback);
}

// The packet is made before the codec check and the context after it; a failure up to
// avcodec_open2 leaves m_context null, so isOpen() stays false and send() refuses data.
bool AacDecoder::open(int sampleRate)
{
    close();
    m_sampleRate = sampleRate;
    installLogCallback();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    m_packet = makePacket();
    if (!codec || !m_packet) {
        qCWarning(lcMedia) << "AacDecoder: no AAC decoder";
        return false;
    }
    m_context.reset(avcodec_alloc_context3(codec));
    if (!m_context)
        return false;
    m_context->codec_type = AVMEDIA_TYPE_AUDIO;
    m_context->sample_rate = sampleRate;
    m_context->bit_rate = int64_t(sampleRate) * 16;
    av_channel_layout_uninit(&m_context->ch_layout);
    av_channel_layout_default(&m_context->ch_layout, 2);
    m_context->extradata = nullptr;
    m_context->extradata_size = 0;
    if (avcodec_open2(m_context.get(), codec, nullptr) < 0) {
        qCWarning(lcMedia) << "AacDecoder: could not open the AAC decoder";
        m_context.reset();
        return false;
    }
    m_frame = makeFrame();
    return m_frame != nullptr;
}

bool AacDecoder::send(const uint8_t* data, int size)
{
    if (!m_context || !m_frame || !data || size <= 0)
        return false;
    // The packet only points at the payload: the decoder copies it (with
    // its padding) because the packet holds no buffer reference.
    m_packet->data = const_cast<uint8_t*>(data);
    m_packet->size = size;
    const int err = avcodec_send_packet(m_context.get(), m_packet.get());
    // The caller's buffer may be gone after this call, so the packet must not keep pointing at it.
    m_packet->data = nullptr;
    m_packet->size = 0;
    // A full decoder (EAGAIN) counts as a rejection too, and that payload is not retried; draining
    // receive() first avoids it.
    if (err < 0) {
        qCDebug(lcMedia) << "AacDecoder: payload rejected, error" << err << "size" << size;
        return false;
    }
    return true;
}

uint8_t* AacDecoder::receive(int* size)
{
    *size = 0;
    if (!m_context || !m_frame)
        return nullptr;
    if (avcodec_receive_frame(m_context.get(), m_frame.get()) < 0)
        return nullptr;
    // Noted before conversion, so the format is known even if the resampler cannot be set up.
    m_lastFormat = m_frame->format;
    AvMallocPtr<uint8_t> out;
    if (m_frame->nb_samples > 0 && ensureResampler()) {
        const int capacity = swr_get_out_samples(m_swr.get(), m_frame->nb_samples);
        // Room for the resampler's upper bound: a capacity of 1024 sample frames gives 1024 * 4 =
        // 4096 bytes. The fallback of 1 keeps a zero or negative bound from reaching av_malloc.
        out.reset(static_cast<uint8_t*>(av_malloc(size_t(capacity > 0 ? capacity : 1) * kOutBytesPerFrame)));
        if (out) {
            uint8_t* planes[1] = {out.get()};
            const int got = swr_convert(m_swr.get(), planes, capacity,
                                        const_cast<const uint8_t**>(m_frame->extended_data),
                                        m_frame->nb_samples);
            if (got > 0)
                *size = got * kOutBytesPerFrame;
            else
                out.reset();
        }
    }
    av_frame_unref(m_frame.get());
    return out.release();
}

bool AacDecoder::ensureResampler()
{
    const AVChannelLayout& in = m_frame->ch_layout;
    // The mask is read for native order only, because the union holds something else in other
    // orders; plain stereo gives 3 (left 1 + right 2).
    const uint64_t layoutKey = in.order == AV_CHANNEL_ORDER_NATIVE ? in.u.mask : 0;
    if (m_swr && m_swrFormat == m_frame->format && m_swrRate == m_frame->sample_rate
        && m_swrChannels == in.nb_channels && m_swrLayoutKey == layoutKey)
        return true;
    m_swr.reset();
    // Zeroed before FFmpeg fills them: av_channel_layout_copy first clears its
    // destination, and a left-over custom order on the stack would have it
    // free a left-over pointer.
    AVChannelLayout outLayout = {};
    av_channel_layout_default(&outLayout, 2);
    AVChannelLayout inLayout = {};
    if (in.nb_channels > 0) {
        if (av_channel_layout_copy(&inLayout, &in) < 0) {
            qCWarning(lcMedia) << "AacDecoder: could not copy the channel layout of a decoded frame";
            return false;
        }
    } else {
        av_channel_layout_default(&inLayout, 2);
    }
    // The same rate goes in and out, so only sample format and channel layout are converted, never
    // the speed.
    const int rate = m_frame->sample_rate > 0 ? m_frame->sample_rate : m_sampleRate;
    SwrContext* swr = nullptr;
    int err = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, rate, &inLayout,
                                  AVSampleFormat(m_frame->format), rate, 0, nullptr);
    m_swr.reset(swr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (err >= 0)
        err = swr_init(m_swr.get());
    if (err < 0) {
        qCWarning(lcMedia) << "AacDecoder: could not set up the resampler, error" << err;
        m_swr.reset();
        return false;
    }
    m_swrFormat = m_frame->format;
    // Holds the frame's own rate, even when it is 0 and m_sampleRate stood in for it; otherwise
    // the comparison above would fail and rebuild the resampler for every such frame.
    m_swrRate = m_frame->sample_rate;
    m_swrChannels = in.nb_channels;
    m_swrLayoutKey = layoutKey;
    return true;
}

void AacDecoder::close()
{
    m_swr.reset();
    m_swrFormat = -1;
    m_frame.reset();
    m_context.reset();
    m_packet.reset();
}
