#pragma once
// What an announcement of the settings dialog does: the setting messages
// and usage texts that go to the phone, the changes of the video window, a
// restart for a new window mode, and the PC-information report that follows
// every change but the window mode. Both owners of a settings dialog, the
// main window and the full-screen tool bar, handle its announcements through
// here; they differ only where `Owner` says:
//
//   type                  main window                         tool bar
//   ST_ULTRA_WIDE_ANGLE   view scale, sizes, key map again    view scale, sizes
//   ST_SINGLE_WINDOW      restart with a phone, else let go   restart
//                         of the video window
//   ST_WIRELESS_HIGH_FPS  {"pc_rate", "support_high_fps"}     {"support_high_fps"}
//
// steps() is pure apart from reading SettingConfig (and the PC's refresh
// rate for the main window's high-frame-rate object), so a table test can
// check it; run() carries the steps out on a session.
//
// An owner's handler is one call:
//   SettingAnnouncement::announce(type, {Owner::ToolBar, true}, m_device.data(),
//       {[this](const QString& k, int v) { sendGameCollectData(k, v); }, {}});
// With the default badge hook the frame-rate badge of the device's own video
// window is switched.
//
// Thread: GUI (the values are read when the handler runs, right after the
// dialog stored them). Ownership: nothing is kept between calls.

#include "SettingType.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class Device;

class SettingAnnouncement
{
public:
    enum class Owner { MainWindow, ToolBar };

    enum class Action {
        SettingValue,     // `values`, one pair: Device::sendSettingValue
        SettingValues,    // `values`, all pairs in one object: Device::sendSettingValues
        ViewScaleText,    // `text`: Device::sendViewScaleText
        UsageText,        // {"gameCollectData": {`text`: `number`}}: the owner's usage function
        ShowFpsBadge,     // `on`: the owner's badge switch
        UpdateShowSize,   // Device::updateShowSize
        ReloadKeyMap,     // Device::onUltraWideAngleChange
        RepaintRender,    // the video window draws the picture again at once
        Restart,          // Device::restartApplication
        ReleaseVideoForm, // Device::releaseVideoForm
        PcInfoReport,     // Device::sendPCInfoText
    };

    struct Step {
        Action action = Action::SettingValue;
        QMap<QString, QString> values;
        QString text;
        int number = 0;
        bool on = false;
    };

    struct Context {
        Owner owner = Owner::MainWindow;
        // A phone is connected as the owner sees it (the main window's state;
        // the tool bar only exists with one).
        bool phoneConnected = false;
    };

    struct OwnerHooks {
        // Sends the usage text {"gameCollectData": {key: value}}; required.
        std::function<void(const QString& key, int value)> sendUsage;
        // Shows or hides the frame-rate badge; empty: the device's video window.
        std::function<void(bool show)> showFpsBadge;
    };

    // The steps of one announcement, in order, with the values as stored now.
    static QList<Step> steps(SettingType type, const Context& context);
    // Carries the steps out; nothing at all without a device (the value
    // stays stored and reaches the phone with the next session's reports).
    static void run(const QList<Step>& steps, Device* device, const OwnerHooks& hooks);
    static void announce(SettingType type, const Context& context, Device* device, const OwnerHooks& hooks);

    // "1" or "0".
    static QString flagText(bool on);
};
