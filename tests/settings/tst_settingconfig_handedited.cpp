// Settings files edited by hand (or by an older version) before the program
// starts: values are read with the getters' conversions.
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QtTest>

class TestSettingConfigHandEdited : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void handTyped_data();
    void handTyped();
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

QTEST_GUILESS_MAIN(TestSettingConfigHandEdited)
#include "tst_settingconfig_handedited.moc"
