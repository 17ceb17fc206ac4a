/*
 * Builds an argument list for each tool command, runs it as a child process and turns what
 * QProcess reports into one result signal. The named commands and direct callers meet in
 * runCommand, which clears the collected output, resolves the executable and starts it. From there
 * the slots connected in the constructor take over: they gather output while the child runs, and
 * the error and finish handlers both end in reportFinal, which lets one final result through. The
 * executable path is shared by all objects and fixed on first use.
 */
#include "QdbProcess.h"
#include "SessionLog.h"

#include "SettingConfig.h"
#include "ToolPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Shared by every QdbProcess of the process; empty until the first command.
QString g_adbPath;

bool isExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The file that was checked is the one that runs: QProcess would look a bare
// name up in PATH instead of the current folder.
QString absolutePath(const QString& path)
{
    // A relative path is resolved against the current folder at the first command; since the
    // result is kept, a later change of folder has no effect.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QdbProcess::QdbProcess(QObject* parent)
    : QProcess(parent)
{
    initSignals();
}

QdbProcess::~QdbProcess()
{
    if (state() != QProcess::NotRunning) {
        // close() waits for the child and would emit finished/errorOccurred
        // into an owner that is already half destroyed.
        blockSignals(true);
        close();
    }
}

void QdbProcess::initSignals()
{
    // Qt 5 also has a finished signal with the exit code alone, so the overload has to be named.
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &QdbProcess::onFinished);
    connect(this, &QProcess::errorOccurred, this, &QdbProcess::onErrorOccurred);
    connect(this, &QProcess::readyReadStandardError, this, &QdbProcess::onReadyReadStandardError);
    connect(this, &QProcess::readyReadStandardOutput, this, &QdbProcess::onReadyReadStandardOutput);
    connect(this, &QProcess::started, this, &QdbProcess::onStarted);
}

// The order is environment, then setting, then "qdb" beside the program. That last path is not
// checked for existence, so a missing file shows up as AER_NOT_STARTABLE. Later changes to the
// setting are not picked up.
QString QdbProcess::adbPath()
{
    if (g_adbPath.isEmpty()) {
        // Relative to the program's folder, and refused when others can
        // change it (see ToolPath).
        const QString fromEnv = ToolPath::fileFromEnvironment("QVX_ADB_PATH");
        if (!fromEnv.isEmpty()) {
            g_adbPath = fromEnv;
        } else {
            const QString fromSetting = SettingConfig::getInstance()->getAdbPath();
            g_adbPath = isExistingFile(fromSetting) ? absolutePath(fromSetting)
                                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/qdb");
        }
    }
    return g_adbPath;
}

void QdbProcess::runCommand(const QString& serial, const QStringList& args)
{
    m_standardOutput.clear();
    m_errorOutput.clear();

    QStringList argv;
    // The device choice is an option of the tool itself and must precede the subcommand: serial
    // "A1" with forward gives -s A1 forward tcp:5000 localabstract:name.
    if (!serial.isEmpty())
        argv << QStringLiteral("-s") << serial;
    argv << args;

    const QString program = adbPath();
    if (state() != QProcess::NotRunning) {
        qCWarning(lcSession).noquote() << "QdbProcess: previous command still running, not started:" << argv.join(' ');
        return;
    }
    // Reset only once the running check has passed: if the running command already reported a
    // process error, clearing the flag would let its finish report again. It must also precede
    // start(), which can itself lead to a final result.
    m_finalReported = false;
    start(program, argv, QIODevice::ReadWrite);
}

void QdbProcess::forward(const QString& serial, quint16 localPort, const QString& deviceSocketName)
{
    runCommand(serial, {QStringLiteral("forward"), QStringLiteral("tcp:%1").arg(localPort),
                        QStringLiteral("localabstract:%1").arg(deviceSocketName)});
}

void QdbProcess::removeForward(const QString& serial, quint16 localPort)
{
    runCommand(serial, {QStringLiteral("forward"), QStringLiteral("--remove"), QStringLiteral("tcp:%1").arg(localPort)});
}

// The device socket comes first and the local port second, the opposite order to forward.
void QdbProcess::reverse(const QString& serial, const QString& deviceSocketName, quint16 localPort)
{
    runCommand(serial, {QStringLiteral("reverse"), QStringLiteral("localabstract:%1").arg(deviceSocketName),
                        QStringLiteral("tcp:%1").arg(localPort)});
}

void QdbProcess::removeReverse(const QString& serial, const QString& deviceSocketName)
{
    runCommand(serial, {QStringLiteral("reverse"), QStringLiteral("--remove"),
                        QStringLiteral("localabstract:%1").arg(deviceSocketName)});
}

void QdbProcess::push(const QString& serial, const QString& localFile, const QString& devicePath)
{
    runCommand(serial, {QStringLiteral("push"), localFile, devicePath});
}

void QdbProcess::install(const QString& serial, const QString& localFile)
{
    runCommand(serial, {QStringLiteral("install"), QStringLiteral("-r"), localFile});
}

// For "List of devices attached", "A1\tdevice" and "B2\toffline" on three lines, the result is
// just A1: the heading has one field and B2 has another state.
QStringList QdbProcess::parseDeviceSerials(const QString& devicesOutput)
{
    // The "\r\n" form is consumed whole, as a leftover "\r" would make the second field differ
    // from "device".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n"));
    QStringList serials;
    const QStringList lines = devicesOutput.split(lineBreak, Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() == 2 && fields.at(1) == QLatin1String("device"))
            serials << fields.at(0);
    }
    return serials;
}

QStringList QdbProcess::parseDeviceSerials() const
{
    return parseDeviceSerials(standardOutputText());
}

QString QdbProcess::errorOutput() const
{
    return QString::fromUtf8(m_errorOutput).trimmed();
}

QString QdbProcess::standardOutputText() const
{
    return QString::fromUtf8(m_standardOutput).trimmed();
}

bool QdbProcess::isRunning() const
{
    return state() != QProcess::NotRunning;
}

void QdbProcess::onReadyReadStandardError()
{
    const QByteArray chunk = readAllStandardError();
    m_errorOutput += chunk;
    // A chunk with both words leaves the flag false, because "started" is tested last.
    if (chunk.contains("starting"))
        m_isStarting = true;
    if (chunk.contains("started"))
        m_isStarting = false;
    qCWarning(lcSessionVerbose).noquote() << QStringLiteral("AdbProcess::readyReadStandardError error:%1 isStarting = %2")
                                                 .arg(QString::fromUtf8(chunk).trimmed(),
                                                      m_isStarting ? QStringLiteral("true") : QStringLiteral("false"));
}

void QdbProcess::onReadyReadStandardOutput()
{
    const QByteArray chunk = readAllStandardOutput();
    m_standardOutput += chunk;
    qCDebug(lcSessionVerbose).noquote() << QStringLiteral("AdbProcess::out:%1").arg(QString::fromUtf8(chunk).trimmed());
}

void QdbProcess::onStarted()
{
    emit adbProcessResult(AER_STARTED);
}

void QdbProcess::onErrorOccurred(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        // No finished signal follows a failed start, so the result has to be reported here.
        reportFinal(AER_NOT_STARTABLE);
        break;
    case QProcess::Crashed:
        // finished() follows with a crash exit and reports the one result.
        break;
    default:
        // The child may still be running after such an error; its later finish is then swallowed
        // by reportFinal.
        reportFinal(AER_PROCESS_ERROR);
        break;
    }
}

void QdbProcess::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    qCDebug(lcSessionVerbose).noquote() << QStringLiteral("adb return %1 exit status %2").arg(exitCode).arg(int(exitStatus));
    // The exit code means something only after a normal exit, so both are tested.
    reportFinal(exitCode == 0 && exitStatus == QProcess::NormalExit ? AER_SUCCESS : AER_FAILED);
}

void QdbProcess::reportFinal(ADB_EXEC_RESULT result)
{
    if (m_finalReported)
        return;
    // Set before emitting, because a receiver may start the next command from its slot. That
    // resets the flag, and setting it afterwards would suppress the new command's result.
    m_finalReported = true;
    emit adbProcessResult(result);
}
