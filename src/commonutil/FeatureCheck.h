#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The PC's protocol version, compared with the phone's capability report.
extern const QString gPcProtocolMajor;
extern const QString gPcProtocolMinor;

// Reads the phone's capability report (a JSON text inside the phone's state
// report): stores the model in Utils::buildDeviceName, sets the capability
// flags of SettingConfig and reports the protocol check through the
// callbacks (each call delivers at most one text).
// Thread: GUI. Keeps nothing between calls.
class FeatureCheck : public QObject
{
    Q_OBJECT
public:
    FeatureCheck();

    void analysisMessage(QString& json,
                         std::function<void(const QString&)> onResult,
                         std::function<void(const QString&)> onMissing);

    // The phone models that are told about a protocol mismatch.
    static bool isMismatchReportedModel(const QString& model);
};
