/*
 * Builds YUV 4:2:0 pictures for a renderer and works out, apart from it, the colours to expect.
 * The same planes go to a VideoRender through upload() and to libswscale, which gives the RGB
 * reference. For flat patches, plainColour() puts one reference pixel through vibrance(), and
 * enhancedFlat() applies the picture adjustments to that colour. Colours stay floating point until
 * toColor() makes 8-bit values, which channelDistance() compares with a pixel.
 */
#include "RenderFixture.h"

#include "FfmpegPtr.h"
#include "VideoRender.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libswscale/swscale.h>
}

namespace RenderFixture {

// A stride of 0 means tightly packed rows. Colour sides are rounded up, so a width of 5 has 3
// samples. The padding value fills whole planes first and fillAll() then covers the picture, so it
// survives only past the row ends.
YuvFrame::YuvFrame(const QSize& s, int sy, int sc, uchar padding)
    : size(s), chroma((s.width() + 1) / 2, (s.height() + 1) / 2), strideY(sy ? sy : s.width()),
      strideC(sc ? sc : (s.width() + 1) / 2)
{
    planes[0] = QByteArray(strideY * size.height(), char(padding));
    planes[1] = QByteArray(strideC * chroma.height(), char(padding));
    planes[2] = QByteArray(strideC * chroma.height(), char(padding));
    fillAll(16, 128, 128);
}

void YuvFrame::fill(const QRect& luma, uchar y, uchar u, uchar v)
{
    // Clipped to the picture; an empty rest writes nothing.
    const QRect r = luma & QRect(QPoint(0, 0), size);
    for (int row = r.top(); row <= r.bottom(); ++row)
        std::fill_n(plane(0) + row * strideY + r.left(), r.width(), y);
    // Takes in each colour sample the rectangle touches, even partly: columns 3 to 4 give samples
    // 1 and 2.
    const int cx0 = r.left() / 2, cx1 = (r.right() + 2) / 2;
    const int cy0 = r.top() / 2, cy1 = (r.bottom() + 2) / 2;
    for (int row = cy0; row < cy1; ++row) {
        std::fill_n(plane(1) + row * strideC + cx0, cx1 - cx0, u);
        std::fill_n(plane(2) + row * strideC + cx0, cx1 - cx0, v);
    }
}

void YuvFrame::fillChromaRow(int row, uchar u, uchar v)
{
    std::fill_n(plane(1) + row * strideC, chroma.width(), u);
    std::fill_n(plane(2) + row * strideC, chroma.width(), v);
}

void upload(VideoRender& render, YuvFrame& frame)
{
    render.setFrameSize(frame.size);
    render.setFrameData(frame.plane(0), frame.plane(1), frame.plane(2), quint32(frame.strideY),
                        quint32(frame.strideC), quint32(frame.strideC));
}

QImage swscaleRgb(const YuvFrame& frame, const QSize& out)
{
    // Exact arithmetic rather than the table-driven fast path.
    const int flags = (out == frame.size ? SWS_POINT : SWS_BILINEAR) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT |
                      SWS_FULL_CHR_H_INP;
    SwsContextPtr sws(sws_getContext(frame.size.width(), frame.size.height(), AV_PIX_FMT_YUV420P, out.width(),
                                     out.height(), AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    if (!sws)
        return QImage();
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Limited-range input, full-range output: luma 16 becomes 0 and 235 becomes 255. 1 << 16 is
    // 1.0 in fixed point, so contrast and saturation stay unchanged.
    sws_setColorspaceDetails(sws.get(), bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
    QImage image(out, QImage::Format_RGB888);
    const uint8_t* src[4] = {frame.plane(0), frame.plane(1), frame.plane(2), nullptr};
    const int srcStride[4] = {frame.strideY, frame.strideC, frame.strideC, 0};
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), src, srcStride, 0, frame.size.height(), dst, dstStride);
    return image;
}

QImage swscaleRgb(const YuvFrame& frame)
{
    return swscaleRgb(frame, frame.size);
}

QVector3D vibrance(const QVector3D& c)
{
    const float average = (c.x() + c.y() + c.z()) / 3.0f;
    const float mx = std::max({c.x(), c.y(), c.z()});
    // Never positive, so the weaker channels move away from the strongest, which stays. (0.9, 0.6,
    // 0.3) has the average 0.6 and the amount -0.09, so 0.3 becomes 0.246.
    const float amount = (mx - average) * -0.3f;
    return c + (QVector3D(mx, mx, mx) - c) * amount;
}

QVector3D plainColour(uchar y, uchar u, uchar v)
{
    YuvFrame flat(QSize(16, 16));
    flat.fillAll(y, u, v);
    const QColor rgb = swscaleRgb(flat).pixelColor(8, 8);
    return vibrance(QVector3D(rgb.red(), rgb.green(), rgb.blue()) / 255.0f);
}

// Rodrigues' rotation about the grey diagonal; greys lie on the axis and don't change.
QVector3D rotateAboutGrey(const QVector3D& c, float degrees)
{
    const double t = qDegreesToRadians(double(degrees));
    const QVector3D n = QVector3D(1, 1, 1).normalized();
    const float cs = float(std::cos(t)), sn = float(std::sin(t));
    return c * cs + QVector3D::crossProduct(n, c) * sn + n * QVector3D::dotProduct(n, c) * (1.0f - cs);
}

// The order of the steps matters, and nothing is clamped between them.
QVector3D enhancedFlat(const QVector3D& plain, const Enhancement& e)
{
    QVector3D c = (plain - QVector3D(0.5f, 0.5f, 0.5f)) * e.contrast + QVector3D(0.5f, 0.5f, 0.5f) +
                  QVector3D(e.brightness, e.brightness, e.brightness);
    c *= std::pow(2.0f, e.exposure);
    const float lum = QVector3D::dotProduct(c, QVector3D(0.2125f, 0.7154f, 0.0721f));
    c = QVector3D(lum, lum, lum) + (c - QVector3D(lum, lum, lum)) * e.saturation;
    // The four neighbours are the un-enhanced colour of the same patch.
    c = c * (1.0f + 4.0f * e.sharpness) - plain * (4.0f * e.sharpness);
    if (e.hunting)
        c = QVector3D(1, 1, 1) - rotateAboutGrey(c, e.hueDegrees);
    return c;
}

QColor toColor(const QVector3D& c)
{
    // Clamps what the adjustments pushed outside 0 to 1.
    auto channel = [](float x) { return qBound(0, int(std::lround(x * 255.0f)), 255); };
    return QColor(channel(c.x()), channel(c.y()), channel(c.z()));
}

int channelDistance(QRgb p, const QColor& e)
{
    return std::max({std::abs(qRed(p) - e.red()), std::abs(qGreen(p) - e.green()), std::abs(qBlue(p) - e.blue())});
}

} // namespace RenderFixture
