#include "VideoContainer.h"

#include "Device.h"
#include "FullScreenRules.h"
#include "KeepAwake.h"
#include "KeyMapOverlay.h"
#include "KeyPopupWindow.h"
#include "SettingConfig.h"
#include "UiLog.h"
#include "Utils.h"
#include "VideoKeepRatioWidget.h"
#include "VideoInputMapping.h"
#include "VideoRender.h"
#include "VideoFPSWidget.h"
#include "VideoSizeRules.h"
#include "ui_VideoContainer.h"
#include "videotoolbar.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// How long after leaving full screen a full-screen size from the window
// manager counts as a late answer to the way in.
constexpr qint64 kLateFullScreenSizeMs = 3000;

// The program's one video window while it exists.
QPointer<VideoContainer>& currentWindow()
{
    static QPointer<VideoContainer> window;
    return window;
}

} // namespace

VideoContainer* VideoContainer::create(QWidget* parent)
{
    if (VideoContainer* window = currentWindow())
        return window;
    auto* window = new VideoContainer(parent);
    currentWindow() = window;
    return window;
}

VideoContainer::VideoContainer(QWidget* parent) : VideoWindow(parent), ui(new Ui_VideoContainer)
{
    ui->setupUi(this);
    initUi();
    if (parent)
        m_parentWidget = parent;
    SettingConfig* config = SettingConfig::getInstance();
    m_isAnchorMode = config->getAnchorModeNotice();
    // The flags come before anything is shown: a widget shown once as a
    // child and only then made a translucent top-level never shows its
    // OpenGL picture on X11; the window stays empty.
    const Qt::WindowFlags mode = config->getSingleWindow() ? (Qt::SubWindow | Qt::FramelessWindowHint)
                                                           : (Qt::Window | Qt::FramelessWindowHint);
    setWindowFlags(windowFlags() | mode);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    // Sizing for the form's own size makes it the first frame size; the
    // first real frame then sizes the window again (forced). The window
    // stays hidden until that frame: the session keeps it hidden until its
    // connections stand.
    updateShowSize(size(), false);
    m_constructed = true;
}

VideoContainer::~VideoContainer()
{
    // A window that goes away while its blank cursor is up must not leave
    // the whole program without a cursor.
    if (m_cursorPushed)
        QApplication::restoreOverrideCursor();
    // The tool bar is a window of its own that serves this window's full
    // screen only.
    delete m_toolBar.data();
    delete ui;
}

void VideoContainer::initUi()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Typed text (compose sequences, input methods) arrives as input-method
    // events only for widgets that ask for them.
    setAttribute(Qt::WA_InputMethodEnabled);

    auto* render = new VideoRender();
    render->hide();
    ui->keepRatioWidget->setWidget(render);
    ui->keepRatioWidget->setWidthHeightRatio(0.5f);
    m_videoWidget = render;

    auto* label = new QLabel(render);
    QFont font = label->font();
    font.setPointSize(15);
    font.setWeight(75);
    label->setFont(font);
    label->move(250, 15);
    label->setMinimumWidth(200);
    label->setStyleSheet(QStringLiteral("QLabel {color: #FF0000;}"));
    m_delayLabel = label;

    // Moves arrive without a pressed button too (the key map's mouse look,
    // the tool bar's edge rule).
    setMouseTracking(true);
    render->setMouseTracking(true);
    ui->keepRatioWidget->setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

VideoRender* VideoContainer::render() const
{
    return qobject_cast<VideoRender*>(m_videoWidget.data());
}

VideoRender* VideoContainer::renderWidget() const
{
    return render();
}

KeyMapOverlay* VideoContainer::overlay() const
{
    return m_device ? m_device->getKeyContainer() : nullptr;
}

QRect VideoContainer::renderGeometry() const
{
    if (!m_videoWidget)
        return QRect();
    return QRect(m_videoWidget->mapTo(this, QPoint(0, 0)), m_videoWidget->size());
}

// ---- the session's calls ----------------------------------------------------

void VideoContainer::setDevice(Device* device)
{
    m_device = device;
    // Keys and presses held for the last session mean nothing to this one.
    m_input.reset();
    // The companions follow the window to its new session; the tool bar
    // drops the last session's reactions first.
    if (m_toolBar)
        m_toolBar->setDevice(device, nullptr);
    if (m_keyPopup)
        m_keyPopup->setDevice(device);
}

QSize VideoContainer::frameSize() const
{
    return m_frameSize;
}

const AVFrame* VideoContainer::drawableFrame(const AVFrame* frame)
{
    // The renderer draws 8-bit 4:2:0 with the limited (video) range, which
    // is what the phone's encoders give and passes through without a copy;
    // full-range, 10-bit and other frames are converted first, never drawn
    // as if they were.
    return m_frameConvert.prepare(frame);
}

void VideoContainer::onFrame(const AVFrame* frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    const AVFrame* picture = drawableFrame(frame);
    if (!picture)
        return;
    const QSize size(picture->width, picture->height);
    if (!isFullScreen()) {
        updateShowSize(size, m_isFirstFrame);
        m_isFirstFrame = false;
    } else if (VideoSizeRules::isPortrait(m_frameSize) != VideoSizeRules::isPortrait(size)) {
        updateShowSize(size, false);
    }
    if (m_videoWidget && m_videoWidget->isHidden())
        m_videoWidget->show();
    if (VideoRender* r = render()) {
        r->setFrameSize(size);
        r->setFrameData(picture->data[0], picture->data[1], picture->data[2],
                        static_cast<quint32>(picture->linesize[0]), static_cast<quint32>(picture->linesize[1]),
                        static_cast<quint32>(picture->linesize[2]));
    }
}

void VideoContainer::resetDisplay()
{
    m_frameSize = QSize(-1, -1);
    m_isFirstFrame = true;
    m_isAnchorMode = SettingConfig::getInstance()->getAnchorModeNotice();
    if (m_videoWidget)
        m_videoWidget->hide();
    m_input.reset();
    hideMouseCursor(false);
}

void VideoContainer::clearInstance()
{
    hideMouseCursor(false);
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

void VideoContainer::repaintRender()
{
    if (VideoRender* r = render())
        r->repaint();
}

QRect VideoContainer::videoGlobalRect() const
{
    if (!m_videoWidget)
        return QRect();
    const QRect global(m_videoWidget->mapToGlobal(QPoint(0, 0)), m_videoWidget->size());
    return VideoSizeRules::cursorClipRect(global, m_videoWidget->devicePixelRatioF());
}

// ---- sizes and places -------------------------------------------------------

void VideoContainer::updateShowSize(const QSize& newFrameSize, bool force)
{
    SettingConfig* config = SettingConfig::getInstance();
    const bool isGame = config->isGame();
    QSize target = size();
    if (newFrameSize != m_frameSize || force || isGame != m_lastIsGame) {
        m_frameSize = newFrameSize;
        m_lastIsGame = isGame;
        m_widthHeightRatio = VideoSizeRules::ratioOf(newFrameSize, m_widthHeightRatio);
        config->showRatio = m_widthHeightRatio;
        ui->keepRatioWidget->setWidthHeightRatio(m_widthHeightRatio);

        if (isFullScreen()) {
            // Full screen leaves the size to the window system; only the
            // overlay and the badge follow the picture.
            if (overlay())
                updateKeyboardGeometry(QStringLiteral("VideoForm::updateShowSize fullscreen"));
            placeFpsWidget(true, false);
            return;
        }
        const bool portrait = m_widthHeightRatio < 1.0f;
        if (getScreenRect().isEmpty()) {
            qCWarning(lcUi) << "getScreenRect is empty";
            return;
        }
        if (isMaximized())
            showNormal();

        const QSize screen = Utils::getInstance()->getScreenSize();
        const QSize deviceSize = config->deviceSize;
        target = m_isAnchorMode ? VideoSizeRules::anchorWindowSize(screen, deviceSize, config->isScreenExpanding)
                                : VideoSizeRules::ordinaryWindowSize(screen, m_widthHeightRatio);
        // A portrait picture in the wide live-broadcast window is sized anew
        // every time: the render widget gets a portrait size of its own.
        const bool anchorPortrait = m_isAnchorMode && portrait;
        if (target != size() || force || anchorPortrait) {
            if (m_videoWidget)
                m_videoWidget->resize(anchorPortrait ? VideoSizeRules::anchorPortraitRenderSize(screen, deviceSize)
                                                     : target);
            if (m_device)
                m_device->emitUpdateVideoSize(portrait, m_isAnchorMode);
            resize(target);
            updatePosition(true, target);
        }
        updateKeyboardGeometry(QString());
        placeFpsWidget(false, m_isAnchorMode);
    }
    // Every frame: follow the main window, and stay shown.
    updatePosition(false, target);
    config->setShowSize(width(), height());
    if (!isVisible() && m_constructed)
        show();
}

void VideoContainer::updatePosition(bool resize, QSize size)
{
    SettingConfig* config = SettingConfig::getInstance();
    if (!m_parentWidget)
        return;
    QPoint target;
    if (!config->getSingleWindow()) {
        // The main window is the frame's parent; without one there is
        // nothing to follow.
        const QWidget* main = m_parentWidget->parentWidget();
        if (!main)
            return;
        target = VideoSizeRules::separateWindowPosition(main->pos(), m_parentWidget->width(), width(),
                                                        VideoSizeRules::isPortrait(m_frameSize), m_isAnchorMode);
    } else {
        if (config->isRestartPending)
            return;
        target = VideoSizeRules::singleWindowPosition(m_parentWidget->width(), width());
    }
    if (resize) {
        setGeometry(QRect(target, size));
    } else if (pos() != target) {
        // Called for every frame: only a real change goes to the window
        // system.
        move(target);
    }
}

void VideoContainer::switchAnchorWindow()
{
    m_isAnchorMode = true;
    SettingConfig::getInstance()->isAnchorMode = true;
    setAttribute(Qt::WA_TranslucentBackground, false);
    updateShowSize(m_frameSize, true);
    updateKeyboardGeometry(QStringLiteral("switchAnchorWindow"));
}

void VideoContainer::switchExpandingWindow()
{
    const QSize screen = Utils::getInstance()->getScreenSize();
    const QSize target =
        VideoSizeRules::expandingRenderSize(screen.height(), SettingConfig::getInstance()->isScreenExpanding);
    ui->keepRatioWidget->setWidthHeightRatio(m_widthHeightRatio);
    if (m_videoWidget)
        m_videoWidget->resize(target);
    ui->keepRatioWidget->adjustWidget();
    updateKeyboardGeometry(QStringLiteral("switchExpandingWindow"));
}

QRect VideoContainer::getScreenRect() const
{
    QWindow* handle = windowHandle();
    if (!handle && window())
        handle = window()->windowHandle();
    QScreen* screen = handle ? handle->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize VideoContainer::renderSize() const
{
    return m_videoWidget ? m_videoWidget->size() : QSize();
}

void VideoContainer::updateKeyboardGeometry(QString reason)
{
    KeyMapOverlay* keys = overlay();
    if (!keys)
        return;
    qCDebug(lcUiVerbose) << "updateKeyboardGeometry" << reason;
    // The overlay covers this window exactly; the key-map surface goes where
    // the picture (or, with the ultra-wide angle, its 4:3 box) is.
    const QRect windowRect(mapToGlobal(QPoint(0, 0)), size());
    SettingConfig* config = SettingConfig::getInstance();
    const QRect layoutRect = VideoSizeRules::overlayLayoutRect(
        config->isScreenExpanding, isFullScreen(), config->isAnchorMode, Utils::getInstance()->getScreenSize(),
        renderGeometry());
    keys->setGeometryRect(windowRect, layoutRect);
}

void VideoContainer::refreshVideoRect()
{
    m_videoRect = renderGeometry();
    if (!m_fpsWidget || !m_videoWidget)
        return;
    // The badge lies in the overlay: the picture in the overlay's
    // coordinates (the same as the window's while the overlay covers it).
    QWidget* parent = m_fpsWidget->parentWidget();
    m_fpsWidget->m_videoRect =
        parent ? QRect(parent->mapFromGlobal(m_videoWidget->mapToGlobal(QPoint(0, 0))), renderSize()) : m_videoRect;
}

void VideoContainer::placeFpsWidget(bool fullScreen, bool anchor)
{
    refreshVideoRect();
    if (m_fpsWidget)
        m_fpsWidget->adjustPosition(fullScreen, anchor);
}

VideoFPSWidget* VideoContainer::ensureFpsWidget()
{
    if (!m_fpsWidget) {
        KeyMapOverlay* keys = overlay();
        if (!keys)
            return nullptr;
        // Made hidden: only showFpsWidget shows it.
        m_fpsWidget = new VideoFPSWidget(keys);
        m_fpsWidget->hide();
        placeFpsWidget(isFullScreen(), m_isAnchorMode);
    }
    return m_fpsWidget;
}

// ---- cursor -----------------------------------------------------------------

void VideoContainer::hideMouseCursor(bool hide)
{
    if (SettingConfig::getInstance()->isGame()) {
        // A game hides and confines the cursor through its key map, so the
        // window hides nothing itself. A blank cursor it pushed before the
        // phone switched to the game still comes back, or the cursor would
        // stay invisible for the whole program.
        m_isCursorHidden = false;
        if (!hide && m_cursorPushed) {
            QApplication::restoreOverrideCursor();
            m_cursorPushed = false;
        }
        return;
    }
    qCDebug(lcUi) << "Video hideMouseCursor hide:" << hide;
    if (hide) {
        if (!m_cursorPushed) {
            QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            m_cursorPushed = true;
        }
        return;
    }
    m_isCursorHidden = false;
    if (m_cursorPushed) {
        QApplication::restoreOverrideCursor();
        m_cursorPushed = false;
    }
}

// ---- full screen and its companions ------------------------------------------

videotoolbar* VideoContainer::toolBar() const { return m_toolBar.data(); }
VideoFPSWidget* VideoContainer::fpsWidget() const { return m_fpsWidget.data(); }
KeyPopupWindow* VideoContainer::keyPopup() const { return m_keyPopup.data(); }

void VideoContainer::onSwitchFullScreen()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qCDebug(lcUi) << "onSwitchFullScreen isFullScreen:" << isFullScreen();
    if (!FullScreenRules::switchAccepted(now, m_lastSwitchTime))
        return;
    m_lastSwitchTime = now;
    QMutexLocker locker(&m_fullScreenMutex);
    hideKeyPopup();
    SettingConfig* config = SettingConfig::getInstance();
    if (m_isAnchorMode) {
        // In live-broadcast mode the switch leads back to the ordinary
        // window instead.
        m_isAnchorMode = false;
        config->isAnchorMode = false;
        showNormal();
        updateShowSize(m_frameSize, true);
        return;
    }
    // Full screen exists only in separate-window mode.
    if (config->getSingleWindow())
        return;

    if (isFullScreen()) {
        setAttribute(Qt::WA_TranslucentBackground, true);
        showToolBar(false, true);
        if (m_toolBar)
            m_toolBar->hideSettingDialog();
        showNormal();
        move(m_normalPos);
        updateShowSize(m_frameSize, true);
        m_leftFullScreenAt = now;
        // Back to the state of a running session: the display may sleep.
        KeepAwake::instance()->release();
    } else {
        setAttribute(Qt::WA_TranslucentBackground, false);
        m_normalPos = pos();
        showFullScreen();
        // A game in full screen: keep the system awake and the display on.
        KeepAwake::instance()->acquire(QStringLiteral("Full-screen phone window"));
    }
    const bool fullScreen = isFullScreen();
    config->setShowSize(width(), height());
    if (KeyMapOverlay* keys = overlay()) {
        keys->activateWindow();
        keys->setFocus(Qt::OtherFocusReason);
        keys->raise();
    }
    if (m_fpsWidget)
        placeFpsWidget(fullScreen, false);
    emit onFullScreenChange(fullScreen);
    locker.unlock();
    config->isFullScreen = fullScreen;
    if (!fullScreen)
        hideMouseCursor(false);
}

void VideoContainer::showToolBar(bool show, bool bottom)
{
    if (!isFullScreen())
        return;
    if (!m_toolBar && m_device) {
        auto* bar = new videotoolbar(nullptr);
        m_toolBar = bar;
        bar->setDevice(m_device, overlay());
        // Kept above the full-screen window: a window manager puts a
        // focused full-screen window above every window that is not its
        // own.
        bar->winId();
        if (QWindow* handle = bar->windowHandle())
            handle->setTransientParent(windowHandle());
    }
    if (!m_toolBar)
        return;
    if (!show) {
        m_toolBar->hide();
        return;
    }
    if (m_toolBar->isVisible())
        return;
    m_toolBar->refreshState();
    // Placed once shown: a window manager places a window as it maps it and
    // honours a move asked for after that; the groups have their widths.
    m_toolBar->show();
    m_toolBar->layoutToolBar(bottom);
    // A window manager that answers the map late can leave Qt taking the
    // bar for where it was mapped before (its tips and clicks would then
    // be placed from there); asked again, it answers with the bar's place.
    const QRect wanted = m_toolBar->geometry();
    m_toolBarPlace = wanted;
    for (const int ms : {150, 600}) {
        QTimer::singleShot(ms, m_toolBar, [this, wanted] {
            // Only for this showing: not once it moved to the other edge.
            if (m_toolBar && m_toolBar->isVisible() && m_toolBarPlace == wanted && m_toolBar->geometry() != wanted)
                m_toolBar->setGeometry(wanted);
        });
    }
}

void VideoContainer::showFpsWidget(bool show)
{
    if (VideoFPSWidget* badge = ensureFpsWidget())
        badge->setVisible(show);
}

void VideoContainer::updateFPS(uint fps, uint skiped)
{
    // Only the frames drawn are shown; the visibility stays as it is.
    Q_UNUSED(skiped);
    VideoFPSWidget* badge = ensureFpsWidget();
    refreshVideoRect();
    if (badge)
        badge->setFpsText(QString::number(fps));
}

void VideoContainer::showKeyPopup()
{
    if (!m_keyPopup) {
        KeyMapOverlay* keys = overlay();
        if (!keys || !m_device)
            return;
        // One popup for the window's life, connected once: reopening it
        // neither leaks a window nor piles up handlers.
        m_keyPopup = new KeyPopupWindow(keys);
        connect(m_keyPopup.data(), &KeyPopupWindow::keyPopupHide, this, &VideoContainer::keyPopupHide);
        m_keyPopup->setDevice(m_device);
    }
    m_keyPopup->showAboveToobar(m_toolBar);
}

void VideoContainer::hideKeyPopup()
{
    if (m_keyPopup && m_keyPopup->isVisible())
        m_keyPopup->hide();
}

void VideoContainer::keyPopupHide()
{
    // A popup closed by a click on the tool bar's key-mapping button stays
    // marked open, so that button's own click takes it as the close.
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under || under->objectName() != QLatin1String("keyboardButton"))
        m_isKeyBoardVisible = false;
}

bool VideoContainer::keyPopupTakesClickAsClose() const
{
    return m_keyPopup && m_keyPopup->takesClickAsClose();
}

void VideoContainer::setKeyBoardVisible(bool isVisible)
{
    m_isKeyBoardVisible = isVisible;
}

bool VideoContainer::isKeyBoardVisible()
{
    return m_isKeyBoardVisible;
}

void VideoContainer::showNetworkSpeed(long speed)
{
    // Measured by the socket; the window shows nothing of it.
    Q_UNUSED(speed);
}

void VideoContainer::showNetworkDelay(bool isDelay)
{
    if (!m_delayLabel)
        return;
    qCDebug(lcUi) << "showNetworkDelay isDelay = " << isDelay;
    m_delayLabel->show();
    if (isDelay) {
        m_delayLabel->setText(QStringLiteral("Network slow"));
        m_delayLabel->setStyleSheet(QStringLiteral("QLabel {color: #FF0000;}"));
    } else {
        m_delayLabel->setText(QStringLiteral("Network Normal"));
        m_delayLabel->setStyleSheet(QStringLiteral("QLabel {color: #00FF00;}"));
    }
}

void VideoContainer::showDecodeEveryFrameTime(float time, int castTime)
{
    // The decoder reports its time per frame; the window shows nothing of it.
    Q_UNUSED(time);
    Q_UNUSED(castTime);
}

void VideoContainer::autoShowToolBar(int y)
{
    if (m_device) {
        KeyMapOverlay* keys = overlay();
        if (keys && keys->isEditMode())
            return;
    }
    const int screenHeight = Utils::getInstance()->getScreenSize().height();
    // Either edge calls the bar; it always shows at the bottom.
    showToolBar(FullScreenRules::inToolBarEdge(y, screenHeight), true);
}

// ---- the main window's drags ------------------------------------------------

void VideoContainer::mouseVideoPressEvent(QMouseEvent* event, bool isMoveByself)
{
    Q_UNUSED(isMoveByself);
    if (!event)
        return;
    if (SettingConfig::getInstance()->getSingleWindow()) {
        if (KeyMapOverlay* keys = overlay())
            keys->dragPress(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        m_isDragging = true;
    }
}

void VideoContainer::mouseVideoMoveEvent(QMouseEvent* event, bool isMoveByself)
{
    Q_UNUSED(isMoveByself);
    if (!event)
        return;
    if (SettingConfig::getInstance()->getSingleWindow()) {
        if (KeyMapOverlay* keys = overlay())
            keys->dragMove(event);
        return;
    }
    if (m_isDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        updateKeyboardGeometry(QStringLiteral("mouseVideoMoveEvent"));
    }
}

void VideoContainer::mouseVideoReleaseEvent(QMouseEvent* event, bool isMoveByself)
{
    Q_UNUSED(isMoveByself);
    if (!event)
        return;
    if (SettingConfig::getInstance()->getSingleWindow()) {
        if (KeyMapOverlay* keys = overlay())
            keys->dragRelease(event);
        return;
    }
    m_isDragging = false;
}

// ---- input ------------------------------------------------------------------

QMouseEvent VideoContainer::rewritten(const QMouseEvent* event, const QPoint& renderPos)
{
    QMouseEvent copy(event->type(), QPointF(renderPos), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers(), event->source());
    copy.setTimestamp(event->timestamp());
    return copy;
}

void VideoContainer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // Key maps then use the middle button as their switch key.
        SettingConfig::getInstance()->isMiddleButtonUsed = true;
        if (isFullScreen()) {
            m_isCursorHidden = !m_isCursorHidden;
            hideMouseCursor(m_isCursorHidden);
        }
    }
    const QRect area = renderGeometry();
    if (m_device && VideoInputMapping::isInside(event->pos(), area)) {
        const QMouseEvent copy = rewritten(event, VideoInputMapping::toRender(event->pos(), area));
        m_input.pressSent(event->button());
        emit m_device->mouseEvent(&copy, m_videoWidget->frameSize(), m_videoWidget->size());
    }
    hideKeyPopup();
}

void VideoContainer::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release whose press reached the phone goes there: a touch-up
    // without its touch-down would confuse the phone's gesture tracking.
    if (!m_input.takeRelease(event->button()) || !m_device || !m_videoWidget)
        return;
    const QRect area = renderGeometry();
    const QPoint pos =
        VideoInputMapping::clampToRender(VideoInputMapping::toRender(event->pos(), area), area.size());
    const QMouseEvent copy = rewritten(event, pos);
    emit m_device->mouseEvent(&copy, m_videoWidget->frameSize(), m_videoWidget->size());
}

void VideoContainer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_device)
        return;
    const QRect area = renderGeometry();
    const bool inside = VideoInputMapping::isInside(event->pos(), area);
    if (inside) {
        // The second press of a double click: the converters take it as a
        // press, so its release belongs to the phone as well.
        const QMouseEvent copy = rewritten(event, VideoInputMapping::toRender(event->pos(), area));
        m_input.pressSent(event->button());
        emit m_device->mouseEvent(&copy, m_videoWidget->frameSize(), m_videoWidget->size());
    }
    if (!m_device)
        return;
    if (event->button() == Qt::LeftButton && !inside && isFullScreen())
        emit m_device->switchFullScreen();
    if (event->button() == Qt::RightButton && !m_device->isCurrentCustomKeymap())
        emit m_device->postBackOrScreenOn();
}

void VideoContainer::mouseMoveEvent(QMouseEvent* event)
{
    int y = event->pos().y();
    const QRect area = renderGeometry();
    if (m_device && VideoInputMapping::isInside(event->pos(), area)) {
        const QPoint renderPos = VideoInputMapping::toRender(event->pos(), area);
        y = renderPos.y();
        const QMouseEvent copy = rewritten(event, renderPos);
        const QPointer<VideoContainer> self(this);
        emit m_device->mouseEvent(&copy, m_videoWidget->frameSize(), m_videoWidget->size());
        if (!self)
            return;
    }
    // After the move went on (or was dropped): the cursor at the screen's
    // top or bottom edge calls the full-screen tool bar.
    autoShowToolBar(y);
}

void VideoContainer::wheelEvent(QWheelEvent* event)
{
    if (!m_device)
        return;
    const QRect area = renderGeometry();
    const QPoint pos = event->position().toPoint();
    if (!VideoInputMapping::isInside(pos, area))
        return;
    const QWheelEvent copy(QPointF(VideoInputMapping::toRender(pos, area)), event->globalPosition(),
                           event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                           event->phase(), event->inverted(), Qt::MouseEventNotSynthesized);
    emit m_device->wheelEvent(&copy, m_videoWidget->frameSize(), m_videoWidget->size());
}

void VideoContainer::keyPressEvent(QKeyEvent* event)
{
    if (!m_device)
        return;
    if (VideoInputState::isBlockedKey(event->key(), SettingConfig::getInstance()->currentPackage))
        return;
    if (event->key() == Qt::Key_QuoteLeft && isFullScreen()) {
        m_isCursorHidden = !m_isCursorHidden;
        hideMouseCursor(m_isCursorHidden);
    }
    m_input.keyPressed(event->key());
    if (!m_device || !m_videoWidget)
        return;
    emit m_device->keyEvent(event, m_videoWidget->frameSize(), m_videoWidget->size());
}

void VideoContainer::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_device)
        return;
    if (VideoInputState::isBlockedKey(event->key(), SettingConfig::getInstance()->currentPackage))
        return;
    switch (m_input.keyReleased(event->key(), event->isAutoRepeat())) {
    case VideoInputState::FullScreen:
        emit m_device->switchFullScreen();
        break;
    case VideoInputState::AppSwitch:
        emit m_device->postAppSwitch();
        break;
    case VideoInputState::GoHome:
        emit m_device->postGoHome();
        break;
    case VideoInputState::GoBack:
        emit m_device->postGoBack();
        break;
    case VideoInputState::NoShortcut:
        break;
    }
    // A shortcut may have ended the session (full screen re-lays windows).
    if (!m_device || !m_videoWidget)
        return;
    emit m_device->keyEvent(event, m_videoWidget->frameSize(), m_videoWidget->size());
}

void VideoContainer::focusOutEvent(QFocusEvent* event)
{
    if (m_device)
        emit m_device->focusOutEvent(event);
}

void VideoContainer::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_device)
        emit m_device->postInputText(event->commitString());
}

void VideoContainer::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void VideoContainer::dragMoveEvent(QDragMoveEvent* event)
{
    Q_UNUSED(event);
}

void VideoContainer::dragLeaveEvent(QDragLeaveEvent* event)
{
    Q_UNUSED(event);
}

void VideoContainer::dropEvent(QDropEvent* event)
{
    if (!m_device || !event->mimeData())
        return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    const QPointer<VideoContainer> self(this);
    for (const QUrl& url : urls) {
        // cleanPath: a folder dropped as ".../d/" is still pushed as "d".
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists()) {
            QMessageBox::warning(this, QStringLiteral("QVX"), QObject::tr("file does not exist"), QMessageBox::Ok);
            // The message runs its own event loop: the window or the session
            // may have ended meanwhile.
            if (!self || !m_device)
                return;
            continue;
        }
        if (info.isFile() && info.suffix() == QLatin1String("apk"))
            emit m_device->installApkRequest(path);
        else
            emit m_device->pushFileRequest(path, SettingConfig::getInstance()->getPushFilePath() + info.fileName());
        if (!self || !m_device)
            return;
    }
}

// ---- window events ----------------------------------------------------------

void VideoContainer::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // Only the style sheet's background, if any: the picture is the render
    // widget's.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void VideoContainer::resizeEvent(QResizeEvent* event)
{
    VideoWindow::resizeEvent(event);
    if (ui->keepRatioWidget->widgetSize().isEmpty()) {
        if (KeyMapOverlay* keys = overlay())
            keys->resize(size());
        return;
    }
    if (m_widthHeightRatio > 1.0f)
        setMinimumHeight(0);
    else
        setMinimumWidth(0);
    updateKeyboardGeometry(QStringLiteral("resizeEvent"));
    // A window manager still busy with the way into full screen when the
    // window left it again gives it the screen's size afterwards; the
    // ordinary size is asked for again (Qt sent nothing for it while it
    // took the window to have that size already). A wrong place needs
    // nothing here: every frame puts the window back beside the main window.
    if (!isFullScreen() && m_leftFullScreenAt &&
        QDateTime::currentMSecsSinceEpoch() - m_leftFullScreenAt < kLateFullScreenSizeMs) {
        const QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
        if (screen && size() == screen->geometry().size())
            QTimer::singleShot(0, this, [this] {
                if (!isFullScreen())
                    updateShowSize(m_frameSize, true);
            });
    }
    // The window manager carries a full-screen switch out after the switch
    // itself: the badge follows the picture once the window has its size.
    if (m_fpsWidget)
        placeFpsWidget(isFullScreen(), m_isAnchorMode);
}

void VideoContainer::closeEvent(QCloseEvent* event)
{
    // A close proceeds; the window deletes itself, which ends the session.
    Q_UNUSED(event);
}

void VideoContainer::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
}

void VideoContainer::hideEvent(QHideEvent* event)
{
    Q_UNUSED(event);
}

void VideoContainer::changeEvent(QEvent* event)
{
    VideoWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        qCDebug(lcUi) << "WindowStateChange" << isFullScreen();
    } else if (event->type() == QEvent::ActivationChange) {
        qCDebug(lcUi) << "isActiveWindow" << isActiveWindow();
        updateKeyboardGeometry(QString());
    }
}
