// The wrapper against Debian's real adb, with no phone attached, run through
// the "qdb" link the build puts beside the program. Skipped when adb is not
// installed. The test's own adb server runs on a free port
// of its own, so neither a user's server nor that of a test run started
// elsewhere on the machine is touched, and it is stopped at the end.

#include "QdbProcess.h"
#include "ResultLog.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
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
    QString bridge = adb;
#ifdef QVX_QDB_LINK
    // The build puts "qdb" beside the program as a link to Debian's adb, so
    // a user needs nothing more: the commands go through that link.
    bridge = QStringLiteral(QVX_QDB_LINK);
    QVERIFY2(QFileInfo(bridge).isSymLink(), qPrintable(bridge));
    QCOMPARE(QFileInfo(bridge).canonicalFilePath(), QFileInfo(adb).canonicalFilePath());
#endif
    qputenv("QVX_ADB_PATH", QFile::encodeName(bridge));
    // A fixed port would be shared with any other run of this test on the
    // machine, whose kill-server would then end our server mid-command.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    qputenv("ANDROID_ADB_SERVER_PORT", QByteArray::number(port));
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
