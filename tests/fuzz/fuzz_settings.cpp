// Settings files edited by hand: each input is written as both config.ini
// and userdata.ini, read back through every getter of the settings object,
// and the key material read from it goes into the version check's request.

#include "FuzzSupport.h"
#include "SettingConfig.h"
#include "VersionCheck.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString g_dir;

void writeStore(const QString& name, const QByteArray& bytes)
{
    QFile file(g_dir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    g_dir = SettingConfig::getConfigDir();
    QDir().mkpath(g_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    writeStore(QStringLiteral("config.ini"), bytes);
    writeStore(QStringLiteral("userdata.ini"), bytes);
    SettingConfig* config = SettingConfig::getInstance();
    // Nothing is pending, so this reads both files anew.
    config->sync();

    for (int k = 0; k < int(SettingConfig::Key::Count); ++k) {
        const auto key = SettingConfig::Key(k);
        const QVariant value = config->value(key);
        // Whatever the file says, a getter hands out its key's type.
        if (int(value.userType()) != int(SettingConfig::keyInfo(key).type)) {
            std::fprintf(stderr, "%s read as type %d\n", SettingConfig::keyInfo(key).name, value.userType());
            std::abort();
        }
    }
    config->getToolVersion(QStringLiteral("312"));
    config->getConfigVersion(QStringLiteral("312"));
    config->getLocalAesKey();
    config->getLocalAesIv();
    config->getUniqueKey();
    config->getVersionCheckUrl();
    VersionCheck::callerParameters(QStringLiteral("312"));
    return 0;
}
