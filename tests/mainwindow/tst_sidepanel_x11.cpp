// The side panel from the main window, on a real X server with openbox: the
// tall window's arrow button opens it above the settings group, its folder
// button opens the recordings folder, a click elsewhere puts it away, the
// arrow closes it again instead of reopening it, and it follows recordings,
// layout changes and the end of the session. The session's reports come
// from the window's device manager; the bridge is the simulator's.
#include "AppExit.h"
#include "DialogAnswerer.h"
#include "FakeAdb.h"
#include "MainWindowLayout.h"
#include "RealInput.h"
#include "SettingConfig.h"
#include "SolvaneDialog.h"
#include "VerticalSettingPanel.h"

#include <QDesktopServices>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
QImage picture(const QIcon& icon) { return icon.pixmap(20, 20).toImage().convertToFormat(QImage::Format_ARGB32); }
} // namespace

// Stands in for the desktop's file manager.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestSidePanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void opensAboveSettings();
    void clickElsewhereAndArrowClose();
    void followsRecordingAndLayout();

private:
    bool openTallWindow();
    QToolButton* arrow() { return m_window->findChild<QToolButton*>("moreSetting"); }
    bool arrowPoints(const char* file)
    {
        return picture(arrow()->icon()) == picture(QIcon(QString(":/image/window/") + file));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FakeAdb> m_adb;
    QPointer<SolvaneDialog> m_window;
    std::unique_ptr<DialogAnswerer> m_answerer;
    UrlCatcher m_files;
};

void TestSidePanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(RealInput::available());
    m_adb = std::make_unique<FakeAdb>(m_dir.path());
    m_adb->exportEnvironment();
    QVERIFY(m_adb->setRules({}));
    AppExit::setHandler([](int) {});
    QDesktopServices::setUrlHandler("file", &m_files, "open");
    QSettings ini(SettingConfig::getConfigDir() + "/userdata.ini", QSettings::IniFormat);
    ini.setValue("common/first_notice", true);
    ini.setValue("common/RecordPath", m_dir.filePath("films #1"));
    ini.sync();
    SettingConfig::getInstance()->sync();
}

void TestSidePanel::cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

void TestSidePanel::init()
{
    m_answerer = std::make_unique<DialogAnswerer>();
    m_files.opened.clear();
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isRecording = false;
    cfg->isAnchorMode = false;
    cfg->showRatio = 0.0f;
    cfg->deviceSize = QSize(1080, 2400);
}

void TestSidePanel::cleanup()
{
    SettingConfig::getInstance()->isRecording = false;
    delete m_window;
    m_answerer.reset();
    QTest::qWait(50);
}

bool TestSidePanel::openTallWindow()
{
    m_window = new SolvaneDialog(nullptr);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setWindowTitle("Solvane Studio:Main");
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return false;
    // A session of a portrait phone: the tall window, whose bottom bar has
    // room for the arrow but not for the record and key-map buttons.
    emit m_window->deviceManage()->deviceConnected("ABC123");
    emit m_window->deviceManage()->updateVideoSize("ABC123", true, false);
    RealInput::settle(400);
    return m_window->isVerticalLayout() && arrow()->isVisible()
        && m_window->findChild<QWidget*>("recordingContent")->isHidden();
}

void TestSidePanel::opensAboveSettings()
{
    QVERIFY(openTallWindow());
    QVERIFY(!m_window->verticalPanel());
    QVERIFY(arrowPoints("trangle_down.png"));
    RealInput::click(arrow());
    VerticalSettingPanel* panel = m_window->verticalPanel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    RealInput::settle(200);
    QVERIFY(m_window->isVerticalPanelShown());
    QVERIFY(arrowPoints("trangle_up.png"));
    // Above the bottom bar, 5 px clear of it, over the settings group.
    QWidget* bar = m_window->findChild<QWidget*>("stateLayout");
    QWidget* group = m_window->findChild<QWidget*>("settingLayout");
    const QRect groupOnScreen(group->mapToGlobal(QPoint(0, 0)), group->size());
    QCOMPARE(panel->size(), QSize(82, 154));
    QCOMPARE(panel->geometry().bottom() + 1 + 5, bar->mapToGlobal(QPoint(0, 0)).y());
    // Over the settings group and the arrow that opened it.
    QVERIFY(panel->geometry().intersects(groupOnScreen.translated(0, -panel->height())));
    QVERIFY(panel->geometry().contains(QPoint(arrow()->mapToGlobal(arrow()->rect().center()).x(), panel->y() + 10)));
    // It is the window on top where its buttons are, not hidden by the main window.
    auto* folder = panel->findChild<QToolButton*>("screenShot");
    QCOMPARE(RealInput::topLevelAt(folder->mapToGlobal(folder->rect().center())), panel);
    // The folder button opens the recordings folder (a name a "file:" text would cut).
    RealInput::click(folder);
    QTRY_COMPARE(m_files.opened, QList<QUrl>{QUrl::fromLocalFile(m_dir.filePath("films #1"))});
    QVERIFY(QFileInfo(m_dir.filePath("films #1")).isDir());
    QVERIFY(panel->isVisible());
}

void TestSidePanel::clickElsewhereAndArrowClose()
{
    QVERIFY(openTallWindow());
    RealInput::click(arrow());
    VerticalSettingPanel* panel = m_window->verticalPanel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    RealInput::settle(200);
    // A click on the window's picture area puts the pop-up away.
    QWidget* picture = m_window->findChild<QWidget*>("mainFrame");
    RealInput::click(picture);
    QTRY_VERIFY(!panel->isVisible());
    QVERIFY(!m_window->isVerticalPanelShown());
    QVERIFY(arrowPoints("trangle_down.png"));
    // The arrow opens it again, and a second press of the arrow closes it
    // for good: the press that hides the pop-up does not reopen it.
    RealInput::click(arrow());
    QTRY_VERIFY(panel->isVisible());
    RealInput::settle(200);
    RealInput::click(arrow());
    QTRY_VERIFY(!panel->isVisible());
    RealInput::settle(400);
    QVERIFY(!panel->isVisible());
    QVERIFY(!m_window->isVerticalPanelShown());
    QVERIFY(arrowPoints("trangle_down.png"));
    RealInput::click(arrow());
    QTRY_VERIFY(panel->isVisible());
}

void TestSidePanel::followsRecordingAndLayout()
{
    QVERIFY(openTallWindow());
    RealInput::click(arrow());
    VerticalSettingPanel* panel = m_window->verticalPanel();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->blinkTimerId(), 0);
    // A recording runs when the layout is laid out again: the icon blinks.
    SettingConfig::getInstance()->isRecording = true;
    emit m_window->deviceManage()->updateVideoSize("ABC123", true, false);
    QVERIFY(panel->blinkTimerId() != 0);
    QVERIFY(panel->isVisible());
    // The phone turns to landscape: the wide bar holds the buttons again.
    emit m_window->deviceManage()->updateVideoSize("ABC123", false, false);
    QVERIFY(!panel->isVisible());
    QVERIFY(!m_window->isVerticalPanelShown());
    QVERIFY(!arrow()->isVisible());
    // Back to portrait, panel open, the session ends: the panel goes and stops.
    emit m_window->deviceManage()->updateVideoSize("ABC123", true, false);
    RealInput::settle(300);
    RealInput::click(arrow());
    QTRY_VERIFY(panel->isVisible());
    SettingConfig::getInstance()->isRecording = false;
    emit m_window->deviceManage()->deviceDisconnected("ABC123");
    QVERIFY(!panel->isVisible());
    QVERIFY(!m_window->isVerticalPanelShown());
    QCOMPARE(panel->blinkTimerId(), 0);
}

QTEST_MAIN(TestSidePanel)
#include "tst_sidepanel_x11.moc"
