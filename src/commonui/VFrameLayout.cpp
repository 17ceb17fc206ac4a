#include "VFrameLayout.h"

#include "KeyEditGeometry.h"
#include "KeyFrame.h"
#include "KeyMap.h"
#include "KeyMapList.h"
#include "KeyMapLog.h"
#include "KeyMapTool.h"
#include "MouseMoveFrame.h"
#include "SettingConfig.h"
#include "SteerWheel.h"
#include "UserPrompt.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace {
template <typename T>
QList<T*> liveItems(const QWidget* surface)
{
    QList<T*> items;
    for (T* item : surface->findChildren<T*>()) {
        if (item->isLive())
            items << item;
    }
    return items;
}

// A cap whose key is a mouse button: the tool panel's toggle follows it.
bool isMouseButtonKey(int key)
{
    return key == Qt::LeftButton || key == Qt::RightButton;
}
} // namespace

VFrameLayout::VFrameLayout(KeyMap* keyMap, QWidget* parent)
    : QWidget(parent)
    , m_logTag(QStringLiteral("[FrameLayout]"))
    , m_keyMap(keyMap)
{
    m_opacity = SettingConfig::getInstance()->getKeyboardAlpha() / 100.0f;
    initToolFrame(keyMap);
    initShortcuts();
    // The items come with the first resize, when the surface is laid out.
}

VFrameLayout::~VFrameLayout()
{
    qCDebug(lcKeyMap) << "~FrameLayout";
    delete m_keyMapTool.data();
    m_videoForm = nullptr;
}

KeyMapTool* VFrameLayout::keyMapTool() const { return m_keyMapTool; }
QList<KeyFrame*> VFrameLayout::keyFrames() const { return liveItems<KeyFrame>(this); }
QList<SteerWheel*> VFrameLayout::steerWheels() const { return liveItems<SteerWheel>(this); }
QList<MouseMoveFrame*> VFrameLayout::mouseMoveFrames() const { return liveItems<MouseMoveFrame>(this); }

// ---- set-up -------------------------------------------------------------------

void VFrameLayout::setKeyMap(KeyMap* keyMap)
{
    m_keyMap = keyMap;
    initToolFrame(keyMap);
    reload();
}

void VFrameLayout::initToolFrame(KeyMap* keyMap)
{
    if (m_keyMapTool) {
        // Later: its own click may be what brought us here.
        m_keyMapTool->retire();
        m_keyMapTool = nullptr;
    }
    auto* tool = new KeyMapTool(this, keyMap, QPoint(width() / 2, KeyEditGeometry::kPanelTop));
    m_keyMapTool = tool;
    tool->move(0, 0);
    connect(tool, &KeyMapTool::save, this, &VFrameLayout::onSave);
    connect(tool, &KeyMapTool::saveAs, this, &VFrameLayout::onSaveAs);
    connect(tool, &KeyMapTool::reset, this, &VFrameLayout::onReset);
    connect(tool, &KeyMapTool::add, this, [this] { addClickItem(false); });
    connect(tool, &KeyMapTool::deleteKeyBoard, this, &VFrameLayout::onDelete);
    connect(tool, &KeyMapTool::addMapBn, this, [this] { addClickItem(true); });
    connect(tool, &KeyMapTool::close, this, &VFrameLayout::onClose);
    connect(tool, &KeyMapTool::showOrHideSteerWheel, this, &VFrameLayout::onShowOrHideSteerWheel);
    connect(tool, &KeyMapTool::showOrHideMouseLeft, this,
            [this](bool show) { onShowOrHideMouseButton(Qt::LeftButton, show); });
    connect(tool, &KeyMapTool::showOrHideMouseRight, this,
            [this](bool show) { onShowOrHideMouseButton(Qt::RightButton, show); });
    connect(tool, &KeyMapTool::showOrHideMouseMove, this, &VFrameLayout::onShowOrHideMouseMove);
    placeToolFrame();
    tool->setVisible(m_mode == 0);
    if (m_mode == 0)
        tool->toEditMode();
}

void VFrameLayout::initShortcuts()
{
    // The window's shortcuts take their key press here, so the game does
    // not get it. The video window acts on the key's release (Ctrl+F full
    // screen, Ctrl+H home, Ctrl+B back, Ctrl+S app switch), which still
    // reaches it through the overlay; acting here as well would do each
    // twice, so nothing more happens while m_videoForm is not set, and
    // nothing sets it.
    for (const char* sequence : {"Ctrl+f", "Ctrl+h", "Ctrl+b", "Ctrl+s"}) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(sequence)), this);
        shortcut->setContext(Qt::WindowShortcut);
    }
}

void VFrameLayout::placeToolFrame()
{
    if (!m_keyMapTool)
        return;
    const QSize panel = KeyEditGeometry::toolPanelSize(width());
    m_keyMapTool->resize(panel);
    m_keyMapTool->move(KeyEditGeometry::toolPanelPos(width(), panel));
}

// ---- items --------------------------------------------------------------------

void VFrameLayout::reload()
{
    // Later, not at once: a question of an item may still be open.
    for (BaseKeyFrame* item : findChildren<BaseKeyFrame*>()) {
        if (item != m_keyMapTool && (qobject_cast<KeyFrame*>(item) || qobject_cast<SteerWheel*>(item) ||
                                     qobject_cast<MouseMoveFrame*>(item)))
            item->retire();
    }
    m_layoutSize = QSize();
    if (!m_keyMap || width() <= 0 || height() <= 0)
        return;
    initKeyFrames();
    m_layoutSize = size();
    if (m_mode == 1)
        toNormalMode();
    if (m_keyMapTool)
        m_keyMapTool->syncToggles();
    m_modified = false;
    m_baseline = modelSnapshot();
}

void VFrameLayout::initKeyFrames()
{
    if (!m_keyMap)
        return;
    const QSize surface = size();
    auto anchor = [surface](const QPointF& p) { return KeyEditGeometry::pixelAnchor(p, surface); };
    const QVector<KeyMap::KeyMapNode*> nodes = *m_keyMap->getKeyMapNodes();
    for (const KeyMap::KeyMapNode* node : nodes) {
        switch (node->type) {
        case KeyMap::KMT_CLICK:
            for (const KeyMap::PosNode& slot : node->keyNode.posArray) {
                if (slot.pos == QPointF(0, 0))
                    continue;
                // The node's switchMap goes with the cap, so a new key keeps it.
                addKeyFrame(node->keyNode.key, anchor(slot.pos), BaseKeyFrame::KFS_SYNCED, slot.index, node->switchMap);
            }
            break;
        case KeyMap::KMT_CLICK_TWICE:
        case KeyMap::KMT_CLICK_MULTI:
        case KeyMap::KMT_DRAG:
            addKeyFrame(node->keyNode.key, anchor(node->keyNode.pos), BaseKeyFrame::KFS_SYNCED, 0, false);
            break;
        case KeyMap::KMT_STEER_WHEEL:
            addSteerWheel(node->centerPos, node->left.offset, BaseKeyFrame::KFS_SYNCED);
            break;
        case KeyMap::KMT_MOUSE_MOVE:
            addMouseMoveFrame(node->startPos, BaseKeyFrame::KFS_SYNCED);
            break;
        default:
            break;
        }
    }
}

KeyFrame* VFrameLayout::addKeyFrame(int key, QPoint anchor, BaseKeyFrame::State state, int index, bool switchMap)
{
    auto* frame = new KeyFrame(this, m_keyMap, key, index, anchor, state, switchMap);
    if (m_mode == 1)
        frame->toNormalMode();
    frame->show();
    if (state == BaseKeyFrame::KFS_ADDED)
        m_modified = true;
    // A cap closed or given another key changed the model: closing the
    // editor without saving would drop that, so it asks first.
    connect(frame, &KeyFrame::closeBnClicked, this, [this] { m_modified = true; });
    connect(frame, &KeyFrame::keyChanged, this, [this] { m_modified = true; });
    if (isMouseButtonKey(key))
        watchMouseButtonItem(frame);
    return frame;
}

void VFrameLayout::watchMouseButtonItem(KeyFrame* frame)
{
    const int key = frame->getKey();
    connect(frame, &KeyFrame::closeBnClicked, this, [this, key] {
        // Only when the button's last cap went: its other caps stay.
        if (!m_keyMapTool || (m_keyMap && m_keyMap->getKeyMapNodeByKey(key)->type != KeyMap::KMT_INVALID))
            return;
        if (key == Qt::LeftButton)
            m_keyMapTool->setMouseLeftChecked(false);
        else
            m_keyMapTool->setMouseRightChecked(false);
    });
}

MouseMoveFrame* VFrameLayout::addMouseMoveFrame(QPointF pos, BaseKeyFrame::State state)
{
    auto* frame = new MouseMoveFrame(this, m_keyMap, KeyEditGeometry::pixelAnchor(pos, size()), state);
    connect(frame, &MouseMoveFrame::closeBnClicked, this, [this] {
        m_modified = true;
        if (m_keyMapTool)
            m_keyMapTool->setMouseMoveChecked(false);
    });
    frame->show();
    if (m_mode == 1)
        frame->toNormalMode();
    if (state == BaseKeyFrame::KFS_ADDED)
        m_modified = true;
    return frame;
}

SteerWheel* VFrameLayout::addSteerWheel(QPointF centre, double scale, BaseKeyFrame::State state)
{
    auto* wheel = new SteerWheel(this, m_keyMap, KeyEditGeometry::pixelAnchor(centre, size()), scale, state);
    connect(wheel, &SteerWheel::closeBnClicked, this, [this] {
        m_modified = true;
        if (m_keyMapTool)
            m_keyMapTool->setSteerWheelChecked(false);
    });
    if (m_mode == 1)
        wheel->toNormalMode();
    wheel->show();
    if (state == BaseKeyFrame::KFS_ADDED)
        m_modified = true;
    return wheel;
}

void VFrameLayout::removeKeyFrame(KeyFrame* frame)
{
    qCDebug(lcKeyMap).noquote() << m_logTag + " onRemoveKeyFrame()";
    if (m_keyMap)
        m_keyMap->removeMapNode(frame->getKey(), frame->getIndex());
    frame->setState(BaseKeyFrame::KFS_REMOVED);
    frame->close();
    m_modified = true;
}

void VFrameLayout::removeKeyFrames(int key)
{
    for (KeyFrame* frame : keyFrames()) {
        if (frame->getKey() == key)
            removeKeyFrame(frame);
    }
}

bool VFrameLayout::refuseMoreKeys()
{
    if (keyFrames().size() < kMaxKeyFrames)
        return false;
    UserPrompt::ask(1, QObject::tr("Unable to add, the number of characters has reached the maximum"));
    return true;
}

void VFrameLayout::addClickItem(bool switchMap)
{
    if (!m_keyMap || m_mode != 0)
        return;
    QPointer<VFrameLayout> self(this);
    if (refuseMoreKeys())
        return;
    if (!self || m_retired)
        return;
    // A switchMap cap (Map Backpack) also taps while the cursor is shown and
    // brings the cursor back and forth: for a game's map or bag button.
    KeyFrame* frame = addKeyFrame(Qt::Key_unknown, QPoint(width() / 2, height() / 2), BaseKeyFrame::KFS_ADDED, 0,
                                  switchMap);
    frame->setFocus(Qt::OtherFocusReason);
}

void VFrameLayout::rescaleItems(const QSize& from, const QSize& to)
{
    // The items keep their places on the picture and their states: a drag
    // or a new cap not yet saved stays what it was.
    const QList<BaseKeyFrame*> items = findChildren<BaseKeyFrame*>();
    for (BaseKeyFrame* item : items) {
        if (item == m_keyMapTool || !item->isLive())
            continue;
        const QPoint anchor = KeyEditGeometry::rescaled(KeyEditGeometry::anchorOf(item->geometry()), from, to);
        if (auto* wheel = qobject_cast<SteerWheel*>(item))
            wheel->rescale(anchor, to.width());
        else
            item->move(KeyEditGeometry::topLeftFor(anchor, item->size()));
    }
}

void VFrameLayout::savePositionsToKeyMap()
{
    if (!m_keyMap)
        return;
    const QSize surface = size();
    for (KeyFrame* frame : keyFrames()) {
        if (frame->getState() != BaseKeyFrame::KFS_MOVED)
            continue;
        const QPointF p = KeyEditGeometry::relative(frame->getAnchor(), surface);
        m_keyMap->updateClickPos(frame->getKey(), p.x(), p.y(), frame->getIndex());
    }
    const QList<SteerWheel*> wheels = steerWheels();
    if (!wheels.isEmpty() && wheels.first()->getState() == BaseKeyFrame::KFS_MOVED) {
        const QPointF p = KeyEditGeometry::relative(wheels.first()->getAnchor(), surface);
        m_keyMap->updateSteerWheel(p.x(), p.y(), wheels.first()->getOffset());
    }
    const QList<MouseMoveFrame*> badges = mouseMoveFrames();
    if (!badges.isEmpty() && badges.first()->getState() == BaseKeyFrame::KFS_MOVED) {
        const QPointF p = KeyEditGeometry::relative(badges.first()->getAnchor(), surface);
        m_keyMap->updateMouseMovePos(p.x(), p.y());
    }
}

void VFrameLayout::markSaved()
{
    // What the items show is now the model's and the file's.
    for (BaseKeyFrame* item : findChildren<BaseKeyFrame*>()) {
        if (item != m_keyMapTool && item->isLive() && item->getState() != BaseKeyFrame::KFS_DEFAULT)
            item->setState(BaseKeyFrame::KFS_SYNCED);
    }
    m_modified = false;
    m_baseline = modelSnapshot();
}

QJsonObject VFrameLayout::modelSnapshot() const
{
    if (!m_keyMap)
        return QJsonObject();
    QJsonObject o = QJsonDocument::fromJson(m_keyMap->toJson(false)).object();
    // Follows the middle-button flag at each call, not the map.
    o.remove(QStringLiteral("switchKey"));
    return o;
}

bool VFrameLayout::isModified() const
{
    if (m_modified)
        return true;
    for (const BaseKeyFrame* item : findChildren<BaseKeyFrame*>()) {
        if (item == m_keyMapTool || item->isRetired())
            continue;
        const int s = item->getState();
        if (s >= 1 && s <= 4)
            return true;
    }
    return m_keyMap && modelSnapshot() != m_baseline;
}

// ---- the tool panel's commands ----------------------------------------------------

void VFrameLayout::onSave(const QString& newName)
{
    if (!m_keyMap)
        return;
    savePositionsToKeyMap();
    // A save that failed told the user (the model's notice); editing goes
    // on with nothing lost.
    if (!m_keyMap->saveKeyMap(newName, false))
        return;
    markSaved();
    toNormalMode();
    if (m_keyMap)
        m_keyMap->showMouseControlNotice();
}

void VFrameLayout::onSaveAs(const QString& newName)
{
    if (!m_keyMap)
        return;
    savePositionsToKeyMap();
    if (!m_keyMap->saveAsKeyMap(newName))
        return;
    markSaved();
    toNormalMode();
    const QStringList files = KeyMapList::files(KeyMap::getUserKeyMapPath(m_keyMap->getPackageName()));
    if (m_keyMapTool && KeyMapList::userMapCount(files) >= KeyMapList::kMaxUserMaps)
        m_keyMapTool->setSaveAsDisabled(true);
    m_keyMap->showMouseControlNotice();
}

void VFrameLayout::onReset()
{
    if (!m_keyMap)
        return;
    // Empty names: the map's own file is read again, every unsaved change
    // dropped.
    m_keyMap->init(QString(), QString(), nullptr, false);
    reload();
}

void VFrameLayout::onClose()
{
    onReset();
    toNormalMode();
}

void VFrameLayout::onDelete()
{
    if (!m_keyMap)
        return;
    // The model removes the file and the choice and then (once this click
    // has been handled) returns the session to plain input, which takes
    // this surface down with the map.
    m_keyMap->deleteKeyMap();
}

void VFrameLayout::onShowOrHideSteerWheel(bool show)
{
    if (!m_keyMap)
        return;
    if (!show) {
        const QList<SteerWheel*> wheels = steerWheels();
        m_keyMap->removeSteerWheel();
        if (!wheels.isEmpty()) {
            wheels.first()->setState(BaseKeyFrame::KFS_REMOVED);
            wheels.first()->close();
        }
        m_modified = true;
        return;
    }
    if (m_keyMap->addSteerWheel().code == KeyMap::Result::SUCCESS_NEW_KEY) {
        addSteerWheel(QPointF(0.16, 0.75), 0.1, BaseKeyFrame::KFS_ADDED);
        return;
    }
    // W, A, S or D is bound already.
    QPointer<VFrameLayout> self(this);
    const int answer = UserPrompt::ask(
        0, QObject::tr("Some keys have been occupied. Adding roulette will delete these keys. Are you sure you want to add?"));
    if (!self || m_retired || !m_keyMap)
        return;
    if (answer != 1) {
        if (m_keyMapTool)
            m_keyMapTool->setSteerWheelChecked(false);
        return;
    }
    for (int key : {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D})
        removeKeyFrames(key);
    if (m_keyMap->addSteerWheel().code == KeyMap::Result::SUCCESS_NEW_KEY)
        addSteerWheel(QPointF(0.16, 0.75), 0.1, BaseKeyFrame::KFS_ADDED);
    else if (m_keyMapTool)
        // One of the keys plays a node the wheel cannot replace: no wheel,
        // and the toggle says so.
        m_keyMapTool->setSteerWheelChecked(false);
}

void VFrameLayout::onShowOrHideMouseButton(int button, bool show)
{
    if (!m_keyMap)
        return;
    if (!show) {
        removeKeyFrames(button);
        return;
    }
    QPointer<VFrameLayout> self(this);
    const KeyMap::Result result = m_keyMap->addClickNode(button, 0.5, 0.5, false);
    if (!self || m_retired || !m_keyMap)
        return;
    if (result.code != KeyMap::Result::SUCCESS_NEW_KEY) {
        qCDebug(lcKeyMap).noquote() << m_logTag
                                    << (button == Qt::LeftButton ? " add left button failed, res = "
                                                                 : " add right button failed, res = ")
                                    << result.code;
        return;
    }
    const KeyMap::KeyMapNode* node = m_keyMap->getKeyMapNodeByKey(button);
    addKeyFrame(node->keyNode.key, KeyEditGeometry::pixelAnchor(node->keyNode.pos, size()), BaseKeyFrame::KFS_ADDED,
                0, false);
}

void VFrameLayout::onShowOrHideMouseMove(bool show)
{
    if (!m_keyMap)
        return;
    if (!show) {
        const QList<MouseMoveFrame*> badges = mouseMoveFrames();
        m_keyMap->removeMouseMoveMap();
        if (!badges.isEmpty()) {
            badges.first()->setState(BaseKeyFrame::KFS_REMOVED);
            badges.first()->close();
        }
        m_modified = true;
        return;
    }
    const KeyMap::Result result = m_keyMap->addMouseMoveMap();
    if (result.code == KeyMap::Result::SUCCESS_NEW_KEY)
        addMouseMoveFrame(QPointF(0.57, 0.26), BaseKeyFrame::KFS_ADDED);
    else
        qCDebug(lcKeyMap).noquote() << m_logTag << " add mouse move failed, res = " << result.code;
}

// ---- modes --------------------------------------------------------------------

void VFrameLayout::toEditMode()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_mode = 0;
    setFocusPolicy(Qt::StrongFocus);
    if (m_keyMapTool)
        m_keyMapTool->show();
    for (KeyFrame* frame : keyFrames())
        frame->toEditMode();
    for (SteerWheel* wheel : steerWheels())
        wheel->toEditMode();
    for (MouseMoveFrame* badge : mouseMoveFrames())
        badge->toEditMode();
    if (m_keyMapTool)
        m_keyMapTool->toEditMode();
    setGraphicsEffect(nullptr);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
    m_modified = false;
    update();
}

void VFrameLayout::toNormalMode()
{
    // Every mouse event now passes to the overlay, and so to the game.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_mode = 1;
    const bool hadFocus = hasFocus() || (focusWidget() && isAncestorOf(focusWidget()));
    setFocusPolicy(Qt::NoFocus);
    clearFocus();
    if (m_keyMapTool)
        m_keyMapTool->hide();
    for (KeyFrame* frame : keyFrames()) {
        if (frame->getKey() == Qt::Key_unknown)
            frame->retire();
        else
            frame->toNormalMode();
    }
    for (SteerWheel* wheel : steerWheels())
        wheel->toNormalMode();
    for (MouseMoveFrame* badge : mouseMoveFrames())
        badge->toNormalMode();
    setGraphicsEffect(nullptr);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(m_opacity);
    setGraphicsEffect(effect);
    m_modified = false;
    // Keys go back to the overlay, which hands them to the game.
    if (hadFocus && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    repaint();
}

void VFrameLayout::setOpacity(float opacity)
{
    m_opacity = opacity;
    if (m_mode != 1)
        return;
    setGraphicsEffect(nullptr);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(m_opacity);
    setGraphicsEffect(effect);
}

void VFrameLayout::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    m_keyMap = nullptr;
    for (BaseKeyFrame* item : findChildren<BaseKeyFrame*>())
        item->retire();
    hide();
    deleteLater();
}

// ---- events -------------------------------------------------------------------

void VFrameLayout::mousePressEvent(QMouseEvent* event)
{
    // In edit mode the surface keeps every press: none reaches the game.
    if (m_mode != 0 || event->button() != Qt::LeftButton || !m_keyMap)
        return;
    QPointer<VFrameLayout> self(this);
    if (refuseMoreKeys())
        return;
    if (!self || m_retired)
        return;
    // Centred on the press, ready to take a key.
    KeyFrame* frame = addKeyFrame(Qt::Key_unknown, event->pos(), BaseKeyFrame::KFS_ADDED, 0, false);
    frame->setFocus(Qt::OtherFocusReason);
}

void VFrameLayout::keyPressEvent(QKeyEvent* event)
{
    qCDebug(lcKeyMap).noquote() << m_logTag + " keyPressEvent " + event->text();
}

void VFrameLayout::keyReleaseEvent(QKeyEvent* event)
{
    Q_UNUSED(event);
}

void VFrameLayout::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    qCDebug(lcKeyMapVerbose).noquote() << m_logTag + " focusInEvent";
}

void VFrameLayout::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    qCDebug(lcKeyMapVerbose).noquote() << m_logTag + " focusOutEvent";
}

void VFrameLayout::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The veil over the picture while editing; nearly nothing otherwise.
    painter.fillRect(rect(), QColor(255, 255, 255, m_mode == 0 ? 100 : 1));
}

void VFrameLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_retired)
        return;
    if (m_layoutSize.isEmpty())
        reload();
    else if (m_layoutSize != size()) {
        rescaleItems(m_layoutSize, size());
        m_layoutSize = size();
    }
    placeToolFrame();
}
