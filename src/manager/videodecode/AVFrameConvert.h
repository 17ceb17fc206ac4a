#pragma once
// One bicubic scaling / pixel-format conversion of an AVFrame into another.
// Thread: any, one at a time. Owns its scaler. Units: pixels.

#include "FfmpegPtr.h"

class AVFrameConvert
{
public:
    AVFrameConvert();
    virtual ~AVFrameConvert();

    void setSrcFrameInfo(int width, int height, AVPixelFormat format);
    void setDstFrameInfo(int width, int height, AVPixelFormat format);
    // The source's samples span the full 0..255 range though its pixel
    // format does not say so (a yuv420p frame tagged AVCOL_RANGE_JPEG).
    void setSrcFullRange(bool fullRange);
    // Keeps an existing scaler whatever the sizes are now: call deInit first
    // to change them.
    bool init();
    bool convert(const AVFrame* source, AVFrame* target);
    void deInit();

private:
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    AVPixelFormat m_srcFormat = AV_PIX_FMT_NONE;
    bool m_srcFullRange = false;
    int m_dstWidth = 0;
    int m_dstHeight = 0;
    AVPixelFormat m_dstFormat = AV_PIX_FMT_NONE;
    SwsContextPtr m_scaler;
};
