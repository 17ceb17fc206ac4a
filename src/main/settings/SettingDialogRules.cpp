/*
 * Computes the settings dialog's decisions from the arguments alone, without reading the
 * configuration or touching a widget. One group translates between stored numbers and the entries
 * shown, in both directions for quality and sound source. Another decides whether hunting mode or
 * the view scale may be switched, giving a refusal that refusalText() turns into words.
 * showRules() works out which blocks are visible and how tall the two pages become. Acting on a
 * result is left to the caller.
 */
#include "SettingDialogRules.h"

#include <QObject>

#include <algorithm>

// The flag changes what the first three radios store: AutoQua, AnchorQua and HeightQua give 4, 0,
// 3 with it and 3, 4, 0 without. For a given flag no two radios may share a value, because
// qualityRadio() searches backwards through this function.
int SettingDialogRules::qualityValue(QualityRadio radio, bool flag)
{
    switch (radio) {
    case AutoQua:
        return flag ? 4 : 3;
    case AnchorQua:
        return flag ? 0 : 4;
    case HeightQua:
        return flag ? 3 : 0;
    case LowerQua:
        return 1;
    case Fluent:
        return 2;
    case QualityNone:
        break;
    }
    return -1;
}

SettingDialogRules::QualityRadio SettingDialogRules::qualityRadio(int stored, bool flag)
{
    // Inverts qualityValue() by trying each radio, so the mapping is written down once. A stored 3
    // gives HeightQua with the flag and AutoQua without it; 7 matches nothing and gives
    // QualityNone.
    for (QualityRadio r : {AutoQua, AnchorQua, HeightQua, LowerQua, Fluent}) {
        if (qualityValue(r, flag) == stored)
            return r;
    }
    return QualityNone;
}

QStringList SettingDialogRules::qualityTexts(bool flag)
{
    if (flag)
        return {QObject::tr("Extreme"), QObject::tr("Ultra"), QObject::tr("High")};
    return {QObject::tr("Auto"), QObject::tr("Extreme"), QObject::tr("High")};
}

int SettingDialogRules::audioSourceValue(SourceRadio radio)
{
    switch (radio) {
    case BothOfAll:
        return 1;
    case SystemSource:
        return 2;
    case MicSource:
        return 3;
    case NoneSource:
        return 0;
    case SourceNone:
        break;
    }
    return -1;
}

SettingDialogRules::SourceRadio SettingDialogRules::audioSourceRadio(int stored)
{
    for (SourceRadio r : {BothOfAll, SystemSource, MicSource, NoneSource}) {
        if (audioSourceValue(r) == stored)
            return r;
    }
    return SourceNone;
}

int SettingDialogRules::effectPreset(int effect)
{
    static const int presets[kEffectCount] = {0, 0, 0, 1, 2, 1, 2};
    // Keeps the index inside the table. Effects 0 to 2 share preset 0, while 3 and 5 give 1, and 4
    // and 6 give 2.
    if (effect < 0 || effect >= kEffectCount)
        return -1;
    return presets[effect];
}

SettingDialogRules::Choice SettingDialogRules::bitRateChoice(int stored)
{
    switch (stored) {
    case 0:
        return {0, false};
    case 4:
        return {4, false};
    // 1, 3 and 5 show as 2 while the stored number is kept. An unknown value such as 9 also shows
    // as 2, but its true flag asks for 2 to be stored.
    case 1:
    case 2:
    case 3:
    case 5:
        return {2, false};
    default:
        return {2, true};
    }
}

// Never asks for a rewrite: 0 shows as 1, and an unlisted value such as 9 shows as 4, while the
// stored number stays.
SettingDialogRules::Choice SettingDialogRules::maxSizeChoice(int stored)
{
    switch (stored) {
    case 0:
    case 1:
        return {1, false};
    case 2:
    case 3:
    case 5:
        return {stored, false};
    default:
        return {4, false};
    }
}

namespace {

// Values 0 .. count-1 show as themselves; any other shows the fallback and
// stores it.
SettingDialogRules::Choice inRangeOr(int stored, int count, int fallback)
{
    if (stored >= 0 && stored < count)
        return {stored, false};
    return {fallback, true};
}

} // namespace

SettingDialogRules::Choice SettingDialogRules::recordFormatChoice(int stored) { return inRangeOr(stored, 3, 0); }
SettingDialogRules::Choice SettingDialogRules::encodeChoice(int stored) { return inRangeOr(stored, 2, 0); }
// The fallback is 1 here, not 0: a stored 4 gives {1, true}.
SettingDialogRules::Choice SettingDialogRules::recordFpsChoice(int stored) { return inRangeOr(stored, 4, 1); }
SettingDialogRules::Choice SettingDialogRules::rotationChoice(int stored) { return inRangeOr(stored, 3, 0); }

QString SettingDialogRules::highRecordNotice(bool lowEndPc)
{
    return lowEndPc ? QStringLiteral("   720P %1").arg(QStringLiteral("12M"))
                    : QStringLiteral("   1080P %1").arg(QStringLiteral("16M"));
}

QString SettingDialogRules::superRecordNotice(bool lowEndPc)
{
    return lowEndPc ? QStringLiteral("   720P %1").arg(QStringLiteral("16M"))
                    : QStringLiteral("   1080P %1").arg(QStringLiteral("20M"));
}

QString SettingDialogRules::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::LockScreen:
        return QObject::tr("The lock screen state does not support opening");
    case Refusal::NotInGame:
        return QObject::tr("Please use it in the game");
    case Refusal::PortraitScreen:
        return QObject::tr("This feature is temporarily not supported in portrait mode");
    case Refusal::SmallWindow:
        return QObject::tr("Small window projection does not support ultra wide angle");
    case Refusal::GameNotSupported:
        return QObject::tr("The game is not supported at the moment");
    case Refusal::None:
        break;
    }
    return QString();
}

SettingDialogRules::HuntingDecision SettingDialogRules::huntingMode(bool on, bool keyguard, bool packageKnown,
                                                                    bool isGame)
{
    HuntingDecision d;
    if (keyguard || !packageKnown) {
        // Nothing is stored or announced; only switching on is answered.
        if (on)
            d.refusal = Refusal::LockScreen;
        return d;
    }
    if (isGame) {
        d.setFlag = true;
        d.announce = true;
        return d;
    }
    // Outside a game the change is announced in both directions without raising setFlag; switching
    // on also carries a refusal.
    if (on) {
        d.refusal = Refusal::NotInGame;
        d.clearOnConfirm = true;
    }
    d.announce = true;
    return d;
}

// The checks run in order and the first that applies decides, so a portrait screen with keyguard
// set reports PortraitScreen, not LockScreen. Switching off is never refused. Only the pubgGame
// branch can set apply; past it, switching on always ends in a refusal.
SettingDialogRules::ViewScaleDecision SettingDialogRules::viewScale(bool on, QSize pcScreen, bool keyguard,
                                                                    bool packageKnown, bool smallMirror,
                                                                    bool pubgGame, bool dialogVisible,
                                                                    bool expanding, bool isGame)
{
    ViewScaleDecision d;
    // The height test keeps a zero out of the division, and such a size counts as not portrait.
    // 1080 by 1920 gives about 0.56 and is portrait; a square gives 1.0 and is not.
    const bool portrait = pcScreen.height() > 0 && float(pcScreen.width()) / float(pcScreen.height()) < 1.0f;
    if (portrait) {
        if (on)
            d.refusal = Refusal::PortraitScreen;
        return d;
    }
    if (keyguard || !packageKnown) {
        if (on)
            d.refusal = Refusal::LockScreen;
        return d;
    }
    if (smallMirror) {
        if (on)
            d.refusal = Refusal::SmallWindow;
        return d;
    }
    if (pubgGame) {
        // Only a change the user made in the open dialog reaches the phone.
        d.apply = dialogVisible && on != expanding;
        return d;
    }
    if (on)
        d.refusal = isGame ? Refusal::GameNotSupported : Refusal::NotInGame;
    return d;
}

bool SettingDialogRules::qualityBlockVisible(bool connected, bool wireless, bool supportBitAndSound)
{
    return connected && supportBitAndSound && wireless;
}

SettingDialogRules::ShowResult SettingDialogRules::showRules(const ShowInputs& in)
{
    const Heights& h = in.heights;
    ShowResult r;
    r.fpsControl = in.supportFpsLimit && !in.wireless && in.pcRefreshRate > 60 && in.connected;
    if (in.connected) {
        r.labButton = true;
        r.soundEffectBlock = in.supportSoundDtsType;
        r.privacyGroup = true;
        // Starts from the full page and takes off the height of what is hidden, so a new condition
        // on a block needs its matching subtraction.
        int height = h.normalPage;
        if (!in.supportEarphoneDts)
            height -= h.audioEffectBlock;
        r.soundSourceBlock = in.supportBitAndSound;
        r.qualityBlock = qualityBlockVisible(true, in.wireless, in.supportBitAndSound);
        if (!in.supportBitAndSound)
            height -= h.audioSourceBlock + h.qualityBlock;
        else if (!in.wireless)
            height -= h.qualityBlock;
        r.highFpsBlock = in.wireless && in.supportHighFps;
        // Separate from visibility: at 60 Hz a wireless phone with supportHighFps still gets the
        // block, but not enabled.
        r.highFpsEnabled = in.pcRefreshRate > 60;
        if (!r.highFpsBlock)
            height -= h.highFpsBlock;
        r.autoConnectGroup = !in.wireless;
        if (in.wireless)
            height -= h.autoConnectBlock;
        if (!in.supportSoundDtsType)
            height -= h.stepRow;
        if (!in.supportPrivateMode) {
            r.privacyGroup = false;
            height -= h.privacyBlock;
        }
        if (!r.fpsControl)
            height -= h.fpsLimitRow;
        height -= h.stepRow;
        // The minimums come before the English extra: 450 becomes 480, then 600 if wireless, then
        // 620 in English.
        height = std::max(height, 480);
        if (in.wireless)
            height = std::max(height, 600);
        if (in.isEnglish == 1)
            height += 20;
        r.normalPageHeight = height;
    } else {
        r.highFpsEnabled = in.pcRefreshRate > 60;
        r.autoConnectGroup = true;
        // No minimum applies without a phone. The auto-connect block's height is not subtracted,
        // because its group stays visible here.
        int height = h.normalPage - h.highFpsBlock - h.stepRow - h.privacyBlock - h.audioEffectBlock - h.fpsLimitRow
            - h.audioSourceBlock - h.qualityBlock;
        if (in.isEnglish == 1)
            height += 25;
        r.normalPageHeight = height;
    }
    r.encoderRow = in.hardwareEncoderAdapter;
    // Three rows come off in every case; showing or hiding the encoder row does not change this
    // height.
    int record = h.recordPage - h.fileTypeRow - h.fpsRow - h.resolutionRow;
    if (in.renderRowHidden)
        record -= h.renderRow;
    record += in.isEnglish == 0 ? 40 : 65;
    r.recordPageHeight = record;
    return r;
}
