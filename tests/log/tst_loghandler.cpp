// The process-wide message handler: chaining, the one writer thread, the
// message before the application object, and fatal messages.
#include "LogHandler.h"
#include "SaveLogMsg.h"
#include "TestSupport.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <vector>

namespace {

QMutex gSeenLock;
QStringList gSeen;
void earlierHandler(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    QMutexLocker locker(&gSeenLock);
    gSeen.append(msg);
}

QByteArray logText()
{
    const QStringList files = QDir(SaveLogMsg::logDir()).entryList(QDir::Files);
    QByteArray all;
    for (const QString& f : files)
        all += TestSupport::readFile(SaveLogMsg::logDir() + "/" + f);
    return all;
}

int threadsNamed(const QByteArray& name)
{
    int n = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (TestSupport::readFile("/proc/self/task/" + task + "/comm").trimmed() == name)
            ++n;
    return n;
}

} // namespace

class TestLogHandler : public QObject
{
    Q_OBJECT
private slots:
    void messageBeforeApplication();
    void chainsAndWritesFromThreads();
    void fatalReachesTheFile();
};

void TestLogHandler::messageBeforeApplication()
{
    // main() logged one message before the application object existed.
    QTRY_VERIFY(logText().contains(" early message before the application\n"));
    QVERIFY(gSeen.contains("early message before the application"));
    const QStringList files = QDir(SaveLogMsg::logDir()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().endsWith("_1.5.5-log.txt"));
}

void TestLogHandler::chainsAndWritesFromThreads()
{
    // QtTest puts its own handler in front while it runs; put ours back for
    // this test (its previous handler stays the one main() had installed).
    const QtMessageHandler testHandler = qInstallMessageHandler(logMessageHandler);
    std::vector<QThread*> threads;
    for (int t = 0; t < 3; ++t)
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < 300; ++i)
                qInfo("thread %d line %d", t, i);
        }));
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        QVERIFY(th->wait(30000));
        delete th;
    }
    qWarning() << QString::fromUtf8("警告 ü");
    qInstallMessageHandler(testHandler);
    QTRY_VERIFY(logText().contains(QString::fromUtf8(" \"警告 ü\"\n").toUtf8()));
    const QByteArray text = logText();
    for (int t = 0; t < 3; ++t) {
        int last = -1;
        for (int i = 0; i < 300; ++i) {
            const QByteArray needle = " thread " + QByteArray::number(t) + " line " + QByteArray::number(i) + "\n";
            const int at = text.indexOf(needle);
            QVERIFY2(at > last, needle.constData());
            QCOMPARE(text.indexOf(needle, at + 1), -1);
            last = at;
        }
    }
    {
        QMutexLocker locker(&gSeenLock);
        QCOMPARE(gSeen.filter(QRegularExpression("^thread \\d line \\d+$")).size(), 900);
    }
    QCOMPARE(threadsNamed("saveLog"), 1);
}

void TestLogHandler::fatalReachesTheFile()
{
    // A child run of this program logs a fatal message and aborts; its line
    // must be in the file although the process ended right after.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--fatal"});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(logText().contains(QString::fromUtf8(" fatal: 终止\n").toUtf8()));
}

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QCoreApplication::setApplicationVersion("1.5.5.0");
    qInstallMessageHandler(earlierHandler);
    installLogMessageHandler();
    if (argc > 1 && qstrcmp(argv[1], "--fatal") == 0) {
        qInfo("child started");
        qFatal("%s", QString::fromUtf8("fatal: 终止").toUtf8().constData());
    }
    qInfo("early message before the application");
    QCoreApplication app(argc, argv);
    TestLogHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loghandler.moc"
