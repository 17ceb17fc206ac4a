/*
 * Gives a test's thread a blocking, copy-based front to a worker object living on a second thread.
 * Actions travel as closures through post() and run later in the worker's event loop, in the order
 * they were posted; queries copy the worker's locked state and so may run ahead of actions still
 * queued. Only start() and stop() wait for their closure to finish, through a promise on the
 * caller's stack. Before start() and after stop() there is no worker: actions are dropped and
 * queries return zero or empty values. The wait functions poll those queries while pumping the
 * caller's events.
 */
#include "FakePhone.h"

#include "FakePhoneWorker.h"
#include "PhoneMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <future>

FakePhone::FakePhone(const FakePhoneConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
{
}

FakePhone::~FakePhone()
{
    stop();
}

bool FakePhone::start()
{
    // A repeated call makes no second thread; it repeats the result of the first, because m_error
    // is empty only after a successful set-up.
    if (m_thread) {
        return m_error.isEmpty();
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("fakephone"));
    // Made without a parent, since an object with one cannot be moved to another thread.
    m_worker = new FakePhoneWorker(m_config);
    m_worker->moveToThread(m_thread);
    // The worker emits on its own thread, so these automatic connections become queued ones and
    // the signals come out in this object's thread.
    connect(m_worker, &FakePhoneWorker::triggered, this, &FakePhone::triggered);
    connect(m_worker, &FakePhoneWorker::sessionUp, this, &FakePhone::sessionUp);
    connect(m_worker, &FakePhoneWorker::sessionEnded, this, &FakePhone::sessionEnded);
    connect(m_worker, &FakePhoneWorker::recordsReceived, this, &FakePhone::recordsReceived);
    connect(m_worker, &FakePhoneWorker::connectFailed, this, &FakePhone::connectFailed);
    m_thread->start();
    // Waited for through a standard promise, so thread checkers see the hand-off.
    std::promise<QString> done;
    std::future<QString> result = done.get_future();
    m_worker->post([&done](FakePhoneWorker* w) {
        QString error;
        // An empty text means success to the code below, so a failure without a message is given
        // one.
        if (!w->setUp(&error) && error.isEmpty()) {
            error = QStringLiteral("set-up failed");
        }
        done.set_value(error);
    });
    // Blocks until the closure has run, which also keeps done and the captured reference to it
    // alive long enough.
    m_error = result.get();
    return m_error.isEmpty();
}

void FakePhone::stop()
{
    if (!m_thread) {
        return;
    }
    // The order matters: sockets and timers are closed on the thread that owns them, then the loop
    // is told to quit, and the QThread is deleted only after wait(), as destroying a running one
    // is fatal.
    if (m_thread->isRunning()) {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        m_worker->post([&done](FakePhoneWorker* w) {
            w->shutDown();
            // Deleted by its own thread, on its way out at the latest.
            w->deleteLater();
            done.set_value();
        });
        finished.wait();
        m_thread->quit();
        m_thread->wait();
    }
    // The worker has deleted itself by now; clearing the pointer makes later commands and queries
    // fall back to their empty results.
    m_worker = nullptr;
    delete m_thread;
    m_thread = nullptr;
    m_error = QStringLiteral("stopped");
}

void FakePhone::post(std::function<void(FakePhoneWorker*)> command)
{
    if (!m_worker) {
        return;
    }
    m_worker->post(std::move(command));
}

quint16 FakePhone::triggerPort() const
{
    return m_worker ? m_worker->triggerPort() : 0;
}

void FakePhone::connectNow() { post([](FakePhoneWorker* w) { w->beginConnecting(); }); }

void FakePhone::sendRaw(const QByteArray& bytes)
{
    // The bytes are captured by value because the closure runs after this call has returned.
    post([bytes](FakePhoneWorker* w) { w->writeControl(bytes); });
}

void FakePhone::sendRawOn(Role role, const QByteArray& bytes)
{
    post([role, bytes](FakePhoneWorker* w) { w->writeOn(role, bytes); });
}

void FakePhone::sendHeartbeat() { sendRaw(PhoneMessage::heartbeat()); }
void FakePhone::sendClipboard(const QString& text) { sendRaw(PhoneMessage::clipboard(text)); }

void FakePhone::sendPackage(const QString& pkg, const QString& activity, bool game, bool lock)
{
    sendRaw(PhoneMessage::package(pkg, activity, game, lock));
}

void FakePhone::sendInputFocus(bool focused) { sendRaw(PhoneMessage::inputFocus(focused)); }
void FakePhone::sendAppSwitchBlocked(bool blocked) { sendRaw(PhoneMessage::appSwitchBlocked(blocked)); }
void FakePhone::sendScreenSize(int first, int second) { sendRaw(PhoneMessage::screenSize(first, second)); }
void FakePhone::sendState(const QJsonObject& report) { sendRaw(PhoneMessage::state(report)); }
void FakePhone::sendStateText(const QString& text) { sendRaw(PhoneMessage::stateText(text)); }

void FakePhone::setHeartbeatInterval(int ms)
{
    post([ms](FakePhoneWorker* w) { w->setHeartbeatInterval(ms); });
}

void FakePhone::closeConnection(Role role)
{
    post([role](FakePhoneWorker* w) { w->closeRole(role); });
}

void FakePhone::endSession() { post([](FakePhoneWorker* w) { w->endSession(); }); }

// Each state() call copies the whole record under the lock, so two queries in a row may see
// different moments.
bool FakePhone::isSessionUp() const { return m_worker && m_worker->state().sessionUp; }
int FakePhone::sessionsStarted() const { return m_worker ? m_worker->state().sessionsStarted : 0; }
int FakePhone::connectionsAccepted() const { return m_worker ? m_worker->state().connectionsAccepted : 0; }
int FakePhone::sessionsEnded() const { return m_worker ? m_worker->state().sessionsEnded : 0; }

QList<FakePhone::Role> FakePhone::connectedRoles() const
{
    QList<Role> out;
    if (m_worker) {
        for (int r : m_worker->state().connectedRoles) {
            out << static_cast<Role>(r);
        }
    }
    return out;
}

QList<QStringList> FakePhone::triggers() const { return m_worker ? m_worker->state().triggers : QList<QStringList>(); }
QByteArray FakePhone::controlBytes() const { return m_worker ? m_worker->state().controlBytes : QByteArray(); }
QList<ControlRecord> FakePhone::records() const { return m_worker ? m_worker->state().records : QList<ControlRecord>(); }

QStringList FakePhone::recordStrings() const
{
    QStringList out;
    for (const ControlRecord& r : records()) {
        out << r.toString();
    }
    return out;
}

QStringList FakePhone::violations() const
{
    QStringList out;
    for (const ControlRecord& r : records()) {
        for (const QString& v : r.violations) {
            // Each line names its message first, in the form "touch action=0 ...: violation", and
            // a message with two violations gives two lines.
            out << r.toString() + QStringLiteral(": ") + v;
        }
    }
    return out;
}

void FakePhone::clearRecords()
{
    if (m_worker) {
        m_worker->clearRecords();
    }
}

int FakePhone::videoPacketsSent() const { return m_worker ? m_worker->state().videoPacketsSent : 0; }
qint64 FakePhone::videoBytesSent() const { return m_worker ? m_worker->state().videoBytesSent : 0; }
qint64 FakePhone::audioBytesSent() const { return m_worker ? m_worker->state().audioBytesSent : 0; }
QString FakePhone::phoneClipboard() const { return m_worker ? m_worker->state().clipboard : QString(); }
QString FakePhone::lastError() const { return m_worker ? m_worker->state().lastError : QString(); }

bool FakePhone::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is tested before the deadline, so it gets one look even with a time-out of 0,
    // and one that comes true during the last sleep still counts.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // As a running event loop would: the PC side deletes its sockets late.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaves the processor to the phone's thread between polls instead of spinning.
        QThread::msleep(5);
    }
    return true;
}

bool FakePhone::waitForSession(int timeoutMs)
{
    return waitUntil([this] { return isSessionUp(); }, timeoutMs);
}

bool FakePhone::dialUntilSession(int attempts, int waitMs)
{
    for (int i = 0; i < attempts; ++i) {
        // While an earlier attempt is still connecting, the worker ignores this call, so repeated
        // dialling never opens a second set of sockets. The defaults give up after about 10 x 1500
        // ms = 15 s.
        connectNow();
        if (waitForSession(waitMs))
            return true;
    }
    return false;
}

bool FakePhone::waitForSessionEnd(int timeoutMs)
{
    return waitUntil([this] { return !isSessionUp(); }, timeoutMs);
}

bool FakePhone::waitForRecords(int count, int timeoutMs)
{
    // Counts all records since the last clearRecords(), not just those arriving during the wait,
    // so a test may call this after the messages have come.
    return waitUntil([this, count] { return records().size() >= count; }, timeoutMs);
}

bool FakePhone::waitForVideoPackets(int count, int timeoutMs)
{
    return waitUntil([this, count] { return videoPacketsSent() >= count; }, timeoutMs);
}
