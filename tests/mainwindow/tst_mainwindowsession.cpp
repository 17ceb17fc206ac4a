// The main window's controls with a real session: a fake phone connects on
// the wireless road (to 127.0.0.1:27183, as a phone on the network would),
// the buttons are pressed with the mouse and what reaches the phone is read
// off the control stream by the simulator's own reader.
#include "AppExit.h"
#include "DialogAnswerer.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMappingSetup.h"
#include "KeyPopupWindow.h"
#include "RealInput.h"
#include "FakePhone.h"
#include "PhoneMessage.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "SolvaneDialog.h"
#include "VideoContainer.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

namespace {

void setUserSetting(const QString& key, const QVariant& value)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/userdata.ini", "common/" + key, value);
}

QStringList recordTexts(const FakePhone& phone)
{
    QStringList out;
    for (const ControlRecord& r : phone.records())
        out << r.toString();
    return out;
}

// The key and screen-power messages, without the session's own reports
// (texts) that may come in between.
QStringList inputRecords(const FakePhone& phone)
{
    QStringList out;
    for (const QString& t : recordTexts(phone))
        if (t.startsWith("key ") || t.startsWith("screenPowerMode") || t.startsWith("touch "))
            out << t;
    return out;
}

// The usage texts the phone got for one key, in order.
QList<int> collectValues(const FakePhone& phone, const QString& key)
{
    QList<int> values;
    for (const ControlRecord& r : phone.records()) {
        if (r.type != ControlRecord::LongText)
            continue;
        const QJsonObject o = QJsonDocument::fromJson(r.text.toUtf8()).object();
        const QJsonObject data = o.value("gameCollectData").toObject();
        if (data.contains(key))
            values << data.value(key).toInt();
    }
    return values;
}

} // namespace

class TestMainWindowSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void phoneButtons();
    void liveBroadcastSize();
    void recordingGuard();
    void escapeOnlyOnRelease();
    void stopCasting();
    void wirelessListensAgain();
    void fullScreenInSingleWindowRestarts();
    void keyMapButtonOpensThePopup();

private:
    // A wireless session; `video`/`frame`: another picture than the
    // simulator's own portrait one, from a phone whose screen has its shape.
    bool connectPhone(const QString& video = QString(), QSize frame = QSize());
    template <typename T> T* child(const char* name) { return m_window->findChild<T*>(name); }
    void click(const char* name) { QTest::mouseClick(child<QToolButton>(name), Qt::LeftButton); }

    QPointer<SolvaneDialog> m_window;
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<DialogAnswerer> m_answerer;
    QList<int> m_exitCodes;
};

void TestMainWindowSession::initTestCase()
{
    // The program's own wiring: the video window and the key mapping.
    VideoWindow::setFactory(&VideoContainer::create);
    installKeyMapping();
    AppExit::setHandler([this](int code) { m_exitCodes.append(code); });
    setUserSetting("first_notice", true);
}

void TestMainWindowSession::init()
{
    m_exitCodes.clear();
    m_answerer = std::make_unique<DialogAnswerer>();
    setUserSetting("single_window", false);
    setUserSetting("record_notice_again", false);
    SettingConfig::getInstance()->isRecording = false;
    SettingConfig::getInstance()->isAnchorMode = false;
}

void TestMainWindowSession::cleanup()
{
    if (m_window)
        m_window->endAllSessions();
    delete m_window;
    if (m_phone)
        m_phone->stop();
    m_phone.reset();
    m_answerer.reset();
    QTest::qWait(100);
}

bool TestMainWindowSession::connectPhone(const QString& video, QSize frame)
{
    m_window = new SolvaneDialog(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return false;
    FakePhoneConfig c;
    c.road = FakePhoneConfig::Road::Wireless;
    c.heartbeatMs = 1000;
    c.audio = FakePhoneConfig::Audio::None;
    if (!video.isEmpty()) {
        c.videoFile = video;
        c.frameSize = frame;
        const QSize screen = frame.scaled(1080, 1080, Qt::KeepAspectRatioByExpanding);
        c.messagesOnConnect << PhoneMessage::screenSize(screen.width(), screen.height());
    }
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    click("wirelessConnectButton");
    // The session listens one turn of the loop after it is made.
    if (!m_phone->dialUntilSession())
        return false;
    return FakePhone::waitUntil([this] { return !m_window->isDeviceDisconnected(); }, 10000);
}

void TestMainWindowSession::phoneButtons()
{
    QVERIFY(connectPhone());
    QVERIFY(m_window->currentDevice());
    m_phone->clearRecords();
    click("backButton");
    click("homeButton");
    click("recentButton");
    click("aodButton");
    click("aodButton");
    QTest::qWait(500);
    const QStringList got = inputRecords(*m_phone);
    const QStringList want = {
        "key action=0 code=4 meta=0x0",   "key action=1 code=4 meta=0x0",
        "key action=0 code=3 meta=0x0",   "key action=1 code=3 meta=0x0",
        "key action=0 code=187 meta=0x0", "key action=1 code=187 meta=0x0",
        "screenPowerMode mode=0",         "screenPowerMode mode=0",
    };
    QCOMPARE(got, want);
    // Exactly the two bytes 0x09 0x00 per screen-off click.
    int powerMessages = 0;
    for (const ControlRecord& r : m_phone->records())
        powerMessages += r.type == ControlRecord::SetScreenPowerMode && r.mode == 0;
    QCOMPARE(powerMessages, 2);
    QVERIFY(m_phone->violations().isEmpty());
}

void TestMainWindowSession::liveBroadcastSize()
{
    QVERIFY(connectPhone());
    m_phone->clearRecords();
    // Switching on: the notice with its "Default on" box, then the size.
    m_answerer->push({true, false});
    click("sizeAction");
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().message,
             QString("Adjust to the most suitable picture quality for computer live video capture"));
    QVERIFY(m_answerer->seen.first().checkBoxVisible);
    QCOMPARE(m_answerer->seen.first().checkBoxText, QString("Default on"));
    QTRY_COMPARE(collectValues(*m_phone, "pc_zhubo_mode"), QList<int>{1});
    const QString expected = "{\n    \"gameCollectData\": {\n        \"pc_zhubo_mode\": 1\n    }\n}\n";
    bool exact = false;
    for (const ControlRecord& r : m_phone->records())
        exact = exact || (r.type == ControlRecord::LongText && r.text == expected);
    QVERIFY2(exact, "the usage text is the indented JSON document");
    // The wireless road asks nothing about delayed closing.
    QCOMPARE(m_answerer->seen.size(), 1);

    // Switching off again (the window mode is the video window's business).
    SettingConfig::getInstance()->isAnchorMode = true;
    click("sizeAction");
    QTRY_COMPARE(collectValues(*m_phone, "pc_zhubo_mode"), (QList<int>{1, 0}));
    QCOMPARE(m_answerer->seen.size(), 1);
}

void TestMainWindowSession::recordingGuard()
{
    QVERIFY(connectPhone());
    SettingConfig* cfg = SettingConfig::getInstance();
    QTest::qWait(1500); // a picture on screen, so a recording can start
    click("recodingVideo");
    QCOMPARE(m_answerer->seen.size(), 1);
    QVERIFY2(m_answerer->seen.first().message.startsWith("20 minutes will generate a "),
             qPrintable(m_answerer->seen.first().message));
    QVERIFY(m_answerer->seen.first().checkBoxVisible);
    QVERIFY(cfg->isRecording);
    // Stopping is never refused.
    click("recodingVideo");
    QVERIFY(!cfg->isRecording);
    // A second start within a second of the first is.
    click("recodingVideo");
    QCOMPARE(m_answerer->seen.size(), 2);
    QCOMPARE(m_answerer->seen.last().message, QString("Switch frequently, please try again later."));
    QVERIFY(!cfg->isRecording);
    // With "record_notice_again" no notice comes.
    setUserSetting("record_notice_again", true);
    QTest::qWait(1100);
    click("recodingVideo");
    QCOMPARE(m_answerer->seen.size(), 2);
    QVERIFY(cfg->isRecording);
    click("recodingVideo");
    QVERIFY(!cfg->isRecording);
}

void TestMainWindowSession::escapeOnlyOnRelease()
{
    QVERIFY(connectPhone());
    QTRY_VERIFY(m_window->currentDevice()->getVideoForm());
    m_phone->clearRecords();
    QTest::keyClick(m_window, Qt::Key_A);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTest::qWait(500);
    QCOMPARE(inputRecords(*m_phone), (QStringList{"key action=0 code=29 meta=0x0", "key action=1 code=29 meta=0x0",
                                                 "key action=1 code=111 meta=0x0"}));
}

void TestMainWindowSession::stopCasting()
{
    QVERIFY(connectPhone());
    SettingConfig::getInstance()->isRecording = true;
    m_phone->clearRecords();
    m_answerer->push({true, false});
    click("closeAction");
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().message, QString("Exit Solvane Studio?"));
    QVERIFY(m_phone->waitForSessionEnd(10000));
    bool told = false;
    for (const ControlRecord& r : m_phone->records())
        told = told || r.text.contains("set_mirrorclose_conrtrol");
    QVERIFY2(told, "the phone is told that casting ends before the session goes");
    QTRY_VERIFY(m_window->isDeviceDisconnected());
    QVERIFY(m_window->isVisible());
    QVERIFY(!SettingConfig::getInstance()->isRecording);
    QVERIFY(m_exitCodes.isEmpty());
}

void TestMainWindowSession::wirelessListensAgain()
{
    QVERIFY(connectPhone());
    // The phone goes away: the window listens again at once, and the phone
    // can come back.
    m_phone->endSession();
    QVERIFY(m_phone->waitForSessionEnd(10000));
    QTRY_VERIFY(m_window->isDeviceDisconnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->deviceManage()->getDevice(QString(), true) != nullptr, 5000);
    for (int attempt = 0; attempt < 10 && m_phone->sessionsStarted() < 2; ++attempt) {
        m_phone->connectNow();
        FakePhone::waitUntil([this] { return m_phone->sessionsStarted() == 2; }, 1500);
    }
    QCOMPARE(m_phone->sessionsStarted(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isDeviceDisconnected(), 10000);
}

void TestMainWindowSession::fullScreenInSingleWindowRestarts()
{
    setUserSetting("single_window", true);
    QVERIFY(connectPhone());
    m_answerer->push({true, false});
    click("resetAction");
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.first().message,
             QString("Use full screen,will switch mutil window.Do you whant to do?And Application will restart."));
    QVERIFY(m_answerer->seen.first().cancelVisible);
    QVERIFY(!SettingConfig::getInstance()->getSingleWindow());
    QTRY_COMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
    QTest::qWait(200);
    QCOMPARE(m_exitCodes.size(), 1);
}

// The key-map button opens the game's list of maps, and a second click on
// it closes the list, as a user clicks: through the X server, so the popup
// closes itself on the click outside it first. One popup serves every open.
void TestMainWindowSession::keyMapButtonOpensThePopup()
{
    QVERIFY(RealInput::available());
    // A landscape game on a 20:9 phone: the key-map button stands in the
    // window's bar (a tall window has it in the side panel instead).
    QTemporaryDir dir;
    const QString video = dir.filePath("landscape.h264");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=640x288:rate=30", "-t", "1", "-c:v", "libx264", "-profile:v",
                            "baseline", "-pix_fmt", "yuv420p", "-bf", "0", "-g", "30", "-f", "h264", video});
    QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
    QVERIFY(connectPhone(video, QSize(640, 288)));
    auto popups = [] {
        QList<KeyPopupWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<KeyPopupWindow*>(w))
                out << p;
        return out;
    };
    // The list is of the game in the foreground.
    m_phone->sendPackage("com.example.game", "com.example.game.Main", true, false);
    QTRY_COMPARE(m_window->currentDevice()->getPackageInfo().packageName, QString("com.example.game"));
    // Two maps of the user's for it.
    const QString folder = KeyMap::getUserKeyMapPath("com.example.game");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(KeyMapFile::write(folder + "Racing", "{}"));
    QVERIFY(KeyMapFile::write(folder + "Shooting", "{}"));
    QToolButton* button = child<QToolButton>("keyboardButton");
    QVERIFY(button->isVisible());
    // Nothing of the session lies over the window's bar.
    QCOMPARE(RealInput::topLevelAt(button->mapToGlobal(button->rect().center())), static_cast<QWidget*>(m_window));
    RealInput::click(button);
    QTRY_COMPARE(popups().size(), 1);
    KeyPopupWindow* popup = popups().first();
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->rows().size(), 2);
    RealInput::click(button);
    QTRY_VERIFY(!popup->isVisible());
    // Apart by more than a double click, as a user's clicks are.
    RealInput::settle(600);
    QVERIFY(!popup->isVisible());
    RealInput::click(button);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popups(), QList<KeyPopupWindow*>{popup});
    // A click elsewhere closes it; the next click on the button opens it.
    RealInput::click(child<QWidget>("mainPicture")->isVisible() ? child<QWidget>("mainPicture")
                                                                  : static_cast<QWidget*>(m_window),
                     QPoint(5, 5));
    QTRY_VERIFY(!popup->isVisible());
    RealInput::settle(600);
    RealInput::click(button);
    QTRY_VERIFY(popup->isVisible());
    RealInput::settle(600);
    RealInput::click(button);
    QTRY_VERIFY(!popup->isVisible());
    RealInput::settle(600);
    // While the phone shows its lock screen the button does nothing.
    SettingConfig::getInstance()->isKeyguard = true;
    RealInput::click(button);
    RealInput::settle(300);
    QVERIFY(!popup->isVisible());
    SettingConfig::getInstance()->isKeyguard = false;
}

QTEST_MAIN(TestMainWindowSession)
#include "tst_mainwindowsession.moc"
