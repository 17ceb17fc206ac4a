#include "Device.h"
#include "SessionLog.h"

#include "AppExit.h"
#include "AudioSocket.h"
#include "Controller.h"
#include "FfmpegPtr.h"
#include "FileControll.h"
#include "KeyMapChoiceStore.h"
#include "KeyMapOverlay.h"
#include "MouseModeCache.h"
#include "MouseTap.h"
#include "MsgReceiver.h"
#include "NewVersion.h"
#include "PhoneReports.h"
#include "Server.h"
#include "SettingConfig.h"
#include "UserPrompt.h"
#include "Utils.h"
#include "VideoBuffer.h"
#include "VideoDecoder.h"
#include "VideoRecorder.h"
#include "VideoRender.h"
#include "VideoSocket.h"
#include "VideoStream.h"
#include "VideoWindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtConcurrent>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

Device::TestHooks& testHooks()
{
    static Device::TestHooks hooks;
    return hooks;
}

// The last frame hand-off of the process, for the debug log only.
qint64 g_lastHandOffMs = 0;

} // namespace

void Device::setTestHooks(const TestHooks& hooks)
{
    testHooks() = hooks;
}

Device::Device(Device::DeviceParams params, QWidget* parentWidget, QObject* parent)
    : QObject(parent), m_params(std::move(params)), m_parentWidget(parentWidget)
{
    if (!m_params.display && m_params.recordFileName.trimmed().isEmpty()) {
        qCCritical(lcSession) << "not display must be recorded";
        deleteLater();
        return;
    }
    makeComponents();
    initSignals();
    // Next turn: the manager wires the new object first, so no report of
    // the start can reach an unwired Device.
    QTimer::singleShot(0, this, &Device::startServer);
}

Device::~Device()
{
    end();
}

void Device::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_hookCheckTimer > 0) {
        killTimer(m_hookCheckTimer);
        m_hookCheckTimer = -1;
    }
    // A running recording is closed with its trailer before anything goes.
    if (m_recorder && m_recorder->isRunning())
        SettingConfig::getInstance()->isRecording = false;
    stopRecoding();
    releaseRecorder();
    stopComponents();
    if (m_videoForm) {
        m_videoForm->hide();
        m_videoForm->resetDisplay();
    }
    // The notice normally goes with the overlay, its parent; one made
    // without an overlay goes here.
    delete m_versionNotice.data();
    if (m_keyContainer) {
        m_keyContainer->close();
        delete m_keyContainer.data();
    }

    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->currentPackage.store(QString());
    cfg->isScreenExpanding = false;
    emit screenExpandingChange();
    cfg->isAnchorMode = false;
    MouseModeCache::instance()->clear();
    cfg->setIsGame(false);
    cfg->isScreenDimOff = false;
    cfg->isKeyguard = false;
    cfg->isMiddleButtonUsed = false;
    cfg->setHighFps(false);
    cfg->isHuntingMode = false;
    emit deviceDisconnect(m_params.serial, m_params.isWireless);
}

void Device::requestEnd()
{
    deleteLater();
}

// ---- components ------------------------------------------------------------

void Device::makeComponents()
{
    m_stopped = false;
    const TestHooks& hooks = testHooks();
    // A session without display exists to record: it still decodes, so the
    // recorder gets its pictures, but it has no window, input or transfers.
    const bool decode = m_params.display || !m_params.recordFileName.trimmed().isEmpty();
    if (decode) {
        m_vb = new VideoBuffer;
        if (!m_vb->init(m_params.renderExpiredFrames))
            qCCritical(lcSession) << "Could not allocate the frame buffer's frames; no picture will be shown";
        m_decoder = new VideoDecoder(m_vb, this);
        if (hooks.decoder)
            hooks.decoder(m_decoder);
    }
    if (m_params.display) {
        m_fileControll = new FileControll(this);
        m_controller = new Controller(m_params.gameScript, this);
        if (hooks.controller)
            hooks.controller(m_controller);
        // The window and the overlay of the first start serve every restart;
        // the window is shown by its first frame.
        const bool newWindow = !m_videoForm;
        if (newWindow)
            m_videoForm = VideoWindow::create(m_parentWidget);
        if (m_videoForm)
            m_videoForm->setDevice(this);
        if (m_videoForm && newWindow)
            m_videoForm->hide();
        if (!m_keyContainer) {
            m_keyContainer = KeyMapOverlay::create(m_parentWidget);
            if (m_keyContainer) {
                m_keyContainer->setVideoForm(m_videoForm);
                m_keyContainer->setWindowTitle(tr("Solvane studio: Auxiliary window"));
                m_keyContainer->hide();
            }
        }
        m_controller->setKeyContainer(m_keyContainer);
    }
    m_stream = new VideoStream(this);
    m_stream->useH264 = m_params.useH264;
    if (m_decoder)
        m_stream->setDecoder(m_decoder);
    m_server = new Server(this);
    if (hooks.server)
        hooks.server(m_server);
}

void Device::initSignals()
{
    if (!m_selfSignalsMade) {
        m_selfSignalsMade = true;
        connect(this, &Device::setControlState, this, &Device::onSetControlState);
        connect(this, &Device::grabCursor, this, &Device::onGrabCursor);
    }
    if (m_controller) {
        Controller* c = m_controller;
        connect(c, &Controller::grabCursor, this, &Device::grabCursor);
        connect(this, &Device::postGoBack, c, &Controller::onPostGoBack);
        connect(this, &Device::postGoHome, c, &Controller::onPostGoHome);
        connect(this, &Device::postAppSwitch, c, &Controller::onPostAppSwitch);
        connect(this, &Device::setScreenPowerMode, c, &Controller::onSetScreenPowerMode);
        connect(this, &Device::mouseEvent, c, &Controller::onMouseEvent);
        connect(this, &Device::wheelEvent, c, &Controller::onWheelEvent);
        connect(this, &Device::keyEvent, c, &Controller::onKeyEvent);
        connect(this, &Device::focusOutEvent, c, &Controller::onFocusOutEvent);
        connect(this, &Device::postBackOrScreenOn, c, &Controller::onPostBackOrScreenOn);
        connect(this, &Device::postInputText, c, &Controller::onInputTextInput);
    }
    if (m_videoForm && !m_windowSignalsMade) {
        m_windowSignalsMade = true;
        connect(m_videoForm, &QObject::destroyed, this, &Device::requestEnd);
        connect(this, &Device::switchFullScreen, m_videoForm, &VideoWindow::onSwitchFullScreen);
    }
    if (m_fileControll) {
        if (!m_fileSignalsMade) {
            m_fileSignalsMade = true;
            // To whichever file control the current start made.
            connect(this, &Device::pushFileRequest, this, [this](QString file, QString devicePath) {
                if (m_fileControll)
                    m_fileControll->onPushFileRequest(m_params.serial, file, devicePath);
            });
            connect(this, &Device::installApkRequest, this, [this](QString apkFile) {
                if (m_fileControll)
                    m_fileControll->onInstallApkRequest(m_params.serial, apkFile);
            });
        }
        connect(m_fileControll, &FileControll::fileHandlerResult, this,
                [this](FileControll::FILE_HANDLER_RESULT result, bool isApk, QString errorText) {
                    onFileHandlerResult(result, isApk, errorText);
                });
    }
    if (m_server) {
        connect(m_server, &Server::serverStartResult, this, &Device::onServerStartResult);
        connect(m_server, &Server::connectToResult, this, &Device::onConnectToResult);
        connect(m_server, &Server::connectFailed, this, &Device::onConnectFailed);
        connect(m_server, &Server::onServerStop, this, &Device::onServerStop);
    }
    if (m_stream)
        connect(m_stream, &VideoStream::onStreamStop, this, &Device::onStreamStop, Qt::QueuedConnection);
    if (m_decoder && m_vb) {
        // Emitted on the decode thread; the hand-off runs here.
        connect(m_decoder, &VideoDecoder::onNewFrame, this, &Device::onNewFrame, Qt::QueuedConnection);
        if (m_videoForm) {
            connect(m_decoder, &VideoDecoder::onDecodeFrameTimeChange, m_videoForm,
                    &VideoWindow::showDecodeEveryFrameTime);
            connect(m_vb->getFPSCounter(), &FPSCounter::updateFPS, m_videoForm, &VideoWindow::updateFPS);
        }
        if (!m_bitRateSignalMade) {
            m_bitRateSignalMade = true;
            connect(this, &Device::changePhoneBitrate, this, &Device::onChangePhoneBitrate);
        }
    }
    if (m_controller) {
        MsgReceiver* r = m_controller->getMsgReceiver();
        connect(r, &MsgReceiver::onDevicePackageChange, this, &Device::onDevicePackageChange);
        connect(r, &MsgReceiver::onInputTextFocusChange, this, &Device::onFocusInputTextChange);
        connect(r, &MsgReceiver::onReceiveDeivceWidthAndHeight, this, &Device::onReceiveDeviceWidthAndHeight);
        connect(r, &MsgReceiver::onHeartBeatBreak, this, &Device::onHeartBeatBreak);
        connect(r, &MsgReceiver::onScreenDimChange, this, &Device::screenDimChange);
        connect(r, &MsgReceiver::onUsbTypeChange, this, &Device::onUsbTypeChange);
        connect(r, &MsgReceiver::onGraphicTypeChange, this, &Device::onGraphicTypeChange);
        connect(r, &MsgReceiver::onAudioTypeChange, this, &Device::onAudioTypeChange);
        connect(r, &MsgReceiver::onPrivacyChange, this, &Device::privacyChange);
        connect(r, &MsgReceiver::onAudioEffectChange, this, &Device::onAudioEffectReport);
        connect(r, &MsgReceiver::onScreenExpandingChange, this, &Device::onScreenExpandingChange);
        connect(r, &MsgReceiver::forceUpdateNewVersion, this, &Device::onForceUpdateNewVersion);
    }
}

void Device::stopComponents()
{
    // Once per set of parts: the manager stops a replugged session before
    // reConnect, and the destructor after the manager, and the decoder the
    // stream still holds would be handed the deleted frame buffer.
    if (m_stopped)
        return;
    m_stopped = true;
    // The server first: closing the video socket is what ends the stream
    // reader, which stopDecode then waits for (on the forward road the other
    // order never returns).
    if (m_server)
        m_server->stop();
    if (m_stream)
        m_stream->stopDecode();
    if (m_vb) {
        m_vb->deInit();
        delete m_vb;
        m_vb = nullptr;
    }
    if (m_controller) {
        m_controller->resetKeyMap();
        delete m_controller.data();
    }
    // Nothing the stopped parts still have queued may reach this session,
    // or a restarted one: a stale new-frame signal would hand off a frame of
    // a buffer that is gone.
    for (QObject* old : {static_cast<QObject*>(m_server.data()), static_cast<QObject*>(m_stream.data()),
                         static_cast<QObject*>(m_decoder.data()), static_cast<QObject*>(m_fileControll.data())}) {
        if (old)
            disconnect(old, nullptr, this, nullptr);
    }
}

void Device::retireComponents()
{
    // Already stopped and unhooked by stopComponents; the stream's threads
    // have ended, so the stream may go before the decoder it used.
    for (QObject* old : {static_cast<QObject*>(m_server.data()), static_cast<QObject*>(m_stream.data()),
                         static_cast<QObject*>(m_decoder.data()), static_cast<QObject*>(m_fileControll.data())}) {
        if (old) {
            disconnect(old, nullptr, this, nullptr);
            old->deleteLater();
        }
    }
    m_server = nullptr;
    m_stream = nullptr;
    m_decoder = nullptr;
    m_fileControll = nullptr;
}

void Device::reConnect(Device::DeviceParams params)
{
    // The manager stops the parts first; stopping twice is harmless.
    stopComponents();
    retireComponents();
    m_params = std::move(params);
    makeComponents();
    initSignals();
    QTimer::singleShot(0, this, &Device::startServer);
}

void Device::startServer()
{
    if (!m_server)
        return;
    m_startTimeCounter.start();
    Server::ServerParams p;
    p.serial = m_params.serial;
    p.localPort = m_params.localPort;
    p.maxSize = m_params.maxSize;
    p.bitRate = m_params.bitRate;
    p.maxFps = m_params.maxFps;
    p.crop = "-";
    p.control = true;
    p.useReverse = m_params.useReverse;
    p.lockVideoOrientation = m_params.lockVideoOrientation;
    p.stayAwake = m_params.stayAwake;
    p.wireless = m_params.isWireless;
    p.useH264 = m_params.useH264;
    p.maxFps2 = m_params.maxFps;
    p.pushServerJar = m_params.pushServerJar;
    // Every outcome arrives as a signal.
    m_server->start(p);
}

// ---- life-cycle handlers ---------------------------------------------------

void Device::onServerStartResult(bool success)
{
    if (success) {
        if (m_server)
            m_server->connectTo();
        return;
    }
    qCDebug(lcSession) << "Device start failed";
    requestEnd();
}

void Device::onConnectToResult(bool success, QString deviceName, QSize /*size*/)
{
    // A failure is not the end: the start's time-out question (or
    // connectFailed) decides.
    if (!success || m_ended)
        return;
    CallGuard guard(this);
    if (m_hookCheckTimer == 0 && Utils::getInstance()->isInstallTencent()) {
        Utils::getInstance()->collectWindowTitles();
        m_hookCheckTimer = startTimer(kHookCheckMs, Qt::CoarseTimer);
    }
    qCInfo(lcSession).noquote()
        << QString("server start finish in %1s").arg(m_startTimeCounter.elapsed() / 1000.0);
    if (m_videoForm)
        m_videoForm->setWindowTitle(deviceName);
    if (m_keyContainer)
        m_keyContainer->show();
    VideoSocket* video = m_server ? m_server->getVideoSocket() : nullptr;
    if (m_stream) {
        m_stream->setVideoSocket(video);
        m_stream->startDecode();
    }
    if (m_controller && m_server)
        m_controller->setControlSocket(m_server->getControlSocket());
    if (m_params.closeScreen && m_params.display && m_controller)
        m_controller->onSetScreenPowerMode(DeviceControllMessage::SPM_POWER_MODE_OFF);
    if (video && m_videoForm)
        connect(video, &VideoSocket::updateNetworkSpeed, m_videoForm, &VideoWindow::showNetworkSpeed);
    if (m_controller && m_videoForm)
        connect(m_controller->getMsgReceiver(), &MsgReceiver::networkState, m_videoForm,
                &VideoWindow::showNetworkDelay);
    emit deviceConnect(m_params.serial, m_params.isWireless);
    if (m_ended)
        return;
    if (m_controller)
        PhoneReports::startAfterConnectTask(m_controller, PhoneReports::currentInputs(m_params.isWireless));
    // A session without display exists to record: it starts with the first
    // picture, since a recording needs its size.
    if (!m_params.display && !m_params.recordFileName.trimmed().isEmpty())
        m_recordOnFirstFrame = true;
}

void Device::onConnectFailed()
{
    // The phone side was stopped and no time-out question will come: the
    // session ends, and the user hears why.
    qCDebug(lcSession) << "Device connect failed";
    postNotice(tr("Could not connect to the phone. Please reconnect it and try again."));
    requestEnd();
}

void Device::onServerStop()
{
    requestEnd();
    qCDebug(lcSession) << "server process stop";
}

void Device::onStreamStop()
{
    // Queued from the reader thread: one posted before the stream was
    // stopped for a restart still arrives, and is not this start's.
    if (m_stopped || sender() != m_stream)
        return;
    SettingConfig::getInstance()->isRecording = false;
    stopRecoding();
    int wait = 0;
    if (!m_params.isWireless && SettingConfig::getInstance()->getAutoConnect())
        wait = testHooks().streamStopWaitMs;
    // A precise timer: a coarse one may end the replug window a quarter of a
    // second early, before a phone plugged in again has been seen.
    QTimer::singleShot(wait, Qt::PreciseTimer, this, &Device::onStreamStopWaitOver);
}

void Device::onStreamStopWaitOver()
{
    if (m_ended)
        return;
    CallGuard guard(this);
    SettingConfig* cfg = SettingConfig::getInstance();
    if (!m_params.isWireless && cfg->isDeviceReplugged) {
        qCDebug(lcSession) << "Device replugin";
        cfg->isDeviceReplugged = false;
        emit deviceConnect(m_params.serial, m_params.isWireless);
        return;
    }
    qCDebug(lcSession) << "stream thread stop";
    requestEnd();
}

void Device::onHeartBeatBreak()
{
    if (SettingConfig::getInstance()->isDeviceReplugged)
        return;
    qCDebug(lcSession) << "Receiver onHeartBeatBreak";
    requestEnd();
}

void Device::postNotice(const QString& text)
{
    // Not from inside this object: the notice runs its own event loop, and
    // the session may end (and be deleted) while it is open.
    QTimer::singleShot(0, qApp, [text] { UserPrompt::ask(1, text); });
}

// ---- frame hand-off and bit-rate back-off ----------------------------------

void Device::onNewFrame()
{
    // Queued from the decode thread: frames of a decoder stopped for a
    // restart are not this start's.
    if (m_stopped || sender() != m_decoder || !m_vb || !m_vb->renderingFrame())
        return;
    CallGuard guard(this);
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    AVFramePtr copy;
    {
        // Only the frame is taken under the lock, so the decoder can go on
        // as soon as it is released. The decoder's frames are reference
        // counted and never written again once decoded: a reference of our
        // own is as safe as a copy, and costs no copy of the picture.
        m_vb->lock();
        const AVFrame* frame = m_vb->consumeRenderedFrame();
        copy = VideoBuffer::shareFrame(frame);
        m_vb->unlock();
    }
    // An empty frame (none decoded yet, or one that could not be taken) is
    // skipped, not shown and not counted.
    if (!copy)
        return;
    m_vb->rescaleFrame(copy.get());
    ++m_frameCount;
    if (m_videoForm)
        m_videoForm->onFrame(copy.get());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (g_lastHandOffMs == 0)
        g_lastHandOffMs = now;
    qCDebug(lcSessionVerbose).nospace() << "AVFrame  updateRender part gap time " << now - g_lastHandOffMs
                                        << " cast time = " << now - start;
    g_lastHandOffMs = now;
    copy.reset();
    if (m_recordOnFirstFrame) {
        m_recordOnFirstFrame = false;
        SettingConfig::getInstance()->isRecording = true;
        startRecoding();
        if (m_ended)
            return;
    }
    if (m_frameCount >= kBitRateCheckFrames)
        emit changePhoneBitrate();
}

void Device::onChangePhoneBitrate()
{
    // Half a frame period at the phone's refresh rate, in floating point:
    // 8.33 ms at 60 Hz, not 8.
    const float threshold = (1000.0f / static_cast<float>(SettingConfig::getInstance()->phoneRefreshRate.load())) * 0.5f;
    if (m_decoder && m_decoder->averageDecodeTime.load() >= threshold) {
        if (m_bitRateStep <= 20)
            m_bitRateStep = 20;
        const QString value = QString::number(static_cast<qint64>(m_bitRateStep) << 20);
        qCDebug(lcSession) << "Need reduce bit rate to:" << value;
        sendSettingValue("usb_frame_bit_control", value);
        m_decoder->averageDecodeTime = 0.0f;
        m_bitRateStep -= 10;
    }
    m_frameCount = 0;
}

// ---- small operations ------------------------------------------------------

void Device::setKeybroadManage(KeyMapChoiceStore* store) { m_keybroadManage = store; }
KeyMapChoiceStore* Device::getKeybroadManage() const { return m_keybroadManage; }

void Device::updateScript(QString script)
{
    if (m_controller)
        m_controller->updateScript(script);
}

const Device::DeviceParams& Device::params() const { return m_params; }
QString Device::getSerial() const { return m_params.serial; }
Device::GroupControlState Device::getControlState() const { return m_controlState; }
VideoWindow* Device::getVideoForm() const { return m_videoForm; }
KeyMapOverlay* Device::getKeyContainer() const { return m_keyContainer; }
Controller* Device::getController() const { return m_controller; }
QSize Device::frameSize() const { return m_videoForm ? m_videoForm->frameSize() : QSize(); }

void Device::updateShader()
{
    if (m_videoForm)
        m_videoForm->repaintRender();
}

void Device::setKeyWidgetTransparency(int percent)
{
    if (m_controller)
        m_controller->setKeyWidgetTransparency(percent);
}

void Device::setMouseSensitivity(int value)
{
    if (m_controller)
        m_controller->setMouseSensitivity(value);
}

void Device::mouseVideoMoveEvent(QMouseEvent* event)
{
    if (m_videoForm)
        m_videoForm->mouseVideoMoveEvent(event, false);
}

void Device::mouseVideoPressEvent(QMouseEvent* event)
{
    if (m_videoForm)
        m_videoForm->mouseVideoPressEvent(event, false);
}

void Device::mouseVideoReleaseEvent(QMouseEvent* event)
{
    if (m_videoForm)
        m_videoForm->mouseVideoReleaseEvent(event, false);
}

void Device::switchAnchorWindow()
{
    if (m_videoForm)
        m_videoForm->switchAnchorWindow();
}

void Device::emitUpdateVideoSize(bool isVertical, bool isAnchorMode)
{
    CallGuard guard(this);
    emit updateVideoSize(m_params.serial, isVertical, isAnchorMode);
}

void Device::updateVideoFormPosition()
{
    if (m_videoForm)
        m_videoForm->updatePosition(false, m_videoForm->size());
}

void Device::updateShowSize()
{
    if (!m_videoForm)
        return;
    m_videoForm->updateShowSize(m_videoForm->frameSize(), true);
    m_videoForm->switchExpandingWindow();
}

void Device::releaseVideoForm()
{
    if (!m_videoForm)
        return;
    VideoWindow* window = m_videoForm;
    window->clearInstance();
    // The window is no longer this session's: its end must not end the
    // session, and a new window made by a restart gets the connections anew.
    disconnect(window, nullptr, this, nullptr);
    disconnect(this, nullptr, window, nullptr);
    m_windowSignalsMade = false;
    m_videoForm = nullptr;
}

void Device::mainWindowVisibleChange(bool) {}

void Device::restartApplication(bool)
{
    // The exit path ends every session first (tunnels removed, recording
    // closed) before the program starts again; this one only later, as the
    // request is made from inside it.
    CallGuard guard(this);
    AppExit::requestRestart();
}

void Device::onSetControlState(Device*, Device::GroupControlState state)
{
    if (state == m_controlState)
        return;
    CallGuard guard(this);
    const GroupControlState old = m_controlState;
    m_controlState = state;
    emit controlStateChange(this, old, state);
}

void Device::onGrabCursor(bool grab)
{
    if (m_controlState == GCS_CLIENT)
        return;
    const QRect box = m_videoForm ? m_videoForm->videoGlobalRect() : QRect();
    MouseTap::getInstance()->setCursorClip(box, grab);
}

// ---- setting values and reports --------------------------------------------

void Device::sendSettingValue(const QString& key, const QString& value)
{
    if (m_controller)
        m_controller->onSettingValueText(PhoneReports::settingValueText(key, value));
}

void Device::sendSettingValues(const QMap<QString, QString>& values)
{
    if (!m_controller || values.isEmpty())
        return;
    m_controller->onSettingValueText(PhoneReports::settingValuesText(values));
}

void Device::sendMirrorCloseControl()
{
    sendSettingValue("set_mirrorclose_conrtrol", "1");
}

void Device::sendViewScaleText(const QString& text)
{
    if (m_controller)
        m_controller->onViewScaleText(text);
}

void Device::sendBuryPointText(const QString& text)
{
    if (m_controller)
        m_controller->onBuryPointText(text);
}

void Device::sendPCInfoText()
{
    if (!m_controller)
        return;
    // The probes run external commands: a pool thread builds the text, and
    // a watcher owned by the Controller sends it, or drops it when the
    // session ended meanwhile. The screen values are the GUI thread's.
    Utils* utils = Utils::getInstance();
    const float inches = utils->getScreenInches();
    const QSize screen = utils->getScreenSize();
    Controller* controller = m_controller;
    auto* watcher = new QFutureWatcher<QString>(controller);
    connect(watcher, &QFutureWatcher<QString>::finished, controller, [watcher, controller] {
        controller->onBuryPointText(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(
        [inches, screen] { return PhoneReports::pcInfoText(PhoneReports::collectPcInfo(inches, screen)); }));
}

void Device::sendPCVersionNumText()
{
    if (m_controller)
        m_controller->onBuryPointText(PhoneReports::versionText(QCoreApplication::applicationVersion()));
}

// ---- key maps and phone reports ---------------------------------------------

void Device::loadKeyMap(QString packageName, QString keyMapName, bool editMode, Device* device, bool showTip,
                        bool hideCursor)
{
    if (m_controller && m_videoForm)
        m_controller->loadKeyMap(packageName, keyMapName, m_videoForm, editMode, device, showTip, hideCursor);
}

void Device::resetKeyMap()
{
    if (m_controller)
        m_controller->resetKeyMap();
}

bool Device::isCurrentCustomKeymap() const
{
    return m_controller ? m_controller->isCurrentCustomKeymap() : false;
}

Device::PackageInfo Device::getPackageInfo() const { return m_packageInfo; }

void Device::onDevicePackageChange(QString packageName, QString /*activityName*/, bool isGame, bool isKeyguard)
{
    CallGuard guard(this);
    SettingConfig* cfg = SettingConfig::getInstance();
    cfg->setIsGame(isGame);
    cfg->setDisplayChange(0);
    cfg->currentPackage.store(packageName);
    cfg->isKeyguard = isKeyguard;
    if (!Utils::getInstance()->isPubgGame()) {
        cfg->isScreenExpanding = false;
        emit screenExpandingChange();
        if (m_ended)
            return;
    }
    m_packageInfo.isGame = isGame;
    if (isKeyguard && cfg->isScreenExpanding)
        updateShowSize();
    if (packageName != m_packageInfo.packageName) {
        qCDebug(lcSession) << "Device::onDevicePackageChange old : " << m_packageInfo.packageName
                           << "new : " << packageName;
        m_packageInfo.packageName = packageName;
        resetKeyMap();
        if (!packageName.isEmpty() && m_keybroadManage && m_keybroadManage->contains(packageName)) {
            const QString name = m_keybroadManage->getSelectedName(packageName);
            bool used = false;
            if (!name.isEmpty()) {
                const bool hideCursor = MouseModeCache::instance()->restore(packageName);
                loadKeyMap(packageName, name, false, this, true, hideCursor);
                used = true;
            }
            if (m_controller)
                m_controller->onBuryPointText(PhoneReports::keyboardMappingUsageText(used));
        }
        emit notifyDevicePackageChange();
        if (m_ended)
            return;
    }
    if (isKeyguard != m_packageInfo.isKeyguard) {
        m_packageInfo.isKeyguard = isKeyguard;
        // The overlay hides while the phone shows its lock screen.
        if (m_controller)
            m_controller->hideKeyWidget(isKeyguard);
    }
}

void Device::onUltraWideAngleChange()
{
    const QString packageName = m_packageInfo.packageName;
    qCDebug(lcSession) << "Device onUltraWideAngleChange packageName = " << packageName;
    resetKeyMap();
    if (packageName.isEmpty() || !m_keybroadManage || !m_keybroadManage->contains(packageName))
        return;
    // The store keys the choice by the expanding mode, so this is the other map.
    const QString name = m_keybroadManage->getSelectedName(packageName);
    qCDebug(lcSession) << "Device onUltraWideAngleChange defaultKeybroadName = " << name;
    if (!name.isEmpty())
        loadKeyMap(packageName, name, false, this, true, false);
}

void Device::onFocusInputTextChange(bool inputFocus)
{
    if (m_keyContainer) {
        m_keyContainer->setAttribute(Qt::WA_InputMethodEnabled, inputFocus);
        m_keyContainer->setAttribute(Qt::WA_KeyCompression, inputFocus);
    }
    if (m_controller)
        m_controller->onFocusInputTextChange(inputFocus);
}

void Device::onReceiveDeviceWidthAndHeight(int width, int height)
{
    gDeviceWidth = width;
    gDeviceHeight = height;
    if (m_keybroadManage)
        m_keybroadManage->initThread();
}

void Device::onScreenExpandingChange()
{
    CallGuard guard(this);
    emit screenExpandingChange();
    if (m_ended)
        return;
    if (Utils::getInstance()->isPubgGame() && !SettingConfig::getInstance()->isScreenExpanding)
        updateShowSize();
}

void Device::onAudioEffectReport()
{
    CallGuard guard(this);
    SettingConfig* cfg = SettingConfig::getInstance();
    const int effect = cfg->getAudioEffect();
    if (effect >= 3) {
        sendSettingValue("set_sound_dts_type", "0");
        cfg->isAudioEffectChanged = true;
        sendSettingValue("set_sound_dts_status", effect < 5 ? "1" : "0");
        cfg->audioEffectPreset = (effect == 3 || effect == 5) ? 1 : 2;
    }
    emit onAudioEffectChange();
}

void Device::onForceUpdateNewVersion(QString text)
{
    if (!m_versionNotice)
        m_versionNotice = new NewVersion(m_keyContainer ? static_cast<QWidget*>(m_keyContainer.data()) : nullptr);
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(':', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return;
    const QString& level = parts.at(0);
    const bool match = parts.at(1) == QLatin1String("true");
    const QString& direction = parts.at(2);
    QString notice;
    // The four texts are the notice's own, as the settings dialog's.
    if (level == QLatin1String("major") && !match) {
        if (direction == QLatin1String(">"))
            notice = QObject::tr("Window is old,please update window");
        else if (direction == QLatin1String("<"))
            notice = QObject::tr("Phone is old,please update phone");
    } else if (level == QLatin1String("minor") && !match) {
        if (direction == QLatin1String(">"))
            notice = QObject::tr("Window funchion is old,please update window");
        else if (direction == QLatin1String("<"))
            notice = QObject::tr("Phone funchion is old,please update phone");
    }
    if (!m_versionNotice)
        return;
    m_versionNotice->setNewVersion(direction != QLatin1String("<"));
    m_versionNotice->setNoticeText(notice);
    m_versionNotice->setVisible(!match);
}

// ---- live-broadcast check --------------------------------------------------

void Device::timerEvent(QTimerEvent* event)
{
    if (m_hookCheckTimer <= 0 || event->timerId() != m_hookCheckTimer) {
        QObject::timerEvent(event);
        return;
    }
    SettingConfig* cfg = SettingConfig::getInstance();
    Utils* utils = Utils::getInstance();
    if (cfg->getSingleWindow() && utils->isTencentLiveWindowOpen()) {
        stopHookCheck();
        return;
    }
    if (cfg->getSingleWindow())
        return;
    utils->collectWindowTitles();
    if (m_hookQuestionAsked)
        return;
    if (utils->CheckProcessModule() == 0)
        return;
    if (!utils->isTencentLiveWindowOpen())
        return;
    m_hookQuestionAsked = true;
    // A real question, asked from the event loop rather than from inside
    // this object: the session may end while it is open.
    const QString text =
        tr("Whether to switch to single window mode? Because it is detected that you are using Tencent Live.");
    QPointer<Device> self(this);
    QTimer::singleShot(0, qApp, [self, text] {
        const int answer = UserPrompt::ask(0, text);
        if (self && !self->m_ended)
            self->onHookAnswer(answer);
    });
}

void Device::onHookAnswer(int answer)
{
    if (answer == 1) {
        SettingConfig::getInstance()->setSingleWindow(true);
        // Through the program's exit path, which ends the sessions first.
        QTimer::singleShot(10, this, [] { AppExit::requestRestart(); });
        return;
    }
    stopHookCheck();
}

void Device::stopHookCheck()
{
    if (m_hookCheckTimer > 0) {
        killTimer(m_hookCheckTimer);
        m_hookCheckTimer = -1;
        qCDebug(lcSession) << "Stop hook check.";
    }
}

// ---- file transfer ---------------------------------------------------------

void Device::onFileHandlerResult(int result, bool isApk, const QString& errorText)
{
    const QString kind = isApk ? tr("install apk") : tr("file transfer");
    if (result == FileControll::FHR_SUCCESS) {
        qCInfo(lcSession).noquote()
            << tr("%1 complete, save in %2").arg(kind, SettingConfig::getInstance()->getPushFilePath());
        return;
    }
    const QString failed = tr("%1 failed").arg(kind);
    qCInfo(lcSession).noquote() << failed << errorText;
    // The user dropped the file and waits for it: a failure is shown.
    postNotice(errorText.isEmpty() ? failed : failed + "\n" + errorText);
}

// ---- recording -------------------------------------------------------------

bool Device::createSavePath(QString path)
{
    QDir dir(path);
    return dir.exists() || dir.mkpath(".");
}

QString Device::recordFilePath(const QString& folder, int formatIndex, const QDateTime& start)
{
    const QString suffix = formatIndex == 1 ? "mkv" : formatIndex == 2 ? "avi" : "mp4";
    const QString stem = QString("%1/%2_%3").arg(folder, QCoreApplication::applicationName(),
                                                 start.toString("yyyy-MM-dd-hh-mm-ss"));
    QString path = QString("%1.%2").arg(stem, suffix);
    // Two recordings started within one second must not share a file.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QString("%1_%2.%3").arg(stem).arg(n).arg(suffix);
    return path;
}

void Device::startRecoding()
{
    // Nothing to record from without a frame buffer.
    if (!m_vb)
        return;
    CallGuard guard(this);
    SettingConfig* cfg = SettingConfig::getInstance();
    // A recorder of an earlier start (one that failed, or one still running)
    // goes first, so no file or encoder stays open behind the new one.
    releaseRecorder();
    auto fail = [this, cfg](const char* text) {
        cfg->isRecording = false;
        qCCritical(lcSession) << text;
        emit recordFailed();
    };

    // A session without display records into the file it was given.
    const QString target = m_params.display ? QString() : m_params.recordFileName.trimmed();
    QString folder = target.isEmpty() ? cfg->getRecordPath() : QFileInfo(target).absolutePath();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/QVX";
        cfg->setRecordPath(folder);
    }
    if (!createSavePath(folder)) {
        cfg->isRecording = false;
        qCInfo(lcSession).noquote() << "Create save path failed " + folder;
        emit recordFailed();
        return;
    }
    const QString fileName =
        target.isEmpty() ? recordFilePath(folder, cfg->getRecordFormatIndex(), QDateTime::currentDateTime()) : target;

    // The recording takes its size from the picture: none yet, no recording.
    const QSize size = VideoRecorder::renderedFrameSize(m_vb);
    if (!size.isValid()) {
        fail("Could not start recorder: no picture has been shown yet");
        return;
    }
    m_recorder = new VideoRecorder(fileName, nullptr);
    m_recorder->setFrameSize(size);
    m_recorder->videoBuffer = m_vb;
    m_recorder->audioSocket = m_server ? m_server->getAudioSocket() : nullptr;
    if (m_videoForm)
        m_recorder->renderWidget = m_videoForm->renderWidget();
    qCDebug(lcSession) << "start video record";
    if (!m_recorder->open(nullptr)) {
        fail("Could not open recorder");
        return;
    }
    if (!m_recorder->startRecorder())
        fail("Could not start recorder");
}

void Device::releaseRecorder()
{
    if (!m_recorder)
        return;
    if (m_recorder->isRunning()) {
        // Bounded: a recorder that does not end in time finishes its file
        // and deletes itself once its loop ends.
        if (m_recorder->stopAndClose())
            delete m_recorder;
    } else {
        delete m_recorder;
    }
    m_recorder = nullptr;
    if (m_stream)
        m_stream->setRecorder(nullptr);
}

void Device::stopRecoding()
{
    if (m_recorder) {
        qCDebug(lcSession) << "stopRecoding m_recorder->isRunning():" << m_recorder->isRunning();
        // A recorder whose start failed stays until the next start or the
        // end of the session. One whose loop already ended is closed now:
        // the tool bar clears the recording flag before it calls this, and
        // a loop that sees the flag first ends on its own; its file would
        // lack its trailer (unplayable) until the next start.
        if (m_recorder->isRunning() || m_recorder->isFinished() || SettingConfig::getInstance()->isRecording)
            releaseRecorder();
    }
    if (m_server && m_server->getAudioSocket())
        m_server->getAudioSocket()->clearRecordAudio();
    if (m_vb)
        m_vb->clearRecordFrames();
}
