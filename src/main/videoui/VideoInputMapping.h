#pragma once
// Where an input position on the video window lands in the picture: the
// converters read positions in render-widget pixels, so every mouse and
// wheel position is moved into the render widget's coordinates; a position
// outside the picture is dropped, except for a release, which is held at the
// picture's nearest edge.
//
// Thread: any; plain functions. Units: logical pixels; window positions are
// in the video window's coordinates, render positions in the render
// widget's.

#include <QPoint>
#include <QRect>
#include <QSize>

class VideoInputMapping
{
public:
    // renderGeometry: the render widget's rectangle in window coordinates.
    static bool isInside(const QPoint& windowPos, const QRect& renderGeometry);
    static QPoint toRender(const QPoint& windowPos, const QRect& renderGeometry);
    // Both bounds included: a release at or beyond the right edge carries x
    // equal to the render width, not width - 1.
    static QPoint clampToRender(const QPoint& renderPos, const QSize& renderSize);
};
