/*
 * Checks the shared list of known game packages and the rule that decides whether the current
 * package is a game. One process-wide list runs through the slots in order: initTestCase requires
 * it to be empty, concurrentFirstUse has eight threads build it, and listContents compares the
 * result with names.txt. The later slots go through gameWith, which puts a package name and a flag
 * into the SettingConfig singleton, asks isGame and resets both. A slot that builds the list
 * before concurrentFirstUse would take away the first use it tests.
 */
#include "GamePackageList.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {
// names.txt: the known game packages, one per line, kept beside the test as
// an independent copy of the list.
QStringList expectedNames()
{
    const QByteArray data = TestSupport::readFile(TestSupport::sourceDir() + "/names.txt");
    QStringList names;
    // A line break at the end of the file yields an empty last piece, which would otherwise count
    // as a name.
    for (const QByteArray& line : data.split('\n'))
        if (!line.isEmpty())
            names.append(QString::fromUtf8(line));
    return names;
}

bool gameWith(const QString& package, bool flag)
{
    SettingConfig* c = SettingConfig::getInstance();
    // isGame takes no argument, so the case has to go through the singleton. Both values are reset
    // below so that one row cannot decide the next.
    c->setIsGame(flag);
    c->currentPackage = package;
    const bool game = c->isGame();
    c->setIsGame(false);
    c->currentPackage = QString();
    return game;
}
} // namespace

class TestGamePackageList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void concurrentFirstUse();
    void listContents();
    void everyKnownName_data();
    void everyKnownName();
    void rule_data();
    void rule();
};

void TestGamePackageList::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    QCOMPARE(expectedNames().size(), 444);
    QVERIFY(gamePackageList.isEmpty());
}

void TestGamePackageList::concurrentFirstUse()
{
    // Worker threads may ask before start-up built the list: exactly one
    // build, and every caller sees the finished list.
    std::atomic<int> hits{0};
    std::vector<QThread*> threads;
    for (int i = 0; i < 8; ++i)
        threads.push_back(QThread::create([&] {
            // These are the last and the first name of the list, so a thread that saw it half
            // built would miss one and not be counted.
            if (isGamePackage("com.tencent.lolm") && isGamePackage("com.miHoYo.Yuanshen"))
                ++hits;
        }));
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // A QThread must have ended before it is deleted, and the waits also make the count read
        // below final.
        QVERIFY(t->wait(30000));
        delete t;
    }
    QCOMPARE(hits.load(), 8);
    QCOMPARE(gamePackageList.size(), 444);
}

void TestGamePackageList::listContents()
{
    initGamePackageList();
    initGamePackageList(); // later calls append nothing
    const QStringList expected = expectedNames();
    QCOMPARE(gamePackageList.size(), expected.size());
    QCOMPARE(gamePackageList.first(), QString("com.miHoYo.Yuanshen"));
    QCOMPARE(gamePackageList.last(), QString("com.tencent.lolm"));
    // A set drops repeats, so 444 entries here mean that no name occurs twice.
    QCOMPARE(QSet<QString>(gamePackageList.cbegin(), gamePackageList.cend()).size(), 444);
    QCOMPARE(gamePackageList, expected);
}

void TestGamePackageList::everyKnownName_data()
{
    QTest::addColumn<QString>("package");
    for (const QString& name : expectedNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestGamePackageList::everyKnownName()
{
    QFETCH(QString, package);
    QVERIFY(gameWith(package, false));
}

void TestGamePackageList::rule_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("game");
    QTest::newRow("listed") << "com.tencent.tmgp.sgame" << false << true;
    QTest::newRow("capitals") << "COM.TENCENT.TMGP.SGAME" << false << false;
    QTest::newRow("trailing blank") << "com.tencent.tmgp.sgame " << false << false;
    QTest::newRow("leading blank") << " com.tencent.tmgp.sgame" << false << false;
    QTest::newRow("cut") << "com.tencent.tmgp" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("pubg vng not listed") << "com.vng.pubgmobile" << false << false;
    QTest::newRow("odd spelling kept") << "com.tencent.tmpg.yongyong.lztg" << false << true;
    QTest::newRow("mrzh") << "com.netease.mrzh" << false << true;
    QTest::newRow("mrzh vemko") << "com.netease.mrzh.vemko" << false << true;
    QTest::newRow("mrzh aligames") << "com.netease.mrzh.aligames" << false << true;
    // Names match whole: com.netease.mrzh and two longer forms are listed, yet neither another
    // suffix nor a shortened name counts.
    QTest::newRow("mrzh other suffix") << "com.netease.mrzh.huawei" << false << false;
    QTest::newRow("mrzh prefix") << "com.netease.mrz" << false << false;
    // A set flag decides alone, even with no package; the list matters when the flag is false.
    QTest::newRow("flag set, empty") << "" << true << true;
    QTest::newRow("flag set, unknown") << "org.example.notes" << true << true;
    QTest::newRow("unknown") << "org.example.notes" << false << false;
}

void TestGamePackageList::rule()
{
    QFETCH(QString, package);
    QFETCH(bool, flag);
    QFETCH(bool, game);
    QCOMPARE(gameWith(package, flag), game);
}

QTEST_GUILESS_MAIN(TestGamePackageList)
#include "tst_gamepackagelist.moc"
