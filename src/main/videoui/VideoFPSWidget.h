#pragma once
// The frame-rate badge: a small rounded square over the corner of the video
// that shows the frames drawn in the last second above the word "FPS". It
// lies in the session's key-map overlay (so it floats over the picture) and
// can be dragged within the picture; a press highlights it until a second
// after the release.
//
// Thread: GUI. Ownership: a child of the overlay, which the video window
// hands in; owns its form. Units: logical pixels in the parent's
// coordinates; m_videoRect is written by the video window before every
// placement.

#include <QPoint>
#include <QRect>
#include <QWidget>

class Ui_VideoFPSWidget;

class VideoFPSWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoFPSWidget(QWidget* parent = nullptr);
    ~VideoFPSWidget() override;

    // Places the badge (the window's corner, or the picture's in full screen
    // and live-broadcast mode) and scales it to the screen.
    void adjustPosition(bool fullScreen, bool anchorMode);
    void setFpsText(QString text);
    QString fpsText() const;
    bool isHighlighted() const { return m_isPressed; }

    // The picture in the parent's coordinates: the badge's bounds.
    QRect m_videoRect;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Ui_VideoFPSWidget* ui = nullptr;
    QPoint m_dragOffset;
    bool m_isPressed = false;
    int m_timerId = 0;
};
