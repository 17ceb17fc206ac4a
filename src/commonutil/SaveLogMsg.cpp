/*
 * Brings log text from several threads into one append-only file. postMsg emits a signal whose
 * connection queues the text when the caller is on another thread than the writer. The queued path
 * and direct callers meet in writeNow, whose mutex covers both the opening of the file and the
 * write. The file is opened by the first message, and a failed opening is tried again by the next.
 */
#include "SaveLogMsg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

SaveLogMsg::SaveLogMsg()
{
    // The automatic connection picks direct or queued delivery at each emit, so moving the object
    // to its thread after construction still works.
    connect(this, &SaveLogMsg::sendMsg, this, &SaveLogMsg::saveMsgLog);
}

SaveLogMsg::~SaveLogMsg()
{
    delete file;
}

void SaveLogMsg::postMsg(QString msg)
{
    emit sendMsg(msg);
}

void SaveLogMsg::saveMsgLog(QString msg)
{
    writeNow(msg);
}

void SaveLogMsg::writeNow(const QString& msg)
{
    std::lock_guard<std::mutex> locker(m_writeLock);
    if (!opened)
        openLogFile();
    if (!file || !opened)
        return; // dropped; the next message tries again
    // Encoded here rather than through the locale's codec: under LANG=C the
    // locale codec would turn every non-Latin-1 character into "?".
    const QByteArray bytes =
        formatLine(QDateTime::currentDateTime(), QCoreApplication::applicationPid(), msg).toUtf8();
    file->write(bytes);
    // Hands Qt's buffer to the system, so the line survives an abrupt end of the process.
    file->flush();
}

QString SaveLogMsg::formatLine(const QDateTime& time, qint64 pid, const QString& msg)
{
    return time.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz")) + QLatin1Char(' ') + QString::number(pid)
        + QLatin1Char(' ') + msg + QLatin1Char('\n');
}

QString SaveLogMsg::versionPart(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return QString();
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

QString SaveLogMsg::logFileName(const QDateTime& time, const QString& version)
{
    return time.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) + QLatin1Char('_') + versionPart(version)
        + QStringLiteral("-log.txt");
}

QString SaveLogMsg::logDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/logs");
}

void SaveLogMsg::openLogFile()
{
    const QString dir = logDir();
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        return;
    // Created once and kept after a failed opening, so retries use the same name.
    if (!file) {
        const QString name = logFileName(QDateTime::currentDateTime(), QCoreApplication::applicationVersion());
        file = new QFile(dir + QDir::separator() + name);
    }
    // Create a new file owner-only; an existing file keeps its mode and is
    // continued, not replaced.
    const QByteArray path = QFile::encodeName(file->fileName());
    // Serves only to create the file with mode 0600; the descriptor is closed at once and QFile
    // opens the file again below.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    opened = file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text);
}
