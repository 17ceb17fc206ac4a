// The bridge path is resolved by the first command of a process and then
// kept, so each way of resolving it runs in a program of its own; the case
// is chosen by QVX_PATH_CASE (set by CTest):
//   folder   QVX_ADB_PATH names a folder, "AdbPath" is empty: the program
//            folder's "qdb" is used, which does not exist.
//   setting  QVX_ADB_PATH names nothing, "AdbPath" names the fake bridge.
//   noexec   QVX_ADB_PATH names a file that cannot be run: it is used, and
//            the command cannot start.

#include "FakeAdb.h"
#include "QdbProcess.h"
#include "ResultLog.h"
#include "SettingConfig.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "AdbPath" has no setter (the user edits config.ini by hand): write the file
// as the user would and let the settings object read it again.
void setAdbPathSetting(const QString& path)
{
    QSettings ini(SettingConfig::getConfigDir() + "/config.ini", QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup("common");
    ini.setValue("AdbPath", path);
    ini.endGroup();
    ini.sync();
    SettingConfig::getInstance()->sync();
}

} // namespace

class TestQdbProcessPath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resolvedOnceByFirstCommand();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    QString m_case;
};

void TestQdbProcessPath::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QVERIFY(m_dir.isValid());
    m_case = QString::fromLocal8Bit(qgetenv("QVX_PATH_CASE"));
    QVERIFY2(m_case == "folder" || m_case == "setting" || m_case == "noexec",
             "QVX_PATH_CASE must be folder, setting or noexec");
    m_adb = std::make_unique<FakeAdb>(m_dir.filePath("adb"));
    m_adb->exportEnvironment(false);
    QVERIFY(m_adb->setRules({}));
}

void TestQdbProcessPath::resolvedOnceByFirstCommand()
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + "/qdb";
    QVERIFY2(!QFileInfo::exists(besideProgram), "a qdb beside the test program would hide the fallback");

    QList<int> firstResults;
    QString firstPath;
    if (m_case == "folder") {
        qputenv("QVX_ADB_PATH", QFile::encodeName(m_dir.path()));
        setAdbPathSetting(QString());
        firstResults = {4};
        firstPath = besideProgram;
    } else if (m_case == "setting") {
        qputenv("QVX_ADB_PATH", QFile::encodeName(m_dir.filePath("missing-adb")));
        setAdbPathSetting(FakeAdb::executablePath());
        firstResults = {0, 2};
        firstPath = FakeAdb::executablePath();
    } else {
        const QString plain = m_dir.filePath("adb-notes.txt");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
        f.close();
        qputenv("QVX_ADB_PATH", QFile::encodeName(plain));
        setAdbPathSetting(FakeAdb::executablePath());
        firstResults = {4};
        firstPath = plain;
    }

    QdbProcess process;
    ResultLog log(&process);
    process.runCommand("", {"devices"});
    QVERIFY(log.waitFinal());
    QCOMPARE(log.results, firstResults);
    QCOMPARE(QdbProcess::adbPath(), firstPath);

    // Changing both sources later changes nothing within this process.
    if (m_case != "setting") {
        qputenv("QVX_ADB_PATH", QFile::encodeName(FakeAdb::executablePath()));
        setAdbPathSetting(FakeAdb::executablePath());
    } else {
        qunsetenv("QVX_ADB_PATH");
        setAdbPathSetting(m_dir.filePath("missing-adb"));
    }
    log.results.clear();
    QdbProcess other;
    ResultLog otherLog(&other);
    other.runCommand("S1", {"start-server"});
    QVERIFY(otherLog.waitFinal());
    QCOMPARE(otherLog.results, firstResults);
    QCOMPARE(QdbProcess::adbPath(), firstPath);

    const int calls = m_case == "setting" ? 2 : 0;
    QCOMPARE(m_adb->argvs().size(), calls);
}

QTEST_GUILESS_MAIN(TestQdbProcessPath)
#include "tst_qdbprocess_path.moc"
