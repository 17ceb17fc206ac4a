#include "KeyMapList.h"

#include <QDir>

#include <algorithm>

QStringList KeyMapList::files(const QString& folder)
{
    if (folder.isEmpty())
        return QStringList();
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool KeyMapList::isKeptAside(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".bak"));
}

QStringList KeyMapList::mapNames(const QStringList& files)
{
    QStringList names;
    for (const QString& f : files) {
        if (!isKeptAside(f))
            names << f;
    }
    // Stable, so names that differ only in case keep the folder's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList KeyMapList::merged(const QStringList& presetFiles, const QStringList& userFiles)
{
    QStringList list = mapNames(presetFiles);
    // A user map of a preset's name is the one that loads (it is what Save
    // wrote): one row stands for both.
    for (const QString& name : mapNames(userFiles)) {
        if (!list.contains(name))
            list << name;
    }
    return list;
}

int KeyMapList::userMapCount(const QStringList& userFiles)
{
    return mapNames(userFiles).size();
}
