#include "KeybroadMapWriter.h"

#include "KeyMapLog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

bool KeybroadMapWriter::write(const QMap<QString, QString>& table, const QString& path)
{
    QJsonObject object;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray content = QJsonDocument(object).toJson();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written aside and renamed over the old file, so a crash or a full
    // disk never leaves a half-written file that loses every choice.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCDebug(lcKeyMap) << "saveKeybroadMap keybroadmap open failed" << file.errorString();
        return false;
    }
    return true;
}

void KeybroadMapWriter::save(QMap<QString, QString> table, QString path)
{
    if (write(table, path))
        qCDebug(lcKeyMap) << "saveKeybroadMap mKeybroadMap=" << table.size() << "choices";
}
