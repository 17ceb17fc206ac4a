#pragma once
// RecordImageConvert: turns the renderer's grabbed picture (a 32-bit QImage,
// BGRA in memory, rows of width x 4 bytes) into a YUV 4:2:0 frame of the
// session's frame size, for the recorder. Keeps its scaler while the sizes
// stay the same, since a new scaler per frame costs more than the scaling.
//
// Thread: the recorder's (one at a time). Ownership: owns its scaler; a
// returned frame belongs to the caller.
// Units: pixels.

#include "AVFrameConvert.h"
#include "FfmpegPtr.h"

#include <QImage>
#include <QSize>

class RecordImageConvert
{
public:
    // Null for a null picture, an empty size or a failed conversion.
    AVFramePtr convert(const QImage& image, const QSize& size);

private:
    AVFrameConvert m_convert;
    QSize m_source;
    QSize m_target;
    bool m_ready = false;
};
