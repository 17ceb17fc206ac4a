/*
 * Passes a drawable frame straight through and scales any other into one reused frame of the same
 * size. prepare rejects frames without a picture, asks isDrawable, then has setUp match the scaler
 * and the target frame to the input's size, format and range before it converts. That set-up is
 * kept between calls, so a steady stream pays for it once.
 */
#include "RenderFrameConvert.h"

#include "MediaLog.h"

#include <QDebug>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

RenderFrameConvert::RenderFrameConvert() = default;

RenderFrameConvert::~RenderFrameConvert() = default;

bool RenderFrameConvert::isFullRange(const AVFrame* frame)
{
    // These formats mean full range by themselves, so the frame's range tag is not consulted for
    // them.
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        break;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // The range tag means nothing for RGB pictures.
    const bool yuv = desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3;
    return yuv && frame->color_range == AVCOL_RANGE_JPEG;
}

bool RenderFrameConvert::isDrawable(const AVFrame* frame)
{
    if (!frame || frame->format != AV_PIX_FMT_YUV420P || frame->width <= 0 || frame->height <= 0)
        return false;
    if (isFullRange(frame))
        return false;
    // Rounded up so that an odd width keeps its last column: 1079 luma samples need 540 chroma
    // samples.
    const int chromaWidth = (frame->width + 1) / 2;
    // Upward rows at least as wide as the plane: what the renderer's
    // row-length upload reads.
    return frame->data[0] && frame->data[1] && frame->data[2] && frame->linesize[0] >= frame->width &&
           frame->linesize[1] >= chromaWidth && frame->linesize[2] >= chromaWidth;
}

const AVFrame* RenderFrameConvert::prepare(const AVFrame* frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || !frame->data[0])
        return nullptr;
    if (isDrawable(frame))
        return frame;
    if (!setUp(frame))
        return nullptr;
    if (!m_convert.convert(frame, m_converted.get())) {
        qCWarning(lcMedia) << "RenderFrameConvert: conversion failed for"
                   << av_get_pix_fmt_name(AVPixelFormat(frame->format));
        return nullptr;
    }
    return m_converted.get();
}

bool RenderFrameConvert::setUp(const AVFrame* frame)
{
    const QSize size(frame->width, frame->height);
    const bool fullRange = isFullRange(frame);
    // A failed set-up is remembered as well: m_ready stays false for the same three values, so
    // later frames return null without another try or log line until one of them changes.
    if (size == m_size && frame->format == m_format && fullRange == m_fullRange)
        return m_ready;
    m_size = size;
    m_format = frame->format;
    m_fullRange = fullRange;
    m_ready = false;
    m_convert.deInit();
    m_converted.reset();

    const AVPixelFormat format = AVPixelFormat(frame->format);
    const char* name = av_get_pix_fmt_name(format);
    if (!sws_isSupportedInput(format)) {
        qCWarning(lcMedia) << "RenderFrameConvert: cannot draw frames in" << (name ? name : "an unknown format");
        return false;
    }
    AVFramePtr target = makeFrame();
    if (!target)
        return false;
    target->format = AV_PIX_FMT_YUV420P;
    target->width = size.width();
    target->height = size.height();
    target->color_range = AVCOL_RANGE_MPEG;
    // The format and size must be set before this call, which works out the plane sizes from them.
    if (av_frame_get_buffer(target.get(), 0) < 0)
        return false;
    m_convert.setSrcFrameInfo(size.width(), size.height(), format);
    m_convert.setDstFrameInfo(size.width(), size.height(), AV_PIX_FMT_YUV420P);
    m_convert.setSrcFullRange(fullRange);
    if (!m_convert.init()) {
        qCWarning(lcMedia) << "RenderFrameConvert: no scaler from" << name << size;
        return false;
    }
    qCDebug(lcMedia) << "RenderFrameConvert: converting" << name << (fullRange ? "full range" : "limited range") << size
             << "to limited-range yuv420p";
    // Handed over only once the scaler is ready, so after any earlier return m_converted is null.
    m_converted = std::move(target);
    m_ready = true;
    return true;
}
