#pragma once
// The rules of the settings dialog that need no widget: which value each
// option stores and which option a stored value checks, which stored values
// are repaired when the recording page loads, when a switch of the lab page
// is refused and why, and which rows the dialog shows for the connection,
// the phone and the PC, with the page heights that follow. The dialog
// (SolvaneSettingDialog) reads its inputs, asks these rules and applies the
// answers to its form.
//
// Thread: any (pure functions; the texts are translated with the current
// translator, context "QObject"). Units: heights in pixels.

#include <QSize>
#include <QString>
#include <QStringList>

class SettingDialogRules
{
public:
    // ---- picture quality: autoQua, anchorQua, heightQua, lowerQua, fluent
    enum QualityRadio { QualityNone = -1, AutoQua = 0, AnchorQua, HeightQua, LowerQua, Fluent };
    // What the radio stores; the first three depend on whether the phone
    // can change its casting resolution.
    static int qualityValue(QualityRadio radio, bool supportChangeResolution);
    // The radio a stored value checks (QualityNone for values 0..4 that no
    // radio stands for, and for values out of range).
    static QualityRadio qualityRadio(int stored, bool supportChangeResolution);
    // Texts of autoQua, anchorQua and heightQua.
    static QStringList qualityTexts(bool supportChangeResolution);

    // ---- sound source: bothOfAll, systemSource, micSource, noneSource
    enum SourceRadio { SourceNone = -1, BothOfAll = 0, SystemSource, MicSource, NoneSource };
    static int audioSourceValue(SourceRadio radio);
    static SourceRadio audioSourceRadio(int stored);

    // ---- sound effect: the boxes defaultEffect, shootingEffect, headset,
    // step1 .. step4 store 0 .. 6. The PC-side equaliser preset of an effect
    // (0 the band gains, 1 and 2 the fixed presets); -1 out of range.
    static constexpr int kEffectCount = 7;
    static int effectPreset(int effect);

    // ---- recording page. The option a stored value shows, named by the
    // value that option stores, and whether that value must be stored
    // because the stored one is out of range.
    struct Choice {
        int value = 0;
        bool repair = false;
        bool operator==(const Choice& o) const { return value == o.value && repair == o.repair; }
    };
    static Choice bitRateChoice(int stored);      // fluentRecord 0, highRecord 2, superRecord 4
    static Choice maxSizeChoice(int stored);      // 720P 1, 1080 2, 1280 3, 1080P 4, original 5
    static Choice recordFormatChoice(int stored); // MP4 0, MKV 1, AVI 2
    static Choice encodeChoice(int stored);       // software 0, hardware 1
    static Choice recordFpsChoice(int stored);    // auto 0, 60 1, 90 2, 120 3
    static Choice rotationChoice(int stored);     // auto 0, vertical 1, horizontal 2
    // Notes under the "High" and "Extreme" recording qualities.
    static QString highRecordNotice(bool lowEndPc);
    static QString superRecordNotice(bool lowEndPc);

    // ---- refusals of the lab page's switches
    enum class Refusal {
        None,
        LockScreen,       // the phone shows its lock screen or no app is known
        NotInGame,        // the foreground app is no game
        PortraitScreen,   // the PC's screen is taller than wide
        SmallWindow,      // the phone casts a small window
        GameNotSupported, // a game without the ultra-wide view
    };
    static QString refusalText(Refusal refusal);

    // Hunting mode switched to `on` by the user.
    struct HuntingDecision {
        Refusal refusal = Refusal::None; // asked only when switching on
        bool setFlag = false;            // isHuntingMode = on
        bool clearOnConfirm = false;     // the refusal confirmed clears the flag
        bool announce = false;           // ST_HUNTING_MODE (also after a refusal in a non-game)
    };
    static HuntingDecision huntingMode(bool on, bool keyguard, bool packageKnown, bool isGame);

    // Ultra-wide angle switched to `on` (`checked` is the box as it now is,
    // `expanding` the run-time flag).
    struct ViewScaleDecision {
        Refusal refusal = Refusal::None;
        bool apply = false; // isScreenExpanding = on, and ST_ULTRA_WIDE_ANGLE
    };
    static ViewScaleDecision viewScale(bool on, QSize pcScreen, bool keyguard, bool packageKnown, bool smallMirror,
                                       bool pubgGame, bool dialogVisible, bool expanding, bool isGame);

    // ---- rows shown by the connection, the phone, the PC and the language
    // Heights the dialog took from its form when it was built.
    struct Heights {
        int normalPage = 0;
        int qualityBlock = 0;
        int audioSourceBlock = 0;
        int audioEffectBlock = 0;
        int autoConnectBlock = 0;
        int privacyBlock = 0;
        int stepRow = 0;
        int highFpsBlock = 0;
        int fpsLimitRow = 0;
        int recordPage = 0;
        int resolutionRow = 0;
        int fpsRow = 0;
        int fileTypeRow = 0;
        int renderRow = 0;
    };
    struct ShowInputs {
        bool connected = false;
        bool wireless = false;
        bool supportFpsLimit = false;
        bool supportSoundDtsType = false;
        bool supportEarphoneDts = false;
        bool supportBitAndSound = false;
        bool supportHighFps = false;
        bool supportPrivateMode = false;
        int pcRefreshRate = 60;
        bool hardwareEncoderAdapter = false;
        int isEnglish = 0;
        bool renderRowHidden = false; // low-end PC: no recording of the enhanced picture
        Heights heights;
    };
    struct ShowResult {
        bool fpsControl = false;
        bool soundEffectBlock = false;
        bool soundSourceBlock = false;
        bool qualityBlock = false;
        bool highFpsBlock = false;
        bool highFpsEnabled = false;
        bool autoConnectGroup = false;
        bool privacyGroup = false;
        bool labButton = false;
        bool encoderRow = false; // hidden: software encoding is stored
        int normalPageHeight = 0;
        int recordPageHeight = 0;
    };
    static ShowResult showRules(const ShowInputs& in);
    // The quality block, which the reload of the controls sets by itself too.
    static bool qualityBlockVisible(bool connected, bool wireless, bool supportBitAndSound);
};
