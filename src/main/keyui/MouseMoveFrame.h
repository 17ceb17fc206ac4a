#pragma once
// The mouse-look badge of the key-map editor: an 84 x 84 circle reading
// "Mouse move" where the map's mouse-look touch starts, with a close button
// that removes the map's mouse-look node. It is shown in edit mode only.
//
// Thread: GUI. Ownership: a child of the editor surface, deleted on close;
// owns its face and close button. It drags in edit mode like every item;
// it is hidden outside it.

#include "BaseKeyFrame.h"

class MouseMoveLabel;
class VCloseButton;

class MouseMoveFrame : public BaseKeyFrame
{
    Q_OBJECT
public:
    MouseMoveFrame(QWidget* parent, KeyMap* keyMap, QPoint anchor, State state);
    ~MouseMoveFrame() override;

    // The centre in the surface's coordinates (no log line).
    QPoint getAnchor() const;
    void toEditMode();
    void toNormalMode();
    VCloseButton* closeButton() const { return m_closeButton; }

signals:
    void closeBnClicked();

private:
    void onClose();

    MouseMoveLabel* m_label = nullptr;
    VCloseButton* m_closeButton = nullptr;
};
