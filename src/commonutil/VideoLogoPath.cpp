#include "VideoLogoPath.h"

#include <QStandardPaths>

QString gVideoLogoPath;

void initVideoLogoPath()
{
    if (gVideoLogoPath.isEmpty())
        gVideoLogoPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                       + QStringLiteral("/QVX/video_logo.png");
}
