/*
 * Turns a changed setting into messages and window actions in two phases: steps() reads the stored
 * configuration and lists what has to happen, and run() walks that list in order against the
 * device and the owner's hooks. announce() joins the two. The values are copied into the steps, so
 * run() does not look at SettingConfig again, and the new setting must be stored before steps() is
 * called.
 */
#include "SettingAnnouncement.h"

#include "Device.h"
#include "SettingConfig.h"
#include "UiLog.h"
#include "VideoWindow.h"
#include "WindowDeviceInfo.h"

#include <QDebug>

namespace {

using Step = SettingAnnouncement::Step;
using Action = SettingAnnouncement::Action;

Step value(const QString& key, const QString& v)
{
    Step s;
    s.action = Action::SettingValue;
    s.values.insert(key, v);
    return s;
}

Step action(Action a)
{
    Step s;
    s.action = a;
    return s;
}

QString number(int n)
{
    return QStringLiteral("%1").arg(n);
}

} // namespace

QString SettingAnnouncement::flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QList<SettingAnnouncement::Step> SettingAnnouncement::steps(SettingType type, const Context& context)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    const bool mainWindow = context.owner == Owner::MainWindow;
    QList<Step> out;
    switch (type) {
    case ST_AUDIO_SOURCE:
        out << value(QStringLiteral("set_sound_control"), number(cfg->getAudioSource()));
        break;
    case ST_DISPLAY_QUALITY:
        out << value(QStringLiteral("frame_bit_control"), number(cfg->getDisplayQuality()));
        break;
    case ST_FPS_LIMIT:
        out << value(QStringLiteral("frame_rate_control"), flagText(cfg->isFpsControl));
        break;
    case ST_FPS_DISPLAY: {
        Step s = action(Action::ShowFpsBadge);
        // Index 2 alone switches the badge on; any other index still produces a step, one that
        // hides it, so leaving 2 takes the badge away.
        s.on = cfg->getFrameRateIndex() == 2;
        out << s;
        break;
    }
    case ST_ULTRA_WIDE_ANGLE: {
        Step s = action(Action::ViewScaleText);
        s.text = flagText(cfg->isScreenExpanding);
        out << s << action(Action::UpdateShowSize);
        // The tool bar's dialog lives in full screen, where the key map is
        // shown as it is; the main window loads the map of the new view.
        if (mainWindow)
            out << action(Action::ReloadKeyMap);
        break;
    }
    case ST_HUNTING_MODE: {
        Step s = action(Action::UsageText);
        s.text = QStringLiteral("pc_hunt_mode");
        s.number = cfg->isHuntingMode ? 1 : 0;
        out << s << action(Action::RepaintRender);
        break;
    }
    case ST_SINGLE_WINDOW:
        // The new window mode takes a restart; no report goes out first.
        if (!mainWindow || context.phoneConnected)
            out << action(Action::Restart);
        else
            out << action(Action::ReleaseVideoForm);
        // Returning instead of breaking skips the report that ends every other list.
        return out;
    case ST_AUDIO_EFFECT: {
        const int effect = cfg->getAudioEffect();
        // Effects 3 to 6 send a status, "1" for 3 and 4 and "0" for 5 and 6, each followed by type
        // "0". Lower values send the type alone, so effect 2 gives set_sound_dts_type "2" and no
        // status. A value above 6 sends neither, and just the report follows.
        if (effect == 3 || effect == 4) {
            out << value(QStringLiteral("set_sound_dts_status"), QStringLiteral("1"))
                << value(QStringLiteral("set_sound_dts_type"), QStringLiteral("0"));
        } else if (effect == 5 || effect == 6) {
            out << value(QStringLiteral("set_sound_dts_status"), QStringLiteral("0"))
                << value(QStringLiteral("set_sound_dts_type"), QStringLiteral("0"));
        } else if (effect < 3) {
            out << value(QStringLiteral("set_sound_dts_type"), number(effect));
        }
        break;
    }
    case ST_PRIVACY_MODE:
        out << value(QStringLiteral("private_mode_switch"), flagText(cfg->isPrivacyMode));
        break;
    // Neither has a message of its own; the report added after the switch is all that goes out.
    case ST_ANCHOR_MODE:
    case ST_AUTO_CONNECT:
        break;
    case ST_WIRELESS_HIGH_FPS: {
        // The action has to match the number of pairs: SettingValues sends the main window's two
        // in one call, while SettingValue would send them one by one.
        Step s = action(mainWindow ? Action::SettingValues : Action::SettingValue);
        s.values.insert(QStringLiteral("support_high_fps"), flagText(cfg->getHighFps()));
        if (mainWindow)
            s.values.insert(QStringLiteral("pc_rate"), number(WindowDeviceInfo().getRefreshRate()));
        out << s;
        break;
    }
    }
    // Added last, so the report goes out after the setting's own messages.
    out << action(Action::PcInfoReport);
    return out;
}

void SettingAnnouncement::run(const QList<Step>& steps, Device* device, const OwnerHooks& hooks)
{
    if (!device)
        return;
    for (const Step& s : steps) {
        switch (s.action) {
        case Action::SettingValue:
            for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
                device->sendSettingValue(it.key(), it.value());
            break;
        case Action::SettingValues:
            device->sendSettingValues(s.values);
            break;
        case Action::ViewScaleText:
            device->sendViewScaleText(s.text);
            break;
        case Action::UsageText:
            // Calling an empty std::function throws, so a missing hook drops the usage text and
            // the remaining steps still run.
            if (hooks.sendUsage)
                hooks.sendUsage(s.text, s.number);
            break;
        case Action::ShowFpsBadge:
            // The owner's own switch wins; the device's video window is asked only when the hook
            // is empty, and with no window either the step does nothing.
            if (hooks.showFpsBadge)
                hooks.showFpsBadge(s.on);
            else if (VideoWindow* window = device->getVideoForm())
                window->showFpsWidget(s.on);
            break;
        case Action::UpdateShowSize:
            device->updateShowSize();
            break;
        case Action::ReloadKeyMap:
            device->onUltraWideAngleChange();
            break;
        case Action::RepaintRender:
            if (VideoWindow* window = device->getVideoForm())
                window->repaintRender();
            break;
        case Action::Restart:
            qCDebug(lcUi) << "Setting announcement: the window mode changed, restarting";
            device->restartApplication(true);
            // The program is on its way out; nothing after the restart.
            return;
        case Action::ReleaseVideoForm:
            device->releaseVideoForm();
            break;
        case Action::PcInfoReport:
            // The session builds the report on the thread pool and sends it
            // on this thread, unless the session ended meanwhile.
            device->sendPCInfoText();
            break;
        }
    }
}

void SettingAnnouncement::announce(SettingType type, const Context& context, Device* device, const OwnerHooks& hooks)
{
    // The list is built even when device is null; run() then drops it.
    run(steps(type, context), device, hooks);
}
