#pragma once
// Helpers of the key-mapping tests. Test code only.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace KeyMapTestSupport {

// Writes (or, for a null value, removes) a key of config.ini's "common" group.
void setToolSetting(const QString& name, const QString& value);

// openssl enc -aes-128-cbc with the given key and vector (raw bytes);
// decrypt: -d. *ok false when openssl did not run cleanly.
QByteArray openssl(bool decrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input, bool* ok);

// Every file below root with its content, for "nothing else was touched".
QMap<QString, QByteArray> snapshot(const QString& root);

// Collects the messages of the program while it lives.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    QStringList lines() const;
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    void clear();
};

} // namespace KeyMapTestSupport
