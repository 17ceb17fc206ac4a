/*
 * Turns a configured tool path into an absolute one that exists, or into an empty string. The
 * environment variants read the variable and hand its value to resolveFile() or resolveFolder();
 * both make it absolute against the program's folder first. Files then also pass unsafeReason(),
 * whose text goes into the log on refusal.
 */
#include "ToolPath.h"

#include "FoundationLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString programDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

// "tools/x" against "/opt/app" gives "/opt/app/tools/x". An empty base makes a relative path fail
// instead of falling back to the working directory.
QString ToolPath::absoluteAgainst(const QString& path, const QString& baseDir)
{
    if (path.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    if (baseDir.isEmpty())
        return QString();
    return QDir::cleanPath(baseDir + QLatin1Char('/') + path);
}

QString ToolPath::unsafeReason(const QString& file)
{
    struct stat st {};
    // stat follows links: what counts is the file that would run.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("cannot be read");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a plain file");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("can be changed by other users");
    // Compared with the real user id, not the effective one.
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return QStringLiteral("belongs to another user");
    return QString();
}

QString ToolPath::resolveFile(const QString& path, const char* what)
{
    const QString absolute = absoluteAgainst(path, programDir());
    // A missing file returns empty without a log line; only an existing file that is refused gets
    // one.
    if (absolute.isEmpty() || !QFileInfo(absolute).isFile())
        return QString();
    const QString why = unsafeReason(absolute);
    if (!why.isEmpty()) {
        qCWarning(lcFoundation) << "Tool file refused:" << what << absolute << why;
        return QString();
    }
    return absolute;
}

QString ToolPath::resolveFolder(const QString& path)
{
    const QString absolute = absoluteAgainst(path, programDir());
    return !absolute.isEmpty() && QFileInfo(absolute).isDir() ? absolute : QString();
}

QString ToolPath::fileFromEnvironment(const char* variable)
{
    // An unset variable reads as an empty string, which resolves to empty without a log line.
    return resolveFile(qEnvironmentVariable(variable), variable);
}

QString ToolPath::folderFromEnvironment(const char* variable)
{
    return resolveFolder(qEnvironmentVariable(variable));
}
