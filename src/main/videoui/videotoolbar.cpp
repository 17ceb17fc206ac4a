/*
 * Runs the full-screen tool bar: button clicks become signals or calls on the bound Device, and
 * reports from that Device come back as icon changes and settings refreshes. setDevice must bind a
 * session before the phone commands do anything; without one they return quietly. Recording and
 * screen-off state live in the shared SettingConfig, so the bar redraws from there instead of
 * trusting its own last click. Two timers drive the rest: a permanent one polls the cursor for
 * hover tips, and another exists while the record button blinks. The settings dialog is built on
 * first use and reached through a guarded pointer, as it can vanish on its own.
 */
#include "videotoolbar.h"

#include "Device.h"
#include "FullScreenRules.h"
#include "RecordFolder.h"
#include "SettingAnnouncement.h"
#include "SettingConfig.h"
#include "SolvaneSettingDialog.h"
#include "UiLog.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VCToolTip.h"
#include "VideoContainer.h"
#include "ui_videotoolbar.h"

#include <QApplication>
#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>
#include <QToolButton>

namespace {
const char* kRecordingIcon = ":/image/window/video_recording.png";
const char* kRecordIcon = ":/image/window/video_icon.png";
} // namespace

videotoolbar::videotoolbar(QWidget* parent) : QWidget(parent), ui(new Ui_videotoolbar)
{
    // The on_..._clicked slots have no connect call here: setupUi ties them to the buttons by
    // object name, so renaming a button or a slot breaks the link without a compile error. It also
    // has to run before initButtons, which looks the buttons up.
    ui->setupUi(this);
    // A frameless stay-on-top tool window rather than a tool tip: see the
    // header.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    initButtons();
    m_toolTip = new VCToolTip(nullptr);
    m_hoverTimerId = startTimer(kHoverMs, Qt::CoarseTimer);
}

videotoolbar::~videotoolbar()
{
    if (m_hoverTimerId)
        killTimer(m_hoverTimerId);
    // The tip and the dialog are made without a parent, so Qt would not delete them with the bar.
    // If the dialog has already deleted itself, the guarded pointer is null and this delete does
    // nothing.
    delete m_toolTip;
    delete m_settingDialog.data();
    delete ui;
}

SolvaneSettingDialog* videotoolbar::settingDialog() const
{
    return m_settingDialog.data();
}

void videotoolbar::initButtons()
{
    // Without a focus policy, a click on a button does not move keyboard focus onto it.
    for (QToolButton* button : findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::NoFocus);
    showScreenDimState(SettingConfig::getInstance()->isScreenDimOff);
}

void videotoolbar::showScreenDimState(bool screenOff)
{
    ui->aodButton->setIcon(QIcon(screenOff ? QStringLiteral(":/image/window/screendim_on.png")
                                           : QStringLiteral(":/image/window/screendim_off.png")));
    // The label reads as the opposite of the state: with the screen off it says "Screen on".
    ui->aodButton->setText(screenOff ? QObject::tr("Screen on") : QObject::tr("Screen off"));
    // Set again so the new icon is drawn at once.
    ui->aodButton->setIconSize(ui->aodButton->iconSize());
}

void videotoolbar::setDevice(Device* device, QWidget* keyContainer)
{
    Q_UNUSED(keyContainer);
    if (!device)
        return;
    // A session handed over again (a replug reconnects the same Device)
    // must not react twice to each of its signals.
    for (const QMetaObject::Connection& c : qAsConst(m_deviceConnections))
        disconnect(c);
    m_deviceConnections.clear();
    m_device = device;

    // A hidden dialog can be skipped because on_settingButton_clicked refreshes it each time it is
    // shown again.
    auto refreshVisible = [this] {
        if (m_settingDialog && m_settingDialog->isVisible())
            m_settingDialog->refreshSettings();
    };
    m_deviceConnections << connect(device, &Device::screenDimChange, this, [this] {
        SettingConfig* config = SettingConfig::getInstance();
        qCDebug(lcUi) << "videotoolbar screenDimChange isScreenDimOff:" << config->isScreenDimOff.load()
                      << ",isAodOpen:" << m_isAodOpen;
        // The report overrides the guess on_aodButton_clicked made, so the button ends up showing
        // the shared state.
        m_isAodOpen = config->isScreenDimOff;
        showScreenDimState(config->isScreenDimOff);
    });
    m_deviceConnections << connect(device, &Device::screenExpandingChange, this, [this] {
        if (m_settingDialog)
            m_settingDialog->refreshSettings();
        // Drops the current key map and loads the one chosen for the new angle. Device also emits
        // this signal while it ends, after its controller is gone; the key-map calls then do
        // nothing.
        if (m_device)
            m_device->onUltraWideAngleChange();
    });
    m_deviceConnections << connect(device, &Device::onGraphicTypeChange, this, refreshVisible);
    m_deviceConnections << connect(device, &Device::onAudioTypeChange, this, refreshVisible);
    m_deviceConnections << connect(device, &Device::onAudioEffectChange, this, refreshVisible);
    m_deviceConnections << connect(device, &Device::privacyChange, this, refreshVisible);
    m_deviceConnections << connect(device, &Device::notifyDevicePackageChange, this, [this] {
        if (!m_settingDialog)
            return;
        SettingConfig* config = SettingConfig::getInstance();
        // Device stores the new game flag before it sends this signal, so isGame() already
        // describes the app now in front. The mode is cleared before the refresh so that the
        // dialog reads the new value.
        if (!config->isGame() && config->isHuntingMode)
            config->isHuntingMode = false;
        m_settingDialog->refreshSettings();
    });
    m_deviceConnections << connect(device, &Device::deviceDisconnect, this, [this] {
        if (m_settingDialog && m_settingDialog->isVisible())
            m_settingDialog->hide();
    });
    // Device has already cleared isRecording when this arrives, so what is left is to stop the
    // blink.
    m_deviceConnections << connect(device, &Device::recordFailed, this, [this] { stopRecordBlink(); });
}

void videotoolbar::refreshState()
{
    SettingConfig* config = SettingConfig::getInstance();
    showScreenDimState(config->isScreenDimOff);
    // Safe to call repeatedly: a blink that is already running keeps its timer and phase.
    if (config->isRecording)
        startRecordBlink();
    else
        stopRecordBlink();
}

void videotoolbar::layoutToolBar(bool bottom)
{
    const QSize screen = Utils::getInstance()->getScreenSize();
    // The groups' current widths go in and their x positions come out; each group keeps its own y.
    // The bar's present height is passed on as well.
    const FullScreenRules::ToolBarLayout layout =
        FullScreenRules::toolBarLayout(screen, height(), ui->navigationLayout->width(), ui->settingLayout->width(),
                                       ui->recordingContent->width(), bottom);
    ui->navigationLayout->move(layout.navigationX, ui->navigationLayout->y());
    ui->settingLayout->move(layout.settingX, ui->settingLayout->y());
    ui->recordingContent->move(layout.recordingX, ui->recordingContent->y());
    ui->stateLayout->resize(layout.bar.width(), layout.bar.height());
    setGeometry(layout.bar);
}

void videotoolbar::hideSettingDialog()
{
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->hide();
}

void videotoolbar::sendGameCollectData(QString key, int value)
{
    QJsonObject inner;
    inner.insert(key, value);
    QJsonObject outer;
    outer.insert(QStringLiteral("gameCollectData"), inner);
    const QString text = QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Indented));
    if (m_device)
        m_device->sendBuryPointText(text);
}

void videotoolbar::onSettingOptionChange(SettingType type)
{
    SettingAnnouncement::Context context;
    context.owner = SettingAnnouncement::Owner::ToolBar;
    context.phoneConnected = true;
    SettingAnnouncement::OwnerHooks hooks;
    // Usage counts come back through sendGameCollectData, which drops them when the session is
    // gone.
    hooks.sendUsage = [this](const QString& key, int value) { sendGameCollectData(key, value); };
    SettingAnnouncement::announce(type, context, m_device.data(), hooks);
}

// ---- buttons ------------------------------------------------------------------

void videotoolbar::on_aodButton_clicked()
{
    if (!m_device)
        return;
    emit m_device->setScreenPowerMode(DeviceControllMessage::SPM_POWER_MODE_OFF);
    // Flipped at once so the click shows immediately; the next screenDimChange replaces it with
    // the reported state.
    m_isAodOpen = !m_isAodOpen;
    showScreenDimState(m_isAodOpen);
}

void videotoolbar::on_scaleScreenButton_clicked()
{
    if (!m_device)
        return;
    // The bar is a top-level window of its own, so it is hidden here before the video window is
    // told to switch.
    hide();
    emit m_device->switchFullScreen();
}

void videotoolbar::on_settingButton_clicked()
{
    if (!m_settingDialog) {
        auto* dialog = new SolvaneSettingDialog(nullptr);
        m_settingDialog = dialog;
        if (m_device) {
            dialog->setWireless(m_device->params().isWireless);
            dialog->setDeviceConnected(true);
        }
        // The slider handlers look up m_device when they run instead of capturing the session, so
        // a dialog that outlives one session serves the next, and does nothing in between.
        connect(dialog, &SolvaneSettingDialog::mouseControllSlide_valueChanged, this, [this](int value) {
            if (m_device)
                m_device->setMouseSensitivity(value);
        });
        connect(dialog, &SolvaneSettingDialog::keyboardAlphaSlider_valueChanged, this, [this](int value) {
            if (m_device)
                m_device->setKeyWidgetTransparency(value);
        });
        connect(dialog, &SolvaneSettingDialog::selfclosed, this, [this] {
            // Closing deletes the dialog; the next click makes a new one.
            if (SolvaneSettingDialog* closing = m_settingDialog.data()) {
                // Cleared before close(), so a second selfclosed during closing finds no dialog
                // and stops, and a new click cannot pick up the one going away.
                m_settingDialog = nullptr;
                closing->close();
            }
        });
        connect(dialog, &SolvaneSettingDialog::settingOptionChange, this, &videotoolbar::onSettingOptionChange);
    }
    // An open dialog is only brought forward; it is not centred again, so it stays where the user
    // moved it.
    if (m_settingDialog->isVisible()) {
        m_settingDialog->raise();
        m_settingDialog->activateWindow();
        return;
    }
    m_settingDialog->moveCenter();
    m_settingDialog->show();
    m_settingDialog->refreshSettings();
}

void videotoolbar::on_keyboardButton_clicked()
{
    // No key-map list while the phone shows its lock screen; Device hides the key-map overlay then
    // too.
    if (SettingConfig::getInstance()->isKeyguard || !m_device)
        return;
    auto* window = qobject_cast<VideoContainer*>(m_device->getVideoForm());
    if (!window)
        return;
    // A flag left set by a popup that closed itself on an earlier click
    // (which never reached this button) does not swallow this one.
    if (window->isKeyBoardVisible() && window->keyPopupTakesClickAsClose()) {
        window->hideKeyPopup();
        window->setKeyBoardVisible(false);
    } else {
        window->showKeyPopup();
        window->setKeyBoardVisible(true);
    }
}

void videotoolbar::on_backButton_clicked()
{
    // This and the next two handlers emit the Device's own signals, which it forwards to its
    // Controller. Once the controller has been deleted, the signal reaches nobody.
    if (m_device)
        emit m_device->postGoBack();
}

void videotoolbar::on_homeButton_clicked()
{
    if (m_device)
        emit m_device->postGoHome();
}

void videotoolbar::on_recentButton_clicked()
{
    if (m_device)
        emit m_device->postAppSwitch();
}

void videotoolbar::on_recordingVideo_clicked()
{
    if (!m_device)
        return;
    SettingConfig* config = SettingConfig::getInstance();
    // The shared flag decides, so a recording that was started elsewhere is stopped by this click.
    // This branch returns before the throttle: a recording begun 300 ms ago can still be stopped.
    if (config->isRecording) {
        config->isRecording = false;
        stopRecordBlink();
        m_device->stopRecoding();
        return;
    }
    // Start, stop and start again within a second would reuse the first
    // recording's name; the main window's button has the same throttle.
    if (!m_recordStart.tryAccept()) {
        // Nothing is used after the notice's own event loop.
        UserPrompt::ask(1, QObject::tr("Switch frequently, please try again later."));
        return;
    }
    // Flag and blink are set before the start because startRecoding can fail before it returns.
    // Its recordFailed then clears both; in the other order the blink would start after the
    // failure and keep running.
    config->isRecording = true;
    startRecordBlink();
    m_device->startRecoding();
}

void videotoolbar::on_screenShot_clicked()
{
    // Opens the recordings folder; despite the slot's name, no picture is taken.
    RecordFolder::open();
}

// ---- blink and hover ------------------------------------------------------------

void videotoolbar::startRecordBlink()
{
    // The guard keeps a second call from starting another timer, whose predecessor's id would be
    // lost and could not be killed. On a new bar the recording icon shows at 0 ms, the plain one
    // at 500 ms and the recording one again at 1000 ms.
    if (!m_blinkTimerId) {
        ui->recordingVideo->setIcon(QIcon(QString::fromLatin1(kRecordingIcon)));
        m_blinkTimerId = startTimer(kBlinkMs, Qt::CoarseTimer);
    }
    if (m_settingDialog)
        m_settingDialog->refreshSettings();
}

void videotoolbar::stopRecordBlink()
{
    // Restored in every case, since the blink may stop in either phase.
    ui->recordingVideo->setIcon(QIcon(QString::fromLatin1(kRecordIcon)));
    if (m_blinkTimerId) {
        killTimer(m_blinkTimerId);
        // Zero means "not blinking": isBlinking() reads it, and startRecordBlink needs it to start
        // a new timer.
        m_blinkTimerId = 0;
    }
    if (m_settingDialog)
        m_settingDialog->refreshSettings();
}

void videotoolbar::timerEvent(QTimerEvent* event)
{
    // Hover ticks arrive here too, because event() passes them on to QWidget; the id check leaves
    // them out.
    if (event->timerId() != m_blinkTimerId || !m_blinkTimerId)
        return;
    ui->recordingVideo->setIcon(QIcon(QString::fromLatin1(m_blinkOn ? kRecordingIcon : kRecordIcon)));
    m_blinkOn = !m_blinkOn;
}

bool videotoolbar::event(QEvent* event)
{
    // Hover ticks are picked out here, ahead of the normal dispatch, which leaves timerEvent to
    // the blink.
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_hoverTimerId &&
        m_hoverTimerId)
        updateHoverTip();
    return QWidget::event(event);
}

void videotoolbar::updateHoverTip()
{
    const QPoint cursor = QCursor::pos();
    // Polling needs no mouse tracking on the buttons. A tip takes up to about a second: at most
    // 500 ms until the next tick, then the tip's own 500 ms delay.
    auto* button = qobject_cast<QToolButton*>(QApplication::widgetAt(cursor));
    QString tip;
    // Tool buttons of the program's other windows may lie under the cursor as well; the ancestor
    // test rejects them.
    if (button && isAncestorOf(button))
        tip = FullScreenRules::toolBarTip(button->objectName(), SettingConfig::getInstance()->isRecording);
    if (!tip.isEmpty()) {
        // The tip shows 500 ms after its last request: asked again on every
        // tick it would never come, so only a new text asks again.
        if (tip != m_tipText || !(m_toolTip->isVisible() || m_toolTip->isPending()))
            m_toolTip->showTip(tip, cursor.x(), cursor.y());
        m_tipText = tip;
    } else {
        m_tipText.clear();
        // A tip that is still pending is cancelled too, or it would appear after the cursor had
        // left the button.
        if (m_toolTip->isVisible() || m_toolTip->isPending())
            m_toolTip->hideTip();
    }
}
