#pragma once
// The one entry point through which the main window opens, finds, forwards to
// and closes sessions: it keeps the Devices by serial (the empty serial for a
// wireless session without one), keeps one session at a time, restarts a
// session in place when the same phone comes back after a replug, relays the
// Devices' state signals, and owns the key-map choice store every Device uses.
//
// Thread: GUI only. Ownership: owns its Devices (they have no Qt parent) and
// deletes every live one when it is destroyed; a Device may also end itself
// with a deferred delete, and leaves the table from its destructor. A Device
// that is inside one of its own calls when the manager deletes it (a handler
// of its signal called in here) is ended at once and deleted later.

#include "Device.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class KeyMapChoiceStore;

class DeviceManage : public QObject
{
    Q_OBJECT
public:
    explicit DeviceManage(QObject* parent = nullptr);
    ~DeviceManage() override;

    bool connectDevice(const Device::DeviceParams params, QWidget* parent);
    Device* getDevice(QString serial, bool isWireless);
    void disconnectAllDevice();
    void updateShaderAll();
    void showFpsWidget(const QString& serial, bool show);
    void mouseVideoPressEvent(QMouseEvent* event, QString serial, bool isWireless);
    void mouseVideoMoveEvent(QMouseEvent* event, QString serial, bool isWireless);
    void mouseVideoReleaseEvent(QMouseEvent* event, QString serial, bool isWireless);
    KeyMapChoiceStore* keybroadManage() const;

signals:
    void deviceConnected(QString deviceSeril);
    void deviceDisconnected(QString deviceSeril);
    void updateVideoSize(QString deviceSeril, bool isVertical, bool isAnchorMode);
    void keyBoardChange();
    void screenDimChange();
    void onUsbTypeChange();
    void screenExpandingChange();
    void onGraphicTypeChange();
    void onAudioTypeChange();
    void onAudioEffectChange();
    void onPrivacyChange();
    void onPackageChange();
    void onRecordFailed();

protected slots:
    void onDeviceDisconnect(QString serial, bool connectedType);
    void onDeviceConnect(QString serial, bool connectedType);
    void onUpdateVideoSize(QString serial, bool isVertical, bool isAnchorMode);
    void onControlStateChange(Device* device, Device::GroupControlState oldState, Device::GroupControlState newState);
    void onKeyBoardChange();
    void onMouseEvent(const QMouseEvent* from, QSize frameSize, QSize showSize);
    void onWheelEvent(const QWheelEvent* from, QSize frameSize, QSize showSize);
    void onKeyEvent(const QKeyEvent* from, QSize frameSize, QSize showSize);
    void onFocusOutEvent(const QFocusEvent* event);

private:
    // Deletes a live Device, or ends it now and deletes it later when it is
    // inside one of its own calls.
    void destroyDevice(Device* device);

    QMap<QString, QPointer<Device>> m_devices;
    std::unique_ptr<KeyMapChoiceStore> m_keybroadManage;
};
