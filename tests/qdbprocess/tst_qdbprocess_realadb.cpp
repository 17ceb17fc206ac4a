// The wrapper against Debian's real adb, with no phone attached. Skipped
// when adb is not installed. The test's own adb server runs on a port of its
// own, so a user's server is never touched, and is stopped at the end.

#include "QdbProcess.h"
#include "ResultLog.h"

#include <QStandardPaths>
#include <QtTest>

class TestQdbProcessRealAdb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startServerAndListNoDevices();
    void cleanupTestCase();

private:
    bool m_serverStarted = false;
};

void TestQdbProcessRealAdb::initTestCase()
{
    const QString adb = QStandardPaths::findExecutable("adb");
    if (adb.isEmpty())
        QSKIP("adb is not installed");
    qputenv("QVX_ADB_PATH", QFile::encodeName(adb));
    qputenv("ANDROID_ADB_SERVER_PORT", "15037");
}

void TestQdbProcessRealAdb::startServerAndListNoDevices()
{
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"start-server"});
    QVERIFY(log.waitFinal(30000));
    m_serverStarted = true;
    QCOMPARE(log.results, (QList<int>{0, 2}));

    log.results.clear();
    process.runCommand("", {"devices"});
    QVERIFY(log.waitFinal(30000));
    QCOMPARE(log.results, (QList<int>{0, 2}));
    QCOMPARE(process.parseDeviceSerials(), QStringList());
    QVERIFY(!process.isRunning());
}

void TestQdbProcessRealAdb::cleanupTestCase()
{
    if (!m_serverStarted)
        return;
    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"kill-server"});
    log.waitFinal(30000);
}

QTEST_GUILESS_MAIN(TestQdbProcessRealAdb)
#include "tst_qdbprocess_realadb.moc"
