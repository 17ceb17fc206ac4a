#pragma once
// The program's main window: a frameless 960 x 540 window with a title bar
// (logo, USB badge, window buttons), a middle frame (welcome picture,
// notices and the two connect buttons while no phone is connected; the
// video window's parent in single-window mode) and a bottom bar of session
// controls. It starts the device bridge, finds a USB phone (or listens for a
// wireless one behind the QR code of its help panel), hands the session to
// its DeviceManage, drives it from its buttons, follows its reports and lays
// itself out for portrait, landscape and live-broadcast video.
//
// It keeps no Device pointer: every action looks the session up with
// currentDevice() and is skipped without one.
//
// Thread: GUI only. Ownership: made once by main with no parent and shown;
// deleted on close (or by main at exit). Owns its form, the bridge process
// and the device manager (both by value), the help panel, the tool tip, the
// USB watch, the settings dialog and the image-enhancement dialog (both
// without a parent); the shared notice dialog has no parent and lives as
// long as the process. Units: pixels, ms.

#include "DeviceManage.h"
#include "MainWindowLayout.h"
#include "MainWindowRules.h"
#include "QdbProcess.h"
#include "SettingType.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace Ui {
class SolvaneDialog;
}
class ConnectPanel;
class Device;
class QToolButton;
class ShaderSettingDialog;
class SolvaneSettingDialog;
class UsbHotplugWatcher;
class KeyPopupWindow;
class VerticalSettingPanel;
class VAlarmDialog;
class VCToolTip;

class SolvaneDialog : public QWidget
{
    Q_OBJECT
public:
    enum UsbConnectState {
        USB_DETECTING = 0,
        USB_CLEANING = 1,
        USB_WAITING = 2,
        USB_BUILDING = 3,
    };
    using WindowType = MainWindowLayout::WindowType;
    static constexpr WindowType WINDOW_VERTICAL = MainWindowLayout::WINDOW_VERTICAL;
    static constexpr WindowType WINDOW_HORIZONTAL = MainWindowLayout::WINDOW_HORIZONTAL;
    static constexpr WindowType WINDOW_ANCHOR = MainWindowLayout::WINDOW_ANCHOR;

    explicit SolvaneDialog(QWidget* parent = nullptr);
    ~SolvaneDialog() override;

    // ---- connection flow
    // Hands one session's parameters to the device manager (the serial of
    // the listed phone, or none for a wireless session).
    void connectDevice(bool isWireless);
    // Lists the bridge's phones ("devices") now, or after the running command.
    void execAdbCmd();
    // Starts the bridge's server unless a bridge command runs.
    void startAdbServer();
    Device* currentDevice();
    void stopPollTimer();
    void showConnectPanel();
    void showConnectedLayout();
    void showDisconnectedLayout();
    // Ends every session before the program leaves (closing the window,
    // a restart): the phone hears of it, a recording gets its trailer, and a
    // wireless session is not listened for again.
    void endAllSessions();
    DeviceManage* deviceManage() { return &m_deviceManage; }
    // The window's settings dialog and its image-enhancement dialog (which
    // no control opens).
    SolvaneSettingDialog* settingDialog() const { return m_settingDialog; }
    ShaderSettingDialog* shaderDialog() const { return m_shaderDialog; }
    // The side panel once moreSetting was first pressed, else null.
    VerticalSettingPanel* verticalPanel() const { return m_verticalPanel; }
    bool isVerticalPanelShown() const { return m_isVerticalPanelShown; }

    // ---- layouts
    void resizeWindow(WindowType type);
    void resizeDefaultWindow();
    void updateWindowLayout(bool isVertical);
    void moveCenter();
    void updateUsbTypeImage();
    void placeWindow(int cx, int cy, QSize screenSize, bool isVertical, bool isAnchorMode);

    // ---- controls
    void onFocusChanged();
    void sendCollectData(const QString& key, int value);
    void startRecordBlink();
    void stopRecordBlink();
    void showVerticalSettingPanel();
    void onVerticalPanelHide();
    void onKeyPopupHide();

    // The PC's first screen as the layouts see it. Tests replace the source
    // to lay the window out for other screens; empty restores Utils'.
    using ScreenSizeSource = std::function<QSize()>;
    static void setScreenSizeSource(ScreenSizeSource source);
    static QSize screenSize();

    // State, read by tests and the program's exit.
    UsbConnectState usbState() const { return m_usbState; }
    bool isDeviceDisconnected() const { return m_deviceDisconnected; }
    bool isConnecting() const { return m_isConnecting; }
    bool isWirelessChosen() const { return m_isWireless; }
    QString serial() const { return m_serial; }
    bool isPolling() const { return m_pollTimerId != 0; }
    ConnectPanel* connectPanel() const { return m_connectPanel; }
    bool isAodOpen() const { return m_isAodOpen; }
    bool isVerticalLayout() const { return m_isVertical; }
    // The stage texts of the USB flow, translated.
    static QString usbStateText(UsbConnectState state);

signals:
    void deviceDisconnect();

public slots:
    void onAdbProcessResult(QdbProcess::ADB_EXEC_RESULT processResult);
    void onDeviceConnected(QString serial);
    void onDeviceDisconnected(QString serial);
    void onDpiChanged();
    // The USB watch: the maker's phone plugged in (arrival) or removed.
    void onUsbDeviceChanged(bool arrival, const QString& vendorId, const QString& productId, const QString& serial);

    // Reactions to the session's and the settings dialog's reports.
    void onUpdateVideoSize(QString serial, bool isVertical, bool isAnchorMode);
    void onScreenDimChange();
    void onDeviceSettingChange();
    void onPackageChange();
    void onScreenExpandingChange();
    void onRecordFailed();
    void onMouseSensitivityChange(int value);
    // A change the settings dialog stored: the messages for the phone and
    // the changes of the windows (SettingAnnouncement).
    void onSettingOptionChange(SettingType type);
    void onKeyboardAlphaChange(int value);

private slots:
    void on_wirelessConnectButton_clicked();
    void on_wiredConnectButton_clicked();
    void on_closeAction_clicked();
    void on_smallAction_clicked();
    void on_resetAction_clicked();
    void on_aodButton_clicked();
    void on_recentButton_clicked();
    void on_homeButton_clicked();
    void on_backButton_clicked();
    void on_keyboardButton_clicked();
    void on_settingButton_clicked();
    void on_sizeAction_clicked();
    void on_screenShot_clicked();
    void on_recodingVideo_clicked();
    void on_moreSetting_clicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initWindow();
    void initSignals();
    void initShortcuts();
    void registerControllSingles();
    void registerDevice();
    void mousePressDragEvent(QMouseEvent* event);
    void setUsbState(UsbConnectState state);
    void refreshAodButton(bool screenOn);
    void showHoverTip();
    void keepPictureOnTop();
    void applyLayout(const MainWindowLayout::Result& layout);
    // The bridge cannot run: tell the user which file and stop the spinner.
    void showBridgeNotice();
    // The one notice dialog the restart, time-out, record-size and
    // record-failure notices share (one button, no parent).
    VAlarmDialog* alarmDialog();

    Ui::SolvaneDialog* ui;
    QdbProcess m_adbProcess;
    DeviceManage m_deviceManage;
    bool m_isWireless = true;
    QString m_serial;
    bool m_isCmdPending = false;
    int m_pollTimerId = 0;
    int m_noticeTimerId = 0;
    int m_blinkTimerId = 0;
    bool m_isBlinkOn = false;
    int m_startTimerId = 0;
    int m_tipTimerId = 0;
    ConnectPanel* m_connectPanel = nullptr;
    VCToolTip* m_toolTip = nullptr;
    QToolButton* m_tipButton = nullptr; // the button the tip was last asked for
    QString m_tipText;
    VAlarmDialog* m_alarmDialog = nullptr;
    // The key-map list popup: made on first use, without a parent (it is a
    // window of its own), reused for every later open.
    KeyPopupWindow* m_keyPopup = nullptr;
    SolvaneSettingDialog* m_settingDialog = nullptr;
    ShaderSettingDialog* m_shaderDialog = nullptr;
    VerticalSettingPanel* m_verticalPanel = nullptr; // made at the first press of moreSetting
    UsbHotplugWatcher* m_usbWatcher = nullptr;
    bool m_deviceDisconnected = true;
    bool m_isConnecting = false;
    UsbConnectState m_usbState = USB_DETECTING;
    QStringList m_usbIds;
    bool m_isVertical = false;
    bool m_isShowKeyboard = false;
    bool m_isVerticalPanelShown = false;
    bool m_isAodOpen = false;
    QPoint m_dragOffset;
    bool m_isDragging = false;
    MainWindowRules::IconClickGesture m_iconClicks;
    qint64 m_lastRecordTime = 0;
    // The bridge could not be started: the next USB press tries again.
    bool m_bridgeUnavailable = false;
    // The program is leaving: an ended session is not replaced.
    bool m_isLeaving = false;
};
