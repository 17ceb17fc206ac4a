/*
 * Picks one of two border images through the style sheet, leaving the rest of the button
 * transparent.
 */
#include "VCloseButton.h"

VCloseButton::VCloseButton(QWidget* parent, int type)
    : QPushButton(parent)
{
    if (type == 1)
        setStyleSheet("QPushButton{border-image:url(:/image/window/cancel_bn_bg.png);background:transparent}");
    else
        setStyleSheet("QPushButton{border-image:url(:/image/window/close_bn_bg.png);background:transparent}");
}
