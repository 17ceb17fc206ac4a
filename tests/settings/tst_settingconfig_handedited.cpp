// Settings files edited by hand (or by an older version) before the program
// starts: values are read with the getters' conversions.
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QSettings>
#include <QtTest>

class TestSettingConfigHandEdited : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void handTyped_data();
    void handTyped();
    void damagedFileIsSetAside();
    void damagedFileAtStart();
};

void TestSettingConfigHandEdited::initTestCase()
{
    QCoreApplication::setApplicationName("SolvaneStudio");
    const QString dir = SettingConfig::getConfigDir();
    QVERIFY(TestSupport::writeFile(dir + "/userdata.ini",
                                   "[common]\n"
                                   "Constrast=0.3\n"
                                   "audio_source=abc\n"
                                   "HueAdjust=90\n"
                                   "record_logo=false\n"
                                   "VideoContent=1\n"
                                   "BitRateIndex=7\n"
                                   "RecordPath=/data/\xe5\xbd\x95\n"
                                   "[other]\n"
                                   "BitRateIndex=1\n"));
    QVERIFY(TestSupport::writeFile(dir + "/config.ini",
                                   "[common]\nmipmap=true\nLogLevel=debug\nAdbPath=/opt/qdb\n"));
}

void TestSettingConfigHandEdited::handTyped_data()
{
    QTest::addColumn<QVariant>("got");
    QTest::addColumn<QVariant>("expected");
    SettingConfig* c = SettingConfig::getInstance();
    QTest::newRow("decimal float") << QVariant(c->getContrast()) << QVariant(0.3f);
    QTest::newRow("int from text") << QVariant(c->getAudioSource()) << QVariant(0);
    QTest::newRow("float from int") << QVariant(c->getHueAdjust()) << QVariant(90.0f);
    QTest::newRow("bool false") << QVariant(c->getRecordLogo()) << QVariant(false);
    QTest::newRow("bool from 1") << QVariant(c->getVideoContent()) << QVariant(true);
    QTest::newRow("only group common") << QVariant(c->getBitRateIndex()) << QVariant(7);
    QTest::newRow("utf-8 text") << QVariant(c->getRecordPath()) << QVariant(QString::fromUtf8("/data/录"));
    QTest::newRow("int from bool text") << QVariant(c->getMipmap()) << QVariant(0);
    QTest::newRow("log level") << QVariant(c->getLogLevel()) << QVariant(QString("debug"));
    QTest::newRow("bridge path") << QVariant(c->getAdbPath()) << QVariant(QString("/opt/qdb"));
    QTest::newRow("absent key default") << QVariant(c->getFrameRateIndex()) << QVariant(5);
}

void TestSettingConfigHandEdited::handTyped()
{
    QFETCH(QVariant, got);
    QFETCH(QVariant, expected);
    QCOMPARE(got, expected);
}

// A damaged serialised value, from a hand edit or a broken disk: Qt's
// reader asks for more memory than there is and throws while it loads the
// whole file. The file is kept beside a new store, its settings take their
// defaults, and the program goes on storing settings.
void TestSettingConfigHandEdited::damagedFileIsSetAside()
{
    const QString dir = SettingConfig::getConfigDir();
    const QByteArray damaged = "Brightness=@Variant(\\0\\0\\0\\\xd4" "1\xdd" "witex=@Size(3 4)\n";
    QVERIFY(TestSupport::writeFile(dir + "/userdata.ini", "[common]\nBitRateIndex=7\n" + damaged));
    QVERIFY(TestSupport::writeFile(dir + "/config.ini", "[common]\nAdbPath=/opt/qdb\n" + damaged));
    SettingConfig* c = SettingConfig::getInstance();
    c->sync(); // reads both changed files
    QCOMPARE(c->getBitRateIndex(), 2);
    QCOMPARE(c->getAdbPath(), QString());
    QCOMPARE(c->getBrightness(), 0.0f);
    for (const char* name : {"/userdata.ini", "/config.ini"}) {
        QFile aside(dir + name + QStringLiteral(".bak"));
        QVERIFY2(aside.open(QIODevice::ReadOnly), name);
        QVERIFY(aside.readAll().contains("witex=@Size(3 4)"));
    }
    c->setBrightness(0.25f);
    c->sync();
    QSettings stored(dir + "/userdata.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("common/Brightness").toFloat(), 0.25f);
    QCOMPARE(c->getBrightness(), 0.25f);
}

// The same damage found when the program starts: set aside before Qt's
// reader ever sees it.
void TestSettingConfigHandEdited::damagedFileAtStart()
{
    SettingConfig::destroyInstance();
    const QString dir = SettingConfig::getConfigDir();
    QFile::remove(dir + "/userdata.ini.bak");
    const QByteArray damaged = "[common]\nBitRateIndex=7\nHueAdjust=@Variant(\\0\\0\\0\\x4d\\0\\xff\\xff)\n";
    QVERIFY(TestSupport::writeFile(dir + "/userdata.ini", damaged));
    SettingConfig* c = SettingConfig::getInstance();
    QCOMPARE(c->getBitRateIndex(), 2);
    QFile aside(dir + "/userdata.ini.bak");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), damaged);
    c->setBitRateIndex(5);
    SettingConfig::destroyInstance(); // syncs
    QCOMPARE(SettingConfig::getInstance()->getBitRateIndex(), 5);
}

QTEST_GUILESS_MAIN(TestSettingConfigHandEdited)
#include "tst_settingconfig_handedited.moc"
