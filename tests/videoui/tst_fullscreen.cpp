// Full screen as a user meets it, under X with openbox, over a session with
// the phone simulator (the wireless road on a free port, 20 frames a
// second): Control+F and the tool bar's window button enter and leave it,
// switches closer than half a second are dropped, the window comes back at
// its old place and size, the tool bar shows while the real pointer touches
// the screen's top or bottom edge and hides in the middle, stays above the
// full-screen window and below its own modal children, takes the keyboard,
// shows its hover tips, sends its commands to the phone and records two
// playable files in quick succession; the frame-rate badge shows the
// stream's rate.
#include "ChangeThrottle.h"
#include "Device.h"
#include "FakePhone.h"
#include "FullScreenRules.h"
#include "KeepAwake.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMapOverlay.h"
#include "KeyMappingSetup.h"
#include "KeyPopupWindow.h"
#include "PhoneMessage.h"
#include "SettingConfig.h"
#include "SimSession.h"
#include "SolvaneSettingDialog.h"
#include "TestSupport.h"
#include "UserPrompt.h"
#include "VCToolTip.h"
#include "VideoContainer.h"
#include "VideoFPSWidget.h"
#include "VideoRender.h"
#include "VideoWindowFixture.h"
#include "videotoolbar.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Catches the desktop's "open this folder" requests.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The number of receivers of a Device signal (a protected count of QObject).
struct DevicePeek : public Device {
    using Device::receivers;
};
int receiversOf(Device* device, const char* signal)
{
    return static_cast<DevicePeek*>(device)->receivers(signal);
}

// The simulated stream's rate: low enough for software GL on a busy
// machine to draw every frame, full screen included.
constexpr int kPhoneFps = 20;

QPoint centreOf(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

class TestFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void enterAndLeaveWithTheShortcut();
    void closeSwitchesAreDropped();
    void toolBarAtTheScreenEdge();
    void toolBarWindowTypeUnderTheWindowManager();
    void toolBarButtonLeaves();
    void frameRateBadge();
    void hoverTips();
    void toolBarCommands();
    void twoQuickRecordings();
    void recordFolder();
    void keyPopupIsReused();

private:
    bool startSession();
    VideoContainer* window() const;
    bool switchTo(bool fullScreen);
    void waitSwitchGap();
    void clickOn(QWidget* w);
    QList<ControlRecord> newRecords();
    QToolButton* barButton(const char* name) const;
    // The real pointer at the screen's edge until the bar is on screen.
    bool showBarAt(const QPoint& edge);

    QWidget m_main;
    QWidget* m_frame = nullptr;
    std::unique_ptr<XTestInput> m_x;
    std::unique_ptr<FakePhone> m_phone;
    OwnedDevice m_device;
    QTemporaryDir m_records;
    QElapsedTimer m_sinceSwitch;
    int m_seen = 0;
    QStringList m_prompts;
};

void TestFullScreen::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    installKeyMapping();
    VideoWindow::setFactory(&VideoContainer::create);
    UserPrompt::setHandler([this](int type, const QString& text) {
        m_prompts << QString("%1:%2").arg(type).arg(text);
        return 1;
    });
    SettingConfig* config = SettingConfig::getInstance();
    config->setMouseControlNeverAsk(true);
    config->setSingleWindow(false);
    config->setRecordNoticeAgain(true);
    QVERIFY(m_records.isValid());
    config->setRecordPath(m_records.path());
    m_x = std::make_unique<XTestInput>();
    QVERIFY(m_x->isOpen());
    m_main.setWindowFlags(Qt::FramelessWindowHint);
    m_main.setGeometry(300, 150, 420, 300);
    m_frame = new QWidget(&m_main);
    m_frame->setGeometry(0, 0, 420, 300);
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    QVERIFY(startSession());
    m_sinceSwitch.start();
}

void TestFullScreen::cleanupTestCase()
{
    m_device.reset();
    m_phone.reset();
    settle(200);
    UserPrompt::setHandler({});
    ChangeThrottle::setClock({});
}

void TestFullScreen::cleanup()
{
    // A failed case leaves no full screen, recording or stepped clock to
    // the next one.
    ChangeThrottle::setClock({});
    SettingConfig* config = SettingConfig::getInstance();
    if (config->isRecording && m_device) {
        m_device->stopRecoding();
        config->isRecording = false;
    }
    config->isKeyguard = false;
    m_x->moveTo(QPoint(960, 500));
    if (window() && window()->isFullScreen())
        switchTo(false);
}

bool TestFullScreen::startSession()
{
    const quint16 port = TestSupport::freeLocalPort();
    FakePhoneConfig c = SimSession::wirelessPhone(port);
    c.fps = kPhoneFps;
    c.messagesOnConnect = {PhoneMessage::screenSize(1080, 1920)};
    m_phone = std::make_unique<FakePhone>(c);
    if (!m_phone->start())
        return false;
    m_device.reset(new Device(SimSession::wirelessParams(port), m_frame));
    if (!SimSession::dialWhenListening(m_device.get(), m_phone.get()) || !m_phone->waitForSession())
        return false;
    return QTest::qWaitFor([this] {
        return window() && window()->isVisible() && window()->frameSize().isValid() &&
               m_device->getKeyContainer();
    }, 15000);
}

VideoContainer* TestFullScreen::window() const
{
    return m_device ? qobject_cast<VideoContainer*>(m_device->getVideoForm()) : nullptr;
}

void TestFullScreen::waitSwitchGap()
{
    const qint64 left = 600 - m_sinceSwitch.elapsed();
    if (left > 0)
        settle(int(left));
}

bool TestFullScreen::switchTo(bool fullScreen)
{
    waitSwitchGap();
    if (window()->isFullScreen() != fullScreen)
        emit m_device->switchFullScreen();
    m_sinceSwitch.restart();
    const bool done = QTest::qWaitFor([&] {
        if (window()->isFullScreen() != fullScreen)
            return false;
        const QRect server = m_x->serverGeometry(window());
        return fullScreen ? server == QRect(0, 0, 1920, 1080) : server.size() != QSize(1920, 1080);
    }, 5000);
    settle(200);
    return done;
}

void TestFullScreen::clickOn(QWidget* w)
{
    m_x->moveTo(centreOf(w));
    settle(50);
    m_x->click(1);
    settle(200);
}

QList<ControlRecord> TestFullScreen::newRecords()
{
    settle(300);
    const QList<ControlRecord> all = m_phone->records();
    const QList<ControlRecord> fresh = all.mid(m_seen);
    m_seen = all.size();
    return fresh;
}

bool TestFullScreen::showBarAt(const QPoint& edge)
{
    m_x->moveTo(edge);
    const bool shown = QTest::qWaitFor([this] { return window()->toolBar() && window()->toolBar()->isVisible(); }, 3000);
    if (!shown) {
        qWarning() << "no tool bar after the pointer reached" << edge;
        return false;
    }
    videotoolbar* bar = window()->toolBar();
    // Shown by Qt at once, mapped and placed by the window manager a little
    // later (much later while software OpenGL fills the machine): input
    // before that goes to the window below.
    const bool placed = QTest::qWaitForWindowExposed(bar, 10000) &&
                        QTest::qWaitFor([&] { return m_x->serverGeometry(bar) == bar->geometry(); }, 10000);
    if (!placed)
        qWarning() << "tool bar not placed: Qt" << bar->geometry() << "server" << m_x->serverGeometry(bar);
    settle(250);
    return placed;
}

QToolButton* TestFullScreen::barButton(const char* name) const
{
    videotoolbar* bar = window() ? window()->toolBar() : nullptr;
    return bar ? bar->findChild<QToolButton*>(QLatin1String(name)) : nullptr;
}

void TestFullScreen::enterAndLeaveWithTheShortcut()
{
    VideoContainer* w = window();
    QVERIFY(m_x->waitForServerGeometry(w));
    const QRect before = m_x->serverGeometry(w);
    const QPoint beforePos = w->pos();
    QVERIFY(before.width() < 1920);
    SettingConfig* config = SettingConfig::getInstance();

    // Control+F on the window, as a user types it.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    waitSwitchGap();
    m_x->key("Control_L", true);
    m_x->tap("f");
    m_x->key("Control_L", false);
    m_sinceSwitch.restart();
    QTRY_VERIFY_WITH_TIMEOUT(w->isFullScreen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x->serverGeometry(w), QRect(0, 0, 1920, 1080), 5000);
    QVERIFY(config->isFullScreen);
    QVERIFY(KeepAwake::instance()->isWanted());
    QCOMPARE(w->normalPos(), beforePos);
    // The overlay follows the window over the whole screen.
    QTRY_COMPARE_WITH_TIMEOUT(m_device->getKeyContainer()->size(), QSize(1920, 1080), 5000);

    // And again to leave.
    waitSwitchGap();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    m_x->key("Control_L", true);
    m_x->tap("f");
    m_x->key("Control_L", false);
    m_sinceSwitch.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isFullScreen(), 5000);
    // The window manager moves the window once the window has answered its
    // resize (the sync request); software OpenGL on a busy machine can hold
    // that answer for seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_x->serverGeometry(w), before, 15000);
    QCOMPARE(w->pos(), beforePos);
    QVERIFY(!config->isFullScreen);
    QVERIFY(!KeepAwake::instance()->isWanted());
}

void TestFullScreen::closeSwitchesAreDropped()
{
    VideoContainer* w = window();
    QVERIFY(!w->isFullScreen());
    waitSwitchGap();
    QSignalSpy changes(w, &VideoContainer::onFullScreenChange);
    QElapsedTimer clock;
    clock.start();
    emit m_device->switchFullScreen();
    QCOMPARE(changes.count(), 1);
    QVERIFY(w->isFullScreen());
    // 300 ms later: dropped.
    QTest::qWait(300 - int(clock.elapsed()));
    emit m_device->switchFullScreen();
    QCOMPARE(changes.count(), 1);
    QVERIFY(w->isFullScreen());
    // 600 ms after the first: carried out.
    QTest::qWait(600 - int(clock.elapsed()));
    emit m_device->switchFullScreen();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().first().toBool(), false);
    QVERIFY(!w->isFullScreen());
    m_sinceSwitch.restart();
    // As above: the window manager waits for the window's sync answer.
    const bool back = QTest::qWaitFor([&] { return m_x->serverGeometry(w).size() != QSize(1920, 1080); }, 15000);
    if (!back) {
        qWarning() << "Still at the screen's size; Qt's geometry:" << w->geometry() << "the server's:" << m_x->serverGeometry(w) << w->windowState() << w->windowHandle()->windowState();
        QProcess::execute("sh", {"-c", QString("xprop -id %1 _NET_WM_STATE WM_NORMAL_HINTS >&2").arg(w->winId())});
    }
    QVERIFY(back);

    // In single-window mode the switch does nothing at all, and never
    // blocks the window (the lock is given back).
    SettingConfig::getInstance()->setSingleWindow(true);
    waitSwitchGap();
    emit m_device->switchFullScreen();
    QTest::qWait(600);
    emit m_device->switchFullScreen();
    SettingConfig::getInstance()->setSingleWindow(false);
    QCOMPARE(changes.count(), 2);
    QVERIFY(!w->isFullScreen());
    m_sinceSwitch.restart();
}

void TestFullScreen::toolBarAtTheScreenEdge()
{
    VideoContainer* w = window();
    // Outside full screen the edge does nothing.
    m_x->moveTo(QPoint(960, 1079));
    settle(300);
    QVERIFY(!w->toolBar() || !w->toolBar()->isVisible());

    QVERIFY(switchTo(true));
    m_x->moveTo(QPoint(960, 540));
    settle(200);
    // The pointer moved in steps to the bottom edge, as a hand does.
    for (int y = 900; y <= 1075; y += 25) {
        m_x->moveTo(QPoint(960, y));
        settle(30);
    }
    QTRY_VERIFY_WITH_TIMEOUT(w->toolBar() && w->toolBar()->isVisible(), 3000);
    videotoolbar* bar = w->toolBar();
    QCOMPARE(bar->geometry(), QRect(0, 1032, 1920, 48));
    QTRY_COMPARE_WITH_TIMEOUT(m_x->serverGeometry(bar), QRect(0, 1032, 1920, 48), 5000);
    QCOMPARE(bar->findChild<QWidget*>("aodLayout")->x(), 15);
    QCOMPARE(bar->findChild<QWidget*>("navigationLayout")->x(), 888);
    QCOMPARE(bar->findChild<QWidget*>("recordingContent")->x(), 1583);
    QCOMPARE(bar->findChild<QWidget*>("settingLayout")->x(), 1743);
    settle(400);

    // On screen above the full-screen window: the bar's dark grey across the
    // bottom, the picture above it.
    const QString shot = saveScreenshot(QStringLiteral("fullscreen_toolbar.png"));
    QVERIFY(!shot.isEmpty());
    const QImage image(shot);
    QCOMPARE(image.size(), QSize(1920, 1080));
    for (int x : {5, 600, 1300, 1910})
        QCOMPARE(QColor(image.pixel(x, 1036)), QColor(27, 27, 27));

    // Into the middle: hidden. The top edge: shown again at the bottom.
    for (int y = 1000; y >= 500; y -= 100) {
        m_x->moveTo(QPoint(960, y));
        settle(30);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    m_x->moveTo(QPoint(960, 60));
    settle(30);
    m_x->moveTo(QPoint(960, 2));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 3000);
    QCOMPARE(bar->geometry(), QRect(0, 1032, 1920, 48));
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);

    // With the key-map editor in edit mode the edge calls nothing.
    KeyMapOverlay* overlay = m_device->getKeyContainer();
    QVERIFY(!overlay->isEditMode());
    QVERIFY(switchTo(false));
    QVERIFY(!bar->isVisible());
}

void TestFullScreen::toolBarWindowTypeUnderTheWindowManager()
{
    VideoContainer* w = window();
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    videotoolbar* bar = w->toolBar();
    // Not a tool tip (override-redirect windows get no keyboard from the
    // window manager): a frameless stay-on-top tool window, kept above the
    // full-screen window as its transient.
    QVERIFY(!(bar->windowType() == Qt::ToolTip));
    QCOMPARE(bar->windowType(), Qt::Tool);
    QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(bar->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(bar->windowHandle()->transientParent(), w->windowHandle());

    // It takes the keyboard when asked for it.
    bar->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bar, 3000));

    // A modal child of the bar lies above it, where a user can reach it.
    QWidget child(bar, Qt::Dialog | Qt::FramelessWindowHint);
    child.setWindowModality(Qt::WindowModal);
    // Its own background: the bar's style sheet reaches its children.
    child.setAttribute(Qt::WA_StyledBackground);
    child.setStyleSheet(QStringLiteral("background-color: rgb(200, 30, 30);"));
    child.setGeometry(800, 1000, 300, 70);
    child.show();
    QVERIFY(QTest::qWaitForWindowExposed(&child));
    settle(500);
    const QString shot = saveScreenshot(QStringLiteral("fullscreen_toolbar_modal.png"));
    QVERIFY(!shot.isEmpty());
    const QImage image(shot);
    QCOMPARE(QColor(image.pixel(950, 1050)), QColor(200, 30, 30));
    child.close();
    settle(200);
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    QVERIFY(switchTo(false));
}

void TestFullScreen::toolBarButtonLeaves()
{
    VideoContainer* w = window();
    QVERIFY(m_x->waitForServerGeometry(w));
    const QRect before = m_x->serverGeometry(w);
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(100, 1078)));
    // The tool bar's settings dialog goes with full screen as well.
    clickOn(barButton("settingButton"));
    SolvaneSettingDialog* dialog = w->toolBar()->settingDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 3000);
    QVERIFY(dialog->isWireless());
    QVERIFY(dialog->isDeviceConnected());
    // Its announcements go through the tool bar: the frame-rate display
    // switches this window's badge.
    auto* fpsDisplay = dialog->findChild<QCheckBox*>("fpsDisplay");
    QVERIFY(fpsDisplay);
    const bool shown = fpsDisplay->isChecked();
    fpsDisplay->click();
    QTRY_VERIFY(w->fpsWidget() && w->fpsWidget()->isVisible() == !shown);
    fpsDisplay->click();
    QTRY_VERIFY(w->fpsWidget()->isVisible() == shown);
    w->showFpsWidget(false);

    waitSwitchGap();
    QToolButton* restore = barButton("scaleScreenButton");
    QCOMPARE(restore->text(), QString::fromUtf8("窗口化"));
    clickOn(restore);
    m_sinceSwitch.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!w->isFullScreen(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x->serverGeometry(w), before, 15000);
    QVERIFY(!w->toolBar()->isVisible());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!SettingConfig::getInstance()->isFullScreen);
}

void TestFullScreen::frameRateBadge()
{
    VideoContainer* w = window();
    // Made by the first report, hidden until asked for.
    QTRY_VERIFY_WITH_TIMEOUT(w->fpsWidget(), 3000);
    VideoFPSWidget* badge = w->fpsWidget();
    QVERIFY(!badge->isVisible());
    QCOMPARE(badge->parentWidget(), static_cast<QWidget*>(m_device->getKeyContainer()));
    w->showFpsWidget(true);
    QTRY_VERIFY(badge->isVisible());
    QCOMPARE(badge->pos(), QPoint(4, 3));
    QCOMPARE(badge->size(), QSize(48, 48));
    QCOMPARE(badge->findChild<QLabel*>("countLabel")->font().pointSize(), 9);
    QCOMPARE(badge->findChild<QLabel*>("titleLabel")->text(), QString("FPS"));

    // The badge shows the stream's rate within one frame a second, in the
    // window and in full screen. Each report is the count of the last
    // second; software GL on a busy machine may miss a frame in one.
    auto rateShown = [&] {
        bool ok = false;
        const int shown = badge->fpsText().toInt(&ok);
        return ok && qAbs(shown - kPhoneFps) <= 1;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(rateShown(), qPrintable(badge->fpsText()), 10000);
    QVERIFY(switchTo(true));
    // Full screen: the picture's top-left corner (a portrait picture).
    const QRect render(w->renderWidget()->mapTo(w, QPoint(0, 0)), w->renderSize());
    QTRY_COMPARE_WITH_TIMEOUT(badge->pos(), render.topLeft(), 3000);
    QVERIFY(badge->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(rateShown(), qPrintable(badge->fpsText()), 10000);

    // Dragged far beyond the picture it stops at the picture's corner, and
    // stays lit a second after the release.
    m_x->moveTo(centreOf(badge));
    settle(50);
    m_x->button(1, true);
    settle(50);
    for (int i = 1; i <= 10; ++i) {
        m_x->moveTo(centreOf(badge) + QPoint(300, 300));
        settle(30);
    }
    m_x->moveTo(QPoint(1915, 1075));
    settle(100);
    QVERIFY(badge->isHighlighted());
    m_x->button(1, false);
    QElapsedTimer released;
    released.start();
    settle(100);
    const QRect rect = badge->m_videoRect;
    QCOMPARE(badge->pos(), QPoint(rect.right() - 48, rect.bottom() - 48));
    QTest::qWait(qMax(0, 800 - int(released.elapsed())));
    QVERIFY(badge->isHighlighted());
    QTRY_VERIFY_WITH_TIMEOUT(!badge->isHighlighted(), 1000);
    // A coarse timer: it may fire a little early.
    QVERIFY2(released.elapsed() >= 880, qPrintable(QString::number(released.elapsed())));

    // Hidden stays hidden while the reports go on.
    w->showFpsWidget(false);
    settle(1200);
    QVERIFY(!badge->isVisible());
    QVERIFY(switchTo(false));
    QCOMPARE(badge->pos(), QPoint(4, 3));
}

void TestFullScreen::hoverTips()
{
    VideoContainer* w = window();
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    VCToolTip* tip = w->toolBar()->toolTip();
    auto tipText = [&] {
        QLabel* label = tip->findChild<QLabel*>();
        return label ? label->text() : QString();
    };
    m_x->moveTo(centreOf(barButton("recordingVideo")));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 2000);
    QVERIFY(clock.elapsed() <= 1300);
    QCOMPARE(tipText(), QString("Start Recording"));
    m_x->moveTo(centreOf(barButton("screenShot")));
    QTRY_COMPARE_WITH_TIMEOUT(tipText(), QString("Source Recoding"), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 2000);
    m_x->moveTo(centreOf(barButton("homeButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 2000);
    SettingConfig::getInstance()->isRecording = true;
    m_x->moveTo(centreOf(barButton("recordingVideo")));
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 2000);
    QCOMPARE(tipText(), QString("End Recording"));
    SettingConfig::getInstance()->isRecording = false;
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!w->toolBar()->isVisible(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 2000);
    QVERIFY(switchTo(false));
}

void TestFullScreen::toolBarCommands()
{
    VideoContainer* w = window();
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    videotoolbar* bar = w->toolBar();
    newRecords();

    // The screen-off button sends mode 0 on every click; its text toggles.
    QToolButton* aod = barButton("aodButton");
    QCOMPARE(aod->text(), QString("Screen off"));
    clickOn(aod);
    QCOMPARE(aod->text(), QString("Screen on"));
    clickOn(aod);
    QCOMPARE(aod->text(), QString("Screen off"));
    // The phone's keys.
    clickOn(barButton("backButton"));
    clickOn(barButton("homeButton"));
    clickOn(barButton("recentButton"));
    QStringList seen;
    for (const ControlRecord& r : newRecords())
        seen << r.toString();
    QCOMPARE(seen.filter("screenPowerMode"), (QStringList{"screenPowerMode mode=0", "screenPowerMode mode=0"}));
    // Back, home and recent apps: a key down and up each.
    QCOMPARE(seen.filter(QRegularExpression("^key action=0 code=(4|3|187) ")).size(), 3);

    // The usage text, exactly.
    bar->sendGameCollectData(QStringLiteral("pc_hunt_mode"), 1);
    QList<ControlRecord> usage;
    for (const ControlRecord& r : newRecords())
        if (r.type == ControlRecord::LongText)
            usage << r;
    QCOMPARE(usage.size(), 1);
    QCOMPARE(usage.first().text, QString("{\n    \"gameCollectData\": {\n        \"pc_hunt_mode\": 1\n    }\n}\n"));

    // The same session handed over again reacts once per signal.
    const int before = receiversOf(m_device.get(), SIGNAL(recordFailed()));
    w->setDevice(m_device.get());
    bar->setDevice(m_device.get(), nullptr);
    QCOMPARE(receiversOf(m_device.get(), SIGNAL(recordFailed())), before);
    // Null changes nothing.
    bar->setDevice(nullptr, nullptr);
    QCOMPARE(bar->device(), m_device.get());
    QVERIFY(m_phone->violations().isEmpty());

    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    QVERIFY(switchTo(false));
}

void TestFullScreen::twoQuickRecordings()
{
    VideoContainer* w = window();
    QDir folder(m_records.path());
    for (const QString& f : folder.entryList(QDir::Files))
        folder.remove(f);
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    videotoolbar* bar = w->toolBar();
    QToolButton* record = barButton("recordingVideo");
    SettingConfig* config = SettingConfig::getInstance();
    m_prompts.clear();

    // From the start of a wall-clock second, so that the two recordings
    // below start within the same one.
    QTest::qWait(1000 - QTime::currentTime().msec());
    // The throttle's clock stands still until stepped on by hand.
    const qint64 frozen = QDateTime::currentMSecsSinceEpoch() + 10000000;
    ChangeThrottle::setClock([frozen] { return frozen; });

    // Start and stop; past the throttle (its clock stepped on) a start
    // within the same second as the first gets a file of its own.
    // Each start's second is known when the click's before and after agree.
    const qint64 firstBefore = QDateTime::currentSecsSinceEpoch();
    clickOn(record);
    const qint64 firstAfter = QDateTime::currentSecsSinceEpoch();
    QVERIFY(config->isRecording);
    QVERIFY(bar->isBlinking());
    clickOn(record);
    QVERIFY(!config->isRecording);
    QVERIFY(!bar->isBlinking());
    ChangeThrottle::setClock([frozen] { return frozen + 1000; });
    const qint64 secondBefore = QDateTime::currentSecsSinceEpoch();
    clickOn(record);
    const qint64 secondAfter = QDateTime::currentSecsSinceEpoch();
    QVERIFY(config->isRecording);
    settle(1500);
    clickOn(record);
    QVERIFY(!config->isRecording);
    QVERIFY(m_prompts.isEmpty());

    // Start again at once (the clock still where it was): refused, with the
    // notice, and no third file.
    clickOn(record);
    QVERIFY(!config->isRecording);
    QVERIFY(!bar->isBlinking());
    QCOMPARE(m_prompts, (QStringList{"1:Switch frequently, please try again later."}));
    ChangeThrottle::setClock({});
    settle(500);

    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    for (const QString& f : files) {
        QVERIFY2(f.startsWith("SolvaneStudio_"), qPrintable(f));
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                "stream=codec_type,nb_read_frames", "-of", "json", folder.filePath(f)});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const QJsonObject stream =
            QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray().at(0).toObject();
        QCOMPARE(stream.value("codec_type").toString(), QString("video"));
        QVERIFY2(stream.value("nb_read_frames").toString().toInt() > 0, qPrintable(f));
    }
    // Started within one second: the second name carries "_2".
    if (firstBefore == firstAfter && firstAfter == secondBefore && secondBefore == secondAfter) {
        const QString stem =
            "SolvaneStudio_" + QDateTime::fromSecsSinceEpoch(firstBefore).toString("yyyy-MM-dd-hh-mm-ss");
        QCOMPARE(files, (QStringList{stem + ".mp4", stem + "_2.mp4"}));
    }
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 3000);
    QVERIFY(switchTo(false));
}

void TestFullScreen::recordFolder()
{
    VideoContainer* w = window();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    SettingConfig* config = SettingConfig::getInstance();
    config->setRecordPath(QString());
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/QVX";
    QVERIFY(!QFileInfo::exists(expected) || QDir(expected).removeRecursively());

    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    clickOn(barButton("screenShot"));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 1, 5000);
    QCOMPARE(catcher.urls.first(), QUrl::fromLocalFile(expected));
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(config->getRecordPath(), expected);

    // A folder whose name holds "#" and "?" opens that folder.
    const QString odd = m_records.path() + "/a#b?c";
    config->setRecordPath(odd);
    clickOn(barButton("screenShot"));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 2, 5000);
    QCOMPARE(catcher.urls.last().toLocalFile(), odd);
    QVERIFY(QFileInfo(odd).isDir());
    QDesktopServices::unsetUrlHandler("file");
    config->setRecordPath(m_records.path());
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!w->toolBar()->isVisible(), 3000);
    QVERIFY(switchTo(false));
}

void TestFullScreen::keyPopupIsReused()
{
    VideoContainer* w = window();
    QVERIFY(switchTo(true));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    SettingConfig* config = SettingConfig::getInstance();

    // The phone shows its lock screen: the key-mapping button does nothing.
    config->isKeyguard = true;
    clickOn(barButton("keyboardButton"));
    QVERIFY(!w->keyPopup());
    QVERIFY(!w->isKeyBoardVisible());
    config->isKeyguard = false;

    // Otherwise one popup for the window, made once and opened again.
    w->showKeyPopup();
    KeyPopupWindow* popup = w->keyPopup();
    QVERIFY(popup);
    w->hideKeyPopup();
    w->showKeyPopup();
    w->hideKeyPopup();
    QCOMPARE(w->keyPopup(), popup);
    QCOMPARE(m_device->getKeyContainer()->findChildren<KeyPopupWindow*>().size(), 1);

    // As a user clicks the button, with a game that has maps in front: it
    // opens, the next click closes it (the popup closes itself on that
    // click), and the one after opens it again: no click is lost.
    m_phone->sendPackage("com.example.game", "com.example.game.Main", true, false);
    QTRY_COMPARE(m_device->getPackageInfo().packageName, QString("com.example.game"));
    const QString folder = KeyMap::getUserKeyMapPath("com.example.game");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(KeyMapFile::write(folder + "Racing", "{}"));
    QVERIFY(showBarAt(QPoint(960, 1078)));
    QToolButton* button = barButton("keyboardButton");
    clickOn(button);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 3000);
    QCOMPARE(popup->rows().size(), 1);
    clickOn(button);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 3000);
    settle(600);
    QVERIFY(showBarAt(QPoint(960, 1078)));
    clickOn(button);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 3000);
    settle(600);
    clickOn(button);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 3000);
    QCOMPARE(w->keyPopup(), popup);
    m_x->moveTo(QPoint(960, 500));
    QTRY_VERIFY_WITH_TIMEOUT(!w->toolBar()->isVisible(), 3000);
    QVERIFY(switchTo(false));
}

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
