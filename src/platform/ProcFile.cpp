/*
 * Small helpers for reading kernel text files and taking "key: value" lines apart. Failure to open
 * gives an empty result, not an error, so callers treat a missing file like an empty one.
 */
#include "ProcFile.h"

#include <QFile>

namespace ProcFile {

QByteArray read(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // readAll() would trust size(), which is 0 for most of /proc.
    QByteArray data;
    char chunk[16384];
    while (data.size() < maxBytes) {
        // The request shrinks near the limit, so the result never exceeds maxBytes; longer content
        // is cut off silently.
        const qint64 n = file.read(chunk, qMin<qint64>(sizeof chunk, maxBytes - data.size()));
        if (n <= 0)
            break;
        data.append(chunk, int(n));
    }
    return data;
}

bool readable(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QString join(const QString& root, const QString& relative)
{
    QString base = root;
    // Root "/" shrinks to "", so joining it with "proc/meminfo" gives "/proc/meminfo" with a
    // single slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString rest = relative;
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return base + QLatin1Char('/') + rest;
}

bool splitField(const QByteArray& line, QByteArray* key, QByteArray* value)
{
    // Only the first colon separates, so a value may contain more of them.
    const int colon = line.indexOf(':');
    if (colon < 0)
        return false;
    *key = line.left(colon).trimmed();
    *value = line.mid(colon + 1).trimmed();
    return true;
}

QByteArray fieldValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& line : text.split('\n')) {
        QByteArray lineKey, value;
        // A key with an empty value returns empty but not null; null means the key is absent,
        // which memTotalKiBFrom() tests for.
        if (splitField(line, &lineKey, &value) && lineKey == key)
            return value.isNull() ? QByteArray("") : value;
    }
    return QByteArray();
}

} // namespace ProcFile
