// Start of the phone side and the gathering of its connections on each road,
// against the fake device bridge and the fake phone: the exact bridge
// argument lists, the results reported, the time-out question, the tunnel
// clean-up, and the wireless listener's peer check.
#include "AudioSocket.h"
#include "Controller.h"
#include "DeivceInputConvertBase.h"
#include "MsgReceiver.h"
#include "FakeAdb.h"
#include "FakePhone.h"
#include "Server.h"
#include "DeviceInfoReader.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "VideoSocket.h"
#include "WindowDeviceInfo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtConcurrent>
#include <QDialog>
#include <QLabel>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// The expected argument lists are compared element by element. Reverse lets the phone connect to
// port 27183 on the PC, and forward lets the PC connect to the phone. A removal names the
// listening end: the phone's socket name for reverse, the PC's port for forward.
const QStringList kReverse{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"};
const QStringList kRemoveReverse{"-s", "S1", "reverse", "--remove", "localabstract:qvxmirror"};
const QStringList kForward{"-s", "S1", "forward", "tcp:27183", "localabstract:qvxmirror"};
const QStringList kRemoveForward{"-s", "S1", "forward", "--remove", "tcp:27183"};

// The odd blanks belong to the expected elements: "am ", "start -n" and the level, which starts
// with a blank and carries the bit rate as well. The refresh rate is read from the machine running
// the test, so the list fits any display.
QStringList activityArgs(const QString& level)
{
    return {"-s", "S1", "shell", "am ", "start -n", "cn.vemko.ridodez/.WiredRidOdezMainActivity",
            "--ez is_quick_mode true --ez is_nowireless true --ei maxFps ",
            QString::number(WindowDeviceInfo().getRefreshRate()), " --ei height_level", level};
}

// The forward argument is "true" when the PC connects through a forward tunnel and "false" when
// the phone connects back. The list has 23 elements, and shellSettingsArePlainWords() picks some
// by position: 3 the class path, 7 the version, 8 the log level, 20 the codec options. A new
// element shifts those.
QStringList serverJarArgs(const QString& forward)
{
    return {"-s", "S1", "shell", "CLASSPATH=/data/local/tmp/solvanestudio-server.jar", "app_process", "/",
            "com.qvx.mirror.Server", "1.15", "info", "720", "8000000", "60", "-1", forward, "-", "true",
            "true", "0", "false", "false", "-", "60", "true"};
}

// Parameters for a start over the cable. The expected lists above are written for serial S1 and
// these values, so a change here has to be made there too.
Server::ServerParams usbParams()
{
    Server::ServerParams p;
    p.serial = "S1";
    p.maxFps = 60;
    return p;
}

// Describes how the fake bridge answers a matching command. A command without a rule succeeds,
// which is why many tests give no rule for the reverse tunnel.
FakeAdbRule rule(const QString& command, int exitCode = 0, const QString& err = QString())
{
    FakeAdbRule r;
    r.command = command;
    r.exitCode = exitCode;
    r.stderrText = err;
    return r;
}

// The phone-side server process: it keeps running until the program ends it.
FakeAdbRule serverProcessRule()
{
    FakeAdbRule r = rule("shell");
    // Narrows the rule to the call that runs the jar, since the command that starts the activity
    // is a shell call too.
    r.contains = "app_process";
    r.runUntilKilled = true;
    return r;
}

// A quiet phone by default: no video, no audio and no heartbeat, so a test sees only the
// connections it is about. Tests change single fields where they need more.
FakePhoneConfig phoneConfig(FakePhoneConfig::Road road)
{
    FakePhoneConfig c;
    c.road = road;
    c.sendVideo = false;
    c.audio = FakePhoneConfig::Audio::None;
    c.heartbeatMs = 0;
    c.deviceName = "Pixel 7";
    c.frameSize = QSize(1080, 2400);
    return c;
}

// Answers the next modal question with the given result.
void answerQuestion(int result, QString* text = nullptr)
{
    // Polls because the dialog appears later, inside a nested event loop that blocks the code
    // which opened it. Timers still run in that loop, so this one can close the dialog. It must be
    // armed before the question can appear, and it answers one question only.
    QTimer* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, result, text] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (text) {
                // The text is copied before done(), while the dialog and its label certainly still
                // exist. The string passed in has to outlive the question.
                const auto labels = dialog->findChildren<QLabel*>("message");
                *text = labels.isEmpty() ? QString() : labels.first()->text();
            }
            dialog->done(result);
            poll->deleteLater();
        }
    });
    poll->start(20);
}

} // namespace

// Most tests follow one pattern: set the fake bridge's rules, start the server, wait for its
// signals, then compare the bridge's log of calls. The bridge is shared by all tests and cleaned
// in init(), while the server and the phone are made anew for each test.
class TestServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void activityRoad_data();
    void activityRoad();
    void activityFailures_data();
    void activityFailures();
    void forwardFallback_data();
    void forwardFallback();
    void forwardFails();
    void shellSettingsArePlainWords_data();
    void shellSettingsArePlainWords();
    void forwardRefusedRestartsOnce();
    void stopDuringPollRemovesForwardTunnel();
    void forwardNoHeaderEndsAfterTwoSeries();
    void pushedJarRoad();
    void pushedJarAcceptTimer();
    void pushedJarEndsBeforeAudio();
    void pushFails();
    void headerParsing_data();
    void headerParsing();
    void headerSplitAcrossReads_data();
    void headerSplitAcrossReads();
    void wirelessRoad();
    void wirelessRefusesOtherPeers();
    void wirelessPortTaken();
    void timeoutQuestion_data();
    void timeoutQuestion();
    void timeoutRetryReallyRetries();
    void failedConnectionsEndTheStart_data();
    void failedConnectionsEndTheStart();
    void pushedJarGoesWhereItRuns();
    void timeoutSkippedWhenConnectedOrReplugged_data();
    void timeoutSkippedWhenConnectedOrReplugged();
    void sessionEndsDuringQuestion();
    void startFailsDuringQuestion_data();
    void startFailsDuringQuestion();
    void connectToOutsideRunning();
    void wholeSessionBothWays();

private:
    // Returns false on time-out, so callers wrap it in QVERIFY.
    bool waitForCalls(int n, int timeoutMs = 10000);

    // Declared first and so destroyed last, after the fake bridge that works in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    // Stays null in tests where no phone answers or where plain sockets play its part.
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<Server> m_server;
};

void TestServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_adb.reset(new FakeAdb(m_dir.path()));
    // The environment is set before any server exists, so every start in this class meets the fake
    // bridge.
    m_adb->exportEnvironment();
    const QString jar = m_dir.filePath("qvx-server.jar");
    QFile f(jar);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The content does not matter, since no real phone runs it. Only the path is checked, in the
    // push command of pushedJarRoad().
    f.write("jar");
    f.close();
    qputenv("QVX_SERVER_PATH", jar.toLocal8Bit());
}

void TestServer::init()
{
    // The configuration object outlives each test, and some tests leave it changed: a cancelled
    // time-out question, for example, turns isRetryOnTimeout off.
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isConnect = false;
    cfg->isDeviceReplugged = false;
    cfg->isRetryOnTimeout = true;
    m_adb->clearLog();
    m_adb->keepTunnelState(false);
    m_adb->clearTunnels();
    QVERIFY(m_adb->setRules({}));
    m_server.reset(new Server);
    // A fixed processor count keeps the expected activity level at " 1 --ei bitrate 0" on any
    // machine. activityRoad() puts its own count in its place.
    Server::setIdealThreadCountProbe([] { return 8; });
}

void TestServer::cleanup()
{
    // The pointer is null after sessionEndsDuringQuestion(), which gives the server away.
    if (m_server)
        m_server->stop();
    m_server.reset();
    m_phone.reset();
    // This probe and the accept hook are static, so they would otherwise stay in force for the
    // next test's server.
    Server::setIdealThreadCountProbe(nullptr);
    ControllServer::setAcceptHook(nullptr);
    // Let the tunnel removals and deferred deletes finish.
    QTest::qWait(200);
}

bool TestServer::waitForCalls(int n, int timeoutMs)
{
    // Bridge calls run beside the test, so the log has to be waited for. More than n calls also
    // pass; a test that allows no surplus compares the whole list afterwards.
    return FakePhone::waitUntil([&] { return m_adb->argvs().size() >= n; }, timeoutMs);
}

void TestServer::activityRoad_data()
{
    QTest::addColumn<int>("cpus");
    QTest::addColumn<QString>("level");
    // The processor count picks both numbers: four processors give level 1 with bit rate 0, two
    // give level 2 with bit rate 20.
    QTest::newRow("four processors") << 4 << " 1 --ei bitrate 0";
    QTest::newRow("two processors") << 2 << " 2 --ei bitrate 20";
}

void TestServer::activityRoad()
{
    QFETCH(int, cpus);
    QFETCH(QString, level);
    Server::setIdealThreadCountProbe([cpus] { return cpus; });
    m_phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::Activity)));
    QVERIFY2(m_phone->start(), qPrintable(m_phone->errorString()));
    FakeAdbRule am = rule("shell am start");
    // The fake bridge triggers the phone when this command runs, so the phone connects only after
    // the activity was started, as a real one would.
    am.startPhonePort = m_phone->triggerPort();
    QVERIFY(m_adb->setRules({am}));

    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QVERIFY(m_server->start(usbParams()));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    // On this road the result carries a fixed name and size, not the fake phone's "Pixel 7" and
    // 1080x2400; wirelessRoad() expects the same pair.
    QCOMPARE(connected.at(0).at(1).toString(), QString("Zidudar Controller"));
    QCOMPARE(connected.at(0).at(2).toSize(), QSize(1080, 504));
    QVERIFY(waitForCalls(3));
    // The whole log, in order: tunnel, activity, removal. The tunnel can go once the connections
    // stand, because removing it does not cut them.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{kReverse, activityArgs(level), kRemoveReverse}));
    // On this road success is told by connectToResult alone; serverStartResult comes only when the
    // start fails.
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_server->isListening());
    QVERIFY(m_phone->waitForSession());
    // Video and audio sockets live in threads of their own, while the control socket stays in the
    // main thread, where the controller uses it.
    QCOMPARE(m_server->getVideoSocket()->thread()->objectName(), QString("video"));
    QCOMPARE(m_server->getAudioSocket()->thread()->objectName(), QString("audio"));
    QCOMPARE(m_server->getControlSocket()->thread(), QThread::currentThread());
    // A fourth connection finds nobody listening.
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(!extra.waitForConnected(1000));
    // The video thread ends once its socket is gone; stop() forgets the
    // sockets at once.
    QPointer<QThread> videoThread = m_server->getVideoSocket()->thread();
    // The thread's pointer is taken before stop(), because getVideoSocket() returns null
    // afterwards. The QPointer turns null by itself when the thread object is deleted.
    m_server->stop();
    QVERIFY(!m_server->getVideoSocket() && !m_server->getAudioSocket() && !m_server->getControlSocket());
    QTRY_VERIFY_WITH_TIMEOUT(!videoThread, 5000);
}

void TestServer::activityFailures_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrText");
    QTest::addColumn<bool>("crash");
    QTest::addColumn<bool>("fails");

    // The exit code alone does not decide: here it is 0, yet the error text makes the start a
    // failure. The rows "failure" and "Failure" show that either spelling counts, while "Starting:
    // Intent" is harmless output.
    QTest::newRow("activity missing") << 0
        << "Error type 3\nError: Activity class {cn.vemko.ridodez/cn.vemko.ridodez.WiredRidOdezMainActivity} does not exist."
        << false << true;
    QTest::newRow("started") << 0 << "Starting: Intent" << false << false;
    QTest::newRow("exit 1") << 1 << "" << false << true;
    QTest::newRow("lower-case failure") << 0 << "failure" << false << true;
    QTest::newRow("Failure") << 0 << "Failure [x]" << false << true;
    QTest::newRow("crash") << 0 << "" << true << true;
}

void TestServer::activityFailures()
{
    QFETCH(int, exitCode);
    QFETCH(QString, stderrText);
    QFETCH(bool, crash);
    QFETCH(bool, fails);
    // No phone is attached in this test, so a start that does not fail can only go on waiting.
    FakeAdbRule am = rule("shell am start", exitCode, stderrText);
    am.crash = crash;
    QVERIFY(m_adb->setRules({am}));
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    m_server->start(usbParams());
    if (fails) {
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QCOMPARE(started.at(0).at(0).toBool(), false);
        // The reverse tunnel opened for this start is removed again.
        QVERIFY(waitForCalls(3));
        QCOMPARE(m_adb->argvs().at(2), kRemoveReverse);
        QVERIFY(!m_server->isListening());
        QCOMPARE(m_server->serverStartStep(), int(Server::SSS_NULL));
    } else {
        // Without an error the server stays in the activity step and keeps listening, with nothing
        // reported yet. The half second gives a wrong report time to show up.
        QVERIFY(waitForCalls(2));
        QTest::qWait(500);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_server->serverStartStep(), int(Server::SSS_EXECUTE_CLIENT));
        QVERIFY(m_server->isListening());
    }
    // A crash can be signalled in more than one way, so this waits for a second report of the same
    // failure.
    QTest::qWait(300);
    QCOMPARE(started.count(), fails ? 1 : 0);
}

void TestServer::forwardFallback_data()
{
    QTest::addColumn<bool>("crash");
    QTest::newRow("reverse exits 1") << false;
    QTest::newRow("reverse crashes") << true;
}

// When the reverse tunnel cannot be made, the server turns to a forward tunnel and runs the jar,
// and the PC then connects to the phone. Here the start is reported first, and connectTo() has to
// be called to open the connections.
void TestServer::forwardFallback()
{
    QFETCH(bool, crash);
    m_phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::Forward)));
    QVERIFY2(m_phone->start(), qPrintable(m_phone->errorString()));
    FakeAdbRule reverse = rule("reverse localabstract:qvxmirror", 1);
    reverse.crash = crash;
    FakeAdbRule jar = rule("shell", 0);
    jar.contains = "app_process";
    jar.delayMs = 3000; // the server jar ends a while after the session stood
    QVERIFY(m_adb->setRules({reverse, jar}));

    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QSignalSpy stopped(m_server.get(), &Server::onServerStop);
    // The message must appear: the test framework fails a test whose expected message never comes.
    QTest::ignoreMessage(QtCriticalMsg, "adb reverse failed");
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QCOMPARE(started.at(0).at(0).toBool(), true);
    QVERIFY(m_server->connectTo());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    // On this road the name and the size come from the header the phone sends.
    QCOMPARE(connected.at(0).at(1).toString(), QString("Pixel 7"));
    QCOMPARE(connected.at(0).at(2).toSize(), QSize(1080, 2400));
    QVERIFY(waitForCalls(4));
    // The forward tunnel is removed as soon as the connections stand, while the jar is still
    // running for its three seconds.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{kReverse, kForward, serverJarArgs("true"), kRemoveForward}));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
    QTest::qWait(300);
    // The end of the jar is reported once, and it does not produce a second start result.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(started.count(), 1);
}

void TestServer::forwardFails()
{
    QVERIFY(m_adb->setRules({rule("reverse localabstract:qvxmirror", 1), rule("forward tcp:27183", 1)}));
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QTest::ignoreMessage(QtCriticalMsg, "adb reverse failed");
    QTest::ignoreMessage(QtCriticalMsg, "adb forward failed");
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QTest::qWait(300);
    // Neither tunnel was made, so there is nothing to remove and the jar is not run.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{kReverse, kForward}));
}

void TestServer::shellSettingsArePlainWords_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // The index is the place in serverJarArgs() where the setting ends up. "debug extra" shows
    // that a bad value is dropped whole: cut at the blank it would give "debug", but the default
    // "info" is expected.
    QTest::newRow("plain version") << "ServerVersion" << "1.16" << 7 << "1.16";
    QTest::newRow("version with a command") << "ServerVersion" << "1.15;reboot" << 7 << "1.15";
    QTest::newRow("log level with blanks") << "LogLevel" << "debug extra" << 8 << "info";
    QTest::newRow("codec options") << "CodecOptions" << "profile=1,level=2" << 20 << "profile=1,level=2";
    QTest::newRow("codec options with quote") << "CodecOptions" << "a'b" << 20 << "-";
    QTest::newRow("server path with blank") << "ServerPath" << "/data/local/tmp/x y.jar" << 3
                                            << "CLASSPATH=/data/local/tmp/solvanestudio-server.jar";
}

void TestServer::shellSettingsArePlainWords()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(QString, expected);
    // These settings come from config.ini and end up on the phone's shell
    // command line; anything but a plain word falls back to the default.
    auto writeSetting = [&](const QVariant& v) {
        // The value is written straight to the file, and sync() then brings the shared
        // configuration object up to date with it.
        TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/" + key, v);
        SettingConfig::getInstance()->sync();
    };
    writeSetting(value);
    FakeAdbRule jar = serverProcessRule();
    // The failing reverse tunnel forces the forward road, which makes the jar command the third
    // call, read as at(2) below.
    QVERIFY(m_adb->setRules({rule("reverse localabstract:qvxmirror", 1), jar}));
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    // The setting is undone before the checks below, because a failed check leaves the function at
    // once and would carry the value into later tests.
    writeSetting(QVariant());
    QVERIFY(waitForCalls(3));
    const QStringList argv = m_adb->argvs().at(2);
    // The count shows that no value was split into two arguments or dropped.
    QCOMPARE(argv.size(), 23);
    QCOMPARE(argv.at(index), expected);
}

void TestServer::forwardRefusedRestartsOnce()
{
    FakeAdbRule jar = serverProcessRule();
    QVERIFY(m_adb->setRules({rule("reverse localabstract:qvxmirror", 1), jar}));
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    // Nobody listens on the phone's side: the first refusal restarts once.
    connect(m_server.get(), &Server::serverStartResult, m_server.get(), [this](bool ok) {
        if (ok)
            m_server->connectTo();
    });
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    // Two rounds of four calls: reverse, forward, jar and the removal of the forward tunnel.
    QVERIFY(waitForCalls(8));
    const QList<QStringList> calls = m_adb->argvs();
    // Only the opening calls are compared in order; the rest is counted, two of each kind, which
    // rules out a third round.
    QCOMPARE(calls.mid(0, 3), (QList<QStringList>{kReverse, kForward, serverJarArgs("true")}));
    QCOMPARE(calls.count(kReverse), 2);
    QCOMPARE(calls.count(kRemoveForward), 2);
    QCOMPARE(calls.count(serverJarArgs("true")), 2);
}

void TestServer::stopDuringPollRemovesForwardTunnel()
{
    FakePhoneConfig c = phoneConfig(FakePhoneConfig::Road::Forward);
    // Without the leading byte no tick can succeed, so the poll is certain to be still running
    // when stop() is called.
    c.sendLeadByte = false;
    c.sendHeader = false;
    m_phone.reset(new FakePhone(c));
    QVERIFY(m_phone->start());
    FakeAdbRule jar = serverProcessRule();
    QVERIFY(m_adb->setRules({rule("reverse localabstract:qvxmirror", 1), jar}));
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    Server::ConnectPollTiming fast;
    // Shortens the wait for the leading byte, so that two failed ticks fit easily into the five
    // seconds allowed below.
    fast.leadWaitMs = 100;
    m_server->setConnectPollTiming(fast);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QVERIFY(m_server->connectTo());
    // Each tick opens three sockets, so six accepted connections mean two ticks have begun.
    QTRY_VERIFY_WITH_TIMEOUT(m_phone->connectionsAccepted() >= 6, 5000); // two failed ticks
    m_server->stop();
    QVERIFY(waitForCalls(4));
    // The tunnel is normally removed once the connections stand. Here they never do, so stop() has
    // to remove it.
    QCOMPARE(m_adb->argvs().at(3), kRemoveForward);
    QCOMPARE(m_server->serverStartStep(), int(Server::SSS_NULL));
}

void TestServer::forwardNoHeaderEndsAfterTwoSeries()
{
    // The phone accepts and sends its leading byte but never the header:
    // every tick fails on the header, the 31st failed tick ends a series,
    // the first series restarts the phone side once, the second gives up.
    FakePhoneConfig c = phoneConfig(FakePhoneConfig::Road::Forward);
    c.sendHeader = false;
    m_phone.reset(new FakePhone(c));
    QVERIFY(m_phone->start());
    FakeAdbRule jar = serverProcessRule();
    QVERIFY(m_adb->setRules({rule("reverse localabstract:qvxmirror", 1), jar}));
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    connect(m_server.get(), &Server::serverStartResult, m_server.get(), [this](bool ok) {
        if (ok)
            m_server->connectTo();
    });
    // The poll's rule, not its pace, is under test: short waits.
    Server::ConnectPollTiming fast;
    // With a period of 5 ms and a header wait of 20 ms, the 62 failing ticks end well within the
    // minute allowed below.
    fast.periodMs = 5;
    fast.headerWaitMs = 20;
    m_server->setConnectPollTiming(fast);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 60000);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    // Each series begins with its own successful start, so the restart shows up as a second
    // result.
    QCOMPARE(started.count(), 2);
    // Every tick connected its three sockets to the phone: 31 failed ticks
    // in each of the two series, and none after the second.
    const int connections = 3 * 2 * (Server::kMaxConnectTries + 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_phone->connectionsAccepted(), connections, 5000);
    // The count is read again after a pause of many periods, so a poll that was still running
    // would be caught.
    QTest::qWait(200);
    QCOMPARE(m_phone->connectionsAccepted(), connections);
    QVERIFY(waitForCalls(8));
    const QList<QStringList> calls = m_adb->argvs();
    QCOMPARE(calls.count(kReverse), 2);
    QCOMPARE(calls.count(serverJarArgs("true")), 2);
    QCOMPARE(calls.count(kRemoveForward), 2);
}

void TestServer::pushedJarRoad()
{
    m_phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::PushedJar)));
    QVERIFY(m_phone->start());
    FakeAdbRule jar = serverProcessRule();
    // The phone is triggered by the command that runs the jar, so it connects only when the
    // listener and the tunnel are ready.
    jar.startPhonePort = m_phone->triggerPort();
    QVERIFY(m_adb->setRules({jar}));
    Server::ServerParams p = usbParams();
    p.pushServerJar = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    connect(m_server.get(), &Server::serverStartResult, m_server.get(), [this](bool ok) {
        if (ok)
            m_server->connectTo();
    });
    m_server->start(p);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QCOMPARE(connected.at(0).at(1).toString(), QString("Pixel 7"));
    QCOMPARE(connected.at(0).at(2).toSize(), QSize(1080, 2400));
    QCOMPARE(started.count(), 1);
    QVERIFY(waitForCalls(4));
    const QStringList push{"-s", "S1", "push", QString::fromLocal8Bit(qgetenv("QVX_SERVER_PATH")),
                           "/data/local/tmp/solvanestudio-server.jar"};
    // The jar is pushed before the tunnel is made and run after it. Its forward argument is
    // "false", because here the phone connects to the PC.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{push, kReverse, serverJarArgs("false"), kRemoveReverse}));
    QVERIFY(m_phone->waitForSession());
    // The listener gives out roles by order of arrival, so this order is part of the protocol:
    // control comes second here, whereas on the wireless road it comes last.
    QCOMPARE(m_phone->connectedRoles(), (QList<FakePhone::Role>{FakePhone::Video, FakePhone::Control, FakePhone::Audio}));
    QCOMPARE(m_server->getAudioSocket()->thread()->objectName(), QString("audio"));
}

void TestServer::pushedJarAcceptTimer()
{
    m_phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::PushedJar)));
    QVERIFY(m_phone->start());
    // The rule has no trigger port, so the jar seems to run but the phone does not connect by
    // itself.
    FakeAdbRule jar = serverProcessRule();
    QVERIFY(m_adb->setRules({jar}));
    Server::ServerParams p = usbParams();
    p.pushServerJar = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    m_server->start(p);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QVERIFY(m_server->connectTo());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
    // connectTo() waits for a limited time and then reports a failure. On this road that report
    // does not stop the server, unlike the cases in failedConnectionsEndTheStart().
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    // The listener still listens: a late phone completes the session.
    m_phone->connectNow();
    // The second result follows the first on the same server, without another start() or
    // connectTo().
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 10000);
    QCOMPARE(connected.at(1).at(0).toBool(), true);
    QCOMPARE(connected.at(1).at(1).toString(), QString("Pixel 7"));
}

// The session ends after video and control but before the audio connection:
// the reverse tunnel the audio connection would have removed goes too.
void TestServer::pushedJarEndsBeforeAudio()
{
    FakeAdbRule jar = serverProcessRule();
    QVERIFY(m_adb->setRules({jar}));
    Server::ServerParams p = usbParams();
    p.pushServerJar = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    m_server->start(p);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QVERIFY(m_server->connectTo());
    // Plain sockets play the phone here, so the test can stop between the second and the third
    // connection.
    QTcpSocket video, control;
    video.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(video.waitForConnected(3000));
    const QByteArray name("Pixel 7");
    // The header has 68 bytes: the name padded with zeros to 64, then width and height in two
    // bytes each, high byte first. 0438 is 1080 and 0960 is 2400.
    video.write(name + QByteArray(64 - name.size(), '\0') + QByteArray::fromHex("04380960"));
    QVERIFY(video.waitForBytesWritten(3000));
    // Waits until the server has taken the first connection, because the second to arrive becomes
    // the control connection.
    QTRY_VERIFY(m_server->getVideoSocket());
    control.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(control.waitForConnected(3000));
    // Success is reported once video and control stand; audio is not waited for.
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QVERIFY(waitForCalls(3));
    // The tunnel must still be there at this point, or the audio connection could not get through.
    QVERIFY(!m_adb->argvs().contains(kRemoveReverse));
    m_server->stop();
    QVERIFY(waitForCalls(4));
    QCOMPARE(m_adb->argvs().mid(3), (QList<QStringList>{kRemoveReverse}));
}

void TestServer::pushFails()
{
    QVERIFY(m_adb->setRules({rule("push", 1)}));
    Server::ServerParams p = usbParams();
    p.pushServerJar = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QTest::ignoreMessage(QtCriticalMsg, "adb push failed");
    m_server->start(p);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QTest::qWait(200);
    // Only the push was run: without the jar on the phone no tunnel is made.
    QCOMPARE(m_adb->argvs().size(), 1);
}

void TestServer::headerParsing_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    // Name bytes up to the first zero count, and the four bytes at the end are the frame size.
    QByteArray pixel = QByteArray("Pixel 7").leftJustified(64, '\0') + QByteArray::fromHex("04380960");
    QTest::newRow("padded name") << pixel << true << "Pixel 7" << QSize(1080, 2400);
    QByteArray full = QByteArray(64, 'N') + QByteArray::fromHex("04380870");
    // A name without a closing zero is cut to 63 characters, because the last of the 64 bytes is
    // kept for the terminator.
    QTest::newRow("64-byte name") << full << true << QString(63, 'N') << QSize(1080, 2160);
    // The padding counts bytes, not characters: the accented letter takes two, so the name fills
    // four of the 64. The size is 0010 by 0020, which is 16x32.
    QByteArray utf8 = QString("T\u00e9l").toUtf8().leftJustified(64, '\0') + QByteArray::fromHex("00100020");
    QTest::newRow("utf8 name") << utf8 << true << QString("T\u00e9l") << QSize(16, 32);
    // One byte less than the 68 of a full header.
    QTest::newRow("short") << pixel.left(67) << false << "" << QSize();
    QTest::newRow("zero width") << (QByteArray(64, '\0') + QByteArray::fromHex("00000960")) << false << "" << QSize();
    // The height FFFF is 65535, which is refused although the field can hold it.
    QTest::newRow("too high") << (QByteArray(64, '\0') + QByteArray::fromHex("0438FFFF")) << false << "" << QSize();
}

void TestServer::headerParsing()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QString gotName;
    QSize gotSize;
    // A header of the wrong length is refused without a message; only a full one with a bad size
    // gives the warning.
    if (!ok && header.size() == 68)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unusable frame size"));
    QCOMPARE(Server::parseDeviceInfo(header, gotName, gotSize), ok);
    if (ok) {
        QCOMPARE(gotName, name);
        QCOMPARE(gotSize, size);
    }
}

void TestServer::wirelessRoad()
{
    m_phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::Wireless)));
    QVERIFY(m_phone->start());
    // No serial is set, since this road does not go through the bridge.
    Server::ServerParams p;
    p.wireless = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QVERIFY(m_server->start(p));
    // The listener is ready when start() returns, so the phone may connect at once.
    QVERIFY(m_server->isListening());
    m_phone->connectNow();
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QCOMPARE(connected.at(0).at(1).toString(), QString("Zidudar Controller"));
    QCOMPARE(connected.at(0).at(2).toSize(), QSize(1080, 504));
    // All three connections have come, so the listener is closed to further ones.
    QVERIFY(!m_server->isListening());
    QTest::qWait(300);
    QCOMPARE(started.count(), 0);
    QCOMPARE(m_adb->argvs().size(), 0); // nothing runs on the phone's side
}

void TestServer::wirelessRefusesOtherPeers()
{
    Server::ServerParams p;
    p.wireless = true;
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QVERIFY(m_server->start(p));
    QTcpSocket video, stranger, audio, control;
    // The first connection decides which host the session belongs to; later ones are measured
    // against its address.
    video.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(video.waitForConnected(3000));
    // Each connection is waited for before the next is made, because the order of arrival gives
    // the roles: video, audio, control.
    QTRY_VERIFY(m_server->getVideoSocket());
    // Another host of the network: refused at once, it takes no role.
    QVERIFY(stranger.bind(QHostAddress("127.0.0.2")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Refused a connection from \".*127\\.0\\.0\\.2\""));
    stranger.connectToHost(QHostAddress::LocalHost, 27183);
    // The system completes the connection before the server can look at the peer, so connecting
    // succeeds and the refusal shows only as the disconnect that follows.
    QVERIFY(stranger.waitForConnected(3000));
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QAbstractSocket::UnconnectedState, 5000);
    // The stranger came second and would have become the audio connection. The role has to stay
    // free for the real one below.
    QVERIFY(!m_server->getAudioSocket());
    audio.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(audio.waitForConnected(3000));
    QTRY_VERIFY(m_server->getAudioSocket());
    control.connectToHost(QHostAddress::LocalHost, 27183);
    QVERIFY(control.waitForConnected(3000));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 5000);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
}

void TestServer::wirelessPortTaken()
{
    QTcpServer squatter;
    // Holds the fixed port, so the server's own listen has to fail.
    QVERIFY(squatter.listen(QHostAddress::AnyIPv4, 27183));
    Server::ServerParams p;
    p.wireless = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^\"Could not listen on port 27183\""));
    // The failure is told twice over: by the return value and by one serverStartResult(false),
    // already sent when start() returns.
    QVERIFY(!m_server->start(p));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QVERIFY(!m_server->isListening());
}

void TestServer::timeoutQuestion_data()
{
    QTest::addColumn<int>("answer");
    // The value is the dialog's result, 0 for a rejected one. Confirming is covered by
    // timeoutRetryReallyRetries().
    QTest::newRow("cancel") << 0;
}

void TestServer::timeoutQuestion()
{
    QFETCH(int, answer);
    // The activity starts without an error but no phone ever connects, which is the case the
    // time-out is for.
    QVERIFY(m_adb->setRules({rule("shell am start")}));
    m_server->setStartTimeoutMs(300);
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QString text;
    // Armed before the start, because the question blocks in its own event loop once it is open.
    answerQuestion(answer, &text);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QCOMPARE(text, QString("Connection timeout, try again?"));
    QCOMPARE(started.at(0).at(0).toBool(), false);
    // Cancelling also turns the retry setting off, so init() has to switch it on again for the
    // next test.
    QCOMPARE(bool(SettingConfig::getInstance()->isRetryOnTimeout), false);
    QCOMPARE(m_server->serverStartStep(), int(Server::SSS_NULL));
    QVERIFY(waitForCalls(3));
    // The tunnel opened for this start is removed after the cancel as well.
    QCOMPARE(m_adb->argvs().at(2), kRemoveReverse);
}

void TestServer::timeoutRetryReallyRetries()
{
    // The fake bridge keeps the phone's tunnels, and removing one takes a
    // while: a new tunnel made before the removal ended would be taken away
    // by it, and the phone could never connect.
    m_adb->keepTunnelState(true);
    FakeAdbRule slowRemoval = rule("reverse --remove");
    // Only the removal is slow. The tunnel is made at once, so a retry that did not wait would
    // have its new tunnel taken away 500 ms later.
    slowRemoval.delayMs = 500;
    QVERIFY(m_adb->setRules({slowRemoval, rule("shell am start")}));
    m_server->setStartTimeoutMs(300);
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    // Confirm the first question, cancel the second; the second attempt
    // gets time enough to show what stands on the phone meanwhile.
    QList<int> answers{1, 0};
    // Holds back the second answer until the tunnels have been read; otherwise the cancel could
    // remove the tunnel before it was seen.
    bool checked = false;
    QStringList tunnelsDuringRetry;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || answers.isEmpty())
            return;
        if (answers.size() == 1 && !checked)
            return;
        // Set before the first answer, because that answer begins the second attempt. Its 2500 ms
        // are longer than the 1200 ms pause below, so the attempt is still running when the
        // tunnels are read.
        if (answers.size() == 2)
            m_server->setStartTimeoutMs(2500);
        d->done(answers.takeFirst());
    });
    poll.start(20);
    m_server->start(usbParams());
    // The second reverse call marks the beginning of the retry.
    QVERIFY(FakePhone::waitUntil([&] { return m_adb->argvs().count(kReverse) == 2; }, 10000));
    // Long after the removal's 500 ms the second attempt's tunnel stands.
    QTest::qWait(1200);
    tunnelsDuringRetry = m_adb->tunnels();
    checked = true;
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QVERIFY(answers.isEmpty());
    QCOMPARE(started.at(0).at(0).toBool(), false);
    // One entry exactly: the old tunnel is gone and the new one has survived.
    QCOMPARE(tunnelsDuringRetry, QStringList{"S1 reverse localabstract:qvxmirror tcp:27183"});
    QVERIFY(waitForCalls(6));
    // The phone side is started again only once the old tunnel is gone.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{kReverse, activityArgs(" 1 --ei bitrate 0"), kRemoveReverse,
                                                kReverse, activityArgs(" 1 --ei bitrate 0"), kRemoveReverse}));
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    QCOMPARE(bool(SettingConfig::getInstance()->isRetryOnTimeout), false);
}

void TestServer::failedConnectionsEndTheStart_data()
{
    QTest::addColumn<int>("path");
    // The number picks the set-up in the test: 0 takes the forward road, 1 and 2 the activity road
    // with one broken socket, and 3 the pushed jar with a bad header.
    QTest::newRow("connect poll gives up") << 0;
    QTest::newRow("video connection not valid") << 1;
    QTest::newRow("control connection not valid") << 2;
    QTest::newRow("device information not read") << 3;
}

// Once the phone side was stopped because its connections failed, the start
// is over: connectFailed follows connectToResult(false), the tunnels are
// gone, and no time-out question comes later.
void TestServer::failedConnectionsEndTheStart()
{
    QFETCH(int, path);
    // Without this the fake bridge only logs the calls; the test also has to see which tunnels are
    // left standing.
    m_adb->keepTunnelState(true);
    Server::ServerParams p = usbParams();
    FakeAdbRule jar = serverProcessRule();
    QList<FakeAdbRule> rules;
    std::unique_ptr<FakePhone> phone;
    if (path == 0) {
        // Nobody listens on the phone's side of the forward tunnel.
        rules = {rule("reverse localabstract:qvxmirror", 1), jar};
        Server::ConnectPollTiming fast;
        // Both series of the poll have to fail before the server gives up, so the wait for each
        // connection is kept short.
        fast.connectWaitMs = 100;
        m_server->setConnectPollTiming(fast);
    } else if (path == 3) {
        FakePhoneConfig c = phoneConfig(FakePhoneConfig::Road::PushedJar);
        // Five bytes instead of 68, so the header never becomes complete and its reader runs out
        // of time.
        c.headerOverride = QByteArray("short");
        phone.reset(new FakePhone(c));
        QVERIFY(phone->start());
        jar.startPhonePort = phone->triggerPort();
        rules = {jar};
        p.pushServerJar = true;
    } else {
        phone.reset(new FakePhone(phoneConfig(FakePhoneConfig::Road::Activity)));
        QVERIFY(phone->start());
        FakeAdbRule am = rule("shell am start");
        am.startPhonePort = phone->triggerPort();
        rules = {am};
        const ControllServer::Role broken = path == 1 ? ControllServer::RoleVideo : ControllServer::RoleControl;
        // The hook breaks the accepted socket of one role, so the server meets a connection that
        // is already dead, as when a phone drops it at once.
        ControllServer::setAcceptHook([broken](QTcpSocket* socket, ControllServer::Role role) {
            if (role == broken)
                socket->abort();
        });
    }
    QVERIFY(m_adb->setRules(rules));
    m_server->setStartTimeoutMs(1500);
    // A question would be an error here. It is noted and closed, because an open modal dialog
    // would hold up the test instead of failing it.
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            d->done(0);
        }
    });
    watch.start(20);
    connect(m_server.get(), &Server::serverStartResult, m_server.get(), [this](bool ok) {
        if (ok)
            m_server->connectTo();
    });
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    QSignalSpy failed(m_server.get(), &Server::connectFailed);
    if (path == 0)
        QTest::ignoreMessage(QtCriticalMsg, "adb reverse failed");
    m_server->start(p);
    // connectFailed is the last signal of the sequence, so the connectToResult before it can be
    // counted right after this wait.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    ControllServer::setAcceptHook(nullptr);
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QCOMPARE(m_server->serverStartStep(), int(Server::SSS_NULL));
    QVERIFY(!m_server->isListening());
    // The sockets of the roles that did connect are given up too, not just the broken one.
    QVERIFY(!m_server->getVideoSocket() && !m_server->getAudioSocket() && !m_server->getControlSocket());
    // The removal is still running in the bridge when the signal comes, so the list is polled
    // until it is empty.
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->tunnels(), QStringList{}, 5000);
    // Two seconds exceed the start time-out of 1500 ms, so a timer left running would have asked
    // by now.
    QTest::qWait(2000); // past the start time-out
    QVERIFY(!asked);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(connected.count(), 1);
}

void TestServer::pushedJarGoesWhereItRuns()
{
    // A server path that is not a plain word is neither run nor pushed to.
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/ServerPath",
                               "/data/local/tmp/x y.jar");
    SettingConfig::getInstance()->sync();
    QVERIFY(m_adb->setRules({serverProcessRule()}));
    Server::ServerParams p = usbParams();
    p.pushServerJar = true;
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    // Expected twice because each call covers one message: the path is checked once for the push
    // and once for the run.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ServerPath"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ServerPath"));
    m_server->start(p);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    // Undone before the checks, so that a failure below does not leave the bad path for later
    // tests.
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/ServerPath", QVariant());
    SettingConfig::getInstance()->sync();
    QVERIFY(waitForCalls(3));
    const QList<QStringList> calls = m_adb->argvs();
    // The log is push, reverse, jar. The target of the push and the class path of the run must be
    // the same default path, or the phone would run a jar that was never put there.
    QCOMPARE(calls.at(0).last(), QString("/data/local/tmp/solvanestudio-server.jar"));
    QCOMPARE(calls.at(2).at(3), QString("CLASSPATH=/data/local/tmp/solvanestudio-server.jar"));
}

void TestServer::timeoutSkippedWhenConnectedOrReplugged_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("replugged");
    // Either flag alone is enough to keep the question away.
    QTest::newRow("connected") << true << false;
    QTest::newRow("replugged") << false << true;
}

void TestServer::timeoutSkippedWhenConnectedOrReplugged()
{
    QFETCH(bool, connected);
    QFETCH(bool, replugged);
    // Set after init(), which clears both flags and does so again before the next test.
    SettingConfig::getInstance()->isConnect = connected;
    SettingConfig::getInstance()->isDeviceReplugged = replugged;
    QVERIFY(m_adb->setRules({rule("shell am start")}));
    m_server->setStartTimeoutMs(200);
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            d->done(0);
        }
    });
    watch.start(20);
    m_server->start(usbParams());
    QVERIFY(waitForCalls(2));
    // Four times the time-out of 200 ms, so a question would have appeared by now.
    QTest::qWait(800);
    QVERIFY(!asked);
    // The time-out passes in silence: it neither asks nor reports a failed start.
    QCOMPARE(started.count(), 0);
}

void TestServer::sessionEndsDuringQuestion()
{
    QVERIFY(m_adb->setRules({rule("shell am start")}));
    m_server->setStartTimeoutMs(200);
    // Ownership is given up because the server is deleted from inside the question. Kept in
    // m_server, it would be deleted a second time in cleanup().
    QPointer<Server> server = m_server.release();
    QSignalSpy started(server.data(), &Server::serverStartResult);
    // While the question is open the session ends (the Device deletes its
    // Server); the answer that follows must touch nothing.
    QTimer poll;
    bool deleted = false;
    connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (!deleted) {
            deleted = true;
            // Called within the dialog's own event loop, so the deletion is carried out there,
            // while start's question is still open.
            server->deleteLater();
            // The answer comes 100 ms later, when the server is gone. The dialog is the timer's
            // context, so nothing is called if the dialog went away first.
            QTimer::singleShot(100, d, [d] { d->done(1); });
        }
    });
    poll.start(20);
    server->start(usbParams());
    QTRY_VERIFY_WITH_TIMEOUT(!server, 10000);
    // Leaves time for the late answer, so a use of the deleted server would happen within this
    // test.
    QTest::qWait(200);
    QVERIFY(deleted);
}

void TestServer::startFailsDuringQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("confirm") << 1;
    QTest::newRow("cancel") << 0;
}

// The activity command fails while the question is open: the failure is
// reported once, and the answer given afterwards neither reports again nor
// starts the phone side anew.
void TestServer::startFailsDuringQuestion()
{
    QFETCH(int, answer);
    FakeAdbRule am = rule("shell am start", 1);
    // The command fails after 600 ms and the question comes after 200 ms, so the question is
    // certainly open when the failure arrives.
    am.delayMs = 600;
    QVERIFY(m_adb->setRules({am}));
    m_server->setStartTimeoutMs(200);
    QSignalSpy started(m_server.get(), &Server::serverStartResult);
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Holds the answer back until the failure was reported, which fixes the order the test is
        // about.
        if (d && started.count() > 0)
            d->done(answer);
    });
    poll.start(20);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    QTest::qWait(500);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toBool(), false);
    QCOMPARE(m_server->serverStartStep(), int(Server::SSS_NULL));
    // Even with "confirm" there is no second reverse call, and the one tunnel is removed once.
    QCOMPARE(m_adb->argvs(), (QList<QStringList>{kReverse, activityArgs(" 1 --ei bitrate 0"), kRemoveReverse}));
}

void TestServer::connectToOutsideRunning()
{
    QTest::ignoreMessage(QtWarningMsg, "server not run");
    // Without a start there is nothing to connect to: the call returns false and leaves a warning.
    QVERIFY(!m_server->connectTo());
}

void TestServer::wholeSessionBothWays()
{
    FakePhoneConfig config = phoneConfig(FakePhoneConfig::Road::Activity);
    // The heartbeat is switched on only here, for the watchdog check at the end.
    config.heartbeatMs = 2000;
    m_phone.reset(new FakePhone(config));
    QVERIFY(m_phone->start());
    FakeAdbRule am = rule("shell am start");
    am.startPhonePort = m_phone->triggerPort();
    QVERIFY(m_adb->setRules({am}));
    QSignalSpy connected(m_server.get(), &Server::connectToResult);
    m_server->start(usbParams());
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
    QVERIFY(m_phone->waitForSession());

    // A local object, so it is gone before cleanup() stops the server that provided its socket.
    Controller controller{QString()};
    controller.setControlSocket(m_server->getControlSocket());
    // The picture is shown at half the frame's size, so positions are doubled on their way to the
    // phone: (100, 50) becomes x=200 y=100.
    const QSize frame(1080, 2400), shown(540, 1200);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), QPointF(), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The half pixel matters: 110.5 x 2 is 221, while rounding before scaling would give an even
    // number.
    QMouseEvent drag(QEvent::MouseMove, QPointF(110.5, 60), QPointF(), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(110.5, 60), QPointF(), QPointF(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    controller.onMouseEvent(&press, frame, shown);
    controller.onMouseEvent(&drag, frame, shown);
    controller.onMouseEvent(&release, frame, shown);
    // A wheel turn of -120 is expected as v=-2, at the doubled position x=108 y=240.
    QWheelEvent wheel(QPointF(54, 120), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    controller.onWheelEvent(&wheel, frame, shown);
    // Only a press is sent, so one record is expected; onPostGoHome() sends a press and a release
    // by itself.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    controller.onKeyEvent(&key, frame, shown);
    controller.onPostGoHome();
    QString text = "h\u00e9";
    controller.onPostTextInput(text);
    controller.onSetScreenPowerMode(DeviceControllMessage::SPM_POWER_MODE_OFF);
    // Posted from another thread, it still comes after what was posted before.
    QtConcurrent::run([&controller] { controller.onSettingValueText("{\n    \"frame_rate_control\": \"1\"\n}\n"); })
        .waitForFinished();
    // Nine records are listed in full below, and the setting value is the tenth.
    QVERIFY(m_phone->waitForRecords(10));
    // The actions are 0 for down, 2 for move and 1 for up. The button stays set during the move
    // and is cleared in the release. Codes 29 and 3 are Android's keys A and Home, and meta 0x1 is
    // Shift.
    const QStringList expected{
        "touch action=0 id=0xffffffffffffffff x=200 y=100 frame=1080x2400 pressure=0xffff buttons=1",
        "touch action=2 id=0xffffffffffffffff x=221 y=120 frame=1080x2400 pressure=0xffff buttons=1",
        "touch action=1 id=0xffffffffffffffff x=221 y=120 frame=1080x2400 pressure=0xffff buttons=0",
        "scroll x=108 y=240 frame=1080x2400 h=0 v=-2",
        "key action=0 code=29 meta=0x1",
        "key action=0 code=3 meta=0x0",
        "key action=1 code=3 meta=0x0",
        "text \"h\u00e9\"",
        "screenPowerMode mode=0",
    };
    const QStringList got = m_phone->recordStrings();
    QCOMPARE(got.mid(0, expected.size()), expected);
    QVERIFY(got.at(expected.size()).startsWith("longText"));
    QVERIFY(m_phone->violations().isEmpty());

    // And the other way: the phone's messages reach the receiver.
    MsgReceiver* receiver = controller.getMsgReceiver();
    // Both spies are in place before the phone sends, so no signal can be missed.
    QSignalSpy size(receiver, &MsgReceiver::onReceiveDeivceWidthAndHeight);
    QSignalSpy package(receiver, &MsgReceiver::onDevicePackageChange);
    m_phone->sendScreenSize(2400, 1080);
    m_phone->sendPackage("com.example.game", "Main", true, false);
    // The package was sent after the size on the same connection, so once it has arrived the size
    // must have arrived as well.
    QTRY_COMPARE_WITH_TIMEOUT(package.count(), 1, 5000);
    QCOMPARE(size.count(), 1);
    // The phone names 2400 first and 1080 second, yet the width reported is 1080 and the stored
    // size 1080x2400.
    QCOMPARE(size.at(0).at(0).toInt(), 1080);
    QCOMPARE(SettingConfig::getInstance()->deviceSize.load(), QSize(1080, 2400));
    QCOMPARE(package.at(0).at(0).toString(), QString("com.example.game"));
    // With a heartbeat every 2000 ms, the 5000 ms leave room for two of them before the watchdog
    // has to be active.
    QVERIFY(QTest::qWaitFor([&] { return receiver->isWatchdogActive(); }, 5000));
}

void TestServer::headerSplitAcrossReads_data()
{
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("ok");
    QTest::newRow("whole") << QList<int>{68} << 0 << true;
    // The pieces of each row add up to 68, here 10 + 20 + 38.
    QTest::newRow("three pieces") << QList<int>{10, 20, 38} << 30 << true;
    QList<int> bytes;
    for (int i = 0; i < 68; ++i)
        bytes << 1;
    // 67 gaps of 2 ms make about 134 ms in all, which still has to fit into the reader's time.
    QTest::newRow("byte by byte") << bytes << 2 << true;
    // The pause of 600 ms is longer than the header wait, so the reader is left with 34 bytes and
    // gives up.
    QTest::newRow("second half too late") << QList<int>{34, 34} << 600 << false;
}

// The phone's header can arrive in any number of TCP pieces: the reader
// waits for all 68 bytes within its time, and gives up after it.
void TestServer::headerSplitAcrossReads()
{
    QFETCH(QList<int>, pieces);
    QFETCH(int, gapMs);
    QFETCH(bool, ok);
    std::unique_ptr<QTcpServer> listener;
    std::unique_ptr<QTcpSocket> phone;
    QVERIFY(TestSupport::connectLoopback(listener, phone));
    // Declared after the listener, which is its parent, so the socket is destroyed first and not
    // twice.
    std::unique_ptr<QTcpSocket> pc(listener->nextPendingConnection());
    QVERIFY(pc);
    const QByteArray header = QByteArray("Pixel 7").leftJustified(64, '\0') + QByteArray::fromHex("04380960");
    // The phone writes on a thread of its own, straight to its socket, while
    // this thread blocks in the reader.
    const int fd = int(phone->socketDescriptor());
    std::thread writer([fd, header, pieces, gapMs] {
        int at = 0;
        for (int n : pieces) {
            // The gap comes between pieces, not before the first one.
            if (at > 0)
                QThread::msleep(gapMs);
            // A short or failed write ends the thread; the reader then runs out of time and the
            // comparison below fails.
            if (::write(fd, header.constData() + at, size_t(n)) != n)
                return;
            at += n;
        }
    });
    QString name;
    QSize size;
    if (!ok)
        QTest::ignoreMessage(QtInfoMsg, "Could not retrieve device information");
    const bool got = DeviceInfoReader::readDeviceInfo(pc.get(), Server::kHeaderWaitMs, name, size);
    // Joined before the first comparison: a failed one returns at once, and destroying a thread
    // that was not joined would end the whole program.
    writer.join();
    QCOMPARE(got, ok);
    if (ok) {
        QCOMPARE(name, QString("Pixel 7"));
        QCOMPARE(size, QSize(1080, 2400));
    }
}

// The macro has to create a QApplication, not a plain core application, because the time-out
// question is a widget dialog that the tests find through activeModalWidget().
QTEST_MAIN(TestServer)
#include "tst_server.moc"
