#pragma once
// The fake phone's sockets, timers and bookkeeping. Lives on the FakePhone's
// own thread: every slot and every method not marked "any thread" runs only
// there. FakePhone is its only user. Owns its sockets and timers (children).
// Time values are milliseconds; pts values are microseconds.

#include "AudioFixture.h"
#include "ControlMessageReader.h"
#include "FakePhoneConfig.h"
#include "H264Fixture.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

class QTcpServer;
class QTcpSocket;
class QTimer;

class FakePhoneWorker : public QObject
{
    Q_OBJECT
public:
    enum Role { Video = 0, Audio = 1, Control = 2 };

    // A copy of what the phone has seen and done, for the test's thread.
    struct State {
        bool sessionUp = false;
        int sessionsStarted = 0;
        int connectionsAccepted = 0;      // every connection the forward listener took, refused ones too
        int sessionsEnded = 0;
        QList<int> connectedRoles;        // this session, in order of connection
        QList<QStringList> triggers;      // argv of every fakeadb trigger
        QByteArray controlBytes;          // every byte the PC wrote on control
        QList<ControlRecord> records;     // the same, read as messages
        int videoPacketsSent = 0;         // configuration packet included
        qint64 videoBytesSent = 0;
        qint64 audioBytesSent = 0;
        QString clipboard;
        QString lastError;
    };

    explicit FakePhoneWorker(const FakePhoneConfig& config);
    ~FakePhoneWorker() override;

    // Any thread.
    State state() const;
    quint16 triggerPort() const;
    void clearRecords();
    // Runs command on the phone's thread, after the commands posted before it.
    // (Handed over under a standard mutex, so thread checkers see the hand-off.)
    void post(std::function<void(FakePhoneWorker*)> command);

public slots:
    // Loads the media, opens the trigger port and, on the forward road, the
    // listener. Returns false with *error set when one of them fails.
    bool setUp(QString* error);
    void shutDown();
    void beginConnecting();
    void runCommands();
    void writeControl(const QByteArray& bytes);
    void writeOn(int role, const QByteArray& bytes);
    void setHeartbeatInterval(int ms);
    void closeRole(int role);
    void endSession();

signals:
    void triggered(const QStringList& argv);
    void sessionUp();
    void sessionEnded();
    void recordsReceived(int total);
    void connectFailed(const QString& error);

private:
    QList<int> roleOrder() const;
    void connectNext();
    void attach(QTcpSocket* socket, int role);
    void onRoleEstablished(int role);
    void onAccepted();
    void onTrigger();
    void onControlReadyRead();
    void onSocketGone(int role);
    void failConnect(const QString& error);
    void startSession();
    void sendVideoFrame();
    void sendAudio();
    void sendHeartbeat();
    qint64 write(int role, const QByteArray& bytes);

    const FakePhoneConfig m_config;
    H264Fixture m_video;
    AudioFixture m_audio;

    QTcpServer* m_trigger = nullptr;
    QTcpServer* m_listener = nullptr;     // forward road
    QPointer<QTcpSocket> m_sockets[3];
    int m_step = 0;                       // connections made or accepted this session
    bool m_connecting = false;
    bool m_ending = false;

    QTimer* m_videoTimer = nullptr;
    QTimer* m_audioTimer = nullptr;
    QTimer* m_heartbeatTimer = nullptr;
    int m_heartbeatMs = 0;                // current beat period; 0: none
    int m_frameIndex = 0;
    QElapsedTimer m_audioClock;
    qint64 m_audioUnitsSent = 0;          // PCM bytes or AAC frames

    ControlMessageReader m_reader;

    // A standard mutex, so thread checkers see the locking.
    mutable std::mutex m_mutex;           // guards m_state, m_triggerPort, m_commands
    State m_state;
    quint16 m_triggerPort = 0;
    std::deque<std::function<void(FakePhoneWorker*)>> m_commands;
};
