// The store of the key map chosen per game: the choice keys of the two
// screen modes, the file it reads and writes on its writer thread (Qt's
// indented JSON), one writer thread however often the phone reports its
// size, saves that are never overtaken by a reload or lost at exit, and
// files that are not a choice table.
#include "DeviceScreenSize.h"
#include "KeyMap.h"
#include "KeyMapChoiceStore.h"
#include "KeyMappingSetup.h"
#include "KeybroadManage.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Linux lists one directory per live thread of the process under /proc/self/task, so the number of
// entries is the thread count. Callers compare it with a count taken before the store exists,
// since the process may already run other threads.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

QByteArray readFile(const QString& path)
{
    return TestSupport::readFile(path);
}

} // namespace

class TestKeybroadManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void choiceKeys();
    void writtenOnTheWriterThread();
    void nothingSavedBeforeTheFirstSize();
    void oneThreadPerStoreAndTheSizesFile();
    void reloadNeverOvertakesASave();
    void pendingSavesWrittenAtExit();
    void notAChoiceTable_data();
    void notAChoiceTable();
    void factoryMakesTheStore();
};

void TestKeybroadManage::initTestCase()
{
    // AppDataLocation includes the application name, so this has to be set before init() clears
    // the keymap folder and before paths are compared.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

// Runs before each test function and each data row, so no choice table, screen size or mode
// carries over. With both sizes at zero, filePath() falls back to the 1080_2340 folder, as
// writtenOnTheWriterThread() checks.
void TestKeybroadManage::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap").removeRecursively();
    gDeviceWidth = 0;
    gDeviceHeight = 0;
    SettingConfig::getInstance()->isScreenExpanding = false;
}

void TestKeybroadManage::choiceKeys()
{
    QVERIFY(TestSupport::writeFile(KeybroadManage::filePath(),
                                   R"({"com.tencent.ig": "A", "com.tencent.ig/large": "B", "odd": 5})"));
    KeybroadManage store;
    QVERIFY(!store.contains("com.tencent.ig")); // nothing before the first size report
    store.initThread();
    QVERIFY(store.contains("com.tencent.ig"));
    QCOMPARE(store.getSelectedName("com.tencent.ig"), QString("A"));
    QVERIFY(!store.contains("com.other"));
    QCOMPARE(store.getSelectedName("com.other"), QString());
    // A value that is not a string still counts as present but gives an empty name, so an empty
    // name alone does not mean there is no choice.
    QVERIFY(store.contains("odd"));
    QCOMPARE(store.getSelectedName("odd"), QString());
    // The mode is looked up at each call: the same game now resolves to the key with "/large"
    // added, without another initThread().
    SettingConfig::getInstance()->isScreenExpanding = true;
    QCOMPARE(store.getSelectedName("com.tencent.ig"), QString("B"));
    // A choice in the expanded mode leaves the normal one alone.
    store.setSelectedName("com.tencent.ig", "C");
    SettingConfig::getInstance()->isScreenExpanding = false;
    QCOMPARE(store.getSelectedName("com.tencent.ig"), QString("A"));
    // Removal also follows the current mode, so only the plain key goes and "C" stays under the
    // "/large" key.
    store.removeSelected("com.tencent.ig");
    QVERIFY(!store.contains("com.tencent.ig"));
    SettingConfig::getInstance()->isScreenExpanding = true;
    QCOMPARE(store.getSelectedName("com.tencent.ig"), QString("C"));
}

void TestKeybroadManage::writtenOnTheWriterThread()
{
    KeybroadManage store;
    store.initThread();
    store.setSelectedName("com.example.game", "Keyboard1");
    SettingConfig::getInstance()->isScreenExpanding = true;
    store.setSelectedName("com.example.game", "wide");
    // Saving happens on another thread, so the file can be compared only once flush() has waited
    // for it.
    store.flush();
    // QJsonObject keeps its keys sorted, which makes an exact text comparison possible: the plain
    // key comes before the same key with "/large".
    QCOMPARE(readFile(KeybroadManage::filePath()),
             QByteArray("{\n    \"com.example.game\": \"Keyboard1\",\n    \"com.example.game/large\": \"wide\"\n}\n"));
    QCOMPARE(KeybroadManage::filePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap/1080_2340/keybroadmap");
}

void TestKeybroadManage::nothingSavedBeforeTheFirstSize()
{
    const int threads = threadCount();
    {
        // The inner block destroys the store before the file check, so a write made by the
        // destructor would be noticed too.
        KeybroadManage store;
        store.setSelectedName("com.example.game", "K1");
        store.flush();
        QCOMPARE(threadCount(), threads);
    }
    QVERIFY(!QFileInfo::exists(KeybroadManage::filePath()));
}

void TestKeybroadManage::oneThreadPerStoreAndTheSizesFile()
{
    const int threads = threadCount();
    {
        KeybroadManage store;
        store.initThread();
        store.initThread();
        QCOMPARE(threadCount(), threads + 1);
        store.setSelectedName("com.example.game", "small");
        gDeviceWidth = 1080;
        gDeviceHeight = 2400;
        // A new size switches to another file but must keep the running writer, so the count stays
        // at one above the start.
        store.initThread();
        QCOMPARE(threadCount(), threads + 1);
        QVERIFY(!store.contains("com.example.game")); // the other size's file
        store.setSelectedName("com.example.game", "big");
        store.flush();
        QVERIFY(KeybroadManage::filePath().endsWith("/keymap/1080_2400/keybroadmap"));
        QVERIFY(readFile(KeybroadManage::filePath()).contains("\"big\""));
        // Zero sizes lead filePath() back to the 1080_2340 file. "small" must be there although
        // the size changed before flush(), so a pending save belongs to the size it was made
        // under.
        gDeviceWidth = 0;
        gDeviceHeight = 0;
        QVERIFY(readFile(KeybroadManage::filePath()).contains("\"small\""));
    }
    // Polled because the system may list an ended thread for a moment after the store is gone.
    QTRY_COMPARE(threadCount(), threads);
}

void TestKeybroadManage::reloadNeverOvertakesASave()
{
    KeybroadManage store;
    store.initThread();
    // Queues many saves with no flush() before the reload. If initThread() read the file while
    // some were pending, the last choices, such as K299 for com.game299, would be missing.
    for (int i = 0; i < 300; ++i)
        store.setSelectedName(QString("com.game%1").arg(i), QString("K%1").arg(i));
    // The phone reports its size again at once.
    store.initThread();
    for (int i = 0; i < 300; ++i)
        QCOMPARE(store.getSelectedName(QString("com.game%1").arg(i)), QString("K%1").arg(i));
}

void TestKeybroadManage::pendingSavesWrittenAtExit()
{
    {
        // No flush() here: the destructor alone must finish the queue. The file is read right
        // after the block without polling, and K99, the last of the 100 values for one key, must
        // be in it.
        KeybroadManage store;
        store.initThread();
        for (int i = 0; i < 100; ++i)
            store.setSelectedName("com.example.game", QString("K%1").arg(i));
    }
    QVERIFY(readFile(KeybroadManage::filePath()).contains("\"K99\""));
}

void TestKeybroadManage::notAChoiceTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"a\": ");
    QTest::newRow("an array") << QByteArray("[\"a\", \"b\"]");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\xff\x10", 3);
    // This is valid JSON with the key "a", so only its size can be the reason to reject it.
    QTest::newRow("two megabytes") << "{\"a\": \"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
}

void TestKeybroadManage::notAChoiceTable()
{
    QFETCH(QByteArray, content);
    QVERIFY(TestSupport::writeFile(KeybroadManage::filePath(), content));
    KeybroadManage store;
    store.initThread();
    // Several rows hold "a" as a key or an array element, so a partly accepted file would show up
    // here.
    QVERIFY(!store.contains("a"));
    // The next save writes a good table over it.
    store.setSelectedName("com.example.game", "K1");
    store.flush();
    QCOMPARE(readFile(KeybroadManage::filePath()), QByteArray("{\n    \"com.example.game\": \"K1\"\n}\n"));
}

void TestKeybroadManage::factoryMakesTheStore()
{
    // The factory is shared static state: create() gives null until installKeyMapping() has set
    // one, so this check must come first.
    QVERIFY(!KeyMapChoiceStore::create());
    installKeyMapping();
    std::unique_ptr<KeyMapChoiceStore> store = KeyMapChoiceStore::create();
    QVERIFY(dynamic_cast<KeybroadManage*>(store.get()));
    // Clears the factory again so that it does not outlive this test.
    KeyMapChoiceStore::setFactory(nullptr);
}

QTEST_GUILESS_MAIN(TestKeybroadManage)
#include "tst_keybroadmanage.moc"
