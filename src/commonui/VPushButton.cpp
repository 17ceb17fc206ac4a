/*
 * Gives the button a borderless picture as its background, with the text drawn over it and greyed
 * while the button is disabled, through style sheet and palette alike.
 */
#include "VPushButton.h"

#include <QPalette>

VPushButton::VPushButton(QWidget* parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet("QPushButton{background-image: url(:/image/window/keybroad_btn_bg.png);border:none;}"
                  "QPushButton:disabled,.QToolButton:disabled{color: rgba(100, 100, 100, 255);}");
    QPalette pal = palette();
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    setPalette(pal);
}
