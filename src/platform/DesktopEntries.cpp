/*
 * Collects application names by walking each folder for .desktop files and handing their bytes to
 * a line parser. names() does the file access and namesFrom() the parsing, so the parser can run
 * on plain bytes. The folder list is fixed at construction, and an application present in two
 * folders contributes its names twice.
 */
#include "DesktopEntries.h"

#include "ProcFile.h"

#include <QDirIterator>
#include <QList>
#include <QStandardPaths>

DesktopEntries::DesktopEntries(const QStringList& folders) : m_folders(folders) {}

QStringList DesktopEntries::defaultFolders()
{
    // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& extra : {QStringLiteral("/usr/share/applications"),
                                 QStringLiteral("/var/lib/flatpak/exports/share/applications")}) {
        // A folder that is already a standard location keeps its earlier place and is not added
        // again.
        if (!folders.contains(extra))
            folders.append(extra);
    }
    return folders;
}

QStringList DesktopEntries::namesFrom(const QByteArray& desktopFile)
{
    QStringList names;
    bool inEntry = false;
    for (const QByteArray& raw : desktopFile.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Another group header, such as "[Desktop Action new-window]", switches collecting
            // off, so the Name keys of actions are not taken for application names.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith('#'))
            continue;
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        if (key == "Name" || (key.startsWith("Name[") && key.endsWith(']'))) {
            const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
            // "Name=" with nothing after it adds no entry.
            if (!value.isEmpty())
                names.append(value);
        }
    }
    return names;
}

QStringList DesktopEntries::names() const
{
    QStringList names;
    for (const QString& folder : m_folders) {
        QDirIterator it(folder, QStringList() << QStringLiteral("*.desktop"), QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            names += namesFrom(ProcFile::read(it.next(), 1024 * 1024));
    }
    return names;
}
