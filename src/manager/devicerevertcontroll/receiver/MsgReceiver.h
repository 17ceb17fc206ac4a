#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTcpSocket>
#include <functional>

class DeviceMsg;
class QTimer;

// Slow state of the heartbeat delay indicator, shared by the process (one
// session at a time). GUI thread only.
extern bool gHasHeartDelayPer10S;

// Reads the phone's messages from the control socket, applies them to the
// shared run-time state and announces them through its signals.
// Thread: GUI (the receiver, its socket and its watchdog all live there).
// Ownership: a child of the Controller; the socket is not owned.
// Everything the phone sends is untrusted: sizes, package names and setting
// values are checked before they are stored (bad ones are logged and dropped).
// Times are milliseconds of a monotonic clock (replaceable for tests).
class MsgReceiver : public QObject
{
    Q_OBJECT
public:
    explicit MsgReceiver(QObject* parent = nullptr);
    ~MsgReceiver() override;

    void setControlSocket(QTcpSocket* socket);
    void processMsg(DeviceMsg* msg);
    void analysisMessage(QString& json);

    // Test seams: the monotonic millisecond clock used for the heartbeat,
    // and the watchdog's period (kWatchdogIntervalMs unless set).
    void setClock(std::function<qint64()> clock);
    void setWatchdogIntervalMs(int ms);
    bool isWatchdogActive() const;

    // Untrusted-input rules, kept apart so that a table reaches them.
    static bool isValidPackageName(const QString& name);
    // "a:b" with both whole decimal numbers in 1..16384, portrait first.
    static bool parseScreenSize(const QString& text, QSize& size);

    static constexpr int kMaxScreenSide = 16384;
    static constexpr int kMaxPackageNameLength = 255;
    static constexpr int kWatchdogIntervalMs = 3000;
    static constexpr int kHeartbeatBreakSeconds = 10;

signals:
    void networkState(bool isDelay);
    void onDevicePackageChange(QString packageName, QString activityName, bool isGame, bool isKeyguard);
    void onInputTextFocusChange(bool hasFocus);
    void onHeartBeatBreak();
    void onReceiveDeivceWidthAndHeight(int width, int height);
    void onScreenDimChange();
    void onScreenExpandingChange();
    void screenStateChange(QStringList stateChange);
    void forceUpdateNewVersion(QString isNewersion);
    void onUsbTypeChange();
    void onGraphicTypeChange();
    void onAudioTypeChange();
    void onAudioEffectChange();
    void onPrivacyChange();

public slots:
    void onReadyRead();
    void check();
    void checkDelayBegin();

private:
    void onHeartBeat();
    qint64 now() const;

    QPointer<QTcpSocket> m_socket;
    QByteArray m_pending;
    qint64 m_lastHeartbeat = 0;
    QTimer* m_watchdog = nullptr;
    bool m_dispatching = false;
    qint64 m_lastBeatTime = 0;
    bool m_hasLastBeat = false;
    int m_beatCounter = 0;
    int m_watchdogIntervalMs = kWatchdogIntervalMs;
    std::function<qint64()> m_clock;
};
