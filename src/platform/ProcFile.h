#pragma once
// Small reads of /proc and /sys files, which report a size of 0 and must be
// read to their end. Thread: any. No state.

#include <QByteArray>
#include <QString>

namespace ProcFile {

// The whole file, at most maxBytes; empty when it cannot be read.
QByteArray read(const QString& path, qint64 maxBytes = 4 * 1024 * 1024);
// True when the file exists and can be opened for reading.
bool readable(const QString& path);
// root + "/" + relative with exactly one separator.
QString join(const QString& root, const QString& relative);

} // namespace ProcFile
