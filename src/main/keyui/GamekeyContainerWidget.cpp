#include "GamekeyContainerWidget.h"

#include "KeyMap.h"
#include "KeyMapLog.h"

#include <QDebug>

GamekeyContainerWidget::GamekeyContainerWidget(QWidget* parent)
    : KeyMapOverlay(parent)
{
    setObjectName(QStringLiteral("GamekeyContainerWidget"));
    // A frameless window of its own, owned by its parent, that stays with
    // the video window it lies on.
    setWindowFlags(Qt::SubWindow | Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

GamekeyContainerWidget::~GamekeyContainerWidget()
{
    qCDebug(lcKeyMap) << "~GamekeyContainerWidget";
    delete m_frameLayout.data();
}

void GamekeyContainerWidget::setVideoForm(QWidget* videoForm)
{
    m_videoForm = videoForm;
}

void GamekeyContainerWidget::hideFrameLayout()
{
    qCDebug(lcKeyMap) << "hideFrameLayout";
    delete m_frameLayout.data();
    m_keyMap = nullptr;
    m_editMode = false;
}

void GamekeyContainerWidget::showFrameLayout(KeyMap* keyMap)
{
    if (!keyMap) {
        hideFrameLayout();
        return;
    }
    m_keyMap = keyMap;
    if (m_frameLayout)
        m_frameLayout->show();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    raise();
}

void GamekeyContainerWidget::toEditMode()
{
    if (m_keyMap)
        m_editMode = true;
}

void GamekeyContainerWidget::toNormalMode()
{
    m_editMode = false;
}

bool GamekeyContainerWidget::isEditMode() const
{
    return m_keyMap && m_editMode;
}

void GamekeyContainerWidget::setFrameLayoutOpacity(float opacity)
{
    m_opacity = opacity;
}
