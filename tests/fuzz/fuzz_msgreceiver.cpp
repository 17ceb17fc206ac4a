// The phone's messages on the control connection (type, u16 length,
// payload): clipboard, package, heartbeat, input focus, app switch, screen
// size and the JSON state report with the capability report inside. Each
// input is the whole byte stream of one connection, read by the receiver
// from its socket as in a session.

#include "FuzzSupport.h"
#include "MsgReceiver.h"
#include "SettingConfig.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdlib>

namespace {
Fuzz::LoopbackLink* g_link = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The clipboard message needs the GUI application object.
    Fuzz::initApplication(true);
    g_link = new Fuzz::LoopbackLink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The phone may switch debug mode on; each input starts from the same state.
    SettingConfig::getInstance()->isDebug = false;
    auto* control = new QTcpSocket;
    if (!g_link->connect(control))
        std::abort();
    auto* receiver = new MsgReceiver;
    receiver->setControlSocket(control);
    g_link->writeAll(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    g_link->settle(control);
    g_link->resetPhone();
    delete receiver;
    delete control;
    return 0;
}
