#include "RecordFolder.h"

#include "SettingConfig.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent>

QString RecordFolder::resolve()
{
    SettingConfig* config = SettingConfig::getInstance();
    QString path = config->getRecordPath();
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/QVX");
        config->setRecordPath(path);
    }
    return path;
}

void RecordFolder::open()
{
    const QString path = resolve();
    (void)QtConcurrent::run([path] {
        // A slow or network file system keeps the window responsive.
        QDir().mkpath(path);
        const QUrl url = QUrl::fromLocalFile(path);
        // The desktop services (and a test's URL handler) belong to the GUI
        // thread.
        QMetaObject::invokeMethod(qApp, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
    });
}
