/*
 * Checks the settings object against a configuration folder that must not exist when the run
 * begins. Getters are first read for their defaults, then setters are called, and the INI files
 * are read back as raw bytes to confirm the file, group and text of the stored values. The tests
 * share one settings object and one folder, and Qt Test runs the slots in declaration order, so
 * the default checks have to stay ahead of the first setter. Some later tests rely on values left
 * by the round trip. Log output is captured in a global list, which a test clears before counting
 * messages.
 */
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <functional>

// Lets QTest::addColumn and QFETCH carry a setter call as test data. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Grows for the whole run, so a test that checks a message count or position clears it right
// before the call under test.
QStringList gMessages;
// Handler that was active before captureHandler. Passing messages on to it keeps them in the
// normal test output instead of swallowing them.
QtMessageHandler gPrevious = nullptr;
void captureHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    gMessages.append(msg);
    if (gPrevious)
        gPrevious(type, ctx, msg);
}

// Values written through this pointer stay in place for the tests that follow, unless a test puts
// them back itself.
SettingConfig* cfg() { return SettingConfig::getInstance(); }

// Pairs a key with a deferred getter call. The getter runs when the row is tested, so building the
// table reads no setting.
struct DefaultRow {
    const char* key;
    std::function<QVariant()> get;
    // The variant's type counts as much as its value, because defaults() compares both. A float
    // default therefore needs the f suffix: 0.0 would be stored as a double and fail against a
    // float getter.
    QVariant expected;
};

// Computed at run time because the movies folder depends on the user and the platform.
QString recordDefault()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/QVX";
}

// Every stored key with the default its named getter must return on a fresh
// configuration folder.
const QVector<DefaultRow>& defaultRows()
{
    // Built once, on the first call, so the row indexes handed out by defaults_data() refer to the
    // same table in defaults(). Key spellings such as Constrast or Shaprness must match the names
    // in keyInfo(); changing one here alone makes the lookup in defaults() fail. The two version
    // getters take their fallback as an argument, so these rows expect the passed text back.
    static const QVector<DefaultRow> rows = {
        {"AdbPath", [] { return QVariant(cfg()->getAdbPath()); }, QString("")},
        {"CodecOptions", [] { return QVariant(cfg()->getCodecOptions()); }, QString("-")},
        {"DownloadUrl", [] { return QVariant(cfg()->getDownloadUrl()); },
         QString("https://www.solvanestudio.com/active/solvanestudio.html")},
        {"LogLevel", [] { return QVariant(cfg()->getLogLevel()); }, QString("info")},
        {"mipmap", [] { return QVariant(cfg()->getMipmap()); }, 0},
        {"PushFilePath", [] { return QVariant(cfg()->getPushFilePath()); }, QString("/sdcard/")},
        {"ServerPath", [] { return QVariant(cfg()->getServerPath()); },
         QString("/data/local/tmp/solvanestudio-server.jar")},
        {"ServerVersion", [] { return QVariant(cfg()->getServerVersion()); }, QString("1.15")},
        {"UseDesktopOpenGL", [] { return QVariant(cfg()->getUseDesktopOpenGL()); }, -1},
        {"anchorModeNotice", [] { return QVariant(cfg()->getAnchorModeNotice()); }, false},
        {"audio_effect", [] { return QVariant(cfg()->getAudioEffect()); }, 0},
        {"audio_source", [] { return QVariant(cfg()->getAudioSource()); }, 2},
        {"auto_connect", [] { return QVariant(cfg()->getAutoConnect()); }, false},
        {"BitRateIndex", [] { return QVariant(cfg()->getBitRateIndex()); }, 2},
        {"Brightness", [] { return QVariant(cfg()->getBrightness()); }, 0.0f},
        {"config_version", [] { return QVariant(cfg()->getConfigVersion("7")); }, QString("7")},
        {"Constrast", [] { return QVariant(cfg()->getContrast()); }, 0.08f},
        {"display_change", [] { return QVariant(cfg()->getDisplayChange()); }, 0},
        {"display_qua", [] { return QVariant(cfg()->getDisplayQuality()); }, 3},
        {"EncodeIndex", [] { return QVariant(cfg()->getEncodeIndex()); }, 0},
        {"Exposure", [] { return QVariant(cfg()->getExposure()); }, 0.0f},
        {"first_notice", [] { return QVariant(cfg()->getFirstNotice()); }, false},
        {"FPSIndex", [] { return QVariant(cfg()->getFpsIndex()); }, 1},
        {"FramelessWindow", [] { return QVariant(cfg()->getFramelessWindow()); }, false},
        {"FrameRateIndex", [] { return QVariant(cfg()->getFrameRateIndex()); }, 5},
        {"gamma_size", [] { return QVariant(cfg()->getGammaSize()); }, 0.0f},
        {"high_fps", [] { return QVariant(cfg()->getHighFps()); }, false},
        {"HueAdjust", [] { return QVariant(cfg()->getHueAdjust()); }, 180.0f},
        {"keyboard_alpha", [] { return QVariant(cfg()->getKeyboardAlpha()); }, 80.0f},
        {"MaxSizeIndex", [] { return QVariant(cfg()->getMaxSizeIndex()); }, 4},
        {"mouse_controll", [] { return QVariant(cfg()->getMouseControl()); }, 50.0f},
        {"MouseControlNeverAsk", [] { return QVariant(cfg()->getMouseControlNeverAsk()); }, false},
        {"record_logo", [] { return QVariant(cfg()->getRecordLogo()); }, true},
        {"record_notice_again", [] { return QVariant(cfg()->getRecordNoticeAgain()); }, false},
        {"RecordFormatIndex", [] { return QVariant(cfg()->getRecordFormatIndex()); }, 0},
        {"RecordPath", [] { return QVariant(cfg()->getRecordPath()); }, recordDefault()},
        {"ROTATIONIndex", [] { return QVariant(cfg()->getRotationIndex()); }, 0},
        {"Shaprness", [] { return QVariant(cfg()->getSharpness()); }, 0.1f},
        {"single_window", [] { return QVariant(cfg()->getSingleWindow()); }, false},
        {"Stauration", [] { return QVariant(cfg()->getSaturation()); }, 0.0f},
        {"tool_version", [] { return QVariant(cfg()->getToolVersion("1.5.5")); }, QString("1.5.5")},
        {"VideoContent", [] { return QVariant(cfg()->getVideoContent()); }, false},
    };
    return rows;
}

// The round trip expects mipmap and UseDesktopOpenGL in this file, and its other keys in the one
// below.
QString toolFile() { return SettingConfig::getConfigDir() + "/config.ini"; }
QString userFile() { return SettingConfig::getConfigDir() + "/userdata.ini"; }

} // namespace

// New slots need care with their position: a test that writes settings must come after defaults()
// and freshRuntimeState(), and concurrentAccessKeepsOneGroup() must follow roundTrip().
class TestSettingConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void configDir();
    void defaults_data();
    void defaults();
    void freshRuntimeState();
    void roundTrip_data();
    void roundTrip();
    void floatStoredAsFloatVariant();
    void singleWindowLogsFirst();
    void phoneRefreshRate_data();
    void phoneRefreshRate();
    void rendererResetIsOnDisk();
    void utf8OnDisk();
    void concurrentAccessKeepsOneGroup();
    void wholeValueFields();
    void runtimeAccessors();
};

void TestSettingConfig::initTestCase()
{
    // Must precede the first getConfigDir() call, because the folder path contains the application
    // name and is kept from then on.
    QCoreApplication::setApplicationName("SolvaneStudio");
    gPrevious = qInstallMessageHandler(captureHandler);
    // A folder left by an earlier run would make stored values look like defaults. When this check
    // fails, Qt Test runs none of the test functions.
    QVERIFY(!QFile::exists(SettingConfig::getConfigDir()));
}

void TestSettingConfig::configDir()
{
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/QVX/config";
    QCOMPARE(SettingConfig::getConfigDir(), expected);
    // Shows that the name set in initTestCase() really went into the path; the comparison above
    // would also pass with a different name on both sides.
    QVERIFY(expected.contains("/SolvaneStudio/QVX/config"));
    // Kept: a later change of the application name does not move the folder.
    QCoreApplication::setApplicationName("Other");
    // Computing the path afresh at this point would give a folder under Other, so equality proves
    // the first result was kept.
    QCOMPARE(SettingConfig::getConfigDir(), expected);
    QCoreApplication::setApplicationName("SolvaneStudio");
}

void TestSettingConfig::defaults_data()
{
    // The column holds an index into defaultRows(), which spares registering the row type with the
    // meta-type system.
    QTest::addColumn<int>("row");
    const auto& rows = defaultRows();
    // Catches a key added to the enum without a row here. On a mismatch the macro returns before a
    // row is created.
    QCOMPARE(rows.size(), int(SettingConfig::Key::Count));
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(rows[i].key) << i;
}

void TestSettingConfig::defaults()
{
    QFETCH(int, row);
    const DefaultRow& r = defaultRows()[row];
    const QVariant got = r.get();
    // Qt 5 converts between numeric types when it compares variants, so an int 0 would equal a
    // float 0.0f. Comparing the type first closes that gap.
    QCOMPARE(got.userType(), r.expected.userType());
    QCOMPARE(got, r.expected);
    // The table behind the getter names the same key.
    bool found = false;
    // Key values are taken to run from 0 to Count - 1, and the scan visits each of them to find
    // the row's name.
    for (int k = 0; k < int(SettingConfig::Key::Count); ++k)
        found = found || QLatin1String(SettingConfig::keyInfo(SettingConfig::Key(k)).name) == QLatin1String(r.key);
    QVERIFY(found);
    // Reading creates nothing.
    QVERIFY(!QFile::exists(toolFile()));
    // Holds because no setter has run yet and initTestCase() found no folder.
    QVERIFY(!QFile::exists(userFile()));
}

// Has to run before the tests that change these fields, such as phoneRefreshRate(),
// wholeValueFields() and runtimeAccessors().
void TestSettingConfig::freshRuntimeState()
{
    SettingConfig* c = cfg();
    // True at start.
    QVERIFY(c->isPrivacyMode && c->isRecordAudio && c->isFontEnhanceFlag && c->isCheckNetworkDelay
            && c->isRetryOnTimeout);
    // Every other flag false.
    const bool others[] = {
        c->isDebug, c->isAudioEffectChanged, c->isGameFlag, c->isAppSwitchBlockedFlag, c->isAnchorMode,
        c->isSmallMirror, c->isScreenExpanding, c->isFpsControl, c->isScreenDimOff, c->isKeyguard,
        c->isFullScreen, c->isSupportFpsLimitFeature, c->isConnect, c->isSupportBitAndSound,
        c->isSupportSoundDtsType, c->isSupportAudioQuickMode, c->isDeviceReplugged, c->isRestartPending,
        c->isRecording, c->isAudioMute, c->isSupportPrivateMode, c->isSupportEarphoneDts,
        c->isMiddleButtonUsed, c->isSupportChangeResolution, c->isSupportDtsExternalEffect,
        c->isSupportHighFps, c->isHuntingMode};
    // The array holds copies of the flags, so a flag added to the class is checked only once it is
    // listed above.
    for (bool b : others)
        QVERIFY(!b);
    QCOMPARE(c->phoneRefreshRate.load(), 60);
    // QSize(-1, -1) is what a default-constructed QSize holds, meaning that no size has been set;
    // wholeValueFields() goes back to it with QSize().
    QCOMPARE(c->deviceSize.load(), QSize(-1, -1));
    QCOMPARE(c->showSize.load(), QSize(-1, -1));
    QCOMPARE(c->displayScale.load(), 0.0f);
    QCOMPARE(c->showRatio.load(), 0.0f);
    QCOMPARE(c->isEnglish.load(), 0);
    QCOMPARE(c->audioEffectPreset.load(), 0);
    for (const auto& g : c->eqGains)
        QCOMPARE(g.load(), 0.0f);
    QCOMPARE(c->currentPackage.load(), QString());
    QCOMPARE(c->currentUsbType.load(), QString());
    QCOMPARE(c->getVideoContainerFlag(), 0);
    QVERIFY(!c->isDebugMode());
}

// Every value written here differs from the default in defaultRows(), for example audio_source 0
// against 2 and record_logo false against true. A setter that stored nothing would thus be
// noticed.
void TestSettingConfig::roundTrip_data()
{
    using K = SettingConfig::Key;
    using Set = std::function<void()>;
    QTest::addColumn<int>("key");
    QTest::addColumn<Set>("set");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("file");
    // Matched as the beginning of a line, not as the whole line. Float rows stop at the opening of
    // the variant form, and floatStoredAsFloatVariant() checks the complete bytes for one value.
    QTest::addColumn<QString>("raw");
    // raw: the value's text as it must appear in the file.
    auto row = [](const char* name, K key, Set set, QVariant written, QString file, QString raw) {
        // The key travels as an int, a type Qt already knows, and roundTrip() casts it back. The
        // setter is stored here without being called.
        QTest::newRow(name) << int(key) << set << written << file << raw;
    };
    SettingConfig* c = cfg();
    row("mipmap", K::Mipmap, [c] { c->setMipmap(1); }, 1, "config.ini", "mipmap=1");
    row("UseDesktopOpenGL", K::UseDesktopOpenGL, [c] { c->setUseDesktopOpenGL(2); }, 2, "config.ini",
        "UseDesktopOpenGL=2");
    row("anchorModeNotice", K::AnchorModeNotice, [c] { c->setAnchorModeNotice(true); }, true, "userdata.ini",
        "anchorModeNotice=true");
    row("audio_effect", K::AudioEffect, [c] { c->setAudioEffect(3); }, 3, "userdata.ini", "audio_effect=3");
    row("audio_source", K::AudioSource, [c] { c->setAudioSource(0); }, 0, "userdata.ini", "audio_source=0");
    row("auto_connect", K::AutoConnect, [c] { c->setAutoConnect(true); }, true, "userdata.ini",
        "auto_connect=true");
    row("BitRateIndex", K::BitRateIndex, [c] { c->setBitRateIndex(6); }, 6, "userdata.ini", "BitRateIndex=6");
    row("Constrast", K::Contrast, [c] { c->setContrast(0.5f); }, 0.5f, "userdata.ini", "Constrast=@Variant(");
    row("display_change", K::DisplayChange, [c] { c->setDisplayChange(2); }, 2, "userdata.ini",
        "display_change=2");
    row("display_qua", K::DisplayQuality, [c] { c->setDisplayQuality(1); }, 1, "userdata.ini", "display_qua=1");
    row("EncodeIndex", K::EncodeIndex, [c] { c->setEncodeIndex(2); }, 2, "userdata.ini", "EncodeIndex=2");
    row("Exposure", K::Exposure, [c] { c->setExposure(-0.5f); }, -0.5f, "userdata.ini", "Exposure=@Variant(");
    row("first_notice", K::FirstNotice, [c] { c->setFirstNotice(true); }, true, "userdata.ini",
        "first_notice=true");
    row("FPSIndex", K::FpsIndex, [c] { c->setFpsIndex(4); }, 4, "userdata.ini", "FPSIndex=4");
    row("FrameRateIndex", K::FrameRateIndex, [c] { c->setFrameRateIndex(3); }, 3, "userdata.ini",
        "FrameRateIndex=3");
    row("gamma_size", K::GammaSize, [c] { c->setGammaSize(1.5f); }, 1.5f, "userdata.ini", "gamma_size=@Variant(");
    row("high_fps", K::HighFps, [c] { c->setHighFps(true); }, true, "userdata.ini", "high_fps=true");
    // concurrentAccessKeepsOneGroup() expects this 90.0f to be still stored, so change both
    // together.
    row("HueAdjust", K::HueAdjust, [c] { c->setHueAdjust(90.0f); }, 90.0f, "userdata.ini", "HueAdjust=@Variant(");
    row("keyboard_alpha", K::KeyboardAlpha, [c] { c->setKeyboardAlpha(40.0f); }, 40.0f, "userdata.ini",
        "keyboard_alpha=@Variant(");
    // The 1 is also read back by concurrentAccessKeepsOneGroup().
    row("MaxSizeIndex", K::MaxSizeIndex, [c] { c->setMaxSizeIndex(1); }, 1, "userdata.ini", "MaxSizeIndex=1");
    row("mouse_controll", K::MouseControl, [c] { c->setMouseControl(12.5f); }, 12.5f, "userdata.ini",
        "mouse_controll=@Variant(");
    row("MouseControlNeverAsk", K::MouseControlNeverAsk, [c] { c->setMouseControlNeverAsk(true); }, true,
        "userdata.ini", "MouseControlNeverAsk=true");
    row("record_logo", K::RecordLogo, [c] { c->setRecordLogo(false); }, false, "userdata.ini",
        "record_logo=false");
    row("record_notice_again", K::RecordNoticeAgain, [c] { c->setRecordNoticeAgain(true); }, true,
        "userdata.ini", "record_notice_again=true");
    row("RecordFormatIndex", K::RecordFormatIndex, [c] { c->setRecordFormatIndex(2); }, 2, "userdata.ini",
        "RecordFormatIndex=2");
    row("RecordPath", K::RecordPath, [c] { c->setRecordPath("/tmp/rec"); }, QString("/tmp/rec"),
        "userdata.ini", "RecordPath=/tmp/rec");
    row("ROTATIONIndex", K::RotationIndex, [c] { c->setRotationIndex(3); }, 3, "userdata.ini",
        "ROTATIONIndex=3");
    row("Shaprness", K::Sharpness, [c] { c->setSharpness(0.75f); }, 0.75f, "userdata.ini", "Shaprness=@Variant(");
    row("Stauration", K::Saturation, [c] { c->setSaturation(0.25f); }, 0.25f, "userdata.ini",
        "Stauration=@Variant(");
    row("VideoContent", K::VideoContent, [c] { c->setVideoContent(true); }, true, "userdata.ini",
        "VideoContent=true");
}

// Follows one value through memory and disk: set, read back through the generic accessor, flush,
// then search both files as bytes.
void TestSettingConfig::roundTrip()
{
    QFETCH(int, key);
    QFETCH(std::function<void()>, set);
    QFETCH(QVariant, written);
    QFETCH(QString, file);
    QFETCH(QString, raw);
    const auto k = SettingConfig::Key(key);
    set();
    QCOMPARE(cfg()->value(k), written);
    // Flushes pending writes, since the checks below read the file directly and not through the
    // settings object.
    cfg()->sync();
    const QString path = SettingConfig::getConfigDir() + "/" + file;
    const QString other = SettingConfig::getConfigDir() + "/" + (file == "config.ini" ? "userdata.ini" : "config.ini");
    const QByteArray bytes = TestSupport::readFile(path);
    QVERIFY2(bytes.contains("[common]"), bytes.constData());
    // The leading newline ties the key to the start of a line, so a longer key ending in the same
    // text cannot match. The first key in the file qualifies too, as the [common] header stands
    // above it.
    QVERIFY2(bytes.contains("\n" + raw.toUtf8()), bytes.constData());
    const QString name = SettingConfig::keyInfo(k).name;
    // A key must live in one store only. The added equals sign keeps a longer key that starts with
    // the same name from matching.
    QVERIFY(!TestSupport::readFile(other).contains((name + "=").toUtf8()));
}

// Pins the exact on-disk form of a float. 0.25f is 0x3E800000, so its bytes are 3E 80 00 00; 3E is
// the printable character > and appears unescaped, while the other three are written as escapes.
void TestSettingConfig::floatStoredAsFloatVariant()
{
    cfg()->setBrightness(0.25f);
    QCOMPARE(cfg()->getBrightness(), 0.25f);
    cfg()->sync();
    // A separate reader has no group selected, so the key needs its common/ prefix.
    QSettings reader(userFile(), QSettings::IniFormat);
    const QVariant v = reader.value("common/Brightness");
    // An integer or boolean comes back from an INI file as a string; the variant form is what
    // preserves the float type.
    QCOMPARE(v.userType(), int(QMetaType::Float));
    QCOMPARE(v.toFloat(), 0.25f);
    // Qt 5's INI form of a float variant: type id 0x87, then the IEEE bytes.
    QVERIFY(TestSupport::readFile(userFile()).contains(QByteArray("Brightness=@Variant(\\0\\0\\0\\x87>\\x80\\0\\0)")));
}

void TestSettingConfig::singleWindowLogsFirst()
{
    gMessages.clear();
    cfg()->setSingleWindow(true);
    QCOMPARE(gMessages.size(), 1);
    QCOMPARE(gMessages.first(), QString("setSingleWindow singleWindow: true"));
    // Read after the message count was checked, so the getter has no influence on that count.
    QVERIFY(cfg()->getSingleWindow());
    cfg()->sync();
    QVERIFY(TestSupport::readFile(userFile()).contains("single_window=true"));
}

// The expected value 60 in the first two rows is the starting rate that phoneRefreshRate()
// assigns, showing that rates of zero or below leave the field alone. The row with 1 marks the
// lowest accepted rate.
void TestSettingConfig::phoneRefreshRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero ignored") << 0 << 60;
    QTest::newRow("negative ignored") << -5 << 60;
    QTest::newRow("144 stored") << 144 << 144;
    QTest::newRow("1 stored") << 1 << 1;
}

void TestSettingConfig::phoneRefreshRate()
{
    QFETCH(int, rate);
    QFETCH(int, expected);
    // Assigns the field directly, bypassing the setter and its message, so that a row does not
    // depend on the rate left by the previous one.
    cfg()->phoneRefreshRate = 60;
    gMessages.clear();
    cfg()->setPhoneRefreshRate(rate);
    QCOMPARE(cfg()->phoneRefreshRate.load(), expected);
    // One message is expected for ignored rates as well, so the setter has to log whether or not
    // it stores the value.
    QCOMPARE(gMessages.size(), 1);
    // The spaces belong to the expected text. For -5 it ends in "rate =  -5", with two spaces
    // after the equals sign.
    QCOMPARE(gMessages.first(), QString(" setPhoneRefreshRate  rate =  %1").arg(rate));
}

void TestSettingConfig::rendererResetIsOnDisk()
{
    // Puts a value other than -1 into the file first, so the later check cannot pass on old
    // content. The two search texts do not contain each other, because of the minus sign.
    cfg()->setUseDesktopOpenGL(1);
    // No explicit sync: the one-shot reset must already be on disk.
    QVERIFY(TestSupport::readFile(toolFile()).contains("UseDesktopOpenGL=1"));
    cfg()->setUseDesktopOpenGL(-1);
    QVERIFY(TestSupport::readFile(toolFile()).contains("UseDesktopOpenGL=-1"));
    QCOMPARE(cfg()->getUseDesktopOpenGL(), -1);
}

// Without a UTF-8 codec, Qt 5 writes non-ASCII characters to INI files as \x escapes. The path
// must instead appear as plain UTF-8.
void TestSettingConfig::utf8OnDisk()
{
    const QString path = QString::fromUtf8("/home/user/录像");
    cfg()->setRecordPath(path);
    QCOMPARE(cfg()->getRecordPath(), path);
    cfg()->sync();
    const QByteArray bytes = TestSupport::readFile(userFile());
    // These six bytes are the two Chinese characters at the end of the path, three bytes each.
    QVERIFY2(bytes.contains(QByteArray::fromHex("e5bd95e5838f")), bytes.constData());
    // Including the line end proves that the whole value is stored unquoted with nothing after it.
    QVERIFY(bytes.contains(QByteArray("RecordPath=") + path.toUtf8() + '\n'));
}

void TestSettingConfig::concurrentAccessKeepsOneGroup()
{
    // Two threads on different keys of the same store; interleaved group
    // state would show up as a nested section such as [common%2Fcommon].
    auto work = [](bool first) {
        // One thread writes EncodeIndex and reads HueAdjust, the other writes GammaSize and reads
        // MaxSizeIndex. As no key is written by both, the final values are predictable.
        for (int i = 0; i < 5000; ++i) {
            if (first) {
                cfg()->setEncodeIndex(i);
                (void)cfg()->getHueAdjust();
            } else {
                cfg()->setGammaSize(float(i));
                (void)cfg()->getMaxSizeIndex();
            }
        }
    };
    QThread* a = QThread::create(work, true);
    QThread* b = QThread::create(work, false);
    a->start();
    b->start();
    // Waits at most 60 seconds, so a deadlock shows up as a failed check and not as a hanging run.
    // The threads must have finished before they are deleted.
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    delete a;
    delete b;
    // The last pass of either loop has i = 4999, a number that a float represents exactly.
    QCOMPARE(cfg()->getEncodeIndex(), 4999);
    QCOMPARE(cfg()->getGammaSize(), 4999.0f);
    QCOMPARE(cfg()->getHueAdjust(), 90.0f);    // written earlier, only read here
    QCOMPARE(cfg()->getMaxSizeIndex(), 1);
    cfg()->sync();
    const QByteArray bytes = TestSupport::readFile(userFile());
    int sections = 0;
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith('[')) {
            ++sections;
            // Comparing the line itself, not just counting, prints the unexpected header when the
            // check fails.
            QCOMPARE(line, QByteArray("[common]"));
        }
    QCOMPARE(sections, 1);
}

void TestSettingConfig::wholeValueFields()
{
    // A reader on another thread always sees one of the written values whole.
    const QString a = QString("com.example.a").repeated(20);
    // The strings differ in length as well as content, 13 * 20 = 260 characters against 13 * 30 =
    // 390, so a mix of the two equals neither.
    const QString b = QString("com.example.b").repeated(30);
    // Set before the writer starts, so the reader cannot meet the initial empty string. deviceSize
    // gets no such start value, which is why the loop also accepts QSize(-1, -1).
    cfg()->currentPackage = a;
    std::atomic<bool> stop{false};
    QThread* writer = QThread::create([&] {
        // Odd passes store a with 1080x2400, even passes store b with 720x1600. A torn size would
        // look like 1080x1600.
        for (int i = 0; i < 20000; ++i) {
            cfg()->currentPackage.store(i % 2 ? a : b);
            cfg()->deviceSize.store(i % 2 ? QSize(1080, 2400) : QSize(720, 1600));
        }
        stop = true;
    });
    writer->start();
    // Mismatches are counted and checked after the thread has ended. A QVERIFY inside the loop
    // would return at once, while the writer still holds references to the local variables.
    int bad = 0;
    while (!stop) {
        const QString p = cfg()->currentPackage.load();
        const QSize s = cfg()->deviceSize.load();
        // The two fields are loaded separately, so a may be seen together with 720x1600. Only the
        // wholeness of each single value is tested.
        if ((p != a && p != b) || (s != QSize(1080, 2400) && s != QSize(720, 1600) && s != QSize(-1, -1)))
            ++bad;
    }
    QVERIFY(writer->wait(60000));
    delete writer;
    QCOMPARE(bad, 0);
    cfg()->currentPackage = QString();
    cfg()->deviceSize = QSize();
}

void TestSettingConfig::runtimeAccessors()
{
    SettingConfig* c = cfg();
    gMessages.clear();
    c->setDebugMode(true);
    QVERIFY(c->isDebugMode() && c->isDebug);
    // value(0) gives an empty string when nothing was logged, so the comparison fails cleanly
    // where first() would need a non-empty list.
    QCOMPARE(gMessages.value(0), QString(" setDebugMode isDebug =  true"));
    c->setDebugMode(false);
    QVERIFY(!c->isDebugMode());
    c->setAppSwitchBlocked(true);
    QVERIFY(c->isAppSwitchBlocked() && c->isAppSwitchBlockedFlag);
    c->setAppSwitchBlocked(false);
    c->setFontEnhance(false);
    QVERIFY(!c->isFontEnhance() && !c->isFontEnhanceFlag);
    // Puts the flag back to its start value, true.
    c->setFontEnhance(true);
    c->setShowSize(640, 360);
    QCOMPARE(c->showSize.load(), QSize(640, 360));
    // The debug switch is never stored.
    c->sync();
    // Leaving out the first letter lets the search match both Debug and debug.
    QVERIFY(!TestSupport::readFile(userFile()).contains("ebug"));
    QVERIFY(!TestSupport::readFile(toolFile()).contains("ebug"));
}

// Creates a QCoreApplication, enough for paths and settings, so the test needs no display. The moc
// include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettingConfig)
#include "tst_settingconfig.moc"
