#include "KeybroadManage.h"

#include "KeybroadMapWriter.h"
#include "KeyMap.h"
#include "KeyMapLog.h"
#include "SettingConfig.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {
// The file holds one line per game; anything this big is not it.
constexpr qint64 kMaxChoiceFileBytes = 1024 * 1024;
} // namespace

KeybroadManage::KeybroadManage(QObject* parent)
    : QObject(parent)
{
}

KeybroadManage::~KeybroadManage()
{
    if (!mThread)
        return;
    // The last choices reach the file before the thread ends.
    flush();
    mThread->quit();
    mThread->wait();
    delete mWorker;
    delete mThread;
}

QString KeybroadManage::choiceKey(const QString& packageName)
{
    return SettingConfig::getInstance()->isScreenExpanding ? packageName + QStringLiteral("/large") : packageName;
}

QString KeybroadManage::filePath()
{
    return KeyMap::getUserKeyMapPath(QString()) + QStringLiteral("keybroadmap");
}

void KeybroadManage::initThread()
{
    if (!mThread) {
        mThread = new QThread;
        mThread->setObjectName(QStringLiteral("keybroadmap"));
        mWorker = new KeybroadMapWriter;
        mWorker->moveToThread(mThread);
        connect(this, &KeybroadManage::saveKeybroadMapThread, mWorker, &KeybroadMapWriter::save,
                Qt::QueuedConnection);
        mThread->start();
    }
    // A save still on its way would otherwise be overtaken by this read and
    // the choice it carries lost.
    flush();
    loadFromFile();
}

void KeybroadManage::flush()
{
    if (!mWorker)
        return;
    // The writer's queue runs in order: once this empty call has run there,
    // every save asked for before it is written.
    QMetaObject::invokeMethod(mWorker, [] {}, Qt::BlockingQueuedConnection);
}

void KeybroadManage::loadFromFile()
{
    mKeybroadMap.clear();
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcKeyMap) << "loadKeybroadMap keybroadmap file does not exits";
        return;
    }
    if (file.size() > kMaxChoiceFileBytes) {
        qCWarning(lcKeyMap) << "loadKeybroadMap keybroadmap too large, ignored:" << file.size();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return;
    const QJsonObject object = doc.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        mKeybroadMap.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
}

void KeybroadManage::saveToFile()
{
    if (!mWorker)
        return;
    emit saveKeybroadMapThread(mKeybroadMap, filePath());
}

QString KeybroadManage::getSelectedName(QString packageName)
{
    return mKeybroadMap.value(choiceKey(packageName));
}

bool KeybroadManage::contains(QString packageName)
{
    return mKeybroadMap.contains(choiceKey(packageName));
}

void KeybroadManage::setSelectedName(QString packageName, QString name)
{
    mKeybroadMap.insert(choiceKey(packageName), name);
    saveToFile();
}

void KeybroadManage::removeSelected(QString packageName)
{
    mKeybroadMap.remove(choiceKey(packageName));
    saveToFile();
}
