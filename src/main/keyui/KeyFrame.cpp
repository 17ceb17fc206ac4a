#include "KeyFrame.h"

#include "KeyEditGeometry.h"
#include "KeyLabel.h"
#include "KeyMapLog.h"
#include "UserPrompt.h"
#include "VCloseButton.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

KeyFrame::KeyFrame(QWidget* parent, KeyMap* keyMap, int key, int index, QPoint anchor, State state, bool switchMap)
    : BaseKeyFrame(parent, keyMap, anchor, state)
    , m_key(key)
    , m_index(index)
    , m_switchMap(switchMap)
{
    const QString text = key == Qt::Key_unknown ? QStringLiteral("?") : KeyMap::keyNames().value(key);
    m_label = new KeyLabel(text, this, 0);
    // Mouse-button caps show the cancel image, all others the close image.
    m_closeButton = new VCloseButton(this, (key == Qt::LeftButton || key == Qt::RightButton) ? 1 : 0);
    // A click on it must not take the focus from the cap: the cap stays
    // selected while it closes.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    layoutFrame();
    move(KeyEditGeometry::topLeftFor(anchor, size()));
    connect(m_closeButton, &QPushButton::clicked, this, &KeyFrame::onClose);
}

KeyFrame::~KeyFrame()
{
    delete m_label;
    delete m_closeButton;
}

QString KeyFrame::labelText() const
{
    return m_label->text();
}

void KeyFrame::layoutFrame()
{
    resize(m_label->width() + 6, m_label->height() + 6);
    m_label->setGeometry(0, 6, m_label->width(), 46);
    m_closeButton->setGeometry(width() - 16, 0, 16, 16);
}

void KeyFrame::onClose()
{
    m_state = KFS_REMOVED;
    if (m_keyMap)
        m_keyMap->removeMapNode(m_key, m_index);
    close();
    emit closeBnClicked();
}

void KeyFrame::toEditMode()
{
    BaseKeyFrame::toEditMode();
    m_closeButton->show();
}

void KeyFrame::toNormalMode()
{
    BaseKeyFrame::toNormalMode();
    m_closeButton->hide();
    m_closeButton->clearFocus();
}

bool KeyFrame::event(QEvent* event)
{
    // Tab is a key a game may use: in edit mode it binds, and it never moves
    // the focus away from the cap.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        if (m_mode != 1)
            modifyKey(Qt::Key_Tab);
        return true;
    }
    return BaseKeyFrame::event(event);
}

void KeyFrame::mouseReleaseEvent(QMouseEvent* event)
{
    BaseKeyFrame::mouseReleaseEvent(event);
    if (m_mode == 1)
        return;
    // The left button drags and the right one does nothing; the other
    // buttons are bound by clicking them on the cap.
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::NoButton)
        modifyKey(static_cast<int>(button));
}

void KeyFrame::keyPressEvent(QKeyEvent* event)
{
    if (m_mode == 1)
        return;
    modifyKey(event->key());
}

void KeyFrame::focusInEvent(QFocusEvent* event)
{
    BaseKeyFrame::focusInEvent(event);
    raise();
    m_label->setSelected(true);
}

void KeyFrame::focusOutEvent(QFocusEvent* event)
{
    BaseKeyFrame::focusOutEvent(event);
    if (m_state != KFS_REMOVED)
        m_label->setSelected(false);
}

void KeyFrame::modifyKey(int key)
{
    if (key == m_key || isRetired())
        return;
    // The notice and the model's questions run an event loop of their own,
    // in which the session may replace the map or the editor drop this cap:
    // after each, nothing is used unchecked.
    QPointer<KeyFrame> self(this);
    if (!KeyMap::keyNames().contains(key)) {
        const char* name = m_keyEnum.valueToKey(key);
        qCDebug(lcKeyMap) << "not in whitelist: " << (name ? name : m_mouseButtonsEnum.valueToKey(key));
        UserPrompt::ask(1, QObject::tr("Unable to add, the character does not meet the add criteria"));
        return;
    }
    if (!m_keyMap || !m_parentWidget || m_parentWidget->width() <= 0 || m_parentWidget->height() <= 0)
        return;
    const QPointF rel = KeyEditGeometry::relative(getAnchor(), m_parentWidget->size());
    const KeyMap::Result result = m_keyMap->modifyMapNodeKey(key, rel.x(), rel.y(), m_key, m_index, m_switchMap);
    if (!self || isRetired())
        return;
    qCDebug(lcKeyMap) << "keyPressEvent : result = " << result.code;
    switch (result.code) {
    case KeyMap::Result::FAIL_ALREADY_EXIST:
        qCDebug(lcKeyMap) << "keyPressEvent : FAIL_ALREADY_EXIST";
        return;
    case KeyMap::Result::FAIL_MAX_KEY_NUM:
        qCDebug(lcKeyMap) << "keyPressEvent : FAIL_MAX_KEY_NUM";
        return;
    case KeyMap::Result::FAIL_ILLEGAL_KEY:
        qCDebug(lcKeyMap) << "keyPressEvent : FAIL_ILLEGAL_KEY";
        return;
    case KeyMap::Result::SUCCESS_NEW_KEY:
        // A new node keeps its only position in its first slot: the cap
        // follows it there, whatever slot it stood for under the old key.
        m_index = result.index >= 0 ? result.index : 0;
        break;
    case KeyMap::Result::SUCCESS_SAME_KEY:
        if (result.index >= 0)
            m_index = result.index;
        break;
    default:
        return;
    }
    m_state = KFS_SYNCED;
    m_key = key;
    m_label->setText(KeyMap::keyNames().value(key));
    layoutFrame();
    emit keyChanged();
}
