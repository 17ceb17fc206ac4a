#pragma once
// Installed memory of a Linux system: MemTotal of /proc/meminfo, or sysinfo(2)
// when that file cannot be read on the running system.
// Thread: any. Root "/" reads the running system; tests use a fixture tree.

#include <QByteArray>
#include <QString>

class LinuxMemInfo
{
public:
    explicit LinuxMemInfo(const QString& root = QStringLiteral("/"));

    // Total usable memory in bytes; 0 when unknown.
    qint64 totalBytes() const;

    // MemTotal in kB from the text of /proc/meminfo; -1 when absent.
    static qint64 memTotalKiBFrom(const QByteArray& meminfo);

private:
    QString m_root;
};
