#pragma once

#include <QPushButton>

// Small image button that closes a key-map item. Thread: GUI only.
// Type 1 shows the cancel image, any other type the close image (16 x 16 px).
class VCloseButton : public QPushButton
{
    Q_OBJECT
public:
    VCloseButton(QWidget* parent, int type);
};
