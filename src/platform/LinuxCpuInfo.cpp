/*
 * Answers each question from kernel text files, with static parsers doing the work on bytes and
 * the const methods choosing the file. The two counts prefer sysfs and turn to /proc/cpuinfo when
 * sysfs gives nothing usable. Files are read anew on each call, so results follow processors going
 * on or offline.
 */
#include "LinuxCpuInfo.h"

#include "ProcFile.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

LinuxCpuInfo::LinuxCpuInfo(const QString& root) : m_root(root) {}

QString LinuxCpuInfo::path(const char* relative) const
{
    return ProcFile::join(m_root, QString::fromLatin1(relative));
}

QString LinuxCpuInfo::modelNameFrom(const QByteArray& cpuinfo)
{
    // x86 and most others give "model name"; older ARM kernels only
    // "Hardware" or "Processor" (capitalised, unlike the numeric "processor").
    static const char* const keys[] = {"model name", "Hardware", "Processor"};
    const QList<QByteArray> lines = cpuinfo.split('\n');
    // Keys form the outer loop, so preference beats position: a "Hardware" line at the top loses
    // to a "model name" further down.
    for (const char* wanted : keys) {
        for (const QByteArray& line : lines) {
            QByteArray key, value;
            if (ProcFile::splitField(line, &key, &value) && key == wanted && !value.isEmpty())
                return QString::fromUtf8(value);
        }
    }
    return QString();
}

int LinuxCpuInfo::countCpuList(const QByteArray& list)
{
    const QByteArray text = list.trimmed();
    if (text.isEmpty())
        return -1;
    // For "0-3,6,8-9" the pieces add 4, 1 and 2, giving 7.
    int count = 0;
    for (const QByteArray& piece : text.split(',')) {
        const int dash = piece.indexOf('-');
        bool ok1 = false, ok2 = true;
        const int first = (dash < 0 ? piece : piece.left(dash)).toInt(&ok1);
        const int last = dash < 0 ? first : piece.mid(dash + 1).toInt(&ok2);
        // One bad piece rejects the whole list instead of giving a partial count, and
        // logicalProcessors() then falls back.
        if (!ok1 || !ok2 || first < 0 || last < first)
            return -1;
        count += last - first + 1;
    }
    return count;
}

int LinuxCpuInfo::physicalCoresFrom(const QByteArray& cpuinfo)
{
    // Sum of "cpu cores" over the distinct "physical id" values.
    QMap<QByteArray, int> coresPerPackage;
    QByteArray package = "0";
    int cores = -1;
    // Ends one processor's block. Every block of a package repeats the same core total, so
    // insert() overwrites instead of adding: 16 blocks of one package with "cpu cores" 8 give 8. A
    // block without that field adds nothing, and one without "physical id" counts as package "0".
    const auto flush = [&] {
        if (cores > 0)
            coresPerPackage.insert(package, cores);
        package = "0";
        cores = -1;
    };
    for (const QByteArray& line : cpuinfo.split('\n')) {
        QByteArray key, value;
        if (line.trimmed().isEmpty()) {
            flush();
        } else if (ProcFile::splitField(line, &key, &value)) {
            if (key == "physical id")
                package = value;
            else if (key == "cpu cores")
                cores = value.toInt();
        }
    }
    // The text may end without a blank line, which would lose the last block. After a blank line
    // this call does nothing.
    flush();
    int total = 0;
    for (int n : qAsConst(coresPerPackage))
        total += n;
    return total;
}

int LinuxCpuInfo::logicalProcessorsFrom(const QByteArray& cpuinfo)
{
    int count = 0;
    for (const QByteArray& line : cpuinfo.split('\n')) {
        QByteArray key, value;
        if (ProcFile::splitField(line, &key, &value) && key == "processor")
            ++count;
    }
    return count;
}

QString LinuxCpuInfo::modelName() const
{
    return modelNameFrom(ProcFile::read(path("proc/cpuinfo")));
}

int LinuxCpuInfo::physicalCores() const
{
    const QDir cpuDir(path("sys/devices/system/cpu"));
    // Core ids may repeat across packages, so the package is part of the key. Threads of one core
    // share a pair: 8 processors with two threads per core leave 4 entries.
    QSet<QPair<QByteArray, QByteArray>> cores;
    // The digit in the pattern keeps out neighbours such as "cpufreq" and "cpuidle".
    const QStringList entries =
        cpuDir.entryList(QStringList() << QStringLiteral("cpu[0-9]*"), QDir::Dirs);
    for (const QString& cpu : entries) {
        const QString topology = cpuDir.filePath(cpu + QStringLiteral("/topology/"));
        const QByteArray package = ProcFile::read(topology + QStringLiteral("physical_package_id")).trimmed();
        const QByteArray core = ProcFile::read(topology + QStringLiteral("core_id")).trimmed();
        // An offline processor has no topology; it does not count.
        if (!package.isEmpty() && !core.isEmpty())
            cores.insert(qMakePair(package, core));
    }
    if (!cores.isEmpty())
        return cores.size();
    return physicalCoresFrom(ProcFile::read(path("proc/cpuinfo")));
}

int LinuxCpuInfo::logicalProcessors() const
{
    // The same list sysconf(_SC_NPROCESSORS_ONLN) reads.
    const int online = countCpuList(ProcFile::read(path("sys/devices/system/cpu/online")));
    // A missing or malformed list gives -1 and leads to the fallback.
    if (online > 0)
        return online;
    return logicalProcessorsFrom(ProcFile::read(path("proc/cpuinfo")));
}
