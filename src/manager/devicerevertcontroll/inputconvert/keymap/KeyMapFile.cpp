/*
 * Turns a key map's JSON text into encrypted hexadecimal text and back, and moves that text to and
 * from disk. write runs encode and then replaces the file in one step; read loads a bounded amount
 * and hands it to decode, which refuses bad content with a reason. Both directions take key and
 * vector from cipherPair, so a file reads back intact only while the configured values stay the
 * same.
 */
#include "KeyMapFile.h"

#include "ConfigText.h"
#include "KeyMapLog.h"
#include "QAESEncryption.h"
#include "SettingConfig.h"
#include "Utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The length is counted in UTF-8 bytes, so 16 characters with one two-byte letter make 17 and are
// refused. The fallback is returned unchecked and must itself be 16 bytes long.
QByteArray checkedSecret(const QByteArray& configured, const QString& fallback, const char* name)
{
    if (configured.size() == 16)
        return configured;
    // Never the value itself: it is key material.
    qCWarning(lcKeyMap).noquote() << QStringLiteral("%1 in config.ini is not 16 bytes; key-map files use the built-in default")
                                .arg(QLatin1String(name));
    return fallback.toUtf8();
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

void KeyMapFile::cipherPair(QByteArray* key, QByteArray* iv)
{
    *key = checkedSecret(gLocalAesKey.toUtf8(), SettingConfig::defaultLocalAesKey(), "LocalAesKey");
    *iv = checkedSecret(gLocalAesIv.toUtf8(), SettingConfig::defaultLocalAesIv(), "LocalAesIv");
}

QByteArray KeyMapFile::encode(const QByteArray& json)
{
    QByteArray key, iv;
    cipherPair(&key, &iv);
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    // PKCS#7 adds 1 to 16 bytes, so 20 bytes of JSON become 32 bytes of cipher and 64 digits. Even
    // an empty text fills one block, which is why an empty result means failure.
    const QByteArray cipher = aes.encode(json, key, iv);
    if (cipher.isEmpty())
        return QByteArray();
    return Utils::ByteArrayToHexString(cipher).toUtf8();
}

bool KeyMapFile::decode(const QByteArray& fileContent, QByteArray* json, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (fileContent.size() > kMaxFileBytes)
        return fail(QStringLiteral("file of %1 bytes is too large").arg(fileContent.size()));
    QString text = QString::fromUtf8(fileContent).trimmed();
    // Every file this program writes is whole pairs of hexadecimal digits;
    // anything else would decrypt to garbage, so it is refused before the
    // converter, which logs every piece it skips.
    if (text.size() % 2 != 0)
        return fail(QStringLiteral("odd number of hexadecimal digits"));
    for (const QChar c : qAsConst(text)) {
        if (!isHexDigit(c))
            return fail(QStringLiteral("not hexadecimal text"));
    }
    const QByteArray cipher = Utils::HexStringToByteArray(text);
    // The empty test is needed because 0 % 16 is 0 and a blank file passes both checks above. 64
    // digits give 32 bytes and pass; 66 give 33 and are refused.
    if (cipher.isEmpty() || cipher.size() % 16 != 0)
        return fail(QStringLiteral("not whole cipher blocks (%1 bytes)").arg(cipher.size()));
    QByteArray key, iv;
    cipherPair(&key, &iv);
    QAESEncryption aes(QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
    bool paddingOk = false;
    // Padding is the only test of the decrypted bytes; whether they are JSON is left to the
    // caller. *json is written only after it passes.
    const QByteArray plain = aes.removePadding(aes.decode(cipher, key, iv), &paddingOk);
    if (!paddingOk)
        return fail(QStringLiteral("does not decrypt (wrong key or damaged)"));
    *json = plain;
    return true;
}

KeyMapFile::ReadResult KeyMapFile::read(const QString& path, QByteArray* json, QString* why)
{
    QFile file(path);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = file.errorString();
        return ReadResult::Unreadable;
    }
    // One byte past the limit tells a file that is too large without
    // reading all of it.
    const QByteArray content = file.read(kMaxFileBytes + 1);
    // A failed read also yields an empty array, which decode would report as Damaged; the error
    // state keeps the two apart.
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        return ReadResult::Unreadable;
    }
    return decode(content, json, why) ? ReadResult::Ok : ReadResult::Damaged;
}

bool KeyMapFile::write(const QString& path, const QByteArray& json)
{
    // Encoding comes first, so a cipher failure leaves the disk untouched.
    const QByteArray content = encode(json);
    if (content.isEmpty()) {
        qCWarning(lcKeyMap) << "Key map not written, the cipher failed:" << path;
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcKeyMap) << "Key map not written, no folder:" << info.absolutePath();
        return false;
    }
    // QSaveFile writes to a temporary file, and only commit puts it in place; each return before
    // that leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcKeyMap) << "Key map not written:" << path << file.errorString();
        return false;
    }
    if (file.write(content) != content.size()) {
        qCWarning(lcKeyMap) << "Key map not written:" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcKeyMap) << "Key map not written:" << path << file.errorString();
        return false;
    }
    return true;
}

QString KeyMapFile::keepAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".bak");
    // QFile::rename does not overwrite, so an older copy has to go first. exists() follows links
    // and is false for a dangling one, hence the second test.
    if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
        QFile::remove(aside);
    // Moved, not copied: it costs nothing whatever the file's size, and the
    // next load finds no damaged file to report again.
    if (!QFile::rename(path, aside)) {
        qCWarning(lcKeyMap) << "Could not keep the damaged key map aside:" << path;
        return QString();
    }
    return aside;
}

bool KeyMapFile::isValidPackageName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return name.size() <= 255 && pattern.match(name).hasMatch();
}

bool KeyMapFile::isValidMapName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString KeyMapFile::presetRootFrom(const QByteArray& envValue, const QString& appDir)
{
    QString root = QString::fromLocal8Bit(envValue);
    if (!root.isEmpty()) {
        // With appDir "/opt/app", the value "maps" gives "/opt/app/maps/" when that folder exists,
        // else "/opt/app/keymap/", which is returned without asking whether it exists.
        if (QDir::isRelativePath(root))
            root = appDir + QLatin1Char('/') + root;
        if (QFileInfo(root).isDir())
            return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    }
    return appDir + QStringLiteral("/keymap/");
}
