#pragma once
// The key maps a game has, as the popup lists them and the tool panel counts
// them: the file names of the game's preset folder and user folder. Files
// kept aside as "<name>.bak" (maps that failed to load) are not maps: they
// are never listed and never count against the limit of user maps.
//
// Pure functions over folder listings. Thread: any. Units: names are file
// names without folder.

#include <QString>
#include <QStringList>

class KeyMapList
{
public:
    // How many maps of its own a game may keep (user folder).
    static constexpr int kMaxUserMaps = 5;

    // The plain files of a folder (no folders, no hidden files), by name; an
    // empty list for a folder that cannot be listed.
    static QStringList files(const QString& folder);
    // A file set aside because it could not be read.
    static bool isKeptAside(const QString& fileName);
    // The maps among a folder's files, sorted without regard to case.
    static QStringList mapNames(const QStringList& files);
    // What the popup lists: the preset maps, then the user maps that are not
    // presets already, each part sorted without regard to case.
    static QStringList merged(const QStringList& presetFiles, const QStringList& userFiles);
    // The user maps that count against kMaxUserMaps.
    static int userMapCount(const QStringList& userFiles);
};
