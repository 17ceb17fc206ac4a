/*
 * Builds the encrypted request for the version service, posts it and reduces the encrypted answer
 * to one of three results. start() sends what callerParameters() makes by encrypting
 * parameterText(), and hands the body that comes back to analyse(). Both directions use the pair
 * from serverKeyPair(), which reads the configured texts afresh on each call. analyse() is a chain
 * of checks in which a later step relies on the earlier ones, and a failed check ends it with
 * CouldNotCheck.
 */
#include "VersionCheck.h"
#include "FoundationLog.h"

#include "ConfigText.h"
#include "HttpClient.h"
#include "QAESEncryption.h"
#include "SettingConfig.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace {

const char kContentType[] = "application/x-www-form-urlencoded;charset=UTF-8";

// Plain JSON text, or anything a person typed, carries punctuation; the
// hexadecimal answer never does.
bool hasPunctuation(const QString& text)
{
    for (const QChar c : text) {
        // The replacement character marks bytes that could not be decoded as text, so a body in a
        // wrong encoding is refused here too.
        if (c.isPunct() || c == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

bool isHexText(const QString& text)
{
    // White space is let through, and so is an empty text; analyse() refuses that one later, when
    // no cipher bytes come out.
    for (const QChar c : text) {
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex && !c.isSpace())
            return false;
    }
    return true;
}

} // namespace

// Both outputs are overwritten even when the result is false, so callers must test the result
// before using them.
bool VersionCheck::serverKeyPair(QByteArray* key, QByteArray* iv)
{
    *key = Utils::normalizeKey(gServerAesKey).toUtf8();
    *iv = Utils::normalizeKey(gAuthTokenId).toUtf8();
    // normalizeKey() counts characters, while the cipher needs bytes: 16 characters of which one
    // is an accented letter make 17 bytes in UTF-8 and are refused.
    if (key->size() != 16 || iv->size() != 16) {
        qCWarning(lcFoundation) << "Version check: ServerAesKey and AuthTokenId in config.ini must be 16 bytes each";
        return false;
    }
    return true;
}

// The caller passes the time in, so the same moment and settings give the same text. For nowMs
// 1700000000123, time is 1700000000123 and format_data_timestamp is 1700000000.
QString VersionCheck::parameterText(const QString& version, qint64 nowMs)
{
    SettingConfig* config = SettingConfig::getInstance();
    const QString toolVersion = config->getToolVersion(version);
    const QString configVersion = config->getConfigVersion(version);
    qCDebug(lcFoundation) << "getCallerPara toolVersion:" << toolVersion << ",configVersion:" << configVersion;
    // Both stamps from the same moment. Joined, not formatted, so a
    // configured value cannot take the place of a placeholder.
    return QLatin1String("time=") + QString::number(nowMs) + QLatin1String("&tool_version_code=") + toolVersion +
           QLatin1String("&conifg_version_code=") + configVersion + QLatin1String("&unique_key=") +
           QString(gUniqueKey) + QLatin1String("&auth_token_id=") + QString(gAuthTokenId) +
           QLatin1String("&format_data_timestamp=") + QString::number(nowMs / 1000);
}

QString VersionCheck::callerParameters(const QString& version)
{
    QByteArray key, iv;
    if (!serverKeyPair(&key, &iv))
        return QString();
    const QString text = parameterText(version, QDateTime::currentMSecsSinceEpoch());
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    // The padding adds 1 to 16 bytes, so a text of 100 bytes and one of 96 both encrypt to 112.
    return Utils::ByteArrayToHexString(aes.encode(text.toUtf8(), key, iv));
}

VersionCheck::Result VersionCheck::analyse(const QString& version, const QString& reply)
{
    // Plain JSON ends here without a log line; other text that is not hexadecimal is logged below.
    if (hasPunctuation(reply))
        return Result::CouldNotCheck;
    // Refused before conversion: the converter logs every piece it skips.
    if (!isHexText(reply)) {
        qCDebug(lcFoundation) << "FeatureCheck analysisMessage: the answer is not hexadecimal text";
        return Result::CouldNotCheck;
    }
    SettingConfig* config = SettingConfig::getInstance();
    const QString toolVersion = config->getToolVersion(version);
    const QString configVersion = config->getConfigVersion(version);

    QByteArray key, iv;
    if (!serverKeyPair(&key, &iv))
        return Result::CouldNotCheck;
    // The converter changes the text it is given, and reply is const, so it works on a copy.
    QString hex = reply;
    const QByteArray cipher = Utils::HexStringToByteArray(hex);
    // CBC output comes in blocks of 16 bytes: 48 bytes pass, 40 do not.
    if (cipher.isEmpty() || cipher.size() % 16 != 0) {
        qCDebug(lcFoundation) << "FeatureCheck analysisMessage: the answer is not whole cipher blocks";
        return Result::CouldNotCheck;
    }
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    // A different key or a damaged answer usually shows as padding that does not fit, which
    // removePadding() reports through this flag.
    bool paddingOk = false;
    const QByteArray plain = aes.removePadding(aes.decode(cipher, key, iv), &paddingOk);
    if (!paddingOk) {
        qCDebug(lcFoundation) << "FeatureCheck analysisMessage: the answer does not decrypt";
        return Result::CouldNotCheck;
    }

    QJsonParseError error;
    // With 8 bytes or fewer, mid(8) is empty and the parser reports an error, so a short answer
    // needs no check of its own.
    const QJsonDocument doc = QJsonDocument::fromJson(plain.mid(8), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcFoundation) << QStringLiteral("FeatureCheck analysisMessage json error: %1").arg(error.errorString());
        return Result::CouldNotCheck;
    }
    // A JSON array gives an empty object here, which the check of the code then refuses.
    const QJsonObject object = doc.object();
    // A code that is missing or not a number is no success.
    const QJsonValue code = object.value(QStringLiteral("code"));
    if (!code.isDouble() || code.toDouble() != 0.0)
        return Result::CouldNotCheck;
    const QString message = object.value(QStringLiteral("message")).toString();
    // The match is case-sensitive and may lie anywhere in the message.
    if (message.isEmpty() || !message.contains(QLatin1String("success")))
        return Result::CouldNotCheck;

    // A missing data member gives an empty object and so ends in the last branch below. When both
    // codes are present, the tool's decides.
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    QJsonValue remote;
    QString local;
    if (data.contains(QStringLiteral("tool_version_code"))) {
        remote = data.value(QStringLiteral("tool_version_code"));
        local = toolVersion;
    } else if (data.contains(QStringLiteral("config_version_code"))) {
        remote = data.value(QStringLiteral("config_version_code"));
        local = configVersion;
    } else {
        return Result::CouldNotCheck;
    }
    // toInt() falls back on its argument when the value is not a whole JSON number, so a code sent
    // in quotes is replaced by the number in version.
    const int remoteCode = remote.toInt(version.toInt());
    const int localCode = local.toInt(); // 0 when not a number
    // An equal code is not newer: 105 against 104 gives NewerVersion, 104 against 104 does not.
    return remoteCode > localCode ? Result::NewerVersion : Result::NoNewerVersion;
}

void VersionCheck::start(const QString& version, QObject* context, std::function<void(Result)> done,
                         int timeoutMs)
{
    // One shared holder lets the success and the error callback use the same done without copying
    // what it captured.
    auto finish = std::make_shared<std::function<void(Result)>>(std::move(done));
    const QString url = SettingConfig::getInstance()->getVersionCheckUrl();
    // Without an address nothing is encrypted, so the key pair is not examined and its warning
    // stays out of the log.
    const QString parameters = url.isEmpty() ? QString() : callerParameters(version);
    if (url.isEmpty() || parameters.isEmpty()) {
        if (url.isEmpty())
            qCDebug(lcFoundation) << "Version check: no VersionCheckUrl in config.ini";
        // The zero timer puts the failure off to the event loop, so done does not run inside
        // start() and callers see the same order as with a real request.
        QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [finish] {
            (*finish)(Result::CouldNotCheck);
        });
        return;
    }
    HttpClient client(url);
    client.addQueryParam(QStringLiteral("format_data_result"), parameters)
        .addQueryParam(QStringLiteral("auth_token_id"), gAuthTokenId)
        .addHeader(QStringLiteral("Content-Type"), QLatin1String(kContentType))
        .setTimeout(timeoutMs);
    // finish and version are captured by value because the answer arrives after start() has
    // returned.
    client.sendPost(
        [finish, version](const QString& answer) { (*finish)(analyse(version, answer)); },
        [finish](const QString& error) {
            qCDebug(lcFoundation) << "HttpClient Post repsponse error:" << error;
            (*finish)(Result::CouldNotCheck);
        },
        "UTF-8", context);
}
