// The device manager's rules against the fake bridge and phone: one session
// at a time, the same serial refused unless replugged (then restarted in
// place), the wireless session under the empty serial, re-entry from a
// disconnect handler, deletion from inside a session's own signal, the
// relays, the forwards, and no session outliving the manager or the exit.
#include "DeviceTestSupport.h"

#include "AppExit.h"
#include "DeviceManage.h"
#include "MsgReceiver.h"
#include "Server.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "UserPrompt.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a DeviceManage through connectDevice and getDevice, and checks the outcome on its
// signals, in the fake bridge's call log and tunnel list, in CallLog and on the fake phone.
// initTestCase sets up one FakeAdb for the whole run, while init builds a new manager before each
// test and data row and cleanup destroys it. The rules set in init make a session's start fail;
// tests that need a standing session start a Rig or set other rules first. The failure takes
// effect only once the event loop runs, so a test can still use such a session right after
// connectDevice returns.
class TestDeviceManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptySerialRefused();
    void secondSerialReplacesFirst();
    void sameSerialRefusedUnlessReplugged();
    void wirelessUnderEmptySerial();
    void showFpsWidget();
    void selfEndingDeviceLeavesTable();
    void reentryFromDisconnectHandler();
    void deletionFromInsideASessionSignal();
    void relays_data();
    void relays();
    void dragsReachTheWindow();
    void managerEndsItsSessions();
    void programExitEndsSessions();

private:
    Device::DeviceParams failingParams(const QString& serial) const;

    // Members are destroyed in reverse order of declaration: the manager goes before the bridge,
    // and the bridge before the directory that holds it.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    std::unique_ptr<DeviceManage> m_manage;
};

void TestDeviceManage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_adb.reset(new FakeAdb(m_dir.filePath("adb")));
    m_adb->exportEnvironment();
    Doubles::install();
    LogCatcher::install();
}

void TestDeviceManage::init()
{
    // The settings object is shared by the whole process. sameSerialRefusedUnlessReplugged clears
    // the replug flag on its last line, which a failed QVERIFY would skip, so the flag is cleared
    // here as well.
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isDeviceReplugged = false;
    cfg->setSingleWindow(false);
    // The bridge outlives the single test. Without clearing it, checks such as calls().size()
    // being 0 would count the calls of earlier tests.
    m_adb->clearLog();
    m_adb->clearTunnels();
    m_adb->keepTunnelState(true);
    // Sessions whose start fails at once unless a test says otherwise.
    QVERIFY(m_adb->setRules({adbRule("reverse localabstract:qvxmirror", 1), adbRule("forward", 1)}));
    CallLog::clear();
    Prompts::install(0);
    m_manage.reset(new DeviceManage);
}

void TestDeviceManage::cleanup()
{
    // The manager goes first, while the prompt handler is still installed, and its sessions end
    // with it. The tunnel list must then become empty within 5 seconds, so a test that leaves a
    // tunnel behind fails here and does not disturb the next one.
    m_manage.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    Prompts::uninstall();
    // The handler set by programExitEndsSessions captures that test's locals by reference, so it
    // must be gone before another test runs.
    AppExit::setHandler(nullptr);
    QTest::qWait(50);
}

// Nothing in these parameters fails by itself; the failure comes from the bridge rules of init. A
// test that sets other rules can use the same parameters for a session that stays.
Device::DeviceParams TestDeviceManage::failingParams(const QString& serial) const
{
    Device::DeviceParams p;
    p.serial = serial;
    p.localPort = TestSupport::freeLocalPort();
    return p;
}

void TestDeviceManage::emptySerialRefused()
{
    QVERIFY(!m_manage->connectDevice(failingParams("  "), nullptr));
    QVERIFY(!m_manage->connectDevice(failingParams(""), nullptr));
    // Bridge calls may be made after connectDevice has returned, so the log is read only after a
    // pause.
    QTest::qWait(200);
    QCOMPARE(m_adb->calls().size(), 0);
    QVERIFY(!m_manage->getDevice("  ", false));
}

void TestDeviceManage::secondSerialReplacesFirst()
{
    // Sessions that stand, so the first one is really replaced.
    Rig rigA(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rigA.start(Rig::Road::Activity, c));
    QStringList order;
    connect(m_manage.get(), &DeviceManage::deviceDisconnected, this, [&](QString s) { order << "gone " + s; });
    connect(m_manage.get(), &DeviceManage::deviceConnected, this, [&](QString s) { order << "connected " + s; });
    Device::DeviceParams a = rigA.params();
    a.serial = "A";
    QVERIFY(m_manage->connectDevice(a, nullptr));
    // QPointer turns null when the Device is destroyed, which lets the test see the deletion
    // without touching a dead object.
    QPointer<Device> deviceA = m_manage->getDevice("A", false);
    QVERIFY(deviceA);
    QTRY_VERIFY_WITH_TIMEOUT(order.contains("connected A"), 15000);
    QVERIFY(rigA.phone()->waitForSession());

    Device::DeviceParams b = failingParams("B");
    QVERIFY(m_manage->connectDevice(b, nullptr));
    // A went first, within the call; B was made after.
    QVERIFY(!deviceA);
    // No event loop runs between connecting B and this check, so "gone A" can only have been
    // emitted inside connectDevice.
    QCOMPARE(order, (QStringList{"connected A", "gone A"}));
    QVERIFY(!m_manage->getDevice("A", false));
    QVERIFY(m_manage->getDevice("B", false));
    QVERIFY(rigA.phone()->waitForSessionEnd());
}

void TestDeviceManage::sameSerialRefusedUnlessReplugged()
{
    // With these rules in place of the failing ones from init, A stays in the table long enough to
    // be asked for again.
    QVERIFY(m_adb->setRules({adbRule("shell am start")}));
    Device::DeviceParams p = failingParams("A");
    QVERIFY(m_manage->connectDevice(p, nullptr));
    Device* device = m_manage->getDevice("A", false);
    // Two bridge calls and a further pause let the start come to rest. The count taken next is
    // then stable, and a refused request that still started something would raise it.
    QVERIFY(FakePhone::waitUntil([&] { return m_adb->argvs().size() >= 2; }, 5000));
    QTest::qWait(200);
    const int calls = m_adb->calls().size();
    QVERIFY(!m_manage->connectDevice(p, nullptr));
    QCOMPARE(m_manage->getDevice("A", false), device);
    QTest::qWait(200);
    QCOMPARE(m_adb->calls().size(), calls);

    // The phone came back: the same Device starts again, in place.
    SettingConfig::getInstance()->isDeviceReplugged = true;
    m_adb->clearLog();
    // connectDevice returns false here too, although the session is restarted: the result says
    // whether a new Device was made. The unchanged pointer and the single new reverse call are
    // what tell a restart from a refusal.
    QVERIFY(!m_manage->connectDevice(p, nullptr));
    QCOMPARE(m_manage->getDevice("A", false), device);
    QVERIFY(FakePhone::waitUntil(
        [&] { return m_adb->argvs().count({"-s", "A", "reverse", "localabstract:qvxmirror",
                                           QString("tcp:%1").arg(p.localPort)}) == 1; },
        5000));
    SettingConfig::getInstance()->isDeviceReplugged = false;
}

void TestDeviceManage::wirelessUnderEmptySerial()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rig.start(Rig::Road::Wireless, c));
    QSignalSpy connected(m_manage.get(), &DeviceManage::deviceConnected);
    QVERIFY(m_manage->connectDevice(rig.params(), nullptr));
    Device* device = m_manage->getDevice("", true);
    QVERIFY(device);
    // The empty serial is found only when the caller asks for a wireless session.
    QVERIFY(!m_manage->getDevice("", false));
    QVERIFY(rig.connectWirelessWhenListening(device));
    QVERIFY(connected.wait(15000));
    // The pause gives a second connected signal time to show up before the count is checked.
    QTest::qWait(200);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toString(), QString());
    // The wireless road must work without a single call to the bridge.
    QCOMPARE(m_adb->calls().size(), 0);

    // A wireless session that carries a serial is found either way.
    m_manage->disconnectAllDevice();
    Device::DeviceParams p = failingParams("10.0.0.2:5555");
    p.isWireless = true;
    QVERIFY(m_manage->connectDevice(p, nullptr));
    QVERIFY(m_manage->getDevice("10.0.0.2:5555", true));
    QVERIFY(m_manage->getDevice("10.0.0.2:5555", false));
}

void TestDeviceManage::showFpsWidget()
{
    // With no session held, the call must simply return; the second call below covers a serial
    // that is missing from a filled table.
    m_manage->showFpsWidget("A", true); // empty table
    QVERIFY(m_manage->connectDevice(failingParams("A"), nullptr));
    CallLog::clear();
    m_manage->showFpsWidget("Z", true); // not held
    QCOMPARE(CallLog::entries(), QStringList{});
    m_manage->showFpsWidget("A", true);
    m_manage->showFpsWidget("A", false);
    QCOMPARE(CallLog::entries(), (QStringList{"window showFpsWidget 1", "window showFpsWidget 0"}));
    // A session without its window.
    m_manage->getDevice("A", false)->releaseVideoForm();
    CallLog::clear();
    m_manage->showFpsWidget("A", true);
    QCOMPARE(CallLog::entries(), QStringList{});
}

void TestDeviceManage::selfEndingDeviceLeavesTable()
{
    QSignalSpy gone(m_manage.get(), &DeviceManage::deviceDisconnected);
    QVERIFY(m_manage->connectDevice(failingParams("A"), nullptr));
    QPointer<Device> device = m_manage->getDevice("A", false);
    QVERIFY(device);
    // The bridge fails the start: the Device ends itself.
    bool goneWhileLeaving = false;
    // The lookup runs inside the signal, so it proves that the entry is removed before
    // deviceDisconnected is emitted. A handler can therefore connect again without meeting the old
    // entry.
    connect(m_manage.get(), &DeviceManage::deviceDisconnected, this,
            [&] { goneWhileLeaving = !m_manage->getDevice("A", false); });
    QVERIFY(gone.wait(10000));
    QVERIFY(goneWhileLeaving);
    QCOMPARE(gone.at(0).at(0).toString(), QString("A"));
    QVERIFY(!m_manage->getDevice("A", false));
    // The object outlives its table entry for a moment, so its deletion is polled for.
    QTRY_VERIFY(!device);
    // A display-off session without a target ends the same way.
    Device::DeviceParams p = failingParams("B");
    p.display = false;
    // ignoreMessage also makes the message required: the test fails if it is not logged.
    QTest::ignoreMessage(QtCriticalMsg, "not display must be recorded");
    QVERIFY(m_manage->connectDevice(p, nullptr));
    // wait counts only signals that arrive while it waits, so the session must end after
    // connectDevice has returned true, not inside it.
    QVERIFY(gone.wait(2000));
    QCOMPARE(gone.last().at(0).toString(), QString("B"));
}

void TestDeviceManage::reentryFromDisconnectHandler()
{
    QVERIFY(m_adb->setRules({adbRule("shell am start")}));
    QVERIFY(m_manage->connectDevice(failingParams("A"), nullptr));
    // The main window's handler asks for a session while the old one goes.
    bool once = false;
    // The flag keeps the handler from connecting C more than once. A QVERIFY in here leaves only
    // the lambda, though the failure is still recorded.
    connect(m_manage.get(), &DeviceManage::deviceDisconnected, this, [&](QString serial) {
        if (serial == "A" && !once) {
            once = true;
            QVERIFY(m_manage->connectDevice(failingParams("C"), nullptr));
        }
    });
    // Asking for B ends A, A's signal runs the handler, and the handler puts C in the table. The
    // outer call then finds the place taken and returns false, so the nested request wins and C
    // stays.
    QVERIFY(!m_manage->connectDevice(failingParams("B"), nullptr));
    QVERIFY(once);
    QVERIFY(m_manage->getDevice("C", false));
    QVERIFY(!m_manage->getDevice("B", false));
    QVERIFY(!m_manage->getDevice("A", false));
}

void TestDeviceManage::deletionFromInsideASessionSignal()
{
    // A handler of the session's own connected signal replaces it: the
    // session is ended at once and deleted only after its call returned.
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rig.start(Rig::Road::Activity, c));
    QSignalSpy gone(m_manage.get(), &DeviceManage::deviceDisconnected);
    QPointer<Device> first;
    // Connecting Z from here ends S1 while S1's own signal is still on the stack. Deleting it on
    // the spot would return into a destroyed object.
    connect(m_manage.get(), &DeviceManage::deviceConnected, this, [&](QString serial) {
        if (serial == "S1")
            QVERIFY(m_manage->connectDevice(failingParams("Z"), nullptr));
    });
    QVERIFY(m_manage->connectDevice(rig.params(), nullptr));
    first = m_manage->getDevice("S1", false);
    QVERIFY(gone.wait(15000));
    QCOMPARE(gone.at(0).at(0).toString(), QString("S1"));
    QVERIFY(!m_manage->getDevice("S1", false));
    QTRY_VERIFY_WITH_TIMEOUT(!first, 2000);
    QVERIFY(rig.phone()->waitForSessionEnd());
}

// Most pairs share one name; privacyChange, notifyDevicePackageChange and recordFailed reach the
// manager under another, so both names are listed.
void TestDeviceManage::relays_data()
{
    QTest::addColumn<QString>("deviceSignal");
    QTest::addColumn<QString>("manageSignal");
    QTest::newRow("screenDimChange") << "screenDimChange()" << "screenDimChange()";
    QTest::newRow("onUsbTypeChange") << "onUsbTypeChange()" << "onUsbTypeChange()";
    QTest::newRow("onGraphicTypeChange") << "onGraphicTypeChange()" << "onGraphicTypeChange()";
    QTest::newRow("onAudioTypeChange") << "onAudioTypeChange()" << "onAudioTypeChange()";
    QTest::newRow("onAudioEffectChange") << "onAudioEffectChange()" << "onAudioEffectChange()";
    QTest::newRow("privacyChange") << "privacyChange()" << "onPrivacyChange()";
    QTest::newRow("screenExpandingChange") << "screenExpandingChange()" << "screenExpandingChange()";
    QTest::newRow("notifyDevicePackageChange") << "notifyDevicePackageChange()" << "onPackageChange()";
    QTest::newRow("recordFailed") << "recordFailed()" << "onRecordFailed()";
    QTest::newRow("keyBoardChange") << "keyBoardChange()" << "keyBoardChange()";
}

void TestDeviceManage::relays()
{
    QFETCH(QString, deviceSignal);
    QFETCH(QString, manageSignal);
    QVERIFY(m_manage->connectDevice(failingParams("A"), nullptr));
    Device* device = m_manage->getDevice("A", false);
    // A spy built from text needs the form that the SIGNAL macro yields, which is the code digit
    // followed by the signature.
    QSignalSpy relayed(m_manage.get(), QByteArray::number(QSIGNAL_CODE) + manageSignal.toLatin1());
    // invokeMethod wants the bare name, so "privacyChange()" is cut at index 13 to
    // "privacyChange". Both objects live in this thread, so the relay has run when the call
    // returns.
    QVERIFY(QMetaObject::invokeMethod(device, deviceSignal.left(deviceSignal.indexOf('(')).toLatin1()));
    QCOMPARE(relayed.count(), 1);
    // The size relay carries its arguments unchanged.
    QSignalSpy sizes(m_manage.get(), &DeviceManage::updateVideoSize);
    device->emitUpdateVideoSize(false, true);
    QCOMPARE(sizes.at(0), (QList<QVariant>{"A", false, true}));
}

void TestDeviceManage::dragsReachTheWindow()
{
    Device::DeviceParams p = failingParams("W1");
    p.isWireless = true;
    QVERIFY(m_manage->connectDevice(p, nullptr));
    CallLog::clear();
    // One move event serves all three calls: the manager's method, not the event's type, decides
    // which window call is logged. The last call names a serial that is not held and must add no
    // entry.
    QMouseEvent e(QEvent::MouseMove, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    m_manage->mouseVideoPressEvent(&e, "W1", true);
    m_manage->mouseVideoMoveEvent(&e, "W1", true);
    m_manage->mouseVideoReleaseEvent(&e, "W1", true);
    m_manage->mouseVideoMoveEvent(&e, "other", true);
    QCOMPARE(CallLog::entries(), (QStringList{"window press 0", "window move 0", "window release 0"}));
}

void TestDeviceManage::managerEndsItsSessions()
{
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rig.start(Rig::Road::Forward, c));
    QSignalSpy connected(m_manage.get(), &DeviceManage::deviceConnected);
    QVERIFY(m_manage->connectDevice(rig.params(), nullptr));
    QPointer<Device> device = m_manage->getDevice("S1", false);
    QVERIFY(connected.wait(15000));
    QVERIFY(rig.phone()->waitForSession());
    m_manage.reset();
    // Checked before any event loop runs: destroying the manager must delete the Device directly,
    // not leave it to a deferred delete.
    QVERIFY(!device);
    QVERIFY(rig.phone()->waitForSessionEnd());
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    // Gives the fixture a manager again, as init left it.
    m_manage.reset(new DeviceManage);
}

void TestDeviceManage::programExitEndsSessions()
{
    // The program's exit path: the manager ends every session, then the
    // loop is left.
    QList<int> codes;
    // The handler runs inside restartApplication, called by the very session it ends, so that
    // Device has to survive until the call returns.
    AppExit::setHandler([&](int code) {
        m_manage->disconnectAllDevice();
        codes << code;
    });
    Rig rig(m_adb.get());
    FakePhoneConfig c;
    c.sendVideo = false;
    QVERIFY(rig.start(Rig::Road::Activity, c));
    QSignalSpy connected(m_manage.get(), &DeviceManage::deviceConnected);
    QSignalSpy gone(m_manage.get(), &DeviceManage::deviceDisconnected);
    QVERIFY(m_manage->connectDevice(rig.params(), nullptr));
    QVERIFY(connected.wait(15000));
    QPointer<Device> device = m_manage->getDevice("S1", false);
    device->restartApplication(true);
    QCOMPARE(codes, QList<int>{AppExit::kRestartCode});
    // Ended at once, deleted once the request has returned.
    QCOMPARE(gone.count(), 1);
    QVERIFY(!m_manage->getDevice("S1", false));
    QTRY_VERIFY_WITH_TIMEOUT(!device, 1000);
    QVERIFY(rig.phone()->waitForSessionEnd());
}

QTEST_MAIN(TestDeviceManage)
#include "tst_devicemanage.moc"
