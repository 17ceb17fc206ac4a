/*
 * Holds the watermark picture's path in one process-wide string and copies the picture there or
 * deletes it, each operation filling in the path first so that neither depends on an earlier call.
 */
#include "VideoLogoPath.h"

#include <QFile>
#include <QStandardPaths>

QString gVideoLogoPath;

void initVideoLogoPath()
{
    // A path once set is kept, even if the application's name changes later.
    if (gVideoLogoPath.isEmpty())
        gVideoLogoPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                       + QStringLiteral("/QVX/video_logo.png");
}

bool installVideoLogo(bool englishInterface)
{
    initVideoLogoPath();
    if (QFile::exists(gVideoLogoPath))
        return true;
    const QString picture = englishInterface ? QStringLiteral(":/image/window/video_logo_internal.png")
                                             : QStringLiteral(":/image/window/video_logo.png");
    // copy() does not create folders, so a missing QVX folder ends here with false.
    if (!QFile::copy(picture, gVideoLogoPath))
        return false;
    QFile::setPermissions(gVideoLogoPath,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                              | QFile::ReadOther);
    return true;
}

bool removeVideoLogo()
{
    initVideoLogoPath();
    // An absent file gives false, the same result as a failed removal.
    if (!QFile::exists(gVideoLogoPath))
        return false;
    // Only the owner's bits: a file whose owner could no longer read it
    // would stop the recorder from using (or replacing) it.
    QFile::setPermissions(gVideoLogoPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    return QFile::remove(gVideoLogoPath);
}
