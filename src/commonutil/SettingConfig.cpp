/*
 * Keeps the program's settings in two INI files behind typed getters and setters. A Key selects a
 * row of kKeys, which gives the stored name, the file, the type and the default; reads and writes
 * then pass through withStore, which holds that file's lock around the QSettings call. Before a
 * store is first opened and before each explicit sync, fileIsSafe examines the file, and one that
 * fails is moved aside by setAside and replaced by a fresh store. Cipher and version-check texts
 * bypass the table through readToolText, and the run-time flags stay in memory.
 */
#include "SettingConfig.h"
#include "FoundationLog.h"

#include "GamePackageList.h"
#include "SettingsFileCheck.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <new>

namespace {

using Key = SettingConfig::Key;
using Store = SettingConfig::Store;

// QSettings takes the part before the slash as the section, so "common/LogLevel" is the entry
// LogLevel under [common].
constexpr const char* kGroup = "common/";

// Every key lives in the one group, named in full at each access so that no
// group state is shared between callers.
QString groupKey(const char* name)
{
    return QLatin1String(kGroup) + QLatin1String(name);
}

// One row per stored key, in the order of SettingConfig::Key. The default's
// variant type is the one the getter converts from; keyboard_alpha,
// mouse_controll and VideoContent default to an int on purpose.
const SettingConfig::KeyInfo kKeys[] = {
    {"AdbPath", Store::Tool, QMetaType::QString, QVariant(QString())},
    {"CodecOptions", Store::Tool, QMetaType::QString, QVariant(QStringLiteral("-"))},
    {"DownloadUrl", Store::Tool, QMetaType::QString,
     QVariant(QStringLiteral("https://www.solvanestudio.com/active/solvanestudio.html"))},
    {"LogLevel", Store::Tool, QMetaType::QString, QVariant(QStringLiteral("info"))},
    {"mipmap", Store::Tool, QMetaType::Int, QVariant(0)},
    {"PushFilePath", Store::Tool, QMetaType::QString, QVariant(QStringLiteral("/sdcard/"))},
    {"ServerPath", Store::Tool, QMetaType::QString,
     QVariant(QStringLiteral("/data/local/tmp/solvanestudio-server.jar"))},
    {"ServerVersion", Store::Tool, QMetaType::QString, QVariant(QStringLiteral("1.15"))},
    {"UseDesktopOpenGL", Store::Tool, QMetaType::Int, QVariant(-1)},
    {"HelpPageUrl", Store::Tool, QMetaType::QString,
     QVariant(QStringLiteral("https://www.solvanestudio.com/thread-2629956-1-1.html"))},

    {"anchorModeNotice", Store::User, QMetaType::Bool, QVariant(false)},
    {"audio_effect", Store::User, QMetaType::Int, QVariant(0)},
    {"audio_source", Store::User, QMetaType::Int, QVariant(2)},
    {"auto_connect", Store::User, QMetaType::Bool, QVariant(false)},
    {"BitRateIndex", Store::User, QMetaType::Int, QVariant(2)},
    {"Brightness", Store::User, QMetaType::Float, QVariant(0.0)},
    {"config_version", Store::User, QMetaType::QString, QVariant()},
    {"Constrast", Store::User, QMetaType::Float, QVariant(0.08)},
    {"display_change", Store::User, QMetaType::Int, QVariant(0)},
    {"display_qua", Store::User, QMetaType::Int, QVariant(3)},
    {"EncodeIndex", Store::User, QMetaType::Int, QVariant(0)},
    {"Exposure", Store::User, QMetaType::Float, QVariant(0.0)},
    {"first_notice", Store::User, QMetaType::Bool, QVariant(false)},
    {"FPSIndex", Store::User, QMetaType::Int, QVariant(1)},
    {"FramelessWindow", Store::User, QMetaType::Bool, QVariant(false)},
    {"FrameRateIndex", Store::User, QMetaType::Int, QVariant(5)},
    {"gamma_size", Store::User, QMetaType::Float, QVariant(0.0)},
    {"high_fps", Store::User, QMetaType::Bool, QVariant(false)},
    {"HueAdjust", Store::User, QMetaType::Float, QVariant(180.0)},
    {"keyboard_alpha", Store::User, QMetaType::Float, QVariant(80)},
    {"MaxSizeIndex", Store::User, QMetaType::Int, QVariant(4)},
    {"mouse_controll", Store::User, QMetaType::Float, QVariant(50)},
    {"MouseControlNeverAsk", Store::User, QMetaType::Bool, QVariant(false)},
    {"record_logo", Store::User, QMetaType::Bool, QVariant(true)},
    {"record_notice_again", Store::User, QMetaType::Bool, QVariant(false)},
    {"RecordFormatIndex", Store::User, QMetaType::Int, QVariant(0)},
    {"RecordPath", Store::User, QMetaType::QString, QVariant()},
    {"ROTATIONIndex", Store::User, QMetaType::Int, QVariant(0)},
    {"Shaprness", Store::User, QMetaType::Float, QVariant(0.1)},
    {"single_window", Store::User, QMetaType::Bool, QVariant(false)},
    {"Stauration", Store::User, QMetaType::Float, QVariant(0.0)},
    {"tool_version", Store::User, QMetaType::QString, QVariant()},
    {"VideoContent", Store::User, QMetaType::Bool, QVariant(0)},
};
// Proves the number of rows, not their order. A new key needs its row at the same position as in
// the enum, or keys after it read each other's entries. The names are what existing files contain,
// odd spellings included; renaming one makes its saved value unreachable.
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == static_cast<size_t>(Key::Count),
              "one table row per key");


// Converts to the key's type, so a value typed into the file by hand (or of
// the wrong form) reads as the conversion's null value, never as garbage.
QVariant convertTo(const QVariant& v, QMetaType::Type type)
{
    // Applies to stored values and defaults alike. A default replaces only a missing entry:
    // MaxSizeIndex=abc reads as 0, not as the table's 4.
    switch (type) {
    case QMetaType::Int: return QVariant(v.toInt());
    // Text becomes false only when it is empty, "0" or "false" in any letter case; other text
    // becomes true.
    case QMetaType::Bool: return QVariant(v.toBool());
    // Narrows the table's double defaults such as 0.08, and turns the int 80 of keyboard_alpha
    // into 80.0.
    case QMetaType::Float: return QVariant(v.toFloat());
    default: return QVariant(v.toString());
    }
}

} // namespace

namespace {
// Serialises building and destroying the instance. Both variables are constant-initialised, so
// getInstance also works during the start-up of other static objects.
std::mutex gInstanceLock;
std::atomic<SettingConfig*> gInstance{nullptr};
} // namespace

SettingConfig* SettingConfig::getInstance()
{
    // Fast path without the lock. The acquire pairs with the release store below, so a caller that
    // sees the pointer also sees a fully constructed object.
    if (SettingConfig* s = gInstance.load(std::memory_order_acquire))
        return s;
    // The first caller builds the object; concurrent callers wait for it.
    std::lock_guard<std::mutex> locker(gInstanceLock);
    // Looked up again because another thread may have built the object while this one waited;
    // relaxed order is enough, as the mutex already orders the two threads.
    SettingConfig* s = gInstance.load(std::memory_order_relaxed);
    if (!s) {
        s = new SettingConfig;
        // Published only after the constructor has returned, so the fast path cannot hand out an
        // object whose stores are not open yet.
        gInstance.store(s, std::memory_order_release);
    }
    return s;
}

void SettingConfig::destroyInstance()
{
    std::lock_guard<std::mutex> locker(gInstanceLock);
    // Empties the pointer before the destructor runs, and does nothing when no instance exists.
    // Pointers obtained earlier become invalid, so no other thread may still be using them; a
    // later getInstance builds a new object from the files.
    delete gInstance.exchange(nullptr);
}

QString SettingConfig::defaultRecordPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/QVX");
}

QString SettingConfig::getConfigDir()
{
    // Worked out once, at the first call. The path contains the application's names, so these must
    // be set before anything asks for the settings.
    static const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QVX/config");
    return dir;
}

const SettingConfig::KeyInfo& SettingConfig::keyInfo(Key key)
{
    // The index is not checked: key must be a real key, as Key::Count lies one past the last row.
    return kKeys[static_cast<int>(key)];
}

SettingConfig::SettingConfig()
{
    const QString dir = getConfigDir();
    // The two files are checked and opened separately, so a damaged one costs only its own
    // settings.
    openStore(m_tool, dir + QStringLiteral("/config.ini"));
    openStore(m_user, dir + QStringLiteral("/userdata.ini"));
}

// Runs from the constructor, before the object is published, and therefore takes no lock. The
// check has to precede openSettings, because QSettings parses the file itself. Either branch
// leaves h.settings set, which withStore relies on when it dereferences it.
void SettingConfig::openStore(StoreHandle& h, const QString& path)
{
    h.path = path;
    if (fileIsSafe(h))
        openSettings(h);
    else
        setAside(h);
}

void SettingConfig::openSettings(StoreHandle& h)
{
    h.settings = std::make_unique<QSettings>(h.path, QSettings::IniFormat);
    // Must follow the construction directly, before any value is accessed; without it, non-ASCII
    // text in the file, such as a folder name in RecordPath, is not treated as UTF-8.
    h.settings->setIniCodec("UTF-8");
}

// Tells whether QSettings may load the file. The size and modification time of the last file that
// passed are remembered, so an unchanged file is not read again; any write that changes either one
// leads to a new check.
bool SettingConfig::fileIsSafe(StoreHandle& h)
{
    const QFileInfo info(h.path);
    // A file that does not exist yet is an empty store, and all its settings take their defaults.
    if (!info.exists())
        return true;
    const qint64 time = info.lastModified().toMSecsSinceEpoch();
    if (info.size() == h.checkedSize && time == h.checkedTime)
        return true;
    QFile file(h.path);
    // No size or time is recorded here, so the content is examined once the file becomes readable.
    if (!file.open(QIODevice::ReadOnly))
        return true; // the store reads nothing either
    if (!SettingsFileCheck::isSafe(file.readAll()))
        return false;
    // These values were taken before the content was read. A file that changes in between no
    // longer matches them and is examined again at the next check.
    h.checkedSize = info.size();
    h.checkedTime = time;
    return true;
}

SettingConfig::~SettingConfig()
{
    // Goes through the checked path, so a file damaged on disk since the last check is moved aside
    // before the pending changes are merged with it.
    sync();
}

// Gives a modifiable handle even from a const method, because a mere read also takes the lock and
// may have to replace the store.
SettingConfig::StoreHandle& SettingConfig::handle(Store store) const
{
    return store == Store::Tool ? m_tool : m_user;
}

// Runs use on the store with its lock held from the check to the end of the access, so no other
// thread meets a store that is being replaced. use may run twice, so it must be repeatable, and it
// must not reach the same store through another method: the mutex is not recursive and the call
// would block forever.
template <typename Use>
auto SettingConfig::withStore(StoreHandle& h, Use use, bool checkFile) -> decltype(use(*h.settings))
{
    std::lock_guard<std::mutex> locker(h.lock);
    // Requested by the syncs only, because a sync merges the file's current content into the
    // store.
    if (checkFile && !fileIsSafe(h))
        setAside(h);
    try {
        return use(*h.settings);
    } catch (const std::bad_alloc&) {
        // Running out of memory is taken as a sign of a damaged file; the store is replaced and
        // the access repeated below.
        setAside(h);
    }
    // Outside the try block, so a second failure goes to the caller instead of looping.
    return use(*h.settings);
}

// The caller holds h.lock, except during construction, when no other thread can reach the handle.
void SettingConfig::setAside(StoreHandle& h)
{
    // A damaged or hand-made serialised value ("@Variant(...)") can make
    // Qt's reader ask for gigabytes or read through a null pointer while it
    // loads the whole file; the program would end at every start. The file
    // is kept for the user beside the new one. It is moved before the old
    // store goes: that store writes what it still holds into a new file
    // and must not read the damaged one again.
    const QString path = h.path;
    const QString aside = path + QStringLiteral(".bak");
    // QFile::rename does not overwrite, so an older copy has to go first. Only the latest
    // set-aside file remains, for example userdata.ini.bak beside userdata.ini.
    QFile::remove(aside);
    const bool kept = QFile::rename(path, aside);
    h.settings.reset();
    // No real file has size -1, so the next check reads the new file instead of trusting the old
    // file's values.
    h.checkedSize = -1;
    h.checkedTime = -1;
    qCWarning(lcFoundation).noquote() << "Settings file" << path << "cannot be read;"
                                      << (kept ? "it is kept as " + aside + "," : QStringLiteral("and"))
                                      << "its settings take their defaults";
    openSettings(h);
}

// Shared by value and by the getters whose caller supplies the default. That default is used only
// when the entry is missing.
QVariant SettingConfig::read(Key key, const QVariant& defaultValue) const
{
    const KeyInfo& info = keyInfo(key);
    const QString name = groupKey(info.name);
    const QVariant raw = withStore(handle(info.store),
                                   [&](QSettings& s) { return s.value(name, defaultValue); });
    // Done after the lock is released, and for defaults too: the int 0 of VideoContent comes out
    // as false.
    return convertTo(raw, info.type);
}

QVariant SettingConfig::value(Key key) const
{
    // The table row has no default for this key, as the folder depends on the user's account and
    // is worked out at the call.
    if (key == Key::RecordPath)
        return read(key, SettingConfig::defaultRecordPath());
    return read(key, keyInfo(key).defaultValue);
}

void SettingConfig::setValue(Key key, const QVariant& value)
{
    const KeyInfo& info = keyInfo(key);
    StoreHandle& h = handle(info.store);
    // Stored in the key's own type: floats as a float variant, not a double.
    const QVariant typed = convertTo(value, info.type);
    const QString name = groupKey(info.name);
    // Changes the value in memory, where the next read finds it; it reaches the file with a later
    // sync or QSettings' own delayed write.
    withStore(h, [&](QSettings& s) { s.setValue(name, typed); });
}

void SettingConfig::sync()
{
    // The locks are taken one after the other, not together, so this cannot deadlock with a thread
    // that uses the other store.
    for (StoreHandle* h : {&m_tool, &m_user})
        withStore(*h, [](QSettings& s) { s.sync(); }, true);
}

// ---- config.ini
QString SettingConfig::getAdbPath() const { return value(Key::AdbPath).toString(); }
// Getters in this and the next section ask the store at each call and cache nothing, so they see a
// setter's change even before it is in the file.
QString SettingConfig::getCodecOptions() const { return value(Key::CodecOptions).toString(); }
QString SettingConfig::getLogLevel() const { return value(Key::LogLevel).toString(); }
int SettingConfig::getMipmap() const { return value(Key::Mipmap).toInt(); }
void SettingConfig::setMipmap(int v) { setValue(Key::Mipmap, v); }
QString SettingConfig::getDownloadUrl() const { return value(Key::DownloadUrl).toString(); }
QString SettingConfig::getPushFilePath() const { return value(Key::PushFilePath).toString(); }
QString SettingConfig::getServerPath() const { return value(Key::ServerPath).toString(); }
QString SettingConfig::getServerVersion() const { return value(Key::ServerVersion).toString(); }
QString SettingConfig::getHelpPageUrl() const { return value(Key::HelpPageUrl).toString(); }
int SettingConfig::getUseDesktopOpenGL() const { return value(Key::UseDesktopOpenGL).toInt(); }
void SettingConfig::setUseDesktopOpenGL(int v)
{
    setValue(Key::UseDesktopOpenGL, v);
    // The other setters leave the writing for later; this one syncs config.ini before it returns,
    // and userdata.ini is not touched.
    withStore(m_tool, [](QSettings& s) { s.sync(); }, true);
}

// ---- userdata.ini
bool SettingConfig::getAnchorModeNotice() const { return value(Key::AnchorModeNotice).toBool(); }
void SettingConfig::setAnchorModeNotice(bool v) { setValue(Key::AnchorModeNotice, v); }
int SettingConfig::getAudioEffect() const { return value(Key::AudioEffect).toInt(); }
void SettingConfig::setAudioEffect(int v) { setValue(Key::AudioEffect, v); }
int SettingConfig::getAudioSource() const { return value(Key::AudioSource).toInt(); }
void SettingConfig::setAudioSource(int v) { setValue(Key::AudioSource, v); }
bool SettingConfig::getAutoConnect() const { return value(Key::AutoConnect).toBool(); }
void SettingConfig::setAutoConnect(bool v) { setValue(Key::AutoConnect, v); }
int SettingConfig::getBitRateIndex() const { return value(Key::BitRateIndex).toInt(); }
// Index setters store the number as given, without a range check, so callers must pass a valid
// index and readers must cope with a hand-edited one.
void SettingConfig::setBitRateIndex(int v) { setValue(Key::BitRateIndex, v); }
float SettingConfig::getBrightness() const { return value(Key::Brightness).toFloat(); }
void SettingConfig::setBrightness(float v) { setValue(Key::Brightness, v); }
QString SettingConfig::getConfigVersion(const QString& defaultValue) const
{
    // The table row has no default for this key; the caller's one lets it tell a missing entry
    // from a stored version.
    return read(Key::ConfigVersion, defaultValue).toString();
}
float SettingConfig::getContrast() const { return value(Key::Contrast).toFloat(); }
void SettingConfig::setContrast(float v) { setValue(Key::Contrast, v); }
int SettingConfig::getDisplayChange() const { return value(Key::DisplayChange).toInt(); }
void SettingConfig::setDisplayChange(int v) { setValue(Key::DisplayChange, v); }
int SettingConfig::getDisplayQuality() const { return value(Key::DisplayQuality).toInt(); }
void SettingConfig::setDisplayQuality(int v) { setValue(Key::DisplayQuality, v); }
int SettingConfig::getEncodeIndex() const { return value(Key::EncodeIndex).toInt(); }
void SettingConfig::setEncodeIndex(int v) { setValue(Key::EncodeIndex, v); }
float SettingConfig::getExposure() const { return value(Key::Exposure).toFloat(); }
void SettingConfig::setExposure(float v) { setValue(Key::Exposure, v); }
bool SettingConfig::getFirstNotice() const { return value(Key::FirstNotice).toBool(); }
void SettingConfig::setFirstNotice(bool v) { setValue(Key::FirstNotice, v); }
int SettingConfig::getFpsIndex() const { return value(Key::FpsIndex).toInt(); }
void SettingConfig::setFpsIndex(int v) { setValue(Key::FpsIndex, v); }
bool SettingConfig::getFramelessWindow() const { return value(Key::FramelessWindow).toBool(); }
int SettingConfig::getFrameRateIndex() const { return value(Key::FrameRateIndex).toInt(); }
void SettingConfig::setFrameRateIndex(int v) { setValue(Key::FrameRateIndex, v); }
float SettingConfig::getGammaSize() const { return value(Key::GammaSize).toFloat(); }
void SettingConfig::setGammaSize(float v) { setValue(Key::GammaSize, v); }
bool SettingConfig::getHighFps() const { return value(Key::HighFps).toBool(); }
void SettingConfig::setHighFps(bool v) { setValue(Key::HighFps, v); }
float SettingConfig::getHueAdjust() const { return value(Key::HueAdjust).toFloat(); }
void SettingConfig::setHueAdjust(float v) { setValue(Key::HueAdjust, v); }
float SettingConfig::getKeyboardAlpha() const { return value(Key::KeyboardAlpha).toFloat(); }
void SettingConfig::setKeyboardAlpha(float v) { setValue(Key::KeyboardAlpha, v); }
int SettingConfig::getMaxSizeIndex() const { return value(Key::MaxSizeIndex).toInt(); }
void SettingConfig::setMaxSizeIndex(int v) { setValue(Key::MaxSizeIndex, v); }
float SettingConfig::getMouseControl() const { return value(Key::MouseControl).toFloat(); }
void SettingConfig::setMouseControl(float v) { setValue(Key::MouseControl, v); }
bool SettingConfig::getMouseControlNeverAsk() const { return value(Key::MouseControlNeverAsk).toBool(); }
void SettingConfig::setMouseControlNeverAsk(bool v) { setValue(Key::MouseControlNeverAsk, v); }
bool SettingConfig::getRecordLogo() const { return value(Key::RecordLogo).toBool(); }
void SettingConfig::setRecordLogo(bool v) { setValue(Key::RecordLogo, v); }
bool SettingConfig::getRecordNoticeAgain() const { return value(Key::RecordNoticeAgain).toBool(); }
void SettingConfig::setRecordNoticeAgain(bool v) { setValue(Key::RecordNoticeAgain, v); }
int SettingConfig::getRecordFormatIndex() const { return value(Key::RecordFormatIndex).toInt(); }
void SettingConfig::setRecordFormatIndex(int v) { setValue(Key::RecordFormatIndex, v); }
// The movies folder stands in for a missing entry only; an entry that is present but empty is
// returned empty.
QString SettingConfig::getRecordPath() const { return value(Key::RecordPath).toString(); }
void SettingConfig::setRecordPath(const QString& v) { setValue(Key::RecordPath, v); }
int SettingConfig::getRotationIndex() const { return value(Key::RotationIndex).toInt(); }
void SettingConfig::setRotationIndex(int v) { setValue(Key::RotationIndex, v); }
float SettingConfig::getSharpness() const { return value(Key::Sharpness).toFloat(); }
void SettingConfig::setSharpness(float v) { setValue(Key::Sharpness, v); }
bool SettingConfig::getSingleWindow() const { return value(Key::SingleWindow).toBool(); }
void SettingConfig::setSingleWindow(bool v)
{
    qCDebug(lcFoundation) << "setSingleWindow singleWindow:" << v;
    setValue(Key::SingleWindow, v);
}
float SettingConfig::getSaturation() const { return value(Key::Saturation).toFloat(); }
void SettingConfig::setSaturation(float v) { setValue(Key::Saturation, v); }
QString SettingConfig::getToolVersion(const QString& defaultValue) const
{
    // As with getConfigVersion, the caller decides what a missing entry reads as.
    return read(Key::ToolVersion, defaultValue).toString();
}
bool SettingConfig::getVideoContent() const { return value(Key::VideoContent).toBool(); }
void SettingConfig::setVideoContent(bool v) { setValue(Key::VideoContent, v); }

// ---- run-time accessors
void SettingConfig::setDebugMode(bool debug)
{
    // Kept in memory only, like the other flags of this section; it is not written to either file.
    isDebug = debug;
    LogSwitch::applyDebugSwitch(debug);
    qCDebug(lcFoundation) << " setDebugMode isDebug = " << debug;
}
bool SettingConfig::isDebugMode() const { return isDebug; }
void SettingConfig::setIsGame(bool game) { isGameFlag = game; }
bool SettingConfig::isGame() const
{
    // The flag can only force the answer to true. After setIsGame(false) the current package still
    // decides, so a listed game keeps returning true.
    if (isGameFlag)
        return true;
    // Takes one copy of the name, so the test below works on a single value even if the package
    // changes meanwhile.
    const QString package = currentPackage.load();
    return isGamePackage(package);
}
void SettingConfig::setAppSwitchBlocked(bool blocked) { isAppSwitchBlockedFlag = blocked; }
bool SettingConfig::isAppSwitchBlocked() const { return isAppSwitchBlockedFlag; }
void SettingConfig::setFontEnhance(bool enhance) { isFontEnhanceFlag = enhance; }
bool SettingConfig::isFontEnhance() const { return isFontEnhanceFlag; }
// Stored as one QSize, so width and height are replaced together rather than one after the other.
void SettingConfig::setShowSize(int width, int height) { showSize.store(QSize(width, height)); }
void SettingConfig::setPhoneRefreshRate(int rate)
{
    // Zero and negative rates are ignored: after 120, a call with 0 leaves 120. The log line shows
    // the rate passed in, accepted or not.
    if (rate > 0)
        phoneRefreshRate = rate;
    qCDebug(lcFoundation) << " setPhoneRefreshRate  rate = " << rate;
}
int SettingConfig::getVideoContainerFlag() const { return 0; }

// ==== cipher keys and version-check service (config.ini) ====
// Read at every call like every other setting; the values are never logged.
QString SettingConfig::readToolText(const char* name, const QString& defaultValue) const
{
    const QString key = groupKey(name);
    // QSettings reads an unquoted comma as a list separator, and a list of several parts turns
    // into empty text here, so a value with a comma must stand in quotes in the file.
    return withStore(m_tool, [&](QSettings& s) { return s.value(key, defaultValue); }).toString();
}

QString SettingConfig::defaultLocalAesKey()
{
    return QStringLiteral("5d2e7c9f04a1b6e3");
}

QString SettingConfig::defaultLocalAesIv()
{
    return QStringLiteral("Pw4nHt81dY6qRz3c");
}

QString SettingConfig::getLocalAesKey() const
{
    // The entry in config.ini wins; the built-in text serves only when the entry is missing.
    return readToolText("LocalAesKey", defaultLocalAesKey());
}

QString SettingConfig::getLocalAesIv() const
{
    return readToolText("LocalAesIv", defaultLocalAesIv());
}

// These four have no built-in text, so their callers cannot tell a missing entry from an empty
// one.
QString SettingConfig::getServerAesKey() const { return readToolText("ServerAesKey", QString()); }
QString SettingConfig::getAuthTokenId() const { return readToolText("AuthTokenId", QString()); }
QString SettingConfig::getUniqueKey() const { return readToolText("UniqueKey", QString()); }
QString SettingConfig::getVersionCheckUrl() const { return readToolText("VersionCheckUrl", QString()); }
// ==== end of cipher keys and version-check service ====
