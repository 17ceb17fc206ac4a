#include "RecordImageConvert.h"

extern "C" {
#include <libavutil/frame.h>
}

AVFramePtr RecordImageConvert::convert(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.width() <= 0 || size.height() <= 0)
        return nullptr;
    QImage image = picture;
    // RGB32 and ARGB32 are 0xAARRGGBB words, B G R A bytes on this
    // little-endian machine; anything else is brought to that first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);

    if (!m_ready || m_source != image.size() || m_target != size) {
        m_convert.deInit();
        m_convert.setSrcFrameInfo(image.width(), image.height(), AV_PIX_FMT_BGRA);
        m_convert.setDstFrameInfo(size.width(), size.height(), AV_PIX_FMT_YUV420P);
        m_ready = m_convert.init();
        m_source = image.size();
        m_target = size;
        if (!m_ready)
            return nullptr;
    }

    AVFramePtr frame = makeFrame();
    if (!frame)
        return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    if (av_frame_get_buffer(frame.get(), 32) < 0)
        return nullptr;

    // The picture's rows wrapped as the source frame; nothing is copied.
    AVFramePtr source = makeFrame();
    if (!source)
        return nullptr;
    source->format = AV_PIX_FMT_BGRA;
    source->width = image.width();
    source->height = image.height();
    source->data[0] = const_cast<uchar*>(image.constBits());
    source->linesize[0] = static_cast<int>(image.bytesPerLine());
    if (!m_convert.convert(source.get(), frame.get()))
        return nullptr;
    return frame;
}
