/*
 * Runs QdbProcess against a fake bridge program and checks the arguments it passes, the results it
 * reports, the output it collects and how its child ends. A typical case gives the shared FakeAdb
 * a rule for its answer, connects a ResultLog to a new QdbProcess before starting the command,
 * waits for the final result and then compares. The rules and the call log are reset before each
 * case, so cases do not see each other's calls. In the expected result lists 0 means started, 2 a
 * command that ended with exit code 0, and 3 one that failed, crashed or was killed.
 */
#include "FakeAdb.h"
#include "QdbProcess.h"
#include "ResultLog.h"
#include "SettingConfig.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cerrno>

using Chunk = FakeAdbRule::Chunk;
// Lets the type be used as a test data column. The macro has to stand at global scope, before the
// first use.
Q_DECLARE_METATYPE(FakeAdbRule)

namespace {

using Command = std::function<void(QdbProcess&)>;

// A rule that writes its texts in one go and exits with the given code.
FakeAdbRule answer(int exitCode, const QString& out = QString(), const QString& err = QString())
{
    FakeAdbRule r;
    r.exitCode = exitCode;
    r.stdoutText = out;
    r.stderrText = err;
    return r;
}

// A rule that writes in steps. A chunk holds whether it goes to standard error, its text, and the
// pause in milliseconds before it. The exit code keeps its default, which the cases below expect
// to be a success.
FakeAdbRule chunked(const QList<Chunk>& chunks)
{
    FakeAdbRule r;
    r.chunks = chunks;
    return r;
}

} // namespace
// Placed after the unnamed namespace because the alias is declared inside it, while the macro must
// stand outside.
Q_DECLARE_METATYPE(Command)

class TestQdbProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void exactArgv_data();
    void exactArgv();
    void results_data();
    void results();
    void killedCommandReportsOneFailure();
    void collectedOutput_data();
    void collectedOutput();
    void parseDeviceSerials_data();
    void parseDeviceSerials();
    void startingFlag_data();
    void startingFlag();
    void commandWhileRunningIsNotStarted();
    void destroyWhileRunningKillsSilently();
    void debugLines_data();
    void debugLines();

private:
    // Declared before m_adb and so destroyed after it: the folder outlives the fake bridge that
    // works in it.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
};

void TestQdbProcess::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_adb = std::make_unique<FakeAdb>(m_dir.path());
    // Before the first command: the bridge path is resolved once per process.
    m_adb->exportEnvironment();
    // Stops here with one clear failure if the fake bridge was not built, instead of failing in
    // every case that starts a command.
    QVERIFY(QFileInfo(FakeAdb::executablePath()).isExecutable());
}

// Qt Test calls this before every data row too, not just once per function. With no rules set the
// fake bridge exits with 0, which exactArgv() relies on.
void TestQdbProcess::init()
{
    m_adb->clearLog();
    QVERIFY(m_adb->setRules({}));
}

void TestQdbProcess::exactArgv_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("argv");

    // The lambda is wrapped in Command because the type put into a row must match the column's
    // type exactly. An empty serial leaves out the "-s" pair altogether.
    QTest::newRow("devices, no serial") << Command([](QdbProcess& p) { p.runCommand("", {"devices"}); })
                                        << QStringList{"devices"};
    QTest::newRow("start-server, no serial") << Command([](QdbProcess& p) { p.runCommand("", {"start-server"}); })
                                             << QStringList{"start-server"};
    QTest::newRow("start-server with serial") << Command([](QdbProcess& p) { p.runCommand("S1", {"start-server"}); })
                                              << QStringList{"-s", "S1", "start-server"};
    QTest::newRow("forward") << Command([](QdbProcess& p) { p.forward("S1", 27183, "qvxmirror"); })
                             << QStringList{"-s", "S1", "forward", "tcp:27183", "localabstract:qvxmirror"};
    // Removing a forward names the local port alone, while removing a reverse names the device's
    // socket.
    QTest::newRow("remove forward") << Command([](QdbProcess& p) { p.removeForward("S1", 27183); })
                                    << QStringList{"-s", "S1", "forward", "--remove", "tcp:27183"};
    QTest::newRow("reverse") << Command([](QdbProcess& p) { p.reverse("S1", "qvxmirror", 27183); })
                             << QStringList{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"};
    QTest::newRow("remove reverse") << Command([](QdbProcess& p) { p.removeReverse("S1", "qvxmirror"); })
                                    << QStringList{"-s", "S1", "reverse", "--remove", "localabstract:qvxmirror"};
    QTest::newRow("port without padding") << Command([](QdbProcess& p) { p.forward("S1", 80, "x"); })
                                          << QStringList{"-s", "S1", "forward", "tcp:80", "localabstract:x"};
    QTest::newRow("push with blanks")
        << Command([](QdbProcess& p) { p.push("S1", "/home/user/a b.txt", "/sdcard/a b.txt"); })
        << QStringList{"-s", "S1", "push", "/home/user/a b.txt", "/sdcard/a b.txt"};
    // The arguments go to the program as a list without a shell, so nothing is expanded, split or
    // unquoted.
    QTest::newRow("push with shell characters stays literal")
        << Command([](QdbProcess& p) { p.push("S1", "/tmp/$(touch x);`id`&.txt", "/sdcard/'q'\"; rm"); })
        << QStringList{"-s", "S1", "push", "/tmp/$(touch x);`id`&.txt", "/sdcard/'q'\"; rm"};
    QTest::newRow("install") << Command([](QdbProcess& p) { p.install("S1", "/home/user/x.apk"); })
                             << QStringList{"-s", "S1", "install", "-r", "/home/user/x.apk"};
    // Elements with blanks at their ends or inside must arrive unchanged: "am " keeps its last
    // blank and "start -n" stays one argument.
    const QStringList activity{"shell", "am ", "start -n", "cn.vemko.ridodez/.WiredRidOdezMainActivity",
                               "--ez is_quick_mode true --ez is_nowireless true --ei maxFps ", "60",
                               " --ei height_level", " 1 --ei bitrate 0"};
    QTest::newRow("activity start keeps the blanks of each element")
        << Command([activity](QdbProcess& p) { p.runCommand("S1", activity); }) << (QStringList{"-s", "S1"} + activity);
    QTest::newRow("serial with blank") << Command([](QdbProcess& p) { p.runCommand("192.168.1.2:5555 x", {"devices"}); })
                                       << QStringList{"-s", "192.168.1.2:5555 x", "devices"};
}

void TestQdbProcess::exactArgv()
{
    QFETCH(Command, command);
    QFETCH(QStringList, argv);
    QdbProcess process;
    ResultLog log(&process);
    command(process);
    QVERIFY(log.waitFinal());
    // One start and one success, nothing more. The extra parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    QCOMPARE(log.results, (QList<int>{0, 2}));
    // Checks what the child really received, and that it was started once; the next line checks
    // what the object itself holds.
    QCOMPARE(m_adb->argvs(), QList<QStringList>{argv});
    QCOMPARE(process.arguments(), argv);
}

void TestQdbProcess::results_data()
{
    QTest::addColumn<FakeAdbRule>("rule");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QString>("errorOutput");

    QTest::newRow("exit 0") << answer(0) << QList<int>{0, 2} << "";
    // The error text is trimmed at both ends: "  boom \n" becomes "boom".
    QTest::newRow("exit 1 with error text") << answer(1, "", "  boom \n") << QList<int>{0, 3} << "boom";
    QTest::newRow("exit 255") << answer(255, "out", "error: no devices/emulators found\n") << QList<int>{0, 3}
                              << "error: no devices/emulators found";
    // The exit code alone decides between success and failure; text on standard error is kept but
    // does not turn exit 0 into a failure.
    QTest::newRow("exit 0 with error text is still success")
        << answer(0, "", "adb server version (40) doesn't match this client (41); killing...\n") << QList<int>{0, 2}
        << "adb server version (40) doesn't match this client (41); killing...";
    FakeAdbRule crash;
    // QProcess signals a crash twice, as an error and as the end of the process. Both together
    // must give a single 3.
    crash.crash = true;
    crash.stderrText = "about to crash";
    QTest::newRow("crash reports one failure") << crash << QList<int>{0, 3} << "about to crash";
}

void TestQdbProcess::results()
{
    QFETCH(FakeAdbRule, rule);
    QFETCH(QList<int>, results);
    QFETCH(QString, errorOutput);
    // The second argument is the answer for commands that no rule in the list matches; with an
    // empty list it covers them all.
    QVERIFY(m_adb->setRules({}, rule));
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("S1", {"shell", "true"});
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, results);
    QCOMPARE(process.errorOutput(), errorOutput);
    QVERIFY(!process.isRunning());
}

void TestQdbProcess::killedCommandReportsOneFailure()
{
    FakeAdbRule endless;
    endless.runUntilKilled = true;
    endless.stdoutText = "up\n";
    QVERIFY(m_adb->setRules({}, endless));
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("S1", {"shell", "app_process"});
    QTRY_COMPARE_WITH_TIMEOUT(log.results, QList<int>{0}, 10000);
    QVERIFY(process.isRunning());
    // Waits until the child has logged its call, so the kill hits the running fake bridge and not
    // a child that is still starting.
    QTRY_COMPARE_WITH_TIMEOUT(m_adb->argvs().size(), 1, 10000);
    process.kill();
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, (QList<int>{0, 3}));
    QVERIFY(!process.isRunning());
}

void TestQdbProcess::collectedOutput_data()
{
    QTest::addColumn<FakeAdbRule>("rule");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("errorOutput");

    QTest::newRow("one write") << answer(0, "List of devices attached\nA1\tdevice\nB2\tdevice\n") << QStringList{"A1", "B2"}
                               << "";
    // A pipe read can end anywhere; the pauses only make the reads separate.
    QTest::newRow("split after the tab")
        << chunked({{false, "List of devices attached\nA1\t", 0}, {false, "device\nB2\tdevice\n", 150}})
        << QStringList{"A1", "B2"} << "";
    QTest::newRow("split at line ends")
        << chunked({{false, "A1\tdevice\n", 0}, {false, "B2\tdevice\n", 150}}) << QStringList{"A1", "B2"} << "";
    // The pieces must be joined before parsing: "A1\tdev" plus "ice\r\n" gives a ready A1, while
    // neither piece does so alone. B2 is dropped for its state.
    QTest::newRow("split inside the state word")
        << chunked({{false, "A1\tdev", 0}, {false, "ice\r\nB2\tunauthorized\r\n", 150}}) << QStringList{"A1"} << "";
    // Trimming applies to the joined text. "  error: device " plus " offline \n" keeps two blanks
    // in the middle; trimming each piece would give "error:deviceoffline" without the gap before
    // "offline".
    QTest::newRow("error text in pieces keeps its inner blanks")
        << chunked({{true, "  error: device ", 0}, {true, " offline \n", 150}}) << QStringList{}
        << "error: device  offline";
}

void TestQdbProcess::collectedOutput()
{
    QFETCH(FakeAdbRule, rule);
    QFETCH(QStringList, serials);
    QFETCH(QString, errorOutput);
    QVERIFY(m_adb->setRules({}, rule));
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"devices"});
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, (QList<int>{0, 2}));
    QCOMPARE(process.parseDeviceSerials(), serials);
    QCOMPARE(process.errorOutput(), errorOutput);
}

// A line counts when it has exactly two fields separated by tabs and the second is "device".
// Headings, daemon messages and other states fall out by that rule, without being looked for by
// name.
void TestQdbProcess::parseDeviceSerials_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("serials");

    QTest::newRow("heading, ready and unauthorized")
        << "List of devices attached\nA1\tdevice\nB2\tunauthorized\n\n" << QStringList{"A1"};
    QTest::newRow("CRLF line ends") << "List of devices attached\r\nA1\tdevice\r\nB2\tunauthorized\r\n\r\n"
                                    << QStringList{"A1"};
    QTest::newRow("three fields") << "A1\tdevice\tusb:1-1" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("heading only") << "List of devices attached" << QStringList{};
    QTest::newRow("two ready, in order") << "A1\tdevice\nC3\tdevice\n" << QStringList{"A1", "C3"};
    QTest::newRow("offline and no permissions skipped")
        << "List of devices attached\n"
           "0123456789ABCDEF\tno permissions (user in plugdev group; are your udev rules wrong?); see "
           "[http://developer.android.com/tools/device.html]\n"
           "emulator-5554\toffline\n"
           "192.168.1.20:5555\tdevice\n"
        << QStringList{"192.168.1.20:5555"};
    QTest::newRow("state is case-sensitive") << "A1\tDevice\n" << QStringList{};
    // Empty fields between tabs are skipped, so this line still has two fields.
    QTest::newRow("doubled tab is one separator") << "A1\t\tdevice\n" << QStringList{"A1"};
    QTest::newRow("blanks instead of a tab") << "A1    device\n" << QStringList{};
    QTest::newRow("daemon start lines first")
        << "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
           "List of devices attached\nR58M\tdevice\n"
        << QStringList{"R58M"};
}

// Uses the overload that takes the text directly, so no process is started.
void TestQdbProcess::parseDeviceSerials()
{
    QFETCH(QString, output);
    QFETCH(QStringList, serials);
    QCOMPARE(QdbProcess::parseDeviceSerials(output), serials);
}

// The flag is set by "starting" on standard error and cleared by the later success message, even
// when that arrives in another read. It stays true if the daemon never reports success.
void TestQdbProcess::startingFlag_data()
{
    QTest::addColumn<FakeAdbRule>("rule");
    QTest::addColumn<bool>("starting");

    QTest::newRow("both in one chunk")
        << answer(0, "", "* daemon not running; starting now at tcp:5037\n* daemon started successfully\n") << false;
    QTest::newRow("starting only") << answer(1, "", "* daemon not running; starting now at tcp:5037\n") << true;
    QTest::newRow("started in a later chunk")
        << chunked({{true, "* daemon not running; starting now at tcp:5037\n", 0},
                    {true, "* daemon started successfully\n", 150}})
        << false;
    // The same word on standard output must not set the flag.
    QTest::newRow("only on standard error") << answer(0, "starting", "") << false;
}

void TestQdbProcess::startingFlag()
{
    QFETCH(FakeAdbRule, rule);
    QFETCH(bool, starting);
    QVERIFY(m_adb->setRules({}, rule));
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"start-server"});
    QVERIFY(log.waitFinal());
    QCOMPARE(process.isStarting(), starting);
}

void TestQdbProcess::commandWhileRunningIsNotStarted()
{
    FakeAdbRule endless;
    // Limits this rule to "shell", so the later "devices" command gets the default answer and can
    // end by itself.
    endless.command = "shell";
    endless.runUntilKilled = true;
    endless.stderrText = "server log\n";
    QVERIFY(m_adb->setRules({endless}, answer(0, "A1\tdevice\n", "second")));
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("S1", {"shell", "app_process"});
    // The error text shows that the child is up, and gives the refused command below something to
    // clear.
    QTRY_COMPARE_WITH_TIMEOUT(process.errorOutput(), QString("server log"), 10000);

    // Also an expectation: Qt Test fails the case if this warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QdbProcess: previous command still running, not started: devices");
    process.runCommand("", {"devices"});
    // The refused call still empties the collected error text, although the first command goes on
    // running.
    QCOMPARE(process.errorOutput(), QString());
    QVERIFY(process.isRunning());
    // Gives a wrong extra result or a second child time to show up before the counts are checked.
    QTest::qWait(150);
    QCOMPARE(log.results, QList<int>{0});
    QCOMPARE(m_adb->argvs().size(), 1);

    // The running command still ends with its own single result; then the
    // object takes the next command.
    process.kill();
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, (QList<int>{0, 3}));
    // Without this the old 3 would count as the final result, and the next wait would not wait for
    // the new command.
    log.results.clear();
    process.runCommand("", {"devices"});
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, (QList<int>{0, 2}));
    QCOMPARE(process.parseDeviceSerials(), QStringList{"A1"});
    QCOMPARE(process.errorOutput(), QString("second"));
    QCOMPARE(m_adb->argvs().last(), QStringList{"devices"});
}

void TestQdbProcess::destroyWhileRunningKillsSilently()
{
    FakeAdbRule endless;
    endless.runUntilKilled = true;
    QVERIFY(m_adb->setRules({}, endless));
    QList<int> results;
    qint64 pid = 0;
    {
        auto* process = new QdbProcess;
        // The receiver is the test object, so a result sent while the process object is being
        // destroyed would still be recorded.
        connect(process, &QdbProcess::adbProcessResult, this,
                [&results](QdbProcess::ADB_EXEC_RESULT r) { results << int(r); });
        process->runCommand("S1", {"shell", "app_process"});
        QTRY_COMPARE_WITH_TIMEOUT(results, QList<int>{0}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_adb->calls().size(), 1, 10000);
        // Read before the delete, as the object is needed for it. The match with the logged number
        // shows that the fake bridge is the direct child, with no shell in between.
        pid = process->processId();
        QCOMPARE(m_adb->calls().first().pid, pid);
        delete process;
    }
    QTest::qWait(150);
    QCOMPARE(results, QList<int>{0});
    // The child is gone (and reaped), not left behind.
    errno = 0;
    // Signal 0 sends nothing and just asks whether the process exists. A child that had ended but
    // was not reaped would still be found, so ESRCH proves both.
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestQdbProcess::debugLines_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QStringList>("lines");
    // The texts appear trimmed, the error line shows the flag as already updated, and the last
    // line gives exit code 5 with status 0 for a normal exit.
    QTest::newRow("debug on") << true
                              << QStringList{"AdbProcess::out:hello",
                                             "AdbProcess::readyReadStandardError error:starting x isStarting = true",
                                             "adb return 5 exit status 0"};
    QTest::newRow("debug off") << false << QStringList{};
}

void TestQdbProcess::debugLines()
{
    QFETCH(bool, debug);
    QFETCH(QStringList, lines);
    // The pause puts the standard output line before the error line, so the order of the logged
    // lines is fixed.
    FakeAdbRule rule = chunked({{false, " hello\n", 0}, {true, " starting x\n", 150}});
    rule.exitCode = 5;
    QVERIFY(m_adb->setRules({}, rule));
    SettingConfig::getInstance()->setDebugMode(debug);

    // Static because the message handler must be a plain function: a lambda that captured a local
    // list could not be passed. It is shared by the rows and so cleared for each.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.startsWith("AdbProcess::") || text.startsWith("adb return"))
                logged << text;
        });
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"devices"});
    // Kept in a variable and checked later, because a failing check returns at once and would
    // leave the handler and the debug mode in place for later cases.
    const bool done = log.waitFinal();
    qInstallMessageHandler(previous);
    SettingConfig::getInstance()->setDebugMode(false);
    QVERIFY(done);
    QCOMPARE(logged, lines);
}

// A core application is enough: the event loop is needed for the process signals, a display is
// not.
QTEST_GUILESS_MAIN(TestQdbProcess)
#include "tst_qdbprocess.moc"
