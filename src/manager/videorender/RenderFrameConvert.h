#pragma once
// Turns whatever the decoder gives into planes VideoRender can draw: 8-bit
// YUV 4:2:0 with limited range. A frame that already is so passes through
// untouched (no copy); any other (full-range yuvj420p, 10-bit HEVC
// yuv420p10le, 4:2:2, NV12, ...) is converted into a frame of the same size
// owned by this object, so it is never drawn with the wrong conversion.
//
// Thread: any, one caller at a time (the GUI thread's frame hand-off).
// Ownership: owns its scaler and its converted frame; a returned frame is
// either the caller's own or this object's, valid until the next prepare()
// or until this object is destroyed. Units: pixels.

#include "AVFrameConvert.h"
#include "FfmpegPtr.h"

#include <QSize>

class RenderFrameConvert
{
public:
    RenderFrameConvert();
    ~RenderFrameConvert();
    RenderFrameConvert(const RenderFrameConvert&) = delete;
    RenderFrameConvert& operator=(const RenderFrameConvert&) = delete;

    // Whether the renderer can take the frame's planes as they are.
    static bool isDrawable(const AVFrame* frame);
    // Whether the frame's samples span 0..255 (by pixel format or tag).
    static bool isFullRange(const AVFrame* frame);

    // The frame to hand to VideoRender: `frame` itself when drawable, else
    // the converted copy; null when `frame` has no picture or its format
    // cannot be converted (logged once per format and size).
    const AVFrame* prepare(const AVFrame* frame);

private:
    bool setUp(const AVFrame* frame);

    AVFrameConvert m_convert;
    AVFramePtr m_converted;
    // What the scaler and m_converted are set up for.
    QSize m_size;
    int m_format = -1;
    bool m_fullRange = false;
    bool m_ready = false;
};
