#pragma once
// The face of the mouse-look badge: "Mouse move" in a dark, faintly
// outlined circle over the whole 84 x 84 badge.
//
// Thread: GUI. Ownership: a child of its MouseMoveFrame.

#include <QLabel>

class MouseMoveFrame;

class MouseMoveLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MouseMoveLabel(MouseMoveFrame* parent);
    ~MouseMoveLabel() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MouseMoveFrame* m_parentFrame = nullptr;
};
