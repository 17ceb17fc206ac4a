// Many sessions in one process, as a day of plugging and unplugging: each
// cycle connects through the device manager on one of the four roads, shows
// frames, and ends it, by the user or by the phone's heartbeat going
// silent. Threads, open descriptors and memory must not grow; under
// AddressSanitizer (tst_devicesoak_asan) nothing may leak or be used after
// it was freed. QVX_SOAK_CYCLES sets the number of cycles (200).
#include "DeviceTestSupport.h"

#include "Controller.h"
#include "DeviceManage.h"
#include "MsgReceiver.h"
#include "VideoDecoder.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "UserPrompt.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <malloc.h>
#include <memory>

namespace {

// Frames decoded by every session so far. Without a video window (no
// factory here, so the test needs no display) the session still copies,
// counts and frees each one.
std::atomic<int> g_decodedFrames{0};

void fastWatchdog(Controller* c)
{
    MsgReceiver* r = c->getMsgReceiver();
    r->setWatchdogIntervalMs(25);
    auto* clock = new QElapsedTimer;
    clock->start();
    r->setClock([clock] { return clock->elapsed() * 20; });
    QObject::connect(r, &QObject::destroyed, [clock] { delete clock; });
}

// Thousands of sessions log hundreds of thousands of lines; only what would
// be a failure is passed on to the test framework (which stops after a few
// thousand messages).
QtMessageHandler g_testHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_testHandler(type, context, text);
}

bool underAsan()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

} // namespace

class TestDeviceSoak : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectDisconnectCycles();

private:
    bool cycle(int index);
    // Lets what the sessions left behind (deferred deletes, socket threads,
    // pool threads, bridge processes) go.
    void settle();

    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    std::unique_ptr<DeviceManage> m_manage;
    QList<Rig*> m_rigs;
};

void TestDeviceSoak::initTestCase()
{
    QVERIFY(m_dir.isValid());
    g_testHandler = qInstallMessageHandler(quietHandler);
    m_adb.reset(new FakeAdb(m_dir.filePath("adb")));
    m_adb->exportEnvironment();
    m_adb->keepTunnelState(true);
    const QString jar = m_dir.filePath("qvx-server.jar");
    QVERIFY(TestSupport::writeFile(jar, "jar"));
    qputenv("QVX_SERVER_PATH", jar.toLocal8Bit());
    UserPrompt::setHandler([](int, const QString&) { return 0; });
    Device::TestHooks hooks;
    hooks.controller = fastWatchdog;
    hooks.decoder = [](VideoDecoder* d) {
        QObject::connect(d, &VideoDecoder::onNewFrame, d, [] { ++g_decodedFrames; }, Qt::DirectConnection);
    };
    Device::setTestHooks(hooks);
    // One phone per road, each taking a session after the other.
    for (Rig::Road road : {Rig::Road::Activity, Rig::Road::Forward, Rig::Road::PushedJar, Rig::Road::Wireless}) {
        auto* rig = new Rig(m_adb.get());
        FakePhoneConfig c;
        c.heartbeatMs = 100;
        c.fps = 60;
        QVERIFY(rig->start(road, c));
        m_rigs << rig;
    }
    m_manage.reset(new DeviceManage);
}

void TestDeviceSoak::cleanupTestCase()
{
    m_manage.reset();
    qDeleteAll(m_rigs);
    m_rigs.clear();
    Device::setTestHooks(Device::TestHooks());
    UserPrompt::setHandler(nullptr);
    settle();
}

void TestDeviceSoak::settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Freed memory the allocator still holds is not the program's.
    malloc_trim(0);
}

bool TestDeviceSoak::cycle(int index)
{
    Rig* rig = m_rigs.at(index % m_rigs.size());
    // Every fifth session ends because the phone stops beating.
    const bool byHeartbeat = index % 5 == 4;
    if (!rig->applyRules())
        return false;
    QSignalSpy connected(m_manage.get(), &DeviceManage::deviceConnected);
    QSignalSpy gone(m_manage.get(), &DeviceManage::deviceDisconnected);
    Device::DeviceParams p = rig->params();
    p.renderExpiredFrames = false;
    if (!m_manage->connectDevice(p, nullptr)) {
        qCritical() << "cycle" << index << "not connected";
        return false;
    }
    Device* device = m_manage->getDevice(rig->serial(), rig->road() == Rig::Road::Wireless);
    if (rig->road() == Rig::Road::Wireless && !rig->connectWirelessWhenListening(device))
        return false;
    if (!connected.wait(15000) || !rig->phone()->waitForSession()) {
        qCritical() << "cycle" << index << Rig::roadName(rig->road()) << "never stood";
        return false;
    }
    const int decoded = g_decodedFrames.load();
    if (!QTest::qWaitFor([&] { return g_decodedFrames.load() >= decoded + 3; }, 5000)) {
        qCritical() << "cycle" << index << "showed no frames";
        return false;
    }
    // Every seventh USB session is replugged while it stands: the manager
    // stops it and the same Device starts again on the new connection.
    if (index % 7 == 3 && rig->road() != Rig::Road::Wireless) {
        SettingConfig* cfg = SettingConfig::getInstance();
        cfg->isDeviceReplugged = true;
        const bool kept = !m_manage->connectDevice(p, nullptr) &&
                          m_manage->getDevice(rig->serial(), false) == device;
        cfg->isDeviceReplugged = false;
        const int shown = g_decodedFrames.load();
        if (!kept || !(connected.count() >= 2 || connected.wait(15000)) || !rig->phone()->waitForSession() ||
            !QTest::qWaitFor([&] { return g_decodedFrames.load() >= shown + 3; }, 5000)) {
            qCritical() << "cycle" << index << Rig::roadName(rig->road()) << "did not stand again after the replug";
            return false;
        }
    }
    if (byHeartbeat) {
        rig->phone()->setHeartbeatInterval(0);
        const bool ended = gone.count() > 0 || gone.wait(5000);
        rig->phone()->setHeartbeatInterval(100);
        if (!ended) {
            qCritical() << "cycle" << index << "heartbeat loss did not end the session";
            return false;
        }
    } else {
        m_manage->disconnectAllDevice();
    }
    if (gone.count() != 1 || !rig->phone()->waitForSessionEnd())
        return false;
    // Nothing of the session stays on the phone.
    return FakePhone::waitUntil([&] { return m_adb->tunnels().isEmpty(); }, 5000);
}

void TestDeviceSoak::connectDisconnectCycles()
{
    const int cycles = qEnvironmentVariableIsSet("QVX_SOAK_CYCLES") ? qEnvironmentVariableIntValue("QVX_SOAK_CYCLES")
                                                                     : 200;
    // Warm up: every road once, so what Qt and FFmpeg make once per process
    // (plugins, codec tables, the pool's threads) exists before counting.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(cycle(i), qPrintable(QString("warm-up cycle %1").arg(i)));
    settle();
    const ProcessFigures before = ProcessFigures::now();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < cycles; ++i)
        QVERIFY2(cycle(i), qPrintable(QString("cycle %1").arg(i)));
    settle();
    const ProcessFigures after = ProcessFigures::now();
    const QString figures = QString("%1 cycles in %2 s: threads %3 -> %4, open descriptors %5 -> %6, "
                                 "resident memory %7 KiB -> %8 KiB")
                             .arg(cycles)
                             .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(before.threads)
                             .arg(after.threads)
                             .arg(before.fds)
                             .arg(after.fds)
                             .arg(before.rssKiB)
                             .arg(after.rssKiB);
    g_testHandler(QtInfoMsg, QMessageLogContext(), figures);
    QVERIFY2(after.threads <= before.threads, "threads grew");
    QVERIFY2(after.fds <= before.fds, "open descriptors grew");
    // A leak of a frame or a socket per cycle would be megabytes by now;
    // the allocator's own slack stays well under this. Under the sanitizer
    // the heap is kept in quarantine, and the leak check stands in.
    if (!underAsan())
        QVERIFY2(after.rssKiB - before.rssKiB < 8 * 1024, "resident memory grew");
}

QTEST_GUILESS_MAIN(TestDeviceSoak)
#include "tst_devicesoak.moc"
