// Input-to-wire latency of the game converter with a busy key map: 20 nodes
// (taps, several places, a double tap, timed taps, drags, the steering wheel
// and mouse look), mouse look moving at 1000 Hz for several seconds while
// keys are pressed and released now and then, everything through the real
// Controller and the event loop as in the program. For each input event the
// time from handing it to the Controller until the last byte of its touch
// messages has been written to the control socket is recorded. The fake
// phone reads the stream over loopback and checks every message.
// Baseline in the same run: the plain converter given the same mouse path
// (as a drag with the left button held).
// Prints median and 99th percentile (goal: p99 under 1 ms) and the share of
// mouse-look moves that sent nothing (same integer point as the last one, or
// during a hand-over).
#include "Controller.h"
#include "DeviceControllMessage.h"
#include "DeviceInputConvertGame.h"
#include "FakePhone.h"
#include "KeyMapFile.h"
#include "KeyMappingSetup.h"
#include "SettingConfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QSize kFrame(2400, 1080);
const QSize kShown(1200, 540);

QByteArray busyMap()
{
    QByteArray nodes;
    const char* clicks = "FGHJKLZXCVBNM";
    for (int i = 0; clicks[i]; ++i) {
        const double x = 0.3 + 0.05 * i;
        nodes += QString(R"({"key":"Key_%1","pos":{"x":%2,"y":0.6},"posArray":[{"x":%2,"y":0.6}%3],"switchMap":false,"type":"KMT_CLICK"},)")
                     .arg(QChar(clicks[i]))
                     .arg(x)
                     .arg(i % 3 == 0 ? QString(R"(,{"x":%1,"y":0.8})").arg(x) : QString())
                     .toUtf8();
    }
    nodes += R"({"key":"Key_Q","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"},)";
    nodes += R"({"key":"Key_R","clickNodes":[{"delay":10,"pos":{"x":0.1,"y":0.1}},{"delay":10,"pos":{"x":0.9,"y":0.9}}],"type":"KMT_CLICK_MULTI"},)";
    nodes += R"({"key":"Key_E","startPos":{"x":0.2,"y":0.5},"endPos":{"x":0.8,"y":0.5},"type":"KMT_DRAG"},)";
    nodes += R"({"key":"Key_T","startPos":{"x":0.7,"y":0.5},"endPos":{"x":0.7,"y":0.2},"type":"KMT_DRAG"},)";
    nodes += R"({"key":"LeftButton","pos":{"x":0.85,"y":0.6},"posArray":[{"x":0.85,"y":0.6}],"switchMap":false,"type":"KMT_CLICK"},)";
    nodes += R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37})";
    return R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":7,"startPos":{"x":0.57,"y":0.26}},"keyMapNodes":[)" +
           nodes + "]}";
}

struct Figures {
    std::vector<double> mouseUs;
    std::vector<double> keyUs;
    int moves = 0;
    int movesSent = 0;
    int keys = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * p))];
}

// Counts the bytes of the messages the Controller writes, in order, so each
// input event knows where its last byte lies in the stream.
class Meter : public QObject
{
public:
    qint64 posted = 0;
    int touches = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == DeviceControllMessage::ControlMessageEvent) {
            auto* m = static_cast<DeviceControllMessage*>(e);
            posted += m->serializeData().size();
            touches += m->messageType() == DeviceControllMessage::InjectTouch ? 1 : 0;
        }
        return false;
    }
};

// One run of `seconds` with a mouse path at 1000 Hz; game: the busy map in
// mouse-look mode, else the plain converter dragging with the left button.
Figures run(Controller& controller, QTcpSocket* socket, bool game, double seconds, double speed)
{
    Figures f;
    Meter meter;
    controller.installEventFilter(&meter);
    if (game) {
        controller.loadKeyMap("com.example.game", "Busy", nullptr, false, nullptr, false, false);
        QKeyEvent sw(QEvent::KeyPress, Qt::Key_QuoteLeft, Qt::NoModifier);
        controller.onKeyEvent(&sw, kFrame, kShown);
    } else {
        controller.resetKeyMap();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(600, 270), QPointF(600, 270), QPointF(700, 370),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        controller.onMouseEvent(&press, kFrame, kShown);
    }
    QCoreApplication::processEvents();

    // Every write to the socket: the stream's length after it, and when.
    struct Write {
        qint64 total;
        qint64 at;
    };
    std::vector<Write> writes;
    writes.reserve(200000);
    struct Pending {
        qint64 start;
        qint64 end;
        bool mouse;
    };
    std::vector<Pending> pending;
    QElapsedTimer clock;
    clock.start();
    qint64 written = meter.posted; // whatever went before is not measured
    auto connection = QObject::connect(socket, &QTcpSocket::bytesWritten, [&](qint64 n) {
        written += n;
        writes.push_back({written, clock.nsecsElapsed()});
    });

    const char* keys = "FGHJKLZXCVBNQREWDT";
    const int total = static_cast<int>(seconds * 1000);
    for (int tick = 0; tick < total; ++tick) {
        // 1000 Hz: wait for this tick's millisecond, working the event loop.
        while (clock.nsecsElapsed() < tick * 1000000LL)
            QCoreApplication::processEvents();
        const double t = tick / 1000.0;
        const QPointF p(600 + 300 * std::sin(speed * 2 * M_PI * t / 2.0), 270 + 120 * std::sin(speed * 2 * M_PI * t / 3.0));
        const qint64 before = meter.posted;
        const int touchesBefore = meter.touches;
        const qint64 start = clock.nsecsElapsed();
        QMouseEvent move(QEvent::MouseMove, p, p, p + QPointF(100, 100), Qt::NoButton,
                         game ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        controller.onMouseEvent(&move, kFrame, kShown);
        QCoreApplication::sendPostedEvents(&controller, 0);
        ++f.moves;
        if (meter.touches > touchesBefore)
            ++f.movesSent;
        if (meter.posted > before)
            pending.push_back({start, meter.posted, true});
        // Every 25 ms a key goes down or up.
        if (game && tick % 25 == 0) {
            const int k = (tick / 50) % 18;
            const bool press = (tick / 25) % 2 == 0;
            const qint64 keyBefore = meter.posted;
            const qint64 keyStart = clock.nsecsElapsed();
            QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A + (keys[k] - 'A'), Qt::NoModifier);
            controller.onKeyEvent(&e, kFrame, kShown);
            QCoreApplication::sendPostedEvents(&controller, 0);
            ++f.keys;
            if (meter.posted > keyBefore)
                pending.push_back({keyStart, meter.posted, false});
        }
    }
    FakePhone::waitUntil([&] { return pending.empty() || written >= pending.back().end; }, 5000);
    size_t w = 0;
    for (const Pending& p : pending) {
        while (w < writes.size() && writes[w].total < p.end)
            ++w;
        if (w == writes.size())
            break;
        (p.mouse ? f.mouseUs : f.keyUs).push_back((writes[w].at - p.start) / 1000.0);
    }
    QObject::disconnect(connection);
    controller.removeEventFilter(&meter);
    controller.resetKeyMap();
    QCoreApplication::processEvents();
    return f;
}

void print(const char* name, const Figures& f)
{
    std::printf("%-34s moves %5d  sent %5d  coalesced or dropped %5.1f %%  "
                "move->bytes median %6.1f us p99 %6.1f us",
                name, f.moves, f.movesSent, f.moves ? 100.0 * (f.moves - f.movesSent) / f.moves : 0.0,
                percentile(f.mouseUs, 0.5), percentile(f.mouseUs, 0.99));
    if (f.keys)
        std::printf("  key->bytes median %6.1f us p99 %6.1f us (%zu keys)", percentile(f.keyUs, 0.5),
                    percentile(f.keyUs, 0.99), f.keyUs.size());
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    qSetMessagePattern("");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    installKeyMapping();
    SettingConfig::getInstance()->setMouseControlNeverAsk(true);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           "/keymap/1080_2340/com.example.game/";
    if (!KeyMapFile::write(folder + "Busy", busyMap())) {
        std::fprintf(stderr, "could not write the key map\n");
        return 1;
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "could not listen\n");
        return 1;
    }
    FakePhoneConfig config;
    config.port = server.serverPort();
    config.sendVideo = false;
    config.audio = FakePhoneConfig::Audio::None;
    config.heartbeatMs = 0;
    FakePhone phone(config);
    if (!phone.start()) {
        std::fprintf(stderr, "fake phone: %s\n", qPrintable(phone.errorString()));
        return 1;
    }
    phone.connectNow();
    QList<QTcpSocket*> sockets;
    if (!FakePhone::waitUntil([&] {
            while (server.hasPendingConnections())
                sockets << server.nextPendingConnection();
            return sockets.size() == 3;
        }, 10000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    Controller controller{QString()};
    controller.setControlSocket(sockets.at(2));

    std::printf("mouse at 1000 Hz, frame %dx%d shown %dx%d, busy map of 20 nodes\n", kFrame.width(),
                kFrame.height(), kShown.width(), kShown.height());
    print("baseline: plain converter, drag", run(controller, sockets.at(2), false, 3.0, 1.0));
    print("game converter, slow mouse look", run(controller, sockets.at(2), true, 4.0, 1.0));
    print("game converter, fast mouse look", run(controller, sockets.at(2), true, 4.0, 6.0));
    phone.waitForRecords(1, 1000);
    std::printf("phone: %d messages read, violations: %d\n", static_cast<int>(phone.records().size()),
                static_cast<int>(phone.violations().size()));
    return phone.violations().isEmpty() ? 0 : 2;
}
