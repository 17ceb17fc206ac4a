#include "AVFrameConvert.h"

extern "C" {
#include <libavutil/frame.h>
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

bool AVFrameConvert::init()
{
    if (m_scaler)
        return true;
    m_scaler.reset(sws_getContext(m_srcWidth, m_srcHeight, m_srcFormat, m_dstWidth, m_dstHeight, m_dstFormat,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
    return m_scaler != nullptr;
}

bool AVFrameConvert::convert(const AVFrame* source, AVFrame* target)
{
    if (!m_scaler || !source || !target)
        return false;
    const int rows = sws_scale(m_scaler.get(), source->data, source->linesize, 0, m_srcHeight, target->data,
                               target->linesize);
    return rows > 0;
}

void AVFrameConvert::deInit()
{
    m_scaler.reset();
}
