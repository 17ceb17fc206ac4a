#pragma once
// What the settings dialog announces after it stored a change: the setting
// that changed. The value itself is read back from SettingConfig by whoever
// handles the announcement (the main window and the full-screen tool bar).
// 11 is not used.
//
// Thread: a plain value; announcements are made and handled on the GUI thread.

#include <QMetaType>

enum SettingType {
    ST_AUDIO_SOURCE = 0,       // "audio_source"
    ST_DISPLAY_QUALITY = 1,    // "display_qua"
    ST_FPS_LIMIT = 2,          // run-time isFpsControl
    ST_FPS_DISPLAY = 3,        // "FrameRateIndex" (0 or 2)
    ST_ULTRA_WIDE_ANGLE = 4,   // run-time isScreenExpanding
    ST_HUNTING_MODE = 5,       // run-time isHuntingMode
    ST_SINGLE_WINDOW = 6,      // "single_window"
    ST_AUDIO_EFFECT = 7,       // "audio_effect"
    ST_PRIVACY_MODE = 8,       // run-time isPrivacyMode
    ST_ANCHOR_MODE = 9,        // "anchorModeNotice"
    ST_AUTO_CONNECT = 10,      // "auto_connect"
    ST_WIRELESS_HIGH_FPS = 12, // "high_fps"
};

Q_DECLARE_METATYPE(SettingType)
