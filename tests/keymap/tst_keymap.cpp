// The key-map model and its files: the edit operations and their results,
// the usage report, the loader's checks and messages, a write and read back
// that keeps every node type (checked against openssl too), the folders and
// which file a load reads and a save writes, and hostile files and names,
// which load as nothing (kept aside and reported) and touch no other file.
#include "DeviceScreenSize.h"
#include "KeyMap.h"
#include "KeyMapDeviceLink.h"
#include "KeyMapFile.h"
#include "KeyMapTestSupport.h"
#include "KeybroadManage.h"
#include "ManualGameClock.h"
#include "MouseControlDialog.h"
#include "SettingConfig.h"
#include "TestSupport.h"
#include "UserPrompt.h"
#include "Utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace KeyMapTestSupport;
using Result = KeyMap::Result;

// Stands before the unnamed namespace because the macro specialises a Qt template, which has to be
// done at global scope.
Q_DECLARE_METATYPE(KeyMap::Result)

namespace {

// A well-formed package name, and the default of userFolder() and presetFolder(). Tests that need
// a bad package pass their own.
const QString kPkg = QStringLiteral("com.example.game");
// Handed to the openssl helper as plain text bytes, sixteen characters each; the key is not to be
// hex-decoded first. They have to match what KeyMapFile uses, or roundTrip() cannot decrypt a
// saved map.
const QByteArray kKey("5d2e7c9f04a1b6e3");
const QByteArray kIv("Pw4nHt81dY6qRz3c");

// The result is a QObject address under another type and must not be dereferenced as a Device. It
// may only travel through KeyMap to the link set in installHooks(), whose object function casts it
// back to the same QObject.
Device* asDevice(QObject* o)
{
    // The tests' stand-in for the session: the link turns it back.
    return reinterpret_cast<Device*>(o);
}

// Every field a node's kind uses, exactly, as one line.
QString describe(const KeyMap::KeyMapNode& n)
{
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // values. With fewer digits 0.37 and 0.37000000000000005 would print alike and a rounding
    // error in a saved map would go unseen.
    auto p = [](const QPointF& q) { return QString("(%1,%2)").arg(q.x(), 0, 'g', 17).arg(q.y(), 0, 'g', 17); };
    // The type goes in front of the code because keys and mouse buttons share one integer field;
    // the same number under another type is another binding.
    auto k = [](const KeyMap::KeyNode& kn) { return QString("%1:%2").arg(kn.type).arg(kn.key, 0, 16); };
    QString s = QString("type=%1 ").arg(n.type);
    // Fields that a kind does not use are left out, so leftovers in them cannot make two equal
    // maps look different.
    switch (n.type) {
    case KeyMap::KMT_CLICK:
        s += k(n.keyNode) + " pos=" + p(n.keyNode.pos) + QString(" switchMap=%1 count=%2 [").arg(n.switchMap).arg(n.keyNode.posCount);
        // Walks the whole slot array and not just posCount entries, so a free slot and its place
        // are part of the text. Two clicks with the same positions in different slots therefore
        // compare as different.
        for (const auto& e : n.keyNode.posArray)
            s += QString::number(e.index) + p(e.pos);
        s += "]";
        break;
    case KeyMap::KMT_CLICK_TWICE:
        s += k(n.keyNode) + " pos=" + p(n.keyNode.pos);
        break;
    case KeyMap::KMT_CLICK_MULTI:
        s += k(n.keyNode) + QString(" taps=%1").arg(n.keyNode.clickNodeCount);
        // Taps fill the array from the front without gaps, so clickNodeCount bounds the walk;
        // entries past it belong to no tap and are not printed.
        for (int i = 0; i < n.keyNode.clickNodeCount; ++i)
            s += QString(" %1@").arg(n.keyNode.clickNodes[i].delay) + p(n.keyNode.clickNodes[i].pos);
        break;
    case KeyMap::KMT_STEER_WHEEL:
        s += "centre=" + p(n.centerPos);
        // The four directions sit inside the one wheel node, each with its own key and its own
        // distance from the centre, so they are printed with the centre on one line.
        for (const KeyMap::KeyNode* d : {&n.left, &n.right, &n.up, &n.down})
            s += " " + k(*d) + QString("/%1").arg(d->offset, 0, 'g', 17);
        break;
    case KeyMap::KMT_DRAG:
        s += k(n.keyNode) + " from=" + p(n.keyNode.pos) + " to=" + p(n.keyNode.endPos);
        break;
    case KeyMap::KMT_MOUSE_MOVE:
        // smallEyes is a key of its own nested in the mouse-look node, with its own position, and
        // would be lost from the comparison if only the start point were printed.
        s += QString("ratio=%1 start=").arg(n.speedRatio) + p(n.startPos) + " eyes=" + k(n.smallEyes) + p(n.smallEyes.pos);
        break;
    default:
        break;
    }
    return s;
}

// One line per node in list order, so comparing two results also compares the order of the nodes.
// A mismatch is reported by Qt with the index of the first differing line.
QStringList describe(const KeyMap& map)
{
    QStringList lines;
    for (const KeyMap::KeyMapNode* n : *map.getKeyMapNodes())
        lines << describe(*n);
    return lines;
}

// Every node type, two positions, switchMap, a mouse button, smallEyes.
const char* kEveryKind = R"({
    "default": true,
    "keyMapNodes": [
        {"key": "Key_F", "pos": {"x": 0.25, "y": 0.5}, "posArray": [{"x": 0.25, "y": 0.5}, {"x": 0.75, "y": 0.5}], "switchMap": false, "type": "KMT_CLICK"},
        {"key": "Key_M", "pos": {"x": 0.9, "y": 0.1}, "posArray": [{"x": 0.9, "y": 0.1}], "switchMap": true, "type": "KMT_CLICK"},
        {"key": "Key_Q", "pos": {"x": 0.3, "y": 0.3}, "type": "KMT_CLICK_TWICE"},
        {"key": "Key_R", "clickNodes": [{"delay": 100, "pos": {"x": 0.1, "y": 0.1}}, {"delay": 50, "pos": {"x": 0.9, "y": 0.9}}], "type": "KMT_CLICK_MULTI"},
        {"key": "Key_E", "startPos": {"x": 0.2, "y": 0.5}, "endPos": {"x": 0.8, "y": 0.5}, "type": "KMT_DRAG"},
        {"centerPos": {"x": 0.16, "y": 0.75}, "downKey": "Key_S", "downOffset": 0.2, "leftKey": "Key_A", "leftOffset": 0.1, "rightKey": "Key_D", "rightOffset": 0.1, "type": "KMT_STEER_WHEEL", "upKey": "Key_W", "upOffset": 0.37000000000000005},
        {"key": "LeftButton", "pos": {"x": 0.85, "y": 0.6}, "posArray": [{"x": 0.85, "y": 0.6}], "switchMap": false, "type": "KMT_CLICK"},
        {"key": "XButton1", "pos": {"x": 0.1, "y": 0.9}, "type": "KMT_CLICK_TWICE"}
    ],
    "mouseMoveMap": {"speedRatio": 7, "startPos": {"x": 0.57, "y": 0.26},
                     "smallEyes": {"key": "Key_Alt", "pos": {"x": 0.8, "y": 0.3}, "switchMap": false, "type": "KMT_CLICK"}},
    "switchKey": "Key_QuoteLeft"
})";

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, and init() and cleanup()
// run around each row, not just around each test. Rows therefore start from empty folders, default
// settings and a fresh choice store, while the preset root, the clock and the hooks last for the
// whole run.
class TestKeyMap : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Edits.
    void refusedKeys_data();
    void refusedKeys();
    void fiveSlotsOfOneKey();
    void mouseButtonsClassified_data();
    void mouseButtonsClassified();
    void steeringWheel();
    void largeWheelIsReadBack();
    void indexesFollowRemovals();
    void questionOutlivedByTheMap();
    void keyNameTable();
    void mouseControlNotice();

    // Usage report.
    void usageReport_data();
    void usageReport();
    void usedButtonText();

    // Loading and saving.
    void defaultMapCreated_data();
    void defaultMapCreated();
    void roundTrip_data();
    void roundTrip();
    void loader_data();
    void loader();
    void emptyPositionEntries();
    void initReReadsTheFile();
    void folders();
    void folderTakenAtLoad();
    void userMapBeforePreset();
    void saveAndSaveAs();
    void failedSaveKeepsEverything();
    void deleteMap();

    // Hostile input.
    void hostileFiles_data();
    void hostileFiles();
    void hostileNames_data();
    void hostileNames();

private:
    void installHooks();
    // Valid while the screen size is unset and the ultra-wide flag is off, as init() leaves them.
    // Tests that change either have to ask KeyMap::getUserKeyMapPath() instead.
    QString userFolder(const QString& pkg = kPkg) const;
    QString presetFolder(const QString& pkg = kPkg) const;
    void writeMap(const QString& path, const QByteArray& json);
    QByteArray readFile(const QString& path);

    // Root of the presets. init() empties and recreates this same directory, because the path
    // handed over in initTestCase() cannot be changed later.
    QTemporaryDir m_presets;
    // Time moves only when a test calls advance(), which makes the lifetimes in the usage report
    // exact to the millisecond.
    ManualGameClock m_clock;
    // Its address is what asDevice() passes off as a session.
    QObject m_device;
    // Rebuilt for each test. The link reads this pointer when it is called, so it finds the
    // current store.
    std::unique_ptr<KeybroadManage> m_store;
    // JSON texts a map sent through the link, in order of sending.
    QStringList m_reports;
    // Counts calls of the link's resetKeyMap; deleteMap() waits on it.
    int m_resets = 0;
    // Each entry is the prompt type, a space and the text. Type 0 asks something and type 1 just
    // tells the user, so tests match on the leading digit as well.
    QStringList m_questions;
    QStringList m_notices;
    // What a type 0 question gets back: 1 agrees, 0 declines. Type 1 prompts return 1 whatever
    // this holds.
    int m_answer = 1;
};

void TestKeyMap::initTestCase()
{
    // The application name is part of the AppDataLocation path, so it has to be set before a
    // folder is worked out from that location.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QVERIFY(m_presets.isValid());
    // Before the first use, which fixes the preset root for the run.
    qputenv("QVX_KEYMAP_PATH", m_presets.path().toLocal8Bit());
    // Has to be in place before a KeyMap is made, so that its start and end are read from the same
    // clock.
    GameInputClock::setCurrent(&m_clock);
    installHooks();
}

// A separate method because questionOutlivedByTheMap() swaps in prompt handlers of its own and
// calls this again to get the recording ones back.
void TestKeyMap::installHooks()
{
    UserPrompt::setHandler([this](int type, const QString& text) {
        m_questions << QString("%1 %2").arg(type).arg(text);
        // The log entry is added before answering, so a declined question is counted too.
        return type == 0 ? m_answer : 1;
    });
    KeyMap::setNoticeHook([this](const QString& text) { m_notices << text; });
    KeyMapDeviceLink link;
    // The exact inverse of asDevice(); the two casts have to be changed together.
    link.object = [](Device* d) { return reinterpret_cast<QObject*>(d); };
    link.sendBuryPointText = [this](Device*, const QString& json) { m_reports << json; };
    // Returns null between cleanup() and the next init(), when there is no store.
    link.choiceStore = [this](Device*) -> KeyMapChoiceStore* { return m_store.get(); };
    link.resetKeyMap = [this](Device*) { ++m_resets; };
    KeyMapDeviceLink::set(link);
}

// The order matters: the data folder goes first, so the new store starts without a choice file
// from the previous test. The recorded lists are cleared last, after whatever the set-up itself
// may have caused.
void TestKeyMap::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    QDir(m_presets.path()).removeRecursively();
    // The directory was removed along with its contents, so it is made again at the same path.
    QDir().mkpath(m_presets.path());
    // Zero means that no phone has reported a size yet, which selects the 1080_2340 folders that
    // userFolder() and presetFolder() spell out.
    gDeviceWidth = 0;
    gDeviceHeight = 0;
    // One settings object serves the whole process, so a flag left set by one test would change
    // the folders, the switch key or the notice in the next.
    SettingConfig* config = SettingConfig::getInstance();
    config->isScreenExpanding = false;
    config->isMiddleButtonUsed = false;
    config->setMouseControlNeverAsk(false);
    m_store = std::make_unique<KeybroadManage>();
    // Choices are written to disk on the store's own thread. A test that reads the choice file has
    // to call flush() first.
    m_store->initThread();
    m_reports.clear();
    m_resets = 0;
    m_questions.clear();
    m_notices.clear();
    m_answer = 1;
}

// Qt runs this even when a check has ended the test early, so flags set in the middle of a test
// are still put back. The store is destroyed here so that its thread is finished before the next
// init() deletes the data folder under it.
void TestKeyMap::cleanup()
{
    m_store.reset();
    SettingConfig::getInstance()->isScreenExpanding = false;
    SettingConfig::getInstance()->isMiddleButtonUsed = false;
}

QString TestKeyMap::userFolder(const QString& pkg) const
{
    // Ends in a slash, so a map name can be appended directly.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/keymap/1080_2340/" + pkg + "/";
}

QString TestKeyMap::presetFolder(const QString& pkg) const
{
    return m_presets.path() + "/1080_2340/" + pkg + "/";
}

void TestKeyMap::writeMap(const QString& path, const QByteArray& json)
{
    // The parent folders need not exist: init() has just removed them. A failed QVERIFY leaves
    // this helper and marks the test as failed, but the calling test carries on.
    QVERIFY(KeyMapFile::write(path, json));
}

QByteArray TestKeyMap::readFile(const QString& path)
{
    QFile f(path);
    // Gives the raw file bytes, still encoded. A file that is missing or cannot be opened gives an
    // empty array, so an empty result alone does not prove that a file exists and is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- edits -------------------------------------------------------------------

void TestKeyMap::refusedKeys_data()
{
    // Keys and mouse buttons go through the same int parameter of addClickNode(), so one column
    // serves both.
    QTest::addColumn<int>("key");
    QTest::newRow("switch key") << int(Qt::Key_QuoteLeft);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
    QTest::newRow("slash") << int(Qt::Key_Slash);
    QTest::newRow("backspace") << int(Qt::Key_Backspace);
    QTest::newRow("insert") << int(Qt::Key_Insert);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    QTest::newRow("shifted symbol") << int(Qt::Key_Exclam);
    // Zero is no key and no button; it has to be refused like the others instead of creating a
    // node that no press could reach.
    QTest::newRow("no key") << 0;
}

// A refused key leaves no trace: index -1 because no slot was used, no prompt for the user, and no
// node in the list.
void TestKeyMap::refusedKeys()
{
    QFETCH(int, key);
    KeyMap map;
    const Result r = map.addClickNode(key, 0.5, 0.5, false);
    QCOMPARE(r.code, int(Result::FAIL_ILLEGAL_KEY));
    QCOMPARE(r.index, -1);
    QVERIFY(m_questions.isEmpty());
    QVERIFY(map.getKeyMapNodes()->isEmpty());
}

void TestKeyMap::fiveSlotsOfOneKey()
{
    KeyMap map;
    // Pairs of result code and slot. The first press makes the node and reports 1 with index -1,
    // though its position goes into slot 0; each later one reports 2 with the slot it filled, from
    // 1 to 4.
    const QList<QPair<int, int>> expected{{1, -1}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
    for (int i = 0; i < 5; ++i) {
        // The x value tells the slots apart: slot i gets 0.1 * (i + 1), so slot 3 holds 0.4, which
        // is checked below.
        const Result r = map.addClickNode(Qt::Key_F, 0.1 * (i + 1), 0.5, false);
        QCOMPARE(qMakePair(r.code, r.index), expected.at(i));
    }
    QCOMPARE(m_questions.size(), 4); // no question for the first
    QVERIFY(m_questions.first().startsWith("0 Do you want to add the same key?"));
    KeyMap::KeyMapNode* node = map.getNodeForKey(Qt::Key_F);
    QCOMPARE(node->keyNode.posCount, 5);
    QCOMPARE(node->keyNode.posArray[3].pos, QPointF(0.4, 0.5));

    const Result sixth = map.addClickNode(Qt::Key_F, 0.9, 0.9, false);
    // A full key is refused with -1 and a type 1 message, so no answer is asked for and the five
    // positions stay as they are.
    QCOMPARE(qMakePair(sixth.code, sixth.index), qMakePair(-1, -1));
    QVERIFY(m_questions.last().startsWith("1 Unable to add, the same character has reached the maximum value"));

    // A slot once: its second removal changes nothing.
    QVERIFY(!map.removeMapNode(Qt::Key_F, 2));
    // removeMapNode() returns true only when the whole node goes. Freeing slot 2 takes the count
    // from 5 to 4 and returns false; freeing it again, or naming slot 7 or -1, must not lower the
    // count once more.
    QVERIFY(!map.removeMapNode(Qt::Key_F, 2));
    QVERIFY(!map.removeMapNode(Qt::Key_F, 7));
    QVERIFY(!map.removeMapNode(Qt::Key_F, -1));
    QCOMPARE(node->keyNode.posCount, 4);
    // The lowest free slot is filled, not one at the end: slot 2 was emptied, so the new position
    // lands there and its neighbours keep their indexes.
    Result again = map.addClickNode(Qt::Key_F, 0.33, 0.66, false);
    QCOMPARE(qMakePair(again.code, again.index), qMakePair(2, 2));
    QCOMPARE(node->keyNode.posArray[2].pos, QPointF(0.33, 0.66));

    // Makes room first. With five positions the call below would end with the "maximum value"
    // message and the question would not be reached.
    QVERIFY(!map.removeMapNode(Qt::Key_F, 4));
    m_answer = 0;
    again = map.addClickNode(Qt::Key_F, 0.5, 0.5, false);
    // Declining gives -2, distinct from the -1 of a full key, and slot 4 stays free.
    QCOMPARE(qMakePair(again.code, again.index), qMakePair(-2, -1));
    QCOMPARE(node->keyNode.posCount, 4);

    // Removing every position removes the node; the key binds anew.
    for (int slot : {0, 1, 2})
        QVERIFY(!map.removeMapNode(Qt::Key_F, slot));
    // Slot 4 is already free, so after 0, 1 and 2 this is the last position. The count reaches
    // zero and the node itself is removed, which also ends the use of the node pointer taken
    // above.
    QVERIFY(map.removeMapNode(Qt::Key_F, 3));
    // An unbound key yields a node of type KMT_INVALID, not a null pointer, so callers test the
    // type.
    QCOMPARE(map.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_INVALID);
    QVERIFY(map.getKeyMapNodes()->isEmpty());
    m_questions.clear();
    again = map.addClickNode(Qt::Key_F, 0.5, 0.5, true);
    // The key starts over as a new one, with code 1, no question, and the switchMap value of this
    // call instead of the old node's.
    QCOMPARE(qMakePair(again.code, again.index), qMakePair(1, -1));
    QVERIFY(m_questions.isEmpty());
    QVERIFY(map.getNodeForKey(Qt::Key_F)->switchMap);

    // A key of another kind of node: refused without a question.
    map.addMouseMoveMap();
    // Key_unknown matches no click, even with a mouse-look node in the list, so nothing is removed
    // and the result is false.
    QCOMPARE(map.removeMapNode(Qt::Key_unknown, 0), false);
}

void TestKeyMap::mouseButtonsClassified_data()
{
    QTest::addColumn<int>("button");
    // The middle button has no row here because addClickNode() refuses it; see refusedKeys_data().
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("back") << int(Qt::BackButton);
    QTest::newRow("forward") << int(Qt::ForwardButton);
}

// Keys and buttons have separate look-ups: the button's number must not be found by
// getNodeForKey(). getKeyMapNodeByKey() accepts either and has to return the very same node.
void TestKeyMap::mouseButtonsClassified()
{
    QFETCH(int, button);
    KeyMap map;
    QCOMPARE(map.addClickNode(button, 0.5, 0.5, false).code, int(Result::SUCCESS_NEW_KEY));
    KeyMap::KeyMapNode* node = map.getNodeForButton(button);
    QCOMPARE(node->type, KeyMap::KMT_CLICK);
    QCOMPARE(node->keyNode.type, KeyMap::AT_MOUSE);
    QCOMPARE(map.getNodeForKey(button)->type, KeyMap::KMT_INVALID);
    QCOMPARE(map.getKeyMapNodeByKey(button), node);
}

void TestKeyMap::steeringWheel()
{
    KeyMap map;
    map.addClickNode(Qt::Key_A, 0.5, 0.5, false);
    {
        // The log has its own block so that it covers just this one refused call.
        MessageLog log;
        const Result r = map.addSteerWheel();
        // The wheel needs W, A, S and D free together. One taken key refuses the whole wheel with
        // -2, and the log names that key once instead of adding part of a wheel.
        QCOMPARE(qMakePair(r.code, r.index), qMakePair(-2, -1));
        QCOMPARE(log.count("addSteerWheel() fail"), 1);
        QVERIFY(log.contains("addSteerWheel() fail : key_A already mapped with other keys."));
    }
    QVERIFY(map.removeMapNode(Qt::Key_A, 0));
    // With A free again the same call succeeds, which also shows that the refused attempt left no
    // half-bound keys behind.
    const Result r = map.addSteerWheel();
    QCOMPARE(qMakePair(r.code, r.index), qMakePair(1, -1));
    QVERIFY(map.hasSteerWheel());
    for (int key : {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D})
        QCOMPARE(map.getNodeForKey(key)->type, KeyMap::KMT_STEER_WHEEL);
    // Taken through W, but the same node also holds left, right and down, so the checks below read
    // the other directions from it.
    KeyMap::KeyMapNode* wheel = map.getNodeForKey(Qt::Key_W);
    QCOMPARE(wheel->centerPos, QPointF(0.16, 0.75));

    const Result taken = map.addClickNode(Qt::Key_S, 0.2, 0.2, false);
    // A key held by the wheel gets its own code, -3, and a message without a choice. The "same
    // key" question is for keys that are already clicks.
    QCOMPARE(qMakePair(taken.code, taken.index), qMakePair(-3, -1));
    QVERIFY(m_questions.last().startsWith("1 This button has been occupied by the roulette"));
    QVERIFY(!map.removeMapNode(Qt::Key_S, 0)); // not a click: stays

    // Left and right take the offset as given; the expected numbers fit 3.7 times the offset for
    // up and twice the offset for down. For 0.1 that makes 0.37 and 0.2, compared loosely because
    // the products are rounded.
    map.updateSteerWheel(0.2, 0.7, 0.1);
    QCOMPARE(wheel->centerPos, QPointF(0.2, 0.7));
    QCOMPARE(wheel->left.offset, 0.1);
    QCOMPARE(wheel->right.offset, 0.1);
    QVERIFY(qFuzzyCompare(wheel->up.offset, 0.37));
    QVERIFY(qFuzzyCompare(wheel->down.offset, 0.2));
    // The ultra-wide flag takes effect when the wheel is next updated, not by itself. The upward
    // reach then fits 2.7 times the offset, so 0.1 gives 0.27.
    SettingConfig::getInstance()->isScreenExpanding = true;
    map.updateSteerWheel(0.2, 0.7, 0.1);
    QVERIFY(qFuzzyCompare(wheel->up.offset, 0.27));

    // Removing the wheel frees its four keys together. The second call finds none and reports
    // false instead of removing some other node.
    QVERIFY(map.removeSteerWheel());
    QVERIFY(!map.removeSteerWheel());
    QCOMPARE(map.getNodeForKey(Qt::Key_W)->type, KeyMap::KMT_INVALID);
    QVERIFY(map.getKeyMapNodes()->isEmpty());
}

void TestKeyMap::largeWheelIsReadBack()
{
    // The largest wheel on a narrow editor surface (256 px of 600): every
    // offset stays in the range the reader takes, so the saved wheel is
    // read back instead of dropped.
    KeyMap map;
    // There is no such file yet, so init() creates a default map; it gives the map the name and
    // folder that saveKeyMap() needs.
    map.init(kPkg, "Wheel", nullptr, false);
    QCOMPARE(map.addSteerWheel().code, 1);
    KeyMap::KeyMapNode* wheel = map.getNodeForKey(Qt::Key_W);
    // 233 / 600 is about 0.388. Up would be 3.7 times that, about 1.44, and is cut to 1.0; down is
    // about 0.777 and left about 0.388, both within range and left uncut.
    map.updateSteerWheel(0.2, 0.7, (256.0 - 23.0) / 600.0);
    // Compared exactly, since a cut value is precisely 1.0. A value even slightly above would make
    // the loader drop the wheel as out of range.
    QCOMPARE(wheel->up.offset, 1.0);
    QVERIFY(qFuzzyCompare(wheel->down.offset, 2 * 233.0 / 600.0));
    QVERIFY(qFuzzyCompare(wheel->left.offset, 233.0 / 600.0));
    // An empty name means saving under the current one.
    QVERIFY(map.saveKeyMap(QString(), false));
    KeyMap reread;
    reread.init(kPkg, "Wheel", nullptr, false);
    QVERIFY(reread.hasSteerWheel());
    QCOMPARE(reread.getNodeForKey(Qt::Key_W)->up.offset, 1.0);
    QVERIFY(m_notices.isEmpty());
    // A surface narrower than the wheel itself.
    map.updateSteerWheel(0.2, 0.7, 1.4);
    // At 1.4 even the plain left and right offsets are past the limit, so all four directions end
    // at 1.0.
    for (const KeyMap::KeyNode* d : {&wheel->left, &wheel->right, &wheel->up, &wheel->down})
        QCOMPARE(d->offset, 1.0);
}

// The order of adding is the point: F, G, wheel, mouse look, H take places 0 to 4. The wheel and
// the mouse look are later reached by their own calls, so removing a node before them has to leave
// those calls pointing at the right node.
void TestKeyMap::indexesFollowRemovals()
{
    KeyMap map;
    map.addClickNode(Qt::Key_F, 0.5, 0.5, false);
    map.addClickNode(Qt::Key_G, 0.5, 0.5, false);
    map.addSteerWheel();
    map.addMouseMoveMap();
    map.addClickNode(Qt::Key_H, 0.5, 0.5, false);
    // F stood at 0, so the wheel moves from 2 to 1 and the mouse look from 3 to 2. A remembered
    // place that did not follow would now name the wrong node.
    QVERIFY(map.removeMapNode(Qt::Key_F, 0));
    QVERIFY(map.removeMapNode(Qt::Key_H, 0)); // after both: no change
    QCOMPARE(map.getMouseMoveMap()->type, KeyMap::KMT_MOUSE_MOVE);
    map.updateSteerWheel(0.3, 0.3, 0.1);
    QCOMPARE(map.getNodeForKey(Qt::Key_W)->centerPos, QPointF(0.3, 0.3));
    // Taking out the wheel, now at 1, shifts the mouse look once more, from 2 to 1. The update
    // that follows must change that node and not G.
    QVERIFY(map.removeSteerWheel());
    QVERIFY(map.hasMouseMoveMap());
    QCOMPARE(map.getMouseMoveMap()->type, KeyMap::KMT_MOUSE_MOVE);
    map.updateMouseMovePos(0.4, 0.6);
    QCOMPARE(map.getMouseMoveMap()->startPos, QPointF(0.4, 0.6));
    QVERIFY(map.removeMouseMoveMap());
    QVERIFY(!map.removeMouseMoveMap());
    // G is the one node not removed. A removal that hit the wrong place would leave another node
    // here or a different count.
    QCOMPARE(map.getKeyMapNodes()->size(), 1);
    QCOMPARE(map.getKeyMapNodes()->first()->keyNode.key, int(Qt::Key_G));
}

void TestKeyMap::questionOutlivedByTheMap()
{
    // The session replaces the map while its question is open.
    auto* map = new KeyMap;
    map->addClickNode(Qt::Key_F, 0.5, 0.5, false);
    // Captures the pointer by reference so that it can be nulled after the delete. The check below
    // that it is null proves that the question was really asked and the map really destroyed.
    UserPrompt::setHandler([&map](int, const QString&) {
        delete map;
        map = nullptr;
        return 1;
    });
    // When the prompt returns, the object behind this call is gone. addClickNode() has to notice
    // that without touching a member, and fails even though the answer was yes.
    const Result r = map->addClickNode(Qt::Key_F, 0.6, 0.6, false);
    QCOMPARE(r.code, int(Result::FAIL_OTHER));
    QVERIFY(!map);

    // The editor reloads it: the key is no longer a click.
    KeyMap kept;
    kept.addClickNode(Qt::Key_F, 0.5, 0.5, false);
    UserPrompt::setHandler([&kept](int, const QString&) {
        // The reload replaces the nodes while the question about Key_F is open, so a node pointer
        // taken before asking would be stale afterwards. The key has to be looked up again, and it
        // is now a double tap that takes no second position.
        kept.loadKeyMap(R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_F","pos":{"x":0.1,"y":0.1},"type":"KMT_CLICK_TWICE"}]})");
        return 1;
    });
    QCOMPARE(kept.addClickNode(Qt::Key_F, 0.6, 0.6, false).code, int(Result::FAIL_OTHER));
    // Here the key is a double tap from the start, so changing it as a click fails in the same
    // way.
    QCOMPARE(kept.modifyMapNodeKey(Qt::Key_F, 0.6, 0.6, Qt::Key_F, 0, false).code, int(Result::FAIL_OTHER));
    QCOMPARE(kept.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_CLICK_TWICE);
    // The handler in place refers to a local map that ends with this test, so the recording
    // handler has to be put back for the tests that follow.
    installHooks();
}

void TestKeyMap::keyNameTable()
{
    const QMap<int, QString>& names = KeyMap::keyNames();
    // The count guards against added entries, which the samples below would not reveal.
    QCOMPARE(names.size(), 79);
    QCOMPARE(names.value(Qt::Key_A), QString("A"));
    QCOMPARE(names.value(Qt::Key_7), QString("7"));
    QCOMPARE(names.value(Qt::Key_BracketLeft), QString("["));
    QCOMPARE(names.value(Qt::Key_F12), QString("F12"));
    QCOMPARE(names.value(Qt::Key_CapsLock), QString("Cap"));
    // Built from UTF-8 explicitly because the arrow is not ASCII.
    QCOMPARE(names.value(Qt::Key_Left), QString::fromUtf8("←"));
    // The table holds a label for the middle button although addClickNode() refuses it as a click,
    // so being listed here does not mean that a key can be bound.
    QCOMPARE(names.value(Qt::MiddleButton), QString("M3"));
    QCOMPARE(names.value(Qt::ForwardButton), QString("Mf"));
    // value() would return an empty string for a missing key, the same as for an empty label, so
    // absence is checked with contains().
    for (int missing : {int(Qt::Key_QuoteLeft), int(Qt::Key_Slash), int(Qt::Key_Backspace), int(Qt::Key_Insert),
                        int(Qt::Key_Enter), int(Qt::Key_Meta), int(Qt::Key_Exclam)})
        QVERIFY(!names.contains(missing));
}

void TestKeyMap::mouseControlNotice()
{
    // Two maps that differ in what matters here: one binds a mouse button, the other just a
    // keyboard key.
    writeMap(userFolder() + "mouse", R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"RightButton","pos":{"x":0.5,"y":0.5},"switchMap":false,"type":"KMT_CLICK"}]})");
    writeMap(userFolder() + "keys", R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_F","pos":{"x":0.5,"y":0.5},"switchMap":false,"type":"KMT_CLICK"}]})");
    {
        KeyMap map;
        map.init(kPkg, "mouse", nullptr, true);
        QVERIFY(map.mouseControlDialog());
        QVERIFY(map.mouseControlDialog()->isVisible());
        map.mouseControlDialog()->hide();
        MouseControlDialog* first = map.mouseControlDialog();
        // Showing the notice again has to reuse the hidden dialog. A second one would leave the
        // pointer taken above out of step with what is on screen.
        map.showMouseControlNotice();
        QCOMPARE(map.mouseControlDialog(), first);
        QVERIFY(first->isVisible());
    }
    {
        KeyMap map;
        // The last argument of init() asks for the notice; without it even a map with a mouse
        // button stays quiet.
        map.init(kPkg, "mouse", nullptr, false);
        QVERIFY(!map.mouseControlDialog());
        // Asked for this time, but the map has no mouse binding. The mouse look added next
        // supplies one, which leaves the stored "never ask" choice as the sole reason for silence.
        map.init(kPkg, "keys", nullptr, true);
        QVERIFY(!map.mouseControlDialog());
        map.addMouseMoveMap();
        SettingConfig::getInstance()->setMouseControlNeverAsk(true);
        map.showMouseControlNotice();
        QVERIFY(!map.mouseControlDialog());
        SettingConfig::getInstance()->setMouseControlNeverAsk(false);
        map.showMouseControlNotice();
        QVERIFY(map.mouseControlDialog());
        // Ticking the box stores the choice at once.
        auto* box = map.mouseControlDialog()->findChild<QCheckBox*>("neverAskCheckbox");
        QVERIFY(box);
        box->setChecked(true);
        QVERIFY(SettingConfig::getInstance()->getMouseControlNeverAsk());
        // Clearing the box has to be stored as well, otherwise a choice once made could not be
        // taken back.
        box->setChecked(false);
        QVERIFY(!SettingConfig::getInstance()->getMouseControlNeverAsk());
    }
}

// ---- usage report ----------------------------------------------------------

void TestKeyMap::usageReport_data()
{
    QTest::addColumn<int>("lifetime");
    QTest::addColumn<bool>("withDevice");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("duration");
    // The limit is exclusive: 5000 ms sends nothing and 5001 ms does. In the text each part
    // follows a space and zero minutes are left out, so 5001 gives " 5s 1ms", while 65432 = 60000
    // + 5000 + 432 gives " 1m 5s 432ms".
    QTest::newRow("5000 ms") << 5000 << true << false << "";
    QTest::newRow("5001 ms") << 5001 << true << true << " 5s 1ms";
    QTest::newRow("65432 ms") << 65432 << true << true << " 1m 5s 432ms";
    QTest::newRow("no device") << 65432 << false << false << "";
}

void TestKeyMap::usageReport()
{
    QFETCH(int, lifetime);
    QFETCH(bool, withDevice);
    QFETCH(bool, sent);
    QFETCH(QString, duration);
    const QByteArray script = R"({"keyMapNodes":[{"key":"Key_F","switchMap":false,"type":"KMT_CLICK"}],"switchKey":"Key_QuoteLeft"})";
    writeMap(userFolder() + "Keyboard1", script);
    {
        // The report is sent when the map is destroyed, so the map lives in a block of its own and
        // the clock is advanced inside it. Checking before the block ends would find no report.
        KeyMap map;
        map.init(kPkg, "Keyboard1", withDevice ? asDevice(&m_device) : nullptr, false);
        m_clock.advance(lifetime);
    }
    // The count is checked in both cases: a short life or a missing device sends nothing, and
    // otherwise exactly one report goes out.
    QCOMPARE(m_reports.size(), sent ? 1 : 0);
    if (!sent)
        return;
    // The values sit one level down, under a single outer key. A missing level would give empty
    // objects here and fail the comparisons below instead of crashing.
    const QJsonObject used = QJsonDocument::fromJson(m_reports.first().toUtf8()).object().value("qvx_keyboard_used").toObject();
    QCOMPARE(used.value("duration").toString(), duration);
    QCOMPARE(used.value("package_name").toString(), kPkg);
    QCOMPARE(used.value("keyboard_name").toString(), QString("Keyboard1"));
    // The click has no position, so the loader skips it; the text is reduced as read.
    QCOMPARE(used.value("used_button").toString(), QString(" Key_F,switchKey:Key_QuoteLeft"));
    QCOMPARE(used.value("mouse_sensitivity").toDouble(), double(SettingConfig::getInstance()->getMouseControl()));
    QCOMPARE(used.value("keyboard_transparency").toDouble(), double(SettingConfig::getInstance()->getKeyboardAlpha()));
    QVERIFY(m_reports.first().contains("\n    \"qvx_keyboard_used\": {\n")); // indented
}

// The function works on the text of the map and not on loaded nodes. Braces, brackets, quotes and
// layout disappear, as do the type and switchMap entries.
void TestKeyMap::usedButtonText()
{
    QCOMPARE(KeyMap::usedButtonText(R"({"keyMapNodes":[{"key":"Key_F","switchMap":false,"type":"KMT_CLICK"}],"switchKey":"Key_QuoteLeft"})"),
             QString(" Key_F,switchKey:Key_QuoteLeft"));
    // The C++ literal holds two backslashes between a and b, and both are dropped. Indentation,
    // line breaks and the space after a colon go too, so an indented file gives the same kind of
    // text as a compact one.
    QCOMPARE(KeyMap::usedButtonText("{\n    \"switchKey\": \"Key_QuoteLeft\",\n    \"x\": \"a\\\\b\"\n}\n"),
             QString("switchKey:Key_QuoteLeft,x:ab"));
}

// ---- loading and saving --------------------------------------------------------

void TestKeyMap::defaultMapCreated_data()
{
    QTest::addColumn<bool>("middle");
    QTest::addColumn<QByteArray>("file");
    // The expected files are compared byte for byte, so a change in the JSON layout, in the order
    // of its members or in the encoding shows here, even if the program could still read its own
    // output.
    QTest::newRow("grave accent") << false
        << QByteArray("f14a729264a3ce91193333ff0948c3bf31f270c206334a2f2231804c851df626de367659ff1c0333cd6b99c21dc6d31442f6f16240cab0c74bb9db17e3105bc19b812e0e1b3a20d85967d34dedf47187");
    QTest::newRow("middle button") << true
        << QByteArray("f14a729264a3ce91193333ff0948c3bf31f270c206334a2f2231804c851df626de367659ff1c0333cd6b99c21dc6d314ae01ed8b782753442f3f509cbcb450bc86e18212d2e6f183684ecec28ba7ee69");
}

void TestKeyMap::defaultMapCreated()
{
    QFETCH(bool, middle);
    QFETCH(QByteArray, file);
    // Has to be set before init(), which chooses the switch key while writing the new file.
    SettingConfig::getInstance()->isMiddleButtonUsed = middle;
    KeyMap map;
    // Neither a user map nor a preset exists, so a default one is written to the user folder. That
    // is a normal first start: no notice, no nodes, and the map can be edited.
    map.init(kPkg, "Keyboard1", nullptr, false);
    QCOMPARE(readFile(userFolder() + "Keyboard1"), file);
    QVERIFY(map.getKeyMapNodes()->isEmpty());
    QVERIFY(map.isEditable());
    QCOMPARE(map.getSwitchKey(), middle ? int(Qt::MiddleButton) : int(Qt::Key_QuoteLeft));
    QVERIFY(m_notices.isEmpty());
}

void TestKeyMap::roundTrip_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("nodes");
    // Eight entries in the node list plus the mouse look, which is stored apart in the JSON but
    // becomes a node as well, make nine.
    QTest::newRow("every kind") << QByteArray(kEveryKind) << 9;
    // Has pos but no posArray, a form the loader has to accept, since one position is enough for a
    // click.
    QTest::newRow("click without positions") << QByteArray(R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_F","pos":{"x":0.5,"y":0.5},"switchMap":false,"type":"KMT_CLICK"}]})") << 1;
    QTest::newRow("five positions") << QByteArray(R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_1","pos":{"x":0.5,"y":0.5},"switchMap":true,"type":"KMT_CLICK","posArray":[{"x":0.1,"y":0.1},{"x":0.2,"y":0.2},{"x":0.3,"y":0.3},{"x":0.4,"y":0.4},{"x":0.5,"y":0.5}]}]})") << 1;
    // Fifty is the most a multi-tap holds. Delays run from 0 to 343 in steps of 7 and x from 0.10
    // to 0.59, so a tap that is lost, doubled or swapped changes the comparison.
    QTest::newRow("fifty taps") << [] {
        QByteArray taps;
        for (int i = 0; i < 50; ++i)
            taps += QByteArray(i ? "," : "") + QString(R"({"delay":%1,"pos":{"x":0.%2,"y":0.5}})").arg(i * 7).arg(i + 10).toUtf8();
        return QByteArray(R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_Space","clickNodes":[)") + taps +
               R"(],"type":"KMT_CLICK_MULTI"}]})";
    }() << 1;
    QTest::newRow("mouse look only") << QByteArray(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":12,"startPos":{"x":0.5,"y":0.5}}})") << 1;
    // keyMapNodes may be absent altogether; the switch key is what the loader insists on.
    QTest::newRow("no nodes") << QByteArray(R"({"switchKey":"Key_QuoteLeft"})") << 0;
}

void TestKeyMap::roundTrip()
{
    QFETCH(QByteArray, json);
    QFETCH(int, nodes);
    writeMap(userFolder() + "Source", json);
    KeyMap first;
    first.init(kPkg, "Source", nullptr, false);
    QVERIFY(m_notices.isEmpty());
    // Checked before saving. Otherwise a node dropped by the first load would be missing from both
    // maps, and they would compare as equal.
    QCOMPARE(first.getKeyMapNodes()->size(), nodes);
    QVERIFY(first.saveAsKeyMap("Copy"));

    // openssl reads exactly the text the model writes.
    bool ok = false;
    const QByteArray written = readFile(userFolder() + "Copy");
    // The file holds hex digits, so it is turned into bytes before openssl decrypts it; the first
    // argument selects decryption.
    const QByteArray plain = openssl(true, kKey, kIv, QByteArray::fromHex(written), &ok);
    QVERIFY(ok);
    QCOMPARE(plain, first.toJson(false));
    // The type is checked first because toBool() also gives false for a missing member. The "every
    // kind" source says true, so this shows that a saved copy is turned into a user's own map.
    QVERIFY(QJsonDocument::fromJson(plain).object().value("default").isBool());
    QCOMPARE(QJsonDocument::fromJson(plain).object().value("default").toBool(), false);

    KeyMap second;
    second.init(kPkg, "Copy", nullptr, false);
    QCOMPARE(describe(second), describe(first));
    QVERIFY(second.isEditable());
    // Writing what was read gives the same text again, so repeated saves do not let numbers or the
    // order of members drift.
    QCOMPARE(second.toJson(false), first.toJson(false));
    // The keys are found again.
    for (const KeyMap::KeyMapNode* n : *second.getKeyMapNodes()) {
        // The wheel and the mouse look keep their keys in other fields, so keyNode.key means
        // nothing for them. For the rest the look-up must give the very node in the list.
        if (n->type == KeyMap::KMT_CLICK || n->type == KeyMap::KMT_CLICK_TWICE || n->type == KeyMap::KMT_DRAG ||
            n->type == KeyMap::KMT_CLICK_MULTI)
            QCOMPARE(second.getKeyMapNodeByKey(n->keyNode.key), n);
    }
}

void TestKeyMap::loader_data()
{
    QTest::addColumn<QByteArray>("json");
    // False when the load stopped at an error that makes the rest unreadable; true when it reached
    // the end, even if it dropped single nodes on the way.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("findKey"); // a key the look-up must find, 0: none
    QTest::addColumn<int>("switchKey");

    // A good node placed beside a broken one, to show whether the loader went on after the error
    // or stopped at it.
    const QByteArray f = R"({"key":"Key_F","pos":{"x":0.5,"y":0.5},"switchMap":false,"type":"KMT_CLICK","posArray":[{"x":0.5,"y":0.5}]})";
    auto map = [](const QByteArray& nodes, const QByteArray& rest = R"("switchKey":"Key_QuoteLeft")") {
        return "{" + rest + ",\"keyMapNodes\":[" + nodes + "]}";
    };
    const int grave = Qt::Key_QuoteLeft;
    QTest::newRow("not JSON") << QByteArray("{\"switchKey\":") << false << QStringList{"json error: "} << 0 << 0 << grave;
    QTest::newRow("no switchKey") << QByteArray("{\"keyMapNodes\":[]}") << false << QStringList{"json error: no find switchKey"} << 0 << 0 << grave;
    QTest::newRow("switchKey a number") << QByteArray("{\"switchKey\":5}") << false << QStringList{"json error: no find switchKey"} << 0 << 0 << grave;
    // A name that is no key at all stops the load before a node is read. The next two rows name
    // real keys that may not be switch keys: those fall back to the grave accent without a
    // message, and the load completes.
    QTest::newRow("switchKey Nothing") << map(f, R"("switchKey":"Nothing")") << false << QStringList{"json error: switchKey invalid"} << 0 << 0 << grave;
    QTest::newRow("switchKey Key_F") << map(f, R"("switchKey":"Key_F")") << true << QStringList() << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("switchKey RightButton") << map(f, R"("switchKey":"RightButton")") << true << QStringList() << 1 << int(Qt::Key_F) << grave;
    // The bad entry lies between two good ones. The load stops there, so one node is in the list
    // and not two, and no key is to be found because the look-up is not filled for a stopped load.
    QTest::newRow("a number among the nodes") << map(f + ",5," + f) << false
        << QStringList{"json error: keyMapNodes node must be json object"} << 1 << 0 << grave;
    QTest::newRow("a node without type") << map(f + R"(,{"key":"Key_G"})") << false
        << QStringList{"json error: keyMapNodes no find node type"} << 1 << 0 << grave;
    // Both wrong keys are reported, so the check does not end at the first. The wheel is then
    // dropped whole, even though its other two keys are valid.
    QTest::newRow("wheel with two invalid keys") << map(f + R"(,{"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":0.2,"leftKey":"Nope","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_Zz","upOffset":0.37})")
        << true << QStringList{"json error: keyMapNodes node invalid key: Nope", "json error: keyMapNodes node invalid key: Key_Zz"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("click without switchMap") << map(R"({"key":"Key_G","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK"},)" + f)
        << true << QStringList{"json error: keyMapNodes node format error : KMT_CLICK"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("unknown types") << map(R"({"type":"KMT_MOUSE_MOVE"},{"type":"KMT_MOUSE_SCROLL"},{"type":"KMT_INVALID"},)" + f)
        << true << QStringList{"json error: keyMapNodes invalid node type: KMT_MOUSE_SCROLL"} << 1 << int(Qt::Key_F) << grave;
    // Two lines for one fault: the tap list reports that it is empty, and the node is then refused
    // for its format. Key_F behind it still loads.
    QTest::newRow("multi-tap without taps") << map(R"({"key":"Key_R","clickNodes":[],"type":"KMT_CLICK_MULTI"},)" + f)
        << true << QStringList{"json error: clickNodes is empty", "json error: keyMapNodes node format error : KMT_CLICK_MULTI"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("multi-tap with a number") << map(R"({"key":"Key_R","clickNodes":[3],"type":"KMT_CLICK_MULTI"},)" + f)
        << true << QStringList{"json error: clickNodes node must be json object"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("multi-tap without key") << map(R"({"clickNodes":[{"delay":1,"pos":{"x":0.5,"y":0.5}}],"type":"KMT_CLICK_MULTI"},)" + f)
        << true << QStringList{"json error: keyMapNodes node invalid key: "} << 1 << int(Qt::Key_F) << grave;
    // One tap over the limit. Unlike the range errors further down this does not cost the node: a
    // message is logged and Key_R stays bound. The delay of 99.5 shows that a fraction is accepted
    // as well.
    QTest::newRow("51 taps") << [&] {
        QByteArray taps;
        for (int i = 0; i < 51; ++i)
            taps += QByteArray(i ? "," : "") + R"({"delay":99.5,"pos":{"x":0.5,"y":0.5}})";
        return map(R"({"key":"Key_R","clickNodes":[)" + taps + R"(],"type":"KMT_CLICK_MULTI"})");
    }() << true << QStringList{"clickNodes too much, up to  50"} << 1 << int(Qt::Key_R) << grave;
    // A fault in the form of the mouse look stops the whole load, unlike a fault in a single
    // click, which is skipped.
    QTest::newRow("smallEyes of another type") << QByteArray(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":7,"startPos":{"x":0.5,"y":0.5},"smallEyes":{"type":"KMT_DRAG"}}})")
        << false << QStringList{"json error: smallEyes just support KMT_CLICK"} << 0 << 0 << grave;
    QTest::newRow("mouse look without speed") << QByteArray(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"startPos":{"x":0.5,"y":0.5}}})")
        << false << QStringList{"json error: mouseMoveMap on find speedRatio"} << 0 << 0 << grave;
    // Out of range: the node goes, with a line; the rest loads.
    QTest::newRow("position past the frame") << map(R"({"key":"Key_G","pos":{"x":1.5,"y":0.5},"type":"KMT_CLICK_TWICE"},)" + f)
        << true << QStringList{"out of range"} << 1 << int(Qt::Key_F) << grave;
    // Far beyond what an int can hold, so the range has to be checked while the value is still a
    // double.
    QTest::newRow("huge position") << map(R"({"key":"Key_G","startPos":{"x":1e300,"y":0.5},"endPos":{"x":0.5,"y":-1e300},"type":"KMT_DRAG"},)" + f)
        << true << QStringList{"out of range"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("negative delay") << map(R"({"key":"Key_R","clickNodes":[{"delay":-5,"pos":{"x":0.5,"y":0.5}}],"type":"KMT_CLICK_MULTI"},)" + f)
        << true << QStringList{"out of range"} << 1 << int(Qt::Key_F) << grave;
    // 24 * 60 * 60 * 1000 ms. It fits an int, so a limit on the delay itself has to reject it, not
    // an overflow check.
    QTest::newRow("delay of a day") << map(R"({"key":"Key_R","clickNodes":[{"delay":86400000,"pos":{"x":0.5,"y":0.5}}],"type":"KMT_CLICK_MULTI"},)" + f)
        << true << QStringList{"out of range"} << 1 << int(Qt::Key_F) << grave;
    QTest::newRow("wheel offset past the frame") << map(R"({"centerPos":{"x":0.16,"y":0.75},"downKey":"Key_S","downOffset":2,"leftKey":"Key_A","leftOffset":0.1,"rightKey":"Key_D","rightOffset":0.1,"type":"KMT_STEER_WHEEL","upKey":"Key_W","upOffset":0.37},)" + f)
        << true << QStringList{"out of range"} << 1 << int(Qt::Key_F) << grave;
    // A well-formed mouse look with a bad number is dropped and loading goes on, so Key_F is
    // found. A missing speedRatio, as above, stops the load.
    QTest::newRow("speed ratio 0") << QByteArray(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":0,"startPos":{"x":0.5,"y":0.5}},"keyMapNodes":[)" + f + "]}")
        << true << QStringList{"mouseMoveMap out of range"} << 1 << int(Qt::Key_F) << grave;
    // Larger than the biggest 32-bit int, 2147483647, so it has to be refused before it is
    // converted.
    QTest::newRow("speed ratio 1e10") << QByteArray(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":1e10,"startPos":{"x":0.5,"y":0.5}}})")
        << true << QStringList{"mouseMoveMap out of range"} << 0 << 0 << grave;
    // A button name that Qt itself knows, so looking the name up in Qt's enum is not enough to
    // accept it.
    QTest::newRow("a mouse button past the five") << map(R"({"key":"ExtraButton3","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"},)" + f)
        << true << QStringList{"invalid key: ExtraButton3"} << 1 << int(Qt::Key_F) << grave;
}

void TestKeyMap::loader()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, complete);
    QFETCH(QStringList, messages);
    QFETCH(int, nodes);
    QFETCH(int, findKey);
    QFETCH(int, switchKey);
    KeyMap map;
    MessageLog log;
    QCOMPARE(map.loadKeyMap(QString::fromUtf8(json)), complete);
    // Each expected text has to appear somewhere in the log. Further lines do not fail the row, so
    // a row may list just the message it is about.
    for (const QString& m : messages)
        QVERIFY2(log.contains(m), qPrintable(log.lines().join(" | ")));
    // Rows that expect no message at all must be free of loader errors. This is what keeps the
    // silent switch-key fallback silent.
    if (complete && messages.isEmpty())
        QVERIFY2(!log.contains("json error"), qPrintable(log.lines().join(" | ")));
    QCOMPARE(map.getKeyMapNodes()->size(), nodes);
    if (findKey)
        QVERIFY(map.getKeyMapNodeByKey(findKey)->type != KeyMap::KMT_INVALID);
    if (!complete) {
        // A stopped load finds no key at all.
        for (const KeyMap::KeyMapNode* n : *map.getKeyMapNodes())
            QCOMPARE(map.getKeyMapNodeByKey(n->keyNode.key)->type, KeyMap::KMT_INVALID);
    }
    // Also holds for the stopped loads: a map that failed to load still has a usable switch key.
    QCOMPARE(map.getSwitchKey(), switchKey);
}

void TestKeyMap::emptyPositionEntries()
{
    // (0, 0) entries are free slots: counted out at load, filled first,
    // and dropped when written.
    writeMap(userFolder() + "K1", R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_1","pos":{"x":0.1,"y":0.1},"switchMap":false,"type":"KMT_CLICK","posArray":[{"x":0.1,"y":0.1},{"x":0,"y":0},{"x":0.3,"y":"a"},{"x":0.4,"y":0.4},{"x":0,"y":0},{"x":0.6,"y":0.6}]}]})");
    KeyMap map;
    // Six entries are given for five slots. Slot 0 is (0.1, 0.1), slot 1 is free, slot 2 is (0.3,
    // 0) because the text "a" reads as 0, slot 3 is (0.4, 0.4), slot 4 is free, and the sixth
    // entry has no slot. That leaves three positions.
    map.init(kPkg, "K1", nullptr, false);
    KeyMap::KeyMapNode* node = map.getNodeForKey(Qt::Key_1);
    QCOMPARE(node->keyNode.posCount, 3);
    QCOMPARE(node->keyNode.posArray[2].pos, QPointF(0.3, 0));
    const Result r = map.addClickNode(Qt::Key_1, 0.7, 0.7, false);
    // Slot 1 is the first free one, before slot 4, and filling it brings the count to 4.
    QCOMPARE(qMakePair(r.code, r.index), qMakePair(2, 1));
    QVERIFY(map.saveKeyMap(QString(), false));
    KeyMap reread;
    reread.init(kPkg, "K1", nullptr, false);
    node = reread.getNodeForKey(Qt::Key_1);
    // Slots 0 to 3 are now full, so they keep their places in the file. The free slot 4 is not
    // written and comes back as (0, 0).
    QCOMPARE(node->keyNode.posCount, 4);
    QCOMPARE(node->keyNode.posArray[1].pos, QPointF(0.7, 0.7));
    QCOMPARE(node->keyNode.posArray[3].pos, QPointF(0.4, 0.4));
    QCOMPARE(node->keyNode.posArray[4].pos, QPointF(0, 0));
}

void TestKeyMap::initReReadsTheFile()
{
    const QByteArray one = R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_F","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"}]})";
    const QByteArray two = R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_G","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"}]})";
    writeMap(userFolder() + "K1", one);
    {
        KeyMap map;
        map.init(kPkg, "K1", asDevice(&m_device), false);
        QCOMPARE(map.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_CLICK_TWICE);
        // Changes the file behind the back of the loaded map, so that the next init() can succeed
        // only by reading the disk again.
        writeMap(userFolder() + "K1", two);
        // Empty names and a null device mean "as before": package, map name and device are kept,
        // and the old nodes are replaced instead of being added to.
        map.init(QString(), QString(), nullptr, false);
        QCOMPARE(map.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_INVALID);
        QCOMPARE(map.getNodeForKey(Qt::Key_G)->type, KeyMap::KMT_CLICK_TWICE);
        QCOMPARE(map.getPackageName(), kPkg);
        QCOMPARE(map.getKeyMapName(), QString("K1"));
        // Past the 5000 ms limit, so the end of the block sends a report. One report, even after
        // two init() calls, and sent although the second call passed a null device.
        m_clock.advance(6000);
    }
    QCOMPARE(m_reports.size(), 1); // the device was kept
}

void TestKeyMap::folders()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCOMPARE(KeyMap::getUserKeyMapPath(kPkg), data + "/keymap/1080_2340/com.example.game/");
    QCOMPARE(KeyMap::getKeyMapPath(kPkg), m_presets.path() + "/1080_2340/com.example.game/");
    // An empty package gives the folder of the screen size itself. It gets no "large" part even
    // when the ultra-wide flag is on, as checked again below.
    QCOMPARE(KeyMap::getUserKeyMapPath(QString()), data + "/keymap/1080_2340/");
    SettingConfig::getInstance()->isScreenExpanding = true;
    QCOMPARE(KeyMap::getUserKeyMapPath(kPkg), data + "/keymap/1080_2340/com.example.game/large/");
    QCOMPARE(KeyMap::getKeyMapPath(kPkg), m_presets.path() + "/1080_2340/com.example.game/large/");
    QCOMPARE(KeyMap::getUserKeyMapPath(QString()), data + "/keymap/1080_2340/");
    gDeviceWidth = 1080;
    gDeviceHeight = 2400;
    QCOMPARE(KeyMap::getUserKeyMapPath(kPkg), data + "/keymap/1080_2400/com.example.game/large/");
    // Width and height fall back separately: a width of -5 is replaced by 1080 while the reported
    // height of 2400 is kept.
    gDeviceWidth = -5;
    QCOMPARE(KeyMap::getUserKeyMapPath(QString()), data + "/keymap/1080_2400/");
    // A name that is no package name gives no folder at all.
    QCOMPARE(KeyMap::getUserKeyMapPath("../../x"), QString());
    QCOMPARE(KeyMap::getKeyMapPath("a/b"), QString());
}

void TestKeyMap::folderTakenAtLoad()
{
    writeMap(userFolder() + "K1", kEveryKind);
    KeyMap map;
    map.init(kPkg, "K1", nullptr, false);
    // The phone reports another size and switches to ultra-wide meanwhile.
    gDeviceWidth = 720;
    gDeviceHeight = 1600;
    SettingConfig::getInstance()->isScreenExpanding = true;
    // Key_M has a single position, so this removes its node, and the nine nodes of the source
    // become eight.
    map.removeMapNode(Qt::Key_M, 0);
    // Goes to the folder that the map was loaded from. Working the folder out again at this moment
    // would give 720_1600 with "large" and leave the old file unchanged.
    QVERIFY(map.saveKeyMap(QString(), false));
    QVERIFY(!QFileInfo::exists(KeyMap::getUserKeyMapPath(kPkg) + "K1"));
    KeyMap reread;
    // The original size and flag have to be back before this init(), or it would look in the other
    // folder and create a default map there.
    SettingConfig::getInstance()->isScreenExpanding = false;
    gDeviceWidth = 0;
    gDeviceHeight = 0;
    reread.init(kPkg, "K1", nullptr, false);
    QCOMPARE(reread.getKeyMapNodes()->size(), 8);
    QCOMPARE(reread.getNodeForKey(Qt::Key_M)->type, KeyMap::KMT_INVALID);
}

void TestKeyMap::userMapBeforePreset()
{
    const QByteArray preset = R"({"default":true,"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_P","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"}]})";
    const QByteArray user = R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[{"key":"Key_U","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"}]})";
    writeMap(presetFolder() + "X", preset);
    {
        KeyMap map;
        map.init(kPkg, "X", nullptr, false);
        QCOMPARE(map.getNodeForKey(Qt::Key_P)->type, KeyMap::KMT_CLICK_TWICE);
        // The preset carries "default": true, which marks it as not editable. Saving is still
        // possible because the result goes to the user folder.
        QVERIFY(!map.isEditable());
        QVERIFY(!QFileInfo::exists(userFolder() + "X")); // nothing created beside a preset
        // Save under the same name goes to the user folder, and is what the
        // next load reads.
        map.addClickNode(Qt::Key_N, 0.5, 0.5, false);
        QVERIFY(map.saveKeyMap(QString(), false));
    }
    KeyMap again;
    // Both folders now hold an X. Finding Key_N, which just the saved copy has, proves that the
    // user's file was read.
    again.init(kPkg, "X", nullptr, false);
    QCOMPARE(again.getNodeForKey(Qt::Key_N)->type, KeyMap::KMT_CLICK);
    writeMap(userFolder() + "X", user);
    again.init(QString(), QString(), nullptr, false);
    QCOMPARE(again.getNodeForKey(Qt::Key_U)->type, KeyMap::KMT_CLICK_TWICE);
    QCOMPARE(again.getNodeForKey(Qt::Key_P)->type, KeyMap::KMT_INVALID);
    // The preset itself is never written.
    QByteArray json;
    QString why;
    // Read through KeyMapFile because the file is encoded; the decoded text has to equal what was
    // written at the start, character for character.
    QCOMPARE(KeyMapFile::read(presetFolder() + "X", &json, &why), KeyMapFile::ReadResult::Ok);
    QCOMPARE(json, preset);
}

void TestKeyMap::saveAndSaveAs()
{
    writeMap(presetFolder() + "Preset", kEveryKind);
    KeyMap map;
    // Needs a device, since the map reaches the choice store through the link, and the tests below
    // follow the selected name.
    map.init(kPkg, "Preset", asDevice(&m_device), false);
    // A new name for a preset-only map: the user folder gets it, the choice follows.
    QVERIFY(map.saveKeyMap("Mine", false));
    QCOMPARE(map.getKeyMapName(), QString("Mine"));
    QVERIFY(QFileInfo::exists(userFolder() + "Mine"));
    QVERIFY(QFileInfo::exists(presetFolder() + "Preset"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Mine"));

    // Renaming a user map moves its file.
    QVERIFY(map.saveKeyMap("Renamed", false));
    // A rename must not leave the old file behind. The preset above did stay, because it lies
    // outside the user folder and is not the user's to move.
    QVERIFY(!QFileInfo::exists(userFolder() + "Mine"));
    QVERIFY(QFileInfo::exists(userFolder() + "Renamed"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Renamed"));

    // Save as: the same name writes nothing; another name keeps the old file.
    const QByteArray before = readFile(userFolder() + "Renamed");
    // Refused before a write, so a "copy" under its own name cannot touch the file. The bytes read
    // just above are the reference for this and for the later checks.
    QVERIFY(!map.saveAsKeyMap("Renamed"));
    QVERIFY(map.saveAsKeyMap("Second"));
    QCOMPARE(readFile(userFolder() + "Renamed"), before);
    QCOMPARE(map.getKeyMapName(), QString("Second"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("Second"));

    // Neither replaces the file of another map.
    QVERIFY(!map.saveAsKeyMap("Renamed"));
    // "Renamed" is by now another map's file, so both ways of saving refuse it. The name stays
    // "Second", and a later plain save still goes to the right file.
    QVERIFY(!map.saveKeyMap("Renamed", false));
    QCOMPARE(readFile(userFolder() + "Renamed"), before);
    QCOMPARE(map.getKeyMapName(), QString("Second"));

    // The choice reached the file on the writer thread.
    m_store->flush();
    const QJsonObject choices = QJsonDocument::fromJson(readFile(KeybroadManage::filePath())).object();
    QCOMPARE(choices.value(kPkg).toString(), QString("Second"));
}

void TestKeyMap::failedSaveKeepsEverything()
{
    writeMap(userFolder() + "K1", kEveryKind);
    KeyMap map;
    map.init(kPkg, "K1", asDevice(&m_device), false);
    m_store->setSelectedName(kPkg, "K1");
    const QByteArray before = readFile(userFolder() + "K1");
    // Something that is not a file sits where the map would be written.
    QVERIFY(QDir().mkpath(userFolder() + "Blocked"));
    QVERIFY(!map.saveAsKeyMap("Blocked"));
    // The name changes only after a successful write. If it changed first, the next save would go
    // to a place where no map exists.
    QCOMPARE(map.getKeyMapName(), QString("K1"));
    QVERIFY(QFile::remove(userFolder() + "K1"));
    QVERIFY(QDir().mkpath(userFolder() + "K1"));
    // Drops what the failed save-as may have reported, so that the count below belongs to the
    // plain save alone.
    m_notices.clear();
    QVERIFY(!map.saveKeyMap(QString(), false));
    QCOMPARE(m_notices.size(), 1);
    QVERIFY(m_notices.first().contains("could not be saved"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("K1"));
    // The directory in the way is neither removed nor replaced in order to force the save through.
    QVERIFY(QFileInfo(userFolder() + "K1").isDir());
    QCOMPARE(readFile(userFolder() + "Blocked"), QByteArray());
    QVERIFY(!before.isEmpty());
}

void TestKeyMap::deleteMap()
{
    writeMap(userFolder() + "K1", kEveryKind);
    writeMap(presetFolder() + "P1", kEveryKind);
    m_store->setSelectedName(kPkg, "K1");
    {
        auto* map = new KeyMap;
        map->init(kPkg, "K1", asDevice(&m_device), false);
        // Removes the user's file and, with it, the stored choice for the package, which would
        // otherwise name a map that is gone.
        QVERIFY(map->deleteKeyMap());
        QVERIFY(!QFileInfo::exists(userFolder() + "K1"));
        QVERIFY(!m_store->contains(kPkg));
        // The reset comes after the caller returned: the map is still usable here.
        QCOMPARE(m_resets, 0);
        QCOMPARE(map->getKeyMapName(), QString("K1"));
        delete map;
        // Runs the event loop until the posted reset arrives. The map is already deleted by then,
        // so the reset must not depend on the object that asked for it.
        QTRY_COMPARE(m_resets, 1);
    }
    {
        m_store->setSelectedName(kPkg, "P1");
        KeyMap map;
        map.init(kPkg, "P1", asDevice(&m_device), false);
        // A map that exists only as a preset is not deleted, and its choice stays. The reset is
        // requested all the same, which brings the count from 1 to 2.
        QVERIFY(!map.deleteKeyMap());
        QVERIFY(QFileInfo::exists(presetFolder() + "P1"));
        QCOMPARE(m_store->getSelectedName(kPkg), QString("P1"));
        QTRY_COMPARE(m_resets, 2);
    }
}

// ---- hostile input -------------------------------------------------------------

void TestKeyMap::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // True when the file has to be refused and moved aside, false when it loads with its bad nodes
    // left out.
    QTest::addColumn<bool>("damaged");
    const QByteArray good = KeyMapFile::encode(kEveryKind);
    QTest::newRow("empty (a save cut short)") << QByteArray() << true;
    // The encoded length is a multiple of 32 hex digits, so half of it plus 7 is an odd number:
    // the text breaks off inside a byte as well as inside a cipher block.
    QTest::newRow("truncated mid block") << good.left(good.size() / 2 + 7) << true;
    // 32 hex digits are one 16-byte block. What remains is whole blocks that decrypt, but the last
    // one, which carried the padding, is missing.
    QTest::newRow("truncated at a block") << good.left(good.size() - 32) << true;
    QTest::newRow("wrong padding") << [] {
        // Whole blocks ending in a pad that says 2 where 15 bytes say 15:
        // openssl's own pad block is cut off again.
        QByteArray plain(kEveryKind);
        // Fills up with spaces to a block boundary; the outer % 16 keeps a length that already
        // fits from getting a full extra block.
        plain += QByteArray((16 - plain.size() % 16) % 16, ' ');
        plain += QByteArray(15, char(0x0F)) + char(0x02);
        bool ok = false;
        QByteArray cipher = openssl(false, kKey, kIv, plain, &ok);
        // openssl adds a whole block of padding to input that already ends on a boundary. Cutting
        // it off makes the wrong block above the last one.
        cipher.chop(16);
        return cipher.toHex();
    }() << true;
    // Encoded correctly, so decryption and padding succeed and the fault shows only when the
    // result is parsed.
    QTest::newRow("garbage after decryption") << KeyMapFile::encode(QByteArray::fromHex("8f00ff13c0deadbeef0102030405")) << true;
    QTest::newRow("invalid JSON") << KeyMapFile::encode("{\"switchKey\": \"Key_QuoteLeft\", ") << true;
    QTest::newRow("JSON array") << KeyMapFile::encode("[1, 2]") << true;
    // Valid JSON with a valid switch key, but its node list stops the loader. Such a file counts
    // as damaged too, not just one that cannot be parsed.
    QTest::newRow("not a map") << KeyMapFile::encode(R"({"switchKey":"Key_QuoteLeft","keyMapNodes":[7]})") << true;
    // The letter a is a hex digit, so this is not rejected for its characters; the length is what
    // sets this row apart.
    QTest::newRow("ten megabytes") << QByteArray(10 * 1024 * 1024, 'a') << true;
    // Range errors cost single entries and not the file: the mouse look and Key_G go, Key_F stays,
    // and the file is left where it is.
    QTest::newRow("out-of-range numbers") << KeyMapFile::encode(R"({"switchKey":"Key_QuoteLeft","mouseMoveMap":{"speedRatio":-3,"startPos":{"x":0.5,"y":0.5}},"keyMapNodes":[{"key":"Key_G","pos":{"x":7,"y":-1},"type":"KMT_CLICK_TWICE"},{"key":"Key_F","pos":{"x":0.5,"y":0.5},"type":"KMT_CLICK_TWICE"}]})") << false;
}

void TestKeyMap::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    const QString path = userFolder() + "K1";
    // Written raw, without KeyMapFile::write(), which would encode the bytes and hide the damage.
    QVERIFY(TestSupport::writeFile(path, content));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Every file under the data folder with its content, so a change to a file the test does not
    // think of shows up as well.
    const QMap<QString, QByteArray> before = snapshot(data);

    KeyMap map;
    map.init(kPkg, "K1", nullptr, false);
    QMap<QString, QByteArray> after = snapshot(data);
    if (!damaged) {
        // Loading alone must not write: dropped nodes are not removed from the file on disk.
        QCOMPARE(after, before);
        QVERIFY(m_notices.isEmpty());
        QCOMPARE(map.getKeyMapNodes()->size(), 1);
        QCOMPARE(map.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_CLICK_TWICE);
        return;
    }
    // A load stopped half-way may leave nodes in the list, so it is enough here that the key
    // cannot be found.
    QVERIFY(map.getKeyMapNodes()->isEmpty() || map.getNodeForKey(Qt::Key_F)->type == KeyMap::KMT_INVALID);
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.first().contains("K1.bak"), qPrintable(m_notices.first()));
    // Moved aside whole; nothing else changed.
    QCOMPARE(after.value(path + ".bak"), content);
    QVERIFY(!after.contains(path));
    after.remove(path + ".bak");
    // What should remain is the first snapshot without the damaged file. This also shows that no
    // default map is written in its place during loading.
    QMap<QString, QByteArray> expected = before;
    expected.remove(path);
    QCOMPARE(after, expected);

    // A save now writes a fresh file; the damaged one stays kept.
    map.addClickNode(Qt::Key_F, 0.5, 0.5, false);
    // The path is free again, so the save succeeds there, and it must not overwrite the kept copy.
    QVERIFY(map.saveKeyMap(QString(), false));
    QCOMPARE(readFile(path + ".bak"), content);
    KeyMap reread;
    reread.init(kPkg, "K1", nullptr, false);
    QCOMPARE(reread.getNodeForKey(Qt::Key_F)->type, KeyMap::KMT_CLICK);
}

void TestKeyMap::hostileNames_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("name");
    QTest::newRow("map name climbing out") << kPkg << "../../../../evil";
    QTest::newRow("map name dot dot") << kPkg << "..";
    QTest::newRow("map name absolute") << kPkg << "/tmp/evil";
    QTest::newRow("package climbing out") << "../../../x" << "Keyboard1";
    QTest::newRow("package with a slash") << "com.example/../../x" << "Keyboard1";
    QTest::newRow("empty package") << "" << "Keyboard1";
    // With an empty package the folder is the one for the screen size, so the name would land
    // directly in it, next to the package folders.
    QTest::newRow("package over the choice file") << "" << "keybroadmap";
}

void TestKeyMap::hostileNames()
{
    QFETCH(QString, package);
    QFETCH(QString, name);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder has to exist, since a path with ".." through a missing directory fails on its own
    // and would prove nothing about the name check.
    QDir().mkpath(data + "/keymap/1080_2340");
    m_store->setSelectedName(kPkg, "K1");
    // Puts the pending choice on disk before the snapshot. A later write by the store's thread
    // would otherwise look like a change made by the bad name.
    m_store->flush();
    // The test's own root: HOME, the data folder and everything a name
    // climbing out of the key-map folders could reach from there.
    const QString root = QFileInfo(QDir::homePath()).absolutePath();
    const QMap<QString, QByteArray> before = snapshot(root);
    {
        KeyMap map;
        // No device here, so this map cannot reach the choice store, and what it does shows in the
        // files alone.
        map.init(package, name, nullptr, false);
        QVERIFY(map.getKeyMapNodes()->isEmpty());
        map.addClickNode(Qt::Key_F, 0.5, 0.5, false);
        // Editing in memory works as usual, but the map has no valid place on disk, so the save is
        // refused.
        QVERIFY(!map.saveKeyMap(QString(), false));
        // Under a good name in a good package folder it may be saved.
        QCOMPARE(map.saveAsKeyMap("Other"), KeyMapFile::isValidPackageName(package));
        // After the save-as the map may be called "Other" and lie in a proper folder, where
        // deleting may succeed. With a bad package it has to fail.
        QVERIFY(!map.deleteKeyMap() || KeyMapFile::isValidPackageName(package));
    }
    {
        // A good map given a bad new name.
        KeyMap map;
        // Creates the default file "Good", which is taken out of the comparison below. The device
        // is given so that a name wrongly accepted would also show in the stored choice.
        map.init(kPkg, "Good", asDevice(&m_device), false);
        // The extra "../" turns even the harmless names of the table, such as "Keyboard1", into
        // ones that leave the folder.
        QVERIFY(!map.saveKeyMap("../" + name, false));
        QVERIFY(!map.saveAsKeyMap("../../evil"));
        QCOMPARE(map.getKeyMapName(), QString("Good"));
    }
    m_store->flush();
    QMap<QString, QByteArray> after = snapshot(root);
    // Only the good map's default file (and a good save as) is new.
    QVERIFY(after.remove(userFolder() + "Good"));
    // The removal is not checked here, as it is for "Good", because the delete above may already
    // have taken the file away.
    if (KeyMapFile::isValidPackageName(package))
        after.remove(userFolder(package) + "Other");
    QCOMPARE(after, before);
    // An absolute name could land outside the tree covered by the snapshots, so this path is
    // checked separately.
    QVERIFY(!QFileInfo::exists("/tmp/evil"));
    QCOMPARE(m_store->getSelectedName(kPkg), QString("K1"));
}

// Sets up the application object that MouseControlDialog needs as a widget. The moc output is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestKeyMap)
#include "tst_keymap.moc"
