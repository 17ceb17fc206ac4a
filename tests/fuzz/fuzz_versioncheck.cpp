// The answer of the version service. The first byte picks the form of the
// input: even, the rest is the answer body as received; odd, the rest is the
// decrypted answer, encrypted here under the configured key so the fuzzer
// reaches the JSON behind the cipher.

#include "FuzzSupport.h"
#include "QAESEncryption.h"
#include "SettingConfig.h"
#include "VersionCheck.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
// The service's key pair for this run only, written to config.ini below the
// isolated HOME.
const QByteArray kKey("fuzzVersionKey16");
const QByteArray kToken("fuzzVersionTok16");
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initApplication();
    const QString dir = SettingConfig::getConfigDir();
    QDir().mkpath(dir);
    QFile ini(dir + QStringLiteral("/config.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    ini.write("[common]\nServerAesKey=" + kKey + "\nAuthTokenId=" + kToken + "\n");
    ini.close();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QString reply;
    if (data[0] & 1) {
        QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
        reply = QString::fromLatin1(aes.encode(rest, kKey, kToken).toHex());
    } else {
        reply = QString::fromUtf8(rest);
    }
    const VersionCheck::Result result = VersionCheck::analyse(QStringLiteral("312"), reply);
    if (result != VersionCheck::Result::NewerVersion && result != VersionCheck::Result::NoNewerVersion
        && result != VersionCheck::Result::CouldNotCheck)
        std::abort();
    return 0;
}
