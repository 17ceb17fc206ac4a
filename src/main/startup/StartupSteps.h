#pragma once
// The start-up steps of the program that decide something, apart from main
// so that tests reach them: the one-shot renderer choice, the high-DPI rule,
// the version cut, the style sheet's palette colour, the translation file,
// the tool-path variables and what a finished event loop means.
//
// Thread: main (the GUI thread once the application exists). No state.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QApplication;

class StartupSteps
{
public:
    // The application attribute for a stored renderer choice: 0 software
    // OpenGL, 1 OpenGL ES, 2 desktop OpenGL; none for any other value.
    static std::optional<Qt::ApplicationAttribute> rendererAttributeFor(int choice);
    // The one-shot renderer choice: a value other than -1 is first reset to
    // -1 on disk (synced, so a renderer that crashes the program lasts one
    // run), then its attribute is set. Software OpenGL also asks Mesa for
    // its software rasteriser, since the attribute alone does nothing on X11.
    // Returns the value as read.
    static int applyRendererChoice();

    // Scaling above 125 % (strictly) turns Qt's high-DPI scaling on.
    static bool shouldEnableHighDpi(double scale);
    // The first three "."-separated parts of a version (empty parts count);
    // fewer parts leave it unchanged.
    static QString cutVersion(const QString& version);
    // The palette colour of the style sheet: the 7 characters at index 20
    // of its text up to the first NUL ("QPalette{background:#444444;}").
    static QString paletteColourFromStyleSheet(const QByteArray& styleSheet);
    // Loads ":/qss/psblack.css" into the application's palette and style
    // sheet; false (and nothing set) when the resource does not open.
    static bool applyStyleSheet(QApplication& app);
    // ":/i18n/QVX_zh.qm" for Chinese (QLocale::Chinese, 25), else the English file.
    static QString translationFileFor(int language);
    // The forms name Windows fonts; map them to a CJK-capable font Debian
    // packages (fonts-wqy-microhei).
    static void mapFormFonts();

    // The four tool-path variables and their values, in the order they are set.
    static QList<QPair<QByteArray, QByteArray>> toolPathVariables();
    // Sets them, overwriting inherited values.
    static void setToolPathVariables();

    using Starter = std::function<void(const QString& program, const QStringList& arguments)>;
    // What main returns for an event loop's exit code: 1024 starts a new copy
    // of the program (through `starter`, with the program's path and no
    // arguments) and returns 0; any other code is returned unchanged.
    static int finishExitCode(int code, const Starter& starter);
};
