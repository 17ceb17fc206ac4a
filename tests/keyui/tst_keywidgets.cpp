// The key-map editor's items on their own, each on a plain 1200 x 540
// parent with a key map of the test's: the key cap's drag, key capture
// (whitelist notice, Tab, mouse buttons, refusals), close button and slot
// bookkeeping; the cap's label sizes; the panel toggle; the steering wheel's
// size, layout and scale steps; the mouse-look badge; and the tool panel's
// name field, Save, Save as, close questions, toggles and size.
#include "KeyCheckbox.h"
#include "KeyFrame.h"
#include "KeyLabel.h"
#include "KeyMap.h"
#include "KeyMapFile.h"
#include "KeyMapTool.h"
#include "KeyUiTestSupport.h"
#include "MouseMoveFrame.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "VCloseButton.h"
#include "VFrameLayout.h"
#include "VPushButton.h"
#include "VScaleButton.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace KeyUiTest;

namespace {
// Names both the user folder and the preset folder of the tests, so loadMap(), presetFolder() and
// userFiles() all work on the same game's maps.
const QString kPkg = QStringLiteral("com.example.game");

// Pastes both parts in as raw text. `extra` stands before "keyMapNodes", so a non-empty one has to
// end in its own comma, as in "default":true, with the comma included. Empty `nodes` give a valid
// map with an empty node list.
QByteArray mapJson(const QByteArray& nodes, const QByteArray& extra = QByteArray())
{
    return "{\"switchKey\":\"Key_QuoteLeft\"," + extra + "\"keyMapNodes\":[" + nodes + "]}";
}

// One key with three positions, for the slot tests. On the 1200 x 540 surface slot 1 (0.2, 0.2)
// lies at (240, 108) and slot 2 (0.3, 0.3) at (360, 162); the caps built for these slots are given
// those anchors.
const QByteArray kClickF3 = R"({"key":"Key_F","pos":{"x":0.1,"y":0.1},"posArray":[{"x":0.1,"y":0.1},{"x":0.2,"y":0.2},{"x":0.3,"y":0.3}],"switchMap":false,"type":"KMT_CLICK"})";
// A click node with switchMap set; its position (0.9, 0.1) is (1080, 54) on the 1200 x 540
// surface.
const QByteArray kBagM = R"({"key":"Key_M","pos":{"x":0.9,"y":0.1},"posArray":[{"x":0.9,"y":0.1}],"switchMap":true,"type":"KMT_CLICK"})";
// A drag node has a start and an end instead of a posArray. The start (0.2, 0.5) is (240, 270) on
// the surface, which is where its cap is placed.
const QByteArray kDragE = R"({"key":"Key_E","startPos":{"x":0.2,"y":0.5},"endPos":{"x":0.8,"y":0.5},"type":"KMT_DRAG"})";
// The left and right offsets of 0.1 match the offset steerWheel() passes to the widget. The centre
// is used there on a 1280 wide surface: 0.16 * 1280 = 204.8, cut to 204, and 0.75 * 540 = 405.
const QByteArray kWheel = R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Key_A","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37})";
// A mouse button as the key of an ordinary click node; toolToggles() expects the panel to show its
// left-button box checked for it.
const QByteArray kLeft = R"({"key":"LeftButton","pos":{"x":0.5,"y":0.5},"posArray":[{"x":0.5,"y":0.5}],"switchMap":false,"type":"KMT_CLICK"})";

// Delivers one mouse event straight to `w`, synchronously and without a real pointer. Callers give
// global positions because the widget may move between two events of the same drag.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint global)
{
    // The local position is worked out anew for each event, from where the widget is at that
    // moment; a cap that followed the last step thus gets a local position that fits its new
    // place.
    QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A left-button drag by `delta` in `steps` steps, as the user would.
void drag(QWidget* w, QPoint delta, Qt::MouseButton button = Qt::LeftButton, int steps = 4)
{
    // Taken once, before the press: the steps are measured from this fixed global point and not
    // from the widget, which moves along.
    const QPoint start = w->mapToGlobal(QPoint(5, 5));
    mouse(w, QEvent::MouseButtonPress, button, button, start);
    // With a delta of (100, 0) and four steps the moves lie at 25, 50, 75 and 100, so the last one
    // reaches the full delta. A move names no button of its own; the held one is passed in
    // `buttons`.
    for (int i = 1; i <= steps; ++i)
        mouse(w, QEvent::MouseMove, Qt::NoButton, button, start + delta * i / steps);
    // By the time of a release the button is no longer held, hence NoButton for the held ones, as
    // Qt reports it.
    mouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, start + delta);
}

// Sends press and release directly to `w`, whether or not it has the focus. Tab still passes
// through the widget's event(), where a plain QWidget would use it to move the focus.
void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Lists every regular file of the user folder by name, so a ".bak" copy is counted here although
// the panel does not count it as a map.
QStringList userFiles()
{
    return QDir(userFolder(kPkg)).entryList(QDir::Files, QDir::Name);
}
} // namespace

// Each test and each data row starts from a fresh surface, model and prompt recorder made by
// init(). Items created with new belong to m_surface; those on the stack go at the end of their
// scope, before cleanup() deletes the surface.
class TestKeyWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void capDrag();
    void keyCapture_data();
    void keyCapture();
    void keyCaptureInNormalMode();
    void refusedKeyChangesNothing();
    void closeButton();
    void newKeyTakesTheModelsSlot();
    void reKeyedNodeKeepsItsSettings();
    void labelSizes();
    void panelToggle();
    void steerWheel();
    void mouseMoveBadge();
    void toolNameField();
    void toolSave_data();
    void toolSave();
    void toolSaveAsLimit();
    void toolClose_data();
    void toolClose();
    void toolToggles();
    void toolSizeAndEnabledStates();
    void translations();

private:
    void loadMap(const QByteArray& json, const QString& name = QStringLiteral("K1"));

    // Ends in a slash so that a map's name can be appended directly.
    QString presetFolder() const { return m_presets.path() + "/1080_2340/" + kPkg + "/"; }

    // Lives as long as the test object because the preset root points to it for the whole run;
    // init() empties it between tests instead of replacing it.
    QTemporaryDir m_presets;
    // Parent, and so owner, of the items the tests create with new.
    std::unique_ptr<QWidget> m_surface;
    // The items get a raw pointer to this model, so it has to outlive them; see the order in
    // cleanup().
    std::unique_ptr<KeyMap> m_map;
    // Records the notices and questions in `asked` and supplies the reply from `answer`. Entries
    // starting with "1:" are notices in these tests, those with "0:" questions whose reply decides
    // what happens.
    std::unique_ptr<Prompts> m_prompts;
};

void TestKeyWidgets::initTestCase()
{
    // The name is part of AppDataLocation, so it must be set before that path is used: init()
    // deletes the "keymap" folder below it.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    // The preset root is taken once per run.
    QVERIFY(m_presets.isValid());
    // Has to come before anything reads the preset root; a later change would have no effect in
    // this run.
    qputenv("QVX_KEYMAP_PATH", m_presets.path().toUtf8());
}

// Runs before every test function and every data row. The folders are emptied first, so that no
// map file of an earlier test counts as a duplicate name or toward the limit of maps.
void TestKeyWidgets::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap").removeRecursively();
    // Removes the temporary directory itself as well; the mkpath() below creates it again under
    // the same path, which the environment variable still names.
    QDir(m_presets.path()).removeRecursively();
    QVERIFY(QDir().mkpath(presetFolder()));
    // The settings are a singleton and keep their values from test to test, so they are put back
    // here each time.
    SettingConfig::getInstance()->isMiddleButtonUsed = false;
    SettingConfig::getInstance()->setMouseControlNeverAsk(true);
    m_prompts = std::make_unique<Prompts>();
    m_surface = std::make_unique<QWidget>();
    // All fractions in the tests are worked out for this size, for example x = 300 as 0.25 and y =
    // 270 as 0.5. Tests that need another width resize the surface themselves.
    m_surface->resize(1200, 540);
    m_surface->show();
    m_surface->activateWindow();
    // The focus checks need an active window: hasFocus() is false in an inactive one.
    QVERIFY(QTest::qWaitForWindowActive(m_surface.get()));
    m_map = std::make_unique<KeyMap>();
}

// The surface goes first and takes its child items with it while the model they point to still
// exists. Qt Test calls this after a failed test too.
void TestKeyWidgets::cleanup()
{
    m_surface.reset();
    m_map.reset();
    m_prompts.reset();
}

void TestKeyWidgets::loadMap(const QByteArray& json, const QString& name)
{
    // A failing QVERIFY returns from this helper only; the calling test is marked failed but runs
    // on.
    QVERIFY(writeMap(kPkg, name, json));
    m_map->init(kPkg, name, nullptr, false);
}

void TestKeyWidgets::capDrag()
{
    // The given point is the centre of the cap: with a size of 52 its top-left corner lies 26 up
    // and left, at (574, 244).
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_G, 0, QPoint(600, 270), BaseKeyFrame::KFS_SYNCED, false);
    cap->show();
    QCOMPARE(cap->size(), QSize(52, 52));
    QCOMPARE(cap->pos(), QPoint(574, 244));
    // Right and middle buttons never drag.
    drag(cap, QPoint(100, 0), Qt::RightButton);
    // The position is compared after both drags; the state must stay KFS_SYNCED as well, since a
    // cap marked moved would count as changed.
    drag(cap, QPoint(100, 0), Qt::MiddleButton);
    QCOMPARE(cap->pos(), QPoint(574, 244));
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_SYNCED);
    // A move without a press changes nothing.
    mouse(cap, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, cap->mapToGlobal(QPoint(50, 50)));
    QCOMPARE(cap->pos(), QPoint(574, 244));
    // Far beyond the lower right corner: the centre is held at (1200, 540), so the cap's corner
    // stops at 1200 - 26 = 1174 and 540 - 26 = 514.
    drag(cap, QPoint(5000, 5000));
    QCOMPARE(cap->pos(), QPoint(1174, 514));
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_MOVED);
    // The other limit: the centre stops at (0, 0), leaving the cap's corner at -26 with three
    // quarters of the cap outside the surface.
    drag(cap, QPoint(-9000, -9000));
    QCOMPARE(cap->pos(), QPoint(-26, -26));
    QCOMPARE(cap->getAnchor(), QPoint(0, 0));

    // The first step marks the cap moved even when the edge holds it.
    auto* edge = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_H, 0, QPoint(1200, 540), BaseKeyFrame::KFS_SYNCED, false);
    edge->show();
    // One single step of 50 from a cap already in the corner. The position cannot change, so only
    // the state tells that a drag took place.
    drag(edge, QPoint(50, 50), Qt::LeftButton, 1);
    QCOMPARE(edge->pos(), QPoint(1174, 514));
    QCOMPARE(edge->getState(), BaseKeyFrame::KFS_MOVED);

    // In normal mode nothing moves.
    cap->toNormalMode();
    // The cap sits in the upper left corner and is pulled inward, where it has room, so it is the
    // mode that holds it and not the edge.
    drag(cap, QPoint(300, 300));
    QCOMPARE(cap->pos(), QPoint(-26, -26));
    QCOMPARE(cap->focusPolicy(), Qt::NoFocus);
}

// Rows that bind expect KFS_SYNCED and the key's label; refused ones keep the "?" and KFS_ADDED of
// a cap that has no key yet.
void TestKeyWidgets::keyCapture_data()
{
    QTest::addColumn<int>("input");       // a key, or a mouse button released on the cap
    QTest::addColumn<bool>("isButton");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("asked");
    // The form in which the recorder notes it: "1:" and the text of the notice.
    const QString notWhitelisted = "1:Unable to add, the character does not meet the add criteria";
    QTest::newRow("G") << int(Qt::Key_G) << false << "G" << int(BaseKeyFrame::KFS_SYNCED) << QString();
    QTest::newRow("Tab binds") << int(Qt::Key_Tab) << false << "Tab" << int(BaseKeyFrame::KFS_SYNCED) << QString();
    QTest::newRow("arrow") << int(Qt::Key_Up) << false << QString(QChar(0x2191)) << int(BaseKeyFrame::KFS_SYNCED) << QString();
    QTest::newRow("slash") << int(Qt::Key_Slash) << false << "?" << int(BaseKeyFrame::KFS_ADDED) << notWhitelisted;
    QTest::newRow("grave accent") << int(Qt::Key_QuoteLeft) << false << "?" << int(BaseKeyFrame::KFS_ADDED) << notWhitelisted;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << false << "?" << int(BaseKeyFrame::KFS_ADDED) << notWhitelisted;
    // Qt reports a shifted symbol under a key code of its own, here Key_Exclam and not Key_1, so
    // it is looked up, and refused, as a separate key.
    QTest::newRow("shifted symbol") << int(Qt::Key_Exclam) << false << "?" << int(BaseKeyFrame::KFS_ADDED) << notWhitelisted;
    QTest::newRow("back button") << int(Qt::BackButton) << true << "Mb" << int(BaseKeyFrame::KFS_SYNCED) << QString();
    // The model refuses the middle button (the switch key): a log line only.
    QTest::newRow("middle button") << int(Qt::MiddleButton) << true << "?" << int(BaseKeyFrame::KFS_ADDED) << QString();
    QTest::newRow("right button does nothing") << int(Qt::RightButton) << true << "?" << int(BaseKeyFrame::KFS_ADDED) << QString();
}

void TestKeyWidgets::keyCapture()
{
    QFETCH(int, input);
    QFETCH(bool, isButton);
    QFETCH(QString, label);
    QFETCH(int, state);
    QFETCH(QString, asked);
    // Key_unknown with KFS_ADDED is the state of a cap without a key, shown as "?". The anchor
    // (300, 200) is what the model must later hold as (300 / 1200, 200 / 540).
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_unknown, 0, QPoint(300, 200), BaseKeyFrame::KFS_ADDED, false);
    cap->show();
    cap->setFocus();
    QCOMPARE(cap->labelText(), QString("?"));
    if (isButton) {
        const auto b = static_cast<Qt::MouseButton>(input);
        // Press and release go to the same point, so this is a click in place and not a drag,
        // which would mark the cap moved.
        mouse(cap, QEvent::MouseButtonPress, b, b, cap->mapToGlobal(QPoint(20, 20)));
        mouse(cap, QEvent::MouseButtonRelease, b, Qt::NoButton, cap->mapToGlobal(QPoint(20, 20)));
    } else {
        key(cap, input);
    }
    QCOMPARE(cap->labelText(), label);
    QCOMPARE(int(cap->getState()), state);
    // An empty `asked` means that no prompt at all may appear; otherwise exactly the one given,
    // once.
    QCOMPARE(m_prompts->asked, asked.isEmpty() ? QStringList() : QStringList{asked});
    if (state == BaseKeyFrame::KFS_SYNCED) {
        // Keyboard keys and mouse buttons share one integer key in cap and model, so the same
        // checks serve both kinds of row.
        QCOMPARE(cap->getKey(), input);
        QCOMPARE(m_map->getKeyMapNodeByKey(input)->type, KeyMap::KMT_CLICK);
        QCOMPARE(m_map->getKeyMapNodeByKey(input)->keyNode.pos, QPointF(0.25, 200.0 / 540));
    }
    // Tab never takes the focus away from the cap.
    QVERIFY(cap->hasFocus() || !QApplication::focusWidget());
    // Its own key again: nothing is asked, nothing changes.
    m_prompts->clear();
    // Repeated for keyboard keys only. A second press of G on the cap that holds G must not be
    // taken for joining an existing node: posCount stays 1.
    if (!isButton && state == BaseKeyFrame::KFS_SYNCED) {
        key(cap, input);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(m_map->getKeyMapNodeByKey(input)->keyNode.posCount, 1);
    }
}

void TestKeyWidgets::keyCaptureInNormalMode()
{
    // The cap gets G directly, without a node in the model. The model therefore starts empty, and
    // its still being empty at the end shows that none of the three inputs reached it.
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_G, 0, QPoint(300, 200), BaseKeyFrame::KFS_SYNCED, false);
    cap->show();
    cap->toNormalMode();
    QVERIFY(cap->closeButton()->isHidden());
    key(cap, Qt::Key_H);
    key(cap, Qt::Key_Tab);
    // The release alone is sent, as a button is bound on its release.
    mouse(cap, QEvent::MouseButtonRelease, Qt::BackButton, Qt::NoButton, cap->mapToGlobal(QPoint(20, 20)));
    QCOMPARE(cap->getKey(), int(Qt::Key_G));
    QVERIFY(m_map->getKeyMapNodes()->isEmpty());
    cap->toEditMode();
    QVERIFY(!cap->closeButton()->isHidden());
}

void TestKeyWidgets::refusedKeyChangesNothing()
{
    loadMap(mapJson(kClickF3));
    // F's caps: slot 1 of three. Give it G, but decline the "same key"
    // question for G's existing node: nothing changes.
    QVERIFY(m_map->addClickNode(Qt::Key_G, 0.7, 0.7, false).code == KeyMap::Result::SUCCESS_NEW_KEY);
    // Slot 1 of F lies at (0.2, 0.2), which is (240, 108) on the surface; key and index together
    // tell the cap which position of the model is its own.
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_F, 1, QPoint(240, 108), BaseKeyFrame::KFS_SYNCED, false);
    cap->show();
    // Moved first, so that there is an unsaved change to lose: the refused key must leave
    // KFS_MOVED in place and not set the cap back to KFS_SYNCED.
    drag(cap, QPoint(30, 0));
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_MOVED);
    // 0 declines the question. It has to be set before the key is sent, because the prompt is
    // answered while key() is still running.
    m_prompts->answer = 0;
    key(cap, Qt::Key_G);
    QCOMPARE(m_prompts->asked, QStringList{"0:Do you want to add the same key?"});
    QCOMPARE(cap->getKey(), int(Qt::Key_F));
    QCOMPARE(cap->getIndex(), 1);
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_MOVED);
    QCOMPARE(cap->labelText(), QString("F"));
    // Three positions for F and one for G: the model neither gave up F's slot nor added one to G.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_F)->keyNode.posCount, 3);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_G)->keyNode.posCount, 1);
}

void TestKeyWidgets::closeButton()
{
    loadMap(mapJson(kClickF3));
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_F, 1, QPoint(240, 108), BaseKeyFrame::KFS_SYNCED, false);
    cap->show();
    // The focus is what selects the label; the check after the click needs that starting state.
    cap->setFocus();
    QVERIFY(cap->label()->isSelected());
    QSignalSpy closed(cap, &KeyFrame::closeBnClicked);
    // The cap deletes itself some time after the click, so the test needs a pointer that turns
    // null with it.
    QPointer<KeyFrame> guard(cap);
    QTest::mouseClick(cap->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    // Exactly that slot left the model; the others stay.
    const KeyMap::KeyMapNode* f = m_map->getKeyMapNodeByKey(Qt::Key_F);
    QCOMPARE(f->keyNode.posCount, 2);
    // The freed slot is set to (0, 0) and the later ones do not move up: slot 2 keeps (0.3, 0.3),
    // so the index held by that position's cap stays right.
    QCOMPARE(f->keyNode.posArray[1].pos, QPointF(0, 0));
    QCOMPARE(f->keyNode.posArray[2].pos, QPointF(0.3, 0.3));
    QCOMPARE(cap->getState(), BaseKeyFrame::KFS_REMOVED);
    // The focus leaving as it closes does not unselect it.
    QVERIFY(cap->label()->isSelected());
    // The deletion waits for the event loop, which this macro runs. Until then the cap could still
    // be read, as the lines above do.
    QTRY_VERIFY(!guard);
}

void TestKeyWidgets::newKeyTakesTheModelsSlot()
{
    loadMap(mapJson(kClickF3));
    // The cap of F's third slot gets a key no node has yet: the model keeps
    // that position in the new node's first slot, and the cap goes with it.
    auto* cap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_F, 2, QPoint(360, 162), BaseKeyFrame::KFS_SYNCED, false);
    cap->show();
    // J has no node yet, so nothing is joined: F's third position moves over into a new node.
    key(cap, Qt::Key_J);
    QCOMPARE(cap->getKey(), int(Qt::Key_J));
    // The index has to change from 2 to 0 along with the key. With the old index a later write or
    // close would address a slot that J does not use.
    QCOMPARE(cap->getIndex(), 0);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_F)->keyNode.posCount, 2);
    // Moved and saved: the write lands in J's slot 0, and a close then
    // removes J's node, nothing of F.
    drag(cap, QPoint(120, 0));
    // Does by hand what saving does with a moved cap: the anchor goes back into fractions of the
    // surface. The cap went from x = 360 to 480, so 480 / 1200 = 0.4 is stored.
    m_map->updateClickPos(cap->getKey(), cap->getAnchor().x() / 1200.0, cap->getAnchor().y() / 540.0, cap->getIndex());
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_J)->keyNode.posArray[0].pos.x(), cap->getAnchor().x() / 1200.0);
    QTest::mouseClick(cap->closeButton(), Qt::LeftButton);
    // J had one position, so closing its cap removes the whole node. For a key without a node the
    // lookup returns one of type KMT_INVALID, not a null pointer.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_J)->type, KeyMap::KMT_INVALID);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_F)->keyNode.posCount, 2);

    // Joining an existing node: the slot the model used.
    auto* other = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_unknown, 0, QPoint(900, 400), BaseKeyFrame::KFS_ADDED, false);
    other->show();
    // F has two positions left, in slots 0 and 1. No answer is set here, unlike in
    // refusedKeyChangesNothing(), so the recorder's default has to let the join go ahead.
    key(other, Qt::Key_F);
    // The cap came with index 0; it must take over slot 2, the one the model filled, or it would
    // later overwrite F's first position.
    QCOMPARE(other->getIndex(), 2);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_F)->keyNode.posArray[2].pos, QPointF(0.75, 400.0 / 540));
}

void TestKeyWidgets::reKeyedNodeKeepsItsSettings()
{
    loadMap(mapJson(kBagM + "," + kDragE));
    // A Map Backpack key given another key stays a Map Backpack key.
    auto* bag = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_M, 0, QPoint(1080, 54), BaseKeyFrame::KFS_SYNCED, true);
    bag->show();
    // B is unbound, so the node moves to it as a whole; a freshly made click node would lose
    // switchMap.
    key(bag, Qt::Key_B);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_B)->switchMap, true);
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_M)->type, KeyMap::KMT_INVALID);
    // A drag stays a drag, from and to the same places, under its new key.
    auto* dragCap = new KeyFrame(m_surface.get(), m_map.get(), Qt::Key_E, 0, QPoint(240, 270), BaseKeyFrame::KFS_SYNCED, false);
    dragCap->show();
    key(dragCap, Qt::Key_R);
    const KeyMap::KeyMapNode* r = m_map->getKeyMapNodeByKey(Qt::Key_R);
    QCOMPARE(r->type, KeyMap::KMT_DRAG);
    QCOMPARE(r->keyNode.pos, QPointF(0.2, 0.5));
    QCOMPARE(r->keyNode.endPos, QPointF(0.8, 0.5));
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_E)->type, KeyMap::KMT_INVALID);
    // Two nodes, now under B and R: the old keys M and E leave no entry behind.
    QCOMPARE(m_map->getKeyMapNodes()->size(), 2);
    // Onto a bound key it is refused and stays as it was.
    key(dragCap, Qt::Key_B);
    // Unlike a click node, a drag cannot join another key's node as one more position, so a bound
    // key leaves the cap and its node unchanged.
    QCOMPARE(dragCap->getKey(), int(Qt::Key_R));
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_R)->type, KeyMap::KMT_DRAG);
    // Its moved cap moves where the drag starts.
    m_map->updateClickPos(Qt::Key_R, 0.3, 0.4, 0);
    // The write through updateClickPos() changes the start only; the end keeps (0.8, 0.5), so
    // moving the cap also changes the length and direction of the drag.
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_R)->keyNode.pos, QPointF(0.3, 0.4));
    QCOMPARE(m_map->getKeyMapNodeByKey(Qt::Key_R)->keyNode.endPos, QPointF(0.8, 0.5));
}

void TestKeyWidgets::labelSizes()
{
    // The last argument picks the size: 0 gives the 46 pixel label, 1 the 30 pixel one. Three
    // letters still get the 18 point font, four drop to 12.
    KeyLabel tab(QStringLiteral("Tab"), m_surface.get(), 0);
    QCOMPARE(tab.size(), QSize(46, 46));
    QCOMPARE(tab.font().pointSize(), 18);
    KeyLabel ctrl(QStringLiteral("Ctrl"), m_surface.get(), 0);
    QCOMPARE(ctrl.size(), QSize(46, 46));
    QCOMPARE(ctrl.font().pointSize(), 12);
    KeyLabel space(QStringLiteral("Space"), m_surface.get(), 0);
    QCOMPARE(space.size(), QSize(46, 46));
    KeyLabel small(QStringLiteral("W"), m_surface.get(), 1);
    QCOMPARE(small.size(), QSize(30, 30));
    QCOMPARE(small.font().pointSize(), 18);
    // Six letters are too wide even at 12 points: the label then grows in width and keeps its
    // height of 46.
    KeyLabel longer(QStringLiteral("Longer"), m_surface.get(), 0);
    QVERIFY(longer.width() > 46);
    QCOMPARE(longer.height(), 46);
    QCOMPARE(longer.font().pointSize(), 12);
    // Every label of the table fits a 52 x 52 cap.
    for (const QString& text : KeyMap::keyNames()) {
        // key() looks the code up again from its label. The cap lives for one pass of the loop;
        // its destructor takes it off the surface's children before the next one is made.
        KeyFrame cap(m_surface.get(), m_map.get(), KeyMap::keyNames().key(text), 0, QPoint(100, 100),
                     BaseKeyFrame::KFS_SYNCED, false);
        QVERIFY2(cap.size() == QSize(52, 52), qPrintable(text));
    }
    // A key outside the table (only a file can bring one) has no label.
    KeyFrame odd(m_surface.get(), m_map.get(), Qt::Key_Insert, 0, QPoint(100, 100), BaseKeyFrame::KFS_SYNCED, false);
    // An empty label, not the "?" of a cap that is still waiting for its key.
    QCOMPARE(odd.labelText(), QString());
}

void TestKeyWidgets::panelToggle()
{
    KeyCheckbox box(m_surface.get());
    box.setGeometry(10, 10, 76, 28);
    box.setText(QStringLiteral("WASD move"));
    box.show();
    // The signal is counted throughout: it must come once per change of state, whether by click or
    // by setChecked(), and not when the state stays the same.
    QSignalSpy changed(&box, &KeyCheckbox::KcbStateChange);
    QTest::mouseClick(&box, Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QVERIFY(box.isChecked());
    // Released outside: no click, no toggle.
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // (300, 300) lies outside the 76 x 28 box, so the press is given up as on an ordinary button.
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(changed.size(), 1);
    QTest::mouseClick(&box, Qt::RightButton);
    QCOMPARE(changed.size(), 1);
    // Already checked by the first click, so there is nothing to announce; the setChecked(false)
    // that follows is a change and does signal.
    box.setChecked(true);
    QCOMPARE(changed.size(), 1);
    box.setChecked(false);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().toBool(), false);
    // Changes the state without the signal, for showing a state that is already in force without
    // setting off what a click would.
    box.setCheckedQuietly(true);
    QCOMPARE(changed.size(), 2);
    QVERIFY(box.isChecked());
}

void TestKeyWidgets::steerWheel()
{
    // At this width the offset gives whole pixels: 0.1 * 1280 = 128.
    m_surface->resize(1280, 540);
    loadMap(mapJson(kWheel));
    auto* wheel = new SteerWheel(m_surface.get(), m_map.get(), QPoint(204, 405), 0.1, BaseKeyFrame::KFS_SYNCED);
    wheel->show();
    // The offset's 128 pixels plus 23 make 151; getOffset() goes the other way, (151 - 23) / 1280
    // = 0.1.
    QCOMPARE(wheel->size(), QSize(151, 151));
    QCOMPARE(wheel->getOffset(), 0.1);
    // Children are placed from the wheel's size: an upper label of 30 is centred at (151 - 30) / 2
    // = 60, and the right one ends 6 pixels from the edge, 151 - 30 - 6 = 115.
    QCOMPARE(wheel->upLabel()->geometry(), QRect(60, 6, 30, 30));
    QCOMPARE(wheel->rightLabel()->geometry(), QRect(115, 60, 30, 30));
    QCOMPARE(wheel->closeButton()->geometry(), QRect(135, 0, 16, 16));
    QCOMPARE(wheel->scaleButton()->geometry(), QRect(136, 136, 15, 15));
    // The handle grows it toward the lower right; the top-left stays.
    const QPoint topLeft = wheel->pos();
    VScaleButton* handle = wheel->scaleButton();
    // The middle of the 15 x 15 handle, kept in global coordinates because the handle moves away
    // as the wheel grows.
    const QPoint grip = handle->mapToGlobal(QPoint(7, 7));
    mouse(handle, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grip);
    mouse(handle, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(500, 500));
    // A pull of 500 would lead far beyond the largest size, 256. The offset follows the size
    // reached, not the pull: (256 - 23) / 1280.
    QCOMPARE(wheel->size(), QSize(256, 256));
    QCOMPARE(wheel->pos(), topLeft);
    QCOMPARE(wheel->getState(), BaseKeyFrame::KFS_MOVED);
    QCOMPARE(wheel->getOffset(), 233.0 / 1280);
    QCOMPARE(wheel->downLabel()->geometry(), QRect(113, 220, 30, 30));
    // At the bound a step still marks it.
    wheel->setState(BaseKeyFrame::KFS_SYNCED);
    // 20 pixels further with the wheel already at its largest: the size stays, and KFS_MOVED can
    // come from this step alone since the state was just set back.
    mouse(handle, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(520, 520));
    QCOMPARE(wheel->size(), QSize(256, 256));
    QCOMPARE(wheel->getState(), BaseKeyFrame::KFS_MOVED);
    // Each move counts from the one before it, not from the press. Back at the grip the wheel
    // therefore loses 520 pixels from 256 and ends at its smallest size, 96, instead of returning
    // to 151.
    mouse(handle, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grip + QPoint(0, 0));
    QCOMPARE(wheel->size(), QSize(96, 96));
    mouse(handle, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grip);
    // Offsets outside the range are bounded at construction too: 0.01 would give about 36 pixels
    // and is raised to 96, 0.5 would give 663 and is cut to 256. The surface owns both wheels.
    for (auto* s : {new SteerWheel(m_surface.get(), m_map.get(), QPoint(300, 300), 0.01, BaseKeyFrame::KFS_ADDED),
                    new SteerWheel(m_surface.get(), m_map.get(), QPoint(300, 300), 0.5, BaseKeyFrame::KFS_ADDED)}) {
        s->show();
        QVERIFY(s->size() == QSize(96, 96) || s->size() == QSize(256, 256));
    }
    // Normal mode: only the circle and its letters.
    wheel->toNormalMode();
    QVERIFY(wheel->closeButton()->isHidden() && wheel->scaleButton()->isHidden());
    QVERIFY(wheel->isVisible());
    // Closing it removes the model's wheel.
    wheel->toEditMode();
    QSignalSpy closed(wheel, &SteerWheel::closeBnClicked);
    QTest::mouseClick(wheel->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    // The close button acts on the model itself; nothing here is connected to closeBnClicked.
    QVERIFY(!m_map->hasSteerWheel());
}

void TestKeyWidgets::mouseMoveBadge()
{
    // The model gets its mouse-look entry first, so that the close at the end has something to
    // remove.
    QVERIFY(m_map->addMouseMoveMap().code == KeyMap::Result::SUCCESS_NEW_KEY);
    auto* badge = new MouseMoveFrame(m_surface.get(), m_map.get(), QPoint(684, 140), BaseKeyFrame::KFS_SYNCED);
    badge->show();
    // The given point is the centre: 684 - 42 = 642 and 140 - 42 = 98 for a badge of 84.
    QCOMPARE(badge->geometry(), QRect(642, 98, 84, 84));
    QCOMPARE(badge->closeButton()->geometry(), QRect(68, 0, 16, 16));
    drag(badge, QPoint(5000, 0));
    // The same rule as for the caps: the centre stops at the edge, so half of the badge stays
    // inside.
    QCOMPARE(badge->x(), 1200 - 42);
    QCOMPARE(badge->getState(), BaseKeyFrame::KFS_MOVED);
    QCOMPARE(badge->getAnchor(), QPoint(1200, 140));
    badge->toNormalMode();
    // In normal mode the badge hides completely, while key caps and the steering wheel stay on
    // show.
    QVERIFY(!badge->isVisible());
    badge->toEditMode();
    QVERIFY(badge->isVisible());
    QSignalSpy closed(badge, &MouseMoveFrame::closeBnClicked);
    QTest::mouseClick(badge->closeButton(), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!m_map->hasMouseMoveMap());
}

void TestKeyWidgets::toolNameField()
{
    // The stored name holds full-width brackets, which the field does not accept. They are left
    // out when the name is filled in, while the Chinese letters and the dash stay.
    loadMap(mapJson(""), QString::fromUtf8("测试（一）—"));
    KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
    tool.show();
    tool.toEditMode();
    QCOMPARE(tool.nameEdit()->text(), QString::fromUtf8("测试一—"));
    QLineEdit* edit = tool.nameEdit();
    edit->clear();
    // The space is dropped as it is typed and the characters around it are kept.
    QTest::keyClicks(edit, "ab_12 c");
    QCOMPARE(edit->text(), QString("ab_12c"));
    QTest::keyClicks(edit, "defghij");
    // Six characters were there and the field holds ten, so "defg" still fits and "hij" is lost.
    QCOMPARE(edit->text(), QString("ab_12cdefg"));
    QCOMPARE(edit->text().size(), 10);
}

// Null and empty strings mean different things in these columns. An empty `emitted` expects the
// save signal with an empty name, which stands for the map's present name; a null one expects no
// signal at all.
void TestKeyWidgets::toolSave_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // null: leave the field as toEditMode filled it
    QTest::addColumn<QString>("emitted");
    QTest::addColumn<QString>("notice");
    const QString duplicate = "1:A file with the same name already exists. Please change the name";
    QTest::newRow("unchanged") << "K1" << QString() << "" << QString();
    QTest::newRow("empty") << "K1" << "" << QString() << "1:Name cannot be empty, please enter";
    // Names are compared with the user's maps and with the presets of the game; each of the two
    // rows meets one of them.
    QTest::newRow("user duplicate") << "K1" << "Other" << QString() << duplicate;
    QTest::newRow("preset duplicate") << "K1" << "Preset" << QString() << duplicate;
    QTest::newRow("new name") << "K1" << "Mine" << "Mine" << QString();
    // Longer than the field: shown cut, and still saved under its own name.
    QTest::newRow("cut name unchanged") << "ABCDEFGHIJKL" << QString() << "" << QString();
}

void TestKeyWidgets::toolSave()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, emitted);
    QFETCH(QString, notice);
    QVERIFY(writeMap(kPkg, "Other", mapJson("")));
    QVERIFY(KeyMapFile::write(presetFolder() + "Preset", mapJson("", "\"default\":true,")));
    // Comes after the two other maps are written. In the last row the stored name has 12
    // characters and the field shows 10 of them; an untouched field must still not count as a new
    // name.
    loadMap(mapJson(""), stored);
    KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
    tool.show();
    tool.toEditMode();
    // isNull() and not isEmpty(): the "empty" row has to clear the field, while a null leaves it
    // as it was filled.
    if (!typed.isNull())
        tool.nameEdit()->setText(typed);
    QSignalSpy saved(&tool, &KeyMapTool::save);
    QSignalSpy closed(&tool, &KeyMapTool::close);
    QTest::mouseClick(tool.saveButton(), Qt::LeftButton);
    // Again the null test: the rows expecting an empty name belong to the other branch.
    if (emitted.isNull()) {
        QCOMPARE(saved.size(), 0);
    } else {
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), emitted);
    }
    QCOMPARE(m_prompts->asked, notice.isNull() ? QStringList() : QStringList{notice});
    // Saving does not close the panel by itself; it emits save and leaves the rest to the
    // receiver.
    QCOMPARE(closed.size(), 0);
}

void TestKeyWidgets::toolSaveAsLimit()
{
    for (const char* name : {"A", "B", "C", "D", "E"})
        QVERIFY(writeMap(kPkg, name, mapJson("")));
    // "A" is written a second time under the same name, so the number of maps stays five.
    loadMap(mapJson(""), "A");
    {
        KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
        // The button's state is worked out when the panel is built, from the maps that exist at
        // that moment.
        QVERIFY(!tool.saveAsButton()->isEnabled());
        // Enabled by hand, a click still stops at the limit, after the empty
        // test only.
        tool.setSaveAsDisabled(false);
        tool.show();
        QSignalSpy savedAs(&tool, &KeyMapTool::saveAs);
        tool.nameEdit()->setText("F");
        QTest::mouseClick(tool.saveAsButton(), Qt::LeftButton);
        // "A" is a duplicate as well, yet the notice is the one about the limit: the tests run in
        // the order empty, limit, duplicate name.
        tool.nameEdit()->setText("A");
        QTest::mouseClick(tool.saveAsButton(), Qt::LeftButton);
        tool.nameEdit()->clear();
        QTest::mouseClick(tool.saveAsButton(), Qt::LeftButton);
        QCOMPARE(m_prompts->asked, (QStringList{"1:Unable to save, maximum quantity reached",
                                                "1:Unable to save, maximum quantity reached",
                                                "1:Name cannot be empty, please enter"}));
        QCOMPARE(savedAs.size(), 0);
    }
    // A copy kept aside is no map: with four maps and a copy there is room.
    QVERIFY(QFile::rename(userFolder(kPkg) + "E", userFolder(kPkg) + "E.bak"));
    // Drops the three notices of the first panel, so that the check below sees the second panel's
    // prompts alone.
    m_prompts->clear();
    // A new panel, because the count behind the button is taken at construction.
    KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
    QVERIFY(tool.saveAsButton()->isEnabled());
    tool.show();
    QSignalSpy savedAs(&tool, &KeyMapTool::saveAs);
    tool.nameEdit()->setText("F");
    QTest::mouseClick(tool.saveAsButton(), Qt::LeftButton);
    QCOMPARE(savedAs.size(), 1);
    QVERIFY(m_prompts->asked.isEmpty());
    // A to D and "E.bak": the panel just emits saveAs and writes nothing, so there is no file "F".
    QCOMPARE(userFiles().size(), 5);
}

// Save and close are counted separately because confirming emits save alone. The answer 1 means
// saving in the editable rows, but in the preset rows it returns to the editor, with neither
// signal.
void TestKeyWidgets::toolClose_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("closes");
    QTest::addColumn<QString>("asked");
    const QString save = "0:Do you want to save the changes";
    const QString preset = "0:If you want to save the modified key position\nNeed to rename and save as";
    // Without a change the answer does not matter: the panel closes and asks nothing.
    QTest::newRow("not modified") << false << true << 1 << 0 << 1 << QString();
    QTest::newRow("modified, confirmed") << true << true << 1 << 1 << 0 << save;
    QTest::newRow("modified, declined") << true << true << 0 << 0 << 1 << save;
    QTest::newRow("preset, Edit") << true << false << 1 << 0 << 0 << preset;
    QTest::newRow("preset, Still close") << true << false << 0 << 0 << 1 << preset;
}

void TestKeyWidgets::toolClose()
{
    QFETCH(bool, modified);
    QFETCH(bool, editable);
    QFETCH(int, answer);
    QFETCH(int, saves);
    QFETCH(int, closes);
    QFETCH(QString, asked);
    // The "default" flag is what makes the map a preset here; the file itself lies in the user
    // folder like the others.
    loadMap(mapJson(kClickF3, editable ? "" : "\"default\":true,"));
    // The panel asks its surface: a real one, changed or not.
    auto surface = std::make_unique<VFrameLayout>(m_map.get(), nullptr);
    surface->resize(1200, 540);
    surface->show();
    surface->toEditMode();
    KeyMapTool* tool = surface->keyMapTool();
    // Adding a key is the change; it goes through the surface's own handling, so isModified()
    // turns true as it would for a user.
    if (modified)
        QTest::mouseClick(tool->addButton(), Qt::LeftButton);
    QCOMPARE(surface->isModified(), modified);
    QSignalSpy saved(tool, &KeyMapTool::save);
    QSignalSpy closed(tool, &KeyMapTool::close);
    m_prompts->answer = answer;
    // Comes after the answer is set, so clear() may empty the list of prompts but must leave the
    // answer alone; the rows that answer 0 depend on that.
    m_prompts->clear();
    QTest::mouseClick(tool->closeButton(), Qt::LeftButton);
    QCOMPARE(saved.size(), saves);
    // The empty name again stands for saving under the map's present name.
    if (saves)
        QCOMPARE(saved.first().first().toString(), QString());
    QCOMPARE(closed.size(), closes);
    QCOMPARE(m_prompts->asked, asked.isNull() ? QStringList() : QStringList{asked});
}

void TestKeyWidgets::toolToggles()
{
    // One node for the left button and one wheel, so two of the four boxes have to start checked
    // and two unchecked.
    loadMap(mapJson(kLeft + "," + kWheel));
    KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
    tool.show();
    // The starting states follow the model and announce nothing.
    QVERIFY(tool.mouseLeftBox()->isChecked());
    QVERIFY(!tool.mouseRightBox()->isChecked());
    QVERIFY(!tool.mouseMoveBox()->isChecked());
    QVERIFY(tool.steerWheelBox()->isChecked());
    QSignalSpy left(&tool, &KeyMapTool::showOrHideMouseLeft);
    QSignalSpy move(&tool, &KeyMapTool::showOrHideMouseMove);
    // The box is already checked, so this sets nothing and must not announce anything; the call
    // with false below is a real change and does.
    tool.setMouseLeftChecked(true);
    QCOMPARE(left.size(), 0);
    tool.setMouseLeftChecked(false);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().first().toBool(), false);
    QTest::mouseClick(tool.mouseMoveBox(), Qt::LeftButton);
    QCOMPARE(move.size(), 1);
    QCOMPARE(move.first().first().toBool(), true);
    QSignalSpy added(&tool, &KeyMapTool::add);
    QSignalSpy bag(&tool, &KeyMapTool::addMapBn);
    QSignalSpy reset(&tool, &KeyMapTool::reset);
    QSignalSpy deleted(&tool, &KeyMapTool::deleteKeyBoard);
    QTest::mouseClick(tool.addButton(), Qt::LeftButton);
    QTest::mouseClick(tool.mapBackpackButton(), Qt::LeftButton);
    QTest::mouseClick(tool.resetButton(), Qt::LeftButton);
    QTest::mouseClick(tool.deleteButton(), Qt::LeftButton);
    // One signal for each of the four buttons clicked above.
    QCOMPARE(added.size() + bag.size() + reset.size() + deleted.size(), 4);
}

void TestKeyWidgets::toolSizeAndEnabledStates()
{
    loadMap(mapJson(""));
    // One pixel below the width at which the panel changes its layout: at 451 it is narrow and
    // high, at 452 wide and low.
    m_surface->resize(451, 400);
    KeyMapTool narrow(m_surface.get(), m_map.get(), QPoint(225, 48));
    narrow.show();
    QCOMPARE(narrow.size(), QSize(276, 232));
    // The given point is the middle of the panel's top edge: half of the width 276 is 138.
    QCOMPARE(narrow.pos(), QPoint(225 - 138, 48));
    QCOMPARE(narrow.nameEdit()->geometry(), QRect(15, 9, 247, 35));
    QCOMPARE(narrow.bottomInset(), 79);
    m_surface->resize(452, 400);
    KeyMapTool wide(m_surface.get(), m_map.get(), QPoint(226, 48));
    wide.show();
    // At exactly 452 the wide panel fills the surface from edge to edge.
    QCOMPARE(wide.size(), QSize(452, 145));
    QCOMPARE(wide.nameEdit()->geometry(), QRect(24, 9, 404, 35));
    QCOMPARE(wide.bottomInset(), 36);
    QVERIFY(wide.resetButton()->isEnabled() && wide.saveButton()->isEnabled() && wide.deleteButton()->isEnabled());
    // A built-in preset: only under a new name.
    QVERIFY(KeyMapFile::write(presetFolder() + "P", mapJson("", "\"default\":true,")));
    // The same model now holds the preset. The panels above were built for the user map, so a
    // third one is made to read the new state.
    m_map->init(kPkg, "P", nullptr, false);
    KeyMapTool preset(m_surface.get(), m_map.get(), QPoint(226, 48));
    QVERIFY(!preset.resetButton()->isEnabled());
    QVERIFY(!preset.saveButton()->isEnabled());
    QVERIFY(!preset.deleteButton()->isEnabled());
    // A copy under a new name remains possible: the user folder holds one map, well below the
    // limit.
    QVERIFY(preset.saveAsButton()->isEnabled());
}

void TestKeyWidgets::translations()
{
    loadMap(mapJson(""));
    // What one language must show: the first three are texts of the panel's controls, the last two
    // are looked up directly by their source text.
    struct Row {
        const char* file;
        QString addButton, bagButton, wheelBox, presetQuestion, refused;
    };
    const Row rows[] = {
        {":/i18n/QVX_en.qm", "Add", "Map/Bag", "WASD Move",
         "If you want to save the modified key position\nNeed to rename and save as",
         "Unable to add this key for mapping."},
        {":/i18n/QVX_zh.qm", QString::fromUtf8("添加按钮"), QString::fromUtf8("背包地图"), QString::fromUtf8("WASD 移动"),
         QString::fromUtf8("如果要保存已修改的键位, 需要重命名并另存为"), QString::fromUtf8("无法添加，该字符不满足添加标准")},
    };
    for (const Row& r : rows) {
        QTranslator translator;
        QVERIFY(translator.load(QString::fromLatin1(r.file)));
        // Installed before the panel is built, since the panel fetches its texts while it is being
        // set up.
        QCoreApplication::installTranslator(&translator);
        KeyMapTool tool(m_surface.get(), m_map.get(), QPoint(600, 48));
        QCOMPARE(tool.addButton()->text(), r.addButton);
        QCOMPARE(tool.mapBackpackButton()->text(), r.bagButton);
        QCOMPARE(tool.steerWheelBox()->text(), r.wheelBox);
        // Looked up in the QObject context, with the source text exactly as written, line break
        // included; a changed source text would no longer find its translation.
        QCOMPARE(QObject::tr("If you want to save the modified key position\nNeed to rename and save as"), r.presetQuestion);
        QCOMPARE(QObject::tr("Unable to add, the character does not meet the add criteria"), r.refused);
        // Taken out before the next pass, so that a text missing from one language is not filled
        // in from the other.
        QCoreApplication::removeTranslator(&translator);
    }
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included after it.
QTEST_MAIN(TestKeyWidgets)
#include "tst_keywidgets.moc"
