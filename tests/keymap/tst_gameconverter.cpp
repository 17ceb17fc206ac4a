// The game converter through the real Controller, read by the phone
// simulator with its own reader of the control stream: the touch sequences
// of every kind of node (tap, several places, double tap, timed taps, drag,
// the steering wheel in all eight directions, mouse look with its wrap and
// release), the cursor mode and its memory per game, the map switched off
// by a phone text field, and that every touch put down is lifted again,
// also when the focus goes mid-gesture. Time is stepped with a manual clock.
#include "Controller.h"
#include "DeviceInputConvertGame.h"
#include "DeviceInputConvertNormal.h"
#include "FakePhone.h"
#include "GamekeyContainerWidget.h"
#include "KeyMapFile.h"
#include "KeyMapTestSupport.h"
#include "KeyMappingSetup.h"
#include "ManualGameClock.h"
#include "MouseModeCache.h"
#include "SettingConfig.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace KeyMapTestSupport;

namespace {

const QString kPkg = QStringLiteral("com.example.game");
const QSize kFrame(2400, 1080);
const QSize kShown(1200, 540);

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A map file's JSON with the given nodes (and root members).
QByteArray mapJson(const QByteArray& nodes, const QByteArray& extra = QByteArray())
{
    return "{\"switchKey\":\"Key_QuoteLeft\"," + extra + "\"keyMapNodes\":[" + nodes + "]}";
}

const QByteArray kLook = R"("mouseMoveMap":{"speedRatio":7,"startPos":{"x":0.57,"y":0.26},"smallEyes":{"key":"Key_Alt","pos":{"x":0.8,"y":0.3},"switchMap":false,"type":"KMT_CLICK"}},)";
const QByteArray kWheel = R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37})";
const QByteArray kClickF = R"({"key":"Key_F","pos":{"x":0.5,"y":0.5},"posArray":[{"x":0.5,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"})";
const QByteArray kClickG2 = R"({"key":"Key_G","pos":{"x":0.25,"y":0.5},"posArray":[{"x":0.25,"y":0.5},{"x":0.75,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"})";
const QByteArray kTwiceQ = R"({"key":"Key_Q","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"})";
const QByteArray kMultiR = R"({"key":"Key_R","clickNodes":[{"delay":100,"pos":{"x":0.1,"y":0.1}},{"delay":50,"pos":{"x":0.9,"y":0.9}}],"type":"KMT_CLICK_MULTI"})";
const QByteArray kDragE = R"({"key":"Key_E","startPos":{"x":0.2,"y":0.5},"endPos":{"x":0.8,"y":0.5},"type":"KMT_DRAG"})";
const QByteArray kBagM = R"({"key":"Key_M","pos":{"x":0.9,"y":0.1},"posArray":[{"x":0.9,"y":0.1}],"switchMap":true,"type":"KMT_CLICK"})";
const QByteArray kLeftButton = R"({"key":"LeftButton","pos":{"x":0.85,"y":0.6},"posArray":[{"x":0.85,"y":0.6}],"switchMap":false,"type":"KMT_CLICK"})";
const QByteArray kRightButton = R"({"key":"RightButton","pos":{"x":0.75,"y":0.6},"posArray":[{"x":0.75,"y":0.6}],"switchMap":false,"type":"KMT_CLICK"})";

// One line per touch as the phone read it, "down 0 1200,540"; key
// messages as "key down 34"; anything else as the reader prints it.
QString brief(const ControlRecord& r)
{
    static const char* actions[] = {"down", "up", "move"};
    if (r.type == ControlRecord::InjectTouch) {
        const QString id = r.pointerId == ~quint64(0) ? QStringLiteral("mouse") : QString::number(r.pointerId);
        return QString("%1 %2 %3,%4").arg(actions[qBound(0, r.action, 2)]).arg(id).arg(r.x).arg(r.y);
    }
    if (r.type == ControlRecord::InjectKeycode)
        return QString("key %1 %2").arg(r.action ? "up" : "down").arg(r.keycode);
    return r.toString();
}

// Every pointer and key that went down went up again, in pairs, and
// nothing is left down.
QString unpaired(const QList<ControlRecord>& records)
{
    QMap<quint64, bool> pointers;
    QMap<quint32, bool> keys;
    for (const ControlRecord& r : records) {
        if (r.type == ControlRecord::InjectTouch) {
            if (r.action == 0 && pointers.value(r.pointerId))
                return QString("pointer %1 down twice").arg(r.pointerId);
            if (r.action != 0 && !pointers.value(r.pointerId) && r.pointerId != ~quint64(0))
                return QString("pointer %1 moved or lifted while up").arg(r.pointerId);
            pointers[r.pointerId] = r.action != 1;
        } else if (r.type == ControlRecord::InjectKeycode) {
            keys[r.keycode] = r.action == 0;
        }
    }
    for (auto it = pointers.cbegin(); it != pointers.cend(); ++it)
        if (it.value())
            return QString("pointer %1 left down").arg(it.key());
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (it.value())
            return QString("key %1 left down").arg(it.key());
    return QString();
}

} // namespace

class TestGameConverter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tapOnePlace();
    void tapSeveralPlaces();
    void unboundKeysAndTheMapSwitchedOff();
    void mapSwitchedOffMidGesture();
    void doubleTap();
    void timedTaps();
    void drag();
    void steeringWheel_data();
    void steeringWheel();
    void mouseLook();
    void mouseLookEdgesAndSpeed();
    void smallEyes();
    void mouseButtonsWhileHidden();
    void switchMapKey();
    void cursorModeSwitch();
    void cursorModeRememberedPerGame();
    void focusLostMidGesture_data();
    void focusLostMidGesture();
    void elevenTouches();
    void fourByThreeArea();
    void wheelTurns();
    void overlayCalls();

private:
    void load(const QByteArray& json, bool hideCursor = false, const QString& name = QStringLiteral("K1"));
    void key(int k, bool press, bool repeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void tap(int k);
    void mouse(QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons buttons = Qt::NoButton, QPoint global = QPoint(-1, -1));
    void move(QPoint local) { mouse(QEvent::MouseMove, local); }
    // The records that reached the phone since the last call.
    QList<ControlRecord> take();
    QStringList touches();
    DeviceInputConvertGame* game() const;

    ManualGameClock m_clock;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<FakePhone> m_phone;
    std::unique_ptr<Controller> m_controller;
    QList<ControlRecord> m_all;
    int m_taken = 0;
    int m_marker = 0;
};

void TestGameConverter::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    qputenv("QVX_KEYMAP_PATH", QByteArray("/nonexistent"));
    installKeyMapping();
    GameInputClock::setCurrent(&m_clock);
    DeviceInputConvertGame::setRandomSource([] { return 10; }); // no jitter
    MouseModeCache::setClock([this] { return m_clock.nowMs(); });
}

void TestGameConverter::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap").removeRecursively();
    SettingConfig* config = SettingConfig::getInstance();
    config->isScreenExpanding = false;
    config->isMiddleButtonUsed = false;
    config->isFullScreen = false;
    config->setMouseControlNeverAsk(true);
    config->setMouseControl(50);
    MouseModeCache::instance()->clear();

    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    FakePhoneConfig c;
    c.port = m_server->serverPort();
    c.sendVideo = false;
    c.audio = FakePhoneConfig::Audio::None;
    c.heartbeatMs = 0;
    m_phone = std::make_unique<FakePhone>(c);
    QVERIFY(m_phone->start());
    m_phone->connectNow();
    QList<QTcpSocket*> sockets;
    QVERIFY(FakePhone::waitUntil([&] {
        while (m_server->hasPendingConnections())
            sockets << m_server->nextPendingConnection();
        return sockets.size() == 3;
    }, 10000));
    QVERIFY(m_phone->waitForSession());
    m_controller = std::make_unique<Controller>(QString());
    m_controller->setControlSocket(sockets.at(2));
    m_all.clear();
    m_taken = 0;
}

void TestGameConverter::cleanup()
{
    m_controller.reset();
    QVERIFY(!QGuiApplication::overrideCursor()); // every blank cursor taken back
    m_phone.reset();
    m_server.reset();
}

void TestGameConverter::load(const QByteArray& json, bool hideCursor, const QString& name)
{
    QVERIFY(KeyMapFile::write(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                  "/keymap/1080_2340/" + kPkg + "/" + name,
                              json));
    m_controller->loadKeyMap(kPkg, name, nullptr, false, nullptr, false, hideCursor);
    QVERIFY(game());
}

DeviceInputConvertGame* TestGameConverter::game() const
{
    return qobject_cast<DeviceInputConvertGame*>(m_controller->getConverter());
}

void TestGameConverter::key(int k, bool press, bool repeat, Qt::KeyboardModifiers mods)
{
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k, mods, QString(), repeat);
    m_controller->onKeyEvent(&e, kFrame, kShown);
}

void TestGameConverter::tap(int k)
{
    key(k, true);
    key(k, false);
}

void TestGameConverter::mouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                              QPoint global)
{
    if (global == QPoint(-1, -1))
        global = local + QPoint(100, 100);
    QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
    m_controller->onMouseEvent(&e, kFrame, kShown);
}

QList<ControlRecord> TestGameConverter::take()
{
    const QString marker = QString("viewScaleText \"%1\"").arg(++m_marker);
    m_controller->onViewScaleText(QString::number(m_marker));
    const bool arrived = FakePhone::waitUntil([&] {
        const QStringList s = m_phone->recordStrings();
        return !s.isEmpty() && s.last() == marker;
    }, 5000);
    if (!arrived)
        qWarning() << "the marker never reached the phone";
    QList<ControlRecord> records;
    const QList<ControlRecord> all = m_phone->records();
    for (int i = m_taken; i < all.size(); ++i) {
        if (all.at(i).type == ControlRecord::ViewScaleText)
            continue;
        records << all.at(i);
        m_all << all.at(i);
        // Every touch of the converter: the frame, full pressure; the map's
        // touches carry no buttons.
        if (all.at(i).type == ControlRecord::InjectTouch && all.at(i).pointerId != ~quint64(0)) {
            if (all.at(i).frameWidth != 2400 || all.at(i).frameHeight != 1080 || all.at(i).pressure != 0xFFFF ||
                all.at(i).buttons != 0)
                qWarning() << "odd touch" << all.at(i).toString();
        }
        if (!all.at(i).violations.isEmpty())
            qWarning() << "the phone refuses" << all.at(i).toString() << all.at(i).violations;
    }
    m_taken = all.size();
    return records;
}

QStringList TestGameConverter::touches()
{
    QStringList lines;
    for (const ControlRecord& r : take())
        lines << brief(r);
    return lines;
}

// ---- node kinds ----------------------------------------------------------------

void TestGameConverter::tapOnePlace()
{
    load(mapJson(kClickF));
    key(Qt::Key_F, true);
    const QList<ControlRecord> down = take();
    QCOMPARE(down.size(), 1);
    QCOMPARE(down.first().raw, hex("02 00 0000000000000000 000004B0 0000021C 0960 0438 FFFF 00000000"));
    key(Qt::Key_F, true, true); // held: the repeats add nothing
    key(Qt::Key_F, false, true);
    key(Qt::Key_F, false);
    QCOMPARE(touches(), QStringList{"up 0 1200,540"});
    QCOMPARE(unpaired(m_all), QString());
}

void TestGameConverter::tapSeveralPlaces()
{
    load(mapJson(kClickG2));
    key(Qt::Key_G, true);
    QCOMPARE(touches(), (QStringList{"down 0 600,540", "down 1 1800,540"}));
    key(Qt::Key_G, false);
    QCOMPARE(touches(), (QStringList{"up 0 600,540", "up 1 1800,540"}));
}

void TestGameConverter::unboundKeysAndTheMapSwitchedOff()
{
    load(mapJson(kClickF));
    tap(Qt::Key_H);
    tap(Qt::Key_Space);
    QCOMPARE(touches(), QStringList());
    QVERIFY(m_controller->isCurrentCustomKeymap());

    // A phone text field has the focus: keys are typed, also the map's own.
    m_controller->onFocusInputTextChange(true);
    QVERIFY(!m_controller->isCurrentCustomKeymap());
    const auto typed = [this] {
        tap(Qt::Key_H);
        key(Qt::Key_F, true);
        key(Qt::Key_F, false);
        key(Qt::Key_A, true, false, Qt::ShiftModifier);
        key(Qt::Key_A, false, false, Qt::ShiftModifier);
        QWheelEvent w(QPointF(600, 270), QPointF(700, 370), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        m_controller->onWheelEvent(&w, kFrame, kShown);
        QByteArray bytes;
        for (const ControlRecord& r : take())
            bytes += r.raw;
        return bytes;
    };
    const QByteArray game = typed();
    QVERIFY(!game.isEmpty());
    // The same bytes as the plain converter writes.
    m_controller->resetKeyMap();
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(m_controller->getConverter()));
    QCOMPARE(typed(), game);
}

void TestGameConverter::mapSwitchedOffMidGesture()
{
    load(mapJson(kClickF + "," + kWheel));
    key(Qt::Key_F, true);
    key(Qt::Key_W, true);
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "down 1 384,810"}));
    // A text field on the phone takes the focus: what the map holds is
    // lifted, as its releases will be typed keys now.
    m_controller->onFocusInputTextChange(true);
    QCOMPARE(touches(), (QStringList{"up 0 1200,540", "up 1 384,810"}));
    m_clock.advance(200);
    key(Qt::Key_F, false);
    key(Qt::Key_W, false);
    QCOMPARE(touches(), QStringList());
    // A key typed into the field and released once the map is back goes up
    // as the key it went down as.
    key(Qt::Key_H, true);
    m_controller->onFocusInputTextChange(false);
    key(Qt::Key_H, false);
    QCOMPARE(touches(), (QStringList{"key down 36", "key up 36"}));
    QCOMPARE(unpaired(m_all), QString());
}

void TestGameConverter::doubleTap()
{
    load(mapJson(kTwiceQ));
    key(Qt::Key_Q, true);
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "up 0 1200,540"}));
    key(Qt::Key_Q, false);
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "up 0 1200,540"}));
}

void TestGameConverter::timedTaps()
{
    load(mapJson(kMultiR));
    key(Qt::Key_R, true);
    QStringList got;
    for (int t = 1; t <= 250; ++t) {
        if (t == 50)
            key(Qt::Key_R, false); // an early release changes nothing
        m_clock.advance(1);
        for (const QString& line : touches())
            got << QString("%1 %2").arg(t).arg(line);
    }
    QCOMPARE(got, (QStringList{"100 down 0 240,108", "120 up 0 240,108", "170 down 0 2160,972", "190 up 0 2160,972"}));
}

void TestGameConverter::drag()
{
    load(mapJson(kDragE));
    key(Qt::Key_E, true);
    QCOMPARE(touches(), (QStringList{"down 0 480,540", "move 0 1920,540"}));
    key(Qt::Key_E, false);
    QCOMPARE(touches(), QStringList{"up 0 1920,540"});
}

void TestGameConverter::steeringWheel_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("ramp");        // after the press(es), 100 ms
    QTest::addColumn<QStringList>("firstRelease"); // of the first key
    const int W = Qt::Key_W, A = Qt::Key_A, S = Qt::Key_S, D = Qt::Key_D;
    QTest::newRow("up") << QList<int>{W} << QStringList{"move 0 384,730", "move 0 384,650", "move 0 384,570", "move 0 384,490"} << QStringList{"up 0 384,810"};
    QTest::newRow("right") << QList<int>{D} << QStringList{"move 0 432,810", "move 0 480,810", "move 0 528,810", "move 0 576,810"} << QStringList{"up 0 384,810"};
    QTest::newRow("down") << QList<int>{S} << QStringList{"move 0 384,853", "move 0 384,896", "move 0 384,940", "move 0 384,983"} << QStringList{"up 0 384,810"};
    QTest::newRow("left") << QList<int>{A} << QStringList{"move 0 336,810", "move 0 288,810", "move 0 240,810", "move 0 192,810"} << QStringList{"up 0 384,810"};
    QTest::newRow("up right") << QList<int>{W, D} << QStringList{"move 0 432,730", "move 0 480,650", "move 0 528,570", "move 0 576,490"} << QStringList{"move 0 576,810"};
    QTest::newRow("up left") << QList<int>{W, A} << QStringList{"move 0 336,730", "move 0 288,650", "move 0 240,570", "move 0 192,490"} << QStringList{"move 0 192,810"};
    QTest::newRow("down right") << QList<int>{S, D} << QStringList{"move 0 432,853", "move 0 480,896", "move 0 528,940", "move 0 576,983"} << QStringList{"move 0 576,810"};
    QTest::newRow("down left") << QList<int>{S, A} << QStringList{"move 0 336,853", "move 0 288,896", "move 0 240,940", "move 0 192,983"} << QStringList{"move 0 192,810"};
}

void TestGameConverter::steeringWheel()
{
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, ramp);
    QFETCH(QStringList, firstRelease);
    load(mapJson(kWheel));
    for (int k : keys)
        key(k, true);
    // Down at the centre; the move at factor 0 lands on it and is not sent.
    QCOMPARE(touches(), QStringList{"down 0 384,810"});
    QStringList got;
    for (int t = 0; t < 10; ++t) {
        m_clock.advance(20);
        got += touches();
    }
    QCOMPARE(got, ramp);
    QCOMPARE(m_clock.activeTimers(), 0); // the ramp ended at 0.8
    key(keys.first(), false);
    QCOMPARE(touches(), firstRelease);
    if (keys.size() > 1) {
        key(keys.last(), false);
        QCOMPARE(touches(), QStringList{"up 0 384,810"});
    }
    QCOMPARE(unpaired(m_all), QString());
}

void TestGameConverter::mouseLook()
{
    load(mapJson(kClickF, kLook));
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);
    key(Qt::Key_QuoteLeft, true);
    key(Qt::Key_QuoteLeft, false);
    QCOMPARE(grabs.size(), 1);
    QCOMPARE(grabs.last().first().toBool(), true);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    move(QPoint(600, 270)); // only records where the mouse is
    QCOMPARE(touches(), QStringList());
    move(QPoint(614, 270));
    QCOMPARE(touches(), (QStringList{"down 0 1368,281", "move 0 1372,281"}));
    // Relative: 7 pixels down is 1 of the divisor, 1/540 of the frame.
    move(QPoint(614, 277));
    QCOMPARE(touches(), QStringList{"move 0 1372,283"});
    m_clock.advance(499);
    QCOMPARE(touches(), QStringList());
    m_clock.advance(1);
    QCOMPARE(touches(), QStringList{"up 0 1372,283"});
    // The next movement puts it down afresh at the start.
    move(QPoint(628, 277));
    QCOMPARE(touches(), (QStringList{"down 0 1368,281", "move 0 1372,281"}));

    // The wrap: near the left edge the cursor jumps to the right side.
    move(QPoint(40, 277)); // still a movement of 588 pixels to the left
    QCOMPARE(QCursor::pos(), QPoint(140 + 1110, 377));
    QCOMPARE(touches(), QStringList{"move 0 1204,281"});
    move(QPoint(1150, 277)); // the move the jump makes: recorded only
    QCOMPARE(touches(), QStringList());
    move(QPoint(1157, 277));
    QCOMPARE(touches(), QStringList{"move 0 1206,281"});
    for (const auto& at : {QPoint(600, 20), QPoint(600, 530), QPoint(1180, 300)}) {
        move(at);
        QVERIFY2(QCursor::pos() != at + QPoint(100, 100), "no wrap at an edge");
    }

    // Back to the cursor: the confinement goes, the look touch lifts.
    const int grabbed = grabs.size(); // the first movement renewed it for the video's size
    key(Qt::Key_QuoteLeft, true);
    QCOMPARE(grabs.size(), grabbed + 1);
    QCOMPARE(grabs.last().first().toBool(), false);
    QVERIFY(!QGuiApplication::overrideCursor());
    const QStringList back = touches();
    QCOMPARE(back.size(), 1);
    QVERIFY(back.first().startsWith("up 0 "));
    QCOMPARE(unpaired(m_all), QString());
}

void TestGameConverter::mouseLookEdgesAndSpeed()
{
    // Sensitivity 100 with speed ratio 5: the divisor would be 0; it stays 1.
    SettingConfig::getInstance()->setMouseControl(100);
    load(mapJson(QByteArray(), R"("mouseMoveMap":{"speedRatio":5,"startPos":{"x":0.5,"y":0.5}},)"));
    key(Qt::Key_QuoteLeft, true);
    move(QPoint(100, 270));
    move(QPoint(112, 270));
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "move 0 1224,540"}));
    // Far enough right, the touch is put down again at the start.
    QStringList got;
    int x = 112;
    for (int step = 0; step < 60; ++step) {
        x += 10;
        move(QPoint(x, 270));
        got += touches();
    }
    const int up = got.indexOf(QRegularExpression("^up 0 .*"));
    QVERIFY2(up > 0, qPrintable(got.join(" | ")));
    QVERIFY(got.at(up).section(' ', 2).section(',', 0, 0).toInt() > 2280);
    QCOMPARE(got.at(up + 1), QString("down 0 1200,540"));
    QCOMPARE(got.filter(QRegularExpression("^up ")).size(), 1);
    // The slider changes the speed of a running converter: now 5 pixels
    // of mouse are one pixel of the shown video, two of the frame.
    m_controller->setMouseSensitivity(50);
    QList<int> xs;
    for (int i = 1; i <= 3; ++i) {
        move(QPoint(x + 5 * i, 270));
        const QStringList one = touches();
        QCOMPARE(one.size(), 1);
        xs << one.first().section(' ', 2).section(',', 0, 0).toInt();
    }
    QVERIFY(qAbs(xs.at(2) - xs.at(0) - 4) <= 1);
    key(Qt::Key_QuoteLeft, true);
    take();
    QCOMPARE(unpaired(m_all), QString());
}

void TestGameConverter::smallEyes()
{
    load(mapJson(QByteArray(), kLook));
    key(Qt::Key_QuoteLeft, true);
    move(QPoint(600, 270));
    move(QPoint(614, 270));
    QCOMPARE(touches(), (QStringList{"down 0 1368,281", "move 0 1372,281"}));
    key(Qt::Key_Alt, true);
    QCOMPARE(touches(), QStringList());
    m_clock.advance(30);
    QCOMPARE(touches(), QStringList{"up 0 1372,281"});
    move(QPoint(640, 270)); // not applied during the hand-over
    QCOMPARE(touches(), QStringList());
    m_clock.advance(30);
    QCOMPARE(touches(), QStringList{"down 0 1920,324"});
    move(QPoint(654, 270));
    QCOMPARE(touches(), QStringList{"move 0 1924,324"});
    key(Qt::Key_Alt, false);
    QCOMPARE(touches(), (QStringList{"up 0 1924,324", "down 0 1368,281"}));
    key(Qt::Key_QuoteLeft, true);
    QCOMPARE(touches(), QStringList{"up 0 1368,281"});
}

void TestGameConverter::mouseButtonsWhileHidden()
{
    load(mapJson(kLeftButton + "," + kRightButton, kLook));
    // Cursor shown: the plain converter's mouse.
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(touches(), QStringList{"down mouse 1200,540"});
    // Hiding it lifts the plain touch.
    key(Qt::Key_QuoteLeft, true);
    QCOMPARE(touches(), QStringList{"up mouse 0,0"});
    mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(touches(), QStringList());

    // Hidden: the buttons tap the map's places.
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(touches(), (QStringList{"down 0 2040,648", "up 0 2040,648"}));
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(touches(), (QStringList{"down 0 2040,648", "down 1 1800,648"}));
    // The cursor comes back while both are held: the left lifts at once,
    // the right on its release, which the plain converter never sees.
    key(Qt::Key_QuoteLeft, true);
    QCOMPARE(touches(), QStringList{"up 0 2040,648"});
    mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::RightButton, Qt::LeftButton);
    QCOMPARE(touches(), QStringList{"up 1 1800,648"});
    mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(touches(), QStringList{"up mouse 1200,540"});
    // The middle button is no switch until it was used.
    SettingConfig::getInstance()->isMiddleButtonUsed = true;
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::MiddleButton, Qt::MiddleButton);
    QVERIFY(!game()->isCursorShown());
    mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::MiddleButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::MiddleButton, Qt::MiddleButton);
    QVERIFY(game()->isCursorShown());
    take();
    QCOMPARE(unpaired(m_all.mid(2)), QString());
}

void TestGameConverter::switchMapKey()
{
    load(mapJson(kBagM + "," + kClickF, kLook));
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);
    // Cursor shown: the key still taps, and its release hides the cursor
    // (without confining it).
    key(Qt::Key_M, true);
    QCOMPARE(touches(), QStringList{"down 0 2160,108"});
    key(Qt::Key_M, false);
    QCOMPARE(touches(), QStringList{"up 0 2160,108"});
    QVERIFY(!game()->isCursorShown());
    QCOMPARE(grabs.size(), 0);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Again, hidden: it taps and shows the cursor.
    tap(Qt::Key_M);
    QCOMPARE(touches(), (QStringList{"down 0 2160,108", "up 0 2160,108"}));
    QVERIFY(game()->isCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    // Held, its repeats do not toggle the cursor.
    key(Qt::Key_M, true);
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_M, false, true);
        key(Qt::Key_M, true, true);
    }
    QVERIFY(game()->isCursorShown());
    key(Qt::Key_M, false);
    QVERIFY(!game()->isCursorShown());
    QCOMPARE(touches(), (QStringList{"down 0 2160,108", "up 0 2160,108"}));
    key(Qt::Key_QuoteLeft, true); // back to the cursor (this one confines and frees)
    // With a phone text field focused, the key is typed, not tapped.
    m_controller->onFocusInputTextChange(true);
    tap(Qt::Key_M);
    QCOMPARE(touches(), (QStringList{"key down 41", "key up 41"}));
}

void TestGameConverter::cursorModeSwitch()
{
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);
    // Without mouse look the cursor hides only in full screen.
    load(mapJson(kClickF));
    key(Qt::Key_QuoteLeft, true);
    QVERIFY(game()->isCursorShown());
    QCOMPARE(grabs.size(), 0);
    SettingConfig::getInstance()->isFullScreen = true;
    key(Qt::Key_QuoteLeft, true);
    QVERIFY(!game()->isCursorShown());
    // Leaving full screen must not trap the cursor: the key still brings it back.
    SettingConfig::getInstance()->isFullScreen = false;
    key(Qt::Key_QuoteLeft, true);
    QVERIFY(game()->isCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(grabs.size(), 2);

    // Holding the key toggles once.
    load(mapJson(kClickF, kLook));
    QSignalSpy grabs2(m_controller.get(), &Controller::grabCursor);
    key(Qt::Key_QuoteLeft, true);
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_QuoteLeft, true, true);
    key(Qt::Key_QuoteLeft, false);
    QVERIFY(!game()->isCursorShown());
    QCOMPARE(grabs2.size(), 1);
    // A resized video renews the confinement.
    QMouseEvent e(QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), QPointF(400, 400), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    m_controller->onMouseEvent(&e, kFrame, QSize(1000, 450));
    QCOMPARE(grabs2.size(), 2);
    QCOMPARE(grabs2.last().first().toBool(), true);
    // Replacing the converter gives the cursor back.
    m_controller->resetKeyMap();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGameConverter::cursorModeRememberedPerGame()
{
    load(mapJson(kClickF, kLook));
    key(Qt::Key_QuoteLeft, true);
    QVERIFY(!game()->isCursorShown());
    // Another app comes to the front for a moment.
    m_controller->resetKeyMap();
    QVERIFY(!QGuiApplication::overrideCursor());
    m_clock.advance(4000);
    const bool hidden = MouseModeCache::instance()->restore(kPkg);
    QVERIFY(hidden);
    m_controller->loadKeyMap(kPkg, "K1", nullptr, false, nullptr, false, hidden);
    QVERIFY(!game()->isCursorShown());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Mouse look works at once; the first event confines the cursor.
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);
    move(QPoint(600, 270));
    QCOMPARE(grabs.size(), 1);
    move(QPoint(614, 270));
    QCOMPARE(touches(), (QStringList{"down 0 1368,281", "move 0 1372,281"}));

    // Left in cursor mode, or back after more than 5 s: the cursor is shown.
    key(Qt::Key_QuoteLeft, true);
    m_controller->resetKeyMap();
    QVERIFY(!MouseModeCache::instance()->restore(kPkg));
    tap(Qt::Key_QuoteLeft); // the plain converter: a key, not a switch
    load(mapJson(kClickF, kLook));
    key(Qt::Key_QuoteLeft, true);
    m_controller->resetKeyMap();
    m_clock.advance(6000);
    QVERIFY(!MouseModeCache::instance()->restore(kPkg));
    QVERIFY(!MouseModeCache::instance()->restore(kPkg)); // the stale mode is gone
    QVERIFY(!MouseModeCache::instance()->restore("com.other.game"));
    take();
    QCOMPARE(unpaired(m_all), QString());
}

// ---- every touch lifted ----------------------------------------------------------

void TestGameConverter::focusLostMidGesture_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("gesture");
    QTest::newRow("tap held") << mapJson(kClickG2) << "G";
    QTest::newRow("wheel mid ramp") << mapJson(kWheel) << "W D ramp";
    QTest::newRow("drag held") << mapJson(kDragE) << "E";
    QTest::newRow("timed taps mid sequence") << mapJson(kMultiR) << "R 110";
    QTest::newRow("look touch down") << mapJson(kClickF, kLook) << "look";
    QTest::newRow("smallEyes hand-over") << mapJson(kClickF, kLook) << "look Alt 35";
    QTest::newRow("map buttons held") << mapJson(kLeftButton + "," + kRightButton, kLook) << "hidden buttons";
    QTest::newRow("plain touch held") << mapJson(kClickF, kLook) << "plain mouse";
    QTest::newRow("typed key held") << mapJson(kClickF) << "typed H";
    QTest::newRow("everything at once") << mapJson(kClickG2 + "," + kWheel + "," + kDragE + "," + kMultiR + "," + kLeftButton, kLook) << "G W D E R 110 look";
}

void TestGameConverter::focusLostMidGesture()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, gesture);
    load(json);
    QSignalSpy grabs(m_controller.get(), &Controller::grabCursor);
    const QStringList steps = gesture.split(' ');
    QList<int> held;
    for (int i = 0; i < steps.size(); ++i) {
        const QString s = steps.at(i);
        bool number = false;
        const int ms = s.toInt(&number);
        if (number) {
            m_clock.advance(ms);
        } else if (s == "ramp") {
            m_clock.advance(50);
        } else if (s == "look") {
            key(Qt::Key_QuoteLeft, true);
            move(QPoint(600, 270));
            move(QPoint(614, 270));
        } else if (s == "hidden") {
            key(Qt::Key_QuoteLeft, true);
        } else if (s == "buttons") {
            mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::LeftButton, Qt::LeftButton);
            mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        } else if (s == "plain") {
            mouse(QEvent::MouseButtonPress, QPoint(600, 270), Qt::LeftButton, Qt::LeftButton);
        } else if (s == "mouse") {
            mouse(QEvent::MouseMove, QPoint(610, 280), Qt::NoButton, Qt::LeftButton);
        } else if (s == "typed") {
            m_controller->onFocusInputTextChange(true);
        } else {
            const int k = QKeySequence::fromString(s)[0];
            key(k, true);
            held << k;
        }
    }
    const QList<ControlRecord> before = take();
    QVERIFY(!before.isEmpty());
    QVERIFY2(!unpaired(before).isEmpty(), "the gesture holds something down");

    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    m_controller->onFocusOutEvent(&out);
    const QList<ControlRecord> lifted = take();
    QCOMPARE(unpaired(before + lifted), QString());
    for (const ControlRecord& r : lifted)
        QVERIFY2(r.type == ControlRecord::InjectKeycode || r.action == 1, qPrintable(r.toString()));
    // Lifted in slot order.
    quint64 last = 0;
    for (const ControlRecord& r : lifted) {
        if (r.type == ControlRecord::InjectTouch && r.pointerId != ~quint64(0)) {
            QVERIFY(r.pointerId >= last);
            last = r.pointerId;
        }
    }
    // The mouse is free for the other application.
    if (!game()->isCursorShown()) {
        QVERIFY(grabs.size() >= 1);
        QCOMPARE(grabs.last().first().toBool(), false);
    }

    // Nothing of the gesture comes after: pending taps, ramp and idle
    // timers, and the releases of the keys that were held.
    m_clock.advance(1000);
    for (int k : held)
        key(k, false);
    if (gesture.contains("buttons") || gesture.contains("plain")) {
        mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::LeftButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, QPoint(600, 270), Qt::RightButton, Qt::NoButton);
    }
    // At most the releases of the plain converter, which passes on every
    // release it is given; nothing goes down or moves.
    const QList<ControlRecord> afterwards = take();
    for (const ControlRecord& r : afterwards)
        QVERIFY2(r.action == 1 && (r.type == ControlRecord::InjectKeycode || r.pointerId == ~quint64(0)),
                 qPrintable(brief(r)));
    // A click or key back here confines the cursor again.
    if (!game()->isCursorShown()) {
        const int count = grabs.size();
        key(Qt::Key_F, true);
        QCOMPARE(grabs.size(), count + 1);
        QCOMPARE(grabs.last().first().toBool(), true);
        key(Qt::Key_F, false);
    }
    m_controller->resetKeyMap();
    take();
    QCOMPARE(unpaired(m_all.mid(0)), QString());
}

void TestGameConverter::elevenTouches()
{
    QByteArray nodes;
    const int keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6,
                        Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_Minus};
    for (int i = 0; i < 11; ++i) {
        nodes += QString(R"(%1{"key":"%2","pos":{"x":0.0%3,"y":0.5},"type":"KMT_CLICK_TWICE"})")
                     .arg(i ? "," : "")
                     .arg(QKeySequence(keys[i]).toString() == "-" ? "Key_Minus" : "Key_" + QKeySequence(keys[i]).toString())
                     .arg(i + 1)
                     .toUtf8();
    }
    // Double taps lift at once; a wheel and ten held drags fill the slots.
    QByteArray drags;
    for (int i = 0; i < 11; ++i)
        drags += QString(R"(%1{"key":"Key_%2","startPos":{"x":0.5,"y":0.5},"endPos":{"x":0.0%3,"y":0.5},"type":"KMT_DRAG"})")
                     .arg(i ? "," : "")
                     .arg(QChar('A' + i))
                     .arg(i + 1)
                     .toUtf8();
    load(mapJson(drags));
    MessageLog log;
    for (int i = 0; i < 11; ++i)
        key(Qt::Key_A + i, true);
    const QStringList downs = touches();
    QCOMPARE(downs.filter(QRegularExpression("^down ")).size(), 10);
    QVERIFY(!downs.contains("down 10 1200,540"));
    QVERIFY(log.contains("assert 0 error id:"));
    // Its release finds no slot and sends nothing.
    key(Qt::Key_A + 10, false);
    QCOMPARE(touches(), QStringList());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    m_controller->onFocusOutEvent(&out);
    QStringList ups = touches();
    QCOMPARE(ups.size(), 10);
    for (int i = 0; i < 10; ++i)
        QVERIFY2(ups.at(i).startsWith(QString("up %1 ").arg(i)), qPrintable(ups.at(i)));
    Q_UNUSED(nodes);
}

void TestGameConverter::fourByThreeArea()
{
    SettingConfig::getInstance()->isScreenExpanding = true;
    QVERIFY(KeyMapFile::write(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                  "/keymap/1080_2340/" + kPkg + "/large/K1",
                              mapJson(R"({"key":"Key_1","pos":{"x":0,"y":0},"posArray":[{"x":0.5,"y":0.5},{"x":1,"y":1},{"x":0.000001,"y":0.25}],"switchMap":false,"type":"KMT_CLICK"})")));
    m_controller->loadKeyMap(kPkg, "K1", nullptr, false, nullptr, false, false);
    key(Qt::Key_1, true);
    // x 0 → 480, 0.5 → 1200, 1 → 1920; y the whole height (1 kept inside).
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "down 1 1920,1079", "down 2 480,270"}));
    key(Qt::Key_1, false);
    take();
}

void TestGameConverter::wheelTurns()
{
    load(mapJson(kClickF));
    QWheelEvent w(QPointF(600, 270), QPointF(700, 370), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    m_controller->onWheelEvent(&w, kFrame, kShown);
    QCOMPARE(touches(), QStringList());
    m_controller->onFocusInputTextChange(true);
    m_controller->onWheelEvent(&w, kFrame, kShown);
    QCOMPARE(touches(), QStringList{"scroll x=1200 y=540 frame=2400x1080 h=0 v=-2"});
}

void TestGameConverter::overlayCalls()
{
    GamekeyContainerWidget overlay;
    m_controller->setKeyContainer(&overlay);
    // Without a session, the converter still loads and plays the map.
    QVERIFY(KeyMapFile::write(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                  "/keymap/1080_2340/" + kPkg + "/K1",
                              mapJson(kClickF)));
    m_controller->loadKeyMap(kPkg, "K1", nullptr, true, nullptr, false, false);
    QCOMPARE(overlay.shownKeyMap(), game()->keyMap());
    QVERIFY(overlay.isEditMode());
    QVERIFY(overlay.isVisible());
    m_controller->setKeyWidgetTransparency(35);
    QCOMPARE(overlay.frameLayoutOpacity(), 0.35f);
    m_controller->hideKeyWidget(true); // the lock screen
    QVERIFY(!overlay.shownKeyMap());
    m_controller->hideKeyWidget(false);
    QCOMPARE(overlay.shownKeyMap(), game()->keyMap());
    QVERIFY(!overlay.isEditMode());
    // Replacing the converter clears the overlay.
    m_controller->resetKeyMap();
    QVERIFY(!overlay.shownKeyMap());
    QVERIFY(overlay.isVisible());
    overlay.setVideoForm(&overlay);
    QCOMPARE(overlay.videoForm(), &overlay);
    m_controller->setKeyContainer(nullptr);

    // With no overlay the same calls change nothing and do not fail.
    load(mapJson(kClickF));
    m_controller->setKeyWidgetTransparency(35);
    m_controller->hideKeyWidget(true);
    m_controller->hideKeyWidget(false);
    tap(Qt::Key_F);
    QCOMPARE(touches(), (QStringList{"down 0 1200,540", "up 0 1200,540"}));
}

QTEST_MAIN(TestGameConverter)
#include "tst_gameconverter.moc"
