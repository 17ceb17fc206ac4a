/*
 * Logs the first request to confine the cursor and does nothing more with any call.
 */
#include "NullMouseTap.h"
#include "FoundationLog.h"

#include <QDebug>

void NullMouseTap::setCursorClip(QRect rect, bool enable)
{
    if (clipAction(rect, enable) != ClipAction::Confine || m_reported)
        return;
    m_reported = true;
    qCInfo(lcFoundation) << "MouseTap: cursor confinement is unsupported on this desktop";
}
