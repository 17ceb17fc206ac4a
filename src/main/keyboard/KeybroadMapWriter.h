#pragma once
// Writes the key-map choice file on the choice store's writer thread.
// Thread: lives on that thread; its slot runs there, queued. Ownership:
// made and deleted by KeybroadManage.

#include <QMap>
#include <QObject>
#include <QString>

class KeybroadMapWriter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The table as indented JSON (members in key order), written atomically;
    // the folder is made when missing. False when the file stayed as it was.
    static bool write(const QMap<QString, QString>& table, const QString& path);

public slots:
    void save(QMap<QString, QString> table, QString path);
};
