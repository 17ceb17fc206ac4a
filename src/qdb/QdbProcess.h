#pragma once
// Runs one command of the device-bridge tool at a time as a child process and
// reports its outcome through adbProcessResult. The arguments always go to
// the executable as a list (never through a shell). What the tool writes is
// kept as it arrives and decoded when read, so output split across pipe
// reads loses nothing.
//
// Thread: GUI thread only (QProcess delivers its signals there); the
// process-wide bridge path is resolved there without a lock.
// Ownership: an ordinary QObject; destroying it while a command runs kills
// the child, and nothing is reported then.
//
// Reports per command: AER_STARTED first, then exactly one final result
// (AER_PROCESS_ERROR, AER_SUCCESS or AER_FAILED), or AER_NOT_STARTABLE
// alone. A crash (including a kill) is AER_FAILED. A command issued while the previous one
// still runs is not started and reports nothing; callers check isRunning().

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class QdbProcess : public QProcess
{
    Q_OBJECT
public:
    enum ADB_EXEC_RESULT {
        AER_STARTED = 0,        // under way; a later value follows
        AER_PROCESS_ERROR = 1,  // a process error other than a failed start
        AER_SUCCESS = 2,        // exit code 0, normal exit: the only success
        AER_FAILED = 3,         // non-zero exit code or crash exit
        AER_NOT_STARTABLE = 4,  // the executable could not be started
    };
    Q_ENUM(ADB_EXEC_RESULT)

    explicit QdbProcess(QObject* parent = nullptr);
    ~QdbProcess() override;

    // Clears both texts and starts the bridge with "-s serial" (only when
    // serial is not empty) followed by args. Returns at once.
    void runCommand(const QString& serial, const QStringList& args);

    void forward(const QString& serial, quint16 localPort, const QString& deviceSocketName);
    void removeForward(const QString& serial, quint16 localPort);
    void reverse(const QString& serial, const QString& deviceSocketName, quint16 localPort);
    void removeReverse(const QString& serial, const QString& deviceSocketName);
    void push(const QString& serial, const QString& localFile, const QString& devicePath);
    void install(const QString& serial, const QString& localFile);

    // Serials the finished "devices" command listed as ready, in output order.
    QStringList parseDeviceSerials() const;
    // Standard error of the current or last command, trimmed.
    QString errorOutput() const;
    bool isRunning() const;
    // Set while the tool's standard error says its server is starting.
    bool isStarting() const { return m_isStarting; }

    // The serial lines of a "devices" listing: a line of exactly two
    // tab-separated fields whose second is "device" gives its first.
    static QStringList parseDeviceSerials(const QString& devicesOutput);
    // The executable every bridge command of this process runs; resolved by
    // the first command and then kept.
    static QString adbPath();

signals:
    void adbProcessResult(QdbProcess::ADB_EXEC_RESULT processResult);

private:
    void initSignals();
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onErrorOccurred(QProcess::ProcessError error);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();
    void onStarted();
    void reportFinal(ADB_EXEC_RESULT result);
    QString standardOutputText() const;

    bool m_isStarting = false;
    QByteArray m_standardOutput;  // raw bytes of the current command
    QByteArray m_errorOutput;     // raw bytes of the current command
    bool m_finalReported = false; // the current command has had its final result
};
