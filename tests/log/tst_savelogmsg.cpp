/*
 * Tests the log writer from its pure text helpers up to the files it leaves on disk.
 * initTestCase() sets the application name and version once, and init() points XDG_DATA_HOME at a
 * new temporary folder before each test function, so the log folder and the file names follow from
 * these settings. The table tests compare line, version and name formats for a fixed time. The
 * others let a SaveLogMsg write and read its files back, in the test's own thread or through a
 * second one.
 */
#include "SaveLogMsg.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// In name order; the list is empty while the folder does not exist.
QStringList logFiles()
{
    return QDir(SaveLogMsg::logDir()).entryList(QDir::Files, QDir::Name);
}
} // namespace

class TestSaveLogMsg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void formatLine_data();
    void formatLine();
    void versionPart_data();
    void versionPart();
    void fileName_data();
    void fileName();
    void writesUtf8Lines();
    void continuesExistingFile();
    void folderBlockedThenFreed();
    void queuedFromOtherThread();

private:
    // Replaced by init() for each test, which removes the previous folder and the logs in it.
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestSaveLogMsg::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QCoreApplication::setApplicationVersion("1.5.5.0");
}

void TestSaveLogMsg::init()
{
    // A fresh data folder per test, so each sees only its own log files.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    // Has to be set before a writer is used, since the log path is derived from it; the comparison
    // below proves that the new value took effect.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    QCOMPARE(SaveLogMsg::logDir(), m_data->path() + "/SolvaneStudio/logs");
}

// A line is the time down to milliseconds, the number passed in, the message and a line feed. An
// empty message still keeps the blank after the number.
void TestSaveLogMsg::formatLine_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "Application exit" << "2020-05-01-09-30-00-042 1234 Application exit\n";
    QTest::newRow("empty") << "" << "2020-05-01-09-30-00-042 1234 \n";
    QTest::newRow("line break kept") << "a\nb" << "2020-05-01-09-30-00-042 1234 a\nb\n";
}

void TestSaveLogMsg::formatLine()
{
    QFETCH(QString, msg);
    QFETCH(QString, line);
    // 42 milliseconds must come out padded, as 042.
    const QDateTime t(QDate(2020, 5, 1), QTime(9, 30, 0, 42));
    QCOMPARE(SaveLogMsg::formatLine(t, 1234, msg), line);
}

// The first three dot-separated parts are kept, and fewer than three give an empty text. "1.5..0"
// splits into 1, 5, an empty part and 0, so the result is "1.5." with its last dot.
void TestSaveLogMsg::versionPart_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("part");
    QTest::newRow("four parts") << "1.5.5.0" << "1.5.5";
    QTest::newRow("three parts") << "1.5.5" << "1.5.5";
    QTest::newRow("two parts") << "1.5" << "";
    QTest::newRow("empty part counts") << "1.5..0" << "1.5.";
    QTest::newRow("empty") << "" << "";
}

void TestSaveLogMsg::versionPart()
{
    QFETCH(QString, version);
    QFETCH(QString, part);
    QCOMPARE(SaveLogMsg::versionPart(version), part);
}

// The name stops at whole seconds, and a version too short for three parts leaves nothing between
// the underscore and "-log.txt".
void TestSaveLogMsg::fileName_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("product") << "1.5.5.0" << "2020-05-01-09-30-00_1.5.5-log.txt";
    QTest::newRow("short version") << "1.5" << "2020-05-01-09-30-00_-log.txt";
}

void TestSaveLogMsg::fileName()
{
    QFETCH(QString, version);
    QFETCH(QString, name);
    QCOMPARE(SaveLogMsg::logFileName(QDateTime(QDate(2020, 5, 1), QTime(9, 30, 0, 42)), version), name);
}

void TestSaveLogMsg::writesUtf8Lines()
{
    SaveLogMsg writer;
    const QString chinese = QString::fromUtf8("画质 预设 录像");
    writer.saveMsgLog("first");
    writer.saveMsgLog(chinese);
    writer.saveMsgLog("a\nb");
    writer.saveMsgLog("");
    const QStringList files = logFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression("^\\d{4}(-\\d\\d){5}_1\\.5\\.5-log\\.txt$").match(files.first()).hasMatch(),
             qPrintable(files.first()));
    const QString path = SaveLogMsg::logDir() + "/" + files.first();
    const QByteArray bytes = TestSupport::readFile(path);
    QVERIFY(!bytes.contains('\r'));
    // A lossy conversion would put question marks in place of the Chinese text; none of the
    // messages contains one itself.
    QVERIFY(!bytes.contains('?'));
    const QList<QByteArray> lines = bytes.split('\n');
    // Four messages, one with a line break inside, end in five line feeds, and split() adds the
    // empty piece after the last.
    QCOMPARE(lines.size(), 6); // five physical lines and the empty rest
    // Left open at the end, so it matches the time and process id whatever message follows.
    const QRegularExpression prefix("^\\d{4}(-\\d\\d){5}-\\d{3} " + QString::number(QCoreApplication::applicationPid())
                                    + " ");
    QVERIFY(prefix.match(QString::fromUtf8(lines[0])).hasMatch());
    QVERIFY(lines[0].endsWith(" first"));
    QVERIFY(lines[1].endsWith(" " + chinese.toUtf8()));
    QVERIFY(lines[2].endsWith(" a"));
    QCOMPARE(lines[3], QByteArray("b")); // continuation line has no prefix
    QVERIFY(prefix.match(QString::fromUtf8(lines[4])).hasMatch());
    QVERIFY(lines[4].endsWith(' '));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void TestSaveLogMsg::continuesExistingFile()
{
    // Another run of the same second left a file of the same name: the
    // writer continues it. Pre-create the names of the next few seconds.
    const QDateTime now = QDateTime::currentDateTime();
    // The names start at a time taken before the writer exists and cover five seconds, so the
    // second in which it opens its file is among them.
    QStringList names;
    for (int s = 0; s < 5; ++s) {
        names << SaveLogMsg::logFileName(now.addSecs(s), "1.5.5.0");
        QVERIFY(TestSupport::writeFile(SaveLogMsg::logDir() + "/" + names.last(), "old line\n"));
    }
    SaveLogMsg writer;
    writer.saveMsgLog("new line");
    int continued = 0;
    for (const QString& n : names) {
        const QByteArray bytes = TestSupport::readFile(SaveLogMsg::logDir() + "/" + n);
        QVERIFY(bytes.startsWith("old line\n"));
        if (bytes.endsWith(" new line\n"))
            ++continued;
    }
    // One file got the new line and the count is still five, so the writer appended and did not
    // start a sixth file.
    QCOMPARE(continued, 1);
    QCOMPARE(logFiles().size(), 5);
}

void TestSaveLogMsg::folderBlockedThenFreed()
{
    const QString dir = SaveLogMsg::logDir();
    // A plain file in the folder's place keeps the folder from being created. The writer must drop
    // the message, leave that file untouched and try again with the next message.
    QVERIFY(TestSupport::writeFile(dir, "not a folder"));
    SaveLogMsg writer;
    writer.saveMsgLog("dropped");
    QCOMPARE(TestSupport::readFile(dir), QByteArray("not a folder"));
    QVERIFY(QFile::remove(dir));
    const QDateTime freed = QDateTime::currentDateTime();
    writer.saveMsgLog("kept");
    const QStringList files = logFiles();
    QCOMPARE(files.size(), 1);
    // Named by the later attempt, not by the time of the dropped message.
    const QDateTime named = QDateTime::fromString(files.first().left(19), "yyyy-MM-dd-hh-mm-ss");
    QVERIFY(named.isValid());
    // The name has no milliseconds: if the time noted is 10.7 s and the file is named for second
    // 10, the 700 ms between them count as 0 whole seconds and pass.
    QVERIFY(named.secsTo(freed) <= 0);
    const QByteArray bytes = TestSupport::readFile(dir + "/" + files.first());
    QVERIFY(bytes.endsWith(" kept\n"));
    QVERIFY(!bytes.contains("dropped"));
}

void TestSaveLogMsg::queuedFromOtherThread()
{
    // postMsg from the test thread to a writer in its own thread: every text
    // arrives once, in order.
    QThread thread;
    thread.setObjectName("saveLog");
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    auto* writer = new SaveLogMsg;
    writer->moveToThread(&thread);
    thread.start();
    for (int i = 0; i < 200; ++i)
        writer->postMsg(QString("msg %1").arg(i));
    // Posted from the same thread after the 200 texts, the delete waits its turn behind them. It
    // runs in the writer's own thread and blocks until done, so the lines are in the file before
    // the thread quits.
    QMetaObject::invokeMethod(writer, [writer] { delete writer; }, Qt::BlockingQueuedConnection);
    thread.quit();
    QVERIFY(thread.wait(30000));
    const QStringList files = logFiles();
    QCOMPARE(files.size(), 1);
    const QList<QByteArray> lines = TestSupport::readFile(SaveLogMsg::logDir() + "/" + files.first()).split('\n');
    QCOMPARE(lines.size(), 201);
    for (int i = 0; i < 200; ++i)
        QVERIFY(lines[i].endsWith(" msg " + QByteArray::number(i)));
}

QTEST_GUILESS_MAIN(TestSaveLogMsg)
#include "tst_savelogmsg.moc"
