#include "DeviceTestSupport.h"

#include "SimSession.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>

extern "C" {
#include <libavutil/frame.h>
}

// ---- CallLog ----------------------------------------------------------------

QStringList& CallLog::entries()
{
    static QStringList list;
    return list;
}

void CallLog::add(const QString& entry) { entries() << entry; }
void CallLog::clear() { entries().clear(); }

// ---- TestVideoWindow --------------------------------------------------------

TestVideoWindow::TestVideoWindow(QWidget* parent) : VideoWindow(parent) {}

void TestVideoWindow::setDevice(Device* d)
{
    device = d;
    CallLog::add("window setDevice");
}

// Stays out of CallLog, so a test can compare the log exactly while video runs; the frames list
// holds the record instead.
void TestVideoWindow::onFrame(const AVFrame* frame)
{
    // The frame is the Device's copy and goes when this returns: take what
    // is needed now, as the real window does.
    frames.append({frame->pts, QSize(frame->width, frame->height)});
    lastFrameSize = QSize(frame->width, frame->height);
}

void TestVideoWindow::resetDisplay()
{
    ++resetDisplays;
    // Minus one by minus one means no picture yet, and frameSize() hands that value on to the
    // session.
    lastFrameSize = QSize(-1, -1);
    CallLog::add("window resetDisplay");
}

QRect TestVideoWindow::videoGlobalRect() const
{
    CallLog::add("window videoGlobalRect");
    return globalRect;
}

void TestVideoWindow::updatePosition(bool resize, QSize size)
{
    // The bool is written as a number: resize true with 300x500 reads "window updatePosition 1
    // 300x500".
    CallLog::add(QString("window updatePosition %1 %2x%3").arg(resize).arg(size.width()).arg(size.height()));
}

void TestVideoWindow::updateShowSize(const QSize& size, bool force)
{
    CallLog::add(QString("window updateShowSize %1x%2 %3").arg(size.width()).arg(size.height()).arg(force));
}

void TestVideoWindow::mouseVideoPressEvent(QMouseEvent*, bool isMoveByself)
{
    CallLog::add(QString("window press %1").arg(isMoveByself));
}

void TestVideoWindow::mouseVideoMoveEvent(QMouseEvent*, bool isMoveByself)
{
    CallLog::add(QString("window move %1").arg(isMoveByself));
}

void TestVideoWindow::mouseVideoReleaseEvent(QMouseEvent*, bool isMoveByself)
{
    CallLog::add(QString("window release %1").arg(isMoveByself));
}

// ---- TestChoiceStore --------------------------------------------------------

QString TestChoiceStore::key(const QString& packageName)
{
    // With the expanded flag set, "com.example.game" becomes "com.example.game/large", so one
    // package can hold two choices.
    return SettingConfig::getInstance()->isScreenExpanding ? packageName + "/large" : packageName;
}

// ---- TestConverter ----------------------------------------------------------

TestConverter::~TestConverter() { CallLog::add("converter deleted"); }

void TestConverter::initKeyMap(const QString& package, const QString& name, QWidget* videoForm, bool editMode,
                               Device*, bool showTip, bool hideCursor)
{
    // Tests match this line word for word, for example "converter init com.example.game K1 edit=0
    // tip=1 hide=0 form=1". form tells whether a video window was passed, not which one.
    CallLog::add(QString("converter init %1 %2 edit=%3 tip=%4 hide=%5 form=%6")
                     .arg(package, name)
                     .arg(editMode)
                     .arg(showTip)
                     .arg(hideCursor)
                     .arg(videoForm != nullptr));
}

bool TestConverter::switchGameMap(bool normal)
{
    CallLog::add(QString("converter switch %1").arg(normal));
    return false;
}

// ---- Doubles ----------------------------------------------------------------

QPointer<TestVideoWindow>& Doubles::window()
{
    // Turns null when the window is destroyed, whoever does it, which tells the factory to make a
    // new one.
    static QPointer<TestVideoWindow> w;
    return w;
}

TestChoiceStore*& Doubles::store()
{
    // Borrowed: the unique_ptr given out by the factory owns the store, so this holds good only
    // while that owner keeps it.
    static TestChoiceStore* s = nullptr;
    return s;
}

void Doubles::install()
{
    // The program keeps one video window and hands it to every session.
    VideoWindow::setFactory([](QWidget* parent) -> VideoWindow* {
        CallLog::add("window create");
        // While a window lives it is returned again and the new parent goes unused. The log entry
        // is written either way, so it counts requests, not windows.
        if (!window())
            window() = new TestVideoWindow(parent);
        return window();
    });
    KeyMapOverlay::setFactory([](QWidget* parent) -> KeyMapOverlay* {
        CallLog::add("overlay create");
        return new TestOverlay(parent);
    });
    KeyMapChoiceStore::setFactory([]() -> std::unique_ptr<KeyMapChoiceStore> {
        auto s = std::make_unique<TestChoiceStore>();
        // Taken before the unique_ptr is returned, since ownership leaves this function with it.
        store() = s.get();
        return s;
    });
    KeyMapConverter::setFactory([](Controller* c) -> KeyMapConverter* {
        CallLog::add("converter create");
        return new TestConverter(c);
    });
}

void Doubles::uninstall()
{
    VideoWindow::setFactory(nullptr);
    KeyMapOverlay::setFactory(nullptr);
    KeyMapChoiceStore::setFactory(nullptr);
    KeyMapConverter::setFactory(nullptr);
    // Deleting null does nothing when no window was made. The QPointer clears itself; the plain
    // store pointer has to be reset by hand.
    delete window().data();
    store() = nullptr;
}

// ---- Prompts ----------------------------------------------------------------

QList<Prompts::Asked>& Prompts::asked()
{
    static QList<Asked> list;
    return list;
}

QList<int>& Prompts::answers()
{
    static QList<int> list;
    return list;
}

// Answers must be queued after this call, which empties both lists. With 1 queued and a fallback
// of 0, the first question gets 1 and the next gets 0.
void Prompts::install(int fallback)
{
    asked().clear();
    answers().clear();
    UserPrompt::setHandler([fallback](int type, const QString& text) {
        asked().append({type, text});
        return answers().isEmpty() ? fallback : answers().takeFirst();
    });
}

void Prompts::uninstall()
{
    UserPrompt::setHandler(nullptr);
}

// ---- Rig --------------------------------------------------------------------

FakeAdbRule adbRule(const QString& command, int exitCode, const QString& err)
{
    FakeAdbRule r;
    r.command = command;
    r.exitCode = exitCode;
    r.stderrText = err;
    return r;
}

Rig::Rig(FakeAdb* adb) : m_adb(adb) {}

Rig::~Rig() = default;

QString Rig::roadName(Road road)
{
    switch (road) {
    case Road::Activity: return "projection activity";
    case Road::Forward: return "forward fallback";
    case Road::PushedJar: return "pushed jar";
    case Road::Wireless: return "wireless";
    }
    // Reached only by a value outside the enum; without a default label a compiler can warn about
    // a road left out above.
    return QString();
}

FakePhoneConfig::Road Rig::phoneRoad(Road road)
{
    switch (road) {
    case Road::Activity: return FakePhoneConfig::Road::Activity;
    case Road::Forward: return FakePhoneConfig::Road::Forward;
    case Road::PushedJar: return FakePhoneConfig::Road::PushedJar;
    case Road::Wireless: return FakePhoneConfig::Road::Wireless;
    }
    return FakePhoneConfig::Road::Activity;
}

// The road and port in config are overwritten, so that the phone and params() agree on one free
// port. The phone must run before the rules are written, because they carry its trigger port.
bool Rig::start(Road road, FakePhoneConfig config, const QList<FakeAdbRule>& extra)
{
    m_road = road;
    m_port = TestSupport::freeLocalPort();
    config.road = phoneRoad(road);
    config.port = m_port;
    m_phone.reset(new FakePhone(config));
    if (!m_phone->start())
        return false;
    m_extra = extra;
    return applyRules();
}

bool Rig::applyRules()
{
    // Extra rules stand ahead of the road's own. In sessionEnds a jar rule that ends after 2000 ms
    // thus comes before the one for the same command that runs until killed.
    QList<FakeAdbRule> rules = m_extra;
    switch (m_road) {
    case Road::Activity: {
        FakeAdbRule am = adbRule("shell am start");
        am.startPhonePort = m_phone->triggerPort();
        rules << am;
        break;
    }
    case Road::Forward: {
        // Exit code 1 makes the reverse tunnel fail, which pushes the session onto the forward
        // road.
        rules << adbRule("reverse localabstract:qvxmirror", 1);
        FakeAdbRule jar = adbRule("shell");
        jar.contains = "app_process";
        jar.runUntilKilled = true;
        rules << jar;
        break;
    }
    case Road::PushedJar: {
        FakeAdbRule jar = adbRule("shell");
        jar.contains = "app_process";
        jar.runUntilKilled = true;
        jar.startPhonePort = m_phone->triggerPort();
        rules << jar;
        break;
    }
    case Road::Wireless:
        break;
    }
    return m_adb->setRules(rules);
}

Device::DeviceParams Rig::params() const
{
    Device::DeviceParams p;
    p.serial = serial();
    p.localPort = m_port;
    p.isWireless = m_road == Road::Wireless;
    p.pushServerJar = m_road == Road::PushedJar;
    // Every decoded frame reaches the window: the decoder waits for the
    // hand-off instead of overwriting a frame not yet taken.
    p.renderExpiredFrames = true;
    return p;
}

bool Rig::connectWirelessWhenListening(Device* device, int timeoutMs)
{
    return SimSession::dialWhenListening(device, m_phone.get(), timeoutMs);
}

QString Rig::expectedTitle() const
{
    return m_road == Road::Activity || m_road == Road::Wireless ? QStringLiteral("Zidudar Controller")
                                                                 : m_phone->config().deviceName;
}

// ---- ProbedRecording -------------------------------------------------------

ProbedRecording ProbedRecording::of(const QString& file)
{
    ProbedRecording r;
    QProcess ffprobe;
    // nb_read_frames is filled only with -count_frames, which makes ffprobe read the whole file
    // instead of trusting its header.
    ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                              "format=format_name,duration:stream=codec_type,nb_read_frames", "-of", "json", file});
    // Also false when ffprobe cannot be started or needs more than 60 seconds; ok then stays
    // false.
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) {
        r.error = QString::fromUtf8(ffprobe.readAllStandardError());
        return r;
    }
    const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    r.format = root.value("format").toObject().value("format_name").toString();
    r.duration = root.value("format").toObject().value("duration").toString().toDouble();
    for (const QJsonValue& v : root.value("streams").toArray()) {
        const QJsonObject stream = v.toObject();
        if (stream.value("codec_type").toString() == "video")
            r.videoFrames = stream.value("nb_read_frames").toString().toInt();
        else if (stream.value("codec_type").toString() == "audio")
            r.hasAudio = true;
    }
    r.ok = true;
    return r;
}

// ---- ProcessFigures ---------------------------------------------------------

ProcessFigures ProcessFigures::now()
{
    ProcessFigures f;
    const QByteArray status = TestSupport::readFile("/proc/self/status");
    // A line such as "VmRSS:   12345 kB" loses its six-character label, is trimmed and cut at the
    // blank, which leaves 12345.
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Threads:"))
            f.threads = line.mid(8).trimmed().toInt();
        else if (line.startsWith("VmRSS:"))
            f.rssKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // The links here often lead to sockets and pipes that have no path, and QDir lists such links
    // only with System. The count includes the descriptor opened for the listing itself.
    f.fds = QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
    return f;
}
