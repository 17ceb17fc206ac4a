#include "MouseMoveFrame.h"

#include "KeyEditGeometry.h"
#include "MouseMoveLabel.h"
#include "VCloseButton.h"

MouseMoveFrame::MouseMoveFrame(QWidget* parent, KeyMap* keyMap, QPoint anchor, State state)
    : BaseKeyFrame(parent, keyMap, anchor, state)
{
    resize(84, 84);
    move(KeyEditGeometry::topLeftFor(anchor, size()));
    m_label = new MouseMoveLabel(this);
    // Made after the face, so it lies on top of it.
    m_closeButton = new VCloseButton(this, 1);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setGeometry(84 - 16, 0, 16, 16);
    connect(m_closeButton, &QPushButton::clicked, this, &MouseMoveFrame::onClose);
}

MouseMoveFrame::~MouseMoveFrame() = default;

QPoint MouseMoveFrame::getAnchor() const
{
    return KeyEditGeometry::anchorOf(geometry());
}

void MouseMoveFrame::toEditMode()
{
    // The base's mode stays edit mode: outside it the badge is hidden.
    setFocusPolicy(Qt::ClickFocus);
    show();
}

void MouseMoveFrame::toNormalMode()
{
    setFocusPolicy(Qt::NoFocus);
    clearFocus();
    m_closeButton->clearFocus();
    hide();
}

void MouseMoveFrame::onClose()
{
    m_state = KFS_REMOVED;
    if (m_keyMap)
        m_keyMap->removeMouseMoveMap();
    close();
    emit closeBnClicked();
}
