#include "FileControll.h"
#include "SessionLog.h"

#include <QDebug>

FileControll::FileControll(QObject* parent) : QObject(parent)
{
    // So the result can be queued and watched like any other argument.
    qRegisterMetaType<FileControll::FILE_HANDLER_RESULT>();
}

FileControll::~FileControll() = default;

QString FileControll::failureText(const QString& errorOutput, const QString& processError)
{
    QString text = errorOutput.trimmed();
    if (text.isEmpty())
        text = processError.trimmed();
    if (text.size() > kMaxFailureTextLength)
        text = text.left(kMaxFailureTextLength) + QStringLiteral("...");
    return text;
}

QdbProcess* FileControll::newProcess(bool isApk)
{
    // Owned by no one: a transfer goes on when its session ends, and the
    // process deletes itself once it has ended, whoever still listens.
    auto* process = new QdbProcess(nullptr);
    connect(process, &QdbProcess::adbProcessResult, process, [process](QdbProcess::ADB_EXEC_RESULT result) {
        if (result != QdbProcess::AER_STARTED)
            process->deleteLater();
    });
    connect(process, &QdbProcess::adbProcessResult, this, [this, process, isApk](QdbProcess::ADB_EXEC_RESULT result) {
        if (result == QdbProcess::AER_STARTED)
            return;
        // One report per request, whatever the process says afterwards.
        process->disconnect(this);
        if (result == QdbProcess::AER_SUCCESS) {
            emit fileHandlerResult(FHR_SUCCESS, isApk, QString());
            return;
        }
        emit fileHandlerResult(FHR_FAILURE, isApk, failureText(process->errorOutput(), process->errorString()));
    });
    return process;
}

void FileControll::onPushFileRequest(QString serial, QString file, QString devicePath)
{
    // The bridge gets the names as separate arguments, never through a shell.
    newProcess(false)->push(serial, file, devicePath);
}

void FileControll::onInstallApkRequest(QString serial, QString apkFile)
{
    newProcess(true)->install(serial, apkFile);
}
