/*
 * Calls the stored getter on the SettingConfig singleton through a member pointer; the constants
 * defined here differ only in that getter.
 */
#include "ConfigText.h"

#include "SettingConfig.h"

QString ConfigText::value() const
{
    return (SettingConfig::getInstance()->*m_getter)();
}

const ConfigText gLocalAesKey(&SettingConfig::getLocalAesKey);
const ConfigText gLocalAesIv(&SettingConfig::getLocalAesIv);
const ConfigText gServerAesKey(&SettingConfig::getServerAesKey);
const ConfigText gAuthTokenId(&SettingConfig::getAuthTokenId);
const ConfigText gUniqueKey(&SettingConfig::getUniqueKey);
