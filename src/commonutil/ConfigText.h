#pragma once
// A text setting of config.ini that reads like a process-wide constant:
// `gLocalAesKey.toUtf8()` or `QString key = gLocalAesKey;` read the current
// value through SettingConfig at each use, so the key material lives in the
// installation's configuration and never in the code that uses it.
//
// Thread: any (SettingConfig serialises its store). Ownership: holds nothing
// but the getter. The values are secrets: never log or show them.

#include <QByteArray>
#include <QString>

class SettingConfig;

class ConfigText
{
public:
    using Getter = QString (SettingConfig::*)() const;
    constexpr explicit ConfigText(Getter getter) : m_getter(getter) {}

    QString value() const;
    operator QString() const { return value(); }
    QByteArray toUtf8() const { return value().toUtf8(); }

private:
    Getter m_getter;
};

// Key and vector of the key-map files and of the QR payload.
extern const ConfigText gLocalAesKey;
extern const ConfigText gLocalAesIv;
// Key of the version-check request and answer; the token is also its vector.
extern const ConfigText gServerAesKey;
extern const ConfigText gAuthTokenId;
extern const ConfigText gUniqueKey;
