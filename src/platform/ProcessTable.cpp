/*
 * Turns the text files under a root's proc folder into Process records, picks some by owner and
 * name, and ends chosen ones. processes() feeds each numeric folder to read(), which relies on the
 * static parsers; find() filters that snapshot. A pid may be reused after the snapshot, so
 * terminate() rereads each record through stillSame() while it waits. No state changes between
 * calls; the root is fixed at construction.
 */
#include "ProcessTable.h"

#include "ProcFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

ProcessTable::ProcessTable(const QString& root) : m_root(root) {}

// Arguments in cmdline are separated by NUL bytes: "/usr/bin/foo\0-v\0" is cut to "/usr/bin/foo",
// then to "foo". An empty cmdline, as kernel threads have, gives an empty name.
QString ProcessTable::argv0NameFrom(const QByteArray& cmdline)
{
    const int nul = cmdline.indexOf('\0');
    const QByteArray argv0 = nul < 0 ? cmdline : cmdline.left(nul);
    const int slash = argv0.lastIndexOf('/');
    return QString::fromLocal8Bit(slash < 0 ? argv0 : argv0.mid(slash + 1));
}

// The return value must be checked: without a "Uid" line the conversion fails and leaves *uid at
// 0, which is also root's id.
bool ProcessTable::uidFrom(const QByteArray& status, uint* uid)
{
    // "Uid:" real, effective, saved and file-system ids.
    const QList<QByteArray> ids = ProcFile::fieldValue(status, "Uid").simplified().split(' ');
    bool ok = false;
    *uid = ids.value(0).toUInt(&ok);
    return ok;
}

bool ProcessTable::statFrom(const QByteArray& stat, char* state, quint64* startTime)
{
    // "pid (comm) state ppid ..."; comm may itself hold blanks and ')', so
    // the fields are counted after the last ')'. starttime is field 22.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // After the last ')' the list starts at field 3, so field n sits at index n - 3: the state at
    // 0, starttime at 19. That is why at least 20 entries are needed.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20 || fields.at(0).size() != 1)
        return false;
    bool ok = false;
    *state = fields.at(0).at(0);
    *startTime = fields.at(19).toULongLong(&ok);
    return ok;
}

// The kernel cuts comm to 15 characters, so a longer program name can match only through the first
// argument.
bool ProcessTable::hasName(const Process& process, const QStringList& names)
{
    return names.contains(process.name) || names.contains(process.argv0Name);
}

// Fails when status or stat is gone or malformed; an empty comm or cmdline is accepted. On failure
// the record may be partly filled and must not be used.
bool ProcessTable::read(qint64 pid, Process* process) const
{
    const QString dir = ProcFile::join(m_root, QStringLiteral("proc/%1/").arg(pid));
    if (!uidFrom(ProcFile::read(dir + QStringLiteral("status"), 65536), &process->uid))
        return false;
    if (!statFrom(ProcFile::read(dir + QStringLiteral("stat"), 65536), &process->state, &process->startTime))
        return false;
    process->pid = pid;
    process->name = QString::fromLocal8Bit(ProcFile::read(dir + QStringLiteral("comm"), 256)).trimmed();
    process->argv0Name = argv0NameFrom(ProcFile::read(dir + QStringLiteral("cmdline"), 65536));
    return true;
}

QList<ProcessTable::Process> ProcessTable::processes() const
{
    QList<Process> result;
    const QStringList entries =
        QDir(ProcFile::join(m_root, QStringLiteral("proc"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        // Folders such as "sys" or "bus" fail the conversion and drop out here.
        const qint64 pid = entry.toLongLong(&ok);
        Process process;
        // A process may end between the listing and the reads; it is skipped.
        if (ok && pid > 0 && read(pid, &process) && process.state != 'Z' && process.state != 'X')
            result.append(process);
    }
    return result;
}

QList<ProcessTable::Process> ProcessTable::find(const QStringList& names, uint uid) const
{
    QList<Process> result;
    const QList<Process> all = processes();
    for (const Process& process : all) {
        if (process.uid == uid && hasName(process, names))
            result.append(process);
    }
    return result;
}

// An unreadable entry counts as ended. So does a zombie, which keeps its pid and start time until
// its parent collects it.
bool ProcessTable::stillSame(const Process& process) const
{
    Process now;
    return read(process.pid, &now) && now.startTime == process.startTime && now.state != 'Z'
        && now.state != 'X';
}

int ProcessTable::terminate(const QList<Process>& victims, int graceMs) const
{
    if (m_root != QLatin1String("/"))
        return victims.size(); // a fixture tree has no processes to signal
    QList<Process> pending;
    for (const Process& process : victims) {
        // The own process may be among the victims by name; it must live to finish the job.
        if (process.pid == qint64(::getpid()))
            continue;
        // Only processes that accepted the signal are waited for and counted.
        if (::kill(pid_t(process.pid), SIGTERM) == 0)
            pending.append(process);
    }
    QElapsedTimer clock;
    clock.start();
    while (!pending.isEmpty()) {
        // Runs backwards so that removing an entry does not shift those still to be checked.
        for (int i = pending.size() - 1; i >= 0; --i) {
            if (!stillSame(pending.at(i)))
                pending.removeAt(i);
        }
        // Checked after the sweep, so even a graceMs of 0 looks once before SIGKILL.
        if (pending.isEmpty() || clock.elapsed() >= graceMs)
            break;
        QThread::msleep(20);
    }
    for (const Process& process : qAsConst(pending))
        ::kill(pid_t(process.pid), SIGKILL);
    // SIGKILL cannot be ignored; a process in uninterruptible sleep still
    // counts as alive until it wakes.
    int alive = 0;
    for (const Process& process : qAsConst(pending)) {
        // Gives the kernel time to end the process; three pending ones add at least 60 ms.
        QThread::msleep(20);
        if (stillSame(process))
            ++alive;
    }
    return alive;
}
