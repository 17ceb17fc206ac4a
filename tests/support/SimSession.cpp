/*
 * Sets up both ends of a wireless test session on one port and lets the phone dial only once the
 * session's server listens.
 */
#include "SimSession.h"

#include "FakePhone.h"
#include "Server.h"

#include <QPointer>
#include <QTest>

namespace SimSession {

Device::DeviceParams wirelessParams(quint16 port)
{
    Device::DeviceParams params;
    params.isWireless = true;
    params.serial = QString();
    params.localPort = port;
    return params;
}

FakePhoneConfig wirelessPhone(quint16 port)
{
    FakePhoneConfig c;
    c.road = FakePhoneConfig::Road::Wireless;
    c.port = port;
    c.audio = FakePhoneConfig::Audio::None;
    c.heartbeatMs = 1000;
    return c;
}

bool dialWhenListening(Device* device, FakePhone* phone, int timeoutMs)
{
    // The session may be deleted while the event loop runs; `d` then turns null and the wait ends
    // in its timeout.
    QPointer<Device> d(device);
    const bool listening = QTest::qWaitFor(
        [&] {
            Server* s = d ? d->findChild<Server*>() : nullptr;
            return s && s->isListening();
        },
        timeoutMs);
    if (!listening)
        return false;
    phone->connectNow();
    return true;
}

} // namespace SimSession
