// The phone's capability report: protocol check texts, the model, and the
// capability flags it sets.
#include "FeatureCheck.h"
#include "SettingConfig.h"
#include "Utils.h"

#include <QtTest>

// Feeds capability reports to FeatureCheck::analysisMessage() and watches both its callbacks and
// what it leaves in the SettingConfig and Utils singletons. The data functions supply the rows for
// the test of the same name. The singletons outlive each test and nothing resets them between
// rows, so a test that reads a flag or the model must first put it into a known state.
class TestFeatureCheck : public QObject
{
    Q_OBJECT
private slots:
    void protocolCheck_data();
    void protocolCheck();
    void flags_data();
    void flags();
    void notJsonChangesNothing();
    void emptyObjectKeepsModelAndLimit();
};

void TestFeatureCheck::protocolCheck_data()
{
    // "results" lists the texts expected from the first callback, in order. "missing" is how often
    // the second callback must fire.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("missing");

    // A result text has three parts: the protocol field, true or false, and the relation of the
    // reported value to the expected one. Here 1 meets 1, giving "minor:true:=".
    QTest::newRow("equal") << R"({"majorProtocol":"1","minorProtocol":"1"})" << QStringList{"minor:true:="} << 0;
    QTest::newRow("major only") << R"({"majorProtocol":"1"})" << QStringList{} << 0;
    // A key that is present but empty, or holds a number instead of a string, counts as missing
    // and ends the check: the valid minor here yields no result.
    QTest::newRow("empty major") << R"({"majorProtocol":"","minorProtocol":"1"})" << QStringList{} << 1;
    QTest::newRow("number major") << R"({"majorProtocol":1})" << QStringList{} << 1;
    QTest::newRow("empty minor") << R"({"majorProtocol":"1","minorProtocol":""})" << QStringList{} << 1;
    QTest::newRow("number minor") << R"({"majorProtocol":"1","minorProtocol":1})" << QStringList{} << 1;
    // An absent key is not the same as an empty one: neither callback fires.
    QTest::newRow("no protocol") << R"({})" << QStringList{} << 0;
    QTest::newRow("TV304A major greater")
        << R"({"buildDeviceName":"TV304A","majorProtocol":"2"})" << QStringList{"major:false:>"} << 0;
    QTest::newRow("TV304A major smaller")
        << R"({"buildDeviceName":"TV304A","majorProtocol":"0"})" << QStringList{"major:false:<"} << 0;
    // Text that is no number is reported as smaller, just like "0" in the row above.
    QTest::newRow("TV304A major not a number")
        << R"({"buildDeviceName":"TV304A","majorProtocol":"x"})" << QStringList{"major:false:<"} << 0;
    // For a model outside the TV30x names a differing major is passed over in silence, and the
    // minor is not looked at either, although 5 differs from 1.
    QTest::newRow("other model major differs")
        << R"({"buildDeviceName":"X1","majorProtocol":"2","minorProtocol":"5"})" << QStringList{} << 0;
    // A report without a model keeps the stored one, as emptyObjectKeepsModelAndLimit() shows, so
    // this row runs with the X1 left by the row before. Mind this when reordering rows.
    QTest::newRow("no model major differs") << R"({"majorProtocol":"2"})" << QStringList{} << 0;
    QTest::newRow("TV301A minor greater")
        << R"({"buildDeviceName":"TV301A","majorProtocol":"1","minorProtocol":"2"})" << QStringList{"minor:false:>"} << 0;
    // "01" differs from "1" as text, yet as a number it is not greater, and the expected result is
    // "<". A purely numeric comparison would call the two equal.
    QTest::newRow("TV301A minor 01")
        << R"({"buildDeviceName":"TV301A","majorProtocol":"1","minorProtocol":"01"})" << QStringList{"minor:false:<"} << 0;
    QTest::newRow("TV302A minor equal")
        << R"({"buildDeviceName":"TV302A","majorProtocol":"1","minorProtocol":"1"})" << QStringList{"minor:true:="} << 0;
    // For other models a differing minor still gives the text for a match, "minor:true:=",
    // although 2 is not 1.
    QTest::newRow("other model minor differs")
        << R"({"buildDeviceName":"X1","majorProtocol":"1","minorProtocol":"2"})" << QStringList{"minor:true:="} << 0;
    QTest::newRow("model case matters")
        << R"({"buildDeviceName":"tv303a","majorProtocol":"1","minorProtocol":"2"})" << QStringList{"minor:true:="} << 0;
}

void TestFeatureCheck::protocolCheck()
{
    QFETCH(QString, json);
    QFETCH(QStringList, results);
    QFETCH(int, missing);
    QStringList gotResults;
    QStringList gotMissing;
    FeatureCheck check;
    // The lambdas write to locals by reference and the lists are compared straight after the call,
    // so the callbacks have to run before analysisMessage() returns.
    check.analysisMessage(json, [&](const QString& t) { gotResults << t; },
                          [&](const QString& t) { gotMissing << t; });
    QCOMPARE(gotResults, results);
    QCOMPARE(gotMissing.size(), missing);
    for (const QString& t : gotMissing)
        QVERIFY(t.isEmpty());
}

void TestFeatureCheck::flags_data()
{
    // "present" names the one JSON key whose flag must end up true. Empty means that all the
    // presence flags must end up false.
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<QString>("present");

    // limit60 goes by value: only the string "1" turns the limit on, while the number 1 turns it
    // off.
    QTest::newRow("limit60 string 1") << R"({"limit60":"1"})" << true << "";
    QTest::newRow("limit60 number 1") << R"({"limit60":1})" << false << "";
    QTest::newRow("limit60 string 0") << R"({"limit60":"0"})" << false << "";
    // From here on the presence of the key decides, not its value: false, 0, null, "0", [] and {}
    // all switch the flag on.
    QTest::newRow("high fps false counts") << R"({"support_high_fps":false})" << false << "support_high_fps";
    QTest::newRow("bit and sound") << R"({"supportBitAndSounce":"x"})" << false << "supportBitAndSounce";
    QTest::newRow("dts type") << R"({"set_sound_dts_type":0})" << false << "set_sound_dts_type";
    QTest::newRow("quick mode") << R"({"support_audio_quick_mode":null})" << false << "support_audio_quick_mode";
    QTest::newRow("private") << R"({"private_mode_switch":"0"})" << false << "private_mode_switch";
    QTest::newRow("earphone") << R"({"add_earphone_dts":[]})" << false << "add_earphone_dts";
    QTest::newRow("resolution") << R"({"change_ridodez_resolution":{}})" << false << "change_ridodez_resolution";
    QTest::newRow("external") << R"({"support_dts_external_effect":"1"})" << false << "support_dts_external_effect";
}

void TestFeatureCheck::flags()
{
    QFETCH(QString, json);
    QFETCH(bool, limit);
    QFETCH(QString, present);
    SettingConfig* cfg = SettingConfig::getInstance();
    // Start from the opposite state, so every flag must really be written.
    cfg->isSupportFpsLimitFeature = !limit;
    // These flags start as true because a report without their key must set them to false.
    cfg->isSupportBitAndSound = true;
    cfg->isSupportSoundDtsType = true;
    cfg->isSupportAudioQuickMode = true;
    cfg->isSupportPrivateMode = true;
    cfg->isSupportEarphoneDts = true;
    cfg->isSupportChangeResolution = true;
    cfg->isSupportDtsExternalEffect = true;
    cfg->isSupportHighFps = true;
    // Without limit60 the old value must survive. Such rows carry limit = false, so the flag
    // starts as true and is expected to stay true.
    const bool hasLimitKey = json.contains("limit60");

    FeatureCheck check;
    check.analysisMessage(json, [](const QString&) {}, [](const QString&) {});

    if (hasLimitKey)
        QCOMPARE(bool(cfg->isSupportFpsLimitFeature), limit);
    else
        QCOMPARE(bool(cfg->isSupportFpsLimitFeature), !limit);
    QCOMPARE(bool(cfg->isSupportBitAndSound), present == "supportBitAndSounce");
    QCOMPARE(bool(cfg->isSupportSoundDtsType), present == "set_sound_dts_type");
    QCOMPARE(bool(cfg->isSupportAudioQuickMode), present == "support_audio_quick_mode");
    QCOMPARE(bool(cfg->isSupportPrivateMode), present == "private_mode_switch");
    QCOMPARE(bool(cfg->isSupportEarphoneDts), present == "add_earphone_dts");
    QCOMPARE(bool(cfg->isSupportChangeResolution), present == "change_ridodez_resolution");
    QCOMPARE(bool(cfg->isSupportDtsExternalEffect), present == "support_dts_external_effect");
    QCOMPARE(bool(cfg->isSupportHighFps), present == "support_high_fps");
}

void TestFeatureCheck::notJsonChangesNothing()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isSupportHighFps = true;
    cfg->isSupportFpsLimitFeature = true;
    Utils::getInstance()->buildDeviceName = "KEEP";
    int calls = 0;
    QString text = "not json";
    // The pattern allows a leading quote because QDebug prints a QString in quotes. The
    // expectation must be set before the call, and the test fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\"?FeatureCheck analysisMessage json error: "));
    FeatureCheck check;
    check.analysisMessage(text, [&](const QString&) { ++calls; }, [&](const QString&) { ++calls; });
    QCOMPARE(calls, 0);
    QVERIFY(cfg->isSupportHighFps);
    QVERIFY(cfg->isSupportFpsLimitFeature);
    QCOMPARE(Utils::getInstance()->buildDeviceName, QString("KEEP"));
}

void TestFeatureCheck::emptyObjectKeepsModelAndLimit()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isSupportFpsLimitFeature = true;
    cfg->isSupportHighFps = true;
    Utils::getInstance()->buildDeviceName = "KEEP";
    QString text = "{}";
    FeatureCheck check;
    check.analysisMessage(text, [](const QString&) {}, [](const QString&) {});
    QVERIFY(cfg->isSupportFpsLimitFeature);
    // The same empty object treats the two flags differently: the limit keeps its value, while the
    // high fps flag is cleared because its key is absent.
    QVERIFY(!cfg->isSupportHighFps);
    QCOMPARE(Utils::getInstance()->buildDeviceName, QString("KEEP"));

    QString named = R"({"buildDeviceName":"TV301A"})";
    check.analysisMessage(named, [](const QString&) {}, [](const QString&) {});
    QCOMPARE(Utils::getInstance()->buildDeviceName, QString("TV301A"));
    // A name that is not a string clears the stored model.
    QString number = R"({"buildDeviceName":5})";
    check.analysisMessage(number, [](const QString&) {}, [](const QString&) {});
    // QString() equals any empty string, so this passes for a null as well as an empty model.
    QCOMPARE(Utils::getInstance()->buildDeviceName, QString());
}

// Runs on a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(TestFeatureCheck)
#include "tst_featurecheck.moc"
