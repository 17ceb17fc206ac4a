#pragma once

#include <QPushButton>

// Image push button of the key-map tool panel (76 x 28 px background).
// Thread: GUI only.
class VPushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VPushButton(QWidget* parent);
};
