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
    if (!m_srcFullRange) {
        m_scaler = sws_getContext(m_srcWidth, m_srcHeight, m_srcFormat, m_dstWidth, m_dstHeight, m_dstFormat,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr);
        return m_scaler != nullptr;
    }
    // The range must be known before the scaler picks its conversion: set
    // afterwards, a same-size YUV copy would ignore it.
    SwsContext* scaler = sws_alloc_context();
    if (!scaler)
        return false;
    av_opt_set_int(scaler, "srcw", m_srcWidth, 0);
    av_opt_set_int(scaler, "srch", m_srcHeight, 0);
    av_opt_set_int(scaler, "src_format", m_srcFormat, 0);
    av_opt_set_int(scaler, "dstw", m_dstWidth, 0);
    av_opt_set_int(scaler, "dsth", m_dstHeight, 0);
    av_opt_set_int(scaler, "dst_format", m_dstFormat, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler, "src_range", 1, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return false;
    }
    m_scaler = scaler;
    return true;
}

bool AVFrameConvert::convert(const AVFrame* source, AVFrame* target)
{
    if (!m_scaler || !source || !target)
        return false;
    const int rows = sws_scale(m_scaler, source->data, source->linesize, 0, m_srcHeight, target->data,
                               target->linesize);
    return rows > 0;
}

void AVFrameConvert::deInit()
{
    if (m_scaler) {
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
    }
}
