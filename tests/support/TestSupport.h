#pragma once
// Helpers shared by the test programs. Test code only.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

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

// Writes one key of an INI file as the program reads it (UTF-8, "group/key");
// an invalid or null value removes the key.
void writeIniValue(const QString& file, const QString& key, const QVariant& value);

// Runs `openssl enc` with `args` on `input` and gives its output; `ok` is
// false when openssl is missing or fails (its error is logged). The tests'
// reference for AES: a second implementation, not ours.
QByteArray openssl(const QStringList& args, const QByteArray& input, bool* ok);

} // namespace TestSupport

// Catches every log line (after the handler that was there before saw it),
// from any thread.
namespace LogCatcher {
void install();
// Puts the handler that was there before back.
void uninstall();
// The lines caught so far; only while no other thread logs.
QStringList& lines();
// The lines caught so far, and forgets them.
QStringList take();
bool contains(const QString& text);
int count(const QString& text);
} // namespace LogCatcher
