#pragma once
// The store of the key map chosen for each game: package name (with
// "/large" while the phone's screen-expanding mode is on) to key-map name,
// kept in memory and in the plain JSON file "keybroadmap" in the user
// key-map folder of the phone's current screen size.
//
// Thread: GUI for every call. Saves run on a writer thread of the store's
// own, each with a copy of the table and the file's path taken at the
// request, so no table is shared between threads and saves land in the
// order they were asked for. Ownership: owns the writer and its thread,
// which the destructor finishes (pending saves first) and joins.

#include "KeyMapChoiceStore.h"

#include <QMap>
#include <QObject>
#include <QString>

class KeybroadMapWriter;
class QThread;

class KeybroadManage : public QObject, public KeyMapChoiceStore
{
    Q_OBJECT
public:
    explicit KeybroadManage(QObject* parent = nullptr);
    ~KeybroadManage() override;

    // First call: starts the writer thread. Every call: waits for pending
    // saves, then reads the file of the current screen size.
    void initThread() override;
    QString getSelectedName(QString packageName) override;
    bool contains(QString packageName) override;
    void setSelectedName(QString packageName, QString name);
    void removeSelected(QString packageName);

    void loadFromFile();
    // Asks the writer to save the table as it is now (nothing before the
    // first initThread).
    void saveToFile();
    // Returns once every save asked for so far is written.
    void flush();

    // The choice key of a package under the current screen mode.
    static QString choiceKey(const QString& packageName);
    // "<user key-map root>/<w>_<h>/keybroadmap".
    static QString filePath();

signals:
    void saveKeybroadMapThread(QMap<QString, QString> table, QString path);

private:
    QMap<QString, QString> mKeybroadMap;
    KeybroadMapWriter* mWorker = nullptr;
    QThread* mThread = nullptr;
};
