#pragma once
// The processes of a Linux system, read from /proc/<pid>/{comm,cmdline,
// status,stat}, and the ending of a chosen few of them.
// Thread: any. Root "/" reads the running system (the only root for which
// terminate() sends signals); tests may read a fixture tree.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ProcessTable
{
public:
    struct Process
    {
        qint64 pid = 0;
        uint uid = 0;            // real user id
        QString name;            // /proc/<pid>/comm
        QString argv0Name;       // file name of the first argument
        quint64 startTime = 0;   // clock ticks after boot; tells a reused pid apart
        char state = '?';
    };

    explicit ProcessTable(const QString& root = QStringLiteral("/"));

    // Live processes (zombies left out).
    QList<Process> processes() const;
    // Live processes of the user whose name (comm, or the file name of the
    // first argument) is exactly one of names.
    QList<Process> find(const QStringList& names, uint uid) const;

    // SIGTERM to each, then SIGKILL to those still running (same pid and
    // start time) after graceMs. Returns the number still alive at the end.
    int terminate(const QList<Process>& victims, int graceMs) const;

    // Pure parsers.
    static bool hasName(const Process& process, const QStringList& names);
    static QString argv0NameFrom(const QByteArray& cmdline);
    static bool uidFrom(const QByteArray& status, uint* uid);
    static bool statFrom(const QByteArray& stat, char* state, quint64* startTime);

private:
    bool read(qint64 pid, Process* process) const;
    bool stillSame(const Process& process) const;
    QString m_root;
};
