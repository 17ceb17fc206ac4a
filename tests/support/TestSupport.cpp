#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    for (int i = 0; i < 300 && !server->hasPendingConnections(); ++i)
        QTest::qWait(10);
    return server->hasPendingConnections();
}

} // namespace TestSupport
