// The fake device bridge logs every call exactly and answers as scripted.
#include "FakeAdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// Runs the fake bridge executable as a child process and compares its exit status, output and call
// log with what was scripted. A test gives rules to the shared FakeAdb object, starts the
// executable through runFake or a QProcess of its own, then reads back the calls or the standing
// tunnels. The environment exported in initTestCase has to be in place before the first child
// starts. The log is emptied before each row, but rules and tunnel state carry over, so tests set
// their own scenario and the tunnel tests tidy up after themselves.
Q_DECLARE_METATYPE(QList<FakeAdbRule>)

namespace {

// The defaults describe a run that did not start or finish in time. No test expects exit code -1,
// so such a run fails the exit code comparison; the default status would pass a check for
// NormalExit.
struct Outcome {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QByteArray out;
    QByteArray err;
};

Outcome runFake(const QStringList& args)
{
    QProcess p;
    p.start(FakeAdb::executablePath(), args);
    Outcome o;
    // Blocks for up to 5 s for the start and 20 s for the end. On a timeout the return destroys p,
    // which kills a child that is still running.
    if (!p.waitForStarted(5000) || !p.waitForFinished(20000)) {
        return o;
    }
    o.exitCode = p.exitCode();
    o.status = p.exitStatus();
    // QProcess has buffered both streams by now, so one read of each after the end returns the
    // whole output.
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

// Sets just the fields that most rows need. Serial, contains, chunks, delay and the other switches
// keep their FakeAdbRule defaults until the caller changes them.
FakeAdbRule rule(const QString& command, int exitCode, const QString& out = QString(),
                 const QString& err = QString())
{
    FakeAdbRule r;
    r.command = command;
    r.exitCode = exitCode;
    r.stdoutText = out;
    r.stderrText = err;
    return r;
}

} // namespace

class TestFakeAdb : public QObject
{
    Q_OBJECT

private:
    // Outlives m_adb, which cleanupTestCase deletes before this object and its folder go away.
    QTemporaryDir m_dir;
    FakeAdb* m_adb = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A failed check in initTestCase makes QtTest skip the test functions, so a missing
        // executable shows up once here instead of as a timeout in each row.
        QVERIFY(QFileInfo(FakeAdb::executablePath()).isExecutable());
        m_adb = new FakeAdb(m_dir.path());
        // A QProcess without an environment of its own inherits this process's, so one export
        // serves the children started later.
        m_adb->exportEnvironment();
    }
    void cleanupTestCase() { delete m_adb; }
    // QtTest calls init before every data row as well, which lets a test expect exactly one logged
    // call after one run.
    void init() { m_adb->clearLog(); }

    // The rows hold arguments that joining or trimming would damage: blanks at either end, an
    // empty string, a name outside ASCII and no arguments.
    void logsExactArgv_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("devices") << QStringList{"devices"};
        QTest::newRow("reverse") << QStringList{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"};
        QTest::newRow("blanks kept") << QStringList{"-s", "S1", "shell", "am ", "start -n", " 1 --ei bitrate 0"};
        QTest::newRow("empty and unicode") << QStringList{"push", "", "/sdcard/a b 你好.txt"};
        QTest::newRow("no args") << QStringList{};
    }
    void logsExactArgv()
    {
        QFETCH(QStringList, args);
        // With no rules at all the bridge still logs the call and exits with 0, so the log can be
        // tested apart from the answers.
        QVERIFY(m_adb->setRules({}));
        const Outcome o = runFake(args);
        QCOMPARE(o.exitCode, 0);
        const QList<FakeAdbCall> calls = m_adb->calls();
        QCOMPARE(calls.size(), 1);
        // Comparing whole lists also catches a dropped empty argument or two arguments merged into
        // one.
        QCOMPARE(calls.first().argv, args);
        QVERIFY(calls.first().pid > 0);
        QVERIFY(QDateTime::fromString(calls.first().time, Qt::ISODateWithMs).isValid());
    }

    void answers_data()
    {
        // A rule list is not a built-in type, so it needs the metatype declaration above to travel
        // through a test data column.
        QTest::addColumn<QList<FakeAdbRule>>("rules");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");

        const QString list = "List of devices attached\nA1\tdevice\n\n";
        QTest::newRow("no rule: exit 0, silent") << QList<FakeAdbRule>{} << QStringList{"forward", "tcp:27183", "localabstract:qvxmirror"}
                                                 << 0 << QByteArray() << QByteArray();
        QTest::newRow("devices listing") << QList<FakeAdbRule>{rule("devices", 0, list)} << QStringList{"devices"}
                                         << 0 << list.toUtf8() << QByteArray();
        // The rule says "reverse" although argv starts with -s S1, so the serial pair is left out
        // of the match. The blanks and the line feed in the error text must come back untrimmed.
        QTest::newRow("serial skipped before words") << QList<FakeAdbRule>{rule("reverse", 1, QString(), "  boom \n")}
                                                     << QStringList{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"}
                                                     << 1 << QByteArray() << QByteArray("  boom \n");
        // Both rules match this call, and 5 instead of 6 shows that list order decides. A narrow
        // rule therefore has to stand before a wider one.
        QTest::newRow("first rule wins") << QList<FakeAdbRule>{rule("reverse --remove", 5), rule("reverse", 6)}
                                         << QStringList{"-s", "S1", "reverse", "--remove", "localabstract:qvxmirror"}
                                         << 5 << QByteArray() << QByteArray();
        // "rev" begins the text "reverse" but is not its first word, so the call falls through to
        // exit 0.
        QTest::newRow("prefix is word-wise") << QList<FakeAdbRule>{rule("rev", 5)} << QStringList{"reverse"}
                                             << 0 << QByteArray() << QByteArray();
        // The arguments "am " and "start -n" do not equal the rule's words one by one. Joined and
        // split at blanks they give am, start, -n, and "shell am start" matches. The row also
        // pairs exit 0 with error text.
        QTest::newRow("shell words joined as the phone sees them")
            << QList<FakeAdbRule>{rule("shell am start", 0, QString(), "Error type 3")}
            << QStringList{"-s", "S1", "shell", "am ", "start -n", "cn.vemko.ridodez/.WiredRidOdezMainActivity"}
            << 0 << QByteArray() << QByteArray("Error type 3");
        // The contains field narrows the command: both must hold. This rule answers 2 for the call
        // with app_process and leaves "shell ls" at 0.
        FakeAdbRule jar = rule("shell", 2);
        jar.contains = "app_process";
        QTest::newRow("contains a word") << QList<FakeAdbRule>{jar}
                                         << QStringList{"-s", "S1", "shell", "CLASSPATH=/data/local/tmp/x.jar", "app_process", "/"}
                                         << 2 << QByteArray() << QByteArray();
        QTest::newRow("contains a word, absent") << QList<FakeAdbRule>{jar} << QStringList{"shell", "ls"}
                                                 << 0 << QByteArray() << QByteArray();
        FakeAdbRule s2 = rule("devices", 4);
        s2.serial = "S2";
        QTest::newRow("serial must match") << QList<FakeAdbRule>{s2} << QStringList{"-s", "S1", "devices"}
                                           << 0 << QByteArray() << QByteArray();
        QTest::newRow("serial matches") << QList<FakeAdbRule>{s2} << QStringList{"-s", "S2", "devices"}
                                        << 4 << QByteArray() << QByteArray();
        FakeAdbRule chunked = rule("devices", 0, "List of devices attached\nA1\t");
        // The plain output stops in the middle of a line and the first chunk completes it, so the
        // pieces must be joined with nothing between them. The chunk marked true is expected on
        // the error stream.
        chunked.chunks = {{false, "device\nB2\tdevice\n", 50}, {true, "warn", 0}};
        QTest::newRow("chunks follow the plain output") << QList<FakeAdbRule>{chunked} << QStringList{"devices"}
                                                        << 0 << QByteArray("List of devices attached\nA1\tdevice\nB2\tdevice\n")
                                                        << QByteArray("warn");
    }
    void answers()
    {
        QFETCH(QList<FakeAdbRule>, rules);
        QFETCH(QStringList, args);
        QVERIFY(m_adb->setRules(rules));
        const Outcome o = runFake(args);
        // Checked before the exit code, because Qt gives that code a meaning just for a normal
        // exit.
        QCOMPARE(o.status, QProcess::NormalExit);
        QFETCH(int, exitCode);
        QCOMPARE(o.exitCode, exitCode);
        QTEST(o.out, "out");
        QTEST(o.err, "err");
    }

    void defaultRuleAnswersTheRest()
    {
        // The second argument is the fallback. "install" matches no rule and gets 9, while
        // "devices" still gets 0 from its own rule.
        QVERIFY(m_adb->setRules({rule("devices", 0)}, rule(QString(), 9, QString(), "nope")));
        QCOMPARE(runFake({"install", "-r", "x.apk"}).exitCode, 9);
        QCOMPARE(runFake({"devices"}).exitCode, 0);
    }

    void badScenarioIsNoSilentSuccess()
    {
        // Writes over the scenario file directly, past setRules. Closing it before the run puts
        // the buffered bytes on disk where the child can read them.
        QFile f(m_adb->scenarioPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
        f.close();
        const Outcome o = runFake({"devices"});
        QCOMPARE(o.exitCode, 97);
        QVERIFY(o.err.contains("bad scenario"));
        // The call is logged even though the scenario could not be read.
        QCOMPARE(m_adb->calls().size(), 1);
    }

    void crashes()
    {
        FakeAdbRule r = rule("shell", 0);
        r.crash = true;
        QVERIFY(m_adb->setRules({r}));
        const Outcome o = runFake({"shell", "x"});
        QCOMPARE(o.status, QProcess::CrashExit);
    }

    // Uses its own QProcess because runFake reads the output once, after the end, and could not
    // tell when the pieces arrived.
    void chunksArriveAsSeparateReads()
    {
        FakeAdbRule r = rule("devices", 0, "first\n");
        r.chunks = {{false, "second\n", 300}, {false, "third\n", 300}};
        QVERIFY(m_adb->setRules({r}));
        QProcess p;
        int reads = 0;
        QByteArray all;
        connect(&p, &QProcess::readyReadStandardOutput, [&] {
            ++reads;
            all += p.readAllStandardOutput();
        });
        p.start(FakeAdb::executablePath(), {"devices"});
        QVERIFY(p.waitForStarted(5000));
        // Polling runs the event loop, so the lambda can collect output while the child is still
        // working. The read after it picks up what the last signal left.
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 20000);
        all += p.readAllStandardOutput();
        QCOMPARE(all, QByteArray("first\nsecond\nthird\n"));
        // Three pieces 300 ms apart normally give three reads. Two are enough to prove that the
        // output was not held back to the end, and allow for a busy machine merging a pair.
        QVERIFY2(reads >= 2, qPrintable(QString::number(reads)));
    }

    void runsUntilKilled()
    {
        FakeAdbRule r = rule("shell", 0);
        r.contains = "app_process";
        r.runUntilKilled = true;
        QVERIFY(m_adb->setRules({r}));
        QProcess p;
        p.start(FakeAdb::executablePath(), {"-s", "S1", "shell", "CLASSPATH=/x.jar", "app_process", "/"});
        QVERIFY(p.waitForStarted(5000));
        // The log entry shows that the child has got as far as handling its arguments. Without
        // this wait, the next check could pass merely because the child was still starting.
        QTRY_COMPARE_WITH_TIMEOUT(m_adb->calls().size(), 1, 10000);
        QVERIFY(!p.waitForFinished(300));
        p.kill();
        QVERIFY(p.waitForFinished(5000));
        // Qt reports a killed process as CrashExit.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }

    // The test plays the phone's trigger port: the bridge connects to the port named in the rule
    // and sends its argv as one line holding a JSON array.
    void startsThePhone()
    {
        QTcpServer trigger;
        QVERIFY(trigger.listen(QHostAddress::LocalHost, 0));
        FakeAdbRule r = rule("shell am start", 0);
        r.startPhonePort = trigger.serverPort();
        QVERIFY(m_adb->setRules({r}));
        const QStringList args{"-s", "S1", "shell", "am ", "start -n", "cn.vemko.ridodez/.WiredRidOdezMainActivity"};
        QProcess p;
        p.start(FakeAdb::executablePath(), args);
        QVERIFY(trigger.waitForNewConnection(10000));
        // The socket is a child of the server, which deletes it.
        QTcpSocket* s = trigger.nextPendingConnection();
        QByteArray line;
        // The line may arrive in parts, so each poll appends what is new until the line feed is
        // there. Polling again after success adds nothing.
        QTRY_VERIFY_WITH_TIMEOUT((line += s->readAll()).endsWith('\n'), 10000);
        QStringList got;
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) {
            got << v.toString();
        }
        QCOMPARE(got, args);
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 10000);
        QCOMPARE(p.exitCode(), 0);
    }

    // With tunnel state kept, a sequence of bridge calls leaves the tunnels
    // the real bridge would: each row is argv, the exit code and the tunnels
    // standing afterwards.
    void tunnelState_data()
    {
        // calls and exits run in parallel: tunnelState looks up exits.at(i) for each call, so a
        // row needs one exit code per call.
        QTest::addColumn<QList<QStringList>>("calls");
        QTest::addColumn<QList<int>>("exits");
        QTest::addColumn<QStringList>("after");
        const QStringList rev{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"};
        const QStringList unrev{"-s", "S1", "reverse", "--remove", "localabstract:qvxmirror"};
        const QStringList fwd{"-s", "S1", "forward", "tcp:27183", "localabstract:qvxmirror"};
        const QStringList unfwd{"-s", "S1", "forward", "--remove", "tcp:27183"};
        // A tunnel reads as serial, kind, then both ends in the order of the command, so the
        // phone's socket comes first for reverse and the PC's port for forward.
        const QString r = "S1 reverse localabstract:qvxmirror tcp:27183";
        const QString f = "S1 forward tcp:27183 localabstract:qvxmirror";
        QTest::newRow("reverse") << QList<QStringList>{rev} << QList<int>{0} << QStringList{r};
        QTest::newRow("reverse, remove") << QList<QStringList>{rev, unrev} << QList<int>{0, 0} << QStringList{};
        QTest::newRow("remove missing") << QList<QStringList>{unrev} << QList<int>{1} << QStringList{};
        QTest::newRow("reverse twice replaces")
            << QList<QStringList>{rev, rev} << QList<int>{0, 0} << QStringList{r};
        // The second call asks for tcp:1 but may not replace the tunnel: it exits with 1 and the
        // one to tcp:27183 stays.
        QTest::newRow("no rebind") << QList<QStringList>{rev, {"-s", "S1", "reverse", "--no-rebind",
                                                             "localabstract:qvxmirror", "tcp:1"}}
                                   << QList<int>{0, 1} << QStringList{r};
        // The forward tunnel is made first, yet the reverse one is expected first. The comparison
        // depends on order, so this row pins the order of tunnels().
        QTest::newRow("both kinds") << QList<QStringList>{fwd, rev} << QList<int>{0, 0} << QStringList{r, f};
        QTest::newRow("forward, remove") << QList<QStringList>{fwd, unfwd} << QList<int>{0, 0} << QStringList{};
        QTest::newRow("other serial untouched")
            << QList<QStringList>{rev, {"-s", "S2", "reverse", "--remove-all"}} << QList<int>{0, 0}
            << QStringList{r};
        QTest::newRow("remove all") << QList<QStringList>{rev, {"-s", "S1", "reverse", "--remove-all"}}
                                    << QList<int>{0, 0} << QStringList{};
    }
    void tunnelState()
    {
        QFETCH(QList<QStringList>, calls);
        QFETCH(QList<int>, exits);
        QFETCH(QStringList, after);
        // Tunnels outlive the bridge process that made them, and a failed row returns before the
        // cleanup at the end. Clearing here gives each row an empty start.
        m_adb->clearTunnels();
        // Each change of this switch is followed by setRules before the next run; keep the two
        // together.
        m_adb->keepTunnelState(true);
        QVERIFY(m_adb->setRules({}));
        for (int i = 0; i < calls.size(); ++i) {
            const Outcome o = runFake(calls.at(i));
            QCOMPARE(o.exitCode, exits.at(i));
            if (o.exitCode != 0) {
                QVERIFY(o.err.startsWith("error: "));
            }
        }
        QCOMPARE(m_adb->tunnels(), after);
        // The list must hold one line for each reverse tunnel of S1. In the "both kinds" row the
        // filters drop the forward entry, so one line feed is expected.
        QCOMPARE(runFake({"-s", "S1", "reverse", "--list"}).out.count('\n'),
                 after.filter(" reverse ").filter(QRegularExpression("^S1 ")).size());
        m_adb->keepTunnelState(false);
        QVERIFY(m_adb->setRules({}));
        m_adb->clearTunnels();
    }

    // The state changes when a call ends: a failing rule changes nothing,
    // and a removal that takes its time removes a tunnel made meanwhile.
    void tunnelStateChangesAtTheEnd()
    {
        m_adb->clearTunnels();
        m_adb->keepTunnelState(true);
        FakeAdbRule slowRemove = rule("reverse --remove", 0);
        slowRemove.delayMs = 500;
        // The plain reverse call matches neither rule, since its second word is not --remove, so
        // it succeeds without the delay.
        QVERIFY(m_adb->setRules({slowRemove, rule("forward", 1)}));
        const QStringList rev{"-s", "S1", "reverse", "localabstract:qvxmirror", "tcp:27183"};
        QCOMPARE(runFake(rev).exitCode, 0);
        QProcess removal;
        removal.start(FakeAdb::executablePath(), {"-s", "S1", "reverse", "--remove", "localabstract:qvxmirror"});
        QVERIFY(removal.waitForStarted(5000));
        // Two entries are the first reverse and the removal. A call is logged before its delay
        // ends, so the removal is now inside its 500 ms and the next call falls into that gap.
        QTRY_COMPARE_WITH_TIMEOUT(m_adb->calls().size(), 2, 5000);
        QCOMPARE(runFake(rev).exitCode, 0); // made again while the removal runs
        QCOMPARE(m_adb->tunnels().size(), 1);
        QVERIFY(removal.waitForFinished(5000));
        QCOMPARE(removal.exitCode(), 0);
        // The tunnel made during the wait is gone too, so the removal acted on the state it found
        // at its end, not at its start.
        QCOMPARE(m_adb->tunnels(), QStringList{});
        QCOMPARE(runFake({"-s", "S1", "forward", "tcp:1", "tcp:2"}).exitCode, 1);
        QCOMPARE(m_adb->tunnels(), QStringList{});
        m_adb->keepTunnelState(false);
        QVERIFY(m_adb->setRules({}));
        m_adb->clearTunnels();
    }
};

QTEST_GUILESS_MAIN(TestFakeAdb)
#include "tst_fakeadb.moc"
