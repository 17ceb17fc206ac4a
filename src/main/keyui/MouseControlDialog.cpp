/*
 * Shows the mouse notice in a frameless window that is dragged by its own surface. The constructor
 * stretches the form to fit its texts, and the check box and confirm button store the reminder
 * setting in SettingConfig. setupUi connects the on_... slots by name, so renaming a slot or its
 * widget breaks the link.
 */
#include "MouseControlDialog.h"
#include "ui_MouseControlDialog.h"

#include "SettingConfig.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
// A word-wrapped label grown to its text at its fixed width.
void fitHeight(QLabel* label)
{
    // heightForWidth gives -1 when height doesn't depend on width; such a label keeps its size.
    const int fitted = label->heightForWidth(label->width());
    if (fitted > 0)
        label->resize(label->width(), qMax(fitted, label->minimumHeight()));
}
} // namespace

MouseControlDialog::MouseControlDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::MouseControlDialog)
{
    ui->setupUi(this);
    // Only the rounded, nearly opaque frame is meant to be seen.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // Texts that need more lines than the form allows (translations, other
    // fonts) lengthen the dialog and move what lies below them down.
    fitHeight(ui->title);
    // Growth beyond the minimum height: 50 against 30 shifts everything below by 20.
    int d = ui->title->height() - ui->title->minimumHeight();
    if (d > 0) {
        resize(width(), height() + d);
        ui->frame->resize(ui->frame->width(), ui->frame->height() + d);
        for (QWidget* w : {static_cast<QWidget*>(ui->confirmButton), static_cast<QWidget*>(ui->content),
                           static_cast<QWidget*>(ui->neverAskCheckbox)})
            w->move(w->x(), w->y() + d);
    }
    fitHeight(ui->content);
    // Adds to the title's shift: 20 and then 15 lengthen the dialog by 35.
    d = ui->content->height() - ui->content->minimumHeight();
    if (d > 0) {
        ui->frame->resize(ui->frame->width(), ui->frame->height() + d);
        for (QWidget* w : {static_cast<QWidget*>(ui->neverAskCheckbox), static_cast<QWidget*>(ui->confirmButton)})
            w->move(w->x(), w->y() + d);
        resize(width(), height() + d);
    }
}

MouseControlDialog::~MouseControlDialog()
{
    delete ui;
}

void MouseControlDialog::on_confirmButton_clicked()
{
    if (ui->neverAskCheckbox->isChecked()) {
        SettingConfig::getInstance()->setMouseControlNeverAsk(true);
        // Result 2 differs from the 1 of accept().
        done(2);
        return;
    }
    accept();
}

void MouseControlDialog::on_neverAskCheckbox_stateChanged(int arg1)
{
    // Stored at each tick or untick, without waiting for the confirm button.
    SettingConfig::getInstance()->setMouseControlNeverAsk(arg1 == Qt::Checked);
}

void MouseControlDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cursor (500, 300) over a corner at (400, 250) gives (100, 50), which mouseMoveEvent
        // subtracts again.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    }
}

void MouseControlDialog::mouseReleaseEvent(QMouseEvent*)
{
}

void MouseControlDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Move events report held buttons in buttons(); button() is NoButton there.
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
    }
}
