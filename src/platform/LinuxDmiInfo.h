#pragma once
// The PC's maker and model version from /sys/class/dmi/id (world-readable
// files, unlike the serial numbers beside them).
// Thread: any. Root "/" reads the running system; tests use a fixture tree.

#include <QString>

class LinuxDmiInfo
{
public:
    explicit LinuxDmiInfo(const QString& root = QStringLiteral("/"));

    // sys_vendor + " " + product_version, trimmed; "" when neither exists.
    QString vendorAndVersion() const;

private:
    QString m_root;
};
