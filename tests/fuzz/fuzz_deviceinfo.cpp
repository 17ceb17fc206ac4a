// The device-information header the phone sends first on the video
// connection of the server-jar roads: 64-byte name, frame width and height.
// Each input is the whole byte stream of one connection; the reader object
// reads it as the Server does, from the socket, with its real wait.

#include "DeviceInfoReader.h"
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdio>
#include <cstdlib>

namespace {
Fuzz::LoopbackLink* g_link = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    g_link = new Fuzz::LoopbackLink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTcpSocket video;
    if (!g_link->connect(&video))
        std::abort();
    g_link->writeAll(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    g_link->settle(&video);
    // A short header is a phone that stopped: the reader must not wait for
    // bytes that never come.
    if (size < 68)
        g_link->resetPhone();

    bool ok = false;
    QString name;
    QSize frame;
    auto* reader = new DeviceInfoReader(&video);
    QObject::connect(reader, &DeviceInfoReader::done, [&](bool good, QString n, QSize s) {
        ok = good;
        name = n;
        frame = s;
    });
    reader->read();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // What the session goes on with: a usable frame size and a name from the
    // 63-byte field.
    if (ok && (frame.width() < 1 || frame.height() < 1 || frame.width() > 16384 || frame.height() > 16384
               || name.size() > 63)) {
        std::fprintf(stderr, "device information accepted with frame %dx%d, name of %d characters\n",
                     frame.width(), frame.height(), int(name.size()));
        std::abort();
    }
    // The header takes exactly its 68 bytes; what follows is the video stream.
    if (ok && video.bytesAvailable() != qint64(size) - 68) {
        std::fprintf(stderr, "the header reader took %lld bytes\n", qint64(size) - video.bytesAvailable());
        std::abort();
    }
    g_link->resetPhone();
    return 0;
}
