// The bridge-process probes on real processes. Each case runs in its own PID
// namespace (unshare), so the cleanup can only ever see and end the dummy
// processes the case started, never another program of this user.

#include "Utils.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include <cstring>

namespace {

// Inside the namespace: start dummies with the given names (prefix "!" for
// one that ignores SIGTERM), run the action and print one line per dummy.
int runScenario(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString action = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir dir;
    QList<QProcess*> processes;
    QStringList names;
    for (int i = 3; i < argc; ++i) {
        QString name = QString::fromLocal8Bit(argv[i]);
        const bool stubborn = name.startsWith(QLatin1Char('!'));
        if (stubborn)
            name.remove(0, 1);
        const QString path = dir.filePath(name);
        if (stubborn) {
            QFile script(path);
            if (!script.open(QIODevice::WriteOnly))
                return 2;
            script.write("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.05; done\n");
        } else if (!QFile::copy(QStringLiteral("/bin/sleep"), path)) {
            return 2;
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto* process = new QProcess(&app);
        process->start(path, {QStringLiteral("30")});
        if (!process->waitForStarted(5000))
            return 3;
        processes << process;
        names << name;
    }
    QThread::msleep(100); // let the scripts reach their trap

    QTextStream out(stdout);
    if (action == QLatin1String("running")) {
        out << (Utils::getInstance()->isAdbRunning() ? "running" : "none") << "\n";
    } else {
        Utils::getInstance()->killAdbProcess();
        for (int i = 0; i < processes.size(); ++i) {
            const bool gone = processes[i]->state() == QProcess::NotRunning || processes[i]->waitForFinished(200);
            out << names[i] << (gone ? " gone" : " alive") << "\n";
        }
    }
    out.flush();
    for (QProcess* process : qAsConst(processes)) {
        process->kill();
        process->waitForFinished(2000);
    }
    return 0;
}

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE).
constexpr int kNotRunCode = 77;

bool namespacesAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-rpf", "--mount-proc", "true"});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

QStringList runInNamespace(const QString& action, const QStringList& names)
{
    QProcess child;
    QStringList args{"-rpf", "--mount-proc", QCoreApplication::applicationFilePath(), "--scenario", action};
    child.start(QStringLiteral("unshare"), args + names);
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return {QStringLiteral("scenario failed: ") + QString::fromLocal8Bit(child.readAllStandardError())};
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestProcessKill : public QObject
{
    Q_OBJECT
private slots:
    void kill_data();
    void kill();
    void running_data();
    void running();
};

void TestProcessKill::kill_data()
{
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("report");
    QTest::newRow("bridges end, look-alikes stay")
        << QStringList{"qdb", "adb", "kadb", "wdb", "qdbus", "adbx", "adbd", "sleep"}
        << QStringList{"qdb gone", "adb gone", "kadb gone", "wdb gone", "qdbus alive", "adbx alive", "adbd alive",
                       "sleep alive"};
    QTest::newRow("one that ignores SIGTERM") << QStringList{"!qdb", "!qdbus"}
                                              << QStringList{"qdb gone", "qdbus alive"};
    QTest::newRow("nothing to end") << QStringList{"adbx"} << QStringList{"adbx alive"};
}

void TestProcessKill::kill()
{
    QFETCH(QStringList, started);
    QFETCH(QStringList, report);
    QCOMPARE(runInNamespace(QStringLiteral("kill"), started), report);
}

void TestProcessKill::running_data()
{
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QString>("answer");
    QTest::newRow("adb") << QStringList{"adb"} << "running";
    QTest::newRow("kadb") << QStringList{"kadb"} << "running";
    QTest::newRow("look-alikes") << QStringList{"adbx", "adbd", "qdbus"} << "none";
    QTest::newRow("nothing") << QStringList() << "none";
}

void TestProcessKill::running()
{
    QFETCH(QStringList, started);
    QFETCH(QString, answer);
    QCOMPARE(runInNamespace(QStringLiteral("running"), started), QStringList{answer});
}

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--scenario") == 0)
        return runScenario(argc, argv);
    QCoreApplication app(argc, argv);
    // Without a PID namespace of its own the kill rule would reach real
    // processes of this machine: the test does not run, and says so to
    // CTest, whose summary then lists it as skipped instead of passed.
    if (!namespacesAvailable()) {
        std::fprintf(stderr, "unprivileged PID namespaces are not available here: not run\n");
        return kNotRunCode;
    }
    TestProcessKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processkill.moc"
