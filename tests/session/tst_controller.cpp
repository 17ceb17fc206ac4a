// The Controller and the plain converter: the exact control bytes that reach
// the phone end of a loopback connection for mouse, wheel, keys, navigation,
// texts and screen power, the socket rules and posting order.
#include "Controller.h"
#include "DeivceInputConvertBase.h"
#include "DeviceInputConvertNormal.h"
#include "KeyMapConverter.h"
#include "KeyMapOverlay.h"
#include "SettingConfig.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWheelEvent>
#include <QtConcurrent>
#include <QtTest>
#include <memory>

// Input events and slot calls go into a Controller, and the tests compare the raw bytes that
// arrive at the far end of a local TCP connection. Before each test row init() builds a new
// connection and Controller, and cleanup() takes them down. collect() posts a marker through the
// same queue as the tested messages, so what arrives ahead of it is the full result, even when
// that is nothing. The converter tests instead use recording subclasses that log to the shared
// list gCalls. The metatype declarations let the data tables hold these Qt types as columns.
Q_DECLARE_METATYPE(QEvent::Type)
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::MouseButtons)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

QByteArray hex(const char* text)
{
    // Spaces only group the fields for the reader. The digits may be in either case, and two
    // digits make one byte, so "09 00" gives two bytes.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Key message as the phone reads it: type 0, action, code, meta (big-endian).
QByteArray keyBytes(int action, int code, int meta)
{
    // The casts to quint32 and the zero padding fix the width at 10 bytes: one for the type, one
    // for the action and four each for code and meta. keyBytes(0, 29, 0x1000) gives 00 00 0000001D
    // 00001000.
    return hex(QString("00 %1 %2 %3")
                   .arg(action, 2, 16, QChar('0'))
                   .arg(quint32(code), 8, 16, QChar('0'))
                   .arg(quint32(meta), 8, 16, QChar('0'))
                   .toLatin1()
                   .constData());
}

// Laid out as one type byte, a two-byte length of 4 and the four characters. No expected result
// may end with these bytes, or collecting could stop too early.
const QByteArray kMarker = hex("0D 00 04 23 45 4E 44"); // view-scale text "#END"

// Records what the Controller asks of a key-map converter, in order.
QStringList gCalls;

// Stands in for a key-map converter when installed through KeyMapConverter::setFactory(). Its
// entries in gCalls show both which calls were forwarded and in what order, including the moment
// of destruction.
class RecordingConverter : public KeyMapConverter
{
public:
    using KeyMapConverter::KeyMapConverter;
    // Logging from the destructor lets the test see that an old converter is gone before its
    // successor is initialised.
    ~RecordingConverter() override { gCalls << "deleted"; }
    void initKeyMap(const QString& package, const QString& name, QWidget*, bool editMode, Device*, bool,
                    bool hideCursor) override
    {
        // The two flags print as 0 or 1, so package com.example.game, name K1 and both flags true
        // give "init com.example.game K1 1 1".
        gCalls << QString("init %1 %2 %3 %4").arg(package, name).arg(editMode).arg(hideCursor);
        emit grabCursor(true); // before the Controller connects: not relayed
    }
    void loadKeyMap(const QString& json) override { gCalls << "json " + json; }
    void saveMouseMode() override { gCalls << "saveMouseMode"; }
    bool switchGameMap(bool normal) override
    {
        gCalls << QString("switch %1").arg(normal);
        return false;
    }
    void setKeyWidgetTransparency(int p) override { gCalls << QString("alpha %1").arg(p); }
    void hideKeyWidget(bool h) override { gCalls << QString("hide %1").arg(h); }
    void setMouseSensitivity(int v) override { gCalls << QString("sens %1").arg(v); }
    // Differs from the answer the plain converter setup gives, so the test can tell that the
    // Controller asks the current converter.
    bool isCurrentCustomKeymap() override { return true; }
};

// Logs the clearing of the overlay in the same list as the converter's calls, so that their
// relative order can be checked.
class RecordingOverlay : public KeyMapOverlay
{
public:
    void setVideoForm(QWidget*) override {}
    void hideFrameLayout() override { gCalls << "hideFrameLayout"; }
};

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per row.
// init() and cleanup() surround each of those runs, so no bytes or pressed keys carry over from
// one row to the next.
class TestController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mouse_data();
    void mouse();
    void wheel_data();
    void wheel();
    void keys_data();
    void keys();
    void convertKeyCodeTable_data();
    void convertKeyCodeTable();
    void postingSlots_data();
    void postingSlots();
    void appSwitchBlocked();
    void releaseMouseTouch();
    void inputNeverSticks_data();
    void inputNeverSticks();
    void messagesBeforeSocketAreDropped();
    void secondSocketIgnored();
    void postingOrderAcrossThreads();
    void converterReplacement();
    void keyMapConverterHooks();

private:
    // Posts the marker and returns every byte the phone got before it.
    QByteArray collect();
    // Returns through a reference because the QTRY macros leave the function with a plain return
    // on failure, which only compiles in a function returning void.
    void collectInto(QByteArray& out);

    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_phone;
    // The accepted end of the connection, which the Controller writes to. Qt creates it as a child
    // of m_server, so it must not be used after the server is destroyed.
    QTcpSocket* m_pcSide = nullptr;
    std::unique_ptr<Controller> m_controller;
};

void TestController::init()
{
    // A failure here ends init(), and Qt Test then skips the test body, so the tests need not
    // check for null sockets themselves.
    QVERIFY(TestSupport::connectLoopback(m_server, m_phone));
    m_pcSide = m_server->nextPendingConnection();
    m_controller.reset(new Controller(QString()));
    m_controller->setControlSocket(m_pcSide);
    // SettingConfig is a single shared object that outlives the Controller. Resetting the flag
    // here keeps a failure halfway through appSwitchBlocked() from affecting later tests.
    SettingConfig::getInstance()->setAppSwitchBlocked(false);
}

void TestController::cleanup()
{
    // The Controller goes first because it still holds the socket that belongs to m_server.
    // Resetting is harmless when a test has already emptied the pointer, as
    // messagesBeforeSocketAreDropped() does.
    m_controller.reset();
    m_phone.reset();
    m_server.reset();
}

void TestController::collectInto(QByteArray& got)
{
    // The marker is posted like any other message and so comes out behind everything the test has
    // already posted.
    m_controller->onViewScaleText("#END");
    // TCP may deliver the bytes in several pieces, so each try appends what has arrived and looks
    // at the end of the whole. Between tries the macro runs the event loop, which is what delivers
    // the posted messages and moves the socket data.
    QTRY_VERIFY_WITH_TIMEOUT((got += m_phone->readAll()).endsWith(kMarker), 5000);
    got.chop(kMarker.size());
}

QByteArray TestController::collect()
{
    QByteArray got;
    collectInto(got);
    // A timeout has already been recorded as a failure. The text returned here cannot be mistaken
    // for an empty result in rows that expect no bytes.
    if (QTest::currentTestFailed())
        return QByteArray("marker never arrived");
    return got;
}

void TestController::mouse_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<QSize>("show");
    QTest::addColumn<QByteArray>("bytes");

    // Half the 1080x2400 frame in both directions, so positions double on the way out: (100, 50)
    // becomes (200, 100), sent as C8 and 64. The frame size follows as 0438 0960, and the last
    // four bytes hold the buttons still down.
    const QSize half(540, 1200);
    QTest::newRow("left press") << QEvent::MouseButtonPress << QPointF(100, 50) << Qt::LeftButton
        << Qt::MouseButtons(Qt::LeftButton) << half
        << hex("02 00 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000001");
    QTest::newRow("right press") << QEvent::MouseButtonPress << QPointF(100, 50) << Qt::RightButton
        << Qt::MouseButtons(Qt::RightButton) << half
        << hex("02 00 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000002");
    // The button values are combined: middle is 4 and back is 8, which gives 0C.
    QTest::newRow("middle and back") << QEvent::MouseButtonPress << QPointF(0, 0) << Qt::MiddleButton
        << Qt::MouseButtons(Qt::MiddleButton | Qt::BackButton) << half
        << hex("02 00 FFFFFFFFFFFFFFFF 00000000 00000000 0438 0960 FFFF 0000000C");
    QTest::newRow("release") << QEvent::MouseButtonRelease << QPointF(100, 50) << Qt::LeftButton
        << Qt::MouseButtons() << half
        << hex("02 01 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000000");
    // 10.25 doubles to 20.5 and is sent as 21 (15), while 20.75 doubles to 41.5 and is sent as 42
    // (2A). Rounding before scaling would give 20 and 42 instead.
    QTest::newRow("drag rounds halves up") << QEvent::MouseMove << QPointF(10.25, 20.75) << Qt::NoButton
        << Qt::MouseButtons(Qt::LeftButton) << half
        << hex("02 02 FFFFFFFFFFFFFFFF 00000015 0000002A 0438 0960 FFFF 00000001");
    // Points left of or above the picture are sent as negative numbers, not clamped to 0. -1.25
    // doubles to -2.5 and becomes -3 (FFFFFFFD), and -0.25 doubles to -0.5 and becomes -1
    // (FFFFFFFF).
    QTest::newRow("drag outside, halves away from zero") << QEvent::MouseMove << QPointF(-1.25, -0.25)
        << Qt::NoButton << Qt::MouseButtons(Qt::LeftButton) << half
        << hex("02 02 FFFFFFFFFFFFFFFF FFFFFFFD FFFFFFFF 0438 0960 FFFF 00000001");
    // Moves are sent only while the left button is held. This row and the next expect silence, for
    // no button and for the right button alone.
    QTest::newRow("move without button") << QEvent::MouseMove << QPointF(10, 10) << Qt::NoButton
        << Qt::MouseButtons() << half << QByteArray();
    QTest::newRow("move with right only") << QEvent::MouseMove << QPointF(10, 10) << Qt::NoButton
        << Qt::MouseButtons(Qt::RightButton) << half << QByteArray();
    QTest::newRow("double click is a press") << QEvent::MouseButtonDblClick << QPointF(100, 50) << Qt::LeftButton
        << Qt::MouseButtons(Qt::LeftButton) << half
        << hex("02 00 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000001");
    // A shown width of 0 leaves no ratio to scale by, so the event must produce no message at all.
    QTest::newRow("empty shown size") << QEvent::MouseButtonPress << QPointF(100, 50) << Qt::LeftButton
        << Qt::MouseButtons(Qt::LeftButton) << QSize(0, 1200) << QByteArray();
    // With equal sizes the last pixel stays the last pixel: 1079 is 0437 and 2399 is 095F, one
    // below the frame size in each direction.
    QTest::newRow("same size") << QEvent::MouseButtonPress << QPointF(1079, 2399) << Qt::LeftButton
        << Qt::MouseButtons(Qt::LeftButton) << QSize(1080, 2400)
        << hex("02 00 FFFFFFFFFFFFFFFF 00000437 0000095F 0438 0960 FFFF 00000001");
}

void TestController::mouse()
{
    QFETCH(QEvent::Type, type);
    QFETCH(QPointF, pos);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(QSize, show);
    QFETCH(QByteArray, bytes);
    QMouseEvent event(type, pos, pos, pos, button, buttons, Qt::NoModifier);
    m_controller->onMouseEvent(&event, QSize(1080, 2400), show);
    // Comparing spaced hex text instead of raw bytes makes a mismatch readable in the test output.
    QCOMPARE(collect().toHex(' '), bytes.toHex(' '));
}

void TestController::wheel_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QByteArray>("bytes");

    // The event sits at (54, 120) in the half-size view, hence 6C and F0. The last two fields are
    // the horizontal and vertical scroll. Only the sign of the angle counts: 120 and 1 both give
    // 2, while -360 and -15 both give -2 (FFFFFFFE).
    QTest::newRow("down") << QPoint(0, 120) << hex("03 0000006C 000000F0 0438 0960 00000000 00000002");
    QTest::newRow("up three notches") << QPoint(0, -360) << hex("03 0000006C 000000F0 0438 0960 00000000 FFFFFFFE");
    QTest::newRow("left small") << QPoint(-15, 0) << hex("03 0000006C 000000F0 0438 0960 FFFFFFFE 00000000");
    QTest::newRow("diagonal") << QPoint(1, 1) << hex("03 0000006C 000000F0 0438 0960 00000002 00000002");
    // With no angle in either direction there is nothing to scroll, so no message is sent.
    QTest::newRow("none") << QPoint(0, 0) << QByteArray();
}

void TestController::wheel()
{
    QFETCH(QPoint, angle);
    QFETCH(QByteArray, bytes);
    // The pixel delta is left empty, so the angle is the only source of scroll distance.
    QWheelEvent event(QPointF(54, 120), QPointF(54, 120), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    m_controller->onWheelEvent(&event, QSize(1080, 2400), QSize(540, 1200));
    QCOMPARE(collect().toHex(' '), bytes.toHex(' '));
}

void TestController::keys_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QByteArray>("bytes");

    // The last argument is the expected meta value: Shift gives 1, Alt 2, Ctrl 0x1000 and Meta
    // 0x10000, and combinations are added together, as in 0x1001 for Ctrl and Shift.
    QTest::newRow("shift+A") << QEvent::KeyPress << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << keyBytes(0, 29, 1);
    QTest::newRow("ctrl+A") << QEvent::KeyPress << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << keyBytes(0, 29, 0x1000);
    QTest::newRow("ctrl+shift+A") << QEvent::KeyPress << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << keyBytes(0, 29, 0x1001);
    // A letter pressed with Alt or Meta has no key code and sends nothing, whereas Escape and the
    // arrow below still go out and carry the modifier in meta.
    QTest::newRow("alt+A") << QEvent::KeyPress << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << QByteArray();
    QTest::newRow("meta+A") << QEvent::KeyPress << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::MetaModifier) << QByteArray();
    QTest::newRow("alt+escape") << QEvent::KeyPress << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier) << keyBytes(0, 111, 2);
    QTest::newRow("meta+left") << QEvent::KeyPress << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::MetaModifier) << keyBytes(0, 21, 0x10000);
    QTest::newRow("F1") << QEvent::KeyPress << int(Qt::Key_F1) << Qt::KeyboardModifiers() << QByteArray();
    QTest::newRow("release Z") << QEvent::KeyRelease << int(Qt::Key_Z) << Qt::KeyboardModifiers() << keyBytes(1, 54, 0);
    // The keypad Enter has its own code, 160 against 66 for Return, and the keypad modifier leaves
    // meta at 0.
    QTest::newRow("keypad enter") << QEvent::KeyPress << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << keyBytes(0, 160, 0);
}

void TestController::keys()
{
    QFETCH(QEvent::Type, type);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QByteArray, bytes);
    QKeyEvent event(type, key, mods);
    m_controller->onKeyEvent(&event, QSize(1080, 2400), QSize(540, 1200));
    QCOMPARE(collect().toHex(' '), bytes.toHex(' '));
}

void TestController::convertKeyCodeTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    // A code of 0 means the key is not sent. Qt reports letters by their capital, so 'a' and 'z'
    // have no code, and 31 and 127 lie just outside the printable range. Characters that share a
    // key may share a code, such as ',' and '<' with 55.
    const struct { int key; int code; } rows[] = {
        {Qt::Key_Escape, 111}, {Qt::Key_Tab, 61}, {Qt::Key_Backspace, 67}, {Qt::Key_Return, 66},
        {Qt::Key_Enter, 160}, {Qt::Key_Delete, 112}, {Qt::Key_Home, 122}, {Qt::Key_End, 123},
        {Qt::Key_Left, 21}, {Qt::Key_Up, 19}, {Qt::Key_Right, 22}, {Qt::Key_Down, 20},
        {Qt::Key_PageUp, 92}, {Qt::Key_PageDown, 93}, {'A', 29}, {'M', 41}, {'Z', 54}, {'0', 7}, {'9', 16},
        {' ', 62}, {'!', 8}, {'"', 75}, {'#', 18}, {'$', 11}, {'%', 12}, {'&', 14}, {'\'', 75},
        {'(', 162}, {')', 163}, {'*', 17}, {'+', 81}, {',', 55}, {'-', 69}, {'.', 56}, {'/', 76},
        {':', 74}, {';', 74}, {'<', 55}, {'=', 70}, {'>', 56}, {'?', 76}, {'@', 77}, {'[', 71},
        {'\\', 73}, {']', 72}, {'^', 13}, {'_', 69}, {'`', 68}, {'{', 71}, {'|', 73}, {'}', 72},
        {'~', 68}, {'a', 0}, {'z', 0}, {31, 0}, {127, 0}, {Qt::Key_F1, 0}, {Qt::Key_Shift, 0},
    };
    for (const auto& r : rows)
        QTest::newRow(QString("key %1").arg(r.key).toLatin1().constData()) << r.key << r.code;
}

void TestController::convertKeyCodeTable()
{
    QFETCH(int, key);
    QFETCH(int, code);
    QCOMPARE(DeviceInputConvertNormal::convertKeyCode(key, Qt::NoModifier), code);
    // Shift and Ctrl do not alter the code, because they travel separately in the meta field.
    QCOMPARE(DeviceInputConvertNormal::convertKeyCode(key, Qt::ShiftModifier | Qt::ControlModifier), code);
    // Alt or Meta keep only the navigation keys.
    const bool printable = key >= 32 && key <= 126;
    // Key_Left keeps 21 with Alt while 'A' drops from 29 to 0. Unmapped keys such as F1 are 0
    // either way.
    QCOMPARE(DeviceInputConvertNormal::convertKeyCode(key, Qt::AltModifier), printable ? 0 : code);
    QCOMPARE(DeviceInputConvertNormal::convertKeyCode(key, Qt::MetaModifier), printable ? 0 : code);
}

void TestController::postingSlots_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QByteArray>("bytes");

    // A navigation or hardware key is posted as a full click, a press followed at once by a
    // release, so two 10-byte messages are expected from one call.
    QTest::newRow("back") << "back" << (keyBytes(0, 4, 0) + keyBytes(1, 4, 0));
    QTest::newRow("home") << "home" << (keyBytes(0, 3, 0) + keyBytes(1, 3, 0));
    QTest::newRow("menu") << "menu" << (keyBytes(0, 82, 0) + keyBytes(1, 82, 0));
    QTest::newRow("power") << "power" << (keyBytes(0, 26, 0) + keyBytes(1, 26, 0));
    QTest::newRow("volume up") << "volup" << (keyBytes(0, 24, 0) + keyBytes(1, 24, 0));
    QTest::newRow("volume down") << "voldown" << (keyBytes(0, 25, 0) + keyBytes(1, 25, 0));
    QTest::newRow("app switch") << "appswitch" << (keyBytes(0, 187, 0) + keyBytes(1, 187, 0));
    QTest::newRow("expand") << "expand" << hex("05");
    QTest::newRow("collapse") << "collapse" << hex("06");
    QTest::newRow("back or screen on") << "backon" << hex("04");
    QTest::newRow("get clipboard") << "getclip" << hex("07");
    QTest::newRow("screen off") << "power0" << hex("09 00");
    QTest::newRow("text") << "text" << hex("01 0002 6869");
    // The length counts UTF-8 bytes, not characters: the single accented letter takes two bytes,
    // C3 A9, and so has length 2.
    QTest::newRow("input method text") << "imtext" << hex("0B 0002 C3A9");
    QTest::newRow("bury point") << "bury" << hex("0C 0002 7B7D");
    // Uses the same type byte, 0C, as the row above. The line break inside the text must survive
    // as 0A, which makes the length 3.
    QTest::newRow("setting value") << "setting" << hex("0C 0003 7B0A7D");
    // Pasting sends the computer's clipboard as ordinary typed text of type 01, while the next row
    // sends the same text as a clipboard message of type 08.
    QTest::newRow("paste") << "paste" << hex("01 0003 616263");
    QTest::newRow("set clipboard") << "setclip" << hex("08 01 0003 616263");
}

void TestController::postingSlots()
{
    QFETCH(QString, slot);
    QFETCH(QByteArray, bytes);
    // Fills the clipboard that the "paste" and "setclip" rows read. The other rows ignore it.
    QGuiApplication::clipboard()->setText("abc", QClipboard::Clipboard);
    Controller* c = m_controller.get();
    QString text = "hi";
    if (slot == "back") c->onPostGoBack();
    else if (slot == "home") c->onPostGoHome();
    else if (slot == "menu") c->onPostGoMenu();
    else if (slot == "power") c->onPostPower();
    else if (slot == "volup") c->onPostVolumeUp();
    else if (slot == "voldown") c->onPostVolumeDown();
    else if (slot == "appswitch") c->onPostAppSwitch();
    else if (slot == "expand") c->onExpandNotificationPanel();
    else if (slot == "collapse") c->onCollapseNotificationPanel();
    else if (slot == "backon") c->onPostBackOrScreenOn();
    else if (slot == "getclip") c->onRequestDeviceClipboard();
    else if (slot == "power0") c->onSetScreenPowerMode(DeviceControllMessage::SPM_POWER_MODE_OFF);
    else if (slot == "text") c->onPostTextInput(text);
    else if (slot == "imtext") c->onInputTextInput(QString::fromUtf8("\xC3\xA9"));
    else if (slot == "bury") c->onBuryPointText("{}");
    else if (slot == "setting") c->onSettingValueText("{\n}");
    else if (slot == "paste") c->onClipboardPaste();
    else if (slot == "setclip") c->onSetDeviceClipboard();
    QCOMPARE(collect().toHex(' '), bytes.toHex(' '));
}

void TestController::appSwitchBlocked()
{
    SettingConfig::getInstance()->setAppSwitchBlocked(true);
    m_controller->onPostAppSwitch();
    QCOMPARE(collect(), QByteArray());
    // The same Controller is used before and after the change, which shows that it does not keep
    // the value it saw when it was created.
    SettingConfig::getInstance()->setAppSwitchBlocked(false);
    m_controller->onPostAppSwitch();
    QCOMPARE(collect(), keyBytes(0, 187, 0) + keyBytes(1, 187, 0));
}

void TestController::releaseMouseTouch()
{
    auto* plain = qobject_cast<DeviceInputConvertNormal*>(m_controller->getConverter());
    QVERIFY(plain);
    // No press came before this, yet a release is still sent. With no mouse event to take values
    // from, it carries position (0, 0) and a frame size of 11 by 11 (000B).
    plain->releaseMouseTouch();
    QCOMPARE(collect().toHex(' '),
             hex("02 01 FFFFFFFFFFFFFFFF 00000000 00000000 000B 000B FFFF 00000001").toHex(' '));
}

// Steps: "k+ <key> [alt|shift]", "k- <key> [alt|shift]", "m+ x y", "mv x y",
// "m- x y", "focusout". Shown at half the frame size.
void TestController::inputNeverSticks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("bytes");

    // The press at (100, 50) doubles to C8 and 64, and the move to (105, 55) doubles to D2 and 6E.
    // The two release variants differ only in position, which shows where the touch was lifted.
    const QByteArray touchDown = hex("02 00 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000001");
    const QByteArray touchMove = hex("02 02 FFFFFFFFFFFFFFFF 000000D2 0000006E 0438 0960 FFFF 00000001");
    const QByteArray touchUpMoved = hex("02 01 FFFFFFFFFFFFFFFF 000000D2 0000006E 0438 0960 FFFF 00000000");
    const QByteArray touchUp = hex("02 01 FFFFFFFFFFFFFFFF 000000C8 00000064 0438 0960 FFFF 00000000");

    // Pressing 'A' (65) with Alt held would send nothing, but this release follows a press the
    // phone has already seen. It must still go out as code 29, with Alt in meta as 2, or the phone
    // would keep the key down.
    QTest::newRow("alt pressed while a letter is held")
        << QStringList{"k+ 65", "k- 65 alt"} << keyBytes(0, 29, 0) + keyBytes(1, 29, 2);
    // 16777234 is Qt::Key_Left. Losing focus releases the held keys in the order they were
    // pressed.
    QTest::newRow("focus lost with two keys held")
        << QStringList{"k+ 65", "k+ 16777234", "focusout"}
        << keyBytes(0, 29, 0) + keyBytes(0, 21, 0) + keyBytes(1, 29, 0) + keyBytes(1, 21, 0);
    QTest::newRow("focus lost after the key went up")
        << QStringList{"k+ 65", "k- 65", "focusout"} << keyBytes(0, 29, 0) + keyBytes(1, 29, 0);
    QTest::newRow("focus lost mid-drag lifts at the last point")
        << QStringList{"m+ 100 50", "mv 105 55", "focusout"} << touchDown + touchMove + touchUpMoved;
    QTest::newRow("focus lost after the release")
        << QStringList{"m+ 100 50", "m- 100 50", "focusout"} << touchDown + touchUp;
    QTest::newRow("second focus loss sends nothing more")
        << QStringList{"m+ 100 50", "focusout", "focusout"} << touchDown + touchUp;
}

void TestController::inputNeverSticks()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, bytes);
    const QSize frame(1080, 2400), show(540, 1200);
    for (const QString& step : steps) {
        // The first word picks the action and the following words are its arguments, so a key step
        // needs a key number and a mouse step needs both coordinates.
        const QStringList w = step.split(' ');
        Qt::KeyboardModifiers mods;
        if (w.contains("alt"))
            mods |= Qt::AltModifier;
        if (w[0] == "k+" || w[0] == "k-") {
            QKeyEvent e(w[0] == "k+" ? QEvent::KeyPress : QEvent::KeyRelease, w[1].toInt(), mods);
            m_controller->onKeyEvent(&e, frame, show);
        } else if (w[0] == "focusout") {
            QFocusEvent e(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            m_controller->onFocusOutEvent(&e);
        } else {
            const QPointF pos(w[1].toDouble(), w[2].toDouble());
            const QEvent::Type type = w[0] == "m+" ? QEvent::MouseButtonPress
                : w[0] == "mv" ? QEvent::MouseMove : QEvent::MouseButtonRelease;
            // Qt reports the buttons as they are after the event, so the left button is already
            // missing from a release. A move likewise names no button of its own but keeps the
            // held one.
            const Qt::MouseButtons held = w[0] == "m-" ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
            QMouseEvent e(type, pos, pos, pos, w[0] == "mv" ? Qt::NoButton : Qt::LeftButton, held, mods);
            m_controller->onMouseEvent(&e, frame, show);
        }
    }
    QCOMPARE(collect().toHex(' '), bytes.toHex(' '));
}

void TestController::messagesBeforeSocketAreDropped()
{
    Controller fresh{QString()};
    fresh.onPostGoHome();
    // Running the event loop here delivers the Home message while there is still no socket.
    // Without it the message would still be waiting when the socket is attached.
    QCoreApplication::processEvents();
    fresh.onPostGoMenu();
    // Delivered before the socket is attached: dropped, never queued.
    QCoreApplication::sendPostedEvents(&fresh);
    // The first Controller has to let go of the socket before the second one takes it. collect()
    // works through m_controller, so from here the test posts and strips the marker itself.
    m_controller.reset();
    fresh.setControlSocket(m_pcSide);
    fresh.onPostGoBack();
    fresh.onViewScaleText("#END");
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += m_phone->readAll()).endsWith(kMarker), 5000);
    got.chop(kMarker.size());
    // Only Back may arrive. Any Home or Menu bytes would mean that messages from before the
    // connection had been kept.
    QCOMPARE(got, keyBytes(0, 4, 0) + keyBytes(1, 4, 0));
}

void TestController::secondSocketIgnored()
{
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(other.waitForConnected(3000));
    // The client may report its connection before the server has accepted it, so the test waits
    // for the event loop to catch up.
    QTRY_VERIFY(m_server->hasPendingConnections());
    QTcpSocket* otherPc = m_server->nextPendingConnection();
    m_controller->setControlSocket(otherPc);
    QCOMPARE(m_controller->getControlSocket(), m_pcSide);
    m_controller->onPostGoHome();
    QCOMPARE(collect(), keyBytes(0, 3, 0) + keyBytes(1, 3, 0));
    // collect() has run the event loop by now, so bytes wrongly sent to the second connection
    // would have had a chance to arrive.
    QCOMPARE(other.bytesAvailable(), qint64(0));
}

void TestController::postingOrderAcrossThreads()
{
    Controller* c = m_controller.get();
    QFuture<void> f = QtConcurrent::run([c] {
        for (int i = 0; i < 200; ++i) {
            auto* m = new DeviceControllMessage(DeviceControllMessage::InjectKeycode);
            // The loop number serves as the key code, so a lost, repeated or swapped message shows
            // up in the comparison.
            m->setInjectKeycodeData(0, i, 0);
            c->postControllMsg(m);
        }
        c->onBuryPointText("{}");
    });
    // The worker must finish before collect() posts the marker, or the marker could overtake some
    // of its messages. Once posted, a message belongs to the Controller, and the test does not
    // delete it.
    f.waitForFinished();
    QByteArray expected;
    for (int i = 0; i < 200; ++i)
        expected += keyBytes(0, i, 0);
    expected += hex("0C 0002 7B7D");
    QCOMPARE(collect(), expected);
}

void TestController::converterReplacement()
{
    // A QPointer turns null when its object is destroyed. No event loop runs between the load and
    // the check, so a deferred deletion would fail this test.
    QPointer<DeivceInputConvertBase> first = m_controller->getConverter();
    QVERIFY(first);
    QCOMPARE(first->parent(), m_controller.get());
    m_controller->loadKeyMap("com.example.game", QString(), nullptr, false, nullptr, false, false);
    QVERIFY(!first); // deleted at once
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_controller->getConverter()));
    QVERIFY(!m_controller->isCurrentCustomKeymap());
    QPointer<DeivceInputConvertBase> second = m_controller->getConverter();
    m_controller->resetKeyMap();
    QVERIFY(!second);
    QVERIFY(m_controller->getConverter());
    // The new converter's cursor signal is relayed.
    QSignalSpy spy(m_controller.get(), &Controller::grabCursor);
    emit m_controller->getConverter()->grabCursor(true);
    QCOMPARE(spy.count(), 1);
    // Once its Controller is gone, a converter frees what it builds at once
    // instead of posting it to an object that no longer exists.
    struct Watched : DeviceControllMessage {
        // The destructor sets the flag, which makes the moment of release visible. The bool must
        // therefore outlive the message.
        explicit Watched(bool* gone) : DeviceControllMessage(DeviceControllMessage::InjectKeycode), m_gone(gone) {}
        ~Watched() override { *m_gone = true; }
        bool* m_gone;
    };
    auto other = std::make_unique<Controller>();
    auto* orphan = new DeviceInputConvertNormal(other.get());
    // Without a parent the converter survives the deletion of its Controller. In exchange the test
    // has to delete it, as it does at the end.
    orphan->setParent(nullptr);
    bool posted = false;
    orphan->sendControlMsg(new Watched(&posted));
    QVERIFY(!posted); // queued to the live controller, not freed
    // Qt deletes events still queued for an object when that object is destroyed, and this is what
    // sets the flag.
    other.reset();    // the queued message goes with its receiver
    QVERIFY(posted);
    bool dropped = false;
    orphan->sendControlMsg(new Watched(&dropped));
    QVERIFY(dropped);
    orphan->releaseMouseTouch(); // built, then freed the same way
    delete orphan;
}

void TestController::keyMapConverterHooks()
{
    gCalls.clear();
    // The factory is shared by the whole program, not held per Controller. The test sets it back
    // to null further down so that later tests get the plain converter.
    KeyMapConverter::setFactory([](Controller* c) { return new RecordingConverter(c); });
    RecordingOverlay overlay;
    m_controller->setKeyContainer(&overlay);
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);

    m_controller->loadKeyMap("com.example.game", "K1", nullptr, true, nullptr, true, true);
    QVERIFY(m_controller->gameConverter());
    QCOMPARE(m_controller->getConverter()->parent(), m_controller.get());
    QVERIFY(m_controller->isCurrentCustomKeymap());
    // RecordingConverter emits the signal inside initKeyMap(), so a count of 0 shows that the
    // Controller connects only afterwards. The emit that follows must then be relayed exactly
    // once.
    QCOMPARE(grabs.count(), 0); // the converter's own start is not relayed
    emit m_controller->getConverter()->grabCursor(false);
    QCOMPARE(grabs.count(), 1);

    // Calls that only the key-map converter takes.
    m_controller->onFocusInputTextChange(true);
    m_controller->setKeyWidgetTransparency(40);
    m_controller->hideKeyWidget(true);
    m_controller->setMouseSensitivity(7);
    // Replacing it saves the cursor mode and clears the overlay first.
    m_controller->loadKeyMap("com.example.game", "K2", nullptr, false, nullptr, false, false);
    // A script replaces it without saving anything.
    m_controller->updateScript("{\"a\":1}");
    m_controller->resetKeyMap();
    QVERIFY(!m_controller->gameConverter());
    // The first line covers K1's start and the forwarded calls. Loading K2 then saves, hides the
    // overlay and deletes K1 before K2 is initialised. The script deletes K2 without saving, and
    // the final reset saves and hides again before deleting the script's converter.
    QCOMPARE(gCalls, QStringList({"init com.example.game K1 1 1", "switch 1", "alpha 40", "hide 1", "sens 7",
                                  "saveMouseMode", "hideFrameLayout", "deleted", "init com.example.game K2 0 0",
                                  "deleted", "json {\"a\":1}", "saveMouseMode", "hideFrameLayout", "deleted"}));

    // An empty name, or no factory, leaves the plain converter in place.
    m_controller->loadKeyMap("com.example.game", QString(), nullptr, false, nullptr, false, false);
    QVERIFY(!m_controller->gameConverter());
    KeyMapConverter::setFactory(nullptr);
    // A name alone is not enough: with the factory gone, the same K1 that gave a key-map converter
    // earlier now gives the plain one.
    m_controller->loadKeyMap("com.example.game", "K1", nullptr, false, nullptr, false, false);
    QVERIFY(!m_controller->gameConverter());
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_controller->getConverter()));
    // The overlay is a local variable, so the Controller must forget it before the function ends.
    // The Controller lives on until cleanup().
    m_controller->setKeyContainer(nullptr);
}

// Creates the application object before running the tests. The clipboard, the event loop and the
// posted messages all depend on it.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
