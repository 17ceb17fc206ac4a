/*
 * Supplies the facts about this PC that the program acts on, and turns setting indexes into
 * working bit rates, frame rates and sizes. The CPU counts are central: the constructor takes
 * them, isLowComputer() judges them, and the video limits depend on that verdict as well as on the
 * index. Screen, adapter and CPU readings go through replaceable probes, each behind its own
 * mutex; an empty probe means the real reader. Picture tuning and game checks read the shared
 * SettingConfig state at each call, so their results change during a session. Window titles gather
 * in one locked list that a later check searches.
 */
#include "Utils.h"
#include "FoundationLog.h"

#include "DesktopEntries.h"
#include "LinuxCpuInfo.h"
#include "LinuxDmiInfo.h"
#include "LinuxMemInfo.h"
#include "PciGraphicsAdapters.h"
#include "ProcessModules.h"
#include "ProcessTable.h"
#include "SettingConfig.h"
#include "WindowDeviceInfo.h"
#include "X11WindowTitles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <QProcess>
#include <QSysInfo>

#include <cmath>
#include <mutex>

#include <unistd.h>

// The two size maps are filled once by initWindowSizeMaps(), which the Utils constructor runs; a
// part without a portrait size has no entry in the vertical map.
QMap<QString, QSize> gWindowSizeMapVertical;
QMap<QString, QSize> gWindowSizeMapHorizontal;
QMap<QString, QString> gPresetNameMap;
// Guarded by gWindowTitlesMutex for reading as well as writing, since titles may be added while
// another thread searches the list.
QStringList gWindowTitles;
QMutex gWindowTitlesMutex;

namespace {

// Applies separately to the start and to the run of a command, so one runCommand() call can block
// for about a minute in the worst case.
constexpr int kCommandTimeoutMs = 30000;
// How long a bridge process gets to end on SIGTERM before SIGKILL.
constexpr int kKillGraceMs = 1000;

// Device-bridge executables that may be left running by this or an earlier
// run; matched against the whole process name only, so tools such as
// "qdbus" or "adbd" are never hit.
const QStringList& bridgeProcessNames()
{
    static const QStringList names{QStringLiteral("adb"), QStringLiteral("kadb"), QStringLiteral("wdb"),
                                   QStringLiteral("qdb")};
    return names;
}

// The bridges whose server would hold the phone's bridge connection.
const QStringList& adbProcessNames()
{
    static const QStringList names{QStringLiteral("adb"), QStringLiteral("kadb")};
    return names;
}

// One mutex for each probe slot. They guard only the stored function object and are released
// before a probe runs.
QMutex gCpuProbeMutex;
QMutex gScreenProbeMutex;
QMutex gAdapterProbeMutex;

} // namespace

// Returns the slot itself, not a copy, so the caller must hold gScreenProbeMutex while using the
// reference. The local static makes the slot exist before its first use, even during static
// initialisation.
Utils::ScreenSizeProbe& Utils::screenSizeProbe()
{
    static ScreenSizeProbe probe;
    return probe;
}

// Passing an empty probe brings back the real screen reading in getScreenSize().
void Utils::setScreenSizeProbe(ScreenSizeProbe probe)
{
    QMutexLocker lock(&gScreenProbeMutex);
    screenSizeProbe() = std::move(probe);
}

Utils::GraphicsAdapterProbe& Utils::graphicsAdapterProbe()
{
    static GraphicsAdapterProbe probe;
    return probe;
}

void Utils::setGraphicsAdapterProbe(GraphicsAdapterProbe probe)
{
    QMutexLocker lock(&gAdapterProbeMutex);
    graphicsAdapterProbe() = std::move(probe);
}

// The probe is copied under the lock and called after it is released. A slow probe then blocks
// nobody, and a probe that installs another one does not deadlock on the non-recursive mutex.
// Nothing is cached here: each call asks again.
QList<PciGraphicsAdapters::Adapter> Utils::graphicsAdapters()
{
    GraphicsAdapterProbe probe;
    {
        QMutexLocker lock(&gAdapterProbeMutex);
        probe = graphicsAdapterProbe();
    }
    return probe ? probe() : PciGraphicsAdapters().adapters();
}

Utils::CpuCountProbe& Utils::cpuCountProbe()
{
    static CpuCountProbe probe;
    return probe;
}

Utils* Utils::getInstance()
{
    // A function-local static is built once; concurrent first callers wait.
    static Utils* const instance = new Utils();
    return instance;
}

// Runs inside the initialisation of the static in getInstance(), so nothing called from here, an
// installed CPU probe included, may call getInstance(): entering that initialisation again is
// undefined behaviour.
Utils::Utils()
{
    initWindowSizeMaps();
    measureCpuCounts();
}

// Takes both counts from a single reading, so the pair that isLowComputer() compares belongs
// together.
void Utils::measureCpuCounts()
{
    const QPair<int, int> counts = getCpuCoreCount();
    cpuCores = counts.first;
    cpuLogicalProcessors = counts.second;
}

// Installs the probe and measures again, because the counts are kept in fields and would otherwise
// stay those of the previous source.
void Utils::setCpuCountProbe(CpuCountProbe probe)
{
    {
        QMutexLocker lock(&gCpuProbeMutex);
        cpuCountProbe() = std::move(probe);
    }
    // Must stay outside the locked block: both the constructor, on a first call, and
    // measureCpuCounts() reach getCpuCoreCount(), which takes the same mutex and would deadlock.
    getInstance()->measureCpuCounts();
}

// The pair is physical cores first, logical processors second; a probe must keep that order, as
// measureCpuCounts() assigns by position.
QPair<int, int> Utils::getCpuCoreCount()
{
    CpuCountProbe probe;
    {
        QMutexLocker lock(&gCpuProbeMutex);
        probe = cpuCountProbe();
    }
    if (probe)
        return probe();
    const LinuxCpuInfo cpu;
    return qMakePair(cpu.physicalCores(), cpu.logicalProcessors());
}

bool Utils::isLowComputer()
{
    qCDebug(lcFoundation) << "isLowComputer:" << qMakePair(cpuCores, cpuLogicalProcessors);
    // Both limits must be met to escape the low class: 6 cores with 12 logical processors pass,
    // while 8 cores without hyper-threading (8 and 8) still count as low.
    return cpuCores < 6 || cpuLogicalProcessors < 12;
}

// Result in bits per second, counted in units of 1048576. Index 0 gives 10 units on either class
// of PC; index 4 gives 16 or 20, and other indexes, unknown ones included, give 12 or 16.
int Utils::getBitRate(int index)
{
    constexpr int MiB = 1048576;
    const bool low = isLowComputer();
    switch (index) {
    case 0:
        return 10 * MiB;
    case 4:
        return low ? 16 * MiB : 20 * MiB;
    default:
        return low ? 12 * MiB : 16 * MiB;
    }
}

int Utils::getMaxFps(int index)
{
    // Decided before the index is looked at, so on a low PC neither the user's choice nor the
    // phone's refresh rate has an effect.
    if (isLowComputer())
        return 30;
    switch (index) {
    case 0:
        // Read at each call, so the result follows the phone; until a rate is set it is the start
        // value of 60.
        return SettingConfig::getInstance()->phoneRefreshRate.load();
    case 2:
        return 90;
    case 3:
        return 120;
    default:
        return 60;
    }
}

int Utils::getMaxSize(int index)
{
    // As with the frame rate, the low class overrides the index: index 0 means 640 on a faster PC
    // but 1600 here.
    if (isLowComputer())
        return 1600;
    switch (index) {
    case 0:
        return 640;
    case 1:
        return 1600;
    case 3:
        return 1280;
    case 5:
        // The phone's long side; -1 until the phone has reported its screen.
        return SettingConfig::getInstance()->deviceSize.load().height();
    // Indexes 2 and 4 land here along with unknown values.
    default:
        return 1920;
    }
}

bool Utils::isVideoContentOff()
{
    // The PC class wins over the stored choice: on a low PC the feature is off even when the user
    // has turned it on.
    return isLowComputer() || !SettingConfig::getInstance()->getVideoContent();
}

// Strips the echo of the command's last word and flattens the rest. With a command ending in
// "model", the output "Model: X1\n" becomes ": X1". The word is removed wherever it occurs, in any
// letter case.
QString Utils::cleanCommandOutput(const QString& command, const QString& output)
{
    QString text = output;
    const QString lastWord = command.split(QLatin1Char(' ')).last();
    // A command that ends in a blank has an empty last word; then nothing is cut from the output.
    if (!lastWord.isEmpty())
        text.remove(lastWord, Qt::CaseInsensitive);
    // Line breaks are deleted, not turned into blanks, so "a\nb" comes back as "ab". Only the
    // remaining runs of white space are reduced to single blanks by simplified().
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.simplified();
}

// Blocks the calling thread until the program ends or times out. An empty command and a failed
// start both give an empty string, the same as a program that prints nothing; standard error and
// the exit code are not reported.
QString Utils::runCommand(QString command)
{
    // No shell: the text is split into a program and its arguments, so no
    // character of it can start a second command.
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return QString();
    const QString program = arguments.takeFirst();
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(kCommandTimeoutMs))
        return QString();
    // Ends the program's standard input, so one that reads until end of file does not sit waiting
    // until the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(kCommandTimeoutMs)) {
        // The second wait lets the killed process be collected before QProcess is destroyed.
        // Whatever it printed up to then is still read and returned below.
        process.kill();
        process.waitForFinished(1000);
    }
    return cleanCommandOutput(command, QString::fromLocal8Bit(process.readAllStandardOutput()));
}

bool Utils::isPubgGame()
{
    static const QStringList packages{
        QStringLiteral("com.tencent.tmgp.pubgmhd"), QStringLiteral("com.tencent.ig"),
        QStringLiteral("com.pubg.krmobile"), QStringLiteral("com.rekoo.pubgm"),
        QStringLiteral("com.vng.pubgmobile")};
    // Whole package names are compared, case included; a variant with a suffix does not match.
    return packages.contains(SettingConfig::getInstance()->currentPackage.load());
}

namespace {

// The frame is the phone's whole screen turned to landscape.
bool fillsLandscapeScreen(int width, int height)
{
    // With the phone at 1080 x 2400, only a frame of exactly 2400 x 1080 matches. Before the phone
    // has reported its screen, deviceSize is -1 x -1, which no real frame equals.
    const QSize device = SettingConfig::getInstance()->deviceSize.load();
    return width == device.height() && height == device.width();
}

} // namespace

// The correction for a game is added to the returned value only. The stored setting stays as the
// user chose it, so repeated calls do not add up.
float Utils::getBrightness(QString package)
{
    const float stored = SettingConfig::getInstance()->getBrightness();
    if (package == QLatin1String("com.tencent.tmgp.speedmobile"))
        return stored + (-0.05f);
    if (package == QLatin1String("com.tencent.tmgp.cf"))
        return stored + (-0.015f);
    return stored;
}

float Utils::getExposure(QString package)
{
    const float stored = SettingConfig::getInstance()->getExposure();
    if (package == QLatin1String("com.tencent.tmgp.speedmobile"))
        return stored + 0.05f;
    if (package == QLatin1String("com.tencent.tmgp.cf"))
        return stored + 0.01f;
    return stored;
}

// Raised only when both conditions hold: the frame fills the phone's landscape screen and
// SettingConfig's current package is on the isPubgGame() list. A stored 0.10 then gives 0.12.
float Utils::getContrast(QString package, int width, int height)
{
    const float stored = SettingConfig::getInstance()->getContrast();
    if (fillsLandscapeScreen(width, height) && isPubgGame())
        return stored + 0.02f;
    return stored;
}

float Utils::getSaturation(QString package, int width, int height)
{
    const float stored = SettingConfig::getInstance()->getSaturation();
    if (fillsLandscapeScreen(width, height) && isPubgGame())
        return stored + 0.02f;
    return stored;
}

// Unlike contrast and saturation, anchor mode alone is enough here, whatever the frame size. The
// listed games get the smaller step of 0.25, other content 0.35.
float Utils::getSharpness(QString package, int width, int height)
{
    const float stored = SettingConfig::getInstance()->getSharpness();
    if (SettingConfig::getInstance()->isAnchorMode.load() || fillsLandscapeScreen(width, height))
        return stored + (isPubgGame() ? 0.25f : 0.35f);
    return stored;
}

int Utils::getUiLanguage()
{
    return getUiLanguageIn(QCoreApplication::applicationDirPath());
}

// A single file named "en" or "cn" in the local folder overrides the language of the default
// locale. A missing folder, several files or another name leaves that language in place. The
// result is a QLocale::Language value as an int.
int Utils::getUiLanguageIn(const QString& appDir)
{
    int language = QLocale().language();
    const QDir local(appDir + QStringLiteral("/local/"));
    if (!local.exists())
        return language;
    const QStringList files = local.entryList(QDir::Files, QDir::Unsorted);
    if (files.size() != 1)
        return language;
    if (files.first() == QLatin1String("en")) {
        // The shared flag is written only when a marker file decides. On the other paths it keeps
        // its earlier value, so it need not agree with the returned language.
        SettingConfig::getInstance()->isEnglish.store(1);
        language = QLocale::English;
    } else if (files.first() == QLatin1String("cn")) {
        SettingConfig::getInstance()->isEnglish.store(0);
        language = QLocale::Chinese;
    }
    return language;
}

QMap<QString, QString> Utils::getPresetNameMap()
{
    static std::once_flag filled;
    std::call_once(filled, [] {
        // Entries already present are left alone and nothing is added to them.
        if (!gPresetNameMap.isEmpty())
            return;
        // Each display name begins with a blank, which a caller comparing or trimming the text
        // must allow for.
        gPresetNameMap.insert(QStringLiteral("使命召唤_预置"), QStringLiteral(" 使命召唤_preset"));
        gPresetNameMap.insert(QStringLiteral("绝地求生_超广角"), QStringLiteral(" 绝地求生_Ultra wide"));
        gPresetNameMap.insert(QStringLiteral("绝地求生_预置"), QStringLiteral(" 绝地求生_preset"));
        gPresetNameMap.insert(QStringLiteral("穿越火线_预置"), QStringLiteral(" 穿越火线_preset"));
        gPresetNameMap.insert(QStringLiteral("和平精英_预置"), QStringLiteral(" 和平精英_preset"));
        gPresetNameMap.insert(QStringLiteral("和平精英_超广角"), QStringLiteral(" 和平精英_Ultra wide"));
        gPresetNameMap.insert(QStringLiteral("王者荣耀_预置"), QStringLiteral(" 王者荣耀_preset"));
        gPresetNameMap.insert(QStringLiteral("QQ飞车_预置"), QStringLiteral(" QQ飞车_preset"));
        gPresetNameMap.insert(QStringLiteral("跑跑卡丁车_预置"), QStringLiteral(" 跑跑卡丁车_preset"));
    });
    // Returned by value: changes a caller makes to its map do not reach the shared one.
    return gPresetNameMap;
}

void Utils::initWindowSizeMaps()
{
    struct Row
    {
        const char* part;
        QSize portrait;
        QSize landscape;
    };
    // Static so that the lambda below can read it without a capture. A new part needs only a new
    // row here.
    static const Row rows[] = {
        {"actionButton", QSize(206, 48), QSize(206, 48)},
        {"windowIcon", QSize(180, 48), QSize(260, 48)},
        {"menuFrame", QSize(438, 48), QSize(1680, 48)},
        {"mainFrame", QSize(438, 924), QSize(1680, 753)},
        {"stateLayout", QSize(438, 48), QSize(1680, 48)},
        {"aodSettingLayout", QSize(72, 48), QSize(90, 48)},
        {"navigationButton", QSize(144, 48), QSize(144, 48)},
        {"settingLayout", QSize(72, 48), QSize(144, 48)},
        {"recordingContent", QSize(), QSize(100, 48)}, // landscape only
        {"mainWindow", QSize(438, 1020), QSize(1680, 850)},
    };
    // Creation (possibly on a pool thread) and the main window both call
    // this; the maps are filled once and only read afterwards.
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (const Row& row : rows) {
            const QString part = QString::fromLatin1(row.part);
            // An unset QSize is -1 x -1 and therefore invalid, so the landscape-only part gets no
            // portrait entry.
            if (row.portrait.isValid())
                gWindowSizeMapVertical.insert(part, row.portrait);
            gWindowSizeMapHorizontal.insert(part, row.landscape);
        }
    });
}

// Each step takes out the largest unit and leaves the remainder in ms. 90061001 gives "1d 1h 1m 1s
// 1ms". Units of zero are skipped, and since the blank belongs to the following unit, 61000 gives
// " 1m 1s" with a leading blank. Zero and negative durations give an empty string.
QString Utils::formatDuration(int ms)
{
    const int days = ms / 86400000;
    ms -= days * 86400000;
    const int hours = ms / 3600000;
    ms -= hours * 3600000;
    const int minutes = ms / 60000;
    ms -= minutes * 60000;
    const int seconds = ms / 1000;
    ms -= seconds * 1000;

    QString text;
    if (days > 0)
        text += QStringLiteral("%1d").arg(days);
    if (hours > 0)
        text += QStringLiteral(" %1h").arg(hours);
    if (minutes > 0)
        text += QStringLiteral(" %1m").arg(minutes);
    if (seconds > 0)
        text += QStringLiteral(" %1s").arg(seconds);
    if (ms > 0)
        text += QStringLiteral(" %1ms").arg(ms);
    return text;
}

// Two lower-case digits for each byte with no separator, the unbroken form HexStringToByteArray()
// expects.
QString Utils::ByteArrayToHexString(QByteArray data)
{
    return QString::fromLatin1(data.toHex());
}

// Changes the caller's string as well: after the call "0aff" reads "0a ff". The input must be
// unbroken digits, because pairs are counted by position and a blank inside would shift them. With
// an odd count the last digit forms its own byte: "abc" gives 0xab, 0x0c.
QByteArray Utils::HexStringToByteArray(QString& hex)
{
    hex = hex.trimmed();
    // One blank after every pair of characters. Built in one pass: inserting
    // the blanks one by one moves the rest of the text each time, which takes
    // minutes for a file of a few megabytes.
    QString spaced;
    // Room for the text and one blank for each pair, so appending does not need to reallocate.
    spaced.reserve(hex.length() + hex.length() / 2);
    for (int i = 0; i < hex.length(); ++i) {
        spaced.append(hex.at(i));
        if (i % 2 == 1)
            spaced.append(QLatin1Char(' '));
    }
    hex = spaced.simplified();

    QByteArray bytes;
    const QStringList pieces = hex.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        bool ok = false;
        const uint value = piece.toUInt(&ok, 16);
        // A bad pair is logged and left out, not replaced by a zero, so the result is shorter and
        // later bytes move forward. Callers that need a fixed length must check the size.
        if (ok)
            bytes.append(char(value & 0xFF));
        else
            qCDebug(lcFoundation) << "HexStringToByteArray: not a valid hexadecimal character" << piece;
    }
    return bytes;
}

// --- PC probes ---------------------------------------------------------------

QString Utils::getCpuName()
{
    return LinuxCpuInfo().modelName();
}

QString Utils::getComputerVendor()
{
    return LinuxDmiInfo().vendorAndVersion();
}

// One adapter to a line, in the given order. The software renderer's name is dropped when it
// follows another adapter but kept when it comes first, so a PC with nothing else still shows
// something.
QString Utils::joinAdapterDescriptions(const QStringList& descriptions)
{
    QString result;
    for (const QString& description : descriptions) {
        if (result.isEmpty())
            result = description;
        else if (description != QLatin1String("Microsoft Basic Render Driver"))
            result += QLatin1Char('\n') + description;
    }
    return result;
}

QString Utils::dCard()
{
    QStringList descriptions;
    const QList<PciGraphicsAdapters::Adapter> adapters = graphicsAdapters();
    for (const PciGraphicsAdapters::Adapter& adapter : adapters) {
        qCDebug(lcFoundation) << "Utils dCard:" << adapter.description;
        descriptions.append(adapter.description);
    }
    return joinAdapterDescriptions(descriptions);
}

// Either sign is enough: the PCI vendor id, or the name in any letter case for an adapter whose id
// does not tell.
bool Utils::isNvidiaAdapter(const PciGraphicsAdapters::Adapter& adapter)
{
    constexpr quint16 kNvidia = 0x10de;
    return adapter.vendorId == kNvidia || adapter.description.contains(QLatin1String("NVIDIA"), Qt::CaseInsensitive);
}

bool Utils::isIntelAdapter(const PciGraphicsAdapters::Adapter& adapter)
{
    // Linux names read "Intel Corporation ...", never "Intel(R)", so the
    // vendor id decides as well as the name.
    constexpr quint16 kIntel = 0x8086;
    return adapter.vendorId == kIntel || adapter.description.contains(QLatin1String("Intel"), Qt::CaseInsensitive);
}

bool Utils::hasHardwareEncoderVendor(const QList<PciGraphicsAdapters::Adapter>& adapters)
{
    for (const PciGraphicsAdapters::Adapter& adapter : adapters) {
        if (isNvidiaAdapter(adapter) || isIntelAdapter(adapter))
            return true;
    }
    return false;
}

bool Utils::hasGpuVendor(int index)
{
    // The index is tested first, so other values return false without reading the adapters.
    return index == 1 && hasHardwareEncoderAdapter();
}

bool Utils::hasHardwareEncoderAdapter()
{
    return hasHardwareEncoderVendor(graphicsAdapters());
}

QString Utils::formatMemorySize(qint64 totalBytes)
{
    // Divides by 1024 cubed although the label says GB: 17179869184 bytes give "16.0GB", and
    // 16500000000 give "15.4GB".
    const float gib = float(double(totalBytes) / 1073741824.0);
    return QStringLiteral("%1GB").arg(QString::asprintf("%.1f", double(gib)));
}

QString Utils::getMemorySize()
{
    return formatMemorySize(LinuxMemInfo().totalBytes());
}

bool Utils::isSixtyFourBitArchitecture(const QString& cpuArchitecture)
{
    // "x86_64", "arm64", "ia64", "riscv64", "power64", "mips64", ... and s390x.
    return cpuArchitecture.contains(QLatin1String("64")) || cpuArchitecture == QLatin1String("s390x");
}

QString Utils::getOsInfo()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ')
        + (isSixtyFourBitArchitecture(QSysInfo::currentCpuArchitecture()) ? QStringLiteral("64Bit")
                                                                           : QStringLiteral("32Bit"));
}

// An installed probe replaces the window system reading completely; as with the other probes, it
// runs after the lock is released.
QSize Utils::getScreenSize()
{
    ScreenSizeProbe probe;
    {
        QMutexLocker lock(&gScreenProbeMutex);
        probe = screenSizeProbe();
    }
    if (probe)
        return probe();
    return WindowDeviceInfo().getScreenSize();
}

// Each axis is converted with its own dpi, so pixels that are not square are handled. 1920 x 1080
// at 96 dpi is 20 by 11.25 inches, a diagonal of about 22.9.
float Utils::diagonalInches(int widthPx, int heightPx, int dpiX, int dpiY)
{
    // A screen that reports no dpi gives 0, which callers must read as unknown; it also keeps the
    // divisions below from dividing by zero.
    if (dpiX <= 0 || dpiY <= 0)
        return 0.0f;
    const double w = double(widthPx) / dpiX;
    const double h = double(heightPx) / dpiY;
    const double diagonal = std::sqrt(w * w + h * h);
    return std::isfinite(diagonal) ? float(diagonal) : 0.0f;
}

float Utils::getScreenInches()
{
    // Read on the GUI thread, with the other screen values.
    return WindowDeviceInfo::screenInches();
}

// --- processes, modules, windows, installed software -----------------------

bool Utils::isAdbRunning()
{
    // Looks under the current user's id, and only for the names in adbProcessNames(). The other
    // bridges that killAdbProcess() ends do not count as running here.
    return !ProcessTable().find(adbProcessNames(), uint(::getuid())).isEmpty();
}

void Utils::killAdbProcess()
{
    const ProcessTable table;
    // Selected by name and current user id, not by parentage, so a bridge the user started outside
    // this program is ended too.
    const QList<ProcessTable::Process> victims = table.find(bridgeProcessNames(), uint(::getuid()));
    for (const ProcessTable::Process& process : victims)
        qCDebug(lcFoundation) << "Kill channel process" << process.name << process.pid;
    table.terminate(victims, kKillGraceMs);
}

// Returns 1 when a path with that text is found. A failed reading and a clean negative both give
// 0; only the log tells them apart.
int Utils::CheckProcessModule()
{
    const std::optional<bool> hooked = ProcessModules().anyPathContains(QStringLiteral("graphics-hook"));
    if (!hooked) {
        qCDebug(lcFoundation) << "Get process shortcut failed";
        return 0;
    }
    return *hooked ? 1 : 0;
}

// Returns how many titles were new. With "A" in the list, adding "A", "", "B", "B" returns 1:
// blanks and repeats are skipped, also within the same batch. Earlier titles stay, so the list is
// a record of what has been seen.
int Utils::addWindowTitles(const QStringList& titles)
{
    QMutexLocker lock(&gWindowTitlesMutex);
    int added = 0;
    for (const QString& title : titles) {
        if (!title.isEmpty() && !gWindowTitles.contains(title)) {
            gWindowTitles.append(title);
            ++added;
        }
    }
    return added;
}

// The result tells whether titles could be read, not whether new ones turned up: 1 is returned
// even when the list did not grow.
int Utils::collectWindowTitles()
{
    const std::optional<QStringList> titles = X11WindowTitles::visibleTitles();
    if (!titles)
        return 0;
    addWindowTitles(*titles);
    return 1;
}

QString Utils::tencentLiveAssistantName()
{
    return QStringLiteral("企鹅电竞直播助手");
}

// Searches the collected titles for an exact match and does not query the window system, so
// collectWindowTitles() has to run first.
bool Utils::isTencentLiveWindowOpen()
{
    QMutexLocker lock(&gWindowTitlesMutex);
    return gWindowTitles.contains(tencentLiveAssistantName());
}

bool Utils::isInstallTencent()
{
    const QString assistant = tencentLiveAssistantName();
    const QStringList names = DesktopEntries().names();
    for (const QString& name : names) {
        // A partial match in any letter case, looser than the window check, so an entry with a
        // version or suffix after the name is found too.
        if (name.contains(assistant, Qt::CaseInsensitive)) {
            qCDebug(lcFoundation) << "Install tencent live";
            return true;
        }
    }
    return false;
}

// ==== cipher wrappers: key normalisation, QR payload, version check ====
#include "ConfigText.h"
#include "QAESEncryption.h"
#include "VersionCheck.h"

// Gives either exactly 16 characters or an empty string: longer keys are cut, shorter ones are
// rejected and not padded.
QString Utils::normalizeKey(QString key)
{
    if (key.length() > 16)
        return key.left(16);
    if (key.length() < 16)
        return QString();
    return key;
}

// Returns the cipher text as hexadecimal digits, or an empty string when a key is unusable. PKCS7
// fills up to the next multiple of 16 bytes: 5 bytes of text give 32 digits, while exactly 16
// bytes gain a whole block and give 64.
QString Utils::encryptText(QString text)
{
    const QByteArray key = normalizeKey(gLocalAesKey).toUtf8();
    const QByteArray iv = normalizeKey(gLocalAesIv).toUtf8();
    // Sizes are checked again because normalizeKey() counts characters and the cipher needs bytes:
    // 16 characters with one "é" make 17 bytes in UTF-8. The warning names the settings but must
    // not print their values.
    if (key.size() != 16 || iv.size() != 16) {
        qCWarning(lcFoundation) << "encryptText: LocalAesKey and LocalAesIv in config.ini must be 16 bytes each";
        return QString();
    }
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    return ByteArrayToHexString(aes.encode(text.toUtf8(), key, iv));
}

QString Utils::getCallerPara(QString version)
{
    return VersionCheck::callerParameters(version);
}

// Reduces the analysis to yes or no: results other than NewerVersion reach the callback as false.
// The callback runs on the calling thread before this method returns.
void Utils::analysisMessage(QString version, const QString& reply, std::function<void(const bool&)> callback)
{
    const bool newer = VersionCheck::analyse(version, reply) == VersionCheck::Result::NewerVersion;
    // Calling an empty std::function would throw, so a caller may pass none.
    if (callback)
        callback(newer);
}
// ==== end of cipher wrappers ====
