#pragma once
// The process-wide utility object: the processor counts and the low-end rule
// built on them, the recording quality limits, the per-game image adjustments
// for the renderer, the language choice, the preset-name and window-size
// tables, small text conversions, and the probes of the PC, its processes,
// windows, installed software and screens.
//
// Thread: getInstance() is safe from any thread (the first caller builds the
// object, concurrent callers wait). The rules and conversions keep no state and
// may run on any thread. getScreenSize()/getScreenInches() read Qt's screens
// on the GUI thread; elsewhere they return the values last read there.
// collectWindowTitles() and isTencentLiveWindowOpen() share gWindowTitles
// under its own lock. Ownership: the object lives until the process ends.
// Units: bit rates in bits per second, sizes in pixels, durations in ms.

#include "PciGraphicsAdapters.h"

#include <QByteArray>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Part sizes of the main window, portrait and landscape (width x height).
extern QMap<QString, QSize> gWindowSizeMapVertical;
extern QMap<QString, QSize> gWindowSizeMapHorizontal;
// Stored name of a built-in preset key map -> its name in the English interface.
extern QMap<QString, QString> gPresetNameMap;
// Titles of visible top-level windows seen so far; only ever added to.
extern QStringList gWindowTitles;
extern QMutex gWindowTitlesMutex;

class Utils : public QObject
{
    Q_OBJECT
public:
    // Measures the processor counts: (physical cores, logical processors),
    // 0 for a count that could not be read.
    using CpuCountProbe = std::function<QPair<int, int>()>;
    // Gives the first screen's size in logical pixels instead of Qt's screens.
    using ScreenSizeProbe = std::function<QSize()>;
    // Lists the graphics adapters instead of the PCI devices under /sys.
    using GraphicsAdapterProbe = std::function<QList<PciGraphicsAdapters::Adapter>()>;

    static Utils* getInstance();

    // Replaces the processor measurement (tests) and measures again at once.
    // An empty probe restores the reader of the running system.
    static void setCpuCountProbe(CpuCountProbe probe);
    // Replaces the screen-size reading (tests of the window sizes on other
    // screens); an empty probe restores Qt's screens.
    static void setScreenSizeProbe(ScreenSizeProbe probe);
    // Replaces the adapter listing (tests of the rules that depend on the
    // PC's graphics adapter); an empty probe restores the system's.
    static void setGraphicsAdapterProbe(GraphicsAdapterProbe probe);

    int cpuCores = 0;
    int cpuLogicalProcessors = 0;
    QString buildDeviceName;

    // --- rules ---------------------------------------------------------
    bool isLowComputer();
    int getBitRate(int index);
    int getMaxFps(int index);
    int getMaxSize(int index);
    bool isVideoContentOff();
    QPair<int, int> getCpuCoreCount();

    // Runs a program (no shell: the text is split into program and arguments)
    // for at most 30 s and returns its cleaned standard output. Only ever pass
    // constant command texts.
    QString runCommand(QString command);
    // The cleaning step of runCommand: drops every occurrence of the command's
    // last word (case-insensitive), all CR/LF, and simplifies white space.
    static QString cleanCommandOutput(const QString& command, const QString& output);

    // --- per-game image adjustments for the renderer --------------------
    float getBrightness(QString package);
    float getExposure(QString package);
    float getContrast(QString package, int width, int height);
    float getSaturation(QString package, int width, int height);
    float getSharpness(QString package, int width, int height);
    bool isPubgGame();

    // --- language and tables -------------------------------------------
    // QLocale::Language as int; reads the marker folder "local/" beside the
    // program and sets SettingConfig::isEnglish when it decides.
    int getUiLanguage();
    // The same choice with the program folder given (tests).
    int getUiLanguageIn(const QString& appDir);
    QMap<QString, QString> getPresetNameMap();
    static void initWindowSizeMaps();

    // --- text conversions ----------------------------------------------
    static QString formatDuration(int ms);
    static QString ByteArrayToHexString(QByteArray data);
    // Changes the caller's text in place: trimmed, then the pairs of digits
    // separated by single blanks.
    static QByteArray HexStringToByteArray(QString& hex);

    // --- PC probes -----------------------------------------------------
    QString getCpuName();
    QString getComputerVendor();
    // Graphics adapters, one description per line.
    QString dCard();
    // True when the encoder index is 1 (hardware) and an NVIDIA or Intel
    // adapter is present.
    bool hasGpuVendor(int index);
    // An NVIDIA or Intel adapter is present: the PC has a hardware encoder
    // the recorder can use, so the settings offer the choice.
    bool hasHardwareEncoderAdapter();
    // The PC's graphics adapters (the probe's, when one is set).
    static QList<PciGraphicsAdapters::Adapter> graphicsAdapters();
    QString getMemorySize();
    QString getOsInfo();
    QSize getScreenSize();
    float getScreenInches();

    // --- processes, modules, windows, installed software -----------------
    // A device bridge ("adb", "kadb") of this user runs. Names are compared
    // whole, so "adbd" or "qdbus" never count.
    bool isAdbRunning();
    // Ends this user's processes named exactly adb, kadb, wdb or qdb: SIGTERM,
    // then SIGKILL after 1 s. Blocks for up to about a second.
    void killAdbProcess();
    // 1 when a module whose path holds "graphics-hook" (a capture tool's hook)
    // is loaded into this process, else 0.
    int CheckProcessModule();
    // Adds the titles of the visible top-level windows to gWindowTitles;
    // 1 when the windows could be listed, 0 without an X display.
    int collectWindowTitles();
    bool isTencentLiveWindowOpen();
    bool isInstallTencent();

    // Pure pieces of the probes, for tests.
    static QString formatMemorySize(qint64 totalBytes);
    static bool isSixtyFourBitArchitecture(const QString& cpuArchitecture);
    static QString joinAdapterDescriptions(const QStringList& descriptions);
    static bool hasHardwareEncoderVendor(const QList<PciGraphicsAdapters::Adapter>& adapters);
    // The vendor rule of hasHardwareEncoderVendor, one vendor at a time: the
    // PCI vendor id, or the vendor's name in the description.
    static bool isNvidiaAdapter(const PciGraphicsAdapters::Adapter& adapter);
    static bool isIntelAdapter(const PciGraphicsAdapters::Adapter& adapter);
    static float diagonalInches(int widthPx, int heightPx, int dpiX, int dpiY);
    // Adds titles not yet held; returns how many were added. Takes the lock.
    static int addWindowTitles(const QStringList& titles);

    // The live-streaming assistant's name.
    static QString tencentLiveAssistantName();

private:
    Utils();
    static CpuCountProbe& cpuCountProbe();
    static ScreenSizeProbe& screenSizeProbe();
    static GraphicsAdapterProbe& graphicsAdapterProbe();
    // Fills cpuCores and cpuLogicalProcessors from getCpuCoreCount().
    void measureCpuCounts();

    // ==== cipher wrappers: key normalisation, QR payload, version check ====
public:
    // A configured key or vector text brought to 16 characters: a longer one
    // is cut to its first 16; a shorter one is refused (empty result), so the
    // caller fails instead of using a weak or mis-sized key.
    static QString normalizeKey(QString key);
    // Lower-case hexadecimal of AES-128-CBC/PKCS#7 over the text's UTF-8
    // bytes under the local pair (LocalAesKey, LocalAesIv in config.ini);
    // empty, with a log line, when the configured pair is not 16 bytes each.
    static QString encryptText(QString text);
    // The encrypted version-check parameters (see VersionCheck).
    static QString getCallerPara(QString version);
    // Calls `callback` once: true only for a valid answer with a higher code.
    static void analysisMessage(QString version, const QString& reply, std::function<void(const bool&)> callback);
    // ==== end of cipher wrappers ====
};
