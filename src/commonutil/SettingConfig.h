#pragma once
// The one settings object of the process: the only road to the two settings
// files (config.ini: tool settings; userdata.ini: the user's choices) and the
// holder of the run-time state shared by the subsystems during a session.
//
// Thread: any. Each store serialises its accessors with its own lock and
// reads and writes group-qualified keys ("common/Key"), so no group state is
// ever shared between callers. Scalar run-time fields are atomics; the two
// text and two size fields are copied whole under one small lock.
// Ownership: created on the first getInstance() call and kept until
// destroyInstance() at the program's end; it owns both stores. Getters read the file-backed store at each
// call; setters hand the value to the store at once (the file is written on
// the store's own schedule, and by sync()).

#include "Locked.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <mutex>

class QSettings;

class SettingConfig : public QObject
{
    Q_OBJECT
public:
    static SettingConfig* getInstance();
    // Syncs both stores and deletes the object: the program's last step,
    // once nothing else runs that reads settings. A later getInstance()
    // builds a fresh object from the files.
    static void destroyInstance();
    // <AppData>/QVX/config, worked out on the first call and kept.
    static QString getConfigDir();

    // The stored keys. The order is the order of the key table in the source.
    enum class Key {
        AdbPath, CodecOptions, DownloadUrl, LogLevel, Mipmap, PushFilePath, ServerPath, ServerVersion,
        UseDesktopOpenGL, HelpPageUrl,
        AnchorModeNotice, AudioEffect, AudioSource, AutoConnect, BitRateIndex, Brightness,
        ConfigVersion, Contrast, DisplayChange, DisplayQuality, EncodeIndex, Exposure,
        FirstNotice, FpsIndex, FramelessWindow, FrameRateIndex, GammaSize, HighFps,
        HueAdjust, KeyboardAlpha, MaxSizeIndex, MouseControl, MouseControlNeverAsk,
        RecordLogo, RecordNoticeAgain, RecordFormatIndex, RecordPath, RotationIndex,
        Sharpness, SingleWindow, Saturation, ToolVersion, VideoContent,
        Count
    };
    enum class Store { Tool, User };
    // Key name as written in the file, its store, and its default (an invalid
    // variant where the default is computed or given by the caller).
    struct KeyInfo {
        const char* name;
        Store store;
        QMetaType::Type type;
        QVariant defaultValue;
    };
    static const KeyInfo& keyInfo(Key key);

    // The stored value of a key, read as its named getter reads it.
    QVariant value(Key key) const;

    // Writes both stores to disk now: after writes that must survive a crash,
    // at exit and before a restart.
    void sync();

    // ---- config.ini
    QString getAdbPath() const;
    QString getCodecOptions() const;
    // The download page of the PC software, opened by the version notices.
    QString getDownloadUrl() const;
    QString getLogLevel() const;
    int getMipmap() const;
    void setMipmap(int value);
    QString getPushFilePath() const;
    QString getServerPath() const;
    QString getServerVersion() const;
    int getUseDesktopOpenGL() const;
    // Synced at once: the one-shot renderer reset must survive a crash.
    void setUseDesktopOpenGL(int value);
    // The connection help page, linked under the main window's notice and
    // opened by the connection time-out notice.
    QString getHelpPageUrl() const;

    // ---- userdata.ini
    bool getAnchorModeNotice() const;
    void setAnchorModeNotice(bool value);
    int getAudioEffect() const;
    void setAudioEffect(int value);
    int getAudioSource() const;
    void setAudioSource(int value);
    bool getAutoConnect() const;
    void setAutoConnect(bool value);
    int getBitRateIndex() const;
    void setBitRateIndex(int value);
    float getBrightness() const;
    void setBrightness(float value);
    QString getConfigVersion(const QString& defaultValue) const;
    float getContrast() const;
    void setContrast(float value);
    int getDisplayChange() const;
    void setDisplayChange(int value);
    int getDisplayQuality() const;
    void setDisplayQuality(int value);
    int getEncodeIndex() const;
    void setEncodeIndex(int value);
    float getExposure() const;
    void setExposure(float value);
    bool getFirstNotice() const;
    void setFirstNotice(bool value);
    int getFpsIndex() const;
    void setFpsIndex(int value);
    bool getFramelessWindow() const;
    int getFrameRateIndex() const;
    void setFrameRateIndex(int value);
    float getGammaSize() const;
    void setGammaSize(float value);
    bool getHighFps() const;
    void setHighFps(bool value);
    float getHueAdjust() const;
    void setHueAdjust(float value);
    float getKeyboardAlpha() const;
    void setKeyboardAlpha(float value);
    int getMaxSizeIndex() const;
    void setMaxSizeIndex(int value);
    float getMouseControl() const;
    void setMouseControl(float value);
    bool getMouseControlNeverAsk() const;
    void setMouseControlNeverAsk(bool value);
    bool getRecordLogo() const;
    void setRecordLogo(bool value);
    bool getRecordNoticeAgain() const;
    void setRecordNoticeAgain(bool value);
    int getRecordFormatIndex() const;
    void setRecordFormatIndex(int value);
    // Default: the movies location + "/QVX", worked out at every call.
    QString getRecordPath() const;
    // The movies location + "/QVX": the recordings folder when none is set.
    static QString defaultRecordPath();
    void setRecordPath(const QString& value);
    int getRotationIndex() const;
    void setRotationIndex(int value);
    float getSharpness() const;
    void setSharpness(float value);
    bool getSingleWindow() const;
    void setSingleWindow(bool value);
    float getSaturation() const;
    void setSaturation(float value);
    QString getToolVersion(const QString& defaultValue) const;
    bool getVideoContent() const;
    void setVideoContent(bool value);

    // ---- run-time accessors (never stored)
    void setDebugMode(bool debug);
    bool isDebugMode() const;
    void setIsGame(bool game);
    // Whether the phone's foreground app counts as a game: the phone's own
    // flag, or the package is one of the known game packages.
    bool isGame() const;
    void setAppSwitchBlocked(bool blocked);
    bool isAppSwitchBlocked() const;
    void setFontEnhance(bool enhance);
    bool isFontEnhance() const;
    void setShowSize(int width, int height);
    // Ignores a rate of 0 or less, so the rate stays usable as a divisor.
    void setPhoneRefreshRate(int rate);
    int getVideoContainerFlag() const;

private:
    // Guards the whole-value run-time fields below; declared before them.
    mutable std::mutex m_valueLock;

public:
    // ---- shared run-time fields, start values set here
    std::atomic<bool> isDebug{false};
    std::atomic<bool> isCheckNetworkDelay{true};
    std::atomic<bool> isAudioEffectChanged{false};
    std::atomic<int> audioEffectPreset{0};
    // Equaliser gain of band i in dB, band i centred at 31.25 * 2^i Hz.
    std::atomic<float> eqGains[10] = {};
    std::atomic<bool> isFontEnhanceFlag{true};

    Locked<QSize> showSize{&m_valueLock, QSize()};
    std::atomic<bool> isGameFlag{false};
    std::atomic<bool> isAppSwitchBlockedFlag{false};
    Locked<QString> currentPackage{&m_valueLock, QString()};
    std::atomic<bool> isAnchorMode{false};
    std::atomic<bool> isSmallMirror{false};
    std::atomic<bool> isScreenExpanding{false};
    std::atomic<bool> isFpsControl{false};
    std::atomic<bool> isScreenDimOff{false};
    std::atomic<bool> isKeyguard{false};
    std::atomic<bool> isFullScreen{false};
    std::atomic<int> phoneRefreshRate{60};
    std::atomic<float> showRatio{0.0f};
    Locked<QSize> deviceSize{&m_valueLock, QSize()};
    std::atomic<bool> isSupportFpsLimitFeature{false};
    Locked<QString> currentUsbType{&m_valueLock, QString()};
    std::atomic<bool> isRetryOnTimeout{true};
    std::atomic<bool> isConnect{false};
    std::atomic<float> displayScale{0.0f};
    std::atomic<bool> isSupportBitAndSound{false};
    std::atomic<bool> isSupportSoundDtsType{false};
    std::atomic<bool> isSupportAudioQuickMode{false};
    std::atomic<bool> isDeviceReplugged{false};
    std::atomic<bool> isRestartPending{false};
    std::atomic<bool> isRecording{false};
    std::atomic<bool> isAudioMute{false};
    std::atomic<bool> isSupportPrivateMode{false};
    std::atomic<bool> isSupportEarphoneDts{false};
    std::atomic<bool> isPrivacyMode{true};
    std::atomic<bool> isMiddleButtonUsed{false};
    std::atomic<bool> isSupportChangeResolution{false};
    std::atomic<bool> isSupportDtsExternalEffect{false};
    std::atomic<bool> isSupportHighFps{false};
    std::atomic<bool> isRecordAudio{true};
    std::atomic<int> isEnglish{0};
    std::atomic<bool> isHuntingMode{false};

    ~SettingConfig() override;

private:
    SettingConfig();

    struct StoreHandle {
        mutable std::mutex lock;
        std::unique_ptr<QSettings> settings;
        QString path;
        // The file as last found safe (size, modification time in ms).
        qint64 checkedSize = -1;
        qint64 checkedTime = -1;
    };
    StoreHandle& handle(Store store) const;
    // Runs `use` on the store's QSettings under its lock; with `checkFile`,
    // first checks a file that changed since its last check (the store
    // reads it again on sync). A file that fails the check, or that Qt's
    // reader throws on, is set aside and `use` runs on the new store.
    template <typename Use>
    static auto withStore(StoreHandle& h, Use use, bool checkFile = false) -> decltype(use(*h.settings));
    static void openStore(StoreHandle& h, const QString& path);
    static void openSettings(StoreHandle& h);
    static bool fileIsSafe(StoreHandle& h);
    static void setAside(StoreHandle& h);
    void setValue(Key key, const QVariant& value);
    QVariant read(Key key, const QVariant& defaultValue) const;

    mutable StoreHandle m_tool;
    mutable StoreHandle m_user;

    // ==== cipher keys and version-check service (config.ini) ====
    // Key material of this installation. Callers must never log or show these
    // values. The local pair encrypts the key-map files and the QR payload, so
    // its defaults are the pair existing key-map files are written with; the
    // version-check values are empty unless the installation sets them.
public:
    QString getLocalAesKey() const;     // "LocalAesKey", default "5d2e7c9f04a1b6e3"
    QString getLocalAesIv() const;      // "LocalAesIv", default "Pw4nHt81dY6qRz3c"
    // The defaults above, for callers that refuse a mis-sized configured value.
    static QString defaultLocalAesKey();
    static QString defaultLocalAesIv();
    QString getServerAesKey() const;    // "ServerAesKey", default ""
    QString getAuthTokenId() const;     // "AuthTokenId", default ""
    QString getUniqueKey() const;       // "UniqueKey", default ""
    QString getVersionCheckUrl() const; // "VersionCheckUrl", default "": no check

private:
    QString readToolText(const char* name, const QString& defaultValue) const;
    // ==== end of cipher keys and version-check service ====
};
