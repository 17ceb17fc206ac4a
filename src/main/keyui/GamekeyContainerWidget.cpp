#include "GamekeyContainerWidget.h"

#include "KeyMap.h"
#include "KeyMapLog.h"
#include "VFrameLayout.h"
#include "VideoWindow.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

GamekeyContainerWidget::GamekeyContainerWidget(QWidget* parent)
    : KeyMapOverlay(parent)
{
    setObjectName(QStringLiteral("GamekeyContainerWidget"));
    // Until it lies in a video window: a frameless window of its own,
    // owned by its parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, ff, 20)"));
    setAcceptDrops(true);
}

GamekeyContainerWidget::~GamekeyContainerWidget()
{
    qCDebug(lcKeyMap) << "~GamekeyContainerWidget";
    delete m_frameLayout.data();
}

VideoWindow* GamekeyContainerWidget::target() const
{
    return qobject_cast<VideoWindow*>(m_videoForm.data());
}

void GamekeyContainerWidget::setVideoForm(QWidget* videoForm)
{
    m_videoForm = videoForm;
    VideoWindow* window = target();
    if (!window || parentWidget() == window)
        return;
    // Into the video window, over its picture: drawn by the window itself,
    // so the picture shows through with or without a compositor.
    const bool visible = isVisible();
    setParent(window, Qt::Widget);
    setGeometry(window->rect());
    raise();
    setVisible(visible);
}

void GamekeyContainerWidget::setGeometryRect(const QRect& windowRect, const QRect& layoutRect)
{
    if (isWindow()) {
        move(windowRect.topLeft());
        resize(windowRect.size());
    } else {
        // Same top-left and size as the video window, in its coordinates.
        const QWidget* parent = parentWidget();
        move(parent->mapFromGlobal(windowRect.topLeft()));
        resize(windowRect.size());
        raise();
    }
    if (m_frameLayout) {
        m_frameLayout->setGeometry(layoutRect);
        // A child is active with its window already: activating it again on
        // every move would take the focus from other programs.
        if (isWindow())
            m_frameLayout->activateWindow();
    }
    if (isWindow())
        activateWindow();
}

void GamekeyContainerWidget::hideFrameLayout()
{
    qCDebug(lcKeyMap) << "hideFrameLayout";
    if (!m_frameLayout)
        return;
    // Keys that went to the editor go to the overlay again, which hands
    // them to the game.
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = focus && (focus == m_frameLayout || m_frameLayout->isAncestorOf(focus));
    // Later, not at once: this may run while one of the surface's own
    // questions is open, or inside its own click.
    m_frameLayout->retire();
    m_frameLayout = nullptr;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void GamekeyContainerWidget::showFrameLayout(KeyMap* keyMap)
{
    if (!keyMap) {
        hideFrameLayout();
        return;
    }
    if (!m_frameLayout) {
        m_frameLayout = new VFrameLayout(keyMap, this);
        m_frameLayout->setMouseTracking(true);
        // The key opacity the session set; until it sets one, the surface
        // keeps the setting's.
        if (m_opacitySet)
            m_frameLayout->setOpacity(m_opacity);
        // Until the video window lays it over the picture.
        m_frameLayout->setGeometry(rect());
    } else {
        m_frameLayout->setKeyMap(keyMap);
    }
    if (VideoWindow* window = target())
        window->updateKeyboardGeometry(QStringLiteral("showFrameLayout"));
    m_frameLayout->show();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    raise();
}

bool GamekeyContainerWidget::isEditMode() const
{
    return m_frameLayout && m_frameLayout->isEditMode();
}

void GamekeyContainerWidget::toEditMode()
{
    if (m_frameLayout)
        m_frameLayout->toEditMode();
}

void GamekeyContainerWidget::toNormalMode()
{
    if (m_frameLayout)
        m_frameLayout->toNormalMode();
}

void GamekeyContainerWidget::setFrameLayoutOpacity(float opacity)
{
    m_opacity = opacity;
    m_opacitySet = true;
    if (m_frameLayout)
        m_frameLayout->setOpacity(opacity);
}

VFrameLayout* GamekeyContainerWidget::frameLayout() const
{
    return m_frameLayout;
}

KeyMap* GamekeyContainerWidget::shownKeyMap() const
{
    return m_frameLayout ? m_frameLayout->keyMap() : nullptr;
}

// ---- the main window's drag in single-window mode ----------------------------

void GamekeyContainerWidget::dragPress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void GamekeyContainerWidget::dragMove(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // A child moves with the video window by itself.
    if (isWindow())
        move(event->globalPos() - m_dragOffset);
    event->accept();
}

void GamekeyContainerWidget::dragRelease(QMouseEvent* event)
{
    Q_UNUSED(event);
}

// ---- forwarding ------------------------------------------------------------------
// Each event goes to the video window's handler of the same name, as it
// came: the overlay covers the window exactly, so its positions are the
// window's. It then counts as taken, so it does not also travel up to the
// video window (the overlay's parent) a second time.

void GamekeyContainerWidget::mousePressEvent(QMouseEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardMousePressEvent(event);
    event->accept();
}

void GamekeyContainerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardMouseReleaseEvent(event);
    event->accept();
}

void GamekeyContainerWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardMouseDoubleClickEvent(event);
    event->accept();
}

void GamekeyContainerWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardMouseMoveEvent(event);
    event->accept();
}

void GamekeyContainerWidget::wheelEvent(QWheelEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardWheelEvent(event);
    event->accept();
}

void GamekeyContainerWidget::keyPressEvent(QKeyEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardKeyPressEvent(event);
    event->accept();
}

void GamekeyContainerWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardKeyReleaseEvent(event);
    event->accept();
}

void GamekeyContainerWidget::focusOutEvent(QFocusEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardFocusOutEvent(event);
}

void GamekeyContainerWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardInputMethodEvent(event);
    event->accept();
}

void GamekeyContainerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Files dropped on the overlay reach the video window's drop handling.
    event->acceptProposedAction();
}

void GamekeyContainerWidget::dragMoveEvent(QDragMoveEvent* event)
{
    Q_UNUSED(event);
}

void GamekeyContainerWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
}

void GamekeyContainerWidget::dropEvent(QDropEvent* event)
{
    if (VideoWindow* w = target())
        w->forwardDropEvent(event);
}

void GamekeyContainerWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Looks clear, but no pixel is fully transparent: the overlay takes the
    // mouse over its whole area.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}
