#pragma once
// The steering wheel of the key-map editor: a translucent circle with W, A,
// S and D at its edges, a close button and a scale handle. Its side
// relative to the editor surface's width is the wheel's scale, from which
// the model derives the joystick's four offsets. It stays visible in normal
// mode, without its controls, so the player sees where the joystick is.
//
// Thread: GUI. Ownership: a child of the editor surface, deleted on close;
// owns its labels and buttons. Units: pixels; the scale is relative to the
// surface's width.

#include "BaseKeyFrame.h"

class KeyLabel;
class VCloseButton;
class VScaleButton;

class SteerWheel : public BaseKeyFrame
{
    Q_OBJECT
public:
    SteerWheel(QWidget* parent, KeyMap* keyMap, QPoint anchor, double scale, State state);
    ~SteerWheel() override;

    double getOffset() const { return m_offset; }
    void toEditMode();
    void toNormalMode();
    // A new side for a new surface width at the same scale (the editor
    // following a resize); the centre stays where `anchor` says.
    void rescale(const QPoint& anchor, int surfaceWidth);
    VCloseButton* closeButton() const { return m_closeButton; }
    VScaleButton* scaleButton() const { return m_scaleButton; }
    KeyLabel* upLabel() const { return m_upLabel; }
    KeyLabel* leftLabel() const { return m_leftLabel; }
    KeyLabel* downLabel() const { return m_downLabel; }
    KeyLabel* rightLabel() const { return m_rightLabel; }

signals:
    void closeBnClicked();

private slots:
    void onScaleChange(int delta);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onClose();

    KeyLabel* m_upLabel = nullptr;
    KeyLabel* m_downLabel = nullptr;
    KeyLabel* m_leftLabel = nullptr;
    KeyLabel* m_rightLabel = nullptr;
    VCloseButton* m_closeButton = nullptr;
    VScaleButton* m_scaleButton = nullptr;
    double m_offset = 0.0;
    // The scale the wheel was given or the user set: a surface too small
    // for it bounds the side (and so m_offset) without changing it, so the
    // wheel comes back to its size when the surface grows again.
    double m_scale = 0.0;
};
