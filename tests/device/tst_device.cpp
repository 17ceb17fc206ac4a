// One session object against the fake bridge and the fake phone: a whole
// session on each road (parts made in order, every frame the phone sends
// shown once and in order, the reports the phone gets first), each way a
// session ends and the state it leaves, the phone's reports and the texts
// they make the PC send (byte for byte), the bit-rate back-off with a slow
// and a fast decoder, the setting-value operations, file push and install,
// the version notice and the live-broadcast question.
#include "DeviceTestSupport.h"

#include "AppExit.h"
#include "Controller.h"
#include "FileControll.h"
#include "MouseModeCache.h"
#include "MsgReceiver.h"
#include "NewVersion.h"
#include "PhoneMessage.h"
#include "Server.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VideoDecoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <memory>

namespace {

// A heartbeat watchdog twenty times as fast as the program's: ten seconds of
// silence pass in half a second.
// The receiver of the newest session made with fastWatchdog.
QPointer<MsgReceiver> g_receiver;

// Meant as the controller hook, so it runs while the Device is being built, before a beat can
// arrive. Interval and clock are scaled together: 25 ms of real time are 500 ms on the receiver's
// clock.
void fastWatchdog(Controller* c)
{
    MsgReceiver* r = c->getMsgReceiver();
    g_receiver = r;
    r->setWatchdogIntervalMs(25);
    // On the heap because the clock function outlives this call. It is freed on destroyed, which
    // QObject emits after the receiver's own destructor has run, so that destructor can still read
    // the time.
    QElapsedTimer* clock = new QElapsedTimer;
    clock->start();
    r->setClock([clock] { return clock->elapsed() * 20; });
    QObject::connect(r, &QObject::destroyed, [clock] { delete clock; });
}

// Records the Device's life-cycle signals in the order they come.
// The connections hang on a context that dies with the recorder, so a test
// that fails early and leaves the session to cleanup() records into nothing.
struct SignalOrder {
    QStringList names;
    // Declared after names and therefore destroyed before it: the connections are cut while the
    // list they write to still exists.
    QObject context;
    explicit SignalOrder(Device* d)
    {
        QObject::connect(d, &Device::deviceConnect, &context, [this] { names << "deviceConnect"; });
        QObject::connect(d, &Device::screenExpandingChange, &context,
                         [this] { names << "screenExpandingChange"; });
        QObject::connect(d, &Device::deviceDisconnect, &context, [this] { names << "deviceDisconnect"; });
    }
};

// Builds the text as QJsonDocument lays it out, with four spaces of indent and a newline at the
// end, since the tests compare bytes. Nothing is escaped, so key and value must not hold quotes or
// backslashes.
QByteArray jsonText(const QString& key, const QString& value)
{
    return QString("{\n    \"%1\": \"%2\"\n}\n").arg(key, value).toUtf8();
}

// A type-12 message as the phone reads it: 0C, u16 length, the text.
QByteArray longText(const QByteArray& text)
{
    // The length goes high byte first: a text of 68 bytes starts with 0C 00 44. It has to fit into
    // 16 bits, because higher bits are cut off.
    QByteArray out;
    out.append(char(12));
    out.append(char((text.size() >> 8) & 0xff));
    out.append(char(text.size() & 0xff));
    return out + text;
}

// Picks the long texts and keeps their order of arrival. Records of other types drop out, so a
// test that must rule those out too has to look at the full record list.
QList<QByteArray> longTextsOf(const QList<ControlRecord>& records)
{
    QList<QByteArray> out;
    for (const ControlRecord& r : records) {
        if (r.type == ControlRecord::LongText)
            out << r.textBytes;
    }
    return out;
}

} // namespace

// Lets a road travel through the data table as a QVariant. It has to stand at global scope and
// before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(Rig::Road)

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wholeSessionOnEachRoad_data();
    void wholeSessionOnEachRoad();
    void closeScreenComesFirst();
    void displayOffWithoutTarget();
    void sessionEnds_data();
    void sessionEnds();
    void failedConnectionsEndTheSession_data();
    void failedConnectionsEndTheSession();
    void connectFailureChangesNothing();
    void streamStopWait_data();
    void streamStopWait();
    void heartbeatBreakAfterTenSeconds();
    void heartbeatBreakIgnoredWhileReplugged();
    void restartReusesWindowAndDropsStaleFrames();
    void bitRateBackOffSequence_data();
    void bitRateBackOffSequence();
    void slowDecoderLowersBitRate_data();
    void slowDecoderLowersBitRate();
    void sendOperations();
    void packageReports_data();
    void packageReports();
    void ultraWideSwitchesTheMap();
    void screenSizeAndInputFocus();
    void audioEffect_data();
    void audioEffect();
    void expandingStateReport();
    void versionNotice_data();
    void versionNotice();
    void liveBroadcastQuestion_data();
    void liveBroadcastQuestion();
    void fileTransfer_data();
    void fileTransfer();
    void controlStateAndCursor();
    void forwardingOperations();
    void recordFileNames_data();
    void recordFileNames();
    void recordingNeedsAPicture();
    void recordingFolder_data();
    void recordingFolder();
    void recordingOfASession_data();
    void recordingOfASession();
    void recordingWithoutDisplay();

private:
    // A session on `road` that stands, with the window double installed.
    bool standUp(Rig& rig, Rig::Road road, FakePhoneConfig config = FakePhoneConfig(),
                 const QList<FakeAdbRule>& extra = {});
    // Sets what the end of a session must undo; the check below is its counterpart, so a flag
    // added to one belongs in the other.
    void setSessionState();
    void verifySessionStateCleared();

    // Holds the fake bridge's files, the jar and the recordings for the whole run and removes them
    // with the test object.
    QTemporaryDir m_dir;
    // Shared by all tests, hence the clearing in init(). Declared after the folder, so it is
    // destroyed while its files still exist.
    std::unique_ptr<FakeAdb> m_adb;
    // Turns null when the session goes, even if it deletes itself. Many tests wait for exactly
    // that, and cleanup() can delete it without asking whether it is still there.
    QPointer<Device> m_device;
    // The codes the program would have exited with, in order. init() empties the list, so one
    // restart in a test gives a list of one.
    QList<int> m_exitCodes;
};

// Runs once before all tests. The environment is exported and the jar path set here because both
// have to be in place before the first session issues a bridge command.
void TestDevice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Four parts on purpose of the version text: the phone is told the first three, so
    // wholeSessionOnEachRoad expects "1.5.5".
    QCoreApplication::setApplicationVersion("1.5.5.0");
    m_adb.reset(new FakeAdb(m_dir.filePath("adb")));
    m_adb->exportEnvironment();
    const QString jar = m_dir.filePath("qvx-server.jar");
    QVERIFY(TestSupport::writeFile(jar, "jar"));
    qputenv("QVX_SERVER_PATH", jar.toLocal8Bit());
    Doubles::install();
    LogCatcher::install();
    // Stands in for leaving the process, which would end the test run as well. The code is noted
    // even when no session is left to end.
    AppExit::setHandler([this](int code) {
        // As the program's exit path: every session ends first, the way the
        // manager ends one (later, when it is inside one of its own calls).
        m_exitCodes << code;
        if (!m_device)
            return;
        // Inside one of its own calls the session cannot be deleted at once, because that method
        // is still on the stack. It is ended now and deleted from the event loop, so a test has to
        // wait for m_device to turn null after a restart.
        if (m_device->isInCall()) {
            m_device->end();
            m_device->deleteLater();
        } else {
            delete m_device.data();
        }
    });
}

// Runs before each test and each data row. The settings are one object for the whole process, so a
// flag left by an earlier test would otherwise steer the next session.
void TestDevice::init()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isDeviceReplugged = false;
    cfg->isRecording = false;
    cfg->isScreenExpanding = false;
    cfg->setAutoConnect(false);
    cfg->setSingleWindow(false);
    cfg->phoneRefreshRate = 60;
    m_adb->clearLog();
    // cleanup() expects an empty tunnel list, so tunnels left behind by a failed test must not be
    // counted against the next one.
    m_adb->clearTunnels();
    m_adb->keepTunnelState(true);
    CallLog::clear();
    LogCatcher::lines().clear();
    // Unqueued questions are answered with 0, the answer that declines. A test that wants another
    // answer queues it after this point.
    Prompts::install(0);
    m_exitCodes.clear();
    // The default hooks log when each part is made, which gives wholeSessionOnEachRoad its
    // expected order. A test that sets its own hooks replaces the whole set, and these entries are
    // then absent.
    Device::TestHooks hooks;
    hooks.server = [](Server*) { CallLog::add("hook server"); };
    hooks.controller = [](Controller*) { CallLog::add("hook controller"); };
    hooks.decoder = [](VideoDecoder*) { CallLog::add("hook decoder"); };
    Device::setTestHooks(hooks);
    // The window double outlives a session by design. Deleting it here makes the next session
    // create a fresh one with empty frames and counters.
    delete Doubles::window().data();
}

// Runs after failed tests too, so this is where a session left standing by an early return is
// ended. The session goes first, because its end is what takes the tunnels down.
void TestDevice::cleanup()
{
    delete m_device.data();
    // Nothing the session made may stay on the phone.
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    Device::setTestHooks(Device::TestHooks());
    Prompts::uninstall();
    // Lets queued events and deferred deletions of this test run before the next init() resets the
    // shared state.
    QTest::qWait(50);
}

// Returns false at the first step that fails and leaves the session in m_device for cleanup(). On
// true the PC has announced the connection and the phone has all of its own, so a test can send
// reports at once.
bool TestDevice::standUp(Rig& rig, Rig::Road road, FakePhoneConfig config, const QList<FakeAdbRule>& extra)
{
    if (!rig.start(road, config, extra))
        return false;
    m_device = new Device(rig.params(), nullptr);
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    if (road == Rig::Road::Wireless && !rig.connectWirelessWhenListening(m_device))
        return false;
    // Dialling in on the wireless road may already have run the event loop, so the signal can be
    // in the spy by now. Waiting without the count check would then sit out 15 seconds for a
    // second signal.
    if (connected.count() == 0 && !connected.wait(15000))
        return false;
    // The PC may see its connections stand before the phone does; what the
    // phone sends is only sent once it has all of them.
    return rig.phone()->waitForSession();
}

// Gives each value the opposite of its cleared state, so that the check after the end cannot pass
// by accident. Call it once the session stands, or, for a start that fails, before the event loop
// runs.
void TestDevice::setSessionState()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->currentPackage.store("com.example.game");
    cfg->isScreenExpanding = true;
    cfg->isAnchorMode = true;
    cfg->setIsGame(true);
    cfg->isScreenDimOff = true;
    cfg->isKeyguard = true;
    cfg->isMiddleButtonUsed = true;
    cfg->setHighFps(true);
    cfg->isHuntingMode = true;
    MouseModeCache::instance()->save("com.example.game", true);
}

// A failed check returns from this helper only: the test counts as failed, but its caller goes on
// with the next line.
void TestDevice::verifySessionStateCleared()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    QCOMPARE(cfg->currentPackage.load(), QString());
    QVERIFY(!cfg->isScreenExpanding && !cfg->isAnchorMode && !cfg->isGameFlag && !cfg->isScreenDimOff
            && !cfg->isKeyguard && !cfg->isMiddleButtonUsed && !cfg->isHuntingMode);
    QCOMPARE(cfg->getHighFps(), false);
    // The cursor modes of the session are forgotten.
    QCOMPARE(MouseModeCache::instance()->restore("com.example.game"), false);
}

// ---- whole sessions ---------------------------------------------------------

void TestDevice::wholeSessionOnEachRoad_data()
{
    // The row names come from the rig, so a failure report names the road in words.
    QTest::addColumn<Rig::Road>("road");
    for (Rig::Road r : {Rig::Road::Activity, Rig::Road::Forward, Rig::Road::PushedJar, Rig::Road::Wireless})
        QTest::newRow(qPrintable(Rig::roadName(r))) << r;
}

void TestDevice::wholeSessionOnEachRoad()
{
    QFETCH(Rig::Road, road);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.loopVideo = false; // the fixture's 30 frames, once
    c.deviceName = "Pixel 7";
    QVERIFY(rig.start(road, c));
    m_device = new Device(rig.params(), nullptr);
    // Recorder and spies are attached before the event loop runs, so no signal of the session can
    // be missed.
    SignalOrder order(m_device);
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    QSignalSpy disconnected(m_device.data(), &Device::deviceDisconnect);

    // The parts exist in their order before anything starts.
    QCOMPARE(CallLog::entries(), (QStringList{"hook decoder", "hook controller", "window create", "window setDevice",
                                              "overlay create", "hook server"}));
    // Building the Device issues no bridge command; the first one comes from the event loop. That
    // leaves callers time to connect to its signals.
    QCOMPARE(m_adb->calls().size(), 0);
    if (road == Rig::Road::Wireless)
        QVERIFY(rig.connectWirelessWhenListening(m_device));
    QVERIFY(connected.wait(15000));
    QCOMPARE(connected.at(0).at(0).toString(), rig.serial());
    QCOMPARE(connected.at(0).at(1).toBool(), road == Rig::Road::Wireless);
    QVERIFY(rig.phone()->waitForSession());
    // The number class takes plain figures such as 1.25 as well as exponent notation such as
    // 1.2e-05.
    const QRegularExpression finish("^server start finish in [0-9.e+-]+s$");
    QVERIFY(LogCatcher::lines().indexOf(finish) >= 0);

    TestVideoWindow* window = Doubles::window();
    QVERIFY(window);
    QCOMPARE(m_device->getVideoForm(), window);
    QCOMPARE(window->windowTitle(), rig.expectedTitle());
    QVERIFY(m_device->getKeyContainer() && m_device->getKeyContainer()->isVisible());
    QCOMPARE(m_device->getKeyContainer()->windowTitle(), QString("Solvane studio: Auxiliary window"));

    // Every frame the phone sent reaches the window once, in order.
    const int sent = 30;
    // Works for all 30 frames because the rig's parameters turn on renderExpiredFrames; without it
    // a frame could be overwritten before the window takes it.
    QTRY_COMPARE_WITH_TIMEOUT(window->frames.size(), sent, 15000);
    // The configuration packet, and the header (and the forward road's
    // leading byte) before it.
    const int extra = road == Rig::Road::Forward ? 2 : road == Rig::Road::PushedJar ? 1 : 0;
    // That makes 33 packets on the forward road, 32 with the pushed jar and 31 on the other two.
    QCOMPARE(rig.phone()->videoPacketsSent(), sent + 1 + extra);
    for (int i = 0; i < sent; ++i) {
        // Microseconds at 30 frames a second, with the fraction cut off: frame 1 is at 33333 and
        // frame 29 at 966666. The multiplication comes first, since dividing first would lose far
        // more.
        QCOMPARE(window->frames.at(i).pts, qint64(i) * 1000000 / 30);
        QCOMPARE(window->frames.at(i).size, QSize(288, 512));
    }

    // The phone hears about the PC first, then the version.
    QVERIFY(rig.phone()->waitForRecords(2));
    const QList<QByteArray> texts = longTextsOf(rig.phone()->records());
    QVERIFY(texts.size() >= 2);
    QVERIFY(texts.at(0).startsWith("{\n    \"usb_screen_projection_used\": {\n"));
    QCOMPARE(texts.at(1), QByteArray("{\n    \"solvane_studio_version\": \"")
                              + QCoreApplication::applicationVersion().section('.', 0, 2).toUtf8() + "\"\n}\n");
    QVERIFY(rig.phone()->violations().isEmpty());

    // The user ends it.
    delete m_device.data();
    // Checked without waiting: the signal is sent while the session is being deleted, not from the
    // event loop later.
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0).at(0).toString(), rig.serial());
    QCOMPARE(order.names.last(), QString("deviceDisconnect"));
    QVERIFY(rig.phone()->waitForSessionEnd());
    // The window outlives the session. It is blanked once and hidden, ready for the next session
    // to use again.
    QCOMPARE(window->resetDisplays, 1);
    QVERIFY(window->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
}

void TestDevice::closeScreenComesFirst()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rig.start(Rig::Road::Activity, c));
    Device::DeviceParams p = rig.params();
    p.closeScreen = true;
    m_device = new Device(p, nullptr);
    // One record for the screen and then the two reports each session starts with. The order
    // matters here: the screen must go dark before anything else is said.
    QVERIFY(rig.phone()->waitForRecords(3));
    const QStringList records = rig.phone()->recordStrings();
    QCOMPARE(records.at(0), QString("screenPowerMode mode=0"));
    QVERIFY(records.at(1).startsWith("longText \"{\\n    \\\"usb_screen_projection_used"));
}

void TestDevice::displayOffWithoutTarget()
{
    Device::DeviceParams p;
    p.serial = "S1";
    p.display = false;
    // A name made of blanks counts as no name, so this session would neither show nor record
    // anything.
    p.recordFileName = "  ";
    // Set up before the constructor because the message comes from inside it. QTest also fails the
    // test if the message does not appear.
    QTest::ignoreMessage(QtCriticalMsg, "not display must be recorded");
    m_device = new Device(p, nullptr);
    // Connected after the constructor and still in time: the refused session ends from the event
    // loop, so its owner hears of it.
    QSignalSpy disconnected(m_device.data(), &Device::deviceDisconnect);
    QCOMPARE(CallLog::entries(), QStringList{});
    QTRY_VERIFY_WITH_TIMEOUT(!m_device, 2000);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.at(0), (QList<QVariant>{"S1", false}));
    // Leaves time for a late start, to show that the refused session sends no command to the
    // bridge at all.
    QTest::qWait(200);
    QCOMPARE(m_adb->calls().size(), 0);
}

// ---- ends -------------------------------------------------------------------

void TestDevice::sessionEnds_data()
{
    // withinMs is the longest the session may take to go after its cause; 0 means it must be gone
    // without running the event loop. An empty logLine skips the log check.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("phone closes video") << "video" << 2000 << "stream thread stop";
    QTest::newRow("phone closes control") << "control" << 3000 << "Receiver onHeartBeatBreak";
    QTest::newRow("heartbeat stops") << "heartbeat" << 3000 << "Receiver onHeartBeatBreak";
    QTest::newRow("phone-side process ends") << "process" << 4000 << "server process stop";
    QTest::newRow("bridge fails the start") << "start" << 4000 << "Device start failed";
    QTest::newRow("video window destroyed") << "window" << 1000 << "";
    QTest::newRow("user disconnects") << "user" << 0 << "";
    QTest::newRow("program restarts") << "exit" << 1000 << "";
}

// However a session ends, the result must be the same: one deviceDisconnect with
// screenExpandingChange right before it, cleared settings, a released phone and no tunnel left.
// Only the trigger, the time allowed and the log line differ between rows.
void TestDevice::sessionEnds()
{
    QFETCH(QString, how);
    QFETCH(int, withinMs);
    QFETCH(QString, logLine);
    Device::TestHooks hooks;
    hooks.controller = fastWatchdog;
    Device::setTestHooks(hooks);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    // A beat each 100 ms is one each 2 seconds on the watchdog's fast clock, well inside its ten
    // seconds, so a healthy session does not end by itself here.
    c.heartbeatMs = 100;
    QList<FakeAdbRule> extra;
    Rig::Road road = Rig::Road::Activity;
    if (how == "process") {
        // The server jar ends by itself a while after the session stood.
        road = Rig::Road::Forward;
        // Without runUntilKilled the jar process exits after its delay. The 2000 ms give the
        // session time to stand first, so the test sees a running session lose its process rather
        // than a failed start.
        FakeAdbRule jar = adbRule("shell");
        jar.contains = "app_process";
        jar.delayMs = 2000;
        extra << jar;
    } else if (how == "start") {
        // Both tunnel commands fail, so falling back from reverse to forward does not help and the
        // start as a whole fails.
        extra << adbRule("reverse", 1) << adbRule("forward", 1);
    }
    QVERIFY(rig.start(road, c, extra));
    m_device = new Device(rig.params(), nullptr);
    SignalOrder order(m_device);
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    QSignalSpy disconnected(m_device.data(), &Device::deviceDisconnect);
    // The failing start has no connection to wait for. Its settings are set before the event loop
    // runs, so the failure still finds them in place.
    if (how != "start") {
        QVERIFY(connected.wait(15000));
        QVERIFY(rig.phone()->waitForSession());
    }
    setSessionState();
    // The watchdog only runs once a first beat was seen: a loss is waited
    // for from there.
    if (how == "control" || how == "heartbeat")
        QTRY_VERIFY_WITH_TIMEOUT(g_receiver && g_receiver->isWatchdogActive(), 5000);

    QElapsedTimer clock;
    clock.start();
    if (how == "video")
        rig.phone()->closeConnection(FakePhone::Video);
    else if (how == "control")
        rig.phone()->closeConnection(FakePhone::Control);
    else if (how == "heartbeat")
        rig.phone()->setHeartbeatInterval(0);
    else if (how == "user")
        delete m_device.data();
    else if (how == "window")
        delete Doubles::window().data();
    else if (how == "exit")
        m_device->restartApplication(false);
    // The user row skips the wait, since its session was deleted directly above.
    if (withinMs > 0)
        QTRY_VERIFY_WITH_TIMEOUT(!m_device, withinMs);
    QVERIFY(!m_device);
    QCOMPARE(disconnected.count(), 1);
    // Only the last two names are compared, because deviceConnect stands before them in the rows
    // that got a connection.
    QCOMPARE(order.names.mid(order.names.size() - 2), (QStringList{"screenExpandingChange", "deviceDisconnect"}));
    if (!logLine.isEmpty())
        QVERIFY2(LogCatcher::contains(logLine), qPrintable(logLine));
    // The exit row also goes through the handler from initTestCase(), which notes the code and
    // ends the session.
    if (how == "exit")
        QCOMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
    verifySessionStateCleared();
    // The failing start never had a session on the phone, so there is no end to wait for on that
    // side.
    if (how != "start")
        QVERIFY(rig.phone()->waitForSessionEnd());
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    qInfo() << how << "ended after" << clock.elapsed() << "ms";
}

void TestDevice::failedConnectionsEndTheSession_data()
{
    // The number picks the stage that breaks: reaching the phone, accepting the video or the
    // control connection, or reading the device information.
    QTest::addColumn<int>("path");
    QTest::newRow("connect poll gives up") << 0;
    QTest::newRow("video connection not valid") << 1;
    QTest::newRow("control connection not valid") << 2;
    QTest::newRow("device information not read") << 3;
}

// After the phone side started, connections that fail for good end the
// session at once with a notice, instead of leaving it waiting for a
// question that never comes.
void TestDevice::failedConnectionsEndTheSession()
{
    QFETCH(int, path);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    Rig::Road road = Rig::Road::Activity;
    if (path == 0) {
        road = Rig::Road::Forward;
        Device::TestHooks hooks;
        // Shortens the wait of each connection attempt to 100 ms, so that the poll gives up within
        // the 20 seconds the test allows.
        hooks.server = [](Server* s) {
            Server::ConnectPollTiming fast;
            fast.connectWaitMs = 100;
            s->setConnectPollTiming(fast);
        };
        Device::setTestHooks(hooks);
    } else if (path == 3) {
        road = Rig::Road::PushedJar;
        // The pushed-jar road starts with a header carrying the device name. This one is too short
        // to be read as device information.
        c.headerOverride = "short";
    } else {
        const ControllServer::Role broken = path == 1 ? ControllServer::RoleVideo : ControllServer::RoleControl;
        // Drops the chosen connection the moment it is accepted: the listening side has seen the
        // phone arrive but holds a socket that is no longer valid. The other connections stay
        // untouched.
        ControllServer::setAcceptHook([broken](QTcpSocket* s, ControllServer::Role role) {
            if (role == broken)
                s->abort();
        });
    }
    QVERIFY(rig.start(road, c));
    Device::DeviceParams p = rig.params();
    // Changed in the copy of the parameters after the phone has started, so the phone listens on
    // one port while the session polls another.
    if (path == 0)
        p.localPort = TestSupport::freeLocalPort(); // nobody listens there
    m_device = new Device(p, nullptr);
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    QSignalSpy disconnected(m_device.data(), &Device::deviceDisconnect);
    QTRY_VERIFY_WITH_TIMEOUT(!m_device, 20000);
    // The hook is shared by all sessions; left in place it would abort the connections of the
    // tests that follow.
    ControllServer::setAcceptHook(nullptr);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(disconnected.count(), 1);
    // Waited for separately, since the notice may come after the session is gone. Type 1 is a
    // notice that needs no decision; the question in liveBroadcastQuestion has type 0.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::asked().size(), 1, 2000);
    QCOMPARE(Prompts::asked().at(0).type, 1);
    QCOMPARE(Prompts::asked().at(0).text, QString("Could not connect to the phone. Please reconnect it and try again."));
    QVERIFY(LogCatcher::contains("Device connect failed"));
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
}

void TestDevice::connectFailureChangesNothing()
{
    // A failed connection result that arrives after the session stands must not end it. The test
    // sends one by hand and checks that the session, the bridge log and the phone are as before.
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    // The tunnel goes once the connections stand: reverse, start, removal.
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->calls().size(), 3, 5000);
    // Taken only after the third command, or the tunnel removal could arrive later and look like a
    // reaction to the failed result.
    const int calls = m_adb->calls().size();
    Server* server = m_device->findChild<Server*>();
    QVERIFY(server);
    QSignalSpy disconnected(m_device.data(), &Device::deviceDisconnect);
    emit server->connectToResult(false);
    // Gives a wrong reaction time to show, as an end or a further bridge command would come from
    // the event loop.
    QTest::qWait(300);
    QVERIFY(m_device);
    QCOMPARE(disconnected.count(), 0);
    QCOMPARE(m_adb->calls().size(), calls);
    QVERIFY(rig.phone()->isSessionUp());
}

void TestDevice::streamStopWait_data()
{
    // The wait applies only to a cable session with auto_connect on. The wireless row has both
    // other flags set as well and must still end at once.
    QTest::addColumn<bool>("autoConnect");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<bool>("replug");
    QTest::newRow("auto_connect off") << false << false << false;
    QTest::newRow("auto_connect on") << true << false << false;
    QTest::newRow("auto_connect on, replugged") << true << false << true;
    QTest::newRow("wireless") << true << true << true;
}

// The Part's own 5000 ms wait after a stream stop.
void TestDevice::streamStopWait()
{
    QFETCH(bool, autoConnect);
    QFETCH(bool, wireless);
    QFETCH(bool, replug);
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->setAutoConnect(autoConnect);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = true;
    QVERIFY(standUp(rig, wireless ? Rig::Road::Wireless : Rig::Road::Activity, c));
    // Created after the session stands, so a count of 1 further down means a second connection and
    // not the first.
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    QElapsedTimer clock;
    clock.start();
    rig.phone()->closeConnection(FakePhone::Video);
    // These sessions have nothing to wait for: 1500 ms is far below the 5000 ms the others are
    // given.
    if (!autoConnect || wireless) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_device, 1500);
        QVERIFY(LogCatcher::contains("stream thread stop"));
        return;
    }
    if (replug) {
        // The replug is reported 2 seconds into the wait. Another 4 seconds pass the 5-second
        // mark, where the session must reconnect instead of ending and take the flag back.
        QTest::qWait(2000);
        cfg->isDeviceReplugged = true;
        QTest::qWait(4000);
        QVERIFY(m_device);
        QVERIFY(LogCatcher::contains("Device replugin"));
        QCOMPARE(bool(cfg->isDeviceReplugged), false);
        QCOMPARE(connected.count(), 1);
        return;
    }
    // Subtracting the time already used puts this check 4.5 seconds after the stop, when the
    // session must still stand. It then has until about 6 seconds to go.
    QTest::qWait(4500 - int(clock.elapsed()));
    QVERIFY(m_device);
    QTRY_VERIFY_WITH_TIMEOUT(!m_device, 1500);
    // A timer may fire a little early, hence 4900 and not 5000.
    QVERIFY(clock.elapsed() >= 4900);
    QVERIFY(LogCatcher::contains("stream thread stop"));
}

// The Part's own 10 s: three beats, then silence.
void TestDevice::heartbeatBreakAfterTenSeconds()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    c.heartbeatMs = 2000;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QVERIFY(rig.phone()->waitForSession());
    QTest::qWait(4300); // beats at 0, 2 and 4 s
    rig.phone()->setHeartbeatInterval(0);
    QElapsedTimer sinceLastBeat;
    sinceLastBeat.start();
    // Still inside the ten seconds, even with the 300 ms that had passed since the last beat.
    QTest::qWait(9500);
    QVERIFY(m_device);
    QTRY_VERIFY_WITH_TIMEOUT(!m_device, 4500);
    // The beats were switched off about 300 ms after the one at 4 seconds, so that much is added
    // to get the silence as the receiver saw it. The upper bound leaves room for the watchdog's
    // own step.
    const qint64 after = sinceLastBeat.elapsed() + 300;
    QVERIFY2(after >= 10000 && after <= 13500, qPrintable(QString::number(after)));
    QVERIFY(LogCatcher::contains("Receiver onHeartBeatBreak"));
}

void TestDevice::heartbeatBreakIgnoredWhileReplugged()
{
    Device::TestHooks hooks;
    hooks.controller = fastWatchdog;
    Device::setTestHooks(hooks);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    c.heartbeatMs = 100;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    // Set before the beats stop, so the first check that finds ten seconds of silence already sees
    // the flag.
    SettingConfig::getInstance()->isDeviceReplugged = true;
    rig.phone()->setHeartbeatInterval(0);
    // On the fast clock this is 30 seconds of silence, three times what ends a session otherwise.
    QTest::qWait(1500);
    QVERIFY(m_device);
    QVERIFY(!LogCatcher::contains("Receiver onHeartBeatBreak"));
}

// ---- restart ----------------------------------------------------------------

void TestDevice::restartReusesWindowAndDropsStaleFrames()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.loopVideo = true;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    TestVideoWindow* window = Doubles::window();
    QTRY_VERIFY_WITH_TIMEOUT(window->frames.size() >= 5, 10000);
    // Guarded pointers tell the two fates apart: the overlay must be the same object after the
    // restart, while the old decoder must be gone.
    QPointer<KeyMapOverlay> overlay = m_device->getKeyContainer();
    QPointer<VideoDecoder> oldDecoder = m_device->findChild<VideoDecoder*>();
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);

    m_device->stopComponents();
    // What the stopped decoder still has queued reaches nothing.
    const int shown = window->frames.size();
    // Imitates hand-offs that were on their way when the session stopped. They must not reach the
    // window, which stays open and would show a frame of the old stream.
    for (int i = 0; i < 5; ++i)
        emit oldDecoder->onNewFrame();
    QTest::qWait(100);
    QCOMPARE(window->frames.size(), shown);

    // All three logs start empty here, so what they hold later belongs to the restarted session
    // alone.
    CallLog::clear();
    m_adb->clearLog();
    rig.phone()->clearRecords();
    m_device->reConnect(rig.params());
    // The new decoder has no frame yet: a hand-off now finds an empty frame
    // and skips it.
    VideoDecoder* decoder = nullptr;
    // The old decoder can still be a child at this point because its deletion is deferred, so the
    // first child found might be the wrong one.
    for (VideoDecoder* d : m_device->findChildren<VideoDecoder*>()) {
        if (d != oldDecoder)
            decoder = d;
    }
    QVERIFY(decoder);
    emit decoder->onNewFrame();
    // Delivers the signal in case it is queued; without this the check below could pass merely
    // because nothing had run yet.
    QCoreApplication::processEvents();
    QCOMPARE(window->frames.size(), shown);
    QVERIFY(connected.wait(15000));
    QCOMPARE(m_device->getVideoForm(), window);
    QCOMPARE(m_device->getKeyContainer(), overlay.data());
    QVERIFY(CallLog::entries().contains("window setDevice"));
    QVERIFY(!CallLog::entries().contains("window create"));
    QVERIFY(!CallLog::entries().contains("overlay create"));
    QTRY_VERIFY_WITH_TIMEOUT(!oldDecoder, 2000); // the old parts go
    QTRY_VERIFY_WITH_TIMEOUT(window->frames.size() > shown + 5, 10000);
    QVERIFY(rig.phone()->waitForRecords(2)); // the restarted session's reports

    // One drop, one push; one bit-rate check, one back-off.
    m_adb->clearLog();
    // If connections from before the restart had survived, each of these signals would act twice
    // and give two pushes or two bit-rate texts.
    emit m_device->pushFileRequest("/home/user/a.txt", "/sdcard/a.txt");
    // Above the limit of about 8.33 ms at 60 Hz, so a single check has to lead to a back-off.
    decoder->averageDecodeTime = 9.0f;
    emit m_device->changePhoneBitrate();
    QVERIFY(FakePhone::waitUntil([&] { return !m_adb->argvs().isEmpty(); }, 5000));
    // Time for a second push or text to turn up before the lists are compared.
    QTest::qWait(300);
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{{"-s", "S1", "push", "/home/user/a.txt", "/sdcard/a.txt"}}));
    QList<QByteArray> bitRate;
    for (const QByteArray& t : longTextsOf(rig.phone()->records())) {
        if (t.contains("usb_frame_bit_control"))
            bitRate << t;
    }
    QCOMPARE(bitRate, QList<QByteArray>{jsonText("usb_frame_bit_control", "41943040")});
}

// ---- bit rate ---------------------------------------------------------------

void TestDevice::bitRateBackOffSequence_data()
{
    // The rows lie on both sides of half a frame time: 1000 / 60 / 2 is 8.33 ms, so 8.34 backs off
    // and 8.30 does not. At 120 Hz the limit is 4.17 ms and 4.2 is already too slow. The values
    // sent are 40, 30 and 20 times 2^20, and the fourth step stays at 20.
    QTest::addColumn<int>("refreshRate");
    QTest::addColumn<float>("average");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("slow at 60 Hz") << 60 << 8.34f
                                   << QStringList{"41943040", "31457280", "20971520", "20971520"};
    QTest::newRow("just fast enough") << 60 << 8.30f << QStringList{};
    QTest::newRow("float threshold") << 60 << 8.2f << QStringList{};
    QTest::newRow("slow at 120 Hz") << 120 << 4.2f
                                    << QStringList{"41943040", "31457280", "20971520", "20971520"};
}

void TestDevice::bitRateBackOffSequence()
{
    QFETCH(int, refreshRate);
    QFETCH(float, average);
    QFETCH(QStringList, sent);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    // Without video the decoder measures nothing itself, so the average stays at what the loop
    // writes.
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    // The two opening reports must have arrived before the list is cleared, or they would land
    // among the bit-rate texts.
    QVERIFY(rig.phone()->waitForRecords(2));
    rig.phone()->clearRecords();
    SettingConfig::getInstance()->phoneRefreshRate = refreshRate;
    VideoDecoder* decoder = m_device->findChild<VideoDecoder*>();
    for (int i = 0; i < 4; ++i) {
        // Written again in each round because a back-off resets it to 0; the following checks
        // would otherwise find a fast decoder.
        decoder->averageDecodeTime = average;
        emit m_device->changePhoneBitrate();
        // A back-off clears the average; none leaves it.
        QCOMPARE(decoder->averageDecodeTime.load(), sent.isEmpty() ? average : 0.0f);
    }
    QList<QByteArray> expected;
    for (const QString& v : sent)
        expected << jsonText("usb_frame_bit_control", v);
    if (!expected.isEmpty())
        QVERIFY(rig.phone()->waitForRecords(expected.size()));
    // Catches a text too many, and in the rows that expect none, one that should not have come.
    QTest::qWait(300);
    QCOMPARE(longTextsOf(rig.phone()->records()), expected);
}

void TestDevice::slowDecoderLowersBitRate_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("lowered");
    QTest::newRow("slow decoder") << 12 << true;
    QTest::newRow("fast decoder") << 0 << false;
}

// Frames at 60 fps through a decoder that takes 12 ms a frame: the phone is
// asked for 40, then 30, then 20 x 2^20 bit/s; a fast decoder asks nothing.
void TestDevice::slowDecoderLowersBitRate()
{
    QFETCH(int, delayMs);
    QFETCH(bool, lowered);
    Device::TestHooks hooks;
    // The delay is set in the hook, before the first frame, so the first average already includes
    // it.
    hooks.decoder = [delayMs](VideoDecoder* d) { d->setInjectedDelayMs(delayMs); };
    Device::setTestHooks(hooks);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.fps = 60;
    c.loopVideo = true;
    QVERIFY(rig.start(Rig::Road::Activity, c));
    Device::DeviceParams p = rig.params();
    // The decoder no longer waits for the window to take a frame, so that wait cannot hold up the
    // stream in this test.
    p.renderExpiredFrames = false;
    m_device = new Device(p, nullptr);
    TestVideoWindow* window = nullptr;
    // The window is made by the session, so the pointer is fetched once it exists.
    QVERIFY(QTest::qWaitFor([&] { return (window = Doubles::window()) != nullptr; }, 1000));
    // Reads the phone's records afresh on each call, so it can serve as a condition while more
    // texts arrive.
    auto bitRateTexts = [&] {
        QList<QByteArray> out;
        for (const QByteArray& t : longTextsOf(rig.phone()->records())) {
            if (t.contains("usb_frame_bit_control"))
                out << t;
        }
        return out;
    };
    if (lowered) {
        QVERIFY(FakePhone::waitUntil([&] { return bitRateTexts().size() >= 3; }, 30000));
        // Only the first three are compared: a decoder that stays slow keeps asking for the lowest
        // rate.
        QCOMPARE(bitRateTexts().mid(0, 3),
                 (QList<QByteArray>{jsonText("usb_frame_bit_control", "41943040"),
                                    jsonText("usb_frame_bit_control", "31457280"),
                                    jsonText("usb_frame_bit_control", "20971520")}));
    } else {
        // 400 frames at 60 a second take nearly 7 seconds, time enough for a wrong back-off to
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(window->frames.size() >= 400, 30000);
        QCOMPARE(bitRateTexts(), QList<QByteArray>{});
    }
}

// ---- setting values ---------------------------------------------------------

void TestDevice::sendOperations()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QVERIFY(rig.phone()->waitForRecords(2));
    rig.phone()->clearRecords();
    m_device->sendSettingValue("frame_rate_control", "1");
    // An empty set of values sends nothing, which is why eight calls make seven records.
    m_device->sendSettingValues({});
    // The pair comes out in key order, pc_rate first, not in the order given here.
    m_device->sendSettingValues({{"support_high_fps", "1"}, {"pc_rate", "144"}});
    m_device->sendMirrorCloseControl();
    m_device->sendViewScaleText("1");
    m_device->sendBuryPointText("{\"gameCollectData\":{\"x\":1}}");
    m_device->sendPCVersionNumText();
    m_device->sendPCInfoText();
    QVERIFY(rig.phone()->waitForRecords(7));
    QTest::qWait(300);
    const QList<ControlRecord> records = rig.phone()->records();
    QCOMPARE(records.size(), 7);
    QCOMPARE(records.at(0).raw, longText(jsonText("frame_rate_control", "1")));
    QCOMPARE(records.at(1).raw,
             longText("{\n    \"pc_rate\": \"144\",\n    \"support_high_fps\": \"1\"\n}\n"));
    QCOMPARE(records.at(2).raw, longText(jsonText("set_mirrorclose_conrtrol", "1")));
    // Type 0D with a two-byte length of 1 and then the character "1", which is 31 in hex.
    QCOMPARE(records.at(3).raw, QByteArray::fromHex("0D000131"));
    QCOMPARE(records.at(4).raw, longText("{\"gameCollectData\":{\"x\":1}}"));
    QVERIFY(records.at(5).textBytes.startsWith("{\n    \"solvane_studio_version\""));
    QVERIFY(records.at(6).textBytes.startsWith("{\n    \"usb_screen_projection_used\""));
    QVERIFY(rig.phone()->violations().isEmpty());

    // Without a live Controller nothing is sent.
    m_device->stopComponents();
    m_device->sendSettingValue("frame_rate_control", "1");
    m_device->sendBuryPointText("{}");
    m_device->sendPCInfoText();
    QTest::qWait(300);
    // The records were not cleared, so the count stays at the seven from before the stop.
    QCOMPARE(rig.phone()->records().size(), 7);
}

// ---- phone reports ----------------------------------------------------------

void TestDevice::packageReports_data()
{
    // An empty choice and no choice differ: the first means the user picked no map and is reported
    // as 0, the second sends no report. Neither loads a map.
    QTest::addColumn<QString>("choice"); // "-": none stored
    QTest::addColumn<bool>("cursorHidden");
    QTest::addColumn<QString>("converterCall"); // "" when no map loads
    QTest::addColumn<int>("usage");             // -1: no report
    const QString pkg = "com.example.game";
    QTest::newRow("stored choice") << "K1" << false
                                   << QString("converter init %1 K1 edit=0 tip=1 hide=0 form=1").arg(pkg) << 1;
    QTest::newRow("cursor mode remembered")
        << "K1" << true << QString("converter init %1 K1 edit=0 tip=1 hide=1 form=1").arg(pkg) << 1;
    QTest::newRow("empty choice") << "" << false << "" << 0;
    QTest::newRow("no choice") << "-" << false << "" << -1;
}

void TestDevice::packageReports()
{
    QFETCH(QString, choice);
    QFETCH(bool, cursorHidden);
    QFETCH(QString, converterCall);
    QFETCH(int, usage);
    const QString pkg = "com.example.game";
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QVERIFY(rig.phone()->waitForRecords(2));
    rig.phone()->clearRecords();
    // Lives on this stack frame while the session lives on until cleanup(), so it is taken off
    // again at the end of the test.
    TestChoiceStore store;
    if (choice != "-")
        store.choices.insert(pkg, choice);
    m_device->setKeybroadManage(&store);
    // The cache belongs to the process, and a cursor mode saved by an earlier row would change the
    // hide value in the converter line.
    MouseModeCache::instance()->clear();
    if (cursorHidden)
        MouseModeCache::instance()->save(pkg, true);
    // A new package must reset this flag, and before the choice is looked up: with the flag still
    // set the store would search under "/large" and miss the choice stored for the plain package.
    SettingConfig::getInstance()->isScreenExpanding = true;
    QSignalSpy notified(m_device.data(), &Device::notifyDevicePackageChange);
    QSignalSpy expanding(m_device.data(), &Device::screenExpandingChange);
    CallLog::clear();

    rig.phone()->sendPackage(pkg, "MainActivity", true, false);
    QVERIFY(notified.wait(5000));
    // One report must lead to one notification, so time is left for a second one.
    QTest::qWait(300);
    QCOMPARE(notified.count(), 1);
    QCOMPARE(expanding.count(), 1);
    QCOMPARE(SettingConfig::getInstance()->currentPackage.load(), pkg);
    QVERIFY(SettingConfig::getInstance()->isGameFlag);
    QVERIFY(!SettingConfig::getInstance()->isScreenExpanding);
    QCOMPARE(m_device->getPackageInfo().packageName, pkg);
    if (converterCall.isEmpty())
        QVERIFY(CallLog::entries().filter("converter init").isEmpty());
    else
        QVERIFY2(CallLog::entries().contains(converterCall), qPrintable(CallLog::entries().join(", ")));
    QCOMPARE(m_device->isCurrentCustomKeymap(), !converterCall.isEmpty());
    QList<QByteArray> expected;
    if (usage >= 0) {
        const QByteArray json = QString("{\n    \"gameCollectData\": {\n        \"pc_keyboard_mapping\": %1\n    }\n}\n")
                                    .arg(usage)
                                    .toUtf8();
        // Pins the length that the next check spells in hex: 68 is 0x44, hence the 00 44 after the
        // type byte 0C.
        QCOMPARE(json.size(), 68);
        expected << json;
        QCOMPARE(rig.phone()->records().last().raw, QByteArray::fromHex("0C0044") + json);
    }
    QCOMPARE(longTextsOf(rig.phone()->records()), expected);

    // The same package on the lock screen: nothing reloads or reports; the
    // overlay hides, and comes back after.
    CallLog::clear();
    rig.phone()->clearRecords();
    // The last argument is the lock-screen state. Package and activity stay the same, so this is
    // no change of package.
    rig.phone()->sendPackage(pkg, "MainActivity", true, true);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->getPackageInfo().isKeyguard, 5000);
    rig.phone()->sendPackage(pkg, "MainActivity", true, false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_device->getPackageInfo().isKeyguard, 5000);
    QTest::qWait(200);
    QCOMPARE(notified.count(), 1);
    // Neither the locking nor the unlocking may send the usage report a second time.
    QCOMPARE(rig.phone()->records().size(), 0);
    QVERIFY(CallLog::entries().filter("converter init").isEmpty());
    if (!converterCall.isEmpty())
        QCOMPARE(CallLog::entries().filter("converter hide"), (QStringList{"converter hide 1", "converter hide 0"}));
    // Detached before the local store goes out of scope, as the session still holds its address.
    m_device->setKeybroadManage(nullptr);
}

// The ultra-wide mode has key maps of its own: switching it loads the other.
void TestDevice::ultraWideSwitchesTheMap()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    TestChoiceStore store;
    // Two maps for one package: the plain key for the normal screen and "/large" for the expanded
    // one. The names differ so that the log shows which was loaded.
    store.choices.insert("com.example.game", "K1");
    store.choices.insert("com.example.game/large", "K2");
    m_device->setKeybroadManage(&store);
    rig.phone()->sendPackage("com.example.game", "Main", true, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_device->isCurrentCustomKeymap(), 5000);
    CallLog::clear();
    // The key is built from this flag at the moment of the lookup, so it has to change before the
    // session is told about the switch.
    SettingConfig::getInstance()->isScreenExpanding = true;
    m_device->onUltraWideAngleChange();
    QCOMPARE(CallLog::entries().filter("converter init"),
             QStringList{"converter init com.example.game K2 edit=0 tip=1 hide=0 form=1"});
    // The cursor mode belongs to the map being left and has to be saved along with the switch.
    QVERIFY(CallLog::entries().contains("converter saveMouseMode"));
    // Without a map for the new mode: plain input.
    store.choices.remove("com.example.game/large");
    CallLog::clear();
    // The mode has not changed, but its choice is gone. The session must drop K2 here rather than
    // keep using it.
    m_device->onUltraWideAngleChange();
    QVERIFY(CallLog::entries().filter("converter init").isEmpty());
    QVERIFY(!m_device->isCurrentCustomKeymap());
    SettingConfig::getInstance()->isScreenExpanding = false;
    m_device->setKeybroadManage(nullptr);
}

void TestDevice::screenSizeAndInputFocus()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    TestChoiceStore store;
    store.choices.insert("com.example.game", "K1");
    m_device->setKeybroadManage(&store);
    rig.phone()->sendScreenSize(1080, 2400);
    // The store starts its work again for each size report, and the turned screen below counts as
    // a new size.
    QTRY_COMPARE_WITH_TIMEOUT(store.initThreadCalls, 1, 5000);
    QCOMPARE(gDeviceWidth.load(), 1080);
    QCOMPARE(gDeviceHeight.load(), 2400);
    rig.phone()->sendScreenSize(2400, 1080);
    QTRY_COMPARE_WITH_TIMEOUT(store.initThreadCalls, 2, 5000);

    // A text field on the phone gets the focus: the overlay takes typed
    // text and the key map lets keys through.
    rig.phone()->sendPackage("com.example.game", "Main", true, false);
    // The converter exists only once a map is loaded, so the focus reports have to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(m_device->isCurrentCustomKeymap(), 5000);
    CallLog::clear();
    KeyMapOverlay* overlay = m_device->getKeyContainer();
    rig.phone()->sendInputFocus(true);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->testAttribute(Qt::WA_InputMethodEnabled), 5000);
    QVERIFY(overlay->testAttribute(Qt::WA_KeyCompression));
    // 1 means keys pass through as normal typing, 0 returns them to the map. The log is not
    // cleared in between, so the second check sees both entries in order.
    QCOMPARE(CallLog::entries().filter("converter switch"), QStringList{"converter switch 1"});
    rig.phone()->sendInputFocus(false);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->testAttribute(Qt::WA_InputMethodEnabled), 5000);
    QCOMPARE(CallLog::entries().filter("converter switch"), (QStringList{"converter switch 1", "converter switch 0"}));
    m_device->setKeybroadManage(nullptr);
}

void TestDevice::audioEffect_data()
{
    // Effects 3 and 4 stand for status 1, 5 and 6 for status 0; within each pair the first is
    // preset 1 and the second preset 2. Effect 2 lies below that range and sends nothing.
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("status"); // "" : nothing sent
    QTest::addColumn<int>("preset");
    QTest::newRow("3") << 3 << "1" << 1;
    QTest::newRow("4") << 4 << "1" << 2;
    QTest::newRow("5") << 5 << "0" << 1;
    QTest::newRow("6") << 6 << "0" << 2;
    QTest::newRow("2") << 2 << "" << 0;
}

void TestDevice::audioEffect()
{
    QFETCH(int, effect);
    QFETCH(QString, status);
    QFETCH(int, preset);
    SettingConfig* cfg = SettingConfig::getInstance();
    // Both values outlive a test, and the row for effect 2 checks that they stay as set here.
    cfg->audioEffectPreset = 0;
    cfg->isAudioEffectChanged = false;
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QVERIFY(rig.phone()->waitForRecords(2));
    rig.phone()->clearRecords();
    // Stored before the phone reports, because the answer is worked out from the stored effect
    // when the report arrives.
    cfg->setAudioEffect(effect);
    QSignalSpy changed(m_device.data(), &Device::onAudioEffectChange);
    // The phone's state report names its own effect; the stored one of 3 or
    // more is kept.
    QJsonObject report;
    report.insert("set_sound_dts_type", QString::number(effect));
    rig.phone()->sendState(report);
    QVERIFY(changed.wait(5000));
    // The signal may come before the phone has read the answer, and a further signal would also
    // show by now.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 1);
    if (status.isEmpty()) {
        QCOMPARE(rig.phone()->records().size(), 0);
        QCOMPARE(cfg->audioEffectPreset.load(), 0);
        QCOMPARE(bool(cfg->isAudioEffectChanged), false);
        return;
    }
    QCOMPARE(longTextsOf(rig.phone()->records()),
             (QList<QByteArray>{jsonText("set_sound_dts_type", "0"), jsonText("set_sound_dts_status", status)}));
    QCOMPARE(cfg->audioEffectPreset.load(), preset);
    QVERIFY(cfg->isAudioEffectChanged);
    cfg->setAudioEffect(0);
}

void TestDevice::expandingStateReport()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QSignalSpy expanding(m_device.data(), &Device::screenExpandingChange);
    QJsonObject report;
    // The key is part of the protocol, so its spelling must stay as it is; the value is text, not
    // a number.
    report.insert("expandingsionStatus", "1");
    rig.phone()->sendState(report);
    QVERIFY(expanding.wait(5000));
    QVERIFY(SettingConfig::getInstance()->isScreenExpanding);
    // Not a game that expands: no resize.
    QVERIFY(CallLog::entries().filter("window updateShowSize").isEmpty());
}

void TestDevice::versionNotice_data()
{
    // A report has three fields split by colons: what differs, whether it matches, and the
    // direction. With ">" the PC needs the update and a download is offered, with "<" the phone
    // does. Two fields are too few, so the label keeps the text it was made with.
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("download");
    QTest::newRow("PC too old") << "major:false:>" << true << "Window is old,please update window" << true;
    QTest::newRow("phone too old") << "major:false:<" << true << "Phone is old,please update phone" << false;
    QTest::newRow("PC functions older") << "minor:false:>" << true
                                        << "Window funchion is old,please update window" << true;
    QTest::newRow("phone functions older") << "minor:false:<" << true
                                           << "Phone funchion is old,please update phone" << false;
    QTest::newRow("match") << "x:true:=" << false << "" << true;
    QTest::newRow("two parts") << "a:b" << false << "TextLabel" << false;
}

void TestDevice::versionNotice()
{
    QFETCH(QString, report);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    QFETCH(bool, download);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    MsgReceiver* receiver = m_device->getController()->getMsgReceiver();
    // Sent straight from the receiver, so no phone report is needed and the notice can be looked
    // up on the next line.
    emit receiver->forceUpdateNewVersion(report);
    // The notice is the overlay's child, made on the first report.
    NewVersion* notice = m_device->getKeyContainer()->findChild<NewVersion*>();
    QVERIFY(notice);
    QCOMPARE(notice->isVisible(), shown);
    QCOMPARE(notice->findChild<QLabel*>("noticeTitle")->text(), text);
    if (report != "a:b") {
        QCOMPARE(notice->hasNewVersion(), download);
        // isVisibleTo() asks whether the button would show if the notice did. In the matching row
        // the notice is hidden, and isVisible() would be false for that reason alone.
        QCOMPARE(notice->findChild<QPushButton*>("cancelButton")->isVisibleTo(notice), download);
    }
    // A later match hides it again.
    emit receiver->forceUpdateNewVersion("major:true:=");
    QVERIFY(!notice->isVisible());
    QPointer<NewVersion> guard(notice);
    delete m_device.data();
    // Session, overlay and notice form one chain of ownership, so deleting the session takes the
    // notice along.
    QVERIFY(!guard);
}

void TestDevice::liveBroadcastQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("confirm") << 1;
    QTest::newRow("decline") << 0;
}

// With the live-streaming assistant installed, capturing the program and its
// window open, a real question offers single-window mode: confirming
// restarts through the exit path, declining stops the check for good.
void TestDevice::liveBroadcastQuestion()
{
    // Three conditions must hold together before the session asks: a desktop entry with the
    // assistant's name, its library loaded into this process, and an open window with its title.
    // The steps below set them up one by one.
    QFETCH(int, answer);
    const QString appDir = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/applications";
    QVERIFY(TestSupport::writeFile(appDir + "/live.desktop",
                                   QString("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n")
                                       .arg(Utils::tencentLiveAssistantName())
                                       .toUtf8()));
    // Static, so the library is loaded once and stays loaded for the second row; the test does not
    // close it.
    static void* hook = dlopen(QVX_HOOK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(hook, dlerror());
    Utils::addWindowTitles({Utils::tencentLiveAssistantName()});
    // Queued here because init() has already installed the prompts and emptied the queue.
    Prompts::answers() << answer;

    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    // The check runs once per period, so the question can take a full period to come; 2 seconds
    // are added for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::asked().size(), 1, Device::kHookCheckMs + 2000);
    QCOMPARE(Prompts::asked().at(0).type, 0);
    QCOMPARE(Prompts::asked().at(0).text,
             QString("Whether to switch to single window mode? Because it is detected that you are using Tencent Live."));
    if (answer == 1) {
        QTRY_COMPARE_WITH_TIMEOUT(m_exitCodes, QList<int>{AppExit::kRestartCode}, 1000);
        QVERIFY(SettingConfig::getInstance()->getSingleWindow());
        QVERIFY(!m_device); // the exit path ended the session
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(LogCatcher::contains("Stop hook check."), 1000);
        // Longer than another period. A check that was still running would ask a second time.
        QTest::qWait(Device::kHookCheckMs + 500);
        QCOMPARE(Prompts::asked().size(), 1);
        QVERIFY(m_exitCodes.isEmpty());
        QVERIFY(m_device);
    }
    // Takes away the first of the three conditions, so that later sessions are not asked.
    QFile::remove(appDir + "/live.desktop");
    SettingConfig::getInstance()->setSingleWindow(false);
}

// ---- file transfer ----------------------------------------------------------

void TestDevice::fileTransfer_data()
{
    // The crash row has exit code 0, so a transfer counts as done only if the process also ended
    // normally.
    QTest::addColumn<bool>("apk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<int>("result");
    QTest::newRow("push") << false << 0 << false << int(FileControll::FHR_SUCCESS);
    QTest::newRow("push fails") << false << 1 << false << int(FileControll::FHR_FAILURE);
    QTest::newRow("push crashes") << false << 0 << true << int(FileControll::FHR_FAILURE);
    QTest::newRow("install") << true << 0 << false << int(FileControll::FHR_SUCCESS);
    QTest::newRow("install fails") << true << 1 << false << int(FileControll::FHR_FAILURE);
}

void TestDevice::fileTransfer()
{
    QFETCH(bool, apk);
    QFETCH(int, exitCode);
    QFETCH(bool, crash);
    QFETCH(int, result);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->calls().size(), 3, 5000); // the tunnel removal too
    FakeAdbRule transfer = adbRule(apk ? "install" : "push", exitCode,
                                   exitCode ? "adb: error: failed to copy 'x' to '/sdcard/x': no space left" : "");
    transfer.crash = crash;
    // Replaces the road's rules, which the standing session no longer needs.
    QVERIFY(m_adb->setRules({transfer}));
    // The log must hold the transfer alone, which is why the setup above waited for all three
    // earlier commands.
    m_adb->clearLog();
    FileControll* files = m_device->findChild<FileControll*>();
    QVERIFY(files);
    QSignalSpy results(files, &FileControll::fileHandlerResult);
    if (apk)
        emit m_device->installApkRequest("/home/user/x.apk");
    else
        emit m_device->pushFileRequest("/home/user/a b.txt", "/sdcard/a b.txt");
    QVERIFY(results.wait(10000));
    QTest::qWait(300);
    QCOMPARE(results.count(), 1);
    QCOMPARE(int(results.at(0).at(0).value<FileControll::FILE_HANDLER_RESULT>()), result);
    QCOMPARE(results.at(0).at(1).toBool(), apk);
    const QStringList argv = apk ? QStringList{"-s", "S1", "install", "-r", "/home/user/x.apk"}
                                 : QStringList{"-s", "S1", "push", "/home/user/a b.txt", "/sdcard/a b.txt"};
    QCOMPARE(m_adb->argvs(), QList<QStringList>{argv});
    const QString kind = apk ? "install apk" : "file transfer";
    if (result == FileControll::FHR_SUCCESS) {
        QVERIFY(LogCatcher::contains(QString("%1 complete, save in /sdcard/").arg(kind)));
        QCOMPARE(Prompts::asked().size(), 0);
        return;
    }
    // The user is told, with the bridge's own words.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::asked().size(), 1, 2000);
    QCOMPARE(Prompts::asked().at(0).type, 1);
    QVERIFY(Prompts::asked().at(0).text.startsWith(QString("%1 failed").arg(kind)));
    // The crash row is left out, as it has no message from the bridge to quote.
    if (exitCode)
        QVERIFY(Prompts::asked().at(0).text.endsWith("no space left"));
}

// ---- small operations -------------------------------------------------------

void TestDevice::controlStateAndCursor()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QSignalSpy changes(m_device.data(), &Device::controlStateChange);
    // A new session is already free, so setting that state again is no change and sends no signal.
    emit m_device->setControlState(m_device, Device::GCS_FREE);
    QCOMPARE(changes.count(), 0);
    CallLog::clear();
    emit m_device->grabCursor(true);
    // Grabbing the cursor needs the picture's place on the screen, so this one question to the
    // window shows that the grab went ahead.
    QCOMPARE(CallLog::entries(), QStringList{"window videoGlobalRect"});
    emit m_device->setControlState(m_device, Device::GCS_CLIENT);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_device->getControlState(), Device::GCS_CLIENT);
    CallLog::clear();
    // A client of a group never takes the cursor.
    emit m_device->grabCursor(true);
    QCOMPARE(CallLog::entries(), QStringList{});
}

void TestDevice::forwardingOperations()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    CallLog::clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    m_device->mouseVideoPressEvent(&press);
    m_device->mouseVideoMoveEvent(&press);
    m_device->mouseVideoReleaseEvent(&press);
    m_device->updateShader();
    m_device->switchAnchorWindow();
    m_device->updateShowSize();
    emit m_device->switchFullScreen();
    // The size is -1x-1 because no video was sent, so the window has no frame to take a size from.
    QCOMPARE(CallLog::entries(), (QStringList{"window press 0", "window move 0", "window release 0",
                                              "window repaintRender", "window switchAnchorWindow",
                                              "window updateShowSize -1x-1 1", "window switchExpandingWindow",
                                              "window onSwitchFullScreen"}));
    QSignalSpy sizes(m_device.data(), &Device::updateVideoSize);
    m_device->emitUpdateVideoSize(true, false);
    QCOMPARE(sizes.at(0), (QList<QVariant>{"S1", true, false}));
    // Letting the window go keeps it open; the session shows nothing then.
    TestVideoWindow* window = Doubles::window();
    CallLog::clear();
    m_device->releaseVideoForm();
    // Letting go clears the window once. The calls after it must add nothing to this list.
    QCOMPARE(CallLog::entries(), QStringList{"window clearInstance"});
    QVERIFY(!m_device->getVideoForm());
    m_device->updateShader();
    emit m_device->switchFullScreen();
    QCOMPARE(CallLog::entries(), QStringList{"window clearInstance"});
    QVERIFY(window);
    // Its end is no longer the session's.
    delete window;
    // In sessionEnds destroying the window ends the session. After the release it must not, and
    // the wait gives a wrong end time to happen.
    QTest::qWait(100);
    QVERIFY(m_device);
}

void TestDevice::recordFileNames_data()
{
    // Index 7 names no format and falls back to MP4.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("0") << 0 << "mp4";
    QTest::newRow("1") << 1 << "mkv";
    QTest::newRow("2") << 2 << "avi";
    QTest::newRow("7") << 7 << "mp4";
}

void TestDevice::recordFileNames()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QTemporaryDir folder;
    // A fixed start time makes the name predictable: 3:04:05 on 2 January 2025 becomes
    // 2025-01-02-03-04-05, each part padded with zeros.
    const QDateTime start(QDate(2025, 1, 2), QTime(3, 4, 5));
    const QString name = Device::recordFilePath(folder.path(), format, start);
    const QString expected =
        QString("%1/%2_2025-01-02-03-04-05.%3").arg(folder.path(), QCoreApplication::applicationName(), suffix);
    QCOMPARE(name, expected);
    QVERIFY(QRegularExpression(QString("^%1/%2_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.%3$")
                                   .arg(QRegularExpression::escape(folder.path()),
                                        QCoreApplication::applicationName(), suffix))
                .match(name)
                .hasMatch());
    // A second recording within the same second never overwrites the first.
    QVERIFY(TestSupport::writeFile(name, "x"));
    // The first file exists now, so the same second gives a name ending in _2. The function only
    // looks at the disk, which is why the test has to write each file before asking again.
    const QString second = Device::recordFilePath(folder.path(), format, start);
    QCOMPARE(second, QString("%1/%2_2025-01-02-03-04-05_2.%3")
                         .arg(folder.path(), QCoreApplication::applicationName(), suffix));
    QVERIFY(TestSupport::writeFile(second, "x"));
    QVERIFY(Device::recordFilePath(folder.path(), format, start).endsWith("_3." + suffix));
}

// ---- recording --------------------------------------------------------------

void TestDevice::recordingNeedsAPicture()
{
    // A recorder needs a decoded frame to begin with, and this phone sends none. The start must
    // then fail at once, take the recording flag back and leave no empty file behind.
    const QString folder = m_dir.filePath("rec-none");
    SettingConfig::getInstance()->setRecordPath(folder);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QSignalSpy failed(m_device.data(), &Device::recordFailed);
    // The caller sets the flag and then starts; the session's part is to clear it when the start
    // fails.
    SettingConfig::getInstance()->isRecording = true;
    m_device->startRecoding();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(bool(SettingConfig::getInstance()->isRecording), false);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{});
    // Stopping without a recorder is harmless.
    m_device->stopRecoding();
}

void TestDevice::recordingFolder_data()
{
    // /proc/self/status is a file, so no folder can be made below it, whatever rights the test
    // runs with. An empty setting falls back to the user's movie folder.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("made");
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/QVX";
    QTest::newRow("none stored") << "" << movies << true;
    QTest::newRow("cannot be made") << "/proc/self/status/rec" << "/proc/self/status/rec" << false;
}

void TestDevice::recordingFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, used);
    QFETCH(bool, made);
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->setRecordPath(stored);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    QSignalSpy failed(m_device.data(), &Device::recordFailed);
    cfg->isRecording = true;
    m_device->startRecoding();
    // The folder is settled first; without a picture the start then fails.
    QCOMPARE(failed.count(), 1);
    // The fallback folder is written back into the settings, while a stored path that cannot be
    // made stays as it was.
    QCOMPARE(cfg->getRecordPath(), used);
    QCOMPARE(QDir(used).exists(), made);
    QCOMPARE(LogCatcher::contains("Create save path failed " + used), !made);
    QCOMPARE(bool(cfg->isRecording), false);
}

void TestDevice::recordingOfASession_data()
{
    // The second column is the format index from the settings. The restart row uses AVI, so all
    // three containers are covered.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("user stops, MP4") << "stop" << 0 << "mp4";
    QTest::newRow("user stops, Matroska") << "stop" << 1 << "mkv";
    QTest::newRow("loop ended before the stop") << "late stop" << 0 << "mp4";
    QTest::newRow("session ends") << "session" << 0 << "mp4";
    QTest::newRow("phone disconnects") << "phone" << 0 << "mp4";
    QTest::newRow("program restarts") << "exit" << 2 << "avi";
}

// Whatever ends it, a recording is closed with its trailer: the file plays
// to its end.
void TestDevice::recordingOfASession()
{
    QFETCH(QString, how);
    QFETCH(int, format);
    QFETCH(QString, suffix);
    SettingConfig* cfg = SettingConfig::getInstance();
    // Each row has its own folder, emptied first, because the test counts the files in it.
    const QString folder = m_dir.filePath("rec-" + how + "-" + suffix);
    QDir(folder).removeRecursively();
    cfg->setRecordPath(folder);
    cfg->setRecordFormatIndex(format);
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.loopVideo = true;
    QVERIFY(standUp(rig, Rig::Road::Activity, c));
    // A start without a picture would fail, as recordingNeedsAPicture shows.
    QTRY_VERIFY_WITH_TIMEOUT(Doubles::window() && Doubles::window()->frames.size() >= 5, 10000);
    QSignalSpy failed(m_device.data(), &Device::recordFailed);
    cfg->isRecording = true;
    m_device->startRecoding();
    QCOMPARE(failed.count(), 0);
    QTest::qWait(2500);
    if (how == "stop") {
        cfg->isRecording = false;
        m_device->stopRecoding();
    } else if (how == "late stop") {
        // The tool bar clears the flag first; the recorder's loop may see
        // it and end before the stop is called.
        cfg->isRecording = false;
        QTest::qWait(1500);
        m_device->stopRecoding();
    } else if (how == "session") {
        delete m_device.data();
    } else if (how == "phone") {
        rig.phone()->closeConnection(FakePhone::Video);
        // The session ends first and closes its file on the way, so the file can be read once the
        // pointer is null.
        QTRY_VERIFY_WITH_TIMEOUT(!m_device, 6000);
    } else {
        m_device->restartApplication(false);
        // The handler runs inside the restart call, so the code is there at once, while the
        // session itself may go later from the event loop.
        QCOMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
        QTRY_VERIFY_WITH_TIMEOUT(!m_device, 2000);
    }
    QCOMPARE(bool(cfg->isRecording), false);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QString("^%1_\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.%2$")
                                    .arg(QCoreApplication::applicationName(), suffix))
                 .match(files.first())
                 .hasMatch(),
             qPrintable(files.first()));
    const ProbedRecording probe = ProbedRecording::of(folder + "/" + files.first());
    QVERIFY2(probe.ok, qPrintable(probe.error));
    // The recording ran for about 2.5 seconds. The lower bound catches a file cut short, the upper
    // one a wrong time base.
    QVERIFY2(probe.duration > 1.8 && probe.duration < 4.0, qPrintable(QString::number(probe.duration)));
    // 2.5 seconds at 30 frames a second are about 75 frames, so 30 leaves room for a slow machine.
    QVERIFY2(probe.videoFrames >= 30, qPrintable(QString::number(probe.videoFrames)));
    QVERIFY(probe.hasAudio);
    cfg->setRecordFormatIndex(0);
}

// A session without display exists to record into the file it was given;
// it has no window, input or file transfer.
void TestDevice::recordingWithoutDisplay()
{
    // The folder "offscreen" is not made by the test, so the session has to create it.
    const QString file = m_dir.filePath("offscreen/session.mkv");
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.loopVideo = true;
    QVERIFY(rig.start(Rig::Road::Activity, c));
    Device::DeviceParams p = rig.params();
    p.display = false;
    p.recordFileName = file;
    m_device = new Device(p, nullptr);
    // The controller hook and the window entries are missing here: neither part is made without a
    // display.
    QCOMPARE(CallLog::entries(), (QStringList{"hook decoder", "hook server"}));
    QVERIFY(!m_device->getController() && !m_device->getVideoForm() && !m_device->getKeyContainer());
    QVERIFY(!m_device->findChild<FileControll*>());
    QSignalSpy connected(m_device.data(), &Device::deviceConnect);
    QVERIFY(connected.wait(15000));
    // No one calls for the start: the session begins to record by itself once it is connected and
    // has a picture.
    QTRY_VERIFY_WITH_TIMEOUT(SettingConfig::getInstance()->isRecording, 5000);
    QTest::qWait(2500);
    delete m_device.data();
    QCOMPARE(bool(SettingConfig::getInstance()->isRecording), false);
    // Read directly after the deletion, so the file must have been finished by then, not in some
    // later event.
    const ProbedRecording probe = ProbedRecording::of(file);
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QVERIFY(probe.format.startsWith("matroska"));
    QVERIFY2(probe.videoFrames >= 30, qPrintable(QString::number(probe.videoFrames)));
    QVERIFY2(probe.duration > 1.8, qPrintable(QString::number(probe.duration)));
}

// The tests use widgets, so this creates a QApplication before running them. The moc output has to
// be included after it because the test class is declared in this source and not in a header.
QTEST_MAIN(TestDevice)
#include "tst_device.moc"
