// The bridge path is resolved by the first command of a process and then
// kept, so each way of resolving it runs in a program of its own; the case
// is chosen by QVX_PATH_CASE (set by CTest):
//   folder   QVX_ADB_PATH names a folder, "AdbPath" is empty: the program
//            folder's "qdb" is used, which does not exist.
//   setting  QVX_ADB_PATH names nothing, "AdbPath" names the fake bridge.
//   noexec   QVX_ADB_PATH names a file that cannot be run: it is used, and
//            the command cannot start.
//   relative QVX_ADB_PATH is a bare file name; a program of that name lies
//            in the current folder and another on PATH, "AdbPath" names
//            the fake bridge: a relative path is taken from the program's
//            folder only, so neither planted program runs.
//   programdir QVX_ADB_PATH is relative to the program's folder and the
//            current folder is elsewhere: the file it names from the
//            program's folder runs.
//   unsafe   QVX_ADB_PATH names a bridge that others may change (group-
//            writable): it is refused and "AdbPath" is used.

#include "FakeAdb.h"
#include "QdbProcess.h"
#include "ResultLog.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QSettings>
#include <QtTest>

// "AdbPath" has no setter in the program (it is an installation value in
// config.ini), so the test writes the file the way an installer would.
static void setAdbPathSetting(const QString& path)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/config.ini", "common/AdbPath", path);
}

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
    QVERIFY2(m_case == "folder" || m_case == "setting" || m_case == "noexec" || m_case == "relative"
                 || m_case == "programdir" || m_case == "unsafe",
             "QVX_PATH_CASE must be folder, setting, noexec, relative, programdir or unsafe");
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
    } else if (m_case == "relative") {
        const QString name = "qdb-here";
        QVERIFY(QDir().mkpath(m_dir.filePath("work")));
        QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
        for (const QString& planted : {m_dir.filePath("work/" + name), m_dir.filePath("bin/" + name)}) {
            QFile other(planted);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("#!/bin/sh\nexit 7\n");
            other.close();
            QVERIFY(other.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(m_dir.filePath("bin")) + ':' + qgetenv("PATH"));
        QVERIFY(QDir::setCurrent(m_dir.filePath("work")));
        qputenv("QVX_ADB_PATH", QFile::encodeName(name));
        setAdbPathSetting(FakeAdb::executablePath());
        firstResults = {0, 2};
        firstPath = FakeAdb::executablePath();
    } else if (m_case == "programdir") {
        QVERIFY(QDir().mkpath(m_dir.filePath("good")));
        QVERIFY(QDir().mkpath(m_dir.filePath("work")));
        const QString good = m_dir.filePath("good/qdb-here");
        QVERIFY(QFile::link(FakeAdb::executablePath(), good));
        QVERIFY(QDir::setCurrent(m_dir.filePath("work")));
        const QString relative = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(good);
        QVERIFY(QDir::isRelativePath(relative));
        qputenv("QVX_ADB_PATH", QFile::encodeName(relative));
        setAdbPathSetting(QString());
        firstResults = {0, 2};
        firstPath = QDir::cleanPath(good);
    } else if (m_case == "unsafe") {
        const QString copy = m_dir.filePath("shared-adb");
        QVERIFY(QFile::copy(FakeAdb::executablePath(), copy));
        QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                | QFileDevice::ExeGroup));
        qputenv("QVX_ADB_PATH", QFile::encodeName(copy));
        setAdbPathSetting(FakeAdb::executablePath());
        firstResults = {0, 2};
        firstPath = FakeAdb::executablePath();
    } else {
        const QString plain = m_dir.filePath("adb-notes.txt");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
        f.close();
        // Only its owner may change it, so it counts as the tool to run.
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther));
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
    if (m_case == "folder" || m_case == "noexec") {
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

    const int calls = m_case == "folder" || m_case == "noexec" ? 0 : 2;
    QCOMPARE(m_adb->argvs().size(), calls);
}

QTEST_GUILESS_MAIN(TestQdbProcessPath)
#include "tst_qdbprocess_path.moc"
