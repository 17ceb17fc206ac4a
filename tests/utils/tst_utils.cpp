// The rules and conversions of the utility object: quality limits on low-end
// and strong PCs, per-game image adjustments, language choice, tables, text
// helpers and the command runner.

#include "LinuxCpuInfo.h"
#include "SettingConfig.h"
#include "Utils.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Installs a probe that reports a fixed pair, cores first and logical processors second. Both
// numbers are captured by value, so the probe stays usable after this function returns. It also
// stays in place across rows and tests until another call replaces it, because cleanup() does not
// touch it.
void setCpus(int cores, int logical)
{
    Utils::setCpuCountProbe([cores, logical] { return qMakePair(cores, logical); });
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot with a _data twin runs once
// for each row of that twin. The tests share what Utils and SettingConfig hold, so a test sets
// what it depends on first and cleanup() puts part of it back.
class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void lowEnd_data();
    void lowEnd();
    void qualityLimits_data();
    void qualityLimits();
    void videoContentOff_data();
    void videoContentOff();
    void imageAdjustments_data();
    void imageAdjustments();
    void formatDuration_data();
    void formatDuration();
    void bytesToHex();
    void hexToBytes_data();
    void hexToBytes();
    void language_data();
    void language();
    void languageUnderCLocale();
    void commandOutput_data();
    void commandOutput();
    void runCommandHasNoShell();
    void windowSizeTables();
    void presetNames_data();
    void presetNames();
    void systemCpuCounts();
};

// Runs once before the first test, so the name is set before a test here asks for Utils or
// SettingConfig.
void TestUtils::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
}

// Runs after each test function and also after each data row. The CPU probe, the video content
// setting and isEnglish are not restored here, so a test that reads one of them has to set it
// itself.
void TestUtils::cleanup()
{
    SettingConfig* config = SettingConfig::getInstance();
    config->currentPackage = QString();
    config->deviceSize = QSize();
    config->isAnchorMode = false;
    config->phoneRefreshRate = 60;
    // language() makes German the default locale. Without this line languageUnderCLocale(), which
    // runs after it and expects QLocale::C, would still see German.
    QLocale::setDefault(QLocale::system());
}

void TestUtils::lowEnd_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("logical");
    QTest::addColumn<bool>("low");
    // 6 cores with 12 threads is the lowest pair in the table that counts as strong. The rows 5/12
    // and 6/11 each miss only one of the two limits, so falling short in either is enough to be
    // low-end.
    QTest::newRow("6/12 is enough") << 6 << 12 << false;
    QTest::newRow("8/16") << 8 << 16 << false;
    QTest::newRow("5 cores") << 5 << 12 << true;
    QTest::newRow("11 threads") << 6 << 11 << true;
    QTest::newRow("4/8") << 4 << 8 << true;
    // Counts of zero must give the careful answer, low-end, and not pass as an unknown strong PC.
    QTest::newRow("failed measurement") << 0 << 0 << true;
}

void TestUtils::lowEnd()
{
    QFETCH(int, cores);
    QFETCH(int, logical);
    QFETCH(bool, low);
    setCpus(cores, logical);
    // Each row installs a new probe, so the fields have to follow the current probe and not keep
    // the counts of the first row.
    QCOMPARE(Utils::getInstance()->cpuCores, cores);
    QCOMPARE(Utils::getInstance()->cpuLogicalProcessors, logical);
    QCOMPARE(Utils::getInstance()->isLowComputer(), low);
}

// The bit rates are multiples of 1024 * 1024: 10485760 is 10 times that, 12582912 is 12 times,
// 16777216 is 16 times and 20971520 is 20 times.
void TestUtils::qualityLimits_data()
{
    QTest::addColumn<bool>("low");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<int>("maxFps");
    QTest::addColumn<int>("maxSize");
    // Strong PC: phone refresh rate 90, phone screen 1080 x 2400.
    QTest::newRow("strong 0") << false << 0 << 10485760 << 90 << 640;
    QTest::newRow("strong 1") << false << 1 << 16777216 << 60 << 1600;
    QTest::newRow("strong 2") << false << 2 << 16777216 << 90 << 1920;
    // 120 is above the phone's 90, so this index is not held down to the phone's refresh rate.
    QTest::newRow("strong 3") << false << 3 << 16777216 << 120 << 1280;
    QTest::newRow("strong 4") << false << 4 << 20971520 << 60 << 1920;
    // 2400 is the longer side of the 1080 x 2400 phone screen, not a fixed limit; qualityLimits()
    // asks again with no screen size known.
    QTest::newRow("strong 5") << false << 5 << 16777216 << 60 << 2400;
    // The indexes 7, 9 and -1 share one result, 16777216 with 60 fps and 1920 pixels, so a
    // negative index has to be accepted as well.
    QTest::newRow("strong 7") << false << 7 << 16777216 << 60 << 1920;
    QTest::newRow("strong 9") << false << 9 << 16777216 << 60 << 1920;
    QTest::newRow("strong -1") << false << -1 << 16777216 << 60 << 1920;
    // Low-end PC: 30 fps and 1600 pixels everywhere, even where smaller.
    QTest::newRow("low 0") << true << 0 << 10485760 << 30 << 1600;
    // On a low-end PC the bit rate drops one step for these indexes: 1, 3 and 5 go from 16777216
    // to 12582912, and 4 goes from 20971520 to 16777216. Index 0 keeps its 10485760.
    QTest::newRow("low 1") << true << 1 << 12582912 << 30 << 1600;
    QTest::newRow("low 3") << true << 3 << 12582912 << 30 << 1600;
    QTest::newRow("low 4") << true << 4 << 16777216 << 30 << 1600;
    QTest::newRow("low 5") << true << 5 << 12582912 << 30 << 1600;
}

// Fixes the PC class and the phone's data first, since the three limits are worked out from both,
// then takes the phone's data away and asks again.
void TestUtils::qualityLimits()
{
    QFETCH(bool, low);
    QFETCH(int, index);
    QFETCH(int, bitRate);
    QFETCH(int, maxFps);
    QFETCH(int, maxSize);
    if (low)
        setCpus(4, 8);
    else
        setCpus(8, 16);
    SettingConfig* config = SettingConfig::getInstance();
    config->setPhoneRefreshRate(90);
    config->deviceSize = QSize(1080, 2400);
    Utils* utils = Utils::getInstance();
    QCOMPARE(utils->getBitRate(index), bitRate);
    QCOMPARE(utils->getMaxFps(index), maxFps);
    QCOMPARE(utils->getMaxSize(index), maxSize);

    // Before the phone has reported anything.
    config->deviceSize = QSize();
    config->phoneRefreshRate = 60;
    // A default QSize is -1 x -1, so the longer side that index 5 returns becomes -1.
    if (!low && index == 5)
        QCOMPARE(utils->getMaxSize(5), -1);
    // Index 0 gave 90 above and gives 60 now, which shows that it follows the phone's refresh
    // rate.
    if (!low && index == 0)
        QCOMPARE(utils->getMaxFps(0), 60);
}

// The four rows cover every combination: the content is off when the PC is low-end or when the
// setting is off, so the setting only matters on a strong PC.
void TestUtils::videoContentOff_data()
{
    QTest::addColumn<bool>("low");
    QTest::addColumn<bool>("videoContent");
    QTest::addColumn<bool>("off");
    QTest::newRow("low, content on") << true << true << true;
    QTest::newRow("low, content off") << true << false << true;
    QTest::newRow("strong, content on") << false << true << false;
    QTest::newRow("strong, content off") << false << false << true;
}

void TestUtils::videoContentOff()
{
    QFETCH(bool, low);
    QFETCH(bool, videoContent);
    QFETCH(bool, off);
    // 4/8 and 8/16 lie clearly on either side of the 6/12 limit that lowEnd() checks.
    setCpus(low ? 4 : 8, low ? 8 : 16);
    SettingConfig::getInstance()->setVideoContent(videoContent);
    QCOMPARE(Utils::getInstance()->isVideoContentOff(), off);
}

// "current" goes into SettingConfig and "package" is passed as the argument, so a row can make
// them differ. The f suffixes are needed: QtTest checks each value against its column's type, and
// a double does not fit a float column.
void TestUtils::imageAdjustments_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<float>("brightness");
    QTest::addColumn<float>("exposure");
    QTest::addColumn<float>("contrast");
    QTest::addColumn<float>("saturation");
    QTest::addColumn<float>("sharpness");
    // Stored defaults: brightness 0, exposure 0, contrast 0.08, saturation 0,
    // sharpness 0.1; the phone's screen is 1080 x 2400. The sums are float sums.
    const QSize landscape(2400, 1080), portrait(1080, 2400);
    // The current package is empty here, so the brightness and exposure offsets can only come from
    // the argument.
    QTest::newRow("speedmobile") << "" << false << "com.tencent.tmgp.speedmobile" << portrait
                                 << 0.0f + (-0.05f) << 0.0f + 0.05f << 0.08f << 0.0f << 0.1f;
    QTest::newRow("cf") << "" << false << "com.tencent.tmgp.cf" << portrait << 0.0f + (-0.015f)
                        << 0.0f + 0.01f << 0.08f << 0.0f << 0.1f;
    // A landscape frame raises contrast and saturation by 0.02 and sharpness by 0.25. The next row
    // has the same package with a portrait frame and stays at the stored defaults.
    QTest::newRow("pubg landscape") << "com.tencent.ig" << false << "com.tencent.ig" << landscape << 0.0f << 0.0f
                                    << 0.08f + 0.02f << 0.0f + 0.02f << 0.1f + 0.25f;
    QTest::newRow("pubg portrait") << "com.tencent.ig" << false << "com.tencent.ig" << portrait << 0.0f << 0.0f
                                   << 0.08f << 0.0f << 0.1f;
    // Anchor mode brings the sharpness offset even in portrait, but leaves contrast and saturation
    // at their defaults.
    QTest::newRow("pubg anchor portrait") << "com.vng.pubgmobile" << true << "com.vng.pubgmobile" << portrait
                                          << 0.0f << 0.0f << 0.08f << 0.0f << 0.1f + 0.25f;
    // A game outside the PUBG group gets only sharpness, and more of it: 0.35 where PUBG gets
    // 0.25.
    QTest::newRow("other game landscape") << "com.tencent.tmgp.sgame" << false << "com.tencent.tmgp.sgame"
                                          << landscape << 0.0f << 0.0f << 0.08f << 0.0f << 0.1f + 0.35f;
    // 640 x 360 does not match the phone's screen, so the offset here comes from anchor mode and
    // not from the frame size.
    QTest::newRow("anchor, any size") << "com.tencent.tmgp.sgame" << true << "com.tencent.tmgp.sgame"
                                      << QSize(640, 360) << 0.0f << 0.0f << 0.08f << 0.0f << 0.1f + 0.35f;
    // The PUBG test reads the current package, not the argument.
    QTest::newRow("pubg argument, other current") << "com.other" << false << "com.tencent.ig" << landscape
                                                  << 0.0f << 0.0f << 0.08f << 0.0f << 0.1f + 0.35f;
    // The trailing blank makes this a different name. It must be compared whole, so the row gets
    // the 0.35 of other games.
    QTest::newRow("near miss of a pubg name") << "com.tencent.ig " << false << "" << landscape << 0.0f << 0.0f
                                              << 0.08f << 0.0f << 0.1f + 0.35f;
}

void TestUtils::imageAdjustments()
{
    QFETCH(QString, current);
    QFETCH(bool, anchor);
    QFETCH(QString, package);
    QFETCH(QSize, frame);
    QFETCH(float, brightness);
    QFETCH(float, exposure);
    QFETCH(float, contrast);
    QFETCH(float, saturation);
    QFETCH(float, sharpness);
    SettingConfig* config = SettingConfig::getInstance();
    config->currentPackage = current;
    config->isAnchorMode = anchor;
    // The landscape rows use exactly this size turned on its side. It is set for each row because
    // cleanup() empties it.
    config->deviceSize = QSize(1080, 2400);
    Utils* utils = Utils::getInstance();
    QCOMPARE(utils->getBrightness(package), brightness);
    QCOMPARE(utils->getExposure(package), exposure);
    QCOMPARE(utils->getContrast(package, frame.width(), frame.height()), contrast);
    QCOMPARE(utils->getSaturation(package, frame.width(), frame.height()), saturation);
    QCOMPARE(utils->getSharpness(package, frame.width(), frame.height()), sharpness);
}

// Parts that are zero are left out, and each part except the days brings its own leading blank, so
// a text without days starts with one. 3723004 is 3600000 + 120000 + 3000 + 4, which gives " 1h 2m
// 3s 4ms".
void TestUtils::formatDuration_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("h m s ms") << 3723004 << " 1h 2m 3s 4ms";
    QTest::newRow("with days") << 90061001 << "1d 1h 1m 1s 1ms";
    QTest::newRow("two minutes") << 120000 << " 2m";
    QTest::newRow("m s ms") << 65432 << " 1m 5s 432ms";
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("one day") << 86400000 << "1d";
    // A negative duration gives the empty text, the same as zero.
    QTest::newRow("negative") << -5 << "";
}

void TestUtils::formatDuration()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(Utils::formatDuration(ms), text);
}

void TestUtils::bytesToHex()
{
    QCOMPARE(Utils::ByteArrayToHexString(QByteArray::fromHex("0aff")), QStringLiteral("0aff"));
    // The length 4 is needed because the data starts with a zero byte, where a plain C string
    // would end. 0x80 is negative as a signed char and must still come out as two digits.
    QCOMPARE(Utils::ByteArrayToHexString(QByteArray("\x00\x01\x7f\x80", 4)), QStringLiteral("00017f80"));
    QCOMPARE(Utils::ByteArrayToHexString(QByteArray()), QString());
}

// The function both returns bytes and rewrites the text it is given, so each row holds the two
// results. The text is cut into pieces of two characters, which come back separated by blanks.
void TestUtils::hexToBytes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("after");
    QTest::newRow("blanks around") << " 0aff " << QByteArray::fromHex("0aff") << "0a ff";
    // The last piece is the single digit c, read as 0c in the bytes but left as "c" in the text.
    QTest::newRow("odd length") << "abc" << QByteArray::fromHex("ab0c") << "ab c";
    QTest::newRow("not hex") << "zz" << QByteArray() << "zz";
    // A piece that is not hex adds no byte, yet it stays visible in the text.
    QTest::newRow("bad piece skipped") << "01zz02" << QByteArray::fromHex("0102") << "01 zz 02";
    QTest::newRow("upper case") << "DEADBEEF" << QByteArray::fromHex("deadbeef") << "DE AD BE EF";
    QTest::newRow("one digit") << "7" << QByteArray::fromHex("07") << "7";
    QTest::newRow("empty") << "" << QByteArray() << "";
    // Only unspaced text is expected; spaced text is paired again as given.
    QTest::newRow("already spaced") << "0a ff" << QByteArray::fromHex("0a0f0f") << "0a f f";
}

void TestUtils::hexToBytes()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, after);
    // The call changes its argument, so it works on a copy; the unchanged input is needed again
    // below.
    QString text = input;
    QCOMPARE(Utils::HexStringToByteArray(text), bytes);
    QCOMPARE(text, after);
    // The way back only holds for text of whole, valid, unspaced pairs. The result is in lower
    // case, so DEADBEEF is compared as deadbeef.
    if (!input.contains(QLatin1Char(' ')) && input.size() % 2 == 0 && !input.contains(QLatin1String("z")))
        QCOMPARE(Utils::ByteArrayToHexString(bytes), input.toLower());
}

void TestUtils::language_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("isEnglish");
    // The system language of this test is German; isEnglish starts at 7 so an
    // untouched flag shows.
    QTest::newRow("en") << QStringList{"en"} << QStringList() << int(QLocale::English) << 1;
    QTest::newRow("cn") << QStringList{"cn"} << QStringList() << int(QLocale::Chinese) << 0;
    // Two markers cancel each other: the system language is used and the flag is left alone.
    QTest::newRow("both") << QStringList{"en", "cn"} << QStringList() << int(QLocale::German) << 7;
    QTest::newRow("folder named en") << QStringList() << QStringList{"en"} << int(QLocale::German) << 7;
    // Only files count as markers. If the folder "cn" counted too, this row would end like "both".
    QTest::newRow("en beside a folder") << QStringList{"en"} << QStringList{"cn"} << int(QLocale::English) << 1;
    QTest::newRow("other name") << QStringList{"fr"} << QStringList() << int(QLocale::German) << 7;
    QTest::newRow("empty folder") << QStringList() << QStringList() << int(QLocale::German) << 7;
    // "-" is not a folder name but tells language() to leave out "local" altogether, unlike the
    // row above, where it exists and is empty.
    QTest::newRow("no folder") << QStringList() << QStringList{"-"} << int(QLocale::German) << 7;
}

void TestUtils::language()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(int, language);
    QFETCH(int, isEnglish);
    // Has to come before the query, because German is the answer wherever no single marker
    // decides.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir appDir;
    if (folders != QStringList{"-"}) {
        QVERIFY(QDir(appDir.path()).mkpath("local"));
        for (const QString& f : files)
            QVERIFY(TestSupport::writeFile(appDir.filePath("local/" + f), "x"));
        for (const QString& d : folders)
            QVERIFY(QDir(appDir.path()).mkpath("local/" + d));
    }
    SettingConfig::getInstance()->isEnglish = 7;
    QCOMPARE(Utils::getInstance()->getUiLanguageIn(appDir.path()), language);
    QCOMPARE(SettingConfig::getInstance()->isEnglish.load(), isEnglish);
}

void TestUtils::languageUnderCLocale()
{
    // This test runs with LANG=C: without a marker the system language is
    // QLocale::C, which is not Chinese, so start-up loads no translation.
    QTemporaryDir appDir;
    QCOMPARE(Utils::getInstance()->getUiLanguageIn(appDir.path()), int(QLocale::C));
    QVERIFY(QDir(appDir.path()).mkpath("local"));
    // The marker is empty here and holds "x" in language(), so its presence decides and not its
    // content. The second query on the same folder must notice the new file.
    QVERIFY(TestSupport::writeFile(appDir.filePath("local/cn"), ""));
    QCOMPARE(Utils::getInstance()->getUiLanguageIn(appDir.path()), int(QLocale::Chinese));
}

// The last word of the command is the header to remove. Line ends vanish without leaving a blank,
// while blanks already in the output are kept, with runs of them reduced to one.
void TestUtils::commandOutput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<int>("number");
    QTest::newRow("one value") << "wmic cpu get NumberOfCores" << "NumberOfCores\r\r\n6\r\r\n\r\r\n" << "6" << 6;
    QTest::newRow("two values") << "wmic cpu get NumberOfCores" << "NumberOfCores\r\r\n8\r\r\n8\r\r\n" << "88"
                                << 88;
    // The blanks before the line ends keep the two values apart, and "8 8" is not a number, so
    // toInt() gives 0.
    QTest::newRow("two values, blanks") << "wmic cpu get NumberOfLogicalProcessors"
                                        << "NumberOfLogicalProcessors  \r\r\n8  \r\r\n8  \r\r\n" << "8 8" << 0;
    // The header is removed wherever it occurs and in any case: both "NAME" and "name" go, and ":
    // a b" is left.
    QTest::newRow("header any case") << "x get Name" << "NAME\nname: a  b\n" << ": a b" << 0;
    // After the trailing blank the last word is empty, so there is no header to remove.
    QTest::newRow("trailing blank keeps all") << "x get " << "get it\n" << "get it" << 0;
}

void TestUtils::commandOutput()
{
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QString, cleaned);
    QFETCH(int, number);
    const QString text = Utils::cleanCommandOutput(command, output);
    QCOMPARE(text, cleaned);
    QCOMPARE(text.toInt(), number);
}

void TestUtils::runCommandHasNoShell()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("marker");
    // With a shell this would create the marker; here it is echo's argument.
    const QString out = Utils::getInstance()->runCommand("echo hello; touch " + marker + " done");
    // echo prints "done" too, but as the last word of the command it is removed from the output
    // like a header.
    QCOMPARE(out, "hello; touch " + marker);
    QVERIFY(!QFile::exists(marker));
    // The quotes keep the format together as one argument, and printf itself turns \r and \n into
    // line ends. The extra x is there to be the last word, so nothing of the expected text is
    // removed.
    QCOMPARE(Utils::getInstance()->runCommand(QStringLiteral("printf \"a\\r\\nb  c\\n\" x")), QStringLiteral("ab c"));
    // A program that cannot be started and an empty command both give an empty text.
    QCOMPARE(Utils::getInstance()->runCommand(QStringLiteral("/nonexistent/program arg")), QString());
    QCOMPARE(Utils::getInstance()->runCommand(QString()), QString());
}

void TestUtils::windowSizeTables()
{
    // The result is not used; the call makes sure the instance exists before the tables are read.
    Utils::getInstance();
    struct Row
    {
        const char* part;
        QSize portrait, landscape;
    };
    const Row rows[] = {
        {"actionButton", {206, 48}, {206, 48}},   {"windowIcon", {180, 48}, {260, 48}},
        {"menuFrame", {438, 48}, {1680, 48}},     {"mainFrame", {438, 924}, {1680, 753}},
        {"stateLayout", {438, 48}, {1680, 48}},   {"aodSettingLayout", {72, 48}, {90, 48}},
        {"navigationButton", {144, 48}, {144, 48}}, {"settingLayout", {72, 48}, {144, 48}},
        {"recordingContent", QSize(), {100, 48}}, {"mainWindow", {438, 1020}, {1680, 850}},
    };
    // value() returns a default QSize for a missing key, so the recordingContent row passes
    // although the portrait table has no such entry. The checks after the loop tell a missing
    // entry from a stored one.
    for (const Row& row : rows) {
        QCOMPARE(gWindowSizeMapVertical.value(row.part), row.portrait);
        QCOMPARE(gWindowSizeMapHorizontal.value(row.part), row.landscape);
    }
    // The sizes catch an extra entry, which the loop alone would not notice.
    QCOMPARE(gWindowSizeMapVertical.size(), 9);
    QCOMPARE(gWindowSizeMapHorizontal.size(), 10);
    QVERIFY(!gWindowSizeMapVertical.contains("recordingContent"));
    QCOMPARE(gWindowSizeMapVertical.value("recordingContent"), QSize(-1, -1));
}

// Only the part after the underscore is translated, and the English name starts with a blank,
// which belongs to the expected value.
void TestUtils::presetNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("english");
    const char* const rows[][2] = {
        {"使命召唤_预置", " 使命召唤_preset"},     {"绝地求生_超广角", " 绝地求生_Ultra wide"},
        {"绝地求生_预置", " 绝地求生_preset"},     {"穿越火线_预置", " 穿越火线_preset"},
        {"和平精英_预置", " 和平精英_preset"},     {"和平精英_超广角", " 和平精英_Ultra wide"},
        {"王者荣耀_预置", " 王者荣耀_preset"},     {"QQ飞车_预置", " QQ飞车_preset"},
        {"跑跑卡丁车_预置", " 跑跑卡丁车_preset"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
}

void TestUtils::presetNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, english);
    const QMap<QString, QString> map = Utils::getInstance()->getPresetNameMap();
    // With nine distinct rows, each found in the map, a size of nine means that it holds nothing
    // else.
    QCOMPARE(map.size(), 9);
    QVERIFY(map.contains(stored));
    QCOMPARE(map.value(stored), english);
    // A second call must give the same map, so the calls may not add to or alter a shared one.
    QCOMPARE(Utils::getInstance()->getPresetNameMap(), map);
}

void TestUtils::systemCpuCounts()
{
    // Without a probe, the counts are those of this machine.
    Utils::setCpuCountProbe({});
    const QPair<int, int> counts = Utils::getInstance()->getCpuCoreCount();
    // sysconf counts the processors that are online, an independent source for the logical count.
    // The core count has none here, so it is only held between 1 and the logical count.
    QCOMPARE(counts.second, int(sysconf(_SC_NPROCESSORS_ONLN)));
    QVERIFY(counts.first >= 1);
    QVERIFY(counts.first <= counts.second);
    QCOMPARE(Utils::getInstance()->cpuCores, counts.first);
}

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
