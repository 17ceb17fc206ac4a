// The whole road of a setting, as a user takes it: the main window on a
// real X server with a window manager, a fake phone connected to it (over
// the wireless road, or over USB through the fake bridge), the settings
// dialog opened with the window's button, options clicked and answers given
// through the X server. Each change is read back from the settings file, off
// the phone's control stream (the exact message, then the PC report), and
// from the windows: a new window mode restarts the program with the setting
// kept, hunting mode and the image-enhancement rows change the picture of
// the session on screen, and phone reports that reload the dialog ask
// nothing. The refusal notices come up over the dialog in their cases (no
// app known, an app that is no game, a game without the wide view) and send
// nothing but what the refusal announces.
#include "AppExit.h"
#include "ChangeThrottle.h"
#include "FakeAdb.h"
#include "FakePhone.h"
#include "NoticeAnswerer.h"
#include "PhoneMessage.h"
#include "RealInput.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "ShaderSettingDialog.h"
#include "SolvaneDialog.h"
#include "SolvaneSettingDialog.h"
#include "Utils.h"
#include "VideoContainer.h"
#include "WindowDeviceInfo.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

SettingConfig* cfg() { return SettingConfig::getInstance(); }

QVariant stored(const QString& key)
{
    cfg()->sync();
    QSettings ini(SettingConfig::getConfigDir() + "/userdata.ini", QSettings::IniFormat);
    return ini.value("common/" + key);
}

void setStored(const QString& key, const QVariant& value)
{
    cfg()->sync();
    // An invalid value removes the key: back to its default.
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/userdata.ini", "common/" + key, value);
    cfg()->sync();
}

bool isPcReport(const ControlRecord& r)
{
    return r.type == ControlRecord::LongText && r.textBytes.startsWith("{\n    \"usb_screen_projection_used\"");
}

// What the phone took of the settings since the last look: every message
// but the PC reports, and how many reports came.
struct Heard {
    QList<QByteArray> texts; // the text of each long-text or view-scale message
    int reports = 0;
};

Heard heard(FakePhone& phone)
{
    Heard h;
    for (const ControlRecord& r : phone.records()) {
        if (isPcReport(r))
            ++h.reports;
        else if (r.type == ControlRecord::LongText || r.type == ControlRecord::ViewScaleText)
            h.texts << r.textBytes;
    }
    return h;
}

// The capability report a phone that supports every setting sends inside
// its state report.
QJsonObject everythingSupported()
{
    QJsonObject caps;
    for (const char* k : {"supportBitAndSounce", "set_sound_dts_type", "private_mode_switch", "add_earphone_dts",
                          "change_ridodez_resolution", "support_dts_external_effect", "support_high_fps"})
        caps.insert(k, "1");
    caps.insert("limit60", "1");
    QJsonObject state;
    state.insert("checkInfoWithPCForRidOdez", QString::fromUtf8(QJsonDocument(caps).toJson(QJsonDocument::Compact)));
    return state;
}

// The session's picture as the screen shows it.
QImage pictureOnScreen(QWidget* video)
{
    const QRect area(video->mapToGlobal(QPoint(0, 0)), video->size());
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
}

// How far a second look at the picture is from a first: the sum over the
// channels of a sampled pixel, as a median over the samples (the moving
// parts of the test picture are a small share).
struct PictureChange {
    int difference = 0;
};

PictureChange compare(const QImage& first, const QImage& second)
{
    QList<int> difference;
    for (int y = first.height() / 8; y < first.height() * 7 / 8; y += 8) {
        for (int x = first.width() / 8; x < first.width() * 7 / 8; x += 8) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            difference << qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    std::sort(difference.begin(), difference.end());
    PictureChange c;
    if (!difference.isEmpty())
        c.difference = difference.at(difference.size() / 2);
    return c;
}

// The settings dialog may still lie over part of the picture after it
// closed its notices: the user clicks the strip of the picture that shows
// to bring the video window forward.
void showPicture(QWidget* video)
{
    RealInput::click(video, QPoint(12, video->height() / 2));
    RealInput::settle(800);
}

} // namespace

class TestSettingsRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutPhone();
    void wirelessSession();
    void usbSession();
    void windowModeRestarts();
    void refusalsInSession();
    void huntingModeInvertsPicture();
    void phoneReportsReloadQuietly();
    void pictureStaysOnTop();
    void imageEnhancementMovesPicture();

private:
    bool openWindow();
    bool connectWireless();
    bool connectUsb();
    SolvaneSettingDialog* openSettings();
    // A click on an option where a user makes it, after scrolling it into view.
    void clickOption(const char* name);
    QWidget* option(const char* name);
    // Waits for `messages` texts and the one report after them; what came.
    Heard waitHeard(int messages, bool report = true);

    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    QPointer<SolvaneDialog> m_window;
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<NoticeAnswerer> m_answerer;
    QList<int> m_exitCodes;
    qint64 m_now = 1000000;
};

void TestSettingsRoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(RealInput::available());
    m_adb = std::make_unique<FakeAdb>(m_dir.filePath("adb"));
    m_adb->exportEnvironment();
    QVERIFY(m_adb->setRules({}));
    VideoWindow::setFactory(&VideoContainer::create);
    // The program's exit path, watched: a restart is asked for, not made.
    AppExit::setHandler([this](int code) { m_exitCodes.append(code); });
    ChangeThrottle::setClock([this] { return m_now; });
    WindowDeviceInfo::setRefreshRateProbe([] { return 144; });
    Utils::setGraphicsAdapterProbe([] {
        PciGraphicsAdapters::Adapter a;
        a.vendorId = 0x8086;
        a.description = "Intel(R) UHD Graphics 620";
        return QList<PciGraphicsAdapters::Adapter>{a};
    });
    QFile css(":/qss/psblack.css");
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    setStored("first_notice", true);
}

void TestSettingsRoad::init()
{
    m_now += 100000;
    m_exitCodes.clear();
    m_answerer = std::make_unique<NoticeAnswerer>();
    for (const char* key : {"single_window", "audio_source", "display_qua", "audio_effect", "high_fps",
                            "auto_connect", "anchorModeNotice"})
        setStored(key, QVariant());
    SettingConfig* c = cfg();
    c->isRestartPending = false;
    c->isPrivacyMode = true;
    c->isHuntingMode = false;
    c->isScreenExpanding = false;
    c->isFpsControl = false;
    c->isRecording = false;
    c->isAnchorMode = false;
    c->currentPackage = QString();
    c->isGameFlag = false;
    c->isKeyguard = false;
}

void TestSettingsRoad::cleanup()
{
    if (m_window)
        m_window->endAllSessions();
    delete m_window;
    if (m_phone)
        m_phone->stop();
    m_phone.reset();
    m_answerer.reset();
    QTest::qWait(200);
}

bool TestSettingsRoad::openWindow()
{
    m_window = new SolvaneDialog(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle("Solvane Studio:Main");
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return false;
    RealInput::settle(300);
    return true;
}

bool TestSettingsRoad::connectWireless()
{
    if (!openWindow())
        return false;
    FakePhoneConfig c;
    c.road = FakePhoneConfig::Road::Wireless;
    c.heartbeatMs = 1000;
    c.audio = FakePhoneConfig::Audio::None;
    c.messagesOnConnect = {PhoneMessage::state(everythingSupported())};
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    RealInput::click(m_window->findChild<QToolButton*>("wirelessConnectButton"));
    if (!m_phone->dialUntilSession() || !FakePhone::waitUntil([this] { return !m_window->isDeviceDisconnected(); }, 10000))
        return false;
    // The capability report is in, and the session's own first reports.
    FakePhone::waitUntil([] { return SettingConfig::getInstance()->isSupportHighFps.load(); }, 5000);
    QTest::qWait(1500);
    m_phone->clearRecords();
    return true;
}

bool TestSettingsRoad::connectUsb()
{
    FakePhoneConfig c;
    c.road = FakePhoneConfig::Road::Activity;
    c.heartbeatMs = 1000;
    c.audio = FakePhoneConfig::Audio::None;
    c.messagesOnConnect = {PhoneMessage::state(everythingSupported())};
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    FakeAdbRule devices;
    devices.command = "devices";
    devices.stdoutText = "List of devices attached\nUSB1\tdevice\n";
    FakeAdbRule am;
    am.command = "shell am start";
    am.startPhonePort = m_phone->triggerPort();
    if (!m_adb->setRules({devices, am}))
        return false;
    if (!openWindow())
        return false;
    // The bridge's server starts 5 ms after the window; then USB is pressed.
    QTest::qWait(300);
    RealInput::click(m_window->findChild<QToolButton*>("wiredConnectButton"));
    if (!m_phone->waitForSession(20000))
        return false;
    if (!FakePhone::waitUntil([this] { return !m_window->isDeviceDisconnected(); }, 10000))
        return false;
    FakePhone::waitUntil([] { return SettingConfig::getInstance()->isSupportHighFps.load(); }, 5000);
    QTest::qWait(1500);
    m_phone->clearRecords();
    return true;
}

SolvaneSettingDialog* TestSettingsRoad::openSettings()
{
    RealInput::click(m_window->findChild<QToolButton*>("settingButton"));
    SolvaneSettingDialog* d = m_window->settingDialog();
    if (!d || !QTest::qWaitFor([d] { return d->isVisible(); }, 5000))
        return nullptr;
    if (!QTest::qWaitForWindowExposed(d))
        return nullptr;
    RealInput::settle(300);
    return d;
}

QWidget* TestSettingsRoad::option(const char* name)
{
    QWidget* w = m_window->settingDialog()->findChild<QWidget*>(name);
    if (!w)
        qFatal("no option %s", name);
    return w;
}

void TestSettingsRoad::clickOption(const char* name)
{
    QWidget* w = option(name);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w, 10, 10);
            break;
        }
    }
    RealInput::settle(50);
    RealInput::click(w, QPoint(9, w->height() / 2));
}

Heard TestSettingsRoad::waitHeard(int messages, bool report)
{
    FakePhone::waitUntil(
        [&] {
            const Heard h = heard(*m_phone);
            return h.texts.size() >= messages && (!report || h.reports >= 1);
        },
        15000);
    QTest::qWait(300);
    const Heard h = heard(*m_phone);
    m_phone->clearRecords();
    return h;
}

// ---------------------------------------------------------------------------

void TestSettingsRoad::withoutPhone()
{
    QVERIFY(openWindow());
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    QVERIFY(!d->isDeviceConnected());
    // Only what needs no phone.
    QVERIFY(option("solvaneStudiLib")->isHidden());
    QVERIFY(option("audioSourcetWidget")->isHidden());
    QVERIFY(option("videoQuaWidget")->isHidden());
    QVERIFY(option("privacyModelGroup")->isHidden());
    QVERIFY(option("fpsControl")->isHidden());
    QVERIFY(option("autoConnectGroup")->isVisible());
    // A new window mode without a phone: stored at once, nothing asked, no restart.
    clickOption("singleWindow");
    QCOMPARE(stored("single_window").toBool(), true);
    QTest::qWait(100);
    QVERIFY(m_answerer->seen.isEmpty());
    QVERIFY(m_exitCodes.isEmpty());
    QVERIFY(!cfg()->isRestartPending);
    clickOption("autoConnect");
    QCOMPARE(stored("auto_connect").toBool(), true);
    // Opened from the main window it takes the keyboard: a folder typed into
    // the recording page's line is the stored recording folder.
    RealInput::click(option("recordSettingButton"));
    auto* line = qobject_cast<QLineEdit*>(option("filePathLine"));
    RealInput::click(line);
    RealInput::keyClick(Qt::Key_A, Qt::ControlModifier);
    const QString folder = m_dir.filePath("films");
    RealInput::typeText(folder);
    QTRY_COMPARE(line->text(), folder);
    QCOMPARE(stored("RecordPath").toString(), folder);
    QCOMPARE(QApplication::activeWindow(), d);
    // The close button hides it; the window's button brings it back.
    RealInput::click(option("closeButton"));
    QTRY_VERIFY(!d->isVisible());
    QCOMPARE(openSettings(), d);
}

void TestSettingsRoad::wirelessSession()
{
    QVERIFY(connectWireless());
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    QVERIFY(d->isDeviceConnected());
    QVERIFY(d->isWireless());
    QVERIFY(option("videoQuaWidget")->isVisible());
    QVERIFY(option("wirelessHighFPSCheckBox")->isVisible());
    QVERIFY(option("autoConnectGroup")->isHidden());
    QVERIFY(option("fpsControl")->isHidden());

    // Sound source: stored, the exact message, then the PC report.
    clickOption("micSource");
    QCOMPARE(stored("audio_source").toInt(), 3);
    Heard h = waitHeard(1);
    QCOMPARE(h.texts, QList<QByteArray>{"{\n    \"set_sound_control\": \"3\"\n}\n"});
    QCOMPARE(h.reports, 1);

    // Another one a second later: refused on screen, nothing reaches the phone.
    m_now += 1000;
    clickOption("systemSource");
    QTRY_COMPARE(m_answerer->messages(), QStringList{"Switch frequently, please try again later."});
    QVERIFY(m_answerer->seen.first().onTop);
    QTRY_VERIFY(qobject_cast<QRadioButton*>(option("micSource"))->isChecked());
    QTest::qWait(500);
    QCOMPARE(heard(*m_phone).texts, QList<QByteArray>{});
    QCOMPARE(stored("audio_source").toInt(), 3);

    // Picture quality keeps a clock of its own.
    clickOption("lowerQua");
    QCOMPARE(stored("display_qua").toInt(), 1);
    QCOMPARE(waitHeard(1).texts, QList<QByteArray>{"{\n    \"frame_bit_control\": \"1\"\n}\n"});

    // High frame rate, with the monitor's rate in the same object.
    clickOption("wirelessHighFPSCheckBox");
    QCOMPARE(stored("high_fps").toBool(), true);
    QCOMPARE(waitHeard(1).texts,
             QList<QByteArray>{"{\n    \"pc_rate\": \"144\",\n    \"support_high_fps\": \"1\"\n}\n"});

    clickOption("privacyMode");
    QCOMPARE(waitHeard(1).texts, QList<QByteArray>{"{\n    \"private_mode_switch\": \"0\"\n}\n"});

    // Sound effects: a footstep effect (its row is hidden: pressed by the
    // program), then the headset effect clicked 1.5 s later.
    qobject_cast<QCheckBox*>(option("step2"))->click();
    QCOMPARE(stored("audio_effect").toInt(), 4);
    QCOMPARE(waitHeard(2).texts, (QList<QByteArray>{"{\n    \"set_sound_dts_status\": \"1\"\n}\n",
                                                    "{\n    \"set_sound_dts_type\": \"0\"\n}\n"}));
    m_now += 1500;
    clickOption("headset");
    QCOMPARE(waitHeard(1).texts, QList<QByteArray>{"{\n    \"set_sound_dts_type\": \"2\"\n}\n"});

    // The lab page in a PUBG game.
    m_phone->sendPackage("com.tencent.ig", "com.epicgames.ue4.SplashActivity", true, false);
    QTRY_COMPARE(cfg()->currentPackage.load(), QString("com.tencent.ig"));
    m_phone->clearRecords();
    RealInput::click(option("solvaneStudiLib"));
    clickOption("huntingMode");
    QVERIFY(cfg()->isHuntingMode);
    QCOMPARE(waitHeard(1).texts,
             QList<QByteArray>{"{\n    \"gameCollectData\": {\n        \"pc_hunt_mode\": 1\n    }\n}\n"});
    clickOption("viewScale");
    QVERIFY(cfg()->isScreenExpanding);
    h = waitHeard(1);
    QCOMPARE(h.texts, QList<QByteArray>{"1"}); // the view-scale message 0D 00 01 31
    QCOMPARE(m_answerer->seen.size(), 1);      // nothing else was asked
    QVERIFY(m_phone->violations().isEmpty());
}

void TestSettingsRoad::usbSession()
{
    QVERIFY(connectUsb());
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    QVERIFY(d->isDeviceConnected());
    QVERIFY(!d->isWireless());
    // USB with a 144 Hz monitor: the frame-rate limit, no quality, no high
    // frame rate, delayed closing offered.
    QVERIFY(option("fpsControl")->isVisible());
    QVERIFY(option("videoQuaWidget")->isHidden());
    QVERIFY(option("wirelessHighFPSCheckBox")->isHidden());
    QVERIFY(option("autoConnectGroup")->isVisible());
    QVERIFY(option("audioSourcetWidget")->isVisible());
    clickOption("fpsControl");
    QVERIFY(cfg()->isFpsControl);
    QCOMPARE(waitHeard(1).texts, QList<QByteArray>{"{\n    \"frame_rate_control\": \"1\"\n}\n"});
    // Delayed closing: stored; the phone hears only the PC report.
    clickOption("autoConnect");
    QCOMPARE(stored("auto_connect").toBool(), true);
    const Heard h = waitHeard(0);
    QCOMPARE(h.texts, QList<QByteArray>{});
    QCOMPARE(h.reports, 1);
    // From the default (system sound) to both.
    QVERIFY(qobject_cast<QRadioButton*>(option("systemSource"))->isChecked());
    clickOption("bothOfAll");
    QCOMPARE(stored("audio_source").toInt(), 1);
    QCOMPARE(waitHeard(1).texts, QList<QByteArray>{"{\n    \"set_sound_control\": \"1\"\n}\n"});
}

void TestSettingsRoad::windowModeRestarts()
{
    QVERIFY(connectWireless());
    QVERIFY(openSettings());
    QVERIFY(!stored("single_window").toBool());
    clickOption("singleWindow");
    QTRY_COMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().message, QString("The window mode changes and the application will restart."));
    QVERIFY(m_answerer->seen.first().cancelVisible);
    QVERIFY(m_answerer->seen.first().onTop);
    // Confirmed: the setting is kept for the program that starts again.
    QTRY_COMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
    QCOMPARE(stored("single_window").toBool(), true);
    QVERIFY(cfg()->isRestartPending);
    QTest::qWait(1500);
    QCOMPARE(heard(*m_phone).reports, 0); // no report before a restart
    QCOMPARE(m_exitCodes.size(), 1);
}

void TestSettingsRoad::refusalsInSession()
{
    QVERIFY(connectWireless());
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    RealInput::click(option("solvaneStudiLib"));
    auto* hunting = qobject_cast<QCheckBox*>(option("huntingMode"));
    auto* wide = qobject_cast<QCheckBox*>(option("viewScale"));
    // No foreground app known yet: both switches are refused as on the lock
    // screen, and the phone hears nothing.
    QVERIFY(cfg()->currentPackage.load().isEmpty());
    clickOption("huntingMode");
    QTRY_COMPARE(m_answerer->messages(), QStringList{"The lock screen state does not support opening"});
    QVERIFY(m_answerer->seen.last().onTop);
    QTRY_VERIFY(!hunting->isChecked());
    clickOption("viewScale");
    QTRY_COMPARE(m_answerer->seen.size(), 2);
    QCOMPARE(m_answerer->seen.last().message, QString("The lock screen state does not support opening"));
    QTRY_VERIFY(!wide->isChecked());
    QTest::qWait(500);
    QCOMPARE(heard(*m_phone).texts, QList<QByteArray>{});
    QVERIFY(!cfg()->isHuntingMode && !cfg()->isScreenExpanding);

    // An app that is no game: refused, and hunting mode is announced off
    // twice (the refusal, then the box unticked).
    m_phone->sendPackage("com.example.notes", "Main", false, false);
    QTRY_COMPARE(cfg()->currentPackage.load(), QString("com.example.notes"));
    RealInput::settle(300);
    m_phone->clearRecords();
    clickOption("huntingMode");
    QTRY_COMPARE(m_answerer->seen.size(), 3);
    QCOMPARE(m_answerer->seen.last().message, QString("Please use it in the game"));
    QTRY_VERIFY(!hunting->isChecked());
    QVERIFY(!cfg()->isHuntingMode);
    const QByteArray off = "{\n    \"gameCollectData\": {\n        \"pc_hunt_mode\": 0\n    }\n}\n";
    QCOMPARE(waitHeard(2).texts, (QList<QByteArray>{off, off}));
    clickOption("viewScale");
    QTRY_COMPARE(m_answerer->seen.size(), 4);
    QCOMPARE(m_answerer->seen.last().message, QString("Please use it in the game"));
    QTRY_VERIFY(!wide->isChecked());

    // A game other than the supported ones: the wide view is not offered.
    m_phone->sendPackage("com.example.racing", "Main", true, false);
    QTRY_COMPARE(cfg()->currentPackage.load(), QString("com.example.racing"));
    RealInput::settle(300);
    m_phone->clearRecords();
    clickOption("viewScale");
    QTRY_COMPARE(m_answerer->seen.size(), 5);
    QCOMPARE(m_answerer->seen.last().message, QString("The game is not supported at the moment"));
    QTRY_VERIFY(!wide->isChecked());
    QTest::qWait(500);
    QCOMPARE(heard(*m_phone).texts, QList<QByteArray>{});
    QVERIFY(!cfg()->isScreenExpanding);
    for (const NoticeAnswerer::Seen& seen : m_answerer->seen)
        QVERIFY2(seen.onTop && !seen.cancelVisible, qPrintable(seen.message));
}

void TestSettingsRoad::huntingModeInvertsPicture()
{
    QVERIFY(connectWireless());
    auto* video = qobject_cast<VideoContainer*>(m_window->currentDevice()->getVideoForm());
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->isVisible() && video->frameSize().isValid(), 10000);
    m_phone->sendPackage("com.tencent.ig", "com.epicgames.ue4.SplashActivity", true, false);
    QTRY_COMPARE(cfg()->currentPackage.load(), QString("com.tencent.ig"));
    RealInput::settle(800);
    const QImage before = pictureOnScreen(video);
    // Switched on in the lab page, the dialog closed again: the picture on
    // screen takes the hunting colours (turned and inverted), most of it far
    // from what it was.
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    RealInput::click(option("solvaneStudiLib"));
    clickOption("huntingMode");
    QVERIFY(cfg()->isHuntingMode);
    RealInput::click(option("closeButton"));
    QTRY_VERIFY(!d->isVisible());
    showPicture(video);
    const PictureChange on = compare(before, pictureOnScreen(video));
    QVERIFY2(on.difference > 100, qPrintable(QString("difference %1").arg(on.difference)));
    // And off again: the picture as before.
    QCOMPARE(openSettings(), d);
    RealInput::click(option("solvaneStudiLib"));
    clickOption("huntingMode");
    QVERIFY(!cfg()->isHuntingMode);
    RealInput::click(option("closeButton"));
    QTRY_VERIFY(!d->isVisible());
    showPicture(video);
    const PictureChange off = compare(before, pictureOnScreen(video));
    QVERIFY2(off.difference < 30, qPrintable(QString("difference %1").arg(off.difference)));
    QVERIFY(m_answerer->seen.isEmpty());
}

void TestSettingsRoad::phoneReportsReloadQuietly()
{
    QVERIFY(connectWireless());
    SolvaneSettingDialog* d = openSettings();
    QVERIFY(d);
    // A game the wide view does not support, and hunting mode on in it.
    m_phone->sendPackage("com.example.racing", "Main", true, false);
    QTRY_COMPARE(cfg()->currentPackage.load(), QString("com.example.racing"));
    cfg()->isHuntingMode = true;
    d->refreshSettings();
    // The phone reports its screen expanded: the open dialog reloads and
    // shows it, but asks nothing and sends nothing.
    m_phone->clearRecords();
    QJsonObject expanded;
    expanded.insert("expandingsionStatus", "1");
    m_phone->sendState(expanded);
    QTRY_VERIFY(cfg()->isScreenExpanding);
    QTRY_VERIFY(qobject_cast<QCheckBox*>(option("viewScale"))->isChecked());
    // The phone leaves the game: hunting mode ends and the dialog follows.
    m_phone->sendPackage("com.example.notes", "Main", false, false);
    QTRY_VERIFY(!cfg()->isHuntingMode);
    QTRY_VERIFY(!qobject_cast<QCheckBox*>(option("huntingMode"))->isChecked());
    QTest::qWait(500);
    QVERIFY(m_answerer->seen.isEmpty());
    const Heard h = heard(*m_phone);
    for (const QByteArray& t : h.texts)
        QVERIFY2(!t.contains("pc_hunt_mode") && t != "1" && t != "0", t.constData());
    QVERIFY(d->isVisible());
}

void TestSettingsRoad::imageEnhancementMovesPicture()
{
    QVERIFY(connectWireless());
    // The session's picture is on screen.
    auto* video = qobject_cast<VideoContainer*>(m_window->currentDevice()->getVideoForm());
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->isVisible() && video->frameSize().isValid(), 10000);
    RealInput::settle(800);
    auto meanOfPicture = [video] {
        const QRect area(video->mapToGlobal(QPoint(0, 0)), video->size());
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
        qint64 sum = 0;
        int n = 0;
        for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 4)
            for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 4, ++n)
                sum += qGray(shot.pixel(x, y));
        return n ? double(sum) / n : 0.0;
    };
    cfg()->setBrightness(0.0f);
    const double before = meanOfPicture();
    // The main window's image-enhancement dialog, opened here since no
    // control of the program opens it; brightness up by typing a value.
    ShaderSettingDialog* shader = m_window->shaderDialog();
    QVERIFY(shader);
    shader->move(1300, 200);
    shader->show();
    QVERIFY(QTest::qWaitForWindowExposed(shader));
    RealInput::settle(300);
    QWidget* box = shader->findChild<QWidget*>("brightnessSpinBox");
    RealInput::click(box);
    RealInput::keyClick(Qt::Key_A, Qt::ControlModifier);
    RealInput::typeText("0.3");
    RealInput::keyClick(Qt::Key_Return);
    QCOMPARE(cfg()->getBrightness(), 0.3f);
    RealInput::settle(800);
    const double after = meanOfPicture();
    QVERIFY2(after > before + 40, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    // And back with the slider's keys.
    auto* slider = shader->findChild<QSlider*>("brightnessSlider");
    RealInput::click(slider, QPoint(slider->width() / 2, slider->height() / 2));
    slider->setValue(30);
    for (int i = 0; i < 30; ++i)
        RealInput::keyClick(Qt::Key_Left);
    QCOMPARE(cfg()->getBrightness(), 0.0f);
    RealInput::settle(800);
    QVERIFY(qAbs(meanOfPicture() - before) < 10);
    shader->hide();
}

// Under a window manager, pressing the main window's buttons (which raises
// the main window) leaves the separate video window on top of it: the
// picture never hides behind the window that drives it.
void TestSettingsRoad::pictureStaysOnTop()
{
    QVERIFY(connectWireless());
    QWidget* video = m_window->currentDevice()->getVideoForm();
    QVERIFY(video && video->isVisible());
    const QPoint middle = video->mapToGlobal(video->rect().center());
    QTRY_COMPARE(RealInput::topLevelAt(middle), video);
    for (const char* name : {"homeButton", "backButton", "wirelessConnectButton"}) {
        QToolButton* button = m_window->findChild<QToolButton*>(name);
        if (!button || !button->isVisible())
            continue;
        RealInput::click(button);
        RealInput::settle(500);
        QTRY_VERIFY2(RealInput::topLevelAt(middle) == video, name);
    }
    // And after the main window took the focus from the video window.
    RealInput::click(video, QPoint(12, video->height() / 2));
    RealInput::settle(300);
    RealInput::click(m_window, QPoint(m_window->width() / 2, 10));
    RealInput::settle(500);
    QTRY_COMPARE(RealInput::topLevelAt(middle), video);
}

QTEST_MAIN(TestSettingsRoad)
#include "tst_settingsroad.moc"
