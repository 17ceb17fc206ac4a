// fakephone: the fake phone as a program of its own, for trying a session by
// hand (see README.md). It prints what happens and every control message the
// PC sends, one line each, until it is ended (Ctrl-C).

#include "FakePhone.h"
#include "PhoneMessage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

namespace {

// Made on first use and shared by main() and the signal handlers below. The stream buffers its
// text, so a printed line ends in Qt::endl, which flushes it and shows it at once even through a
// pipe.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

void onSignal(int) { QCoreApplication::quit(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Fake phone for trying sessions without a phone."));
    p.addHelpOption();
    // An entry with a value name takes a value, and its last field is the default that p.value()
    // returns when the option is not given. An entry without one is a plain switch, asked for with
    // isSet().
    p.addOptions({
        {"road", "activity (default), jar, wireless or forward.", "road", "activity"},
        {"host", "PC address the connecting roads connect to.", "host", "127.0.0.1"},
        {"port", "PC port, or the port listened on (forward road).", "port", "27183"},
        {"trigger-port", "Port fakeadb's startPhone answer connects to (0: any).", "port", "0"},
        {"connect-now", "Connect at once instead of waiting for a trigger."},
        {"name", "Device name in the 68-byte header.", "name", "Fake Phone"},
        {"size", "Frame size in the header, WxH.", "size", "288x512"},
        {"audio", "none, pcm or aac (default).", "mode", "aac"},
        {"no-video", "Send no video."},
        {"video", "H.264 Annex-B file to send instead of the fixture.", "file"},
        {"fps", "Video frame rate.", "fps", "30"},
        {"heartbeat", "Heartbeat period in ms (0: none).", "ms", "2000"},
        {"clipboard", "The phone's clipboard text.", "text"},
        {"message", "Phone message sent once connected, TYPE:TEXT (repeatable).", "msg"},
    });
    // Prints and exits by itself on --help or an unknown option, so the code below runs with known
    // options alone.
    p.process(app);

    FakePhoneConfig c;
    // "activity" matches no assignment here: c.road then keeps the value FakePhoneConfig starts
    // with, so changing that initial value changes this road too. An unknown word ends the program
    // with 2, a failed start with 1.
    const QString road = p.value("road");
    if (road == "jar") {
        c.road = FakePhoneConfig::Road::PushedJar;
    } else if (road == "wireless") {
        c.road = FakePhoneConfig::Road::Wireless;
    } else if (road == "forward") {
        c.road = FakePhoneConfig::Road::Forward;
    } else if (road != "activity") {
        qCritical("unknown road %s", qPrintable(road));
        return 2;
    }
    c.pcHost = p.value("host");
    c.port = static_cast<quint16>(p.value("port").toUInt());
    c.triggerPort = static_cast<quint16>(p.value("trigger-port").toUInt());
    c.deviceName = p.value("name");
    // "288x512" gives 288 by 512. Text that does not split into exactly two parts leaves the frame
    // size of FakePhoneConfig untouched, and a part that is no number becomes 0.
    const QStringList wh = p.value("size").split('x');
    if (wh.size() == 2) {
        c.frameSize = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    }
    const QString audio = p.value("audio");
    // Every word other than none and pcm selects AAC, a misspelt one included.
    c.audio = audio == "none" ? FakePhoneConfig::Audio::None
            : audio == "pcm"  ? FakePhoneConfig::Audio::Pcm
                              : FakePhoneConfig::Audio::Aac;
    c.sendVideo = !p.isSet("no-video");
    c.videoFile = p.value("video");
    c.fps = p.value("fps").toInt();
    c.heartbeatMs = p.value("heartbeat").toInt();
    c.clipboard = p.value("clipboard");
    for (const QString& m : p.values("message")) {
        // The first colon ends the type, so the text may hold more of them: "0:a:b" gives type 0
        // and text "a:b". An entry without a colon, or with nothing before it, is skipped without
        // a message.
        const int colon = m.indexOf(':');
        if (colon > 0) {
            c.messagesOnConnect << PhoneMessage::frame(m.left(colon).toInt(), m.mid(colon + 1).toUtf8());
        }
    }

    FakePhone phone(c);
    // All handlers are connected before start(), so nothing emitted from there on is missed.
    QObject::connect(&phone, &FakePhone::triggered, [](const QStringList& a) {
        out() << "triggered: " << a.join(QStringLiteral(" | ")) << Qt::endl;
    });
    QObject::connect(&phone, &FakePhone::sessionUp, [] { out() << "session up" << Qt::endl; });
    QObject::connect(&phone, &FakePhone::sessionEnded, [] { out() << "session ended" << Qt::endl; });
    QObject::connect(&phone, &FakePhone::connectFailed, [](const QString& e) {
        out() << "connect failed: " << e << Qt::endl;
    });
    // Number of records already printed. The handler ignores the signal's count and prints from
    // here to the end of the list: with 3 shown and 5 received it prints indexes 3 and 4. Captured
    // by reference, which holds because main() stays in exec() while the handler runs.
    int shown = 0;
    QObject::connect(&phone, &FakePhone::recordsReceived, [&phone, &shown](int) {
        const QList<ControlRecord> recs = phone.records();
        for (; shown < recs.size(); ++shown) {
            out() << "control: " << recs.at(shown).toString();
            for (const QString& v : recs.at(shown).violations) {
                out() << "  [VIOLATION: " << v << "]";
            }
            out() << Qt::endl;
        }
    });
    if (!phone.start()) {
        qCritical("fakephone: %s", qPrintable(phone.errorString()));
        return 1;
    }
    // Asked of the phone and not of the option, since 0 there means any port.
    out() << "trigger port " << phone.triggerPort() << Qt::endl;
    if (p.isSet("connect-now")) {
        phone.connectNow();
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return app.exec();
}
