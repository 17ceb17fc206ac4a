#include "DeviceManage.h"

#include "KeyMapChoiceStore.h"

// The device manager's outline: the interface the main window is written
// against.

DeviceManage::DeviceManage(QObject* parent) : QObject(parent), m_keybroadManage(KeyMapChoiceStore::create()) {}

DeviceManage::~DeviceManage() = default;

bool DeviceManage::connectDevice(const Device::DeviceParams, QWidget*) { return false; }
Device* DeviceManage::getDevice(QString serial, bool isWireless)
{
    if (serial.isEmpty() && !isWireless)
        return nullptr;
    return m_devices.value(serial).data();
}
void DeviceManage::disconnectAllDevice() {}
void DeviceManage::updateShaderAll() {}
void DeviceManage::showFpsWidget(const QString&, bool) {}
void DeviceManage::mouseVideoPressEvent(QMouseEvent*, QString, bool) {}
void DeviceManage::mouseVideoMoveEvent(QMouseEvent*, QString, bool) {}
void DeviceManage::mouseVideoReleaseEvent(QMouseEvent*, QString, bool) {}
KeyMapChoiceStore* DeviceManage::keybroadManage() const { return m_keybroadManage.get(); }
void DeviceManage::onDeviceDisconnect(QString, bool) {}
void DeviceManage::onDeviceConnect(QString, bool) {}
void DeviceManage::onUpdateVideoSize(QString serial, bool isVertical, bool isAnchorMode)
{
    emit updateVideoSize(serial, isVertical, isAnchorMode);
}
void DeviceManage::onControlStateChange(Device*, Device::GroupControlState, Device::GroupControlState) {}
void DeviceManage::onKeyBoardChange() { emit keyBoardChange(); }
void DeviceManage::onMouseEvent(const QMouseEvent*, QSize, QSize) {}
void DeviceManage::onWheelEvent(const QWheelEvent*, QSize, QSize) {}
void DeviceManage::onKeyEvent(const QKeyEvent*, QSize, QSize) {}
void DeviceManage::onFocusOutEvent(const QFocusEvent*) {}
