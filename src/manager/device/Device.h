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

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>

struct AVFrame;
class Controller;
class FileControll;
class KeyMapChoiceStore;
class KeyMapOverlay;
class NewVersion;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class Server;
class VideoBuffer;
class VideoDecoder;
class VideoRecorder;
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

    // How long a USB session whose stream stopped waits for a replug while
    // "auto_connect" is on.
    static constexpr int kStreamStopWaitMs = 5000;
    // Period of the live-broadcast check.
    static constexpr int kHookCheckMs = 5000;
    // Frames handed off between two bit-rate checks.
    static constexpr int kBitRateCheckFrames = 50;

    Device(Device::DeviceParams params, QWidget* parentWidget, QObject* parent = nullptr);
    ~Device() override;

    // Ends the session now, as the destructor does (recording closed, parts
    // stopped, state reset, deviceDisconnect emitted), leaving only the
    // object to be deleted; the destructor then does nothing more. For the
    // manager, when the Device is inside one of its own calls and must not
    // be deleted at once.
    void end();
    bool isEnded() const { return m_ended; }
    // True while one of the Device's own handlers runs (it may be on the
    // stack under a signal it emitted); then it must be deleted later.
    bool isInCall() const { return m_callDepth > 0; }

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
    // GUI thread. sendPCInfoText runs its probes (which take seconds) on the
    // thread pool itself and sends the report when it is built, unless the
    // session ended meanwhile.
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
    // The recording file for a folder and "RecordFormatIndex": "%1/%2_%3.%4"
    // (folder, application name, start time "yyyy-MM-dd-hh-mm-ss", "mkv" for
    // 1, "avi" for 2, else "mp4"); while that name is taken in the folder,
    // "_2", "_3", ... go before the suffix, so no recording is overwritten.
    static QString recordFilePath(const QString& folder, int formatIndex, const QDateTime& start);

    // Test seams: applied to every component the Device makes, before it
    // starts it (short time-outs, a slow decoder, a fast watchdog), and the
    // stream-stop wait (kStreamStopWaitMs unless set).
    struct TestHooks {
        std::function<void(Server*)> server;
        std::function<void(Controller*)> controller;
        std::function<void(VideoDecoder*)> decoder;
        int streamStopWaitMs = kStreamStopWaitMs;
    };
    static void setTestHooks(const TestHooks& hooks);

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
    // Made at construction and again at each restart.
    void makeComponents();
    void initSignals();
    // A restart's components of the previous start: unhooked, then deleted.
    void retireComponents();
    void startServer();
    void onServerStartResult(bool success);
    void onConnectToResult(bool success, QString deviceName, QSize size);
    void onConnectFailed();
    void onServerStop();
    void onStreamStop();
    void onStreamStopWaitOver();
    void onHeartBeatBreak();
    void onNewFrame();
    void onChangePhoneBitrate();
    void onFileHandlerResult(int result, bool isApk, const QString& errorText);
    void onScreenExpandingChange();
    void onAudioEffectReport();
    void onForceUpdateNewVersion(QString text);
    void onHookAnswer(int answer);
    // Stops (bounded) and deletes the recorder, running or not.
    void releaseRecorder();
    void stopHookCheck();
    void requestEnd();
    // A notice shown from the event loop, outside every call of this object.
    static void postNotice(const QString& text);

    // Counts the Device's own handlers on the stack (see isInCall).
    struct CallGuard {
        explicit CallGuard(Device* device) : d(device) { ++d->m_callDepth; }
        ~CallGuard() { --d->m_callDepth; }
        Device* d;
    };

    DeviceParams m_params;
    QWidget* m_parentWidget = nullptr;
    QPointer<KeyMapOverlay> m_keyContainer;
    QPointer<Server> m_server;
    QPointer<VideoDecoder> m_decoder;
    QPointer<Controller> m_controller;
    QPointer<FileControll> m_fileControll;
    QPointer<VideoStream> m_stream;
    VideoBuffer* m_vb = nullptr;
    VideoRecorder* m_recorder = nullptr;
    QPointer<VideoWindow> m_videoForm;
    QElapsedTimer m_startTimeCounter;
    GroupControlState m_controlState = GCS_FREE;
    PackageInfo m_packageInfo;
    KeyMapChoiceStore* m_keybroadManage = nullptr;
    QPointer<NewVersion> m_versionNotice;
    // 0 never started, the timer's id while it runs, -1 stopped.
    int m_hookCheckTimer = 0;
    // The live-broadcast question is asked at most once per session.
    bool m_hookQuestionAsked = false;
    int m_bitRateStep = 40;
    int m_frameCount = 0;

    // Connections to objects that outlive a restart are made once.
    bool m_selfSignalsMade = false;
    bool m_windowSignalsMade = false;
    bool m_fileSignalsMade = false;
    bool m_bitRateSignalMade = false;
    int m_callDepth = 0;
    bool m_ended = false;
    // stopComponents ran and no restart made new parts yet.
    bool m_stopped = false;
    // A session without display starts its recording with its first frame.
    bool m_recordOnFirstFrame = false;
};
