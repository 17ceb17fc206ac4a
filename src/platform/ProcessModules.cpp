#include "ProcessModules.h"

#include "ProcFile.h"

#include <QList>

ProcessModules::ProcessModules(const QString& mapsPath) : m_mapsPath(mapsPath) {}

bool ProcessModules::pathsContain(const QByteArray& maps, const QString& needle)
{
    // "address perms offset dev inode   path"; the path is the sixth column
    // and may hold blanks.
    for (const QByteArray& line : maps.split('\n')) {
        int start = 0;
        for (int column = 0; column < 5; ++column) {
            while (start < line.size() && line.at(start) == ' ')
                ++start;
            while (start < line.size() && line.at(start) != ' ')
                ++start;
        }
        // An anonymous mapping has no sixth column.
        const QString path = QString::fromLocal8Bit(line.mid(start).trimmed());
        if (!path.isEmpty() && path.contains(needle, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<bool> ProcessModules::anyPathContains(const QString& needle) const
{
    if (!ProcFile::readable(m_mapsPath))
        return std::nullopt;
    return pathsContain(ProcFile::read(m_mapsPath, 64 * 1024 * 1024), needle);
}
