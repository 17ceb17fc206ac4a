#pragma once
// Keeps a second copy of the program from running beside the first: a lock
// file in the user's runtime folder, taken with one atomic create. A lock
// whose owner is gone (a crash, kill -9, a reboot) counts as stale and is
// taken over, so nothing is ever locked out until a reboot; a live owner's
// lock never goes stale, however long it runs.
//
// Thread: the thread that made it (main, before the application object).
// Ownership: owns its lock file; the lock is released by release() or the
// destructor, and by the kernel when the process dies.

#include <QString>

#include <memory>

class QLockFile;

class SingleInstanceGuard
{
public:
    explicit SingleInstanceGuard(const QString& lockPath = defaultLockPath());
    ~SingleInstanceGuard();

    enum class Result {
        Acquired,    // this process holds the lock (also when it already did)
        HeldByOther, // another live copy holds it
        Unavailable, // the lock file cannot be made (folder missing or read-only)
    };
    Result tryAcquire();
    void release();
    bool isHeld() const;
    QString lockPath() const { return m_path; }

    // <runtime folder>/qvx.lock ($XDG_RUNTIME_DIR, else Qt's per-user fallback).
    static QString defaultLockPath();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
