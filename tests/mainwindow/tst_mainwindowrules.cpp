// The main window's small decisions: the recording-size notice, the hover
// tips, the five-click gesture and what a plugged or removed phone means.
#include "MainWindowRules.h"

#include <QtTest>

using R = MainWindowRules;

// Each rule is a pure call on values, so the cases need no window or phone. Qt Test pairs a slot
// with the _data slot of the same name and runs it once per row; gesture has no table and runs
// once as a single sequence.
class TestMainWindowRules : public QObject
{
    Q_OBJECT
private slots:
    void recordSize_data();
    void recordSize();
    void hoverTips_data();
    void hoverTips();
    void gesture();
    void replug_data();
    void replug();
};

void TestMainWindowRules::recordSize_data()
{
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("text");
    // The size is bit rate × 1200 s / 8, scaled by fps / 60. Here 16777216 × 1200 / 8 is 2400 MiB,
    // the factor is 1, and 2400 / 1024 gives 2.34G.
    QTest::newRow("16 Mb/s 60 fps") << 16777216 << 60 << "20 minutes will generate a 2.34G file.";
    QTest::newRow("10 Mb/s 30 fps") << 10485760 << 30 << "20 minutes will generate a 750.00M file.";
    QTest::newRow("low-end defaults") << 12582912 << 30 << "20 minutes will generate a 900.00M file.";
    // 2400 MiB × 25 / 60 is 1000 MiB. The unit changes at 1024, not 1000, so this stays in M.
    QTest::newRow("just below 1G in M") << 16777216 << 25 << "20 minutes will generate a 1000.00M file.";
    // Rates above 60 fps scale the size up: 3000 MiB × 120 / 60 is 6000 MiB, or 5.86G.
    QTest::newRow("20 Mb/s 120 fps") << 20971520 << 120 << "20 minutes will generate a 5.86G file.";
}

void TestMainWindowRules::recordSize()
{
    QFETCH(int, bitRate);
    QFETCH(int, fps);
    QFETCH(QString, text);
    QCOMPARE(R::recordSizeText(bitRate, fps), text);
}

void TestMainWindowRules::hoverTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags"); // 1 anchor, 2 dim, 4 recording, 8 connected, 16 tall, 32 full screen
    QTest::addColumn<QString>("tip"); // "-" none
    QTest::newRow("size off") << "sizeAction" << 0 << "Live broadcast optimization";
    QTest::newRow("size on") << "sizeAction" << 1 << "Restore window";
    QTest::newRow("aod wide") << "aodButton" << 8 << "-";
    QTest::newRow("aod tall") << "aodButton" << (8 | 16) << "Screen off";
    // 2 | 8 | 16 is a connected tall window with the dim flag set, which turns the tip from
    // "Screen off" to "Screen on".
    QTest::newRow("aod tall dim") << "aodButton" << (2 | 8 | 16) << "Screen on";
    QTest::newRow("aod tall full screen") << "aodButton" << (16 | 32) << "-";
    // Bit 8 is clear, so this tip depends on the tall layout and appears even without a session.
    QTest::newRow("keyboard tall") << "keyboardButton" << 16 << "Keyboard mapping";
    QTest::newRow("keyboard wide") << "keyboardButton" << 0 << "-";
    QTest::newRow("setting tall") << "settingButton" << 16 << "Setting";
    QTest::newRow("minimise") << "smallAction" << 0 << "Minimize Window";
    QTest::newRow("full screen") << "resetAction" << 0 << "Full Screen";
    QTest::newRow("close idle") << "closeAction" << 0 << "Close";
    QTest::newRow("close connected") << "closeAction" << 8 << "Stop Casting";
    QTest::newRow("record idle") << "recodingVideo" << 8 << "Start Recording";
    QTest::newRow("recording") << "recodingVideo" << (4 | 8) << "End Recording";
    QTest::newRow("folder") << "screenShot" << 0 << "Source Recoding";
    QTest::newRow("home has none") << "homeButton" << 8 << "-";
}

void TestMainWindowRules::hoverTips()
{
    QFETCH(QString, name);
    QFETCH(int, flags);
    QFETCH(QString, tip);
    R::TipState s;
    s.isAnchorMode = flags & 1;
    s.isScreenDimOff = flags & 2;
    s.isRecording = flags & 4;
    // The flag is inverted: bit 8 means connected, so a row with 0 describes an idle window.
    s.disconnected = !(flags & 8);
    s.windowTall = flags & 16;
    s.fullScreen = flags & 32;
    const std::optional<QString> got = R::hoverTip(name, s);
    // An empty optional becomes "-", which lets one text column also hold the rows that expect no
    // tip.
    QCOMPARE(got.value_or("-"), tip);
}

void TestMainWindowRules::gesture()
{
    // One object serves all the blocks below, so each relies on the one before leaving the count
    // at 0.
    R::IconClickGesture g;
    // Five presses within 1000 ms: the fifth toggles, and counting starts over.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.press(1000 + i * 200), R::IconClickGesture::Counted);
    QCOMPARE(g.press(1800), R::IconClickGesture::Toggle);
    QCOMPARE(g.count(), 0);
    // The fifth after more than 1000 ms only resets the count.
    for (int i = 0; i < 4; ++i)
        g.press(5000 + i * 100);
    // The time runs from the first press, not the previous one: 6200 is 900 ms after the fourth
    // press but 1200 ms after the first.
    QCOMPARE(g.press(6200), R::IconClickGesture::TooSlow);
    QCOMPARE(g.count(), 0);
    // Exactly 1000 ms still counts as quick.
    for (int i = 0; i < 4; ++i)
        g.press(9000);
    QCOMPARE(g.press(10000), R::IconClickGesture::Toggle);
    // Hiding the window resets the count.
    g.press(1);
    g.press(2);
    g.reset();
    QCOMPARE(g.count(), 0);
}

void TestMainWindowRules::replug_data()
{
    QTest::addColumn<bool>("arrival");
    QTest::addColumn<QString>("vid");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("wireless");
    QTest::addColumn<bool>("autoConnect");
    // Stored as int, so the enum needs no metatype declaration to be a column type.
    QTest::addColumn<int>("action");
    const int none = int(R::ReplugAction::None);
    QTest::newRow("maker arrives") << true << "2c9e" << true << false << true << int(R::ReplugAction::Replugged);
    QTest::newRow("upper case vid") << true << "2C9E" << true << false << true << int(R::ReplugAction::Replugged);
    QTest::newRow("maker removed") << false << "2c9e" << true << false << true << int(R::ReplugAction::Removed);
    // This row and the three after it each change one condition of "maker arrives", so every
    // condition is shown to block the action by itself.
    QTest::newRow("other vendor") << true << "18d1" << true << false << true << none;
    QTest::newRow("wireless session") << true << "2c9e" << true << true << true << none;
    QTest::newRow("auto_connect off") << true << "2c9e" << true << false << false << none;
    QTest::newRow("idle window") << true << "2c9e" << false << false << true << none;
}

void TestMainWindowRules::replug()
{
    QFETCH(bool, arrival);
    QFETCH(QString, vid);
    QFETCH(bool, connected);
    QFETCH(bool, wireless);
    QFETCH(bool, autoConnect);
    QFETCH(int, action);
    QCOMPARE(int(R::replugAction(arrival, vid, connected, wireless, autoConnect)), action);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMainWindowRules)
#include "tst_mainwindowrules.moc"
