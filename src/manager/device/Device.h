#pragma once
// One mirroring session with one phone: it makes the session's parts (the
// start of the phone side, the video stream, and with display on the frame
// buffer, decoder, file control, controller, video window and key-map
// overlay), starts the phone side one event-loop turn after it is made,
// starts the stream and the control channel when the connections stand, and
// ends itself with a deferred delete when the phone side fails or ends, the
// stream stops (unless the phone was plugged in again), the heartbeat breaks
// or its video window goes away. It is also the hub through which the windows
// and the key-map code talk to the session: their signals here reach the
// Controller; its state signals reach the device manager and the tool bar.
//
// Thread: GUI only (its handlers, timers and components' signals as received
// here). Ownership: owned by DeviceManage (no Qt parent); owns its components
// (children) and its frame buffer; the video window and the key-map choice
// store are not owned. Units: sizes in frame pixels, times in ms.

#include "DeviceControllMessage.h"
#include "DeviceScreenSize.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

struct AVFrame;
class Controller;
class FileControll;
class KeyMapChoiceStore;
class KeyMapOverlay;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class Server;
class VideoBuffer;
class VideoDecoder;
class VideoStream;
class VideoWindow;

class Device : public QObject
{
    Q_OBJECT
public:
    // The parameters of one session, passed by value.
    struct DeviceParams {
        QString recordFileName = "";
        QString serial = "";
        quint16 localPort = 27183;
        quint16 maxSize = 720;
        quint32 bitRate = 8000000;
        quint32 maxFpsCap = 144; // stored, not read
        bool closeScreen = false;
        bool useReverse = true;
        bool display = true;
        QString gameScript = "";
        bool renderExpiredFrames = false;
        qint32 lockVideoOrientation = -1;
        quint32 stayAwake = 0;
        bool isWireless = false;
        bool useH264 = true;
        quint32 maxFps = 60;
        bool pushServerJar = false;
    };

    // 0 free, 1 host, 2 client.
    enum GroupControlState {
        GCS_FREE = 0,
        GCS_HOST = 1,
        GCS_CLIENT = 2,
    };
    Q_ENUM(GroupControlState)

    // The phone's foreground app as last reported.
    struct PackageInfo {
        QString packageName;
        bool isGame = false;
        bool isKeyguard = false;
    };

    Device(Device::DeviceParams params, QWidget* parentWidget, QObject* parent = nullptr);
    ~Device() override;

    // Life cycle.
    void setKeybroadManage(KeyMapChoiceStore* store);
    KeyMapChoiceStore* getKeybroadManage() const;
    void updateScript(QString script);
    void stopComponents();
    void reConnect(Device::DeviceParams params);
    const DeviceParams& params() const;
    QString getSerial() const;

    // Small operations for the windows.
    GroupControlState getControlState() const;
    VideoWindow* getVideoForm() const;
    KeyMapOverlay* getKeyContainer() const;
    Controller* getController() const;
    QSize frameSize() const;
    void updateShader();
    void setKeyWidgetTransparency(int percent);
    void setMouseSensitivity(int value);
    void mouseVideoMoveEvent(QMouseEvent* event);
    void mouseVideoPressEvent(QMouseEvent* event);
    void mouseVideoReleaseEvent(QMouseEvent* event);
    void switchAnchorWindow();
    void emitUpdateVideoSize(bool isVertical, bool isAnchorMode);
    void updateVideoFormPosition();
    void updateShowSize();
    void releaseVideoForm();
    void mainWindowVisibleChange(bool visible);
    void restartApplication(bool);

    // Setting values and reports to the phone; nothing without a Controller.
    void sendSettingValue(const QString& key, const QString& value);
    void sendSettingValues(const QMap<QString, QString>& values);
    void sendMirrorCloseControl();
    void sendViewScaleText(const QString& text);
    void sendBuryPointText(const QString& text);
    void sendPCInfoText();
    void sendPCVersionNumText();

    // Key maps.
    void loadKeyMap(QString packageName, QString keyMapName, bool editMode, Device* device, bool showTip,
                    bool hideCursor);
    void resetKeyMap();
    bool isCurrentCustomKeymap() const;
    Device::PackageInfo getPackageInfo() const;

    // Recording.
    void startRecoding();
    void stopRecoding();
    bool createSavePath(QString path);

signals:
    void deviceConnect(QString serial, bool connectedType);
    void deviceDisconnect(QString serial, bool connectedType);
    void switchFullScreen();
    void postGoBack();
    void postGoHome();
    void postAppSwitch();
    void setScreenPowerMode(DeviceControllMessage::ScreenPowerMode mode);
    void postBackOrScreenOn();
    void pushFileRequest(QString file, QString devicePath);
    void installApkRequest(QString apkFile);
    void mouseEvent(const QMouseEvent* from, QSize frameSize, QSize showSize);
    void wheelEvent(const QWheelEvent* from, QSize frameSize, QSize showSize);
    void keyEvent(const QKeyEvent* from, QSize frameSize, QSize showSize);
    void focusOutEvent(const QFocusEvent* event);
    void setControlState(Device* device, Device::GroupControlState state);
    void grabCursor(bool grab);
    void controlStateChange(Device* device, Device::GroupControlState oldState, Device::GroupControlState newState);
    void updateVideoSize(QString deviceSeril, bool isVertical, bool isAnchorMode);
    void notifyDevicePackageChange();
    void postInputText(QString text);
    void screenDimChange();
    void onUsbTypeChange();
    void onGraphicTypeChange();
    void onAudioTypeChange();
    void privacyChange();
    void screenExpandingChange();
    void onAudioEffectChange();
    void changePhoneBitrate();
    void recordFailed();
    // Declared for completeness; nothing emits them.
    void keyBoardChange();
    void screenStateChange();

public slots:
    void onSetControlState(Device* device, Device::GroupControlState state);
    void onGrabCursor(bool grab);
    void onDevicePackageChange(QString packageName, QString activityName, bool isGame, bool isKeyguard);
    void onFocusInputTextChange(bool inputFocus);
    void onReceiveDeviceWidthAndHeight(int width, int height);
    void onUltraWideAngleChange();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    DeviceParams m_params;
    QWidget* m_parentWidget = nullptr;
    QPointer<KeyMapOverlay> m_keyContainer;
    QPointer<Server> m_server;
    QPointer<VideoDecoder> m_decoder;
    QPointer<Controller> m_controller;
    QPointer<FileControll> m_fileControll;
    QPointer<VideoStream> m_stream;
    VideoBuffer* m_vb = nullptr;
    QPointer<VideoWindow> m_videoForm;
    QElapsedTimer m_startTimeCounter;
    GroupControlState m_controlState = GCS_FREE;
    PackageInfo m_packageInfo;
    KeyMapChoiceStore* m_keybroadManage = nullptr;
    int m_hookCheckTimer = 0;
    int m_bitRateStep = 40;
    int m_frameCount = 0;
};
