#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class Controller;

// The JSON texts the PC sends to the phone's projection side as type-12
// messages (setting values, usage reports, the PC information and the
// program version), and the after-connect task that sends the PC's report.
// Every text is the JSON writer's indented form: keys sorted, "}\n" at the end.
// Thread: the builders are pure and run on any thread. The after-connect
// task builds its texts on a pool thread and hands them to the GUI thread
// through a watcher owned by the Controller, so nothing is sent (and nothing
// is touched) once the Controller is gone.
class PhoneReports
{
public:
    // What the PC-information report says about this PC.
    struct PcInfo {
        QString osInfo;
        float screenInches = 0.0f;
        QSize screenSize;
        QString graphicsCard;
        QString cpuName;
        QString memorySize;
        QString vendor;
        bool frameRateIndexIs2 = false;
        bool fpsControl = false;
        bool autoConnect = false;
        bool liveOptimization = false;
        bool singleWindow = false;
    };

    // What the after-connect task needs from the GUI thread.
    struct AfterConnectInputs {
        bool wireless = false;
        int refreshRate = 60;
        float screenInches = 0.0f;
        QSize screenSize;
        QString applicationVersion;
    };

    static QString settingValueText(const QString& key, const QString& value);
    // Empty for an empty map: nothing is to be sent.
    static QString settingValuesText(const QMap<QString, QString>& values);
    static QString mirrorCloseControlText();
    static QString versionText(const QString& applicationVersion);
    static QString pcInfoText(const PcInfo& info);
    static QString keyboardMappingUsageText(bool used);

    // Runs the probes and reads the settings (pool thread); the screen
    // values come from the GUI thread.
    static PcInfo collectPcInfo(float screenInches, const QSize& screenSize);

    // The texts of the after-connect task, in sending order: the PC
    // information, the version, then the frame-rate texts whose conditions
    // hold. Reads settings and runs the probes.
    static QStringList afterConnectTexts(const AfterConnectInputs& in);
    // Inputs as the GUI thread knows them now.
    static AfterConnectInputs currentInputs(bool wireless);
    // Starts the task; the texts go out through the controller's posting
    // slots once they are built. GUI thread.
    static void startAfterConnectTask(Controller* controller, const AfterConnectInputs& in);
};
