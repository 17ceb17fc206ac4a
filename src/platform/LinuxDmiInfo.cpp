/*
 * Joins two DMI text files into one label; an unreadable one counts as empty, and the outer trim
 * drops the space left over.
 */
#include "LinuxDmiInfo.h"

#include "ProcFile.h"

LinuxDmiInfo::LinuxDmiInfo(const QString& root) : m_root(root) {}

QString LinuxDmiInfo::vendorAndVersion() const
{
    const auto field = [this](const char* name) {
        return QString::fromUtf8(
            ProcFile::read(ProcFile::join(m_root, QStringLiteral("sys/class/dmi/id/") + QLatin1String(name)), 4096))
            .trimmed();
    };
    return (field("sys_vendor") + QLatin1Char(' ') + field("product_version")).trimmed();
}
