#include "Device.h"

#include "Controller.h"
#include "KeyMapOverlay.h"
#include "VideoWindow.h"

#include <QCoreApplication>

// The session object's outline: the interface the windows are written
// against. Every operation is still inert here.

Device::Device(Device::DeviceParams params, QWidget* parentWidget, QObject* parent)
    : QObject(parent), m_params(std::move(params)), m_parentWidget(parentWidget)
{
}

Device::~Device()
{
    emit deviceDisconnect(m_params.serial, m_params.isWireless);
}

void Device::setKeybroadManage(KeyMapChoiceStore* store) { m_keybroadManage = store; }
KeyMapChoiceStore* Device::getKeybroadManage() const { return m_keybroadManage; }
void Device::updateScript(QString) {}
void Device::stopComponents() {}
void Device::reConnect(Device::DeviceParams params) { m_params = std::move(params); }
const Device::DeviceParams& Device::params() const { return m_params; }
QString Device::getSerial() const { return m_params.serial; }
Device::GroupControlState Device::getControlState() const { return m_controlState; }
VideoWindow* Device::getVideoForm() const { return m_videoForm; }
KeyMapOverlay* Device::getKeyContainer() const { return m_keyContainer; }
Controller* Device::getController() const { return m_controller; }
QSize Device::frameSize() const { return m_videoForm ? m_videoForm->frameSize() : QSize(); }
void Device::updateShader() {}
void Device::setKeyWidgetTransparency(int) {}
void Device::setMouseSensitivity(int) {}
void Device::mouseVideoMoveEvent(QMouseEvent*) {}
void Device::mouseVideoPressEvent(QMouseEvent*) {}
void Device::mouseVideoReleaseEvent(QMouseEvent*) {}
void Device::switchAnchorWindow() {}
void Device::emitUpdateVideoSize(bool isVertical, bool isAnchorMode)
{
    emit updateVideoSize(m_params.serial, isVertical, isAnchorMode);
}
void Device::updateVideoFormPosition() {}
void Device::updateShowSize() {}
void Device::releaseVideoForm() {}
void Device::mainWindowVisibleChange(bool) {}
void Device::restartApplication(bool) {}
void Device::sendSettingValue(const QString&, const QString&) {}
void Device::sendSettingValues(const QMap<QString, QString>&) {}
void Device::sendMirrorCloseControl() {}
void Device::sendViewScaleText(const QString&) {}
void Device::sendBuryPointText(const QString&) {}
void Device::sendPCInfoText() {}
void Device::sendPCVersionNumText() {}
void Device::loadKeyMap(QString, QString, bool, Device*, bool, bool) {}
void Device::resetKeyMap() {}
bool Device::isCurrentCustomKeymap() const { return false; }
Device::PackageInfo Device::getPackageInfo() const { return m_packageInfo; }
void Device::startRecoding() {}
void Device::stopRecoding() {}
bool Device::createSavePath(QString) { return false; }
void Device::onSetControlState(Device*, Device::GroupControlState) {}
void Device::onGrabCursor(bool) {}
void Device::onDevicePackageChange(QString, QString, bool, bool) {}
void Device::onFocusInputTextChange(bool) {}
void Device::onReceiveDeviceWidthAndHeight(int width, int height)
{
    gDeviceWidth = width;
    gDeviceHeight = height;
}
void Device::onUltraWideAngleChange() {}
void Device::timerEvent(QTimerEvent*) {}
