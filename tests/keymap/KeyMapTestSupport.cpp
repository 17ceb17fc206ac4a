/*
 * Sets up and observes key-map tests: writes tool settings, runs openssl, reads a directory tree
 * into a map and captures Qt messages. The MessageLog objects share one list, one saved handler
 * and one depth counter, all guarded by a mutex because messages can come from several threads.
 */
#include "KeyMapTestSupport.h"

#include "SettingConfig.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSettings>

namespace KeyMapTestSupport {

void setToolSetting(const QString& name, const QString& value)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + QStringLiteral("/config.ini"),
                               QStringLiteral("common/") + name, value);
}

QByteArray openssl(bool decrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input, bool* ok)
{
    QStringList args{QStringLiteral("-aes-128-cbc"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()),
                     QStringLiteral("-iv"), QString::fromLatin1(iv.toHex())};
    if (decrypt)
        args << QStringLiteral("-d");
    return TestSupport::openssl(args, input, ok);
}

QMap<QString, QByteArray> snapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // An unreadable file keeps an entry under its path, so it still shows up when snapshots
        // are compared.
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

namespace {
QMutex gLock;
QStringList gLines;
QtMessageHandler gPrevious = nullptr;
int gDepth = 0;

void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker locker(&gLock);
    // The text is not passed on to the previous handler, so messages stay out of the normal output
    // while a log lives.
    gLines << text;
}
} // namespace

MessageLog::MessageLog()
{
    QMutexLocker locker(&gLock);
    // Only the outermost log saves the handler; a nested one would save collect itself, and the
    // last destructor would then leave it installed.
    if (gDepth++ == 0)
        gPrevious = qInstallMessageHandler(collect);
    gLines.clear();
}

MessageLog::~MessageLog()
{
    QMutexLocker locker(&gLock);
    if (--gDepth == 0)
        qInstallMessageHandler(gPrevious);
}

QStringList MessageLog::lines() const
{
    QMutexLocker locker(&gLock);
    return gLines;
}

bool MessageLog::contains(const QString& text) const
{
    // Takes no lock here: count() locks the mutex, which is not recursive.
    return count(text) > 0;
}

int MessageLog::count(const QString& text) const
{
    QMutexLocker locker(&gLock);
    int n = 0;
    for (const QString& line : qAsConst(gLines))
        n += line.contains(text) ? 1 : 0;
    return n;
}

void MessageLog::clear()
{
    QMutexLocker locker(&gLock);
    gLines.clear();
}

} // namespace KeyMapTestSupport
