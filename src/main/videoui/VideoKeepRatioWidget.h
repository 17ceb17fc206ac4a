#pragma once
// The holder that keeps the render widget at the video's aspect ratio inside
// the video window: windowed, the picture starts at the window's top-left
// corner (the window is sized to it); in full screen and live-broadcast mode
// it is centred, and an ultra-wide picture fills the height and is cropped at
// the sides where the rules ask for it (VideoSizeRules::heldWidgetGeometry).
//
// Thread: GUI. Ownership: a child of the video window's form; keeps a guarded
// pointer to the held widget, which it reparents to itself.
// Units: logical pixels; the ratio is width / height.

#include <QPointer>
#include <QSize>
#include <QWidget>

class VideoKeepRatioWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoKeepRatioWidget(QWidget* parent = nullptr);
    ~VideoKeepRatioWidget() override;

    // Nothing for null; otherwise reparents the widget to the holder.
    void setWidget(QWidget* widget);
    // A ratio within 0.000001 of the current one changes nothing.
    void setWidthHeightRatio(float ratio);
    float widthHeightRatio() const { return m_widthHeightRatio; }
    // The held widget's size; an invalid size without a widget or a ratio.
    QSize widgetSize() const;
    void adjustWidget();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    float m_widthHeightRatio = -1.0f;
};
