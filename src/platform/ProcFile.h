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

// One "key: value" line of a /proc text (/proc/cpuinfo pads the key with
// tabs): both parts trimmed. False when the line has no colon.
bool splitField(const QByteArray& line, QByteArray* key, QByteArray* value);
// The value of the first line whose key is `key`; null when there is none.
QByteArray fieldValue(const QByteArray& text, const QByteArray& key);

} // namespace ProcFile
