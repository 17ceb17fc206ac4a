/*
 * Makes the start-up decisions around the life of the application object: some steps prepare
 * attributes, environment variables and fonts, others load the look, and the last turns the event
 * loop's exit code into the process's own. The class holds no state, so the caller keeps the
 * order. The renderer choice has to come before the application object is made, while the style
 * sheet step needs that object.
 */
#include "StartupSteps.h"

#include "AppExit.h"
#include "SettingConfig.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPalette>

std::optional<Qt::ApplicationAttribute> StartupSteps::rendererAttributeFor(int choice)
{
    switch (choice) {
    case 0: return Qt::AA_UseSoftwareOpenGL;
    case 1: return Qt::AA_UseOpenGLES;
    case 2: return Qt::AA_UseDesktopOpenGL;
    default: return std::nullopt;
    }
}

int StartupSteps::applyRendererChoice()
{
    SettingConfig* cfg = SettingConfig::getInstance();
    const int choice = cfg->getUseDesktopOpenGL();
    if (choice == -1)
        return choice;
    // The setter syncs the tool store at once: a crash during the OpenGL
    // start-up that follows must not leave the choice on disk.
    cfg->setUseDesktopOpenGL(-1);
    // A stored value without an attribute, such as 7, has still been reset to -1 above and is
    // still returned; it just sets nothing here.
    if (const auto attribute = rendererAttributeFor(choice)) {
        // Qt reads these attributes while the application object is created, so setting them later
        // has no effect.
        QCoreApplication::setAttribute(*attribute, true);
        if (*attribute == Qt::AA_UseSoftwareOpenGL)
            qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    return choice;
}

bool StartupSteps::shouldEnableHighDpi(double scale) { return scale > 1.25; }

QString StartupSteps::cutVersion(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return version;
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

QString StartupSteps::paletteColourFromStyleSheet(const QByteArray& styleSheet)
{
    const int nul = styleSheet.indexOf('\0');
    // UTF-8, not Latin-1: the sheet may name fonts in Chinese.
    const QString text = QString::fromUtf8(nul < 0 ? styleSheet : styleSheet.left(nul));
    // The colour is found by position alone: "QPalette{background:" is 20 characters long, so
    // index 20 is the '#' and 7 characters give "#444444". Any change to the start of the sheet,
    // even an added space, shifts the result.
    return text.mid(20, 7);
}

bool StartupSteps::applyStyleSheet(QApplication& app)
{
    QFile file(QStringLiteral(":/qss/psblack.css"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    // Takes the uncut bytes, since paletteColourFromStyleSheet does its own cut at the first NUL.
    app.setPalette(QPalette(QColor(paletteColourFromStyleSheet(bytes))));
    app.setStyleSheet(text);
    return true;
}

QString StartupSteps::translationFileFor(int language)
{
    return language == QLocale::Chinese ? QStringLiteral(":/i18n/QVX_zh.qm") : QStringLiteral(":/i18n/QVX_en.qm");
}

void StartupSteps::mapFormFonts()
{
    const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    // Qt consults a substitution only when the named family is not installed, so a system that has
    // the real font keeps it.
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), cjk);
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei UI"), cjk);
}

QList<QPair<QByteArray, QByteArray>> StartupSteps::toolPathVariables()
{
    // Relative values point into a development tree; each reader takes them
    // from the program's own folder (ToolPath), never the working directory.
    return {
        {"QVX_ADB_PATH", "../../../../third_party/adb/win/adb.exe"},
        {"QVX_SERVER_PATH", "../../../../third_party/qvx-server"},
        {"QVX_KEYMAP_PATH", "../../../../keymap/"},
        {"QVX_CONFIG_PATH", "../../../../config"},
    };
}

void StartupSteps::setToolPathVariables()
{
    for (const auto& v : toolPathVariables())
        qputenv(v.first.constData(), v.second);
}

int StartupSteps::finishExitCode(int code, const Starter& starter)
{
    if (code != AppExit::kRestartCode)
        return code;
    // Without a starter a restart request simply ends with 0. The application object must still
    // exist here, because applicationFilePath depends on it.
    if (starter)
        starter(QCoreApplication::applicationFilePath(), QStringList());
    return 0;
}
