// The side panel on its own: its form, which button says what, the record
// icon's blinking while a recording runs, and the signal of every hide; and
// where the main window puts it, as numbers.
#include "MainWindowLayout.h"
#include "SettingConfig.h"
#include "VerticalSettingPanel.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Each test builds its own panel, yet all of them share the SettingConfig singleton. The recording
// flag there is the one piece of state that outlives a test, so cleanup() resets it.
class TestVerticalSettingPanel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void form();
    void buttons_data();
    void buttons();
    void recordIconBlinks();
    void everyHideIsTold();
    void placement_data();
    void placement();
};

namespace {
// QImage compares size, format and pixels, so both sides of a comparison are brought to one size
// and one format first. Otherwise equal pictures could differ merely by their storage format.
QImage picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); }

// What the record button shows: "still", "recording" or "other".
QString shown(VerticalSettingPanel& panel)
{
    // The button is found by its object name, spelled exactly as the panel sets it. findChild()
    // returns null for an unknown name and the result is used unchecked, so renaming the button
    // means changing this string too.
    const QImage now = picture(panel.findChild<QToolButton*>("recodingVideo")->icon());
    if (now == picture(QIcon(":/image/window/video_icon.png")))
        return "still";
    if (now == picture(QIcon(":/image/window/video_recording.png")))
        return "recording";
    return "other";
}
} // namespace

void TestVerticalSettingPanel::cleanup()
{
    // Runs after every test function and every data row, also after a failed one. A QCOMPARE that
    // fails halfway through recordIconBlinks() returns at once, and the flag would otherwise stay
    // true for the tests that follow.
    SettingConfig::getInstance()->isRecording = false;
}

void TestVerticalSettingPanel::form()
{
    VerticalSettingPanel panel;
    QCOMPARE(panel.objectName(), QString("VerticalSettingPanel"));
    QCOMPARE(panel.size(), QSize(82, 154));
    QCOMPARE(panel.styleSheet(), QString("QWidget#VerticalSettingPanel{background-color: rgb(0, 0, 0);}"));
    QCOMPARE(panel.windowType(), Qt::Popup);
    QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);
    // Leaves a 5 pixel margin on all four sides: 5 + 72 + 5 = 82 across and 5 + 144 + 5 = 154
    // down, the panel's size above.
    QCOMPARE(panel.findChild<QWidget*>("verticalWidget")->geometry(), QRect(5, 5, 72, 144));
    // With this attribute Qt does not replay the mouse press that closes the popup to the widget
    // beneath it.
    QVERIFY(panel.testAttribute(Qt::WA_NoMouseReplay));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Top to bottom: folder, record, key mapping.
    int lastY = -1;
    for (const char* name : {"screenShot", "recodingVideo", "keyboardButton"}) {
        auto* b = panel.findChild<QToolButton*>(name);
        QVERIFY2(b, name);
        QCOMPARE(b->iconSize(), QSize(32, 32));
        QVERIFY(b->y() > lastY);
        lastY = b->y();
    }
    QCOMPARE(shown(panel), QString("still"));
}

void TestVerticalSettingPanel::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("signal"); // 0 record folder, 1 record, 2 key mapping
    QTest::newRow("folder") << "screenShot" << 0;
    QTest::newRow("record") << "recodingVideo" << 1;
    QTest::newRow("key mapping") << "keyboardButton" << 2;
}

void TestVerticalSettingPanel::buttons()
{
    QFETCH(QString, button);
    QFETCH(int, signal);
    VerticalSettingPanel panel;
    QSignalSpy folder(&panel, &VerticalSettingPanel::recordPathClick);
    QSignalSpy record(&panel, &VerticalSettingPanel::recordingButtonClick);
    QSignalSpy keys(&panel, &VerticalSettingPanel::keyboardButtonClick);
    // click() works on a panel that was never shown and emits before it returns, so the counts can
    // be read without an event loop. All three spies are checked, which also proves the other two
    // signals stay silent.
    panel.findChild<QToolButton*>(button)->click();
    QCOMPARE(folder.count(), signal == 0 ? 1 : 0);
    QCOMPARE(record.count(), signal == 1 ? 1 : 0);
    QCOMPARE(keys.count(), signal == 2 ? 1 : 0);
}

void TestVerticalSettingPanel::recordIconBlinks()
{
    const QString still = "still";
    const QString recording = "recording";
    // If the two pictures were equal, for instance both null because the resources did not load,
    // shown() would answer "still" for either and the checks below would mean nothing.
    QVERIFY(picture(QIcon(":/image/window/video_icon.png")) != picture(QIcon(":/image/window/video_recording.png")));
    VerticalSettingPanel panel;
    SettingConfig::getInstance()->isRecording = true;
    QElapsedTimer clock;
    // Started before the panel's timer, so every sample is timed from one origin and delays do not
    // add up. If 30 ms have passed, the first wait is 220 ms.
    clock.start();
    panel.updateRecordState();
    const int timer = panel.blinkTimerId();
    QVERIFY(timer != 0);
    QCOMPARE(shown(panel), recording); // at once, not after the first tick
    // Asked again during the same recording: still the one timer.
    panel.updateRecordState();
    QCOMPARE(panel.blinkTimerId(), timer);
    QCOMPARE(shown(panel), recording);
    // The ticks alternate the pictures every 500 ms.
    QStringList samples;
    for (int at : {250, 750, 1250, 1750}) {
        QTest::qWait(int(at - clock.elapsed()));
        samples << shown(panel);
    }
    // The samples lie midway between ticks, with 250 ms of slack either way: 250 is before the
    // first tick, 750 after the one at 500, 1250 after 1000 and 1750 after 1500.
    QCOMPARE(samples, (QStringList{recording, still, recording, still}));
    // The recording ends: the still picture, and no timer.
    SettingConfig::getInstance()->isRecording = false;
    panel.updateRecordState();
    QCOMPARE(panel.blinkTimerId(), 0);
    QCOMPARE(shown(panel), still);
    // Longer than one 500 ms period, so a timer still running would have swapped the picture by
    // now.
    QTest::qWait(600);
    QCOMPARE(shown(panel), still);
}

void TestVerticalSettingPanel::everyHideIsTold()
{
    VerticalSettingPanel panel;
    QSignalSpy hidden(&panel, &VerticalSettingPanel::settingWindowHide);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(hidden.count(), 0);
    // Has to come before the hide that prints the message. It covers one message, and the test
    // fails if that message never arrives.
    QTest::ignoreMessage(QtDebugMsg, "Vertical setting hideEvent");
    panel.hide();
    QCOMPARE(hidden.count(), 1);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.hide();
    QCOMPARE(hidden.count(), 2);
}

void TestVerticalSettingPanel::placement_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<int>("settingWidth");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("expected");
    // A 1080-high screen widens the settings group's share by 1.2.
    QTest::newRow("1920x1080") << QPoint(1100, 900) << 438 << 123 << QSize(1920, 1080)
                               << QRect(809, 741, 82, 154); // 1100 - (438 - 147.6) = 809.6
    // Below 1080 the share is not widened: 800 - (438 - 123) = 485. In all three rows the top is
    // 159 above the anchor, the panel's height of 154 plus 5.
    QTest::newRow("1366x768") << QPoint(800, 600) << 438 << 123 << QSize(1366, 768)
                              << QRect(485, 441, 82, 154);
    // The widening also applies above 1080: 144 * 1.2 = 172.8. The fraction is cut off, not
    // rounded, so 1158.8 becomes 1158.
    QTest::newRow("2560x1440") << QPoint(1500, 1200) << 514 << 144 << QSize(2560, 1440)
                               << QRect(1158, 1041, 82, 154); // 1500 - (514 - 172.8) = 1158.8
}

void TestVerticalSettingPanel::placement()
{
    QFETCH(QPoint, anchor);
    QFETCH(int, barWidth);
    QFETCH(int, settingWidth);
    QFETCH(QSize, screen);
    QFETCH(QRect, expected);
    QCOMPARE(MainWindowLayout::sidePanelGeometry(anchor, barWidth, settingWidth, screen, QSize(82, 154)), expected);
}

QTEST_MAIN(TestVerticalSettingPanel)
#include "tst_verticalsettingpanel.moc"
