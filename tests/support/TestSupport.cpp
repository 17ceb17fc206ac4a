/*
 * Gives tests file access, loopback sockets, INI writes, an openssl run and a log catcher. Only
 * the log catcher keeps state: install() hooks catchMessage() into Qt's logging, which adds each
 * line to a shared list and passes it on to the earlier handler. take() and count() read that list
 * under the same lock, until uninstall() puts the earlier handler back.
 */
#include "TestSupport.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace TestSupport {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("QVX_TEST_SOURCE_DIR"));
}

quint16 freeLocalPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes on return, which frees the port for the
    // caller.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool connectLoopback(std::unique_ptr<QTcpServer>& server, std::unique_ptr<QTcpSocket>& phone)
{
    server.reset(new QTcpServer);
    if (!server->listen(QHostAddress::LocalHost, 0))
        return false;
    phone.reset(new QTcpSocket);
    phone->connectToHost(QHostAddress::LocalHost, server->serverPort());
    if (!phone->waitForConnected(3000))
        return false;
    // The client can be connected before this side's event loop has noticed, so it gets up to 300
    // turns of 10 ms.
    for (int i = 0; i < 300 && !server->hasPendingConnections(); ++i)
        QTest::qWait(10);
    return server->hasPendingConnections();
}

} // namespace TestSupport

void TestSupport::writeIniValue(const QString& file, const QString& key, const QVariant& value)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // A null QString still makes a valid QVariant, so it needs its own test. An empty string that
    // isn't null is stored.
    if (!value.isValid() || (value.type() == QVariant::String && value.toString().isNull()))
        ini.remove(key);
    else
        ini.setValue(key, value);
    ini.sync();
}

QByteArray TestSupport::openssl(const QStringList& args, const QByteArray& input, bool* ok)
{
    QProcess proc;
    proc.start(QStringLiteral("openssl"), QStringList{QStringLiteral("enc")} + args);
    *ok = proc.waitForStarted(10000);
    if (!*ok)
        return QByteArray();
    proc.write(input);
    // openssl reads to the end of its input and would otherwise wait until the timeout.
    proc.closeWriteChannel();
    *ok = proc.waitForFinished(30000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    if (!*ok)
        qWarning() << "openssl failed:" << proc.readAllStandardError();
    return proc.readAllStandardOutput();
}

namespace {
QtMessageHandler g_previousHandler = nullptr;
bool g_catching = false;
QMutex g_logLock;

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        // The lock ends before the earlier handler runs, so other threads don't wait for its
        // output.
        QMutexLocker locker(&g_logLock);
        LogCatcher::lines() << text;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}
} // namespace

// Takes no lock itself: take() and count() already hold g_logLock, which can't be locked twice by
// one thread.
QStringList& LogCatcher::lines()
{
    static QStringList list;
    return list;
}

void LogCatcher::install()
{
    // A second install would store catchMessage() as its own predecessor, and each message would
    // then call it without end.
    if (g_catching)
        return;
    g_previousHandler = qInstallMessageHandler(catchMessage);
    g_catching = true;
}

void LogCatcher::uninstall()
{
    if (!g_catching)
        return;
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    g_catching = false;
}

QStringList LogCatcher::take()
{
    QMutexLocker locker(&g_logLock);
    QStringList out;
    out.swap(lines());
    return out;
}

bool LogCatcher::contains(const QString& text)
{
    return count(text) > 0;
}

// Counts lines, so two hits in one line are one.
int LogCatcher::count(const QString& text)
{
    QMutexLocker locker(&g_logLock);
    int n = 0;
    for (const QString& line : lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}
