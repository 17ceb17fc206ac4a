#pragma once
// Glue between a real session object and the phone simulator, for the tests
// that run a whole session on the wireless road of a free port (so nothing
// else on the machine can make its start fail). The simulator still reads
// every byte with its own code; this only sets both ends up alike.
// Test code only; GUI thread.

#include "Device.h"
#include "FakePhoneConfig.h"

class FakePhone;

namespace SimSession {

// A session that listens for a phone on `port`.
Device::DeviceParams wirelessParams(quint16 port);
// A phone that dials `port`, sends no sound and beats once a second.
FakePhoneConfig wirelessPhone(quint16 port);
// Waits until the session listens (it does so a turn of the event loop
// after it is made: a phone that dials earlier is refused), then has the
// phone dial; false when the session never listened.
bool dialWhenListening(Device* device, FakePhone* phone, int timeoutMs = 10000);

} // namespace SimSession
