/*
 * Plays the phone's end of three TCP connections on its own thread: it dials or accepts them one
 * by one, and once the third stands it streams media, beats and answers clipboard requests until
 * one side closes. m_step counts the connections established in roleOrder(), and endSession()
 * resets it so that the next session starts from the first. The mutex guards m_state, m_commands
 * and m_triggerPort, which other threads reach; sockets, timers and the reader are touched only on
 * the worker's thread. The mutex is not recursive, so write(), which takes it, must be called
 * without holding it.
 */
#include "FakePhoneWorker.h"

#include "PhoneMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A PC that stops reading must not make the fake phone buffer without end;
// like a real encoder it skips media while this much is still queued.
constexpr qint64 kMaxQueuedBytes = 4 * 1024 * 1024;
constexpr int kAudioTickMs = 10;
constexpr int kMaxTriggerLine = 64 * 1024;

} // namespace

FakePhoneWorker::FakePhoneWorker(const FakePhoneConfig& config)
    : m_config(config)
{
    m_state.clipboard = config.clipboard;
    m_heartbeatMs = config.heartbeatMs;
}

FakePhoneWorker::~FakePhoneWorker() = default;

FakePhoneWorker::State FakePhoneWorker::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

quint16 FakePhoneWorker::triggerPort() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_triggerPort;
}

void FakePhoneWorker::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.controlBytes.clear();
    m_state.records.clear();
}

void FakePhoneWorker::post(std::function<void(FakePhoneWorker*)> command)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    // One run is queued per command, but a run empties the whole queue, so later runs may find
    // nothing and return. Queueing also means that a command never runs inside post().
    QMetaObject::invokeMethod(this, &FakePhoneWorker::runCommands, Qt::QueuedConnection);
}

void FakePhoneWorker::runCommands()
{
    for (;;) {
        std::function<void(FakePhoneWorker*)> command;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_commands.empty()) {
                return;
            }
            command = std::move(m_commands.front());
            m_commands.pop_front();
        }
        // Runs with the lock released, because commands call functions that take it themselves.
        command(this);
    }
}

// Must run on the worker's thread, so that the timers and servers made here belong to the event
// loop that serves them. The timers come before any step that can fail: endSession() stops them
// without a null check, and shutDown() also follows a failed set-up.
bool FakePhoneWorker::setUp(QString* error)
{
    m_videoTimer = new QTimer(this);
    m_videoTimer->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 30 fps gives 33, and an fps of 0 counts as 1 and gives 1000.
    m_videoTimer->setInterval(1000 / qMax(1, m_config.fps));
    connect(m_videoTimer, &QTimer::timeout, this, &FakePhoneWorker::sendVideoFrame);
    m_audioTimer = new QTimer(this);
    m_audioTimer->setTimerType(Qt::PreciseTimer);
    m_audioTimer->setInterval(kAudioTickMs);
    connect(m_audioTimer, &QTimer::timeout, this, &FakePhoneWorker::sendAudio);
    m_heartbeatTimer = new QTimer(this);
    // An interval of 0 would fire on every pass of the event loop; with heartbeatMs at 0 the timer
    // is set up but startSession() does not start it.
    m_heartbeatTimer->setInterval(qMax(1, m_config.heartbeatMs));
    connect(m_heartbeatTimer, &QTimer::timeout, this, &FakePhoneWorker::sendHeartbeat);
    const QString videoFile = m_config.videoFile.isEmpty() ? H264Fixture::defaultPath() : m_config.videoFile;
    if (m_config.sendVideo && !m_video.load(videoFile)) {
        *error = QStringLiteral("cannot read the video fixture %1").arg(videoFile);
        return false;
    }
    if (m_config.audio != FakePhoneConfig::Audio::None) {
        const AudioFixture::Format f = m_config.audio == FakePhoneConfig::Audio::Pcm ? AudioFixture::Format::Pcm
                                                                                     : AudioFixture::Format::Aac;
        const QString audioFile = m_config.audioFile.isEmpty() ? AudioFixture::defaultPath(f) : m_config.audioFile;
        if (!m_audio.load(f, audioFile)) {
            *error = QStringLiteral("cannot read the audio fixture %1").arg(audioFile);
            return false;
        }
    }

    m_trigger = new QTcpServer(this);
    if (!m_trigger->listen(QHostAddress::LocalHost, m_config.triggerPort)) {
        *error = QStringLiteral("trigger port: ") + m_trigger->errorString();
        return false;
    }
    connect(m_trigger, &QTcpServer::newConnection, this, &FakePhoneWorker::onTrigger);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With a configured port of 0 the system picks one, so the real number is known only after
        // listen().
        m_triggerPort = m_trigger->serverPort();
    }

    if (m_config.road == FakePhoneConfig::Road::Forward) {
        m_listener = new QTcpServer(this);
        if (!m_listener->listen(QHostAddress::LocalHost, m_config.port)) {
            *error = QStringLiteral("listen on %1: %2").arg(m_config.port).arg(m_listener->errorString());
            return false;
        }
        connect(m_listener, &QTcpServer::newConnection, this, &FakePhoneWorker::onAccepted);
    }

    return true;
}

void FakePhoneWorker::shutDown()
{
    endSession();
    // Null on the connecting roads, or when set-up stopped before reaching it.
    if (m_listener) {
        m_listener->close();
    }
    if (m_trigger) {
        m_trigger->close();
    }
}

QList<int> FakePhoneWorker::roleOrder() const
{
    if (m_config.road == FakePhoneConfig::Road::PushedJar) {
        return {Video, Control, Audio};
    }
    return {Video, Audio, Control};
}

void FakePhoneWorker::beginConnecting()
{
    // Makes extra triggers harmless: nothing happens on the forward road, while dialling, or once
    // any connection of a session stands.
    if (m_config.road == FakePhoneConfig::Road::Forward || m_connecting || m_step > 0) {
        return;
    }
    m_connecting = true;
    connectNext();
}

void FakePhoneWorker::connectNext()
{
    // m_step is both the count of connections made and the index of the next role, so this may run
    // only while it is below 3.
    const int role = roleOrder().at(m_step);
    auto* s = new QTcpSocket(this);
    attach(s, role);
    connect(s, &QTcpSocket::connected, this, [this, role] { onRoleEstablished(role); });
    // The socket is the timer's context, so the timer dies with it. One that connected in time is
    // found in ConnectedState and left alone, even though m_connecting stays true until the third
    // stands.
    QTimer::singleShot(m_config.connectTimeoutMs, s, [this, s] {
        if (m_connecting && s->state() != QAbstractSocket::ConnectedState) {
            failConnect(QStringLiteral("connect timed out"));
        }
    });
    s->connectToHost(m_config.pcHost, m_config.port);
}

void FakePhoneWorker::attach(QTcpSocket* s, int role)
{
    m_sockets[role] = s;
    // An error on a socket still being dialled is a failed connect, reported with its text;
    // otherwise it ends the session like a normal close.
    connect(s, &QTcpSocket::errorOccurred, this, [this, s, role](QAbstractSocket::SocketError) {
        if (m_connecting && s->state() != QAbstractSocket::ConnectedState) {
            failConnect(s->errorString());
        } else {
            onSocketGone(role);
        }
    });
    connect(s, &QTcpSocket::disconnected, this, [this, role] { onSocketGone(role); });
    if (role == Control) {
        connect(s, &QTcpSocket::readyRead, this, &FakePhoneWorker::onControlReadyRead);
    } else {
        // The PC sends nothing on video and audio; drop whatever comes.
        connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
    }
}

void FakePhoneWorker::onRoleEstablished(int role)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.connectedRoles << role;
    }
    // Written before the next connection is opened or accepted, so the lead byte and header are
    // ahead of any media, which waits for the third connection.
    if (role == Video && m_config.road != FakePhoneConfig::Road::Activity
        && m_config.road != FakePhoneConfig::Road::Wireless) {
        if (m_config.road == FakePhoneConfig::Road::Forward && m_config.sendLeadByte) {
            write(Video, QByteArray(1, '\0'));
        }
        if (m_config.sendHeader) {
            write(Video, m_config.headerOverride.isEmpty()
                             ? PhoneMessage::deviceInfoHeader(m_config.deviceName, m_config.frameSize)
                             : m_config.headerOverride);
        }
    }
    ++m_step;
    if (m_step < 3) {
        // On the forward road m_connecting is false, and the next connection comes in through
        // onAccepted() instead.
        if (m_connecting) {
            connectNext();
        }
        return;
    }
    m_connecting = false;
    startSession();
}

void FakePhoneWorker::onAccepted()
{
    while (m_listener->hasPendingConnections()) {
        QTcpSocket* s = m_listener->nextPendingConnection();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_state.connectionsAccepted;
        }
        // m_step stays at 3 until endSession(), so newcomers are refused even after closeRole()
        // has closed one of the three.
        if (m_step >= 3) {
            // A session stands; a fourth connection has no role.
            s->abort();
            s->deleteLater();
            continue;
        }
        const int role = roleOrder().at(m_step);
        // A pending socket is a child of its server; taking it over ties its life to the worker.
        s->setParent(this);
        attach(s, role);
        onRoleEstablished(role);
    }
}

void FakePhoneWorker::onTrigger()
{
    while (m_trigger->hasPendingConnections()) {
        QTcpSocket* s = m_trigger->nextPendingConnection();
        s->setParent(this);
        // Lives on the heap because the handlers below share it after this function has returned;
        // it is freed when the socket is destroyed.
        auto* line = new QByteArray;
        auto finish = [this, s, line] {
            // A line that ended in a newline was already handled and cleared, so the disconnect
            // after it does not count as a second trigger. A sender that closes without a newline
            // is handled by that disconnect. Text that is not a JSON array gives an empty argv but
            // still starts the connecting.
            if (line->isEmpty() && s->bytesAvailable() == 0) {
                return;
            }
            *line += s->readAll();
            QStringList argv;
            for (const QJsonValue& v : QJsonDocument::fromJson(line->trimmed()).array()) {
                argv << v.toString();
            }
            line->clear();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_state.triggers << argv;
            }
            emit triggered(argv);
            beginConnecting();
        };
        connect(s, &QTcpSocket::readyRead, this, [s, line, finish] {
            *line += s->readAll();
            if (line->endsWith('\n')) {
                finish();
            } else if (line->size() > kMaxTriggerLine) {
                // Emptied before abort(), which emits disconnected at once: finish() would
                // otherwise take the oversized line for a trigger.
                line->clear();
                s->abort();
            }
        });
        connect(s, &QTcpSocket::disconnected, this, [s, finish] {
            finish();
            s->deleteLater();
        });
        connect(s, &QObject::destroyed, [line] { delete line; });
    }
}

void FakePhoneWorker::onControlReadyRead()
{
    QTcpSocket* s = m_sockets[Control];
    if (!s) {
        return;
    }
    const QByteArray bytes = s->readAll();
    // The reader keeps an unfinished message between calls, so a message split over several reads
    // yields one record when its last byte comes.
    const QList<ControlRecord> recs = m_reader.feed(bytes);
    QList<QByteArray> answers;
    int total = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.controlBytes += bytes;
        m_state.records += recs;
        total = m_state.records.size();
        for (const ControlRecord& r : recs) {
            // With answers switched off, a SetClipboard leaves the stored clipboard unchanged as
            // well.
            if (!m_config.answerGetClipboard) {
                break;
            }
            if (r.type == ControlRecord::SetClipboard) {
                m_state.clipboard = r.text;
            } else if (r.type == ControlRecord::GetClipboard) {
                // Taken in message order: a set to "hi" followed by a get in the same read is
                // answered with "hi".
                answers << PhoneMessage::clipboard(m_state.clipboard);
            }
        }
    }
    // Sent after the lock is released, since write() takes it again.
    for (const QByteArray& a : answers) {
        write(Control, a);
    }
    if (!recs.isEmpty()) {
        emit recordsReceived(total);
    }
}

void FakePhoneWorker::onSocketGone(int role)
{
    // Ignores calls that come back while endSession() is closing the sockets.
    if (m_ending)
        return;
    // The PC's last words on the control connection (the close message
    // written just before it closed the others) are still taken in, as a
    // phone reads what arrived before the end: the connections are separate,
    // so the other end of the video one may come first.
    QTcpSocket* control = m_sockets[Control];
    if (role != Control && control && control->state() == QAbstractSocket::ConnectedState) {
        // Blocks this thread for at most 100 ms. The control connection may itself close during
        // the wait and end the session; the endSession() below then finds m_step at 0 and
        // sessionUp false, and neither counts nor reports a second end.
        control->waitForReadyRead(100);
        onControlReadyRead();
    }
    endSession();
}

void FakePhoneWorker::failConnect(const QString& error)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.lastError = error;
    }
    // Comes before the signal so that a new dial starts again with the first role. As fewer than
    // three connections stood, no session end is counted or emitted.
    endSession();
    emit connectFailed(error);
}

void FakePhoneWorker::startSession()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state.sessionUp = true;
        ++m_state.sessionsStarted;
    }
    emit sessionUp();
    if (m_config.sendVideo) {
        m_frameIndex = 0;
        // Goes out once per session ahead of the first frame; looping the stream does not repeat
        // it.
        write(Video, H264Fixture::packet(H264Fixture::ConfigPts, m_video.configPayload()));
        // Sent directly, as the timer's first tick comes only after a full interval.
        sendVideoFrame();
        m_videoTimer->start();
    }
    if (m_config.audio != FakePhoneConfig::Audio::None) {
        // The count and the clock must be reset together, because sendAudio() compares one with
        // the other.
        m_audioUnitsSent = 0;
        m_audioClock.start();
        sendAudio();
        m_audioTimer->start();
    }
    // Uses the current interval, not the configured one, so a change made by
    // setHeartbeatInterval() holds for later sessions too.
    if (m_heartbeatMs > 0) {
        sendHeartbeat();
        m_heartbeatTimer->start();
    }
    for (const QByteArray& m : m_config.messagesOnConnect) {
        write(Control, m);
    }
}

void FakePhoneWorker::sendVideoFrame()
{
    QTcpSocket* s = m_sockets[Video];
    const int n = m_video.framePayloads().size();
    if (!s || n == 0) {
        return;
    }
    // With 100 frames and no looping, index 99 is the last one sent and the tick at 100 stops the
    // timer; the connection stays open.
    if (!m_config.loopVideo && m_frameIndex >= n) {
        m_videoTimer->stop();
        return;
    }
    // m_frameIndex does not advance here, so the next tick tries the same frame again and the
    // stream has no gap.
    if (s->bytesToWrite() > kMaxQueuedBytes) {
        return;
    }
    // Counted from the running index, so timestamps keep rising across loops: at 30 fps index 45
    // gives 1500000, and with 30 frames in the file it carries frame 15.
    const quint64 pts = static_cast<quint64>(m_frameIndex) * 1000000ULL / static_cast<quint64>(qMax(1, m_config.fps));
    write(Video, H264Fixture::packet(pts, m_video.framePayloads().at(m_frameIndex % n)));
    ++m_frameIndex;
}

void FakePhoneWorker::sendAudio()
{
    QTcpSocket* s = m_sockets[Audio];
    if (!s || s->bytesToWrite() > kMaxQueuedBytes) {
        return;
    }
    // The amount due follows from elapsed time, not from the number of ticks, so late or skipped
    // ticks are made up by a larger write later.
    const qint64 ms = m_audioClock.elapsed();
    if (m_audio.format() == AudioFixture::Format::Pcm) {
        const QByteArray& pcm = m_audio.pcm();
        if (pcm.isEmpty()) {
            return;
        }
        // Whole sample frames due by now.
        const qint64 due = ms * AudioFixture::PcmBytesPerSecond / 1000 / 4 * 4;
        QByteArray out;
        // Copies up to the end of the sample and wraps to its start. With 1000 bytes of sound, 900
        // sent and 1200 due, it takes 100 bytes at 900 and then 200 at 0. For PCM m_audioUnitsSent
        // counts bytes.
        while (m_audioUnitsSent + out.size() < due) {
            const int at = static_cast<int>((m_audioUnitsSent + out.size()) % pcm.size());
            const int take = static_cast<int>(qMin<qint64>(pcm.size() - at, due - m_audioUnitsSent - out.size()));
            out += pcm.mid(at, take);
        }
        m_audioUnitsSent += out.size();
        write(Audio, out);
    } else {
        const QList<QByteArray>& frames = m_audio.adtsFrames();
        if (frames.isEmpty()) {
            return;
        }
        const qint64 due = ms * AudioFixture::AacSampleRate / AudioFixture::AacSamplesPerFrame / 1000 + 1;
        QByteArray out;
        // Here the count is in whole ADTS frames. The + 1 makes the first frame due at 0 ms; at,
        // say, 48000 Hz and 1024 samples a frame, 100 ms gives 4 + 1 = 5 frames.
        for (; m_audioUnitsSent < due; ++m_audioUnitsSent) {
            out += frames.at(static_cast<int>(m_audioUnitsSent % frames.size()));
        }
        write(Audio, out);
    }
}

void FakePhoneWorker::sendHeartbeat()
{
    write(Control, PhoneMessage::heartbeat());
}

void FakePhoneWorker::writeControl(const QByteArray& bytes)
{
    write(Control, bytes);
}

void FakePhoneWorker::writeOn(int role, const QByteArray& bytes)
{
    // The role indexes m_sockets, so a number outside 0..2 is dropped before it gets there.
    if (role >= Video && role <= Control) {
        write(role, bytes);
    }
}

void FakePhoneWorker::setHeartbeatInterval(int ms)
{
    // Negative values are stored as 0, which keeps the beat off in later sessions as well.
    m_heartbeatMs = qMax(0, ms);
    if (ms <= 0) {
        m_heartbeatTimer->stop();
        return;
    }
    m_heartbeatTimer->setInterval(ms);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Outside a session only the interval is kept; startSession() starts the timer.
    if (m_state.sessionUp) {
        m_heartbeatTimer->start();
    }
}

qint64 FakePhoneWorker::write(int role, const QByteArray& bytes)
{
    QTcpSocket* s = m_sockets[role];
    // Without a connected socket the bytes are dropped, not kept for later, so callers may send at
    // any time.
    if (!s || bytes.isEmpty() || s->state() != QAbstractSocket::ConnectedState) {
        return 0;
    }
    const qint64 n = s->write(bytes);
    if (n > 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counts bytes accepted for sending, and one packet per write. On the forward road with
        // default settings the lead byte, header and config packet already make 3 before the first
        // frame.
        if (role == Video) {
            m_state.videoBytesSent += n;
            ++m_state.videoPacketsSent;
        } else if (role == Audio) {
            m_state.audioBytesSent += n;
        }
    }
    return n;
}

void FakePhoneWorker::closeRole(int role)
{
    if (role < 0 || role > 2 || !m_sockets[role]) {
        return;
    }
    // Only this connection ends (as when one stream of the phone side dies);
    // the session ends when the PC then closes the others.
    if (role == Video) {
        m_videoTimer->stop();
    } else if (role == Audio) {
        m_audioTimer->stop();
    } else {
        m_heartbeatTimer->stop();
    }
    QTcpSocket* s = m_sockets[role];
    // The slot is cleared and the signals cut before closing; otherwise the disconnect would reach
    // onSocketGone() and end the whole session.
    m_sockets[role] = nullptr;
    s->disconnect(this);
    s->disconnectFromHost();
    s->deleteLater();
    // When the last of the three is closed from this side, no socket is left whose signal could
    // end the session, so it is ended here.
    if (!m_sockets[Video] && !m_sockets[Audio] && !m_sockets[Control]) {
        endSession();
    }
}

void FakePhoneWorker::endSession()
{
    if (m_ending) {
        return;
    }
    m_ending = true;
    // Cleared first, so the timer of a half-open socket no longer reports a failed connect.
    m_connecting = false;
    m_videoTimer->stop();
    m_audioTimer->stop();
    m_heartbeatTimer->stop();
    for (QPointer<QTcpSocket>& p : m_sockets) {
        if (p) {
            QTcpSocket* s = p;
            s->disconnect(this);
            s->disconnectFromHost();
            s->deleteLater();
        }
        p = nullptr;
    }
    // Must be read before m_step is reset on the next line.
    const bool wasUp = m_step >= 3;
    m_step = 0;
    // Throws away a half-received message, which would otherwise be joined to the first bytes of
    // the next session. The recorded bytes and records in m_state are kept.
    m_reader = ControlMessageReader();
    bool emitEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // False when connecting was cut short or no session was up, so repeated calls count and
        // report each session's end once.
        emitEnded = m_state.sessionUp || wasUp;
        if (emitEnded) {
            ++m_state.sessionsEnded;
        }
        m_state.sessionUp = false;
        m_state.connectedRoles.clear();
    }
    // Released before the signal, so that a slot called directly could end or start a session
    // again.
    m_ending = false;
    if (emitEnded) {
        emit sessionEnded();
    }
}
