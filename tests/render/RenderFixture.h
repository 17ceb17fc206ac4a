#pragma once
// Test pictures for the renderer and an independent model of what it must
// draw: swscale's BT.709 limited-range conversion, followed by the
// documented vibrance step and image enhancement worked in floating point on
// the CPU. Test and benchmark code only.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QVector3D>

#include <memory>

class VideoRender;

namespace RenderFixture {

// One 8-bit YUV 4:2:0 picture in three separately allocated planes whose
// rows may be wider than the picture; the padding holds `padding`.
struct YuvFrame {
    explicit YuvFrame(const QSize& size, int strideY = 0, int strideC = 0, uchar padding = 255);

    // Fills a rectangle of luma pixels, and the chroma samples that cover it.
    void fill(const QRect& luma, uchar y, uchar u, uchar v);
    void fillAll(uchar y, uchar u, uchar v) { fill(QRect(QPoint(0, 0), size), y, u, v); }
    // Sets one whole chroma row (row index in chroma samples).
    void fillChromaRow(int row, uchar u, uchar v);

    uchar* plane(int i) { return reinterpret_cast<uchar*>(planes[i].data()); }
    const uchar* plane(int i) const { return reinterpret_cast<const uchar*>(planes[i].constData()); }
    int stride(int i) const { return i == 0 ? strideY : strideC; }

    QSize size;
    QSize chroma;
    int strideY;
    int strideC;
    QByteArray planes[3];
};

// Hands the frame to the renderer as the video window does.
void upload(VideoRender& render, YuvFrame& frame);

// swscale, BT.709 limited range, to RGB888 at the frame's size.
QImage swscaleRgb(const YuvFrame& frame);
// Same, scaled to `size` with bilinear filtering.
QImage swscaleRgb(const YuvFrame& frame, const QSize& size);

// The documented vibrance step on a colour in 0..1.
QVector3D vibrance(const QVector3D& rgb);
// The colour a flat patch of (y, u, v) converts to before enhancement
// (swscale plus vibrance), unclamped, 0..1.
QVector3D plainColour(uchar y, uchar u, uchar v);

struct Enhancement {
    float contrast = 1.0f;   // shader factor
    float brightness = 0.0f;
    float exposure = 0.0f;
    float saturation = 0.95f; // shader factor
    float sharpness = 0.0f;
    bool hunting = false;
    float hueDegrees = 180.0f;
};
// What the enhancement makes of a flat patch (all neighbours equal).
QVector3D enhancedFlat(const QVector3D& plain, const Enhancement& e);
// Rotation of a colour about the grey axis (Rodrigues' formula).
QVector3D rotateAboutGrey(const QVector3D& rgb, float degrees);

QColor toColor(const QVector3D& rgb);
// Largest channel difference between a pixel and a colour.
int channelDistance(QRgb pixel, const QColor& expected);

} // namespace RenderFixture
