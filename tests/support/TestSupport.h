#pragma once
// Helpers shared by the test programs. Test code only.

#include <QByteArray>
#include <QString>

namespace TestSupport {

// Reads a whole file; empty when it cannot be opened.
QByteArray readFile(const QString& path);

// Writes a whole file, creating its folder; false when it cannot.
bool writeFile(const QString& path, const QByteArray& data);

// The folder of the test's sources, for fixtures committed beside it.
QString sourceDir();

} // namespace TestSupport
