#pragma once
// Keeps a second copy of the program from running beside the first: a lock
// file in the user's runtime folder holding a POSIX record lock (fcntl
// F_SETLK) on its whole length. The kernel drops the lock the moment its
// owner ends, however it ends (a crash, kill -9), so a lock left behind is
// stale by nature and never keeps the program from starting; taking it is
// one atomic call, so of two starts at the same moment exactly one wins.
//
// A record lock, not Qt's QLockFile: QLockFile can only clear a stale lock
// through flock(), and an flock is shared by every process that inherited
// the file descriptor. A child forked for a bridge command that never got to
// exec (its parent killed in that instant) waits for ever with that
// descriptor, and every later start would be turned away. Record locks are
// never inherited by forked children.
//
// Thread: the thread that made it (main, before the application object).
// Ownership: owns the lock file's descriptor; the lock is released by
// release() or the destructor, and by the kernel when the process dies. The
// file itself stays (removing it would race with a start that opened it).

#include <QString>

class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& lockPath = defaultLockPath());
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    enum class Result {
        Acquired,    // this process holds the lock (also when it already did)
        HeldByOther, // another live copy holds it
        Unavailable, // the lock file cannot be made (folder missing or read-only)
    };
    Result tryAcquire();
    void release();
    bool isHeld() const { return m_fd >= 0; }
    QString lockPath() const { return m_path; }

    // <runtime folder>/qvx.lock ($XDG_RUNTIME_DIR, else Qt's per-user fallback).
    static QString defaultLockPath();

private:
    QString m_path;
    int m_fd = -1;
};
