/*
 * Recomputes the held widget's rectangle when the holder is resized or the ratio changes.
 * adjustWidget gathers sizes, modes and settings into a HolderState, and
 * VideoSizeRules::heldWidgetGeometry decides the result. setWidget only reparents and stores, so
 * the geometry waits for the next adjustWidget.
 */
#include "VideoKeepRatioWidget.h"

#include "SettingConfig.h"
#include "VideoContainer.h"
#include "VideoSizeRules.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <cmath>

VideoKeepRatioWidget::VideoKeepRatioWidget(QWidget* parent) : QWidget(parent) {}

VideoKeepRatioWidget::~VideoKeepRatioWidget() = default;

void VideoKeepRatioWidget::setWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->setParent(this);
    m_widget = widget;
}

void VideoKeepRatioWidget::setWidthHeightRatio(float ratio)
{
    if (std::fabs(m_widthHeightRatio - ratio) < 0.000001f)
        return;
    m_widthHeightRatio = ratio;
    adjustWidget();
}

QSize VideoKeepRatioWidget::widgetSize() const
{
    if (!m_widget || m_widthHeightRatio < 0.0f)
        return QSize();
    return m_widget->size();
}

void VideoKeepRatioWidget::adjustWidget()
{
    if (!m_widget)
        return;
    // With no parent, or one of another type, this is null and the holder counts as neither full
    // screen nor anchored.
    auto* container = qobject_cast<VideoContainer*>(parentWidget());
    SettingConfig* config = SettingConfig::getInstance();

    VideoSizeRules::HolderState state;
    state.holder = size();
    state.ratio = m_widthHeightRatio;
    // Outside full screen, a ratio above 0 and up to 2 takes its height from here, so resizing the
    // holder alone does not change the picture's height.
    state.widgetHeight = m_widget->height();
    state.fullScreen = container && container->isFullScreen();
    state.anchor = container && container->isAnchorMode();
    state.expanding = config->isScreenExpanding;
    state.settingAnchor = config->isAnchorMode;
    // Only the ultra-wide rules read screenRatio, so the screen is looked up just for them.
    if (state.ratio > 2.0f) {
        QRect screen;
        if (container) {
            screen = container->getScreenRect();
        } else if (QScreen* primary = QGuiApplication::primaryScreen()) {
            screen = primary->availableGeometry();
        }
        state.screenRatio = screen.height() > 0 ? float(screen.width()) / float(screen.height()) : 0.0f;
    }
    m_widget->setGeometry(VideoSizeRules::heldWidgetGeometry(state));
}

void VideoKeepRatioWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustWidget();
}
