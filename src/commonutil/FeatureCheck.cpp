/*
 * Turns one capability report into a stored model name, a protocol verdict and a set of feature
 * flags. The text must pass the flat-object check and then the JSON parser before anything is
 * stored, so a refused report leaves the earlier state alone. The model is read first because the
 * verdict depends on it. The flags are set last, whatever the verdict was.
 */
#include "FeatureCheck.h"
#include "FlatJson.h"
#include "FoundationLog.h"

#include "SettingConfig.h"
#include "Utils.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

const QString gPcProtocolMajor = QStringLiteral("1");
const QString gPcProtocolMinor = QStringLiteral("1");

namespace {

// A text value must be a JSON string; anything else counts as missing.
QString textOf(const QJsonObject& obj, const char* key)
{
    const QJsonValue v = obj.value(key);
    return v.isString() ? v.toString() : QString();
}

// ">" when the phone's number is greater than the PC's, else "<".
QString comparison(const QString& phone, const QString& pc)
{
    // A text that is not a number counts as 0, so "abc" against "1" gives ":<".
    return phone.toInt() > pc.toInt() ? QStringLiteral(":>") : QStringLiteral(":<");
}

} // namespace

FeatureCheck::FeatureCheck()
    : QObject(nullptr)
{
}

bool FeatureCheck::isMismatchReportedModel(const QString& model)
{
    static const QStringList models{"TV304A", "TV303A", "TV302A", "TV301A"};
    // The whole name must match, case included; an empty model is not in the list.
    return models.contains(model);
}

void FeatureCheck::analysisMessage(QString& json,
                                   std::function<void(const QString&)> onResult,
                                   std::function<void(const QString&)> onMissing)
{
    const QByteArray text = json.toUtf8();
    if (!FlatJson::isFlatObject(text)) {
        qCWarning(lcFoundation) << QString("FeatureCheck analysisMessage json error: %1")
                                       .arg(QStringLiteral("not a flat object of texts"));
        return;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError) {
        qCWarning(lcFoundation) << QString("FeatureCheck analysisMessage json error: %1").arg(err.errorString());
        return;
    }
    const QJsonObject obj = doc.object();

    QString model;
    if (obj.contains("buildDeviceName")) {
        model = textOf(obj, "buildDeviceName");
        Utils::getInstance()->buildDeviceName = model;
    }
    // Without buildDeviceName the local model stays empty and counts as not reported, while Utils
    // keeps the name it had.
    const bool reported = isMismatchReportedModel(model);

    if (obj.contains("majorProtocol")) {
        const QString major = textOf(obj, "majorProtocol");
        if (major.isEmpty()) {
            // Reached when the key is present but holds no usable text; a report without the key
            // calls neither callback.
            if (onMissing)
                onMissing(QString());
        } else if (major == gPcProtocolMajor) {
            // The minor number matters only once the major ones are equal.
            if (obj.contains("minorProtocol")) {
                const QString minor = textOf(obj, "minorProtocol");
                if (minor.isEmpty()) {
                    if (onMissing)
                        onMissing(QString());
                } else if (minor == gPcProtocolMinor || !reported) {
                    // A model outside the list gets this same answer even when its minor number
                    // differs.
                    if (onResult)
                        onResult(QStringLiteral("minor:true:="));
                } else if (onResult) {
                    onResult(QStringLiteral("minor:false") + comparison(minor, gPcProtocolMinor));
                }
            }
        } else if (reported && onResult) {
            // For a listed model, major "2" against "1" gives "major:false:>"; other models with a
            // different major number get no callback.
            onResult(QStringLiteral("major:false") + comparison(major, gPcProtocolMajor));
        }
    }

    SettingConfig* cfg = SettingConfig::getInstance();
    if (obj.contains("limit60")) {
        const QJsonValue v = obj.value("limit60");
        const QString text = v.isString() ? v.toString() : QStringLiteral("0");
        qCDebug(lcFoundation) << (QString("analysisMessage limit60 value:") + text);
        // This flag depends on the value: only the text "1" turns it on, and a report without the
        // key leaves it unchanged.
        cfg->isSupportFpsLimitFeature = (v.isString() && v.toString() == "1");
    }
    // From here on the presence of the key decides, so even a value of "0" turns the flag on and a
    // missing key turns it off.
    cfg->isSupportBitAndSound = obj.contains("supportBitAndSounce");
    cfg->isSupportSoundDtsType = obj.contains("set_sound_dts_type");
    cfg->isSupportAudioQuickMode = obj.contains("support_audio_quick_mode");
    cfg->isSupportPrivateMode = obj.contains("private_mode_switch");
    cfg->isSupportEarphoneDts = obj.contains("add_earphone_dts");
    cfg->isSupportChangeResolution = obj.contains("change_ridodez_resolution");
    cfg->isSupportDtsExternalEffect = obj.contains("support_dts_external_effect");
    cfg->isSupportHighFps = obj.contains("support_high_fps");
}
