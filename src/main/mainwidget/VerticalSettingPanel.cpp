#include "VerticalSettingPanel.h"
#include "ui_VerticalSettingPanel.h"

#include "SettingConfig.h"
#include "UiLog.h"

#include <QIcon>
#include <QTimerEvent>

namespace {
const char* const kRecordIcon = ":/image/window/video_icon.png";
const char* const kRecordingIcon = ":/image/window/video_recording.png";
} // namespace

VerticalSettingPanel::VerticalSettingPanel(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::VerticalSettingPanel)
{
    ui->setupUi(this);
    // A pop-up, so a click elsewhere puts it away. X11 draws no shadow the
    // panel would have to remove; the hint keeps compositors from adding one.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The press outside that closes it stays with it: a press on the main
    // window's arrow closes the panel instead of opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
}

VerticalSettingPanel::~VerticalSettingPanel()
{
    delete ui;
}

void VerticalSettingPanel::updateRecordState()
{
    if (!SettingConfig::getInstance()->isRecording) {
        ui->recodingVideo->setIcon(QIcon(QString::fromLatin1(kRecordIcon)));
        if (m_blinkTimerId) {
            killTimer(m_blinkTimerId);
            m_blinkTimerId = 0;
        }
        return;
    }
    if (!m_blinkTimerId) {
        ui->recodingVideo->setIcon(QIcon(QString::fromLatin1(kRecordingIcon)));
        m_blinkTimerId = startTimer(kBlinkMs, Qt::CoarseTimer);
    }
}

void VerticalSettingPanel::on_screenShot_clicked() { emit recordPathClick(); }

void VerticalSettingPanel::on_recodingVideo_clicked() { emit recordingButtonClick(); }

void VerticalSettingPanel::on_keyboardButton_clicked() { emit keyboardButtonClick(); }

void VerticalSettingPanel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blinkTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    ui->recodingVideo->setIcon(QIcon(QString::fromLatin1(m_isBlinkOn ? kRecordingIcon : kRecordIcon)));
    m_isBlinkOn = !m_isBlinkOn;
}

void VerticalSettingPanel::hideEvent(QHideEvent* event)
{
    qCDebug(lcUi) << "Vertical setting hideEvent";
    emit settingWindowHide();
    QWidget::hideEvent(event);
}
