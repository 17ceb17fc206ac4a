#pragma once
// Processor facts of a Linux system, read from /proc/cpuinfo and the cpu
// topology under /sys/devices/system/cpu. Runs no external command, so it
// answers at once.
// Thread: any; keeps nothing but the root folder. Root "/" reads the running
// system; tests point it at a fixture tree.

#include <QByteArray>
#include <QString>

class LinuxCpuInfo
{
public:
    explicit LinuxCpuInfo(const QString& root = QStringLiteral("/"));

    // The processor's name ("" when none is given).
    QString modelName() const;
    // Distinct (physical_package_id, core_id) pairs of the online processors;
    // falls back to "cpu cores" x packages of /proc/cpuinfo; 0 when unknown.
    int physicalCores() const;
    // The online processors; falls back to the "processor" lines of
    // /proc/cpuinfo; 0 when unknown.
    int logicalProcessors() const;

    // Pure parsers.
    static QString modelNameFrom(const QByteArray& cpuinfo);
    // Number of processors in a kernel cpu list such as "0-3,6,8-9"; -1 when
    // the text is not such a list.
    static int countCpuList(const QByteArray& list);
    static int physicalCoresFrom(const QByteArray& cpuinfo);
    static int logicalProcessorsFrom(const QByteArray& cpuinfo);

private:
    QString path(const char* relative) const;
    QString m_root;
};
