/*
 * Tests, shifts and clamps positions with plain integer arithmetic, keeping no state.
 */
#include "VideoInputMapping.h"

#include <QtGlobal>

bool VideoInputMapping::isInside(const QPoint& windowPos, const QRect& renderGeometry)
{
    return renderGeometry.contains(windowPos);
}

QPoint VideoInputMapping::toRender(const QPoint& windowPos, const QRect& renderGeometry)
{
    return windowPos - renderGeometry.topLeft();
}

QPoint VideoInputMapping::clampToRender(const QPoint& renderPos, const QSize& renderSize)
{
    // An invalid QSize has sides of -1; qMax raises them to 0 because qBound needs its minimum not
    // above its maximum.
    return QPoint(qBound(0, renderPos.x(), qMax(0, renderSize.width())),
                  qBound(0, renderPos.y(), qMax(0, renderSize.height())));
}
