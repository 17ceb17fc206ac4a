/*
 * Runs the main window: it starts the device bridge, finds a phone, hands it to the device manager
 * and reshapes itself around the picture. On the USB road a press lists the phones through
 * m_adbProcess, and the result either keeps polling or sets m_serial and connects; the wireless
 * road connects without a listing. The manager's signals then move the window between its
 * connected and disconnected layouts, and the controls act on the session currentDevice() finds.
 * m_isConnecting mutes the mouse and the layout while a session builds, so a path out of building
 * must clear it. m_isLeaving keeps a shutdown from reconnecting.
 */
#include "SolvaneDialog.h"

#include "RecordFolder.h"
#include "ui_SolvaneDialog.h"

#include "AppExit.h"
#include "ConnectPanel.h"
#include "Controller.h"
#include "Device.h"
#include "KeepAwake.h"
#include "KeyPopupWindow.h"
#include "SessionGlobals.h"
#include "SettingAnnouncement.h"
#include "SettingConfig.h"
#include "ShaderSettingDialog.h"
#include "SolvaneSettingDialog.h"
#include "UiLog.h"
#include "UsbHotplugWatcher.h"
#include "VerticalSettingPanel.h"
#include "Utils.h"
#include "VAlarmDialog.h"
#include "VCToolTip.h"
#include "VideoWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent>

namespace {

// Made on first use and empty until setScreenSizeSource() fills it; while it is empty,
// screenSize() asks Utils.
SolvaneDialog::ScreenSizeSource& screenSizeSource()
{
    static SolvaneDialog::ScreenSizeSource source;
    return source;
}

// The window keeps asking for the next listing of the bridge's phones at
// this pace while none is found.
constexpr int kPollMs = 500;
// Wait between a USB press and the connection time-out notice.
constexpr int kNoticeMs = 20000;
// How long one of the two record icons stays; a whole blink takes 1000 ms.
constexpr int kBlinkMs = 500;
// Long enough only to let the constructor finish: the bridge's server is then started from the
// event loop.
constexpr int kStartMs = 5;
// Pace at which the widget under the cursor is looked up for a tip.
constexpr int kTipMs = 500;

// Splits at spaces and knows no quoting, so an argument containing a space would become two.
QStringList commandWords(const QString& command)
{
    return command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The order matters: setupUi makes the widgets, initWindow makes the settings and image dialogs,
// and initSignals connects to those dialogs. The start timer may be set before all of them because
// it can fire only once the event loop runs.
SolvaneDialog::SolvaneDialog(QWidget* parent)
    : QWidget(parent), ui(new Ui::SolvaneDialog), m_adbProcess(nullptr), m_deviceManage(nullptr)
{
    m_startTimerId = startTimer(kStartMs, Qt::CoarseTimer);
    ui->setupUi(this);
    initWindow();
    initSignals();
    SettingConfig* cfg = SettingConfig::getInstance();
    qCDebug(lcUi) << "SolvaneDialog isAnchorMode" << cfg->getAnchorModeNotice();
    // This flag is the mode of the running program. It starts from the stored default and goes
    // back to that default whenever a session ends.
    cfg->isAnchorMode = cfg->getAnchorModeNotice();
    registerDevice();
}

SolvaneDialog::~SolvaneDialog()
{
    // The manager and the bridge process go with the members below; their
    // last reports must not reach a window that is half gone.
    m_isLeaving = true;
    disconnect(&m_deviceManage, nullptr, this, nullptr);
    disconnect(&m_adbProcess, nullptr, this, nullptr);
    delete ui;
    // The members are destroyed after this body, so a late call could still arrive;
    // onDeviceDisconnected() takes a null form as the sign that the window is going.
    ui = nullptr;
    // Most of these windows were made without a parent, so Qt would not delete them with this one.
    // Those made on first use may still be null, which delete accepts.
    delete m_settingDialog;
    delete m_connectPanel;
    delete m_toolTip;
    delete m_keyPopup;
    delete m_shaderDialog;
    delete m_verticalPanel;
}

// ---------------------------------------------------------------- set-up

void SolvaneDialog::initWindow()
{
    // An accepted close also deletes the window, so it has to be made with new, and a pointer to
    // it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a frame the system offers no title bar: the mouse handlers below move the window,
    // and its own buttons minimise and close it.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(true);

    ui->usbType->hide();
    ui->windowIcon->setText(QString());
    ui->windowIcon->setStyleSheet(
        QStringLiteral("QLabel{color: rgb(255, 255, 255);image: url(:/image/window/Solvane.png);}"));
    refreshAodButton(SettingConfig::getInstance()->isScreenDimOff);
    m_settingDialog = new SolvaneSettingDialog(nullptr);
    showDisconnectedLayout();

    // The address goes into rich text, so its markup characters are escaped; an ampersand in it
    // could otherwise be read as the start of an entity.
    const QString help = SettingConfig::getInstance()->getHelpPageUrl().toHtmlEscaped();
    ui->noticeContent->setText(
        QObject::tr("<H3>Notice:</H3>1.USB connection,Need to confirm whether the adb driver is installed.<br>2.USB "
                    "connection for the first time.Need to pay attention to the mobile phone permission popup.<br>")
        + QStringLiteral("<a style='color: green;' href=") + help + QStringLiteral(">More>></a>"));
    ui->noticeLabel->setText(
        QObject::tr("<p style='font-size:20px;font-weight:bold;'>Welcome to Solvane Studio</p>"));
    // Lets the labels open a clicked link themselves. Without it a click would only emit
    // linkActivated, which nothing here is connected to.
    ui->noticeContent->setOpenExternalLinks(true);
    ui->noticeLabel->setOpenExternalLinks(true);
    m_shaderDialog = new ShaderSettingDialog(nullptr);
    m_shaderDialog->setWindowTitle(QObject::tr("Solvane Studio:Main"));

    initShortcuts();
    ui->actionButton->resize(48, 48);
    // Leaves 14 pixels at the right edge: in a window 400 wide the 48-pixel button starts at 400 -
    // 14 - 48 = 338.
    ui->actionButton->move(width() - 14 - 48, 0);

    m_toolTip = new VCToolTip(nullptr);
    // Runs for the whole life of the window. Its ticks are picked out in event(), not in
    // timerEvent() like those of the other timers.
    m_tipTimerId = startTimer(kTipMs, Qt::CoarseTimer);
}

// Connects to the dialogs made in initWindow(), so it must run after it. The dialogs only report a
// change; passing it to the session is the window's work.
void SolvaneDialog::initSignals()
{
    connect(&m_adbProcess, &QdbProcess::adbProcessResult, this, &SolvaneDialog::onAdbProcessResult);
    connect(m_settingDialog, &SolvaneSettingDialog::mouseControllSlide_valueChanged, this,
            &SolvaneDialog::onMouseSensitivityChange);
    connect(m_settingDialog, &SolvaneSettingDialog::keyboardAlphaSlider_valueChanged, this,
            &SolvaneDialog::onKeyboardAlphaChange);
    connect(m_settingDialog, &SolvaneSettingDialog::settingOptionChange, this, &SolvaneDialog::onSettingOptionChange);
    // The renderer reads the image settings when it draws: each change
    // repaints the sessions' pictures at once.
    connect(m_shaderDialog, &ShaderSettingDialog::imageSettingChanged, this,
            [this] { m_deviceManage.updateShaderAll(); });
    registerControllSingles();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty())
        connect(screens.first(), &QScreen::logicalDotsPerInchChanged, this, &SolvaneDialog::onDpiChanged);
}

// The manager is a member that outlives the destructor's body, which is why the destructor cuts
// these connections in one call before it takes the form apart.
void SolvaneDialog::registerControllSingles()
{
    connect(&m_deviceManage, &DeviceManage::deviceConnected, this, &SolvaneDialog::onDeviceConnected);
    connect(&m_deviceManage, &DeviceManage::deviceDisconnected, this, &SolvaneDialog::onDeviceDisconnected);
    connect(&m_deviceManage, &DeviceManage::updateVideoSize, this, &SolvaneDialog::onUpdateVideoSize);
    // A report from the manager runs the button's own slot, so the popup opens and closes by the
    // same flags as with a click.
    connect(&m_deviceManage, &DeviceManage::keyBoardChange, this, &SolvaneDialog::on_keyboardButton_clicked);
    // The desktop's geometry (QDesktopWidget::resized in older Qt).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only the disconnected layout is redone here. A window with a session keeps its shape
        // until the next picture size is reported.
        connect(screen, &QScreen::geometryChanged, this, [this] {
            if (m_deviceDisconnected)
                updateWindowLayout(false);
        });
    }
    connect(&m_deviceManage, &DeviceManage::screenDimChange, this, &SolvaneDialog::onScreenDimChange);
    connect(&m_deviceManage, &DeviceManage::onUsbTypeChange, this, &SolvaneDialog::updateUsbTypeImage);
    // Different reports can share one slot because it takes no value from them: it reloads the
    // settings dialog from the store.
    connect(&m_deviceManage, &DeviceManage::onGraphicTypeChange, this, &SolvaneDialog::onDeviceSettingChange);
    connect(&m_deviceManage, &DeviceManage::onAudioTypeChange, this, &SolvaneDialog::onDeviceSettingChange);
    connect(&m_deviceManage, &DeviceManage::onAudioEffectChange, this, &SolvaneDialog::onDeviceSettingChange);
    connect(&m_deviceManage, &DeviceManage::onPrivacyChange, this, &SolvaneDialog::onDeviceSettingChange);
    connect(&m_deviceManage, &DeviceManage::onPackageChange, this, &SolvaneDialog::onPackageChange);
    connect(&m_deviceManage, &DeviceManage::screenExpandingChange, this, &SolvaneDialog::onScreenExpandingChange);
    connect(&m_deviceManage, &DeviceManage::onRecordFailed, this, &SolvaneDialog::onRecordFailed);
}

// A watcher that does not start is only logged. Connecting by hand still works, but plugging a
// phone back in then starts no new listing.
void SolvaneDialog::registerDevice()
{
    m_usbWatcher = new UsbHotplugWatcher(MainWindowRules::makerVendorId(), this);
    connect(m_usbWatcher, &UsbHotplugWatcher::deviceChanged, this, &SolvaneDialog::onUsbDeviceChanged);
    if (!m_usbWatcher->start())
        qCCritical(lcUi) << "注册失败！";
}

void SolvaneDialog::initShortcuts()
{
    auto* fullScreen = new QShortcut(QKeySequence(QStringLiteral("Ctrl+f")), this);
    auto* home = new QShortcut(QKeySequence(QStringLiteral("Ctrl+h")), this);
    auto* back = new QShortcut(QKeySequence(QStringLiteral("Ctrl+b")), this);
    auto* appSwitch = new QShortcut(QKeySequence(QStringLiteral("Ctrl+s")), this);
    for (QShortcut* s : {fullScreen, home, back, appSwitch})
        s->setContext(Qt::WindowShortcut);
    // Goes through the button's slot, so the shortcut asks the same question in single-window mode
    // as the button does.
    connect(fullScreen, &QShortcut::activated, this, [this] {
        if (!m_deviceDisconnected && isActiveWindow())
            on_resetAction_clicked();
    });
    // The session is looked up at the moment of the key press. A pointer kept from the set-up
    // would outlive the session it belongs to.
    connect(home, &QShortcut::activated, this, [this] {
        if (Device* d = m_deviceDisconnected ? nullptr : currentDevice())
            emit d->postGoHome();
    });
    connect(back, &QShortcut::activated, this, [this] {
        if (Device* d = m_deviceDisconnected ? nullptr : currentDevice())
            emit d->postGoBack();
    });
    connect(appSwitch, &QShortcut::activated, this, [this] {
        if (Device* d = m_deviceDisconnected ? nullptr : currentDevice())
            emit d->postAppSwitch();
    });
}

// ---------------------------------------------------------------- helpers

void SolvaneDialog::setScreenSizeSource(ScreenSizeSource source) { screenSizeSource() = std::move(source); }

QSize SolvaneDialog::screenSize()
{
    if (screenSizeSource())
        return screenSizeSource()();
    return Utils::getInstance()->getScreenSize();
}

QString SolvaneDialog::usbStateText(UsbConnectState state)
{
    // There is no default label, so a compiler can warn when a state is added without a text; the
    // empty text after the switch covers a value outside the enum.
    switch (state) {
    case USB_DETECTING: return QObject::tr("<H2>USB connection detection...</H2>");
    case USB_CLEANING: return QObject::tr("<H2>Cleaning channels...</H2>");
    case USB_WAITING: return QObject::tr("<H2>Waiting for USB connection...</H2>");
    case USB_BUILDING: return QObject::tr("<H2>Screen building...</H2>");
    }
    return QString();
}

// The state is kept even while there is no panel: on_wiredConnectButton_clicked() shows it as soon
// as the panel has been made.
void SolvaneDialog::setUsbState(UsbConnectState state)
{
    m_usbState = state;
    if (m_connectPanel)
        m_connectPanel->setConnectTitle(usbStateText(state));
}

// Callers pass m_isAodOpen or the stored isScreenDimOff; true gives the "Screen on" text. The
// layout code calls this again after each change of shape.
void SolvaneDialog::refreshAodButton(bool screenOn)
{
    const QSize iconSize = ui->aodButton->iconSize();
    if (screenOn) {
        ui->aodButton->setIcon(QIcon(QStringLiteral(":/image/window/screendim_on.png")));
        ui->aodButton->setText(QObject::tr("Screen on"));
    } else {
        ui->aodButton->setIcon(QIcon(QStringLiteral(":/image/window/screendim_off.png")));
        ui->aodButton->setText(QObject::tr("Screen off"));
    }
    ui->aodButton->setIconSize(iconSize);
}

// One shared notice, made on first use. It keeps the texts and the tick box of its last user, so a
// caller sets the message, the button text and the tick box before exec(). A result of 1 means
// confirmed.
VAlarmDialog* SolvaneDialog::alarmDialog()
{
    if (!m_alarmDialog)
        m_alarmDialog = new VAlarmDialog(1, nullptr);
    return m_alarmDialog;
}

// Looks the session up by serial and road on each call and gives null when there is none, so
// callers test the result. A pointer must not be kept across a dialog's exec(), whose event loop
// can end the session.
Device* SolvaneDialog::currentDevice() { return m_deviceManage.getDevice(m_serial, m_isWireless); }

// The id goes back to 0 because timerEvent() compares ids and Qt may give a freed id to another
// timer. 0 is not the id of a running timer, so it also means "not polling".
void SolvaneDialog::stopPollTimer()
{
    if (m_pollTimerId) {
        killTimer(m_pollTimerId);
        m_pollTimerId = 0;
    }
}

// ---------------------------------------------------------------- connection flow

void SolvaneDialog::connectDevice(bool isWireless)
{
    // This global is the road of the last session asked for, whereas m_isWireless is the road the
    // user chose last. The hot-plug handling and the retry after a disconnect read the global.
    gIsWireless = isWireless;
    // Fixed start values: apart from the serial and the road, nothing here comes from the window
    // or from the user's settings.
    Device::DeviceParams params;
    params.recordFileName = QString();
    params.serial = m_serial;
    params.localPort = 27183;
    params.maxSize = 720;
    params.bitRate = 8000000;
    params.maxFpsCap = 144;
    params.closeScreen = false;
    params.useReverse = true;
    params.display = true;
    params.gameScript = QString();
    params.renderExpiredFrames = false;
    params.lockVideoOrientation = -1;
    params.stayAwake = 0;
    params.isWireless = isWireless;
    params.useH264 = true;
    params.maxFps = 60;
    params.pushServerJar = false;
    const bool accepted = m_deviceManage.connectDevice(params, ui->mainFrame);
    if (!accepted) {
        qCInfo(lcUi) << "connectDevice refused, serial:" << m_serial << "wireless:" << isWireless;
        if (!isWireless && !m_isLeaving) {
            // The manager still holds a session of this phone (one waiting
            // for its start time-out): list the phones again until it lets
            // go, instead of staying in "building" with the mouse ignored.
            m_isConnecting = false;
            // The serial has to be empty, because a poll tick stops the timer as soon as one is
            // set.
            m_serial.clear();
            setUsbState(USB_WAITING);
            if (!m_pollTimerId)
                m_pollTimerId = startTimer(kPollMs, Qt::CoarseTimer);
        }
    }
    m_deviceManage.showFpsWidget(m_serial, SettingConfig::getInstance()->getFrameRateIndex() == 2);
}

// One process object runs the bridge's commands one at a time. A listing asked for while it is
// busy is only noted in m_isCmdPending, and the result of start-server picks it up. Several such
// requests become a single listing.
void SolvaneDialog::execAdbCmd()
{
    qCDebug(lcUiVerbose) << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"))
                         << "execAdbCmd"
                         << " execAdbCmd devices";
    if (!m_adbProcess.isStarting() && !m_adbProcess.isRunning())
        m_adbProcess.runCommand(QString(), commandWords(QStringLiteral("devices")));
    else
        m_isCmdPending = true;
}

// Does nothing while a command runs. A caller that wants a listing once the server is up sets
// m_isCmdPending first.
void SolvaneDialog::startAdbServer()
{
    if (m_adbProcess.isRunning())
        return;
    m_adbProcess.runCommand(QString(), commandWords(QStringLiteral("start-server")));
}

// The waiting state is taken down before exec(), because the notice runs an event loop of its own
// in which timers and mouse events go on arriving.
void SolvaneDialog::showBridgeNotice()
{
    m_isCmdPending = false;
    m_isConnecting = false;
    if (m_connectPanel)
        m_connectPanel->stopLoading();
    VAlarmDialog notice(1, nullptr);
    notice.setMessage(QObject::tr("The device bridge %1 cannot be started. Install adb, or name it with \"AdbPath\" "
                                  "in config.ini.")
                          .arg(QDir::toNativeSeparators(QdbProcess::adbPath())));
    notice.setConfirmText(QObject::tr("Confirm"));
    notice.exec();
}

// Takes the results of both bridge commands and tells them apart by the arguments the process ran
// with. An unusable bridge is dealt with first, then a version clash; only after these does
// start-server release a waiting listing, or devices choose a phone.
void SolvaneDialog::onAdbProcessResult(QdbProcess::ADB_EXEC_RESULT processResult)
{
    const QStringList args = m_adbProcess.arguments();
    const bool isStartServer = args.contains(QLatin1String("start-server"));
    const bool isDevices = args.contains(QLatin1String("devices"));
    // A failed listing does not count as a broken bridge. Only a program that cannot be started,
    // or a start-server that fails, sets m_bridgeUnavailable.
    if (processResult == QdbProcess::AER_NOT_STARTABLE
        || (processResult == QdbProcess::AER_FAILED && isStartServer)) {
        qCWarning(lcUi) << "Device bridge failed:" << QdbProcess::adbPath() << args << processResult
                        << m_adbProcess.errorOutput();
        m_bridgeUnavailable = true;
        // Only a user waiting on the USB page is told; the next USB press
        // tries the bridge again.
        if (!m_isWireless && m_connectPanel && m_connectPanel->isVisible())
            showBridgeNotice();
        else
            m_isCmdPending = false;
        return;
    }
    // A listing that failed ends here and leaves the poll timer as it was, so a running poll
    // simply asks again at its next tick.
    if (processResult != QdbProcess::AER_SUCCESS)
        return;

    const QString errorText = m_adbProcess.errorOutput();
    // The clash shows only in the error text, as the command itself reported success. If the user
    // agrees, the running server is killed and the same command is sent again; if not, this result
    // is dropped.
    if (Utils::getInstance()->isAdbRunning() && errorText.contains(QLatin1String("doesn't match this client"))) {
        VAlarmDialog notice(1, nullptr);
        notice.setMessage(QObject::tr("adb server doesn't match this client,Will killing."));
        if (notice.exec() != 1)
            return;
        setUsbState(USB_CLEANING);
        Utils::getInstance()->killAdbProcess();
        if (isStartServer)
            startAdbServer();
        else if (isDevices)
            execAdbCmd();
        return;
    }
    if (isStartServer) {
        m_bridgeUnavailable = false;
        // The listing was asked for while the server was still starting; it runs now, and the flag
        // is cleared first so that it runs once.
        if (m_isCmdPending) {
            m_isCmdPending = false;
            setUsbState(USB_WAITING);
            execAdbCmd();
        }
        return;
    }
    if (!isDevices)
        return;
    m_bridgeUnavailable = false;
    // A listing that arrives after the user chose the wireless road starts
    // no USB session.
    if (m_isWireless)
        return;
    const QStringList serials = m_adbProcess.parseDeviceSerials();
    if (serials.isEmpty()) {
        // Only the first empty listing starts the timer. Later ones find it running and leave it,
        // so the pace stays at 500 ms.
        if (!m_pollTimerId) {
            m_serial.clear();
            m_pollTimerId = startTimer(kPollMs, Qt::CoarseTimer);
        }
        return;
    }
    // With several phones attached, the first one listed is taken.
    m_serial = serials.first();
    // These steps come before connectDevice(), because a refusal there clears m_isConnecting and
    // starts the poll timer again. In the other order the refusal would be overwritten, leaving
    // the mouse ignored with no listing on its way.
    stopPollTimer();
    m_isConnecting = true;
    setUsbState(USB_BUILDING);
    connectDevice(m_isWireless);
}

// Makes the panel on first use and keeps it, so callers may use m_connectPanel without a test once
// this returns.
void SolvaneDialog::showConnectPanel()
{
    if (!m_connectPanel)
        m_connectPanel = new ConnectPanel(this);
    m_connectPanel->setConnectType(m_isWireless);
    m_connectPanel->show();
    m_connectPanel->raise();
    // The panel starts just outside the right edge and slides in by its own width: in a window 400
    // wide, a panel of 300 goes from x = 400 to x = 100.
    const QRect start(QPoint(width(), ui->menuFrame->height()), m_connectPanel->size());
    m_connectPanel->setGeometry(start);
    m_connectPanel->slideIn(start, start.translated(-m_connectPanel->width(), 0));
}

void SolvaneDialog::on_wiredConnectButton_clicked()
{
    // Set first: showConnectPanel() reads it, and while it is true onAdbProcessResult() throws a
    // listing away.
    m_isWireless = false;
    showConnectPanel();
    m_connectPanel->setConnectTitle(usbStateText(m_usbState));
    m_connectPanel->startLoading();
    if (m_bridgeUnavailable) {
        // The bridge failed before: try its server again, and list the
        // phones once it runs.
        m_isCmdPending = true;
        startAdbServer();
    } else {
        execAdbCmd();
    }
    m_settingDialog->setWireless(false);
    SettingConfig* cfg = SettingConfig::getInstance();
    // The flag is stored once the user follows the help link from the time-out notice, so this
    // timer is for those who have not. A new press starts the 20 seconds afresh instead of adding
    // a second timer.
    if (!cfg->getFirstNotice()) {
        qCDebug(lcUi) << "Notice timeout";
        if (m_noticeTimerId)
            killTimer(m_noticeTimerId);
        m_noticeTimerId = startTimer(kNoticeMs, Qt::CoarseTimer);
    }
}

void SolvaneDialog::on_wirelessConnectButton_clicked()
{
    // Set before anything else, so a USB listing still on its way is dropped when it arrives
    // instead of starting a second session.
    m_isWireless = true;
    showConnectPanel();
    stopPollTimer();
    connectDevice(true);
    m_settingDialog->setWireless(true);
}

// Shows the controls for a wide window. In a tall one updateWindowLayout() afterwards hides the
// recording and key-map controls and shows the arrow of the side panel instead.
void SolvaneDialog::showConnectedLayout()
{
    ui->resetAction->show();
    ui->smallAction->show();
    ui->sizeAction->show();
    ui->navigationButton->show();
    ui->keyboardButton->show();
    ui->recordingContent->show();
    ui->aodSettingLayout->show();
    refreshAodButton(m_isAodOpen);
    ui->aodButton->show();
    ui->mainPicture->hide();
    ui->noticeContent->hide();
    ui->noticeLabel->hide();
    ui->connectPanelFrame->hide();
    // The loading animation is stopped together with the panel; a panel that is not visible needs
    // neither.
    if (m_connectPanel && m_connectPanel->isVisible()) {
        m_connectPanel->hide();
        m_connectPanel->stopLoading();
    }
}

void SolvaneDialog::showDisconnectedLayout()
{
    ui->resetAction->hide();
    ui->smallAction->hide();
    ui->sizeAction->hide();
    ui->navigationButton->hide();
    ui->keyboardButton->hide();
    ui->recordingContent->hide();
    ui->aodSettingLayout->hide();
    ui->aodButton->hide();
    // The arrow is shown again only by updateWindowLayout(), for a connected window that is taller
    // than wide.
    ui->moreSetting->hide();
    ui->mainPicture->show();
    ui->noticeContent->show();
    ui->noticeLabel->show();
    ui->connectPanelFrame->show();
    ui->settingLayout->resize(72, ui->settingLayout->height());
    // The bar is 72 wide and starts 86 from the right edge, which leaves 14 free: with a state bar
    // of 400 it covers 314 to 386.
    ui->settingLayout->move(ui->stateLayout->width() - 86, ui->settingLayout->y());
}

void SolvaneDialog::onDeviceConnected(QString serial)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    // Assigned without setUsbState(), as the panel is about to be hidden and its title no longer
    // matters. The next USB press starts again from "detecting".
    m_usbState = USB_DETECTING;
    cfg->isConnect = true;
    // Must be cleared before the layout below, since updateWindowLayout() returns at once while a
    // session is building.
    m_isConnecting = false;
    showConnectedLayout();
    if (!m_isWireless)
        m_serial = serial;
    // Still holds the state from before this session, so it is true only when one session follows
    // another without a disconnect in between. A first session is laid out when
    // onUpdateVideoSize() reports its picture.
    if (!m_deviceDisconnected)
        updateWindowLayout(m_isVertical);
    m_deviceDisconnected = false;
    if (m_settingDialog->isVisible())
        m_settingDialog->hide();
    // The display- and system-required request of the start ends here.
    KeepAwake::instance()->release();
}

void SolvaneDialog::onDeviceDisconnected(QString serial)
{
    Q_UNUSED(serial)
    if (!ui)
        return; // the window is being destroyed with its manager
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->isConnect = false;
    if (m_settingDialog->isVisible())
        m_settingDialog->hide();
    m_isAodOpen = false;
    // Cleared before updateWindowLayout(false) further down, which would otherwise skip the return
    // to the default layout.
    m_isConnecting = false;
    // Kept aside because the flag changes below. Only a session that had really been connected is
    // restarted on the wireless road, so an attempt that fails does not call for the next one
    // without end.
    const bool wasConnected = !m_deviceDisconnected;
    // A zero offset stands for a window the user has not dragged, so the next layout centres it.
    if (wasConnected)
        m_dragOffset = QPoint(0, 0);
    showDisconnectedLayout();
    if (m_isWireless && wasConnected && !m_isLeaving)
        connectDevice(true);
    cfg->isScreenExpanding = false;
    m_serial.clear();
    m_deviceDisconnected = true;
    ui->usbType->hide();
    cfg->currentUsbType = QString();
    updateWindowLayout(false);
    cfg->isAnchorMode = cfg->getAnchorModeNotice();
    // The user still waits on the USB page after an attempt that timed out, so the phones are
    // listed again. m_serial is already empty at this point, which lets the poll go on if none is
    // found.
    if (m_connectPanel && m_connectPanel->isVisible() && !gIsWireless && cfg->isRetryOnTimeout && !m_isLeaving) {
        setUsbState(USB_WAITING);
        execAdbCmd();
    }
    ui->settingLayout->resize(72, ui->settingLayout->height());
    ui->settingLayout->move(ui->stateLayout->width() - 86, ui->settingLayout->y());
    if (m_verticalPanel) {
        m_verticalPanel->updateRecordState();
        m_verticalPanel->hide();
        m_isVerticalPanelShown = false;
    }
    stopRecordBlink();
    emit deviceDisconnect();
}

void SolvaneDialog::endAllSessions()
{
    // Set before the sessions end: the disconnect report would otherwise start a wireless session
    // again, or list the USB phones once more.
    m_isLeaving = true;
    stopPollTimer();
    if (Device* d = currentDevice()) {
        d->sendMirrorCloseControl();
        // The message is only posted to the controller; it is written (and
        // the socket flushed) now, while the session still exists.
        if (Controller* controller = d->getController())
            QCoreApplication::sendPostedEvents(controller, DeviceControllMessage::ControlMessageEvent);
    }
    // Comes after the close message has been written, as it takes away the sessions and with them
    // the way to the phone.
    m_deviceManage.disconnectAllDevice();
}

// Acts on what MainWindowRules makes of the event. A phone plugged in again leads to a new
// listing, whose result connects the first phone found. A removal only drops the flag; the session
// itself is not ended here.
void SolvaneDialog::onUsbDeviceChanged(bool arrival, const QString& vendorId, const QString& productId,
                                       const QString& serial)
{
    m_usbIds = QStringList{vendorId, productId, serial};
    qCDebug(lcUi) << (arrival ? "Plugin device " : "Remove device ") << vendorId;
    SettingConfig* cfg = SettingConfig::getInstance();
    switch (MainWindowRules::replugAction(arrival, vendorId, !m_deviceDisconnected, gIsWireless,
                                          cfg->getAutoConnect())) {
    case MainWindowRules::ReplugAction::Replugged:
        cfg->isDeviceReplugged = true;
        execAdbCmd();
        break;
    case MainWindowRules::ReplugAction::Removed:
        cfg->isDeviceReplugged = false;
        break;
    case MainWindowRules::ReplugAction::None:
        break;
    }
}

void SolvaneDialog::onDpiChanged()
{
    // The sessions are ended before the question is asked, so declining it brings back a window
    // without a picture.
    if (currentDevice())
        m_deviceManage.disconnectAllDevice();
    m_settingDialog->hide();
    hide();
    // The notice comes every time (the shared dialog is reused with its own
    // texts); declining it brings the window back instead of leaving the
    // program running unseen.
    VAlarmDialog* notice = alarmDialog();
    notice->setMessage(QObject::tr("The layout changes and will restart."));
    notice->setConfirmText(QObject::tr("Confirm"));
    notice->setNoticeAgainVisible(false);
    notice->moveCenter();
    if (notice->exec() == 1)
        AppExit::requestRestart();
    else
        show();
}

// ---------------------------------------------------------------- timers and events

void SolvaneDialog::timerEvent(QTimerEvent* event)
{
    // Tells the timers apart by id. A timer that is not running has id 0, which Qt gives to none,
    // so its branch cannot be taken.
    const int id = event->timerId();
    if (id == m_pollTimerId) {
        // The poll ends itself once a phone has been chosen or the user has gone over to the
        // wireless road.
        if (m_serial.isEmpty() && !m_isWireless)
            execAdbCmd();
        else
            stopPollTimer();
    } else if (id == m_noticeTimerId) {
        // Makes the timer single-shot. It is killed before the notice opens, because exec() runs
        // the event loop and the timer would fire again behind a notice left open for 20 seconds.
        killTimer(m_noticeTimerId);
        m_noticeTimerId = 0;
        SettingConfig* cfg = SettingConfig::getInstance();
        qCDebug(lcUi) << "Notice timeout gIsWireless:" << m_isWireless << ",deviceDisconnected:"
                      << m_deviceDisconnected;
        if (!m_isWireless && m_deviceDisconnected && cfg->isDeviceReplugged) {
            VAlarmDialog* notice = alarmDialog();
            notice->setMessage(QObject::tr("Connection timed out, please check related help."));
            notice->setConfirmText(QObject::tr("Jump"));
            notice->setNoticeAgainVisible(false);
            // The flag is stored only when the user follows the link. A notice that is merely
            // dismissed can come back after a later USB press.
            if (notice->exec() == 1) {
                cfg->setFirstNotice(true);
                QDesktopServices::openUrl(QUrl(cfg->getHelpPageUrl()));
            }
        }
    } else if (id == m_blinkTimerId) {
        // m_isBlinkOn names the icon due on this tick and is turned over afterwards, so the two
        // icons alternate every 500 ms.
        ui->recodingVideo->setIcon(QIcon(m_isBlinkOn ? QStringLiteral(":/image/window/video_recording.png")
                                                     : QStringLiteral(":/image/window/video_icon.png")));
        m_isBlinkOn = !m_isBlinkOn;
    } else if (id == m_startTimerId) {
        killTimer(m_startTimerId);
        m_startTimerId = 0;
        startAdbServer();
    }
    QWidget::timerEvent(event);
}

// A tip tick is handled here and still passed on; timerEvent() finds no match for its id and
// ignores it.
bool SolvaneDialog::event(QEvent* event)
{
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_tipTimerId
        && m_tipTimerId != 0) {
        showHoverTip();
    }
    if (event->type() == QEvent::WindowActivate)
        keepPictureOnTop();
    return QWidget::event(event);
}

bool SolvaneDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Every click on this window, whichever child takes it: the window
    // manager raises the window it was made on.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonRelease)
        keepPictureOnTop();
    // The click is only watched: the base class returns false, so the event still reaches the
    // widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

void SolvaneDialog::keepPictureOnTop()
{
    // In separate-window mode the video window lies over this window's
    // middle. A window manager raises the window a user clicks or that
    // takes the focus, which would hide the picture behind this one each
    // time a button here is pressed; the video window goes back on top once
    // the manager is done (a turn of the event loop later).
    if (m_deviceDisconnected || SettingConfig::getInstance()->getSingleWindow())
        return;
    // The session is looked up again inside the call, as it may end before the event loop gets
    // there. With this window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        Device* device = m_deviceDisconnected ? nullptr : currentDevice();
        VideoWindow* video = device ? device->getVideoForm() : nullptr;
        // A video embedded in this window is not a window of its own and needs no raising, and a
        // full-screen one is left as it is.
        if (video && video->isVisible() && video->isWindow() && !video->isFullScreen())
            video->raise();
    });
}

void SolvaneDialog::showHoverTip()
{
    if (!m_toolTip)
        return;
    const QPoint cursor = QCursor::pos();
    // Gives null when the cursor is over another program or over a widget that is not a tool
    // button, and the tip then goes away.
    auto* button = qobject_cast<QToolButton*>(QApplication::widgetAt(cursor));
    std::optional<QString> tip;
    // Buttons of the other windows, such as the side panel, are found by widgetAt() too; they are
    // passed over.
    if (button && isAncestorOf(button)) {
        SettingConfig* cfg = SettingConfig::getInstance();
        MainWindowRules::TipState state;
        state.isAnchorMode = cfg->isAnchorMode;
        state.isScreenDimOff = cfg->isScreenDimOff;
        state.isRecording = cfg->isRecording;
        state.disconnected = m_deviceDisconnected;
        state.windowTall = MainWindowLayout::isPortraitShaped(size());
        state.fullScreen = cfg->isFullScreen;
        // The screen-off, key-map and settings buttons carry their text in a
        // wide window and have no tip there; a tip left from another button
        // goes, as over any button without one.
        tip = MainWindowRules::hoverTip(button->objectName(), state);
    }
    if (tip) {
        // The tip waits 500 ms after its last request: asked again on every
        // tick it would never come. It is asked again only for a new button
        // or a new text.
        const bool same = button == m_tipButton && *tip == m_tipText;
        if (!same || !(m_toolTip->isVisible() || m_toolTip->isPending()))
            m_toolTip->showTip(*tip, cursor.x(), cursor.y());
        m_tipButton = button;
        m_tipText = *tip;
    } else {
        // Forgetting the button makes a return to it count as new, so its tip is asked for again.
        m_tipButton = nullptr;
        if (m_toolTip->isVisible() || m_toolTip->isPending())
            m_toolTip->hideTip();
    }
}

void SolvaneDialog::closeEvent(QCloseEvent* event)
{
    qCDebug(lcUi) << "Application exit";
    SettingConfig::getInstance()->isScreenExpanding = false;
    event->accept();
    AppExit::request(0);
}

void SolvaneDialog::showEvent(QShowEvent* event)
{
    if (Device* d = currentDevice())
        d->mainWindowVisibleChange(true);
    QWidget::showEvent(event);
    // Installed again on each show: Qt keeps one entry per filter object.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
}

void SolvaneDialog::hideEvent(QHideEvent* event)
{
    // Presses counted before the window was hidden do not add up with those made after it is shown
    // again.
    m_iconClicks.reset();
    m_isConnecting = false;
    if (Device* d = currentDevice())
        d->mainWindowVisibleChange(false);
    QWidget::hideEvent(event);
}

void SolvaneDialog::mousePressEvent(QMouseEvent* event)
{
    // While a session is being built, presses neither move the window nor reach the phone's
    // picture.
    if (m_isConnecting)
        return;
    mousePressDragEvent(event);
}

void SolvaneDialog::mousePressDragEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The distance from the window's corner to the cursor stays the same during the drag:
        // window at (100, 50) and press at (130, 70) give (30, 20), so a cursor at (200, 100) puts
        // the window at (170, 80). The value is kept after the release, where anything but zero
        // tells updateWindowLayout() not to centre the window.
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        m_isDragging = true;
        auto* label = qobject_cast<QLabel*>(QApplication::widgetAt(event->globalPos()));
        if (label && label->objectName() == QLatin1String("windowIcon")) {
            // The press is timed for the hidden gesture before it goes further. Counted and Toggle
            // go on to the session as an ordinary press; TooSlow returns here, so the session does
            // not see that one.
            switch (m_iconClicks.press(QDateTime::currentMSecsSinceEpoch())) {
            case MainWindowRules::IconClickGesture::Counted:
                break;
            case MainWindowRules::IconClickGesture::TooSlow:
                return;
            case MainWindowRules::IconClickGesture::Toggle: {
                qCDebug(lcUi) << "show FPS";
                if (!m_deviceDisconnected)
                    m_deviceManage.showFpsWidget(m_serial, true);
                SettingConfig* cfg = SettingConfig::getInstance();
                cfg->setDebugMode(!cfg->isDebug);
                break;
            }
            }
        }
        if (m_isDragging && !m_deviceDisconnected)
            m_deviceManage.mouseVideoPressEvent(event, m_serial, m_isWireless);
    }
}

void SolvaneDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isConnecting)
        return;
    if (m_isDragging) {
        // The button is tested again because a move event can also arrive with none held down;
        // such a move must not take the window along.
        if (event->buttons() & Qt::LeftButton) {
            move(event->globalPos() - m_dragOffset);
            event->accept();
        }
        if (!m_deviceDisconnected)
            m_deviceManage.mouseVideoMoveEvent(event, m_serial, m_isWireless);
    }
    QWidget::mouseMoveEvent(event);
}

void SolvaneDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_isConnecting || event->button() != Qt::LeftButton)
        return;
    if (m_isDragging && !m_deviceDisconnected)
        m_deviceManage.mouseVideoReleaseEvent(event, m_serial, m_isWireless);
    m_isDragging = false;
}

void SolvaneDialog::keyPressEvent(QKeyEvent* event)
{
    // An Escape press stops here: it goes neither to the video window nor to the base class.
    if (event->key() == Qt::Key_Escape)
        return;
    // This window has the focus while the user works its buttons, so keys typed then are handed to
    // the picture. sendEvent() delivers at once and leaves the event to its owner.
    Device* d = currentDevice();
    if (VideoWindow* video = d ? d->getVideoForm() : nullptr)
        QCoreApplication::sendEvent(video, event);
}

void SolvaneDialog::keyReleaseEvent(QKeyEvent* event)
{
    Device* d = currentDevice();
    if (VideoWindow* video = d ? d->getVideoForm() : nullptr)
        QCoreApplication::sendEvent(video, event);
}

// ---------------------------------------------------------------- controls

void SolvaneDialog::on_closeAction_clicked()
{
    // The button has three meanings. With a session it asks and then ends that session, while the
    // window stays; with the connection panel open it closes the panel; otherwise it closes the
    // window.
    if (!m_deviceDisconnected) {
        VAlarmDialog question(0, nullptr);
        question.setMessage(QObject::tr("Exit Solvane Studio?"));
        if (question.exec() != 1)
            return;
        SettingConfig::getInstance()->isRecording = false;
        if (Device* d = currentDevice()) {
            // The close message goes first, and the deletion is left to the event loop, so the
            // session still exists while the message is on its way.
            d->sendMirrorCloseControl();
            d->deleteLater();
        }
        return;
    }
    if (m_connectPanel && m_connectPanel->isVisible())
        m_connectPanel->on_closeButton_clicked();
    else
        close();
}

void SolvaneDialog::on_smallAction_clicked() { showMinimized(); }

void SolvaneDialog::on_resetAction_clicked()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    // Full screen needs the video in a window of its own. In single-window mode the user is
    // therefore asked to change the mode, which takes effect with a restart.
    if (cfg->getSingleWindow()) {
        VAlarmDialog question(0, nullptr);
        question.setMessage(QObject::tr(
            "Use full screen,will switch mutil window.Do you whant to do?And Application will restart."));
        if (question.exec() != 1)
            return;
        cfg->setSingleWindow(false);
        // The short delay lets this click handler return before the restart begins. The session is
        // looked up again when the timer fires, as it may have ended by then.
        QTimer::singleShot(10, this, [this] {
            if (Device* d = currentDevice())
                d->restartApplication(true);
        });
        return;
    }
    if (m_settingDialog->isVisible())
        m_settingDialog->hide();
    if (Device* d = currentDevice())
        emit d->switchFullScreen();
}

void SolvaneDialog::on_aodButton_clicked()
{
    if (Device* d = currentDevice())
        emit d->setScreenPowerMode(DeviceControllMessage::SPM_POWER_MODE_OFF);
    // The button changes at once, without waiting for the phone. When the phone's state is
    // reported, onScreenDimChange() puts the stored value in its place.
    m_isAodOpen = !m_isAodOpen;
    refreshAodButton(m_isAodOpen);
}

void SolvaneDialog::on_recentButton_clicked()
{
    if (Device* d = currentDevice())
        emit d->postAppSwitch();
}

void SolvaneDialog::on_homeButton_clicked()
{
    if (Device* d = currentDevice())
        emit d->postGoHome();
}

void SolvaneDialog::on_backButton_clicked()
{
    if (Device* d = currentDevice())
        emit d->postGoBack();
}

// Works as a toggle: one click opens the popup above the state bar, the next one closes it.
// m_isShowKeyboard remembers which is due, and the popup's hide signal keeps it in step when the
// popup goes away by itself.
void SolvaneDialog::on_keyboardButton_clicked()
{
    // With the keyguard flag set no popup opens, and the toggle is put back so that the first
    // click after unlocking opens it.
    if (SettingConfig::getInstance()->isKeyguard) {
        m_isShowKeyboard = false;
        return;
    }
    qCDebug(lcUi) << "on_keyboardButton_clicked isShowKeyboard:" << m_isShowKeyboard;
    if (m_keyPopup && m_isShowKeyboard) {
        // A flag left set by a popup that closed itself on an earlier click
        // (which never reached this button) does not swallow this one.
        const bool closingClick = m_keyPopup->takesClickAsClose();
        m_keyPopup->hide();
        m_isShowKeyboard = false;
        if (closingClick)
            return;
    }
    if (Device* device = m_deviceDisconnected ? nullptr : currentDevice()) {
        if (!m_keyPopup) {
            m_keyPopup = new KeyPopupWindow(nullptr);
            connect(m_keyPopup, &KeyPopupWindow::keyPopupHide, this, &SolvaneDialog::onKeyPopupHide);
        }
        // The popup carries a copy of this flag from the moment it is opened; onKeyPopupHide()
        // reads the copy, not the window's current value.
        m_keyPopup->m_isVerticalPanelShown = m_isVerticalPanelShown;
        m_keyPopup->setDevice(device);
        m_keyPopup->showAboveToobar(ui->stateLayout);
    }
    m_isShowKeyboard = true;
}

void SolvaneDialog::onKeyPopupHide()
{
    // A click on the key-map button that closes the popup leaves the flag
    // set: the button's own click then only clears it instead of opening
    // the popup again.
    auto* under = QApplication::widgetAt(QCursor::pos());
    if (under && under->objectName() != QLatin1String("keyboardButton"))
        m_isShowKeyboard = false;
    if (m_keyPopup && m_keyPopup->m_isVerticalPanelShown)
        m_isShowKeyboard = false;
}

void SolvaneDialog::on_settingButton_clicked()
{
    m_settingDialog->setDeviceConnected(!m_deviceDisconnected);
    // The dialog is reloaded on opening because reports from the phone refresh it only while it is
    // visible; changes that came while it was hidden show up here.
    if (!m_settingDialog->isVisible()) {
        m_settingDialog->moveCenter();
        m_settingDialog->show();
        m_settingDialog->refreshSettings();
    }
    m_settingDialog->raise();
}

void SolvaneDialog::onFocusChanged()
{
    if (!m_settingDialog)
        return;
    m_settingDialog->setDeviceConnected(!m_deviceDisconnected);
    // Raised over the other windows, but never over a modal window (one of
    // its own notices, its folder chooser): that would hide the window the
    // whole program waits for.
    if (m_settingDialog->isVisible() && !QApplication::activeModalWidget())
        m_settingDialog->raise();
}

void SolvaneDialog::on_sizeAction_clicked()
{
    const QSize screen = screenSize();
    // The height is tested first, so an empty screen size does not lead to a division by zero. A
    // screen of 1080 x 1920 gives 0.56 and is refused; a square one gives 1 and passes.
    if (screen.height() <= 0 || float(screen.width()) / float(screen.height()) < 1.0f) {
        VAlarmDialog notice(1, nullptr);
        notice.setMessage(QObject::tr("This feature is temporarily not supported in portrait mode"));
        notice.exec();
        return;
    }
    SettingConfig* cfg = SettingConfig::getInstance();
    // Read once, before the notices below run their event loops, so the whole click acts on one
    // state.
    const bool wasOn = cfg->isAnchorMode;
    sendCollectData(QStringLiteral("pc_zhubo_mode"), wasOn ? 0 : 1);
    if (!wasOn) {
        {
            VAlarmDialog notice(1, nullptr);
            notice.setMessage(QObject::tr("Adjust to the most suitable picture quality for computer live video capture"));
            notice.setNoticeAgainVisible(true);
            notice.setNoticeAgainText(QObject::tr("Default on"));
            notice.setNoticeAgainChecked(cfg->getAnchorModeNotice());
            // Confirming only stores whether the mode is on by default. The switch below takes
            // place either way.
            if (notice.exec() == 1) {
                cfg->setAnchorModeNotice(notice.isNoticeAgainChecked());
                m_settingDialog->refreshSettings();
            }
        }
        if (Device* d = currentDevice())
            d->switchAnchorWindow();
        ui->sizeAction->setIcon(QIcon(QStringLiteral(":/image/window/scale_window.png")));
        ui->resetAction->hide();
        // Asked only on the USB road and while the setting is off. With it on, replugAction() lets
        // a phone that is plugged in again restart the listing.
        if (!m_isWireless && !cfg->getAutoConnect()) {
            VAlarmDialog question(0, nullptr);
            question.setMessage(QObject::tr("At the same time, open the window to delay closing. Avoid disconnection "
                                            "caused by unstable connection to affect live broadcast."));
            cfg->setAutoConnect(question.exec() == 1);
        }
    } else {
        if (Device* d = currentDevice())
            emit d->switchFullScreen();
        ui->sizeAction->setIcon(QIcon(QStringLiteral(":/image/window/scale_big_window.png")));
    }
}

void SolvaneDialog::on_recodingVideo_clicked()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    if (cfg->isRecording) {
        // The flag and the blinking are cleared together with the session's recording.
        if (Device* d = currentDevice()) {
            d->stopRecoding();
            cfg->isRecording = false;
            stopRecordBlink();
        }
        if (m_verticalPanel)
            m_verticalPanel->updateRecordState();
        return;
    }
    Device* device = currentDevice();
    if (!device)
        return; // nothing to record; the flag must not claim a recording
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Measured from the last start, as stopping does not set the time: after a start at 0 ms and a
    // stop at 400, a new start at 900 is refused and one at 1000 goes through.
    if (now - m_lastRecordTime < 1000) {
        VAlarmDialog notice(1, nullptr);
        notice.setMessage(QObject::tr("Switch frequently, please try again later."));
        notice.exec();
        return;
    }
    m_lastRecordTime = now;
    // The size estimate is shown until the user ticks the box and confirms. Closing the notice
    // some other way does not store the tick, and the recording starts all the same.
    if (!cfg->getRecordNoticeAgain()) {
        Utils* utils = Utils::getInstance();
        const int fps = utils->getMaxFps(cfg->getFpsIndex());
        const int bitRate = utils->getBitRate(cfg->getBitRateIndex());
        qCDebug(lcUi) << "on_recodingVideo_clicked videoMaxSize:" << MainWindowRules::recordSizeGiB(bitRate, fps);
        VAlarmDialog* notice = alarmDialog();
        notice->setMessage(MainWindowRules::recordSizeText(bitRate, fps));
        // Its own button text: a "Jump" left from a time-out notice would
        // promise a help page.
        notice->setConfirmText(QObject::tr("Confirm"));
        notice->setNoticeAgainVisible(true);
        notice->setNoticeAgainText(QCoreApplication::translate("VAlarmDialog", "下次不再提示"));
        notice->setNoticeAgainChecked(false);
        if (notice->exec() == 1 && notice->isNoticeAgainChecked())
            cfg->setRecordNoticeAgain(true);
        // The notice is shared, so the tick box is put away for its next user.
        notice->setNoticeAgainVisible(false);
        // The session may have ended while the notice was open.
        device = currentDevice();
        if (!device)
            return;
    }
    // Set before startRecoding(): a failure reported during that call clears the flag in
    // onRecordFailed(), and setting it afterwards would claim a recording that does not run.
    cfg->isRecording = true;
    startRecordBlink();
    device->startRecoding();
    if (m_verticalPanel)
        m_verticalPanel->updateRecordState();
}

void SolvaneDialog::on_screenShot_clicked()
{
    // The setting is read and stored here, on the GUI thread; only the
    // folder's creation runs on the pool.
    RecordFolder::open();
}

void SolvaneDialog::on_moreSetting_clicked() { showVerticalSettingPanel(); }

void SolvaneDialog::showVerticalSettingPanel()
{
    if (!m_verticalPanel) {
        m_verticalPanel = new VerticalSettingPanel(nullptr);
        // The panel's buttons run the window's own slots, so recording and the key popup have one
        // set of flags wherever they are pressed.
        connect(m_verticalPanel, &VerticalSettingPanel::recordingButtonClick, this,
                &SolvaneDialog::on_recodingVideo_clicked);
        connect(m_verticalPanel, &VerticalSettingPanel::recordPathClick, this, &SolvaneDialog::on_screenShot_clicked);
        connect(m_verticalPanel, &VerticalSettingPanel::keyboardButtonClick, this,
                &SolvaneDialog::on_keyboardButton_clicked);
        connect(m_verticalPanel, &VerticalSettingPanel::settingWindowHide, this, &SolvaneDialog::onVerticalPanelHide);
    }
    // A press while the panel is shown puts it away. The arrow and the flag change first, and the
    // hide report then sets them to the same values once more.
    if (m_isVerticalPanelShown) {
        ui->moreSetting->setIcon(QIcon(QStringLiteral(":/image/window/trangle_down.png")));
        m_isVerticalPanelShown = false;
        m_verticalPanel->hide();
        return;
    }
    ui->moreSetting->setIcon(QIcon(QStringLiteral(":/image/window/trangle_up.png")));
    m_verticalPanel->updateRecordState();
    m_verticalPanel->show();
    // The panel's place is worked out after show(), when Qt has laid it out and its size() can be
    // relied on.
    const QPoint p = ui->settingLayout->mapToGlobal(ui->settingLayout->pos());
    const QRect at = MainWindowLayout::sidePanelGeometry(p, ui->stateLayout->width(), ui->settingLayout->width(),
                                                         screenSize(), m_verticalPanel->size());
    m_verticalPanel->setGeometry(at);
    m_isVerticalPanelShown = true;
}

void SolvaneDialog::onVerticalPanelHide()
{
    // The press that puts the pop-up away is never handed on to the widget
    // under it (X11 does not replay it, and the panel asks for no replay
    // anywhere), so a press on the arrow only closes the panel: a hide always
    // leaves the arrow pointing down, and its next press opens the panel.
    ui->moreSetting->setIcon(QIcon(QStringLiteral(":/image/window/trangle_down.png")));
    m_isVerticalPanelShown = false;
}

// Wraps one number for the phone as JSON text: the key pc_zhubo_mode with 1 becomes
// {"gameCollectData": {"pc_zhubo_mode": 1}}. Without a session the message is dropped.
void SolvaneDialog::sendCollectData(const QString& key, int value)
{
    QJsonObject inner;
    inner.insert(key, value);
    QJsonObject outer;
    outer.insert(QStringLiteral("gameCollectData"), inner);
    const QString text = QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Indented));
    if (Device* d = currentDevice())
        d->sendBuryPointText(text);
}

// May be called again while the icon blinks, as each new layout does during a recording: a running
// timer is kept, so the rhythm is not disturbed and no second timer starts.
void SolvaneDialog::startRecordBlink()
{
    if (!m_blinkTimerId) {
        ui->recodingVideo->setIcon(QIcon(QStringLiteral(":/image/window/video_recording.png")));
        m_blinkTimerId = startTimer(kBlinkMs, Qt::CoarseTimer);
    }
    if (m_settingDialog->isVisible())
        m_settingDialog->updateRecordState();
}

// Also called when nothing blinks, for instance after a disconnect. The icon is set in either
// case, because the last tick may have left the recording one.
void SolvaneDialog::stopRecordBlink()
{
    ui->recodingVideo->setIcon(QIcon(QStringLiteral(":/image/window/video_icon.png")));
    if (m_blinkTimerId) {
        killTimer(m_blinkTimerId);
        m_blinkTimerId = 0;
    }
    if (m_settingDialog && m_settingDialog->isVisible())
        m_settingDialog->updateRecordState();
}

// ---------------------------------------------------------------- reactions

void SolvaneDialog::onUpdateVideoSize(QString serial, bool isVertical, bool isAnchorMode)
{
    Q_UNUSED(serial)
    Q_UNUSED(isAnchorMode)
    if (!m_deviceDisconnected)
        updateWindowLayout(isVertical);
}

void SolvaneDialog::onScreenDimChange()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    // The log shows both values before they are made equal; they differ when the phone's screen
    // was changed from somewhere other than this window's button.
    qCDebug(lcUi) << "SolvaneDialog screenDimChange isScreenDimOff:" << cfg->isScreenDimOff << ",isAodOpen:"
                  << m_isAodOpen;
    m_isAodOpen = cfg->isScreenDimOff;
    refreshAodButton(m_isAodOpen);
}

void SolvaneDialog::onDeviceSettingChange()
{
    // A reload from the store runs no handler of the dialog: a phone report
    // never makes it ask, store or announce anything.
    if (m_settingDialog->isVisible())
        m_settingDialog->refreshSettings();
}

void SolvaneDialog::onPackageChange()
{
    // Hunting mode ends when the phone leaves a game.
    SettingConfig* cfg = SettingConfig::getInstance();
    if (!cfg->isGame() && cfg->isHuntingMode)
        cfg->isHuntingMode = false;
    // Unlike the other reports, this one refreshes the dialog even while it is hidden.
    m_settingDialog->refreshSettings();
}

void SolvaneDialog::onScreenExpandingChange()
{
    if (!m_settingDialog->isVisible())
        return;
    m_settingDialog->refreshSettings();
    if (Device* d = currentDevice())
        d->onUltraWideAngleChange();
    m_settingDialog->activateWindow();
}

// The announcement reaches the window's own helpers through two hooks, so it needs no knowledge of
// the window. The session passed along may be null, and the connected flag goes with it.
void SolvaneDialog::onSettingOptionChange(SettingType type)
{
    SettingAnnouncement::OwnerHooks hooks;
    hooks.sendUsage = [this](const QString& key, int value) { sendCollectData(key, value); };
    hooks.showFpsBadge = [this](bool show) { m_deviceManage.showFpsWidget(m_serial, show); };
    SettingAnnouncement::announce(type, {SettingAnnouncement::Owner::MainWindow, !m_deviceDisconnected},
                                  currentDevice(), hooks);
}

void SolvaneDialog::onRecordFailed()
{
    // No recording runs: the button, the tool bar and the side panel must
    // not go on believing one does.
    SettingConfig::getInstance()->isRecording = false;
    VAlarmDialog* notice = alarmDialog();
    notice->setNoticeAgainVisible(false);
    notice->setMessage(QObject::tr("Record Video failed!"));
    notice->setConfirmText(QObject::tr("Confirm"));
    notice->exec();
    stopRecordBlink();
}

void SolvaneDialog::onMouseSensitivityChange(int value)
{
    if (Device* d = currentDevice())
        d->setMouseSensitivity(value);
}

void SolvaneDialog::onKeyboardAlphaChange(int value)
{
    if (Device* d = currentDevice())
        d->setKeyWidgetTransparency(value);
}

// ---------------------------------------------------------------- layouts

void SolvaneDialog::applyLayout(const MainWindowLayout::Result& layout)
{
    // Parts are found by object name. A name without a widget is skipped, so renaming a widget in
    // the form quietly takes it out of the layout. The window's own size comes last.
    for (auto it = layout.parts.cbegin(); it != layout.parts.cend(); ++it) {
        if (auto* w = findChild<QWidget*>(it.key()))
            w->setGeometry(it.value());
    }
    resize(layout.window);
}

void SolvaneDialog::resizeWindow(WindowType type)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    MainWindowLayout::Inputs in;
    in.screen = screenSize();
    // The value is copied once by load(), so the whole calculation works with the same device
    // size.
    in.deviceSize = cfg->deviceSize.load();
    in.showRatio = cfg->showRatio;
    in.screenExpanding = cfg->isScreenExpanding;
    // Only computes: the widgets move in applyLayout(), once the global height has been stored.
    const MainWindowLayout::Result layout = MainWindowLayout::resizeWindow(type, in);
    qCDebug(lcUi) << "resizeWindow factorHeight:" << layout.factorHeight << ",factorWidth:" << layout.factorWidth
                  << ",phoneFactor:" << layout.phoneFactor;
    gAnchorWindowHeight = layout.anchorWindowHeight;
    applyLayout(layout);
    qCDebug(lcUi) << "resizeWindow menu :" << ui->menuFrame->size() << ",video:" << ui->mainFrame->size()
                  << ",state:" << ui->stateLayout->size() << ",main:" << size();
    // The badge's place depends on whether the window is tall, so it has to wait for the new size.
    updateUsbTypeImage();
}

void SolvaneDialog::resizeDefaultWindow()
{
    applyLayout(MainWindowLayout::defaultLayout());
    updateUsbTypeImage();
}

// Brings the window into line with the session, the mode and the picture's direction: it sets the
// icons, resizes, places the window, updates the record and side-panel state, and moves the video
// last. While a session is building or the window is hidden it does nothing, so callers clear
// m_isConnecting first.
void SolvaneDialog::updateWindowLayout(bool isVertical)
{
    if (m_isConnecting || !isVisible())
        return;
    SettingConfig* cfg = SettingConfig::getInstance();
    const bool connected = !m_deviceDisconnected;
    const bool anchor = cfg->isAnchorMode;
    if (!anchor) {
        if (connected && ui->sizeAction->isHidden())
            ui->sizeAction->show();
        ui->resetAction->setIcon(QIcon(QStringLiteral(":/image/window/max_window.png")));
        if (connected)
            ui->sizeAction->setIcon(QIcon(QStringLiteral(":/image/window/scale_big_window.png")));
    } else if (connected) {
        ui->sizeAction->setIcon(QIcon(QStringLiteral(":/image/window/scale_window.png")));
    }
    // Taken before the resize, so that a window the user has dragged can be placed by the centre
    // it had and not by its old corner.
    const QPoint oldCenter = geometry().center();
    const QSize screen = screenSize();
    if (!anchor) {
        ui->resetAction->setVisible(connected);
        if (!connected)
            resizeDefaultWindow();
        else
            resizeWindow(isVertical ? WINDOW_VERTICAL : WINDOW_HORIZONTAL);
    } else {
        ui->resetAction->hide();
        resizeWindow(WINDOW_ANCHOR);
    }
    // Zero means the user has not moved the window since the session began, so it is centred;
    // otherwise it stays near its old centre.
    if (m_dragOffset == QPoint(0, 0)) {
        moveCenter();
        // On screens 1080 to 1439 pixels high the centred window is moved down by 135 when both
        // modes are on: a top edge at 100 goes to 235. A height of 1440 is left alone.
        if (screen.height() >= 1080 && screen.height() < 1440 && cfg->isAnchorMode && cfg->isScreenExpanding)
            move(x(), y() + 135);
    } else {
        placeWindow(oldCenter.x(), oldCenter.y(), screen, isVertical, cfg->isAnchorMode);
    }
    // Stored after placeWindow(), which needs the previous direction to see whether the picture
    // was turned.
    m_isVertical = isVertical;
    refreshAodButton(cfg->isScreenDimOff);
    if (cfg->isRecording)
        startRecordBlink();
    else
        stopRecordBlink();
    if (m_verticalPanel) {
        // The side panel belongs to the vertical layout, so a turn to the horizontal one puts it
        // away and clears its flag.
        if (!isVertical) {
            m_verticalPanel->hide();
            m_isVerticalPanelShown = false;
        }
        m_verticalPanel->updateRecordState();
    }
    // Decided by the size the window has just been given, not by the picture's direction, so this
    // must stay below the resize.
    const bool tall = MainWindowLayout::isPortraitShaped(size());
    for (QToolButton* b : {ui->aodButton, ui->keyboardButton, ui->settingButton}) {
        b->setToolButtonStyle(tall ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        b->setIconSize(tall ? QSize(32, 32) : QSize(22, 19));
    }
    if (connected) {
        // A tall window has no room for these controls in its bar. The arrow takes their place and
        // opens the side panel, which offers recording and the key map.
        ui->recordingContent->setVisible(!tall);
        ui->keyboardButton->setVisible(!tall);
        ui->moreSetting->setVisible(tall);
    }
    m_isShowKeyboard = false;
    if (connected) {
        // The video is placed last, because it follows the position and size this window has only
        // now reached.
        if (Device* d = currentDevice())
            d->updateVideoFormPosition();
    }
}

void SolvaneDialog::moveCenter()
{
    // There is no window handle until the native window has been made; until then the primary
    // screen is used.
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const std::optional<QPoint> topLeft = MainWindowLayout::centreIn(area, size());
    // No position can be worked out for an empty area, so the window stays where it is.
    if (!topLeft) {
        qCWarning(lcUi) << "getScreenRect is empty";
        return;
    }
    move(*topLeft);
}

// Collects what the placement rule needs. The size is the new one while the centre is the old one,
// so this must run after the resize. When the rule gives no position, the window is not moved.
void SolvaneDialog::placeWindow(int cx, int cy, QSize screenSize, bool isVertical, bool isAnchorMode)
{
    QScreen* screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    MainWindowLayout::Placement p;
    p.cx = cx;
    p.cy = cy;
    p.window = size();
    p.areaSize = screen ? screen->availableGeometry().size() : QSize();
    p.screen = screenSize;
    p.isVertical = isVertical;
    p.wasVertical = m_isVertical;
    p.isAnchorMode = isAnchorMode;
    p.screenExpanding = SettingConfig::getInstance()->isScreenExpanding;
    if (const std::optional<QPoint> topLeft = MainWindowLayout::placeWindow(p))
        setGeometry(QRect(*topLeft, size()));
}

void SolvaneDialog::updateUsbTypeImage()
{
    // The badge tells the kind of USB link, so the wireless road leaves it untouched;
    // onDeviceDisconnected() hides it.
    if (m_isWireless)
        return;
    const float f = MainWindowLayout::factor(screenSize());
    const bool tall = MainWindowLayout::isPortraitShaped(size());
    qCDebug(lcUi) << "SolvaneDialog::updateUsbTypeImage isDeviceVertical" << tall << width() << height();
    if (tall) {
        // In a tall window the icon and the badge stand one below the other. With a factor of 1.5
        // the icon is 162 x 22, the fractions being cut off, and the badge starts at y = 22 + 4 =
        // 26.
        ui->windowIcon->resize(int(108 * f), int(15 * f));
        ui->windowIcon->move(8, 4);
        ui->usbType->move(8, int(15 * f) + 4);
    } else {
        ui->usbType->move(18, 13);
    }
    const QString usbType = SettingConfig::getInstance()->currentUsbType.load();
    qCDebug(lcUi) << "SolvaneDialog::updateUsbTypeImage SolvaneDialog onUsbTypeChange : " << usbType;
    const QString badge = MainWindowLayout::usbBadgeFor(usbType);
    // A type without a picture, such as the one left after a disconnect, hides the badge, so an
    // old one does not stay on show.
    if (badge.isEmpty()) {
        ui->usbType->hide();
        return;
    }
    ui->usbType->setPixmap(QPixmap(badge));
    ui->usbType->show();
}
