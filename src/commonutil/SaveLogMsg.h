#pragma once
// The program's log writer: one UTF-8 text file per run in <AppData>/logs,
// one line per message ("yyyy-MM-dd-hh-mm-ss-zzz <pid> <text>"), flushed at
// once. The file is named by the local time at which the writer first found
// or created the folder: "yyyy-MM-dd-hh-mm-ss_<v1.v2.v3>-log.txt".
//
// Thread: lives in its own "saveLog" thread (see LogHandler). postMsg() may be
// called from any thread and only queues the text; saveMsgLog() runs in the
// writer's thread. writeNow() writes synchronously from the calling thread
// (for fatal messages, which end the process right after the handler).
// Ownership: the writer owns its QFile. The file is created owner-only (0600)
// because it holds text that came from the phone.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <mutex>

class QFile;

class SaveLogMsg : public QObject
{
    Q_OBJECT
public:
    SaveLogMsg();
    ~SaveLogMsg() override;

    // Hands one message text to the writer's thread.
    void postMsg(QString msg);
    // Writes one line now, from the calling thread.
    void writeNow(const QString& msg);

    // One line of the file, line feed included.
    static QString formatLine(const QDateTime& time, qint64 pid, const QString& msg);
    // The application version cut to its first three "."-separated parts,
    // or "" when it has fewer (empty parts count).
    static QString versionPart(const QString& version);
    static QString logFileName(const QDateTime& time, const QString& version);
    // <AppData>/logs
    static QString logDir();

signals:
    void sendMsg(QString msg);

public slots:
    void saveMsgLog(QString msg);

private:
    void openLogFile();

    QFile* file = nullptr;
    bool opened = false;
    std::mutex m_writeLock; // saveMsgLog against a synchronous writeNow
};
