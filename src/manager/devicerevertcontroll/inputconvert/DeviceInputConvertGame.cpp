#include "DeviceInputConvertGame.h"

#include "Controller.h"
#include "DeviceControllMessage.h"
#include "GameInputClock.h"
#include "GamekeyContainerWidget.h"
#include "KeyMapLog.h"
#include "MouseModeCache.h"
#include "SettingConfig.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTimerEvent>
#include <QWheelEvent>

namespace {

std::function<int()>& randomSource()
{
    static std::function<int()> source;
    return source;
}

constexpr int kDown = DeviceControllMessage::AMOTION_EVENT_ACTION_DOWN;
constexpr int kUp = DeviceControllMessage::AMOTION_EVENT_ACTION_UP;
constexpr int kMove = DeviceControllMessage::AMOTION_EVENT_ACTION_MOVE;

constexpr int kTapMs = 20;        // a timed tap is held this long
constexpr int kWheelTickMs = 20;  // the wheel's ramp steps
constexpr int kWheelTicks = 5;
constexpr int kIdleMs = 500;      // the look touch lifts after this without movement
constexpr int kEyesStopMs = 30;
constexpr int kEyesStartMs = 60;

bool isEmptyPos(const QPointF& p)
{
    return p == QPointF(0, 0);
}

} // namespace

DeviceInputConvertGame::DeviceInputConvertGame(Controller* controller)
    : KeyMapConverter(controller)
    , m_mouseSensitivity(static_cast<int>(SettingConfig::getInstance()->getMouseControl()))
{
}

DeviceInputConvertGame::~DeviceInputConvertGame()
{
    if (!m_cursorShown)
        switchMouseMode();
    releaseAllTouches();
    hideMouseCursor(false);
}

void DeviceInputConvertGame::setRandomSource(std::function<int()> source)
{
    randomSource() = std::move(source);
}

double DeviceInputConvertGame::jitter()
{
    const int r = randomSource() ? randomSource()() : static_cast<int>(QRandomGenerator::global()->bounded(1 << 30));
    return ((r % 20) - 10 + 0.00001) / 1000.1;
}

GamekeyContainerWidget* DeviceInputConvertGame::overlay() const
{
    return m_controller ? qobject_cast<GamekeyContainerWidget*>(m_controller->getKeyContainer()) : nullptr;
}

// ---- the map's life ----------------------------------------------------------

void DeviceInputConvertGame::initKeyMap(const QString& packageName, const QString& keyMapName, QWidget*,
                                        bool editMode, Device* device, bool showTip, bool hideCursor)
{
    m_keyMap.init(packageName, keyMapName, device, hideCursor ? false : showTip);
    // Back in the mode the user left this game in.
    if (hideCursor && m_keyMap.hasMouseMoveMap() && m_cursorShown)
        switchMouseMode();
    if (GamekeyContainerWidget* container = overlay()) {
        container->showFrameLayout(&m_keyMap);
        if (editMode)
            container->toEditMode();
        else
            container->toNormalMode();
        container->show();
        container->activateWindow();
        container->setFocus(Qt::OtherFocusReason);
    }
}

void DeviceInputConvertGame::loadKeyMap(const QString& json)
{
    m_keyMap.loadKeyMap(json);
}

void DeviceInputConvertGame::saveMouseMode()
{
    if (!m_keyMap.getPackageName().isEmpty())
        MouseModeCache::instance()->save(m_keyMap.getPackageName(), !m_cursorShown);
}

bool DeviceInputConvertGame::switchGameMap(bool normal)
{
    m_customKeymap = !normal;
    qCInfo(lcKeyMap).noquote() << QObject::tr("current keymap mode: %1").arg(normal ? QObject::tr("normal") : QObject::tr("custom"));
    // Keys now go to the phone's text field; what the map holds down would
    // stay down, as the releases no longer reach the map.
    if (normal)
        releaseAllTouches();
    return m_keyMap.hasMouseMoveMap();
}

void DeviceInputConvertGame::setKeyWidgetTransparency(int percent)
{
    if (GamekeyContainerWidget* container = overlay())
        container->setFrameLayoutOpacity(percent / 100.0f);
}

void DeviceInputConvertGame::hideKeyWidget(bool hide)
{
    GamekeyContainerWidget* container = overlay();
    if (!container)
        return;
    if (hide) {
        container->hideFrameLayout();
    } else {
        container->showFrameLayout(&m_keyMap);
        container->toNormalMode();
    }
}

void DeviceInputConvertGame::setMouseSensitivity(int sensitivity)
{
    m_mouseSensitivity = sensitivity;
}

// ---- sizes and touch slots ---------------------------------------------------

void DeviceInputConvertGame::updateSize(const QSize& frameSize, const QSize& showSize)
{
    // A resized video needs the confinement renewed.
    if (showSize != m_showSize && m_customKeymap && m_keyMap.hasMouseMoveMap() && !m_cursorShown)
        emit grabCursor(true);
    m_frameSize = frameSize;
    m_showSize = showSize;
}

int DeviceInputConvertGame::attachTouchID(int key)
{
    for (int i = 0; i < kMaxTouches; ++i) {
        if (m_touchSlots[i] == 0) {
            m_touchSlots[i] = key;
            m_slotHasPoint[i] = false;
            return i;
        }
    }
    return -1;
}

int DeviceInputConvertGame::getTouchID(int key) const
{
    for (int i = 0; i < kMaxTouches; ++i) {
        if (m_touchSlots[i] == key)
            return i;
    }
    return -1;
}

void DeviceInputConvertGame::detachTouchID(int key)
{
    const int id = getTouchID(key);
    if (id >= 0) {
        m_touchSlots[id] = 0;
        m_slotHasPoint[id] = false;
    }
}

void DeviceInputConvertGame::sendTouchEvent(int id, const QPointF& pos, int action)
{
    if (id < 0 || id >= kMaxTouches) {
        qCDebug(lcKeyMap) << "assert 0 error id:" << id << " pos:" << pos << " action" << action;
        return;
    }
    const int w = m_frameSize.width();
    const int h = m_frameSize.height();
    double x;
    if (SettingConfig::getInstance()->isScreenExpanding) {
        // The map addresses the centred 4:3 area of the frame.
        const int w43 = (4 * h) / 3;
        const int side = (w - w43) / 2;
        x = (w - 2 * side) * pos.x() + side;
    } else {
        x = w * pos.x();
    }
    QPoint p = QPointF(x, h * pos.y()).toPoint();
    // Never a point outside the frame: the phone would take a negative or
    // oversized coordinate as a huge unsigned one.
    p.setX(qBound(0, p.x(), qMax(0, w - 1)));
    p.setY(qBound(0, p.y(), qMax(0, h - 1)));
    sendTouchAt(id, p, action);
}

void DeviceInputConvertGame::sendTouchAt(int id, const QPoint& point, int action)
{
    // Per slot: a move of one touch to where another last was still counts.
    if (action == kMove && m_slotHasPoint[id] && m_slotPoint[id] == point)
        return;
    m_slotPoint[id] = point;
    m_slotHasPoint[id] = true;
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InjectTouch);
    msg->setInjectTouchData(static_cast<quint64>(id), action, 0, QRect(point, m_frameSize), 1.0f);
    sendControlMsg(msg);
}

void DeviceInputConvertGame::releaseAllTouches()
{
    for (int i = 0; i < kMaxTouches; ++i) {
        if (m_touchSlots[i] == 0)
            continue;
        // Lifted where it last was, so nothing on the phone sees it slide
        // to a corner first.
        sendTouchAt(i, m_slotHasPoint[i] ? m_slotPoint[i] : QPoint(0, 0), kUp);
        m_touchSlots[i] = 0;
        m_slotHasPoint[i] = false;
    }
    m_wheelUp = m_wheelDown = m_wheelLeft = m_wheelRight = false;
    m_wheelActive = false;
    m_wheelKey = Qt::Key_unknown;
    stopWheelTimer();
    m_wheelTicks = 0;
    m_pressedClicks.clear();
    m_mouseMoveTouchActive = false;
    stopIdleTimer();
    m_smallEyesPressed = false;
    m_mouseMoveEnabled = true;
    ++m_touchGeneration;
}

void DeviceInputConvertGame::releaseLeftButtonTouch()
{
    const int id = getTouchID(Qt::LeftButton);
    if (id < 0)
        return;
    sendTouchAt(id, m_slotHasPoint[id] ? m_slotPoint[id] : QPoint(0, 0), kUp);
    detachTouchID(Qt::LeftButton);
}

// ---- cursor mode -------------------------------------------------------------

bool DeviceInputConvertGame::switchMouseMode()
{
    // Without mouse look the cursor hides only in full screen; getting it
    // back is always allowed, or it could stay hidden over the program.
    if (!m_keyMap.hasMouseMoveMap() && !SettingConfig::getInstance()->isFullScreen && m_cursorShown)
        return true;
    m_cursorShown = !m_cursorShown;
    qCInfo(lcKeyMap).noquote() << QObject::tr("current mouse mode: %1").arg(m_cursorShown ? QObject::tr("show") : QObject::tr("hide"));
    m_regrabPending = false;
    emit grabCursor(!m_cursorShown);
    hideMouseCursor(!m_cursorShown);
    // The next movement starts afresh instead of jumping by where the mouse
    // went meanwhile.
    m_lastMousePos = QPointF(0, 0);
    if (m_cursorShown) {
        stopIdleTimer();
        stopMouseMoveTouch();
    }
    return m_cursorShown;
}

void DeviceInputConvertGame::switchKeyPressed()
{
    if (switchMouseMode())
        releaseLeftButtonTouch();
    else if (isMouseTouchDown())
        releaseMouseTouch();
}

void DeviceInputConvertGame::toggleCursorQuietly()
{
    m_cursorShown = !m_cursorShown;
    m_lastMousePos = QPointF(0, 0);
    hideMouseCursor(!m_cursorShown);
}

void DeviceInputConvertGame::hideMouseCursor(bool hide)
{
    qCDebug(lcKeyMap) << "Game hideMouseCursor hide:" << hide;
    // Only this converter's own blank cursor is taken back, never one that
    // the video window put up.
    if (hide && !m_cursorPushed) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        m_cursorPushed = true;
    } else if (!hide && m_cursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

void DeviceInputConvertGame::regrabIfNeeded()
{
    if (m_regrabPending && !m_cursorShown) {
        m_regrabPending = false;
        emit grabCursor(true);
    }
}

// ---- keys --------------------------------------------------------------------

void DeviceInputConvertGame::keyEvent(const QKeyEvent* event, const QSize& frameSize, const QSize& showSize)
{
    if (!event)
        return;
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return;
    const int key = event->key();
    SettingConfig* config = SettingConfig::getInstance();
    if (press)
        regrabIfNeeded();

    // 1. The switch key. Holding it must not toggle with every repeat.
    const int switchKey = m_keyMap.getSwitchKey();
    if ((m_keyMap.switchKeyMatchesSetting() && key == switchKey) ||
        (config->isMiddleButtonUsed && (key == switchKey || key == Qt::Key_QuoteLeft))) {
        if (press && !event->isAutoRepeat())
            switchKeyPressed();
        return;
    }

    // 2. A switchMap key also taps in cursor mode, while the map is in force.
    const KeyMap::KeyMapNode* node = m_keyMap.getNodeForKey(key);
    if (m_customKeymap && m_cursorShown && node->type == KeyMap::KMT_CLICK && node->switchMap) {
        if (event->isAutoRepeat())
            return;
        updateSize(frameSize, showSize);
        if (press) {
            pressClicks(key, &node->keyNode.pos, 1);
        } else {
            if (m_keyMap.hasMouseMoveMap())
                toggleCursorQuietly();
            releaseClicks(key);
        }
        return;
    }

    // A key whose press went out as a key event is released the same way,
    // whatever the map's state is now.
    if (!press && holdsKey(key)) {
        DeviceInputConvertNormal::keyEvent(event, frameSize, showSize);
        return;
    }

    // 3. The map is off while a phone text field has focus.
    if (!m_customKeymap) {
        // The press of a key the map binds went to the map; the phone never
        // saw it go down.
        if (!press && node->type != KeyMap::KMT_INVALID)
            return;
        DeviceInputConvertNormal::keyEvent(event, frameSize, showSize);
        return;
    }

    // 4.
    updateSize(frameSize, showSize);
    if (event->isAutoRepeat())
        return;

    // 5. smallEyes: while held, the look touch is moved to its place.
    if (m_keyMap.hasMouseMoveMap()) {
        const KeyMap::KeyMapNode* mouse = m_keyMap.getMouseMoveMap();
        if (mouse->smallEyes.type == KeyMap::AT_KEY && mouse->smallEyes.key == key) {
            m_smallEyesPressed = press;
            if (press) {
                smallEyesHandOver();
                stopIdleTimer();
            } else {
                stopMouseMoveTouch();
                if (!m_cursorShown)
                    startMouseMoveTouch();
            }
            return;
        }
    }

    // 6. By the node's kind; keys the map does not bind are swallowed.
    switch (node->type) {
    case KeyMap::KMT_CLICK: {
        if (press) {
            QPointF positions[KeyMap::kMaxPositions];
            int count = 0;
            for (const KeyMap::PosNode& p : node->keyNode.posArray) {
                if (!isEmptyPos(p.pos))
                    positions[count++] = p.pos;
            }
            pressClicks(key, positions, count);
        } else {
            // Once per release, however many places the key taps.
            if (node->switchMap && m_keyMap.hasMouseMoveMap())
                toggleCursorQuietly();
            releaseClicks(key);
        }
        break;
    }
    case KeyMap::KMT_CLICK_TWICE:
        // A tap on the press and another on the release.
        tapOnce(key, node->keyNode.pos);
        break;
    case KeyMap::KMT_CLICK_MULTI:
        if (press)
            playTaps(node, key);
        break;
    case KeyMap::KMT_STEER_WHEEL:
        processSteerWheel(node, press, key);
        break;
    case KeyMap::KMT_DRAG:
        if (press) {
            if (getTouchID(key) >= 0)
                break;
            const int id = attachTouchID(key);
            sendTouchEvent(id, node->keyNode.pos, kDown);
            sendTouchEvent(id, node->keyNode.endPos, kMove);
        } else {
            const int id = getTouchID(key);
            if (id >= 0) {
                sendTouchEvent(id, node->keyNode.endPos, kUp);
                detachTouchID(key);
            }
        }
        break;
    default:
        break;
    }
}

void DeviceInputConvertGame::pressClicks(int key, const QPointF* positions, int count)
{
    for (int i = 0; i < count; ++i) {
        const QPair<int, QPointF> entry(key, positions[i]);
        if (m_pressedClicks.contains(entry))
            continue;
        const int id = attachTouchID(key);
        sendTouchEvent(id, positions[i], kDown);
        if (id >= 0)
            m_pressedClicks.append(entry);
    }
}

void DeviceInputConvertGame::releaseClicks(int key)
{
    // Every place the key holds, also those its press put down while the
    // cursor mode was another.
    for (int i = 0; i < m_pressedClicks.size();) {
        if (m_pressedClicks.at(i).first != key) {
            ++i;
            continue;
        }
        const QPointF pos = m_pressedClicks.takeAt(i).second;
        const int id = getTouchID(key);
        if (id >= 0) {
            sendTouchEvent(id, pos, kUp);
            detachTouchID(key);
        }
    }
}

void DeviceInputConvertGame::tapOnce(int key, const QPointF& pos)
{
    const int id = attachTouchID(key);
    sendTouchEvent(id, pos, kDown);
    if (id >= 0) {
        sendTouchEvent(id, pos, kUp);
        detachTouchID(key);
    }
}

void DeviceInputConvertGame::playTaps(const KeyMap::KeyMapNode* node, int key)
{
    GameInputClock* clock = GameInputClock::current();
    const int generation = m_touchGeneration;
    int t = 0;
    for (int i = 0; i < node->keyNode.clickNodeCount; ++i) {
        const QPointF pos = node->keyNode.clickNodes[i].pos;
        t += node->keyNode.clickNodes[i].delay;
        clock->singleShot(t, this, [this, generation, key, pos]() {
            if (generation != m_touchGeneration)
                return;
            sendTouchEvent(attachTouchID(key), pos, kDown);
        });
        t += kTapMs;
        clock->singleShot(t, this, [this, generation, key, pos]() {
            if (generation != m_touchGeneration)
                return;
            const int id = getTouchID(key);
            if (id >= 0) {
                sendTouchEvent(id, pos, kUp);
                detachTouchID(key);
            }
        });
    }
}

void DeviceInputConvertGame::processSteerWheel(const KeyMap::KeyMapNode* node, bool press, int key)
{
    if (key == node->up.key)
        m_wheelUp = press;
    else if (key == node->right.key)
        m_wheelRight = press;
    else if (key == node->down.key)
        m_wheelDown = press;
    else
        m_wheelLeft = press;

    double x = 0.0;
    double y = 0.0;
    int held = 0;
    if (m_wheelUp) {
        ++held;
        y = -node->up.offset;
        x = jitter();
    }
    if (m_wheelRight) {
        x += node->right.offset;
        ++held;
        y += jitter();
    }
    if (m_wheelDown) {
        ++held;
        y += node->down.offset;
        x += jitter();
    }
    if (m_wheelLeft) {
        x -= node->left.offset;
        ++held;
        y += jitter();
    }
    m_wheelDelta = QPointF(x, y);

    if (held > 0) {
        if (held == 1 && press && !m_wheelActive) {
            m_wheelKey = key;
            const int id = attachTouchID(key);
            m_wheelCentre = node->centerPos;
            sendTouchEvent(id, node->centerPos, kDown);
            stopWheelTimer();
            m_wheelTicks = 0;
            m_wheelFactor = 0.0f;
            m_wheelTimer = GameInputClock::current()->startTimer(this, kWheelTickMs);
            m_wheelActive = id >= 0;
        }
        if (m_wheelActive)
            sendTouchEvent(getTouchID(m_wheelKey), m_wheelDelta * m_wheelFactor + m_wheelCentre, kMove);
        return;
    }
    // The last direction key went up.
    if (m_wheelActive) {
        sendTouchEvent(getTouchID(m_wheelKey), m_wheelCentre, kUp);
        detachTouchID(m_wheelKey);
    }
    stopWheelTimer();
    m_wheelTicks = 0;
    m_wheelActive = false;
}

void DeviceInputConvertGame::stopWheelTimer()
{
    if (m_wheelTimer) {
        GameInputClock::current()->killTimer(this, m_wheelTimer);
        m_wheelTimer = 0;
    }
}

void DeviceInputConvertGame::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_wheelTimer) {
        if (++m_wheelTicks == kWheelTicks) {
            // Rests at 0.8 of the offsets.
            stopWheelTimer();
            m_wheelTicks = 0;
            return;
        }
        m_wheelFactor += 0.2f;
        if (m_wheelActive)
            sendTouchEvent(getTouchID(m_wheelKey), m_wheelDelta * m_wheelFactor + m_wheelCentre, kMove);
        return;
    }
    if (id != 0 && id == m_idleTimer) {
        stopIdleTimer();
        stopMouseMoveTouch();
        return;
    }
    KeyMapConverter::timerEvent(event);
}

// ---- mouse -------------------------------------------------------------------

void DeviceInputConvertGame::mouseEvent(const QMouseEvent* event, const QSize& frameSize, const QSize& showSize)
{
    if (!event)
        return;
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    const int button = static_cast<int>(event->button());

    // 1. The switch button acts on its press; its other events are swallowed.
    const bool switchButton =
        button != Qt::NoButton &&
        ((!m_keyMap.switchKeyMatchesSetting() && button == m_keyMap.getSwitchKey()) ||
         (SettingConfig::getInstance()->isMiddleButtonUsed && button == Qt::MiddleButton));
    if (switchButton) {
        if (type == QEvent::MouseButtonPress)
            switchKeyPressed();
        return;
    }

    // 2. Cursor hidden: mouse look and the map's buttons; nothing else.
    if (!m_cursorShown) {
        if (press)
            regrabIfNeeded();
        if (!m_customKeymap)
            return;
        updateSize(frameSize, showSize);
        if (m_keyMap.hasMouseMoveMap() && processMouseMove(event))
            return;
        const KeyMap::KeyMapNode* node = m_keyMap.getNodeForButton(button);
        if (node->type == KeyMap::KMT_INVALID)
            return;
        if (press && getTouchID(button) < 0) {
            sendTouchEvent(attachTouchID(button), node->keyNode.pos, kDown);
        } else if (release) {
            const int id = getTouchID(button);
            if (id >= 0) {
                sendTouchEvent(id, node->keyNode.pos, kUp);
                detachTouchID(button);
            }
        }
        return;
    }

    // 3. Cursor shown: the plain converter, except the release of a button
    // whose map touch went down while the cursor was hidden.
    if (release) {
        const int id = getTouchID(button);
        if (id >= 0) {
            sendTouchAt(id, m_slotHasPoint[id] ? m_slotPoint[id] : QPoint(0, 0), kUp);
            detachTouchID(button);
            return;
        }
    }
    DeviceInputConvertNormal::mouseEvent(event, frameSize, showSize);
}

bool DeviceInputConvertGame::processMouseMove(const QMouseEvent* event)
{
    if (event->type() != QEvent::MouseMove)
        return false;
    const int w = m_showSize.width();
    const int h = m_showSize.height();
    if (w <= 0 || h <= 0)
        return true;
    const KeyMap::KeyMapNode* mouse = m_keyMap.getMouseMoveMap();

    if (m_lastMousePos != QPointF(0, 0) && m_mouseMoveEnabled) {
        QPointF d = event->localPos() - m_lastMousePos;
        // Never 0 or below, whatever the map and the slider say.
        const double divisor = qMax(1.0, mouse->speedRatio - (m_mouseSensitivity / 10.0 - 5.0));
        d /= divisor;
        startMouseMoveTouch();
        restartIdleTimer();
        m_mouseMovePos += QPointF(d.x() / w, d.y() / h);
        if (m_mouseMoveTouchActive)
            sendTouchEvent(getTouchID(kMouseMoveTouchKey), m_mouseMovePos, kMove);
        const bool nearEdge = m_mouseMovePos.x() < 0.05 || m_mouseMovePos.x() > 0.95 ||
                              m_mouseMovePos.y() < 0.05 || m_mouseMovePos.y() > 0.95;
        if (m_mouseMoveTouchActive && nearEdge) {
            // Near an edge the look touch is put down afresh.
            if (m_smallEyesPressed) {
                smallEyesHandOver();
            } else {
                stopMouseMoveTouch();
                startMouseMoveTouch();
            }
        }
    }

    // Keep the cursor away from the edges of the video so it never stops.
    const int margin = SettingConfig::getInstance()->isScreenExpanding ? 300 : 50;
    const QPoint at = event->pos();
    QPoint p = at;
    if (p.x() < margin)
        p.setX(w - margin);
    else if (p.x() > w - margin)
        p.setX(margin);
    else if (p.y() < 50)
        p.setY(h - 50);
    else if (p.y() > h - 50)
        p.setY(50);
    if (p == at) {
        m_lastMousePos = event->localPos();
    } else {
        QCursor::setPos(event->globalPos() - (at - p));
        // The move the warp causes only records its position.
        m_lastMousePos = QPointF(0, 0);
    }
    return true;
}

void DeviceInputConvertGame::smallEyesHandOver()
{
    m_mouseMoveEnabled = false;
    GameInputClock* clock = GameInputClock::current();
    const int generation = m_touchGeneration;
    clock->singleShot(kEyesStopMs, this, [this, generation]() {
        if (generation == m_touchGeneration)
            stopMouseMoveTouch();
    });
    clock->singleShot(kEyesStartMs, this, [this, generation]() {
        if (generation != m_touchGeneration)
            return;
        // Not in cursor mode: there the look touch stays up.
        if (!m_cursorShown)
            startMouseMoveTouch();
        m_mouseMoveEnabled = true;
    });
}

void DeviceInputConvertGame::startMouseMoveTouch()
{
    if (m_mouseMoveTouchActive || !m_keyMap.hasMouseMoveMap())
        return;
    const KeyMap::KeyMapNode* mouse = m_keyMap.getMouseMoveMap();
    const QPointF pos = m_smallEyesPressed ? mouse->smallEyes.pos : mouse->startPos;
    const int id = attachTouchID(kMouseMoveTouchKey);
    // All ten fingers down: no look touch, and no log line per movement.
    if (id < 0)
        return;
    sendTouchEvent(id, pos, kDown);
    m_mouseMovePos = pos;
    m_mouseMoveTouchActive = true;
}

void DeviceInputConvertGame::stopMouseMoveTouch()
{
    if (!m_mouseMoveTouchActive)
        return;
    sendTouchEvent(getTouchID(kMouseMoveTouchKey), m_mouseMovePos, kUp);
    detachTouchID(kMouseMoveTouchKey);
    m_mouseMoveTouchActive = false;
}

void DeviceInputConvertGame::restartIdleTimer()
{
    stopIdleTimer();
    m_idleTimer = GameInputClock::current()->startTimer(this, kIdleMs);
}

void DeviceInputConvertGame::stopIdleTimer()
{
    if (m_idleTimer) {
        GameInputClock::current()->killTimer(this, m_idleTimer);
        m_idleTimer = 0;
    }
}

// ---- wheel and focus ---------------------------------------------------------

void DeviceInputConvertGame::wheelEvent(const QWheelEvent* event, const QSize& frameSize, const QSize& showSize)
{
    if (m_customKeymap) {
        updateSize(frameSize, showSize);
        return;
    }
    DeviceInputConvertNormal::wheelEvent(event, frameSize, showSize);
}

void DeviceInputConvertGame::focusOutEvent(const QFocusEvent*)
{
    qCDebug(lcKeyMap) << "InputConvertGame focusOutEvent";
    releaseAllTouches();
    releaseHeldInput();
    // Another application has the focus now: the mouse must be free to
    // reach it. The next click or key here confines it again.
    if (!m_cursorShown) {
        emit grabCursor(false);
        m_regrabPending = true;
    }
}
