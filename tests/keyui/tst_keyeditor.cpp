// The key-map editor surface and the overlay, offscreen: the tool panel's
// size, new caps by click, Add and Map Backpack with their limit, normal
// mode, the steering wheel over bound keys, Save writing only what moved,
// Reset, close, Delete back to plain input, a failed save, a resize with
// unsaved edits, what counts as a change; the overlay's placement inside
// the video window, its forwarding (once, unchanged), its paint and its
// one surface.
#include "Controller.h"
#include "DeviceInputConvertGame.h"
#include "DeviceInputConvertNormal.h"
#include "GamekeyContainerWidget.h"
#include "KeyCheckbox.h"
#include "KeyFrame.h"
#include "KeyMap.h"
#include "KeyMapDeviceLink.h"
#include "KeyMapFile.h"
#include "KeyMapTool.h"
#include "KeyMappingSetup.h"
#include "KeyUiTestSupport.h"
#include "KeybroadManage.h"
#include "MouseMoveFrame.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "VCloseButton.h"
#include "VFrameLayout.h"
#include "VPushButton.h"
#include "VScaleButton.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace KeyUiTest;

namespace {
const QString kPkg = QStringLiteral("com.example.game");

// `extra` is pasted in front of "keyMapNodes" and must therefore end with its own comma, as kLook
// does. Empty `nodes` gives a valid map without keys.
QByteArray mapJson(const QByteArray& nodes, const QByteArray& extra = QByteArray())
{
    return "{\"switchKey\":\"Key_QuoteLeft\"," + extra + "\"keyMapNodes\":[" + nodes + "]}";
}

// Positions are fractions of the surface: x 0.25 is pixel 300 at a width of 1200. %2 and %3 occur
// twice, and arg() fills both places, so `pos` and the single `posArray` entry agree.
QByteArray click(const char* key, double x, double y)
{
    return QString(R"({"key":"%1","pos":{"x":%2,"y":%3},"posArray":[{"x":%2,"y":%3}],"switchMap":false,"type":"KMT_CLICK"})")
        .arg(key).arg(x).arg(y).toUtf8();
}

// On the usual 1200x540 surface the centre falls on (192, 405), the anchor the tests below expect.
const QByteArray kWheel = R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37})";
const QByteArray kLook = R"("mouseMoveMap":{"speedRatio":7,"startPos":{"x":0.57,"y":0.26}},)";

// The pointer serves as an identity only. The link's `object` function set in initTestCase casts
// it back to the same QObject.
Device* asDevice(QObject* o)
{
    return reinterpret_cast<Device*>(o);
}

// Takes a screen position and works out the local one at the moment of sending, so it stays right
// while the widget moves under the pointer. The event goes straight to `w`, without the window
// system choosing a target.
void mouseAt(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint global)
{
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses at (5, 5) inside the widget and moves in quarters: a delta of 120 gives 30, 60, 90, 120.
// The start is kept in screen coordinates because the widget itself moves during the drag.
void drag(QWidget* w, QPoint delta)
{
    const QPoint start = w->mapToGlobal(QPoint(5, 5));
    mouseAt(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    for (int i = 1; i <= 4; ++i)
        mouseAt(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + delta * i / 4);
    mouseAt(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start + delta);
}

// The events carry a key code but no text, so a cap has to take its label from the code.
void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The nodes of a map file as JSON objects, by key (and "mouseMoveMap").
QMap<QString, QJsonObject> fileNodes(const QString& name)
{
    QByteArray json;
    QString why;
    KeyMapFile::read(userFolder(kPkg) + name, &json, &why);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    QMap<QString, QJsonObject> nodes;
    // The map is keyed by name, so a later node with the same key would replace an earlier one.
    // The steering wheel has no single key and is filed under "wheel".
    for (const QJsonValue& v : root.value("keyMapNodes").toArray()) {
        const QJsonObject o = v.toObject();
        nodes.insert(o.value("type").toString() == "KMT_STEER_WHEEL" ? "wheel" : o.value("key").toString(), o);
    }
    if (root.contains("mouseMoveMap"))
        nodes.insert("mouseMoveMap", root.value("mouseMoveMap").toObject());
    return nodes;
}

// Gives the first cap with the key, or null. A key with several positions has several caps, of
// which only the first is found.
KeyFrame* capOf(VFrameLayout* surface, int k)
{
    for (KeyFrame* f : surface->keyFrames())
        if (f->getKey() == k)
            return f;
    return nullptr;
}

// An event filter that counts what reaches a widget itself.
class Counter : public QObject
{
public:
    // Returning false from the filter lets the event go on, so counting does not change what the
    // widget receives.
    QMap<QEvent::Type, int> seen;
    bool eventFilter(QObject*, QEvent* e) override
    {
        ++seen[e->type()];
        return false;
    }
};
} // namespace

// Every test starts from an empty key-map folder with new prompts, store and map, all made in
// init(). Most tests then call surfaceFor(), which writes a map file, loads it and shows an editor
// on it. They act through mouse and key events and check three places: the widgets, the KeyMap in
// memory and the file on disk.
class TestKeyEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolPanelSize();
    void newCapsByClick();
    void limitOfFiftyCaps();
    void addAndMapBackpack();
    void normalMode();
    void steeringWheelOverBoundKeys_data();
    void steeringWheelOverBoundKeys();
    void saveWritesWhatMoved();
    void resetAndClose();
    void whatCountsAsAChange();
    void mouseButtonCaps();
    void failedSaveKeepsEditing();
    void resizeKeepsUnsavedEdits();
    void renameAndSaveAs();
    void deleteReturnsToPlainInput();

    void overlayPlacementAndPaint();
    void overlayForwardsOnceUnchanged();
    void overlayKeepsOneSurface();

private:
    VFrameLayout* surfaceFor(const QByteArray& json, const QString& name = QStringLiteral("K1"),
                             QSize size = QSize(1200, 540));

    // Lives as long as the test object, since the environment variable set in initTestCase names
    // its path for all tests.
    QTemporaryDir m_presets;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<KeybroadManage> m_store;
    std::unique_ptr<KeyMap> m_map;
    std::unique_ptr<VFrameLayout> m_surface;
    // Its address is passed off as the Device of the session.
    QObject m_session;
    int m_resets = 0;
    // Not owned. Set only while a test has a running rig on its stack, and put back to null before
    // that rig goes.
    SessionRig* m_rig = nullptr;
};

void TestKeyEditor::initTestCase()
{
    // The application name is part of AppDataLocation, so it has to be set before the first
    // key-map path is asked for.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QVERIFY(m_presets.isValid());
    // In place before the key mapping is installed, so presets come from the empty temporary
    // folder.
    qputenv("QVX_KEYMAP_PATH", m_presets.path().toUtf8());
    installKeyMapping();
    KeyMapDeviceLink link;
    link.object = [](Device* d) { return reinterpret_cast<QObject*>(d); };
    link.sendBuryPointText = [](Device*, const QString&) {};
    // Reads `m_store` at the time of the call. init() makes a new store for each test, so a
    // pointer captured here would soon dangle.
    link.choiceStore = [this](Device*) -> KeyMapChoiceStore* { return m_store.get(); };
    // Counts the request and, with a rig running, carries it out on the rig's controller.
    link.resetKeyMap = [this](Device*) {
        ++m_resets;
        if (m_rig)
            m_rig->controller()->resetKeyMap();
    };
    KeyMapDeviceLink::set(link);
}

void TestKeyEditor::init()
{
    // Maps left by an earlier test would count towards the limit of maps and could be loaded by
    // name.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap").removeRecursively();
    SettingConfig* config = SettingConfig::getInstance();
    config->isMiddleButtonUsed = false;
    config->isScreenExpanding = false;
    config->setMouseControlNeverAsk(true);
    // This 80 is the opacity 0.8 that overlayKeepsOneSurface expects before a session sets
    // another.
    config->setKeyboardAlpha(80);
    m_prompts = std::make_unique<Prompts>();
    m_store = std::make_unique<KeybroadManage>();
    m_store->initThread();
    m_map = std::make_unique<KeyMap>();
    m_resets = 0;
}

// The surface was built on the raw pointer of the map and goes first. The prompts go last, so a
// question or notice during teardown still finds its handler.
void TestKeyEditor::cleanup()
{
    m_surface.reset();
    m_map.reset();
    m_store.reset();
    m_prompts.reset();
    // Objects given to deleteLater() are deleted here and do not live on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns null if the file cannot be written or the window does not become active, so callers
// check the result first. The surface belongs to `m_surface`. The file must exist before init(),
// which loads it by name, and the window must be active for the focus checks to work.
VFrameLayout* TestKeyEditor::surfaceFor(const QByteArray& json, const QString& name, QSize size)
{
    if (!writeMap(kPkg, name, json))
        return nullptr;
    m_map->init(kPkg, name, asDevice(&m_session), false);
    m_surface = std::make_unique<VFrameLayout>(m_map.get(), nullptr);
    m_surface->resize(size);
    m_surface->show();
    m_surface->activateWindow();
    if (!QTest::qWaitForWindowActive(m_surface.get()))
        return nullptr;
    m_surface->toEditMode();
    return m_surface.get();
}

// Checks both sides of the switch between the two panel forms. At 451 the narrow panel of 276 is
// centred: (451 - 276) / 2 = 87. At 452 the wide panel fits exactly and starts at 0; at 1200 it
// starts at (1200 - 452) / 2 = 374.
void TestKeyEditor::toolPanelSize()
{
    VFrameLayout* s = surfaceFor(mapJson(""), "K1", QSize(451, 300));
    QVERIFY(s);
    QCOMPARE(s->keyMapTool()->geometry(), QRect(87, 48, 276, 232));
    QCOMPARE(s->keyMapTool()->nameEdit()->width(), 247);
    s->resize(452, 300);
    QCOMPARE(s->keyMapTool()->geometry(), QRect(0, 48, 452, 145));
    QCOMPARE(s->keyMapTool()->nameEdit()->width(), 404);
    s->resize(1200, 540);
    QCOMPARE(s->keyMapTool()->geometry(), QRect(374, 48, 452, 145));
    QCOMPARE(s->keyMapTool()->nameEdit()->text(), QString("K1"));
}

void TestKeyEditor::newCapsByClick()
{
    VFrameLayout* s = surfaceFor(mapJson(""));
    QVERIFY(s);
    // Right and middle clicks on the empty surface must not make caps.
    QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier, QPoint(300, 400));
    QTest::mouseClick(s, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 400));
    QVERIFY(s->keyFrames().isEmpty());
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
    QCOMPARE(s->keyFrames().size(), 1);
    KeyFrame* cap = s->keyFrames().first();
    // A cap is 52x52 and centred on the click: 300 - 26 = 274 and 400 - 26 = 374.
    QCOMPARE(cap->geometry(), QRect(274, 374, 52, 52));
    QCOMPARE(cap->labelText(), QString("?"));
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_ADDED);
    QVERIFY(cap->hasFocus());
    // A cap without a key already counts as an unsaved change.
    QVERIFY(s->isModified());
    // It takes the key pressed next.
    key(cap, Qt::Key_G);
    QCOMPARE(cap->labelText(), QString("G"));
    // The node stores fractions of the surface: 300 / 1200 = 0.25.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_G)->keyNode.pos, QPointF(0.25, 400.0 / 540));
}

// Fills the map to two below the limit from the file, then goes over it by all three ways of
// adding a cap.
void TestKeyEditor::limitOfFiftyCaps()
{
    QByteArray nodes;
    const QList<int> keys = KeyMap::keyNames().keys();
    int n = 0;
    for (int k : keys) {
        // Qt key codes start at 0x20; mouse buttons such as LeftButton, which is 1, lie below and
        // are left out. From 48 on the rest is skipped.
        if (k < 0x20 || n == 48)
            continue;
        const QString name = QString::fromLatin1(QMetaEnum::fromType<Qt::Key>().valueToKey(k));
        // No comma before the first node. The x positions run from 0.01 to 0.48, so no two caps
        // coincide.
        nodes += (n ? "," : "") + click(name.toLatin1().constData(), 0.01 * (n + 1), 0.9);
        ++n;
    }
    VFrameLayout* s = surfaceFor(mapJson(nodes));
    QVERIFY(s);
    QCOMPARE(s->keyFrames().size(), 48);
    // Two "?" caps make fifty; the fifty-first is refused with the notice,
    // "?" caps counted as well.
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
    QTest::mouseClick(s->keyMapTool()->addButton(), Qt::LeftButton);
    QCOMPARE(s->keyFrames().size(), 50);
    QVERIFY(m_prompts->asked.isEmpty());
    // The click, Add and Map Backpack are each refused, which makes three prompts and leaves the
    // count at fifty.
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(700, 300));
    QTest::mouseClick(s->keyMapTool()->addButton(), Qt::LeftButton);
    QTest::mouseClick(s->keyMapTool()->mapBackpackButton(), Qt::LeftButton);
    QCOMPARE(s->keyFrames().size(), 50);
    QCOMPARE(m_prompts->asked.size(), 3);
    QCOMPARE(m_prompts->asked.first(), QString("1:Unable to add, the number of characters has reached the maximum"));
}

void TestKeyEditor::addAndMapBackpack()
{
    VFrameLayout* s = surfaceFor(mapJson(""));
    QVERIFY(s);
    QTest::mouseClick(s->keyMapTool()->addButton(), Qt::LeftButton);
    KeyFrame* cap = s->keyFrames().last();
    // Add has no click position to go by and uses the middle of the surface, half of 1200x540.
    QCOMPARE(cap->getAnchor(), QPoint(600, 270));
    QVERIFY(cap->hasFocus());
    key(cap, Qt::Key_H);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_H)->switchMap, false);
    QTest::mouseClick(s->keyMapTool()->mapBackpackButton(), Qt::LeftButton);
    KeyFrame* bag = s->keyFrames().last();
    QVERIFY(bag != cap);
    // The second cap lands on the same middle point although the first still lies there.
    QCOMPARE(bag->getAnchor(), QPoint(600, 270));
    key(bag, Qt::Key_M);
    // The Map Backpack key also plays while the cursor is shown.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_M)->switchMap, true);
}

// The opacity set while editing is kept but shows only in normal mode; edit mode is drawn at 1.0.
void TestKeyEditor::normalMode()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.5, 0.5)));
    QVERIFY(s);
    m_surface->setOpacity(0.35f);
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(100, 400));
    // A QPointer, since the test has to see the cap being deleted, which may happen only in the
    // event loop.
    QPointer<KeyFrame> unkeyed = s->keyFrames().last();
    QCOMPARE(s->keyFrames().size(), 2);
    s->toNormalMode();
    // Unkeyed caps go; the others stay, without their close buttons.
    QTRY_VERIFY(!unkeyed);
    QCOMPARE(s->keyFrames().size(), 1);
    QVERIFY(s->keyFrames().first()->closeButton()->isHidden());
    QVERIFY(s->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(s->keyMapTool()->isHidden());
    // The setter takes a float, and 0.35f widened to qreal is not equal to the literal 0.35, so
    // the expected value is widened the same way.
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(s->graphicsEffect())->opacity(), qreal(0.35f));
    // QTest sends the click straight to the surface, past the transparency attribute, so the
    // surface itself has to ignore it in normal mode.
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(s->keyFrames().size(), 1);
    s->setOpacity(0.6f);
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(s->graphicsEffect())->opacity(), qreal(0.6f));
    s->toEditMode();
    QVERIFY(!s->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(s->graphicsEffect())->opacity(), 1.0);
    QVERIFY(!s->keyMapTool()->isHidden());
}

// Each row gives the nodes in the map, the answer to a question, whether a question is expected
// and whether a wheel is there afterwards.
void TestKeyEditor::steeringWheelOverBoundKeys_data()
{
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("wheel");
    QTest::newRow("free keys") << click("Key_F", 0.5, 0.5) << 1 << false << true;
    QTest::newRow("A bound, confirmed") << (click("Key_A", 0.5, 0.5) + "," + click("Key_F", 0.6, 0.6)) << 1 << true << true;
    QTest::newRow("A bound, cancelled") << click("Key_A", 0.5, 0.5) << 0 << true << false;
    // A double tap on W is not a click the wheel may take away.
    QTest::newRow("W a double tap") << QByteArray(R"({"key":"Key_W","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"})")
                                    << 1 << true << false;
}

void TestKeyEditor::steeringWheelOverBoundKeys()
{
    QFETCH(QByteArray, nodes);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, wheel);
    VFrameLayout* s = surfaceFor(mapJson(nodes));
    QVERIFY(s);
    m_prompts->answer = answer;
    QTest::mouseClick(s->keyMapTool()->steerWheelBox(), Qt::LeftButton);
    // With free keys no question may appear; otherwise exactly one does, even where the wheel is
    // then refused.
    QCOMPARE(m_prompts->asked.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_prompts->asked.first(), QString("0:Some keys have been occupied. Adding roulette will delete these keys. Are you sure you want to add?"));
    QCOMPARE(s->steerWheels().size(), wheel ? 1 : 0);
    QCOMPARE(m_map->hasSteerWheel(), wheel);
    // The click ticks the box by itself, so without a wheel the editor has to untick it again.
    QCOMPARE(s->keyMapTool()->steerWheelBox()->isChecked(), wheel);
    if (!wheel)
        return;
    SteerWheel* w = s->steerWheels().first();
    // The default wheel sits at 0.16 x 1200 = 192 and 0.75 x 540 = 405. Its side is 1200 x 0.1 +
    // 23 = 143.
    QCOMPARE(w->getAnchor(), QPoint(192, 405));
    QCOMPARE(w->size(), QSize(143, 143));
    QCOMPARE(w->getState(), BaseKeyFrame::KFS_ADDED);
    // The A cap and A's node went; F stayed.
    QVERIFY(!capOf(s, Qt::Key_A));
    // Looking up A now leads to the wheel's node, as the wheel has taken the key over.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_A)->type, KeyMap::KMT_STEER_WHEEL);
    QVERIFY(capOf(s, Qt::Key_F));
}

// Compares whole JSON objects before and after, so even a rounding difference in a node that did
// not move would fail the test.
void TestKeyEditor::saveWritesWhatMoved()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5) + "," + click("Key_G", 0.3, 0.5) + "," +
                                         click("Key_H", 0.5, 0.5) + "," + kWheel, kLook));
    QVERIFY(s);
    const QMap<QString, QJsonObject> before = fileNodes("K1");
    KeyFrame* g = capOf(s, Qt::Key_G);
    drag(g, QPoint(120, 0));
    // G starts at 0.3 x 1200 = 360 and ends at 480, which is the 0.4 expected in the file.
    QCOMPARE(g->getAnchor(), QPoint(480, 270));
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    QVERIFY(!s->isEditMode());
    const QMap<QString, QJsonObject> after = fileNodes("K1");
    QCOMPARE(after.value("Key_G").value("pos").toObject().value("x").toDouble(), 0.4);
    QCOMPARE(after.value("Key_F"), before.value("Key_F"));
    QCOMPARE(after.value("Key_H"), before.value("Key_H"));
    QCOMPARE(after.value("wheel"), before.value("wheel"));
    QCOMPARE(after.value("mouseMoveMap"), before.value("mouseMoveMap"));
    // Saving also makes the map the selected one for its package.
    QCOMPARE(m_store->getSelectedName(kPkg), QString("K1"));

    // The wheel dragged and grown, the badge dragged: both reach the file.
    s->toEditMode();
    // The save made the file and the surface equal, so entering edit mode again starts without
    // changes.
    QVERIFY(!s->isModified());
    SteerWheel* wheel = s->steerWheels().first();
    drag(wheel, QPoint(60, -30));
    MouseMoveFrame* badge = s->mouseMoveFrames().first();
    drag(badge, QPoint(-84, 60));
    QVERIFY(s->isModified());
    // The anchors are read before the save and turned into fractions of 1200x540 below, so the
    // check does not depend on where exactly the drags ended.
    const QPoint wheelAt = wheel->getAnchor();
    const QPoint badgeAt = badge->getAnchor();
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    const QMap<QString, QJsonObject> third = fileNodes("K1");
    QCOMPARE(third.value("wheel").value("centerPos").toObject().value("x").toDouble(), wheelAt.x() / 1200.0);
    QCOMPARE(third.value("wheel").value("centerPos").toObject().value("y").toDouble(), wheelAt.y() / 540.0);
    QCOMPARE(third.value("mouseMoveMap").value("startPos").toObject().value("x").toDouble(), badgeAt.x() / 1200.0);
    // G moved in the first round only; the second save must leave its node alone.
    QCOMPARE(third.value("Key_G"), after.value("Key_G"));
}

void TestKeyEditor::resetAndClose()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5) + "," + kWheel));
    QVERIFY(s);
    // Three kinds of unsaved edit for Reset to undo: a moved cap, a moved wheel and a new cap
    // without a key.
    drag(capOf(s, Qt::Key_F), QPoint(200, 0));
    drag(s->steerWheels().first(), QPoint(200, -100));
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(900, 300));
    QTest::mouseClick(s->keyMapTool()->resetButton(), Qt::LeftButton);
    // Counts the child widgets, not the surface's own list, to see that dropped caps are really
    // deleted. That may be deferred, hence the retry.
    QTRY_COMPARE(s->findChildren<KeyFrame*>().size(), 1);
    QCOMPARE(capOf(s, Qt::Key_F)->getAnchor(), QPoint(120, 270));
    QCOMPARE(s->steerWheels().first()->getAnchor(), QPoint(192, 405));
    QVERIFY(s->isEditMode());
    QVERIFY(!s->isModified());

    // The second half makes new edits, one of them to the map itself through the toggle, and
    // leaves by the close button.
    drag(capOf(s, Qt::Key_F), QPoint(200, 0));
    QTest::mouseClick(s->keyMapTool()->mouseMoveBox(), Qt::LeftButton);
    QVERIFY(m_map->hasMouseMoveMap());
    m_prompts->answer = 0; // "Do you want to save the changes": no
    QTest::mouseClick(s->keyMapTool()->closeButton(), Qt::LeftButton);
    // One entry in all: Reset earlier in the test asked nothing.
    QCOMPARE(m_prompts->asked, QStringList{"0:Do you want to save the changes"});
    QVERIFY(!s->isEditMode());
    QTRY_COMPARE(s->findChildren<KeyFrame*>().size(), 1);
    QCOMPARE(capOf(s, Qt::Key_F)->getAnchor(), QPoint(120, 270));
    // The file was not touched; the toggle is back in line with it.
    QVERIFY(!m_map->hasMouseMoveMap());
    QVERIFY(!s->keyMapTool()->mouseMoveBox()->isChecked());
}

// Makes one kind of edit at a time and resets in between, so each check stands for a single cause.
void TestKeyEditor::whatCountsAsAChange()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5) + "," + kWheel, kLook));
    QVERIFY(s);
    // Built from the map: nothing changed yet, the wheel included.
    QVERIFY(!s->isModified());
    QCOMPARE(s->steerWheels().first()->getState(), BaseKeyFrame::KFS_SYNCED);
    QCOMPARE(s->mouseMoveFrames().first()->getState(), BaseKeyFrame::KFS_SYNCED);
    // A drag of ten pixels is enough to count as a change.
    drag(s->mouseMoveFrames().first(), QPoint(10, 10));
    QVERIFY(s->isModified());
    QTest::mouseClick(s->keyMapTool()->resetButton(), Qt::LeftButton);
    QVERIFY(!s->isModified());
    // A cap given another key: the model changed, the file not.
    key(capOf(s, Qt::Key_F), Qt::Key_J);
    // The cap did not move, so its own state stays synced; isModified() has to notice the new key
    // by other means.
    QCOMPARE(capOf(s, Qt::Key_J)->getState(), BaseKeyFrame::KFS_SYNCED);
    QVERIFY(s->isModified());
    QTest::mouseClick(s->keyMapTool()->resetButton(), Qt::LeftButton);
    QVERIFY(!s->isModified());
    // A cap closed.
    QTest::mouseClick(capOf(s, Qt::Key_F)->closeButton(), Qt::LeftButton);
    // The closed cap can no longer report a state, yet the surface must still know of the change.
    QVERIFY(s->isModified());
    QTest::mouseClick(s->keyMapTool()->resetButton(), Qt::LeftButton);
    // The wheel rescaled with its handle.
    SteerWheel* w = s->steerWheels().first();
    // The wheel is fetched after the last Reset, as a pointer from before it might name a replaced
    // widget.
    QVERIFY(!s->isModified());
    QWidget* handle = w->scaleButton();
    // Kept as a screen point because the handle may shift while the wheel grows.
    const QPoint grip = handle->mapToGlobal(QPoint(7, 7));
    mouseAt(handle, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
    mouseAt(handle, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(20, 20));
    mouseAt(handle, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grip + QPoint(20, 20));
    QVERIFY(s->isModified());
}

void TestKeyEditor::mouseButtonCaps()
{
    // One node with two positions, which the surface shows as two caps for the same button.
    const QByteArray twoLeft = R"({"key":"LeftButton","pos":{"x":0.2,"y":0.5},"posArray":[{"x":0.2,"y":0.5},{"x":0.8,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"})";
    VFrameLayout* s = surfaceFor(mapJson(twoLeft));
    QVERIFY(s);
    KeyMapTool* tool = s->keyMapTool();
    QVERIFY(tool->mouseLeftBox()->isChecked());
    QCOMPARE(s->keyFrames().size(), 2);
    // Closing one of the left button's two caps leaves the other.
    QTest::mouseClick(s->keyFrames().first()->closeButton(), Qt::LeftButton);
    QCOMPARE(s->keyFrames().size(), 1);
    QVERIFY(tool->mouseLeftBox()->isChecked());
    // The node stays with one position left; it goes only with its last cap.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::LeftButton)->keyNode.posCount, 1);
    // Closing the last one unticks "Left mouse".
    QTest::mouseClick(s->keyFrames().first()->closeButton(), Qt::LeftButton);
    QVERIFY(!tool->mouseLeftBox()->isChecked());
    // Looking up a key without a node gives one of type KMT_INVALID, not null.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::LeftButton)->type, KeyMap::KMT_INVALID);
    QVERIFY(s->isModified());
    // Ticking "Right mouse" puts its cap in the middle; unticking takes it.
    QTest::mouseClick(tool->mouseRightBox(), Qt::LeftButton);
    QCOMPARE(s->keyFrames().size(), 1);
    // Caps hold keys and mouse buttons in the same int.
    QCOMPARE(s->keyFrames().first()->getKey(), int(Qt::RightButton));
    QCOMPARE(s->keyFrames().first()->getAnchor(), QPoint(600, 270));
    QTest::mouseClick(tool->mouseRightBox(), Qt::LeftButton);
    QVERIFY(s->keyFrames().isEmpty());
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::RightButton)->type, KeyMap::KMT_INVALID);
}

void TestKeyEditor::failedSaveKeepsEditing()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5)));
    QVERIFY(s);
    // From 120 to 360, so the later save has to write 360 / 1200 = 0.3.
    drag(capOf(s, Qt::Key_F), QPoint(240, 0));
    // Something that is not a file now sits where the map is written.
    const QString path = userFolder(kPkg) + "K1";
    // A folder under the same name makes the write fail without any need to change permissions.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    // A failed save is told by a notice that does not block, not by a question.
    QCOMPARE(m_prompts->notices, QStringList{"The key map could not be saved."});
    QVERIFY(s->isEditMode());
    QVERIFY(s->isModified());
    QCOMPARE(capOf(s, Qt::Key_F)->getAnchor(), QPoint(360, 270));
    // Once the way is clear again, the same Save writes what was edited.
    QVERIFY(QDir(path).removeRecursively());
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    QVERIFY(!s->isEditMode());
    QCOMPARE(fileNodes("K1").value("Key_F").value("pos").toObject().value("x").toDouble(), 0.3);
}

// Both sides grow by the factor 1.6, from 1200x540 to 1920x864. Moved, untouched and unkeyed items
// must keep their relative places and their states.
void TestKeyEditor::resizeKeepsUnsavedEdits()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5) + "," + click("Key_G", 0.5, 0.5) + "," + kWheel));
    QVERIFY(s);
    drag(capOf(s, Qt::Key_F), QPoint(120, 0)); // to 0.2
    drag(s->steerWheels().first(), QPoint(120, 0));
    // The point is 0.75 and 0.25 of the surface, which is (1440, 216) after the resize.
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(900, 135));
    QPointer<KeyFrame> unkeyed = s->keyFrames().last();
    const QPoint wheelAt = s->steerWheels().first()->getAnchor();
    // The phone turned or the window went full screen while editing.
    s->resize(1920, 864);
    QVERIFY(unkeyed);
    QCOMPARE(unkeyed->getAnchor(), QPoint(1440, 216));
    QCOMPARE(capOf(s, Qt::Key_F)->getAnchor(), QPoint(384, 432));
    // The state must survive along with the place: F still needs saving and G does not. F is at
    // 0.2 x 1920 = 384.
    QCOMPARE(capOf(s, Qt::Key_F)->getState(), BaseKeyFrame::KFS_MOVED);
    QCOMPARE(capOf(s, Qt::Key_G)->getAnchor(), QPoint(960, 432));
    QCOMPARE(capOf(s, Qt::Key_G)->getState(), BaseKeyFrame::KFS_SYNCED);
    SteerWheel* wheel = s->steerWheels().first();
    QCOMPARE(wheel->size(), QSize(215, 215)); // 1920 x 0.1 + 23
    QCOMPARE(wheel->getState(), BaseKeyFrame::KFS_MOVED);
    // Wheel positions are whole pixels, so scaling by 1.6 may be off by one.
    QVERIFY(qAbs(wheel->getAnchor().x() - wheelAt.x() * 1.6) <= 1);
    QVERIFY(s->isModified());
    // A cap without a key would be dropped on leaving edit mode, so it gets K before the save.
    key(unkeyed, Qt::Key_K);
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    const QMap<QString, QJsonObject> nodes = fileNodes("K1");
    QCOMPARE(nodes.value("Key_F").value("pos").toObject().value("x").toDouble(), 0.2);
    QCOMPARE(nodes.value("Key_K").value("pos").toObject().value("x").toDouble(), 0.75);
    QVERIFY(qAbs(nodes.value("wheel").value("centerPos").toObject().value("x").toDouble() - wheelAt.x() / 1200.0) < 1.0 / 1200);
    // The wheel was moved but not rescaled by hand, so its offset must stay exactly 0.1 and not be
    // worked out again from rounded pixels.
    QCOMPARE(nodes.value("wheel").value("leftOffset").toDouble(), 0.1);
}

// Save under another name moves the map: the old file goes and the selection follows. Save as
// leaves the old file in place.
void TestKeyEditor::renameAndSaveAs()
{
    VFrameLayout* s = surfaceFor(mapJson(click("Key_F", 0.1, 0.5)));
    QVERIFY(s);
    s->keyMapTool()->nameEdit()->setText("Renamed");
    QTest::mouseClick(s->keyMapTool()->saveButton(), Qt::LeftButton);
    QVERIFY(!s->isEditMode());
    QVERIFY(!QFileInfo::exists(userFolder(kPkg) + "K1"));
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Renamed"));
    QCOMPARE(m_map->getKeyMapName(), QString("Renamed"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Renamed"));

    // Save as keeps the old file and takes the new name; at five maps the
    // button goes grey.
    for (const char* name : {"A", "B", "C"})
        QVERIFY(writeMap(kPkg, name, mapJson("")));
    // Renamed, A, B and C make four maps, so Save as is still open; Copy becomes the fifth and
    // closes it.
    s->toEditMode();
    QVERIFY(s->keyMapTool()->saveAsButton()->isEnabled());
    s->keyMapTool()->nameEdit()->setText("Copy");
    QTest::mouseClick(s->keyMapTool()->saveAsButton(), Qt::LeftButton);
    QVERIFY(!s->isEditMode());
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Renamed"));
    QVERIFY(QFileInfo::exists(userFolder(kPkg) + "Copy"));
    QCOMPARE(m_map->getKeyMapName(), QString("Copy"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Copy"));
    QVERIFY(!s->keyMapTool()->saveAsButton()->isEnabled());
}

// Runs the whole chain with a real controller: Delete in the tool panel removes file and
// selection, then asks through the device link for a reset, which swaps the converter.
void TestKeyEditor::deleteReturnsToPlainInput()
{
    SessionRig rig;
    QVERIFY(rig.start());
    // From here on the link's resetKeyMap reaches this controller; otherwise it would only count.
    m_rig = &rig;
    GamekeyContainerWidget overlay;
    overlay.resize(1200, 540);
    overlay.show();
    rig.controller()->setKeyContainer(&overlay);
    QVERIFY(writeMap(kPkg, "K1", mapJson(click("Key_F", 0.5, 0.5))));
    m_store->setSelectedName(kPkg, "K1");
    rig.controller()->loadKeyMap(kPkg, "K1", nullptr, true, asDevice(&m_session), false, false);
    QPointer<VFrameLayout> surface = overlay.frameLayout();
    QVERIFY(surface && surface->isEditMode());
    // Watched through a QPointer, as the test waits for this converter to be deleted.
    QPointer<DeivceInputConvertBase> game = rig.controller()->getConverter();
    QVERIFY(qobject_cast<DeviceInputConvertGame*>(game));
    QTest::mouseClick(surface->keyMapTool()->deleteButton(), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(userFolder(kPkg) + "K1"));
    QVERIFY(!m_store->contains(kPkg));
    // Once the click is done the session is back on plain input, and the
    // editor went with the map.
    QTRY_VERIFY(!game);
    QCOMPARE(m_resets, 1);
    QVERIFY(qobject_cast<DeviceInputConvertNormal*>(rig.controller()->getConverter()));
    // A cast to the plain type also succeeds for types derived from it, so the game converter is
    // ruled out separately.
    QVERIFY(!qobject_cast<DeviceInputConvertGame*>(rig.controller()->getConverter()));
    QTRY_VERIFY(!surface);
    QVERIFY(!overlay.frameLayout());
    // The rig ends with this function, while the link's callback lives on for the whole run.
    m_rig = nullptr;
}

// The overlay starts as a window of its own and becomes a child of the video window in
// setVideoForm(), which then also owns it.
void TestKeyEditor::overlayPlacementAndPaint()
{
    FakeVideoWindow window(false);
    window.setGeometry(100, 100, 800, 450);
    GamekeyContainerWidget* overlay = new GamekeyContainerWidget(nullptr);
    QPointer<GamekeyContainerWidget> guard(overlay);
    QVERIFY(overlay->isWindow());
    QVERIFY(overlay->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(overlay->hasMouseTracking());
    QVERIFY(overlay->acceptDrops());
    // Nothing drawn is fully transparent: the overlay takes every click.
    const QImage bare = overlay->grab(QRect(0, 0, 64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bare.height(); ++y)
        for (int x = 0; x < bare.width(); ++x)
            QCOMPARE(qAlpha(bare.pixel(x, y)), 1);
    window.setOverlay(overlay);
    overlay->setVideoForm(&window);
    // Inside the video window, over it exactly.
    QCOMPARE(overlay->parentWidget(), static_cast<QWidget*>(&window));
    QVERIFY(!overlay->isWindow());
    window.show();
    overlay->show();
    window.setPicture(QRect(10, 0, 780, 450), QSize(1560, 900), Qt::blue);
    // The overlay covers the whole window, with the strips beside the picture.
    QCOMPARE(overlay->geometry(), QRect(0, 0, 800, 450));
    QVERIFY(writeMap(kPkg, "K1", mapJson(click("Key_F", 0.5, 0.5))));
    m_map->init(kPkg, "K1", nullptr, false);
    overlay->showFrameLayout(m_map.get());
    // The key surface covers the picture only, 10 pixels in from the left.
    QCOMPARE(overlay->frameLayout()->geometry(), QRect(10, 0, 780, 450));
    // The first rectangle is in screen coordinates and has to be turned back into the parent's;
    // the second is already relative to the window.
    overlay->setGeometryRect(QRect(window.mapToGlobal(QPoint(0, 0)), QSize(800, 450)), QRect(0, 20, 800, 410));
    QCOMPARE(overlay->geometry(), QRect(0, 0, 800, 450));
    QCOMPARE(overlay->frameLayout()->geometry(), QRect(0, 20, 800, 410));
    overlay->hideFrameLayout();
    QVERIFY(!overlay->frameLayout());
    // Hiding the surface must not take the overlay with it.
    QVERIFY(guard);
}

// No controller is set, so the window only logs what it gets. The log is compared as text with the
// expected order of events.
void TestKeyEditor::overlayForwardsOnceUnchanged()
{
    // Held by pointer so that the test can destroy the window before the overlay checks at the
    // end.
    auto window = std::make_unique<FakeVideoWindow>(false);
    window->setGeometry(100, 100, 800, 450);
    auto* overlay = new GamekeyContainerWidget(nullptr);
    QPointer<GamekeyContainerWidget> guard(overlay);
    window->setOverlay(overlay);
    overlay->setVideoForm(window.get());
    window->show();
    overlay->show();
    window->setPicture(QRect(10, 0, 780, 450), QSize(1560, 900), Qt::blue);
    Counter counter;
    // Counts events Qt delivers to the window itself. An event the overlay leaves unaccepted would
    // travel up to its parent and be handled twice.
    window->installEventFilter(&counter);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseDClick(overlay, Qt::RightButton, Qt::NoModifier, QPoint(31, 41));
    QTest::keyClick(overlay, Qt::Key_F);
    QWheelEvent wheel(QPointF(50, 60), QPointF(150, 160), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay, &wheel);
    QInputMethodEvent typed;
    typed.setCommitString("hello");
    QApplication::sendEvent(overlay, &typed);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(overlay, &out);
    QStringList seen;
    for (const Forwarded& f : window->forwarded)
        seen << QString("%1 %2,%3 %4 %5 %6").arg(int(f.type)).arg(f.pos.x()).arg(f.pos.y()).arg(int(f.button)).arg(f.key).arg(f.text);
    // The fields are type, position, button, key and text. The double click is a single entry, and
    // the key release has no text because the window does not log it.
    const QStringList expected{
        QString("%1 30,40 1 0 ").arg(int(QEvent::MouseButtonPress)),
        QString("%1 30,40 1 0 ").arg(int(QEvent::MouseButtonRelease)),
        QString("%1 31,41 2 0 ").arg(int(QEvent::MouseButtonDblClick)),
        QString("%1 0,0 0 %2 f").arg(int(QEvent::KeyPress)).arg(int(Qt::Key_F)),
        QString("%1 0,0 0 %2 ").arg(int(QEvent::KeyRelease)).arg(int(Qt::Key_F)),
        QString("%1 50,60 0 0 ").arg(int(QEvent::Wheel)),
        QString("%1 0,0 0 0 hello").arg(int(QEvent::InputMethod)),
        QString("%1 0,0 0 0 ").arg(int(QEvent::FocusOut)),
    };
    QCOMPARE(seen, expected);
    // Handed on once: none of it also travelled up to the window itself.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::KeyPress, QEvent::KeyRelease, QEvent::Wheel, QEvent::InputMethod})
        QCOMPARE(counter.seen.value(t), 0);
    // Without a video window (or with a widget that is none) nothing goes
    // anywhere and nothing fails.
    window.reset();
    QVERIFY(!guard); // it lay inside the window
    GamekeyContainerWidget lone;
    QWidget notAVideoWindow;
    lone.setVideoForm(&notAVideoWindow);
    // A widget that is no video window is not taken as a parent, so the overlay stays a window of
    // its own.
    QVERIFY(lone.isWindow());
    lone.show();
    QTest::mouseClick(&lone, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::keyClick(&lone, Qt::Key_F);
}

void TestKeyEditor::overlayKeepsOneSurface()
{
    GamekeyContainerWidget overlay;
    overlay.resize(1200, 540);
    overlay.show();
    QVERIFY(writeMap(kPkg, "K1", mapJson(click("Key_F", 0.5, 0.5))));
    QVERIFY(writeMap(kPkg, "K2", mapJson(click("Key_G", 0.5, 0.5) + "," + click("Key_H", 0.2, 0.2))));
    // Declared after the overlay, so they are destroyed before it; by then
    // showFrameLayout(nullptr) has dropped the surface that used them.
    KeyMap first, second;
    first.init(kPkg, "K1", nullptr, false);
    second.init(kPkg, "K2", nullptr, false);
    overlay.showFrameLayout(&first);
    // The setting's key opacity until the session sets one.
    QCOMPARE(overlay.frameLayout()->opacity(), 0.8f);
    overlay.toEditMode();
    QVERIFY(overlay.isEditMode());
    overlay.showFrameLayout(&second);
    // The replaced surface may only be marked for deletion. Without this it could still be among
    // the children counted next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(overlay.findChildren<VFrameLayout*>().size(), 1);
    // The overlay shows the second map with its two caps, so the surface was really replaced.
    QCOMPARE(overlay.shownKeyMap(), &second);
    QCOMPARE(overlay.frameLayout()->keyFrames().size(), 2);
    overlay.setFrameLayoutOpacity(0.5f);
    QCOMPARE(overlay.frameLayout()->opacity(), 0.5f);
    overlay.showFrameLayout(nullptr);
    QVERIFY(!overlay.frameLayout());
    // Edit mode belongs to the surface and ends with it.
    QVERIFY(!overlay.isEditMode());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(overlay.findChildren<VFrameLayout*>().size(), 0);
    // Without a surface the mode calls do nothing.
    overlay.toEditMode();
    overlay.toNormalMode();
    overlay.setFrameLayoutOpacity(0.2f);
    overlay.hideFrameLayout();
    QVERIFY(!overlay.isEditMode());
    // An opacity set while there is no surface is kept all the same.
    QCOMPARE(overlay.frameLayoutOpacity(), 0.2f);
}

// Creates the QApplication and runs the private slots in the order they are declared. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKeyEditor)
#include "tst_keyeditor.moc"
