#include "DeviceManage.h"
#include "SessionLog.h"

#include "KeyMapChoiceStore.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "VideoWindow.h"

#include <QDebug>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTime>
#include <QWheelEvent>

DeviceManage::DeviceManage(QObject* parent) : QObject(parent), m_keybroadManage(KeyMapChoiceStore::create()) {}

DeviceManage::~DeviceManage()
{
    // No session outlives the manager: each ends here (tunnels removed, a
    // recording closed). Whoever listened may be half gone by now, so the
    // manager's own signals stay quiet.
    blockSignals(true);
    disconnectAllDevice();
}

void DeviceManage::destroyDevice(Device* device)
{
    if (!device)
        return;
    // Never under one of the Device's own calls (a handler of a signal it
    // emitted may have called in here): it ends now and is deleted later.
    if (device->isInCall()) {
        device->end();
        device->deleteLater();
        return;
    }
    delete device;
}

bool DeviceManage::connectDevice(const Device::DeviceParams params, QWidget* parent)
{
    if (!params.isWireless && params.serial.trimmed().isEmpty())
        return false;
    SettingConfig* cfg = SettingConfig::getInstance();
    auto held = m_devices.find(params.serial);
    if (held != m_devices.end()) {
        qCDebug(lcSessionVerbose) << "connectDevice" << QTime::currentTime().toString("hh:mm:ss.zzz")
                                  << " connectDevice m_devices.contains " << params.serial;
        Device* device = held->data();
        if (device && !device->isEnded()) {
            if (!cfg->isDeviceReplugged)
                return false;
            // The same phone came back: the same Device starts again.
            device->stopComponents();
            device->reConnect(params);
            return false;
        }
        // A Device that is gone left its entry behind: a new serial.
        m_devices.erase(held);
    }

    // One session at a time. Each deletion reports the disconnect at once,
    // and a handler of it may connect again: the copy keeps the walk safe.
    const QMap<QString, QPointer<Device>> devices = m_devices;
    for (const QPointer<Device>& device : devices) {
        if (device && !device->isEnded())
            destroyDevice(device);
    }
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        if (!it->data() || it->data()->isEnded())
            it = m_devices.erase(it);
        else
            ++it;
    }
    // Someone connected meanwhile (from inside deviceDisconnected): that
    // session stays the only one.
    if (!m_devices.isEmpty())
        return false;

    bool singleWindow = cfg->getSingleWindow();
    Utils* utils = Utils::getInstance();
    if (utils->isInstallTencent() && utils->isTencentLiveWindowOpen())
        singleWindow = true;
    cfg->setSingleWindow(singleWindow);

    auto* device = new Device(params, parent, nullptr);
    device->setKeybroadManage(m_keybroadManage.get());
    connect(device, &Device::deviceDisconnect, this, &DeviceManage::onDeviceDisconnect);
    connect(device, &Device::deviceConnect, this, &DeviceManage::onDeviceConnect);
    connect(device, &Device::updateVideoSize, this, &DeviceManage::onUpdateVideoSize);
    connect(device, &Device::controlStateChange, this, &DeviceManage::onControlStateChange);
    connect(device, &Device::keyBoardChange, this, &DeviceManage::onKeyBoardChange);
    connect(device, &Device::screenDimChange, this, &DeviceManage::screenDimChange);
    connect(device, &Device::onUsbTypeChange, this, &DeviceManage::onUsbTypeChange);
    connect(device, &Device::onGraphicTypeChange, this, &DeviceManage::onGraphicTypeChange);
    connect(device, &Device::onAudioTypeChange, this, &DeviceManage::onAudioTypeChange);
    connect(device, &Device::onAudioEffectChange, this, &DeviceManage::onAudioEffectChange);
    connect(device, &Device::privacyChange, this, &DeviceManage::onPrivacyChange);
    connect(device, &Device::screenExpandingChange, this, &DeviceManage::screenExpandingChange);
    connect(device, &Device::notifyDevicePackageChange, this, &DeviceManage::onPackageChange);
    connect(device, &Device::recordFailed, this, &DeviceManage::onRecordFailed);
    // A Device without display and without a recording target has already
    // ended itself (deferred); it still takes its place until it goes.
    m_devices.insert(params.serial, device);
    return true;
}

Device* DeviceManage::getDevice(QString serial, bool isWireless)
{
    if (serial.isEmpty() && !isWireless)
        return nullptr;
    Device* device = m_devices.value(serial).data();
    return device && !device->isEnded() ? device : nullptr;
}

void DeviceManage::disconnectAllDevice()
{
    const QMap<QString, QPointer<Device>> devices = m_devices;
    for (const QPointer<Device>& device : devices) {
        if (device && !device->isEnded())
            destroyDevice(device);
    }
}

void DeviceManage::updateShaderAll()
{
    const QMap<QString, QPointer<Device>> devices = m_devices;
    for (const QPointer<Device>& device : devices) {
        if (device)
            device->updateShader();
    }
}

void DeviceManage::showFpsWidget(const QString& serial, bool show)
{
    if (m_devices.isEmpty())
        return;
    Device* device = m_devices.value(serial).data();
    if (device && device->getVideoForm())
        device->getVideoForm()->showFpsWidget(show);
}

void DeviceManage::mouseVideoPressEvent(QMouseEvent* event, QString serial, bool isWireless)
{
    if (Device* device = getDevice(serial, isWireless))
        device->mouseVideoPressEvent(event);
}

void DeviceManage::mouseVideoMoveEvent(QMouseEvent* event, QString serial, bool isWireless)
{
    if (Device* device = getDevice(serial, isWireless))
        device->mouseVideoMoveEvent(event);
}

void DeviceManage::mouseVideoReleaseEvent(QMouseEvent* event, QString serial, bool isWireless)
{
    if (Device* device = getDevice(serial, isWireless))
        device->mouseVideoReleaseEvent(event);
}

KeyMapChoiceStore* DeviceManage::keybroadManage() const { return m_keybroadManage.get(); }

void DeviceManage::onDeviceDisconnect(QString serial, bool connectedType)
{
    // Sent from the Device's end: only the entry of that very Device goes,
    // never a newer session held under the same serial.
    auto held = m_devices.find(serial);
    if (held == m_devices.end())
        return;
    if (!connectedType && serial.isEmpty())
        return;
    QObject* from = sender();
    if (held->data() && from && held->data() != from)
        return;
    m_devices.erase(held);
    emit deviceDisconnected(serial);
}

void DeviceManage::onDeviceConnect(QString serial, bool connectedType)
{
    if (connectedType || (!serial.isEmpty() && m_devices.contains(serial)))
        emit deviceConnected(serial);
}

void DeviceManage::onUpdateVideoSize(QString serial, bool isVertical, bool isAnchorMode)
{
    emit updateVideoSize(serial, isVertical, isAnchorMode);
}

// Group control: nothing in the program makes a session the host, so the
// relay never acts.
void DeviceManage::onControlStateChange(Device*, Device::GroupControlState, Device::GroupControlState) {}
void DeviceManage::onKeyBoardChange() { emit keyBoardChange(); }
void DeviceManage::onMouseEvent(const QMouseEvent*, QSize, QSize) {}
void DeviceManage::onWheelEvent(const QWheelEvent*, QSize, QSize) {}
void DeviceManage::onKeyEvent(const QKeyEvent*, QSize, QSize) {}
void DeviceManage::onFocusOutEvent(const QFocusEvent*) {}
