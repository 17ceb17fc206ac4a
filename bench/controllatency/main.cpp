// Input-to-wire latency of the plain converter and the Controller: 10,000
// synthetic mouse moves and 10,000 key events go in one at a time, each
// through the event loop as in the program, and the time from handing the
// event to the converter until its bytes have been written to the control
// socket (the socket's bytesWritten) is recorded. The fake phone receives
// the stream over loopback on the wireless road and checks every message.
// Prints the median and 99th percentile in microseconds and messages/s.
#include "Controller.h"
#include "FakePhone.h"
#include "Server.h"
#include "SettingConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qSetMessagePattern("");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    FakePhoneConfig config;
    config.road = FakePhoneConfig::Road::Wireless;
    config.sendVideo = false;
    config.audio = FakePhoneConfig::Audio::None;
    config.heartbeatMs = 0;
    FakePhone phone(config);
    if (!phone.start()) {
        std::fprintf(stderr, "fake phone: %s\n", qPrintable(phone.errorString()));
        return 1;
    }
    Server server;
    Server::ServerParams params;
    params.wireless = true;
    bool connected = false;
    QObject::connect(&server, &Server::connectToResult, [&](bool ok) { connected = ok; });
    if (!server.start(params)) {
        std::fprintf(stderr, "could not listen on 27183\n");
        return 1;
    }
    phone.connectNow();
    if (!FakePhone::waitUntil([&] { return connected; }, 10000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    Controller controller{QString()};
    QTcpSocket* socket = server.getControlSocket();
    controller.setControlSocket(socket);

    const int kMoves = 10000;
    const int kKeys = 10000;
    const int total = kMoves + kKeys;
    std::vector<qint64> start(total), done(total, -1);
    // Where each message's last byte lies in the stream.
    std::vector<qint64> endOffset(total);
    for (qint64 i = 0, offset = 0; i < total; ++i) {
        offset += i < kMoves ? 28 : 10;
        endOffset[i] = offset;
    }
    qint64 written = 0;
    int next = 0;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(socket, &QTcpSocket::bytesWritten, [&](qint64 n) {
        written += n;
        const qint64 now = clock.nsecsElapsed();
        while (next < total && endOffset[next] <= written)
            done[next++] = now;
    });

    const QSize frame(1080, 2400);
    const QSize shown(540, 1200);
    const qint64 begin = clock.nsecsElapsed();
    for (int i = 0; i < total; ++i) {
        const bool move = i < kMoves;
        start[i] = clock.nsecsElapsed();
        if (move) {
            const QPointF p(i % 540, (i / 540) % 1200);
            QMouseEvent e(QEvent::MouseMove, p, p, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            controller.onMouseEvent(&e, frame, shown);
        } else {
            QKeyEvent e(i % 2 ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_A + (i % 26), Qt::NoModifier);
            controller.onKeyEvent(&e, frame, shown);
        }
        // One turn of the event loop, as the GUI thread takes it.
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.nsecsElapsed() - begin;

    const bool received = phone.waitForRecords(total, 20000);
    std::vector<double> us;
    us.reserve(total);
    for (int i = 0; i < total; ++i) {
        if (done[i] >= 0)
            us.push_back((done[i] - start[i]) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    if (us.empty()) {
        std::fprintf(stderr, "nothing was written\n");
        return 1;
    }
    const double median = us[us.size() / 2];
    const double p99 = us[std::min(us.size() - 1, static_cast<size_t>(us.size() * 0.99))];
    std::printf("messages: %d (%d mouse moves, %d key events), written: %zu, received by the phone: %s, violations: %d\n",
                total, kMoves, kKeys, us.size(), received ? "all" : "NOT all",
                static_cast<int>(phone.violations().size()));
    std::printf("input to bytes written: median %.1f us, p99 %.1f us\n", median, p99);
    std::printf("throughput: %.0f messages/s\n", total / (elapsed / 1e9));
    server.stop();
    return received ? 0 : 2;
}
