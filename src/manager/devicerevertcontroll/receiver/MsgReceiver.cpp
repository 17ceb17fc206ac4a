/*
 * Cuts the byte stream of the control connection into messages and turns them into signals,
 * clipboard writes and settings. onReadyRead collects bytes until DeviceMsg finds a whole message,
 * processMsg picks the action by type, and type 7 goes on to analysisMessage, which reads a JSON
 * state report. Heartbeats feed a watchdog timer whose slot, check, signals a silent connection.
 * The watchdog and the delay measurement read the same replaceable clock. Package names and screen
 * sizes from the phone are checked before they are passed on.
 */
#include "MsgReceiver.h"
#include "SessionLog.h"

#include "DeviceMsg.h"
#include "FeatureCheck.h"
#include "SessionGlobals.h"
#include "SettingConfig.h"

#include <QClipboard>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

// Set by a beat more than 200 ms off its time; cleared after every fifth measured beat and by
// checkDelayBegin. It is one flag for the whole process, not one per receiver.
bool gHasHeartDelayPer10S = false;

namespace {

// Counts from the first call and ignores changes of the wall clock, so setting the system time
// cannot fake or hide a silence. Only differences between two readings mean anything.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Values of the state report are read as JSON strings; any other JSON type
// reads as the key's default text.
QString stringValue(const QJsonObject& obj, const QString& key, const QString& def)
{
    const QJsonValue v = obj.value(key);
    return v.isString() ? v.toString() : def;
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

MsgReceiver::MsgReceiver(QObject* parent)
    : QObject(parent)
    , m_clock(monotonicMs)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isCheckNetworkDelay = static_cast<bool>(cfg->isDebug);
}

MsgReceiver::~MsgReceiver()
{
    qCDebug(lcSession) << "~Receiver()";
}

void MsgReceiver::setClock(std::function<qint64()> clock)
{
    // An empty function restores the real clock, because now() calls m_clock without testing it.
    // Times already stored came from the previous clock and do not compare with the new one.
    m_clock = clock ? std::move(clock) : std::function<qint64()>(monotonicMs);
}

void MsgReceiver::setWatchdogIntervalMs(int ms)
{
    m_watchdogIntervalMs = ms > 0 ? ms : kWatchdogIntervalMs;
    if (m_watchdog)
        m_watchdog->setInterval(m_watchdogIntervalMs);
}

bool MsgReceiver::isWatchdogActive() const
{
    return m_watchdog && m_watchdog->isActive();
}

qint64 MsgReceiver::now() const
{
    return m_clock();
}

bool MsgReceiver::isValidPackageName(const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return !name.isEmpty() && name.size() <= kMaxPackageNameLength && re.match(name).hasMatch();
}

bool MsgReceiver::parseScreenSize(const QString& text, QSize& size)
{
    const QStringList parts = text.split(':', Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    // Five digits at most keep toInt far from overflow. In "1080:" the second part is empty and
    // fails here.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    int v[2];
    for (int i = 0; i < 2; ++i) {
        if (!digits.match(parts.at(i)).hasMatch())
            return false;
        v[i] = parts.at(i).toInt();
        if (!inRange(v[i], 1, kMaxScreenSide))
            return false;
    }
    // The shorter side becomes the width whatever way the phone is held: "2400:1080" and
    // "1080:2400" both give 1080 x 2400.
    size = QSize(qMin(v[0], v[1]), qMax(v[0], v[1]));
    return true;
}

void MsgReceiver::setControlSocket(QTcpSocket* socket)
{
    if (m_socket || !socket)
        return;
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &MsgReceiver::onReadyRead);
    // Created but not started: the first heartbeat starts it in onHeartBeat.
    m_watchdog = new QTimer(this);
    m_watchdog->setInterval(m_watchdogIntervalMs);
    m_lastHeartbeat = now();
    connect(m_watchdog, &QTimer::timeout, this, &MsgReceiver::check);
    // The phone may have written before the socket was handed over (its
    // first heartbeat, say): that readyRead went to no one.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &MsgReceiver::onReadyRead, Qt::QueuedConnection);
}

void MsgReceiver::onReadyRead()
{
    if (!m_socket)
        return;
    // A handler may spin a nested event loop; the running call picks up
    // whatever arrives meanwhile.
    if (m_dispatching)
        return;
    m_dispatching = true;
    // A slot reached from processMsg may delete this receiver; the guard tells, after each
    // message, whether members may still be touched.
    QPointer<MsgReceiver> self(this);
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // The outer loop asks the socket again after each batch, because a nested readyRead
        // returned at the guard above and left its bytes unread.
        m_pending.append(m_socket->readAll());
        int used = 0;
        while (true) {
            DeviceMsg msg;
            // A view into m_pending, not a copy, so m_pending must not change until the inner loop
            // ends. With 10 bytes pending and a first message of 3 + 5, used becomes 8; the next
            // parse returns 0 and the last 2 bytes wait for more data.
            QByteArray rest = QByteArray::fromRawData(m_pending.constData() + used, m_pending.size() - used);
            const int n = msg.deserialize(rest);
            if (n <= 0)
                break;
            used += n;
            processMsg(&msg);
            // m_dispatching is not reset here, since it went with the object.
            if (!self)
                return;
        }
        m_pending.remove(0, used);
    }
    m_dispatching = false;
}

void MsgReceiver::processMsg(DeviceMsg* msg)
{
    if (!msg)
        return;
    QString text;
    msg->text(text);
    SettingConfig* cfg = SettingConfig::getInstance();
    switch (msg->type()) {
    case 0:
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text, QClipboard::Clipboard);
        break;
    case 1: {
        const QStringList parts = text.split(':', Qt::KeepEmptyParts);
        qCDebug(lcSession) << "Current package info:" << parts;
        // Fields after the fourth are ignored.
        if (parts.size() < 4)
            break;
        // Later code builds folder names from the package: only a real
        // Android package name is let through.
        if (!isValidPackageName(parts.at(0))) {
            qCWarning(lcSession) << "Ignoring an invalid package name from the phone";
            break;
        }
        // Anything but "0" counts as true, an empty field included: "com.example.app:x:1:0" sends
        // true, then false.
        emit onDevicePackageChange(parts.at(0), parts.at(1), parts.at(2) != "0", parts.at(3) != "0");
        break;
    }
    case 2:
        onHeartBeat();
        break;
    case 3:
        emit onInputTextFocusChange(text != "0");
        break;
    case 4:
        cfg->setAppSwitchBlocked(text != "0");
        break;
    case 5: {
        QSize size;
        // A text without exactly one colon is dropped silently; the warning below is for two parts
        // with bad values.
        if (text.split(':', Qt::KeepEmptyParts).size() != 2)
            break;
        if (!parseScreenSize(text, size)) {
            qCWarning(lcSession) << "Ignoring an invalid screen size from the phone:" << text.left(64);
            break;
        }
        // The signal goes out before the size is stored, so a directly connected slot that reads
        // cfg->deviceSize still sees the previous one.
        emit onReceiveDeivceWidthAndHeight(size.width(), size.height());
        cfg->deviceSize.store(size);
        break;
    }
    case 6:
        break;
    case 7:
        analysisMessage(text);
        break;
    default:
        qCDebug(lcSession) << "Do not support this message" << text.left(256);
        break;
    }
}

void MsgReceiver::onHeartBeat()
{
    // Also restarts the watchdog after check has stopped it, so a connection that comes back is
    // watched again.
    if (m_watchdog && !m_watchdog->isActive())
        m_watchdog->start();
    const qint64 t = now();
    // Must come before the return below: the watchdog needs this time even when delays are not
    // measured.
    m_lastHeartbeat = t;
    SettingConfig* cfg = SettingConfig::getInstance();
    if (!(cfg->isCheckNetworkDelay && gIsWireless))
        return;
    // 64-bit arithmetic: the gap can never overflow.
    const qint64 delay = qAbs(t - m_lastBeatTime - 2000);
    // Beats are expected 2000 ms apart, and early ones count as well as late ones: a gap of 2350
    // gives 350 and one of 1750 gives 250, both over 200. The first measured beat has no
    // predecessor, so its delay means nothing and is skipped.
    if (delay > 200 && m_hasLastBeat)
        gHasHeartDelayPer10S = true;
    if (gHasHeartDelayPer10S) {
        emit networkState(true);
        qCDebug(lcSession) << " VideoStream  caculatorNetworkDelay  heart too slow gHasHeartDelayPer10S = "
                 << gHasHeartDelayPer10S;
    } else {
        emit networkState(false);
    }
    // The flag lasts to the end of its group of five: an irregular second beat makes beats 2 to 5
    // report true, and beat 6 starts clean. Clearing comes after the signal, so an irregular fifth
    // beat is still reported once.
    if (++m_beatCounter >= 5) {
        m_beatCounter = 0;
        gHasHeartDelayPer10S = false;
    }
    qCDebug(lcSession) << " processMsg Heart delayTime = " << delay;
    m_lastBeatTime = t;
    m_hasLastBeat = true;
}

void MsgReceiver::check()
{
    // Whole seconds, rounded down: a silence of 3999 ms counts as 3. Stopping the timer before the
    // signal makes one silence raise one break, not one on each tick.
    if ((now() - m_lastHeartbeat) / 1000 >= kHeartbeatBreakSeconds) {
        if (m_watchdog)
            m_watchdog->stop();
        emit onHeartBeatBreak();
    }
}

void MsgReceiver::checkDelayBegin()
{
    // Starts a new group of five. The last beat's time is kept, so the next beat is still measured
    // against it.
    gHasHeartDelayPer10S = false;
    m_beatCounter = 0;
}

void MsgReceiver::analysisMessage(QString& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError) {
        qCWarning(lcSession) << QString("analysisMessage json error: %1,message is %2").arg(err.errorString(), json);
        return;
    }
    // A valid document that is not an object gives an empty one, and none of the keys below match.
    // Each key is handled on its own, so a report may carry only some of them.
    const QJsonObject obj = doc.object();
    SettingConfig* cfg = SettingConfig::getInstance();
    QPointer<MsgReceiver> self(this);

    // Returns whether the key was present, not its value, so the signals below also go out for
    // "off". Only the string "1" means on; a JSON true or number 1 reads as off.
    auto flagKey = [&](const char* key, auto apply) -> bool {
        if (!obj.contains(key))
            return false;
        const QString value = stringValue(obj, key, QString());
        qCDebug(lcSession) << (QString("analysisMessage ") + key + " value:" + value);
        apply(value == "1");
        return true;
    };

    if (flagKey("expandingsionStatus", [&](bool on) { cfg->isScreenExpanding = on; }))
        emit onScreenExpandingChange();
    if (flagKey("screenoffMirrorStatus", [&](bool on) { cfg->isScreenDimOff = on; }))
        emit onScreenDimChange();
    flagKey("smallMirrorStatus", [&](bool on) { cfg->isSmallMirror = on; });
    flagKey("vemkoMirrorDebugSwitchStatus", [&](bool on) { cfg->setDebugMode(on); });

    if (obj.contains("currentPhonerateNum")) {
        const QString value = stringValue(obj, "currentPhonerateNum", "0");
        qCDebug(lcSessionVerbose) << (QString("analysisMessage currentPhonerateNum value:") + value);
        // setPhoneRefreshRate keeps only a positive rate and logs either way.
        cfg->setPhoneRefreshRate(value.toInt());
    }
    if (obj.contains("checkInfoWithPCForRidOdez")) {
        QString value = stringValue(obj, "checkInfoWithPCForRidOdez", QString());
        FeatureCheck check;
        // Holds the guarded pointer instead of this, so a late call after the receiver is gone
        // does nothing. Both callbacks of the check end in the same signal.
        auto relay = [self](const QString& text) {
            if (self)
                emit self->forceUpdateNewVersion(text);
        };
        check.analysisMessage(value, relay, relay);
        if (!self)
            return;
    }
    if (obj.contains("currentUSB_type")) {
        const QString value = stringValue(obj, "currentUSB_type", QString());
        qCDebug(lcSession) << (QString("analysisMessage currentUSB_type type:") + value);
        cfg->currentUsbType.store(value);
        emit onUsbTypeChange();
    }
    if (obj.contains("BitrateForCurrentMirrotType")) {
        const QString value = stringValue(obj, "BitrateForCurrentMirrotType", QString());
        qCDebug(lcSession) << (QString("onGraphicTypeChange BitrateForCurrentMirrotType value:") + value);
        // toInt gives 0 for text that is not a number, and 0 is within the range.
        const int quality = value.toInt();
        if (inRange(quality, 0, 4)) {
            cfg->setDisplayQuality(quality);
            emit onGraphicTypeChange();
        } else {
            qCWarning(lcSession) << "Ignoring an out-of-range picture quality from the phone:" << quality;
        }
    }
    if (obj.contains("soundForCurrentMirrotType")) {
        const QString value = stringValue(obj, "soundForCurrentMirrotType", QString());
        qCDebug(lcSession) << (QString("onAudioTypeChange soundForCurrentMirrotType value:") + value);
        const int source = value.toInt();
        if (inRange(source, 0, 3)) {
            cfg->setAudioSource(source);
            emit onAudioTypeChange();
        } else {
            qCWarning(lcSession) << "Ignoring an out-of-range audio source from the phone:" << source;
        }
    }
    if (obj.contains("set_sound_dts_type")) {
        const QString value = stringValue(obj, "set_sound_dts_type", QString());
        const int stored = cfg->getAudioEffect();
        qCDebug(lcSession) << (QString("onAudioEffectChange set_sound_dts_type value:") + value
                     + " Config::getInstance().getAudioEffect() = " + QString::number(stored));
        const int effect = value.toInt();
        if (inRange(effect, 0, 6)) {
            // A stored effect of 3 or more is kept: with 4 stored, a report of 1 changes nothing,
            // yet the signal is still sent. With 2 stored, the same report stores 1.
            if (stored < 3)
                cfg->setAudioEffect(effect);
            emit onAudioEffectChange();
        } else {
            qCWarning(lcSession) << "Ignoring an out-of-range audio effect from the phone:" << effect;
        }
    }
    if (obj.contains("private_mode_switch")) {
        // A value that is not a string reads as "1" and turns privacy mode on; without the key the
        // setting stays as it was.
        const QString value = stringValue(obj, "private_mode_switch", "1");
        qCDebug(lcSession) << (QString("onPrivacyMode private_mode_switch value:") + value);
        cfg->isPrivacyMode = (value == "1");
        emit onPrivacyChange();
    }
}
