#pragma once

#include <QPushButton>

// Drag handle that resizes a key-map item. Thread: GUI only.
// While dragged with the left button it emits onScaleChange(d): d is the
// whole pixel length of the move, negative when dx + dy <= 0. Press and
// release do not click the button.
class VScaleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VScaleButton(QWidget* parent);

    // The signed scale step for a move of (dx, dy) pixels.
    static float scaleStep(int dx, int dy);

signals:
    void onScaleChange(float scale);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    int m_lastX = 0;
    int m_lastY = 0;
};
