#include "Server.h"
#include "SessionLog.h"

#include "AudioSocket.h"
#include "DeviceInfoReader.h"
#include "SettingConfig.h"
#include "UserPrompt.h"
#include "VideoSocket.h"
#include "WindowDeviceInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>
#include <cstring>
#include <memory>

namespace {

std::function<int()>& idealThreadCountProbe()
{
    static std::function<int()> probe = [] { return QThread::idealThreadCount(); };
    return probe;
}

// Settings end up on the phone's shell command line, which the bridge joins
// with blanks; only plain words may go there.
QString shellWord(const QString& value, const QString& fallback, const char* key)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9._/:=,+-]+$"));
    if (safe.match(value).hasMatch())
        return value;
    qCWarning(lcSession) << "Setting" << key << "is not a plain word; using" << fallback;
    return fallback;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Tunnel removals still running, by serial, for the whole process (GUI
// thread only), and the Servers whose start waits for them.
QHash<QString, int>& runningRemovals()
{
    static QHash<QString, int> running;
    return running;
}

QList<QPointer<Server>>& removalWaiters()
{
    static QList<QPointer<Server>> waiters;
    return waiters;
}

} // namespace

Server::Server(QObject* parent)
    : QObject(parent)
    , m_controllServer(this)
{
    connect(&m_controllServer, &QTcpServer::newConnection, this, &Server::onNewConnection);
}

Server::~Server()
{
    // The bridge commands end with their QdbProcess children; sockets that
    // were handed out belong to whoever took them.
    stopTimer(m_startTimeOutTimer);
    stopTimer(m_acceptTimer);
    stopTimer(m_connectTimer);
}

void Server::setIdealThreadCountProbe(std::function<int()> probe)
{
    idealThreadCountProbe() = probe ? std::move(probe) : [] { return QThread::idealThreadCount(); };
}

VideoSocket* Server::getVideoSocket() const { return m_videoSocket; }
AudioSocket* Server::getAudioSocket() const { return m_audioSocket; }
QTcpSocket* Server::getControlSocket() const { return m_controlSocket; }

bool Server::start(Server::ServerParams params)
{
    m_params = params;
    m_waitingForRemovals = false;
    m_controllServer.setPushMode(params.pushServerJar);
    m_controllServer.resetAcceptOrder();
    m_headerDone = false;
    m_controlAccepted = false;
    m_connected = false;
    m_tunnelForward = false;
    if (params.wireless)
        m_serverStartStep = SSS_WIRELESS_LISTEN;
    else if (params.pushServerJar)
        m_serverStartStep = SSS_PUSH;
    else
        m_serverStartStep = SSS_ENABLE_TUNNEL_REVERSE;
    // The bridge runs every command in a process of its own: a removal of
    // this phone's tunnel that is still running (after "try again", the
    // forward road's restart or a replug) could end after the tunnel made
    // now and take it away. The first step waits for it.
    if (!params.wireless && runningRemovals().value(params.serial) > 0) {
        qCDebug(lcSession) << "Server start waits for the tunnel removal of" << params.serial;
        m_waitingForRemovals = true;
        removalWaiters().append(QPointer<Server>(this));
        return true;
    }
    return startServerByStep();
}

void Server::resumeStart()
{
    if (!m_waitingForRemovals || runningRemovals().value(m_params.serial) > 0)
        return;
    m_waitingForRemovals = false;
    startServerByStep();
}

void Server::removalFinished(const QString& serial)
{
    QList<QPointer<Server>>& waiters = removalWaiters();
    const QList<QPointer<Server>> all = waiters;
    waiters.clear();
    for (const QPointer<Server>& waiter : all) {
        if (!waiter || !waiter->m_waitingForRemovals)
            continue;
        if (waiter->m_params.serial != serial) {
            waiters.append(waiter);
            continue;
        }
        // Queued: the removal's report is still being delivered.
        QMetaObject::invokeMethod(waiter.data(), &Server::resumeStart, Qt::QueuedConnection);
    }
}

QString Server::serverJarDevicePath()
{
    return shellWord(SettingConfig::getInstance()->getServerPath(), "/data/local/tmp/solvanestudio-server.jar",
                     "ServerPath");
}

void Server::dropProcess(QPointer<QdbProcess>& slot)
{
    if (QdbProcess* process = slot.data()) {
        process->disconnect(this);
        if (process->isRunning())
            process->kill();
        process->deleteLater();
        slot = nullptr;
    }
}

QdbProcess* Server::freshProcess(QPointer<QdbProcess>& slot)
{
    // One process per command: a report always belongs to the command that
    // produced it, and a replaced command can report nothing any more.
    dropProcess(slot);
    auto* process = new QdbProcess(this);
    connect(process, &QdbProcess::adbProcessResult, this, &Server::onWorkProcessResult);
    slot = process;
    return process;
}

void Server::stopTimer(int& id)
{
    if (id != 0) {
        killTimer(id);
        id = 0;
    }
}

void Server::restartStartTimeout()
{
    stopTimer(m_startTimeOutTimer);
    m_startTimeOutTimer = startTimer(m_startTimeoutMs);
}

bool Server::startServerByStep()
{
    qCDebug(lcSessionVerbose) << "startServerByStep m_serverStartStep = " << m_serverStartStep;
    bool ok = false;
    bool reported = false;
    switch (m_serverStartStep) {
    case SSS_PUSH: {
        if (m_serverJarPath.isEmpty()) {
            const QString env = QString::fromLocal8Bit(qgetenv("QVX_SERVER_PATH"));
            if (!env.isEmpty() && QFileInfo(env).isFile())
                m_serverJarPath = env;
            else
                m_serverJarPath = QCoreApplication::applicationDirPath() + "/qvx-server";
        }
        // Pushed to the very path the start command runs it from.
        freshProcess(m_workProcess)->push(m_params.serial, m_serverJarPath, serverJarDevicePath());
        ok = true;
        break;
    }
    case SSS_ENABLE_TUNNEL_REVERSE:
        freshProcess(m_workProcess)->reverse(m_params.serial, kDeviceSocketName, m_params.localPort);
        restartStartTimeout();
        ok = true;
        break;
    case SSS_ENABLE_TUNNEL_FORWARD:
        freshProcess(m_workProcess)->forward(m_params.serial, m_params.localPort, kDeviceSocketName);
        ok = true;
        break;
    case SSS_EXECUTE_SERVER:
        ok = execute();
        break;
    case SSS_WIRELESS_LISTEN:
        ok = onWirelessConnect();
        reported = !ok;
        break;
    case SSS_EXECUTE_CLIENT:
        ok = executeClient();
        break;
    default:
        break;
    }
    if (!ok && !reported)
        emit serverStartResult(false);
    return ok;
}

QStringList Server::serverJarArguments() const
{
    SettingConfig* cfg = SettingConfig::getInstance();
    const ServerParams& p = m_params;
    return QStringList{
        "shell",
        QString("CLASSPATH=%1").arg(serverJarDevicePath()),
        "app_process",
        "/",
        "com.qvx.mirror.Server",
        shellWord(cfg->getServerVersion(), "1.15", "ServerVersion"),
        shellWord(cfg->getLogLevel(), "info", "LogLevel"),
        QString::number(p.maxSize),
        QString::number(p.bitRate),
        QString::number(p.maxFps2),
        QString::number(p.lockVideoOrientation),
        boolText(m_tunnelForward),
        p.crop.isEmpty() ? QStringLiteral("-") : shellWord(p.crop, "-", "crop"),
        "true",
        boolText(p.control),
        "0",
        "false",
        boolText(p.stayAwake != 0),
        shellWord(cfg->getCodecOptions(), "-", "CodecOptions"),
        QString::number(p.maxFps2),
        boolText(p.useH264),
    };
}

QStringList Server::activityArguments() const
{
    WindowDeviceInfo info;
    return QStringList{
        "shell",
        "am ",
        "start -n",
        "cn.vemko.ridodez/.WiredRidOdezMainActivity",
        "--ez is_quick_mode true --ez is_nowireless true --ei maxFps ",
        QString::number(info.getRefreshRate()),
        " --ei height_level",
        idealThreadCountProbe()() <= 2 ? " 2 --ei bitrate 20" : " 1 --ei bitrate 0",
    };
}

bool Server::execute()
{
    freshProcess(m_serverProcess)->runCommand(m_params.serial, serverJarArguments());
    return true;
}

bool Server::executeClient()
{
    const QStringList args = activityArguments();
    qCDebug(lcSessionVerbose) << "args == " << args;
    freshProcess(m_serverProcess)->runCommand(m_params.serial, args);
    restartStartTimeout();
    return true;
}

bool Server::onWirelessConnect()
{
    m_controllServer.setMaxPendingConnections(3);
    if (!m_controllServer.listen(QHostAddress::Any, m_params.localPort)) {
        qCCritical(lcSession) << QString("Could not listen on port %1").arg(m_params.localPort)
                    << m_controllServer.errorString();
        m_serverStartStep = SSS_NULL;
        emit serverStartResult(false);
        m_controllServer.close();
        return false;
    }
    return true;
}

bool Server::hasErrorWord(const QString& errorOutput)
{
    static const char* const words[] = {"Error type", "Error", "Failure", "error", "failure"};
    for (const char* w : words) {
        if (errorOutput.contains(QLatin1String(w), Qt::CaseSensitive))
            return true;
    }
    return false;
}

void Server::releaseStart()
{
    // Whatever the start opened goes: the tunnel on the phone, the listener
    // on the PC and the time-out.
    if (m_tunnelEnabled) {
        if (m_tunnelForward)
            removeForwardTunnel();
        else
            removeReverseTunnel();
        m_tunnelEnabled = false;
        m_tunnelForward = false;
    }
    if (m_controllServer.isListening())
        m_controllServer.close();
    stopTimer(m_startTimeOutTimer);
    m_serverStartStep = SSS_NULL;
}

void Server::failStart()
{
    // A failed start leaves nothing behind on the phone or the PC.
    releaseStart();
    emit serverStartResult(false);
}

void Server::onWorkProcessResult(QdbProcess::ADB_EXEC_RESULT processResult)
{
    QObject* from = sender();
    if (!from)
        return;
    if (from == m_workProcess.data()) {
        if (processResult == QdbProcess::AER_STARTED)
            return;
        const bool success = processResult == QdbProcess::AER_SUCCESS;
        switch (m_serverStartStep) {
        case SSS_PUSH:
            if (success) {
                if (m_params.useReverse) {
                    m_serverStartStep = SSS_ENABLE_TUNNEL_REVERSE;
                } else {
                    m_tunnelForward = true;
                    m_serverStartStep = SSS_ENABLE_TUNNEL_FORWARD;
                }
                startServerByStep();
            } else {
                qCCritical(lcSession) << "adb push failed";
                m_serverStartStep = SSS_NULL;
                emit serverStartResult(false);
            }
            break;
        case SSS_ENABLE_TUNNEL_REVERSE:
            if (success) {
                // From here on a failed start must remove the reverse tunnel.
                m_tunnelEnabled = true;
                m_tunnelForward = false;
                m_controllServer.setMaxPendingConnections(3);
                if (m_controllServer.listen(QHostAddress::LocalHost, m_params.localPort)) {
                    m_serverStartStep = m_params.pushServerJar ? SSS_EXECUTE_SERVER : SSS_EXECUTE_CLIENT;
                    startServerByStep();
                } else {
                    qCCritical(lcSession) << QString("Could not listen on port %1").arg(m_params.localPort)
                                << m_controllServer.errorString();
                    failStart();
                }
            } else {
                qCCritical(lcSession) << "adb reverse failed";
                m_tunnelForward = true;
                m_serverStartStep = SSS_ENABLE_TUNNEL_FORWARD;
                startServerByStep();
            }
            break;
        case SSS_ENABLE_TUNNEL_FORWARD:
            if (success) {
                m_tunnelEnabled = true;
                m_tunnelForward = true;
                m_serverStartStep = SSS_EXECUTE_SERVER;
                startServerByStep();
            } else {
                qCCritical(lcSession) << "adb forward failed";
                m_serverStartStep = SSS_NULL;
                emit serverStartResult(false);
            }
            break;
        default:
            // Late reports of a finished step change nothing.
            break;
        }
        return;
    }
    if (from == m_serverProcess.data()) {
        switch (m_serverStartStep) {
        case SSS_EXECUTE_SERVER:
            if (processResult == QdbProcess::AER_STARTED) {
                m_serverStartStep = SSS_RUNNING;
                m_tunnelEnabled = true;
                emit serverStartResult(true);
            } else if (processResult == QdbProcess::AER_PROCESS_ERROR
                       || processResult == QdbProcess::AER_NOT_STARTABLE) {
                qCCritical(lcSession) << "adb shell start server failed";
                failStart();
            }
            break;
        case SSS_RUNNING:
            m_serverStartStep = SSS_NULL;
            emit onServerStop();
            break;
        case SSS_EXECUTE_CLIENT:
            if (processResult == QdbProcess::AER_SUCCESS) {
                if (hasErrorWord(m_serverProcess->errorOutput()))
                    failStart();
                // Otherwise the activity runs and the phone will connect.
            } else if (processResult != QdbProcess::AER_STARTED) {
                // A bridge command reports once: an error, a failure or a
                // start that never happened all end this start.
                failStart();
            }
            break;
        default:
            break;
        }
    }
}

void Server::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == m_startTimeOutTimer && id != 0) {
        startTimeOut();
    } else if (id == m_acceptTimer && id != 0) {
        stopTimer(m_acceptTimer);
        emit connectToResult(false);
    } else if (id == m_connectTimer && id != 0) {
        onConnectTimer();
    }
}

void Server::startTimeOut()
{
    stopTimer(m_startTimeOutTimer);
    SettingConfig* cfg = SettingConfig::getInstance();
    qCDebug(lcSession) << "startTimeOut isConnect:" << bool(cfg->isConnect);
    if (cfg->isConnect || cfg->isDeviceReplugged || m_connected)
        return;

    // The question runs a nested event loop: the session may end (and this
    // Server be deleted) while it is open.
    QPointer<Server> self(this);
    const int answer = UserPrompt::ask(0, tr("Connection timeout, try again?"));
    if (!self)
        return;
    if (cfg->isConnect || m_connected)
        return;
    // The start may have ended while the question was open (a failed
    // activity command, stop()): it was reported then, and is not retried.
    if (m_serverStartStep == SSS_NULL)
        return;
    if (answer == 1) {
        cfg->isRetryOnTimeout = true;
        // Really try again: the phone side is started anew and the time-out
        // is armed again by its first step.
        const ServerParams params = m_params;
        stop();
        start(params);
    } else if (answer == 0) {
        cfg->isRetryOnTimeout = false;
        failStart();
    }
}

void Server::stop()
{
    m_waitingForRemovals = false;
    // The sockets go (closed and deleted on their own threads) and are
    // forgotten at once, so no getter hands out a dying socket.
    if (m_audioSocket) {
        connect(this, &Server::closeAudioSingal, m_audioSocket.data(), &AudioSocket::closeConnect);
        emit closeAudioSingal();
        disconnect(this, &Server::closeAudioSingal, nullptr, nullptr);
        m_audioSocket = nullptr;
    }
    stopTimer(m_acceptTimer);
    stopTimer(m_connectTimer);
    m_connectTries = 0;
    if (m_videoSocket) {
        VideoSocket* video = m_videoSocket.data();
        connect(this, &Server::closeSingal, video, [video] {
            video->close();
            video->deleteLater();
        });
        emit closeSingal();
        disconnect(this, &Server::closeSingal, nullptr, nullptr);
        m_videoSocket = nullptr;
    }
    if (m_controlSocket) {
        qCDebug(lcSession) << "Service stop ControlSocket " << m_controlSocket->errorString();
        m_controlSocket->close();
        m_controlSocket->deleteLater();
        m_controlSocket = nullptr;
    }
    dropProcess(m_serverProcess);
    // A tunnel command still running may already have made its tunnel on
    // the phone: it is ended first, then the tunnel removed all the same (a
    // removal of a tunnel that is not there only fails).
    const bool makingReverse = m_serverStartStep == SSS_ENABLE_TUNNEL_REVERSE && m_workProcess
                               && m_workProcess->isRunning();
    const bool makingForward = m_serverStartStep == SSS_ENABLE_TUNNEL_FORWARD && m_workProcess
                               && m_workProcess->isRunning();
    if ((makingReverse || makingForward) && m_workProcess) {
        m_workProcess->disconnect(this);
        m_workProcess->kill();
        m_workProcess->waitForFinished(1000);
    }
    dropProcess(m_workProcess);
    if (makingReverse && !m_tunnelEnabled)
        removeReverseTunnel();
    if (makingForward && !m_tunnelEnabled)
        removeForwardTunnel();
    releaseStart();
}

QdbProcess* Server::tunnelRemovalProcess()
{
    // Nobody waits for it: it goes once it reported how it ended. Until then
    // a start for the same phone waits (see start()).
    auto* process = new QdbProcess(nullptr);
    const QString serial = m_params.serial;
    ++runningRemovals()[serial];
    auto counted = std::make_shared<bool>(true);
    auto finished = [serial, counted] {
        if (!*counted)
            return;
        *counted = false;
        QHash<QString, int>& running = runningRemovals();
        if (--running[serial] <= 0) {
            running.remove(serial);
            removalFinished(serial);
        }
    };
    connect(process, &QdbProcess::adbProcessResult, process, [process, finished](QdbProcess::ADB_EXEC_RESULT r) {
        if (r == QdbProcess::AER_STARTED)
            return;
        finished();
        process->deleteLater();
    });
    // A process destroyed without its final report (the program ends) is
    // no longer running either.
    connect(process, &QObject::destroyed, finished);
    return process;
}

bool Server::removeReverseTunnel()
{
    tunnelRemovalProcess()->removeReverse(m_params.serial, kDeviceSocketName);
    return true;
}

bool Server::removeForwardTunnel()
{
    tunnelRemovalProcess()->removeForward(m_params.serial, m_params.localPort);
    return true;
}

void Server::failConnections()
{
    stop();
    emit connectToResult(false);
    emit connectFailed();
}

bool Server::connectTo()
{
    if (m_serverStartStep != SSS_RUNNING) {
        qCWarning(lcSession) << "server not run";
        return false;
    }
    if (!m_tunnelForward) {
        if (!m_videoSocket) {
            stopTimer(m_acceptTimer);
            m_acceptTimer = startTimer(kAcceptTimeoutMs);
        }
        return true;
    }
    stopTimer(m_connectTimer);
    m_connectTries = 0;
    m_connectTimer = startTimer(m_pollTiming.periodMs);
    return true;
}

bool Server::readInfo(VideoSocket* socket, QString& deviceName, QSize& size)
{
    return DeviceInfoReader::readDeviceInfo(socket, m_pollTiming.headerWaitMs, deviceName, size);
}

bool Server::parseDeviceInfo(const QByteArray& header, QString& deviceName, QSize& size)
{
    if (header.size() != kDeviceInfoSize)
        return false;
    // Byte 63 always counts as the end of the name.
    const int nameLength = static_cast<int>(strnlen(header.constData(), 63));
    const auto u16 = [&header](int at) {
        return (static_cast<quint8>(header.at(at)) << 8) | static_cast<quint8>(header.at(at + 1));
    };
    const int width = u16(64);
    const int height = u16(66);
    // The frame size is divided by later on; an empty or absurd one is a
    // broken header.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        qCWarning(lcSession) << "Device information with an unusable frame size" << width << height;
        return false;
    }
    deviceName = QString::fromUtf8(header.constData(), nameLength);
    size = QSize(width, height);
    return true;
}

void Server::onConnectTimer()
{
    auto* video = new VideoSocket(nullptr);
    auto* audio = new AudioSocket(nullptr);
    auto* control = new QTcpSocket(nullptr);
    bool failed = false;

    struct Leg { QTcpSocket* socket; const char* failure; };
    const Leg legs[] = {{video, "video socket connect to server failed"},
                        {audio, "audio socket connect to server failed"},
                        {control, "control socket connect to server failed"}};
    for (const Leg& leg : legs) {
        leg.socket->connectToHost(QHostAddress::LocalHost, m_params.localPort, QIODevice::ReadWrite);
        if (!leg.socket->waitForConnected(m_pollTiming.connectWaitMs)) {
            qCWarning(lcSession) << leg.failure;
            m_connectTries = m_pollTiming.maxTries;
            failed = true;
            break;
        }
    }
    if (!failed && video->state() != QAbstractSocket::ConnectedState) {
        qCWarning(lcSession) << "connect to server failed";
        m_connectTries = m_pollTiming.maxTries;
        failed = true;
    }
    if (!failed) {
        bool gotLead = video->bytesAvailable() > 0 || video->waitForReadyRead(m_pollTiming.leadWaitMs);
        char lead = 0;
        gotLead = gotLead && video->read(&lead, 1) == 1;
        QString name;
        QSize size;
        if (gotLead && readInfo(video, name, size)) {
            stopTimer(m_connectTimer);
            m_connectTries = 0;
            m_videoSocket = video;
            m_audioSocket = audio;
            m_controlSocket = control;
            removeForwardTunnel();
            m_tunnelEnabled = false;
            m_restartCount = 0;
            m_deviceName = name;
            m_frameSize = size;
            m_connected = true;
            stopTimer(m_startTimeOutTimer);
            emit connectToResult(true, m_deviceName, m_frameSize);
            return;
        }
        qCWarning(lcSession) << "video socket connect to server read device info failed, try again";
        failed = true;
    }

    // Closed before they go: a socket is never destroyed while still open.
    for (QTcpSocket* socket : {static_cast<QTcpSocket*>(video), static_cast<QTcpSocket*>(audio), control}) {
        socket->close();
        socket->deleteLater();
    }
    if (m_connectTries++ < m_pollTiming.maxTries)
        return;
    stopTimer(m_connectTimer);
    m_connectTries = 0;
    if (m_restartCount == 0) {
        stop();
        m_restartCount = 1;
        qCWarning(lcSession) << "restart server auto";
        start(m_params);
    } else {
        m_restartCount = 0;
        failConnections();
    }
}

void Server::onNewConnection()
{
    while (QTcpSocket* socket = m_controllServer.nextPendingConnection()) {
        if (auto* video = qobject_cast<VideoSocket*>(socket)) {
            m_videoSocket = video;
            if (m_controllServer.isPushMode()) {
                auto* reader = new DeviceInfoReader(video);
                reader->moveToThread(video->thread());
                connect(video, &QObject::destroyed, reader, &QObject::deleteLater);
                connect(this, &Server::readInfoSingal, reader, &DeviceInfoReader::read);
                connect(reader, &DeviceInfoReader::done, this, &Server::onHeaderRead);
                emit readInfoSingal();
                disconnect(this, &Server::readInfoSingal, reader, &DeviceInfoReader::read);
                continue;
            }
            if (!video->isValid())
                failConnections();
            continue;
        }
        if (auto* audio = qobject_cast<AudioSocket*>(socket)) {
            m_audioSocket = audio;
            qCDebug(lcSession) << "qqq m_audioSocket :" << static_cast<void*>(audio);
            if (!audio->isValid()) {
                emit connectToResult(false);
                continue;
            }
            if (m_controllServer.isPushMode()) {
                // The audio connection is the last one on this road.
                removeReverseTunnel();
                m_tunnelEnabled = false;
                m_controllServer.close();
            }
            continue;
        }
        m_controlSocket = socket;
        stopTimer(m_acceptTimer);
        if (!socket->isValid()) {
            failConnections();
            continue;
        }
        // In push mode the audio connection is still to come through the
        // reverse tunnel; it removes the tunnel, or stop() does.
        if (!m_controllServer.isPushMode())
            m_tunnelEnabled = false;
        m_controlAccepted = true;
        if (!m_controllServer.isPushMode()) {
            m_controllServer.close();
            m_frameSize = QSize(1080, 504);
            m_deviceName = tr("Zidudar Controller");
            if (!m_params.wireless)
                removeReverseTunnel();
            announceConnected();
        } else if (m_headerDone) {
            announceConnected();
        }
    }
}

void Server::onHeaderRead(bool ok, const QString& name, const QSize& size)
{
    if (!ok) {
        failConnections();
        return;
    }
    m_deviceName = name;
    m_frameSize = size;
    m_headerDone = true;
    if (m_controlAccepted)
        announceConnected();
}

void Server::announceConnected()
{
    if (m_connected)
        return;
    m_connected = true;
    // The connections stand: no time-out question any more.
    stopTimer(m_startTimeOutTimer);
    emit connectToResult(true, m_deviceName, m_frameSize);
}
