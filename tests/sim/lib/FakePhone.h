#pragma once
// A fake phone for the session tests: it makes (or accepts) the video, audio
// and control connections of one road, sends a small H.264 stream, sound and
// phone messages, and records every byte the PC writes on the control
// connection, read with the simulator's own ControlMessageReader.
//
// Threads: the phone runs on a thread of its own with its own event loop, so
// the PC side under test keeps the test's thread. Every method here may be
// called from the thread that made the FakePhone; commands are queued to the
// phone's thread, and the readers return copies taken under a lock. The wait
// functions run the calling thread's event loop while they wait, so the PC
// code on that thread goes on working. Signals are delivered on the thread
// that made the FakePhone.
// Ownership: the FakePhone owns its thread and everything on it; the
// destructor ends the session and the thread.
//
// A session starts when fakeadb connects to triggerPort() (the "startPhone"
// answer of its scenario, given for "shell am start" or the app_process
// command), or on connectNow(); on the forward road it starts when the PC
// has connected three times.

#include "ControlMessageReader.h"
#include "FakePhoneConfig.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>

class FakePhoneWorker;
class QThread;

class FakePhone : public QObject
{
    Q_OBJECT
public:
    enum Role { Video = 0, Audio = 1, Control = 2 };

    explicit FakePhone(const FakePhoneConfig& config = FakePhoneConfig(), QObject* parent = nullptr);
    ~FakePhone() override;

    FakePhoneConfig config() const { return m_config; }

    // Starts the phone's thread, loads the media, opens the trigger port and
    // (forward road) listens on 127.0.0.1:port. Blocks until that is done;
    // false with errorString() when something could not be opened.
    bool start();
    // Ends the session and the thread; start() may not be called again.
    void stop();
    QString errorString() const { return m_error; }
    quint16 triggerPort() const;

    // Connecting roads: connect now, as if triggered.
    void connectNow();
    // Wireless road: dials again, waiting up to `waitMs` each time, until a
    // session stands; a PC that does not listen yet refuses the first calls
    // and a phone tries again. False after `attempts` calls.
    bool dialUntilSession(int attempts = 10, int waitMs = 1500);

    // Phone -> PC on the control connection (PhoneMessage forms).
    void sendRaw(const QByteArray& bytes);
    void sendHeartbeat();
    void sendClipboard(const QString& text);
    void sendPackage(const QString& pkg, const QString& activity, bool game, bool lock);
    void sendInputFocus(bool focused);
    void sendAppSwitchBlocked(bool blocked);
    void sendScreenSize(int first, int second);
    void sendState(const QJsonObject& report);
    void sendStateText(const QString& text);
    // Any bytes on any connection, e.g. a hand-made video stream with
    // sendVideo off, or a hostile length.
    void sendRawOn(Role role, const QByteArray& bytes);
    // 0 stops the beat (to let the PC's watchdog fire); > 0 restarts it.
    void setHeartbeatInterval(int ms);

    // Closes one connection (the session ends when the PC closes the rest),
    // or all of them.
    void closeConnection(Role role);
    void endSession();

    // What happened so far (copies).
    bool isSessionUp() const;
    int sessionsStarted() const;
    // Forward road: every connection the phone's listener took, including
    // those it refused because a session stood.
    int connectionsAccepted() const;
    int sessionsEnded() const;
    QList<Role> connectedRoles() const;          // this session, in order
    QList<QStringList> triggers() const;         // fakeadb argv of each trigger
    QByteArray controlBytes() const;             // raw, every session
    QList<ControlRecord> records() const;
    QStringList recordStrings() const;           // ControlRecord::toString()
    QStringList violations() const;              // of every record, in order
    void clearRecords();
    int videoPacketsSent() const;
    qint64 videoBytesSent() const;
    qint64 audioBytesSent() const;
    QString phoneClipboard() const;
    QString lastError() const;                   // last failed connect

    // Waiting while the caller's event loop runs; false on time-out.
    bool waitForSession(int timeoutMs = 10000);
    bool waitForSessionEnd(int timeoutMs = 10000);
    bool waitForRecords(int count, int timeoutMs = 10000);
    bool waitForVideoPackets(int count, int timeoutMs = 10000);
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

signals:
    void triggered(const QStringList& argv);
    void sessionUp();
    void sessionEnded();
    void recordsReceived(int total);
    void connectFailed(const QString& error);

private:
    void post(std::function<void(FakePhoneWorker*)> command);

    const FakePhoneConfig m_config;
    QThread* m_thread = nullptr;
    FakePhoneWorker* m_worker = nullptr;
    QString m_error;
};
