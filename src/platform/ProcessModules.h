#pragma once
// The files mapped into the own process (shared libraries and the like), read
// from /proc/self/maps.
// Thread: any. Tests may point it at another maps file.

#include <QByteArray>
#include <QString>

#include <optional>

class ProcessModules
{
public:
    explicit ProcessModules(const QString& mapsPath = QStringLiteral("/proc/self/maps"));

    // Whether a mapped path contains needle (case-insensitive); no value when
    // the maps file cannot be read.
    std::optional<bool> anyPathContains(const QString& needle) const;

    static bool pathsContain(const QByteArray& maps, const QString& needle);

private:
    QString m_mapsPath;
};
