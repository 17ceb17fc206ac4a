/*
 * Turns key-map JSON into nodes that can be looked up by key, lets an editor change them, and
 * writes them back. init finds the text through getGameScript, loadKeyMap builds the nodes and
 * fillLookupTables indexes them; saveKeyMap goes the other way through toJson. m_keyMapNodes owns
 * the nodes, while the two hashes and the wheel and mouse-look indexes only refer to them, so an
 * edit must keep all of these in step. Positions run from 0 to 1, and (0, 0) marks a free slot.
 */
#include "KeyMap.h"

#include "DeviceScreenSize.h"
#include "GameInputClock.h"
#include "KeybroadManage.h"
#include "KeyMapChoiceStore.h"
#include "KeyMapDeviceLink.h"
#include "KeyMapFile.h"
#include "KeyMapLog.h"
#include "MouseControlDialog.h"
#include "SettingConfig.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VAlarmDialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// One hook serves all maps. As a function-local static it is constructed at its first use,
// whatever the order of static initialisation elsewhere.
KeyMap::NoticeHook& noticeHook()
{
    static KeyMap::NoticeHook hook;
    return hook;
}

// Limits of what a file may hold; a node outside them is dropped.
constexpr int kMinSpeedRatio = 1;
// Inclusive after truncation: the reader compares with this limit plus one before the cast, so
// 1000.7 is accepted as 1000 and 1001 is refused.
constexpr int kMaxSpeedRatio = 1000;
// Tested in the same way: a delay of 60000.9 becomes 60000, while 60001 drops the whole timed-taps
// node.
constexpr int kMaxDelayMs = 60000;

// Keeps the low 32 bits of the epoch time, which wrap about every 49.7 days. A stamp can be
// negative and means something only as a difference, which is how sendUsageReport uses it.
int lowMillis()
{
    return static_cast<int>(static_cast<quint32>(GameInputClock::current()->nowMs() & 0xFFFFFFFF));
}

// Tests the form only: both members must be numbers, of whatever size. The range is tested
// separately by the loaders, so a malformed node and an out-of-range node are logged differently.
bool isPosition(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    return o.value(QStringLiteral("x")).isDouble() && o.value(QStringLiteral("y")).isDouble();
}

// A position member: its numbers, 0 for a coordinate that is not one.
QPointF toPoint(const QJsonValue& value)
{
    // toObject gives an empty object for a value that is not one. A malformed posArray entry,
    // which loadNode does not pass through isPosition, therefore becomes (0, 0) and counts as a
    // free slot.
    const QJsonObject o = value.toObject();
    const QJsonValue x = o.value(QStringLiteral("x"));
    const QJsonValue y = o.value(QStringLiteral("y"));
    return QPointF(x.isDouble() ? x.toDouble() : 0.0, y.isDouble() ? y.toDouble() : 0.0);
}

QJsonObject fromPoint(const QPointF& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("x"), p.x());
    o.insert(QStringLiteral("y"), p.y());
    return o;
}

// Written so that NaN is out of range too.
bool inUnitRange(double v)
{
    return v >= 0.0 && v <= 1.0;
}

bool inUnitRange(const QPointF& p)
{
    return inUnitRange(p.x()) && inUnitRange(p.y());
}

bool isEmptyPos(const QPointF& p)
{
    // (0, 0) is the marker for an unused slot, so a position at exactly that corner cannot be told
    // from no position.
    return p == QPointF(0, 0);
}

// The mouse buttons a map may name: those a PC mouse has. Higher "extra"
// buttons would share their values with keyboard key codes.
bool isMappableButton(int value)
{
    return value == Qt::LeftButton || value == Qt::RightButton || value == Qt::MiddleButton ||
           value == Qt::BackButton || value == Qt::ForwardButton;
}

// A bindable key of the table as the node records it: a mouse button (the
// middle one is the switch key, never bound) or a keyboard key.
KeyMap::ActionType actionTypeOf(int key)
{
    const bool mouse = key == Qt::LeftButton || key == Qt::RightButton || key == Qt::BackButton ||
                       key == Qt::ForwardButton;
    return mouse ? KeyMap::AT_MOUSE : KeyMap::AT_KEY;
}

QByteArray defaultMapJson()
{
    // The text must satisfy loadKeyMap, which refuses a map without switchKey but accepts an empty
    // node list. getGameScript writes it as the first file of a map that exists nowhere yet.
    QJsonObject root;
    root.insert(QStringLiteral("keyMapNodes"), QJsonArray());
    root.insert(QStringLiteral("switchKey"), SettingConfig::getInstance()->isMiddleButtonUsed
                                                 ? QStringLiteral("MiddleButton")
                                                 : QStringLiteral("Key_QuoteLeft"));
    return QJsonDocument(root).toJson();
}

QString userRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/keymap/");
}

const QString& presetRoot()
{
    // Fixed at the first use for the whole run.
    static const QString root =
        KeyMapFile::presetRootFrom(qgetenv("QVX_KEYMAP_PATH"), QCoreApplication::applicationDirPath());
    return root;
}

QString sizeFolder()
{
    // Each dimension falls back on its own: width 1440 with height 0 gives "1440_2340/". The
    // trailing slash is needed because the path parts are joined by plain concatenation.
    const int w = gDeviceWidth.load();
    const int h = gDeviceHeight.load();
    return QStringLiteral("%1_%2/").arg(w > 0 ? w : 1080).arg(h > 0 ? h : 2340);
}

QString packageFolder(const QString& packageName)
{
    // An empty package adds no folder, so the path ends at the size folder. Otherwise
    // "com.example.game" gives "com.example.game/large/" while the screen is expanding and
    // "com.example.game/" when it is not, which keeps the maps of the two modes apart.
    if (packageName.isEmpty())
        return QString();
    return packageName + (SettingConfig::getInstance()->isScreenExpanding ? QStringLiteral("/large/") : QStringLiteral("/"));
}

} // namespace

// The slot numbers are set once here; later edits in this class change only a slot's pos, so index
// keeps matching the place in the array.
KeyMap::KeyNode::KeyNode()
{
    for (int i = 0; i < kMaxPositions; ++i)
        posArray[i].index = i;
}

// Puts p into both pos and slot 0 and counts one position. The readers of clicks, timed taps and
// wheels clear slot 0 and the count afterwards, because their places come from elsewhere.
KeyMap::KeyNode::KeyNode(ActionType t, int k, QPointF p, QPointF e, double o)
    : type(t)
    , key(k)
    , pos(p)
    , endPos(e)
    , offset(o)
    , posCount(1)
{
    for (int i = 0; i < kMaxPositions; ++i)
        posArray[i].index = i;
    posArray[0].pos = p;
}

// The start stamp is taken here, before any load, so the usage report covers the object's whole
// life. The backquote switch key gives a map a usable switch key even when its first load fails.
KeyMap::KeyMap(QObject* parent)
    : QObject(parent)
    , m_startTime(lowMillis())
    , m_switchKey(AT_KEY, Qt::Key_QuoteLeft)
    , m_metaEnumKey(QMetaEnum::fromType<Qt::Key>())
    , m_metaEnumMouseButtons(QObject::staticQtMetaObject.enumerator(QObject::staticQtMetaObject.indexOfEnumerator("MouseButtons")))
    , m_metaEnumKeyMapType(QMetaEnum::fromType<KeyMapType>())
{
}

KeyMap::~KeyMap()
{
    // The end stamp has to be set before sendUsageReport, which subtracts the start stamp from it.
    m_endTime = lowMillis();
    sendUsageReport();
    delete m_mouseControlDialog;
    clearNodes();
}

// ---- questions and notices ---------------------------------------------

void KeyMap::setNoticeHook(NoticeHook hook)
{
    noticeHook() = std::move(hook);
}

void KeyMap::notify(const QString& text)
{
    qCWarning(lcKeyMap).noquote() << text;
    // An installed hook takes the place of the dialog; the text has been logged in either case.
    if (noticeHook()) {
        noticeHook()(text);
        return;
    }
    // Not modal: a load runs while the session handles the phone's messages.
    auto* dialog = new VAlarmDialog(1);
    // No pointer to the dialog is kept, so closing it must also delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMessage(text);
    dialog->show();
}

// ---- key-name table --------------------------------------------------------

const QMap<int, QString>& KeyMap::keyNames()
{
    // Built by the lambda at the first call and shared by all maps. It also decides what can be
    // bound: addClickNode and rekeyNode refuse a key that has no entry, so a new bindable key
    // needs a row in initKeyNames.
    static const QMap<int, QString> names = [] {
        QMap<int, QString> m;
        initKeyNames(m);
        return m;
    }();
    return names;
}

void KeyMap::initKeyNames(QMap<int, QString>& names)
{
    // Qt's codes for digits, upper-case letters and ASCII punctuation equal the character codes,
    // so the code converts straight to its label: Qt::Key_A is 0x41, the character A.
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        names.insert(k, QString(QChar(k)));
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        names.insert(k, QString(QChar(k)));
    for (int k : {Qt::Key_Minus, Qt::Key_Equal, Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Backslash,
                  Qt::Key_Semicolon, Qt::Key_Apostrophe, Qt::Key_Comma, Qt::Key_Period})
        names.insert(k, QString(QChar(k)));
    // The function-key codes are consecutive, so i = 11 gives Qt::Key_F12 with the label "F12".
    for (int i = 0; i < 12; ++i)
        names.insert(Qt::Key_F1 + i, QStringLiteral("F%1").arg(i + 1));
    names.insert(Qt::Key_Tab, QStringLiteral("Tab"));
    names.insert(Qt::Key_CapsLock, QStringLiteral("Cap"));
    names.insert(Qt::Key_Return, QStringLiteral("Enter"));
    names.insert(Qt::Key_Shift, QStringLiteral("Shift"));
    names.insert(Qt::Key_Control, QStringLiteral("Ctrl"));
    names.insert(Qt::Key_Alt, QStringLiteral("Alt"));
    names.insert(Qt::Key_Space, QStringLiteral("Space"));
    names.insert(Qt::Key_Home, QStringLiteral("Home"));
    names.insert(Qt::Key_End, QStringLiteral("End"));
    names.insert(Qt::Key_PageUp, QStringLiteral("PgUp"));
    names.insert(Qt::Key_PageDown, QStringLiteral("PgDn"));
    names.insert(Qt::Key_Delete, QStringLiteral("Del"));
    names.insert(Qt::Key_Escape, QStringLiteral("Esc"));
    names.insert(Qt::Key_Up, QString(QChar(0x2191)));
    names.insert(Qt::Key_Left, QString(QChar(0x2190)));
    names.insert(Qt::Key_Down, QString(QChar(0x2193)));
    names.insert(Qt::Key_Right, QString(QChar(0x2192)));
    // Mouse buttons share this int-keyed table with the keyboard. The values used here run from 1
    // to 16, below Qt::Key_Space (0x20), so the two kinds do not collide.
    names.insert(Qt::LeftButton, QStringLiteral("M1"));
    names.insert(Qt::RightButton, QStringLiteral("M2"));
    // Has a label although it cannot be bound: addClickNode and rekeyNode refuse the middle button
    // before they consult the table.
    names.insert(Qt::MiddleButton, QStringLiteral("M3"));
    names.insert(Qt::BackButton, QStringLiteral("Mb"));
    names.insert(Qt::ForwardButton, QStringLiteral("Mf"));
}

// ---- nodes and look-up tables ----------------------------------------------

void KeyMap::clearNodes()
{
    // Tells an addClickNode that is waiting in a question that the node it looked at is gone. Each
    // reload passes through here, so a changed number means the nodes were replaced.
    ++m_generation;
    qDeleteAll(m_keyMapNodes);
    m_keyMapNodes.clear();
    m_keyNodeHash.clear();
    m_mouseNodeHash.clear();
    // -1 means there is no such node. An index kept across the clearing would point at an
    // unrelated node once the list is filled again.
    m_steerWheelIndex = -1;
    m_mouseMoveIndex = -1;
}

// Deletes the node, so its hash entries must be removed first or they would dangle. Kept indexes
// behind the gap move down by one: with the wheel at 3, removing node 1 puts it at 2, and removing
// node 3 itself sets the index to -1.
void KeyMap::removeNodeAt(int index)
{
    KeyMapNode* node = m_keyMapNodes.takeAt(index);
    for (int* kept : {&m_steerWheelIndex, &m_mouseMoveIndex}) {
        if (*kept == index)
            *kept = -1;
        else if (*kept > index)
            --*kept;
    }
    delete node;
}

// A key of type AT_INVALID enters neither table and so is not found by a look-up. One key may hold
// several nodes; value() then gives the one inserted last.
void KeyMap::insertKey(const KeyNode& keyNode, KeyMapNode* node)
{
    if (keyNode.type == AT_MOUSE)
        m_mouseNodeHash.insert(keyNode.key, node);
    else if (keyNode.type == AT_KEY)
        m_keyNodeHash.insert(keyNode.key, node);
}

void KeyMap::removeKey(const KeyNode& keyNode, KeyMapNode* node)
{
    // Only this node's entry: another node of the same key (a file may
    // hold two) stays bound, as it stays in the list.
    if (keyNode.type == AT_MOUSE)
        m_mouseNodeHash.remove(keyNode.key, node);
    else if (keyNode.type == AT_KEY)
        m_keyNodeHash.remove(keyNode.key, node);
}

// Rebuilds both tables from the list, so it must run after the list is complete. A wheel is
// entered under its four direction keys, all leading to the same node; mouse look is left out
// because m_mouseMoveIndex finds it.
void KeyMap::fillLookupTables()
{
    m_keyNodeHash.clear();
    m_mouseNodeHash.clear();
    for (KeyMapNode* node : qAsConst(m_keyMapNodes)) {
        switch (node->type) {
        case KMT_CLICK:
        case KMT_CLICK_TWICE:
        case KMT_CLICK_MULTI:
        case KMT_DRAG:
            insertKey(node->keyNode, node);
            break;
        case KMT_STEER_WHEEL:
            insertKey(node->left, node);
            insertKey(node->right, node);
            insertKey(node->up, node);
            insertKey(node->down, node);
            break;
        default:
            break;
        }
    }
}

// Does not return null: an unbound key gives m_invalidNode, so callers test the type. That node is
// shared by all failed look-ups and must not be written to. Keyboard keys are searched before
// mouse buttons.
KeyMap::KeyMapNode* KeyMap::getKeyMapNodeByKey(int key)
{
    if (KeyMapNode* node = m_keyNodeHash.value(key, nullptr))
        return node;
    if (KeyMapNode* node = m_mouseNodeHash.value(key, nullptr))
        return node;
    return &m_invalidNode;
}

// Searches the keyboard table alone, unlike getKeyMapNodeByKey, so a mouse binding is not found
// from a keyboard code.
KeyMap::KeyMapNode* KeyMap::getNodeForKey(int key)
{
    KeyMapNode* node = m_keyNodeHash.value(key, nullptr);
    return node ? node : &m_invalidNode;
}

KeyMap::KeyMapNode* KeyMap::getNodeForButton(int button)
{
    KeyMapNode* node = m_mouseNodeHash.value(button, nullptr);
    return node ? node : &m_invalidNode;
}

KeyMap::KeyMapNode* KeyMap::getMouseMoveMap()
{
    // The range test also covers -1, the value for a map without mouse look.
    if (m_mouseMoveIndex < 0 || m_mouseMoveIndex >= m_keyMapNodes.size())
        return &m_invalidNode;
    return m_keyMapNodes.at(m_mouseMoveIndex);
}

bool KeyMap::switchKeyMatchesSetting() const
{
    const bool middle = SettingConfig::getInstance()->isMiddleButtonUsed;
    // Gives false when the setting changed after the load. For example, a map read with the middle
    // button off holds the backquote as AT_KEY; once the setting is on, AT_MOUSE is expected.
    return middle ? m_switchKey.type == AT_MOUSE : m_switchKey.type == AT_KEY;
}

// ---- edits -----------------------------------------------------------------

KeyMap::Result KeyMap::addClickNode(int key, double x, double y, bool switchMap)
{
    // The switch keys are never bound.
    if (key == Qt::Key_QuoteLeft || key == Qt::MiddleButton)
        return {Result::FAIL_ILLEGAL_KEY, -1};
    if (!keyNames().contains(key))
        return {Result::FAIL_ILLEGAL_KEY, -1};

    // The present holder of the key decides: an unbound key gets a new node, a click with a free
    // slot can take another position after a question, and the other cases are refused with
    // different codes.
    KeyMapNode* node = getKeyMapNodeByKey(key);
    if (node->type == KMT_INVALID) {
        auto* added = new KeyMapNode;
        added->type = KMT_CLICK;
        added->keyNode = KeyNode(actionTypeOf(key), key, QPointF(x, y));
        added->switchMap = switchMap;
        m_keyMapNodes.append(added);
        insertKey(added->keyNode, added);
        return {Result::SUCCESS_NEW_KEY, -1};
    }

    // The questions below run an event loop of their own, in which the session
    // may replace this map (a new foreground app) or the editor reload it:
    // after each, nothing from before is used unchecked.
    QPointer<KeyMap> self(this);
    if (node->type == KMT_CLICK && node->keyNode.posCount < kMaxPositions) {
        // The counter is compared rather than the node pointer, because after a reload a new node
        // may lie at the old address.
        const quint64 generation = m_generation;
        const int answer = UserPrompt::ask(0, QObject::tr("Do you want to add the same key?"));
        // Gone, or read again (Reset, close): the question was about nodes
        // that are no more, so nothing is added to the new ones.
        if (!self || m_generation != generation)
            return {Result::FAIL_OTHER, -1};
        // Only the answer 1 adds the position; with another answer the node stays as it was.
        if (answer != 1)
            return {Result::FAIL_ALREADY_EXIST, -1};
        // Looked up again even though the generation matches: removeMapNode deletes a node without
        // raising the counter, and another edit may have filled the last slot during the question.
        node = getKeyMapNodeByKey(key);
        if (node->type != KMT_CLICK || node->keyNode.posCount >= kMaxPositions)
            return {Result::FAIL_OTHER, -1};
        for (int i = 0; i < kMaxPositions; ++i) {
            // Takes the first free slot, since removals leave gaps: with slots 0 and 2 in use the
            // position goes into slot 1, and 1 is the index returned. Callers need that index for
            // removeMapNode and updateClickPos.
            if (isEmptyPos(node->keyNode.posArray[i].pos)) {
                node->keyNode.posArray[i].pos = QPointF(x, y);
                ++node->keyNode.posCount;
                return {Result::SUCCESS_SAME_KEY, i};
            }
        }
        return {Result::FAIL_OTHER, -1};
    }
    // The notices here and below may also outlive this map, so after them only a constant result
    // is returned and no member is read.
    if (node->type == KMT_CLICK) {
        UserPrompt::ask(1, QObject::tr("Unable to add, the same character has reached the maximum value"));
        return {Result::FAIL_MAX_KEY_NUM, -1};
    }
    if (node->type == KMT_STEER_WHEEL) {
        UserPrompt::ask(1, QObject::tr("This button has been occupied by the roulette. Please use other buttons or delete the roulette"));
        return {Result::FAIL_STEER_WHEEL, -1};
    }
    return {Result::FAIL_OTHER, -1};
}

KeyMap::Result KeyMap::modifyMapNodeKey(int key, double x, double y, int oldKey, int index, bool switchMap)
{
    qCDebug(lcKeyMap) << " modifyMapNodeKey ";
    // The kind of the old node chooses the path. Double taps, timed taps and drags go to
    // rekeyNode, and x, y, index and switchMap are then ignored; otherwise the position is added
    // under the new key first.
    KeyMapNode* old = getKeyMapNodeByKey(oldKey);
    if (old->type == KMT_CLICK_TWICE || old->type == KMT_CLICK_MULTI || old->type == KMT_DRAG)
        return rekeyNode(old, key);
    QPointer<KeyMap> self(this);
    const Result r = addClickNode(key, x, y, switchMap);
    if (!self)
        return r;
    // The old position goes only once the new one is in place, so a refused key or a declined
    // question loses nothing. If it was the old key's last position, the old node goes too.
    if (r.code == Result::SUCCESS_NEW_KEY || r.code == Result::SUCCESS_SAME_KEY)
        removeMapNode(oldKey, index);
    return r;
}

KeyMap::Result KeyMap::rekeyNode(KeyMapNode* node, int key)
{
    // A double tap, timed taps or a drag stays what it is under its new
    // key: only the key changes, never its kind, places or times.
    if (key == Qt::Key_QuoteLeft || key == Qt::MiddleButton || !keyNames().contains(key))
        return {Result::FAIL_ILLEGAL_KEY, -1};
    const KeyMapNode* taken = getKeyMapNodeByKey(key);
    // The new key is the node's own key, so there is nothing to change; the caller gets
    // FAIL_OTHER, not a success.
    if (taken == node)
        return {Result::FAIL_OTHER, -1};
    if (taken->type == KMT_STEER_WHEEL) {
        UserPrompt::ask(1, QObject::tr("This button has been occupied by the roulette. Please use other buttons or delete the roulette"));
        return {Result::FAIL_STEER_WHEEL, -1};
    }
    if (taken->type != KMT_INVALID) {
        qCDebug(lcKeyMap) << "rekeyNode: the key is bound already:" << keyName(key);
        return {Result::FAIL_ALREADY_EXIST, -1};
    }
    // The entry must go while keyNode still holds the old key and type, since removeKey searches
    // by both. Changing the key first would leave the old key bound to this node.
    removeKey(node->keyNode, node);
    node->keyNode.type = actionTypeOf(key);
    node->keyNode.key = key;
    insertKey(node->keyNode, node);
    return {Result::SUCCESS_NEW_KEY, 0};
}

// Removes one position and returns true only when that was the last one and the node went with it.
// With slots 0 and 1 in use, removing slot 0 gives false and keeps the node; removing slot 1 then
// gives true.
bool KeyMap::removeMapNode(int key, int index)
{
    qCDebug(lcKeyMap) << " removeMapNode : " << m_metaEnumKey.valueToKey(key);
    KeyMapNode* node = getKeyMapNodeByKey(key);
    if (node->type == KMT_INVALID)
        return false;
    if (node->type != KMT_CLICK) {
        qCDebug(lcKeyMap) << "error removeMapNode type: " << m_metaEnumKeyMapType.valueToKey(node->type);
        return false;
    }
    // Only a slot that holds a position: a repeated removal must not count
    // the node down to nothing while another slot still holds a position.
    if (index < 0 || index >= kMaxPositions || isEmptyPos(node->keyNode.posArray[index].pos))
        return false;
    node->keyNode.posArray[index].pos = QPointF(0, 0);
    --node->keyNode.posCount;
    if (node->keyNode.posCount > 0)
        return false;
    // The hash entry goes first because removeNodeAt deletes the node.
    removeKey(node->keyNode, node);
    removeNodeAt(m_keyMapNodes.indexOf(node));
    return true;
}

KeyMap::Result KeyMap::addSteerWheel()
{
    bool taken = false;
    const QPair<int, const char*> keys[] = {
        {Qt::Key_W, "key_W"}, {Qt::Key_S, "key_S"}, {Qt::Key_A, "key_A"}, {Qt::Key_D, "key_D"}};
    // All four keys are tested before anything changes, so the log names each key that is taken
    // and a refusal leaves the map as it was.
    for (const auto& k : keys) {
        if (getKeyMapNodeByKey(k.first)->type != KMT_INVALID) {
            qCDebug(lcKeyMap).noquote() << QStringLiteral("addSteerWheel() fail : %1 already mapped with other keys.")
                                      .arg(QLatin1String(k.second));
            taken = true;
        }
    }
    if (taken)
        return {Result::FAIL_ALREADY_EXIST, -1};
    auto* node = new KeyMapNode;
    node->type = KMT_STEER_WHEEL;
    node->centerPos = QPointF(0.16, 0.75);
    // The starting offsets follow the same proportions as updateSteerWheel without screen
    // expanding: 0.1 sideways, 0.1 * 3.7 = 0.37 up and 0.1 * 2 = 0.2 down.
    node->left = KeyNode(AT_KEY, Qt::Key_A, QPointF(), QPointF(), 0.1);
    node->right = KeyNode(AT_KEY, Qt::Key_D, QPointF(), QPointF(), 0.1);
    node->up = KeyNode(AT_KEY, Qt::Key_W, QPointF(), QPointF(), 0.37);
    node->down = KeyNode(AT_KEY, Qt::Key_S, QPointF(), QPointF(), 0.2);
    // Before the append, the list size is the index the new node is about to get.
    m_steerWheelIndex = m_keyMapNodes.size();
    m_keyMapNodes.append(node);
    insertKey(node->left, node);
    insertKey(node->right, node);
    insertKey(node->up, node);
    insertKey(node->down, node);
    return {Result::SUCCESS_NEW_KEY, -1};
}

bool KeyMap::removeSteerWheel()
{
    if (m_steerWheelIndex < 0 || m_steerWheelIndex >= m_keyMapNodes.size())
        return false;
    KeyMapNode* node = m_keyMapNodes.at(m_steerWheelIndex);
    // Uses the keys stored in the node rather than W, A, S and D, because a file may bind a wheel
    // to other keys. All four entries must go before the node is deleted.
    removeKey(node->left, node);
    removeKey(node->right, node);
    removeKey(node->up, node);
    removeKey(node->down, node);
    removeNodeAt(m_steerWheelIndex);
    m_steerWheelIndex = -1;
    return true;
}

KeyMap::Result KeyMap::addMouseMoveMap()
{
    auto* node = new KeyMapNode;
    node->type = KMT_MOUSE_MOVE;
    node->startPos = QPointF(0.57, 0.26);
    node->speedRatio = 7;
    // AT_INVALID means mouse look without a small-eyes key; nodeToJson then leaves that member out
    // of the file.
    node->smallEyes.type = AT_INVALID;
    m_mouseMoveIndex = m_keyMapNodes.size();
    m_keyMapNodes.append(node);
    return {Result::SUCCESS_NEW_KEY, -1};
}

bool KeyMap::removeMouseMoveMap()
{
    if (m_mouseMoveIndex < 0 || m_mouseMoveIndex >= m_keyMapNodes.size())
        return false;
    // No hash entry has to be removed first, since fillLookupTables and addMouseMoveMap do not
    // enter this node in the tables.
    removeNodeAt(m_mouseMoveIndex);
    m_mouseMoveIndex = -1;
    return true;
}

void KeyMap::updateClickPos(int key, double x, double y, int index)
{
    KeyMapNode* node = getKeyMapNodeByKey(key);
    // The cap of a double tap stands for its place, the cap of a drag for
    // where it starts: a moved cap moves that.
    if ((node->type == KMT_CLICK_TWICE || node->type == KMT_DRAG) && index == 0) {
        // pos is what nodeToJson writes for these two kinds, and slot 0 repeats it, so both are
        // changed together.
        node->keyNode.pos = QPointF(x, y);
        node->keyNode.posArray[0].pos = node->keyNode.pos;
        return;
    }
    // Timed taps and wheels are not moved by this call, and an index outside the array is ignored.
    if (node->type != KMT_CLICK || index < 0 || index >= kMaxPositions)
        return;
    PosNode& slot = node->keyNode.posArray[index];
    const QPointF p(x, y);
    // A position written into an empty slot takes the slot, so the count
    // keeps matching the positions the key plays.
    if (isEmptyPos(slot.pos) && !isEmptyPos(p))
        ++node->keyNode.posCount;
    else if (!isEmptyPos(slot.pos) && isEmptyPos(p))
        --node->keyNode.posCount;
    slot.pos = p;
    // With at most one position, pos follows the moved slot. With two or more, pos keeps its
    // earlier value and the slots alone carry the change.
    if (node->keyNode.posCount < 2)
        node->keyNode.pos = p;
}

void KeyMap::updateMouseMovePos(double x, double y)
{
    if (m_mouseMoveIndex < 0 || m_mouseMoveIndex >= m_keyMapNodes.size())
        return;
    KeyMapNode* node = m_keyMapNodes.at(m_mouseMoveIndex);
    if (node->type == KMT_MOUSE_MOVE)
        node->startPos = QPointF(x, y);
}

void KeyMap::updateSteerWheel(double x, double y, double offset)
{
    if (m_steerWheelIndex < 0 || m_steerWheelIndex >= m_keyMapNodes.size())
        return;
    KeyMapNode* node = m_keyMapNodes.at(m_steerWheelIndex);
    if (node->type != KMT_STEER_WHEEL)
        return;
    node->centerPos = QPointF(x, y);
    // Each offset is held to the one range the reader accepts: a wheel
    // grown large on a narrow editor surface would otherwise be written
    // with an up offset above 1 and dropped from the map when it is read
    // again. The touch never leaves the frame anyway, so a longer reach
    // than the whole frame changes nothing the phone sees.
    const auto capped = [](double v) { return std::min(v, 1.0); };
    node->left.offset = capped(offset);
    node->right.offset = capped(offset);
    // With offset 0.3 the up reach would be 0.3 * 3.7 = 1.11 and is held to 1.0; while the screen
    // is expanding it is 0.3 * 2.7 = 0.81. Left and right stay at 0.3 and down becomes 0.6.
    node->up.offset = capped(offset * (SettingConfig::getInstance()->isScreenExpanding ? 2.7 : 3.7));
    node->down.offset = capped(offset * 2);
}

void KeyMap::showMouseControlNotice()
{
    // Only the left button, the right button and mouse look count as using the mouse; a map that
    // binds just the side buttons shows no notice.
    const bool usesMouse = getKeyMapNodeByKey(Qt::RightButton)->type != KMT_INVALID ||
                           getKeyMapNodeByKey(Qt::LeftButton)->type != KMT_INVALID || hasMouseMoveMap();
    if (!usesMouse || SettingConfig::getInstance()->getMouseControlNeverAsk())
        return;
    // Made once and shown again on later loads. It has no parent widget, so the destructor of this
    // map deletes it.
    if (!m_mouseControlDialog)
        m_mouseControlDialog = new MouseControlDialog(nullptr);
    // Shown without waiting for it to paint: processing events here would
    // let the session replace this map in the middle of its own load.
    m_mouseControlDialog->show();
    m_mouseControlDialog->raise();
}

// ---- initialisation and usage report ---------------------------------------

QObject* KeyMap::deviceObject() const
{
    // Null once the session object is gone. m_device is a raw pointer that cannot tell this by
    // itself, so code here tests this object before it hands m_device to the link.
    return m_deviceGuard.data();
}

void KeyMap::init(const QString& packageName, const QString& keyMapName, Device* device, bool showTip)
{
    // A null device or an empty name keeps the earlier value, so a reload needs to pass only what
    // has changed.
    if (device) {
        m_device = device;
        const KeyMapDeviceLink& link = KeyMapDeviceLink::get();
        // Without a link function there is no guard object, and the usage report, the stored
        // choice and the session reset are then skipped.
        m_deviceGuard = link.object ? link.object(device) : nullptr;
    }
    if (!keyMapName.isEmpty())
        m_keyMapName = keyMapName;
    if (!packageName.isEmpty())
        m_packageName = packageName;

    if (!KeyMapFile::isValidPackageName(m_packageName) || !KeyMapFile::isValidMapName(m_keyMapName)) {
        // Checked before any path is made: the package name comes from the
        // phone, the map name from files and folder listings.
        qCWarning(lcKeyMap) << "Key map not loaded, not a valid package or key-map name:" << m_packageName << m_keyMapName;
        clearNodes();
        m_keyMapScript.clear();
        return;
    }

    // The text is kept for the usage report, which therefore describes the map as it was loaded
    // and not later edits.
    m_keyMapScript = getGameScript(m_packageName, m_keyMapName);
    const bool loaded = loadKeyMap(m_keyMapScript);

    using Read = KeyMapFile::ReadResult;
    // Two cases count as damaged: the reader reports it, or the file reads well but loadKeyMap
    // refuses its content. A missing file is no fault, because getGameScript has then supplied the
    // default map, so no notice appears.
    if (m_lastRead == Read::Damaged || (m_lastRead == Read::Ok && !loaded)) {
        // Never silently an empty map that the next save would write over:
        // the file is kept aside (presets are the program's and stay as
        // they are) and the user is told.
        qCWarning(lcKeyMap) << "Key map file is damaged:" << m_lastReadPath << m_lastReadWhy;
        const QString copy = m_lastReadFromUser ? KeyMapFile::keepAside(m_lastReadPath) : QString();
        if (!copy.isEmpty())
            notify(QObject::tr("The key map \"%1\" could not be read. The file was kept as \"%2\".")
                       .arg(m_keyMapName, QFileInfo(copy).fileName()));
        else
            notify(QObject::tr("The key map \"%1\" could not be read.").arg(m_keyMapName));
    } else if (m_lastRead == Read::Unreadable) {
        qCWarning(lcKeyMap) << "Key map file cannot be read:" << m_lastReadPath << m_lastReadWhy;
        notify(QObject::tr("The key map \"%1\" could not be read.").arg(m_keyMapName));
    }

    // Must follow the load, because the notice asks the look-up tables whether the map uses the
    // mouse.
    if (showTip)
        showMouseControlNotice();
}

QString KeyMap::usedButtonText(const QString& script)
{
    // Example: "type": "KMT_CLICK", "key": "Key_A" is first stripped to type:KMT_CLICK,key:Key_A,
    // then key: becomes a space, and removing type: and KMT_CLICK, leaves just the space and
    // Key_A.
    QString s = script;
    // Quotes, blanks and brackets go first because the patterns below are written without them and
    // would not match the raw JSON.
    for (const QChar c : {QChar('\\'), QChar('\n'), QChar('\r'), QChar(' '), QChar('{'), QChar('}'), QChar('['),
                          QChar(']'), QChar('"')})
        s.remove(c);
    s.remove(QStringLiteral("keyMapNodes:"));
    s.replace(QStringLiteral("key:"), QStringLiteral(" "));
    // The comma in the second pattern keeps longer names whole: KMT_CLICK_TWICE is not cut,
    // because no comma follows its KMT_CLICK part.
    for (const char* piece : {"type:", "KMT_CLICK,", "switchMap:false,", "switchMap:true,"})
        s.remove(QLatin1String(piece));
    return s;
}

void KeyMap::sendUsageReport()
{
    // A signed difference of the two 32-bit stamps, so a wrap of the low
    // 32 bits in between still gives the lifetime.
    const qint32 d = static_cast<qint32>(static_cast<quint32>(m_endTime) - static_cast<quint32>(m_startTime));
    // A map that lived five seconds or less reports nothing. Across a wrap, start 0xFFFFF000 and
    // end 0x00001000 give 0x2000, which is 8192 ms, so that report goes out.
    if (d <= 5000)
        return;
    const KeyMapDeviceLink& link = KeyMapDeviceLink::get();
    if (!m_device || !deviceObject() || !link.sendBuryPointText)
        return;
    SettingConfig* config = SettingConfig::getInstance();
    QJsonObject used;
    used.insert(QStringLiteral("duration"), Utils::formatDuration(d));
    used.insert(QStringLiteral("package_name"), m_packageName);
    used.insert(QStringLiteral("keyboard_name"), m_keyMapName);
    used.insert(QStringLiteral("used_button"), usedButtonText(m_keyMapScript));
    used.insert(QStringLiteral("mouse_sensitivity"), double(config->getMouseControl()));
    used.insert(QStringLiteral("keyboard_transparency"), double(config->getKeyboardAlpha()));
    QJsonObject report;
    report.insert(QStringLiteral("qvx_keyboard_used"), used);
    link.sendBuryPointText(m_device, QString::fromUtf8(QJsonDocument(report).toJson()));
}

// ---- folders and files -----------------------------------------------------

QString KeyMap::getKeyMapPath(QString packageName)
{
    // An empty package is allowed and gives the size folder itself, while an invalid name gives an
    // empty string. Callers must test for that, since appending a file name to it would make a
    // relative path.
    if (!packageName.isEmpty() && !KeyMapFile::isValidPackageName(packageName))
        return QString();
    return presetRoot() + sizeFolder() + packageFolder(packageName);
}

QString KeyMap::getUserKeyMapPath(QString packageName)
{
    if (!packageName.isEmpty() && !KeyMapFile::isValidPackageName(packageName))
        return QString();
    // Has the same parts below the root as the preset path, so a user file and the preset it
    // replaces differ only in their root.
    return userRoot() + sizeFolder() + packageFolder(packageName);
}

QString KeyMap::userFilePath(const QString& name) const
{
    // Prefers the folder fixed at load time. Computing it again could give another folder once the
    // phone reports a new size or the screen-expanding setting changes.
    const QString folder = m_userFolder.isEmpty() ? getUserKeyMapPath(m_packageName) : m_userFolder;
    if (folder.isEmpty())
        return QString();
    return folder + name;
}

QString KeyMap::getGameScript(const QString packageName, const QString& keyMapName)
{
    // Reset before the first return, so init does not judge this load by the result of an earlier
    // one.
    m_lastRead = KeyMapFile::ReadResult::Missing;
    m_lastReadPath.clear();
    m_lastReadWhy.clear();
    m_lastReadFromUser = false;
    if (!KeyMapFile::isValidPackageName(packageName) || !KeyMapFile::isValidMapName(keyMapName)) {
        qCWarning(lcKeyMap) << "getGameScript: not a valid package or key-map name:" << packageName << keyMapName;
        return QString();
    }
    // The folders of this map from now on, whatever the phone reports later.
    m_userFolder = getUserKeyMapPath(packageName);
    m_presetFolder = getKeyMapPath(packageName);
    const QString userPath = m_userFolder + keyMapName;
    const QString presetPath = m_presetFolder + keyMapName;

    // A user map of the same name as a preset is what the last Save wrote.
    m_lastReadFromUser = QFileInfo::exists(userPath) || !QFileInfo::exists(presetPath);
    m_lastReadPath = m_lastReadFromUser ? userPath : presetPath;
    if (!QFileInfo::exists(m_lastReadPath)) {
        const QByteArray json = defaultMapJson();
        // A failed write is only logged: the default text is still returned and loaded, and
        // m_lastRead stays Missing.
        if (!KeyMapFile::write(userPath, json))
            qCDebug(lcKeyMap) << "open file failed:" << keyMapName;
        return QString::fromUtf8(json);
    }
    QByteArray json;
    m_lastRead = KeyMapFile::read(m_lastReadPath, &json, &m_lastReadWhy);
    if (m_lastRead != KeyMapFile::ReadResult::Ok) {
        qCDebug(lcKeyMap) << "open file failed:" << keyMapName << m_lastReadWhy;
        return QString();
    }
    return QString::fromUtf8(json);
}

bool KeyMap::keyFromName(const QString& name, KeyNode* out) const
{
    const QByteArray latin = name.toUtf8();
    bool ok = false;
    // Keyboard names are tried first and button names only when that fails. The ok flag decides,
    // not the number.
    int value = m_metaEnumKey.keyToValue(latin.constData(), &ok);
    if (ok) {
        *out = KeyNode(AT_KEY, value);
        return true;
    }
    value = m_metaEnumMouseButtons.keyToValue(latin.constData(), &ok);
    // A button name that Qt knows is still refused when isMappableButton does not list its value.
    if (ok && isMappableButton(value)) {
        *out = KeyNode(AT_MOUSE, value);
        return true;
    }
    return false;
}

QString KeyMap::keyName(int key) const
{
    // The inverse of keyFromName, trying keys before buttons in the same order. A code that
    // neither enum knows gives an empty string, which the reader would refuse as a key.
    if (const char* name = m_metaEnumKey.valueToKey(key))
        return QString::fromLatin1(name);
    if (const char* name = m_metaEnumMouseButtons.valueToKey(key))
        return QString::fromLatin1(name);
    return QString();
}

bool KeyMap::readKey(const QJsonObject& object, const QString& member, KeyNode* out, QString* text) const
{
    // Fills text even when the key is refused, so the caller can log the name it found; a member
    // that is not a string gives an empty text.
    const QJsonValue v = object.value(member);
    *text = v.isString() ? v.toString() : QString();
    return v.isString() && keyFromName(*text, out);
}

bool KeyMap::loadKeyMap(const QString& json)
{
    // The old nodes go before the text is parsed, so a failed load does not leave the earlier map
    // in force.
    clearNodes();
    auto stop = [](const QString& message) {
        // One line, at the end of the load.
        qCWarning(lcKeyMap).noquote() << message;
        return false;
    };

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return stop(QStringLiteral("json error: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();

    // A document whose top level is an array also ends here: doc.object() is then empty and has no
    // switchKey.
    const QJsonValue switchValue = root.value(QStringLiteral("switchKey"));
    if (!switchValue.isString())
        return stop(QStringLiteral("json error: no find switchKey"));
    KeyNode switchKey;
    if (!keyFromName(switchValue.toString(), &switchKey))
        return stop(QStringLiteral("json error: switchKey invalid"));
    const QJsonValue defaultValue = root.value(QStringLiteral("default"));
    // "default": true makes the map not editable. A missing or non-boolean member leaves it
    // editable; toJson writes the member from its isDefault argument.
    m_editable = defaultValue.isBool() ? !defaultValue.toBool() : true;
    // A mouse-button switch key counts only while the middle button is in use.
    if (switchKey.type == AT_MOUSE && SettingConfig::getInstance()->isMiddleButtonUsed)
        m_switchKey = switchKey;
    else
        m_switchKey = KeyNode(AT_KEY, Qt::Key_QuoteLeft);

    const QJsonValue mouseValue = root.value(QStringLiteral("mouseMoveMap"));
    if (mouseValue.isObject()) {
        const QJsonObject mouse = mouseValue.toObject();
        const QJsonValue ratio = mouse.value(QStringLiteral("speedRatio"));
        if (!ratio.isDouble())
            return stop(QStringLiteral("json error: mouseMoveMap on find speedRatio"));
        const QJsonValue start = mouse.value(QStringLiteral("startPos"));
        if (!start.isObject())
            return stop(QStringLiteral("json error: mouseMoveMap on find startPos"));
        // Held by a unique_ptr so that the early returns below free the node. The list takes
        // ownership only at release(), once all checks have passed.
        auto node = std::make_unique<KeyMapNode>();
        node->type = KMT_MOUSE_MOVE;
        node->startPos = toPoint(start);
        node->smallEyes.type = AT_INVALID;
        const QJsonValue eyesValue = mouse.value(QStringLiteral("smallEyes"));
        if (eyesValue.isObject()) {
            const QJsonObject eyes = eyesValue.toObject();
            const QJsonValue type = eyes.value(QStringLiteral("type"));
            if (!type.isString())
                return stop(QStringLiteral("json error: smallEyes no find node type"));
            if (type.toString() != QLatin1String("KMT_CLICK"))
                return stop(QStringLiteral("json error: smallEyes just support KMT_CLICK"));
            if (!eyes.value(QStringLiteral("key")).isString() || !isPosition(eyes.value(QStringLiteral("pos"))) ||
                !eyes.value(QStringLiteral("switchMap")).isBool())
                return stop(QStringLiteral("json error: smallEyes node format error"));
            QString text;
            KeyNode eyesKey;
            if (!readKey(eyes, QStringLiteral("key"), &eyesKey, &text))
                return stop(QStringLiteral("json error: keyMapNodes node invalid key: %1").arg(text));
            node->smallEyes = KeyNode(eyesKey.type, eyesKey.key, toPoint(eyes.value(QStringLiteral("pos"))));
        }
        const double r = ratio.toDouble();
        // Checked before it becomes an int; the divisor of mouse look must
        // never reach 0.
        if (!(r >= kMinSpeedRatio && r < kMaxSpeedRatio + 1) || !inUnitRange(node->startPos) ||
            (node->smallEyes.type != AT_INVALID && !inUnitRange(node->smallEyes.pos))) {
            // Only the mouse look is dropped and the load goes on, whereas the format faults above
            // stop it. A ratio of 0.5 ends here because it would become 0 as an int.
            qCWarning(lcKeyMap).noquote() << "json error: mouseMoveMap out of range, dropped";
        } else {
            // Truncates, so a ratio of 7.9 is used as 7.
            node->speedRatio = static_cast<int>(r);
            m_mouseMoveIndex = m_keyMapNodes.size();
            m_keyMapNodes.append(node.release());
        }
    }

    const QJsonValue nodesValue = root.value(QStringLiteral("keyMapNodes"));
    if (nodesValue.isArray()) {
        const QJsonArray nodes = nodesValue.toArray();
        for (const QJsonValue& value : nodes) {
            if (!value.isObject())
                return stop(QStringLiteral("json error: keyMapNodes node must be json object"));
            const QJsonObject object = value.toObject();
            const QJsonValue type = object.value(QStringLiteral("type"));
            if (!type.isString())
                return stop(QStringLiteral("json error: keyMapNodes no find node type"));
            // The result is not used: a bad node is dropped and its neighbours still load. Only an
            // entry that is not an object or has no type name stops the whole load.
            loadNode(object, type.toString());
        }
    }
    // Comes after the loop because loadNode only appends to the list and does not touch the
    // tables; keys are found from here on.
    fillLookupTables();
    return true;
}

bool KeyMap::loadNode(const QJsonObject& o, const QString& type)
{
    auto formatError = [&type]() {
        qCWarning(lcKeyMap).noquote() << "json error: keyMapNodes node format error : " + type;
        return false;
    };
    auto invalidKey = [](const QString& text) {
        qCWarning(lcKeyMap).noquote() << "json error: keyMapNodes node invalid key: " + text;
        return false;
    };
    auto outOfRange = [&type]() {
        qCWarning(lcKeyMap).noquote() << "json error: keyMapNodes node out of range, dropped : " + type;
        return false;
    };
    const QString kKey = QStringLiteral("key");
    const QString kPos = QStringLiteral("pos");
    // Filled outside the list and handed over at the end, so a refusal frees the node and leaves
    // the list and the wheel index unchanged.
    auto node = std::make_unique<KeyMapNode>();
    QString text;
    KeyNode key;

    if (type == QLatin1String("KMT_CLICK")) {
        if (!o.value(kKey).isString() || !isPosition(o.value(kPos)) || !o.value(QStringLiteral("switchMap")).isBool())
            return formatError();
        if (!readKey(o, kKey, &key, &text))
            return invalidKey(text);
        node->type = KMT_CLICK;
        node->keyNode = KeyNode(key.type, key.key, toPoint(o.value(kPos)));
        // Undoes the position the constructor put into slot 0, so that posArray alone fills the
        // slots. A file without posArray gives a count of 0, with the place held in pos only.
        node->keyNode.posArray[0].pos = QPointF();
        node->keyNode.posCount = 0;
        node->switchMap = o.value(QStringLiteral("switchMap")).toBool();
        bool inRange = inUnitRange(node->keyNode.pos);
        const QJsonValue posArray = o.value(QStringLiteral("posArray"));
        if (posArray.isArray()) {
            const QJsonArray entries = posArray.toArray();
            // Entries keep their array index: (0.2, 0.3), (0, 0), (0.5, 0.5) fill slots 0 and 2,
            // leave slot 1 free and give a count of 2. Entries beyond kMaxPositions are ignored.
            for (int i = 0; i < entries.size() && i < kMaxPositions; ++i) {
                const QPointF p = toPoint(entries.at(i));
                node->keyNode.posArray[i].pos = p;
                inRange = inRange && inUnitRange(p);
                // Only positions count: an empty entry is a free slot.
                if (!isEmptyPos(p))
                    ++node->keyNode.posCount;
            }
        }
        if (!inRange)
            return outOfRange();
    } else if (type == QLatin1String("KMT_CLICK_TWICE")) {
        if (!o.value(kKey).isString() || !isPosition(o.value(kPos)))
            return formatError();
        if (!readKey(o, kKey, &key, &text))
            return invalidKey(text);
        node->type = KMT_CLICK_TWICE;
        // The constructor's slot 0 and count of 1 are kept here, since a double tap has exactly
        // one place.
        node->keyNode = KeyNode(key.type, key.key, toPoint(o.value(kPos)));
        if (!inUnitRange(node->keyNode.pos))
            return outOfRange();
    } else if (type == QLatin1String("KMT_CLICK_MULTI")) {
        const QJsonValue clicks = o.value(QStringLiteral("clickNodes"));
        if (!clicks.isArray()) {
            qCWarning(lcKeyMap).noquote() << "json error: no find clickNodes";
            return formatError();
        }
        const QJsonArray taps = clicks.toArray();
        if (taps.isEmpty()) {
            qCWarning(lcKeyMap).noquote() << "json error: clickNodes is empty";
            return formatError();
        }
        // The form is checked for all taps, even those beyond kMaxClickNodes, while the range is
        // checked below only for the taps that are kept.
        for (const QJsonValue& tap : taps) {
            if (!tap.isObject()) {
                qCWarning(lcKeyMap).noquote() << "json error: clickNodes node must be json object";
                return formatError();
            }
            if (!isPosition(tap.toObject().value(kPos)) || !tap.toObject().value(QStringLiteral("delay")).isDouble())
                return formatError();
        }
        if (!readKey(o, kKey, &key, &text))
            return invalidKey(text);
        node->type = KMT_CLICK_MULTI;
        node->keyNode = KeyNode(key.type, key.key);
        node->keyNode.posArray[0].pos = QPointF();
        node->keyNode.posCount = 0;
        if (taps.size() > kMaxClickNodes)
            qCInfo(lcKeyMap).noquote() << "clickNodes too much, up to " << kMaxClickNodes;
        for (int i = 0; i < taps.size() && i < kMaxClickNodes; ++i) {
            const QJsonObject tap = taps.at(i).toObject();
            const double delay = tap.value(QStringLiteral("delay")).toDouble();
            const QPointF p = toPoint(tap.value(kPos));
            // One tap out of range drops the whole node, so a sequence is not played with a step
            // missing.
            if (!(delay >= 0 && delay < kMaxDelayMs + 1) || !inUnitRange(p))
                return outOfRange();
            node->keyNode.clickNodes[i].delay = static_cast<int>(delay);
            node->keyNode.clickNodes[i].pos = p;
            node->keyNode.clickNodeCount = i + 1;
        }
    } else if (type == QLatin1String("KMT_STEER_WHEEL")) {
        const char* names[] = {"leftKey", "rightKey", "upKey", "downKey"};
        const char* offsets[] = {"leftOffset", "rightOffset", "upOffset", "downOffset"};
        for (int i = 0; i < 4; ++i) {
            if (!o.value(QLatin1String(names[i])).isString() || !o.value(QLatin1String(offsets[i])).isDouble())
                return formatError();
        }
        if (!isPosition(o.value(QStringLiteral("centerPos"))))
            return formatError();
        // One index must mean the same direction in all three arrays, so this order has to match
        // names and offsets.
        KeyNode* directions[] = {&node->left, &node->right, &node->up, &node->down};
        bool keysOk = true;
        for (int i = 0; i < 4; ++i) {
            if (!readKey(o, QLatin1String(names[i]), &key, &text)) {
                // Logs and goes on to the next direction, so one load names each unknown key of
                // the wheel; the node is refused after the loop.
                invalidKey(text);
                keysOk = false;
                continue;
            }
            const double offset = o.value(QLatin1String(offsets[i])).toDouble();
            *directions[i] = KeyNode(key.type, key.key, QPointF(), QPointF(), offset);
            directions[i]->posArray[0].pos = QPointF();
            directions[i]->posCount = 0;
        }
        if (!keysOk)
            return false;
        node->type = KMT_STEER_WHEEL;
        node->centerPos = toPoint(o.value(QStringLiteral("centerPos")));
        bool inRange = inUnitRange(node->centerPos);
        // An offset is a reach, not a place, yet it has the same 0 to 1 range; updateSteerWheel
        // caps at 1.0 to stay within it.
        for (KeyNode* d : directions)
            inRange = inRange && inUnitRange(d->offset);
        if (!inRange)
            return outOfRange();
    } else if (type == QLatin1String("KMT_DRAG")) {
        if (!o.value(kKey).isString() || !isPosition(o.value(QStringLiteral("startPos"))) ||
            !isPosition(o.value(QStringLiteral("endPos"))))
            return formatError();
        if (!readKey(o, kKey, &key, &text))
            return invalidKey(text);
        node->type = KMT_DRAG;
        // The start goes into pos, which updateClickPos can move, and the end into endPos, which
        // this class does not change after loading.
        node->keyNode = KeyNode(key.type, key.key, toPoint(o.value(QStringLiteral("startPos"))),
                                toPoint(o.value(QStringLiteral("endPos"))));
        if (!inUnitRange(node->keyNode.pos) || !inUnitRange(node->keyNode.endPos))
            return outOfRange();
    } else {
        qCWarning(lcKeyMap).noquote() << "json error: keyMapNodes invalid node type:" << type;
        return false;
    }
    // Recorded just before the append, when the size equals the new node's index; the other node
    // kinds here are found through the tables.
    if (node->type == KMT_STEER_WHEEL)
        m_steerWheelIndex = m_keyMapNodes.size();
    m_keyMapNodes.append(node.release());
    return true;
}

QJsonObject KeyMap::nodeToJson(const KeyMapNode& node) const
{
    QJsonObject o;
    // The enumerator's name is the file format: loadNode compares with the same spellings, so
    // renaming an enumerator would make saved maps unreadable.
    o.insert(QStringLiteral("type"), QString::fromLatin1(m_metaEnumKeyMapType.valueToKey(node.type)));
    switch (node.type) {
    case KMT_CLICK: {
        o.insert(QStringLiteral("key"), keyName(node.keyNode.key));
        o.insert(QStringLiteral("pos"), fromPoint(node.keyNode.pos));
        o.insert(QStringLiteral("switchMap"), node.switchMap);
        if (node.keyNode.posCount > 0) {
            QJsonArray positions;
            for (const PosNode& p : node.keyNode.posArray) {
                // Only used slots are written, so gaps close: positions in slots 0 and 2 come back
                // in slots 0 and 1. A slot index is therefore not valid across a save and reload.
                if (!isEmptyPos(p.pos))
                    positions.append(fromPoint(p.pos));
            }
            o.insert(QStringLiteral("posArray"), positions);
        }
        qCDebug(lcKeyMap) << "saveKeyMap  key : " << keyName(node.keyNode.key) << "x : " << node.keyNode.pos.x()
                 << "y : " << node.keyNode.pos.y();
        break;
    }
    case KMT_CLICK_TWICE:
        o.insert(QStringLiteral("key"), keyName(node.keyNode.key));
        o.insert(QStringLiteral("pos"), fromPoint(node.keyNode.pos));
        break;
    case KMT_CLICK_MULTI: {
        o.insert(QStringLiteral("key"), keyName(node.keyNode.key));
        QJsonArray taps;
        // Stops at clickNodeCount, because the array behind it holds unused entries that would be
        // read back as taps.
        for (int i = 0; i < node.keyNode.clickNodeCount; ++i) {
            QJsonObject tap;
            tap.insert(QStringLiteral("delay"), node.keyNode.clickNodes[i].delay);
            tap.insert(QStringLiteral("pos"), fromPoint(node.keyNode.clickNodes[i].pos));
            taps.append(tap);
        }
        o.insert(QStringLiteral("clickNodes"), taps);
        break;
    }
    case KMT_STEER_WHEEL:
        o.insert(QStringLiteral("leftKey"), keyName(node.left.key));
        o.insert(QStringLiteral("rightKey"), keyName(node.right.key));
        o.insert(QStringLiteral("upKey"), keyName(node.up.key));
        o.insert(QStringLiteral("downKey"), keyName(node.down.key));
        o.insert(QStringLiteral("leftOffset"), node.left.offset);
        o.insert(QStringLiteral("rightOffset"), node.right.offset);
        o.insert(QStringLiteral("upOffset"), node.up.offset);
        o.insert(QStringLiteral("downOffset"), node.down.offset);
        o.insert(QStringLiteral("centerPos"), fromPoint(node.centerPos));
        break;
    case KMT_DRAG:
        o.insert(QStringLiteral("key"), keyName(node.keyNode.key));
        o.insert(QStringLiteral("startPos"), fromPoint(node.keyNode.pos));
        o.insert(QStringLiteral("endPos"), fromPoint(node.keyNode.endPos));
        break;
    case KMT_MOUSE_MOVE: {
        // Mouse look is stored under its own root member, mouseMoveMap, which the reader
        // recognises by that name and not by a type.
        o.remove(QStringLiteral("type"));
        o.insert(QStringLiteral("speedRatio"), node.speedRatio);
        o.insert(QStringLiteral("startPos"), fromPoint(node.startPos));
        if (node.smallEyes.type != AT_INVALID) {
            qCDebug(lcKeyMap) << "KMT_MOUSE_MOVE keyInt  " << node.smallEyes.key;
            QJsonObject eyes;
            // The reader stops the whole load when smallEyes lacks the type KMT_CLICK or a boolean
            // switchMap, so both are written although they are constant.
            eyes.insert(QStringLiteral("type"), QStringLiteral("KMT_CLICK"));
            eyes.insert(QStringLiteral("key"), keyName(node.smallEyes.key));
            eyes.insert(QStringLiteral("pos"), fromPoint(node.smallEyes.pos));
            eyes.insert(QStringLiteral("switchMap"), false);
            o.insert(QStringLiteral("smallEyes"), eyes);
        }
        break;
    }
    default:
        break;
    }
    return o;
}

QByteArray KeyMap::toJson(bool isDefault) const
{
    QJsonObject root;
    // Taken from the current setting and not from m_switchKey, so a save brings the file into line
    // with the setting.
    root.insert(QStringLiteral("switchKey"), SettingConfig::getInstance()->isMiddleButtonUsed
                                                 ? QStringLiteral("MiddleButton")
                                                 : QStringLiteral("Key_QuoteLeft"));
    QJsonArray nodes;
    // Mouse look becomes a member of the root and the other kinds go into the array. Invalid and
    // scroll nodes are left out because loadNode accepts no such type.
    for (const KeyMapNode* node : m_keyMapNodes) {
        if (node->type == KMT_MOUSE_MOVE)
            root.insert(QStringLiteral("mouseMoveMap"), nodeToJson(*node));
        else if (node->type != KMT_INVALID && node->type != KMT_MOUSE_SCROLL)
            nodes.append(nodeToJson(*node));
    }
    root.insert(QStringLiteral("keyMapNodes"), nodes);
    root.insert(QStringLiteral("default"), isDefault);
    return QJsonDocument(root).toJson();
}

bool KeyMap::saveKeyMap(QString newName, bool isDefault)
{
    // An empty or unchanged name means a plain save over the map's own file; only a real rename is
    // tested for a name clash and removes the old file.
    const bool rename = !newName.isEmpty() && newName != m_keyMapName;
    if (!KeyMapFile::isValidPackageName(m_packageName) || !KeyMapFile::isValidMapName(m_keyMapName) ||
        (rename && !KeyMapFile::isValidMapName(newName))) {
        qCWarning(lcKeyMap) << "saveKeyMap: not a valid package or key-map name:" << m_packageName << m_keyMapName << newName;
        notify(QObject::tr("The key map could not be saved."));
        return false;
    }
    // Empty when the map did not come through getGameScript, for example when loadKeyMap got its
    // text directly. Both folders are then fixed at this first save.
    if (m_userFolder.isEmpty()) {
        m_userFolder = getUserKeyMapPath(m_packageName);
        m_presetFolder = getKeyMapPath(m_packageName);
    }
    const QString folder = isDefault ? m_presetFolder : m_userFolder;
    const QString target = folder + (rename ? newName : m_keyMapName);
    // A new name never replaces the file of another key map.
    if (rename && QFileInfo::exists(target)) {
        qCWarning(lcKeyMap) << "saveKeyMap: another key map already has the name" << newName;
        notify(QObject::tr("The key map could not be saved."));
        return false;
    }
    qCDebug(lcKeyMap) << "File open! : " << QDir::homePath();
    qCDebug(lcKeyMap) << "m_keyMapNodes.size : " << m_keyMapNodes.size();
    const QByteArray json = toJson(isDefault);
    qCDebug(lcKeyMap).noquote() << "saveKeyMap doc:" << QString::fromUtf8(json);
    // On failure the function returns before the old file or m_keyMapName changes, so the map
    // keeps its old name and file.
    if (!KeyMapFile::write(target, json)) {
        qCDebug(lcKeyMap) << "File open error";
        notify(QObject::tr("The key map could not be saved."));
        return false;
    }
    qCDebug(lcKeyMap) << "File close! : " << QDir::homePath();
    if (rename) {
        // The old name goes only once the new file is complete.
        const QString old = folder + m_keyMapName;
        // The folder may hold no file under the old name, for instance when the map was read from
        // the preset folder; then nothing is removed.
        if (QFileInfo(old).isFile())
            QFile::remove(old);
        m_keyMapName = newName;
    }
    const KeyMapDeviceLink& link = KeyMapDeviceLink::get();
    if (m_device && deviceObject() && link.choiceStore) {
        // Another kind of store gives a null cast and the choice is not recorded. m_keyMapName
        // already holds the new name here, so the stored choice follows a rename.
        if (auto* store = dynamic_cast<KeybroadManage*>(link.choiceStore(m_device)))
            store->setSelectedName(m_packageName, m_keyMapName);
    }
    return true;
}

bool KeyMap::saveAsKeyMap(QString newName)
{
    if (newName == m_keyMapName || !KeyMapFile::isValidMapName(newName))
        return false;
    if (QFileInfo::exists(userFilePath(newName))) {
        qCWarning(lcKeyMap) << "saveAsKeyMap: another key map already has the name" << newName;
        return false;
    }
    const QString oldName = m_keyMapName;
    // The name is changed first and saveKeyMap gets an empty one, so it sees no rename and leaves
    // the old file in place. That is the difference from renaming through saveKeyMap.
    m_keyMapName = newName;
    if (!saveKeyMap(QString(), false)) {
        // Puts the old name back, because the map is still backed by the old file.
        m_keyMapName = oldName;
        return false;
    }
    return true;
}

bool KeyMap::deleteKeyMap()
{
    if (!KeyMapFile::isValidPackageName(m_packageName) || !KeyMapFile::isValidMapName(m_keyMapName))
        return false;
    // Only the user's file is deleted. A preset of the same name stays, and getGameScript will
    // find it at the next load.
    const QString path = userFilePath(m_keyMapName);
    const KeyMapDeviceLink& link = KeyMapDeviceLink::get();
    // Null without a device, a reset function or a living session, and resetLater then does
    // nothing. The device is used only inside the timer callback, which Qt drops when the session
    // object is destroyed.
    QObject* session = (m_device && link.resetKeyMap) ? deviceObject() : nullptr;
    Device* device = m_device;
    auto resetLater = [session, device]() {
        // The reset destroys this map and the converter around it: it runs
        // after every caller up the stack has returned, and only while the
        // session lives.
        if (session)
            QTimer::singleShot(0, session, [device]() { KeyMapDeviceLink::get().resetKeyMap(device); });
    };
    // Without a user file, as with a preset that was not edited, the result is false, but the
    // session is still reset.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        resetLater();
        return false;
    }
    // The stored choice is removed before the posted reset can run, so the reset does not find the
    // deleted map still selected.
    if (m_device && deviceObject() && link.choiceStore) {
        if (auto* store = dynamic_cast<KeybroadManage*>(link.choiceStore(m_device)))
            store->removeSelected(m_packageName);
    }
    // The reset is posted even when the removal fails; the return value tells only whether the
    // file went.
    const bool removed = QFile::remove(path);
    resetLater();
    return removed;
}
