#pragma once
// The tool bar of full screen: a 48 px strip across the screen that the
// video window shows at the screen's bottom while the cursor touches its top
// or bottom edge. It gives in full screen the main window's commands: the
// phone's back, home and recent-apps keys, the key-map list, its own
// settings dialog, screen-off casting, leaving full screen, recording and the
// recordings folder, and follows the state its session reports.
//
// On X11 the bar is a frameless stay-on-top tool window kept above the
// full-screen video window (its transient parent), not a tool-tip window: a
// tool-tip window is override-redirect, never gets keyboard focus from the
// window manager and lets modal children end up beneath it.
//
// Thread: GUI. Ownership: a top-level without parent, made by the video
// window at its first full-screen auto-show and kept; owns its form, hover
// tip and settings dialog (which deletes itself when the user closes it);
// holds a guarded pointer to its session.

#include "ChangeThrottle.h"
#include "SettingType.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class Device;
class SolvaneSettingDialog;
class Ui_videotoolbar;
class VCToolTip;

class videotoolbar : public QWidget
{
    Q_OBJECT
public:
    // Half a second between the blink phases of the record button and
    // between two looks at what the cursor hovers.
    static constexpr int kBlinkMs = 500;
    static constexpr int kHoverMs = 500;
    // The same start throttle as the main window's record button.
    static constexpr qint64 kRecordStartGapMs = 1000;

    explicit videotoolbar(QWidget* parent = nullptr);
    ~videotoolbar() override;

    // Binds the bar to a session; the last session's reactions are dropped
    // first, so a session handed over twice reacts once. Null does nothing.
    // keyContainer is not used.
    void setDevice(Device* device, QWidget* keyContainer);
    Device* device() const { return m_device.data(); }
    // The screen-off button and the record blink from the shared state.
    void refreshState();
    // Spans the first screen's width at its bottom or top.
    void layoutToolBar(bool bottom);
    void hideSettingDialog();
    SolvaneSettingDialog* settingDialog() const;
    // {"gameCollectData": {key: value}} as indented JSON to the phone.
    void sendGameCollectData(QString key, int value);
    void onSettingOptionChange(SettingType type);
    bool isAodOpen() const { return m_isAodOpen; }
    bool isBlinking() const { return m_blinkTimerId != 0; }
    VCToolTip* toolTip() const { return m_toolTip; }

public slots:
    void on_aodButton_clicked();
    void on_scaleScreenButton_clicked();
    void on_settingButton_clicked();
    void on_keyboardButton_clicked();
    void on_backButton_clicked();
    void on_homeButton_clicked();
    void on_recentButton_clicked();
    void on_recordingVideo_clicked();
    void on_screenShot_clicked();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void initButtons();
    void showScreenDimState(bool screenOff);
    void startRecordBlink();
    void stopRecordBlink();
    void updateHoverTip();

    Ui_videotoolbar* ui = nullptr;
    QPointer<Device> m_device;
    QPointer<SolvaneSettingDialog> m_settingDialog;
    bool m_isAodOpen = false;
    int m_blinkTimerId = 0;
    bool m_blinkOn = false;
    VCToolTip* m_toolTip = nullptr;
    int m_hoverTimerId = 0;
    // The reactions to the bound session, dropped on the next setDevice.
    QList<QMetaObject::Connection> m_deviceConnections;
    ChangeThrottle m_recordStart{kRecordStartGapMs};
    // What the hover tip shows now, so a steady hover does not restart it.
    QString m_tipText;
};
