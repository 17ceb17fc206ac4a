/*
 * Converts pictures between sizes and pixel formats through one swscale context that is kept from
 * call to call. The setters only store values; init turns them into a scaler, convert runs it over
 * a whole picture, and deInit drops it.
 */
#include "AVFrameConvert.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

AVFrameConvert::AVFrameConvert() = default;

AVFrameConvert::~AVFrameConvert()
{
    deInit();
}

void AVFrameConvert::setSrcFrameInfo(int width, int height, AVPixelFormat format)
{
    m_srcWidth = width;
    m_srcHeight = height;
    m_srcFormat = format;
}

void AVFrameConvert::setDstFrameInfo(int width, int height, AVPixelFormat format)
{
    m_dstWidth = width;
    m_dstHeight = height;
    m_dstFormat = format;
}

void AVFrameConvert::setSrcFullRange(bool fullRange)
{
    m_srcFullRange = fullRange;
}

bool AVFrameConvert::init()
{
    if (m_scaler)
        return true;
    // sws_getContext has no argument for the source range, so this short way serves only sources
    // not marked as full range.
    if (!m_srcFullRange) {
        m_scaler.reset(sws_getContext(m_srcWidth, m_srcHeight, m_srcFormat, m_dstWidth, m_dstHeight, m_dstFormat,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr));
        return m_scaler != nullptr;
    }
    // The range must be known before the scaler picks its conversion: set
    // afterwards, a same-size YUV copy would ignore it.
    SwsContextPtr scaler(sws_alloc_context());
    if (!scaler)
        return false;
    av_opt_set_int(scaler.get(), "srcw", m_srcWidth, 0);
    av_opt_set_int(scaler.get(), "srch", m_srcHeight, 0);
    av_opt_set_int(scaler.get(), "src_format", m_srcFormat, 0);
    av_opt_set_int(scaler.get(), "dstw", m_dstWidth, 0);
    av_opt_set_int(scaler.get(), "dsth", m_dstHeight, 0);
    av_opt_set_int(scaler.get(), "dst_format", m_dstFormat, 0);
    av_opt_set_int(scaler.get(), "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler.get(), "src_range", 1, 0);
    // Until this succeeds the context belongs to the local pointer, so a failure frees it and
    // leaves m_scaler null, which makes convert return false.
    if (sws_init_context(scaler.get(), nullptr, nullptr) < 0)
        return false;
    m_scaler = std::move(scaler);
    return true;
}

bool AVFrameConvert::convert(const AVFrame* source, AVFrame* target)
{
    if (!m_scaler || !source || !target)
        return false;
    // The row count is the height given to setSrcFrameInfo, not source->height, so the source must
    // match it. The target needs its planes allocated beforehand.
    const int rows = sws_scale(m_scaler.get(), source->data, source->linesize, 0, m_srcHeight, target->data,
                               target->linesize);
    return rows > 0;
}

void AVFrameConvert::deInit()
{
    m_scaler.reset();
}
