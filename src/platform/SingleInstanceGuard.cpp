#include "SingleInstanceGuard.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

SingleInstanceGuard::SingleInstanceGuard(const QString& lockPath) : m_path(lockPath) {}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

QString SingleInstanceGuard::defaultLockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/qvx.lock");
}

SingleInstanceGuard::Result SingleInstanceGuard::tryAcquire()
{
    if (isHeld())
        return Result::Acquired;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Close-on-exec: a bridge command started later must not keep the file
    // open (record locks are not inherited anyway).
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Unavailable;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0; // to the end, however long the file grows
    if (::fcntl(fd, F_SETLK, &whole) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EACCES || error == EAGAIN ? Result::HeldByOther : Result::Unavailable;
    }
    // The owner's pid, for a person who looks; nothing reads it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    m_fd = fd;
    return Result::Acquired;
}

void SingleInstanceGuard::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the record lock
        m_fd = -1;
    }
}
