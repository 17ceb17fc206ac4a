/*
 * Takes the memory total from the meminfo text and asks the kernel directly only for root "/", so
 * a fixture tree never reports the host's memory.
 */
#include "LinuxMemInfo.h"

#include "ProcFile.h"

#include <sys/sysinfo.h>

LinuxMemInfo::LinuxMemInfo(const QString& root) : m_root(root) {}

qint64 LinuxMemInfo::memTotalKiBFrom(const QByteArray& meminfo)
{
    QByteArray value = ProcFile::fieldValue(meminfo, "MemTotal");
    if (value.isNull())
        return -1;
    // "16384 kB" becomes 16384, which totalBytes() multiplies by 1024.
    if (value.endsWith("kB"))
        value.chop(2);
    bool ok = false;
    const qint64 kib = value.trimmed().toLongLong(&ok);
    return ok && kib >= 0 ? kib : -1;
}

qint64 LinuxMemInfo::totalBytes() const
{
    const qint64 kib = memTotalKiBFrom(ProcFile::read(ProcFile::join(m_root, QStringLiteral("proc/meminfo"))));
    if (kib >= 0)
        return kib * 1024;
    if (m_root == QLatin1String("/")) {
        struct sysinfo info {};
        // totalram counts units of mem_unit bytes.
        if (sysinfo(&info) == 0)
            return qint64(info.totalram) * qint64(info.mem_unit);
    }
    return 0;
}
