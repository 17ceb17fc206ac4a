/*
 * Holds two independent inhibitors over D-Bus, a cookie from the session bus and a file descriptor
 * from the system bus. acquire() sends the requests without waiting, and handlers store the
 * answers when they arrive, so a release() may come before the grant. Each acquire and release
 * advances m_round, and a handler keeps its grant only if the round it was sent in is still
 * current. Otherwise it hands the grant straight back.
 */
#include "KeepAwake.h"

#include "FoundationLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

QString applicationLabel()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("SolvaneStudio") : name;
}

} // namespace

KeepAwake* KeepAwake::instance()
{
    static KeepAwake* keep = new KeepAwake;
    return keep;
}

bool KeepAwake::sessionBusAvailable()
{
    // Only looks for signs of a bus and does not connect, because connecting is what could start
    // one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // A systemd user session puts its bus here without exporting the address.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

bool KeepAwake::systemBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return true;
    return QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket"))
        || QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"));
}

void KeepAwake::acquire(const QString& reason)
{
    // A second call while held is ignored even when its reason differs; the first reason stays in
    // force.
    if (m_wanted)
        return;
    m_wanted = true;
    // Must advance before the requests go out, since each request copies the round for its reply
    // handler.
    ++m_round;
    const bool session = sessionBusAvailable();
    const bool system = systemBusAvailable();
    if (!session && !system) {
        // m_wanted stays true without a bus, so isWanted() still reports the request and the next
        // release() resets it. The flag limits the message to once per instance.
        if (!m_loggedNoBus) {
            m_loggedNoBus = true;
            qCInfo(lcFoundation) << "Keep-awake: no D-Bus session or system bus, the display may sleep while casting";
        }
        return;
    }
    if (session)
        requestScreenSaver(reason);
    if (system)
        requestSleepInhibitor(reason);
}

void KeepAwake::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    // Makes replies still on their way stale. Acquire, release, acquire gives rounds 1, 2 and 3; a
    // late reply from round 1 finds m_wanted true again, and only the round number tells it apart.
    ++m_round;
    dropScreenSaver();
    dropSleepInhibitor();
}

void KeepAwake::requestScreenSaver(const QString& reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << applicationLabel() << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const quint64 round = m_round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, round] {
        // Deletion is deferred because this handler runs inside the watcher's own signal.
        watcher->deleteLater();
        QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isError()) {
            qCInfo(lcFoundation) << "Keep-awake: screen saver inhibit refused:" << reply.error().name();
            return;
        }
        // A stale grant must be returned with its own cookie. Storing it would overwrite the
        // current round's cookie, or leave the screen saver inhibited after release().
        if (round != m_round || !m_wanted)
            unInhibitScreenSaver(reply.value()); // released meanwhile
        else
            m_cookie = reply.value();
    });
}

void KeepAwake::requestSleepInhibitor(const QString& reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << applicationLabel() << reason << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const quint64 round = m_round;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, round] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            qCInfo(lcFoundation) << "Keep-awake: logind inhibit refused:" << reply.error().name();
            return;
        }
        // The descriptor in the reply closes with the reply; the inhibitor
        // lasts as long as a copy of it stays open.
        const int fd = reply.value().isValid() ? ::dup(reply.value().fileDescriptor()) : -1;
        // Covers both an invalid descriptor in the reply and a failed dup(); in either case there
        // is nothing to hold.
        if (fd < 0)
            return;
        if (round != m_round || !m_wanted) {
            ::close(fd); // released meanwhile
            return;
        }
        // Closes a descriptor that is already held before the member is overwritten, so it cannot
        // leak.
        dropSleepInhibitor();
        m_sleepFd = fd;
    });
}

void KeepAwake::dropScreenSaver()
{
    if (m_cookie == 0)
        return;
    unInhibitScreenSaver(m_cookie);
    m_cookie = 0;
}

void KeepAwake::unInhibitScreenSaver(quint32 cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                       QStringLiteral("UnInhibit"));
    // The cookie goes out as an unsigned 32-bit value, the same type Inhibit returned. The reply
    // is not awaited.
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

void KeepAwake::dropSleepInhibitor()
{
    // Descriptor 0 is valid, so -1 marks "none held".
    if (m_sleepFd < 0)
        return;
    ::close(m_sleepFd);
    // Resetting prevents a second close() of a number the process may have reused for another file
    // by then.
    m_sleepFd = -1;
}
