// A device bridge that cannot be started (here a file that is no program):
// the start of its server fails silently while nobody waits for it; the USB
// button tries again and then tells the user which file failed, and the
// spinner stops instead of turning for ever.
#include "ConnectPanel.h"
#include "DialogAnswerer.h"
#include "SolvaneDialog.h"
#include "VCycleProgress.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestNoBridge : public QObject
{
    Q_OBJECT
private slots:
    void noticeNamesTheBridge();
};

void TestNoBridge::noticeNamesTheBridge()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString notAProgram = dir.filePath("adb-readme.txt");
    QFile f(notAProgram);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a program\n");
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther));
    qputenv("QVX_ADB_PATH", QFile::encodeName(notAProgram));

    DialogAnswerer answerer;
    SolvaneDialog window(nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(500);
    QVERIFY(answerer.seen.isEmpty()); // nobody asked for the bridge yet

    QTest::mouseClick(window.findChild<QToolButton*>("wiredConnectButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 3000);
    QVERIFY2(answerer.seen.first().message.contains(notAProgram), qPrintable(answerer.seen.first().message));
    QVERIFY(!answerer.seen.first().cancelVisible);
    QVERIFY(!window.connectPanel()->findChild<VCycleProgress*>("loading")->isRunning());
    QVERIFY(!window.isConnecting());
}

QTEST_MAIN(TestNoBridge)
#include "tst_solvanedialog_nobridge.moc"
