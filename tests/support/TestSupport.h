#pragma once
// Helpers shared by the test programs. Test code only.

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace TestSupport {

// Reads a whole file; empty when it cannot be opened.
QByteArray readFile(const QString& path);

// Writes a whole file, creating its folder; false when it cannot.
bool writeFile(const QString& path, const QByteArray& data);

// The folder of the test's sources, for fixtures committed beside it.
QString sourceDir();

// A port on 127.0.0.1 that was free a moment ago, for tests that must not
// take the program's fixed port (other programs on the machine may hold it).
quint16 freeLocalPort();

// Makes `server` listen on a free loopback port and connects `phone` to it;
// true once the server holds the pending connection, which the caller takes
// with nextPendingConnection() and hands to the code under test.
bool connectLoopback(std::unique_ptr<QTcpServer>& server, std::unique_ptr<QTcpSocket>& phone);

} // namespace TestSupport
