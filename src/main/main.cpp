// Entry point of Solvane Studio.

#include "GamePackageList.h"
#include "KeyMappingSetup.h"
#include "LogHandler.h"
#include "SettingConfig.h"
#include "VideoContainer.h"
#include "VideoLogoPath.h"
#include "WindowDeviceInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProgram, "qvx.program")

int main(int argc, char* argv[])
{
    // Name and version first: every standard location (settings, logs,
    // watermark) is derived from them, and Qt on Linux reads no version from
    // the executable.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));
    initVideoLogoPath();

    initGamePackageList();
    installLogMessageHandler();
    installKeyMapping();

    QApplication app(argc, argv);
    // Qt's screens belong to this thread; read them once here, so probes
    // asked on worker threads get this desktop's values from the start.
    WindowDeviceInfo::refreshCache();
    VideoWindow::setFactory(&VideoContainer::create);
    qCInfo(lcProgram) << "Solvane Studio" << QCoreApplication::applicationVersion()
            << "started; the main window is not part of this build yet.";
    const int code = 0;
    // The stores write on their own schedule; make sure nothing is lost at exit.
    SettingConfig::getInstance()->sync();
    return code;
}
