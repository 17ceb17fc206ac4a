// The main window as a user meets it, on a real X server: its buttons pressed
// with the mouse, its notices answered on screen, the device bridge played by
// the simulator's fake bridge, and the session's reports sent by its device
// manager. Layouts are checked on a 1920 x 1080 screen and, through the
// screen-size seam, on others.
#include "AppExit.h"
#include "DialogAnswerer.h"
#include "FakeAdb.h"
#include "QdbProcess.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "SolvaneDialog.h"
#include "ConnectPanel.h"
#include "VCToolTip.h"
#include "VCycleProgress.h"

#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Writes straight into userdata.ini under the "common/" group, not through SettingConfig. A value
// the window reads while it is being built must therefore be written before makeWindow().
void setUserSetting(const QString& key, const QVariant& value)
{
    TestSupport::writeIniValue(SettingConfig::getConfigDir() + "/userdata.ini", "common/" + key, value);
}

// Counts the calls whose whole argument list is this one word, so a call with further arguments is
// left out. No match gives 0, which lets a test assert that a command has not run yet.
int countCalls(const FakeAdb& adb, const QString& command)
{
    int n = 0;
    for (const QStringList& argv : adb.argvs())
        n += argv == QStringList{command};
    return n;
}

// Draws the icon at the button's own icon size and converts it to one pixel format, because two
// QImages of different formats may compare unequal even when they look the same.
QImage iconImage(const QToolButton* b)
{
    return b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The expected side of an icon comparison. It goes through QIcon, as the button does, so that both
// images are scaled in the same way before their pixels are compared.
QImage resourceImage(const QString& path, QSize size)
{
    return QIcon(path).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

using Parts = QMap<QString, QRect>;

// The temporary directory and the fake bridge live for the whole run, while the window and the
// answerer are made anew for each test function and each data row. Most tests follow one pattern:
// set the rules or the shared settings, build the window, play the phone by emitting the device
// manager's signals, then look at widgets, bridge calls, notices and exit codes.
class TestSolvaneDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void startsBridgeServer();
    void pollsWhileNoPhone();
    void usbPressedWhileServerStarts();
    void listedPhoneStartsSession();
    void bridgeVersionMismatch();
    void wirelessButtonStopsPolling();
    void closeButton();
    void fiveClickGesture();
    void hoverTips();
    void screenOffButtonFollowsPhone();
    void packageChangeEndsHunting();
    void layoutsFollowVideo_data();
    void layoutsFollowVideo();
    void disconnectRestoresIdleLayout();
    void usbBadge_data();
    void usbBadge();
    void recordFailed();
    void recordingNeedsSession();
    void replugDuringUsbSession();
    void dpiChangeNotice();

private:
    SolvaneDialog* makeWindow();
    void markConnected(const QString& serial = "ABC123");
    // Finds a widget by object name and type and gives null if either differs. The object names of
    // the window's widgets are thus part of what these tests depend on. It needs a live m_window.
    template <typename T> T* child(const char* name) { return m_window->findChild<T*>(name); }

    // Declared before m_adb, so it is destroyed after it: the directory outlasts the fake bridge
    // that was given its path.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    // The window deletes itself on close. The QPointer then turns null, which closeButton() waits
    // for and which makes the delete in cleanup() harmless.
    QPointer<SolvaneDialog> m_window;
    // Filled by the handler installed in initTestCase() and emptied before each test.
    QList<int> m_exitCodes;
    std::unique_ptr<DialogAnswerer> m_answerer;
};

// Runs once. The fake bridge's environment is exported before the first window exists, since
// building a window already starts the bridge server. The exit handler only records the code, so
// the test process keeps running and can check it.
void TestSolvaneDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_adb = std::make_unique<FakeAdb>(m_dir.path());
    m_adb->exportEnvironment();
    AppExit::setHandler([this](int code) { m_exitCodes.append(code); });
}

// SettingConfig is a singleton and the ini file stays on disk, so what one test sets would leak
// into the next. Everything the layouts, badge, recording and replug tests depend on is put back
// here, before any window is built.
void TestSolvaneDialog::init()
{
    // Rules first, then the log: each test starts with a bridge without special answers and with
    // call counts at zero.
    QVERIFY(m_adb->setRules({}));
    m_adb->clearLog();
    m_exitCodes.clear();
    m_answerer = std::make_unique<DialogAnswerer>();
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isScreenDimOff = false;
    cfg->isRecording = false;
    cfg->isAnchorMode = false;
    cfg->isScreenExpanding = false;
    // Portrait size of the played phone, the same 2400 to 1080 shape that the layout rows use for
    // their ratio.
    cfg->deviceSize = QSize(1080, 2400);
    // Zero stands for no video frame seen yet. The tests that need a ratio set it after
    // connecting.
    cfg->showRatio = 0.0f;
    cfg->currentUsbType = QString();
    cfg->isDeviceReplugged = false;
    setUserSetting("anchorModeNotice", false);
    setUserSetting("first_notice", true); // no 20 s notice timer in these tests
    SolvaneDialog::setScreenSizeSource(nullptr);
}

// Also runs after a failed test. The window is deleted while the answerer still exists, and
// deleting a null m_window, when the window closed itself or was never made, does nothing.
void TestSolvaneDialog::cleanup()
{
    SolvaneDialog::setScreenSizeSource(nullptr);
    delete m_window;
    m_answerer.reset();
    // Let the bridge commands of the window end before the next one.
    QTest::qWait(50);
}

// Returns null if the window is not exposed in time, so callers wrap it in QVERIFY. Waiting for
// exposure matters because the tests click with the mouse and ask isVisible(). The window must be
// on the heap: it has WA_DeleteOnClose, which would delete a stack object a second time.
SolvaneDialog* TestSolvaneDialog::makeWindow()
{
    m_window = new SolvaneDialog(nullptr);
    m_window->setWindowTitle("Solvane Studio:Main");
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    return m_window;
}

// Emits the device manager's own signal, so the window behaves as connected although the manager
// holds no such phone. Tests that pass an empty serial pass the same empty serial to
// updateVideoSize and deviceDisconnected. Most checks follow an emit directly, without a turn of
// the event loop, so they need the window's slots to run within the emit.
void TestSolvaneDialog::markConnected(const QString& serial)
{
    emit m_window->deviceManage()->deviceConnected(serial);
}

void TestSolvaneDialog::construction_data()
{
    QTest::addColumn<bool>("anchorDefault");
    QTest::newRow("anchor default off") << false;
    QTest::newRow("anchor default on") << true;
}

// The stored default has to be on disk before the window is built, because the window's
// construction is what carries it into isAnchorMode.
void TestSolvaneDialog::construction()
{
    QFETCH(bool, anchorDefault);
    setUserSetting("anchorModeNotice", anchorDefault);
    QVERIFY(makeWindow());
    QCOMPARE(m_window->size(), QSize(960, 540));
    // Idle, the title bar holds one 48 px button: 898 + 48 = 946, which leaves 14 px to the right
    // edge at 960. The portrait layout keeps the same margin: 218 + 206 = 424 of 438.
    QCOMPARE(child<QWidget>("actionButton")->geometry(), QRect(898, 0, 48, 48));
    // isVisible() is true only if the parents are shown too, so this also needs the window to be
    // on screen. isHidden(), used for the badge below, looks at the widget's own state.
    QVERIFY(child<QToolButton>("closeAction")->isVisible());
    for (const char* name : {"sizeAction", "smallAction", "resetAction"})
        QVERIFY2(!child<QToolButton>(name)->isVisible(), name);
    QVERIFY(child<QLabel>("usbType")->isHidden());
    QCOMPARE(child<QToolButton>("aodButton")->text(), QString("Screen off"));
    QVERIFY(child<QWidget>("connectPanelFrame")->isVisible());
    QVERIFY(child<QLabel>("mainPicture")->isVisible());
    // The cast gives both sides of QCOMPARE the plain bool type that its template needs.
    QCOMPARE(bool(SettingConfig::getInstance()->isAnchorMode), anchorDefault);
    QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_window->testAttribute(Qt::WA_DeleteOnClose));
}

void TestSolvaneDialog::startsBridgeServer()
{
    QVERIFY(makeWindow());
    QTRY_COMPARE_WITH_TIMEOUT(countCalls(*m_adb, "start-server"), 1, 2000);
    // Time for an unwanted further command to show up in the log. Without the wait the count of
    // one would pass before such a command could start.
    QTest::qWait(300);
    // Nothing more until a connect button is pressed.
    QCOMPARE(m_adb->argvs().size(), 1);
}

// Follows the USB button when the bridge answers but lists no phone: the help panel opens, its
// spinner runs and the listing repeats at a steady pace.
void TestSolvaneDialog::pollsWhileNoPhone()
{
    FakeAdbRule none;
    none.command = "devices";
    // The heading line followed by an empty line is a listing without phones.
    none.stdoutText = "List of devices attached\n\n";
    QVERIFY(m_adb->setRules({none}));
    QVERIFY(makeWindow());
    QTRY_COMPARE(countCalls(*m_adb, "start-server"), 1);
    // A call is in the log once it starts, not once it ends. The pause lets start-server finish,
    // so the button meets an idle bridge, unlike in usbPressedWhileServerStarts().
    QTest::qWait(100);
    QTest::mouseClick(child<QToolButton>("wiredConnectButton"), Qt::LeftButton);
    ConnectPanel* panel = m_window->connectPanel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->findChild<QLabel*>("connectTypeTitle")->text(),
             QString("<H2>USB connection detection...</H2>"));
    QVERIFY(panel->findChild<VCycleProgress*>("loading")->isRunning());
    // At one listing per 500 ms, 1600 ms has room for those at 500, 1000 and 1500 ms, even if none
    // comes at the press itself. Hence at least 3.
    QTest::qWait(1600);
    QVERIFY2(countCalls(*m_adb, "devices") >= 3, qPrintable(QString::number(countCalls(*m_adb, "devices"))));
    QVERIFY(m_window->isPolling());
    // One poll timer: the pace stays one listing per 500 ms.
    const int before = countCalls(*m_adb, "devices");
    // Two listings are due in 1000 ms, and one more may fall on the edge, so 3 is the limit. A
    // second timer running beside the first would give about 4.
    QTest::qWait(1000);
    QVERIFY(countCalls(*m_adb, "devices") - before <= 3);
    // The panel slid in flush with the window's right edge.
    QCOMPARE(panel->geometry(), QRect(596, 48, 364, 444));
}

// The press comes while start-server still runs. It must not be lost, nor start a listing beside
// the running command: the listing follows when the server command has ended.
void TestSolvaneDialog::usbPressedWhileServerStarts()
{
    FakeAdbRule slow;
    slow.command = "start-server";
    // Keeps start-server running for 300 ms after its call is logged, long enough for the click to
    // land in between.
    slow.delayMs = 300;
    FakeAdbRule none;
    none.command = "devices";
    none.stdoutText = "List of devices attached\n\n";
    QVERIFY(m_adb->setRules({slow, none}));
    QVERIFY(makeWindow());
    QTRY_COMPARE(countCalls(*m_adb, "start-server"), 1);
    QTest::mouseClick(child<QToolButton>("wiredConnectButton"), Qt::LeftButton);
    // Checked without any wait after the click, while the delayed server command is still under
    // way.
    QCOMPARE(countCalls(*m_adb, "devices"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(countCalls(*m_adb, "devices"), 1, 2000);
    QCOMPARE(m_window->usbState(), SolvaneDialog::USB_WAITING);
    QCOMPARE(m_window->connectPanel()->findChild<QLabel*>("connectTypeTitle")->text(),
             QString("<H2>Waiting for USB connection...</H2>"));
}

// The fake lists a phone, but no real session can come of it. The test accepts both outcomes of
// the manager's attempt: if it still holds the phone, the "building" state is checked and a second
// press provokes the refusal; if it has already let go, the part in braces is skipped. Both ways
// end in the same waiting state.
void TestSolvaneDialog::listedPhoneStartsSession()
{
    FakeAdbRule listed;
    listed.command = "devices";
    // One line per phone: the serial, a tab, then the state. "device" marks a phone that is ready
    // for use.
    listed.stdoutText = "List of devices attached\nABC123\tdevice\n";
    QVERIFY(m_adb->setRules({listed}));
    QVERIFY(makeWindow());
    QTRY_COMPARE(countCalls(*m_adb, "start-server"), 1);
    QTest::qWait(100);
    QToolButton* usb = child<QToolButton>("wiredConnectButton");
    QTest::mouseClick(usb, Qt::LeftButton);
    QTRY_VERIFY(countCalls(*m_adb, "devices") >= 1);
    QTest::qWait(200);
    // Asked once, 200 ms after a listing was seen. The answer depends on how fast the attempt
    // fails, so it chooses the path and is not itself a check.
    if (m_window->deviceManage()->getDevice("ABC123", false)) {
        // The manager took the phone: the window builds its session and
        // stops listing.
        QVERIFY(!m_window->isPolling());
        QCOMPARE(m_window->serial(), QString("ABC123"));
        QVERIFY(m_window->isConnecting());
        QCOMPARE(m_window->usbState(), SolvaneDialog::USB_BUILDING);
        QCOMPARE(m_window->connectPanel()->findChild<QLabel*>("connectTypeTitle")->text(),
                 QString("<H2>Screen building...</H2>"));
        // USB pressed again while that session still waits for the phone
        // (the help panel covers the button: the close button puts it away
        // first, as a user would): the manager refuses the same phone.
        QTest::mouseClick(child<QToolButton>("closeAction"), Qt::LeftButton);
        // The panel slides out over time. The USB button can take the click only when the panel is
        // gone.
        QTRY_VERIFY(m_window->connectPanel()->isHidden());
        // Taken before the press, so that the rise waited for below belongs to this press and not
        // to an earlier listing.
        const int before = countCalls(*m_adb, "devices");
        QTest::mouseClick(usb, Qt::LeftButton);
        QTRY_VERIFY(countCalls(*m_adb, "devices") > before);
        QTest::qWait(200);
    }
    // Refused: the window lists the phones again instead of waiting in
    // "building" for a session that never comes.
    QVERIFY(!m_window->isConnecting());
    QVERIFY(m_window->serial().isEmpty());
    QCOMPARE(m_window->usbState(), SolvaneDialog::USB_WAITING);
    // A rising count proves that polling really resumed, not just that the state says so. 2000 ms
    // covers four periods of 500 ms.
    const int before = countCalls(*m_adb, "devices");
    QTRY_VERIFY_WITH_TIMEOUT(countCalls(*m_adb, "devices") > before, 2000);
}

// The first start-server reports a mismatch, the user confirms the notice, the running "adb" is
// ended and start-server is called again. The rule stays in force, so the second call reports the
// same mismatch; with no process of that name left, it must not raise another notice.
void TestSolvaneDialog::bridgeVersionMismatch()
{
    // A bridge server of another version answers; "adb" of this user runs
    // (here a sleeping stand-in of that name).
    const QString standIn = m_dir.filePath("adb");
    // QFile::copy does not overwrite, so a leftover of that name would make the copy fail.
    QFile::remove(standIn);
    QVERIFY(QFile::copy("/bin/sleep", standIn));
    QProcess server;
    // Sleeps for 30 s, far longer than the 5 s allowed for its end below, so an end within that
    // time comes from the kill and not from the sleep running out.
    server.start(standIn, {"30"});
    QVERIFY(server.waitForStarted());
    FakeAdbRule mismatch;
    mismatch.command = "start-server";
    mismatch.stderrText = "adb server version (41) doesn't match this client (39); killing...\n";
    QVERIFY(m_adb->setRules({mismatch}));
    QVERIFY(makeWindow());
    // Nothing was pushed to the answerer, and without a prepared answer it confirms. The message
    // is checked afterwards from its record.
    QTRY_VERIFY_WITH_TIMEOUT(!m_answerer->seen.isEmpty(), 3000);
    QCOMPARE(m_answerer->seen.first().message, QString("adb server doesn't match this client,Will killing."));
    QVERIFY(!m_answerer->seen.first().cancelVisible);
    // Confirmed: the old server is killed and the command runs again.
    QVERIFY(server.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(countCalls(*m_adb, "start-server"), 2, 3000);
    QCOMPARE(m_window->usbState(), SolvaneDialog::USB_CLEANING);
    QTest::qWait(300);
    QCOMPARE(m_answerer->seen.size(), 1); // nothing runs any more: no second notice
}

// Switching from USB to wireless must end the listing at once and leave no serial behind. A
// listing already started cannot be taken back, so one more call is allowed for.
void TestSolvaneDialog::wirelessButtonStopsPolling()
{
    FakeAdbRule none;
    none.command = "devices";
    none.stdoutText = "List of devices attached\n\n";
    QVERIFY(m_adb->setRules({none}));
    QVERIFY(makeWindow());
    QTRY_COMPARE(countCalls(*m_adb, "start-server"), 1);
    QTest::mouseClick(child<QToolButton>("wiredConnectButton"), Qt::LeftButton);
    // The click may come while the server command still runs, so polling is waited for here. Its
    // end after the second click is checked without a wait.
    QTRY_VERIFY(m_window->isPolling());
    QTest::mouseClick(child<QToolButton>("wirelessConnectButton"), Qt::LeftButton);
    QVERIFY(!m_window->isPolling());
    QVERIFY(m_window->isWirelessChosen());
    QVERIFY(m_window->serial().isEmpty());
    auto* image = m_window->connectPanel()->findChild<QLabel*>("connectTypeImage");
    QCOMPARE(image->pixmap(Qt::ReturnByValue).size(), QSize(120, 120));
    const int listings = countCalls(*m_adb, "devices");
    QTest::qWait(800);
    QVERIFY(countCalls(*m_adb, "devices") <= listings + 1); // at most the one under way
}

// One button, three meanings, tested on one window in this order: it puts away the open help
// panel, asks before ending a session, or closes the window. The first two must leave the window
// visible and the exit list empty.
void TestSolvaneDialog::closeButton()
{
    // Idle with the help panel shown: the panel slides out, the window stays.
    QVERIFY(makeWindow());
    QTest::mouseClick(child<QToolButton>("wirelessConnectButton"), Qt::LeftButton);
    // Lets the panel finish sliding in, so that the close click meets a fully opened panel.
    QTest::qWait(600);
    QTest::mouseClick(child<QToolButton>("closeAction"), Qt::LeftButton);
    QTest::qWait(600);
    QVERIFY(m_window->connectPanel()->isHidden());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_exitCodes.isEmpty());

    // Connected and the question declined: nothing changes.
    markConnected("");
    // The answer is pushed before the click because the notice is answered while the click is
    // still being handled; the checks below follow directly.
    m_answerer->push({false, false});
    QTest::mouseClick(child<QToolButton>("closeAction"), Qt::LeftButton);
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.last().message, QString("Exit Solvane Studio?"));
    QVERIFY(m_answerer->seen.last().cancelVisible);
    QVERIFY(!m_window->isDeviceDisconnected());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_exitCodes.isEmpty());

    // Idle without the panel: the window closes and the program leaves with 0.
    emit m_window->deviceManage()->deviceDisconnected("");
    // An idle window may show the panel again after the disconnect. It is hidden by hand, since
    // otherwise the next press would just put the panel away.
    m_window->connectPanel()->hide();
    QTest::mouseClick(child<QToolButton>("closeAction"), Qt::LeftButton);
    QCOMPARE(m_exitCodes, QList<int>{0});
    // WA_DeleteOnClose deletes through the event loop, so the pointer turns null a little after
    // the click, while the exit code is already recorded.
    QTRY_VERIFY(!m_window); // deleted on close
}

// Five quick clicks on the window icon flip debug mode. After the flip the count starts from zero,
// so the second round needs five clicks of its own.
void TestSolvaneDialog::fiveClickGesture()
{
    QVERIFY(makeWindow());
    SettingConfig* cfg = SettingConfig::getInstance();
    // isDebug lives in the singleton and init() does not reset it, so this test remembers the
    // value and restores it at its end.
    const bool before = cfg->isDebug;
    QLabel* icon = child<QLabel>("windowIcon");
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, icon->rect().center(), 20);
    QCOMPARE(bool(cfg->isDebug), !before);
    // The fifth press after more than a second only starts the count again.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, icon->rect().center(), 20);
    // Longer than the one second allowed. Had the late click counted as the fifth, the mode would
    // have flipped back to its old value and the check below would fail.
    QTest::qWait(1200);
    QTest::mouseClick(icon, Qt::LeftButton, Qt::NoModifier, icon->rect().center());
    QCOMPARE(bool(cfg->isDebug), !before);
    cfg->setDebugMode(before);
}

// Moves the real pointer and waits for the tips. Each emitted layout moves the buttons, so their
// positions are mapped to the screen again before each move.
void TestSolvaneDialog::hoverTips()
{
    QVERIFY(makeWindow());
    VCToolTip* tip = nullptr;
    // Looks through the top-level widgets on each call, since the tip may not exist before the
    // first hover. It returns an empty string if there is no tip or it is hidden, so "no tip" can
    // be compared like a text.
    auto tipText = [&tip]() -> QString {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<VCToolTip*>(w))
                tip = t;
        if (!tip || !tip->isVisible())
            return QString();
        return tip->findChild<QLabel*>()->text();
    };
    QToolButton* close = child<QToolButton>("closeAction");
    QCursor::setPos(close->mapToGlobal(close->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(tipText(), QString("Close"), 3000);

    markConnected("");
    // The first flag is false for landscape. The window is then wider than tall, and the
    // screen-off button shows its text under the icon.
    emit m_window->deviceManage()->updateVideoSize("", false, false);
    QCursor::setPos(close->mapToGlobal(close->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(tipText(), QString("Stop Casting"), 3000);

    // Over the screen-off button only in the tall (portrait) window.
    QToolButton* aod = child<QToolButton>("aodButton");
    QCursor::setPos(aod->mapToGlobal(aod->rect().center()));
    // A fixed wait, not a QTRY: an empty text would satisfy a QTRY as soon as the old tip went,
    // before a wrong new tip had time to appear.
    QTest::qWait(1500);
    QCOMPARE(tipText(), QString());
    emit m_window->deviceManage()->updateVideoSize("", true, false);
    QCursor::setPos(aod->mapToGlobal(aod->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(tipText(), QString("Screen off"), 3000);

    // Elsewhere the tip goes.
    QCursor::setPos(m_window->mapToGlobal(QPoint(200, 300)));
    QTRY_COMPARE_WITH_TIMEOUT(tipText(), QString(), 3000);
}

// The label names what a press would do: with the phone's screen off it reads "Screen on", and the
// other way round.
void TestSolvaneDialog::screenOffButtonFollowsPhone()
{
    QVERIFY(makeWindow());
    markConnected("");
    QToolButton* aod = child<QToolButton>("aodButton");
    SettingConfig* cfg = SettingConfig::getInstance();
    // The signal carries no value. The window reads this field when it arrives, so the field must
    // be set before the emit.
    cfg->isScreenDimOff = true;
    emit m_window->deviceManage()->screenDimChange();
    QCOMPARE(aod->text(), QString("Screen on"));
    QVERIFY(m_window->isAodOpen());
    QCOMPARE(iconImage(aod), resourceImage(":/image/window/screendim_on.png", aod->iconSize()));
    // A click toggles the local state; the phone's next report corrects it.
    QTest::mouseClick(aod, Qt::LeftButton);
    QCOMPARE(aod->text(), QString("Screen off"));
    // isScreenDimOff is still true, because the click changed the button and not the phone's
    // reported state. The same report therefore turns the button back to "Screen on".
    emit m_window->deviceManage()->screenDimChange();
    QCOMPARE(aod->text(), QString("Screen on"));
    cfg->isScreenDimOff = false;
    emit m_window->deviceManage()->screenDimChange();
    QCOMPARE(aod->text(), QString("Screen off"));
    QCOMPARE(iconImage(aod), resourceImage(":/image/window/screendim_off.png", aod->iconSize()));
}

// With hunting mode on, a change to a package that is not a game must switch it off. The signal
// has no arguments, so the three fields are set before it is sent.
void TestSolvaneDialog::packageChangeEndsHunting()
{
    QVERIFY(makeWindow());
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isHuntingMode = true;
    cfg->setIsGame(false);
    cfg->currentPackage = QString("com.android.launcher");
    emit m_window->deviceManage()->onPackageChange();
    QVERIFY(!cfg->isHuntingMode);
}

// Each row gives the screen, the direction, the video ratio and anchor mode, then the expected
// window and the parts worth checking. The window's height is the video frame plus two rows of 48
// px: 48 + 755 + 48 = 851 for "1920 landscape", 48 + 924 + 48 = 1020 for "1920 portrait".
void TestSolvaneDialog::layoutsFollowVideo_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<bool>("anchor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<Parts>("parts");
    // About 2.222. In the rows 1920 px wide the frame height follows from it: 1920 / 2.222 = 864.
    const float ratio = 2400.0f / 1080.0f;
    const QSize hd(1920, 1080);
    // Positions are relative to the parent, so a y of 0 means the top of the button's own row. The
    // navigation buttons are centred in theirs: (438 - 144) / 2 = 147, and in the 1366 row (1194 -
    // 144) / 2 = 525.
    QTest::newRow("1920 portrait") << hd << true << 0.0f << false << QSize(438, 1020)
                                   << Parts{{"windowIcon", QRect(8, 0, 180, 48)},
                                            {"actionButton", QRect(218, 0, 206, 48)},
                                            {"mainFrame", QRect(0, 48, 438, 924)},
                                            {"stateLayout", QRect(0, 972, 438, 48)},
                                            {"navigationButton", QRect(147, 0, 144, 48)},
                                            {"settingLayout", QRect(352, 0, 72, 48)}};
    QTest::newRow("1920 landscape") << hd << false << ratio << false << QSize(1680, 851)
                                    << Parts{{"mainFrame", QRect(0, 48, 1680, 755)},
                                             {"stateLayout", QRect(0, 803, 1680, 48)},
                                             {"recordingContent", QRect(1362, 0, 100, 48)}};
    // Ratio 0 means that no frame has set one. The window then falls back to a slightly different
    // height: a frame of 753 px, not 755.
    QTest::newRow("1920 landscape no frame") << hd << false << 0.0f << false << QSize(1680, 849)
                                             << Parts{{"mainFrame", QRect(0, 48, 1680, 753)}};
    QTest::newRow("1920 anchor") << hd << false << ratio << true << QSize(1920, 960)
                                 << Parts{{"mainFrame", QRect(0, 48, 1920, 864)}};
    QTest::newRow("2560 portrait") << QSize(2560, 1440) << true << 0.0f << false << QSize(514, 1181)
                                   << Parts{{"mainFrame", QRect(0, 48, 514, 1085)}};
    QTest::newRow("2560 landscape") << QSize(2560, 1440) << false << ratio << false << QSize(1920, 960)
                                    << Parts{{"mainFrame", QRect(0, 48, 1920, 864)}};
    QTest::newRow("1366 landscape") << QSize(1366, 768) << false << ratio << false << QSize(1194, 633)
                                    << Parts{{"mainFrame", QRect(0, 48, 1194, 537)},
                                             {"aodSettingLayout", QRect(14, 0, 90, 48)},
                                             {"navigationButton", QRect(525, 0, 144, 48)}};
}

// Drives one row through the window: first a video size that must be ignored, then the same one
// within a session.
void TestSolvaneDialog::layoutsFollowVideo()
{
    QFETCH(QSize, screen);
    QFETCH(bool, vertical);
    QFETCH(float, ratio);
    QFETCH(bool, anchor);
    QFETCH(QSize, window);
    // The alias is needed here: QFETCH is a macro and would take the comma in QMap<QString, QRect>
    // as the end of its first argument.
    QFETCH(Parts, parts);
    // Set before the window is built. The lambda holds its own copy of the size, since it stays
    // installed until cleanup(), after this function's variables are gone.
    SolvaneDialog::setScreenSizeSource([screen] { return screen; });
    QVERIFY(makeWindow());
    // A video size before any session changes nothing.
    emit m_window->deviceManage()->updateVideoSize("", vertical, anchor);
    QCOMPARE(m_window->size(), QSize(960, 540));

    markConnected("");
    SettingConfig* cfg = SettingConfig::getInstance();
    // Ratio and anchor mode are read from the shared settings, so both must be in place before the
    // signal. They are set after connecting, so that the connection itself cannot disturb them.
    cfg->showRatio = ratio;
    cfg->isAnchorMode = anchor;
    emit m_window->deviceManage()->updateVideoSize("", vertical, anchor);
    QCOMPARE(m_window->size(), window);
    // Only the parts a row names are compared; a row may leave out those that add nothing new.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        QCOMPARE(child<QWidget>(qPrintable(it.key()))->geometry(), it.value());
    QCOMPARE(m_window->isVerticalLayout(), vertical);

    // The buttons take the window's shape.
    const bool tall = window.width() < window.height();
    for (const char* name : {"aodButton", "settingButton"}) {
        QToolButton* b = child<QToolButton>(name);
        QCOMPARE(b->toolButtonStyle(), tall ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        QCOMPARE(b->iconSize(), tall ? QSize(32, 32) : QSize(22, 19));
    }
    QCOMPARE(child<QWidget>("moreSetting")->isVisible(), tall);
    QCOMPARE(child<QWidget>("recordingContent")->isVisible(), !tall);
    QCOMPARE(child<QWidget>("keyboardButton")->isVisible(), !tall);
    QCOMPARE(child<QWidget>("resetAction")->isVisible(), !anchor);
    // The window sits on the screen, centred while it was never dragged.
    if (screen == QSize(1920, 1080))
        QCOMPARE(m_window->geometry().center(), QRect(0, 0, 1920, 1080).center());
}

// Goes from idle to portrait and back, and checks that the idle geometry returns in full. The idle
// numbers are the ones that construction() expects of a new window.
void TestSolvaneDialog::disconnectRestoresIdleLayout()
{
    QVERIFY(makeWindow());
    markConnected("");
    emit m_window->deviceManage()->updateVideoSize("", true, false);
    QCOMPARE(m_window->size(), QSize(438, 1020));
    QVERIFY(child<QWidget>("navigationButton")->isVisible());
    emit m_window->deviceManage()->deviceDisconnected("");
    QCOMPARE(m_window->size(), QSize(960, 540));
    QCOMPARE(child<QWidget>("actionButton")->geometry(), QRect(898, 0, 48, 48));
    // 874 + 72 = 946, the same 14 px margin to the right as the action button above it.
    QCOMPARE(child<QWidget>("settingLayout")->geometry(), QRect(874, 0, 72, 48));
    QVERIFY(!child<QWidget>("navigationButton")->isVisible());
    QVERIFY(child<QWidget>("connectPanelFrame")->isVisible());
    QVERIFY(m_window->isDeviceDisconnected());
    QVERIFY(!SettingConfig::getInstance()->isConnect);
}

// The type may stand inside a longer text, as in "SuperSpeed USB2.0", but case counts: "usb3.1"
// gets no badge.
void TestSolvaneDialog::usbBadge_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("badge"); // empty: hidden
    QTest::newRow("USB3.1") << "USB3.1" << ":/image/window/usb3_1.png";
    QTest::newRow("USB2.0") << "SuperSpeed USB2.0" << ":/image/window/usb2_0.png";
    QTest::newRow("lower case") << "usb3.1" << "";
    QTest::newRow("empty") << "" << "";
}

// The same signal is sent twice, before and after the USB button is pressed, to show that the
// chosen connection decides whether the type is shown.
void TestSolvaneDialog::usbBadge()
{
    QFETCH(QString, type);
    QFETCH(QString, badge);
    QVERIFY(makeWindow());
    QLabel* usbType = child<QLabel>("usbType");
    // While the wireless road is chosen the badge never changes.
    SettingConfig::getInstance()->currentUsbType = QString("USB3.0");
    // No connect button has been pressed yet, so the reported type must not appear.
    emit m_window->deviceManage()->onUsbTypeChange();
    QVERIFY(usbType->isHidden());

    // Switches to the wired road, without which the rows that expect a badge would stay hidden.
    QTest::mouseClick(child<QToolButton>("wiredConnectButton"), Qt::LeftButton);
    markConnected("ABC123");
    SettingConfig::getInstance()->currentUsbType = type;
    emit m_window->deviceManage()->onUsbTypeChange();
    QCOMPARE(usbType->isVisible(), !badge.isEmpty());
    if (!badge.isEmpty()) {
        // Compared with the file's own pixels, unscaled, so the label must show the picture at its
        // natural size.
        QCOMPARE(usbType->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
                 QPixmap(badge).toImage().convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(usbType->pos(), QPoint(18, 13));
    }
}

// A failed recording must clear the flag, tell the user once and stop the blinking of the button.
void TestSolvaneDialog::recordFailed()
{
    QVERIFY(makeWindow());
    markConnected("");
    SettingConfig* cfg = SettingConfig::getInstance();
    // Set before the video size is sent, because that is when the window begins to blink for a
    // running recording.
    cfg->isRecording = true;
    emit m_window->deviceManage()->updateVideoSize("", false, false); // starts the blink
    QToolButton* record = child<QToolButton>("recodingVideo");
    emit m_window->deviceManage()->onRecordFailed();
    QCOMPARE(m_answerer->seen.size(), 1);
    QCOMPARE(m_answerer->seen.last().message, QString("Record Video failed!"));
    QCOMPARE(m_answerer->seen.last().confirmText, QString("Confirm"));
    QVERIFY(!m_answerer->seen.last().checkBoxVisible);
    // No recording runs, and the button no longer claims one.
    QVERIFY(!cfg->isRecording);
    // Gives a blink timer that was still running time to change the icon. An immediate check could
    // hit the right picture by chance.
    QTest::qWait(1100);
    QCOMPARE(iconImage(record), resourceImage(":/image/window/video_icon.png", record->iconSize()));
}

// markConnected() plays the connection without a device in the manager. Pressing record must then
// neither set the flag nor raise a notice.
void TestSolvaneDialog::recordingNeedsSession()
{
    QVERIFY(makeWindow());
    markConnected("");
    emit m_window->deviceManage()->updateVideoSize("", false, false);
    QTest::mouseClick(child<QToolButton>("recodingVideo"), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!SettingConfig::getInstance()->isRecording);
    QVERIFY(m_answerer->seen.isEmpty());
}

// Calls the window's USB handler directly with plugged or unplugged, two hexadecimal ids and the
// serial. The flag may be set only during a USB session, for a matching maker and with
// auto_connect on.
void TestSolvaneDialog::replugDuringUsbSession()
{
    FakeAdbRule listed;
    listed.command = "devices";
    listed.stdoutText = "List of devices attached\nABC123\tdevice\n";
    QVERIFY(m_adb->setRules({listed}));
    setUserSetting("auto_connect", true);
    QVERIFY(makeWindow());
    QTRY_COMPARE(countCalls(*m_adb, "start-server"), 1);
    SettingConfig* cfg = SettingConfig::getInstance();
    // Idle: a plugged phone changes nothing.
    m_window->onUsbDeviceChanged(true, "2c9e", "1234", "ABC123");
    QVERIFY(!cfg->isDeviceReplugged);

    QTest::mouseClick(child<QToolButton>("wiredConnectButton"), Qt::LeftButton);
    QTRY_VERIFY(countCalls(*m_adb, "devices") >= 1);
    markConnected("ABC123");
    // Longer than one poll period, so a listing still under way at the connection is counted
    // before the number is taken.
    QTest::qWait(600);
    const int listings = countCalls(*m_adb, "devices");
    m_window->onUsbDeviceChanged(true, "18d1", "4ee7", "OTHER"); // another maker's phone
    QVERIFY(!cfg->isDeviceReplugged);
    // The same maker as before but in capitals: the id must match whatever its case.
    m_window->onUsbDeviceChanged(true, "2C9E", "1234", "ABC123");
    QVERIFY(cfg->isDeviceReplugged);
    // The replug asks for exactly one new listing; it does not restart the polling.
    QTRY_COMPARE(countCalls(*m_adb, "devices"), listings + 1);
    m_window->onUsbDeviceChanged(false, "2c9e", "1234", "ABC123");
    QVERIFY(!cfg->isDeviceReplugged);

    // Written while the window lives. It must take effect at the next plug event, so the setting
    // has to be looked up then and not remembered from construction.
    setUserSetting("auto_connect", false);
    m_window->onUsbDeviceChanged(true, "2c9e", "1234", "ABC123");
    QVERIFY(!cfg->isDeviceReplugged);
}

// Plays the restart notice twice, declined and then confirmed. Both times it must be shown again,
// with its own message and not the one left from the earlier notice.
void TestSolvaneDialog::dpiChangeNotice()
{
    QVERIFY(makeWindow());
    // An earlier notice made the shared dialog; the restart notice still comes.
    markConnected("");
    emit m_window->deviceManage()->onRecordFailed();
    QCOMPARE(m_answerer->seen.size(), 1);

    m_answerer->push({false, false});
    m_window->onDpiChanged();
    QCOMPARE(m_answerer->seen.size(), 2);
    QCOMPARE(m_answerer->seen.last().message, QString("The layout changes and will restart."));
    QCOMPARE(m_answerer->seen.last().confirmText, QString("Confirm"));
    // Declined: the window comes back.
    QVERIFY(m_window->isVisible());
    QVERIFY(m_exitCodes.isEmpty());

    // No answer was pushed this time, so the answerer confirms. The recorder takes the restart
    // code and the test goes on, where the real program would leave its event loop.
    m_window->onDpiChanged();
    QCOMPARE(m_answerer->seen.size(), 3);
    QCOMPARE(m_exitCodes, QList<int>{AppExit::kRestartCode});
}

// The class is declared in this .cpp, so its generated moc code has to be included here as well,
// after the class.
QTEST_MAIN(TestSolvaneDialog)
#include "tst_solvanedialog.moc"
