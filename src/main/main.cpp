// Entry point of Solvane Studio.

#include "AppExit.h"
#include "DesktopScale.h"
#include "GamePackageList.h"
#include "KeepAwake.h"
#include "KeyMappingSetup.h"
#include "LogHandler.h"
#include "MouseTap.h"
#include "QpaPlatformChoice.h"
#include "SettingConfig.h"
#include "SingleInstanceGuard.h"
#include "SolvaneDialog.h"
#include "StartupSteps.h"
#include "Utils.h"
#include "VideoContainer.h"
#include "VideoLogoPath.h"
#include "VideoStream.h"
#include "WindowDeviceInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSurfaceFormat>
#include <QTranslator>
#include <QtConcurrent>

#include <atomic>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcProgram, "qvx.program")

namespace {

QPointer<SolvaneDialog> gMainWindow;
std::atomic<bool> gSettingsReleased{false};

// Every way out keeps the settings: a normal end syncs and deletes them, a
// call to exit() and a fatal message sync them here.
void syncSettingsAtExit()
{
    if (!gSettingsReleased)
        SettingConfig::getInstance()->sync();
}

// The one way the event loop ends (closing the window, a restart): the
// sessions end first, while the loop still runs, so the phone hears of it,
// its tunnels are removed and a recording gets its trailer; then both
// settings stores reach the disk.
void leaveEventLoop(int code)
{
    if (gMainWindow)
        gMainWindow->endAllSessions();
    SettingConfig::getInstance()->sync();
    QCoreApplication::exit(code);
}

int runProgram(int argc, char* argv[], SingleInstanceGuard& guard)
{
    initVideoLogoPath();
    initGamePackageList();
    StartupSteps::setToolPathVariables();

    // Read before the application exists: it decides attributes that must
    // be set before.
    const int rendererChoice = StartupSteps::applyRendererChoice();

    const double scale = DesktopScale::read();
    SettingConfig::getInstance()->displayScale = float(scale);
    // Before the log handler: these two lines go to the terminal only.
    qCDebug(lcProgram) << "scale:" << scale << "," << scale - 1.25;
    if (StartupSteps::shouldEnableHighDpi(scale)) {
        qCDebug(lcProgram) << "Enable high dpi.";
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    }

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(2, 0);
    format.setProfile(QSurfaceFormat::NoProfile);
    QSurfaceFormat::setDefaultFormat(format);

    installLogMessageHandler();
    setFatalMessageHook(&syncSettingsAtExit);
    std::atexit(&syncSettingsAtExit);
    installKeyMapping();

    VideoStream::init();
    QpaPlatformChoice::apply();

    QApplication app(argc, argv);
    // Qt's screens belong to this thread; read them once here, so probes
    // asked on worker threads get this desktop's values from the start.
    WindowDeviceInfo::refreshCache();
    VideoWindow::setFactory(&VideoContainer::create);
    // The desktop is asked once the application's bus connection can exist.
    KeepAwake::instance()->acquire(QStringLiteral("Mirroring a phone"));
    AppExit::setHandler(&leaveEventLoop);

    (void)QtConcurrent::run([] {
        Utils* utils = Utils::getInstance();
        if (utils->isInstallTencent())
            utils->collectWindowTitles();
    });

    WindowDeviceInfo info;
    qCDebug(lcProgram) << " screen refreshRate = " << info.getRefreshRate() << " ScreenSize = "
                       << info.getScreenSize();
    qCDebug(lcProgram) << QCoreApplication::applicationVersion();
    qCDebug(lcProgram) << QCoreApplication::applicationName();
    qCDebug(lcProgram) << "Set Current Render type:" << rendererChoice;

    QCoreApplication::setApplicationVersion(StartupSteps::cutVersion(QCoreApplication::applicationVersion()));

    static QTranslator translator;
    (void)translator.load(StartupSteps::translationFileFor(Utils::getInstance()->getUiLanguage()));
    app.installTranslator(&translator);

    MouseTap::getInstance()->initTap();
    StartupSteps::applyStyleSheet(app);
    StartupSteps::mapFormFonts();

    gMainWindow = new SolvaneDialog(nullptr);
    gMainWindow->setWindowTitle(QObject::tr("Solvane Studio:Main"));
    gMainWindow->show();

    QObject::connect(&app, &QApplication::focusChanged, &app, [](QWidget*, QWidget*) {
        if (gMainWindow)
            gMainWindow->onFocusChanged();
    });

    const int code = app.exec();

    // Whatever ended the loop, no session outlives it.
    if (gMainWindow) {
        gMainWindow->endAllSessions();
        delete gMainWindow;
    }
    AppExit::setHandler(nullptr);
    MouseTap::getInstance()->quitTap();
    VideoStream::deInit();
    KeepAwake::instance()->release();
    SettingConfig::getInstance()->sync();
    // The new copy of a restart must find the lock free.
    guard.release();
    return StartupSteps::finishExitCode(code, [](const QString& program, const QStringList& arguments) {
        QProcess::startDetached(program, arguments);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    // Name and version first: every standard location (settings, logs, the
    // single-instance lock) is derived from them, and Qt on Linux reads no
    // version from the executable.
    QCoreApplication::setApplicationName(QStringLiteral("SolvaneStudio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QVX_VERSION));

    // A second copy ends here, before it has a window or a log file.
    SingleInstanceGuard guard;
    if (guard.tryAcquire() == SingleInstanceGuard::Result::HeldByOther)
        return 0;

    const int result = runProgram(argc, argv, guard);
    gSettingsReleased = true;
    SettingConfig::destroyInstance();
    return result;
}
