#pragma once

#include "ControllServer.h"
#include "QdbProcess.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTcpSocket>
#include <functional>

class AudioSocket;
class VideoSocket;

// Starts the phone side of one session and gathers its three connections
// (video, audio, control) on one of four roads: projection activity over a
// reverse tunnel, server jar over a forward tunnel, pushed server jar over a
// reverse tunnel, and wireless. Reports twice: serverStartResult when the
// phone side runs, connectToResult when the connections stand.
// Thread: GUI (the Server, its bridge commands, listener and timers). The
// video and audio sockets live on their own threads; they are reached only
// through queued signals. The forward road's connect poll blocks the GUI
// thread for up to about 4.3 s per tick.
// Ownership: owned by its Device. Each bridge command runs in a fresh
// QdbProcess owned by the Server; reports of a replaced command are ignored.
// The sockets are handed out, never deleted here except by stop(), which
// also forgets them.
// Tunnels: a start waits until every tunnel removal of the same phone that
// is still running (of this Server or an earlier one) has ended, so a late
// removal never takes away the tunnel the start makes.
// Units: ms for timers, pixels for the frame size.
class Server : public QObject
{
    Q_OBJECT
public:
    struct ServerParams {
        QString serial = "";
        quint16 localPort = 27183;
        quint16 maxSize = 720;
        quint32 bitRate = 8000000;
        quint32 maxFps = 144;
        QString crop = "-";
        bool control = true;
        bool useReverse = true;
        qint32 lockVideoOrientation = -1;
        quint32 stayAwake = 0;
        bool wireless = false;
        bool useH264 = true;
        quint32 maxFps2 = 60;
        bool pushServerJar = false;
    };

    enum ServerStartStep {
        SSS_NULL = 0,
        SSS_PUSH = 1,
        SSS_ENABLE_TUNNEL_REVERSE = 2,
        SSS_ENABLE_TUNNEL_FORWARD = 3,
        SSS_EXECUTE_SERVER = 4,
        SSS_RUNNING = 5,
        SSS_WIRELESS_LISTEN = 6,
        SSS_EXECUTE_CLIENT = 7,
    };

    static constexpr const char* kDeviceSocketName = "qvxmirror";
    static constexpr int kStartTimeoutMs = 10000;
    static constexpr int kAcceptTimeoutMs = 1000;
    static constexpr int kConnectPollMs = 100;
    static constexpr int kConnectWaitMs = 1000;
    static constexpr int kHeaderWaitMs = 300;
    static constexpr int kDeviceInfoSize = 68;
    static constexpr int kMaxConnectTries = 30;

    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    bool start(Server::ServerParams params);
    bool connectTo();
    void stop();

    VideoSocket* getVideoSocket() const;
    AudioSocket* getAudioSocket() const;
    QTcpSocket* getControlSocket() const;
    int serverStartStep() const { return m_serverStartStep; }
    const ServerParams& params() const { return m_params; }
    bool isListening() const { return m_controllServer.isListening(); }

    // Reads the 68-byte device-information header from the video socket.
    bool readInfo(VideoSocket* socket, QString& deviceName, QSize& size);
    // The header's name and size; false unless it is exactly 68 bytes.
    static bool parseDeviceInfo(const QByteArray& header, QString& deviceName, QSize& size);
    // Whether the phone-side start command's standard error reports failure.
    static bool hasErrorWord(const QString& errorOutput);

    // The forward road's connect poll: a tick every periodMs; each tick waits
    // up to connectWaitMs per connection, leadWaitMs for the leading byte and
    // headerWaitMs for the device information; after maxTries failed ticks
    // plus one, a series ends.
    struct ConnectPollTiming {
        int periodMs = kConnectPollMs;
        int connectWaitMs = kConnectWaitMs;
        int leadWaitMs = kConnectWaitMs;
        int headerWaitMs = kHeaderWaitMs;
        int maxTries = kMaxConnectTries;
    };

    // Test seams: the start time-out, the connect poll and the processor
    // count used for the projection activity's quality level.
    void setStartTimeoutMs(int ms) { m_startTimeoutMs = ms; }
    void setConnectPollTiming(const ConnectPollTiming& timing) { m_pollTiming = timing; }
    static void setIdealThreadCountProbe(std::function<int()> probe);

signals:
    void serverStartResult(bool success);
    void onServerStop();
    void connectToResult(bool success, QString deviceName = QString(), QSize size = QSize());
    // After connectToResult(false) when the phone side was stopped for it
    // (the connect poll gave up, an accepted video or control connection was
    // not valid, the device information could not be read): nothing more
    // comes of this start, and no time-out question will ask.
    void connectFailed();
    void readInfoSingal();
    void closeSingal();
    void closeAudioSingal();

public slots:
    void onWorkProcessResult(QdbProcess::ADB_EXEC_RESULT processResult);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool startServerByStep();
    bool execute();
    bool executeClient();
    bool onWirelessConnect();
    // A tunnel removal run on its own, owned by no one; it deletes itself
    // when done and counts as running for its phone until then.
    QdbProcess* tunnelRemovalProcess();
    bool removeReverseTunnel();
    bool removeForwardTunnel();
    void onConnectTimer();
    void onNewConnection();
    void onHeaderRead(bool ok, const QString& name, const QSize& size);
    void startTimeOut();
    void releaseStart();
    void failStart();
    void stopTimer(int& id);
    void restartStartTimeout();
    void announceConnected();
    // Ends the command in the slot, unheard, and empties the slot.
    void dropProcess(QPointer<QdbProcess>& slot);
    QdbProcess* freshProcess(QPointer<QdbProcess>& slot);
    QStringList serverJarArguments() const;
    QStringList activityArguments() const;
    // The server jar's path on the phone: pushed there and run from there.
    static QString serverJarDevicePath();
    // Stops and reports a start whose connections failed for good.
    void failConnections();
    // Runs the first step once no removal of the phone's tunnels runs.
    void resumeStart();
    static void removalFinished(const QString& serial);
    QString m_serverJarPath;
    QPointer<QdbProcess> m_workProcess;
    QPointer<QdbProcess> m_serverProcess;
    ControllServer m_controllServer;
    QPointer<VideoSocket> m_videoSocket;
    QPointer<AudioSocket> m_audioSocket;
    QPointer<QTcpSocket> m_controlSocket;
    bool m_tunnelEnabled = false;
    bool m_tunnelForward = false;
    int m_acceptTimer = 0;
    int m_connectTimer = 0;
    int m_connectTries = 0;
    int m_restartCount = 0;
    QString m_deviceName;
    QSize m_frameSize;
    ServerParams m_params;
    int m_startTimeOutTimer = 0;
    int m_serverStartStep = SSS_NULL;

    // Push road: the session stands once both the control connection and
    // the header are in.
    bool m_headerDone = false;
    bool m_controlAccepted = false;
    bool m_connected = false;
    int m_startTimeoutMs = kStartTimeoutMs;
    ConnectPollTiming m_pollTiming;
    // start() is waiting for tunnel removals of this phone to end.
    bool m_waitingForRemovals = false;
};
