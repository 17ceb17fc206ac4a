/*
 * Builds small JSON texts for the phone and, after a connection, gathers facts about the PC and
 * sends them. The builders wrap their arguments in one or two JSON objects, which one shared
 * helper writes out. For the after-connect report the caller passes a snapshot of screen and
 * version values, a pool thread adds probe results and settings, and a future watcher hands the
 * finished list to the Controller. The order of that list matters: a text's position decides which
 * controller slot sends it.
 */
#include "PhoneReports.h"
#include "SessionLog.h"

#include "Controller.h"
#include "DeivceInputConvertBase.h"
#include "SettingConfig.h"
#include "Utils.h"
#include "WindowDeviceInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

namespace {

QString text(const QJsonObject& obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

} // namespace

QString PhoneReports::settingValueText(const QString& key, const QString& value)
{
    QJsonObject obj;
    obj.insert(key, value);
    return text(obj);
}

QString PhoneReports::settingValuesText(const QMap<QString, QString>& values)
{
    if (values.isEmpty())
        return QString();
    QJsonObject obj;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        obj.insert(it.key(), it.value());
    return text(obj);
}

QString PhoneReports::mirrorCloseControlText()
{
    return settingValueText("set_mirrorclose_conrtrol", "1");
}

QString PhoneReports::versionText(const QString& applicationVersion)
{
    const QStringList parts = applicationVersion.split('.', Qt::KeepEmptyParts);
    qCDebug(lcSession) << "sendPCVersionNumText 0 :" << parts;
    QJsonObject obj;
    if (parts.size() >= 3)
        obj.insert("solvane_studio_version", parts.at(0) + "." + parts.at(1) + "." + parts.at(2));
    return text(obj);
}

QString PhoneReports::pcInfoText(const PcInfo& info)
{
    QJsonObject inner;
    inner.insert("pc_system_version", info.osInfo);
    // The cast drops the fraction, so 15.6 inches is reported as "15".
    inner.insert("pc_display_size", QString("%1").arg(static_cast<int>(info.screenInches)));
    inner.insert("pc_screen_resolution",
                 QString("%1x%2").arg(info.screenSize.width()).arg(info.screenSize.height()));
    inner.insert("pc_graphics_card", info.graphicsCard);
    inner.insert("pc_cpu", info.cpuName);
    inner.insert("pc_memory", info.memorySize);
    inner.insert("device_name", info.vendor);
    // Flags in this report are the numbers 1 and 0, while setting values such as
    // "frame_rate_control" carry the string "1".
    inner.insert("display_projection_frame_rate", info.frameRateIndexIs2 ? 1 : 0);
    inner.insert("limit_frame_rate_to_60fps", info.fpsControl ? 1 : 0);
    inner.insert("delay_closing_window", info.autoConnect ? 1 : 0);
    inner.insert("live_optimization_default", info.liveOptimization ? 1 : 0);
    inner.insert("single_window_mode", info.singleWindow ? 1 : 0);
    QJsonObject outer;
    outer.insert("usb_screen_projection_used", inner);
    return text(outer);
}

QString PhoneReports::keyboardMappingUsageText(bool used)
{
    QJsonObject inner;
    inner.insert("pc_keyboard_mapping", used ? 1 : 0);
    QJsonObject outer;
    outer.insert("gameCollectData", inner);
    return text(outer);
}

PhoneReports::PcInfo PhoneReports::collectPcInfo(float screenInches, const QSize& screenSize)
{
    Utils* utils = Utils::getInstance();
    SettingConfig* cfg = SettingConfig::getInstance();
    PcInfo info;
    info.osInfo = utils->getOsInfo();
    info.screenInches = screenInches;
    info.screenSize = screenSize;
    info.graphicsCard = utils->dCard();
    info.cpuName = utils->getCpuName();
    info.memorySize = utils->getMemorySize();
    info.vendor = utils->getComputerVendor();
    info.frameRateIndexIs2 = cfg->getFrameRateIndex() == 2;
    info.fpsControl = cfg->isFpsControl;
    info.autoConnect = cfg->getAutoConnect();
    info.liveOptimization = cfg->isAnchorMode || cfg->getAnchorModeNotice();
    info.singleWindow = cfg->getSingleWindow();
    return info;
}

QStringList PhoneReports::afterConnectTexts(const AfterConnectInputs& in)
{
    SettingConfig* cfg = SettingConfig::getInstance();
    QStringList texts;
    texts << pcInfoText(collectPcInfo(in.screenInches, in.screenSize));
    texts << versionText(in.applicationVersion);
    // The two frame-rate texts exclude each other through the wireless flag, and both need a rate
    // above 60. At 144 a wireless session with its two settings on sends "pc_rate" as "144"; at
    // exactly 60 neither text is added.
    if (cfg->isSupportFpsLimitFeature && !in.wireless && in.refreshRate > 60 && cfg->isFpsControl)
        texts << settingValueText("frame_rate_control", "1");
    if (cfg->isSupportHighFps && in.wireless && in.refreshRate > 60 && cfg->getHighFps()) {
        QMap<QString, QString> values;
        values.insert("support_high_fps", "1");
        values.insert("pc_rate", QString::number(in.refreshRate));
        texts << settingValuesText(values);
    }
    return texts;
}

PhoneReports::AfterConnectInputs PhoneReports::currentInputs(bool wireless)
{
    AfterConnectInputs in;
    in.wireless = wireless;
    in.refreshRate = WindowDeviceInfo().getRefreshRate();
    in.screenInches = Utils::getInstance()->getScreenInches();
    in.screenSize = Utils::getInstance()->getScreenSize();
    in.applicationVersion = QCoreApplication::applicationVersion();
    return in;
}

void PhoneReports::startAfterConnectTask(Controller* controller, const AfterConnectInputs& in)
{
    if (!controller)
        return;
    // The watcher belongs to the Controller: if the session ends while the
    // probes still run, the watcher goes with it and nothing is delivered.
    auto* watcher = new QFutureWatcher<QStringList>(controller);
    // Connected before the future is set, so that even a task that ends at once is noticed.
    QObject::connect(watcher, &QFutureWatcher<QStringList>::finished, controller, [watcher, controller] {
        const QStringList texts = watcher->result();
        // The PC information and the version are reports; what follows
        // them are setting values.
        for (int i = 0; i < texts.size(); ++i) {
            // Relies on afterConnectTexts putting exactly two reports first; a text added ahead of
            // them would shift one into the wrong slot.
            if (i < 2)
                controller->onBuryPointText(texts.at(i));
            else
                controller->onSettingValueText(texts.at(i));
        }
        // Deferred, because this runs inside the watcher's own signal.
        watcher->deleteLater();
    });
    // The lambda copies the inputs, since the caller's object may be gone before the pool thread
    // reads it. Deleting the watcher does not stop the task; its result is then dropped.
    watcher->setFuture(QtConcurrent::run([in] { return afterConnectTexts(in); }));
}
