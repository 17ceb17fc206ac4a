/*
 * Puts a message with one or two buttons to the user and returns the choice through the dialog's
 * result code. The constructor picks the buttons from the type, the setters adjust texts and the
 * optional check box, and the button slots end exec(). setMessage() may enlarge the window and
 * moveCenter() works from the current size, so the message has to be set before centring.
 */
#include "VAlarmDialog.h"
#include "WidgetsLog.h"
#include "ui_VAlarmDialog.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

VAlarmDialog::VAlarmDialog(int type, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::VAlarmDialog)
    , m_dragOffset(0, 0)
{
    ui->setupUi(this);
    // Only the rounded frame is meant to be seen: no title bar, no backdrop.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->cancelBn->setVisible(type != 1);
    ui->confirmBn->setVisible(true);
    // The check box is opt-in: it stays hidden and unchecked until a caller asks for it through
    // setNoticeAgainVisible().
    ui->noticeAgain->setVisible(false);
    ui->noticeAgain->setChecked(false);
}

VAlarmDialog::~VAlarmDialog()
{
    delete ui;
}

void VAlarmDialog::setMessage(const QString& text)
{
    QLabel* label = ui->message;
    label->setText(text);
    // Fit the word-wrapped label to its text at its fixed width.
    const int fitted = label->heightForWidth(label->width());
    // heightForWidth() gives -1 for a label without word wrap; adjustSize() then takes the size
    // from the label's own hint.
    if (fitted > 0)
        label->resize(label->width(), qMax(fitted, label->minimumHeight()));
    else
        label->adjustSize();
    // With a minimum height of 40 and a text that needs 100, d is 60: buttons and check box move
    // down by 60, and frame and window grow by 60.
    const int d = label->height() - label->minimumHeight();
    if (d <= 0)
        return;
    // Grow by the part above the minimum; nothing ever shrinks back, so a
    // kept dialog adds up the growth of every long message it was given.
    ui->buttonLayout->move(ui->buttonLayout->x(), ui->buttonLayout->y() + d);
    ui->noticeAgain->move(ui->noticeAgain->x(), ui->noticeAgain->y() + d);
    ui->frame->resize(ui->frame->width(), ui->frame->height() + d);
    resize(width(), height() + d);
}

void VAlarmDialog::setCancelText(const QString& text)
{
    ui->cancelBn->setText(text);
}

void VAlarmDialog::setConfirmText(const QString& text)
{
    ui->confirmBn->setText(text);
}

void VAlarmDialog::setNoticeAgainVisible(bool visible)
{
    ui->noticeAgain->setVisible(visible);
}

void VAlarmDialog::setNoticeAgainText(const QString& text)
{
    ui->noticeAgain->setText(text);
}

void VAlarmDialog::setNoticeAgainChecked(bool checked)
{
    ui->noticeAgain->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool VAlarmDialog::isNoticeAgainChecked() const
{
    return ui->noticeAgain->isChecked();
}

void VAlarmDialog::moveCenter()
{
    QRect target;
    QScreen* screen = nullptr;
    // There is no window handle before the native window exists, as in a dialog not yet shown; the
    // primary screen stands in then.
    if (windowHandle())
        screen = windowHandle()->screen();
    else
        screen = QGuiApplication::primaryScreen();
    if (screen)
        target = screen->availableGeometry();
    if (target.isEmpty()) {
        qCWarning(lcWidgets) << "getScreenRect is empty";
        return;
    }
    // Both centres are rounded the same way: on an available area of 1920 x 1040 at (0, 0), a 400
    // x 200 dialog goes to (959, 519) - (199, 99) = (760, 420).
    move(target.center() - QRect(0, 0, width(), height()).center());
}

void VAlarmDialog::on_confirmBn_clicked()
{
    accept();
}

void VAlarmDialog::on_cancelBn_clicked()
{
    reject();
}

void VAlarmDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void VAlarmDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}
