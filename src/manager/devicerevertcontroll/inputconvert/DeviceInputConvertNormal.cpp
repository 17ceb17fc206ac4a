/*
 * Turns Qt mouse, wheel and key events into control messages for the phone. Positions pass through
 * mapToFrame, which scales widget pixels to frame pixels, and keys pass through convertKeyCode and
 * convertMetaState. The touch state and the list of held keys remember what was last put down, so
 * that focus loss can lift it without a matching Qt release. Touches therefore have to go out
 * through sendTouch, and key presses have to be entered in m_heldKeys, or that cleanup misses
 * them.
 */
#include "DeviceInputConvertNormal.h"

#include "DeviceControllMessage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

DeviceInputConvertNormal::DeviceInputConvertNormal(Controller* controller)
    : DeivceInputConvertBase(controller)
{
}

DeviceInputConvertNormal::~DeviceInputConvertNormal() = default;

// Returns false and leaves out untouched when the shown size is empty; callers then drop the
// event.
bool DeviceInputConvertNormal::mapToFrame(const QPointF& local, const QSize& frameSize,
                                          const QSize& showSize, QPoint& out)
{
    // An empty shown size would divide by zero and put inf or NaN into an
    // integer.
    if (showSize.width() <= 0 || showSize.height() <= 0)
        return false;
    // Multiplying in double before dividing keeps the fraction until the final rounding: with a
    // frame 1080 wide shown 540 wide, a local x of 100.4 gives 200.8 and rounds to 201.
    const double x = static_cast<double>(frameSize.width()) * local.x() / showSize.width();
    const double y = static_cast<double>(frameSize.height()) * local.y() / showSize.height();
    out = QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return true;
}

void DeviceInputConvertNormal::mouseEvent(const QMouseEvent* event, const QSize& frameSize,
                                          const QSize& showSize)
{
    if (!event)
        return;
    int action;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a double click as a double-click
    // event; sending it as a press keeps down and up paired, so a double tap
    // reaches the phone as two taps.
    case QEvent::MouseButtonDblClick:
        action = DeviceControllMessage::AMOTION_EVENT_ACTION_DOWN;
        break;
    case QEvent::MouseButtonRelease:
        action = DeviceControllMessage::AMOTION_EVENT_ACTION_UP;
        break;
    case QEvent::MouseMove:
        // Without the left button a move is mere hovering, which has no touch to drag.
        if (!(event->buttons() & Qt::LeftButton))
            return;
        action = DeviceControllMessage::AMOTION_EVENT_ACTION_MOVE;
        break;
    default:
        return;
    }
    QPoint pos;
    if (!mapToFrame(event->localPos(), frameSize, showSize, pos))
        return;
    // Qt's left, right, middle, back and forward bits are Android's primary,
    // secondary, tertiary, back and forward button bits.
    const quint32 buttons = static_cast<quint32>(event->buttons()) & 0x1F;
    // The rectangle is a carrier, not an area: its top left is the touch point and its size is the
    // frame the point refers to.
    sendTouch(action, buttons, QRect(pos, frameSize));
}

// Records the state before sending: a down or a move leaves the touch marked as down, an up clears
// it. releaseHeldInput relies on this and on the last position.
void DeviceInputConvertNormal::sendTouch(int action, quint32 buttons, const QRect& position)
{
    m_touchDown = action != DeviceControllMessage::AMOTION_EVENT_ACTION_UP;
    m_lastTouch = position;
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InjectTouch);
    msg->setInjectTouchData(kMousePointerId, action, buttons, position, 1.0f);
    sendControlMsg(msg);
}

void DeviceInputConvertNormal::sendKey(int action, int keyCode, int metaState)
{
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InjectKeycode);
    msg->setInjectKeycodeData(action, keyCode, metaState);
    sendControlMsg(msg);
}

void DeviceInputConvertNormal::wheelEvent(const QWheelEvent* event, const QSize& frameSize,
                                          const QSize& showSize)
{
    if (!event)
        return;
    const QPoint delta = event->angleDelta();
    if (delta.x() == 0 && delta.y() == 0)
        return;
    // Only the direction of the wheel counts, not its speed: a delta of 120 or of 15 both become
    // 2, and -120 becomes -2.
    auto sign = [](int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    QPoint pos;
    if (!mapToFrame(QPointF(event->position().toPoint()), frameSize, showSize, pos))
        return;
    auto* msg = new DeviceControllMessage(DeviceControllMessage::InjectScroll);
    msg->setInjectScrollData(QRect(pos, frameSize), 2 * sign(delta.x()), 2 * sign(delta.y()));
    sendControlMsg(msg);
}

void DeviceInputConvertNormal::keyEvent(const QKeyEvent* event, const QSize&, const QSize&)
{
    if (!event)
        return;
    int action;
    if (event->type() == QEvent::KeyPress)
        action = DeviceControllMessage::AKEY_EVENT_ACTION_DOWN;
    else if (event->type() == QEvent::KeyRelease)
        action = DeviceControllMessage::AKEY_EVENT_ACTION_UP;
    else
        return;
    // Looks the key up by its Qt code; -1 means it is not held.
    int held = -1;
    for (int i = 0; i < m_heldKeys.size() && held < 0; ++i) {
        if (m_heldKeys.at(i).first == event->key())
            held = i;
    }
    int keyCode;
    // The code stored at press time is replayed. For example, A goes down as 29; if Alt is held at
    // its release, convertKeyCode would give 0 and no up would be sent.
    if (action == DeviceControllMessage::AKEY_EVENT_ACTION_UP && held >= 0) {
        // Alt pressed while a letter is held must not leave the letter down.
        keyCode = m_heldKeys.takeAt(held).second;
    } else {
        keyCode = convertKeyCode(event->key(), event->modifiers());
        if (keyCode == 0)
            return;
        // Auto-repeat presses are sent on as further downs but not entered again, so a key has one
        // entry and one release removes it.
        if (action == DeviceControllMessage::AKEY_EVENT_ACTION_DOWN && held < 0)
            m_heldKeys.append(qMakePair(event->key(), keyCode));
    }
    sendKey(action, keyCode, convertMetaState(event->modifiers()));
}

void DeviceInputConvertNormal::focusOutEvent(const QFocusEvent*)
{
    // The releases of whatever is held now go to another window.
    releaseHeldInput();
}

// Takes the Qt key code, not the Android code stored beside it.
bool DeviceInputConvertNormal::holdsKey(int qtKey) const
{
    for (const auto& key : m_heldKeys) {
        if (key.first == qtKey)
            return true;
    }
    return false;
}

// Lifts held keys with no meta state, then the touch at its last point. A second call sends
// nothing, because the list is empty and sendTouch has cleared the touch flag.
void DeviceInputConvertNormal::releaseHeldInput()
{
    for (const auto& key : qAsConst(m_heldKeys))
        sendKey(DeviceControllMessage::AKEY_EVENT_ACTION_UP, key.second, 0);
    m_heldKeys.clear();
    if (m_touchDown)
        sendTouch(DeviceControllMessage::AMOTION_EVENT_ACTION_UP, 0, m_lastTouch);
}

// Sends an up whether or not a touch is down, at a fixed point near the corner. Going through
// sendTouch also clears the flag, so a later releaseHeldInput does not lift the touch again.
void DeviceInputConvertNormal::releaseMouseTouch()
{
    sendTouch(DeviceControllMessage::AMOTION_EVENT_ACTION_UP, 1, QRect(QPoint(0, 0), QPoint(10, 10)));
}

// Builds Android's meta bits, which combine freely: Ctrl with Shift gives 0x1001.
int DeviceInputConvertNormal::convertMetaState(Qt::KeyboardModifiers modifiers)
{
    int meta = 0;
    if (modifiers & Qt::ShiftModifier)
        meta |= 0x1;
    if (modifiers & Qt::ControlModifier)
        meta |= 0x1000;
    if (modifiers & Qt::AltModifier)
        meta |= 0x2;
    if (modifiers & Qt::MetaModifier)
        meta |= 0x10000;
    return meta;
}

// Returns the Android key code, or 0 for a key that has none, which keyEvent does not send. The
// named keys come first, so they convert whatever the modifiers are: Tab gives 61 even with Alt.
int DeviceInputConvertNormal::convertKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    switch (qtKey) {
    case Qt::Key_Escape: return 111;
    case Qt::Key_Tab: return 61;
    case Qt::Key_Backspace: return 67;
    case Qt::Key_Return: return 66;
    case Qt::Key_Enter: return 160;
    case Qt::Key_Delete: return 112;
    case Qt::Key_Home: return 122;
    case Qt::Key_End: return 123;
    case Qt::Key_Left: return 21;
    case Qt::Key_Up: return 19;
    case Qt::Key_Right: return 22;
    case Qt::Key_Down: return 20;
    case Qt::Key_PageUp: return 92;
    case Qt::Key_PageDown: return 93;
    default: break;
    }
    // Beyond the named keys only printable ASCII is mapped; there Qt's key codes equal the
    // character codes.
    if (qtKey < 32 || qtKey > 126)
        return 0;
    // Printable keys only without Alt or Meta: those combinations belong to
    // the PC.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return 0;
    // Qt reports letters by their capital with or without Shift, so C gives 29 + 2 = 31 either
    // way, and the case travels in the meta state.
    if (qtKey >= 'A' && qtKey <= 'Z')
        return 29 + (qtKey - 'A');
    if (qtKey >= '0' && qtKey <= '9')
        return 7 + (qtKey - '0');
    // Many shifted symbols share the code of their US-layout key and depend on the Shift bit in
    // the meta state: '%' gives 12, the same as '5' (7 + 5).
    switch (qtKey) {
    case ' ': return 62;
    case '!': return 8;
    case '"': return 75;
    case '#': return 18;
    case '$': return 11;
    case '%': return 12;
    case '&': return 14;
    case '\'': return 75;
    case '(': return 162;
    case ')': return 163;
    case '*': return 17;
    case '+': return 81;
    case ',': return 55;
    case '-': return 69;
    case '.': return 56;
    case '/': return 76;
    case ':': return 74;
    case ';': return 74;
    case '<': return 55;
    case '=': return 70;
    case '>': return 56;
    case '?': return 76;
    case '@': return 77;
    case '[': return 71;
    case '\\': return 73;
    case ']': return 72;
    case '^': return 13;
    case '_': return 69;
    case '`': return 68;
    case '{': return 71;
    case '|': return 73;
    case '}': return 72;
    case '~': return 68;
    default: return 0;
    }
}
