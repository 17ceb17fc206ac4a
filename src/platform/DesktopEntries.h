#pragma once
// Names of the installed applications, from the XDG .desktop files of the
// applications folders (the user's, the system's and flatpak's exports).
// Thread: any. Tests give their own folders.

#include <QByteArray>
#include <QStringList>

class DesktopEntries
{
public:
    explicit DesktopEntries(const QStringList& folders = defaultFolders());

    static QStringList defaultFolders();

    // Name= and every localised Name[..]= of each entry, in file order.
    QStringList names() const;

    // The names of one .desktop file's [Desktop Entry] group.
    static QStringList namesFrom(const QByteArray& desktopFile);

private:
    QStringList m_folders;
};
