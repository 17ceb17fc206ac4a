#pragma once
// Pushes a file dropped on the video window to the phone, or installs an
// APK on it, each with one run of the device bridge, and reports the
// outcome once per request. Several transfers may run at once, each in a
// process of its own.
//
// Thread: GUI. Ownership: a child of its Device; each bridge process is
// owned by no one, lives from the request until its final report and then
// deletes itself (a transfer goes on when its session ends; its outcome is
// then reported to no one).

#include "QdbProcess.h"

#include <QObject>
#include <QString>

class FileControll : public QObject
{
    Q_OBJECT
public:
    enum FILE_HANDLER_RESULT {
        FHR_RUNNING = 0, // never reported
        FHR_SUCCESS = 1,
        FHR_FAILURE = 2,
    };
    Q_ENUM(FILE_HANDLER_RESULT)

    explicit FileControll(QObject* parent = nullptr);
    ~FileControll() override;

    // The text of a failed bridge command for the user: its standard error,
    // or what went wrong with the process, cut to a readable length.
    static QString failureText(const QString& errorOutput, const QString& processError);
    static constexpr int kMaxFailureTextLength = 300;

signals:
    // One per request: success or failure, whether it was an install, and
    // on failure the bridge's message.
    void fileHandlerResult(FileControll::FILE_HANDLER_RESULT processResult, bool isApk, QString errorText);

public slots:
    void onPushFileRequest(QString serial, QString file, QString devicePath);
    void onInstallApkRequest(QString serial, QString apkFile);

private:
    QdbProcess* newProcess(bool isApk);
};
