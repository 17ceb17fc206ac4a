#include "ProcessModules.h"

#include "ProcFile.h"

#include <QList>

ProcessModules::ProcessModules(const QString& mapsPath) : m_mapsPath(mapsPath) {}

bool ProcessModules::pathsContain(const QByteArray& maps, const QString& needle)
{
    // "address perms offset dev inode   path"; the path is the sixth column
    // and may hold blanks.
    for (const QByteArray& line : maps.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6)
            continue;
        int start = 0;
        for (int column = 0; column < 5; ++column) {
            while (start < line.size() && line.at(start) == ' ')
                ++start;
            while (start < line.size() && line.at(start) != ' ')
                ++start;
        }
        const QString path = QString::fromLocal8Bit(line.mid(start).trimmed());
        if (path.contains(needle, Qt::CaseInsensitive))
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
